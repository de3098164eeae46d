#pragma once
// What the tests of the two document dialogs share (the output choice
// dialog and the preview's document generation dialog): a settings file of
// their own in a temporary folder, a signing client installed (so that the
// seal box is offered), a dialog that lists the test's printers instead of
// the system's, and the dialog's controls found by name.

#include "foundation/platform/QELRegistre.h"
#include "reports/output/SignOriel.h"
#include "ui/macro/QELMacro.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace qeltest {

// The control Nom of Fenetre (a failure when there is none).
template <class T>
T* Ctrl(QWidget& Fenetre, const char* Nom)
{
    T* c = Fenetre.findChild<T*>(QString::fromLatin1(Nom));
    EXPECT_NE(c, nullptr) << Nom;
    return c;
}

// A dialog whose printers are FListe.
template <class Dialogue>
class AvecImprimantes : public Dialogue
{
public:
    explicit AvecImprimantes(QStringList Liste = {QStringLiteral("Bureau"), QStringLiteral("PDF")})
        : FListe(std::move(Liste))
    { }
    QStringList FListe;

protected:
    QStringList Imprimantes() const override { return FListe; }
};

class EssaiDialogueSortie : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dossier.isValid());
        QELRegistre::DefinirRepertoire(Dossier.filePath(QStringLiteral("registre")));
        // A signing client is installed: the seal box is offered.
        QELRegistre::Ecrire(HKEY_CURRENT_USER, QELSignOriel::CleClient, QELSignOriel::ValeurRepInstall, Dossier.path());
    }
    void TearDown() override
    {
        LibererMacro();
        QELSignOriel::Finaliser();
        QELRegistre::DefinirRepertoire(QString());
    }
    QString FichierRegistre() const { return QELRegistre::FichierRacine(HKEY_CURRENT_USER); }

    QTemporaryDir Dossier;
};

} // namespace qeltest
