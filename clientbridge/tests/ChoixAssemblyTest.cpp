// Which installed copy of the client-management component is registered:
// copies present x executable name x forced value, over a real folder.
#include "bridge/runtime/Middle.h"
#include "clientbridge/module/ModuleOrsaClientCOM.h"
#include "foundation/log/QELLog.h"
#include "foundation/process/QELParametre.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

using M = ModuleOrsaClientCOM;

// Fills temporary folders with up to three copies of the component file, then checks which one is
// picked and what start-up registers. The table test calls ChoisirAssembly directly, with the
// copies present given as a bit mask; the fixture tests run Demarrer and look at TMiddle or the
// log. Those two and the parameters are shared by the whole process, so TearDown resets them.
// Copies, Lettres and the bits of the mask follow one index order.
const QString Copies[] = {M::CheminCompta, M::CheminPaie, M::CheminPartage};
const char Lettres[] = {'C', 'P', 'D'};

// Bit i of Masque writes Copies[i], so 0b101 installs C and D without P. A failed ASSERT leaves
// this function but not the test that called it.
void Installer(const QString& Dossier, int Masque, const QString& Composant = u"Test.Orsa"_s)
{
    for (int i = 0; i < 3; ++i) {
        if (!(Masque & (1 << i)))
            continue;
        const QString chemin = Dossier + Copies[i];
        ASSERT_TRUE(QDir().mkpath(QFileInfo(chemin).path()));
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(u"Composant=%1\n"_s.arg(Composant).toUtf8());
    }
}

} // namespace

TEST(ChoixAssembly, CopiesNomEtValeurForcee)
{
    // One letter per set of installed copies, the sets in the order
    // {}, C, P, CP, D, CD, PD, CPD; "-" when nothing is registered.
    struct Cas
    {
        const char* Executable;
        const char* Force;
        const char* Attendus;
    };
    // With "zureredev.exe" and "P", mask 5 (C and D) gives 'C', because the forced copy is absent
    // and the usual order applies, while mask 6 (P and D) gives 'P'. Rows forced with a lowercase
    // "c" equal the unforced ones, and "zureredev2" is treated like "console": the value is
    // case-sensitive and the name must match whole.
    const Cas cas[] = {
        {"zureredev", "", "-C-CDCDC"},  {"zureredev.exe", "P", "-CPPDCPP"}, {"zureredev", "c", "-C-CDCDC"},
        {"zureredev", "D", "-C-CDDDD"}, {"VIZOVAD.exe", "", "--PPDDPP"},    {"VIZOVAD.exe", "P", "--PPDDPP"},
        {"vizovad", "C", "-CPCDCPC"},   {"VIZOVAD.exe", "c", "--PPDDPP"},   {"console", "", "-CPCDCPC"},
        {"console", "P", "-CPPDCPP"},   {"console.exe", "c", "-CPCDCPC"},   {"zureredev2", "", "-CPCDCPC"},
    };
    for (int masque = 0; masque < 8; ++masque) {
        QTemporaryDir dossier;
        ASSERT_TRUE(dossier.isValid());
        Installer(dossier.path(), masque);
        for (const Cas& c : cas) {
            SCOPED_TRACE(std::string(c.Executable) + " /FORCE_CHOIX_MODULE=" + c.Force + " copies "
                         + std::to_string(masque));
            const QString choisi = M::ChoisirAssembly(dossier.path() + u'/', QString::fromLatin1(c.Executable),
                                                      QString::fromLatin1(c.Force));
            const char attendu = c.Attendus[masque];
            if (attendu == '-') {
                EXPECT_TRUE(choisi.isEmpty()) << choisi.toStdString();
                continue;
            }
            // Rows may hold only C, P, D and '-': another letter would give i = 3, past the end of
            // Copies.
            const int i = int(std::find(std::begin(Lettres), std::end(Lettres), attendu) - std::begin(Lettres));
            EXPECT_EQ(choisi, dossier.path() + Copies[i]);
        }
    }
}

class ModuleOrsaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This name must equal the default that Installer writes in the copies, since start-up
        // looks the component up by it.
        auto composant = std::make_shared<TComposantNet>(u"Test.Orsa"_s);
        composant->AjouterType(u"Test.Orsa.Objet"_s);
        TMiddle::EnregistrerComposant(composant);
    }
    void TearDown() override
    {
        TMiddle::Reinitialiser();
        // Drops a forced value left by a test, so the next one starts from a bare command line.
        QELParametre::Initialiser(QStringList{u"prog"_s});
        QELLog::Finaliser();
    }
    QTemporaryDir FDossier;
};

TEST_F(ModuleOrsaTest, DemarrageEnregistreLaCopieChoisie)
{
    // This executable's name is neither product's: the forced payroll copy wins.
    Installer(FDossier.path(), 0b111);
    // With three copies and nothing forced, a neutral name gets C, so finding P below proves that
    // the option was read.
    QELParametre::Initialiser(QStringList{u"prog"_s, u"/force_choix_module=P"_s});
    ASSERT_TRUE(M::Demarrer(FDossier.path()));
    EXPECT_EQ(TMiddle::Assemblies(), QStringList{FDossier.path() + M::CheminPaie});
    EXPECT_NE(TMiddle::TrouverType(u"Test.Orsa.Objet"_s), nullptr);
}

TEST_F(ModuleOrsaTest, AucuneCopieRienEnregistre)
{
    // Having no copy is not a failure: start-up succeeds and registers nothing.
    ASSERT_TRUE(M::Demarrer(FDossier.path()));
    EXPECT_TRUE(TMiddle::Assemblies().isEmpty());
}

TEST_F(ModuleOrsaTest, EchecsArretentLeDemarrageAvecUneLigneDuJournal)
{
    struct Cas
    {
        const char* Nom;
        QString Version;
        QString Composant;
        QString Texte;
    };
    const Cas cas[] = {
        {"version du pont différente", u"2.0.30"_s, u"Test.Orsa"_s, u"2.0.30"_s},
        {"copie nommant un composant absent", M::VersionPont, u"Test.Absent"_s, u"Test.Absent"_s},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        QTemporaryDir dossier;
        // Mask 0b100 leaves just the D copy, which the table above shows being chosen whatever the
        // executable name, so the failure comes from the version or the component.
        Installer(dossier.path(), 0b100, c.Composant);
        ASSERT_TRUE(QELLog::CreerFichierLog(dossier.path(), u"erreurs.rpt"_s, true));
        EXPECT_FALSE(M::Demarrer(dossier.path(), c.Version));
        QFile journal(dossier.filePath(u"erreurs.rpt"_s));
        ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
        const QString texte = QString::fromUtf8(journal.readAll());
        EXPECT_TRUE(texte.contains(u"Démarrage du pont .NET impossible (NET.QELOrsaClientCOM)"_s))
            << texte.toStdString();
        EXPECT_TRUE(texte.contains(c.Texte)) << texte.toStdString();
        // Ends the log before dossier goes out of scope and removes the folder holding its file.
        QELLog::Finaliser();
    }
}
