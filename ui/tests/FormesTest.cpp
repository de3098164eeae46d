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

void EcrireZoom(const QString& Texte)
{
    QELRegistre::Ecrire(HKEY_CURRENT_USER, CleGlobal, QStringLiteral("ZoomAppli"), Texte);
}

QString ZoomStocke()
{
    return QELRegistre::Lire(HKEY_CURRENT_USER, CleGlobal, QStringLiteral("ZoomAppli"));
}

// A window laid out by hand, 400 × 300, with a button and an edit.
template <class TBase>
class TFenetreDessinee : public TBase
{
public:
    explicit TFenetreDessinee(QWidget* Parent = nullptr) : TBase(Parent)
    {
        this->resize(400, 300);
        QFont Police = this->font();
        Police.setPointSizeF(9);
        this->setFont(Police);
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
    void SetUp() override
    {
        DossierProcessus();
        ASSERT_EQ(TQELFormAbstraite::PPIEcran(), 96) << "the offscreen screen is expected at 96 PPI";
        EcrireZoom(QStringLiteral("100"));
    }
};

TEST_F(Zoom, StoredTextChoosesTheLevel)
{
    const struct
    {
        const char* Stocke;
        int Valeur;
    } Cas[] = {{"100", 96}, {"110", 106}, {"120", 115}, {"125", 120}, {"110 ", 96}, {"abc", 96}, {"", 96}};
    for (const auto& c : Cas) {
        SCOPED_TRACE(c.Stocke);
        EcrireZoom(QString::fromUtf8(c.Stocke));
        EXPECT_EQ(QELZoom::ObtenirZoomEnCours().Valeur, c.Valeur);
    }
}

TEST_F(Zoom, LevelScalesTheDesignAndNeverCompounds)
{
    EcrireZoom(QStringLiteral("110"));
    TFenetreDessinee<TQELForm> Forme;
    Forme.show();
    EXPECT_EQ(Forme.size(), QSize(442, 331));
    EXPECT_EQ(Forme.Bouton->geometry(), QRect(11, 22, 110, 33));
    EXPECT_DOUBLE_EQ(Forme.font().pointSizeF(), 9 * 106.0 / 96);
    EXPECT_EQ(Forme.PPIActuel(), 106);

    // Up to the top and back: the design comes back exactly.
    QELZoom::Zoomer(&Forme);
    QELZoom::Zoomer(&Forme);
    EXPECT_EQ(ZoomStocke(), QStringLiteral("125"));
    EXPECT_EQ(Forme.size(), QSize(500, 375));
    QELZoom::Zoomer(&Forme);
    EXPECT_EQ(ZoomStocke(), QStringLiteral("125"));
    QELZoom::Reinitialiser(&Forme);
    EXPECT_EQ(Forme.size(), QSize(400, 300));
    EXPECT_EQ(Forme.Bouton->geometry(), QRect(10, 20, 100, 30));
    EXPECT_EQ(Forme.Edit->geometry(), QRect(120, 20, 200, 24));
    EXPECT_DOUBLE_EQ(Forme.font().pointSizeF(), 9);
    QELZoom::DeZoomer(&Forme);
    EXPECT_EQ(ZoomStocke(), QStringLiteral("100"));
    // Without a window only the registry changes.
    QELZoom::Zoomer(nullptr);
    EXPECT_EQ(ZoomStocke(), QStringLiteral("110"));
    EXPECT_EQ(Forme.size(), QSize(400, 300));
}

TEST_F(Zoom, FicheQelKeepsItsDesignAtEveryLevel)
{
    EcrireZoom(QStringLiteral("125"));
    TFenetreDessinee<TFicheQel> Forme;
    Forme.show();
    EXPECT_EQ(Forme.size(), QSize(400, 300));
    EXPECT_EQ(Forme.Bouton->geometry(), QRect(10, 20, 100, 30));
    EXPECT_DOUBLE_EQ(TQELFormAbstraite::RecupererZoom<TFicheQel>(), 0);
    EcrireZoom(QStringLiteral("100"));
    EXPECT_DOUBLE_EQ(TQELFormAbstraite::RecupererZoom<TQELForm>(), 0.96);
}

// A window whose construction fails.
class TFicheRatee : public QWidget
{
    Q_OBJECT
public:
    explicit TFicheRatee(QWidget* Parent) : QWidget(Parent) { throw std::runtime_error("construction ratée"); }
};

class TFicheSimple : public QWidget
{
    Q_OBJECT
public:
    explicit TFicheSimple(QWidget* Parent) : QWidget(Parent) { setObjectName(QStringLiteral("FicheSimple")); }
};

TEST(CreerFiches, CreatesOncePerVariableAndFreesAtTheEnd)
{
    TQELCreerFiches Createur;
    TFicheSimple* Fiche = nullptr;
    Createur.CreerFiche(Fiche);
    ASSERT_NE(Fiche, nullptr);
    TFicheSimple* Premiere = Fiche;
    Createur.CreerFiche(Fiche);
    EXPECT_EQ(Fiche, Premiere);
    EXPECT_EQ(Createur.NombreVariables(), 1);

    TFicheRatee* Ratee = nullptr;
    EXPECT_THROW(Createur.CreerFiche(Ratee), std::runtime_error);
    EXPECT_EQ(Ratee, nullptr);
    EXPECT_EQ(Createur.NombreVariables(), 1);

    // A variable freed by its caller and filled again is registered again;
    // only the window it holds at the end is freed.
    TFicheSimple* Autre = nullptr;
    Createur.CreerFiche(Autre);
    delete Autre;
    Autre = nullptr;
    Createur.CreerFiche(Autre);
    EXPECT_EQ(Createur.NombreVariables(), 3);
    QPointer<TFicheSimple> Surveillee(Autre);
    Createur.DetruireFiches();
    EXPECT_EQ(Fiche, nullptr);
    EXPECT_EQ(Autre, nullptr);
    EXPECT_TRUE(Surveillee.isNull());
    EXPECT_EQ(Createur.NombreVariables(), 0);
}

TEST(FormList, ShowsTheWindowKeptUnderAnIdentifier)
{
    auto Liste = std::make_unique<TFormList>();
    auto* Premiere = new QWidget;
    auto* Seconde = new QWidget;
    Liste->Ajouter(QStringLiteral("Dossier 12"), Premiere);
    Liste->Ajouter(QStringLiteral("DOSSIER 12"), Seconde);
    EXPECT_EQ(Liste->Fiche(QStringLiteral("dossier 12")), Premiere);
    EXPECT_FALSE(Liste->Afficher(QStringLiteral("Dossier 13")));
    Premiere->showMinimized();
    EXPECT_TRUE(Liste->Afficher(QStringLiteral("Dossier 12")));
    EXPECT_FALSE(Premiere->isMinimized());
    delete Premiere;
    EXPECT_EQ(Liste->Nombre(), 0);
    EXPECT_FALSE(Liste->Afficher(QStringLiteral("Dossier 12")));
    QPointer<QWidget> Gardee(new QWidget);
    Liste->Ajouter(QStringLiteral("Paie"), Gardee);
    Liste.reset();
    EXPECT_TRUE(Gardee.isNull());
    delete Seconde;
}

TEST(MultiEcrans, WithoutActiveOrMainWindowThePrimaryScreenIsUsed)
{
    EXPECT_FALSE(TQelMultiEcrans::GererAffichageMultiEcrans(nullptr).Valorise);
    QWidget Forme;
    const TFormMultiEcrans Placement = TQelMultiEcrans::GererAffichageMultiEcrans(&Forme);
    const QScreen* Ecran = QGuiApplication::primaryScreen();
    ASSERT_NE(Ecran, nullptr);
    EXPECT_TRUE(Placement.Valorise);
    EXPECT_EQ(Placement.DefaultMonitor, dmPrimary);
    EXPECT_EQ(Placement.Left, Ecran->geometry().x());
    EXPECT_EQ(Placement.Width, Ecran->geometry().width());
    EXPECT_EQ(Placement.Height, Ecran->geometry().height() - QELInfosFenetre::ObtenirHauteurBarreDeTache());
}

TEST(InfosFenetre, TaskbarHeight)
{
    const QRect Ecran(0, 0, 1920, 1080);
    const struct
    {
        const char* Nom;
        QRect Disponible;
        int Hauteur;
    } Cas[] = {
        {"bottom panel", QRect(0, 0, 1920, 1040), 40},
        {"top panel", QRect(0, 28, 1920, 1052), 28},
        {"side panel", QRect(64, 0, 1856, 1080), 30},
        {"no panel", Ecran, -1},
    };
    for (const auto& c : Cas) {
        SCOPED_TRACE(c.Nom);
        EXPECT_EQ(QELInfosFenetre::HauteurBarreDeTache(Ecran, c.Disponible), c.Hauteur);
    }
}

TEST(InfosFenetre, FocusMovesInTabOrderAndWraps)
{
    QWidget Forme;
    auto* A = new QLineEdit(&Forme);
    auto* Inactif = new QLineEdit(&Forme);
    Inactif->setEnabled(false);
    auto* B = new QPushButton(QStringLiteral("B"), &Forme);
    auto* SansTab = new QLineEdit(&Forme);
    SansTab->setFocusPolicy(Qt::ClickFocus);
    Forme.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Forme));
    B->setFocus();
    // Past the last control comes the first; disabled controls and those
    // out of the tab order are passed over.
    EXPECT_EQ(QELInfosFenetre::FocaliserSuivant(&Forme, true), A);
    EXPECT_EQ(QELInfosFenetre::FocaliserSuivant(&Forme, true), B);
    EXPECT_EQ(QELInfosFenetre::FocaliserSuivant(&Forme, false), A);
    EXPECT_EQ(QELInfosFenetre::FocaliserSuivant(&Forme, false), B);
    QWidget Vide;
    EXPECT_EQ(QELInfosFenetre::FocaliserSuivant(&Vide, true), nullptr);
}

} // namespace

#include "FormesTest.moc"
