/*
 * Runs the firm's main window: a stacked widget whose page 0 is the firm view, with a grid of
 * client files above a grid of periods, followed by one page per open client file. Each page
 * carries its file code in the "Code" property, empty for page 0, and tabs are found through it
 * rather than by position. Opening a file goes through OuvrirVueDossier, then ActiverVue, which
 * ends by setting focus, title, side strip and ribbon height. Refreshes go through
 * RafraichirVueCourante, which serves the page on show. The constructor builds the widgets in
 * dependency order; DoShow then loads data and saved settings, and DoClose writes the settings
 * back.
 */
#include "console/fenetres/FormZovivivazudCabinet.h"

#include "console/fenetres/FormAProposZovivivazud.h"
#include "console/fenetres/FormOutilsQELPaie.h"
#include "console/fenetres/FormParamQuenbyCabinet.h"
#include "console/fenetres/FormRestaure.h"
#include "console/fenetres/FormZovivivazudDevalidation.h"
#include "console/fenetres/FormesEditionCabinet.h"
#include "console/fenetres/GrilleProgression.h"
#include "console/fenetres/ModeleGrilleCabinet.h"
#include "console/fenetres/PartageGrilles.h"
#include "console/fenetres/PopupEtatServiceCalcul.h"
#include "console/fenetres/Proteger.h"
#include "console/fenetres/VueDossier.h"
#include "console/gestion/GestionPeriode.h"
#include "console/gestion/GestionRestauration.h"
#include "console/gestion/ListesCabinet.h"
#include "console/service/ServiceCalculQELPaie.h"
#include "foundation/log/QELLog.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/platform/QELRegistre.h"
#include "foundation/runtime/Exception.h"
#include "ui/grids/ClavierGrille.h"
#include "ui/menus/FormQELMenuPopUpUtilisateur.h"
#include "ui/menus/LettresMenu.h"
#include "ui/menus/QELMenu.h"
#include "ui/menus/QELMenuBouton.h"
#include "ui/menus/QELMenuRuban.h"
#include "ui/menus/QELMenuSelecteur.h"
#include "ui/theme/DataModuleTheme.h"
#include "ui/theme/QELUtilsTheme.h"
#include "ui/wait/FormAttenteSansProgression.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {

// Holds the one callback that the whole process shares. Being a function-local static, it is built
// on first use, so registering it does not depend on the order in which other statics are
// initialised. It is empty until EnregistrerPousserProduction is called, which is why DoClose
// tests it before use.
TFormZovivivazudCabinet::TPousserProduction& pousserProduction()
{
    static TFormZovivivazudCabinet::TPousserProduction p;
    return p;
}


// A period as the grids show it, back to "YYYYMM".
QString PeriodeStockee(const QString& Affichee)
{
    // The separator at index 2 is skipped whatever it is: "03/2024" gives "2024" + "03", that is
    // "202403". This is the reverse of TModeleGrilleCabinet::PeriodeAffichee, so a change of the
    // shown format must be made in both places.
    return Affichee.mid(3, 4) + Affichee.left(2);
}

// Where each grid's columns find their values in a row.
namespace champs {
// Texts of a client-file row.
enum
{
    // These values index TLigneGrille::Textes, and both the column table of CreerVueGenerale and
    // the copy in RemplirListeDossiers use them. Code, Nom and AdrId come from the directory,
    // Periode and Commentaire from the progress query.
    Code,
    Nom,
    AdrId,
    Periode,
    Commentaire
};
// Counts of a client-file row.
enum
{
    // Indexes into TLigneGrille::Nombres. Total goes with both Calc and Valider, while transfers
    // and DSN have totals of their own, ATotalVirer and DsnTotal, because the progress columns
    // pair a count with its own total.
    NbSal,
    Calc,
    Valider,
    Virer,
    DsnOk,
    Total,
    ATotalVirer,
    DsnTotal
};
// Counts of a period row (its one text is the period).
enum
{
    // A second numbering of the same Nombres array, starting again at 0. A row filled with these
    // must only go to the period model: in a client-file row, index 0 is NbSal, not PerNbDossier.
    PerNbDossier,
    PerNbSal,
    PerCalc,
    PerVal,
    PerVirer,
    PerDsnOk,
    PerTotal,
    PerAVirer,
    PerDsnTotal
};
} // namespace champs

// Gives both grids the same read-only, single-row behaviour, so that currentIndex().row() alone
// tells which row the user means. A view owns neither its model nor its delegate: the delegate is
// parented to the grid here, and the model must be kept alive by the caller.
QTableView* CreerGrille(QWidget* Parent, QAbstractItemModel* Modele, const QString& Nom)
{
    auto* grille = new QTableView(Parent);
    grille->setObjectName(Nom);
    grille->setModel(Modele);
    grille->setSelectionBehavior(QAbstractItemView::SelectRows);
    grille->setSelectionMode(QAbstractItemView::SingleSelection);
    grille->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grille->setAlternatingRowColors(true);
    grille->verticalHeader()->hide();
    grille->verticalHeader()->setDefaultSectionSize(24);
    grille->setItemDelegate(new TDelegueProgression(grille));
    grille->horizontalHeader()->setHighlightSections(false);
    // Enter opens the row as a double click does; Tab leaves the grid.
    ClavierGrille::Installer(grille, {.EntreeOuvre = true});
    return grille;
}

// Marks the menu entry that refreshes at once. The other entries of that menu store an interval in
// milliseconds, or 0 for none, so this value must stay different from every interval offered.
constexpr int TagRafraichirImmediat = 3;

} // namespace

// Replaces the callback registered before, if there was one. It is read only when a window closes,
// so it may be registered before or after the window is built.
void TFormZovivivazudCabinet::EnregistrerPousserProduction(TPousserProduction Pousser)
{
    pousserProduction() = std::move(Pousser);
}

// Builds the window in an order that later steps rely on: the actions first, because the side bar
// looks them up by name, then the ribbon, whose refresh menu is handed to the file views, then the
// firm view, status bar, overflow menu and timers. Opening the first view comes last since it
// touches nearly all of these.
TFormZovivivazudCabinet::TFormZovivivazudCabinet(const QString& CodeDossierLancement, QWidget* Parent)
    : TFicheBDD(Parent)
{
    setObjectName(Section);
    setWindowFlags(Qt::Window);
    SetRacineBaseRegistre(RacineRegistre);
    QELMenu = new TQELMenu(this);
    QELMenuPopUpUtilisateur = new TQELMenuPopUpUtilisateur(this);
    QELMenuPopUpUtilisateur->setObjectName(QStringLiteral("QELMenuPopUpUtilisateur"));
    QELMenuPopUpUtilisateur->SetAfficherInfosUtilisateur(true);
    QELMenuPopUpUtilisateur->SetAfficherTheme(true);
    QELMenuPopUpUtilisateur->SurApresChangerTheme = [this] {
        Proteger([this] { QELMenuPopUpUtilisateurSurApresChangerTheme(); });
    };
    QELMenu->SetMenuUtilisateur(QELMenuPopUpUtilisateur);
    auto* disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->setSpacing(0);
    CreerActions();
    CreerRuban(disposition);

    auto* centre = new QHBoxLayout;
    centre->setContentsMargins(4, 4, 4, 4);
    auto* gauche = new QVBoxLayout;
    FZoneSelecteur = new QWidget(this);
    FZoneSelecteur->setObjectName(QStringLiteral("ZoneSelecteur"));
    FZoneSelecteur->setFixedWidth(76);
    FZoneSelecteur->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    gauche->addWidget(FZoneSelecteur, 1);
    auto* aide = new TQELMenuSelecteur(this);
    aide->setObjectName(QStringLiteral("QELMenuSelecteurAide"));
    // Short captions of their own under the buttons; each runs its action.
    const std::pair<const char*, const char*> boutonsAide[] = {
        {"ActionAide", "Aide"}, {"ActionDemandeAssist", "Assistance"}, {"ActionAProposDe", "À propos"}};
    for (const auto& [nom, legende] : boutonsAide) {
        // Found by the object name given in CreerActions and used without a null test, so the
        // names in the table above must match those exactly.
        QAction* action = Action(QLatin1String(nom));
        auto* bouton = new QAction(QString::fromUtf8(legende), aide);
        bouton->setToolTip(action->toolTip());
        bouton->setProperty("NomImage", action->property("NomImage"));
        // The button only triggers the window's action; the effect and its Proteger wrapper stay
        // in one place, whether it is started from here or from elsewhere.
        connect(bouton, &QAction::triggered, action, &QAction::trigger);
        aide->AjouterBouton(bouton);
    }
    aide->Loaded();
    aide->SetAutoSize(true);
    gauche->addWidget(aide);
    centre->addLayout(gauche);
    PageControlVues = new QStackedWidget(this);
    PageControlVues->setObjectName(QStringLiteral("PageControlVues"));
    QWidget* generale = CreerVueGenerale();
    // The empty code is the key of the firm view: OuvrirVueDossier with an empty string finds this
    // page like any other tab and activates it. It must be added first, since the closing, strip
    // and theme code all take page 0 for the firm view.
    generale->setProperty("Code", QString());
    PageControlVues->addWidget(generale);
    centre->addWidget(PageControlVues, 1);
    disposition->addLayout(centre, 1);
    CreerStatusBar(disposition);

    PopupMenuVuesDossiers = new QMenu(this);
    PopupMenuVuesDossiers->setObjectName(QStringLiteral("PopupMenuVuesDossiers"));
    LettresMenu::AttribuerAChaqueOuverture(PopupMenuVuesDossiers);

    FTimerRafraichir = new QTimer(this);
    FTimerRafraichir->setObjectName(QStringLiteral("TimerRafraichir"));
    connect(FTimerRafraichir, &QTimer::timeout, this, [this] {
        // A worker of the wait dialog holds the client-management
        // component: its connection is not shared across threads.
        if (TFormAttenteSansProgression::EnCours())
            return;
        Proteger([this] { RafraichirVueCourante(); });
    });
    FTimerChienDeGarde = new QTimer(this);
    FTimerChienDeGarde->setObjectName(QStringLiteral("TimerChienDeGardeSvc"));
    FTimerChienDeGarde->setInterval(IntervalleChienDeGarde);
    connect(FTimerChienDeGarde, &QTimer::timeout, this, [this] { Proteger([this] { VerifierEtatServiceCalcul(); }); });
    // Only the periodic check starts here. The first check is made by DoShow, so the panel does
    // not wait a whole interval for its state.
    FTimerChienDeGarde->start();

    AdvComboBoxBulCalc->setCurrentIndex(0);
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, true);
    QELUtilsTheme::InitialiserGrille(AdvColumnGridDossier);
    QELUtilsTheme::InitialiserGrille(AdvColumnGridPeriodes);
    // A provisional sort column: opening the firm view at the end of the constructor already fills
    // and sorts the grid, before DoShow reads the saved column.
    FColonneTri = ColPERIODE;

    // Stays empty when no code was given at launch or the directory does not know it, and the
    // empty code opens the firm view.
    QString code;
    if (!CodeDossierLancement.isEmpty() && ObtenirOrsaClientCabinet().DossierExiste(CodeDossierLancement))
        code = CodeCanonique(CodeDossierLancement);
    FEtatServiceCalcul = TEtatService::esOK;
    FInfosServiceCalcul.clear();
    FTimerRafraichir->stop();
    // Ticks the "no automatic refresh" entry, whose stored value is 0, to agree with the timer
    // stopped just above. DoShow applies the saved choice later.
    for (QAction* item : FMenuRafraichir->actions())
        item->setChecked(item->data().toInt() == 0);
    // Ready before its menu entry is first chosen.
    FFormQuenby = new TFormParamQuenbyCabinet(this);
    // A file that cannot open leaves the window on the firm view.
    Proteger([&] { OuvrirVueDossier(code); });
}

TFormZovivivazudCabinet::~TFormZovivivazudCabinet() = default;

void TFormZovivivazudCabinet::CreerActions()
{
    // Makes an action as a direct child of the window, named so that Action() can find it again.
    // Its effect runs inside Proteger; with an empty effect nothing is connected.
    const auto creer = [this](const char* Nom, const QString& Texte, const QKeySequence& Raccourci,
                              std::function<void()> Effet) {
        auto* a = new QAction(Texte, this);
        a->setObjectName(QLatin1String(Nom));
        a->setShortcut(Raccourci);
        a->setShortcutContext(Qt::WindowShortcut);
        if (Effet)
            connect(a, &QAction::triggered, this, [Effet] { Proteger(Effet); });
        // A shortcut only works once its action belongs to a widget. Adding it to the window makes
        // the key work even though no menu shows the action.
        addAction(a);
        return a;
    };
    creer("ActionQuitter", QStringLiteral("&Quitter"), QKeySequence(Qt::ALT | Qt::Key_F4), {});
    creer("ActionRafraichir", QStringLiteral("&Rafraîchir"), QKeySequence(Qt::Key_F5), [this] { ActionRafraichir(); });
    creer("ActionAProposDe", QStringLiteral("&A propos de..."), {}, [] {
        TFormAProposZovivivazud::AfficherAPropos();
    })->setToolTip(QStringLiteral("À propos de"));
    creer("ActionAide", QStringLiteral("Aide"), {}, [this] {
        ActionAide();
    })->setToolTip(QStringLiteral("Aide en ligne"));
    creer("ActionDemandeAssist", QStringLiteral("Assistance"), {}, [this] {
        ActionDemandeAssist();
    })->setToolTip(QStringLiteral("Demande d'assistance par mail"));
    Action(QStringLiteral("ActionAide"))->setProperty("NomImage", QStringLiteral("Commun\\Aide"));
    Action(QStringLiteral("ActionDemandeAssist"))->setProperty("NomImage", QStringLiteral("Commun\\Transferer"));
    // Not "Commun\A_propos": at the side bar's size the theme has only its
    // full-colour drawing, which the bar's single colour turns into a disc.
    Action(QStringLiteral("ActionAProposDe"))->setProperty("NomImage", QStringLiteral("Infobulle"));
    creer("ActionReinitPeriode", QStringLiteral("Réinitialiser la période"), QKeySequence(Qt::CTRL | Qt::Key_F2),
          [this] { ActionReinitPeriode(); });
    creer("ActionOuvrirOutils", QStringLiteral("Outils"), QKeySequence(Qt::CTRL | Qt::Key_F4), [this] {
        // Needs an open client file; on the firm view the shortcut does nothing. Title and view
        // are both reloaded afterwards because the tools dialog works on the file they show.
        if (TVueDossier* v = VueDossierActive()) {
            TFormOutilsQELPaie::Afficher(v->Code(), this);
            MettreAJourTitre();
            v->ActionRafraichir();
        }
    });
    creer("ActionOuvrirVariablesContrat", QStringLiteral("Ouvrir les variables contrat"),
          QKeySequence(Qt::ALT | Qt::Key_A), [this] {
              if (TVueDossier* v = VueDossierActive())
                  v->ActionOuvrirVariablesContrat();
          });
    creer("ActionRouvrirSaisie", QStringLiteral("Rouvrir la saisie"), QKeySequence(Qt::ALT | Qt::Key_O), [this] {
        if (TVueDossier* v = VueDossierActive())
            v->ActionRouvrirSaisie();
    });
}

// Looks only among the window's direct children, so the side bar's buttons and the entries of
// menus, which have other parents, are never returned by mistake. An unknown name gives null.
QAction* TFormZovivivazudCabinet::Action(const QString& Nom) const
{
    return findChild<QAction*>(Nom, Qt::FindDirectChildrenOnly);
}

void TFormZovivivazudCabinet::CreerRuban(QVBoxLayout* Disposition)
{
    QELMenuRuban = new TQELMenuRuban(this);
    QELMenuRuban->setObjectName(QStringLiteral("QELMenuRuban"));
    TQELMenuConteneurHorizontal* groupe =
        QELMenuRuban->AjouterPage(QStringLiteral("    A&ccueil    "))->AjouterGroupeHorizontal();
    // A large button of the page; with a menu, a click anywhere on it
    // drops the menu down.
    const auto bouton = [&](const char* Nom, const QString& Texte, const QString& Image, QMenu* Menu) {
        // The image name travels as a property of the action, as for the side bar. The action is
        // returned so that a button without a menu, such as the quit button, can be connected by
        // the caller.
        auto* action = new TActionQELBouton(Texte, groupe);
        action->setProperty("NomImage", Image);
        TQELMenuBouton* b = groupe->AjouterBouton(action);
        b->setObjectName(QLatin1String(Nom));
        if (Menu) {
            b->SetDropDownMenu(Menu);
            b->SetStyleBouton(TQELMenuBouton::bsSplitButton);
        }
        return action;
    };

    auto* parametres = new QMenu(this);
    parametres->setObjectName(QStringLiteral("MenuParametres"));
    IFormesEditionCabinet& formes = TFormesEditionCabinet::Formes();
    QAction* plan = parametres->addAction(QStringLiteral("&Plan de classement GED..."));
    plan->setObjectName(QStringLiteral("PlanClassementGED"));
    connect(plan, &QAction::triggered, this,
            [] { Proteger([] { TFormesEditionCabinet::Formes().AfficherPlanClassement(); }); });
    QAction* documents = parametres->addAction(QStringLiteral("Paramétrage des &documents..."));
    documents->setObjectName(QStringLiteral("PersonnalisationDesDocuments"));
    connect(documents, &QAction::triggered, this,
            [] { Proteger([] { TFormesEditionCabinet::Formes().AfficherPersonnalisationDocumentsCabinet(); }); });
    // Availability is read once, while the ribbon is built; whatever provides these forms has to
    // be in place before the window is constructed for the entries to be enabled.
    plan->setEnabled(formes.PlanClassementDisponible());
    documents->setEnabled(formes.PersonnalisationDocumentsDisponible());
    QAction* token = parametres->addAction(QStringLiteral("Paramétrage &Quenby..."));
    token->setObjectName(QStringLiteral("TokenQuenby"));
    connect(token, &QAction::triggered, this, [this] { Proteger([this] { TokenQuenbyClick(); }); });
    bouton("QELMenuBoutonParametres", QStringLiteral("&Paramètres"), QStringLiteral("Commun\\Parametres"), parametres);

    FMenuRafraichir = new QMenu(this);
    FMenuRafraichir->setObjectName(QStringLiteral("PopupMenuRafraichissement"));
    // The number is at once the timer interval in milliseconds and the value saved in the
    // registry: 60000 is one minute. DoShow looks the saved number up among these entries, so
    // changing one makes an earlier saved choice match nothing.
    const std::pair<const char*, int> items[] = {{"&Rafraichir immédiatement", TagRafraichirImmediat},
                                                 {"&30 secondes", 30000},
                                                 {"&1 minute", 60000},
                                                 {"&5 minutes", 300000},
                                                 {"&Pas de rafraichissement automatique", 0}};
    for (const auto& [texte, tag] : items) {
        QAction* item = FMenuRafraichir->addAction(QString::fromUtf8(texte));
        item->setData(tag);
        // The immediate refresh is a command, not a state, so it takes no tick. The exclusive tick
        // among the others is kept by ItemRafraichissementClick, not by an action group.
        item->setCheckable(tag != TagRafraichirImmediat);
        connect(item, &QAction::triggered, this, [this, item] { Proteger([&] { ItemRafraichissementClick(item); }); });
    }
    bouton("QELMenuBoutonRafraichir", QStringLiteral("Ac&tualisation auto"), QStringLiteral("MiseAJour"),
           FMenuRafraichir);

    auto* importation = new QMenu(this);
    importation->setObjectName(QStringLiteral("MenuImportation"));
    QAction* restauration = importation->addAction(QStringLiteral("&Restauration dossier"));
    restauration->setObjectName(QStringLiteral("ActionRestaurationDossier"));
    connect(restauration, &QAction::triggered, this, &TFormZovivivazudCabinet::RestaurationDossierClick);
    bouton("QELMenuBoutonImportation", QStringLiteral("&Importation"), QStringLiteral("Commun\\Importer"), importation);

    QAction* quitter =
        bouton("QELMenuBoutonQuitter", QStringLiteral("&Quitter"), QStringLiteral("Commun\\Quitter"), nullptr);
    // Quitting goes through close(), so closeEvent runs and the settings are saved as with any
    // other way of closing the window.
    connect(quitter, &QAction::triggered, this, &QWidget::close);
    Disposition->addWidget(QELMenuRuban);
}

// Builds page 0: the filter line, then the two grids in a splitter. Only the structure is made
// here; rows come from RemplirListeDossiers and periods from RemplirComboPeriodes.
QWidget* TFormZovivivazudCabinet::CreerVueGenerale()
{
    auto* vue = new QWidget(this);
    vue->setObjectName(QStringLiteral("TabSheetVueGenerale"));
    auto* disposition = new QVBoxLayout(vue);
    disposition->setContentsMargins(0, 0, 0, 0);

    auto* filtres = new QHBoxLayout;
    AdvEditRecherche = new QLineEdit(vue);
    AdvEditRecherche->setObjectName(QStringLiteral("AdvEditRecherche"));
    AdvEditRecherche->setPlaceholderText(QStringLiteral("Rechercher un dossier (code ou nom)"));
    // Lets eventFilter take the arrow and Enter keys, so the grid can be driven while the typing
    // focus stays in the search box.
    AdvEditRecherche->installEventFilter(this);
    connect(AdvEditRecherche, &QLineEdit::textChanged, this, [this] { AdvEditRechercheChange(); });
    auto* precedent = new QPushButton(QStringLiteral("▲"), vue);
    precedent->setObjectName(QStringLiteral("XPBitBtnPrecedent"));
    precedent->setToolTip(QStringLiteral("Résultat précédent"));
    connect(precedent, &QPushButton::clicked, this, [this] { XPBitBtnPrecedentClick(); });
    auto* suivant = new QPushButton(QStringLiteral("▼"), vue);
    suivant->setObjectName(QStringLiteral("XPBitBtnSuivant"));
    suivant->setToolTip(QStringLiteral("Résultat suivant"));
    connect(suivant, &QPushButton::clicked, this, [this] { XPBitBtnSuivantClick(); });
    const auto combo = [&](const char* Nom, const QStringList& Items) {
        auto* c = new QComboBox(vue);
        c->setObjectName(QLatin1String(Nom));
        c->addItems(Items);
        // Connected after the items are added: filling an empty combo box selects its first item
        // and signals the change, which would start a refresh before the grids below exist.
        connect(c, &QComboBox::currentIndexChanged, this, [this] { Proteger([this] { ActionRafraichir(); }); });
        return c;
    };
    // The index of the chosen entry is passed as it is to TListesCabinet, so the order of these
    // entries is part of the filter's meaning: reordering them would change what is queried, not
    // just what is shown.
    AdvComboBoxBulCalc = combo(
        "AdvComboBoxBulCalc",
        {QStringLiteral("Tous"), QStringLiteral("En attente"), QStringLiteral("En erreur"), QStringLiteral("Valides")});
    AdvComboBoxPeriode = combo("AdvComboBoxPeriode", {QStringLiteral("Tout")});
    AdvComboBoxPeriode->setMinimumContentsLength(8);
    // Index 0 is tested in RemplirListeDossiers to choose the collaborator's portfolio over the
    // full list of authorised files; keep that entry first.
    AdvComboBoxDossier =
        combo("AdvComboBoxDossier", {QStringLiteral("Mon portefeuille"), QStringLiteral("Tous les dossiers")});
    auto* rafraichir = new QToolButton(vue);
    rafraichir->setObjectName(QStringLiteral("QELMenuBoutonRaffraichirRechercheDossier"));
    rafraichir->setToolTip(QStringLiteral("Rafraîchir"));
    connect(rafraichir, &QToolButton::clicked, this, [this] { Proteger([this] { ActionRafraichir(); }); });
    FBoutonRafraichirRecherche = rafraichir;
    AppliquerIcones();
    // Each filter behind its label's Alt letter.
    const auto etiquette = [&](const QString& Texte, QWidget* Controle) {
        auto* l = new QLabel(Texte, vue);
        l->setBuddy(Controle);
        filtres->addWidget(l);
        filtres->addWidget(Controle, Controle == AdvEditRecherche ? 2 : 0);
    };
    etiquette(QStringLiteral("&Recherche :"), AdvEditRecherche);
    filtres->addWidget(precedent);
    filtres->addWidget(suivant);
    filtres->addSpacing(12);
    etiquette(QStringLiteral("&Bulletins :"), AdvComboBoxBulCalc);
    etiquette(QStringLiteral("Périod&e :"), AdvComboBoxPeriode);
    etiquette(QStringLiteral("Do&ssiers :"), AdvComboBoxDossier);
    filtres->addWidget(rafraichir);
    disposition->addLayout(filtres);

    auto* groupe = new QGroupBox(QStringLiteral(" Liste des dossiers "), vue);
    groupe->setObjectName(QStringLiteral("GroupBoxDossiers"));
    auto* dispositionGroupe = new QVBoxLayout(groupe);
    auto* separateur = new QSplitter(Qt::Vertical, groupe);
    separateur->setObjectName(QStringLiteral("SplitterDos"));

    using C = TColonneGrille;
    // The column order must follow the Col constants used throughout the window, and the headings
    // must stay in step with the columns. A progress column names a count and its total: with Calc
    // at 3 and Total at 12, the column has 3 out of 12 to show. The address is kept as a column
    // but hidden below.
    FModeleDossiers = new TModeleGrilleCabinet(
        {{C::cgVide},
         {C::cgPeriode, champs::Periode},
         {C::cgTexte, champs::Code},
         {C::cgTexte, champs::Nom},
         {C::cgNombre, champs::NbSal},
         {C::cgProgression, champs::Calc, champs::Total},
         {C::cgProgression, champs::Valider, champs::Total},
         {C::cgProgression, champs::Virer, champs::ATotalVirer},
         {C::cgProgression, champs::DsnOk, champs::DsnTotal},
         {C::cgTexte, champs::Commentaire},
         {C::cgTexte, champs::AdrId}},
        {QString(), QStringLiteral("Période"), QStringLiteral("Code"), QStringLiteral("Nom"),
         QStringLiteral("Nombre de salariés"), QStringLiteral("Bulletins calculés"),
         QStringLiteral("Bulletins validés"), QStringLiteral("Virements générés"), QStringLiteral("DSN acceptées"),
         QStringLiteral("Informations"), QStringLiteral("Informations")},
        this);
    AdvColumnGridDossier = CreerGrille(separateur, FModeleDossiers, QStringLiteral("AdvColumnGridDossier"));
    AdvColumnGridDossier->setColumnHidden(ColADR_ID, true);
    AdvColumnGridDossier->setColumnWidth(ColPremiere, 12);
    AdvColumnGridDossier->horizontalHeader()->setStretchLastSection(true);
    auto* commentaire = new TDelegueCommentaire(AdvColumnGridDossier);
    commentaire->SurBouton = [this](int Ligne) { Proteger([&] { AdvColumnGridDossierButtonClick(Ligne); }); };
    // A delegate set for one column takes precedence over the grid's general delegate, so only the
    // information column gets the button and the others keep their progress drawing.
    AdvColumnGridDossier->setItemDelegateForColumn(ColINFOS, commentaire);
    AdvColumnGridDossier->horizontalHeader()->setSectionsClickable(true);
    // Sorting is driven by hand rather than with the view's own sorting, so that TrierSurColonne
    // can refuse a column and remember the choice for the registry.
    connect(AdvColumnGridDossier->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int Colonne) { TrierSurColonne(Colonne); });
    connect(AdvColumnGridDossier, &QTableView::doubleClicked, this,
            [this](const QModelIndex& Index) { Proteger([&] { AdvColumnGridDossierDblClickCell(Index.row()); }); });
    AdvColumnGridDossier->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(AdvColumnGridDossier, &QWidget::customContextMenuRequested, this, [this](const QPoint& Position) {
        // Below the last row indexAt gives an invalid index, whose row is -1, and no menu opens.
        const int ligne = AdvColumnGridDossier->indexAt(Position).row();
        if (ligne >= 0)
            OuvrirMenuDossier(ligne, AdvColumnGridDossier->viewport()->mapToGlobal(Position));
    });
    FMenuDossier = new QMenu(this);
    FMenuDossier->setObjectName(QStringLiteral("PopupMenuDossier"));
    LettresMenu::AttribuerAChaqueOuverture(FMenuDossier);
    QAction* ouvrir = FMenuDossier->addAction(QStringLiteral("&Ouvrir dossier..."));
    ouvrir->setObjectName(QStringLiteral("MenuItemOuvrirDossier"));
    connect(ouvrir, &QAction::triggered, this, [this] {
        // The menu entry reads the current row, which OuvrirMenuDossier set to the clicked one
        // before showing the menu.
        Proteger([this] { AdvColumnGridDossierDblClickCell(AdvColumnGridDossier->currentIndex().row()); });
    });
    FItemVeronde = FMenuDossier->addAction(QStringLiteral("Ouvrir &Veronde collaborateur..."));
    FItemVeronde->setObjectName(QStringLiteral("MenuItemVeronde"));
    connect(FItemVeronde, &QAction::triggered, this, [this] {
        Proteger([this] {
            const int ligne = AdvColumnGridDossier->currentIndex().row();
            if (ligne >= 0)
                OuvrirAdresseWeb(
                    ObtenirOrsaClientCabinet().GetURLDossier(FModeleDossiers->Texte(ligne, ColCODE_DOS).trimmed()));
        });
    });

    FModelePeriodes = new TModeleGrilleCabinet(
        {{C::cgVide},
         {C::cgPeriode, 0},
         {C::cgNombre, champs::PerNbDossier},
         {C::cgNombre, champs::PerNbSal},
         {C::cgProgression, champs::PerCalc, champs::PerTotal},
         {C::cgProgression, champs::PerVal, champs::PerTotal},
         {C::cgProgression, champs::PerVirer, champs::PerAVirer},
         {C::cgProgression, champs::PerDsnOk, champs::PerDsnTotal}},
        {QString(), QStringLiteral("Période"), QStringLiteral("Nombre de dossiers concernés par période"),
         QStringLiteral("Nombre de salariés"), QStringLiteral("Bulletins calculés"),
         QStringLiteral("Bulletins validés"), QStringLiteral("Virement générés"), QStringLiteral("DSN acceptées")},
        this);
    AdvColumnGridPeriodes = CreerGrille(separateur, FModelePeriodes, QStringLiteral("AdvColumnGridPeriodes"));
    AdvColumnGridPeriodes->setColumnWidth(ColPerPremiere, 12);
    AdvColumnGridPeriodes->horizontalHeader()->setStretchLastSection(true);
    separateur->addWidget(AdvColumnGridDossier);
    separateur->addWidget(AdvColumnGridPeriodes);
    FSeparateurDossiers = separateur;
    AppliquerCouleurSeparateur();
    // Made once both grids are in the splitter, since it is given the splitter and the two of
    // them.
    new TPartageGrilles(separateur, AdvColumnGridDossier, AdvColumnGridPeriodes);
    dispositionGroupe->addWidget(separateur);
    disposition->addWidget(groupe, 1);
    return vue;
}

void TFormZovivivazudCabinet::CreerStatusBar(QVBoxLayout* Disposition)
{
    auto* barre = new QWidget(this);
    barre->setObjectName(QStringLiteral("XPStatusBar"));
    auto* disposition = new QHBoxLayout(barre);
    disposition->setContentsMargins(4, 1, 4, 1);
    FInfosConnexion = new QLabel(barre);
    FInfosConnexion->setObjectName(QStringLiteral("PanneauInfosConnexion"));
    FInfosConnexion->setMinimumWidth(400);
    FPanneauService = new TPanneauServiceCalcul(barre);
    // A click shows again the last message received, without querying the service.
    FPanneauService->SurClic = [this] { AfficherPopupEtat(); };
    disposition->addWidget(FInfosConnexion, 1);
    disposition->addWidget(FPanneauService);
    Disposition->addWidget(barre);
}

// Views ---------------------------------------------------------------------

int TFormZovivivazudCabinet::NbVues() const
{
    return PageControlVues->count();
}

int TFormZovivivazudCabinet::VueActive() const
{
    return PageControlVues->currentIndex();
}

// Gives null for page 0, which is a plain widget and fails the cast, and also for an index outside
// the stack. Callers that walk all the pages rely on that null.
TVueDossier* TFormZovivivazudCabinet::Vue(int Index) const
{
    return qobject_cast<TVueDossier*>(PageControlVues->widget(Index));
}

// Null here means that the firm view is on show; the window has no separate flag for it.
TVueDossier* TFormZovivivazudCabinet::VueDossierActive() const
{
    return Vue(VueActive());
}

void TFormZovivivazudCabinet::RafraichirVueCourante()
{
    if (TVueDossier* v = VueDossierActive())
        v->ActionRafraichir();
    else
        RemplirListeDossiers();
}

// The single way into a view, used by the grid, the side strip, the overflow menu and the launch.
// It refuses a file under restoration, goes back to the tab that already shows the code, or else
// creates one. A tab found again is refreshed when activated; a new one is not.
void TFormZovivivazudCabinet::OuvrirVueDossier(const QString& Code)
{
    // Checked before the search for an open tab, so a tab already open cannot be brought forward
    // by this path during a restoration either. The firm view, with its empty code, is not
    // concerned.
    if (!Code.isEmpty() && TGestionRestauration::RecupValeurAccesRestau(Code) == QLatin1String("1")) {
        QelMessageDlg::Afficher(QStringLiteral("Ouverture du dossier impossible, une restauration est en cours !"),
                                mtInformation, mbOK);
        // Refused at launch, the window stays on the firm view: its title
        // is still to be written.
        MettreAJourTitre();
        return;
    }
    // Codes are compared without regard to case, as the bases are: one tab
    // per file however its code was typed.
    for (int i = 0; i < NbVues(); ++i)
        if (PageControlVues->widget(i)->property("Code").toString().compare(Code, Qt::CaseInsensitive) == 0) {
            // Reached for the firm view too, whose empty code matches page 0; that is why an empty
            // code never gets as far as creating a tab.
            ActiverVue(i, true);
            return;
        }
    // A new tab takes the directory's spelling of the code.
    ActiverVue(CreerVueDossier(CodeCanonique(Code)), false);
}

// Creates the page of one file and wires it before it joins the stack. New pages go to the end, so
// the existing ones keep their index. It only makes the page current: strip, title and focus are
// left to ActiverVue, which the caller must run next.
int TFormZovivivazudCabinet::CreerVueDossier(const QString& Code)
{
    TVueDossier* vue = TFabriqueVueDossier::Creer(Code, RacineRegistre);
    // The key by which OuvrirVueDossier finds this tab again and from which the strip takes its
    // captions.
    vue->setProperty("Code", Code);
    vue->SurFermer = [this](TVueDossier* v) { Proteger([&] { SurFermerVueDossier(v); }); };
    vue->SurChangementPeriode = [this] { SurChangementPeriode(); };
    vue->DefinirMenuRafraichissement(FMenuRafraichir);
    const int index = PageControlVues->addWidget(vue);
    PageControlVues->setCurrentIndex(index);
    return index;
}

// The common end of opening, switching and closing. The page is changed first, because the ribbon,
// the refresh, the focus and the title all ask which view is active.
void TFormZovivivazudCabinet::ActiverVue(int Index, bool Rafraichir)
{
    PageControlVues->setCurrentIndex(Index);
    // A client file's view brings its own ribbon: the firm's would take the
    // height of ten rows of its grids on a laptop screen.
    QELMenuRuban->setVisible(!VueDossierActive());
    if (Rafraichir)
        RafraichirVueCourante();
    // The keyboard follows the user to the view's main grid.
    if (TVueDossier* v = VueDossierActive())
        v->ControleInitial()->setFocus(Qt::OtherFocusReason);
    else
        AdvColumnGridDossier->setFocus(Qt::OtherFocusReason);
    MettreAJourTitre();
    ReconstruireSelecteurVues();
    // Last, because hiding or showing the firm's ribbon and changing the page both alter the
    // minimum height measured there.
    AjusterRubansAEcran();
}

// Compacts the ribbons when the window would otherwise need more height than the desktop leaves
// free. With 860 pixels free and a minimum of 900, they are compacted; with a minimum of 800, they
// keep their full size.
void TFormZovivivazudCabinet::AjusterRubansAEcran()
{
    const QScreen* ecran = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!ecran)
        return;
    const QRect libre = ecran->availableGeometry();
    const QList<TQELMenuRuban*> rubans = findChildren<TQELMenuRuban*>();
    // A ribbon's new height climbs the layouts one level per handled
    // request: the window's minimum is read once it has reached the top.
    const auto compacter = [&](bool Compact) {
        for (TQELMenuRuban* r : rubans)
            r->Compacter(Compact);
        // Each pass delivers the layout requests waiting at that moment, which may post new ones
        // for the parents. The first pass never ends the loop, as the minimum may not have moved
        // yet; afterwards an unchanged minimum means it has settled. The limit of 16 keeps a
        // layout that never settles from blocking the window.
        for (int niveau = 0; niveau < 16; ++niveau) {
            const QSize avant = minimumSizeHint();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            if (minimumSizeHint() == avant && niveau > 0)
                break;
        }
    };
    // Always measured at full size first. Measured while compact, the window would seem to fit,
    // and the ribbons could not be judged for full size again after a move to a taller screen.
    compacter(false);
    if (minimumSizeHint().height() > libre.height())
        compacter(true);
    // Only a window in its normal state is resized; a maximised or full-screen one is sized by the
    // system. Left edge and width are kept, while top and height take the free area's.
    if (isVisible() && !isMaximized() && !isFullScreen() && height() > libre.height())
        setGeometry(x(), libre.top(), width(), libre.height());
}

// Builds the title from the active view, so it must be called again after anything that changes
// the tab, the file's name or the period. Code "0012" with label "SARL" and name "Exemple" gives
// "0012 - SARL Exemple", and with both empty just "0012", before the period's line.
void TFormZovivivazudCabinet::MettreAJourTitre()
{
    if (TVueDossier* v = VueDossierActive()) {
        // An empty title label or name is left out, with its blank.
        QStringList nom;
        for (const QString& partie : {v->TitreDossier().trimmed(), v->NomDossier().trimmed()})
            if (!partie.isEmpty())
                nom << partie;
        FTitre = v->Code();
        if (!nom.isEmpty())
            FTitre += QStringLiteral(" - ") + nom.join(u' ');
        FTitre += QStringLiteral("\nPériode en cours ") + v->PeriodeAffichee();
    } else {
        FTitre = QELZovivivazud::GetNomApplication();
    }
    // The system's title is one line; the band shows both.
    setWindowTitle(QString(FTitre).replace(u'\n', QStringLiteral(" - ")));
    QELMenu->SetTitre(FTitre);
}

// Turns a typed code into the directory's spelling: "abc1" becomes "ABC1" if the directory writes
// it so. A code that is not among the authorised files, the empty one included, comes back
// unchanged.
QString TFormZovivivazudCabinet::CodeCanonique(const QString& Code)
{
    for (const TDossierCabinet& d : ObtenirOrsaClientCabinet().GetDossiersAutorises())
        if (d.Code.compare(Code, Qt::CaseInsensitive) == 0)
            return d.Code;
    return Code;
}

void TFormZovivivazudCabinet::SurChangementPeriode()
{
    MettreAJourTitre();
}

// How many whole buttons fit in the strip, the home button included: a height of 500 gives 500 /
// 72 = 6. The result follows the current height, so resizeEvent asks again after each change.
int TFormZovivivazudCabinet::CapaciteSelecteur() const
{
    constexpr int hauteurBouton = 72;
    return FZoneSelecteur->height() / hauteurBouton;
}

// Rebuilds the strip from the pages. Say 9 pages and room for 6 buttons: home, pages 1 to 4 and
// the overflow button take the 6 places, and pages 5 to 8 go to the overflow menu. When every page
// fits, there is no overflow button and the menu stays empty, a fact resizeEvent relies on.
void TFormZovivivazudCabinet::ReconstruireSelecteurVues()
{
    // The old strip may be the one whose click led here: it goes once the
    // event is over.
    if (QELMenuSelecteurPrincipal) {
        QELMenuSelecteurPrincipal->hide();
        QELMenuSelecteurPrincipal->deleteLater();
    }
    PopupMenuVuesDossiers->clear();
    auto* selecteur = new TQELMenuSelecteur(FZoneSelecteur);
    selecteur->setObjectName(QStringLiteral("QELMenuSelecteurPrincipal"));
    QELMenuSelecteurPrincipal = selecteur;
    const int n = NbVues();
    const int c = CapaciteSelecteur();
    int nbBoutons = 0;
    const auto ajouter = [&](const QString& Texte, const QString& Info, const QString& Image) {
        // Owned by the strip, so the actions and their connections disappear with it at the next
        // rebuild.
        auto* a = new QAction(Texte, selecteur);
        a->setToolTip(Info);
        a->setProperty("NomImage", Image);
        // Captured by value for the click handler. It equals the position in Boutons(), and for
        // home and the files on the strip it is the page index too, which lets the active page
        // serve as the selection.
        const int index = nbBoutons++;
        connect(a, &QAction::triggered, this, [this, index] { QELMenuSelecteurPrincipalButtonClicked(index); });
        selecteur->AjouterBouton(a);
    };
    ajouter(QString(), QStringLiteral("Accueil"), QStringLiteral("Etablissement"));
    const auto ajouterVue = [&](int Page) {
        const QString code = PageControlVues->widget(Page)->property("Code").toString();
        ajouter(code, code, QStringLiteral("Informations_du_dossier"));
    };
    int selection = VueActive();
    if (c >= n) {
        for (int p = 1; p < n; ++p)
            ajouterVue(p);
    } else {
        for (int p = 1; p <= c - 2; ++p)
            ajouterVue(p);
        ajouter(QString(), QStringLiteral("Autres dossiers ouverts..."), QStringLiteral("Commun\\Bas"));
        // The active page has no button of its own when it lies in the overflow menu. With 6
        // buttons, overflow is button 5, so pages 5 and up select nothing; otherwise page 5 would
        // light the overflow button.
        if (selection >= nbBoutons - 1)
            selection = -1;
        // Continues from the first page that got no button. The lower bound of 1 keeps the firm
        // view out of the menu when the room is so small that c - 1 is 0 or less.
        for (int p = std::max(1, c - 1); p < n; ++p) {
            const QString code = PageControlVues->widget(p)->property("Code").toString();
            QAction* item = PopupMenuVuesDossiers->addAction(code);
            if (p == VueActive())
                item->setIcon(
                    QIcon(QPixmap::fromImage(TDataModuleTheme::ObtenirInstance()->SVGIconImageCollection().Image(
                        QStringLiteral("Valide"), 16, 16))));
            // The entry keeps the code and not the page number, and so takes the same path as a
            // button, restoration check and refresh included.
            connect(item, &QAction::triggered, this, [this, code] {
                Proteger([&] {
                    QELMenuSelecteurPrincipal->SetItemIndex(-1);
                    OuvrirVueDossier(code);
                });
            });
        }
    }
    selecteur->Loaded();
    selecteur->SetItemIndex(selection);
    // The strip is in no layout, so its geometry is set by hand here and again in resizeEvent.
    selecteur->setGeometry(0, 0, FZoneSelecteur->width(), FZoneSelecteur->height());
    selecteur->show();
}

// Tells the buttons apart by position and caption. A last button without caption is taken for the
// overflow one and drops its menu; any other opens the view whose code is its caption. While home
// is not last, its empty caption leads back to the firm view.
void TFormZovivivazudCabinet::QELMenuSelecteurPrincipalButtonClicked(int Index)
{
    const std::vector<TBoutonGroupe>& boutons = QELMenuSelecteurPrincipal->Boutons();
    const int dernier = static_cast<int>(boutons.size()) - 1;
    if (Index < 0 || Index > dernier)
        return;
    if (Index != dernier || !boutons[static_cast<size_t>(Index)].Caption.isEmpty()) {
        const QString code = boutons[static_cast<size_t>(Index)].Caption;
        Proteger([&] { OuvrirVueDossier(code); });
        return;
    }
    // Places the menu just right of the strip, level with the bottom edge of the clicked button,
    // in the strip's own coordinates before mapping to the screen.
    const QPoint coin(QELMenuSelecteurPrincipal->ButtonWidth() + 1,
                      (Index + 1) * QELMenuSelecteurPrincipal->ButtonHeight());
    PopupMenuVuesDossiers->popup(QELMenuSelecteurPrincipal->mapToGlobal(coin));
}

void TFormZovivivazudCabinet::SurFermerVueDossier(TVueDossier* Vue)
{
    // Gives -1 for a view no longer in the stack, so a second closing request is ignored, and 0
    // for the firm view, which cannot be closed.
    const int index = PageControlVues->indexOf(Vue);
    if (index <= 0)
        return;
    PageControlVues->removeWidget(Vue);
    Vue->hide();
    // The view's own button led here.
    Vue->deleteLater();
    // After the removal the next tab has slid into this index, and closing the last one falls back
    // on its neighbour. Of pages 0 to 3, closing 2 shows the former 3, now at index 2; closing 3
    // shows 2. The firm view always remains, so there is a page to show.
    ActiverVue(index < NbVues() ? index : NbVues() - 1, true);
}

// The firm view --------------------------------------------------------------

QString TFormZovivivazudCabinet::FiltrePeriode() const
{
    return TListesCabinet::FiltrePeriode(PeriodeChoisie());
}

// Empty means no filter on the period: the first entry, "Tout", or no entry at all. Otherwise the
// shown text is turned back into "YYYYMM" for the queries.
QString TFormZovivivazudCabinet::PeriodeChoisie() const
{
    if (AdvComboBoxPeriode->currentIndex() <= 0)
        return {};
    return PeriodeStockee(AdvComboBoxPeriode->currentText());
}

QString TFormZovivivazudCabinet::FiltreBulletins() const
{
    return TListesCabinet::FiltreBulletins(AdvComboBoxBulCalc->currentIndex());
}

// Joins two sources: the directory decides which files are listed and gives their code and name,
// the progress query gives their counts. A file without a progress row under the current filters
// is left out. The period grid is then filled from the same directory list.
void TFormZovivivazudCabinet::RemplirListeDossiers()
{
    IOrsaClientCabinet& facade = ObtenirOrsaClientCabinet();
    const TListeDossiersCabinet source = AdvComboBoxDossier->currentIndex() == 0
        ? facade.RecupererPortefeuilleProduction()
        : facade.GetDossiersAutorises();
    // Read before the model is refilled, as that loses the selection. What is kept is the row
    // number and not the file, so after a change of filter another file may be on that row.
    const int ligneCourante = AdvColumnGridDossier->currentIndex().row();
    // Left disabled when the base fails, until the next refresh.
    AdvColumnGridDossier->setEnabled(false);

    // The rows by address: the in-memory index of the file list.
    QHash<qint64, TLigneGrille> avancements;
    for (const TAvancementCabinet& a :
         TListesCabinet::Avancements(PeriodeChoisie(), AdvComboBoxBulCalc->currentIndex())) {
        TLigneGrille l;
        l.Textes[champs::Periode] = a.Periode;
        l.Textes[champs::Commentaire] = a.Commentaire;
        l.Nombres[champs::NbSal] = a.NbSal;
        l.Nombres[champs::Calc] = a.Calc;
        l.Nombres[champs::Valider] = a.Valider;
        l.Nombres[champs::Virer] = a.Virer;
        l.Nombres[champs::DsnOk] = a.DsnOk;
        l.Nombres[champs::Total] = a.Total;
        l.Nombres[champs::ATotalVirer] = a.ATotalVirer;
        l.Nombres[champs::DsnTotal] = a.DsnTotal;
        // The address is the key, so one row is kept per file: should an address come twice, the
        // later row replaces the earlier one.
        avancements.insert(a.AdrId, std::move(l));
    }

    std::vector<TLigneGrille> lignes;
    lignes.reserve(static_cast<size_t>(std::min<qsizetype>(source.size(), avancements.size())));
    for (const TDossierCabinet& d : source) {
        bool ok = false;
        // The directory holds the address as text and the progress query as a number. An address
        // that does not convert is treated as having no progress, and its file is skipped.
        const qint64 id = d.AdrId.trimmed().toLongLong(&ok);
        const auto trouve = ok ? avancements.constFind(id) : avancements.constEnd();
        if (trouve == avancements.constEnd())
            continue;
        // A copy, since the hash is only read; the three texts known to the directory are then
        // filled in on the copy.
        TLigneGrille& l = lignes.emplace_back(*trouve);
        l.Textes[champs::Code] = d.Code;
        l.Textes[champs::Nom] = d.Nom;
        l.Textes[champs::AdrId] = d.AdrId;
    }
    FModeleDossiers->Remplir(std::move(lignes));
    // The rows were added in the directory's order, so each refill has to be sorted again, and
    // this before the row number is selected below.
    Trier();
    AjusterColonnes(AdvColumnGridDossier);
    if (ligneCourante >= 0 && ligneCourante < FModeleDossiers->rowCount())
        AdvColumnGridDossier->setCurrentIndex(FModeleDossiers->index(ligneCourante, ColCODE_DOS));
    AdvColumnGridDossier->setEnabled(true);

    // Given the whole directory list and not only the rows kept above: the query applies the
    // period and payslip filters itself.
    RemplirRecapPeriodes(source);
    // Added after the sort and only when the directory list itself is empty. The line has no code,
    // and AdvColumnGridDossierDblClickCell opens nothing for an empty code.
    if (source.isEmpty())
        FModeleDossiers->AjouterLigneVide();
}

// Fills the period grid with totals limited to the addresses of the given files. The grid is
// enabled again only at the very end, so it stays disabled if the query throws.
void TFormZovivivazudCabinet::RemplirRecapPeriodes(const TListeDossiersCabinet& Source)
{
    AdvColumnGridPeriodes->setEnabled(false);
    QStringList adresses;
    for (const TDossierCabinet& d : Source)
        adresses << d.AdrId;
    std::vector<TLigneGrille> lignes;
    for (const TRecapPeriodeCabinet& r :
         TListesCabinet::RecapPeriodes(PeriodeChoisie(), AdvComboBoxBulCalc->currentIndex(), adresses)) {
        TLigneGrille& l = lignes.emplace_back();
        l.Textes[0] = r.Periode;
        l.Nombres[champs::PerNbDossier] = r.NbDossier;
        l.Nombres[champs::PerNbSal] = r.NbSal;
        l.Nombres[champs::PerCalc] = r.Calc;
        l.Nombres[champs::PerVal] = r.Val;
        l.Nombres[champs::PerVirer] = r.Virer;
        l.Nombres[champs::PerDsnOk] = r.DsnOk;
        l.Nombres[champs::PerTotal] = r.Total;
        l.Nombres[champs::PerAVirer] = r.AVirer;
        l.Nombres[champs::PerDsnTotal] = r.DsnTotal;
    }
    FModelePeriodes->Remplir(std::move(lignes));
    AjusterColonnes(AdvColumnGridPeriodes);
    AdvColumnGridPeriodes->setEnabled(true);
}

void TFormZovivivazudCabinet::RemplirComboPeriodes()
{
    // Clearing, adding and selecting would each signal a change, and each signal would refresh the
    // view. The caller refreshes once when the list is ready. The choice goes back to "Tout" each
    // time.
    const QSignalBlocker bloque(AdvComboBoxPeriode);
    AdvComboBoxPeriode->clear();
    AdvComboBoxPeriode->addItem(QStringLiteral("Tout"));
    for (const QString& p : TListesCabinet::Periodes())
        AdvComboBoxPeriode->addItem(TModeleGrilleCabinet::PeriodeAffichee(p));
    AdvComboBoxPeriode->setCurrentIndex(0);
}

void TFormZovivivazudCabinet::AfficherInfosConnexion()
{
    IOrsaClientCabinet& facade = ObtenirOrsaClientCabinet();
    const TCollaborateurConnecte collab = facade.Collaborateur();
    FInfosConnexion->setText(collab.Code + QStringLiteral(" - ") + collab.Prenom + u' ' + collab.Nom
                             + QStringLiteral(" sur ") + facade.GetAdresseOrsa() + QStringLiteral(" dans ")
                             + facade.GetBaseOrsa() + QStringLiteral("   Cabinet : ") + facade.CodeCabinetEnCours());
    TQELInfosUtilisateur infos;
    infos.Prenom = collab.Prenom;
    infos.Nom = collab.Nom;
    infos.CodeCollaborateur = collab.Code;
    QELMenuPopUpUtilisateur->SetInfosUtilisateur(infos);
}

// The icon is an image drawn at the moment of the call and does not follow the theme, so this has
// to run again after each change of theme.
void TFormZovivivazudCabinet::AppliquerIcones()
{
    FBoutonRafraichirRecherche->setIcon(QIcon(QPixmap::fromImage(
        TDataModuleTheme::ObtenirInstance()->SVGIconImageCollection().Image(QStringLiteral("MiseAJour"), 16, 16))));
}

void TFormZovivivazudCabinet::AppliquerCouleurSeparateur()
{
    // Silver between the two grids; in the dark theme, the theme's own
    // mid tone rather than a light stripe.
    const QColor couleur = TDataModuleTheme::ObtenirInstance()->EstThemeSombre()
        ? FSeparateurDossiers->palette().color(QPalette::Mid)
        : QColor(Qt::lightGray);
    FSeparateurDossiers->setStyleSheet(QStringLiteral("QSplitter::handle { background: %1; }").arg(couleur.name()));
}

void TFormZovivivazudCabinet::QELMenuPopUpUtilisateurSurApresChangerTheme()
{
    AppliquerIcones();
    AppliquerCouleurSeparateur();
    QELUtilsTheme::InitialiserGrille(AdvColumnGridDossier);
    QELUtilsTheme::InitialiserGrille(AdvColumnGridPeriodes);
    // Starts at 1 because Vue(0) is null. Every file's view is updated, hidden ones included, so
    // that no tab keeps the old colours.
    for (int i = 1; i < NbVues(); ++i) {
        Vue(i)->AppliquerTheme();
        Vue(i)->ActionRafraichir();
    }
    ActionRafraichir();
}

void TFormZovivivazudCabinet::ActionRafraichir()
{
    // Starting a running timer begins its interval again: refreshed by hand 50 seconds into a
    // minute, the view is next refreshed a full minute later, not after 10 seconds. A stopped
    // timer stays stopped.
    if (FTimerRafraichir->isActive())
        FTimerRafraichir->start();
    RafraichirVueCourante();
}

// Applies an entry of the refresh menu, on a click or when DoShow restores the saved choice. The
// immediate command returns early, so it never becomes the remembered option.
void TFormZovivivazudCabinet::ItemRafraichissementClick(QAction* Item)
{
    const int tag = Item->data().toInt();
    if (tag == TagRafraichirImmediat) {
        ActionRafraichir();
        return;
    }
    // Sets every tick itself: clicking the entry already ticked would otherwise have unticked it.
    for (QAction* autre : FMenuRafraichir->actions())
        autre->setChecked(autre == Item);
    const int intervalle = std::abs(tag);
    FTimerRafraichir->setInterval(intervalle);
    // A timer with an interval of 0 fires on each pass of the event loop, so 0 has to stop it
    // instead of starting it.
    if (intervalle != 0)
        FTimerRafraichir->start();
    else
        FTimerRafraichir->stop();
    // Kept for DoClose, which writes it to the registry.
    FOptionRefresh = tag;
}

bool TFormZovivivazudCabinet::AdvColumnGridDossierCanSort(int Colonne) const
{
    return Colonne != ColINFOS;
}

void TFormZovivivazudCabinet::TrierSurColonne(int Colonne)
{
    if (!AdvColumnGridDossierCanSort(Colonne)) {
        // The header moves its arrow to the clicked column by itself, so a refused column has to
        // have the arrow put back on the one really sorted.
        AdvColumnGridDossier->horizontalHeader()->setSortIndicator(FColonneTri, FOrdreTri);
        return;
    }
    // A second click on the same column reverses the order; another column always starts
    // ascending.
    if (Colonne == FColonneTri)
        FOrdreTri = FOrdreTri == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    else
        FOrdreTri = Qt::AscendingOrder;
    FColonneTri = Colonne;
    Trier();
}

void TFormZovivivazudCabinet::Trier()
{
    FModeleDossiers->sort(FColonneTri, FOrdreTri);
    AdvColumnGridDossier->horizontalHeader()->setSortIndicatorShown(true);
    AdvColumnGridDossier->horizontalHeader()->setSortIndicator(FColonneTri, FOrdreTri);
}

// Selects the first row from Debut whose text contains the search, stepping by Pas and stopping
// before Fin. Fin must be reachable exactly: going up from row 4, Debut 4, Pas -1 and Fin -1 visit
// 4, 3, 2, 1, 0. An empty search text matches any row, so callers rule it out first.
bool TFormZovivivazudCabinet::Chercher(int Colonne, int Debut, int Pas, int Fin)
{
    const QString texte = AdvEditRecherche->text();
    for (int ligne = Debut; ligne != Fin; ligne += Pas) {
        if (FModeleDossiers->Texte(ligne, Colonne).contains(texte, Qt::CaseInsensitive)) {
            AdvColumnGridDossier->setCurrentIndex(FModeleDossiers->index(ligne, Colonne));
            AdvColumnGridDossier->scrollTo(FModeleDossiers->index(ligne, Colonne));
            return true;
        }
    }
    return false;
}

// Searches at each keystroke, from the top: the whole code column first, then the names. A code
// matching on row 40 therefore wins over a name matching on row 2. An emptied box or a search
// without result leaves the selection alone.
void TFormZovivivazudCabinet::AdvEditRechercheChange()
{
    if (AdvEditRecherche->text().isEmpty())
        return;
    const int n = FModeleDossiers->rowCount();
    if (!Chercher(ColCODE_DOS, 0, 1, n))
        Chercher(ColDOSSIER, 0, 1, n);
}

// Steps through the matches row by row, testing code then name on each row, unlike the typed
// search, which exhausts the codes first. A start outside the grid is allowed: with 10 rows, Debut
// -1 and Pas -1, nothing is tested and, if Boucler is set, the search starts again at row 9.
void TFormZovivivazudCabinet::ChercherDepuis(int Debut, int Pas, bool Boucler)
{
    const int n = FModeleDossiers->rowCount();
    const int fin = Pas > 0 ? n : -1;
    for (int ligne = Debut; ligne != fin && ligne >= 0 && ligne < n; ligne += Pas)
        if (Chercher(ColCODE_DOS, ligne, Pas, ligne + Pas) || Chercher(ColDOSSIER, ligne, Pas, ligne + Pas))
            return;
    // Called again with Boucler false, so the search goes round once at most and ends even when
    // nothing matches.
    if (Boucler)
        ChercherDepuis(Pas > 0 ? 0 : n - 1, Pas, false);
}

void TFormZovivivazudCabinet::XPBitBtnSuivantClick()
{
    const int n = FModeleDossiers->rowCount();
    if (n == 0)
        return;
    const int courante = AdvColumnGridDossier->currentIndex().row();
    if (!AdvEditRecherche->text().isEmpty()) {
        // Without a selection the current row is -1, so the search starts at row 0. If nothing is
        // found below, the selection has not moved, and the typed search takes over from the top.
        ChercherDepuis(courante + 1, 1, false);
        if (AdvColumnGridDossier->currentIndex().row() == courante)
            AdvEditRechercheChange();
        return;
    }
    const int suivante = courante + 1 >= n ? 0 : courante + 1;
    AdvColumnGridDossier->setCurrentIndex(FModeleDossiers->index(suivante, ColCODE_DOS));
}

// The counterpart of the next button, except that it goes round through ChercherDepuis itself and
// resumes from the last row. Without a search text it moves up one row, and from the first row, or
// from none, to the last.
void TFormZovivivazudCabinet::XPBitBtnPrecedentClick()
{
    const int n = FModeleDossiers->rowCount();
    if (n == 0)
        return;
    const int courante = AdvColumnGridDossier->currentIndex().row();
    if (!AdvEditRecherche->text().isEmpty()) {
        ChercherDepuis(courante - 1, -1, true);
        return;
    }
    const int precedente = courante <= 0 ? n - 1 : courante - 1;
    AdvColumnGridDossier->setCurrentIndex(FModeleDossiers->index(precedente, ColCODE_DOS));
}

void TFormZovivivazudCabinet::AdvColumnGridDossierDblClickCell(int Ligne)
{
    // A row of -1 is normal here: Enter in the search box or the menu entry may come while no row
    // is current.
    if (Ligne < 0 || Ligne >= FModeleDossiers->rowCount())
        return;
    const QString code = FModeleDossiers->Texte(Ligne, ColCODE_DOS).trimmed();
    if (!code.isEmpty())
        OuvrirVueDossier(code);
}

void TFormZovivivazudCabinet::OuvrirMenuDossier(int Ligne, const QPoint& Position)
{
    // Must come before the menu opens, because its entries act on the current row, and a right
    // click need not have selected the one under the pointer.
    AdvColumnGridDossier->setCurrentIndex(FModeleDossiers->index(Ligne, ColCODE_DOS));
    FItemVeronde->setEnabled(!FModeleDossiers->Texte(Ligne, ColPERIODE).isEmpty());
    FMenuDossier->popup(Position);
}

void TFormZovivivazudCabinet::AdvColumnGridDossierButtonClick(int Ligne)
{
    // The code identifies the note: a true answer from FListeMemo.Afficher ends the click, and
    // otherwise a note is created with the file's code and name as title.
    const QString code = FModeleDossiers->Texte(Ligne, ColCODE_DOS);
    if (FListeMemo.Afficher(code))
        return;
    FListeMemo.CreerAfficher(code, this, code + QStringLiteral(" - ") + FModeleDossiers->Texte(Ligne, ColDOSSIER),
                             FModeleDossiers->Texte(Ligne, ColINFOS));
}

void TFormZovivivazudCabinet::TokenQuenbyClick()
{
    FFormQuenby->AfficherFeuille();
}

// Creates the restoration form on first use and keeps it for the life of the window, so its
// callback is connected only once. The callback refreshes every tab of the restored file, the
// hidden ones too, and passes over page 0, whose Vue is null.
TFormRestaure& TFormZovivivazudCabinet::FormRestaure()
{
    if (!FFormRestaure) {
        FFormRestaure = new TFormRestaure(this);
        // The tabs of the restored file show its new bases.
        FFormRestaure->SurBasesRemplacees = [this](const QString& Code) {
            for (int i = 0; i < NbVues(); ++i)
                if (TVueDossier* v = Vue(i); v && v->Code().compare(Code, Qt::CaseInsensitive) == 0)
                    v->ActionRafraichir();
        };
    }
    return *FFormRestaure;
}

// Refreshes the view on show only after an accepted restoration.
void TFormZovivivazudCabinet::RestaurationDossierClick()
{
    if (FormRestaure().AfficherFeuille(QString()) == QDialog::Accepted)
        ActionRafraichir();
}

void TFormZovivivazudCabinet::ActionReinitPeriode()
{
    TVueDossier* v = VueDossierActive();
    // Nothing to do on the firm view, for a file without an address, or while no period is
    // displayed.
    if (!v || v->AdresseId() == 0 || v->PeriodeAfficheeZovivivazud().isEmpty())
        return;
    // Handles errors itself: an EAbort ends the action without a message, and any other standard
    // exception is shown to the user.
    try {
        // Periods compare as their "YYYYMM" texts.
        if (v->PeriodeAfficheeZovivivazud() < TGestionAD::PeriodeEnCoursDossier(v->AdresseId()))
            return;
        // Read just before the dialog opens rather than when the tab was opened, since a
        // restoration may have begun in the meantime.
        if (TGestionRestauration::RecupValeurAccesRestau(v->Code()) == QLatin1String("1")) {
            QelMessageDlg::Afficher(TVerrouRestauration::MessageRefus, mtInformation, mbOK);
            return;
        }
        {
            // The braces destroy the dialog before the view reloads. The refresh follows however
            // the dialog was closed, as its result is not read.
            TFormZovivivazudDevalidation fiche(this, v->Code(), v->AdresseId(), v->PeriodeAfficheeZovivivazud());
            fiche.exec();
        }
        v->ActionRafraichir();
        MettreAJourTitre();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        QelMessageDlg::Afficher(MessageDe(e), mtError, mbOK);
    }
}

void TFormZovivivazudCabinet::ActionDemandeAssist()
{
    OuvrirAdresseWeb(ObtenirOrsaClientCabinet().GetUrlAssist());
}

void TFormZovivivazudCabinet::ActionAide()
{
    OuvrirAdresseWeb(TReglagesEditeur::Lire().PageAide);
}

// The calculation service ----------------------------------------------------

void TFormZovivivazudCabinet::VerifierEtatServiceCalcul()
{
    IOrsaClientCabinet& facade = ObtenirOrsaClientCabinet();
    // The answer comes back on the GUI thread; a window closed meanwhile
    // simply never hears of it.
    const QPointer<TFormZovivivazudCabinet> fenetre(this);
    TServiceCalculQELPaie::RecupererEtatService(facade.CodeCabinetEnCours(), facade.Collaborateur().Code,
                                                facade.MotDePasse(), facade.GetAdresseOrsa(), facade.GetBaseOrsa(),
                                                [fenetre](const TResultatMaj& Resultat) {
                                                    if (fenetre)
                                                        fenetre->AppliquerEtatServiceCalcul(Resultat);
                                                });
}

void TFormZovivivazudCabinet::AppliquerEtatServiceCalcul(const TResultatMaj& Resultat)
{
    // The new state is judged against the previous one, so the stored state may only be replaced
    // after this call.
    const TEvaluationEtatService evaluation = EvaluerEtatService(Resultat, FEtatServiceCalcul);
    FEtatServiceCalcul = evaluation.Etat;
    // Kept even when no popup is shown, so that a click on the status panel can display it later.
    FInfosServiceCalcul = evaluation.InfosServiceCalcul;
    if (evaluation.AfficherPopup)
        TFormPopupEtatServiceCalcul::Afficher(this, FInfosServiceCalcul, 10);
    FPanneauService->SetEtat(FEtatServiceCalcul);
}

void TFormZovivivazudCabinet::AfficherPopupEtat()
{
    TFormPopupEtatServiceCalcul::Afficher(this, FInfosServiceCalcul, 10);
}

// Showing and closing ---------------------------------------------------------

bool TFormZovivivazudCabinet::PlacementEnregistre() const
{
    // Same key as the settings saved by DoClose. A placement counts when width and height are both
    // positive, or when WindowState is 2 whatever the size; a value that is not a number reads as
    // 0 and does not count.
    const QString cle = RacineRegistre + u'\\' + Section;
    const auto lire = [&](const char* Nom) {
        return QELRegistre::LireValeur(HKEY_CURRENT_USER, cle, QLatin1String(Nom)).toInt();
    };
    return (lire("Width") > 0 && lire("Height") > 0) || lire("WindowState") == 2;
}

void TFormZovivivazudCabinet::AjusterColonnes(QTableView* Grille)
{
    // Every header and value whole; the first column keeps its narrow
    // marker, the last visible one takes what is left.
    const int marque = Grille->columnWidth(0);
    Grille->resizeColumnsToContents();
    Grille->setColumnWidth(0, marque);
}

void TFormZovivivazudCabinet::showEvent(QShowEvent* Event)
{
    // The first time, without a placement of the user's: the whole of the
    // screen that the desktop leaves free. The kit then keeps the
    // placement from one run to the next.
    const bool ajuster = !Event->spontaneous() && !FPlacementFait && !PlacementEnregistre();
    TFicheBDD::showEvent(Event);
    // A spontaneous event comes from the window system, for instance when a minimised window is
    // restored; it must not reload everything or reset the period filter.
    if (Event->spontaneous())
        return;
    AjusterRubansAEcran();
    if (ajuster) {
        if (const QScreen* ecran = screen() ? screen() : QGuiApplication::primaryScreen())
            setGeometry(ecran->availableGeometry());
    }
    // The native window exists only once the window has been shown, so the connection cannot be
    // made in the constructor. FPlacementFait, set just below, keeps it from being made again at
    // later shows.
    if (!FPlacementFait && windowHandle())
        connect(windowHandle(), &QWindow::screenChanged, this, [this] { AjusterRubansAEcran(); });
    FPlacementFait = true;
    // The theme may have changed while the window was hidden.
    AppliquerIcones();
    Proteger([this] { DoShow(); });
}

// Runs each time the program shows the window, not only the first. The period list is filled
// before the refresh that reads it; the saved sort and interval are applied at the end, once the
// grid and menus are ready.
void TFormZovivivazudCabinet::DoShow()
{
    RemplirComboPeriodes();
    ActionRafraichir();
    if (NbVues() == 1) {
        AdvColumnGridDossier->setFocus();
    } else {
        // With files open, the last tab comes to the front and the firm's ribbon is hidden as in
        // ActiverVue. The index is at least 1 here, so the active file view used below is not
        // null.
        PageControlVues->setCurrentIndex(NbVues() - 1);
        QELMenuRuban->setVisible(false);
        VueDossierActive()->ControleInitial()->setFocus();
    }
    ReconstruireSelecteurVues();
    AfficherInfosConnexion();
    VerifierEtatServiceCalcul();

    const QString cle = RacineRegistre + u'\\' + Section;
    const auto lire = [&](const char* Nom) {
        return QELRegistre::LireValeur(HKEY_CURRENT_USER, cle, QLatin1String(Nom)).toInt();
    };
    // A saved column outside the grid is brought back to the nearest valid one: -2 gives the first
    // column and too large a number the last. A value that is not a number reads as 0.
    FColonneTri = std::clamp(lire("AdvColumnGridDossierTri"), 0, NbColonnesDossier - 1);
    // DoClose writes 1 for ascending and -1 for descending; anything but 1, a missing value
    // included, is read as descending.
    FOrdreTri = lire("AdvColumnGridDossierTriOrdre") == 1 ? Qt::AscendingOrder : Qt::DescendingOrder;
    // The rows were loaded above under the earlier sort, so they are sorted again under the
    // restored one.
    Trier();
    // Compared with the values stored in the menu entries. A number that none of them offers
    // changes nothing, and the current choice stays.
    const int intervalle = lire("IntervalleRafraichir");
    for (QAction* item : FMenuRafraichir->actions())
        if (item->data().toInt() == intervalle) {
            ItemRafraichissementClick(item);
            break;
        }
}

void TFormZovivivazudCabinet::closeEvent(QCloseEvent* Event)
{
    // The flag is set before the work, so the work is done once even if the window receives
    // another close event. Since DoClose runs inside Proteger, the base class still gets the event
    // after a failure.
    if (!FFermeture) {
        FFermeture = true;
        Proteger([this] { DoClose(); });
    }
    TFicheBDD::closeEvent(Event);
}

void TFormZovivivazudCabinet::DoClose()
{
    // Both timers stop first, so that no refresh and no service check starts while the files are
    // being reported.
    FTimerRafraichir->stop();
    FTimerChienDeGarde->stop();
    // Without a registered callback, or before a strip exists, the reporting is skipped and only
    // the settings are saved.
    if (pousserProduction() && QELMenuSelecteurPrincipal) {
        QStringList codes;
        // The overflow button carries no code.
        for (size_t i = 1; i < QELMenuSelecteurPrincipal->Boutons().size(); ++i)
            if (!QELMenuSelecteurPrincipal->Boutons()[i].Caption.isEmpty())
                codes << QELMenuSelecteurPrincipal->Boutons()[i].Caption;
        // One file's failure is shown and neither keeps the others from
        // being reported nor the settings from being saved.
        for (const QString& code : codes)
            Proteger([&] { pousserProduction()(code); });
    }
    // Each value is written in the form DoShow expects: -1 or 1 for the order, and the tag of the
    // chosen entry for the interval.
    QELRegistre::EcrireValeurs(
        HKEY_CURRENT_USER, RacineRegistre + u'\\' + Section,
        {{QStringLiteral("AdvColumnGridDossierTri"), FColonneTri},
         {QStringLiteral("AdvColumnGridDossierTriOrdre"), FOrdreTri == Qt::DescendingOrder ? -1 : 1},
         {QStringLiteral("IntervalleRafraichir"), FOptionRefresh}});
}

void TFormZovivivazudCabinet::resizeEvent(QResizeEvent* Event)
{
    TFicheBDD::resizeEvent(Event);
    // Resize events also arrive before the first strip has been built.
    if (!QELMenuSelecteurPrincipal)
        return;
    // The zone takes its new height once the layout has run.
    QTimer::singleShot(0, this, [this] {
        // Tested again because this runs later, from the event loop, when the strip may have gone.
        if (!QELMenuSelecteurPrincipal)
            return;
        // Rebuilds only when the set of buttons must change. With 6 buttons, room for 5 forces
        // files into the menu, and room for 8 brings some back if the menu holds any. Otherwise
        // the existing strip is just stretched to the new height.
        const int capacite = CapaciteSelecteur();
        const int nbBoutons = static_cast<int>(QELMenuSelecteurPrincipal->Boutons().size());
        if (capacite < nbBoutons || (capacite > nbBoutons && !PopupMenuVuesDossiers->isEmpty()))
            ReconstruireSelecteurVues();
        else
            QELMenuSelecteurPrincipal->setGeometry(0, 0, FZoneSelecteur->width(), FZoneSelecteur->height());
    });
}

void TFormZovivivazudCabinet::keyPressEvent(QKeyEvent* Event)
{
    // The main window does not close on Escape.
    if (Event->key() == Qt::Key_Escape)
        return;
    // The active file's view sees the key before the window's base class does.
    if (TVueDossier* v = VueDossierActive())
        v->ToucheAppuyee(Event);
    if (!Event->isAccepted())
        TFicheBDD::keyPressEvent(Event);
}

bool TFormZovivivazudCabinet::eventFilter(QObject* Objet, QEvent* Event)
{
    // Handles keys typed in the search box: the arrows move through the results and Enter opens
    // the current row, without leaving the box. Returning true consumes the key, so neither the
    // box nor the window handles it as well; other keys go on to the box.
    if (Objet == AdvEditRecherche && Event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(Event)->key()) {
        case Qt::Key_Down: XPBitBtnSuivantClick(); return true;
        case Qt::Key_Up: XPBitBtnPrecedentClick(); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Proteger([this] { AdvColumnGridDossierDblClickCell(AdvColumnGridDossier->currentIndex().row()); });
            return true;
        default: break;
        }
    }
    return TFicheBDD::eventFilter(Objet, Event);
}

// Status bar panel ------------------------------------------------------------

TPanneauServiceCalcul::TPanneauServiceCalcul(QWidget* Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("PanneauServiceCalcul"));
    // 180 pixels, or what the longer text needs with the disc.
    setFixedWidth(std::max(180, fontMetrics().horizontalAdvance(QStringLiteral("Service de calcul en erreur")) + 30));
    setMinimumHeight(20);
}

// Stores the state and requests a repaint; text and colour are worked out from it at each
// painting, so nothing else has to be kept in step.
void TPanneauServiceCalcul::SetEtat(TEtatService Etat)
{
    FEtat = Etat;
    update();
}

// Only esKO changes the wording. In the esKOK state the text still says the service is active, and
// the orange disc alone shows the difference.
QString TPanneauServiceCalcul::Texte() const
{
    return FEtat == TEtatService::esKO ? QStringLiteral("Service de calcul en erreur")
                                       : QStringLiteral("Service de calcul actif");
}

QColor TPanneauServiceCalcul::Couleur() const
{
    switch (FEtat) {
    case TEtatService::esKO: return QColor(255, 0, 0);
    case TEtatService::esKOK: return QColor(255, 165, 0);
    default: return QColor(0, 128, 0);
    }
}

void TPanneauServiceCalcul::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int h = height();
    // The disc follows the panel's height: at 20 pixels it is 17 wide, from x 1 to 17, and the
    // text starts at 21. The 30 pixels added to the text's width in the constructor cover this at
    // that height; a much taller panel would leave the text less room.
    const QRect disque(1, 1, h - 3, h - 3);
    p.setPen(Qt::NoPen);
    p.setBrush(Couleur());
    p.drawEllipse(disque);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRect(disque.right() + 4, 0, width() - disque.right() - 4, h), Qt::AlignVCenter | Qt::AlignLeft,
               Texte());
}

void TPanneauServiceCalcul::mousePressEvent(QMouseEvent* Event)
{
    // The callback is optional: without one, or with another button, the click simply goes on to
    // the base class.
    if (Event->button() == Qt::LeftButton && SurClic)
        SurClic();
    QWidget::mousePressEvent(Event);
}
