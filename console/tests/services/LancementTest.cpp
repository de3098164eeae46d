// Launch keys and the working folders.
#include "console/lancement/ConfigZovivivazud.h"
#include "console/lancement/ParamLancement.h"
#include "foundation/files/QelGestionFichier.h"
#include "foundation/process/QELParametre.h"
#include "foundation/runtime/Exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace {

// Puts a program path in front, as a real start would, and replaces the parameters of the previous
// call, so a loop can start afresh for each case.
void Lancer(const QStringList& Arguments)
{
    QELParametre::Initialiser(QStringList{QStringLiteral("/opt/qel/exe/console")} + Arguments);
}

// The launch parameters and the configuration kept by ObtenirConfigZovivivazud outlive a test.
// Without this TearDown the next test would be given the folders loaded by the previous one.
class Lancement : public ::testing::Test
{
protected:
    void TearDown() override
    {
        QELParametre::Finaliser();
        LibererConfigZovivivazud();
    }
};

} // namespace

// Keys are found whatever their case or place on the line, and an absent key gives an empty value.
// When "MDP=" and "PASSCRYPTE=" are both present, GetMotDePasse returns the clear one.
TEST_F(Lancement, ClesLuesSurLaLigneDeCommande)
{
    const struct
    {
        const char* Nom;
        QStringList Arguments;
        // The getters are static, so a plain function pointer can hold them.
        QString (*Getter)();
        QString Attendu;
    } Cas[] = {
        {"serveur et port", {"SERVEUR=srv01:3307"}, &TParamLancement::GetAdresseServeur, "srv01:3307"},
        {"clé en minuscules", {"collab=jdupont"}, &TParamLancement::GetCollaborateur, "jdupont"},
        {"base", {"BASE=orsa", "COLLAB=x"}, &TParamLancement::GetNomBaseOrsa, "orsa"},
        {"blanc dans un argument", {"MDP=abc def"}, &TParamLancement::GetMotDePasse, "abc def"},
        {"ÿ rend le blanc", {"MDP=abcÿdef"}, &TParamLancement::GetMotDePasse, "abc def"},
        {"clé absente", {"COLLAB=x"}, &TParamLancement::GetCabinet, ""},
        {"cabinet", {"Cabinet=CAB1"}, &TParamLancement::GetCabinet, "CAB1"},
        {"dossier", {"DOSSIER=DOS001", "CABINET=CAB1"}, &TParamLancement::GetCodeDossier, "DOS001"},
        {"fichier de configuration",
         {"FICHIER_CONFIG=/etc/qel.config"},
         &TParamLancement::GetFichierConfig,
         "/etc/qel.config"},
        {"MDP= et PASSCRYPTE= ensemble", {"PASSCRYPTE=#0a", "MDP=secret"}, &TParamLancement::GetMotDePasse, "secret"},
    };
    for (const auto& c : Cas) {
        SCOPED_TRACE(c.Nom);
        Lancer(c.Arguments);
        EXPECT_EQ(c.Getter(), c.Attendu);
    }
}

// One argument holding a blank keeps it (written "ÿ" in the string); a
// blank between two arguments ends the value.
TEST_F(Lancement, ValeurCoupeeAuPremierBlancDeLaChaine)
{
    QELParametre::Initialiser(QStringList{QStringLiteral("prog"), QStringLiteral("MDP=abc"), QStringLiteral("suite")});
    EXPECT_EQ(TParamLancement::GetMotDePasse(), "abc");
    // The path is that of the running program, not the "prog" passed as first argument.
    EXPECT_EQ(TParamLancement::GetChemin(), QCoreApplication::applicationFilePath());
}

namespace {

// Opening for writing empties the file, so a second call replaces its content. The destructor
// closes it, which means the text is on disk when the caller reads it. A failed assertion leaves
// this function but not the test that called it.
void Ecrire(const QString& Chemin, const QByteArray& Texte)
{
    QFile f(Chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Texte);
}

// The working folder changed for the life of the object.
class DossierCourant
{
public:
    // The old folder is noted in the initialiser list, before the body moves away from it.
    explicit DossierCourant(const QString& Dossier) : FAncien(QDir::currentPath()) { QDir::setCurrent(Dossier); }
    ~DossierCourant() { QDir::setCurrent(FAncien); }

private:
    QString FAncien;
};

} // namespace

// Three sources are tried in turn: the file named on the command line, the one in the working
// folder, then folders placed around the program. Each block builds its own TConfigZovivivazud
// rather than use the kept one, so the search is made again.
TEST_F(Lancement, DossiersDuFichierNommeDuDossierCourantOuDuProgramme)
{
    QTemporaryDir nomme, courant;
    ASSERT_TRUE(nomme.isValid() && courant.isValid());
    // The content covers Windows line ends, a name in lower case, a value holding "=" that is kept
    // whole as "/c=1", and a repeated name whose first value wins: "/x", not "/autre".
    Ecrire(nomme.filePath("a.config"), "REPBMP=/b\r\nrepetat=/e\r\nREPCOMMUN=/c=1\r\nREPEXE=/x\r\nREPEXE=/autre\r\n");
    Ecrire(courant.filePath("QELPaieZovivivazud.Config"), "REPBMP=B\nREPETAT=E\nREPCOMMUN=C\nREPEXE=X\n");
    // Declared after the temporary folder, so destroyed before it: the process has left the folder
    // by the time it is deleted.
    const DossierCourant dans(courant.path());

    Lancer({QStringLiteral("FICHIER_CONFIG=") + nomme.filePath("a.config")});
    {
        TConfigZovivivazud c;
        EXPECT_EQ(QStringList({c.RepBMP(), c.RepEtat(), c.RepCommun(), c.RepExe()}),
                  QStringList({"/b", "/e", "/c=1", "/x"}));
        EXPECT_EQ(c.RepCommunBase(), "/c=1/base");
    }
    // Values come back as written: the relative "B" is not turned into a full path.
    Lancer({});
    {
        TConfigZovivivazud c;
        EXPECT_EQ(QStringList({c.RepBMP(), c.RepEtat(), c.RepCommun(), c.RepExe()}), QStringList({"B", "E", "C", "X"}));
    }
    QFile::remove(courant.filePath("QELPaieZovivivazud.Config"));
    {
        // The test program lies in <build>/console: its base folder is <build>.
        QDir base = QFileInfo(QCoreApplication::applicationFilePath()).absoluteDir();
        base.cdUp();
        TConfigZovivivazud c;
        EXPECT_EQ(c.RepCommun(), base.filePath("Commun"));
        EXPECT_EQ(c.RepEtat(), base.filePath("Etats/Paie"));
        EXPECT_EQ(c.RepBMP(), base.filePath("Etats/BMP"));
        EXPECT_EQ(c.RepExe(), base.filePath("exe"));
        EXPECT_EQ(c.RepCommunBase(), base.filePath("Commun/base"));
        // This needs the build to have placed the structure file under the base folder.
        EXPECT_TRUE(QFileInfo::exists(c.RepCommunBase() + "/DB_PAIE.STRUCT"));
    }
}

// One error names all the missing entries, in a fixed order. An empty value counts as missing, and
// so does "REPBMP =/b", where the blank before "=" spoils the name.
TEST_F(Lancement, NomsManquantsListesChacunSurSaLigne)
{
    QTemporaryDir d;
    const struct
    {
        const char* Nom;
        QByteArray Texte;
        QString Liste;
    } Cas[] = {
        {"deux noms", "REPBMP=/b\nREPETAT=/e\n", "  - REPCOMMUN\n  - REPEXE\n"},
        {"blanc avant le égal", "REPBMP =/b\nREPETAT=/e\nREPCOMMUN=/c\nREPEXE=/x\n", "  - REPBMP\n"},
        {"valeur vide", "REPBMP=/b\nREPETAT=\nREPCOMMUN=/c\nREPEXE=/x\n", "  - REPETAT\n"},
        {"fichier vide", "", "  - REPBMP\n  - REPETAT\n  - REPCOMMUN\n  - REPEXE\n"},
    };
    for (const auto& c : Cas) {
        SCOPED_TRACE(c.Nom);
        Ecrire(d.filePath("q.config"), c.Texte);
        Lancer({QStringLiteral("FICHIER_CONFIG=") + d.filePath("q.config")});
        try {
            ObtenirConfigZovivivazud();
            ADD_FAILURE() << "aucune erreur";
        } catch (const Exception& e) {
            // The text is compared whole. It cites the usual file name although the file read here
            // is q.config.
            EXPECT_EQ(e.Message(), "\n Il manque des informations dans QELPaieZovivivazud.config: \n " + c.Liste);
        }
    }
    // Not kept after a failure: the next use reads the file again.
    Ecrire(d.filePath("q.config"), "REPBMP=/b\nREPETAT=/e\nREPCOMMUN=/c\nREPEXE=/x\n");
    EXPECT_EQ(ObtenirConfigZovivivazud().RepExe(), "/x");
}

// A file that was asked for by name and is absent is an error; there is no falling back on the
// working folder or the program's.
TEST_F(Lancement, FichierNommeIlliblePropageSonErreur)
{
    Lancer({QStringLiteral("FICHIER_CONFIG=/nulle/part/q.config")});
    EXPECT_THROW(ObtenirConfigZovivivazud(), Exception);
}

// A configuration named on the command line that is no regular file of a
// sensible size gives the file error at once: never a hang on a FIFO, nor a
// device read without end.
TEST_F(Lancement, FichierNommeSpecialRefuseSansAttente)
{
    QTemporaryDir d;
    const QString chemin = d.filePath("q.config");
    const struct
    {
        const char* Nom;
        std::function<void()> Creer;
    } Cas[] = {
        {"FIFO", [&] { ::mkfifo(QFile::encodeName(chemin).constData(), 0600); }},
        {"/dev/zero", [&] { QFile::link(QStringLiteral("/dev/zero"), chemin); }},
        {"dossier", [&] { QDir().mkdir(chemin); }},
        {"trop grand",
         [&] {
             QFile f(chemin);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             // The content is complete and valid, so the size is the one thing wrong: resize
             // stretches the file to one byte over the limit.
             f.write("REPBMP=/b\nREPETAT=/e\nREPCOMMUN=/c\nREPEXE=/x\n");
             f.resize(TConfigZovivivazud::TailleMaxFichierConfig + 1);
         }},
    };
    for (const auto& c : Cas) {
        SCOPED_TRACE(c.Nom);
        // The first call removes a file, FIFO or link, the second a folder. Without the second,
        // the folder case would block the file created by the next one.
        QFile::remove(chemin);
        QDir(chemin).removeRecursively();
        c.Creer();
        Lancer({QStringLiteral("FICHIER_CONFIG=") + chemin});
        try {
            ObtenirConfigZovivivazud();
            ADD_FAILURE() << "aucune erreur";
        } catch (const Exception& e) {
            // Class and text are both checked, so an error about missing names could not pass for
            // the file error.
            EXPECT_EQ(e.ClassName(), QStringLiteral("EInOutError"));
            EXPECT_TRUE(e.Message().contains(QStringLiteral("fichier de configuration"))) << e.Message().toStdString();
        }
    }
}

TEST_F(Lancement, DossierTemporaireRefaitAChaqueLecture)
{
    const QString r = TConfigZovivivazud::RepertoireTempQELPaie();
    EXPECT_EQ(r, RepertoireTemporaire() + "QELPaie/");
    // The folder must really be gone, or the next call would prove nothing about creating it.
    ASSERT_TRUE(QDir(r).removeRecursively());
    EXPECT_EQ(TConfigZovivivazud::RepertoireTempQELPaie(), r);
    EXPECT_TRUE(QFileInfo(r).isDir());
    const auto autres = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // No bit of the group or of others may be set: 0700 passes, 0750 does not.
    EXPECT_FALSE(QFileInfo(r).permissions() & autres);
}
