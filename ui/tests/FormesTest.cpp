/*
 * Checks the base windows and the helpers around them: zoom levels, creation and release of
 * windows, placement on screens, taskbar height and keyboard focus. The zoom level lives in the
 * registry as a percentage text; a window reads it when shown and scales the design it was built
 * with, so the zoom tests write the registry first and then compare exact geometry. The creation
 * tests follow ownership: who frees a window, and what happens to the variable or list entry that
 * held it.
 */
#include "ui/forms/FicheQel.h"
#include "ui/forms/CreerFiches.h"
#include "ui/forms/InfosFenetre.h"
#include "ui/forms/MultiEcrans.h"
#include "ui/forms/QELFormAbstraite.h"
#include "ui/forms/QELZoom.h"

#include "foundation/platform/QELRegistre.h"
#include "ui/tests/OutilsUI.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace qeltest;

namespace {

const QString CleGlobal = QStringLiteral("Software\\VORNE-SELKA\\Global");

// The stored value is a percentage such as "110", not the PPI value that results from it.
void EcrireZoom(const QString& Texte)
{
    QELRegistre::Ecrire(HKEY_CURRENT_USER, CleGlobal, QStringLiteral("ZoomAppli"), Texte);
}

// Reads the registry itself, so a test sees what was stored apart from what a window displays.
QString ZoomStocke()
{
    return QELRegistre::Lire(HKEY_CURRENT_USER, CleGlobal, QStringLiteral("ZoomAppli"));
}

// A window laid out by hand, 400 × 300, with a button and an edit.
template <class TBase>
class TFenetreDessinee : public TBase
{
public:
    // Children are placed without a layout, so each scaled coordinate can be checked exactly. The
    // base is a parameter because TQELForm follows the zoom and TFicheQel does not.
    explicit TFenetreDessinee(QWidget* Parent = nullptr) : TBase(Parent)
    {
        this->resize(400, 300);
        QFont police = this->font();
        police.setPointSizeF(9);
        this->setFont(police);
        Bouton = new QPushButton(QStringLiteral("OK"), this);
        Bouton->setGeometry(10, 20, 100, 30);
        Edit = new QLineEdit(this);
        Edit->setGeometry(120, 20, 200, 24);
    }
    QPushButton* Bouton;
    QLineEdit* Edit;
};

class Zoom : public ::testing::Test
{
protected:
    // The expected sizes all assume 96 PPI, and a failed ASSERT here keeps the test body from
    // running. The level is put back to 100 so no test inherits the one before.
    void SetUp() override
    {
        DossierProcessus();
        ASSERT_EQ(TQELFormAbstraite::PPIEcran(), 96) << "the offscreen screen is expected at 96 PPI";
        EcrireZoom(QStringLiteral("100"));
    }
};

TEST_F(Zoom, StoredTextChoosesTheLevel)
{
    // The percentage applies to 96 and is rounded: 110 gives 105.6, so 106, and 120 gives 115.2,
    // so 115. The text must match exactly, so "110 " with its trailing space falls back to 96,
    // like an empty value.
    const struct
    {
        const char* Stocke;
        int Valeur;
    } cas[] = {{"100", 96}, {"110", 106}, {"120", 115}, {"125", 120}, {"110 ", 96}, {"abc", 96}, {"", 96}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Stocke);
        EcrireZoom(QString::fromUtf8(c.Stocke));
        EXPECT_EQ(QELZoom::ObtenirZoomEnCours().Valeur, c.Valeur);
    }
}

TEST_F(Zoom, LevelScalesTheDesignAndNeverCompounds)
{
    EcrireZoom(QStringLiteral("110"));
    TFenetreDessinee<TQELForm> forme;
    forme.show();
    // The factor is 106 / 96: a width of 400 becomes 441.67, so 442, and a height of 300 becomes
    // 331.25, so 331.
    EXPECT_EQ(forme.size(), QSize(442, 331));
    EXPECT_EQ(forme.Bouton->geometry(), QRect(11, 22, 110, 33));
    EXPECT_DOUBLE_EQ(forme.font().pointSizeF(), 9 * 106.0 / 96);
    EXPECT_EQ(forme.PPIActuel(), 106);

    // Up to the top and back: the design comes back exactly.
    QELZoom::Zoomer(&forme);
    QELZoom::Zoomer(&forme);
    // Two steps up from 110 pass through 120 and reach 125, where 400 × 120 / 96 gives 500. One
    // more step changes nothing, as 125 is the top level.
    EXPECT_EQ(ZoomStocke(), QStringLiteral("125"));
    EXPECT_EQ(forme.size(), QSize(500, 375));
    QELZoom::Zoomer(&forme);
    EXPECT_EQ(ZoomStocke(), QStringLiteral("125"));
    QELZoom::Reinitialiser(&forme);
    // Exact only because each level is worked out from the kept design; scaling the current size
    // again would pile up the rounding of each step.
    EXPECT_EQ(forme.size(), QSize(400, 300));
    EXPECT_EQ(forme.Bouton->geometry(), QRect(10, 20, 100, 30));
    EXPECT_EQ(forme.Edit->geometry(), QRect(120, 20, 200, 24));
    EXPECT_DOUBLE_EQ(forme.font().pointSizeF(), 9);
    // 100 is the lowest level, so stepping down from it leaves it in place.
    QELZoom::DeZoomer(&forme);
    EXPECT_EQ(ZoomStocke(), QStringLiteral("100"));
    // Without a window only the registry changes.
    QELZoom::Zoomer(nullptr);
    EXPECT_EQ(ZoomStocke(), QStringLiteral("110"));
    EXPECT_EQ(forme.size(), QSize(400, 300));
}

TEST_F(Zoom, FicheQelKeepsItsDesignAtEveryLevel)
{
    EcrireZoom(QStringLiteral("125"));
    TFenetreDessinee<TFicheQel> forme;
    forme.show();
    EXPECT_EQ(forme.size(), QSize(400, 300));
    EXPECT_EQ(forme.Bouton->geometry(), QRect(10, 20, 100, 30));
    // A zoom of 0 goes with a window that is not scaled, here even at 125 %, whereas TQELForm
    // gives 0.96 at 100 %.
    EXPECT_DOUBLE_EQ(TQELFormAbstraite::RecupererZoom<TFicheQel>(), 0);
    EcrireZoom(QStringLiteral("100"));
    EXPECT_DOUBLE_EQ(TQELFormAbstraite::RecupererZoom<TQELForm>(), 0.96);
}

// A window whose construction fails.
class TFicheRatee : public QWidget
{
    Q_OBJECT
public:
    // Throws once the QWidget part is built, to check that a failed creation leaves the caller's
    // variable null and registers nothing.
    explicit TFicheRatee(QWidget* Parent) : QWidget(Parent) { throw std::runtime_error("construction ratée"); }
};

class TFicheSimple : public QWidget
{
    Q_OBJECT
public:
    explicit TFicheSimple(QWidget* Parent) : QWidget(Parent) { setObjectName(QStringLiteral("FicheSimple")); }
};

// The kit remembers variables and not just windows: it fills each one on creation and sets it back
// to null when it frees the window. The variables must therefore still exist when DetruireFiches
// runs.
TEST(CreerFiches, CreatesOncePerVariableAndFreesAtTheEnd)
{
    TQELCreerFiches createur;
    TFicheSimple* fiche = nullptr;
    createur.CreerFiche(fiche);
    ASSERT_NE(fiche, nullptr);
    TFicheSimple* premiere = fiche;
    // A variable that already holds a window is left alone and not registered twice.
    createur.CreerFiche(fiche);
    EXPECT_EQ(fiche, premiere);
    EXPECT_EQ(createur.NombreVariables(), 1);

    TFicheRatee* ratee = nullptr;
    EXPECT_THROW(createur.CreerFiche(ratee), std::runtime_error);
    EXPECT_EQ(ratee, nullptr);
    EXPECT_EQ(createur.NombreVariables(), 1);

    // A variable freed by its caller and filled again is registered again;
    // only the window it holds at the end is freed.
    TFicheSimple* autre = nullptr;
    createur.CreerFiche(autre);
    delete autre;
    // Creation depends on the variable being null, and delete does not clear it.
    autre = nullptr;
    createur.CreerFiche(autre);
    // One entry for fiche and two for autre, which was filled twice; the failed window added none.
    EXPECT_EQ(createur.NombreVariables(), 3);
    // Becomes null when the window itself is destroyed, which a cleared variable alone would not
    // prove.
    QPointer<TFicheSimple> surveillee(autre);
    createur.DetruireFiches();
    EXPECT_EQ(fiche, nullptr);
    EXPECT_EQ(autre, nullptr);
    EXPECT_TRUE(surveillee.isNull());
    EXPECT_EQ(createur.NombreVariables(), 0);
}

// Identifiers ignore case and the first window keeps its name, so seconde is turned away. A window
// destroyed elsewhere drops out of the list, and those still in it are freed with the list.
TEST(FormList, ShowsTheWindowKeptUnderAnIdentifier)
{
    auto liste = std::make_unique<TFormList>();
    auto* premiere = new QWidget;
    auto* seconde = new QWidget;
    liste->Ajouter(QStringLiteral("Dossier 12"), premiere);
    liste->Ajouter(QStringLiteral("DOSSIER 12"), seconde);
    EXPECT_EQ(liste->Fiche(QStringLiteral("dossier 12")), premiere);
    EXPECT_FALSE(liste->Afficher(QStringLiteral("Dossier 13")));
    premiere->showMinimized();
    EXPECT_TRUE(liste->Afficher(QStringLiteral("Dossier 12")));
    EXPECT_FALSE(premiere->isMinimized());
    delete premiere;
    EXPECT_EQ(liste->Nombre(), 0);
    EXPECT_FALSE(liste->Afficher(QStringLiteral("Dossier 12")));
    QPointer<QWidget> gardee(new QWidget);
    liste->Ajouter(QStringLiteral("Paie"), gardee);
    liste.reset();
    EXPECT_TRUE(gardee.isNull());
    // Never taken by the list, so it still belongs to the test after the list is gone.
    delete seconde;
}

TEST(MultiEcrans, WithoutActiveOrMainWindowThePrimaryScreenIsUsed)
{
    // Without a window there is nothing to place, and the result is marked as not filled in.
    EXPECT_FALSE(TQelMultiEcrans::GererAffichageMultiEcrans(nullptr).Valorise);
    QWidget forme;
    const TFormMultiEcrans placement = TQelMultiEcrans::GererAffichageMultiEcrans(&forme);
    const QScreen* ecran = QGuiApplication::primaryScreen();
    ASSERT_NE(ecran, nullptr);
    EXPECT_TRUE(placement.Valorise);
    EXPECT_EQ(placement.DefaultMonitor, dmPrimary);
    EXPECT_EQ(placement.Left, ecran->geometry().x());
    EXPECT_EQ(placement.Width, ecran->geometry().width());
    EXPECT_EQ(placement.Height, ecran->geometry().height() - QELInfosFenetre::ObtenirHauteurBarreDeTache());
}

TEST(InfosFenetre, TaskbarHeight)
{
    const QRect ecran(0, 0, 1920, 1080);
    const struct
    {
        const char* Nom;
        QRect Disponible;
        // The height is what the available area lacks: 1080 - 1040 = 40 at the bottom, 1080 - 1052
        // = 28 at the top. A side panel takes no height and gives a fixed 30, and -1 means that no
        // panel was found.
        int Hauteur;
    } cas[] = {
        {"bottom panel", QRect(0, 0, 1920, 1040), 40},
        {"top panel", QRect(0, 28, 1920, 1052), 28},
        {"side panel", QRect(64, 0, 1856, 1080), 30},
        {"no panel", ecran, -1},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        EXPECT_EQ(QELInfosFenetre::HauteurBarreDeTache(ecran, c.Disponible), c.Hauteur);
    }
}

// Tab order follows creation: a, inactif, b, sansTab. Forward from b skips sansTab and wraps to a,
// then skips inactif to reach b; going backward gives a, then wraps to b. A window without
// controls gives null.
TEST(InfosFenetre, FocusMovesInTabOrderAndWraps)
{
    QWidget forme;
    auto* a = new QLineEdit(&forme);
    auto* inactif = new QLineEdit(&forme);
    inactif->setEnabled(false);
    auto* b = new QPushButton(QStringLiteral("B"), &forme);
    auto* sansTab = new QLineEdit(&forme);
    sansTab->setFocusPolicy(Qt::ClickFocus);
    forme.show();
    // Focus can only be followed reliably once the window is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&forme));
    b->setFocus();
    // Past the last control comes the first; disabled controls and those
    // out of the tab order are passed over.
    EXPECT_EQ(QELInfosFenetre::FocaliserSuivant(&forme, true), a);
    EXPECT_EQ(QELInfosFenetre::FocaliserSuivant(&forme, true), b);
    EXPECT_EQ(QELInfosFenetre::FocaliserSuivant(&forme, false), a);
    EXPECT_EQ(QELInfosFenetre::FocaliserSuivant(&forme, false), b);
    QWidget vide;
    EXPECT_EQ(QELInfosFenetre::FocaliserSuivant(&vide, true), nullptr);
}

} // namespace

#include "FormesTest.moc"
