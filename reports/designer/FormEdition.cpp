// The designer window: its layout, commands, ribbon, pop-up menus, options,
// status bar, rulers and the wizard dispatch. The sheet's editing is in
// FormEditionSouris.cpp and FormEditionEdition.cpp, the files and the test
// print in FormEditionFichiers.cpp.
#include "reports/designer/FormEdition.h"

#include "foundation/log/QelMessageDlg.h"
#include "foundation/platform/QELVersionFichier.h"
#include "foundation/runtime/Exception.h"
#include "reports/designer/AssistantsEdition.h"
#include "reports/designer/DialoguesEdition.h"
#include "reports/designer/Regle.h"
#include "reports/engine/CBande.h"
#include "reports/engine/CCalcul.h"
#include "reports/engine/CChampDynamique.h"
#include "reports/engine/CChart.h"
#include "reports/engine/CImage.h"
#include "reports/engine/CLabel.h"
#include "reports/engine/COle.h"
#include "reports/engine/CBouton.h"
#include "reports/engine/CRupture.h"
#include "reports/engine/CShape.h"
#include "reports/engine/CXLabel.h"
#include "reports/engine/UtilitairesEditeur.h"
#include "ui/menus/QELMenuBouton.h"
#include "ui/menus/QELMenuRuban.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// The window that FormEdition() hands out. The constructor and FormActivate set it, and the
// destructor clears it when it still points to the window being destroyed, so closing an older
// window does not lose a newer one.
TFormEdition* Courant = nullptr;

// The overlay: handles and rubber bands over the canvas, transparent to the
// mouse.
class TCalque : public QWidget
{
public:
    // The canvas is the parent, so the overlay scrolls with it and is deleted with it. The
    // geometry taken here holds for the canvas's present size; Placer sets it again afterwards.
    TCalque(TFormEdition& F, QWidget* Canevas) : QWidget(Canevas), FFenetre(F)
    {
        // Mouse events must fall through to the canvas, since the window's event filter is
        // installed there and not on the overlay.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(Canevas->rect());
    }

protected:
    void paintEvent(QPaintEvent* E) override
    {
        QPainter p(this);
        // The dirty rectangle is passed on because PeindreCalque, during a drag, copies just that
        // part of its snapshot.
        FFenetre.PeindreCalque(p, E->rect());
    }

private:
    TFormEdition& FFenetre;
};

constexpr int EpaisseurRegle = 20;
constexpr int CouleurRegles = 15921906; // 0x00F2F2F2

// The status texts of the grid: the steps in inches by name, any other size
// in millimetres.
QString TexteGrille(int Taille, bool Active)
{
    // The named steps are fixed pixel sizes, matched whatever ResolutionEcranX() returns. They fit
    // 96 pixels per inch: 96 / 6 = 16 gives "1/16", while 5 (96 / 5 = 19.2) and 10 (9.6) take the
    // nearest round fraction.
    QString texte;
    switch (Taille) {
    case 5: texte = QStringLiteral("1/20 de pouce"); break;
    case 6: texte = QStringLiteral("1/16 de pouce"); break;
    case 8: texte = QStringLiteral("1/12 de pouce"); break;
    case 10: texte = QStringLiteral("1/10 de pouce"); break;
    case 12: texte = QStringLiteral("1/8 de pouce"); break;
    case 16: texte = QStringLiteral("1/6 de pouce"); break;
    default: {
        // At 96 pixels per inch a size of 4 gives 4 * 25.4 / 96 = 1.06 and reads "1 mms"; a size
        // of 1 gives 0.26, rounds to 0 and reads "0,3 mms". Size 0 keeps the whole number and
        // reads "0 mms".
        const double mm = Taille * 25.4 / ResolutionEcranX();
        // In the default rounding mode halves go to the even number, so exactly 0.5 becomes 0 and
        // takes the one-decimal branch below.
        const double arrondi = std::nearbyint(mm);
        // Under half a millimetre a whole number would read "0 mms" (the
        // one-pixel grid of a new template): one decimal instead.
        texte = (arrondi == 0 && Taille > 0 ? QString::number(mm, 'f', 1).replace(u'.', u',')
                                             : QString::number(arrondi, 'f', 0))
                + QStringLiteral(" mms");
    }
    }
    return texte + (Active ? QStringLiteral(" (activée)") : QStringLiteral(" (désactivée)"));
}

// The %s stands for the release channel and is filled in by the "Aide &éditeur" command with
// QString::replace, not by a printf call.
const char* const AdresseAide = "https://aide.vorne-selka.fr/%s/editeur/index.html";

} // namespace

// Null before the first window is built, and again once the current one is destroyed, until
// another window is built or activated. Callers have to test for it.
TFormEdition* FormEdition()
{
    return Courant;
}

// The function-local static makes one list for the whole process, so what is copied in one
// designer window can be pasted in another, and the content outlives the window it came from.
TListeCopierColler& TFormEdition::PressePapiers()
{
    static TListeCopierColler l;
    return l;
}

// Also one list for the process. MAJRuban reads its count to enable "&Annuler", and
// SelectionAssistant copies the selection into it before a wizard opens.
TListeCopierColler& TFormEdition::ListeAnnuler()
{
    static TListeCopierColler l;
    return l;
}

// The order of the steps matters. Menus and ribbon find commands by caption, so the actions come
// first; the ribbon's split buttons find their menus by name, so the menus come second; the layout
// needs the ribbon for its height. Options and grid size follow because they write to the status
// panels, and MAJFenetre closes by setting the state for a window without a template.
TFormEdition::TFormEdition(QWidget* Parent) : TCFenetre(Parent)
{
    Courant = this;
    FDialoguesQt = std::make_unique<IDialoguesEdition>();
    FDialogues = FDialoguesQt.get();
    setWindowState(Qt::WindowMaximized);
    setMinimumSize(640, 480);
    // Our own scroll bars sit beside the sheet, inside the rulers and above
    // the status bar; the area's own ones stay the source of the positions.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Canevas()->resize(2000, 2000);
    horizontalScrollBar()->setSingleStep(64);
    verticalScrollBar()->setSingleStep(64);
    // Created ahead of the ribbon and the status bar: Placer tests those two before it works, then
    // uses the overlay without a test of its own.
    FCalque = new TCalque(*this, Canevas());
    Canevas()->installEventFilter(this);
    FTimer = new QTimer(this);
    // The timer's work goes through Proteger like a command, so a failed save ends in a message
    // instead of an exception escaping into Qt's event loop.
    connect(FTimer, &QTimer::timeout, this, [this] { Proteger([this] { EnregistrementAutomatique(); }); });

    CreerActions();
    CreerMenus();
    CreerRuban();
    CreerDisposition();
    SetNomFichier(QString());
    FEnregistre = true;
    // The hooks are optional, hence the tests. This one runs before the options are read and the
    // window state is set; FenetreCreee below runs when the window is complete.
    if (CrochetsEdition().CreerOutils)
        CrochetsEdition().CreerOutils(*this);
    RelireOptions();
    SetTailleGrille(8);
    MAJFenetre();
    if (CrochetsEdition().FenetreCreee)
        CrochetsEdition().FenetreCreee(*this);
}

// The hook runs first, while the window's members are still whole. The event filter is removed
// before the selectors go, so no canvas event reaches this window's filter during the rest of the
// teardown.
TFormEdition::~TFormEdition()
{
    if (CrochetsEdition().RendreFenetres)
        CrochetsEdition().RendreFenetres(*this);
    if (Courant == this)
        Courant = nullptr;
    Canevas()->removeEventFilter(this);
    FCapture = nullptr;
    FSelecteurs.DetruireSelecteurs();
}

void TFormEdition::SetDialogues(IDialoguesEdition* D)
{
    // Null brings back the window's own Qt dialogs, so FDialogues is not null after construction.
    // A replacement is not owned here and must outlive its use by the window.
    FDialogues = D ? D : FDialoguesQt.get();
}

IDialoguesEdition& TFormEdition::Dialogues() const
{
    return *FDialogues;
}

// The common guard around commands and the timer. EAbort is a silent stop; another std::exception
// is shown as an error message and the designer carries on. An exception that does not derive from
// std::exception passes through.
void TFormEdition::Proteger(const std::function<void()>& Travail)
{
    try {
        Travail();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        QelMessageDlg::Afficher(MessageDe(e), mtError, mbOK);
    }
}

// ---- Commands -------------------------------------------------------------------------------

QAction* TFormEdition::NouvelleAction(const QString& Legende, const QKeySequence& Raccourci,
                                      std::function<void()> Effet)
{
    // The window as direct parent is what lets Action() find the command again later. Adding the
    // action to the window as well keeps its shortcut working when no menu or button shows it.
    auto* a = new TActionQELBouton(Legende, this);
    a->setShortcut(Raccourci);
    a->setShortcutContext(Qt::WindowShortcut);
    // An empty effect leaves the action unconnected. It still exists under its caption, so ribbon
    // and menus can refer to it.
    if (Effet)
        connect(a, &QAction::triggered, this, [this, Effet = std::move(Effet)] { Proteger(Effet); });
    addAction(a);
    return a;
}

// The caption is the key, compared exactly, ampersand included: "Supprimer" removes break bands
// while "&Supprimer" erases the selected contents. Changing a caption therefore means changing it
// at each lookup. The search stops at direct children, so pop-up items and split buttons with
// similar texts, owned by their menu or group, are not found.
QAction* TFormEdition::Action(const QString& Legende) const
{
    for (QAction* a : findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly))
        if (a->text() == Legende)
            return a;
    return nullptr;
}

QMenu* TFormEdition::Menu(const QString& Nom) const
{
    return findChild<QMenu*>(Nom, Qt::FindDirectChildrenOnly);
}

// The component held by the selector that FSelecteurs returns, or null without one. The menu and
// ribbon updates lean on this: dynamic_cast of null gives null, so their type tests simply come
// out false.
TCComposant* TFormEdition::ComposantPrincipal() const
{
    TCSelecteur* s = FSelecteurs.Selecteur();
    return s ? s->Contenu() : nullptr;
}

// A null class disarms the tool and brings the arrow back; another value is kept as the type to
// create and shows the cross.
void TFormEdition::ArmerOutil(TCClass Classe)
{
    FTypeCreationComposant = Classe;
    SetCurseur(Classe ? Qt::CrossCursor : Qt::ArrowCursor);
}

// Registers the commands once, under the captions that CreerMenus, CreerRuban, MAJRuban and
// MAJFenetre use to look them up. Nothing is placed on screen here.
void TFormEdition::CreerActions()
{
    const auto A = [this](const char* Legende, const QKeySequence& Raccourci, std::function<void()> Effet) {
        return NouvelleAction(QString::fromUtf8(Legende), Raccourci, std::move(Effet));
    };
    // The component is looked up when the command runs, not when it is registered, so the wizard
    // gets the selection of that moment. The name is kept as a bare pointer, which holds because
    // the callers pass string literals.
    const auto assistant = [this](const char* Nom, bool SurPrincipal) {
        return [this, Nom, SurPrincipal] {
            AssistantsEdition::Ouvrir(QString::fromUtf8(Nom), *this, SurPrincipal ? ComposantPrincipal() : nullptr);
        };
    };
    const QKeySequence aucun;
    A("&Fond de page", aucun, [this] { NouveauFDP(); });
    A("&Etat de détail", aucun, [this] { NouvelEtatComplexe(); });
    A("&Ouvrir", Qt::Key_F3, [this] { Ouvrir(); });
    A("Enregistrer", QKeySequence(Qt::CTRL | Qt::Key_S), [this] { Enregistrer(); });
    A("Enregistrer &sous", aucun, [this] { EnregistrerSous(); });
    A("&Fermer", aucun, [this] { Fermer(); });
    A("&Quitter", aucun, [this] { Quitter(); });
    A("&Exportation des textes", aucun, [this] { ExporterTextes(); });
    A("Exporter les rubriques sélectionnées", aucun, [this] { ExporterRubriques(); });
    A("&Aperçu avant impression", Qt::Key_F5, [this] { Apercu(); });
    A("&Imprimer", aucun, [this] { Imprimer(); });
    A("&Annuler", QKeySequence(Qt::ALT | Qt::Key_Backspace), [this] { Annuler(); });
    A("&Rechercher et remplacer", aucun, assistant("TFormRechercherRemplacer", false));
    // The clipboard uses the Insert and Delete combinations because Ctrl+C, Ctrl+V and Ctrl+R
    // serve colours, front and back further down. In Qt, two enabled actions with the same
    // shortcut in one window make it ambiguous and neither runs, so check this table before
    // assigning a key.
    A("&Couper", QKeySequence(Qt::SHIFT | Qt::Key_Delete), [this] { Couper(PressePapiers()); });
    A("Co&pier", QKeySequence(Qt::CTRL | Qt::Key_Insert), [this] { Copier(PressePapiers()); });
    A("Co&ller", QKeySequence(Qt::SHIFT | Qt::Key_Insert), [this] { Coller(); });
    A("&Supprimer", QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] { EffacerContenus(true); });
    A("Sélection par &type de composants", aucun, assistant("TFormSelectionType", false));
    A("&Chercher les composants perdus", aucun, [this] {
        const int n = RepositionnerComposantsPerdus();
        if (n > 0)
            QelMessageDlg::Afficher(QString::number(n) + QStringLiteral(" composant(s) perdu(s) ont (a) été localisé(s) !"),
                                    mtInformation, mbOK);
        else
            QelMessageDlg::Afficher(QStringLiteral("Aucun composant perdu n'a été localisé !"), mtInformation, mbOK);
    });
    A("Chercher les composants de style", aucun, [this] {
        const int n = SelectionComposantsStyle();
        QelMessageDlg::Afficher(QStringLiteral("%1 composant(s) de style trouvé(s) !").arg(n), mtInformation, mbOK);
    });
    // Runs the same work as "Bandes de ruptures" below, but under a caption of its own, because
    // MAJRuban enables the two by different rules.
    A("Insérer", aucun, [this] { InsertionBandesDeRuptures(); });
    A("Bandes de ruptures", aucun, [this] { InsertionBandesDeRuptures(); });
    A("Supprimer", aucun, [this] { SuppressionBandesDeRuptures(); });
    A("Bande enfant", aucun, [this] { InsertionBandeEnfant(); });
    A("&Base de données", aucun, {});
    A("&Informations sur le document", aucun, [this] { InformationsModele(); });
    A("Co&mmentaires", aucun, assistant("TFormAssistantCommentaires", false));
    A("&Liste des champs modifiables", aucun, assistant("TFormAssistantTabulations", false));
    // The desktop's own character table and calculator, when installed.
    const auto programme = [](QStringList Noms) {
        // Tries the names in order and starts the first program found, detached so that it
        // survives the designer. When none is installed the command ends quietly.
        return [Noms] {
            for (const QString& n : Noms)
                if (const QString p = QStandardPaths::findExecutable(n); !p.isEmpty()) {
                    QProcess::startDetached(p, {});
                    return;
                }
        };
    };
    A("&Table de caractères", aucun, programme({QStringLiteral("gucharmap"), QStringLiteral("kcharselect")}));
    A("Calc&ulatrice", aucun,
      programme({QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"), QStringLiteral("galculator")}));
    A("Afficher &boîte à outils", QKeySequence(Qt::CTRL | Qt::Key_O), assistant("TFormBoiteOutils", false));
    A("Afficher assistant &alignement", aucun, assistant("TFormAlignement", false));
    A("Grille &centimétrique", aucun, [this] { BasculerGrilleCentimetrique(); });
    A("&Grille magnétique", Qt::Key_F4, [this] {
        AssistantsEdition::Ouvrir(QStringLiteral("TFormAssistantGrille"), *this, nullptr);
    });
    A("&Couleurs", QKeySequence(Qt::CTRL | Qt::Key_C), [this] { Couleurs(false); });
    A("&Fontes", Qt::Key_F6, [this] { FonteClick(); });
    A("&Couleur de bande", aucun, [this] { CouleurBande(); });
    A("Fonte par défaut", aucun, [this] { FonteParDefaut(); });
    A("&Mise en forme", QKeySequence(Qt::CTRL | Qt::Key_F), assistant("TFormAssistantMiseEnForme", true));
    A("&Assistant", Qt::Key_F2, [this] { SelectionAssistant(true); });
    A("&Type de données", QKeySequence(Qt::CTRL | Qt::Key_T), assistant("TFormAssistantTypeDeDonnees", true));
    A("&Assistant dimensions", QKeySequence(Qt::CTRL | Qt::Key_D), [this] {
        TCComposant* c = ComposantPrincipal();
        AssistantsEdition::Ouvrir(QStringLiteral("TFormAssistantComposant"), *this, c ? c : BandeActive());
    });
    // The options are read again only when Ouvrir reports true, so otherwise the settings in force
    // stay as they are.
    A("&Options", aucun, [this] {
        if (AssistantsEdition::Ouvrir(QStringLiteral("TFormOptions"), *this, nullptr))
            RelireOptions();
    });
    A("Mettre en a&vant plan", QKeySequence(Qt::CTRL | Qt::Key_V), [this] { AvantPlan(); });
    A("Mettre en a&rrière plan", QKeySequence(Qt::CTRL | Qt::Key_R), [this] { ArrierePlan(); });
    A("Style (ancrage)", Qt::Key_F7, assistant("TFormStyle", true));
    A("&A propos", aucun, [this] {
        QMessageBox::about(this, QStringLiteral("A propos"),
                           QStringLiteral("Editeur d'états\nConception des modèles d'états à bandes (*.veq)."));
    });
    A("Aide &éditeur", aucun, [] {
        const QString page = QString::fromLatin1(AdresseAide)
                                 .replace(QStringLiteral("%s"), QELVersionFichier::EstVersionAlpha()
                                                                    ? QStringLiteral("Alpha")
                                                                    : QStringLiteral("Prod"));
        QDesktopServices::openUrl(QUrl(page));
    });
    A("Tout fermer", aucun, {});
    A("&Tout imprimer", aucun, {});
    A("Tout enregistrer", aucun, {});

    struct TOutil
    {
        const char* Legende;
        const char* Classe;
    };
    // The captions are repeated in CreerMenus to fill the drop-downs, and the match is exact. A
    // caption changed here alone makes the tool vanish from its menu without an error.
    static const TOutil outils[] = {
        {"&Libellé simple", "TCLabel"},
        {"&Libellé court", "TCLabelCourt"},
        {"Libellé inve&rsé", "TCLabelReverse"},
        {"Libellé &orienté", "TCXLabel"},
        {"Champ &système", "TCSysteme"},
        {"Champ de d&onnée", "TCRubrique"},
        {"Champ &dynamique", "TCDyna"},
        {"Champ de calc&ul", "TCCalcul"},
        {"Champ de calcul d&ynamique", "TCCalculDyna"},
        {"Rectangle avec coins &carrés", "TCShape"},
        {"Rectangle avec coins &arrondis", "TCRRect"},
        {"Cercle ou &ellipse", "TCCercle"},
        {"Trait &vertical", "TCVGLigne"},
        {"Trait &horizontal", "TCHHLigne"},
        {"Trait diagonal haut bas (&\\)", "TCGDLigne"},
        {"Trait diagonal bas haut (&/)", "TCDGLigne"},
        {"Arc haut gauche", "TCHGArc"},
        {"Arc haut droit", "TCHDArc"},
        {"Arc bas gauche", "TCBGArc"},
        {"Arc bas droit", "TCBDArc"},
        {"&Image", "TCImage"},
        {"&Graphique", "TCChart"},
        {"&Zone de commentaires", "TCCommentaire"},
        {"Bouton", "TCBouton"},
        {"OLE", "TCOle"},
    };
    for (const TOutil& o : outils) {
        // The class is resolved once, while the window is being built, and captured by value;
        // clicking the tool makes no new lookup. The component classes thus have to be known
        // before a designer window is created.
        const TCClass c = ClassesComposants::Classe(QString::fromLatin1(o.Classe));
        A(o.Legende, aucun, [this, c] { ArmerOutil(c); });
    }
}

// Builds the pop-up menus of the components and bands, then the ribbon's drop-downs. Object names
// are the keys here: Menu() finds a menu by them. Ticks, visibility and changing texts are set in
// aboutToShow handlers, so a menu is brought up to date when it opens and not when the selection
// changes.
void TFormEdition::CreerMenus()
{
    const auto menu = [this](const char* Nom) {
        auto* m = new QMenu(this);
        m->setObjectName(QString::fromUtf8(Nom));
        return m;
    };
    // These actions belong to the menu, so they are separate from the window's commands: hiding or
    // disabling a command does not touch a pop-up item of similar caption.
    const auto item = [this](QMenu* M, const char* Legende, std::function<void()> Effet) {
        QAction* a = M->addAction(QString::fromUtf8(Legende));
        if (Effet)
            connect(a, &QAction::triggered, this, [this, Effet = std::move(Effet)] { Proteger(Effet); });
        return a;
    };
    // Forwards to the registered command, found at click time, so that the pop-up and the ribbon
    // share one effect.
    const auto commande = [this](const char* Legende) {
        return [this, Legende] {
            if (QAction* a = Action(QString::fromUtf8(Legende)))
                a->trigger();
        };
    };
    // Called twice for a component menu: with true for the entries at its top, with false for
    // those at its bottom. The entries special to the component type are added between the two
    // calls.
    const auto communs = [&](QMenu* M, bool Debut) {
        if (Debut) {
            item(M, "&Dimensions...", commande("&Assistant dimensions"));
            item(M, "&Assistant...", [this] { SelectionAssistant(true); });
            return;
        }
        item(M, "A&vant plan", [this] { AvantPlan(); });
        item(M, "A&rrière plan", [this] { ArrierePlan(); });
        item(M, "Style...", commande("Style (ancrage)"));
    };

    QMenu* label = menu("PopupMenuAssistantLabel");
    communs(label, true);
    // The object names let the aboutToShow handler find these items again. Their captions would
    // not do as keys, since the handler rewrites the text of "Transformer".
    item(label, "&Type de données...", commande("&Type de données"))->setObjectName(QStringLiteral("TypeDeDonnees"));
    item(label, "Transformer en...", [this] { TransformerChamp(); })->setObjectName(QStringLiteral("Transformer"));
    item(label, "&Couleurs...", [this] { Couleurs(false); });
    item(label, "&Fontes...", [this] { FonteClick(); });
    item(label, "&Couleur de fonte avancée...", [this] { Couleurs(true); });
    item(label, "&Mise en forme...", commande("&Mise en forme"))->setObjectName(QStringLiteral("MiseEnForme"));
    QAction* transparent = item(label, "Tra&nsparent", [this] { BasculerTransparent(); });
    transparent->setCheckable(true);
    transparent->setObjectName(QStringLiteral("Transparent"));
    QAction* taille = item(label, "&Taille automatique", [this] { BasculerTailleAutomatique(); });
    taille->setCheckable(true);
    taille->setObjectName(QStringLiteral("TailleAutomatique"));
    communs(label, false);
    // Adapts the menu to the selected component. A TCRubrique is offered the change to a dynamic
    // calculation, a TCCalculDyna the change to a "rubrique", and other types do not see the item.
    // A TCXLabel loses formatting and automatic size. With nothing selected the casts give null
    // and the ticks are cleared.
    connect(label, &QMenu::aboutToShow, this, [this, label] {
        TCComposant* c = ComposantPrincipal();
        auto* l = dynamic_cast<TCLabel*>(c);
        const bool orientable = dynamic_cast<TCXLabel*>(c) != nullptr;
        label->findChild<QAction*>(QStringLiteral("TypeDeDonnees"))->setVisible(dynamic_cast<TCDyna*>(c) != nullptr);
        QAction* t = label->findChild<QAction*>(QStringLiteral("Transformer"));
        const bool rubrique = dynamic_cast<TCRubrique*>(c) != nullptr;
        const bool calculDyna = dynamic_cast<TCCalculDyna*>(c) != nullptr;
        t->setVisible(rubrique || calculDyna);
        t->setText(rubrique ? QStringLiteral("Transformer en champ de calcul dynamique...")
                            : QStringLiteral("Transformer en rubrique..."));
        label->findChild<QAction*>(QStringLiteral("MiseEnForme"))->setVisible(!orientable);
        QAction* tr = label->findChild<QAction*>(QStringLiteral("Transparent"));
        tr->setChecked(l && l->Transparent());
        QAction* ta = label->findChild<QAction*>(QStringLiteral("TailleAutomatique"));
        ta->setVisible(!orientable);
        ta->setChecked(l && l->AutoSize());
    });

    QMenu* forme = menu("PopupMenuAssistantShape");
    communs(forme, true);
    item(forme, "&Couleur...", [this] { Couleurs(false); });
    communs(forme, false);

    QMenu* image = menu("PopupMenuAssistantImage");
    communs(image, true);
    // Qt flips the tick of a checkable item by itself on a click. The handler below sets it from
    // the component at the next opening, so the component's value decides what is shown.
    QAction* transparence = item(image, "&Transparence", [this] { BasculerTransparence(); });
    transparence->setCheckable(true);
    communs(image, false);
    connect(image, &QMenu::aboutToShow, this, [this, transparence] {
        auto* i = dynamic_cast<TCImage*>(ComposantPrincipal());
        transparence->setChecked(i && i->Transparence());
    });

    QMenu* ole = menu("PopupMenuAssistantOle");
    communs(ole, true);
    QAction* tailleOle = item(ole, "&Taille automatique", [this] { BasculerTailleAutomatiqueOle(); });
    tailleOle->setCheckable(true);
    communs(ole, false);
    connect(ole, &QMenu::aboutToShow, this, [this, tailleOle] {
        auto* o = dynamic_cast<TCOle*>(ComposantPrincipal());
        tailleOle->setChecked(o && o->AutoSize());
    });

    QMenu* composant = menu("PopupMenuAssistantComposant");
    communs(composant, true);
    communs(composant, false);

    QMenu* bande = menu("PopupMenuAssistantFondDePage");
    item(bande, "Nom...", [this] { NommerBande(); });
    QAction* dimensions = item(bande, "&Dimensions...", [this] {
        AssistantsEdition::Ouvrir(QStringLiteral("TFormAssistantComposant"), *this, BandeActive());
    });
    QAction* rupture = item(bande, "&Assistant bande de rupture...", [this] {
        AssistantsEdition::Ouvrir(QStringLiteral("TFormAssistantRupture"), *this, BandeActive());
    });
    QAction* supprimer = item(bande, "Supprimer bande...", [this] { SupprimerBandeActive(); });
    item(bande, "&Couleur de la bande...", [this] { CouleurBande(); });
    QAction* grille = item(bande, "Afficher &grille centimétrique", [this] { BasculerGrilleCentimetrique(); });
    grille->setCheckable(true);
    QAction* aligner = item(bande, "A&ligner sur la grille", [this] { BasculerAlignerGrille(); });
    aligner->setCheckable(true);
    aligner->setObjectName(QStringLiteral("AlignerGrille"));
    item(bande, "&Assistant grille magnétique...", [this] {
        AssistantsEdition::Ouvrir(QStringLiteral("TFormAssistantGrille"), *this, nullptr);
    });
    item(bande, "&Base de données...", {});
    item(bande, "&Information...", [this] { InformationsModele(); });
    // Without an active band the menu behaves as for tbFDP, so dimensions, break wizard and
    // deletion are hidden. A tbEnfant band gets dimensions and deletion, a tbDebutRupture band
    // dimensions and the break wizard.
    connect(bande, &QMenu::aboutToShow, this, [this, dimensions, rupture, supprimer, grille, aligner] {
        TCBande* b = BandeActive();
        const TTypeBande t = b ? b->TypeBande() : tbFDP;
        dimensions->setVisible(t != tbFDP);
        rupture->setVisible(t == tbDebutRupture);
        supprimer->setVisible(t == tbEnfant);
        grille->setChecked(b && b->Grille());
        // This tick follows the window's own flag, unlike the centimetre grid above, which is read
        // from the band.
        aligner->setChecked(FGrilleMagnetiqueActive);
    });

    // The drop-down menus of the ribbon.
    const auto deroulant = [&](const char* Nom, std::initializer_list<const char*> Legendes) {
        // The drop-downs hold the window's own QAction objects and not copies, so an enabled state
        // set by MAJRuban shows here too. A caption without a command is skipped.
        QMenu* m = menu(Nom);
        for (const char* l : Legendes)
            if (QAction* a = Action(QString::fromUtf8(l)))
                m->addAction(a);
        return m;
    };
    // The first caption of a list has a second role: the split button's body runs the first
    // visible command, so "Bandes" inserts a child band when its body is clicked. Reordering a
    // list changes that default.
    deroulant("Nouveau", {"&Fond de page", "&Etat de détail"});
    deroulant("Bandes", {"Bande enfant", "Bandes de ruptures"});
    deroulant("Libellés", {"&Libellé court", "&Libellé simple", "Libellé inve&rsé", "Libellé &orienté"});
    deroulant("Champs", {"Champ &système", "Champ de d&onnée", "Champ &dynamique", "Champ de calc&ul",
                         "Champ de calcul d&ynamique"});
    deroulant("Figures géométriques",
              {"Rectangle avec coins &carrés", "Rectangle avec coins &arrondis", "Cercle ou &ellipse",
               "Trait &vertical", "Trait &horizontal", "Trait diagonal haut bas (&\\)", "Trait diagonal bas haut (&/)",
               "Arc haut gauche", "Arc haut droit", "Arc bas gauche", "Arc bas droit"});
    deroulant("Autres", {"&Image", "&Graphique", "&Zone de commentaires", "Bouton", "OLE"});
}

// Builds the pages from left to right. MAJFenetre uses the Onglet... constants as tab indexes, so
// their values must follow the order of the pages here. Groups that change with the state of the
// window are kept in lists while they are built.
void TFormEdition::CreerRuban()
{
    FRuban = new TQELMenuRuban(this);
    FRuban->setObjectName(QStringLiteral("QELMenuRubanMenu"));
    FRuban->Onglets()->setFocusPolicy(Qt::NoFocus);
    TQELMenuConteneurHorizontal* page = nullptr;
    // One group of buttons; the next group follows a separator.
    const auto groupe = [&](std::initializer_list<const char*> Legendes) {
        // A separator is added ahead of a group when the page already has one. These are just
        // candidates: MAJSeparateurs decides which of them show.
        if (page->findChildren<TQELMenuConteneur*>(QString(), Qt::FindDirectChildrenOnly).size() > 0)
            page->AjouterSeparateur();
        TQELMenuConteneurHorizontal* g = page->AjouterGroupeHorizontal();
        for (const char* l : Legendes) {
            const QString legende = QString::fromUtf8(l);
            // The ">" is a mark of this table and is cut off with mid(1): ">Bandes" means a split
            // button on the menu named "Bandes". The menu must exist by now, and the assertion
            // checks that in debug builds.
            if (legende.startsWith(u'>')) {
                // A split button over the menu of that name: its arrow opens
                // the menu, its body runs the menu's first command.
                QMenu* m = Menu(legende.mid(1));
                Q_ASSERT(m);
                auto* a = new QAction(legende.mid(1), g);
                // The search stops at the first visible command even when it is disabled; the
                // click then does nothing rather than run the second command, which the user did
                // not ask for.
                connect(a, &QAction::triggered, this, [m] {
                    for (QAction* premiere : m->actions())
                        if (premiere->isVisible() && !premiere->isSeparator()) {
                            if (premiere->isEnabled())
                                premiere->trigger();
                            return;
                        }
                });
                TQELMenuBouton* b = g->AjouterBouton(a);
                b->SetDropDownMenu(m);
                b->SetStyleBouton(TQELMenuBouton::bsSplitButton);
                b->SetActionDeZone(true);
                continue;
            }
            if (QAction* a = Action(legende))
                g->AjouterBouton(a);
        }
        return g;
    };
    // Sets the page that the following calls of groupe fill, so it has to come before the first
    // group of a tab; until then the page pointer is null.
    const auto nouvelle = [&](const char* Titre) { page = FRuban->AjouterPage(QString::fromUtf8(Titre)); };

    nouvelle("    Accueil    ");
    // Two lists with different lives: FGroupesCaches is hidden at the end of this method and not
    // shown again by MAJFenetre, whereas FGroupesModele appears and disappears with the template.
    FGroupesCaches << groupe({">Nouveau", "&Ouvrir"});
    FGroupesModele << groupe({"Enregistrer"});
    groupe({"Insérer", "Supprimer"});
    FGroupesCaches << groupe({"&Base de données", "&Liste des champs modifiables", "Co&mmentaires",
                              "&Informations sur le document"});
    groupe({"Calc&ulatrice", "&Table de caractères"});
    groupe({"Afficher &boîte à outils", "Afficher assistant &alignement"});
    groupe({"Grille &centimétrique", "&Grille magnétique"});
    groupe({"&Couleurs", "&Fontes"});

    nouvelle("    Fichier    ");
    // Without a template this tab is the only one: creating and opening stay
    // on it, closing shows with a template only.
    groupe({">Nouveau", "&Ouvrir", "&Fermer"});
    FGroupesModele << groupe({"Enregistrer"});
    FGroupesCaches << groupe({"Enregistrer &sous"});
    FGroupesModele << groupe({"&Exportation des textes", "Exporter les rubriques sélectionnées"});
    FGroupesModele << groupe({"&Aperçu avant impression", "&Imprimer"});
    groupe({"&Quitter"});

    nouvelle("    Edition    ");
    groupe({"&Annuler"});
    groupe({"&Rechercher et remplacer"});
    groupe({"Co&pier", "&Couper", "Co&ller"});
    groupe({"&Supprimer"});
    groupe({"Sélection par &type de composants", "&Chercher les composants perdus",
            "Chercher les composants de style"});
    groupe({"&Grille magnétique"});

    nouvelle("    Affichage     ");
    groupe({"Grille &centimétrique", "&Grille magnétique"});
    groupe({"Afficher &boîte à outils", "Afficher assistant &alignement"});

    nouvelle("    Insérer    ");
    groupe({">Bandes", ">Libellés", ">Champs", ">Figures géométriques", ">Autres"});

    nouvelle("    Outils    ");
    FGroupeSelection = groupe({"&Assistant", "&Assistant dimensions", "Bandes de ruptures"});
    groupe({"&Mise en forme"});
    groupe({"&Type de données"});
    groupe({"&Couleurs", "&Fontes", "Fonte par défaut", "&Couleur de bande"});
    groupe({"Mettre en a&vant plan", "Mettre en a&rrière plan", "Style (ancrage)"});
    FGroupesCaches << groupe({"&Base de données", "&Liste des champs modifiables", "Co&mmentaires",
                              "&Informations sur le document"});
    groupe({"Calc&ulatrice", "&Table de caractères"});
    groupe({"&Options"});

    nouvelle("    Aide    ");
    groupe({"Aide &éditeur", "&A propos"});

    // Hiding the groups alone would not cover buttons in mixed groups, such as "&A propos" beside
    // the help command, so the loop below hides the actions as well. The band pop-up's
    // "&Information..." item is a separate action and stays visible.
    for (TQELMenuConteneur* g : FGroupesCaches)
        g->hide();
    // The two kinds of new template stay visible: they are the "Nouveau"
    // drop-down's only items.
    for (const char* l : {"&Base de données", "&Liste des champs modifiables", "Co&mmentaires",
                          "&Informations sur le document", "Enregistrer &sous", "&A propos"})
        Action(QString::fromUtf8(l))->setVisible(false);
    FRuban->SetPageActive(OngletAccueil);
    // Connected after the pages are added and the first one chosen, so building the ribbon does
    // not trigger MAJRuban for each tab change.
    connect(FRuban->Onglets(), &QTabBar::currentChanged, this, [this] { MAJRuban(); });
    FRuban->installEventFilter(this);
}

// Creates the rulers, visible scroll bars and status bar around the sheet; their positions are
// left to Placer. The rulers are 1500 long inside frames that clip them, so MAJRegles scrolls a
// ruler by moving it within its frame.
void TFormEdition::CreerDisposition()
{
    FCadreRegleX = new QWidget(this);
    FCadreRegleY = new QWidget(this);
    FRegleX = new TRegle(FCadreRegleX);
    FRegleX->setObjectName(QStringLiteral("RegleX"));
    FRegleX->resize(1500, EpaisseurRegle);
    FRegleY = new TRegle(FCadreRegleY);
    FRegleY->setObjectName(QStringLiteral("RegleY"));
    FRegleY->SetDirection(roVerticale);
    FRegleY->resize(EpaisseurRegle, 1500);
    for (TRegle* r : {FRegleX, FRegleY})
        r->SetCouleurDeFond(CouleurVEQ(CouleurRegles));

    FDefilH = new QScrollBar(Qt::Horizontal, this);
    FDefilV = new QScrollBar(Qt::Vertical, this);
    // Ties a visible bar to the area's hidden one in both directions. This does not loop, because
    // QScrollBar emits valueChanged only when the value really changes: the echo arrives with an
    // equal value and stops. Rulers follow the source bar, so they move whichever side started the
    // scroll.
    const auto relier = [this](QScrollBar* Visible, QScrollBar* Source) {
        const auto copier = [Visible, Source] {
            Visible->setRange(Source->minimum(), Source->maximum());
            Visible->setPageStep(Source->pageStep());
            Visible->setSingleStep(Source->singleStep());
        };
        connect(Source, &QScrollBar::rangeChanged, Visible, copier);
        connect(Source, &QScrollBar::valueChanged, Visible, &QScrollBar::setValue);
        connect(Visible, &QScrollBar::valueChanged, Source, &QScrollBar::setValue);
        connect(Source, &QScrollBar::valueChanged, this, [this] { MAJRegles(); });
        // The canvas size and the step of 64 were set earlier in the constructor, before these
        // connections existed, so the present values are copied once by hand.
        copier();
    };
    relier(FDefilH, horizontalScrollBar());
    relier(FDefilV, verticalScrollBar());

    FStatut = new QStatusBar(this);
    FStatut->setSizeGripEnabled(false);
    // Each panel is at least wide enough for its longest text in the
    // window's font: the positions and sizes, the grid's inch steps.
    const QStringList plusLongs[4] = {{QStringLiteral("(-88,88; -88,88)")},
                                      {QStringLiteral("(88,88; 88,88)")},
                                      {TexteGrille(5, false), TexteGrille(6, false), TexteGrille(8, false),
                                       TexteGrille(10, false), TexteGrille(12, false), TexteGrille(16, false)},
                                      {}};
    // Minimum widths, raised where the font needs more: a sample text 90 wide with no label margin
    // asks for 90 + 8 = 98 and beats the 80 of the first panel. The grid texts are measured with
    // "(désactivée)", the longer ending. The last panel has no samples and stays at 256.
    const int largeurs[4] = {80, 72, 152, 256};
    for (int i = 0; i < 4; ++i) {
        auto* p = new QLabel(FStatut);
        int largeur = largeurs[i];
        for (const QString& t : plusLongs[i])
            largeur = std::max(largeur, p->fontMetrics().horizontalAdvance(t) + 2 * p->margin() + 8);
        p->setFixedWidth(largeur);
        FStatut->addWidget(p);
        FPanneaux[i] = p;
    }
    Placer();
}

// Lays out the parts by hand. With an 800 x 600 window, a ribbon of 120, a status bar of 22 and
// scroll bars of 16, the margins are 20, 140, 16 and 38, which leaves a viewport of 764 x 422; the
// ruler frames and scroll bars get the same 764 and 422, so they line up with it.
void TFormEdition::Placer()
{
    // Resize events can arrive while the constructor is still at work, before these parts exist.
    // CreerDisposition calls this method again once they do.
    if (!FRuban || !FStatut)
        return;
    const int w = width(), h = height();
    // The ribbon fixes its own height (tabs alone when floating).
    const int hr = std::max(FRuban->minimumHeight(), FRuban->sizeHint().height());
    const int hs = FStatut->sizeHint().height();
    const int eb = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    FRuban->setGeometry(0, 0, w, hr);
    setViewportMargins(EpaisseurRegle, hr + EpaisseurRegle, eb, eb + hs);
    // The sizes are held at 0 or more, since a window smaller than its fixed parts would give a
    // negative width or height.
    FCadreRegleX->setGeometry(EpaisseurRegle, hr, std::max(0, w - EpaisseurRegle - eb), EpaisseurRegle);
    FCadreRegleY->setGeometry(0, hr + EpaisseurRegle, EpaisseurRegle, std::max(0, h - hr - EpaisseurRegle - eb - hs));
    FDefilH->setGeometry(EpaisseurRegle, h - hs - eb, std::max(0, w - EpaisseurRegle - eb), eb);
    FDefilV->setGeometry(w - eb, hr + EpaisseurRegle, eb, std::max(0, h - hr - EpaisseurRegle - eb - hs));
    FStatut->setGeometry(0, h - hs, w, hs);
    FCalque->setGeometry(Canevas()->rect());
    MAJRegles();
}

void TFormEdition::resizeEvent(QResizeEvent* E)
{
    TCFenetre::resizeEvent(E);
    Placer();
}

void TFormEdition::wheelEvent(QWheelEvent* E)
{
    // A usual wheel notch reports 120, so the sheet moves 120 pixels, up when the wheel turns away
    // from the user. The hidden bar is the one set: it clamps the value, and the visible bar and
    // the rulers follow through their connections.
    verticalScrollBar()->setValue(verticalScrollBar()->value() - E->angleDelta().y());
    E->accept();
}

void TFormEdition::MAJRegles()
{
    // The rulers' zero stays on the page's corner as the sheet scrolls.
    const int x = horizontalScrollBar()->value(), y = verticalScrollBar()->value();
    // A ruler moves along its own axis alone. Scrolled by 100, the horizontal one starts at
    // Decalage - 100, the same shift as the sheet's.
    FRegleX->move(Decalage - x, 0);
    FRegleY->move(0, Decalage - y);
    AncienScrollX = x;
    AncienScrollY = y;
}

void TFormEdition::ScrollingXY(int X, int Y)
{
    TCFenetre::ScrollingXY(X, Y);
    MAJRegles();
}

void TFormEdition::SetCurseur(Qt::CursorShape C)
{
    Canevas()->setCursor(C);
}

// A panel number outside 0 to 3 gives an empty text instead of reading past the array.
QString TFormEdition::TexteStatut(int Panneau) const
{
    return Panneau >= 0 && Panneau < 4 ? FPanneaux[Panneau]->text() : QString();
}

// ---- Options --------------------------------------------------------------------------------

void TFormEdition::RelireOptions()
{
    FOptions = TOptionsEdition::Lire();
    AppliquerOptions();
}

void TFormEdition::AppliquerOptions()
{
    // The stored option replaces the window's present state, so a magnetic grid switched through
    // SetGrilleMagnetiqueActive goes back to the option's value whenever the options are read
    // again.
    FGrilleMagnetiqueActive = FOptions.GrilleMagnetique;
    SetCompresserVEQ(FOptions.Compression);
    MAJStatutGrille();
    if (ModelePresent())
        InitialiserTimer();
}

void TFormEdition::SetGrilleMagnetiqueActive(bool A)
{
    FGrilleMagnetiqueActive = A;
    MAJStatutGrille();
}

// Stopping first means that a change of options or of template restarts the full delay. Minutes
// become milliseconds: 10 gives 600000. The timer stays stopped without a template or when
// automatic saving is off.
void TFormEdition::InitialiserTimer()
{
    FTimer->stop();
    FTimer->setInterval(FOptions.MinutesEnregistrement() * 60000);
    if (FOptions.EnregistrementAutomatique && ModelePresent())
        FTimer->start();
}

void TFormEdition::SetTailleGrille(int T)
{
    // The base class must store the size first, because MAJStatutGrille reads it back through
    // TailleGrille(); a size of 8 then shows as "1/12 de pouce".
    TCFenetre::SetTailleGrille(T);
    MAJStatutGrille();
}

void TFormEdition::MAJStatutGrille()
{
    // The panel is tested because the grid may be set before CreerDisposition has made the labels.
    if (FPanneaux[2])
        FPanneaux[2]->setText(TexteGrille(TailleGrille(), FGrilleMagnetiqueActive));
}

// ---- Ribbon state ---------------------------------------------------------------------------

void TFormEdition::MAJRuban()
{
    // Recomputes which commands are enabled from the selection, the active band and the undo list.
    // It changes the shared actions, so ribbon buttons, drop-downs and shortcuts follow together.
    // Whoever changes one of these inputs has to call it, or the commands keep their old state.
    TCComposant* c = ComposantPrincipal();
    const bool selection = c != nullptr;
    const bool label = dynamic_cast<TCLabel*>(c) != nullptr;
    const bool image = dynamic_cast<TCImage*>(c) != nullptr;
    const bool plusieursBandes = FondDePage().NbComposants() > 1;
    TCBande* b = BandeActive();
    const auto activer = [this](const char* Legende, bool Actif) {
        if (QAction* a = Action(QString::fromUtf8(Legende)))
            a->setEnabled(Actif);
    };
    activer("&Couleurs", selection && !image);
    activer("&Fontes", label);
    for (const char* l : {"Insérer", "Supprimer", "Bandes de ruptures", "Bande enfant"})
        activer(l, plusieursBandes);
    activer("&Annuler", ListeAnnuler().Count() > 0);
    for (const char* l : {"&Assistant", "Mettre en a&vant plan", "Mettre en a&rrière plan", "Style (ancrage)",
                          "&Assistant dimensions"})
        activer(l, selection);
    activer("&Mise en forme", label);
    activer("&Type de données", dynamic_cast<TCDyna*>(c) != nullptr);
    // Narrows what the loop above has just set: with several bands, "Bandes de ruptures" also
    // needs an active band of type tbDebutRupture. In the other case the loop has already disabled
    // it, so the order of the two steps matters.
    if (plusieursBandes)
        activer("Bandes de ruptures", b && b->TypeBande() == tbDebutRupture);
    // The group stays enabled without a selection while the active band is not tbFDP. This opens
    // the container only: a button in it still depends on its own action.
    if (FGroupeSelection)
        FGroupeSelection->setEnabled(selection || (b && b->TypeBande() != tbFDP));
    for (const char* l : {"Co&pier", "&Couper", "&Supprimer"})
        activer(l, selection);
}

void TFormEdition::MAJRupture()
{
    MAJRuban();
}

// Switches the window between its two states, with and without a template. Tabs are shown before a
// page is made active, and separators are worked out after the groups' visibility because they
// depend on it. Placer comes last, as the ribbon's height may have changed.
void TFormEdition::MAJFenetre()
{
    const bool present = ModelePresent();
    // The "Fichier" and "Aide" tabs are not in this list, so they remain when no template is open.
    for (int i : {OngletAccueil, OngletEdition, OngletAffichage, OngletInserer, OngletOutils})
        FRuban->Onglets()->setTabVisible(i, present);
    for (TQELMenuConteneur* g : FGroupesModele)
        g->setVisible(present);
    Action(QStringLiteral("&Fermer"))->setVisible(present);
    MAJSeparateurs();
    MAJStatutGrille();
    if (present) {
        InitialiserTimer();
        FRuban->SetPageActive(OngletAccueil);
    } else {
        FTimer->stop();
        // The two names ending in ".Masquer" go through the same dispatch as the wizards, with no
        // component, so the window needs no pointer to the toolbox or the alignment window.
        AssistantsEdition::Ouvrir(QStringLiteral("TFormBoiteOutils.Masquer"), *this, nullptr);
        AssistantsEdition::Ouvrir(QStringLiteral("TFormAlignement.Masquer"), *this, nullptr);
        FRuban->SetPageActive(OngletFichier);
    }
    MAJRuban();
    Placer();
}

// Walks the children of a page in order and holds back the latest separator until a group with
// something to show follows. For A, separator 1, hidden B, separator 2, C, separator 1 is replaced
// by separator 2, which shows before C. Separators ahead of the first shown group or after the
// last stay hidden.
void TFormEdition::MAJSeparateurs()
{
    // A separator shows only between two groups that show a button: hidden
    // groups and buttons leave no empty gap behind them.
    const auto garni = [](const TQELMenuConteneur* G) {
        // isHidden and not isVisible: a widget on a page that is not in front, or in a window not
        // yet shown, is not visible although nobody hid it, and its separators would be lost.
        if (G->isHidden())
            return false;
        const QList<QWidget*> enfants = G->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        return std::any_of(enfants.cbegin(), enfants.cend(), [](const QWidget* W) { return !W->isHidden(); });
    };
    for (int i = 0; i < FRuban->Onglets()->count(); ++i) {
        TQELMenuSeparateur* enAttente = nullptr;
        bool avant = false;
        for (QObject* o : FRuban->ConteneurPage(i)->children()) {
            if (auto* s = qobject_cast<TQELMenuSeparateur*>(o)) {
                s->hide();
                if (avant)
                    enAttente = s;
            } else if (auto* g = qobject_cast<TQELMenuConteneur*>(o); g && garni(g)) {
                // Reached for a group that shows something. The pending separator is used up here,
                // so it cannot be shown for a later group, and from now on separators on this page
                // count.
                if (enAttente)
                    enAttente->show();
                enAttente = nullptr;
                avant = true;
            }
        }
    }
}

// ---- Wizards --------------------------------------------------------------------------------

void TFormEdition::SelectionAssistant(bool PrevoirAnnuler)
{
    // Opens the wizard of the selected component, and does nothing without one. With
    // PrevoirAnnuler the selection is copied to the undo list beforehand, since the state to
    // restore is the one before the wizard writes.
    TCComposant* c = ComposantPrincipal();
    if (!c)
        return;
    if (PrevoirAnnuler)
        Copier(ListeAnnuler());
    OuvrirAssistantClasse(*c);
    // The selector is fetched again because the selection may have changed while the wizard was
    // open. Its frame is recalculated in case the component has a new size, then both the canvas
    // and the overlay above it are repainted.
    if (TCSelecteur* s = FSelecteurs.Selecteur())
        s->Recalculer();
    Canevas()->update();
    FCalque->update();
    MAJRuban();
}

void TFormEdition::OuvrirAssistantClasse(TCComposant& C)
{
    const auto ouvrir = [&](const char* Nom) {
        AssistantsEdition::Ouvrir(QString::fromLatin1(Nom), *this, &C);
    };
    // A plug-in wizard first, when loaded.
    const auto greffon = [&](const char* Nom, const char* Sinon) {
        // A false result opens the built-in wizard whatever the reason for it, so a plug-in wizard
        // that has done its part must report true or a second dialog follows.
        if (!AssistantsEdition::Ouvrir(QString::fromLatin1(Nom), *this, &C))
            ouvrir(Sinon);
    };
    // The first matching cast wins, so a class has to be tested before the classes it derives
    // from; otherwise the more general wizard would open. Place a new component type with that in
    // mind. A type that matches nothing opens no wizard.
    if (dynamic_cast<TCCalculDyna*>(&C))
        greffon("AssistantCalculDyna", "TFormAssistantCalculDyna");
    else if (dynamic_cast<TCCalcul*>(&C))
        ouvrir("TFormAssistantCalcul");
    else if (dynamic_cast<TCRubrique*>(&C))
        greffon(FDP() ? "AssistantRubrique" : "AssistantChamp", "TFormAssistantChamps");
    else if (dynamic_cast<TCSysteme*>(&C))
        ouvrir("TFormAssistantSysteme");
    else if (dynamic_cast<TCDyna*>(&C))
        greffon("AssistantDyna", "TFormAssistantDyna");
    else if (dynamic_cast<TCXLabel*>(&C))
        ouvrir("TFormAssistantXLabel");
    else if (dynamic_cast<TCLabel*>(&C))
        ouvrir("TFormAssistantLabel");
    else if (dynamic_cast<TCShape*>(&C))
        ouvrir("TFormAssistantShape");
    else if (dynamic_cast<TCChart*>(&C))
        ouvrir("TFormAssistantGraph");
    else if (dynamic_cast<TCBouton*>(&C))
        ouvrir("TFormAssistantBouton");
    else if (auto* i = dynamic_cast<TCImage*>(&C)) {
        // Images, like OLE objects below, go straight to a file dialog, which is given the current
        // file's name without its folder. An empty answer means no choice and leaves the component
        // as it was.
        const QString f = Dialogues().FichierOuvrir(this, QFileInfo(i->NomFichier()).fileName(),
                                                    QStringLiteral("Bitmap (*.bmp);;Jpeg (*.jpg *.jpeg);;Png (*.png)"));
        if (!f.isEmpty())
            i->ChargerFichier(f, false);
    } else if (auto* o = dynamic_cast<TCOle*>(&C)) {
        const QString f =
            Dialogues().FichierOuvrir(this, QFileInfo(o->NomFichier()).fileName(), QStringLiteral("Tous (*)"));
        if (!f.isEmpty())
            o->ChargerOle(f);
    }
}

void TFormEdition::InformationsModele()
{
    // Same pattern as greffon: the built-in dialog opens when the first call returns false. The
    // title is refreshed afterwards in both cases.
    if (!AssistantsEdition::Ouvrir(QStringLiteral("AssistantEtat"), *this, nullptr))
        AssistantsEdition::Ouvrir(QStringLiteral("TFormAssistantEtat"), *this, nullptr);
    MAJTitre();
}

// The sheet goes back to its origin first, then band heights are recalculated before the positions
// of the components, and the selectors come after both because they frame the moved components.
// The repaint waits until the figures agree.
void TFormEdition::MAJHtBandesEtPosComposants(int Debut, int Largeur)
{
    ScrollingXY(0, 0);
    FondDePage().RecalculerHauteurBandes();
    RecalculerYComposants(Debut, Largeur);
    for (TCSelecteur* s : FSelecteurs.Vivants())
        s->Recalculer();
    Canevas()->update();
    FCalque->update();
}

// With several designer windows, this is what makes FormEdition() follow the one the user is
// working in. The ribbon is refreshed too, since the shared undo list may have changed in another
// window.
void TFormEdition::FormActivate()
{
    Courant = this;
    MAJRupture();
}

// Paints in two modes. Normally the canvas shows through, and only handles and rubber bands are
// drawn. During a drag the snapshot is drawn first and stands in for the canvas.
void TFormEdition::PeindreCalque(QPainter& P, const QRect& Zone) const
{
    if (!FInstantane.isNull()) {
        // The overlay is opaque during a drag, so Qt paints nothing beneath it. The white fill
        // covers what the snapshot does not, such as an area scrolled into view since it was
        // taken.
        P.fillRect(Zone, Qt::white);
        // The zone is in canvas coordinates and the snapshot starts at its origin: with the origin
        // at (300, 200), a zone at (350, 260) is read from (50, 60) of the picture.
        P.drawPixmap(Zone, FInstantane, Zone.translated(-FInstantaneOrigine));
    }
    FSelecteurs.Peindre(P);
    // The rubber bands: 2 pixels, black.
    QPen pen(Qt::black, 2);
    pen.setJoinStyle(Qt::MiterJoin);
    P.setPen(pen);
    P.setBrush(Qt::NoBrush);
    const auto bande = [&](const QRect& R) {
        // A 2-pixel pen is centred on its path, so the path is moved in by 1 to keep the line
        // inside the rectangle. For x = 10 and width 100 the path runs from 11 to 109 and the line
        // covers 10 to 12 and 108 to 110. RedessinerBande relies on this when it chooses its
        // strips.
        if (!R.isEmpty())
            P.drawRect(QRectF(R).adjusted(1, 1, -1, -1));
    };
    bande(FAncRect);
    for (const TCSelecteur* s : FSelecteurs.Vivants())
        bande(s->DepAncRect());
}

void TFormEdition::CommencerGlissement()
{
    // The visible part of the canvas as it is now, without the overlay.
    if (!FInstantane.isNull())
        return;
    // A scrolled canvas has a negative position in the viewport, so negating it gives the visible
    // corner: at (-300, -200) the view starts at (300, 200).
    const QRect vue(-Canevas()->pos(), viewport()->size());
    FInstantane = QPixmap(vue.size());
    FInstantaneOrigine = vue.topLeft();
    // Without the DrawChildren flag the overlay, a child of the canvas, stays out of the picture.
    // With it, the handles and bands of this moment would be frozen into the background of the
    // whole drag.
    Canevas()->render(&FInstantane, QPoint(), QRegion(vue), QWidget::DrawWindowBackground);
    // Set after the picture is taken. From here on Qt need not repaint the canvas under the
    // overlay at each mouse move, which is the gain of the snapshot.
    FCalque->setAttribute(Qt::WA_OpaquePaintEvent, true);
}

// Emptying the pixmap is what ends the drag mode, since painting and RedessinerBande test it. The
// overlay must stop being opaque as well, or the canvas would not show through again. A call
// without a drag under way does nothing.
void TFormEdition::FinirGlissement()
{
    if (FInstantane.isNull())
        return;
    FInstantane = QPixmap();
    FCalque->setAttribute(Qt::WA_OpaquePaintEvent, false);
    Canevas()->update();
}

// Invalidates the overlay where a rubber band was and where it is now. An empty rectangle stands
// for no band, as at the start or end of a drag, and two empty ones cause no repaint.
void TFormEdition::RedessinerBande(const QRect& Ancien, const QRect& Nouveau)
{
    // Over the canvas's picture a whole rectangle costs no more than its
    // outline, and a few large rectangles merge faster than many strips.
    if (!FInstantane.isNull()) {
        // An empty side is left out of the union by hand, because QRect::united ignores null
        // rectangles but not other empty ones, which could stretch the area for nothing.
        const QRect r = Ancien.isEmpty() ? Nouveau : Nouveau.isEmpty() ? Ancien : Ancien.united(Nouveau);
        if (!r.isEmpty())
            FCalque->update(r.adjusted(-2, -2, 2, 2));
        return;
    }
    // Only the outlines: the rest of the canvas is not painted again.
    const auto contour = [this](const QRect& R) {
        if (R.isEmpty())
            return;
        // The strips reach 1 pixel outside the rectangle and 3 inside, enough for the 2-pixel
        // line. For y = 10 and height 50 the grown rectangle runs from 9 to 60: the top strip
        // covers 9 to 12 for a line on 10 and 11, the bottom one 57 to 60 for a line on 58 and 59.
        const QRect r = R.adjusted(-1, -1, 1, 1);
        FCalque->update(QRect(r.left(), r.top(), r.width(), 4));
        FCalque->update(QRect(r.left(), r.bottom() - 3, r.width(), 4));
        FCalque->update(QRect(r.left(), r.top(), 4, r.height()));
        FCalque->update(QRect(r.right() - 3, r.top(), 4, r.height()));
    };
    contour(Ancien);
    contour(Nouveau);
}
