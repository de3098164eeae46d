#pragma once
// Registers a test component and loads it through a manifest written into
// Dossier, as the program loads the installed copy.

#include "bridge/runtime/Middle.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

inline void ChargerComposant(std::shared_ptr<TComposantNet> Composant, const QTemporaryDir& Dossier)
{
    ASSERT_TRUE(Dossier.isValid());
    QFile manifeste(Dossier.filePath(QStringLiteral("QELOrsaClientCOM.dll")));
    ASSERT_TRUE(manifeste.open(QIODevice::WriteOnly));
    manifeste.write((TMiddle::CleComposant + u'=' + Composant->Nom() + u'\n').toUtf8());
    manifeste.close();
    TMiddle::EnregistrerComposant(std::move(Composant));
    TMiddle::AddAssembly(manifeste.fileName());
}
