/*
 * Checks searching, deleting, reading and naming files on real files in temporary folders, so the
 * results depend on a case-sensitive file system and on Unix permissions. Fixtures are created
 * with forward slashes, while many calls receive the same folder written with backslashes. One
 * fixture rebuilds its folder for each test; the other works in the shared temporary folder under
 * a unique name part and removes what carries it. The launch arguments and the client
 * configuration are global, so tests that set them must release them before ending.
 */
#include "foundation/runtime/Exception.h"
#include "foundation/files/FichierConfig.h"
#include "foundation/files/QELChemin.h"
#include "foundation/files/QELFichier.h"
#include "foundation/files/QelGestionFichier.h"
#include "foundation/runtime/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A failed ASSERT leaves only this helper, and the calling test goes on without the file. Existing
// content is replaced, and the data is on disk on return because the QFile closes itself.
void EcrireFichier(const QString& Chemin, const QByteArray& Contenu)
{
    QFile f(Chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << Chemin.toStdString();
    f.write(Contenu);
}

// Drops the folder, whose name changes from run to run, and sorts, because the order of a
// directory listing is not fixed. Expected lists must therefore be written in sorted order, with
// ".cache.txt" before "a.pdf".
QStringList NomsSeuls(const QStringList& Chemins)
{
    QStringList r;
    for (const QString& c : Chemins)
        r.append(ExtractFileName(c));
    r.sort();
    return r;
}

class QELFichierDossier : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running on a folder that does not
        // exist.
        ASSERT_TRUE(Dossier.isValid());
        // The names cover an extension in both cases, a name without extension and a hidden file.
        for (const char* nom : {"a.pdf", "b.PDF", "c.txt", "d", ".cache.txt"})
            EcrireFichier(Dossier.filePath(nom), "x");
        // A folder named like a text file, so that the mask "*.txt" also meets something that is
        // not a file.
        QDir(Dossier.path()).mkdir("sous.txt");
    }
    // The folder written the Windows way.
    QString Windows() const { return QString(Dossier.path()).replace('/', '\\'); }

    QTemporaryDir Dossier;
};

TEST_F(QELFichierDossier, ExistsWithMaskOrExactName)
{
    EXPECT_TRUE(QELFichier::Existe(Windows() + "\\*.pdf"));
    EXPECT_TRUE(QELFichier::Existe(Windows() + "\\*.*"));
    // With a mask a folder counts as found, since only "sous.txt" can match here. The last check
    // of this test shows that the same folder under its exact name does not count.
    EXPECT_TRUE(QELFichier::Existe(Windows() + "\\sous.*"));
    EXPECT_FALSE(QELFichier::Existe(Windows() + "\\*.csv"));
    EXPECT_TRUE(QELFichier::Existe(Windows() + "\\c.txt"));
    // Without a wildcard the name must match in case too.
    EXPECT_FALSE(QELFichier::Existe(Windows() + "\\C.TXT"));
    EXPECT_FALSE(QELFichier::Existe(Windows() + "\\sous.txt"));
}

TEST_F(QELFichierDossier, SearchFollowsAttributes)
{
    QStringList fichiers;
    // The form without attributes returns hidden files but no folders, and "*.*" also matches "d",
    // which has no dot.
    QELFichier::Chercher(Windows() + "\\", "*.*", fichiers);
    EXPECT_EQ(NomsSeuls(fichiers), QStringList({".cache.txt", "a.pdf", "b.PDF", "c.txt", "d"}));
    // The folder comes back as the caller wrote it, backslashes included, followed by one forward
    // slash: the closing backslash of the request is not kept.
    for (const QString& f : fichiers)
        EXPECT_TRUE(f.startsWith(Windows() + "/")) << f.toStdString();

    QStringList sansCaches;
    // Attributes widen the search: neither flag here covers hidden entries, so ".cache.txt" is
    // left out, whereas faAnyFile below brings back both the hidden file and the folder.
    QELFichier::Chercher(Windows(), "*.txt", faReadOnly | faArchive, sansCaches);
    EXPECT_EQ(NomsSeuls(sansCaches), QStringList({"c.txt"}));

    QStringList avecDossiers;
    QELFichier::Chercher(Windows(), "*.txt", faAnyFile, avecDossiers);
    EXPECT_EQ(NomsSeuls(avecDossiers), QStringList({".cache.txt", "c.txt", "sous.txt"}));

    QStringList filtres;
    // The last argument lists extensions to leave out, compared without case: ".Pdf" removes both
    // a.pdf and b.PDF, and "d" alone remains.
    QELFichier::Chercher(Windows(), "*", filtres, {".Pdf", ".txt"});
    EXPECT_EQ(NomsSeuls(filtres), QStringList({"d"}));
}

TEST_F(QELFichierDossier, DeletesByExtensionAndReportsFailures)
{
    EXPECT_TRUE(QELFichier::SupprimerSelonExtension(Windows(), ".pdf"));
    EXPECT_FALSE(QELFichier::Existe(Windows() + "\\*.pdf"));
    EXPECT_TRUE(QELFichier::Existe(Windows() + "\\c.txt"));
    // An empty extension raises; it is not taken as a request to delete everything.
    EXPECT_THROW(QELFichier::SupprimerSelonExtension(Windows(), ""), ERangeError);
    // The folder "sous.txt" matches too and cannot be removed once it holds a file.
    EcrireFichier(Dossier.filePath("sous.txt/plein"), "x");
    // Extensions work with or without their dot. The result is false because the folder stays, yet
    // c.txt is gone: one failure does not save the other matches. The file named "d" survives
    // because "d" is its name and not its extension.
    EXPECT_FALSE(QELFichier::SupprimerSelonExtension(Windows(), QStringList{"txt", "d"}));
    EXPECT_FALSE(QELFichier::Existe(Windows() + "\\c.txt"));
    EXPECT_TRUE(QFileInfo::exists(Dossier.filePath("d")));
}

TEST_F(QELFichierDossier, DeletesByMaskThenTheEmptyFolder)
{
    const QString sous = Dossier.filePath("vider");
    QDir().mkdir(sous);
    EcrireFichier(sous + "/1.tmp", "x");
    EcrireFichier(sous + "/2.tmp", "x");
    // The last argument asks for the folder to be removed as well, which happens only once it is
    // empty. 2.tmp does not match "1.*", so the folder stays until the second call.
    QELFichier::SupprimerFichiers(sous, "1.*", true);
    EXPECT_TRUE(QFileInfo::exists(sous + "/2.tmp"));
    EXPECT_TRUE(QFileInfo::exists(sous));
    QELFichier::SupprimerFichiers(QString(sous).replace('/', '\\'), "*.*", true);
    EXPECT_FALSE(QFileInfo::exists(sous));
}

TEST(QELFichier, CleansForbiddenCharacters)
{
    EXPECT_EQ(QELFichier::SupprimerCaracteresInterdit("Paie: mars?.pdf"), "Paie mars.pdf");
    // A "\r\n" pair is removed along with the forbidden characters, whereas a lone "\r" or "\n" is
    // kept, as the next line shows.
    EXPECT_EQ(QELFichier::SupprimerCaracteresInterdit("a<b>c|d\"e/f\\g*h\r\ni"), "abcdefghi");
    EXPECT_EQ(QELFichier::SupprimerCaracteresInterdit("ligne\rseule\n"), "ligne\rseule\n");
    // Each forbidden character gives exactly one replacement, so the length does not change.
    EXPECT_EQ(QELFichier::RemplacerCaracteresInterdit("a\\b/c:d*e?f\"g<h>i|j", '_'), "a_b_c_d_e_f_g_h_i_j");
    // Only the last extension goes. The dot in the folder "v1.2" is not mistaken for one, even
    // when the file itself has none.
    EXPECT_EQ(QELFichier::ExtraireNomSansExtension("C:\\v1.2\\Bulletin.mars.pdf"), "C:\\v1.2\\Bulletin.mars");
    EXPECT_EQ(QELFichier::ExtraireNomSansExtension("C:\\v1.2\\Bulletin"), "C:\\v1.2\\Bulletin");
}

TEST(QELFichier, ReadsWholeTextFiles)
{
    QTemporaryDir d;
    const QString f = d.filePath("texte.txt");
    // Mixes the three kinds of line end and starts with two empty lines. Reading drops those two
    // and the final line end, keeps the empty line in the middle and joins the lines with "\r\n".
    EcrireFichier(f, "\r\n\nPremière\r\n\r\nTroisième\nquatre\rcinq\r\n");
    EXPECT_EQ(QELFichier::LireFichier(f), QString("Première\r\n\r\nTroisième\r\nquatre\r\ncinq"));
    // The count does include the leading empty lines: 2 + Première + 1 empty + Troisième + quatre
    // + cinq = 7. The final line end does not open an eighth line.
    EXPECT_EQ(QELFichier::CompterNombreLignes(f), 7);
    // A missing file reads as empty and counts 0 lines. The next test shows that a file which
    // exists but cannot be opened raises instead.
    EXPECT_EQ(QELFichier::LireFichier(d.filePath("absent.txt")), QString());
    EXPECT_EQ(QELFichier::CompterNombreLignes(d.filePath("absent.txt")), 0);
    EcrireFichier(d.filePath("sans_fin"), "a\r\nb");
    // A last line without a line end is counted as well.
    EXPECT_EQ(QELFichier::CompterNombreLignes(d.filePath("sans_fin")), 2);
}

TEST(QELFichier, ReadingAnUnreadableFileRaises)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "the super-user reads every file";
    QTemporaryDir d;
    const QString f = d.filePath("prive.txt");
    EcrireFichier(f, "x");
    ASSERT_EQ(chmod(QFile::encodeName(f).constData(), 0), 0);
    EXPECT_THROW(QELFichier::LireFichier(f), EInOutError);
    EXPECT_THROW(QELFichier::CompterNombreLignes(f), EInOutError);
}

TEST(QELFichier, RecognisesUtf8Files)
{
    QTemporaryDir d;
    // True needs at least one complete multi-byte character: pure ASCII and an empty file are
    // answered with false. In "latin1" the byte E9 announces a longer sequence but "b" cannot
    // continue it, and in "coupe" the file ends right after the lead byte C3.
    const struct
    {
        const char* Nom;
        // The latin1 literal is split after \xe9 because "b" is a hexadecimal digit and would
        // otherwise become part of the escape.
        QByteArray Octets;
        bool Utf8;
    } cas[] = {
        {"ascii", "pure ascii", false},
        {"utf8", QString("Début é œ €").toUtf8(), true},
        {"latin1",
         QByteArray("D\xe9"
                    "but"),
         false},
        {"coupe", QByteArray("D\xc3"), false},
        {"vide", QByteArray(), false},
    };
    for (const auto& c : cas) {
        EcrireFichier(d.filePath(c.Nom), c.Octets);
        EXPECT_EQ(QELFichier::EstFichierUTF8(d.filePath(c.Nom)), c.Utf8) << c.Nom;
    }
    EXPECT_FALSE(QELFichier::EstFichierUTF8(d.filePath("absent")));
}

TEST(QELChemin, TellsRelativePathsTheWindowsWay)
{
    // The answer follows the first characters: a dot, or a single backslash with something behind
    // it, means relative. A bare name such as "Paie\f.txt", an empty text and a lone backslash all
    // give false, so false does not prove that a path is absolute.
    const struct
    {
        const char* Chemin;
        bool Relatif;
    } cas[] = {
        {"..\\Paie\\f.txt", true},
        {"\\Paie\\f.txt", true},
        {".", true},
        {"./x", true},
        {"C:\\Paie", false},
        {"\\\\srv\\partage", false},
        {"//srv/partage", false},
        {"/home/paie", false},
        {"Paie\\f.txt", false},
        {"", false},
        {"\\", false},
    };
    for (const auto& c : cas)
        EXPECT_EQ(QELChemin::CheminEstRelatif(c.Chemin), c.Relatif) << c.Chemin;
}

TEST(QELChemin, TemporaryFolderIsPrivate)
{
    const QString temp = QELChemin::GetCheminTemp();
    ASSERT_FALSE(temp.isEmpty());
    EXPECT_FALSE(temp.endsWith('/'));
    EXPECT_TRUE(temp.startsWith(QDir::tempPath()));
    struct stat st
    { };
    // lstat does not follow links, so a symbolic link standing in for the folder would fail the
    // directory check. The two checks after it require that the current user owns the folder and
    // that nobody else has rights on it.
    ASSERT_EQ(lstat(QFile::encodeName(temp).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, geteuid());
    // A second call returns the same folder and does not create another one.
    EXPECT_EQ(QELChemin::GetCheminTemp(), temp);
    // This form ends with a slash, so file names can be appended to it directly.
    EXPECT_EQ(RepertoireTemporaire(), temp + '/');
}

TEST(QELChemin, AccessibilityLeavesNothingBehind)
{
    QTemporaryDir d;
    const QString windows = QString(d.path()).replace('/', '\\');
    EXPECT_FALSE(QELChemin::CheminEstAccessible(windows + "\\absent\\f.txt", true));
    // Blanks around the path are ignored. The second argument asks for the right to write; for a
    // file that does not exist yet, that means being able to create it.
    EXPECT_TRUE(QELChemin::CheminEstAccessible("  " + windows + "\\nouveau.txt  ", true));
    EXPECT_TRUE(QELChemin::CheminEstAccessible(windows + "\\", false));
    // The attempt on nouveau.txt must have left nothing. Hidden entries are listed too, so that a
    // hidden leftover would also be seen.
    EXPECT_EQ(QDir(d.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    EcrireFichier(d.filePath("existant.txt"), "x");
    EXPECT_TRUE(QELChemin::CheminEstAccessible(d.filePath("existant.txt"), true));
    // ":" ends a drive name, as on Windows: the folder "exist:" does not exist.
    EXPECT_FALSE(QELChemin::CheminEstAccessible(d.filePath("exist:ant.txt"), false));
    if (geteuid() != 0) {
        // Mode 0400 leaves the file readable only, so the answer depends on the second argument.
        // With mode 0500 on the folder, further down, no new file can be created in it.
        ASSERT_EQ(chmod(QFile::encodeName(d.filePath("existant.txt")).constData(), 0400), 0);
        EXPECT_TRUE(QELChemin::CheminEstAccessible(d.filePath("existant.txt"), false));
        EXPECT_FALSE(QELChemin::CheminEstAccessible(d.filePath("existant.txt"), true));
        ASSERT_EQ(chmod(QFile::encodeName(d.path()).constData(), 0500), 0);
        EXPECT_FALSE(QELChemin::CheminEstAccessible(d.filePath("nouveau.txt"), true));
        // The right to write is given back so that QTemporaryDir can delete the content.
        chmod(QFile::encodeName(d.path()).constData(), 0700);
    }
}

TEST(QELChemin, NetworkNamesComeFromTheMountTable)
{
    // The lines follow the Linux mount table: source, mount point, type and options, with a blank
    // inside a name written as \040.
    const QString montages = "/dev/sda1 / ext4 rw 0 0\n"
                             "//srv/paie /mnt/paie cifs rw 0 0\n"
                             "//srv/paie\\040commune /mnt/paie/commune\\040bis cifs rw 0 0\n"
                             "nas:/export/home /home/partage nfs4 rw 0 0\n";
    // The deepest mount point wins: "/mnt/paie/commune bis/x" also lies under /mnt/paie but takes
    // the name of the inner share. A mount point must end where a path part ends, so /mnt/paiement
    // does not belong to /mnt/paie. The local disk mounted on "/" gives an empty text.
    const struct
    {
        const char* Chemin;
        const char* Unc;
    } cas[] = {
        {"/mnt/paie/2024/b.pdf", "\\\\srv\\paie\\2024\\b.pdf"},
        {"/mnt/paie", "\\\\srv\\paie"},
        {"/mnt/paie/commune bis/x", "\\\\srv\\paie commune\\x"},
        {"/home/partage/u/f", "\\\\nas\\export\\home\\u\\f"},
        {"/mnt/paiement/x", ""},
        {"/tmp/x", ""},
    };
    for (const auto& c : cas)
        EXPECT_EQ(QELChemin::NomReseauSelonMontages(c.Chemin, montages), QString(c.Unc)) << c.Chemin;
}

TEST(QELChemin, LocalPathsHaveNoNetworkName)
{
    QTemporaryDir d;
    try {
        // With false a local path raises and carries a system error code; with true, below, the
        // path comes back unchanged.
        QELChemin::ConvertirEnUNC(d.path(), false);
        FAIL() << "a local folder has no network name";
    } catch (const EOSError& e) {
        EXPECT_EQ(e.Message(), "Echec de conversion de \"" + d.path() + "\" en UNC");
        EXPECT_NE(e.ErrorCode(), 0);
    }
    EXPECT_EQ(QELChemin::ConvertirEnUNC(d.path(), true), d.path());
    // A path that is already a network name is returned as it is.
    EXPECT_EQ(QELChemin::ConvertirEnUNC("\\\\srv\\partage\\f", false), "\\\\srv\\partage\\f");
}

TEST(QELChemin, ReplacesAnAddressByItsHostName)
{
    EXPECT_EQ(QELChemin::ConvertirCheminIPVersHote("\\\\serveur\\partage"), "\\\\serveur\\partage");
    // 999 is no valid part of an address, so the text is treated as a plain name.
    EXPECT_EQ(QELChemin::ConvertirCheminIPVersHote("\\\\999.0.0.1\\p"), "\\\\999.0.0.1\\p");
    const QString hote = QELChemin::ConvertirCheminIPVersHote("\\\\127.0.0.1\\p\\127.0.0.12\\127.0.0.1");
    EXPECT_FALSE(hote.contains("\\127.0.0.1\\")) << hote.toStdString();
    EXPECT_TRUE(hote.contains("\\127.0.0.12\\")) << hote.toStdString();
    // Takes the host name from the result itself, between the two leading backslashes and "\p",
    // and expects it again at the end. For localhost, "\p" is at 11, so 11 - 2 = 9 characters are
    // read.
    EXPECT_TRUE(hote.endsWith("\\p\\127.0.0.12\\" + hote.mid(2, hote.indexOf("\\p") - 2)));
}

class TemporaryFiles : public ::testing::Test
{
protected:
    // A part of its own, so that test processes running side by side never
    // meet in the shared temporary folder.
    QString Unique = QUuid::createUuid().toString(QUuid::Id128);

    // Runs after a failed assertion too, so no files pile up. The false keeps the shared folder
    // itself.
    void TearDown() override { QELFichier::SupprimerFichiers(RepertoireTemporaire(), "*" + Unique + "*", false); }
};

TEST_F(TemporaryFiles, NumbersNamesUntilOneIsFree)
{
    // With false the name gets a number, starting at (1). The parts are joined with underscores,
    // and blanks inside them become underscores too.
    const QString premier = TQelGestionFichier::CreerFichierTemporaire({Unique, "Mars 2024"}, "pdf", false);
    EXPECT_EQ(premier, RepertoireTemporaire() + Unique + "_Mars_2024(1).pdf");
    EcrireFichier(premier, "x");
    // Blanks and a dot around the extension make no difference: " .pdf " gives the same ending as
    // "pdf". Number 1 is taken, so the next is 2.
    EXPECT_EQ(TQelGestionFichier::CreerFichierTemporaire({Unique, "Mars 2024"}, " .pdf ", false),
              RepertoireTemporaire() + Unique + "_Mars_2024(2).pdf");
    const QString fixe = TQelGestionFichier::CreerFichierTemporaire({Unique, "Mars 2024"}, "pdf", true);
    EXPECT_EQ(fixe, RepertoireTemporaire() + Unique + "_Mars_2024.pdf");
    EcrireFichier(fixe, "x");
    // The fixed name is handed out again, and the file that bore it is deleted, so the caller
    // starts without old content.
    EXPECT_EQ(TQelGestionFichier::CreerFichierTemporaire({Unique, "Mars 2024"}, ".pdf", true), fixe);
    EXPECT_FALSE(QFileInfo::exists(fixe));
}

TEST_F(TemporaryFiles, ANumberedNameIsTakenAtOnceSoThatTwoCallersNeverShareIt)
{
    // Nothing written between the two calls: the second must still get
    // another name, as a second program asking at the same moment would.
    const QString premier = TQelGestionFichier::CreerFichierTemporaire({Unique, "Reserve"}, "csv", false);
    const QString second = TQelGestionFichier::CreerFichierTemporaire({Unique, "Reserve"}, "csv", false);
    EXPECT_EQ(premier, RepertoireTemporaire() + Unique + "_Reserve(1).csv");
    EXPECT_EQ(second, RepertoireTemporaire() + Unique + "_Reserve(2).csv");
    // The reservation is an empty file created by the call itself. Without it both calls would
    // find (1) free.
    EXPECT_TRUE(QFileInfo(premier).isFile());
    EXPECT_EQ(QFileInfo(premier).size(), 0);
}

TEST_F(TemporaryFiles, JoinsPartsAndExtensions)
{
    // Slashes and backslashes become underscores, so ".." inside a part cannot lead out of the
    // temporary folder. Pairs of underscores are then reduced once, from left to right: a part
    // ending in a blank plus the joint gives "__" and then "_", while "___" still leaves "__".
    const struct
    {
        QStringList Parts;
        QString Ext;
        QString Nom;
    } cas[] = {
        {{Unique, "a b", "c"}, "csv", Unique + "_a_b_c.csv"},
        {{Unique, "a b", "c"}, ".csv", Unique + "_a_b_c.csv"},
        {{Unique + " ", "x"}, "", Unique + "_x"},
        {{Unique + "___x"}, "", Unique + "__x"},
        {{Unique + "/../../etc"}, "", Unique + "_.._.._etc"},
        {{Unique + "\\..\\x"}, "", Unique + "_.._x"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(TQelGestionFichier::CreerFichierTemporaire(c.Parts, c.Ext, true), RepertoireTemporaire() + c.Nom);
    EXPECT_EQ(TQelGestionFichier::CreerFichierTemporaire("..", true), RepertoireTemporaire() + "_");
    // Without a single part there is no name to build, so the call raises.
    EXPECT_THROW(TQelGestionFichier::CreerFichierTemporaire(QStringList(), "pdf", false), Exception);
}

TEST(RepertoiresDivers, KeepsArgumentsUpperCasedAndTheProgramFolderAsIs)
{
    // The list has the shape of a command line, with the program path first. The folder is taken
    // from that path in its original case, while the stored arguments are all upper-cased,
    // accented letters included.
    InitialiserRepertoiresDivers({"/opt/Qel/Console", "db=Paie", "/tracer", "Ligne é"});
    EXPECT_EQ(ParametresLancement(), QStringList({"/OPT/QEL/CONSOLE", "DB=PAIE", "/TRACER", "LIGNE É"}));
    EXPECT_EQ(RepertoireApplication(), "/opt/Qel/");
    // A second call replaces the earlier values without a release in between. The folder keeps its
    // backslash inside but ends with a forward slash.
    InitialiserRepertoiresDivers({"C:\\Dossier\\Console.EXE"});
    EXPECT_EQ(RepertoireApplication(), "C:\\Dossier/");
    FinaliserRepertoiresDivers();
}

TEST(FichierConfig, NormalisesLinesAndFindsKeysWithoutCase)
{
    QTemporaryDir d;
    const QString f = d.filePath("QelClient.Config");
    // Comments and empty lines are dropped, and blanks around key and value are removed. A line
    // without "=" receives one, and only the first "=" separates, so the value of Base is "a=b".
    EcrireFichier(f, "# commentaire\r\n\r\n  Serveur   =   srv1  \r\nsans_egal  \r\nBase=a=b\r\nserveur=second\r\n");
    const TFichierConfig config(f);
    EXPECT_EQ(config.Lignes(), QStringList({"Serveur=srv1", "sans_egal=", "Base=a=b", "serveur=second"}));
    // Both spellings of the key are kept in the list, but the search ignores case and stops at the
    // first, srv1 and not second.
    EXPECT_EQ(config.GetValeur("SERVEUR"), "srv1");
    EXPECT_EQ(config.GetValeur("base"), "a=b");
    // A missing key gives an empty text, the same answer as a key without a value. A missing file,
    // by contrast, raises.
    EXPECT_EQ(config.GetValeur("absent"), "");
    EXPECT_THROW(TFichierConfig(d.filePath("absent")), EFOpenError);
}

TEST(FichierConfig, ClientFileIsLoadedOnlyWhenPresent)
{
    QTemporaryDir d;
    // The client file is looked for in the folder of the program, so a program path inside the
    // temporary folder directs the search there. "console" itself need not exist.
    InitialiserRepertoiresDivers({d.filePath("console")});
    ChargerFichierConfigClient();
    // A missing client file is not an error: the pointer stays null, so code that uses it has to
    // test it first.
    EXPECT_EQ(FichierConfigClient(), nullptr);
    EcrireFichier(d.filePath("QelClient.Config"), "Cle=Valeur\n");
    ChargerFichierConfigClient();
    ASSERT_NE(FichierConfigClient(), nullptr);
    EXPECT_EQ(FichierConfigClient()->GetValeur("cle"), "Valeur");
    // The object ends here and the global pointer returns to null, so a pointer obtained earlier
    // must not be used any longer.
    LibererFichierConfigClient();
    EXPECT_EQ(FichierConfigClient(), nullptr);
    FinaliserRepertoiresDivers();
}

} // namespace
