// Archives written here must open in Info-ZIP and 7-Zip, and theirs here.
#include "foundation/archive/EncryptedZipFile.h"

#include "foundation/tests/ArchivesOutils.h"

#include <gtest/gtest.h>

using namespace qeltest;

namespace {

// One archive entry: its name, with forward slashes for folders, and the bytes expected back.
struct TFichierSource
{
    QString Nom;
    QByteArray Contenu;
};

// Covers text, noise that hardly compresses, an empty file, an accented name and nested folders.
// The tests call it again to compare, so it has to return the same bytes each time.
QList<TFichierSource> Sources()
{
    return {
        {QStringLiteral("texte.txt"), Texte(3000)},
        {QStringLiteral("aléatoire.bin"), OctetsAleatoires(700 * 1024, 7)},
        {QStringLiteral("vide.txt"), QByteArray()},
        {QStringLiteral("sous/dossier/note.txt"), Texte(20)},
    };
}

TEST(ZipInterop, OurArchivesPassInfoZipAnd7ZipAndExtractIdentically)
{
    for (const QString& motDePasse : {QStringLiteral("secret"), QString()}) {
        // With the two passwords this makes four archives: deflated and stored, each encrypted and
        // plain.
        for (const TZipCompression methode : {zcDeflate, zcStored}) {
            SCOPED_TRACE(motDePasse.toStdString() + " méthode " + std::to_string(methode));
            TDossierEssai d;
            const QString archive = d.Chemin(QStringLiteral("a.zip"));
            {
                TEncryptedZipFile zip(motDePasse);
                zip.Open(archive, zmWrite);
                for (const auto& s : Sources())
                    zip.Add(s.Contenu, s.Nom, methode);
                // Finishes the archive on disk; the other programs read the file, so this has to
                // come before they are started.
                zip.Close();
            }
            // A plain archive needs no password, but -P expects a value, so a filler keeps the
            // command lines the same.
            const QString mdp = motDePasse.isEmpty() ? QStringLiteral("inutile") : motDePasse;
            // The -t option decompresses and checks the entries without writing them out; exit
            // code 0 means that no error was found.
            const auto test =
                Executer(QStringLiteral("unzip"), {QStringLiteral("-P"), mdp, QStringLiteral("-t"), archive});
            EXPECT_EQ(test.Code, 0) << test.Sortie.toStdString();
            const auto test7 =
                Executer(QStringLiteral("7z"), {QStringLiteral("t"), QStringLiteral("-p") + mdp, archive});
            EXPECT_EQ(test7.Code, 0) << test7.Sortie.toStdString();
            // Testing alone compares an archive with its own checksums; extracting allows a
            // comparison with the source bytes.
            const auto x =
                Executer(QStringLiteral("unzip"),
                         {QStringLiteral("-P"), mdp, QStringLiteral("-d"), d.Chemin(QStringLiteral("out")), archive});
            // Without a successful extraction the comparisons below would only report missing
            // files.
            ASSERT_EQ(x.Code, 0) << x.Sortie.toStdString();
            // Looking up each file by its name under "out" also checks the folders and the
            // accented name.
            for (const auto& s : Sources())
                EXPECT_EQ(Empreinte(LireFichier(d.Chemin(QStringLiteral("out/") + s.Nom))), Empreinte(s.Contenu))
                    << s.Nom.toStdString();
        }
    }
}

// Entries past the write buffer (their header is patched on disk, not in
// memory), long enough to be deflated on several threads, and so many that
// reading them goes back and forth between their data and the directory.
TEST(ZipInterop, LongAndManyEntriesPassInfoZipAndReadBack)
{
    QByteArray melange; // text and noise: it deflates to a few MiB
    const QByteArray texte = Texte(2000);
    // Each round adds at least 48 KiB, so 9 MiB is reached in at most 192 rounds. The counter goes
    // into the noise so that rounds differ.
    for (int i = 0; melange.size() < 9 * 1024 * 1024; ++i)
        melange += texte + OctetsAleatoires(48 * 1024, static_cast<quint32>(i));
    QList<TFichierSource> nombreux;
    // Spreads the entries over folders d0 to d6. The counter in the file name keeps names
    // distinct, and the text part varies from 40 to 89.
    for (int i = 0; i < 400; ++i)
        nombreux.append(
            {QStringLiteral("d%1/b%2.txt").arg(i % 7).arg(i), Texte(40 + i % 50) + OctetsAleatoires(900, i)});
    // The stored entry has 17 bytes beyond a whole number of KiB, so it does not end on a round
    // block. The long entry between two short ones checks that the entry after it is still found
    // at its right place.
    const struct
    {
        const char* Nom;
        QList<TFichierSource> Entrees;
        TZipCompression Methode;
    } cas[] = {
        {"une longue entrée compressée", {{QStringLiteral("journal.csv"), melange}}, zcDeflate},
        {"une longue entrée stockée", {{QStringLiteral("bruit.bin"), OctetsAleatoires(1536 * 1024 + 17, 3)}}, zcStored},
        {"une longue entrée entre deux courtes",
         {{QStringLiteral("a.txt"), Texte(30)},
          {QStringLiteral("journal.csv"), melange},
          {QStringLiteral("z.txt"), Texte(5)}},
         zcDeflate},
        {"400 entrées", nombreux, zcDeflate},
    };
    for (const auto& c : cas) {
        for (const QString& motDePasse : {QString(), QStringLiteral("secret")}) {
            SCOPED_TRACE(std::string(c.Nom) + (motDePasse.isEmpty() ? ", sans" : ", avec") + " mot de passe");
            TDossierEssai d;
            const QString archive = d.Chemin(QStringLiteral("a.zip"));
            {
                TEncryptedZipFile zip(motDePasse);
                zip.Open(archive, zmWrite);
                for (const auto& e : c.Entrees)
                    zip.Add(e.Contenu, e.Nom, c.Methode);
                // The directory must be complete before unzip and the second object below open the
                // same file.
                zip.Close();
            }
            // The filler "x" plays no part in a plain archive; it only gives -P its value.
            const auto test = Executer(QStringLiteral("unzip"),
                                       {QStringLiteral("-P"), motDePasse.isEmpty() ? QStringLiteral("x") : motDePasse,
                                        QStringLiteral("-t"), archive});
            // With 400 entries the output is long; its end is enough to show the outcome.
            EXPECT_EQ(test.Code, 0) << test.Sortie.right(2000).toStdString();
            // A new object has to read everything from disk and cannot rely on what the writing
            // one still held.
            TEncryptedZipFile zip(motDePasse);
            zip.Open(archive, zmRead);
            // Indexes from the archive are used on the source list below, so the counts must agree
            // first.
            ASSERT_EQ(zip.FileCount(), c.Entrees.size());
            // Last to first: each read starts away from where the one before ended.
            for (int i = zip.FileCount() - 1; i >= 0; --i) {
                QByteArray lu;
                // Entry i must be the i-th one added: the name and the contents are both checked
                // against that position.
                zip.Read(i, lu);
                EXPECT_EQ(zip.FileName(i), c.Entrees[i].Nom);
                EXPECT_EQ(Empreinte(lu), Empreinte(c.Entrees[i].Contenu)) << c.Entrees[i].Nom.toStdString();
            }
        }
    }
}

TEST(ZipInterop, InfoZipRejectsAWrongPasswordOnOurArchives)
{
    TDossierEssai d;
    const QString archive = d.Chemin(QStringLiteral("a.zip"));
    {
        // Same archive as a good one; only the password given to unzip differs, so a failure can
        // come from nothing else.
        TEncryptedZipFile zip(QStringLiteral("secret"));
        zip.Open(archive, zmWrite);
        zip.Add(Texte(100), QStringLiteral("a.txt"));
        zip.Close();
    }
    const auto test = Executer(QStringLiteral("unzip"),
                               {QStringLiteral("-P"), QStringLiteral("autre"), QStringLiteral("-t"), archive});
    // Any exit code but 0 will do; the exact value is left to unzip.
    EXPECT_NE(test.Code, 0) << test.Sortie.toStdString();
}

TEST(ZipInterop, TheirEncryptedArchivesOpenHere)
{
    // Info-ZIP streams its entries (data descriptor, check byte from the
    // time); 7-Zip checks against the CRC.
    TDossierEssai d;
    // Lays the sources out as real files, so that the other programs archive them with their own
    // names and folders.
    for (const auto& s : Sources())
        EcrireFichier(d.Chemin(QStringLiteral("src/") + s.Nom), s.Contenu);
    const QString infoZip = d.Chemin(QStringLiteral("infozip.zip"));
    const QString septZip = d.Chemin(QStringLiteral("7zip.zip"));
    // Run from inside "src" on ".", so the stored names are relative and match the names in
    // Sources().
    auto r = Executer(QStringLiteral("zip"),
                      {QStringLiteral("-q"), QStringLiteral("-P"), QStringLiteral("secret"), QStringLiteral("-r"),
                       infoZip, QStringLiteral(".")},
                      d.Chemin(QStringLiteral("src")));
    ASSERT_EQ(r.Code, 0) << r.Sortie.toStdString();
    r = Executer(
        QStringLiteral("7z"),
        {QStringLiteral("a"), QStringLiteral("-tzip"), QStringLiteral("-psecret"), septZip, QStringLiteral(".")},
        d.Chemin(QStringLiteral("src")));
    // Checked before going on: without both archives the loop below would fail for the wrong
    // reason.
    ASSERT_EQ(r.Code, 0) << r.Sortie.toStdString();

    for (const QString& archive : {infoZip, septZip}) {
        SCOPED_TRACE(archive.toStdString());
        TEncryptedZipFile zip(QStringLiteral("secret"));
        zip.Open(archive, zmRead);
        for (const auto& s : Sources()) {
            // Finding the entry by name also checks how the accented name written by each program
            // is decoded. A negative index means not found, and the message then lists the names
            // that were read.
            const int i = zip.IndexOf(s.Nom);
            ASSERT_GE(i, 0) << s.Nom.toStdString() << " parmi " << zip.FileNames().join(u',').toStdString();
            QByteArray lu;
            zip.Read(i, lu);
            EXPECT_EQ(Empreinte(lu), Empreinte(s.Contenu)) << s.Nom.toStdString();
        }
        // Differs from the right password only by a capital, so passwords must be compared with
        // their case.
        TEncryptedZipFile faux(QStringLiteral("Secret"));
        // Opening succeeds even with the wrong password; the error is only expected when an entry
        // is read.
        faux.Open(archive, zmRead);
        QByteArray lu;
        EXPECT_THROW(faux.Read(faux.IndexOf(QStringLiteral("texte.txt")), lu), EZipInvalidPassword);
    }
}

TEST(ZipInterop, UnicodeNamesAreReadTheSameByOtherTools)
{
    TDossierEssai d;
    const QString archive = d.Chemin(QStringLiteral("a.zip"));
    {
        // Built without a password, so 7-Zip needs none to extract.
        TEncryptedZipFile zip;
        zip.Open(archive, zmWrite);
        // The capital omega is missing from Western code pages, so the name survives only if it is
        // stored and marked as Unicode.
        zip.Add(QByteArray("x"), QStringLiteral("Ωmega.txt"));
        zip.Close();
    }
    const auto x = Executer(QStringLiteral("7z"),
                            {QStringLiteral("x"), QStringLiteral("-o") + d.Chemin(QStringLiteral("out")), archive});
    ASSERT_EQ(x.Code, 0) << x.Sortie.toStdString();
    // Comparing the whole list also catches a second file extracted under a garbled name.
    EXPECT_EQ(Arborescence(d.Chemin(QStringLiteral("out"))), QStringList{QStringLiteral("Ωmega.txt")});
}

} // namespace
