// The UI kit's text report printed through the report engine, as the kit
// calls it (TQRTexte::Imprimer): "#SDP" starts a page and is not printed,
// every page carries the date, the time and "Page - n"; the preview without
// a window opens a PDF of it; the printer settings a report takes.
#include "foundation/log/QelMessageDlg.h"
#include "reports/quickrep/ApercuQR.h"
#include "reports/quickrep/ImpressionTexteQR.h"
#include "reports/quickrep/QELImpression.h"
#include "reports/quickrep/QuickRep.h"
#include "reports/tests/OutilsPDF.h"
#include "ui/report/QRTexte.h"

#include <QDesktopServices>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Takes the place of the message box while it lives: errors are recorded with their type instead
// of waiting for a click. The destructor clears the registration, which would otherwise point to a
// dead object.
struct MessagesCaptures : IQelMessageDlg
{
    MessagesCaptures() { QelMessageDlg::EnregistrerImplementation(this); }
    ~MessagesCaptures() override { QelMessageDlg::EnregistrerImplementation(nullptr); }
    int Afficher(const QString& AMessage, TMsgDlgType ADialogType, TMsgDlgButtons, int, quint16, QObject*) override
    {
        Messages.append({ADialogType, AMessage});
        return mrOk;
    }
    QList<QPair<TMsgDlgType, QString>> Messages;
};

// Stands for the desktop: records the files it is asked to open.
class Bureau : public QObject
{
    Q_OBJECT
public:
    // Qt calls the handler by its name, so Ouvrir has to be a slot of a Q_OBJECT class, and the
    // moc file has to be included at the end.
    Bureau() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Ouvrir"); }
    ~Bureau() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList Ouverts;
public slots:
    void Ouvrir(const QUrl& Url) { Ouverts << Url.toLocalFile(); }
};

class TexteKit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dossier.isValid());
        // Printing goes to a PDF file, whose text and pages the tests then read back with outside
        // tools.
        Imprimante.setOutputFormat(QPrinter::PdfFormat);
        Imprimante.setOutputFileName(Dossier.filePath(QStringLiteral("imprime.pdf")));
        Impression.SetImprimante(&Imprimante);
        // The kit's text report knows the engine through this registration alone; it holds the
        // address of a fixture member, so TearDown removes it before the members are destroyed.
        TQRTexte::EnregistrerImplementation(&Impression);
    }
    void TearDown() override
    {
        TQRTexte::EnregistrerImplementation(nullptr);
        // Drops the preview callback, since the one set in a test refers to a local variable that
        // is gone by now.
        TApercuQR::Enregistrer({});
    }

    // Declared before the printer and so destroyed after it: the folder is still there when the
    // printer goes.
    QTemporaryDir Dossier;
    QPrinter Imprimante;
    TImpressionTexteQR Impression;
};

TEST_F(TexteKit, SautDePageEtPiedDePage)
{
    TQRTexte texte;
    texte.SetTitre(QStringLiteral("Compte-rendu multi-traitement"));
    // The second line becomes a break because its spaces are trimmed, while "#SDPX" is ordinary
    // text. Four lines thus give two pages, with the last two lines on page 2.
    texte.SetDonnees({QStringLiteral("Dossier DOS001 : traité"), QStringLiteral("   #SDP  "),
                      QStringLiteral("Dossier DOS002 : en erreur"), QStringLiteral("#SDPX")});
    // A new TQRTexte is set to preview, so this is needed to reach the printer.
    texte.SetApercu(false);
    texte.Imprimer();
    const QString f = Imprimante.outputFileName();
    const QStringList pages = qeltest::PagesTexte(f);
    ASSERT_EQ(pages.size(), 2) << pages.join(u'\f').toStdString();
    EXPECT_TRUE(pages.at(0).contains(QStringLiteral("DOS001")));
    EXPECT_FALSE(pages.at(0).contains(QStringLiteral("DOS002")));
    EXPECT_TRUE(pages.at(1).contains(QStringLiteral("DOS002")));
    // Only a line that is "#SDP" once trimmed breaks the page.
    EXPECT_FALSE(pages.join(u'\f').contains(QStringLiteral("#SDP ")));
    EXPECT_TRUE(pages.at(1).contains(QStringLiteral("#SDPX")));
    // The captured digit is the page number, compared with i + 1 to show that the footer counts
    // and does not repeat page 1.
    const QRegularExpression pied(QStringLiteral("\\d\\d/\\d\\d/\\d{4}\\s+- \\d\\d:\\d\\d:\\d\\d\\s+Page - (\\d)"));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_TRUE(pages.at(i).contains(QStringLiteral("Compte-rendu multi-traitement")));
        const QRegularExpressionMatch m = pied.match(pages.at(i));
        ASSERT_TRUE(m.hasMatch()) << pages.at(i).toStdString();
        EXPECT_EQ(m.captured(1).toInt(), i + 1);
    }
}

TEST_F(TexteKit, LesCopiesDeLImprimante)
{
    Imprimante.setCopyCount(3);
    TQRTexte texte;
    texte.SetTitre(QStringLiteral("Erreurs"));
    texte.SetDonnees({QStringLiteral("une"), QStringLiteral("#SDP"), QStringLiteral("deux")});
    texte.SetApercu(false);
    texte.Imprimer();
    // Two pages, separated by "#SDP", times three copies: the copies are written out as pages of
    // the PDF.
    EXPECT_EQ(qeltest::NbPagesPdfinfo(Imprimante.outputFileName()), 6);
}

TEST_F(TexteKit, ApercuSansFenetreOuvreUnPDF)
{
    // In place before Imprimer, so that the file is recorded here and not opened in a real viewer.
    Bureau bureau;
    TQRTexte texte;
    texte.SetTitre(QStringLiteral("Liste des erreurs"));
    texte.SetDonnees({QStringLiteral("Première erreur")});
    texte.Imprimer(); // Apercu at creation
    ASSERT_EQ(bureau.Ouverts.size(), 1);
    const QString pdf = bureau.Ouverts.first();
    EXPECT_TRUE(pdf.endsWith(QStringLiteral(".pdf")));
    EXPECT_EQ(qeltest::VerifierQpdf(pdf).Code, 0);
    EXPECT_TRUE(qeltest::PagesTexte(pdf).join(u'\f').contains(QStringLiteral("Première erreur")));
    // The path was chosen by the preview and not by the fixture, so the test removes the file
    // itself.
    QFile::remove(pdf);

    // A registered preview window receives the prepared report instead.
    QString vu;
    // The callback owns the report, which is destroyed when it returns. It therefore copies what
    // it needs: the title followed by the page count, "Liste des erreurs" and "1".
    TApercuQR::Enregistrer([&vu](std::unique_ptr<TQuickRep> R) { vu = R->Titre() + QString::number(R->NbPages()); });
    texte.Imprimer();
    EXPECT_EQ(vu, QStringLiteral("Liste des erreurs1"));
    // Still the single file from the first call, so no second PDF was opened.
    EXPECT_EQ(bureau.Ouverts.size(), 1);
}

TEST(QELImpression, UnRapportPrendLImprimanteEtSesCopies)
{
    QTemporaryDir dossier;
    QPrinter source;
    source.setOutputFormat(QPrinter::PdfFormat);
    source.setOutputFileName(dossier.filePath(QStringLiteral("a.pdf")));
    source.setCopyCount(2);
    source.setPageOrientation(QPageLayout::Landscape);
    auto rapport = TFormQRTexte::Creer(QStringLiteral("T"), {QStringLiteral("x")});
    // Copies the settings of a plain printer into the report: output file, orientation and number
    // of copies.
    QELImpression::TransfererParamImpression(source, *rapport);
    ASSERT_NE(rapport->Imprimante(), nullptr);
    EXPECT_EQ(rapport->ReglagesImprimante().Copies, 2);
    EXPECT_EQ(rapport->Imprimante()->outputFileName(), source.outputFileName());
    EXPECT_EQ(rapport->Imprimante()->pageLayout().orientation(), QPageLayout::Landscape);
    // Besides writing the file, printing prepares the report, which the transfer from report to
    // report further down depends on.
    rapport->Imprimer();
    // One line of text makes one page, printed twice.
    EXPECT_EQ(qeltest::NbPagesPdfinfo(source.outputFileName()), 2);

    // From report to report: the source must have been prepared.
    MessagesCaptures messages;
    // Created but neither prepared nor printed, so it has no printer settings to hand over.
    auto jamaisPrepare = TFormQRTexte::Creer(QStringLiteral("S"), {});
    auto destination = TFormQRTexte::Creer(QStringLiteral("D"), {});
    // The refusal is shown as an error message and does not leave the function as an exception.
    // The destination is left without a printer.
    EXPECT_NO_THROW(QELImpression::TransfererParamImpression(*jamaisPrepare, *destination));
    ASSERT_EQ(messages.Messages.size(), 1);
    EXPECT_EQ(messages.Messages.at(0).first, mtError);
    EXPECT_EQ(messages.Messages.at(0).second,
              QStringLiteral("Erreur lors de la lecture des informations de l'imprimante ! (QRReprendreParametres : "
                             "\"QRReprendreParametres : édition source non préparée !\")"));
    EXPECT_EQ(destination->Imprimante(), nullptr);

    // Prepared, its settings pass: paper, orientation, copies, range.
    rapport->ReglagesImprimante().PremierePage = 1;
    rapport->ReglagesImprimante().DernierePage = 1;
    rapport->SetPapier(QPageSize::A5, QPageLayout::Landscape);
    // The same call now succeeds because the source has been printed. The message count stays at
    // 1, the one from the refused transfer.
    QELImpression::TransfererParamImpression(*rapport, *destination);
    EXPECT_EQ(messages.Messages.size(), 1);
    EXPECT_EQ(destination->ReglagesImprimante().Copies, 2);
    EXPECT_EQ(destination->ReglagesImprimante().DernierePage, 1);
    EXPECT_EQ(destination->MiseEnPage().pageSize().id(), QPageSize::A5);
    EXPECT_EQ(destination->MiseEnPage().orientation(), QPageLayout::Landscape);
    ASSERT_NE(destination->Imprimante(), nullptr);
    EXPECT_EQ(destination->Imprimante()->outputFileName(), source.outputFileName());

    // Printer to printer.
    QPrinter copie;
    // The overload for two printers needs no report; the copy count and the output file are
    // checked on the target.
    QELImpression::TransfererParamImpression(source, copie);
    EXPECT_EQ(copie.copyCount(), 2);
    EXPECT_EQ(copie.outputFileName(), source.outputFileName());
}

} // namespace

#include "ImpressionTexteQRTest.moc"
