// The preview component and its window on the offscreen platform, over band
// states of the SQLite base ETATS: loading (cancelled, captions, destination
// names, empty fixed-layout states dropped), pagination and the numbering of
// pages across states (read back from the recorded pages written to PDF,
// with pdftotext), navigation by keys and fields, zoom, thumbnails, the
// print button, and veqtool preview.
#include "reports/preview/Previsualisation.h"

#include "foundation/files/QelGestionFichier.h"
#include "foundation/platform/QELRegistre.h"
#include "reports/engine/IQRDemo.h"
#include "reports/engine/ImpressionVEQ.h"
#include "reports/engine/Preview.h"
#include "reports/engine/PrinterPrevu.h"
#include "reports/preview/FormChoixEtats.h"
#include "reports/preview/GrilleEtiquettes.h"
#include "reports/printers/ErreurMoteurImpression.h"
#include "reports/tests/EssaiPrevisualisation.h"
#include "reports/tests/GabaritVEQ.h"
#include "reports/tests/OutilsPDF.h"
#include "reports/tests/SourcePDFEssai.h"
#include "testsupport/MessagesCaptures.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/dialogs/MessageDlgFenetre.h"
#include "ui/macro/QELMacro.h"
#include "ui/report/QRTexte.h"
#include "ui/theme/DataModuleTheme.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using qeltest::GabaritVEQ;
using qeltest::MotPdf;

// A fixed-layout state whose report has no row, hence no page.
const QString EtatQRVide = QStringLiteral("*TIQRDemo|0");

// A test calls Nouvelle with its list of states, then loads, then paginates, and only after that
// reads page numbers or draws pages; Afficher runs that order and shows the window. The expected
// figures rest on EtatA giving 3 pages and EtatB 2, so {A, B, A} makes 8 pages.
class Previsualisation : public qeltest::EssaiPrevisualisation
{
protected:
    // Loaded, paginated and shown on state 0 without waiting.
    TFormPrev& Afficher(const QStringList& Etats)
    {
        Nouvelle(Etats);
        // EXPECT and not ASSERT: a helper that returns a value cannot use the fatal macros, so a
        // failed load is recorded and the helper goes on to its return.
        EXPECT_TRUE(Prev->ChargerLesEtats());
        EXPECT_EQ(Prev->Paginer(false), riDocImprimes);
        Prev->Afficher();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&F()));
        // Keyboard tests look for the application's focus widget, which exists only in an active
        // window; without the activation and the wait, setFocus on a field would not take effect
        // in time.
        F().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&F()));
        return F();
    }
    // The state counts from 0 and the page from 1, so the first page of the first state is {0, 1}.
    std::pair<int, int> Position() const { return {F().NumeroEtat(), F().PageCourante()}; }
    QLineEdit* Champ(const char* Nom) const { return F().findChild<QLineEdit*>(QString::fromLatin1(Nom)); }

    // Every state shown in turn and its recorded pages written to one PDF;
    // the pages' words as pdftotext reads them.
    QList<QList<MotPdf>> PagesEnregistrees()
    {
        const QString pdf = Chemin(QStringLiteral("pages.pdf"));
        {
            // The inner block ends the painter, then the writer, before pdftotext reads the file;
            // read earlier, the PDF would be incomplete.
            QPdfWriter w(pdf);
            // At 96 dots per inch one writer unit equals one unit of the recorder, so the 748 ×
            // 1078 page drawn below keeps its real size and fits on an A4 sheet of about 794 ×
            // 1123.
            w.setResolution(96);
            w.setPageSize(QPageSize(QPageSize::A4));
            w.setPageMargins(QMarginsF());
            QPainter p(&w);
            bool premiere = true;
            for (int i = 0; i < F().NbEtats(); ++i) {
                // DessinerPage draws the current page of the shared visible recorder, so the state
                // must be shown and the page chosen before each drawing.
                EXPECT_TRUE(F().AfficherEtat(i, true));
                for (int n = 1; n <= F().NbPagesCourantes(); ++n) {
                    if (!premiere)
                        w.newPage();
                    // The writer opens with a first page already there; newPage is called from the
                    // second drawing on, since a blank page at the front would shift the index of
                    // the pages after it.
                    premiere = false;
                    F().AllerPage(n);
                    TPrinterPrevu::Visible().DessinerPage(p, QRectF(0, 0, 748, 1078));
                }
            }
        }
        return qeltest::MotsParPage(pdf);
    }
};

TEST_F(Previsualisation, NumerotationDesPagesEntreLesEtats)
{
    struct Cas
    {
        const char* Nom;
        int PremierPagine;
        int NonSelectionne;
        bool PaginerSelection;
        std::vector<int> NumeroPage;
        std::vector<int> NbPages;
    };
    // With 3, 2 and 3 pages the numbers start at 1, 1 + 3 = 4 and 4 + 2 = 6. Starting at the third
    // state gives the first two the number 0 and no counted pages. A deselected second state shows
    // 0 but still uses up its two numbers, so the third stays at 6; when the numbering follows the
    // selection those two are given back and the third starts at 4.
    const Cas cas[] = {
        {"tous les états", 0, -1, false, {1, 4, 6}, {3, 2, 3}},
        {"à partir du troisième", 2, -1, false, {0, 0, 1}, {0, 0, 3}},
        {"le deuxième non sélectionné, sans suivre la sélection", 0, 1, false, {1, 0, 6}, {3, 2, 3}},
        {"le deuxième non sélectionné, en suivant la sélection", 0, 1, true, {1, 0, 4}, {3, 2, 3}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        Nouvelle({EtatA, EtatB, EtatA});
        // The index counts from 0, so 2 means the third state.
        Prev->SetNumPremierEtatPagine(c.PremierPagine);
        ASSERT_TRUE(Prev->ChargerLesEtats());
        ASSERT_EQ(Prev->Paginer(false), riDocImprimes);
        // The selection and the option after it are changed once pagination is done, and the
        // numbers read next reflect both: a first page number is not frozen by Paginer.
        if (c.NonSelectionne >= 0)
            F().ListeImpressionVEQ().SetImprimerEtat(c.NonSelectionne, false);
        F().FormChoixEtats().SetPaginerSelection(c.PaginerSelection);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(Prev->NumeroPage(i), c.NumeroPage.at(size_t(i)));
            EXPECT_EQ(Prev->NbPages(i), c.NbPages.at(size_t(i)));
        }
        EXPECT_TRUE(F().PaginationEffectuee());
    }
    try {
        // Index 3 is one past the last of the three states: the call must throw, and ADD_FAILURE
        // catches the case where it returns normally.
        Prev->NumeroPage(3);
        ADD_FAILURE() << "pas d'exception";
    } catch (const EMoteurImpression& e) {
        EXPECT_EQ(e.CodeErreur(), ceNumEtatIncorrect);
    }
}

TEST_F(Previsualisation, ChaquePagePorteSonNumeroGlobal)
{
    Nouvelle({EtatA, EtatB, EtatA});
    int apresPagination = 0;
    // Expected once for the whole run, not once per state.
    Prev->SetSurApresPagination([&](TFormPrev&) { ++apresPagination; });
    std::vector<TDestinationImpression> destinations;
    // Pagination goes through the same notification as printing, with diNeant as destination, and
    // the single entry expected below shows it is announced once for the three states.
    Prev->SetSurAvantImprimerLesEtats([&](TFormPrev&, TDestinationImpression D) { destinations.push_back(D); });
    ASSERT_TRUE(Prev->ChargerLesEtats());
    ASSERT_EQ(Prev->Paginer(false), riDocImprimes);
    EXPECT_EQ(apresPagination, 1);
    EXPECT_EQ(destinations, std::vector<TDestinationImpression>{diNeant});
    // The states are back on the screen.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(F().Moteur(i).DestImp(), diPrevu);

    const QList<QList<MotPdf>> pages = PagesEnregistrees();
    // 3 + 2 + 3 pages. The check is fatal because the loop below indexes a table of eight entries
    // with the page's position.
    ASSERT_EQ(pages.size(), 8);
    // PageG runs on through the states while PageL restarts at 1 with each of them: the fourth
    // page, first of the second state, must carry PageG 4 and PageL 1. Comparing with a
    // one-element list also refuses a page where the word appears twice or not at all.
    const int locales[] = {1, 2, 3, 1, 2, 1, 2, 3};
    for (int n = 0; n < pages.size(); ++n) {
        SCOPED_TRACE(n + 1);
        EXPECT_EQ(qeltest::ValeursApres(pages.at(n), QStringLiteral("PageG")), QStringList{QString::number(n + 1)});
        EXPECT_EQ(qeltest::ValeursApres(pages.at(n), QStringLiteral("PageL")),
                  QStringList{QString::number(locales[n])});
    }
}

TEST_F(Previsualisation, UnEtatPDFEtUnEtatFixeComptentDansLaNumerotation)
{
    const QString pdf = Chemin(QStringLiteral("source.pdf"));
    qeltest::EcrireSourcePDF(pdf);
    // A band state, a PDF, a fixed-layout state and a band state again: the last one can number
    // its pages correctly only if the two kinds in the middle have been counted.
    Nouvelle({EtatA, pdf, QStringLiteral("*TIQRDemo|100"), EtatB});
    ASSERT_TRUE(Prev->ChargerLesEtats());
    ASSERT_EQ(Prev->Paginer(false), riDocImprimes);
    EXPECT_EQ(Prev->NbPages(1), 3);
    // The fixed-layout state's page count is not pinned, only that it exceeds one; the totals
    // below are therefore added up from NbPages instead of being written as constants.
    ASSERT_GT(Prev->NbPages(2), 1);
    // The number expected for the next state: 1, then 4 after the three pages of EtatA, then 7
    // after the three of the PDF, and so on. After the loop it is one more than the total, hence
    // the - 1 further down.
    int suivant = 1;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Prev->NumeroPage(i), suivant);
        suivant += Prev->NbPages(i);
    }
    // The band state after them prints the global numbers of its pages.
    const QList<QList<MotPdf>> pages = PagesEnregistrees();
    ASSERT_EQ(pages.size(), suivant - 1);
    // The last two pages are those of EtatB.
    for (int n = pages.size() - 2; n < pages.size(); ++n) {
        SCOPED_TRACE(n + 1);
        EXPECT_EQ(qeltest::ValeursApres(pages.at(n), QStringLiteral("PageG")), QStringList{QString::number(n + 1)});
    }
}

TEST_F(Previsualisation, NavigationAuClavierEtParLesChamps)
{
    TFormPrev& f = Afficher({EtatA, EtatB, EtatA});
    EXPECT_EQ(Position(), std::make_pair(0, 1));
    QWidget* cible = Champ("EditPage");
    // The keys are sent to an input field on purpose: F7 and F8 must turn pages even while the
    // cursor is in the page box.
    cible->setFocus();

    struct Etape
    {
        const char* Nom;
        std::function<void()> Action;
        std::pair<int, int> Attendu;
    };
    const auto touche = [&](Qt::Key Cle, Qt::KeyboardModifiers Mod = Qt::NoModifier) {
        // The key and its modifier are captured by value because they are parameters of the outer
        // lambda and no longer exist when the step runs.
        return [&, Cle, Mod] {
            // Looked up when the step runs, since earlier steps may have moved the focus to
            // another field; the window itself receives the key if nothing has the focus.
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus != nullptr ? focus : &f, Cle, Mod);
        };
    };
    const auto saisir = [&](const char* Nom, const QString& Texte) {
        return [&, Nom, Texte] {
            QLineEdit* e = Champ(Nom);
            e->setFocus();
            e->clear();
            // Typed key by key and not set with setText, which would go past the field's refusal
            // of letters: "a2b" must leave "2" and lead to page 2. Return then confirms the entry.
            QTest::keyClicks(e, Texte);
            QTest::keyClick(e, Qt::Key_Return);
        };
    };
    // The steps form one chain, each starting where the previous one ended, so inserting or moving
    // one changes the positions expected after it. The states have 3, 2 and 3 pages: from {0, 3} a
    // further F8 gives {1, 1}, and F7 from there returns to {0, 3}.
    const Etape etapes[] = {
        {"F8", touche(Qt::Key_F8), {0, 2}},
        {"F8 jusqu'à la dernière page", touche(Qt::Key_F8), {0, 3}},
        {"F8 sur la dernière page passe à l'état suivant", touche(Qt::Key_F8), {1, 1}},
        {"F7 sur la page 1 revient à la dernière page de l'état précédent", touche(Qt::Key_F7), {0, 3}},
        {"Shift+F8 : dernier état, dernière page", touche(Qt::Key_F8, Qt::ShiftModifier), {2, 3}},
        {"F8 à la fin ne fait rien", touche(Qt::Key_F8), {2, 3}},
        {"Shift+F7 : premier état, page 1", touche(Qt::Key_F7, Qt::ShiftModifier), {0, 1}},
        {"F7 au début ne fait rien", touche(Qt::Key_F7), {0, 1}},
        {"page 99 ramenée à la dernière", saisir("EditPage", QStringLiteral("99")), {0, 3}},
        {"page 0 ramenée à 1", saisir("EditPage", QStringLiteral("0")), {0, 1}},
        {"lettres refusées dans le champ", saisir("EditPage", QStringLiteral("a2b")), {0, 2}},
        {"état 2", saisir("EditNbDoc", QStringLiteral("2")), {1, 1}},
        {"état 9 n'existe pas", saisir("EditNbDoc", QStringLiteral("9")), {1, 1}},
        {"état vide", saisir("EditNbDoc", QString()), {1, 1}},
        {"liste des états", [&] { f.ChoisirEtat(2); }, {2, 1}},
    };
    for (const Etape& e : etapes) {
        SCOPED_TRACE(e.Nom);
        e.Action();
        EXPECT_EQ(Position(), e.Attendu);
        // The fields are checked after refused entries too: after state 9 or an empty entry the
        // position stays {1, 1} and the state field must show 2 again, not what was typed.
        EXPECT_EQ(Champ("EditPage")->text(), QString::number(e.Attendu.second));
        EXPECT_EQ(Champ("EditNbDoc")->text(), QString::number(e.Attendu.first + 1));
        EXPECT_EQ(f.findChild<QComboBox*>(QStringLiteral("ComboBoxDoc"))->currentIndex(), e.Attendu.first);
        // The label shows the current state's own page count, not the total over the states.
        EXPECT_EQ(f.findChild<QLabel*>(QStringLiteral("StaticTextNbPages"))->text(),
                  QStringLiteral("/ %1").arg(f.Moteur(e.Attendu.first).NbPagesReel()));
    }
    EXPECT_EQ(f.findChild<QLabel*>(QStringLiteral("StaticTextNbDoc"))->text(), QStringLiteral("/ 3"));
}

TEST_F(Previsualisation, PageQuiNEstPasUnNombreRepondueParLaMacro)
{
    TFormPrev& f = Afficher({EtatA});
    TMessageDlgFenetre::DefinirDureeApercu(0);
    TMessageDlgFenetre dialogue;
    QelMessageDlg::EnregistrerImplementation(&dialogue);
    // Declared after the dialogue, the guard runs before the dialogue is destroyed, so the
    // registered pointer is withdrawn while its object still exists.
    const auto fin = qScopeGuard([] {
        QelMessageDlg::EnregistrerImplementation(nullptr);
        LibererMacro();
    });
    EtatMacro().LignesMacro = QStringList{QStringLiteral("MESSAGE SUITE"), QStringLiteral("FINCR")};
    EtatMacro().LigneMacro = 0;
    // Page 3 is chosen so that the two results can be told apart: the field goes back to 1 while
    // the page shown stays 3.
    f.AllerPage(3);
    // setText goes past the filter on typed letters, which is how a value that is not a number can
    // reach ValiderPage.
    Champ("EditPage")->setText(QStringLiteral("x"));
    f.ValiderPage();
    EXPECT_EQ(Champ("EditPage")->text(), QStringLiteral("1"));
    EXPECT_EQ(f.PageCourante(), 3);
    // Fatal, because the next line dereferences the report that received the message in place of a
    // user's answer.
    ASSERT_TRUE(EtatMacro().CompteRenduMacro);
    EXPECT_EQ(EtatMacro().CompteRenduMacro->Donnees(), QStringList{QStringLiteral("Entier incorrect !")});
}

TEST_F(Previsualisation, ChargementAnnuleNeMontreRien)
{
    Nouvelle({EtatA, EtatB, EtatA});
    // The cancel button lives in the progress form, so progress display must be on for the handler
    // below to find it.
    Prev->SetAfficherProgression(true);
    int charges = 0;
    // The handler cancels as the first state is about to load. A count of 1 out of three states
    // shows that loading stopped there, and Executer must then return false without showing the
    // window.
    Prev->SetSurAvantChargementEtat([&](TFormPrev& M) {
        ++charges;
        if (TFormProgression* forme = M.FeuilleProgression().Forme())
            forme->BitBtnAnnuler->click();
    });
    EXPECT_FALSE(Prev->Executer(true));
    EXPECT_EQ(charges, 1);
    EXPECT_FALSE(F().isVisible());
    EXPECT_EQ(F().FeuilleProgression().Texte(), QStringLiteral("Chargement des états..."));
}

TEST_F(Previsualisation, EtatsAChargerEtLeursNoms)
{
    // Two dots in the file name: the destination keeps the name up to the first.
    QFile::copy(EtatA, Chemin(QStringLiteral("etat.v2.veq")));
    Nouvelle({Chemin(QStringLiteral("etat.v2.veq")), EtatB + QStringLiteral(";ETATS;A")});
    // One caption for two states, so that the two lists disagree in length.
    Prev->SetNomEtats({QStringLiteral("un seul libellé")});
    ASSERT_TRUE(Prev->ChargerLesEtats());
    // The destination is the temporary folder, the state's index from 0, a dash and the shortened
    // name: etat.v2.veq at index 0 gives "0-etat".
    EXPECT_EQ(F().Moteur(0).FichierDestination(), RepertoireTemporaire() + QStringLiteral("0-etat"));
    // Captions and states in different numbers: the captions become the states.
    EXPECT_EQ(Prev->NomEtats(), Prev->ListeEtats());
    EXPECT_EQ(F().FormChoixEtats().Lignes(), Prev->ListeEtats());
    // The alias and table given after the file.
    EXPECT_EQ(F().Moteur(1).Header().Alias(), QStringLiteral("ETATS"));
    EXPECT_EQ(F().Moteur(1).Header().Table(), QStringLiteral("A"));
    EXPECT_EQ(Prev->Paginer(false), riDocImprimes);
    // EtatB gives 2 pages elsewhere in these tests; the 3 here show that the table named after the
    // file is really the one read.
    EXPECT_EQ(Prev->NbPages(1), 3);

    struct Cas
    {
        const char* Nom;
        QStringList Etats;
        bool Resultat;
        int Restants;
    };
    // Loading fails when no state is left, whether the list was empty from the start or was
    // emptied by dropping empty states. One band state beside an empty one is enough to succeed.
    const Cas cas[] = {
        {"file vide", {}, false, 0},
        {"rien que des états à présentation fixe vides", {EtatQRVide, EtatQRVide}, false, 0},
        {"un état à bandes et un vide", {EtatQRVide, EtatA}, true, 1},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        Nouvelle(c.Etats);
        Prev->SetRetirerIQRVide(true);
        // Only the loading is looked at: no output runs.
        Prev->SetChoixAutoImpression({cuiAucun});
        EXPECT_EQ(Prev->Executer(false), c.Resultat);
        EXPECT_EQ(F().NbEtats(), c.Restants);
        // The captions must shrink together with the states, or each caption after a dropped state
        // would name the wrong one.
        EXPECT_EQ(Prev->NomEtats().size(), c.Restants);
        EXPECT_FALSE(F().isVisible());
    }
}

TEST_F(Previsualisation, ZoomParPasEtSesLimites)
{
    TFormPrev& f = Afficher({EtatA});
    EXPECT_EQ(f.Zoom(), 150);
    struct Etape
    {
        const char* Nom;
        std::function<void()> Action;
        int Attendu;
    };
    // The keypad modifier is sent with the key, so the steps exercise + and - as they come from
    // the numeric keypad.
    const auto pave = [&](Qt::Key Cle) { return [&, Cle] { QTest::keyClick(&f, Cle, Qt::KeypadModifier); }; };
    // A step is 5 and the steps follow on from each other: 150, 155, 160, 155, then 200, where a
    // further step changes nothing. ZoomMinimum goes back to 150, which is not the lowest zoom:
    // stepping out continues below it down to ZoomMinimal. Forty steps of 5 make 200, more than
    // enough to reach that stop from 150.
    const Etape etapes[] = {
        {"zoom avant", [&] { f.ZoomAvant(); }, 155},
        {"+ du pavé numérique", pave(Qt::Key_Plus), 160},
        {"- du pavé numérique", pave(Qt::Key_Minus), 155},
        {"maximum", [&] { f.ZoomMaximum(); }, 200},
        {"rien au-delà de 200", [&] { f.ZoomAvant(); }, 200},
        {"minimum", [&] { f.ZoomMinimum(); }, 150},
        {"zoom arrière jusqu'à la butée",
         [&] {
             for (int i = 0; i < 40; ++i)
                 f.ZoomArriere();
         },
         TFormPrev::ZoomMinimal},
    };
    for (const Etape& e : etapes) {
        SCOPED_TRACE(e.Nom);
        e.Action();
        EXPECT_EQ(f.Zoom(), e.Attendu);
        // The form and its view each report a zoom, and the two must stay equal.
        EXPECT_EQ(f.Preview().Zoom(), e.Attendu);
    }
    // A click on the page zooms in, the right button out.
    QTest::mouseClick(&f.Preview().PageZoom(), Qt::LeftButton);
    EXPECT_EQ(f.Zoom(), TFormPrev::ZoomMinimal + 5);
    QTest::mouseClick(&f.Preview().PageZoom(), Qt::RightButton);
    EXPECT_EQ(f.Zoom(), TFormPrev::ZoomMinimal);
    // -1 fits the page width, and reads back the zoom that gives.
    Prev->SetZoom(-1);
    // The expected value is worked out from the view's real width and the sheet's full width,
    // margins included, so the test does not depend on the size the window got.
    EXPECT_EQ(Prev->Zoom(), ZoomLargeur(f.Preview().width(), TPrinterPrevu::Visible().TotalLargeurPage()));
    EXPECT_GT(Prev->Zoom(), TFormPrev::ZoomMinimal);
}

TEST_F(Previsualisation, LaPageAfficheeMontreLesTextesDeSonEntete)
{
    TFormPrev& f = Afficher({EtatA});
    // At 100 % one page unit is one screen pixel, so the band's height can be given directly in
    // pixels below.
    f.SetZoom(100);
    // Lets the new zoom be laid out and painted before the picture is taken.
    QApplication::processEvents();
    const QImage vue = f.Preview().PageZoom().grab().toImage();
    // The header band's words lie in the sheet's top 40 pixels under the
    // margin; the sheet's frame is left out.
    const int haut = TPrinterPrevu::Visible().TopWaste();
    // Counts dark pixels instead of comparing an image, so small differences in text rendering do
    // not matter; a blank header would stay under the threshold of 50.
    int sombres = 0;
    for (int y = haut; y < haut + 40; ++y)
        for (int x = 5; x < vue.width() - 10; ++x)
            if (qGray(vue.pixel(x, y)) < 128)
                ++sombres;
    EXPECT_GT(sombres, 50);
}

TEST_F(Previsualisation, VignettesDesEtatsPagines)
{
    TFormPrev& f = Afficher({EtatA, EtatB, EtatA, EtatB, EtatA});
    TGrilleEtiquettes& g = f.GrilleEtiquettes();
    EXPECT_TRUE(g.isVisible());
    ASSERT_EQ(g.NbEtats(), 5);
    // The index passed counts from 0 but the caption from 1: state 0 reads "1 - 3 page(s)".
    EXPECT_EQ(TGrilleEtiquettes::TexteCellule(0, f.Moteur(0).NbPagesReel()), QStringLiteral("1 - 3 page(s)"));
    EXPECT_EQ(TGrilleEtiquettes::TexteCellule(1, f.Moteur(1).NbPagesReel()), QStringLiteral("2 - 2 page(s)"));
    EXPECT_FALSE(f.Moteur(0).BitMapEtiquette().isNull());

    // The tab widens the panel a column at a time up to four, then folds it.
    struct Etape
    {
        int Largeur;
        int Colonnes;
        int Lignes;
    };
    ASSERT_EQ(f.LargeurPanelGaucheActuelle(), TFormPrev::LargeurPanelGauche);
    ASSERT_EQ(g.NbColonnes(), 1);
    // Each extra column adds 111 pixels: 170, 281, 392, 503. The next click folds the panel to
    // MinimumSplitter and the one after reopens it at 170. The rows are the five states divided by
    // the columns, rounded up: 5 / 2 gives 3, 5 / 3 and 5 / 4 give 2.
    const Etape etapes[] = {{281, 2, 3}, {392, 3, 2}, {503, 4, 2}, {TFormPrev::MinimumSplitter, 1, 5}, {170, 1, 5}};
    for (const Etape& e : etapes) {
        SCOPED_TRACE(e.Largeur);
        f.CliquerOngletVignettes();
        EXPECT_EQ(f.LargeurPanelGaucheActuelle(), e.Largeur);
        EXPECT_EQ(g.NbColonnes(), e.Colonnes);
        EXPECT_EQ(g.rowCount(), e.Lignes);
    }
    // A cell shows its state from page 1 and is selected.
    f.SetLargeurPanelGauche(392);
    // With three columns the cell at row 1, column 1 is index 1 × 3 + 1 = 4, the fifth and last
    // state. The cell after it holds no state: it returns -1 and clicking it leaves the position
    // alone.
    ASSERT_EQ(g.NbColonnes(), 3);
    f.CliquerVignette(1, 1);
    EXPECT_EQ(Position(), std::make_pair(4, 1));
    EXPECT_EQ(g.currentRow(), 1);
    EXPECT_EQ(g.currentColumn(), 1);
    EXPECT_EQ(g.EtatCellule(1, 2), -1);
    f.CliquerVignette(1, 2);
    EXPECT_EQ(Position(), std::make_pair(4, 1));
}

TEST_F(Previsualisation, BoutonImprimer)
{
    qeltest::JournalMoteur journal;
    qeltest::MessagesCaptures messages;
    Nouvelle({});
    try {
        // With no state loaded the button must throw instead of opening a dialog.
        F().CliquerImprimer();
        ADD_FAILURE() << "pas d'exception";
    } catch (const EMoteurImpression& e) {
        EXPECT_EQ(e.CodeErreur(), ceRienAImprimer);
    }

    TFormPrev& f = Afficher({EtatA, EtatB});
    // The document dialog's boxes are remembered in a folder of the test.
    QELRegistre::DefinirRepertoire(Chemin(QStringLiteral("registre")));
    // The folder is a process-wide setting, so it is reset however the test ends; otherwise later
    // tests would use a folder that is deleted with this one.
    const auto oublier = qScopeGuard([] { QELRegistre::DefinirRepertoire(QString()); });
    int clics = 0;
    int dialogues = 0;
    f.SurClickBoutonImprimer = [&](TFormPrev&, bool& Continuer) {
        ++clics;
        // The first click is refused by the handler and the second let through, which tests both
        // answers with one handler.
        Continuer = clics > 1;
        // The document dialog, if it shows, is cancelled.
        QTimer::singleShot(0, &f, [&] {
            // When the click goes on, this runs inside the dialog's own event loop and closes it,
            // without which CliquerImprimer would wait for a user. When it is refused, it runs at
            // processEvents below, finds no dialog and counts nothing.
            if (f.FormChoixEtats().isVisible()) {
                ++dialogues;
                f.FormChoixEtats().Annuler();
            }
        });
    };
    f.CliquerImprimer();
    EXPECT_EQ(clics, 1);
    QApplication::processEvents();
    EXPECT_EQ(dialogues, 0);
    f.CliquerImprimer();
    EXPECT_EQ(clics, 2);
    EXPECT_EQ(dialogues, 1);
    EXPECT_TRUE(messages.Messages.isEmpty());

    // An automatic choice with no state selected.
    Prev->SetChoixDesEtats(false);
    // The two settings are tied: turning off the choice of states puts cuiImprimer in the
    // automatic choices, and turning it back on, further down, empties them.
    EXPECT_EQ(Prev->ChoixAutoImpression(), TChoixUtilImpressions{cuiImprimer});
    EXPECT_FALSE(Prev->ChoixDesEtats());
    f.ListeImpressionVEQ().SetImprimerEtat(0, false);
    f.ListeImpressionVEQ().SetImprimerEtat(1, false);
    f.CliquerImprimer();
    EXPECT_EQ(messages.Messages, QStringList{QStringLiteral("Aucun document n'a été sélectionné !")});
    // Still 2: the message about the empty selection comes without the click handler being called.
    EXPECT_EQ(clics, 2);
    Prev->SetChoixDesEtats(true);
    EXPECT_TRUE(Prev->ChoixAutoImpression().EstVide());
    Prev->SetPaginerPremierEtat(true);
    EXPECT_FALSE(Prev->PaginerPremierEtat());
}

TEST_F(Previsualisation, ExecuterMontreLaFenetreModale)
{
    Nouvelle({EtatA, EtatB});
    Prev->SetPagination(true);
    bool vue = false;
    // Queued before Executer, which blocks in the modal window's event loop; the timer fires in
    // that loop and closes the window so that the call can return. Visibility and position are
    // noted first, since the window is hidden once closed.
    QTimer::singleShot(0, [&] {
        vue = F().isVisible() && F().isModal() && F().NumeroEtat() == 0 && F().PageCourante() == 1;
        F().close();
    });
    EXPECT_TRUE(Prev->Executer(true));
    EXPECT_TRUE(vue);
    EXPECT_TRUE(F().PaginationEffectuee());
    // Without pagination the thumbnails stay hidden.
    Nouvelle({EtatA});
    QTimer::singleShot(0, [&] {
        vue = F().GrilleEtiquettes().isVisible();
        F().close();
    });
    EXPECT_TRUE(Prev->Executer(true));
    // vue was true after the first run, so false here also proves that the second timer ran.
    EXPECT_FALSE(vue);
}

TEST_F(Previsualisation, VeqtoolPreview)
{
    const QString captures = Chemin(QStringLiteral("captures"));
    const qeltest::Sortie s =
        qeltest::Lancer(qeltest::Veqtool(),
                        {QStringLiteral("preview"), QStringLiteral("--alias"), QStringLiteral("ETATS=") + FichierBase(),
                         QStringLiteral("--paginate"), QStringLiteral("--first-paged"), QStringLiteral("1"),
                         QStringLiteral("--shot"), captures, EtatA, EtatB, EtatA});
    ASSERT_EQ(s.Code, 0) << s.Texte.constData();
    // Keeps the lines about states and ignores whatever else the tool prints.
    const QStringList lignes =
        QString::fromUtf8(s.Texte).split(u'\n', Qt::SkipEmptyParts).filter(QStringLiteral("etat="));
    // --first-paged counts from 0, so 1 leaves out the first state: its real page count is still
    // 3, but its number and counted pages are 0. The second then starts at 1 with 2 pages, and the
    // third at 1 + 2 = 3.
    EXPECT_EQ(lignes,
              (QStringList{
                  QStringLiteral("etat=1 NbPagesReel=3 NumeroPage=0 NbPages=0 libelle=etat_a.veq"),
                  QStringLiteral("etat=2 NbPagesReel=2 NumeroPage=1 NbPages=2 libelle=etat_b.veq"),
                  QStringLiteral("etat=3 NbPagesReel=3 NumeroPage=3 NbPages=3 libelle=etat_a.veq"),
              }));
    for (const char* nom : {"fenetre.png", "page.png", "vignettes.png"}) {
        SCOPED_TRACE(nom);
        const QImage image(QDir(captures).filePath(QString::fromLatin1(nom)));
        EXPECT_FALSE(image.isNull());
    }
    EXPECT_GE(QImage(QDir(captures).filePath(QStringLiteral("fenetre.png"))).width(), 670);
}

// The window after pagination, light and dark, for the screenshots.
TEST_F(Previsualisation, LegendesEntieresOuIconesSeules)
{
    TFormPrev& f = Afficher({EtatA});
    // Direct children only, so that buttons nested inside another widget of the panel are not held
    // to the caption rule.
    const QList<QToolButton*> boutons =
        f.findChild<QWidget*>(QStringLiteral("PanelOutils"))->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly);
    // A lower bound, so that the loop below cannot pass by having no button to look at.
    ASSERT_GE(boutons.size(), 11);
    struct Cas
    {
        int Largeur;
        bool Legendes;
    };
    // 1600 comes first and again last: the captions must come back after a narrow window has
    // removed them, not just be there at the start.
    for (const Cas c : {Cas{1600, true}, Cas{670, false}, Cas{800, false}, Cas{1600, true}}) {
        SCOPED_TRACE(c.Largeur);
        f.resize(c.Largeur, 700);
        // The buttons change style and width when the resize is handled, so events are processed
        // before they are read.
        QApplication::processEvents();
        for (QToolButton* b : boutons) {
            if (!b->isVisible())
                continue;
            SCOPED_TRACE(b->objectName().toStdString());
            EXPECT_EQ(b->toolButtonStyle() == Qt::ToolButtonTextUnderIcon, c.Legendes);
            // A caption must have the room its size hint asks for; a button reduced to its icon
            // must carry a tooltip, the text that still tells what it does.
            if (c.Legendes)
                EXPECT_GE(b->width(), b->sizeHint().width()) << "caption cut";
            else
                EXPECT_FALSE(b->toolTip().isEmpty());
        }
    }
}

TEST_F(Previsualisation, Captures)
{
    // The pictures go to the folder named by the environment variable, or to the test's temporary
    // folder when it is not set.
    const QString dossier = qEnvironmentVariable("QEL_CAPTURES", Dossier.path());
    for (const bool sombre : {false, true}) {
        // The theme is applied before Nouvelle, so the window is built under the theme it is
        // captured in.
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, sombre, false);
        Nouvelle({EtatA, EtatB, EtatA, EtatB});
        Prev->SetNomEtats({QStringLiteral("Journal de paie"), QStringLiteral("Charges sociales"),
                           QStringLiteral("Journal de paie (suite)"), QStringLiteral("Etat des congés")});
        Prev->SetNomEtatParDefaut(QStringLiteral("Charges sociales"));
        ASSERT_TRUE(Prev->ChargerLesEtats());
        ASSERT_EQ(Prev->Paginer(false), riDocImprimes);
        F().resize(1100, 800);
        Prev->Afficher();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&F()));
        F().SetLargeurPanelGauche(281);
        F().ChoisirEtat(2);
        F().AllerPage(2);
        // Fitting the width comes after the panel is set to 281 pixels, because the panel's width
        // decides how much is left for the page.
        Prev->SetZoom(-1);
        QApplication::processEvents();
        EXPECT_TRUE(F().grab().toImage().save(dossier
                                              + (sombre ? QStringLiteral("/previsualisation-etats-sombre.png")
                                                        : QStringLiteral("/previsualisation-etats.png"))));
    }
    // The theme object is shared by the whole process, so the light theme is put back for the
    // tests that follow.
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
}

} // namespace
