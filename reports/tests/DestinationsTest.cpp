// The destinations over the program's output objects: the recorders, the
// printer (a QPrinter writing a PDF file, read back by poppler), the PDF
// writer, and rich text joining a printer document; then the PDF self-test
// of veqtool read with pdfinfo, qpdf and pdftotext.
#include "foundation/files/QelGestionFichier.h"
#include "reports/engine/Destinations.h"
#include "reports/engine/PrinterPrevu.h"
#include "reports/printers/ErreurMoteurImpression.h"
#include "reports/printers/Imprimante.h"
#include "reports/printers/ImprimantesProgramme.h"
#include "reports/printers/PDFPrinterOrientable.h"
#include "reports/printers/SpecialPrinterWrapper.h"
#include "reports/tests/OutilsPDF.h"
#include "testsupport/RepertoireSource.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace {

using qeltest::Lancer;

// "Page    N size: W x H pts" of every page, as "WxH".
QStringList TaillesPages(const QString& Pdf)
{
    // The page range makes pdfinfo print one numbered size line for each page in place of a single
    // "Page size:" line for the first. pdfinfo lowers a last page beyond the end to the real
    // count, so 99 serves any shorter document.
    const auto s = Lancer(QStringLiteral("pdfinfo"),
                          {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("99"), Pdf});
    QStringList tailles;
    // The numbers are kept as printed, without rounding: "Page    1 size: 595.5 x 843 pts" gives
    // "595.5x843". Callers therefore compare text, and also see the order of the pages.
    static const QRegularExpression ligne(QStringLiteral(R"(^Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts)"));
    for (const QString& l : QString::fromUtf8(s.Texte).split(u'\n')) {
        const auto m = ligne.match(l);
        if (m.hasMatch())
            tailles << m.captured(1) + u'x' + m.captured(2);
    }
    return tailles;
}

// Returns the value of the first pdfinfo line that starts with the key and a colon. For "Title:
// Second travail" the key is 5 characters long, so mid(6) drops the colon too and trimmed()
// removes the padding.
QString InfoPdf(const QString& Pdf, const QString& Cle)
{
    const auto s = Lancer(QStringLiteral("pdfinfo"), {Pdf});
    for (const QString& l : QString::fromUtf8(s.Texte).split(u'\n'))
        if (l.startsWith(Cle + u':'))
            return l.mid(Cle.size() + 1).trimmed();
    // An absent key gives a null string, which Qt holds equal to an empty one, so a missing title
    // can only be told from a real one by expecting some text.
    return QString();
}

void Ecrire(QPainter* P, const QString& Texte)
{
    // A fatal assertion needs a void function and leaves this function only: the calling test goes
    // on after a null canvas, without the drawing.
    ASSERT_NE(P, nullptr);
    QFont police(QStringLiteral("Liberation Sans"));
    // Sized in pixels, so the text height follows the painter's own units and not the resolution
    // of the device behind it.
    police.setPixelSize(40);
    P->setFont(police);
    P->drawText(QPointF(200, 300), Texte);
}

// Gives each test freshly made output objects and a folder of its own. The folder is a member,
// destroyed after TearDown, so the printers are finalised while their files' folder still exists.
class DestinationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QELImprimantes::Initialiser();
        TPrinterPrevu::Initialiser();
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp.
        TPrinterPrevu::Finaliser();
        QELImprimantes::Finaliser();
    }
    QString Chemin(const QString& Nom) const { return Dossier.filePath(Nom); }

    QTemporaryDir Dossier;
};

TEST_F(DestinationsTest, EnregistreursVisibleEtCache)
{
    // Pairs a destination with the recorder that must receive the document and the one that must
    // stay idle. The references bind to objects made in SetUp, so a case cannot be built before
    // it.
    struct Cas
    {
        TDestinationImpression Destination;
        TPrinterPrevu& Prevu;
        TPrinterPrevu& Autre;
    };
    for (const Cas& c : {Cas{diPrevu, TPrinterPrevu::Visible(), TPrinterPrevu::Cache()},
                         Cas{diNeant, TPrinterPrevu::Cache(), TPrinterPrevu::Visible()}}) {
        SCOPED_TRACE(static_cast<int>(c.Destination));
        DebutDocumentDestination(c.Destination, QPageLayout::Landscape, QStringLiteral("titre"));
        EXPECT_TRUE(ImpressionEnCoursDestination(c.Destination));
        // The idle recorder is checked while the document is open: a destination sent to the wrong
        // recorder would show here.
        EXPECT_NE(c.Autre.Status(), mpBusy);
        EXPECT_EQ(OrientationDestination(c.Destination), QPageLayout::Landscape);
        EXPECT_EQ(c.Prevu.TotalLargeurPage(), 1116);
        EXPECT_EQ(CanvasDestination(c.Destination), c.Prevu.Canvas());
        Ecrire(CanvasDestination(c.Destination), QStringLiteral("un"));
        NouvellePageDestination(c.Destination);
        Ecrire(CanvasDestination(c.Destination), QStringLiteral("deux"));
        // Abandoning marks the recorder as cancelled, and the document is still closed by
        // FinDocumentDestination afterwards. The PDF writer differs: in PDFTourneParPage
        // abandoning alone ends its printing.
        AbandonnerDestination(c.Destination);
        EXPECT_TRUE(c.Prevu.Canceled());
        FinDocumentDestination(c.Destination);
        EXPECT_FALSE(ImpressionEnCoursDestination(c.Destination));
        // Abandoned pages stay until the next document.
        EXPECT_EQ(c.Prevu.PageCount(), 2);
        EXPECT_NE(c.Prevu.Page(), nullptr);
    }
    // diEMF draws on the visible recorder.
    DebutDocumentDestination(diPrevu, QPageLayout::Portrait, QString());
    // Asked while a diPrevu document is open on the visible recorder, since diEMF has no document
    // of its own here.
    EXPECT_EQ(CanvasDestination(diEMF), TPrinterPrevu::Visible().Canvas());
    FinDocumentDestination(diPrevu);
}

TEST_F(DestinationsTest, ImprimanteAbandonneLeTravailEnCours)
{
    TImprimante& imprimante = QELImprimantes::Imprimante();
    // Before a document begins, the margins are a default value; they are worked out at the start
    // of a document, as checked below.
    EXPECT_EQ(imprimante.InfosMargesImp(), TInfosMargesImp{});
    const QString fichier = Chemin(QStringLiteral("imprimante.pdf"));
    // A name ending in ".pdf" makes QPrinter write a PDF file, so the test needs no real printer.
    imprimante.Printer().setOutputFileName(fichier);
    DebutDocumentDestination(diImprimante, QPageLayout::Portrait, QStringLiteral("Premier"));
    Ecrire(CanvasDestination(diImprimante), QStringLiteral("Premier"));
    // A second document drops the first silently.
    DebutDocumentDestination(diImprimante, QPageLayout::Landscape, QStringLiteral("Second travail"));
    EXPECT_TRUE(ImpressionEnCoursDestination(diImprimante));
    EXPECT_EQ(OrientationDestination(diImprimante), QPageLayout::Landscape);
    // The margins must follow the second document's orientation, not stay at the first one's: they
    // are recomputed from the printer as it now stands, and landscape makes the width the larger
    // side.
    EXPECT_EQ(imprimante.InfosMargesImp(), CalculerMargesImp(TImprimante::Mesures(imprimante.Printer())));
    EXPECT_GT(imprimante.InfosMargesImp().Largeur, imprimante.InfosMargesImp().Hauteur);
    Ecrire(CanvasDestination(diImprimante), QStringLiteral("Second"));
    NouvellePageDestination(diImprimante);
    Ecrire(CanvasDestination(diImprimante), QStringLiteral("Suite"));
    FinDocumentDestination(diImprimante);
    EXPECT_FALSE(ImpressionEnCoursDestination(diImprimante));
    // "Second" and "Suite" make two pages. A third would mean that the dropped document's page had
    // reached the file.
    EXPECT_EQ(qeltest::NbPagesPdfinfo(fichier), 2);
    // The title is the job's name.
    EXPECT_EQ(InfoPdf(fichier, QStringLiteral("Title")), QStringLiteral("Second travail"));
    // Joined with form feeds so that words from two pages cannot run together and give a false
    // match.
    const QString texte = qeltest::PagesTexte(fichier).join(u'\f');
    EXPECT_TRUE(texte.contains(QStringLiteral("Second")));
    EXPECT_TRUE(texte.contains(QStringLiteral("Suite")));
    EXPECT_FALSE(texte.contains(QStringLiteral("Premier")));
}

TEST_F(DestinationsTest, TexteRicheRejointLeDocumentEnCours)
{
    TImprimante& imprimante = QELImprimantes::Imprimante();
    TSpecialPrinterWrapper& wrapper = QELImprimantes::Wrapper();
    const QString fichier = Chemin(QStringLiteral("joint.pdf"));
    imprimante.Printer().setOutputFileName(fichier);
    // A known starting count, so that the refused change to 3 below can be seen.
    imprimante.SetCopies(1);

    // A report is printing: rich text joins its document.
    DebutDocumentDestination(diImprimante, QPageLayout::Portrait, QStringLiteral("Rapport"));
    Ecrire(CanvasDestination(diImprimante), QStringLiteral("Rapport"));
    wrapper.BeginDoc();
    // The wrapper notes at BeginDoc whether it opened the document itself. Here the printer was
    // already printing, so the answer is false, and EndDoc must later leave the document open.
    EXPECT_FALSE(wrapper.ImpressionSeparee());
    wrapper.SetCopies(3);
    EXPECT_EQ(imprimante.Copies(), 1) << "copies changed while printing";
    EXPECT_EQ(wrapper.PageWidth(), imprimante.InfosMargesImp().Largeur);
    // The new page goes into the report's document: "Rapport" and "Commentaire" make the two pages
    // counted after the end.
    wrapper.NewPage();
    Ecrire(wrapper.Canvas(), QStringLiteral("Commentaire"));
    wrapper.EndDoc();
    EXPECT_TRUE(imprimante.Printing()) << "rich text ended the report's document";
    // The report began the document, so the report ends it; the file is complete and readable only
    // after this.
    FinDocumentDestination(diImprimante);
    EXPECT_EQ(qeltest::NbPagesPdfinfo(fichier), 2);

    // On its own it begins and ends its document.
    const QString seul = Chemin(QStringLiteral("seul.pdf"));
    // Changed between two documents, so that the second one does not write over the first file.
    imprimante.Printer().setOutputFileName(seul);
    // The same call that was ignored during printing now takes effect, because the printer is
    // idle.
    wrapper.SetCopies(2);
    EXPECT_EQ(imprimante.Copies(), 2);
    wrapper.SetTitle(QStringLiteral("Commentaires"));
    wrapper.BeginDoc();
    EXPECT_TRUE(wrapper.ImpressionSeparee());
    EXPECT_TRUE(imprimante.Printing());
    Ecrire(wrapper.Canvas(), QStringLiteral("Seul"));
    // This time the wrapper opened the document, so its EndDoc must also close it.
    wrapper.EndDoc();
    EXPECT_FALSE(imprimante.Printing());
    EXPECT_EQ(InfoPdf(seul, QStringLiteral("Title")), QStringLiteral("Commentaires"));
}

TEST_F(DestinationsTest, PDFTourneParPage)
{
    TWPPDFPrinterOrientable& partage = QELImprimantes::PDFPartage();
    EXPECT_EQ(partage.FileName(), QDir(RepertoireTemporaire()).filePath(QStringLiteral("defaut.pdf")));
    EXPECT_EQ(partage.Marge(), 23);
    // No page is open yet, hence a width of zero.
    EXPECT_EQ(partage.LargeurPageEnCours(), 0);

    // A writer of the test's own, passed by pointer to each call. A call without the pointer falls
    // back on the shared writer, which must stay idle.
    TWPPDFPrinterOrientable propre;
    const QString fichier = Chemin(QStringLiteral("propre.pdf"));
    propre.SetFileName(fichier);
    DebutDocumentDestination(diPDF, QPageLayout::Landscape, QStringLiteral("ignoré"), &propre);
    EXPECT_TRUE(ImpressionEnCoursDestination(diPDF, &propre));
    EXPECT_FALSE(ImpressionEnCoursDestination(diPDF)) << "the shared writer was used";
    EXPECT_EQ(propre.LargeurPageEnCours(), 1124);
    EXPECT_EQ(propre.HauteurPageEnCours(), 794);
    Ecrire(propre.Canvas(), QStringLiteral("Paysage"));
    // The orientation is changed before the new page and applies from that page on; the landscape
    // page already drawn keeps its size.
    propre.SetOrientation(QPageLayout::Portrait);
    NouvellePageDestination(diPDF, &propre);
    EXPECT_EQ(OrientationDestination(diPDF, &propre), QPageLayout::Portrait);
    EXPECT_EQ(propre.LargeurPageEnCours(), 794);
    EXPECT_EQ(propre.HauteurPageEnCours(), 1124);
    Ecrire(propre.Canvas(), QStringLiteral("Portrait"));
    FinDocumentDestination(diPDF, &propre);
    EXPECT_FALSE(propre.Printing());
    // The pixel sizes at 96 dpi become points by 72/96: 1124 x 0.75 = 843 and 794 x 0.75 = 595.5.
    // The landscape page comes first.
    EXPECT_EQ(TaillesPages(fichier), (QStringList{"843x595.5", "595.5x843"}));

    // An abandoned document leaves the earlier file as it was.
    const QByteArray avant = [&] {
        // The bytes are read into memory and the file closed before the next document begins under
        // the same name.
        QFile f(fichier);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    DebutDocumentDestination(diPDF, QPageLayout::Portrait, QString(), &propre);
    Ecrire(propre.Canvas(), QStringLiteral("Perdu"));
    // No FinDocumentDestination follows: abandoning must itself end the printing and leave the
    // file on disk untouched.
    AbandonnerDestination(diPDF, &propre);
    EXPECT_FALSE(propre.Printing());
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), avant);
}

// A plain TEST, without the fixture, because SetUp would create the very objects whose absence is
// tested.
TEST(DestinationsSansObjetsTest, ErreurFrancaise)
{
    // Finalised here so that the result does not depend on which tests ran before. After a
    // fixture's TearDown this is a second call, so Finaliser has to accept having nothing left to
    // destroy.
    TPrinterPrevu::Finaliser();
    QELImprimantes::Finaliser();
    EXPECT_THROW(DebutDocumentDestination(diPrevu, QPageLayout::Portrait, QString()), EMoteurImpression);
    EXPECT_THROW(CanvasDestination(diImprimante), EMoteurImpression);
}

// veqtool's PDF self-test.
class PdfSelftestTest : public ::testing::Test
{
protected:
    // The tool runs once for the whole suite, and the tests only read what it left. A test that
    // changed these files would disturb the others.
    static void SetUpTestSuite()
    {
        Dossier = new QTemporaryDir();
        Fichier = Dossier->filePath(QStringLiteral("selftest.pdf"));
        Journal = Dossier->filePath(QStringLiteral("veqtool.rpt"));
        const QString veqtool =
            QDir(qeltest::RepertoireConstruction()).filePath(QStringLiteral("reports/veqtool/veqtool"));
        Resultat = new qeltest::Sortie(
            Lancer(veqtool, {QStringLiteral("pdf-selftest"), Fichier, QStringLiteral("--log"), Journal}));
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir also removes the PDF and the log from disk.
        delete Resultat;
        delete Dossier;
    }
    // A fatal failure in SetUp skips the test body, so a failed run shows the tool's own output
    // instead of misleading errors about a missing PDF.
    void SetUp() override { ASSERT_EQ(Resultat->Code, 0) << Resultat->Texte.toStdString(); }

    static inline QTemporaryDir* Dossier = nullptr;
    static inline QString Fichier;
    static inline QString Journal;
    static inline qeltest::Sortie* Resultat = nullptr;
};

TEST_F(PdfSelftestTest, PagesEtFichierSain)
{
    EXPECT_EQ(TaillesPages(Fichier), (QStringList{"595.5x843", "843x595.5"}));
    EXPECT_EQ(qeltest::VerifierQpdf(Fichier).Code, 0);
    EXPECT_EQ(InfoPdf(Fichier, QStringLiteral("Title")), QStringLiteral("Auto-test PDF"));
}

TEST_F(PdfSelftestTest, DeuxSignets)
{
    const auto s = Lancer(
        QStringLiteral("qpdf"),
        {QStringLiteral("--json"), QStringLiteral("--json-key=outlines"), QStringLiteral("--json-key=pages"), Fichier});
    // qpdf ends with 3 when it has only warnings, so asking for 0 refuses those too.
    ASSERT_EQ(s.Code, 0);
    const QJsonObject racine = QJsonDocument::fromJson(s.Texte).object();
    // The object of each page, in order.
    QStringList pages;
    for (const auto& p : racine.value(QStringLiteral("pages")).toArray())
        pages << p.toObject().value(QStringLiteral("object")).toString();
    // Asserted, as is the number of bookmarks, because the loop below expects exactly two of each.
    ASSERT_EQ(pages.size(), 2);
    const QJsonArray signets = racine.value(QStringLiteral("outlines")).toArray();
    ASSERT_EQ(signets.size(), 2);
    const char* titres[] = {"Portrait", "Paysage"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QJsonObject o = signets.at(i).toObject();
        EXPECT_EQ(o.value(QStringLiteral("title")).toString(), QString::fromUtf8(titres[i]));
        // qpdf counts destination pages from 1, hence i + 1. A bookmark without a destination
        // reads as 0 through toInt() and fails for both.
        EXPECT_EQ(o.value(QStringLiteral("destpageposfrom1")).toInt(), i + 1);
    }
}

TEST_F(PdfSelftestTest, MotsAuxCoinsDuCorps)
{
    // The final "-" sends the result to standard output, where Lancer collects it.
    const auto s = Lancer(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), Fichier, QStringLiteral("-")});
    ASSERT_EQ(s.Code, 0);
    // The words of each page with their boxes.
    struct Boite
    {
        // In points, measured from the top left of the page as pdftotext does, so a small yMin is
        // near the top edge.
        double xMin, yMin, xMax, yMax;
    };
    // One map for each page, keyed by word. A word found twice on a page would keep only its last
    // box, so the corner words must be unique there.
    std::vector<std::map<QString, Boite>> pages;
    // The "re" delimiter is needed because the pattern itself contains )", which would end a plain
    // raw string.
    static const QRegularExpression page(QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)")re"));
    static const QRegularExpression mot(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    std::vector<QSizeF> tailles;
    for (const QString& l : QString::fromUtf8(s.Texte).split(u'\n')) {
        // A page line comes before its words, so a word always belongs to the last page added; the
        // test for an empty list guards back().
        if (const auto m = page.match(l); m.hasMatch()) {
            pages.emplace_back();
            tailles.emplace_back(m.captured(1).toDouble(), m.captured(2).toDouble());
        } else if (const auto m2 = mot.match(l); m2.hasMatch() && !pages.empty()) {
            pages.back()[m2.captured(5)] = {m2.captured(1).toDouble(), m2.captured(2).toDouble(),
                                            m2.captured(3).toDouble(), m2.captured(4).toDouble()};
        }
    }
    ASSERT_EQ(pages.size(), 2u);
    // 23 pixels at 96 dpi: 17.25 points inside each edge. Glyph boxes come
    // from the font's own ascent and descent, hence the tolerance.
    constexpr double marge = 17.25;
    constexpr double tolerance = 1.5;
    for (size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const auto& mots = pages[i];
        // Taken from the page itself, so the same checks serve both orientations. On a page 843
        // wide, the right edge of "NordEst" must lie near 843 - 17.25 = 825.75.
        const double w = tailles[i].width();
        const double h = tailles[i].height();
        // Checked first, since at() throws on a missing word and would hide which one it was.
        for (const char* m : {"NordOuest", "NordEst", "SudOuest", "SudEst"})
            ASSERT_TRUE(mots.count(QString::fromLatin1(m))) << m;
        // Each corner word is checked on the two sides that touch its corner: xMin or xMax across,
        // yMin or yMax down.
        EXPECT_NEAR(mots.at(QStringLiteral("NordOuest")).xMin, marge, tolerance);
        EXPECT_NEAR(mots.at(QStringLiteral("NordOuest")).yMin, marge, tolerance);
        EXPECT_NEAR(mots.at(QStringLiteral("NordEst")).xMax, w - marge, tolerance);
        EXPECT_NEAR(mots.at(QStringLiteral("NordEst")).yMin, marge, tolerance);
        EXPECT_NEAR(mots.at(QStringLiteral("SudOuest")).xMin, marge, tolerance);
        EXPECT_NEAR(mots.at(QStringLiteral("SudOuest")).yMax, h - marge, tolerance);
        EXPECT_NEAR(mots.at(QStringLiteral("SudEst")).xMax, w - marge, tolerance);
        EXPECT_NEAR(mots.at(QStringLiteral("SudEst")).yMax, h - marge, tolerance);
    }
}

TEST_F(PdfSelftestTest, LigneDuJournal)
{
    QFile f(Journal);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString journal = QString::fromUtf8(f.readAll());
    // The path must appear in quotes exactly as it was given on the command line.
    EXPECT_TRUE(journal.contains(QStringLiteral("Génération du PDF terminée : \"%1\"").arg(Fichier)))
        << journal.toStdString();
}

} // namespace
