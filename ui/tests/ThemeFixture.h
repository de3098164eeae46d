#pragma once
// A fixture for tests that apply themes: a private registry, and the system
// look (no style, no theme module) before and after each test.

#include "foundation/log/QELLog.h"
#include "foundation/platform/QELRegistre.h"
#include "ui/theme/DataModuleTheme.h"
#include "ui/theme/GestionCouleur.h"
#include "ui/theme/StyleTheme.h"

#include <QApplication>
#include <QStyle>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class ThemeFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Registre.isValid());
        QELRegistre::DefinirRepertoire(Registre.path());
        QELLog::Initialiser();
        ASSERT_TRUE(QELLog::CreerFichierLog(Registre.path(), QStringLiteral("theme.rpt")));
        Remettre();
    }
    void TearDown() override
    {
        Remettre();
        QELLog::Finaliser();
        QELRegistre::DefinirRepertoire(QString());
    }
    // The log's lines after its header.
    QStringList Journal() const
    {
        QFile f(Registre.path() + QStringLiteral("/theme.rpt"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lignes;
        for (const QString& l : QString::fromLocal8Bit(f.readAll()).split(u'\n', Qt::SkipEmptyParts))
            lignes << l.trimmed();
        if (!lignes.isEmpty())
            lignes.removeFirst();
        return lignes;
    }
    static void Remettre()
    {
        // The application's look as before any theme.
        qApp->setStyleSheet(QString());
        QApplication::setPalette(QApplication::style()->standardPalette());
        TDataModuleTheme::LibererInstance();
        TStyleManager::Reinitialiser();
        TGestionCouleur::AffecterCouleur();
    }

    QTemporaryDir Registre;
};
