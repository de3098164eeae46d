// The navigation from a control result to its field in the declaration
// window, on a declaration of the stand-in's builder through the bridge data
// service: for a rubric and a target read with the mariadb client, the node
// selected, the rows made current, the tab shown, the field focused (a
// grid's column) and its caption red; the results that navigate nowhere;
// the red mark gone once the node is left; a double click on a result;
// the results of the employee nodes as the cache's lists change.
#include "dsn/screens/fenetre/PanelResultatsCtrl.h"
#include "dsn/screens/tests/ContratEssai.h"
#include "dsn/model/widgets/AdaptateurListeEntites.h"
#include "testsupport/CapturesFenetres.h"
#include "ui/stringgrids/QELLiveGrid.h"
#include "ui/theme/Couleur.h"
#include "ui/theme/DataModuleTheme.h"
#include "ui/theme/QELUtilsTheme.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTreeWidget>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The contrast ratio of two colours (WCAG).
double Contraste(const QColor& A, const QColor& B)
{
    // Relative luminance: each channel is made linear, then weighted by how bright the eye finds
    // it. The weights add up to 1, so black gives 0 and white gives 1.
    const auto luminance = [](const QColor& C) {
        // Dark channel values, up to 0.03928, lie on the straight part of the sRGB curve and are
        // only divided; the others go through the power of 2.4.
        const auto canal = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * canal(C.redF()) + 0.7152 * canal(C.greenF()) + 0.0722 * canal(C.blueF());
    };
    const double a = luminance(A);
    const double b = luminance(B);
    // The lighter colour always goes on top, so the order of the arguments does not matter. The
    // ratio runs from 1 for equal luminances to 21 for black on white: (1 + 0.05) / (0 + 0.05).
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// What a rectangle of an image shows: its most frequent colour (the
// background) and, among the other pixels, the one that stands out most
// from it, with the saturated hues drawn there.
struct TZoneImage
{
    // Left invalid when the zone holds no pixel of the image.
    QColor Fond;
    // Equal to Fond when the zone has a single colour, so that its contrast with the background is
    // then 1 and fails a legibility threshold.
    QColor Texte;
    // Counts distinct orange colours, not pixels: a large area of one orange adds 1. The callers
    // only ask whether it is zero.
    int Oranges = 0;
    int Bleus = 0;
};
// Counts the pixels of each colour first, since the background has to be known before any other
// colour can be compared with it; the second pass then goes over the distinct colours only.
TZoneImage LireZone(const QImage& Image, const QRect& Zone)
{
    QHash<QRgb, int> nombres;
    // Clipped to the image, since QImage::pixel needs coordinates inside it. A zone wholly outside
    // gives an empty rectangle, so the loops do not run.
    const QRect r = Zone.intersected(Image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++nombres[Image.pixel(x, y)];
    TZoneImage z;
    int plus = 0;
    // With two colours equally frequent, the first one met in the hash wins, and that order is not
    // fixed; the zones read should have one clearly dominant background.
    for (auto it = nombres.cbegin(); it != nombres.cend(); ++it)
        if (it.value() > plus) {
            plus = it.value();
            z.Fond = QColor::fromRgb(it.key());
        }
    // Starting from the background means a starting contrast of 1, which any colour of another
    // luminance beats.
    z.Texte = z.Fond;
    for (auto it = nombres.cbegin(); it != nombres.cend(); ++it) {
        const QColor c = QColor::fromRgb(it.key());
        // Antialiased edges give many shades between text and background; keeping the extreme one
        // measures the full ink of the letters.
        if (Contraste(c, z.Fond) > Contraste(z.Texte, z.Fond))
            z.Texte = c;
        // On a scale of 255, pale, grey and dark colours are left out: their hue is missing (-1
        // for a grey) or too unstable to be called orange or blue.
        if (c.hsvSaturation() < 100 || c.value() < 100)
            continue;
        // Hues are in degrees. A hue of 30 counts as orange and one of 210 as blue; one of 120
        // counts as neither.
        if (c.hsvHue() >= 15 && c.hsvHue() <= 45)
            ++z.Oranges;
        else if (c.hsvHue() >= 190 && c.hsvHue() <= 250)
            ++z.Bleus;
    }
    return z;
}

// Any contract node kind.
constexpr int NoeudContrat = -2;
// The node stays the one selected before.
constexpr int NoeudInchange = -3;

// Prepares the lists and rows the navigation cases need, and gives the tests their lookups by
// object name. The visible lookup, Widget, doubles as a check that the widget is shown; Liste
// finds an adapter whatever is on screen.
class MariaDbNavigationResultat : public qeltest::ContratEssai
{
protected:
    void SetUp() override
    {
        // Must come first: DsnId, used in the queries below, belongs to the declaration the base
        // fixture sets up.
        ContratEssai::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so the failure has to be
        // tested here or the queries below would run on a declaration that was not built.
        if (HasFatalFailure())
            return;
        // The payment frame's and the employee frame's lists.
        DefinirListe(QStringLiteral("S21.G00.52.001"), QStringLiteral("DSN_EssaiPrime"), {"026", "027"});
        DefinirListe(QStringLiteral("S21.G00.54.001"), QStringLiteral("DSN_EssaiRevenu"), {"03", "10"});
        DefinirListe(QStringLiteral("S21.G00.51.011"), QStringLiteral("DSN_EssaiTypeRem"), {"001", "002", "003"});
        DefinirListe(QStringLiteral("S21.G00.53.001"), QStringLiteral("DSN_EssaiTypeAct"), {"01", "02"});
        DefinirListe(QStringLiteral("S21.G00.53.003"), QStringLiteral("DSN_EssaiUnite"), {"10", "21"});
        DefinirListe(QStringLiteral("S21.G00.78.001"), QStringLiteral("DSN_EssaiBase"), {"02", "03"});
        DefinirListe(QStringLiteral("S21.G00.79.001"), QStringLiteral("DSN_EssaiCplt"), {"01", "03"});
        DefinirListe(QStringLiteral("S21.G00.81.001"), QStringLiteral("DSN_EssaiCotPro"), {"045", "076"});
        DefinirListe(QStringLiteral("S21.G00.56.002"), QStringLiteral("DSN_EssaiRegPas"), {"01", "02"});
        DefinirListe(QStringLiteral("S21.G00.50.007"), QStringLiteral("DSN_EssaiTypeTauxPas"), {"01", "13"});
        DefinirListePhases(QStringLiteral("S21.G00.30.005"), {"01", "02"});
        DefinirListePhases(QStringLiteral("S21.G00.30.013"), {"01", "02"});
        DefinirListePhases(QStringLiteral("S21.G00.30.022"), {"01", "02", "03"});
        DefinirListePhases(QStringLiteral("S21.G00.30.023"), {"01", "02"});
        DefinirListePhases(QStringLiteral("S21.G00.30.011"), {"BE", "FR", "RE"});
        DefinirListePhases(QStringLiteral("S21.G00.30.015"), {"BE", "FR", "RE"});
        DefinirListePhases(QStringLiteral("S21.G00.82.002"), {"001", "002"});
        DefinirListePhases(QStringLiteral("S21.G00.12.001"), {"01", "02"});
        // A tax-withholding correction on the first payment, so that its
        // tab has a row to go to.
        VerId = Valeur(QStringLiteral("SELECT MIN(VER_ID) FROM VERSEMENT WHERE DSN_ID = %1").arg(DsnId));
        // Two rows rather than one, so that being on the right row means something: the navigation
        // test aims at the one with the largest RP_ID.
        Sql(QStringLiteral("INSERT INTO REGULARISATION_PAS (VER_ID, RP_DATE_MOIS, RP_TYPE_REG_PAS, RP_R_MTT) VALUES "
                           "(%1, '20240201', '01', 10), (%1, '20240101', '02', 20)")
                .arg(VerId));
    }

    // Opens the window and returns once it is exposed and active. Tests change the database before
    // calling it, so that the window loads the changed rows.
    TFormDetailDsn& OuvrirMontree()
    {
        TFormDetailDsn& f = Ouvrir();
        // A fixed size, since the test of the row on screen checks that the height is still 800
        // after the navigations.
        f.resize(1280, 800);
        // EXPECT and not ASSERT: the fatal form returns without a value and cannot be used in a
        // function that returns a reference.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&f));
        // QApplication::focusWidget is null while no window of the application is active, so every
        // focus check depends on this activation.
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        return f;
    }

    // Asked again on each call, so that the value is not kept across a change of theme.
    static QColor Rouge() { return VersQColor(QELUtilsTheme::ObtenirCouleurMontantNegatif()); }

    // The first visible widget of that name, case ignored. A widget that exists but sits on a
    // hidden tab or frame gives nullptr, so a non-null result also proves that it is shown.
    QWidget* Widget(const QString& Nom) const
    {
        for (QWidget* w : Fenetre->findChildren<QWidget*>())
            if (w->objectName().compare(Nom, Qt::CaseInsensitive) == 0 && w->isVisible())
                return w;
        return nullptr;
    }
    // The adapters are not widgets and have no visibility to test, so a list is found even when
    // its grid is hidden, as with an excluded contract.
    TAdaptateurListeEntites* Liste(const QString& Nom) const
    {
        for (auto* a : Fenetre->findChildren<TAdaptateurListeEntites*>())
            if (a->objectName().compare(Nom, Qt::CaseInsensitive) == 0)
                return a;
        return nullptr;
    }
    // The current tab sheet of the tab widget that holds the widget.
    static QString OngletDe(QWidget* W)
    {
        // QTabWidget keeps its pages in an inner QStackedWidget: a page is recognised by a parent
        // that is a stack and a grandparent that is a tab widget. Climbing from the widget finds
        // the innermost tab widget first.
        for (; W; W = W->parentWidget())
            if (auto* pile = qobject_cast<QStackedWidget*>(W->parentWidget()))
                if (auto* onglets = qobject_cast<QTabWidget*>(pile->parentWidget()))
                    return onglets->currentWidget()->objectName();
        // No tab widget above the widget.
        return QString();
    }

    // The smallest payment id of the declaration, kept as text because it goes straight into the
    // queries. Set by SetUp.
    QString VerId;
};

// Runs one table of cases against a single window. An empty string or a negative number in a case
// means that the matching check is replaced by its opposite or left out, as told at each field.
TEST_F(MariaDbNavigationResultat, AResultLeadsToItsNodeRowsTabFieldAndRedCaption)
{
    const QString dsn = QString::number(DsnId);
    // Puts the declaration's id in place of %1 and leaves the query to be run later.
    const auto sql = [&](const char* Requete) { return QString::fromUtf8(Requete).arg(dsn); };
    // The base must have a contribution, since the contribution case looks for one under this same
    // base.
    const QString ba =
        sql("SELECT MIN(b.BA_ID) FROM BASE_ASSUJETTIE b JOIN VERSEMENT v ON v.VER_ID = b.VER_ID WHERE v.DSN_ID = %1 "
            "AND EXISTS (SELECT 1 FROM COTISATION_PROPORTIONNELLE c WHERE c.BA_ID = b.BA_ID)");
    // The base query is nested instead of its result, so both are evaluated at the same moment,
    // after the renumbering below.
    const QString cotisation =
        QStringLiteral("SELECT MAX(CP_ID) FROM COTISATION_PROPORTIONNELLE WHERE BA_ID = (%1)").arg(ba);
    // Cible, Entite and the ids of Positions are queries, not values. The loop runs them once all
    // the updates are done, so a base that was given another id is still found under its new one.
    struct TCas
    {
        const char* Nom;
        const char* Segment;
        QString Cible;
        // A node kind, or one of the two negative markers: NoeudContrat accepts three kinds,
        // NoeudInchange expects no move at all.
        int Genre;
        // The node's entity (empty: a node without one).
        QString Entite;
        // Lists positioned: name, the id of their current row.
        std::vector<std::pair<const char*, QString>> Positions;
        // Empty when the tab is not checked.
        const char* Onglet;
        // Empty when no field is expected to take the focus; the tree must then still have it.
        const char* Focus;
        // The grid's current column, or -1 when the field is not a grid or the column is not
        // checked.
        int Colonne;
        // Empty when no caption is checked, as for the grids.
        const char* Rouge;
    };
    // An id already known is wrapped in a SELECT so that it goes through the same evaluation as
    // the other targets.
    const QString contrat = QStringLiteral("SELECT %1").arg(Contrat);
    const QString salarie = sql("SELECT MIN(DS_ID) FROM DECLARATION_SALARIE WHERE DSN_ID = %1");
    const QString versement = QStringLiteral("SELECT %1").arg(VerId);
    const QString regPas = QStringLiteral("SELECT MAX(RP_ID) FROM REGULARISATION_PAS WHERE VER_ID = %1").arg(VerId);
    const QString ligneService = sql("SELECT MIN(l.LS_ID) FROM LIGNE_SERVICE l JOIN DECLARATION_CONTRAT c ON "
                                     "c.DECO_ID = l.DECO_ID WHERE c.DSN_ID = %1");
    const QString contact = sql("SELECT MAX(CD_ID) FROM CONTACT_DSN WHERE DSN_ID = %1");
    const QString ops = sql(
        "SELECT MIN(o.VO_ID) FROM VERSEMENT_OPS o JOIN DECLARATION_CAISSE d ON d.DC_ID = o.DC_ID WHERE d.DSN_ID = %1");
    const QString modif = sql("SELECT MIN(DMS_ID) FROM DECLARATION_MODIF_SALARIE WHERE DSN_ID = %1");
    // The last contract, whose id no base has (the base of that id gets
    // another).
    const QString contratSansBase = sql("SELECT MAX(DECO_ID) FROM DECLARATION_CONTRAT WHERE DSN_ID = %1");
    // A contract and a base may share the same number, and the case on segment S21.G00.78.001
    // expects the contract. The base of that number moves up by a million with its contributions
    // and complements, 12 becoming 1000012, so that its rows stay attached. Keeping the id in @b
    // gives the three updates the same value; if no base has it, they change nothing.
    Sql(QStringLiteral("SET @b = (%1); UPDATE COTISATION_PROPORTIONNELLE SET BA_ID = BA_ID + 1000000 WHERE BA_ID = "
                       "@b; UPDATE CPLT_BASE_ASSUJETTIE SET BA_ID = BA_ID + 1000000 WHERE BA_ID = @b; UPDATE "
                       "BASE_ASSUJETTIE SET BA_ID = BA_ID + 1000000 WHERE BA_ID = @b")
            .arg(contratSansBase));
    // How a case reads: for the contribution's code, the node is a payment, both the parent base
    // and the contribution must be current in their lists, the bases tab is in front, and the
    // focus is in column 0 of the contributions grid. No caption is checked.
    const TCas cas[] = {
        {"nature du contrat",
         "S21.G00.40.007",
         contrat,
         NoeudContrat,
         contrat,
         {},
         "",
         "QELEditChoixListeNatureContrat",
         -1,
         "LabelNatureContrat"},
        {"complément PCS",
         "S21.G00.40.005",
         contrat,
         NoeudContrat,
         contrat,
         {},
         "",
         "QELEditChoixListeCpltPCS",
         -1,
         "LabelCpltPCS"},
        {"nom du salarié",
         "S21.G00.30.002",
         salarie,
         GenreNoeudDsn::Salarie,
         salarie,
         {},
         "",
         "EditNom",
         -1,
         "LabelNom"},
        {"date du versement",
         "S21.G00.50.001",
         versement,
         GenreNoeudDsn::Versement,
         versement,
         {},
         "",
         "EditDateVersement",
         -1,
         "LabelDateVersement"},
        {"montant de la base",
         "S21.G00.78.004",
         ba,
         GenreNoeudDsn::Versement,
         "",
         {{"AdapterBindSourceBaseAssujettie", ba}},
         "TabSheetBaseAssujettie",
         "QELLiveGridBaseAssujettie",
         5,
         ""},
        {"code de la cotisation",
         "S21.G00.81.001",
         cotisation,
         GenreNoeudDsn::Versement,
         "",
         {{"AdapterBindSourceBaseAssujettie", ba}, {"AdapterBindSourceCotPro", cotisation}},
         "TabSheetBaseAssujettie",
         "QELLiveGridCotPro",
         0,
         ""},
        {"régularisation PAS",
         "S21.G00.56.001",
         regPas,
         GenreNoeudDsn::Versement,
         versement,
         {{"AdapterBindSourceRegularisationPas", regPas}},
         "TabSheetRegularisationPas",
         "QELLiveGridRegularisationPas",
         0,
         ""},
        {"ligne de service",
         "S21.G93.40.003",
         ligneService,
         NoeudContrat,
         "",
         {{"AdapterBindSourceLigneService", ligneService}},
         "",
         "QELLiveGridLigneService",
         0,
         ""},
        {"base sur un contrat", "S21.G00.78.001", contratSansBase, NoeudContrat, contratSansBase, {}, "", "", -1, ""},
        {"contact",
         "S20.G00.07.002",
         contact,
         GenreNoeudDsn::Contacts,
         "",
         {{"AdapterBindSourceContact", contact}},
         "",
         "QELLiveGridContact",
         0,
         ""},
        {"versement OPS",
         "S21.G00.20.005",
         ops,
         GenreNoeudDsn::VersementsOps,
         "",
         {},
         "",
         "QELLiveGridVersementOPS",
         0,
         ""},
        {"changement du salarié",
         "S21.G00.31.008",
         modif,
         GenreNoeudDsn::Salarie,
         "",
         {{"AdapterBindSourceModif", modif}},
         "",
         "QELLiveGridModif",
         1,
         ""},
        {"honoraires", "S89.G00.33.001", QStringLiteral("SELECT 1"), GenreNoeudDsn::Honoraires, "", {}, "", "", -1, ""},
        // Nowhere.
        {"contrat d'organisme", "S21.G00.71.003", contrat, NoeudInchange, "", {}, "", "", -1, ""},
        {"bloc 13", "S21.G00.13.001", QStringLiteral("SELECT 1"), NoeudInchange, "", {}, "", "", -1, ""},
        {"salarié disparu",
         "S21.G00.30.002",
         QStringLiteral("SELECT 987654321"),
         NoeudInchange,
         "",
         {},
         "",
         "",
         -1,
         ""},
        {"édition du contrat hors du versement",
         "S21.G00.51.009",
         sql("SELECT MIN(r.REM_ID) FROM REMUNERATION r JOIN VERSEMENT v ON v.VER_ID = r.VER_ID WHERE v.DSN_ID = %1"),
         GenreNoeudDsn::Versement,
         "",
         {},
         "",
         "",
         -1,
         ""},
    };
    // Opened once, after the updates; the cases then follow one another in the same window.
    OuvrirMontree();
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        const QString cible = Valeur(c.Cible);
        // MIN or MAX over no row gives NULL, which toLongLong would turn into a target of 0. The
        // case would then test something else, so the whole test stops here.
        ASSERT_FALSE(cible.isEmpty() || cible == u"NULL") << "pas de cible";
        // From the company node each time.
        Fenetre->TreeViewDecl()->setCurrentItem(Noeud(GenreNoeudDsn::Entreprise));
        // The previous case may have left the focus in a field. Giving it back to the tree is what
        // makes the later check, that the tree kept it, mean something.
        Fenetre->TreeViewDecl()->setFocus();
        // Compared by address with the node found afterwards, for the cases that must not move.
        TNoeudDsn* avant = Fenetre->NoeudCourant();
        Fenetre->AllerAuResultat(QString::fromLatin1(c.Segment), cible.toLongLong());
        TNoeudDsn* n = Fenetre->NoeudCourant();
        ASSERT_NE(n, nullptr);
        if (c.Genre == NoeudInchange) {
            EXPECT_EQ(n, avant);
            // Focus and caption are not checked for a result that leads nowhere.
            continue;
        }
        // The kind of a contract's node depends on its state (included, excluded or declared
        // ended), and these cases only need it to be a contract.
        if (c.Genre == NoeudContrat) {
            EXPECT_TRUE(n->Genre() == GenreNoeudDsn::Contrat || n->Genre() == GenreNoeudDsn::ContratExclu
                        || n->Genre() == GenreNoeudDsn::ContratFinDeclaree)
                << n->Genre();
        } else {
            EXPECT_EQ(n->Genre(), c.Genre);
        }
        if (!c.Entite.isEmpty()) {
            EXPECT_EQ(QString::number(n->IdDonnee()), Valeur(c.Entite));
        }
        for (const auto& [nom, id] : c.Positions) {
            SCOPED_TRACE(nom);
            TAdaptateurListeEntites* a = Liste(QLatin1String(nom));
            ASSERT_NE(a, nullptr);
            // Null both when the list has no current row and when the row has no id, so the
            // assertion below covers the two.
            auto* courant = dynamic_cast<TEntiteId*>(a->Courant());
            ASSERT_NE(courant, nullptr);
            EXPECT_EQ(QString::number(courant->Id()), Valeur(id));
        }
        QWidget* focus = QApplication::focusWidget();
        // Tests the first character: the fields are never null in this table, only empty.
        if (*c.Focus) {
            ASSERT_NE(focus, nullptr);
            // A picker's focus may sit in its inner edit.
            QWidget* attendu = Widget(QLatin1String(c.Focus));
            ASSERT_NE(attendu, nullptr);
            EXPECT_TRUE(focus == attendu || attendu->isAncestorOf(focus)) << focus->objectName().toStdString();
            if (*c.Onglet) {
                EXPECT_EQ(OngletDe(attendu), QLatin1String(c.Onglet));
            }
            if (c.Colonne >= 0) {
                // The cast is not checked at run time: a case may give a column only when its
                // Focus names a grid.
                EXPECT_EQ(static_cast<TQELCustomStringGrid*>(attendu)->Col(), c.Colonne);
            }
        } else {
            EXPECT_EQ(focus, Fenetre->TreeViewDecl());
        }
        if (*c.Rouge) {
            // Widget returns visible widgets only, so the caption has to be on screen as well as
            // red.
            QWidget* label = Widget(QLatin1String(c.Rouge));
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->palette().color(QPalette::WindowText), Rouge());
        }
    }
}

// An excluded contract (its tabs hidden behind "Exclure de la DSN") and a
// contract whose end was declared: the result selects that contract's own
// node; on the ended one the field is shown, focused and its caption red;
// on the excluded one nothing hidden takes the focus and the box stays
// ticked.
TEST_F(MariaDbNavigationResultat, ExcludedAndEndedContractsSelectTheirOwnNode)
{
    const QString dsn = QString::number(DsnId);
    const QString exclu = Contrat;
    const QString fini =
        Valeur(QStringLiteral("SELECT MAX(DECO_ID) FROM DECLARATION_CONTRAT WHERE DSN_ID = %1").arg(dsn));
    // One contract gets excluded and the other ended, so the declaration needs at least two; with
    // a single one both updates would hit the same row.
    ASSERT_NE(fini, exclu);
    // The end declared by a declaration of nature 02 on the same contract.
    Sql(QStringLiteral("UPDATE DECLARATION_CONTRAT SET DECO_B_INCLURE = 0 WHERE DECO_ID = %1; UPDATE "
                       "DECLARATION_CONTRAT SET DECO_DATE_FIN = '20240320', DECO_B_INCLURE = -1 WHERE DECO_ID = %2; "
                       "INSERT INTO DSN (ETA_ID, DSN_NATURE, DSN_DATE_MOIS, DSN_I_PHASE, DSN_I_ETAT) SELECT ETA_ID, "
                       "'02', '20240301', 3, 10 FROM DSN WHERE DSN_ID = %3; INSERT INTO DECLARATION_CONTRAT (DSN_ID, "
                       "CON_ID, ETA_ID, DECO_DATE_DEB, DECO_DATE_FIN, DECO_B_INCLURE) SELECT LAST_INSERT_ID(), CON_ID, "
                       "ETA_ID, DECO_DATE_DEB, DECO_DATE_FIN, -1 FROM DECLARATION_CONTRAT WHERE DECO_ID = %2; INSERT "
                       "INTO LIGNE_SERVICE (DECO_ID, LS_DATE_DEBUT) VALUES (%1, '20240301'), (%1, '20240315')")
            .arg(exclu, fini, dsn));
    // No base has the excluded contract's id.
    Sql(QStringLiteral("SET @b = %1; UPDATE COTISATION_PROPORTIONNELLE SET BA_ID = BA_ID + 1000000 WHERE BA_ID = "
                       "@b; UPDATE CPLT_BASE_ASSUJETTIE SET BA_ID = BA_ID + 1000000 WHERE BA_ID = @b; UPDATE "
                       "BASE_ASSUJETTIE SET BA_ID = BA_ID + 1000000 WHERE BA_ID = @b")
            .arg(exclu));
    // Read after the insertion of the two service lines above, so the excluded contract surely has
    // one.
    const QString ligneService =
        Valeur(QStringLiteral("SELECT MAX(LS_ID) FROM LIGNE_SERVICE WHERE DECO_ID = %1").arg(exclu));
    // Here Cible, Contrat and Ligne are ids already read, not queries as in the previous test,
    // because the data no longer changes once the table is built.
    struct TCas
    {
        const char* Nom;
        const char* Segment;
        QString Cible;
        int Genre;
        QString Contrat;
        // The service line made current (empty: none).
        QString Ligne;
        // The focused field and its tab (empty: the tree keeps the focus).
        const char* Focus;
        const char* Onglet;
        // Checked even when the caption is hidden, unlike in the previous test.
        const char* Rouge;
    };
    // The three excluded cases have no Focus although their fields exist, since those fields are
    // hidden. The two ended cases lie on different tabs, so the second also needs a change of tab.
    const TCas cas[] = {
        {"nature, contrat exclu", "S21.G00.40.007", exclu, GenreNoeudDsn::ContratExclu, exclu, "", "", "",
         "LabelNatureContrat"},
        {"ligne de service, contrat exclu", "S21.G93.40.003", ligneService, GenreNoeudDsn::ContratExclu, exclu,
         ligneService, "", "", ""},
        {"base sur le contrat exclu", "S21.G00.78.001", exclu, GenreNoeudDsn::ContratExclu, exclu, "", "", "", ""},
        {"nature, contrat fini", "S21.G00.40.007", fini, GenreNoeudDsn::ContratFinDeclaree, fini, "",
         "QELEditChoixListeNatureContrat", "TabSheetSignaletique", "LabelNatureContrat"},
        {"notification de la rupture, contrat fini", "S21.G00.62.003", fini, GenreNoeudDsn::ContratFinDeclaree, fini,
         "", "EditDateNotifRupture", "TabSheetFinContrat", "LabelDateNotification"},
    };
    OuvrirMontree();
    // Same search as Widget without the visibility test, needed for the captions behind the
    // excluded contract's hidden tabs.
    const auto objet = [this](const char* Nom) -> QWidget* {
        for (QWidget* w : Fenetre->findChildren<QWidget*>())
            if (w->objectName().compare(QLatin1String(Nom), Qt::CaseInsensitive) == 0)
                return w;
        return nullptr;
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // Each case starts from the company node with the focus in the tree, so nothing reached by
        // the previous one can pass for this one's result.
        Fenetre->TreeViewDecl()->setCurrentItem(Noeud(GenreNoeudDsn::Entreprise));
        Fenetre->TreeViewDecl()->setFocus();
        Fenetre->AllerAuResultat(QString::fromLatin1(c.Segment), c.Cible.toLongLong());
        TNoeudDsn* n = Fenetre->NoeudCourant();
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->Genre(), c.Genre);
        EXPECT_EQ(QString::number(n->IdDonnee()), c.Contrat);
        auto* frame = static_cast<TFrameContrat*>(Fenetre->Frame(TFormDetailDsn::FrameContrat));
        ASSERT_FALSE(frame->isHidden());
        // A single flag gives both expectations: the box ticked and the tabs hidden for an
        // excluded contract, the reverse for the ended one.
        const bool estExclu = c.Genre == GenreNoeudDsn::ContratExclu;
        EXPECT_EQ(frame->CheckBoxExclureContrat()->isChecked(), estExclu);
        EXPECT_EQ(frame->PageControlContrat()->isHidden(), estExclu);
        // The row must be current in the list even though its grid is hidden.
        if (!c.Ligne.isEmpty()) {
            TAdaptateurListeEntites* a = Liste(QStringLiteral("AdapterBindSourceLigneService"));
            ASSERT_NE(a, nullptr);
            auto* courant = dynamic_cast<TEntiteId*>(a->Courant());
            ASSERT_NE(courant, nullptr);
            EXPECT_EQ(QString::number(courant->Id()), c.Ligne);
        }
        QWidget* focus = QApplication::focusWidget();
        if (*c.Focus) {
            QWidget* attendu = Widget(QLatin1String(c.Focus));
            ASSERT_NE(attendu, nullptr);
            // The attendu test above also proves that the field is visible, hence that its tab is
            // in front.
            ASSERT_NE(focus, nullptr);
            EXPECT_TRUE(focus == attendu || attendu->isAncestorOf(focus)) << focus->objectName().toStdString();
            EXPECT_EQ(OngletDe(attendu), QLatin1String(c.Onglet));
        } else {
            EXPECT_EQ(focus, Fenetre->TreeViewDecl());
        }
        if (*c.Rouge) {
            // Hidden with the excluded contract's tabs, red once they show.
            QWidget* label = objet(c.Rouge);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->palette().color(QPalette::WindowText), Rouge());
        }
    }
    // Unticking the box shows the tabs with the field's caption still red.
    Fenetre->AllerAuResultat(QStringLiteral("S21.G00.40.007"), exclu.toLongLong());
    auto* frame = static_cast<TFrameContrat*>(Fenetre->Frame(TFormDetailDsn::FrameContrat));
    // click acts as the user would and sends the clicked signal, which setChecked would not.
    frame->CheckBoxExclureContrat()->click();
    // Found through Widget this time: the caption has to be visible now, and not only red.
    QWidget* label = Widget(QStringLiteral("LabelNatureContrat"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), Rouge());
    // Ticked again before the node is left, so that the contract is back in the state the query
    // below expects.
    frame->CheckBoxExclureContrat()->click();
    Fenetre->TreeViewDecl()->setCurrentItem(Noeud(GenreNoeudDsn::Entreprise));
    // The excluded contract stays excluded, the ended one included.
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT DECO_B_INCLURE = 0 FROM DECLARATION_CONTRAT WHERE DECO_ID = %1").arg(exclu)),
        QStringLiteral("1"));
    // Compared with zero and not with 1, since the included state is written as -1 above.
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT DECO_B_INCLURE <> 0 FROM DECLARATION_CONTRAT WHERE DECO_ID = %1").arg(fini)),
        QStringLiteral("1"));
    EXPECT_TRUE(Messages.Messages.isEmpty()) << Messages.Messages.join(u'\n').toStdString();
}

// In a window of 1280 × 800 with its results panel shown, a navigation to a
// row of the bases tab's grids leaves that row on screen: the grid is not
// squeezed to its header under the payment's header, the window does not
// outgrow the screen, and the row is scrolled into view, the last of twenty
// contributions included. The contract's node comes first, as when the
// user goes from result to result.
TEST_F(MariaDbNavigationResultat, TheRowReachedIsOnScreenInTheGrid)
{
    // The base needs a contribution of its own to serve as the model for the copies below.
    const QString ba = Valeur(
        QStringLiteral("SELECT MIN(b.BA_ID) FROM BASE_ASSUJETTIE b JOIN VERSEMENT v ON v.VER_ID = b.VER_ID WHERE "
                       "v.DSN_ID = %1 AND EXISTS (SELECT 1 FROM COTISATION_PROPORTIONNELLE c WHERE c.BA_ID = "
                       "b.BA_ID)")
            .arg(DsnId));
    ASSERT_FALSE(ba.isEmpty() || ba == u"NULL");
    const QString premiere =
        Valeur(QStringLiteral("SELECT MIN(CP_ID) FROM COTISATION_PROPORTIONNELLE WHERE BA_ID = %1").arg(ba));
    // Copies of one existing row, so that the code and DCC_ID are already valid ones. With the
    // model, the base has at least 21 contributions, too many to fit without scrolling.
    for (int i = 0; i < 20; ++i)
        Sql(QStringLiteral("INSERT INTO COTISATION_PROPORTIONNELLE (BA_ID, CP_CODE, DCC_ID) SELECT BA_ID, CP_CODE, "
                           "DCC_ID FROM COTISATION_PROPORTIONNELLE WHERE CP_ID = %1")
                .arg(premiere));
    // Read after the copies, so that it designates one of the last rows added.
    const QString derniere =
        Valeur(QStringLiteral("SELECT MAX(CP_ID) FROM COTISATION_PROPORTIONNELLE WHERE BA_ID = %1").arg(ba));
    // A null Grille marks a case that only moves to a node, with no row to look for.
    struct TCas
    {
        const char* Nom;
        const char* Segment;
        QString Cible;
        const char* Grille;
        const char* Liste;
    };
    // The order counts: the last contribution makes the grid scroll down, then the first makes it
    // scroll back up, in the same window.
    const TCas cas[] = {
        {"nature du contrat", "S21.G00.40.007", Contrat, nullptr, nullptr},
        {"dernière cotisation", "S21.G00.81.004", derniere, "QELLiveGridCotPro", "AdapterBindSourceCotPro"},
        {"première cotisation", "S21.G00.81.001", premiere, "QELLiveGridCotPro", "AdapterBindSourceCotPro"},
        {"base", "S21.G00.78.004", ba, "QELLiveGridBaseAssujettie", "AdapterBindSourceBaseAssujettie"},
    };
    // Each its result, so that the results panel under the frame shows and
    // takes its share of the height.
    Sql(QStringLiteral("DELETE FROM RESULTAT_CTRL WHERE DSN_ID = %1").arg(DsnId));
    // The first arg fills %1. The second, with two values, fills both %2 with the segment and %3
    // with the target.
    for (const TCas& c : cas)
        Sql(QStringLiteral("INSERT INTO RESULTAT_CTRL (DSN_ID, RC_SEGMENT, RC_SEGMENT_CDC, RC_CIBLE_ID, RC_MSG, "
                           "RC_I_TYPE_MSG) VALUES (%1, '%2', '%2', %3, 'Valeur à vérifier.', 1)")
                .arg(DsnId)
                .arg(QLatin1String(c.Segment), c.Cible));
    OuvrirMontree();
    // No return to the company node between the cases: each navigation starts from where the
    // previous one ended.
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        Fenetre->AllerAuResultat(QString::fromLatin1(c.Segment), c.Cible.toLongLong());
        // Lets the pending layout and scrolling take place before positions are read.
        QTest::qWait(20);
        // Without the panel, the frame would have the whole height and the case would prove
        // nothing.
        ASSERT_TRUE(Fenetre->PanelResultat()->isVisible());
        EXPECT_EQ(Fenetre->height(), 800);
        if (!c.Grille)
            continue;
        auto* grille = qobject_cast<TQELCustomStringGrid*>(Widget(QLatin1String(c.Grille)));
        ASSERT_NE(grille, nullptr);
        const QModelIndex index = grille->currentIndex();
        // An invalid index has an empty rectangle, on which the geometry checks below would say
        // nothing about the row.
        ASSERT_TRUE(index.isValid());
        TAdaptateurListeEntites* liste = Liste(QLatin1String(c.Liste));
        ASSERT_NE(liste, nullptr);
        EXPECT_EQ(QString::number(static_cast<TEntiteId*>(liste->Courant())->Id()), c.Cible);
        // The current cell's rectangle, in the coordinates of the viewport; the checks below need
        // it whole, in height and in width.
        const QRect ligne = grille->visualRect(index);
        // The whole row inside the grid's viewport, not only the header
        // over it, and that part of the viewport on screen.
        EXPECT_TRUE(grille->viewport()->rect().contains(ligne)) << "ligne en " << ligne.top() << ".." << ligne.bottom()
                                                                << ", vue de " << grille->viewport()->height() << " px";
        // Being inside the viewport is not enough, as the viewport may itself be cut by a parent.
        // visibleRegion leaves out what is cut, so the equality requires every pixel of the cell
        // to be exposed.
        EXPECT_EQ(grille->viewport()->visibleRegion().intersected(ligne), QRegion(ligne));
    }
}

// The tree built again (another sort) between two navigations: the second
// reaches the new tree's node of the same record, for an employee and for a
// contract, never one of the nodes the first tree had.
TEST_F(MariaDbNavigationResultat, ANavigationAfterTheTreeIsBuiltAgainReachesTheNewNode)
{
    const QString salarie =
        Valeur(QStringLiteral("SELECT MIN(DS_ID) FROM DECLARATION_SALARIE WHERE DSN_ID = %1").arg(DsnId));
    // One employee and one contract, each identified by the id that its node carries.
    struct TCas
    {
        const char* Segment;
        QString Cible;
    };
    const TCas cas[] = {{"S21.G00.30.002", salarie}, {"S21.G00.40.007", Contrat}};
    OuvrirMontree();
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Segment);
        Fenetre->AllerAuResultat(QLatin1String(c.Segment), c.Cible.toLongLong());
        TNoeudDsn* avant = Fenetre->NoeudCourant();
        ASSERT_NE(avant, nullptr);
        // The first navigation has to succeed, otherwise the second would not be a return to the
        // same record.
        ASSERT_EQ(QString::number(avant->IdDonnee()), c.Cible);
        // Switches between entries 0 and 1, so the index really changes each time: the first case
        // goes one way and the second comes back.
        Fenetre->ComboBoxTriSalarie()->setCurrentIndex(1 - Fenetre->ComboBoxTriSalarie()->currentIndex());
        Fenetre->TreeViewDecl()->setCurrentItem(Noeud(GenreNoeudDsn::Entreprise));
        // The nodes are listed after the new sort and before the second navigation. From here
        // avant may point to a deleted node and is not used again. Comparing it with apres would
        // prove little, since a new node can be given the address of an old one; being in this
        // list does prove it.
        std::vector<QTreeWidgetItem*> noeuds;
        for (QTreeWidgetItemIterator it(Fenetre->TreeViewDecl()); *it; ++it)
            noeuds.push_back(*it);
        Fenetre->AllerAuResultat(QLatin1String(c.Segment), c.Cible.toLongLong());
        TNoeudDsn* apres = Fenetre->NoeudCourant();
        ASSERT_NE(apres, nullptr);
        EXPECT_NE(std::find(noeuds.begin(), noeuds.end(), apres), noeuds.end());
        EXPECT_EQ(QString::number(apres->IdDonnee()), c.Cible);
    }
}

TEST_F(MariaDbNavigationResultat, TheRedCaptionGoesOnceTheNodeIsLeft)
{
    OuvrirMontree();
    Fenetre->AllerAuResultat(QStringLiteral("S21.G00.40.007"), Contrat.toLongLong());
    // Kept to come back to the node by hand; nothing rebuilds the tree in this test, so the
    // pointer stays good.
    TNoeudDsn* contrat = Fenetre->NoeudCourant();
    ASSERT_NE(contrat, nullptr);
    QWidget* label = Widget(QStringLiteral("LabelNatureContrat"));
    ASSERT_NE(label, nullptr);
    const QColor normale = Fenetre->palette().color(QPalette::WindowText);
    // The caption has to be red first, or the last check would pass without any mark having been
    // set.
    ASSERT_EQ(label->palette().color(QPalette::WindowText), Rouge());
    Fenetre->TreeViewDecl()->setCurrentItem(Noeud(GenreNoeudDsn::Entreprise));
    // Back through the tree and not through a result, so nothing asks for the mark again. The
    // label is the same widget as before, seen for the same contract.
    Fenetre->TreeViewDecl()->setCurrentItem(contrat);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), normale);
}

// Two employees with a message each: the panel follows the node, moving
// between them again, and once an employee's record leaves the cache's list
// its node lists nothing, the other's still its own.
TEST_F(MariaDbNavigationResultat, TheResultsFollowTheEmployeeNodesAndTheListsChanges)
{
    OuvrirMontree();
    std::vector<TNoeudDsn*> salaries;
    for (QTreeWidgetItemIterator it(Fenetre->TreeViewDecl()); *it; ++it)
        if (static_cast<TNoeudDsn*>(*it)->Genre() == GenreNoeudDsn::Salarie)
            salaries.push_back(static_cast<TNoeudDsn*>(*it));
    // The declaration may have fewer than two employees, in which case there is nothing to
    // compare: the test is skipped, not failed.
    if (salaries.size() < 2)
        GTEST_SKIP() << "moins de deux salariés";
    const qint64 a = salaries[0]->IdDonnee();
    const qint64 b = salaries[1]->IdDonnee();
    Sql(QStringLiteral("DELETE FROM RESULTAT_CTRL WHERE DSN_ID = %1; INSERT INTO RESULTAT_CTRL (DSN_ID, RC_SEGMENT, "
                       "RC_SEGMENT_CDC, RC_CIBLE_ID, RC_MSG, RC_I_TYPE_MSG) VALUES (%1, 'S21.G00.30.001', "
                       "'S21.G00.30.001', %2, 'Premier', 0), (%1, 'S21.G00.30.001', 'S21.G00.30.001', %3, "
                       "'Second', 0)")
            .arg(DsnId)
            .arg(a)
            .arg(b));
    // The window was opened before these rows were written, so the results already in the cache
    // have to be dropped for the next node to show the new ones.
    Cache->InvaliderResultatsCtrl(DsnId);
    TPanelResultatsCtrl* panel = Fenetre->PanelResultat();
    // The messages of every row listed, joined. Comparing the whole text with a single message
    // also proves that no other result is listed.
    const auto montres = [&] {
        QStringList msgs;
        for (int i = 0; i < panel->Adaptateur()->Count(); ++i)
            msgs << static_cast<TResultatCtrl*>(panel->Adaptateur()->Element(i))->Msg();
        return msgs.join(u' ');
    };
    Fenetre->TreeViewDecl()->setCurrentItem(salaries[0]);
    EXPECT_EQ(montres(), QStringLiteral("Premier"));
    Fenetre->TreeViewDecl()->setCurrentItem(salaries[1]);
    EXPECT_EQ(montres(), QStringLiteral("Second"));
    // A second round between the same two nodes, in case something kept from the first visit were
    // shown again.
    Fenetre->TreeViewDecl()->setCurrentItem(salaries[0]);
    Fenetre->TreeViewDecl()->setCurrentItem(salaries[1]);
    EXPECT_EQ(montres(), QStringLiteral("Second"));

    // A reference to the cache's own list: taking the record out changes what the panel will find,
    // while the database and the tree's node stay as they were.
    auto& liste = Cache->GetDeclarationsSalaries(DsnId);
    const auto retire = liste.Extract(liste.Trouver(b));
    ASSERT_NE(retire, nullptr);
    Fenetre->TreeViewDecl()->setCurrentItem(salaries[0]);
    EXPECT_EQ(montres(), QStringLiteral("Premier"));
    // The node is still in the tree and its result still in the table; only the employee's record
    // is gone.
    Fenetre->TreeViewDecl()->setCurrentItem(salaries[1]);
    EXPECT_EQ(montres(), QString());
    // The counters have to empty with the list, not keep the figures of the node shown before.
    EXPECT_EQ(panel->Compteurs().Total(), 0);
}

// A double click in the result grid, with the navigation registered: the
// result is marked seen and its field reached; a result without target is
// left as it was.
TEST_F(MariaDbNavigationResultat, ADoubleClickMarksTheResultSeenAndNavigates)
{
    Sql(QStringLiteral("DELETE FROM RESULTAT_CTRL WHERE DSN_ID = %1; INSERT INTO RESULTAT_CTRL (DSN_ID, RC_SEGMENT, "
                       "RC_SEGMENT_CDC, RC_CIBLE_ID, RC_MSG, RC_I_TYPE_MSG) VALUES (%1, 'S21.G00.40.007', "
                       "'S21.G00.40.007', %2, 'Nature du contrat', 1), (%1, 'S21.G00.40.007', 'S21.G00.40.007', 0, "
                       "'Sans cible', 1)")
            .arg(DsnId)
            .arg(Contrat));
    // The registration is static and so outlives the window: it would carry over into the tests
    // that follow.
    TFormDetailDsn::EnregistrerAllerAuResultat();
    // Clears the registration on every way out, a failed ASSERT included, since that returns from
    // the test.
    const auto retirer = qScopeGuard([] { TFormDetailDsn::EnregistrerNavigation({}); });
    OuvrirMontree();
    TPanelResultatsCtrl* panel = Fenetre->PanelResultat();
    // Finds a result by its message, as the order of the rows is not assumed. Gives -1 and nullptr
    // when there is none, and the callers assert on the pointer before using the index.
    const auto ligne = [&](const QString& Msg) -> std::pair<int, TResultatCtrl*> {
        for (int i = 0; i < panel->Adaptateur()->Count(); ++i) {
            auto* r = static_cast<TResultatCtrl*>(panel->Adaptateur()->Element(i));
            if (r->Msg() == Msg)
                return {i, r};
        }
        return {-1, nullptr};
    };
    // The result whose target is 0 is tried first, while nothing has been navigated to yet.
    auto [sansCible, rSans] = ligne(QStringLiteral("Sans cible"));
    ASSERT_NE(rSans, nullptr);
    TNoeudDsn* avant = Fenetre->NoeudCourant();
    // Called directly, in place of a simulated mouse event.
    panel->OuvrirResultat(sansCible);
    // A Tag of 0 is the unseen state; the result with a target must leave it below.
    EXPECT_EQ(rSans->Tag(), 0);
    EXPECT_EQ(Fenetre->NoeudCourant(), avant);

    auto [avecCible, rAvec] = ligne(QStringLiteral("Nature du contrat"));
    ASSERT_NE(rAvec, nullptr);
    panel->OuvrirResultat(avecCible);
    EXPECT_NE(rAvec->Tag(), 0);
    EXPECT_EQ(QString::number(Fenetre->NoeudCourant()->IdDonnee()), Contrat);
    QWidget* label = Widget(QStringLiteral("LabelNatureContrat"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), Rouge());
}

// In both themes: the tree's selected node, once the focus went to a
// field, reads on its bar and the bar stands out from the tree; the unseen
// warning is drawn orange and the information blue (inverted, the orange
// turned blue on the dark cells); in the dark theme every counter reads on
// the panel.
TEST_F(MariaDbNavigationResultat, TheSelectedNodeAndTheResultsReadInBothThemes)
{
    const QString cotisation = Valeur(
        QStringLiteral("SELECT MIN(c.CP_ID) FROM COTISATION_PROPORTIONNELLE c JOIN BASE_ASSUJETTIE b ON b.BA_ID = "
                       "c.BA_ID JOIN VERSEMENT v ON v.VER_ID = b.VER_ID WHERE v.DSN_ID = %1")
            .arg(DsnId));
    // The contribution leads to the node of the payment that holds its base, so this is the id
    // expected on the current node. The two results target the same payment in order to be listed
    // there.
    const QString versement = Valeur(QStringLiteral("SELECT b.VER_ID FROM COTISATION_PROPORTIONNELLE c JOIN "
                                                    "BASE_ASSUJETTIE b ON b.BA_ID = c.BA_ID WHERE c.CP_ID = %1")
                                         .arg(cotisation));
    Sql(QStringLiteral("DELETE FROM RESULTAT_CTRL WHERE DSN_ID = %1; INSERT INTO RESULTAT_CTRL (DSN_ID, RC_SEGMENT, "
                       "RC_SEGMENT_CDC, RC_CIBLE_ID, RC_MSG, RC_I_TYPE_MSG) VALUES (%1, 'S21.G00.50.001', "
                       "'S21.G00.50.001', %2, 'Avertissement sur la date du versement', 1), (%1, 'S21.G00.50.001', "
                       "'S21.G00.50.001', %2, 'Information sur la date du versement', 2)")
            .arg(DsnId)
            .arg(versement));
    // The theme is shared by the whole application; the light one is put back even if an assertion
    // ends the test early.
    const auto retirer =
        qScopeGuard([] { TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false); });
    for (const bool sombre : {false, true}) {
        SCOPED_TRACE(sombre ? "sombre" : "clair");
        // Applied before the window opens, so that the window is built in the theme under test.
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, sombre, false);
        OuvrirMontree();
        Fenetre->AllerAuResultat(QStringLiteral("S21.G00.81.004"), cotisation.toLongLong());
        // Lets the repaints and focus changes left by the navigation happen before the images are
        // taken.
        QCoreApplication::processEvents();
        QTreeWidget* arbre = Fenetre->TreeViewDecl();
        ASSERT_EQ(QString::number(Fenetre->NoeudCourant()->IdDonnee()), versement);
        // The colours measured are those of a selection without focus, which a style may draw
        // differently from a focused one.
        ASSERT_FALSE(arbre->hasFocus());
        // The viewport and not the tree: visualItemRect gives its coordinates in the viewport,
        // without frame or header.
        const QImage imageArbre = arbre->viewport()->grab().toImage();
        const TZoneImage noeud = LireZone(imageArbre, arbre->visualItemRect(Fenetre->NoeudCourant()));
        // 4.5 is the WCAG minimum (level AA) for text of normal size.
        EXPECT_GE(Contraste(noeud.Texte, noeud.Fond), 4.5)
            << noeud.Texte.name().toStdString() << " sur " << noeud.Fond.name().toStdString();
        // A lower threshold than for text: the bar only has to be told apart from the tree's base
        // colour, not read.
        EXPECT_GE(Contraste(noeud.Fond, arbre->palette().color(QPalette::Base)), 1.5)
            << noeud.Fond.name().toStdString();

        TPanelResultatsCtrl* panel = Fenetre->PanelResultat();
        TQELLiveGrid* grille = panel->Grille();
        // The colour checks below need both types present, and index i to go up to 1.
        ASSERT_EQ(panel->Adaptateur()->Count(), 2);
        // A selected or current row is painted in the selection's colours, which would hide the
        // colours of the message itself.
        grille->clearSelection();
        grille->setCurrentIndex(QModelIndex());
        for (int i = 0; i < 2; ++i) {
            const auto* r = static_cast<TResultatCtrl*>(panel->Adaptateur()->Element(i));
            SCOPED_TRACE(r->Msg().toStdString());
            // The message column of the result's row, scrolled into view.
            const QModelIndex message = grille->model()->index(i, 2);
            // Before the image and the rectangle are taken, as both depend on the scroll position.
            grille->scrollTo(message);
            const QImage imageGrille = grille->viewport()->grab().toImage();
            const QRect zone = grille->visualRect(message);
            const TZoneImage texte = LireZone(imageGrille, zone);
            // Each type has to show its own hue and none of the other, so a swap of the two fails
            // on both lines.
            if (r->TypeMsgInt() == 1) {
                EXPECT_GT(texte.Oranges, 0);
                EXPECT_EQ(texte.Bleus, 0);
            } else {
                EXPECT_GT(texte.Bleus, 0);
                EXPECT_EQ(texte.Oranges, 0);
            }
            if (sombre) {
                EXPECT_GE(Contraste(texte.Texte, texte.Fond), 4.5) << texte.Texte.name().toStdString();
            }
        }
        if (sombre) {
            // The three counters are read through their palette and not through pixels, so one
            // showing zero is checked like the others.
            for (const char* nom : {"LabelErreurs", "LabelAvertissements", "LabelInformations"}) {
                SCOPED_TRACE(nom);
                auto* label = panel->findChild<QLabel*>(QLatin1String(nom));
                ASSERT_NE(label, nullptr);
                EXPECT_GE(
                    Contraste(label->palette().color(QPalette::WindowText), label->palette().color(QPalette::Window)),
                    4.5);
            }
        }
        // The next round opens its own window in the other theme.
        Fenetre->close();
    }
}

// The window after a double click on a contract's result (the nature's
// caption red, the result seen) and after a navigation to a contribution
// of a payment's base, light and dark, for whoever looks at them.
TEST_F(MariaDbNavigationResultat, Captures)
{
    // Removed with its contents when the test ends, so no image written there is left behind.
    QTemporaryDir images;
    const QString cotisation = Valeur(
        QStringLiteral("SELECT MIN(c.CP_ID) FROM COTISATION_PROPORTIONNELLE c JOIN BASE_ASSUJETTIE b ON b.BA_ID = "
                       "c.BA_ID JOIN VERSEMENT v ON v.VER_ID = b.VER_ID WHERE v.DSN_ID = %1")
            .arg(DsnId));
    // One result of each type, 0, 1 and 2: two on the contract, so that its node lists a second
    // one beside the result opened, and one on the contribution.
    Sql(QStringLiteral("DELETE FROM RESULTAT_CTRL WHERE DSN_ID = %1; INSERT INTO RESULTAT_CTRL (DSN_ID, RC_SEGMENT, "
                       "RC_SEGMENT_CDC, RC_CIBLE_ID, RC_MSG, RC_I_TYPE_MSG) VALUES (%1, 'S21.G00.40.007', "
                       "'S21.G00.40.007', %2, 'La nature du contrat ne correspond pas à son motif de recours.', 0), "
                       "(%1, 'S21.G00.40.005', 'S21.G00.40.005', %2, 'Le complément PCS-ESE est attendu.', 1), "
                       "(%1, 'S21.G00.81.004', 'S21.G00.81.004', %3, 'Le montant de la cotisation est à vérifier.', "
                       "2)")
            .arg(DsnId)
            .arg(Contrat, cotisation));
    TFormDetailDsn::EnregistrerAllerAuResultat();
    // Undoes both application-wide settings together, the navigation and the theme, whichever
    // round the test stops in.
    const auto retirer = qScopeGuard([] {
        TFormDetailDsn::EnregistrerNavigation({});
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
    });
    for (const bool sombre : {false, true}) {
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, sombre, false);
        const QString theme = sombre ? QStringLiteral("-sombre") : QStringLiteral("-clair");
        OuvrirMontree();
        TPanelResultatsCtrl* panel = Fenetre->PanelResultat();
        // Opens the first listed result of a segment. It returns false when there is none, so that
        // the test stops instead of capturing a window where nothing happened.
        const auto ouvrir = [&](const QString& Segment) {
            for (int i = 0; i < panel->Adaptateur()->Count(); ++i)
                if (static_cast<TResultatCtrl*>(panel->Adaptateur()->Element(i))->SegmentCdc() == Segment) {
                    panel->OuvrirResultat(i);
                    return true;
                }
            return false;
        };
        ASSERT_TRUE(ouvrir(QStringLiteral("S21.G00.40.007")));
        qeltest::CapturerFenetre(*Fenetre, QStringLiteral("dsn-navigation-contrat") + theme, images.path());
        // Leaves the contract, so that its red caption is not part of the second capture.
        Fenetre->TreeViewDecl()->setCurrentItem(Noeud(GenreNoeudDsn::Entreprise));
        // Called directly and not through the panel: at the company node, the contribution's
        // result need not be among those listed.
        Fenetre->AllerAuResultat(QStringLiteral("S21.G00.81.004"), cotisation.toLongLong());
        qeltest::CapturerFenetre(*Fenetre, QStringLiteral("dsn-navigation-cotisation") + theme, images.path());
        Fenetre->close();
    }
}

} // namespace
