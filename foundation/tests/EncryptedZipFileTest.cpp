/*
 * Exercises the encrypted zip class by writing archives in a scratch folder and reading them back.
 * A typical test opens an archive with zmWrite, adds entries and closes it, then opens it again
 * with a second object, since the file is complete only after Close. The cases cover contents,
 * passwords, entry names, comments, dates, damaged data, and failures during writing or
 * extraction. Where the class must not judge its own output, minizip builds the archive, unzip
 * tests it, or QDateTime gives the expected date. Many tests end by listing the folder, so that
 * stray working files are noticed.
 */
#include "foundation/archive/EncryptedZipFile.h"

#include "foundation/runtime/SysUtils.h"
#include "foundation/tests/ArchivesOutils.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <QDateTime>

#include <atomic>
#include <ctime>
#include <optional>
#include <thread>

using namespace qeltest;

namespace {

struct CasAller
{
    TZipCompression Compression;
    QString MotDePasse;
};

TEST(EncryptedZipFile, EntriesComeBackAsStoredWithOrWithoutPassword)
{
    TDossierEssai d;
    // An empty entry, text that compresses well, and random bytes that hardly compress, just over
    // 3 MiB so that the size is no round number.
    const QList<QByteArray> contenus = {QByteArray(), Texte(2000), OctetsAleatoires(3 * 1024 * 1024 + 17, 1)};
    const CasAller cas[] = {
        {zcDeflate, QString()},
        {zcStored, QString()},
        {zcDeflate, QStringLiteral("secret")},
        {zcStored, QStringLiteral("secret")},
        {zcDeflate, QStringLiteral("mot de passe d'été")},
        {zcDeflate, QStringLiteral("пароль")}, // no ANSI byte for these
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.MotDePasse.toStdString() + " méthode " + std::to_string(c.Compression));
        // The cases all reuse this path, so each write also replaces the archive of the case
        // before.
        const QString archive = d.Chemin(QStringLiteral("a.zip"));
        {
            TEncryptedZipFile zip(c.MotDePasse);
            zip.Open(archive, zmWrite);
            for (int i = 0; i < contenus.size(); ++i)
                zip.Add(contenus[i], QStringLiteral("e%1.dat").arg(i), c.Compression);
            zip.Close();
        }
        TEncryptedZipFile zip(c.MotDePasse);
        zip.Open(archive, zmRead);
        ASSERT_EQ(zip.FileCount(), contenus.size());
        for (int i = 0; i < contenus.size(); ++i) {
            QByteArray lu;
            zip.Read(i, lu);
            EXPECT_EQ(Empreinte(lu), Empreinte(contenus[i])) << "entrée " << i;
            const TZipHeader& h = zip.FileInfo(i);
            // An empty password means no encryption at all, not encryption with an empty key.
            EXPECT_EQ(h.EstChiffre(), !c.MotDePasse.isEmpty());
            EXPECT_EQ(h.CompressionMethod, c.Compression);
            EXPECT_EQ(h.UncompressedSize, quint64(contenus[i].size()));
            if (c.Compression == zcStored) {
                // Encryption puts a 12-byte header before the data, so even the empty entry takes
                // 12 bytes. Only stored entries have a size that can be predicted.
                EXPECT_EQ(h.CompressedSize, quint64(contenus[i].size()) + (c.MotDePasse.isEmpty() ? 0 : 12));
            }
        }
    }
}

TEST(EncryptedZipFile, AnyWrongPasswordIsReportedAsSuchEvenWhenTheCheckBytePasses)
{
    TDossierEssai d;
    const QString archive = d.Chemin(QStringLiteral("a.zip"));
    const QByteArray contenu = Texte(500);
    for (const TZipCompression methode : {zcStored, zcDeflate}) {
        {
            TEncryptedZipFile zip(QStringLiteral("secret"));
            zip.Open(archive, zmWrite);
            zip.Add(contenu, QStringLiteral("paie.txt"), methode);
            zip.Close();
        }
        // This password gets past the one-byte check, so the error can only be found later, in the
        // decrypted data. The search reads the first local header and returns an empty text if
        // that entry is not encrypted, hence the assertion.
        const QString trompeur = MotDePasseTrompeur(archive, QStringLiteral("secret"));
        ASSERT_FALSE(trompeur.isEmpty());
        // Case and a trailing blank are part of the password.
        for (const QString& faux : {QStringLiteral("Secret"), QStringLiteral("secret "), trompeur}) {
            TEncryptedZipFile zip(faux);
            zip.Open(archive, zmRead);
            QByteArray lu;
            EXPECT_THROW(zip.Read(0, lu), EZipInvalidPassword) << faux.toStdString() << " méthode " << methode;
        }
        // No password given is a different error from a wrong one, so a caller can tell whether to
        // ask for one or ask again.
        TEncryptedZipFile sans;
        sans.Open(archive, zmRead);
        QByteArray lu;
        EXPECT_THROW(sans.Read(0, lu), EZipNoPassword);
    }
}

TEST(EncryptedZipFile, EncryptionHeaderIsDrawnAnewForEachArchive)
{
    TDossierEssai d;
    EcrireFichier(d.Chemin(QStringLiteral("src.txt")), Texte(100));
    QList<QByteArray> archives;
    for (int i = 0; i < 2; ++i) {
        const QString archive = d.Chemin(QStringLiteral("a%1.zip").arg(i));
        TEncryptedZipFile zip(QStringLiteral("secret"));
        zip.Open(archive, zmWrite);
        zip.Add(d.Chemin(QStringLiteral("src.txt")));
        zip.Close();
        archives.append(LireFichier(archive));
    }
    // Source and password are the same, so the lengths must agree. The bytes must still differ,
    // because the encryption header changes from one archive to the next.
    ASSERT_EQ(archives[0].size(), archives[1].size());
    EXPECT_NE(archives[0], archives[1]);
}

TEST(EncryptedZipFile, NamesBeyondAsciiAreFlaggedUtf8AndOldAnsiNamesStillRead)
{
    TDossierEssai d;
    const QString archive = d.Chemin(QStringLiteral("a.zip"));
    struct CasNom
    {
        QString Donne;
        QString Lu;
        QByteArray Octets;
        bool Utf8;
    };
    // Octets is the raw name as stored and Lu the decoded one. A backslash is turned into a slash
    // on writing, and a plain ASCII name leaves the UTF-8 flag off.
    const CasNom cas[] = {
        {QStringLiteral("été/œuvre.txt"), QStringLiteral("été/œuvre.txt"),
         QByteArray("\xC3\xA9t\xC3\xA9/\xC5\x93uvre.txt"), true},
        {QStringLiteral("Ωmega.txt"), QStringLiteral("Ωmega.txt"), QByteArray("\xCE\xA9mega.txt"), true},
        {QStringLiteral("dossier\\a.txt"), QStringLiteral("dossier/a.txt"), QByteArray("dossier/a.txt"), false},
    };
    {
        TEncryptedZipFile zip;
        zip.Open(archive, zmWrite);
        for (const auto& c : cas)
            zip.Add(QByteArray("x"), c.Donne);
        zip.Close();
    }
    TEncryptedZipFile zip;
    zip.Open(archive, zmRead);
    ASSERT_EQ(zip.FileCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(zip.FileName(i), cas[i].Lu);
        EXPECT_EQ(zip.FileInfo(i).FileName, cas[i].Octets);
        EXPECT_EQ(bool(zip.FileInfo(i).Flag & TZipHeader::FlagUtf8), cas[i].Utf8);
    }
}

TEST(EncryptedZipFile, UnflaggedNamesReadAsUtf8WhenValidElseAsAnsi)
{
    // Old archives of the program hold ANSI names; Info-ZIP on Linux writes
    // UTF-8 without the flag.
    TDossierEssai d;
    const QString archive = d.Chemin(QStringLiteral("a.zip"));
    // In the first name 0xE9 is followed by a plain t, which is not valid UTF-8, so it is read as
    // ANSI. The second is valid UTF-8 and is read as such, though no flag says so.
    const QByteArray noms[] = {QByteArray("\xE9t\xE9\\r\xE9sum\xE9.txt"), QByteArray("\xC3\xA9t\xC3\xA9.txt")};
    // minizip writes this archive because Add would set the flag on names beyond ASCII.
    zipFile z = zipOpen64(QFile::encodeName(archive).constData(), APPEND_STATUS_CREATE);
    ASSERT_NE(z, nullptr);
    for (const QByteArray& nom : noms) {
        zip_fileinfo info{};
        ASSERT_EQ(zipOpenNewFileInZip(z, nom.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(z, "x", 1), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(z), ZIP_OK);
    }
    ASSERT_EQ(zipClose(z, nullptr), ZIP_OK);
    TEncryptedZipFile zip;
    zip.Open(archive, zmRead);
    EXPECT_EQ(zip.FileNames(), (QStringList{QStringLiteral("été\\résumé.txt"), QStringLiteral("été.txt")}));
    // FileNames shows the backslash as stored, but extraction treats it as a folder separator, so
    // the file lands in a subfolder.
    zip.Extract(0, d.Chemin(QStringLiteral("out")), true);
    EXPECT_EQ(Arborescence(d.Chemin(QStringLiteral("out"))), QStringList{QStringLiteral("été/résumé.txt")});
}

TEST(EncryptedZipFile, CommentComesBackWhateverItsCharacters)
{
    TDossierEssai d;
    const QString archive = d.Chemin(QStringLiteral("a.zip"));
    // One comment fits the ANSI code page, one has a letter outside it, and one is empty.
    for (const QString& commentaire : {QStringLiteral("Sauvegarde d'été"), QStringLiteral("Ωmega"), QString()}) {
        {
            TEncryptedZipFile zip;
            zip.Open(archive, zmWrite);
            zip.SetComment(commentaire);
            zip.Add(QByteArray("x"), QStringLiteral("x"));
            zip.Close();
        }
        TEncryptedZipFile zip;
        zip.Open(archive, zmRead);
        EXPECT_EQ(zip.ObtenirCommentaire(), commentaire);
    }
}

TEST(EncryptedZipFile, FailedArchiveLeavesThePreviousFileUntouched)
{
    TDossierEssai d;
    const QString archive = d.Chemin(QStringLiteral("a.zip"));
    // The old content is not a zip, so opening for writing must neither parse it nor touch it.
    EcrireFichier(archive, "ancienne archive");
    {
        TEncryptedZipFile zip(QStringLiteral("secret"));
        zip.Open(archive, zmWrite);
        zip.Add(Texte(10), QStringLiteral("a.txt"));
        // The object is then destroyed without Close, which must drop the unfinished archive
        // instead of putting it in place.
        EXPECT_THROW(zip.Add(d.Chemin(QStringLiteral("absent.txt"))), Exception);
    }
    {
        // A failure in the middle of an entry makes the archive unusable.
        TEncryptedZipFile zip;
        // Throwing from the progress callback stops Add halfway through an entry. EAbort must
        // reach the caller unchanged, and from then on both Add and Close refuse to go on.
        zip.OnProgress = [](TEncryptedZipFile*, const QString&, const TZipHeader&, qint64) { throw EAbort(); };
        zip.Open(archive, zmWrite);
        EXPECT_THROW(zip.Add(Texte(10), QStringLiteral("a.txt")), EAbort);
        EXPECT_THROW(zip.Add(Texte(10), QStringLiteral("b.txt")), EZipException);
        EXPECT_THROW(zip.Close(), EZipException);
    }
    EXPECT_EQ(LireFichier(archive), QByteArray("ancienne archive"));
    // Hidden files are listed as well, so this also proves that no working file stays behind.
    EXPECT_EQ(Arborescence(d.Chemin()), QStringList{QStringLiteral("a.zip")});
}

TEST(EncryptedZipFile, ExtractionRefusesNamesThatLeaveTheTargetFolder)
{
    TDossierEssai d;
    // The target lies two levels down, so a file written through "../../evil" would still land in
    // the scratch folder, where the listing below would find it.
    const QString cible = d.Chemin(QStringLiteral("cible/sous"));
    QDir().mkpath(cible);
    const QString absolu = d.Chemin(QStringLiteral("hors/x"));
    const QString noms[] = {
        QStringLiteral("../evil"),
        QStringLiteral("../../evil"),
        QStringLiteral("a/../../evil"),
        QStringLiteral("..\\evil"),
        absolu,
        QStringLiteral("\\evil"),
        QStringLiteral("C:/evil"),
        QStringLiteral("c:evil"),
    };
    for (const QString& nom : noms) {
        // The refusal must also hold when folders are dropped, although the last part of the name
        // alone would stay inside the target.
        for (const bool arborescence : {true, false}) {
            SCOPED_TRACE(nom.toStdString() + (arborescence ? " arborescence" : " à plat"));
            const QString archive = d.Chemin(QStringLiteral("a.zip"));
            {
                TEncryptedZipFile zip;
                zip.Open(archive, zmWrite);
                // Add takes these names without complaint; the check belongs to extraction, since
                // archives can come from other programs.
                zip.Add(QByteArray("malveillant"), nom);
                zip.Close();
            }
            TEncryptedZipFile zip;
            zip.Open(archive, zmRead);
            EXPECT_FALSE(TEncryptedZipFile::EstNomSur(zip.FileName(0)));
            EXPECT_THROW(zip.Extract(0, cible, arborescence), EZipException);
            // Only files are listed, so the empty target folders do not appear.
            EXPECT_EQ(Arborescence(d.Chemin()), QStringList{QStringLiteral("a.zip")});
        }
    }
    // Two dots matter only as a whole path component: "a..b" and "..c" are ordinary names, and
    // "./" stays in the same folder.
    for (const QString& sur :
         {QStringLiteral("a.txt"), QStringLiteral("a/b/c.txt"), QStringLiteral("a..b/..c"), QStringLiteral("./a.txt")})
        EXPECT_TRUE(TEncryptedZipFile::EstNomSur(sur)) << sur.toStdString();
}

TEST(EncryptedZipFile, DamagedEntryIsAnErrorAndNeverReplacesAnExistingFile)
{
    TDossierEssai d;
    const QString archive = d.Chemin(QStringLiteral("a.zip"));
    for (const TZipCompression methode : {zcStored, zcDeflate}) {
        SCOPED_TRACE(methode);
        {
            TEncryptedZipFile zip;
            zip.Open(archive, zmWrite);
            zip.Add(Texte(300), QStringLiteral("doc.txt"), methode);
            zip.Close();
        }
        QByteArray octets = LireFichier(archive);
        // 30 is the fixed part of the local header and 7 the length of "doc.txt", so the change
        // falls 100 bytes into the data. The XOR with a nonzero value always alters the byte.
        octets[30 + 7 + 100] = static_cast<char>(octets[30 + 7 + 100] ^ 0x55); // inside the data
        EcrireFichier(archive, octets);
        const QString cible = d.Chemin(QStringLiteral("cible"));
        // Rewritten on each pass, so both methods start with an existing file that the failed
        // extraction must keep.
        EcrireFichier(cible + QStringLiteral("/doc.txt"), "version d'avant");
        TEncryptedZipFile zip;
        zip.Open(archive, zmRead);
        EXPECT_THROW(zip.Extract(0, cible, true), EZipException);
        EXPECT_EQ(LireFichier(cible + QStringLiteral("/doc.txt")), QByteArray("version d'avant"));
        // The half-extracted content must not remain under another name either.
        EXPECT_EQ(Arborescence(cible), QStringList{QStringLiteral("doc.txt")});
    }
}

// TZ set for the scope, the previous value put back after.
class TFuseauHoraire
{
public:
    // qgetenv returns an empty value both for an unset variable and for an empty one, so FAvait
    // records which it was.
    explicit TFuseauHoraire(const char* Fuseau) : FAvant(qgetenv("TZ")), FAvait(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", Fuseau);
        // The C library keeps its own copy of the zone and must be told to read TZ again. The
        // change affects the whole process, so nothing else should depend on local time during
        // this scope.
        tzset();
    }
    ~TFuseauHoraire()
    {
        if (FAvait)
            qputenv("TZ", FAvant);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray FAvant;
    bool FAvait;
};

// Extracted files take their entry's date: read without QDateTime, it must
// still give what QDateTime gives, above all around changes of offset.
TEST(EncryptedZipFile, DosDatesGiveTheMomentQDateTimeGivesInEveryTimeZone)
{
    struct TMoment
    {
        int Annee, Mois, Jour, Heure, Minute, Seconde;
    };
    // A DOS date has 7 bits for the year, hence 1980 to 2107, and stores seconds halved, so the
    // valid times use even seconds. The last line fills the hour, minute and second fields with
    // their highest values, which fit the bits but form no time.
    const TMoment moments[] = {
        {2024, 6, 15, 10, 20, 30}, {2024, 1, 15, 23, 59, 58}, {1980, 1, 1, 0, 0, 0}, {2107, 12, 31, 23, 59, 58},
        {2024, 2, 29, 12, 0, 0},
        // Paris: the hour skipped in March, the one repeated in October,
        // and either side of them
        {2024, 3, 31, 2, 30, 0}, {2024, 3, 31, 1, 59, 58}, {2024, 3, 31, 3, 0, 0}, {2024, 10, 27, 2, 30, 0},
        {2024, 10, 27, 1, 59, 58}, {2024, 10, 27, 3, 0, 0}, {2024, 10, 27, 4, 0, 0},
        // New York
        {2024, 3, 10, 2, 30, 0}, {2024, 11, 3, 1, 30, 0},
        // Lord Howe moves by half an hour
        {2024, 10, 6, 2, 10, 0}, {2024, 4, 7, 1, 45, 0},
        // Samoa skipped a whole day
        {2011, 12, 30, 12, 0, 0}, {2011, 12, 29, 23, 0, 0},
        // not a date or not a time
        {2024, 0, 10, 12, 0, 0}, {2024, 13, 10, 12, 0, 0}, {2023, 2, 29, 12, 0, 0}, {2024, 4, 31, 12, 0, 0},
        {2024, 5, 0, 12, 0, 0}, {2024, 5, 10, 24, 0, 0}, {2024, 5, 10, 12, 60, 0}, {2024, 5, 10, 12, 0, 60},
        {2024, 5, 10, 31, 63, 62},
    };
    for (const char* fuseau :
         {"UTC", "Europe/Paris", "America/New_York", "Australia/Lord_Howe", "Pacific/Apia", "Asia/Kolkata"}) {
        TFuseauHoraire tz(fuseau);
        for (const TMoment& m : moments) {
            // Packs the fields from the year at bit 25 down to the halved seconds at bit 0.
            // 2024-06-15 10:20:30 gives year 44 and seconds 15, that is 0x58CF528F.
            const quint32 dos = (static_cast<quint32>(m.Annee - 1980) << 25) | (static_cast<quint32>(m.Mois) << 21)
                | (static_cast<quint32>(m.Jour) << 16) | (static_cast<quint32>(m.Heure) << 11)
                | (static_cast<quint32>(m.Minute) << 5) | static_cast<quint32>(m.Seconde / 2);
            const QDateTime qt(QDate(m.Annee, m.Mois, m.Jour), QTime(m.Heure, m.Minute, m.Seconde));
            // An invalid date or time must give no value at all, not a nearby moment. For skipped
            // or repeated hours, the choice made by QDateTime is the expected one.
            const std::optional<qint64> attendu =
                qt.isValid() ? std::optional<qint64>(qt.toMSecsSinceEpoch()) : std::nullopt;
            EXPECT_EQ(TEncryptedZipFile::MillisecondesDepuisDateDos(dos), attendu)
                << fuseau << ' ' << m.Annee << '-' << m.Mois << '-' << m.Jour << ' ' << m.Heure << ':' << m.Minute
                << ':' << m.Seconde;
        }
    }
}

TEST(EncryptedZipFile, FileGrowingWhileItIsAddedGivesAConsistentEntry)
{
    TDossierEssai d;
    const QString source = d.Chemin(QStringLiteral("journal.log"));
    // The file is written once, before the loop, so the second pass starts with a longer one. This
    // first content remains the least that either entry must hold.
    const QByteArray debut = Texte(40000);
    EcrireFichier(source, debut);
    for (const QString& motDePasse : {QString(), QStringLiteral("secret")}) {
        SCOPED_TRACE(motDePasse.toStdString());
        // Another program keeps the file open and appends to it.
        QFile ecrivain(source);
        ASSERT_TRUE(ecrivain.open(QIODevice::WriteOnly | QIODevice::Append));
        std::atomic<bool> arret{false};
        std::thread t([&] {
            const QByteArray ligne = Texte(50);
            // The bound keeps the file from growing without end if adding is slow; arret normally
            // ends the loop sooner.
            for (int i = 0; i < 1000 && !arret; ++i) {
                ecrivain.write(ligne);
                ecrivain.flush();
            }
        });
        const QString archive = d.Chemin(QStringLiteral("a.zip"));
        {
            TEncryptedZipFile zip(motDePasse);
            zip.Open(archive, zmWrite);
            zip.Add(source, QStringLiteral("journal.log"));
            zip.Close();
        }
        arret = true;
        // The writer thread owns ecrivain until the join, so the file may be closed only
        // afterwards. The comparison with the source below also needs it to have stopped growing.
        t.join();
        ecrivain.close();
        TEncryptedZipFile zip(motDePasse);
        zip.Open(archive, zmRead);
        QByteArray lu;
        zip.Read(0, lu); // checks length and CRC-32
        EXPECT_GE(lu.size(), debut.size());
        // How much was added depends on timing, so no exact size is expected, only an unbroken
        // beginning of the final file.
        EXPECT_TRUE(LireFichier(source).startsWith(lu));
        const auto test = Executer(QStringLiteral("unzip"),
                                   {QStringLiteral("-P"), motDePasse.isEmpty() ? QStringLiteral("x") : motDePasse,
                                    QStringLiteral("-t"), archive});
        EXPECT_EQ(test.Code, 0) << test.Sortie.toStdString();
        EXPECT_EQ(Arborescence(d.Chemin()), (QStringList{QStringLiteral("a.zip"), QStringLiteral("journal.log")}));
    }
}

} // namespace
