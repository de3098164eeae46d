/*
 * Runs the ZIP and GZIP layer on real files in scratch folders: archives are written, listed,
 * extracted, and altered or built byte by byte to see them refused. Some tests hand archives to
 * the zip, unzip, gzip and zcat programs or take them from there, so those must be installed.
 * Extraction reports trouble by returning false and raising a message, which a MessagesCaptures
 * object records; it has to exist before the call. Tests of refusals then look at the disk as
 * well, because the main promise is about what is left there. Helpers near the end build an
 * archive by hand and move the settings to a temporary folder.
 */
#include "foundation/archive/QELZip.h"

#include "foundation/files/QelGestionFichier.h"
#include "foundation/platform/QELRegistre.h"
#include "foundation/runtime/SysUtils.h"
#include "foundation/tests/ArchivesOutils.h"
#include "testsupport/MessagesCaptures.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTemporaryDir>

#include <zlib.h>

#include <functional>

using namespace qeltest;

namespace {

// Callers compare the result with an ordered list, so the order of the entries is tested along
// with their names. An encrypted archive is listed with its password.
QStringList NomsDansArchive(const QString& Archive, const QString& MotDePasse = QString())
{
    TEncryptedZipFile zip(MotDePasse);
    zip.Open(Archive, zmRead);
    return zip.FileNames();
}

// A folder of sources: Data/a.txt, Data/b.TXT, Data/c.tmp, Data/.cache.txt,
// Data/sous/d.txt.
void CreerSources(const TDossierEssai& D)
{
    // Each file serves a rule: the capitals of b.TXT show that masks ignore case, c.tmp is there
    // to be excluded, the hidden .cache.txt must not be archived, and sous/d.txt shows that a mask
    // does not go down into subfolders.
    EcrireFichier(D.Chemin(QStringLiteral("Data/a.txt")), "a");
    EcrireFichier(D.Chemin(QStringLiteral("Data/b.TXT")), "b");
    EcrireFichier(D.Chemin(QStringLiteral("Data/c.tmp")), "c");
    EcrireFichier(D.Chemin(QStringLiteral("Data/.cache.txt")), "caché");
    EcrireFichier(D.Chemin(QStringLiteral("Data/sous/d.txt")), "d");
}

// Entry names in a ZIP are relative, so the leading slashes go: "/tmp/x/Data" becomes
// "tmp/x/Data", the form that an archive keeping its folders holds.
QString SansRacine(const QString& Chemin)
{
    QString r = Chemin;
    while (r.startsWith(u'/'))
        r.remove(0, 1);
    return r;
}

struct CasArchivage
{
    QString Ligne;
    bool ArchiverRepertoire;
    // An absent list and an empty one are different. With ArchiverRepertoire true, an empty list
    // keeps the folder in the entry names, while nullopt gives bare names.
    std::optional<QStringList> Exclure;
    QStringList Attendus; // "<D>/" stands for the sources' folder without its root
};

TEST(QELZip, ArchivingNamesEntriesAfterTheLinesMasksAndExclusions)
{
    TDossierEssai d;
    CreerSources(d);
    const QString data = d.Chemin(QStringLiteral("Data"));
    // "*.*" takes neither the hidden file nor the subfolder. A backslash path is accepted like one
    // with slashes. A mask on a folder that does not exist is no error: the call succeeds and the
    // archive has no entries.
    const CasArchivage cas[] = {
        {data + QStringLiteral("/*.txt"),
         true,
         QStringList(),
         {QStringLiteral("<D>/a.txt"), QStringLiteral("<D>/b.TXT")}},
        {data + QStringLiteral("/*.txt"), true, std::nullopt, {QStringLiteral("a.txt"), QStringLiteral("b.TXT")}},
        {data + QStringLiteral("/*.txt"), false, QStringList(), {QStringLiteral("a.txt"), QStringLiteral("b.TXT")}},
        {data + QStringLiteral("/*.*"),
         false,
         QStringList{QStringLiteral("*.tmp")},
         {QStringLiteral("a.txt"), QStringLiteral("b.TXT")}},
        {data + QStringLiteral("/*.*"),
         false,
         std::nullopt,
         {QStringLiteral("a.txt"), QStringLiteral("b.TXT"), QStringLiteral("c.tmp")}},
        {data + QStringLiteral("/?.tmp"), false, std::nullopt, {QStringLiteral("c.tmp")}},
        {data + QStringLiteral("\\sous\\d.txt"), false, std::nullopt, {QStringLiteral("d.txt")}},
        {data + QStringLiteral("/absent/*.*"), false, std::nullopt, {}},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Ligne.toStdString());
        // The same path serves every case, so each call also has to replace the previous archive;
        // entries left from an earlier row would show up in the list.
        const QString archive = d.Chemin(QStringLiteral("a.zip"));
        ASSERT_TRUE(
            QELZip::ArchiverFichiers(archive, {c.Ligne}, QString(), QString(), c.ArchiverRepertoire, c.Exclure));
        QStringList attendus = c.Attendus;
        // The scratch folder gets its path at run time, so the table holds a mark that is replaced
        // here.
        attendus.replaceInStrings(QStringLiteral("<D>"), SansRacine(data));
        EXPECT_EQ(NomsDansArchive(archive), attendus);
    }
}

TEST(QELZip, FilesOfTheTemporaryFolderKeepTheirBareName)
{
    const QString temporaire = RepertoireTemporaire();
    ASSERT_FALSE(temporaire.isEmpty());
    // The source folder lies inside the temporary folder, so the rule is tested on a subfolder and
    // not just on files placed directly there.
    QTemporaryDir dossier(PathToNative(temporaire) + QStringLiteral("zipessai-XXXXXX"));
    ASSERT_TRUE(dossier.isValid());
    EcrireFichier(dossier.filePath(QStringLiteral("sauvegarde.sql")), "INSERT");
    TDossierEssai d;
    const QString archive = d.Chemin(QStringLiteral("a.zip"));
    // True with an empty exclusion list is the combination that otherwise keeps folders in the
    // names; the temporary folder is the exception.
    ASSERT_TRUE(QELZip::ArchiverFichiers(archive, {dossier.filePath(QStringLiteral("*.*"))}, QString(), QString(), true,
                                         QStringList()));
    EXPECT_EQ(NomsDansArchive(archive), QStringList{QStringLiteral("sauvegarde.sql")});
}

TEST(QELZip, ArchiveInTheFolderItArchivesLeavesItselfOut)
{
    TDossierEssai d;
    EcrireFichier(d.Chemin(QStringLiteral("a.txt")), Texte(20000));
    // The old archive exists beforehand and matches "*.*", so it would be picked up as a source if
    // the target were not left out.
    EcrireFichier(d.Chemin(QStringLiteral("sauvegarde.zip")), "version précédente");
    // The second round starts from the archive of the first, so replacing an archive that lies
    // among its own sources is tested with and without encryption.
    for (const QString& motDePasse : {QString(), QStringLiteral("pw")}) {
        ASSERT_TRUE(QELZip::ArchiverFichiers(d.Chemin(QStringLiteral("sauvegarde.zip")),
                                             {d.Chemin(QStringLiteral("*.*"))}, motDePasse, QString(), false));
        EXPECT_EQ(NomsDansArchive(d.Chemin(QStringLiteral("sauvegarde.zip")), motDePasse),
                  QStringList{QStringLiteral("a.txt")});
    }
}

TEST(QELZip, ArchiveCannotBeCreated)
{
    TDossierEssai d;
    EcrireFichier(d.Chemin(QStringLiteral("a.txt")), "a");
    try {
        // The folder "absent" does not exist, so the archive file cannot be opened for writing.
        QELZip::ArchiverFichier(d.Chemin(QStringLiteral("absent/a.zip")), d.Chemin(QStringLiteral("a.txt")));
        FAIL() << "l'archive ne peut être créée";
    } catch (const EZipException&) {
        // This clause has to come before the one for Exception, which would otherwise catch the
        // derived type too. Callers get the base exception, so an EZipException counts as a
        // failure here.
        FAIL() << "attendu : l'exception de base";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Création de l'archive zip impossible !"));
    }
}

TEST(QELZip, FailureWhileArchivingKeepsThePreviousArchive)
{
    TDossierEssai d;
    CreerSources(d);
    const QString archive = d.Chemin(QStringLiteral("sauvegarde.zip"));
    ASSERT_TRUE(QELZip::ArchiverFichiers(archive, {d.Chemin(QStringLiteral("Data/*.txt"))}, QStringLiteral("pw"),
                                         QString(), false));
    const QByteArray avant = LireFichier(archive);
    int appels = 0;
    // The progress callback is the way to break the work in the middle: it throws when b.TXT is
    // reported, as a full disk might, and counts the calls made for other files.
    const TZipProgressEvent echec = [&](TEncryptedZipFile*, const QString& Nom, const TZipHeader&, qint64) {
        if (Nom == u"b.TXT")
            throw EInOutError(QStringLiteral("disque plein"));
        ++appels;
    };
    try {
        QELZip::ArchiverFichiers(archive, {d.Chemin(QStringLiteral("Data/*.*"))}, QStringLiteral("pw"), QString(),
                                 false, std::nullopt, echec);
        FAIL() << "l'archivage doit échouer";
    } catch (const Exception& e) {
        // The caller sees this general message and not the "disque plein" thrown by the callback.
        EXPECT_EQ(e.Message(), QStringLiteral("Compression du fichier impossible !"));
    }
    // At least one call for another file came first, so the failure did strike after the work had
    // begun.
    EXPECT_GT(appels, 0);
    // The old archive must be identical byte for byte, and no partial file may stand beside it.
    // The Data folder is not in the next list because that list holds files alone.
    EXPECT_EQ(LireFichier(archive), avant);
    EXPECT_EQ(QDir(d.Chemin()).entryList(QDir::Files), QStringList{QStringLiteral("sauvegarde.zip")});
}

TEST(QELZip, ProtectedArchivePassesInfoZipAndExtractsIdentically)
{
    TDossierEssai d;
    EcrireFichier(d.Chemin(QStringLiteral("src/paie.txt")), Texte(5000));
    // Random bytes hardly compress while text does, so both kinds of content go through encryption
    // and back.
    EcrireFichier(d.Chemin(QStringLiteral("src/image.bin")), OctetsAleatoires(300000, 3));
    const QString archive = d.Chemin(QStringLiteral("sauvegarde.zip"));
    ASSERT_TRUE(QELZip::ArchiverFichiers(archive, {d.Chemin(QStringLiteral("src/*.*"))}, QStringLiteral("pw"),
                                         QStringLiteral("Sauvegarde de septembre"), false));
    // An outside program reads the archive, so a mistake made in the same way by our writer and
    // our reader would still show. With -t it decrypts and checks every entry without writing.
    auto r =
        Executer(QStringLiteral("unzip"), {QStringLiteral("-P"), QStringLiteral("pw"), QStringLiteral("-t"), archive});
    EXPECT_EQ(r.Code, 0) << r.Sortie.toStdString();
    r = Executer(
        QStringLiteral("unzip"),
        {QStringLiteral("-P"), QStringLiteral("pw"), QStringLiteral("-d"), d.Chemin(QStringLiteral("out")), archive});
    // A failed extraction stops the test here, because the comparisons below need the files it
    // writes.
    ASSERT_EQ(r.Code, 0) << r.Sortie.toStdString();
    for (const QString& nom : {QStringLiteral("paie.txt"), QStringLiteral("image.bin")})
        EXPECT_EQ(Empreinte(LireFichier(d.Chemin(QStringLiteral("out/") + nom))),
                  Empreinte(LireFichier(d.Chemin(QStringLiteral("src/") + nom))));
    TEncryptedZipFile zip(QStringLiteral("pw"));
    zip.Open(archive, zmRead);
    EXPECT_EQ(zip.ObtenirCommentaire(), QStringLiteral("Sauvegarde de septembre"));
}

TEST(QELZip, InfoZipArchiveExtractsFlatAndAsATree)
{
    TDossierEssai d;
    // The three base names differ, so extracting without folders cannot make one file overwrite
    // another.
    const QMap<QString, QByteArray> fichiers = {
        {QStringLiteral("racine.txt"), Texte(10)},
        {QStringLiteral("a/premier.txt"), Texte(2000)},
        {QStringLiteral("a/b/second.bin"), OctetsAleatoires(100000, 9)},
    };
    for (auto it = fichiers.cbegin(); it != fichiers.cend(); ++it)
        EcrireFichier(d.Chemin(QStringLiteral("src/") + it.key()), it.value());
    const QString archive = d.Chemin(QStringLiteral("infozip.zip"));
    // The command runs inside src and archives ".", which makes the entry names relative to that
    // folder. With -r, zip also stores entries for the folders themselves.
    const auto r = Executer(QStringLiteral("zip"),
                            {QStringLiteral("-q"), QStringLiteral("-P"), QStringLiteral("pw"), QStringLiteral("-r"),
                             archive, QStringLiteral(".")},
                            d.Chemin(QStringLiteral("src")));
    ASSERT_EQ(r.Code, 0) << r.Sortie.toStdString();

    qeltest::MessagesCaptures messages(mrOk);
    ASSERT_TRUE(QELZip::ExtraireArchive(archive, d.Chemin(QStringLiteral("arbre")), QStringLiteral("pw"), true));
    ASSERT_TRUE(QELZip::ExtraireArchive(archive, d.Chemin(QStringLiteral("plat")), QStringLiteral("pw"), false));
    // Both extractions must be silent: a message would count as a failure even if they returned
    // true.
    EXPECT_TRUE(messages.Messages.isEmpty()) << messages.Messages.join(u'\n').toStdString();
    for (auto it = fichiers.cbegin(); it != fichiers.cend(); ++it) {
        EXPECT_EQ(Empreinte(LireFichier(d.Chemin(QStringLiteral("arbre/") + it.key()))), Empreinte(it.value()));
        EXPECT_EQ(Empreinte(LireFichier(d.Chemin(QStringLiteral("plat/") + QFileInfo(it.key()).fileName()))),
                  Empreinte(it.value()));
    }
    // The flat target holds the three files side by side and nothing for the folders a and b. The
    // outer parentheses keep the macro from taking the commas of the list as separators of its own
    // arguments.
    EXPECT_EQ(Arborescence(d.Chemin(QStringLiteral("plat"))),
              (QStringList{QStringLiteral("premier.txt"), QStringLiteral("racine.txt"), QStringLiteral("second.bin")}));
}

TEST(QELZip, WrongPasswordIsReportedAndNothingIsWritten)
{
    TDossierEssai d;
    EcrireFichier(d.Chemin(QStringLiteral("src/paie.txt")), Texte(300));
    const QString archive = d.Chemin(QStringLiteral("a.zip"));
    ASSERT_TRUE(QELZip::ArchiverFichier(archive, d.Chemin(QStringLiteral("src/paie.txt")), QStringLiteral("pw")));
    // The traditional ZIP password check compares very little data, so a wrong password can get
    // past it by chance and be found out later, on the content. The test therefore asks for a
    // second wrong password suited to this very archive, and an empty answer would leave nothing
    // to try.
    const QString trompeur = MotDePasseTrompeur(archive, QStringLiteral("pw"));
    ASSERT_FALSE(trompeur.isEmpty());
    for (const QString& faux : {QStringLiteral("PW"), trompeur}) {
        SCOPED_TRACE(faux.toStdString());
        // A new capture in each round keeps the messages of one password out of the count for the
        // next.
        qeltest::MessagesCaptures messages(mrOk);
        EXPECT_FALSE(QELZip::ExtraireArchive(archive, d.Chemin(QStringLiteral("out")), faux, true));
        EXPECT_EQ(messages.Messages, QStringList{QStringLiteral("Mot de passe de l'archive incorrect !")});
        // Details is indexed just below, so the test must stop here if no message was recorded.
        ASSERT_EQ(messages.Messages.size(), 1);
        EXPECT_EQ(messages.Details[0].Type, mtWarning);
        EXPECT_EQ(messages.Details[0].Boutons, TMsgDlgButtons(mbOK));
        // Whichever wrong password is used, the user sees the same single warning and the target
        // holds no file.
        EXPECT_EQ(Arborescence(d.Chemin(QStringLiteral("out"))), QStringList());
    }
    // Without any password the encrypted entry cannot be read either.
    qeltest::MessagesCaptures messages(mrOk);
    EXPECT_FALSE(QELZip::ExtraireArchive(archive, d.Chemin(QStringLiteral("out")), QString(), true));
    EXPECT_EQ(messages.Messages, QStringList{QStringLiteral("Mot de passe de l'archive incorrect !")});
    EXPECT_EQ(Arborescence(d.Chemin(QStringLiteral("out"))), QStringList());
}

TEST(QELZip, PasswordTestChecksThePasswordItself)
{
    TDossierEssai d;
    EcrireFichier(d.Chemin(QStringLiteral("paie.txt")), Texte(300));
    const QString protegee = d.Chemin(QStringLiteral("protegee.zip"));
    const QString ouverte = d.Chemin(QStringLiteral("ouverte.zip"));
    const QString vide = d.Chemin(QStringLiteral("vide.zip"));
    ASSERT_TRUE(QELZip::ArchiverFichier(protegee, d.Chemin(QStringLiteral("paie.txt")), QStringLiteral("pw")));
    ASSERT_TRUE(QELZip::ArchiverFichier(ouverte, d.Chemin(QStringLiteral("paie.txt"))));
    // An empty list of sources is accepted and still produces an archive, here one without
    // entries.
    ASSERT_TRUE(QELZip::ArchiverFichiers(vide, {}, QString(), QString(), false));
    const QString trompeur = MotDePasseTrompeur(protegee, QStringLiteral("pw"));
    ASSERT_FALSE(trompeur.isEmpty());
    struct Cas
    {
        QString Archive;
        QString MotDePasse;
        bool Attendu;
    };
    // True needs both an encrypted archive and its password. A plain archive, an empty one and a
    // missing one all give false without throwing, so a caller cannot conclude from false that the
    // password is wrong.
    const Cas cas[] = {
        {protegee, QStringLiteral("pw"), true},
        {protegee, QStringLiteral("pW"), false},
        {protegee, trompeur, false},
        {protegee, QString(), false},
        {ouverte, QStringLiteral("pw"), false},
        {vide, QStringLiteral("pw"), false},
        {d.Chemin(QStringLiteral("absente.zip")), QStringLiteral("pw"), false},
    };
    for (const auto& c : cas)
        EXPECT_EQ(QELZip::TesterMotDePasseZip(c.Archive, c.MotDePasse), c.Attendu)
            << QFileInfo(c.Archive).fileName().toStdString() << " / " << c.MotDePasse.toStdString();
}

TEST(QELZip, ExtractionRefusesEntriesLeavingTheTargetAndWritesNothing)
{
    TDossierEssai d;
    const QString hors = d.Chemin(QStringLiteral("hors.txt"));
    // Three ways out of the target: climbing at once, an absolute path, and a climb hidden behind
    // a folder. "ok/../../evil" enters ok, comes back to the target, then goes one level above it.
    for (const QString& nom : {QStringLiteral("../evil"), hors, QStringLiteral("ok/../../evil")}) {
        // Without folders the name would shrink to its last part and stay inside the target, yet
        // the archive is still refused. The check therefore looks at the stored name and not at
        // the final path.
        for (const bool arborescence : {true, false}) {
            SCOPED_TRACE(nom.toStdString());
            const QString archive = d.Chemin(QStringLiteral("a.zip"));
            {
                // The inner block ends the writer before extraction opens the same file.
                TEncryptedZipFile zip;
                zip.Open(archive, zmWrite);
                // The harmless entry comes first on purpose: if names were checked one at a time
                // during extraction, sain.txt would already be on disk when the second was
                // refused.
                zip.Add(QByteArray("sain"), QStringLiteral("sain.txt"));
                zip.Add(QByteArray("malveillant"), nom);
                zip.Close();
            }
            qeltest::MessagesCaptures messages(mrOk);
            EXPECT_FALSE(QELZip::ExtraireArchive(archive, d.Chemin(QStringLiteral("cible")), QString(), arborescence));
            EXPECT_EQ(
                messages.Messages,
                QStringList{Format(QStringLiteral("L'archive \"%s\" contient un nom de fichier interdit : \"%s\" !"),
                                   {archive, nom})});
            // The whole scratch folder is examined, not just the target, because an escaping file
            // would land outside the target.
            EXPECT_EQ(Arborescence(d.Chemin()), QStringList{QStringLiteral("a.zip")});
        }
    }
}

// A control character in a name (NUL cuts it where the system reads it) is
// refused like a climbing name, before anything is written.
TEST(QELZip, ExtractionRefusesNamesWithControlCharacters)
{
    TDossierEssai d;
    // The first name needs its length of 9 spelled out, since a QByteArray made from a plain
    // literal stops at the NUL and would hold "evil" alone.
    const QByteArray noms[] = {QByteArray("evil\0.txt", 9), QByteArray("sous/e\x01vil.txt"), QByteArray("evil\n.txt"),
                               QByteArray("evil\x7F.txt")};
    for (const QByteArray& octetsNom : noms) {
        // Percent encoding makes the control characters readable in a failure report.
        SCOPED_TRACE(octetsNom.toPercentEncoding().toStdString());
        // Written under a name of the same length, then changed in place:
        // the writer itself cannot put a NUL in a name.
        QByteArray provisoire = octetsNom;
        // char may be signed, so without the cast a byte above 0x7F would be negative and pass for
        // a control character.
        for (char& c : provisoire)
            if (static_cast<uchar>(c) < 0x20 || c == 0x7F)
                c = '#';
        const QString archive = d.Chemin(QStringLiteral("a.zip"));
        {
            TEncryptedZipFile zip;
            zip.Open(archive, zmWrite);
            zip.Add(QByteArray("sain"), QStringLiteral("sain.txt"));
            zip.Add(QByteArray("malveillant"), QString::fromLatin1(provisoire));
            zip.Close();
        }
        QByteArray octets = LireFichier(archive);
        ASSERT_EQ(octets.count(provisoire), 2); // local header and central directory
        // The lengths are equal, so every offset and size in the archive stays right, and the
        // checksums cover the data and not the names. The names are therefore all that is wrong.
        octets.replace(provisoire, octetsNom);
        EcrireFichier(archive, octets);
        qeltest::MessagesCaptures messages(mrOk);
        EXPECT_FALSE(QELZip::ExtraireArchive(archive, d.Chemin(QStringLiteral("cible")), QString(), true));
        ASSERT_EQ(messages.Messages.size(), 1);
        EXPECT_TRUE(messages.Messages[0].contains(QStringLiteral("contient un nom de fichier interdit")))
            << messages.Messages[0].toStdString();
        EXPECT_EQ(Arborescence(d.Chemin()), QStringList{QStringLiteral("a.zip")});
    }
}

// Without the password, an archive whose first entry is plain and whose
// second is encrypted writes nothing: every entry is checked first.
TEST(QELZip, EveryEncryptedEntryIsCheckedBeforeAnythingIsWritten)
{
    TDossierEssai d;
    EcrireFichier(d.Chemin(QStringLiteral("src/a_plat.txt")), "en clair");
    EcrireFichier(d.Chemin(QStringLiteral("src/b_secret.txt")), Texte(50));
    EcrireFichier(d.Chemin(QStringLiteral("src/c_autre.txt")), Texte(60));
    const QString archive = d.Chemin(QStringLiteral("m.zip"));
    // Info-ZIP adds each entry with its own password, or none.
    ASSERT_EQ(Executer(QStringLiteral("zip"), {QStringLiteral("-q"), archive, QStringLiteral("a_plat.txt")},
                       d.Chemin(QStringLiteral("src")))
                  .Code,
              0);
    ASSERT_EQ(Executer(QStringLiteral("zip"),
                       {QStringLiteral("-q"), QStringLiteral("-P"), QStringLiteral("pw"), archive,
                        QStringLiteral("b_secret.txt")},
                       d.Chemin(QStringLiteral("src")))
                  .Code,
              0);
    ASSERT_EQ(Executer(QStringLiteral("zip"),
                       {QStringLiteral("-q"), QStringLiteral("-P"), QStringLiteral("autre"), archive,
                        QStringLiteral("c_autre.txt")},
                       d.Chemin(QStringLiteral("src")))
                  .Code,
              0);
    // The rest of the test depends on this order: the plain entry must come before the encrypted
    // ones.
    ASSERT_EQ(
        NomsDansArchive(archive),
        (QStringList{QStringLiteral("a_plat.txt"), QStringLiteral("b_secret.txt"), QStringLiteral("c_autre.txt")}));
    // No password, or one that opens only the first encrypted entry.
    for (const QString& motDePasse : {QString(), QStringLiteral("pw")}) {
        SCOPED_TRACE(motDePasse.toStdString());
        qeltest::MessagesCaptures messages(mrOk);
        EXPECT_FALSE(QELZip::ExtraireArchive(archive, d.Chemin(QStringLiteral("out")), motDePasse, true));
        EXPECT_EQ(messages.Messages, QStringList{QStringLiteral("Mot de passe de l'archive incorrect !")});
        // a_plat.txt needs no password and could have been written, so an empty folder proves that
        // the check covers all the entries before the first write. With "pw", the third entry is
        // the one that fails.
        EXPECT_EQ(Arborescence(d.Chemin(QStringLiteral("out"))), QStringList());
    }
}

// Entries in folders, the last one refusing the password: neither a file,
// nor a temporary one, nor a folder made for them is left.
TEST(QELZip, RefusedPasswordLeavesNoFileNorFolderBehind)
{
    TDossierEssai d;
    EcrireFichier(d.Chemin(QStringLiteral("src/sous/a.txt")), Texte(40));
    EcrireFichier(d.Chemin(QStringLiteral("src/sous/b/c.txt")), Texte(70));
    const QString archive = d.Chemin(QStringLiteral("m.zip"));
    // The first entry opens with "pw" and the second with another password, so the extraction
    // below, given "pw", fails on the deeper one.
    for (const auto& [motDePasse, entree] : {std::pair{QStringLiteral("pw"), QStringLiteral("sous/a.txt")},
                                             std::pair{QStringLiteral("autre"), QStringLiteral("sous/b/c.txt")}})
        ASSERT_EQ(Executer(QStringLiteral("zip"),
                           {QStringLiteral("-q"), QStringLiteral("-P"), motDePasse, archive, entree},
                           d.Chemin(QStringLiteral("src")))
                      .Code,
                  0);
    const QString cible = d.Chemin(QStringLiteral("out"));
    for (const bool arborescence : {true, false}) {
        qeltest::MessagesCaptures messages(mrOk);
        EXPECT_FALSE(QELZip::ExtraireArchive(archive, cible, QStringLiteral("pw"), arborescence));
        EXPECT_EQ(messages.Messages, QStringList{QStringLiteral("Mot de passe de l'archive incorrect !")});
        // Folders and hidden entries are listed too, since an empty folder or a hidden temporary
        // file would also be a trace left behind.
        EXPECT_EQ(QDir(cible).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
}

// Damaged data in a plain entry stops the extraction there: the entries
// before it are written, as they always were, and nothing after it.
TEST(QELZip, DamagedPlainEntryKeepsTheEntriesBeforeIt)
{
    TDossierEssai d;
    const QString archive = d.Chemin(QStringLiteral("a.zip"));
    {
        TEncryptedZipFile zip;
        zip.Open(archive, zmWrite);
        // Stored entries keep their bytes uncompressed, so the text of the second one can be found
        // in the archive and changed directly.
        zip.Add(QByteArray("premier"), QStringLiteral("a.txt"), zcStored);
        zip.Add(QByteArray("DEUXIEME-DEUXIEME"), QStringLiteral("b.txt"), zcStored);
        zip.Add(QByteArray("troisieme"), QStringLiteral("c.txt"), zcStored);
        zip.Close();
    }
    QByteArray octets = LireFichier(archive);
    ASSERT_EQ(octets.count("DEUXIEME-DEUXIEME"), 1);
    // One hyphen becomes an underscore. The length is unchanged and the structure stays readable,
    // but the data no longer matches the checksum of b.txt.
    octets.replace("DEUXIEME-DEUXIEME", "DEUXIEME_DEUXIEME");
    EcrireFichier(archive, octets);
    qeltest::MessagesCaptures messages(mrOk);
    EXPECT_FALSE(QELZip::ExtraireArchive(archive, d.Chemin(QStringLiteral("out")), QString(), true));
    ASSERT_EQ(messages.Messages.size(), 1);
    EXPECT_TRUE(messages.Messages[0].startsWith(QStringLiteral("Extraction du fichier \"b.txt\" impossible")))
        << messages.Messages[0].toStdString();
    // This differs from a refused password or name, where nothing is written: damage in plain data
    // is discovered while extracting, when a.txt is already in place.
    EXPECT_EQ(Arborescence(d.Chemin(QStringLiteral("out"))), QStringList{QStringLiteral("a.txt")});
    EXPECT_EQ(LireFichier(d.Chemin(QStringLiteral("out/a.txt"))), "premier");
}

// Each extracted file bears its entry's date (to the even second a zip
// date keeps), with or without a password, in folders made for it.
TEST(QELZip, ExtractedFilesBearTheDateOfTheirEntry)
{
    TDossierEssai d;
    const std::pair<QString, QDateTime> sources[] = {
        {QStringLiteral("a/b/ancien.txt"), QDateTime(QDate(2019, 6, 15), QTime(10, 20, 31))},
        {QStringLiteral("hiver.txt"), QDateTime(QDate(2024, 12, 1), QTime(8, 0, 0))},
    };
    for (const auto& [nom, moment] : sources) {
        EcrireFichier(d.Chemin(QStringLiteral("src/") + nom), Texte(20));
        // The date is set after the content, because writing would renew it. ReadWrite opens the
        // file without emptying it, and setFileTime needs an open file.
        QFile f(d.Chemin(QStringLiteral("src/") + nom));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(moment, QFileDevice::FileModificationTime));
    }
    for (const QString& motDePasse : {QString(), QStringLiteral("secret")}) {
        SCOPED_TRACE(motDePasse.toStdString());
        const QString archive = d.Chemin(QStringLiteral("dates.zip"));
        {
            TEncryptedZipFile zip(motDePasse);
            zip.Open(archive, zmWrite);
            for (const auto& [nom, moment] : sources)
                zip.Add(d.Chemin(QStringLiteral("src/") + nom), nom);
            zip.Close();
        }
        // Each password has its own target, "out" and "outsecret", so the second round cannot be
        // satisfied by files from the first.
        const QString cible = d.Chemin(QStringLiteral("out") + motDePasse);
        qeltest::MessagesCaptures messages(mrOk);
        ASSERT_TRUE(QELZip::ExtraireArchive(archive, cible, motDePasse, true));
        for (const auto& [nom, moment] : sources) {
            // A ZIP date stores seconds by twos, so an odd second is lowered by one: 10:20:31 is
            // expected back as 10:20:30, while 08:00:00 is unchanged.
            const QDateTime pair = moment.addSecs(-(moment.time().second() % 2));
            EXPECT_EQ(QFileInfo(cible + u'/' + nom).lastModified(), pair) << nom.toStdString();
        }
    }
}

// A file where an entry's folder should be stops the extraction at that
// entry, as any other failure to write it; no temporary file stays.
TEST(QELZip, AFileStandingForAnEntrysFolderStopsTheExtractionThere)
{
    TDossierEssai d;
    const QString archive = d.Chemin(QStringLiteral("a.zip"));
    {
        TEncryptedZipFile zip;
        zip.Open(archive, zmWrite);
        zip.Add(QByteArray("premier"), QStringLiteral("a.txt"));
        zip.Add(QByteArray("second"), QStringLiteral("bloque/b.txt"));
        zip.Add(QByteArray("troisieme"), QStringLiteral("c.txt"));
        zip.Close();
    }
    const QString cible = d.Chemin(QStringLiteral("out"));
    // A plain file already bears the name of the folder that bloque/b.txt needs, so that folder
    // cannot be created.
    EcrireFichier(cible + QStringLiteral("/bloque"), "un fichier");
    qeltest::MessagesCaptures messages(mrOk);
    EXPECT_FALSE(QELZip::ExtraireArchive(archive, cible, QString(), true));
    ASSERT_EQ(messages.Messages.size(), 1);
    EXPECT_TRUE(messages.Messages[0].startsWith(
        QStringLiteral("Extraction du fichier \"bloque/b.txt\" impossible : Impossible de créer le répertoire")))
        << messages.Messages[0].toStdString();
    // a.txt was written before the obstacle and stays, c.txt comes after it and is absent, and the
    // file in the way keeps its content.
    EXPECT_EQ(Arborescence(cible), (QStringList{QStringLiteral("a.txt"), QStringLiteral("bloque")}));
    EXPECT_EQ(LireFichier(cible + QStringLiteral("/bloque")), "un fichier");
}

TEST(QELZip, ExtractionWarnsOnMissingFilesFoldersAndNonArchives)
{
    TDossierEssai d;
    // This text begins with PK, so it would pass the two-byte test of EstFichierZip; extraction
    // has to find out by itself that there is no archive behind it.
    EcrireFichier(d.Chemin(QStringLiteral("texte.zip")), "PK mais pas une archive");
    // A path below a plain file, as in "fichier/out", cannot be created as a folder, even by a
    // user with every right.
    EcrireFichier(d.Chemin(QStringLiteral("fichier")), "x");
    EcrireFichier(d.Chemin(QStringLiteral("src.txt")), "x");
    const QString archive = d.Chemin(QStringLiteral("a.zip"));
    ASSERT_TRUE(QELZip::ArchiverFichier(archive, d.Chemin(QStringLiteral("src.txt"))));
    struct Cas
    {
        QString Archive;
        QString Cible;
        QString Message;
    };
    const Cas cas[] = {
        {d.Chemin(QStringLiteral("absente.zip")), d.Chemin(QStringLiteral("out")),
         QStringLiteral("Le fichier de compression \"%s\" n'existe pas !")},
        {d.Chemin(QStringLiteral("texte.zip")), d.Chemin(QStringLiteral("out")),
         QStringLiteral("Le fichier \"%s\" n'est pas une archive !")},
        {archive, d.Chemin(QStringLiteral("fichier/out")),
         QStringLiteral("Impossible de créer le répertoire de décompression \"%s\" !")},
    };
    for (const auto& c : cas) {
        qeltest::MessagesCaptures messages(mrOk);
        EXPECT_FALSE(QELZip::ExtraireArchive(c.Archive, c.Cible, QString(), true));
        // The message about the folder names the target, while the other two name the archive.
        const QString sujet = c.Message.contains(QStringLiteral("répertoire")) ? c.Cible : c.Archive;
        EXPECT_EQ(messages.Messages, QStringList{Format(c.Message, {sujet})});
    }
    qeltest::MessagesCaptures messages(mrOk);
    // A valid archive is used here, so the message comes from the call itself and not from the
    // file.
    EXPECT_FALSE(QELZip::ExtraireArchiveEnMemoire(archive, nullptr));
    EXPECT_EQ(messages.Messages, QStringList{QStringLiteral("Code non pris en charge !")});
}

TEST(QELZip, ZipSignatureIsTheFirstTwoBytes)
{
    TDossierEssai d;
    struct Cas
    {
        QByteArray Contenu;
        bool Attendu;
    };
    // The test looks at two bytes, in capitals and at the very start. An empty file or a single P
    // is too short and gives false without an error, and text that merely begins with PK is
    // accepted.
    const Cas cas[] = {{"", false},   {"P", false},  {"PK", true}, {"PKpas une archive", true},
                       {"pk", false}, {"xPK", false}};
    for (const auto& c : cas) {
        EcrireFichier(d.Chemin(QStringLiteral("f")), c.Contenu);
        EXPECT_EQ(QELZip::EstFichierZip(d.Chemin(QStringLiteral("f"))), c.Attendu) << c.Contenu.toStdString();
    }
    // A missing file throws here, unlike the password test and the two queries of the next test,
    // which answer quietly.
    EXPECT_THROW(QELZip::EstFichierZip(d.Chemin(QStringLiteral("absent"))), EFOpenError);
}

TEST(QELZip, NameOfTheFirstFileAndPresenceOfGzipEntries)
{
    TDossierEssai d;
    const QString archive = d.Chemin(QStringLiteral("a.zip"));
    {
        TEncryptedZipFile zip;
        zip.Open(archive, zmWrite);
        // The first entry is a folder, so the search has to go on to the next one. That entry uses
        // a backslash, and its folder part must still be removed to leave "doc.txt".
        zip.Add(QByteArray(), QStringLiteral("sous/"), zcStored);
        zip.Add(QByteArray("x"), QStringLiteral("sous\\doc.txt"));
        zip.Add(QByteArray("x"), QStringLiteral("base.GZ"));
        zip.Close();
    }
    EXPECT_EQ(QELZip::RetournerNomFichierDansZip(archive), QStringLiteral("doc.txt"));
    EXPECT_EQ(QELZip::RetournerNomFichierDansZip(d.Chemin(QStringLiteral("absente.zip"))), QString());
    EXPECT_FALSE(QELZip::VerifierPresenceGZ(archive)); // the case counts
    {
        TEncryptedZipFile zip;
        // Opening for writing starts the archive afresh, so the base.GZ of the first part is gone
        // and true can come from base.cds.gz alone.
        zip.Open(archive, zmWrite);
        zip.Add(QByteArray("x"), QStringLiteral("base.cds.gz"));
        zip.Close();
    }
    EXPECT_TRUE(QELZip::VerifierPresenceGZ(archive));
    EXPECT_FALSE(QELZip::VerifierPresenceGZ(d.Chemin(QStringLiteral("absente.zip"))));

    EcrireFichier(d.Chemin(QStringLiteral("texte.zip")), "rien");
    qeltest::MessagesCaptures messages(mrOk);
    EXPECT_EQ(QELZip::RetournerNomFichierDansZip(d.Chemin(QStringLiteral("texte.zip"))), QString());
    EXPECT_FALSE(QELZip::VerifierPresenceGZ(d.Chemin(QStringLiteral("texte.zip"))));
    const QString attendu =
        Format(QStringLiteral("Le fichier \"%s\" n'est pas une archive !"), {d.Chemin(QStringLiteral("texte.zip"))});
    // Each of the two queries raises its own message, so the same text appears twice. A file that
    // is not an archive is reported in this way, where a missing one is not.
    EXPECT_EQ(messages.Messages, (QStringList{attendu, attendu}));
}

TEST(QELZip, GzipFilePassesGzipAndGivesTheInputBack)
{
    TDossierEssai d;
    // A compressible start followed by 1.5 million random bytes makes the compressor handle both
    // kinds of data in one stream.
    const QByteArray contenu = Texte(40000) + OctetsAleatoires(1500000, 5);
    EcrireFichier(d.Chemin(QStringLiteral("base.cds")), contenu);
    // An older output file is already there and must be replaced: gzip would reject leftover bytes
    // at the front.
    EcrireFichier(d.Chemin(QStringLiteral("base.cds.gz")), "ancien");
    QELZip::CompresserFichierGZIP(d.Chemin(QStringLiteral("base.cds")), d.Chemin(QStringLiteral("base.cds.gz")));
    auto r = Executer(QStringLiteral("gzip"), {QStringLiteral("-t"), d.Chemin(QStringLiteral("base.cds.gz"))});
    EXPECT_EQ(r.Code, 0) << r.Sortie.toStdString();
    r = Executer(QStringLiteral("zcat"), {d.Chemin(QStringLiteral("base.cds.gz"))});
    EXPECT_EQ(r.Code, 0);
    EXPECT_EQ(Empreinte(r.Sortie), Empreinte(contenu));
    EXPECT_THROW(QELZip::CompresserFichierGZIP(d.Chemin(QStringLiteral("absent")), d.Chemin(QStringLiteral("x.gz"))),
                 EFOpenError);
    // A missing source must not leave an empty or partial x.gz behind.
    EXPECT_FALSE(QFileInfo::exists(d.Chemin(QStringLiteral("x.gz"))));
}

TEST(QELZip, CompressedFileHoldsTheSourceUnderItsOwnName)
{
    TDossierEssai d;
    EcrireFichier(d.Chemin(QStringLiteral("modele.veq")), Texte(100));
    QELZip::CompresserFichier(d.Chemin(QStringLiteral("modele.veq")), nullptr, QELZip::GetZipExtension());
    // The archive is found by adding the extension to the full source name, so modele.veq keeps
    // its own extension in front of the new one.
    const QString archive = QELZip::AjouterExtensionZip(d.Chemin(QStringLiteral("modele.veq")));
    EXPECT_EQ(NomsDansArchive(archive), QStringList{QStringLiteral("modele.veq")});
    TEncryptedZipFile zip;
    zip.Open(archive, zmRead);
    // No password was given, so the entry must be plain, and it must be deflated, not just stored.
    EXPECT_FALSE(zip.FileInfo(0).EstChiffre());
    EXPECT_EQ(zip.FileInfo(0).CompressionMethod, zcDeflate);
}

TEST(QELZip, MasksMatchWholePathsWithoutRegardToCase)
{
    struct Cas
    {
        QString Chemin;
        QStringList Masques;
        bool Attendu;
    };
    const Cas cas[] = {
        {QStringLiteral("/data/a.TMP"), {QStringLiteral("*.tmp")}, true},
        {QStringLiteral("/data/a.tmp.txt"), {QStringLiteral("*.tmp")}, false},
        {QStringLiteral("/data/sous/a.txt"), {QStringLiteral("/data/*.txt")}, true},
        {QStringLiteral("/data/a.txt"), {QStringLiteral("*.log"), QStringLiteral("*a.t?t")}, true},
        {QStringLiteral("/data/ab.txt"), {QStringLiteral("*/a?.txt")}, true},
        {QStringLiteral("/data/a.txt"), {QStringLiteral("*/a?.txt")}, false},
        {QStringLiteral("LISEZMOI"), {QStringLiteral("*.*")}, true},
        {QStringLiteral("x"), {}, false},
        {QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaab"), {QStringLiteral("*a*a*a*a*a*a*a*a*c")}, false},
    };
    for (const auto& c : cas)
        EXPECT_EQ(QELZip::VerifierCorrespondanceDansMasques(c.Chemin, c.Masques), c.Attendu)
            << c.Chemin.toStdString() << " / " << c.Masques.join(u',').toStdString();
}

} // namespace

namespace {

// Numbers in a ZIP are written low byte first: 0x4b50 becomes 50 4B, the letters "PK".
void Ecrire16(QByteArray& O, quint16 V)
{
    O.append(char(V & 0xFF)).append(char(V >> 8));
}

void Ecrire32(QByteArray& O, quint32 V)
{
    // The low half goes first, so 0x04034b50 comes out as 50 4B 03 04.
    Ecrire16(O, quint16(V & 0xFFFF));
    Ecrire16(O, quint16(V >> 16));
}

// An archive written by hand: one stored block of data, under one local
// header, that the directory names NbEntrees times (the trick of the
// overlapping zip bombs).
QByteArray ArchiveEntreesPartagees(const QByteArray& Bloc, int NbEntrees)
{
    // The checksum is the true one for the block, so the archive is correct in all but the sharing
    // of its data.
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(Bloc.constData()), uInt(Bloc.size())));
    // The local header and the directory record have this run of fields in common, in the same
    // order, so one lambda writes both. The directory record adds a version before it and further
    // fields after it.
    const auto entete = [&](QByteArray& O, const QByteArray& Nom) {
        Ecrire16(O, 20);         // version needed
        Ecrire16(O, 0);          // flags
        Ecrire16(O, 0);          // stored
        Ecrire32(O, 0x00210000); // 1980-01-01 00:00
        Ecrire32(O, crc);
        // The compressed and the full size are equal because the block is stored as it is.
        Ecrire32(O, quint32(Bloc.size()));
        Ecrire32(O, quint32(Bloc.size()));
        Ecrire16(O, quint16(Nom.size()));
        Ecrire16(O, 0); // extra field
    };
    QByteArray o;
    Ecrire32(o, 0x04034b50);
    entete(o, "f0.txt");
    o += "f0.txt";
    o += Bloc;
    // The end record needs the position and the length of the directory, so its start is noted
    // before the first record is added.
    const qsizetype debutRepertoire = o.size();
    // Each record has a name of its own but gives offset 0, the position of the single local
    // header. With one entry the result is an ordinary archive, which the test also uses as its
    // valid case.
    for (int i = 0; i < NbEntrees; ++i) {
        const QByteArray nom = "f" + QByteArray::number(i) + ".txt";
        Ecrire32(o, 0x02014b50);
        Ecrire16(o, 20); // made by
        entete(o, nom);
        Ecrire16(o, 0); // comment
        Ecrire16(o, 0); // disk
        Ecrire16(o, 0); // internal attributes
        Ecrire32(o, 0); // external attributes
        Ecrire32(o, 0); // the one local header
        o += nom;
    }
    const qsizetype tailleRepertoire = o.size() - debutRepertoire;
    // The end record closes the archive: two disk numbers, the entry count twice (this disk and in
    // all), the size and start of the directory, and an empty comment.
    Ecrire32(o, 0x06054b50);
    Ecrire16(o, 0);
    Ecrire16(o, 0);
    Ecrire16(o, quint16(NbEntrees));
    Ecrire16(o, quint16(NbEntrees));
    Ecrire32(o, quint32(tailleRepertoire));
    Ecrire32(o, quint32(debutRepertoire));
    Ecrire16(o, 0);
    return o;
}

QByteArray Aleatoires(qsizetype Taille)
{
    QByteArray o(Taille, Qt::Uninitialized);
    // fillRange counts words of 32 bits, so Taille should be a multiple of 4: 65536 bytes take
    // 16384 words. With any other size the last bytes would stay uninitialized.
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(o.data()), Taille / 4);
    return o;
}

// The settings moved to a scratch folder for the test.
class ReglagesEssai
{
public:
    // FDossier is a member, so it is already created when this body uses its path.
    ReglagesEssai() { QELRegistre::DefinirRepertoire(FDossier.path()); }
    // The redirection ends before FDossier is destroyed and its folder removed, so the settings do
    // not keep pointing at a folder that is gone.
    ~ReglagesEssai() { QELRegistre::DefinirRepertoire(QString()); }
    void Regler(const QString& Nom, const QString& Valeur)
    {
        QELRegistre::Ecrire(HKEY_CURRENT_USER, TLimitesArchive::CleReglages, Nom, Valeur);
    }

private:
    QTemporaryDir FDossier;
};

} // namespace

// Decompression bombs are refused on what the archive declares, before a
// byte is written: too many entries, too much in all, too good a ratio,
// entries that share their stored bytes; the limits come from the settings.
TEST(QELZip, HostileArchivesAreRefusedBeforeAnythingIsWritten)
{
    struct Cas
    {
        const char* Nom;
        std::function<void(const QString& Archive)> Ecrire;
        const char* Message;
    };
    // The archive is closed before the lambda returns, so the test can read it at once.
    const auto ecrireZip = [](const QString& Archive, const std::function<void(TEncryptedZipFile&)>& Remplir) {
        TEncryptedZipFile zip;
        zip.Open(Archive, zmWrite);
        Remplir(zip);
        zip.Close();
    };
    // The limits last as long as this object, so it has to outlive every extraction in the test.
    ReglagesEssai reglages;
    reglages.Regler(QStringLiteral("EntreesMax"), QStringLiteral("20"));
    reglages.Regler(QStringLiteral("TailleMaxMo"), QStringLiteral("3"));
    // Each archive breaks one rule and respects the others, so the message shows which check
    // acted. The zeros make 2 MB, below the limit of 3, in one entry. The 21 files hold a byte
    // each. The two random files total 4 MB but hardly compress. The last archive names one block
    // of 64 KB three times.
    const Cas cas[] = {
        {"taux",
         [&](const QString& A) {
             ecrireZip(A, [](TEncryptedZipFile& Z) { Z.Add(QByteArray(2 << 20, '\0'), QStringLiteral("zeros.sql")); });
         },
         "est anormalement compressée"},
        {"nombre d'entrées",
         [&](const QString& A) {
             ecrireZip(A, [](TEncryptedZipFile& Z) {
                 for (int i = 0; i < 21; ++i)
                     Z.Add(QByteArray("x"), QStringLiteral("f%1.txt").arg(i));
             });
         },
         "contient trop de fichiers (21, au plus 20)"},
        {"taille totale",
         [&](const QString& A) {
             ecrireZip(A, [](TEncryptedZipFile& Z) {
                 Z.Add(Aleatoires(2 << 20), QStringLiteral("a.bin"));
                 Z.Add(Aleatoires(2 << 20), QStringLiteral("b.bin"));
             });
         },
         "se décompresserait au-delà de la limite de 3 Mo"},
        {"trois entrées pour un bloc",
         [&](const QString& A) { EcrireFichier(A, ArchiveEntreesPartagees(Aleatoires(64 << 10), 3)); },
         "partagent leurs données"},
    };
    TDossierEssai d;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        const QString archive = d.Chemin(QStringLiteral("bombe.zip"));
        c.Ecrire(archive);
        qeltest::MessagesCaptures messages(mrOk);
        EXPECT_FALSE(QELZip::ExtraireArchive(archive, d.Chemin(QStringLiteral("cible")), QString(), true));
        ASSERT_EQ(messages.Messages.size(), 1);
        EXPECT_TRUE(messages.Messages[0].contains(QString::fromUtf8(c.Message))) << messages.Messages[0].toStdString();
        EXPECT_TRUE(messages.Messages[0].contains(archive)) << messages.Messages[0].toStdString();
        // The target is shared by all the cases and must still be empty after each.
        EXPECT_TRUE(Arborescence(d.Chemin(QStringLiteral("cible"))).isEmpty());
    }
    // Within the limits the same kinds of archive extract.
    const QString sain = d.Chemin(QStringLiteral("sain.zip"));
    const QByteArray bloc = Aleatoires(64 << 10);
    // The same hand-written form with a single entry is accepted, which shows that the refusal
    // above came from the sharing and not from the way the archive is built.
    EcrireFichier(sain, ArchiveEntreesPartagees(bloc, 1));
    EXPECT_TRUE(QELZip::ExtraireArchive(sain, d.Chemin(QStringLiteral("cible")), QString(), true));
    EXPECT_EQ(LireFichier(d.Chemin(QStringLiteral("cible/f0.txt"))), bloc);
    // These zeros deflate about as tightly as the refused ones, but there are 512 KB of them and
    // not 2 MB, so a high ratio alone does not condemn a small entry.
    ecrireZip(sain, [](TEncryptedZipFile& Z) { Z.Add(QByteArray(512 << 10, '\0'), QStringLiteral("blancs.txt")); });
    EXPECT_TRUE(QELZip::ExtraireArchive(sain, d.Chemin(QStringLiteral("cible")), QString(), true));
}

// An entry that inflates beyond the size it declares stops there: what it
// wrote is removed.
TEST(QELZip, EntryLongerThanItDeclaresStopsTheExtraction)
{
    TDossierEssai d;
    const QString archive = d.Chemin(QStringLiteral("a.zip"));
    const QByteArray contenu(300000, 'z');
    {
        TEncryptedZipFile zip;
        zip.Open(archive, zmWrite);
        zip.Add(contenu, QStringLiteral("long.txt"));
        zip.Close();
    }
    // The size is declared in the local header (offset 22) and in the
    // directory entry (offset 24); both now say 1000.
    QByteArray octets = LireFichier(archive);
    // The archive has one entry, so the first occurrence of each signature is the one wanted. The
    // order check below guards against a match in the wrong place.
    const qsizetype local = octets.indexOf("PK\x03\x04");
    const qsizetype central = octets.indexOf("PK\x01\x02");
    ASSERT_GE(local, 0);
    ASSERT_GT(central, local);
    // The directory record has one more field of two bytes near its start, which is why the same
    // size lies at 24 there and at 22 in the local header. Both copies must agree, or the archive
    // could be refused for the difference alone.
    for (const qsizetype position : {local + 22, central + 24}) {
        QByteArray mille;
        Ecrire32(mille, 1000);
        // Four bytes replace four, E8 03 00 00 for 1000, so nothing else in the archive moves.
        octets.replace(position, 4, mille);
    }
    EcrireFichier(archive, octets);
    qeltest::MessagesCaptures messages(mrOk);
    EXPECT_FALSE(QELZip::ExtraireArchive(archive, d.Chemin(QStringLiteral("cible")), QString(), true));
    ASSERT_EQ(messages.Messages.size(), 1);
    EXPECT_TRUE(messages.Messages[0].contains(QStringLiteral("long.txt"))) << messages.Messages[0].toStdString();
    // A declared size of 1000 looks harmless beforehand, so the excess appears during inflation,
    // and the partial file must then be removed.
    EXPECT_TRUE(Arborescence(d.Chemin(QStringLiteral("cible"))).isEmpty());
}

// A private archive is its owner's alone from its first byte, even when it
// replaces a file that others could read; an ordinary one follows the umask.
TEST(QELZip, PrivateArchiveIsReadableByItsOwnerAlone)
{
    TDossierEssai d;
    EcrireFichier(d.Chemin(QStringLiteral("src/a.txt")), "a");
    const QString archive = d.Chemin(QStringLiteral("sauvegarde.aps"));
    EcrireFichier(archive, "ancienne");
    // The old file is first made readable by all, so the test fails if the new archive merely
    // inherits the rights of the one it replaces.
    ASSERT_TRUE(QFile::setPermissions(
        archive, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    // Every right of the group and of others, gathered in one mask; the rights of the owner are
    // left out because they are not in question.
    constexpr QFileDevice::Permissions autres = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // The last argument asks for a private archive; the nullptr before it means that no progress
    // is reported.
    ASSERT_TRUE(QELZip::ArchiverFichiers(archive, {d.Chemin(QStringLiteral("src/a.txt"))}, QString(), QString(), false,
                                         std::nullopt, nullptr, true));
    // No bit of the mask may remain, whatever the umask of the account that runs the test.
    EXPECT_EQ(QFileInfo(archive).permissions() & autres, QFileDevice::Permissions());
    EXPECT_EQ(NomsDansArchive(archive), QStringList{QStringLiteral("a.txt")});
}
