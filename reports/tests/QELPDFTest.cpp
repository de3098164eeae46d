// The settings every PDF is written with, read back by qpdf and poppler:
// AES-256 with the permissions and the owner password by default, none with
// "/CRYPTER-", a user password that poppler needs, uncompressed streams
// with "/COMPRESSPDF-", outlines, and a sound file every time.
#include "foundation/platform/QELRegistre.h"
#include "foundation/process/QELParametre.h"
#include "reports/pdf/DocumentPDF.h"
#include "reports/pdf/QELPDF.h"
#include "reports/tests/OutilsPDF.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

using qeltest::Lancer;

// Each test works on its own settings folder and with the default switches. A test that needs
// others calls Demarrer() again, writes a file with Ecrire() and has external tools read it back.
class ReglagesPDF : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dossier.isValid());
        // Set before Demarrer(), so that the settings come from the empty test folder and not from
        // the user's own.
        QELRegistre::DefinirRepertoire(Dossier.filePath(QStringLiteral("registre")));
        Demarrer({});
    }
    void TearDown() override
    {
        // Taken down in the reverse order of the start, the settings folder last.
        QELPDF::Finaliser();
        QELParametre::Finaliser();
        QELRegistre::DefinirRepertoire(QString());
    }
    // The program started with these switches.
    static void Demarrer(const QStringList& Switches)
    {
        // The first entry stands for the program name, as on a real command line; the switches
        // follow it. They are set before QELPDF starts, because Crypter() and Compresser() depend
        // on them.
        QELParametre::Initialiser(QStringList{QStringLiteral("veqtool")} + Switches);
        QELPDF::Initialiser();
    }
    // A two-page file with a word on each page and an outline on each.
    QString Ecrire(const QString& Nom, const TOptionsPDF& Options)
    {
        const QString fichier = Dossier.filePath(Nom);
        // The painter returned by Commencer() and NouvellePage() belongs to the current page, and
        // AjouterSignet() marks that page, so each bookmark is added before moving on. The file is
        // complete only after Terminer().
        TDocumentPDF document(fichier, Options);
        const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
        document.Commencer(a4).drawText(QPointF(100, 100), QStringLiteral("Bonjour"));
        document.AjouterSignet(QStringLiteral("Première"));
        document.NouvellePage(a4).drawText(QPointF(100, 100), QStringLiteral("Suite"));
        document.AjouterSignet(QStringLiteral("Seconde"));
        document.Terminer();
        return fichier;
    }
    // An unreadable file gives empty bytes, in which no text is found. A test that checks for
    // something absent must therefore also check for something present.
    static QByteArray Octets(const QString& Fichier)
    {
        QFile f(Fichier);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The text of qpdf's report on the encryption. With a password, the report also tells whether
    // it was accepted as the owner's.
    static QString Encryption(const QString& Fichier, const QString& MotDePasse = {})
    {
        QStringList args{QStringLiteral("--show-encryption")};
        if (!MotDePasse.isEmpty())
            args << QStringLiteral("--password=") + MotDePasse;
        return QString::fromUtf8(Lancer(QStringLiteral("qpdf"), args << Fichier).Texte);
    }

    QTemporaryDir Dossier;
};

TEST_F(ReglagesPDF, ParDefautAES256AvecLesPermissionsEtLeMotDePasseProprietaire)
{
    const QString f = Ecrire(QStringLiteral("defaut.pdf"), QELPDF::Options());
    EXPECT_EQ(qeltest::VerifierQpdf(f).Code, 0) << qeltest::VerifierQpdf(f).Texte.toStdString();
    const QString chiffrement = Encryption(f);
    SCOPED_TRACE(chiffrement.toStdString());
    // Revision 6 of the security handler together with AESv3 is AES with a 256-bit key.
    EXPECT_TRUE(chiffrement.contains(QStringLiteral("R = 6")));
    EXPECT_TRUE(chiffrement.contains(QStringLiteral("stream encryption method: AESv3")));
    // Both sides are checked: copying, printing and filling in forms stay open to the reader,
    // while changes to the document itself don't.
    for (const char* ligne :
         {"extract for any purpose: allowed", "print high resolution: allowed", "modify forms: allowed",
          "modify document assembly: not allowed", "modify annotations: not allowed", "modify other: not allowed"})
        EXPECT_TRUE(chiffrement.contains(QLatin1String(ligne))) << ligne;
    // Opened without a password, with the owner's the reader may do anything.
    EXPECT_TRUE(Encryption(f, QStringLiteral("QWLM")).contains(QStringLiteral("Supplied password is owner password")));
    // qpdf answers through its exit code: 0 when a password is needed, 2 when the file isn't
    // encrypted, 3 when it is encrypted but opens with the password given, here none.
    EXPECT_EQ(Lancer(QStringLiteral("qpdf"), {QStringLiteral("--requires-password"), f}).Code, 3);
    EXPECT_TRUE(qeltest::PagesTexte(f).join(u'\f').contains(QStringLiteral("Bonjour")));
    // The owner password is nowhere in the file.
    QFile lu(f);
    ASSERT_TRUE(lu.open(QIODevice::ReadOnly));
    EXPECT_FALSE(lu.readAll().contains("QWLM"));
}

TEST_F(ReglagesPDF, LeMotDePasseProprietaireEstUnReglage)
{
    // SetUp() has already started QELPDF, so the setting is written first and Demarrer() called
    // again to have it taken into account.
    QELRegistre::Ecrire(HKEY_CURRENT_USER, QELPDF::CleReglages, QELPDF::ValeurMotDePasseProprietaire,
                        QStringLiteral("Autre#Secret"));
    Demarrer({});
    const QString f = Ecrire(QStringLiteral("reglage.pdf"), QELPDF::Options());
    EXPECT_TRUE(Encryption(f, QStringLiteral("Autre#Secret")).contains(QStringLiteral("owner password")));
    // The setting replaces the default owner password and doesn't add a second one.
    EXPECT_FALSE(Encryption(f, QStringLiteral("QWLM")).contains(QStringLiteral("owner password")));
    // TearDown() calls Finaliser() once more after this, so it has to accept being called twice in
    // a row.
    QELPDF::Finaliser();
    // Cleared at the end: the next start reads the setting again.
    EXPECT_EQ(QELPDF::MotDePasseProprietaire(), QStringLiteral("Autre#Secret"));
}

TEST_F(ReglagesPDF, SansCryptageLeFichierNEstPasChiffre)
{
    Demarrer({QStringLiteral("/CRYPTER-")});
    EXPECT_FALSE(QELPDF::Crypter());
    const QString f = Ecrire(QStringLiteral("clair.pdf"), QELPDF::Options());
    EXPECT_EQ(qeltest::VerifierQpdf(f).Code, 0);
    EXPECT_TRUE(Encryption(f).contains(QStringLiteral("File is not encrypted")));
    // Exit code 2 is qpdf's answer for a file without encryption.
    EXPECT_EQ(Lancer(QStringLiteral("qpdf"), {QStringLiteral("--requires-password"), f}).Code, 2);
}

TEST_F(ReglagesPDF, UnMotDePasseUtilisateurChiffreToujoursEtPopplerLeDemande)
{
    // Even with "/CRYPTER-": a password given is a password kept.
    Demarrer({QStringLiteral("/CRYPTER-")});
    // The blanks around the password are removed: the file opens below with the bare word.
    const QString f = Ecrire(QStringLiteral("mdp.pdf"), QELPDF::Options(QStringLiteral("  lecteur  ")));
    // Exit code 0: this time the file can't be opened without a password.
    EXPECT_EQ(Lancer(QStringLiteral("qpdf"), {QStringLiteral("--requires-password"), f}).Code, 0);
    EXPECT_EQ(qeltest::VerifierQpdf(f, QStringLiteral("lecteur")).Code, 0);
    // Poppler gets no page at all without the password, and both pages with it.
    EXPECT_TRUE(qeltest::PagesTexte(f).isEmpty());
    const QStringList pages = qeltest::PagesTexte(f, {QStringLiteral("-upw"), QStringLiteral("lecteur")});
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages.at(1).contains(QStringLiteral("Suite")));
    // A password of blanks is no password.
    const QString blancs = Ecrire(QStringLiteral("blancs.pdf"), QELPDF::Options(QStringLiteral("   ")));
    // The "/CRYPTER-" switch still applies here, so a password of blanks leaves the file in clear,
    // code 2. Had the blanks counted as a password, the code would be 0.
    EXPECT_EQ(Lancer(QStringLiteral("qpdf"), {QStringLiteral("--requires-password"), blancs}).Code, 2);
}

TEST_F(ReglagesPDF, SansCompressionAucunFluxCompresse)
{
    Demarrer({QStringLiteral("/COMPRESSPDF-")});
    EXPECT_FALSE(QELPDF::Compresser());
    TOptionsPDF options = QELPDF::Options();
    // Read in clear, the streams can be inspected.
    options.Crypter = false;
    const QString f = Ecrire(QStringLiteral("brut.pdf"), options);
    EXPECT_EQ(qeltest::VerifierQpdf(f).Code, 0);
    // In clear and without object streams, every stream dictionary is readable.
    const QByteArray brut = Octets(f);
    // Shows that the file was read and has streams. Without it, the two checks for absent names
    // would also pass on an empty result.
    EXPECT_TRUE(brut.contains("/Length"));
    EXPECT_FALSE(brut.contains("/FlateDecode"));
    EXPECT_FALSE(brut.contains("/ObjStm"));
    // The same with compression: Qt's streams are compressed.
    Demarrer({});
    TOptionsPDF compresse = QELPDF::Options();
    compresse.Crypter = false;
    EXPECT_TRUE(Octets(Ecrire(QStringLiteral("compresse.pdf"), compresse)).contains("/FlateDecode"));
}

TEST_F(ReglagesPDF, SignetsProducteurEtDates)
{
    TOptionsPDF options = QELPDF::Options();
    options.Titre = QStringLiteral("Journal de paie");
    // A fixed date in UTC, so the year looked for at the end doesn't depend on the day the test
    // runs.
    options.Date = QDateTime(QDate(2025, 3, 14), QTime(9, 30, 5), QTimeZone::utc());
    const QString f = Ecrire(QStringLiteral("signets.pdf"), options);
    const QString json = QString::fromUtf8(
        Lancer(QStringLiteral("qpdf"), {QStringLiteral("--json=2"), QStringLiteral("--json-key=outlines"), f}).Texte);
    SCOPED_TRACE(json.toStdString());
    EXPECT_TRUE(json.contains(QStringLiteral("\"title\": \"Première\"")));
    EXPECT_TRUE(json.contains(QStringLiteral("\"title\": \"Seconde\"")));
    // The bookmarks must come in page order. Both titles were found just before, so neither
    // position is -1.
    EXPECT_LT(json.indexOf(QStringLiteral("Première")), json.indexOf(QStringLiteral("Seconde")));
    const QString info = QString::fromUtf8(Lancer(QStringLiteral("pdfinfo"), {f}).Texte);
    EXPECT_TRUE(info.contains(QStringLiteral("Journal de paie"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Console de supervision de la paie"))) << info.toStdString();
    // Only the year is compared, since pdfinfo prints the date in a layout and time zone of its
    // own.
    EXPECT_TRUE(info.contains(QStringLiteral("2025"))) << info.toStdString();
}

TEST_F(ReglagesPDF, UnEchecLaisseLeFichierPrecedentIntact)
{
    // The parent folder doesn't exist. Starting the document raises nothing here; the error is
    // expected from Terminer().
    const QString f = Dossier.filePath(QStringLiteral("absent/x.pdf"));
    TDocumentPDF document(f, QELPDF::Options());
    document.Commencer(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    try {
        document.Terminer();
        // Reached only if Terminer() returned normally, in which case the absence of an exception
        // is the failure.
        ADD_FAILURE() << "écrit";
    } catch (const EFinitionPDF& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Impossible d'écrire le fichier PDF")))
            << e.Message().toStdString();
    }
    // An existing file is replaced only by a complete one.
    const QString existant = Dossier.filePath(QStringLiteral("existant.pdf"));
    {
        // The inner block closes the file before a document is opened on the same name.
        QFile ancien(existant);
        ASSERT_TRUE(ancien.open(QIODevice::WriteOnly));
        ancien.write("ancien");
    }
    {
        // Destroyed at the end of the block without Terminer(), as when an export is interrupted
        // after its first page. The old content must survive that.
        TDocumentPDF abandonne(existant, QELPDF::Options());
        abandonne.Commencer(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    }
    QFile relu(existant);
    ASSERT_TRUE(relu.open(QIODevice::ReadOnly));
    EXPECT_EQ(relu.readAll(), QByteArray("ancien"));
}

// Three documents drawn by one writer and cut apart: a word and an image of
// its own colour on each page of the first two, the third only words.
TEST_F(ReglagesPDF, UnDocumentDecoupeDonneUnFichierParPartieAvecSesSeulesRessources)
{
    TOptionsPDF options = QELPDF::Options();
    options.Date = QDateTime(QDate(2025, 3, 14), QTime(9, 30, 5), QTimeZone::utc());
    // The path given here is the folder itself: the output goes to the names passed to Decouper(),
    // and Terminer() is not called.
    TDocumentPDF document(Dossier.path(), options);
    const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    // Plain images of different colours, so the two can't be taken for one shared image.
    const auto image = [](QRgb Couleur) {
        QImage i(40, 40, QImage::Format_RGB32);
        i.fill(Couleur);
        return i;
    };
    // A pointer and not a reference, because it is set again to the painter of each new page.
    QPainter* p = &document.Commencer(a4);
    p->drawText(QPointF(100, 100), QStringLiteral("Alpha"));
    p->drawImage(QPointF(100, 200), image(qRgb(200, 0, 0)));
    p = &document.NouvellePage(a4);
    p->drawText(QPointF(100, 100), QStringLiteral("Beta"));
    p->drawImage(QPointF(100, 200), image(qRgb(0, 0, 200)));
    document.NouvellePage(a4).drawText(QPointF(100, 100), QStringLiteral("Bis"));
    document.NouvellePage(a4).drawText(QPointF(100, 100), QStringLiteral("Gamma"));
    const QString a = Dossier.filePath(QStringLiteral("a.pdf"));
    const QString b = Dossier.filePath(QStringLiteral("b.pdf"));
    const QString c = Dossier.filePath(QStringLiteral("c.pdf"));
    // Each part is a file, its first page counted from 0, and a number of pages. The four pages
    // are split into page 0, pages 1 and 2, and page 3.
    document.Decouper({{a, 0, 1}, {b, 1, 2}, {c, 3, 1}});

    struct Attendu
    {
        QString Fichier;
        QStringList Pages;
        int Images;
    };
    const QStringList mots{QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Bis"),
                           QStringLiteral("Gamma")};
    QStringList cles;
    for (const Attendu& t :
         {Attendu{a, {QStringLiteral("Alpha")}, 1}, Attendu{b, {QStringLiteral("Beta"), QStringLiteral("Bis")}, 1},
          Attendu{c, {QStringLiteral("Gamma")}, 0}}) {
        SCOPED_TRACE(t.Fichier.toStdString());
        EXPECT_EQ(qeltest::VerifierQpdf(t.Fichier).Code, 0) << qeltest::VerifierQpdf(t.Fichier).Texte.toStdString();
        const QStringList pages = qeltest::PagesTexte(t.Fichier);
        ASSERT_EQ(pages.size(), t.Pages.size());
        // Each page must contain its own word and none of the other three. On the first page of
        // b.pdf, "Beta" must be found and "Alpha", "Bis" and "Gamma" must not.
        for (qsizetype i = 0; i < pages.size(); ++i)
            for (const QString& m : mots)
                EXPECT_EQ(pages[i].contains(m), m == t.Pages[i]) << m.toStdString();
        // No image of another part comes along, drawn or not.
        const QString objets = QString::fromUtf8(
            Lancer(QStringLiteral("qpdf"), {QStringLiteral("--json=2"), QStringLiteral("--json-key=qpdf"), t.Fichier})
                .Texte);
        // Counts the image objects stored in the file, not those shown on a page: one in a.pdf,
        // one in b.pdf for its two pages, none in c.pdf.
        EXPECT_EQ(objets.count(QStringLiteral("\"/Subtype\": \"/Image\"")), t.Images) << objets.toStdString();
        // Encrypted as a file finished alone, the owner password lifting the
        // permissions; producer, creator and dates kept.
        const QString chiffrement = Encryption(t.Fichier);
        EXPECT_TRUE(chiffrement.contains(QStringLiteral("R = 6"))) << chiffrement.toStdString();
        EXPECT_TRUE(chiffrement.contains(QStringLiteral("modify other: not allowed"))) << chiffrement.toStdString();
        EXPECT_TRUE(Encryption(t.Fichier, QStringLiteral("QWLM")).contains(QStringLiteral("owner password")));
        const QString info = QString::fromUtf8(Lancer(QStringLiteral("pdfinfo"), {t.Fichier}).Texte);
        // Twice, once as the creator and once as the producer.
        EXPECT_EQ(info.count(QStringLiteral("Console de supervision de la paie")), 2) << info.toStdString();
        EXPECT_TRUE(info.contains(QStringLiteral("2025"))) << info.toStdString();
        const QString cle = QString::fromUtf8(
            Lancer(QStringLiteral("qpdf"),
                   {QStringLiteral("--show-encryption"), QStringLiteral("--show-encryption-key"), t.Fichier})
                .Texte);
        // Keeps the text from the label to the end of its line. If the label is absent, the
        // assertion stops the test before mid() gets a position of -1.
        const qsizetype k = cle.indexOf(QStringLiteral("Encryption key = "));
        ASSERT_GE(k, 0) << cle.toStdString();
        cles << cle.mid(k, cle.indexOf(u'\n', k) - k);
    }
    // Every file its own key.
    cles.removeDuplicates();
    EXPECT_EQ(cles.size(), 3);
}

TEST_F(ReglagesPDF, UnePartieHorsDuDocumentEstUneErreurFrancaise)
{
    TDocumentPDF document(Dossier.path(), QELPDF::Options());
    document.Commencer(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()))
        .drawText(QPointF(100, 100), QStringLiteral("Seule"));
    const QString premiere = Dossier.filePath(QStringLiteral("premiere.pdf"));
    const QString trop = Dossier.filePath(QStringLiteral("trop.pdf"));
    try {
        // The document has a single page, page 0. The first part fits; the second asks for page 1
        // and must raise the exception.
        document.Decouper({{premiere, 0, 1}, {trop, 1, 1}});
        ADD_FAILURE() << "découpé";
    } catch (const EFinitionPDF& e) {
        // The message names the file of the faulty part, so the user can tell which one could not
        // be made.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("trop.pdf"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("absentes"))) << e.Message().toStdString();
    }
    // The parts before it are written, the faulty one not.
    EXPECT_EQ(qeltest::NbPagesPdfinfo(premiere), 1);
    EXPECT_FALSE(QFile::exists(trop));
}

} // namespace
