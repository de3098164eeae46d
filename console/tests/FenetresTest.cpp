// The console's small windows and the grid helpers: progress rounding, the
// grids' table, the state pop-up, the memo window, the about box with its
// settings, and the report engine's forms before they are registered.

#include "console/fenetres/FormAProposZovivivazud.h"
#include "console/fenetres/FormMemoZovivivazud.h"
#include "console/fenetres/FormesEditionCabinet.h"
#include "console/fenetres/GrilleProgression.h"
#include "console/fenetres/ModeleGrilleCabinet.h"
#include "console/fenetres/PopupEtatServiceCalcul.h"
#include "console/tests/FenetresConsoleMariaDb.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QUrl>

#include <cfenv>
#include <cmath>

namespace {

// Checks the small windows and grid code without a database: plain functions and the table model
// are called directly, while windows are driven through their accessors and simulated keys.
// Several of these pieces keep process-wide state, namely the registered edition forms, the
// current pop-up, the settings folder, the payroll server singleton and the desktop's address
// handler. Each test or fixture that changes one of them puts it back at its end, and a new test
// here has to do the same. Objects that free themselves are watched through QPointer, which turns
// null on deletion.
TEST(PourcentageArrondi, HalvesGoToTheEvenNeighbour)
{
    const struct
    {
        // Exact halves: 1/8 is 12.5 and gives 12, 3/8 is 37.5 and gives 38. Small shares follow
        // the same rule: 1/200 is 0.5 and gives 0, 3/200 is 1.5 and gives 2.
        qint64 N, Total;
        int Attendu;
    } cas[] = {{1, 8, 12}, {3, 8, 38},  {5, 8, 62},  {7, 8, 88},  {1, 3, 33},  {2, 3, 67},
               {0, 5, 0},  {5, 5, 100}, {1, 200, 0}, {3, 200, 2}, {1, 400, 0}, {7, 7000, 0}};
    for (const auto& c : cas)
        EXPECT_EQ(grilles::PourcentageArrondi(c.N, c.Total), c.Attendu) << c.N << "/" << c.Total;
    // Against the floating-point rounding to nearest even, over a range.
    ASSERT_EQ(std::fegetround(), FE_TONEAREST);
    // nearbyint follows the current rounding mode, hence the check just above. Totals start at 1
    // because the reference value divides by the total.
    for (qint64 total = 1; total <= 64; ++total)
        for (qint64 n = 0; n <= total; ++n)
            ASSERT_EQ(grilles::PourcentageArrondi(n, total), static_cast<int>(std::nearbyint(n * 100.0 / total)))
                << n << "/" << total;
}

// A grid of the firm view: an empty column, a period, a name, a count and
// a progress of the count over a total.
class ModeleGrilleCabinet : public ::testing::Test
{
protected:
    using C = TColonneGrille;
    // Fills the slots that the column descriptions of Modele refer to: text 0 is the period, text
    // 1 the name, number 0 the count and number 1 the total.
    static TLigneGrille L(const char* Periode, const char* Nom, qint64 N, qint64 Total)
    {
        TLigneGrille l;
        l.Textes[0] = QLatin1String(Periode);
        l.Textes[1] = QString::fromUtf8(Nom);
        l.Nombres[0] = N;
        l.Nombres[1] = Total;
        return l;
    }
    // Reads a column's displayed text in the current row order, so the same helper checks cell
    // contents and the result of a sort. The parameter C hides the alias C inside this method.
    QStringList Colonne(int C) const
    {
        QStringList r;
        for (int l = 0; l < Modele.rowCount(); ++l)
            r << Modele.index(l, C).data().toString();
        return r;
    }
    // Each description is a kind followed by the slots it reads. The count column and the progress
    // column share number 0, and the progress also takes number 1 as its total.
    TModeleGrilleCabinet Modele{
        {{C::cgVide}, {C::cgPeriode, 0}, {C::cgTexte, 1}, {C::cgNombre, 0}, {C::cgProgression, 0, 1}},
        {QString(), QStringLiteral("Période"), QStringLiteral("Nom"), QStringLiteral("N"), QStringLiteral("P")}};
};

TEST_F(ModeleGrilleCabinet, CellsAreWorkedOutFromTheRowAndAnEmptyRowShowsNothing)
{
    // The second row has a total of 0, which would be a division by zero if its percentage were
    // worked out.
    std::vector<TLigneGrille> lignes{L("202403", "Alpha", 3, 8), L("202312", "Beta", 3, 0)};
    Modele.Remplir(std::move(lignes));
    ASSERT_EQ(Modele.rowCount(), 2);
    EXPECT_EQ(Modele.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Période"));
    EXPECT_EQ(Colonne(0), QStringList({"", ""}));
    EXPECT_EQ(Colonne(1), QStringList({"03/2024", "12/2023"}));
    EXPECT_EQ(Colonne(3), QStringList({"3", "3"}));
    EXPECT_EQ(Colonne(4), QStringList({"3/8", ""})) << "no total: an empty cell";
    // The cell's text keeps the raw pair 3/8 while this role carries the rounded percentage, 37.5
    // going to 38.
    EXPECT_EQ(Modele.index(0, 4).data(grilles::RoleProgression).toInt(), 38);
    // Without a total, or in a column of another kind, the role returns an invalid variant rather
    // than 0, so a reader can tell "no progress" from "0 %".
    EXPECT_FALSE(Modele.index(1, 4).data(grilles::RoleProgression).isValid());
    EXPECT_FALSE(Modele.index(0, 3).data(grilles::RoleProgression).isValid());
    EXPECT_FALSE(Modele.flags(Modele.index(0, 2)).testFlag(Qt::ItemIsEditable));
    // The blank row shows nothing even in the count column, where an ordinary row would show a
    // number.
    Modele.AjouterLigneVide();
    ASSERT_EQ(Modele.rowCount(), 3);
    for (int c = 0; c < Modele.columnCount(); ++c)
        EXPECT_TRUE(Modele.index(2, c).data().toString().isEmpty()) << c;
}

TEST_F(ModeleGrilleCabinet, SortingIsStableByKindAndTheCurrentRowFollowsItsRow)
{
    // The names differ only by case for two rows, and Gamma has no total, so ties and the empty
    // progress cell are both covered.
    std::vector<TLigneGrille> lignes{L("202403", "beta", 10, 10), L("202402", "Alpha", 1, 3),
                                     L("202403", "Gamma", 1, 0), L("202402", "alpha", 2, 3)};
    Modele.Remplir(std::move(lignes));
    // A persistent index follows its row only if the model updates it while sorting; otherwise it
    // would keep pointing at position 2.
    QPersistentModelIndex courant = Modele.index(2, 2); // Gamma
    // The cases run one after the other on the same model, so each expected order depends on the
    // one before. Sorting counts downwards gives 10, 2, 1, 1, and the last two stay as Alpha then
    // Gamma because the previous sort left them so. The last case sorts the empty column, where
    // all rows tie and nothing moves.
    const struct
    {
        int Colonne;
        Qt::SortOrder Ordre;
        const char* Noms;
    } cas[] = {
        // Ties keep the order the rows had before.
        {1, Qt::AscendingOrder, "Alpha alpha beta Gamma"},
        {2, Qt::DescendingOrder, "Gamma beta Alpha alpha"},
        {2, Qt::AscendingOrder, "Alpha alpha beta Gamma"},
        // 10 after 2 as numbers, not as texts.
        {3, Qt::DescendingOrder, "beta alpha Alpha Gamma"},
        // Progress by percentage, an empty cell first: 0 % < 33 % < 67 % < 100 %.
        {4, Qt::AscendingOrder, "Gamma Alpha alpha beta"},
        {0, Qt::DescendingOrder, "Gamma Alpha alpha beta"},
    };
    for (const auto& c : cas) {
        Modele.sort(c.Colonne, c.Ordre);
        EXPECT_EQ(Colonne(2).join(u' '), QLatin1String(c.Noms)) << c.Colonne;
        EXPECT_EQ(courant.data().toString(), QStringLiteral("Gamma"));
        EXPECT_EQ(Colonne(2).indexOf(QStringLiteral("Gamma")), courant.row());
    }
    // A refill forgets the sort.
    Modele.Remplir({L("202401", "Zeta", 0, 0), L("202401", "Eta", 0, 0)});
    EXPECT_EQ(Colonne(2), QStringList({"Zeta", "Eta"}));
}

TEST(FormesEditionCabinet, UnavailableUntilRegistered)
{
    // Formes() can be called before any registration: it then answers through an object that
    // reports both forms as unavailable.
    EXPECT_FALSE(TFormesEditionCabinet::Formes().PlanClassementDisponible());
    EXPECT_FALSE(TFormesEditionCabinet::Formes().PersonnalisationDocumentsDisponible());
    struct TFormes : IFormesEditionCabinet
    {
        bool PlanClassementDisponible() const override { return true; }
        bool PersonnalisationDocumentsDisponible() const override { return false; }
        void AfficherPlanClassement() override { ++Plans; }
        void AfficherPersonnalisationDocumentsCabinet() override { }
        int Plans = 0;
    } formes;
    // The registry works on this local object itself, as the counter shows, so it must be
    // unregistered before the object goes out of scope.
    TFormesEditionCabinet::Enregistrer(&formes);
    TFormesEditionCabinet::Formes().AfficherPlanClassement();
    EXPECT_EQ(formes.Plans, 1);
    // Registering a null pointer brings back the default answers instead of leaving Formes()
    // without an object.
    TFormesEditionCabinet::Enregistrer(nullptr);
    EXPECT_FALSE(TFormesEditionCabinet::Formes().PlanClassementDisponible());
}

TEST(PopupEtatServiceCalcul, OneAtATimeSizedToItsTextAndClosedByItsTimer)
{
    QWidget parent;
    parent.setGeometry(100, 100, 900, 600);
    parent.show();
    TFormPopupEtatServiceCalcul::Afficher(&parent, QStringLiteral("ok"), 10);
    // QPointer distinguishes a pop-up that was freed from one that is merely hidden.
    QPointer<TFormPopupEtatServiceCalcul> premier = TFormPopupEtatServiceCalcul::Courant();
    ASSERT_TRUE(premier);
    EXPECT_EQ(premier->width(), 100) << "a short text still gets the smallest width";
    // Three hundred wide letters cannot fit on one line within the 500 pixels expected below, so
    // the text has to wrap and the height has to grow.
    const QString longue(300, u'W');
    TFormPopupEtatServiceCalcul::Afficher(&parent, longue + QStringLiteral("\nsuite"), 1);
    // No event is processed by the test between the two calls, so the old pop-up must already be
    // deleted when Afficher returns.
    EXPECT_TRUE(premier.isNull()) << "the new pop-up replaces the old one";
    QPointer<TFormPopupEtatServiceCalcul> second = TFormPopupEtatServiceCalcul::Courant();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->width(), 500);
    EXPECT_GT(second->height(), 5 * second->fontMetrics().height());
    // The last argument of Afficher is a delay in seconds, 1 here. The ten-second limit makes a
    // timer that never fires fail the test instead of hanging it.
    QDeadlineTimer limite(10000);
    while (second && !limite.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(second.isNull()) << "closed and freed after its second";
    // A minimised parent gets none.
    parent.showMinimized();
    TFormPopupEtatServiceCalcul::Afficher(&parent, QStringLiteral("x"), 10);
    EXPECT_EQ(TFormPopupEtatServiceCalcul::Courant(), nullptr);
}

TEST(FormMemoZovivivazud, ReadOnlyTextSelectAllAndEscapeCloses)
{
    QWidget proprietaire;
    TFormMemoZovivivazudList liste;
    QPointer<TFormMemoZovivivazud> memo = liste.CreerAfficher(
        QStringLiteral("DOS001"), &proprietaire, QStringLiteral("DOS001 - Nom"), QStringLiteral("abc\ndef"));
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->size(), QSize(752, 427));
    EXPECT_TRUE(memo->isVisible());
    // The list finds an open memo by file code whatever the case of the letters.
    EXPECT_TRUE(liste.Afficher(QStringLiteral("dos001")));
    memo->RichEditContenu()->setFocus();
    QTest::keyClick(memo->RichEditContenu(), Qt::Key_A, Qt::ControlModifier);
    // Qt returns U+2029 in place of a line feed between the paragraphs of a selection.
    EXPECT_EQ(memo->RichEditContenu()->textCursor().selectedText(), QStringLiteral("abc\u2029def"));
    QTest::keyClick(memo.data(), Qt::Key_Escape);
    // The memo frees itself through a deferred delete, which has to be delivered by hand because
    // no event loop is running here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(memo.isNull());
    EXPECT_FALSE(liste.Afficher(QStringLiteral("DOS001")));
}

// Gives each about-box test empty settings, a fresh server singleton with a test facade, and a
// recorder in place of the browser.
class FormAPropos : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Registre.isValid());
        QELRegistre::DefinirRepertoire(Registre.path());
        auto facade = std::make_unique<qeltest::TOrsaClientCabinetFactice>();
        // The server takes ownership of the facade just below; this pointer only lets the tests
        // set its answers, and must not be used once the server is released.
        Facade = facade.get();
        TServeurQELPaie::Liberer();
        ObtenirServeurQELPaie().SetDllOrsa(std::move(facade));
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &Capteur, "Ouvrir");
    }
    // The handler is removed while Capteur still exists, since the fixture's members are destroyed
    // only after this method.
    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        TServeurQELPaie::Liberer();
        QELRegistre::DefinirRepertoire(QString());
    }
    void Regler(const char* Nom, const QString& Valeur)
    {
        QELRegistre::Ecrire(HKEY_CURRENT_USER, TReglagesEditeur::Cle, QLatin1String(Nom), Valeur);
    }
    // Splitting the whole text lets the tests compare exact lists, so an extra, missing or
    // misplaced line fails.
    static QStringList Lignes(TFormAProposZovivivazud& F) { return F.RichEditRensClient()->toPlainText().split(u'\n'); }

    QTemporaryDir Registre;
    qeltest::TOrsaClientCabinetFactice* Facade = nullptr;
    qeltest::TUrls Capteur;
};

TEST_F(FormAPropos, VersionLinesOnlyForWhatExistsAndAQuotedServicePathStillRead)
{
    Facade->VTovela = QStringLiteral("5.2.0");
    Facade->VParam = QStringLiteral("2024.1");
    // The test's own executable stands for an installed program, and its version text is computed
    // rather than written out, so the expected lines hold for any build.
    const QString programme = QCoreApplication::applicationFilePath();
    const QString version = TFormAProposZovivivazud::TexteVersion(programme);
    ASSERT_TRUE(version.contains(QStringLiteral(" du "))) << version.toStdString();
    {
        TFormAProposZovivivazud apropos;
        apropos.show();
        EXPECT_EQ(apropos.windowTitle(), QStringLiteral("A propos de"));
        EXPECT_FALSE(apropos.PageControl()->isTabVisible(1));
        EXPECT_EQ(apropos.PageControl()->tabText(0), QStringLiteral("Information"));
        EXPECT_EQ(Lignes(apropos),
                  QStringList({"QELPaie version  " + version, "Tovela version 5.2.0", "Paramétrage version 2024.1"}));
    }
    // The setting is written before the second window is built. Two service lines then appear: one
    // read from the program at this path, the other given by the facade.
    Regler("CheminServiceCalcul", u'"' + programme + u'"');
    Facade->VService = QStringLiteral("3.1");
    TFormAProposZovivivazud apropos;
    apropos.show();
    EXPECT_EQ(Lignes(apropos),
              QStringList({"QELPaie version  " + version, "Service version " + version, "Tovela version 5.2.0",
                           "Service QELPaie version 3.1", "Paramétrage version 2024.1"}));
    // A path to nothing gives no line and no error.
    EXPECT_EQ(TFormAProposZovivivazud::TexteVersion(QStringLiteral("\"/nulle/part/QelPaieService\"")), QString());
}

TEST_F(FormAPropos, ContactsComeFromTheSettingsAndOnlyThoseSetAreShownOrOpened)
{
    {
        TFormAProposZovivivazud apropos;
        // The window is not shown here, so isVisible() would be false for each label; isHidden()
        // tells whether a label itself was hidden.
        for (QLabel* l : {apropos.LabelTeleassistance(), apropos.LabelSiteWeb(), apropos.LabelEmail()})
            EXPECT_TRUE(l->isHidden()) << l->objectName().toStdString();
        // Clicking a label without a setting behind it must not open an empty address.
        apropos.LabelLienClick(apropos.LabelTeleassistance());
        apropos.LabelLienClick(apropos.LabelSiteWeb());
        EXPECT_TRUE(Capteur.Ouvertes.isEmpty());
    }
    Regler("PageTeleassistance", QStringLiteral("https://assistance.exemple.fr/session"));
    Regler("SiteWeb", QStringLiteral("https://www.exemple.fr/<b>"));
    Regler("Email", QStringLiteral("contact@exemple.fr"));
    TFormAProposZovivivazud apropos;
    EXPECT_FALSE(apropos.LabelSiteWeb()->isHidden());
    EXPECT_TRUE(apropos.LabelSiteWeb()->text().contains(QStringLiteral("&lt;b&gt;"))) << "shown, never read as markup";
    apropos.LabelLienClick(apropos.LabelTeleassistance());
    apropos.LabelLienClick(apropos.LabelEmail());
    apropos.LabelLienClick(apropos.LabelSiteWeb());
    // The list holds two addresses in the order of the clicks; the e-mail click made between them
    // adds nothing to it.
    EXPECT_EQ(Capteur.Ouvertes,
              QList<QUrl>({QUrl(QStringLiteral("https://assistance.exemple.fr/session")),
                           QUrl::fromUserInput(QStringLiteral("https://www.exemple.fr/<b>"))}));
    // An address made only of spaces is ignored, so the count stays at 2.
    OuvrirAdresseWeb(QStringLiteral("  "));
    EXPECT_EQ(Capteur.Ouvertes.size(), 2);
}

} // namespace
