// The fixed-layout preview window on the offscreen platform, over three
// reports of 2, 3 and 1 pages: navigation across reports and the clamped
// fields, the zoom by clicks, one PDF of every page (pdfinfo), printing
// each report under "T (n)" and a range that stops after the first, the
// "IMPRIMERPDF" macro line, the text export read by python3's csv, the
// caller buttons; the kit's text reports (a form's preview, the macro
// report) in this window; pictures light and dark.
#include "foundation/files/QelGestionFichier.h"
#include "foundation/platform/QELRegistre.h"
#include "foundation/runtime/SysUtils.h"
#include "reports/preview/FormPrevisuGen.h"
#include "reports/preview/GestionBoutonPrevGen.h"
#include "reports/preview/QRPreview.h"
#include "reports/quickrep/ImpressionTexteQR.h"
#include "reports/quickrep/QuickRep.h"
#include "reports/tests/OutilsPDF.h"
#include "testsupport/MessagesCaptures.h"
#include "ui/fiches/FicheBDD.h"
#include "ui/macro/QELMacro.h"
#include "ui/theme/DataModuleTheme.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileInfo>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

using Previsu = reports::TFormPrevisuGen;

namespace {

// A report of that many pages: a detail band of page height per row.
std::unique_ptr<TQuickRep> Rapport(const QString& Titre, int Pages)
{
    auto r = std::make_unique<TQuickRep>();
    r->SetTitre(Titre);
    r->SetNombreLignes(Pages);
    // The band is 2 units lower than the page body, so one fits on a page and the next row has to
    // start a new one. That makes the row count equal to the page count.
    const qreal hauteur = r->Corps().height() - 2;
    TQRBande& d = r->AjouterBande(rbDetail, hauteur);
    // The title is captured by value because the report calls this lambda when it lays out pages,
    // after the function has returned. Rows count from 0, so the first page reads "T ligne 1".
    d.Ajouter<TQRTexteDonnee>(QRectF(0, 0, 500, 16), [Titre](TQuickRep& Q) {
        return QStringLiteral("%1 ligne %2").arg(Titre).arg(Q.Ligne() + 1);
    });
    // Both labels sit at the same height, 40, so the text export and the clipboard copy have to
    // put them on one line in two columns.
    d.Ajouter<TQRLibelle>(QRectF(0, 40, 200, 16), QStringLiteral("gauche"));
    d.Ajouter<TQRLibelle>(QRectF(300, 40, 200, 16), QStringLiteral("droite"));
    return r;
}

// The window with the output dialog answered by the test.
class Fenetre : public Previsu
{
public:
    std::function<void(TFormChoixImpression&)> Repondre;

protected:
    // Stands in for the modal run: the dialog is shown without blocking, the test's callback fills
    // it in, and Generer() then decides between accepted and rejected. With no callback set, the
    // choice counts as cancelled.
    int ExecuterChoix() override
    {
        TFormChoixImpression& d = *FormChoixImpression();
        d.show();
        int resultat = QDialog::Rejected;
        if (Repondre) {
            Repondre(d);
            resultat = d.Generer() ? QDialog::Accepted : QDialog::Rejected;
        }
        d.hide();
        return resultat;
    }
};

class PrevisuGen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dossier.isValid());
        QELRegistre::DefinirRepertoire(Dossier.filePath(QStringLiteral("registre")));
        // Three different page counts, 6 pages in all, let a test tell from a page number which
        // report it is in. The shared title "T" means only the position or the "(n)" suffix
        // separates them.
        for (const int pages : {2, 3, 1})
            Rapports.push_back(Rapport(QStringLiteral("T"), pages));
        // The window receives plain pointers; ownership stays with Rapports.
        for (auto& r : Rapports)
            F.ListeQuickReports().append(r.get());
        F.SetQuickRepActif(Rapports.front().get());
    }
    void TearDown() override
    {
        LibererMacro();
        // The redirection is lifted here because Dossier, which holds the registry folder, is
        // deleted with the fixture right after TearDown.
        QELRegistre::DefinirRepertoire(QString());
    }
    // These three helpers read the widgets by object name rather than the window's state, so they
    // check what the user sees. Renaming a field in the window breaks them.
    QString Page() const { return F.findChild<QLineEdit*>(QStringLiteral("EditPage"))->text(); }
    QString Doc() const { return F.findChild<QLineEdit*>(QStringLiteral("EditDoc"))->text(); }
    QString Total() const { return F.findChild<QLabel*>(QStringLiteral("LabelTotalPages"))->text(); }
    // (report, page) shown.
    std::pair<int, int> Position() const { return {F.NumeroEtat(), F.QRPreview()->PageNumber()}; }

    QTemporaryDir Dossier;
    // Declared before F on purpose: members are destroyed in reverse order, so the window goes
    // first and its pointers to the reports stay valid until then.
    std::vector<std::unique_ptr<TQuickRep>> Rapports;
    Fenetre F;
};

TEST_F(PrevisuGen, NavigationEntreLesEtatsEtChampsBornes)
{
    F.show();
    // The report index counts from 0 and the page from 1, while the document field counts from 1.
    // The first page of the first report is therefore (0, 1) with "1" in the field.
    EXPECT_EQ(Position(), std::make_pair(0, 1));
    EXPECT_EQ(Doc(), QStringLiteral("1"));
    EXPECT_EQ(Total(), QStringLiteral("/ 2"));
    EXPECT_TRUE(F.findChild<QLineEdit*>(QStringLiteral("EditDoc"))->isEnabled());
    EXPECT_EQ(F.windowTitle(), QStringLiteral("T"));

    struct Etape
    {
        const char* Nom;
        std::function<void()> Action;
        std::pair<int, int> Attendu;
    };
    // The steps form one walk: each starts where the previous one stopped, so removing or
    // reordering one changes what the following ones must expect.
    const Etape etapes[] = {
        {"Suivant", [&] { F.Suivant(); }, {0, 2}},
        {"Suivant passe à l'état 2", [&] { F.Suivant(); }, {1, 1}},
        {"Précédent revient à la dernière page de l'état 1", [&] { F.Precedent(); }, {0, 2}},
        {"Dernier", [&] { F.Dernier(); }, {2, 1}},
        {"Suivant à la fin ne fait rien", [&] { F.Suivant(); }, {2, 1}},
        {"Précédent depuis l'état 3", [&] { F.Precedent(); }, {1, 3}},
        {"Premier", [&] { F.Premier(); }, {0, 1}},
        {"Précédent au début ne fait rien", [&] { F.Precedent(); }, {0, 1}},
    };
    for (const Etape& e : etapes) {
        SCOPED_TRACE(e.Nom);
        e.Action();
        EXPECT_EQ(Position(), e.Attendu);
        EXPECT_EQ(Page(), QString::number(e.Attendu.second));
        EXPECT_EQ(Doc(), QString::number(e.Attendu.first + 1));
    }

    auto* page = F.findChild<QLineEdit*>(QStringLiteral("EditPage"));
    auto* doc = F.findChild<QLineEdit*>(QStringLiteral("EditDoc"));
    // Captures start here so that the two checks below can show that clamping is silent and that
    // only text which is not a number raises a message.
    qeltest::MessagesCaptures messages;
    // There are 3 reports, so 9 is brought down to 3, which is index 2, and its only page is
    // shown.
    doc->setText(QStringLiteral("9"));
    F.ValiderDocument();
    EXPECT_EQ(Position(), std::make_pair(2, 1));
    EXPECT_EQ(Doc(), QStringLiteral("3"));
    // Moves to the 3-page report first, so the page limits tested next are 1 and 3: 99 becomes 3
    // and 0 becomes 1.
    doc->setText(QStringLiteral("2"));
    F.ValiderDocument();
    page->setText(QStringLiteral("99"));
    F.ValiderPage();
    EXPECT_EQ(Position(), std::make_pair(1, 3));
    EXPECT_EQ(Page(), QStringLiteral("3"));
    page->setText(QStringLiteral("0"));
    F.ValiderPage();
    EXPECT_EQ(Position(), std::make_pair(1, 1));
    EXPECT_TRUE(messages.Messages.isEmpty());
    // Text that is not a number is refused with a message, and the field goes back to the page
    // still shown.
    page->setText(QStringLiteral("x"));
    F.ValiderPage();
    EXPECT_EQ(Page(), QStringLiteral("1"));
    EXPECT_EQ(messages.Messages, QStringList{QStringLiteral("Entier incorrect !")});

    // Keys in the fields: F8, Shift+F8, letters dropped, digits typed.
    QTest::keyClick(page, Qt::Key_F8);
    EXPECT_EQ(Position(), std::make_pair(1, 2));
    QTest::keyClick(page, Qt::Key_F8, Qt::ShiftModifier);
    EXPECT_EQ(Position(), std::make_pair(2, 1));
    // From the third report this lands on the first page of the first one, not on the report just
    // before.
    QTest::keyClick(page, Qt::Key_F7, Qt::ShiftModifier);
    EXPECT_EQ(Position(), std::make_pair(0, 1));
    // The field is emptied so that the typed text stands alone: "a" and "b" are dropped and "2"
    // stays. The page changes once Return is pressed.
    page->clear();
    QTest::keyClicks(page, QStringLiteral("a2b"));
    EXPECT_EQ(page->text(), QStringLiteral("2"));
    QTest::keyClick(page, Qt::Key_Return);
    EXPECT_EQ(Position(), std::make_pair(0, 2));
}

TEST_F(PrevisuGen, ToucheDesChamps)
{
    // A small window makes the page taller than the view, which gives the scroll bar a range to
    // test.
    F.resize(600, 400);
    F.show();
    auto* page = F.findChild<QLineEdit*>(QStringLiteral("EditPage"));
    // The key reaches the window's zoom although the field has the focus; one press is a step of
    // 10.
    QTest::keyClick(page, Qt::Key_Plus);
    EXPECT_EQ(F.QRPreview()->Zoom(), 110);
    QTest::keyClick(page, Qt::Key_Minus);
    EXPECT_EQ(F.QRPreview()->Zoom(), 100);
    QScrollBar* barre = F.QRPreview()->verticalScrollBar();
    // Page Down is expected to move four single steps. With a shorter range it would stop at the
    // maximum and the next check could not tell the difference.
    ASSERT_GT(barre->maximum(), 4 * barre->singleStep());
    QTest::keyClick(page, Qt::Key_PageDown);
    EXPECT_EQ(barre->value(), 4 * barre->singleStep());
    QTest::keyClick(page, Qt::Key_End);
    EXPECT_EQ(barre->value(), barre->maximum());
    QTest::keyClick(page, Qt::Key_Home);
    EXPECT_EQ(barre->value(), 0);
    // Ctrl+P opens the output choice (answered "nothing" here).
    int choix = 0;
    F.Repondre = [&](TFormChoixImpression&) { ++choix; };
    qeltest::MessagesCaptures messages;
    QTest::keyClick(page, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(choix, 1);
    // Escape closes the window; the report's title becomes its caption.
    QTest::keyClick(page, Qt::Key_Escape);
    EXPECT_FALSE(F.isVisible());
    EXPECT_EQ(Rapports.front()->Titre(), QStringLiteral("T"));
}

TEST_F(PrevisuGen, ZoomParClicsEtMenus)
{
    F.show();
    EXPECT_EQ(F.QRPreview()->Zoom(), 100);
    // At the upper limit of 200 a further zoom in changes nothing, unlike the page click tested
    // next.
    F.ZoomMaximum();
    F.ZoomAvant();
    EXPECT_EQ(F.QRPreview()->Zoom(), 200);
    // The click adds its step of 10 after the limit has been applied, so it may end one step
    // outside: 200 gives 210.
    F.CliquerPage(Qt::LeftButton);
    EXPECT_EQ(F.QRPreview()->Zoom(), 210);
    // A click first brings the zoom back into 30..200.
    F.CliquerPage(Qt::LeftButton);
    EXPECT_EQ(F.QRPreview()->Zoom(), 210);
    // The same order on the way down: 210 is first brought back to 200, then 10 is taken off,
    // giving 190 and not 200.
    F.CliquerPage(Qt::RightButton);
    EXPECT_EQ(F.QRPreview()->Zoom(), 190);
    F.ZoomMinimum();
    F.ZoomArriere();
    EXPECT_EQ(F.QRPreview()->Zoom(), 30);
    QWidget* feuille = F.QRPreview()->widget();
    // A real mouse event on the sheet, to check that the widget is wired to the same zoom: 30 plus
    // 10.
    QTest::mouseClick(feuille, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(F.QRPreview()->Zoom(), 40);
}

TEST_F(PrevisuGen, UnPdfDeToutesLesPagesEtLeMotDePasse)
{
    F.show();
    // Two steps lead out of the 2-page report into the second one. The export then has to cover
    // the reports before and after the current one and leave the position alone.
    F.Suivant();
    F.Suivant();
    ASSERT_EQ(Position(), std::make_pair(1, 1));
    const QString pdf = Dossier.filePath(QStringLiteral("tout.pdf"));
    ASSERT_TRUE(F.ExportQuickRepFichierPDF(QStringLiteral("   "), pdf, false, false));
    // A password of blanks is none: the file opens without one.
    EXPECT_EQ(qeltest::NbPagesPdfinfo(pdf), 6);
    EXPECT_EQ(F.NumeroEtat(), 1);
    const QStringList pages = qeltest::PagesTexte(pdf);
    ASSERT_EQ(pages.size(), 6);
    // The reports follow one another as 2, 3 and 1 pages, so index 2 opens the second report and
    // index 5 (2 + 3) is the third. Row numbering restarts in each.
    EXPECT_TRUE(pages[2].contains(QStringLiteral("T ligne 1")));
    EXPECT_TRUE(pages[5].contains(QStringLiteral("T ligne 1")));

    const QString secret = Dossier.filePath(QStringLiteral("secret.pdf"));
    // Blanks around the password are trimmed: the file is protected by "mdp", the form used to
    // open it below.
    ASSERT_TRUE(F.ExportQuickRepFichierPDF(QStringLiteral(" mdp "), secret, false, false));
    // With this option qpdf exits with 0 when the file does need a password, so 0 is the proof of
    // encryption here.
    EXPECT_EQ(qeltest::Lancer(QStringLiteral("qpdf"), {QStringLiteral("--requires-password"), secret}).Code, 0);
    EXPECT_EQ(qeltest::NbPagesPdfinfo(secret), -1);
    EXPECT_EQ(qeltest::PagesTexte(secret, {QStringLiteral("-upw"), QStringLiteral("mdp")}).size(), 6);
}

TEST_F(PrevisuGen, ImpressionDeChaqueEtatSousSonNumero)
{
    F.show();
    QStringList imprimes;
    // The hook runs just before each report is printed, while the numbered title is in place. It
    // is the only moment the test can see it, since the title is restored afterwards.
    F.SurAvantImprimerEtat = [&](int, TQuickRep& R) { imprimes << R.Titre(); };
    // The dialog's own printer is turned into a PDF writer, so the test needs no real printer and
    // can count pages.
    F.FormChoixImpression()->PrintDialog().Imprimante.setOutputFormat(QPrinter::PdfFormat);
    F.FormChoixImpression()->PrintDialog().Imprimante.setOutputFileName(Dossier.filePath(QStringLiteral("imp.pdf")));
    imprimes.clear();
    // A range of 0 to 0 stands for no limit: every report is printed, each as its own job to the
    // same file name.
    F.SortieImpression(0, 0);
    EXPECT_EQ(imprimes, (QStringList{QStringLiteral("T (1)"), QStringLiteral("T (2)"), QStringLiteral("T (3)")}));
    for (const auto& r : Rapports)
        EXPECT_EQ(r->Titre(), QStringLiteral("T"));
    // The last report printed went to the file: one page.
    EXPECT_EQ(qeltest::NbPagesPdfinfo(Dossier.filePath(QStringLiteral("imp.pdf"))), 1);

    imprimes.clear();
    // Page 2 exists in the first report, so printing ends there: one title is recorded, and the
    // single page holds row 2.
    F.SortieImpression(2, 2);
    EXPECT_EQ(imprimes, QStringList{QStringLiteral("T (1)")});
    EXPECT_EQ(qeltest::NbPagesPdfinfo(Dossier.filePath(QStringLiteral("imp.pdf"))), 1);
    EXPECT_TRUE(qeltest::PagesTexte(Dossier.filePath(QStringLiteral("imp.pdf"))).value(0).contains(QStringLiteral("T ligne 2")));
}

TEST_F(PrevisuGen, ImprimerParLeDialogueEcritLePdfChoisiEtRendLeTitre)
{
    F.show();
    const QString pdf = Dossier.filePath(QStringLiteral("choisi.pdf"));
    // This answer is given again at each call to Imprimer(), so the second call below aims at the
    // same file.
    F.Repondre = [&](TFormChoixImpression& D) {
        D.findChild<QCheckBox*>(QStringLiteral("CheckBoxPdf"))->setChecked(true);
        D.findChild<QLineEdit*>(QStringLiteral("EditCheminNomPDF"))->setText(pdf);
        // The name typed in the dialog serves as the report's title during the output only; the
        // check after printing expects "T" again.
        D.SetNomDocument(QStringLiteral("Nom choisi"));
    };
    // mrNo is the answer given to a question. The first run has none to answer because the file
    // does not exist yet.
    qeltest::MessagesCaptures messages(mrNo);
    F.Imprimer();
    EXPECT_EQ(qeltest::NbPagesPdfinfo(pdf), 6);
    EXPECT_EQ(Rapports.front()->Titre(), QStringLiteral("T"));
    EXPECT_TRUE(messages.Messages.isEmpty());
    // An existing file: "no" keeps it as it was.
    QFile::resize(pdf, 10);
    F.Imprimer();
    EXPECT_EQ(messages.Messages.size(), 1);
    EXPECT_TRUE(messages.Messages.value(0).startsWith(QStringLiteral("Le fichier \"") + pdf + QStringLiteral("\" existe déjà !")));
    EXPECT_EQ(QFileInfo(pdf).size(), 10);
}

TEST_F(PrevisuGen, LigneImprimerPdfDeLaMacro)
{
    // The slash in the title would otherwise be read as a folder separator in the file name built
    // from it.
    Rapports.front()->SetTitre(QStringLiteral("Paie 05/2025"));
    F.show();
    // The macro writes its folders the Windows way; "/" becomes "-".
    const QString dossier = QString(Dossier.path()).replace(u'/', u'\\');
    // #TITREETAT is replaced by the title, and from there on slashes belong to the name: "Paie
    // 05/2025/x.pdf" is written as "Paie 05-2025-x.pdf" in the test folder.
    EtatMacro().LignesMacro = QStringList{QStringLiteral("IMPRIMERPDF ") + dossier + QStringLiteral("\\#TITREETAT/x.pdf"),
                                          QStringLiteral("FIN")};
    // SortiePDF reads its target from the current macro line, so the position must be on the
    // IMPRIMERPDF line beforehand. The line is then consumed, which leaves the position on "FIN".
    EtatMacro().LigneMacro = 0;
    ASSERT_TRUE(F.SortiePDF(false));
    EXPECT_EQ(qeltest::NbPagesPdfinfo(Dossier.filePath(QStringLiteral("Paie 05-2025-x.pdf"))), 6);
    EXPECT_EQ(EtatMacro().LigneMacro, 1);
}

TEST_F(PrevisuGen, ExportTexteLuParCsv)
{
    F.show();
    const QString fichier = Dossier.filePath(QStringLiteral("export.txt"));
    qeltest::MessagesCaptures messages;
    F.ExporterTexte(fichier);
    EXPECT_EQ(messages.Messages, QStringList{QStringLiteral("Export terminé !")});
    // An independent parser checks the quoting and the tabs. Empty cells are left out of the
    // joined line, so the test depends on the order of the texts and not on their exact column.
    const qeltest::Sortie s = qeltest::Lancer(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import csv,sys\nfor r in csv.reader(open(sys.argv[1], encoding='cp1252', newline=''), "
                        "delimiter='\\t'):\n    print('|'.join(c for c in r if c))"),
         fichier});
    ASSERT_EQ(s.Code, 0) << s.Texte.toStdString();
    const QStringList lignes = QString::fromUtf8(s.Texte).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lignes.value(0), QStringLiteral("T ligne 1"));
    EXPECT_EQ(lignes.value(1), QStringLiteral("gauche|droite"));
    // Two rows of two lines each: only the active 2-page report is exported, not all six pages.
    EXPECT_EQ(lignes.size(), 4);
}

TEST_F(PrevisuGen, CopieDuTexteEtDeLImageDeLaPage)
{
    F.show();
    // Emptied first so that text left by an earlier test cannot pass for the copy.
    QApplication::clipboard()->clear();
    F.CopierTexte();
    const QStringList lignes = QApplication::clipboard()->text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_GE(lignes.size(), 2);
    // Each cell is quoted and followed by a tab, the last one included; lines end with CR LF.
    EXPECT_EQ(lignes[0], QStringLiteral("\"T ligne 1\"\t"));
    EXPECT_EQ(lignes[1], QStringLiteral("\"gauche\"\t\"droite\"\t"));
    // The file went to the private temporary folder.
    EXPECT_TRUE(QFileInfo::exists(RepertoireTemporaire() + QStringLiteral("export.csv")));
    F.CopierImagePage();
    const QImage image = QApplication::clipboard()->image();
    EXPECT_EQ(image.size(), F.QRPreview()->ImagePage().size());
}

TEST_F(PrevisuGen, ExporterUnRapportSansFenetreVisible)
{
    const QString pdf = Dossier.filePath(QStringLiteral("seul.pdf"));
    // The free function takes a report directly, and the fixture's window is never shown. The
    // 3-page report is used so that the count identifies it.
    ASSERT_TRUE(reports::ExporterQuickRepPDF(*Rapports[1], pdf));
    EXPECT_EQ(qeltest::NbPagesPdfinfo(pdf), 3);
    EXPECT_TRUE(QApplication::activeModalWidget() == nullptr);
}

TEST_F(PrevisuGen, MailEtGEDRecoiventLeurPdf)
{
    // A colon in the title is dropped from the file name: "Paie: mai" gives "Paie mai.pdf".
    Rapports.front()->SetTitre(QStringLiteral("Paie: mai"));
    F.show();
    F.SetAdresseEMailDest(QStringLiteral("client@x.fr"));
    QString adresse, fichierMail;
    F.SetSurMailClickEvnt([&](Previsu&, const QString& A, const QString& Fichier) {
        adresse = A;
        fichierMail = Fichier;
    });
    ASSERT_TRUE(F.SortieEMail(false));
    EXPECT_EQ(adresse, QStringLiteral("client@x.fr"));
    EXPECT_EQ(fichierMail, RepertoireTemporaire() + QStringLiteral("Paie mai.pdf"));
    EXPECT_EQ(qeltest::NbPagesPdfinfo(fichierMail), 6);

    QString fichierGED;
    TChoixUtilImpressions choix;
    // Starts as true so that the false expected later can only come from the handler.
    bool certifie = true;
    F.SetSurGEDClickEvnt([&](Previsu&, const QString& Fichier, TChoixUtilImpressions C, bool Certifie) {
        fichierGED = Fichier;
        choix = C;
        certifie = Certifie;
    });
    ASSERT_TRUE(F.SortieGED({cuiGEDManuelle, cuiGEDAutreDossier}, false));
    EXPECT_EQ(fichierGED, RepertoireTemporaire() + QStringLiteral("GED.PDF"));
    EXPECT_TRUE(choix == (TChoixUtilImpressions{cuiGEDManuelle, cuiGEDAutreDossier}));
    EXPECT_FALSE(certifie);
    EXPECT_EQ(qeltest::NbPagesPdfinfo(fichierGED), 6);

    // Without a mail handler the mail client gets the file (a stub records it).
    F.SetSurMailClickEvnt(nullptr);
    QFile script(Dossier.filePath(QStringLiteral("xdg-email")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The stub writes its arguments one per line into a file beside itself, named after its own
    // path.
    script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // The test folder goes to the front of PATH so that the stub is found before any installed
    // xdg-email.
    qputenv("PATH", Dossier.path().toUtf8() + ':' + path);
    const bool envoye = F.SortieEMail(false);
    // PATH is restored before the assertion, because a failing ASSERT leaves the test at once and
    // would pass the changed PATH on to later tests.
    qputenv("PATH", path);
    ASSERT_TRUE(envoye);
    QFile args(Dossier.filePath(QStringLiteral("xdg-email.args")));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    // One line per argument makes the list index the argument's position. An argument that was
    // empty or held a line break would shift the ones after it.
    const QStringList a = QString::fromUtf8(args.readAll()).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(a.value(2), QStringLiteral("Transfert d'une édition par e-mail"));
    EXPECT_TRUE(a.value(4).startsWith(QStringLiteral("Edition générée le ")));
    EXPECT_EQ(a.value(6), RepertoireTemporaire() + QStringLiteral("Paie mai.pdf"));
    EXPECT_EQ(a.value(7), QStringLiteral("client@x.fr"));
}

TEST_F(PrevisuGen, UnEchecDImpressionSAfficheEtRemonte)
{
    F.show();
    QPrinter& imprimante = F.FormChoixImpression()->PrintDialog().Imprimante;
    imprimante.setOutputFormat(QPrinter::PdfFormat);
    // No file can be created under /proc, even by root, so the printer is sure to fail to start.
    imprimante.setOutputFileName(QStringLiteral("/proc/impossible.pdf"));
    qeltest::MessagesCaptures messages;
    // The failure must do both: show its message to the user and still reach the caller as an
    // exception.
    EXPECT_ANY_THROW(F.SortieImpression(0, 0));
    ASSERT_EQ(messages.Messages.size(), 1);
    EXPECT_TRUE(messages.Messages[0].startsWith(QStringLiteral("Erreur lors de l'impression : \"")));
    // The titles are given back all the same.
    for (const auto& r : Rapports)
        EXPECT_EQ(r->Titre(), QStringLiteral("T"));
}

TEST_F(PrevisuGen, BoutonsDeLAppelant)
{
    EXPECT_EQ(F.ToolBarUtil()->width(), 8);
    // Each visible button widens the bar by 30: 8 with none, 8 + 2 x 30 = 68 with two. Buttons are
    // numbered 1 to 5, and a number outside that range throws.
    F.EBoutons(2, true);
    F.EBoutons(4, true);
    EXPECT_EQ(F.ToolBarUtil()->width(), 68);
    EXPECT_TRUE(F.Boutons(4));
    EXPECT_THROW(F.EBoutons(6, true), ERangeError);
    EXPECT_THROW(F.LBoutons(0), ERangeError);

    reports::TGestionBoutonPrevGen gestion;
    int clics = 0;
    // The handler arrays count from 0 and the buttons from 1: slot 0 drives button 1 and slot 2
    // drives button 3.
    gestion.SurClickBouton[0] = [&] { ++clics; };
    gestion.SurClickBouton[2] = [&] { clics += 10; };
    gestion.HintBouton[0] = QStringLiteral("Envoyer au client");
    gestion.HintBouton[2] = QStringLiteral("   ");
    // Attaching sets all five buttons from the handlers: 2 and 4, shown earlier, disappear because
    // their slots are empty. Two remain, hence the same width.
    gestion.AffilierPrev(F);
    EXPECT_EQ(std::vector<bool>({F.Boutons(1), F.Boutons(2), F.Boutons(3), F.Boutons(4), F.Boutons(5)}),
              std::vector<bool>({true, false, true, false, false}));
    EXPECT_EQ(F.ToolBarUtil()->width(), 68);
    F.ToolButtonUtil(1)->click();
    F.ToolButtonUtil(3)->click();
    // The handlers add 1 and 10, so 11 shows that each ran exactly once.
    EXPECT_EQ(clics, 11);
    EXPECT_EQ(F.ToolButtonUtil(1)->toolTip(), QStringLiteral("Envoyer au client"));
    EXPECT_TRUE(F.ToolButtonUtil(3)->toolTip().isEmpty());
}

TEST_F(PrevisuGen, LaFeuilleMontreLaPageEntiere)
{
    // The text report's title is the text that went missing when the page
    // was played straight on the window.
    std::unique_ptr<TQuickRep> texte =
        TFormQRTexte::Creer(QStringLiteral("Bulletins de mai"), {QStringLiteral("un"), QStringLiteral("deux")});
    Fenetre f;
    f.SetQuickRepActif(texte.get());
    f.show();
    ASSERT_EQ(f.QRPreview()->Zoom(), 100);
    const QImage attendue = f.QRPreview()->ImagePage().convertToFormat(QImage::Format_RGB32);
    QImage vue = f.QRPreview()->widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(attendue.isNull());
    // The grabbed sheet is brought to the size of the page's image so that the same rows can be
    // compared in both.
    vue = vue.scaled(attendue.size());
    // The title's band: dark pixels on the sheet as on the page's image.
    auto encre = [](const QImage& I) {
        int n = 0;
        for (int y = 30; y < 62; ++y)
            for (int x = 0; x < I.width(); ++x)
                n += qGray(I.pixel(x, y)) < 128;
        return n;
    };
    // Guards the comparison below: without a minimum of ink, two blank pictures would agree. The
    // tolerance of a tenth absorbs the differences in scaling and text smoothing.
    EXPECT_GT(encre(attendue), 50);
    EXPECT_NEAR(encre(vue), encre(attendue), encre(attendue) / 10);
}

TEST_F(PrevisuGen, Captures)
{
    // QEL_CAPTURES names a folder where the pictures are kept; without it they go to the temporary
    // folder and vanish with the test.
    const QString dossier = qEnvironmentVariable("QEL_CAPTURES", Dossier.path());
    // Three text reports as the kit prints them.
    std::vector<std::unique_ptr<TQuickRep>> textes;
    for (const QString& titre : {QStringLiteral("Bulletins de mai"), QStringLiteral("Journal de paie"),
                                 QStringLiteral("Charges sociales")}) {
        QStringList lignes;
        for (int i = 1; i <= 90; ++i)
            lignes << QStringLiteral("%1 : ligne %2 du salarié n° %3").arg(titre).arg(i).arg(1000 + i);
        textes.push_back(TFormQRTexte::Creer(titre, lignes));
    }
    for (const bool sombre : {false, true}) {
        // The theme is applied before the window is built, and a new window is made for each of
        // the two passes.
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, sombre, false);
        Fenetre f;
        for (auto& r : textes)
            f.ListeQuickReports().append(r.get());
        f.SetQuickRepActif(textes.front().get());
        reports::TGestionBoutonPrevGen gestion;
        // An empty handler is enough to make the button appear in the picture.
        gestion.SurClickBouton[0] = [] {};
        gestion.HintBouton[0] = QStringLiteral("Envoyer au client");
        gestion.Images << TDataModuleTheme::ObtenirInstance()->SVGIconImageCollection().Icone(QStringLiteral("Commun\\Copier"));
        gestion.AffilierPrev(f);
        f.resize(900, 760);
        f.show();
        // Automatic zoom comes after resizing and showing, when the view has its final size. The
        // pending events are then processed so that the grab shows the finished layout.
        f.ZoomAutomatique();
        QApplication::processEvents();
        const QImage image = f.grab().toImage();
        EXPECT_TRUE(image.save(dossier + (sombre ? QStringLiteral("/previsualisation-sombre.png")
                                                 : QStringLiteral("/previsualisation.png"))));
    }
    // The theme is shared by the whole program, so the light one is put back for the tests that
    // follow.
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
}

// The kit's previews in this window.
class PrevisuKit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Registration is global: from here on, the kit opens this window class for its previews.
        // TearDown withdraws it so that other tests do not inherit it.
        Previsu::Enregistrer();
        TQRTexte::EnregistrerImplementation(&Texte);
    }
    void TearDown() override
    {
        // The kit holds the address of the member Texte, so it must be withdrawn before the
        // fixture is destroyed.
        TQRTexte::EnregistrerImplementation(nullptr);
        Previsu::Desenregistrer();
        LibererMacro();
    }
    TImpressionTexteQR Texte;
    QTemporaryDir Dossier;
};

TEST_F(PrevisuKit, LaFicheDonneSonRapportTexteALaFenetre)
{
    for (const bool avecGestionnaires : {false, true}) {
        SCOPED_TRACE(avecGestionnaires);
        TFicheBDD fiche;
        // The form is the parent and deletes the component, so no other owner is needed.
        auto* texte = new TQRTexte(&fiche);
        texte->SetTitre(QStringLiteral("Liste des salariés"));
        texte->Donnees() << QStringLiteral("Dupont Jean") << QStringLiteral("Martin Léa");
        if (avecGestionnaires) {
            fiche.SurGEDClick = [] {};
            fiche.SurMailClick = [] {};
        }
        Previsu* fenetre = nullptr;
        // The form creates the preview itself; this hook is how the test gets hold of it. The
        // pointer stays null if the window is of another class.
        fiche.SurPrevisualiser = [&](IFormPrevisuGen& A) { fenetre = dynamic_cast<Previsu*>(&A); };
        // The form has to find its report component before it can preview it, so this call comes
        // first.
        fiche.RechercherComposants();
        fiche.Previsualiser();
        ASSERT_NE(fenetre, nullptr);
        EXPECT_TRUE(fenetre->isVisible());
        EXPECT_EQ(fenetre->Caption(), QStringLiteral("Liste des salariés"));
        EXPECT_EQ(fenetre->NbPages(), 1);
        // The window has a handler exactly when the form had one, and the output dialog enables
        // its box accordingly.
        EXPECT_EQ(bool(fenetre->SurGEDClick()), avecGestionnaires);
        EXPECT_EQ(bool(fenetre->SurMailClick()), avecGestionnaires);
        EXPECT_EQ(fenetre->FormChoixImpression()->findChild<QCheckBox*>(QStringLiteral("CheckBoxGed"))->isEnabled(),
                  avecGestionnaires);
        const QString pdf = Dossier.filePath(QStringLiteral("fiche.pdf"));
        ASSERT_TRUE(fenetre->ExportQuickRepFichierPDF(QString(), pdf, false, false));
        const QString page = qeltest::PagesTexte(pdf).value(0);
        EXPECT_TRUE(page.contains(QStringLiteral("Liste des salariés")));
        EXPECT_TRUE(page.contains(QStringLiteral("Martin Léa")));
        // Closed inside the loop, before the form goes out of scope at the end of the pass.
        fenetre->close();
    }
}

TEST_F(PrevisuKit, LeCompteRenduDeMacroSAfficheDansLaFenetre)
{
    // The temporary folder may already hold such files from earlier work, so the test compares the
    // list before and after instead of expecting none.
    const QStringList avant = RepertoireTemporaire().isEmpty()
        ? QStringList()
        : QDir(RepertoireTemporaire()).entryList({QStringLiteral("apercu_*.pdf")});
    // The quotes around A do not reach the report: the page is expected to read "Traitement A
    // terminé".
    AjouterCompteRendu(QStringLiteral("Traitement \"A\" terminé"));
    ImprimerCompteRendu();
    Previsu* fenetre = nullptr;
    // ImprimerCompteRendu() hands back no window, so it is searched for among the visible
    // top-level widgets by class and caption.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<Previsu*>(w); f && f->isVisible()
            && f->Caption() == QStringLiteral("Compte-rendu multi-traitement"))
            fenetre = f;
    ASSERT_NE(fenetre, nullptr);
    EXPECT_EQ(fenetre->NbPages(), 1);
    const QString pdf = Dossier.filePath(QStringLiteral("cr.pdf"));
    ASSERT_TRUE(fenetre->ExportQuickRepFichierPDF(QString(), pdf, false, false));
    EXPECT_TRUE(qeltest::PagesTexte(pdf).value(0).contains(QStringLiteral("Traitement A terminé")));
    // No interim PDF is written for the preview any more.
    EXPECT_EQ(QDir(RepertoireTemporaire()).entryList({QStringLiteral("apercu_*.pdf")}), avant);
    // The guarded pointer turns null when the window is destroyed, which is the only way to
    // observe the deletion without touching freed memory.
    QPointer<Previsu> garde(fenetre);
    fenetre->close();
    // Deferred deletions wait for the event loop, which does not run here, so they are delivered
    // by hand. The window must delete itself on closing, as nobody else holds it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(garde.isNull());
}

} // namespace
