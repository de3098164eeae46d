/*
 * Shows a declaration as a tree beside the frame that edits the selected node, with the check
 * results below. AfficherFeuille stores the cache and the declaration and asks about its state;
 * the first showEvent then loads the tree and selects its first node. A change of selection runs
 * NoeudChange, which validates the frame being left and goes back if that raises, then
 * TreeViewDeclChange, which loads the frame made for the new node's genre. FDsn and
 * FSaveOnChangeTree are shared by these steps: actions that remove a node switch the latter off
 * while they move the selection.
 */
#include "dsn/screens/fenetre/FormDetailDsn.h"

#include "dsn/model/cache/Dsn.h"
#include "dsn/model/widgets/CahierTechnique.h"
#include "dsn/screens/fenetre/PanelResultatsCtrl.h"
#include "dsn/screens/frames/FrameArretTravail.h"
#include "dsn/screens/frames/FrameBordereauCotisation.h"
#include "dsn/screens/frames/FrameContactDsn.h"
#include "dsn/screens/frames/FrameContrat.h"
#include "dsn/screens/frames/FrameDeclDestinataire.h"
#include "dsn/screens/frames/FrameEntreprise.h"
#include "dsn/screens/frames/FrameEtablissement.h"
#include "dsn/screens/frames/FrameFiscalDsn.h"
#include "dsn/screens/frames/FrameHonoraires.h"
#include "dsn/screens/frames/FrameOrganismeProtection.h"
#include "dsn/screens/frames/FrameSalarie.h"
#include "dsn/screens/frames/FrameVersementOPS.h"
#include "dsn/screens/fenetre/FormGestionLieuxTravail.h"
#include "dsn/screens/frames/FrameGestionArretTravails.h"
#include "dsn/screens/frames/FrameVersementDsn.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/platform/QELRegistre.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"
#include "ui/controls/EditDate.h"
#include "ui/dialogs/AideEnLigne.h"
#include "ui/theme/CouleursKit.h"
#include "ui/theme/DataModuleImage.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The hook that opens the synthesis dialog, one for the whole program. Being local to a function,
// it exists as soon as someone registers, whatever the order of static initialisation. Empty means
// nothing is registered, which ImprimerSynthese tests.
TFormDetailDsn::TAfficherSynthese& AfficherSynthese()
{
    static TFormDetailDsn::TAfficherSynthese afficher;
    return afficher;
}

// The same kind of hook for a jump from a check result; an empty one is tested before the call.
TFormDetailDsn::TNaviguerResultat& NaviguerResultat()
{
    static TFormDetailDsn::TNaviguerResultat naviguer;
    return naviguer;
}

// A shared pointer that does not own: the cache's single entities and the
// declaration the facade holds.
template <class T>
std::shared_ptr<TEntiteBase> SansPropriete(T& Entite)
{
    // Shares an empty owner, so the pointer gives the entity's address but counts and deletes
    // nothing. The entity must outlive the tree nodes that hold it.
    return std::shared_ptr<TEntiteBase>(std::shared_ptr<void>(), &Entite);
}

// The nature as a number: "01" gives 1. Text that is not a number gives 0, which matches none of
// the natures tested in this window.
int NumeroNature(const TDsnDossier& Dsn)
{
    bool ok = false;
    const int n = Dsn.Nature().trimmed().toInt(&ok);
    return ok ? n : 0;
}

// The name matters for the separator after the print button: MajBoutons finds it by that name to
// hide it with the button.
QFrame* Separateur(QWidget* Parent, const QString& Nom)
{
    auto* s = new QFrame(Parent);
    s->setObjectName(Nom);
    s->setFrameShape(QFrame::VLine);
    s->setFrameShadow(QFrame::Sunken);
    return s;
}

// Contracts of one employee: by start date (within a millisecond), a
// contract without end first, then by end date.
bool ContratAvant(const std::shared_ptr<TDeclarationContrat>& A, const std::shared_ptr<TDeclarationContrat>& B)
{
    // A sort needs a contract never to come before itself, hence the early answer for equal ids.
    if (A->Id() == B->Id())
        return false;
    // Dates count in days, so a millisecond is 1 / 86,400,000. Starts closer than that count as
    // the same and leave the decision to the end dates.
    constexpr double milliseconde = 1.0 / 86400000.0;
    if (qAbs(A->DateDeb() - B->DateDeb()) >= milliseconde)
        return A->DateDeb() < B->DateDeb();
    // An end of 0 means no end. Of two contracts with the same start, one open and one closed, the
    // open one comes first, which a plain comparison of the ends would also give; this test makes
    // the rule explicit.
    if ((A->DateFin() == 0) != (B->DateFin() == 0))
        return A->DateFin() == 0;
    return A->DateFin() < B->DateFin();
}

} // namespace

// ---- Tree nodes ------------------------------------------------------------------

TNoeudDsn::TNoeudDsn(int Genre, const QString& Texte, std::shared_ptr<TEntiteBase> Donnee)
    : QTreeWidgetItem(QStringList{Texte}), FGenre(-1), FDonnee(std::move(Donnee))
{
    // FGenre starts at -1 and takes its value through SetGenre, so that the icon and the item's
    // data are set along with it.
    SetGenre(Genre);
}

// Changes genre, icon and user data together. The genre is also the icon's index in the image
// list, so a new genre number needs its image at that index.
void TNoeudDsn::SetGenre(int Genre)
{
    FGenre = Genre;
    setIcon(0, ImageListGlob().Icone(Genre));
    setData(0, Qt::UserRole, Genre);
}

// Gives 0 for a node without data or whose entity has no id; ChangerTri therefore never takes two
// zeros for a match.
qint64 TNoeudDsn::IdDonnee() const
{
    const auto* e = dynamic_cast<const TEntiteId*>(FDonnee.get());
    return e ? e->Id() : 0;
}

// ---- The window ------------------------------------------------------------------

void TFormDetailDsn::EnregistrerSynthese(TAfficherSynthese Afficher)
{
    // Replaces the hook for every window, including those already open, since it is read at the
    // time of the click.
    AfficherSynthese() = std::move(Afficher);
}

void TFormDetailDsn::EnregistrerNavigation(TNaviguerResultat Naviguer)
{
    NaviguerResultat() = std::move(Naviguer);
}

TFormDetailDsn::TFormDetailDsn(QWidget* Parent) : TFicheQel(Parent)
{
    TDataModuleImage::ObtenirInstance();
    setWindowTitle(QStringLiteral("Déclaration"));
    resize(1280, 820);
    auto* mise = new QVBoxLayout(this);
    mise->setContentsMargins(4, 4, 4, 4);
    // Creates FPanelHaut, so it has to come before the line that adds it to the layout.
    CreerPanelHaut(this);
    mise->addWidget(FPanelHaut);

    auto* corps = new QSplitter(Qt::Horizontal, this);
    corps->setObjectName(QStringLiteral("SplitterCorps"));
    auto* panelTree = new QWidget(corps);
    panelTree->setObjectName(QStringLiteral("PanelTreeView"));
    auto* miseTree = new QVBoxLayout(panelTree);
    miseTree->setContentsMargins(0, 0, 0, 0);
    FTree = new QTreeWidget(panelTree);
    FTree->setObjectName(QStringLiteral("TreeViewDecl"));
    FTree->setHeaderHidden(true);
    FTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTree->setSelectionMode(QAbstractItemView::SingleSelection);
    FTree->setIconSize(QSize(16, 16));
    // Every node is one line under a 16-pixel icon: the view need not ask
    // each node above for its height to place the current one.
    FTree->setUniformRowHeights(true);
    // A selected node stays visible when the tree loses the focus: silver
    // behind black text, a slate grey behind light text in the dark theme.
    const TCouleurKit selection = TCouleursKit::Couleur(ekSelectionInactive);
    QPalette p = FTree->palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, VersQColor(selection.Fond));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, VersQColor(selection.Texte));
    FTree->setPalette(p);
    miseTree->addWidget(FTree);
    panelTree->resize(200, panelTree->height());
    corps->addWidget(panelTree);
    connect(FTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* Courant, QTreeWidgetItem* Precedent) { NoeudChange(Courant, Precedent); });

    auto* panelDroite = new QWidget(corps);
    panelDroite->setObjectName(QStringLiteral("PanelDroite"));
    auto* miseDroite = new QVBoxLayout(panelDroite);
    miseDroite->setContentsMargins(0, 0, 0, 0);
    FSplitter = new QSplitter(Qt::Vertical, panelDroite);
    FSplitter->setObjectName(QStringLiteral("SplitterExpandeur"));
    // A frame taller than its share of the window (the payment frame's
    // three grids in a window 800 px high) scrolls instead of being
    // squeezed, which left its grids no more than their headers.
    FDefilementFrame = new QScrollArea(FSplitter);
    FDefilementFrame->setObjectName(QStringLiteral("ScrollBoxFrame"));
    FDefilementFrame->setFrameShape(QFrame::NoFrame);
    FDefilementFrame->setWidgetResizable(true);
    // Made without a parent because setWidget below gives it to the scroll area, which then owns
    // it.
    FPanelFrame = new QWidget;
    FPanelFrame->setObjectName(QStringLiteral("PanelFrame"));
    auto* miseFrames = new QVBoxLayout(FPanelFrame);
    miseFrames->setContentsMargins(0, 0, 0, 0);
    FDefilementFrame->setWidget(FPanelFrame);
    FPanelResultat = new TPanelResultatsCtrl(FSplitter);
    FSplitter->addWidget(FDefilementFrame);
    FSplitter->addWidget(FPanelResultat);
    FSplitter->setStretchFactor(0, 3);
    FSplitter->setStretchFactor(1, 2);
    // The starting heights follow the same 3 to 2 share as the stretch factors, so the proportion
    // holds when the window is resized.
    FSplitter->setSizes({480, 320});
    miseDroite->addWidget(FSplitter, 1);

    auto* legende = new QWidget(panelDroite);
    legende->setObjectName(QStringLiteral("PanelLegende"));
    auto* miseLegende = new QHBoxLayout(legende);
    miseLegende->setContentsMargins(2, 2, 2, 2);
    auto* labelLegende = new QLabel(
        QStringLiteral("Les zones grisées sont modifiables dans la gestion établissements / salariés"), legende);
    labelLegende->setObjectName(QStringLiteral("LabelLegende"));
    miseLegende->addWidget(labelLegende);
    miseLegende->addStretch();
    FControleAuto = new QCheckBox(QStringLiteral("Contrôle automatique à l’ouverture de la déclaration "), legende);
    FControleAuto->setObjectName(QStringLiteral("CheckBoxControleAuto"));
    miseLegende->addWidget(FControleAuto);
    FCalculVersement = new QCheckBox(QStringLiteral("Calcul des versements à destination des caisses"), legende);
    FCalculVersement->setObjectName(QStringLiteral("CheckBoxCalculVersement"));
    miseLegende->addWidget(FCalculVersement);
    miseDroite->addWidget(legende);
    corps->addWidget(panelDroite);
    corps->setStretchFactor(1, 1);
    corps->setSizes({200, 1000});
    mise->addWidget(corps, 1);
    panelDroite->setMinimumWidth(0);

    // The result panel reaches the window through these three callbacks: to have the frames
    // validated, to refresh the version shown after a check, and to jump to the place of a result.
    FPanelResultat->SurValiderFrames = [this] { ValiderFrames(); };
    FPanelResultat->SurApresControle = [this] { MajVersionControleur(); };
    FPanelResultat->SurNaviguer = [this](const TResultatCtrl& R) {
        if (NaviguerResultat())
            NaviguerResultat()(*this, R);
    };

    ListeComposantSavDim << FPanelResultat << panelTree;
    ListeComposantSavChecked << FControleAuto;
    // Needs FPanelFrame and its layout, where it puts the frames.
    CreerFrames();
    // The contract changes open the work-place dialog of this layer.
    TFrameBlocDsn::EnregistrerGestionLieuxTravail([](QWidget& Parent, TCacheQelPaie& Cache, TDsnDossier& Dsn) {
        // The lambda captures nothing, so the registration, which is not tied to this window,
        // stays valid after the window is gone.
        TFormGestionLieuxTravail lieux(&Parent);
        lieux.AfficherFeuille(Cache, Dsn);
    });
}

TFormDetailDsn::~TFormDetailDsn() = default;

// Creates an action and its tool button under the same name and returns the action. Buttons are
// appended to the top panel's layout, so the order of the calls is the order on screen. The work
// runs inside Executer, so an error raised by a button ends in a message.
QAction* TFormDetailDsn::CreerAction(const QString& NomBouton, const QString& Bulle, int Image,
                                     const std::function<void()>& Traitement)
{
    auto* action = new QAction(Bulle, this);
    action->setObjectName(NomBouton);
    action->setToolTip(Bulle);
    action->setIcon(ImageListGlob().Icone(Image));
    connect(action, &QAction::triggered, this, [this, Traitement] { Executer(Traitement); });
    auto* bouton = new QToolButton(FPanelHaut);
    bouton->setObjectName(NomBouton);
    bouton->setDefaultAction(action);
    bouton->setAutoRaise(true);
    bouton->setIconSize(QSize(22, 22));
    // A tool button does not follow its action's visibility by itself.
    connect(action, &QAction::changed, bouton, [action, bouton] { bouton->setVisible(action->isVisible()); });
    FPanelHaut->layout()->addWidget(bouton);
    // Added to the window as well as to the button: Action searches the window's actions, and a
    // shortcut such as F1 then works anywhere in the window.
    addAction(action);
    return action;
}

// Finds an action by its button's name, null when there is none. MajBoutons and AfficherFeuille
// use the result unchecked, so the names they ask for have to be created in CreerPanelHaut.
QAction* TFormDetailDsn::Action(const QString& Nom) const
{
    for (QAction* a : actions())
        if (a->objectName() == Nom)
            return a;
    return nullptr;
}

void TFormDetailDsn::CreerPanelHaut(QWidget* Parent)
{
    FPanelHaut = new QWidget(Parent);
    FPanelHaut->setObjectName(QStringLiteral("PanelHaut"));
    auto* mise = new QHBoxLayout(FPanelHaut);
    mise->setContentsMargins(2, 2, 2, 2);
    FComboTri = new QComboBox(FPanelHaut);
    FComboTri->setObjectName(QStringLiteral("ComboBoxTriSalarie"));
    FComboTri->addItems({QStringLiteral("par code"), QStringLiteral("par nom")});
    mise->addWidget(FComboTri);
    // Connected after the two texts are added: filling an empty list moves its index from -1 to 0,
    // which would otherwise call ChangerTri during construction.
    connect(FComboTri, &QComboBox::currentIndexChanged, this,
            [this](int Index) { Executer([this, Index] { ChangerTri(Index); }); });
    FEditRecherche = new QLineEdit(FPanelHaut);
    FEditRecherche->setObjectName(QStringLiteral("EditRechercheSal"));
    FEditRecherche->setPlaceholderText(QStringLiteral("Rechercher un salarié"));
    FEditRecherche->setFixedWidth(180);
    // Lets eventFilter take Enter, Up and Down before the edit box does.
    FEditRecherche->installEventFilter(this);
    mise->addWidget(FEditRecherche);
    // Each button says what it does: the next employee below, the previous
    // one above.
    CreerAction(QStringLiteral("XPBitBtnSalSuivant"), QStringLiteral("Salarié suivant"), 35,
                [this] { RechercherSalarie(true); });
    CreerAction(QStringLiteral("XPBitBtnSalPrecedent"), QStringLiteral("Salarié précédent"), 36,
                [this] { RechercherSalarie(false); });
    mise->addWidget(Separateur(FPanelHaut, QStringLiteral("QELMenuSeparateurRech")));
    CreerAction(QStringLiteral("XPBitBtnAjoutVersement"), QStringLiteral("Ajouter un versement"), 9,
                [this] { AjouterVersement(); });
    CreerAction(QStringLiteral("XPBitBtnAjoutAT"), QStringLiteral("Ajouter un arrêt de travail"), 5,
                [this] { AjouterArretTravail(); });
    CreerAction(QStringLiteral("XPBitBtnSupprimer"), QStringLiteral("Supprimer"), 31, [this] { SupprimerVersement(); });
    mise->addWidget(Separateur(FPanelHaut, QStringLiteral("QELMenuSeparateur")));
    CreerAction(QStringLiteral("XPBitBtnGestionEtabSal"),
                QStringLiteral("Consultation de la gestion établissements / salariés"), 1, [] {});
    mise->addWidget(Separateur(FPanelHaut, QStringLiteral("QELMenuSeparateurAvantImp")));
    CreerAction(QStringLiteral("XPBitBtnImpSynthese"), QStringLiteral("Imprimer la synthèse de la déclaration"), 30,
                [this] { ImprimerSynthese(); });
    mise->addWidget(Separateur(FPanelHaut, QStringLiteral("QELMenuSeparateurApresImp")));
    CreerAction(QStringLiteral("XPBitBtnCdc"), QStringLiteral("Cahier technique"), 29,
                [this] { OuvrirCahierTechnique(0, FDsn ? FDsn->Phase() : 0); });
    CreerAction(QStringLiteral("XPBitBtnControle"), QStringLiteral("Contrôler la déclaration"), 37,
                [this] { FPanelResultat->ChargerResultatCtrl(true); });
    QAction* aide = CreerAction(QStringLiteral("XPBitBtnAide"), QStringLiteral("Aide"), 40, [this] {
        // The help reference is loaded at the first request, from the Aide/DSN path beside the
        // program; later requests find a non-zero count and skip it.
        if (TAideEnLigne::GetFichierReferenceCount() == 0)
            TAideEnLigne::ChargerFichierReference(QCoreApplication::applicationDirPath() + QStringLiteral("/Aide/DSN"));
        TAideEnLigne::AppelAide(objectName());
    });
    aide->setShortcut(QKeySequence(Qt::Key_F1));
    mise->addStretch();
    CreerAction(QStringLiteral("XPBitBtnFermer"), QStringLiteral("Fermer"), 24, [this] { close(); });
}

// Works in two steps: first the slots with their name and the node genres they serve, then the
// frames with their loading functions. A new frame needs both, plus a place in the order lists of
// TreeViewDeclChange and ValiderFrames, which would otherwise never show or validate it.
void TFormDetailDsn::CreerFrames()
{
    using G = std::vector<int>;
    FEmplacements[FrameEnt] = {QStringLiteral("FFrameEnt"), G{GenreNoeudDsn::Entreprise}, nullptr, {}};
    FEmplacements[FrameEtab] = {QStringLiteral("FFrameEtab"), G{GenreNoeudDsn::Etablissement}, nullptr, {}};
    FEmplacements[FrameSal] = {QStringLiteral("FFrameSal"), G{GenreNoeudDsn::Salarie}, nullptr, {}};
    // The one slot with several genres: an active, a declared-ended and an excluded contract share
    // the same frame.
    FEmplacements[FrameContrat] = {
        QStringLiteral("FFrameContrat"),
        G{GenreNoeudDsn::Contrat, GenreNoeudDsn::ContratFinDeclaree, GenreNoeudDsn::ContratExclu},
        nullptr,
        {}};
    FEmplacements[FrameGestionArretTravails] = {
        QStringLiteral("FFrameGestionArretTravails"), G{GenreNoeudDsn::ArretsTravail}, nullptr, {}};
    FEmplacements[FrameBordereauCotisations] = {
        QStringLiteral("FFrameBordereauCotisations"), G{GenreNoeudDsn::BordereauUrssaf}, nullptr, {}};
    FEmplacements[FrameVersement] = {QStringLiteral("FFrameVersement"), G{GenreNoeudDsn::Versement}, nullptr, {}};
    FEmplacements[FrameContactDsn] = {QStringLiteral("FFrameContactDsn"), G{GenreNoeudDsn::Contacts}, nullptr, {}};
    FEmplacements[FrameArretTravail] = {
        QStringLiteral("FFrameArretTravail"), G{GenreNoeudDsn::ArretTravail}, nullptr, {}};
    FEmplacements[FrameDeclDestinataire] = {
        QStringLiteral("FFrameDeclDestinataire"), G{GenreNoeudDsn::Destinataires}, nullptr, {}};
    FEmplacements[FrameVersementOPS] = {
        QStringLiteral("FFrameVersementOPS"), G{GenreNoeudDsn::VersementsOps}, nullptr, {}};
    FEmplacements[FrameOrganismeProtection] = {
        QStringLiteral("FFrameOrganismeProtection"), G{GenreNoeudDsn::OrganismesProtection}, nullptr, {}};
    FEmplacements[FrameFiscalDsn] = {QStringLiteral("FFrameFiscalDsn"), G{GenreNoeudDsn::DonneesFiscales}, nullptr, {}};
    FEmplacements[FrameHonoraires] = {QStringLiteral("FFrameHonoraires"), G{GenreNoeudDsn::Honoraires}, nullptr, {}};

    // The frames that exist, in the slots' order; the others' slots stay
    // empty (their nodes show no frame).
    auto* entreprise = new TFrameEntreprise(FPanelFrame);
    FEmplacements[FrameEnt].Frame = entreprise;
    // The loaders run when a node is selected, so they read FCache and FDsn at that moment; both
    // are still unset here. A node whose data has another type passes a null pointer to the frame.
    FEmplacements[FrameEnt].Charger = [this, entreprise](TNoeudDsn& Noeud) {
        entreprise->ChargerFrame(*FCache, FDsn, dynamic_cast<TEntreprise*>(Noeud.Donnee()));
    };
    auto* etablissement = new TFrameEtablissement(FPanelFrame);
    FEmplacements[FrameEtab].Frame = etablissement;
    FEmplacements[FrameEtab].Charger = [this, etablissement](TNoeudDsn& Noeud) {
        etablissement->ChargerFrame(*FCache, FDsn, dynamic_cast<TEtablissement*>(Noeud.Donnee()), false,
                                    AutoriserCalculCaisse());
    };
    auto* contrat = new TFrameContrat(FPanelFrame);
    FEmplacements[FrameContrat].Frame = contrat;
    FEmplacements[FrameContrat].Charger = [this, contrat](TNoeudDsn& Noeud) {
        contrat->ChargerFrame(*FCache, FDsn, dynamic_cast<TDeclarationContrat*>(Noeud.Donnee()),
                              [this](bool Exclu) { SurChangementExclureContrat(Exclu); });
    };
    auto* arrets = new TFrameGestionArretTravails(FPanelFrame);
    FEmplacements[FrameGestionArretTravails].Frame = arrets;
    FEmplacements[FrameGestionArretTravails].Charger = [this, arrets](TNoeudDsn& Noeud) {
        auto* salarie = dynamic_cast<TDeclarationSalarie*>(Noeud.Donnee());
        // This frame takes a reference, so data of another type means no loading at all instead of
        // a null dereference. The versement, arret and bordereaux loaders below do the same.
        if (salarie)
            arrets->ChargerFrame(*FCache, *salarie, *FDsn, [this](TDeclarationArretTravail&, TNotificationListe) {
                SurAjoutSupprArretTravail();
            });
    };
    // The node goes with its last stoppage, since its text counts them.
    arrets->SurDernierArretSupprime = [this] { RetirerNoeudArrets(); };

    auto* versement = new TFrameVersementDsn(FPanelFrame);
    FEmplacements[FrameVersement].Frame = versement;
    // Keeps the node's text in step with the date and number while they are being typed, before
    // they are validated.
    connect(versement->EditDateVersement(), &QLineEdit::textChanged, this, [this] { MajLibelleVersement(); });
    connect(versement->EditNumero(), &QLineEdit::textChanged, this, [this] { MajLibelleVersement(); });
    FEmplacements[FrameVersement].Charger = [this, versement](TNoeudDsn& Noeud) {
        if (auto* v = dynamic_cast<TVersement*>(Noeud.Donnee()))
            versement->ChargerFrame(*FCache, *v, *FDsn, AutoriserCalculCaisse());
    };

    auto* contacts = new TFrameContactDsn(FPanelFrame);
    FEmplacements[FrameContactDsn].Frame = contacts;
    FEmplacements[FrameContactDsn].Charger = [this, contacts](TNoeudDsn& Noeud) {
        auto* dsn = dynamic_cast<TDsnDossier*>(Noeud.Donnee());
        contacts->ChargerFrame(*FCache, dsn ? *dsn : *FDsn);
    };

    auto* arret = new TFrameArretTravail(FPanelFrame);
    FEmplacements[FrameArretTravail].Frame = arret;
    FEmplacements[FrameArretTravail].Charger = [this, arret](TNoeudDsn& Noeud) {
        // Passes a share of the stoppage and not a bare reference, so the entity stays alive in
        // the frame even if the list or the node lets it go.
        if (auto a = std::dynamic_pointer_cast<TDeclarationArretTravail>(Noeud.PartageDonnee()))
            arret->ChargerFrame(*FCache, std::move(a), *FDsn);
    };

    auto* destinataires = new TFrameDeclDestinataire(FPanelFrame);
    FEmplacements[FrameDeclDestinataire].Frame = destinataires;
    // The node carries no data, as ChargerTreeView creates it with a null pointer: the frame works
    // on the whole declaration.
    FEmplacements[FrameDeclDestinataire].Charger = [this, destinataires](TNoeudDsn&) {
        destinataires->ChargerFrame(*FCache, *FDsn);
    };
    auto* fiscal = new TFrameFiscalDsn(FPanelFrame);
    FEmplacements[FrameFiscalDsn].Frame = fiscal;
    FEmplacements[FrameFiscalDsn].Charger = [this, fiscal](TNoeudDsn&) { fiscal->ChargerFrame(*FCache, *FDsn); };

    auto* bordereaux = new TFrameBordereauCotisation(FPanelFrame);
    FEmplacements[FrameBordereauCotisations].Frame = bordereaux;
    FEmplacements[FrameBordereauCotisations].Charger = [this, bordereaux](TNoeudDsn& Noeud) {
        if (auto* lien = dynamic_cast<TDeclarationContratCaisse*>(Noeud.Donnee()))
            bordereaux->ChargerFrame(*FCache, *lien, *FDsn, AutoriserCalculCaisse());
    };

    auto* versementsOps = new TFrameVersementOPS(FPanelFrame);
    FEmplacements[FrameVersementOPS].Frame = versementsOps;
    FEmplacements[FrameVersementOPS].Charger = [this, versementsOps](TNoeudDsn&) {
        versementsOps->ChargerFrame(*FCache, *FDsn);
    };

    auto* organismes = new TFrameOrganismeProtection(FPanelFrame);
    FEmplacements[FrameOrganismeProtection].Frame = organismes;
    FEmplacements[FrameOrganismeProtection].Charger = [this, organismes](TNoeudDsn&) {
        organismes->ChargerFrame(*FCache, *FDsn, AutoriserCalculCaisse());
    };

    auto* honoraires = new TFrameHonoraires(FPanelFrame);
    FEmplacements[FrameHonoraires].Frame = honoraires;
    FEmplacements[FrameHonoraires].Charger = [this, honoraires](TNoeudDsn&) {
        honoraires->ChargerFrame(*FCache, *FDsn);
    };

    auto* salarie = new TFrameSalarie(FPanelFrame);
    FEmplacements[FrameSal].Frame = salarie;
    FEmplacements[FrameSal].Charger = [this, salarie](TNoeudDsn& Noeud) {
        salarie->ChargerFrame(*FCache, FDsn, dynamic_cast<TDeclarationSalarie*>(Noeud.Donnee()));
    };

    for (TEmplacementFrame& e : FEmplacements)
        if (e.Frame) {
            e.Frame->setParent(FPanelFrame);
            FPanelFrame->layout()->addWidget(e.Frame);
            // Hidden from the start, so ValiderFrames skips a frame until a node has shown it.
            e.Frame->hide();
        }
}

TFrameContactDsn* TFormDetailDsn::FrameContact() const
{
    return static_cast<TFrameContactDsn*>(FEmplacements[FrameContactDsn].Frame);
}

// State 10 is the one state in which the declaration can be changed; QuestionEtat moves a
// generated or refused one back to it when the user agrees. Without a declaration the window
// counts as read-only.
bool TFormDetailDsn::LectureSeule() const
{
    return !FDsn || FDsn->Etat() != 10;
}

// Needs the box ticked and not hidden. showEvent ticks it whatever the nature, so the second test
// is what excludes the declarations for which AfficherFeuille hides it. isHidden reads the box's
// own flag, whereas isVisible would also be false while the window is not on screen.
bool TFormDetailDsn::AutoriserCalculCaisse() const
{
    return FCalculVersement->isChecked() && !FCalculVersement->isHidden();
}

// The plain cast holds because the tree is filled with TNoeudDsn items alone; gives null when
// nothing is selected.
TNoeudDsn* TFormDetailDsn::NoeudCourant() const
{
    return static_cast<TNoeudDsn*>(FTree->currentItem());
}

// Runs an action from a slot or event and shows its error in a message box. The handlers go from
// the special to the general: EAbort ends the action silently, Exception gives its own text, and
// other standard exceptions give what() read as UTF-8.
void TFormDetailDsn::Executer(const std::function<void()>& Action)
{
    try {
        Action();
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        QelMessageDlg::Afficher(e.Message(), mtError, mbOK, 0, 0, this);
    } catch (const std::exception& e) {
        QelMessageDlg::Afficher(QString::fromUtf8(e.what()), mtError, mbOK, 0, 0, this);
    }
}

// ---- Opening ---------------------------------------------------------------------

bool TFormDetailDsn::QuestionEtat()
{
    const auto demander = [this](const QString& Question) {
        return QelMessageDlg::Afficher(Question, mtConfirmation, mbYesNo, 0, 0, this) == mrYes;
    };
    // Answers whether the opening goes on. For states 15 and 40 a "no" cancels it, and a "yes"
    // opens read-only because the state is not 10. For 20 and 30 the window opens either way:
    // "yes" makes the declaration editable, "no" leaves its state and so opens it read-only.
    switch (FDsn->Etat()) {
    case 15:
        return demander(QStringLiteral(
            "Cette déclaration est en cours de génération. Voulez-vous l'ouvrir en mode lecture seule ?"));
    case 20:
    case 30: {
        const QString question = FDsn->Etat() == 20
            ? QStringLiteral("Cette déclaration a déjà été générée. Voulez-vous la modifier ?")
            : QStringLiteral("Cette déclaration a été refusée. Voulez-vous la modifier ?");
        if (demander(question)) {
            // The generation date goes with the generated state. The change is saved at once, and
            // the modified flag is cleared after the save, so a save that raises leaves it set.
            FDsn->SetDateGen(0);
            FDsn->SetEtat(10);
            if (FDsn->EstModifie()) {
                FCache->Service().SauverDsnDossier(*FDsn);
                FDsn->SetEstModifie(false);
            }
        }
        return true;
    }
    case 40:
        return demander(
            QStringLiteral("Cette déclaration a déjà été acceptée. Voulez-vous l'ouvrir en mode lecture seule ?"));
    default: return true;
    }
}

// Prepares the window and shows it. Returns 3 when the user declines at the state question, the
// dialog's result when modal, and 0 when shown without waiting. The tree is not loaded here but in
// the first showEvent.
int TFormDetailDsn::AfficherFeuille(TCacheQelPaie& Cache, TDsnDossier* Dsn, bool Modale)
{
    FSaveOnChangeTree = true;
    FCache = &Cache;
    FEstModale = Modale;
    if (!Dsn)
        throw Exception(MessageDsnAbsente);
    FDsn = Dsn;
    // The box is offered for nature "01" when the declaration is not an anticipated one;
    // AutoriserCalculCaisse reads this visibility.
    FCalculVersement->setVisible(Dsn->Nature() == QLatin1String("01") && !Dsn->Anticipee());
    {
        // FDsn is already set, so a change of index would run ChangerTri and load the tree before
        // the state question. showEvent would then find a filled tree and skip its own work,
        // including the first selection.
        const QSignalBlocker bloque(FComboTri);
        const QVariant tri = QELRegistre::LireValeur(HKEY_CURRENT_USER, CleFenetres + u'\\' + objectName(),
                                                     QStringLiteral("TriSalarie"));
        // Stored under this window's object name. A missing value converts to 0, and anything
        // other than 1 means the sort by code.
        FComboTri->setCurrentIndex(tri.toInt() == 1 ? 1 : 0);
    }
    Action(QStringLiteral("XPBitBtnGestionEtabSal"))->setVisible(false);
    if (!QuestionEtat()) {
        // Without a declaration, showEvent and closeEvent skip their work.
        FDsn = nullptr;
        return 3;
    }
    // Tells the first TreeViewDeclChange that it runs for the opening, which is when the automatic
    // check may start; that call clears it.
    FOuverture = true;
    FPanelResultat->Initialiser(Cache, *Dsn);
    QString titre = LibelleDeclaration(Cache, *Dsn);
    if (Dsn->Nature() == QLatin1String("01"))
        titre = FormatDateTime(QStringLiteral("mmmm yyyy - "), Dsn->DateMois()) + titre;
    setWindowTitle(titre);
    if (Modale) {
        const double zoom = RecupererZoom<TFicheQel>();
        // A zoom of 1.25 would take a window of 1280 x 820 to 1600 x 1025; zero or less keeps the
        // size.
        if (zoom > 0)
            resize(qRound(width() * zoom), qRound(height() * zoom));
        return exec();
    }
    show();
    return 0;
}

// Loads the tree at the first showing. Later ones, as after a hide, find top-level nodes and leave
// the tree and its selection alone.
void TFormDetailDsn::showEvent(QShowEvent* Evenement)
{
    TFicheQel::showEvent(Evenement);
    if (!FDsn || FTree->topLevelItemCount() > 0)
        return;
    // Qt does not support exceptions that leave an event handler, so the loading runs inside
    // Executer.
    Executer([this] {
        ChargerTreeView();
        if (FTree->topLevelItemCount() > 0)
            SelectionnerNoeud(FTree->topLevelItem(0));
        FCalculVersement->setChecked(true);
        MajVersionControleur();
    });
}

// Validates the frame shown before closing. If that raises, the event is ignored and the window
// stays open with the entry still in place: without a word for EAbort, with the message otherwise.
void TFormDetailDsn::closeEvent(QCloseEvent* Evenement)
{
    try {
        if (FDsn)
            ValiderFrames();
    } catch (const EAbort&) {
        Evenement->ignore();
        return;
    } catch (const Exception& e) {
        Evenement->ignore();
        QelMessageDlg::Afficher(e.Message(), mtError, mbOK, 0, 0, this);
        return;
    }
    TFicheQel::closeEvent(Evenement);
}

void TFormDetailDsn::MajVersionControleur()
{
    if (QAction* a = Action(QStringLiteral("XPBitBtnControle")))
        a->setToolTip(FPanelResultat->TexteVersionControleur());
}

// ---- The tree --------------------------------------------------------------------

void TFormDetailDsn::ChargerTreeView()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The wait cursor goes back on every way out, an exception from the service included.
    const auto curseur = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // Clearing the tree would otherwise report a change of current node and make NoeudChange
    // validate and load while the nodes are being destroyed. The caller selects a node afterwards.
    const QSignalBlocker bloque(FTree);
    FTree->clear();
    const int n = NumeroNature(*FDsn);
    const int phase = FDsn->Phase();
    const qint64 dsn = FDsn->Id();

    // The contacts node comes first when present, so it is then the one selected at opening. It
    // holds the declaration itself, without owning it.
    if (n == 4 || n == 5 || n == 7 || n == 8 || (n == 1 && phase >= 3))
        FTree->addTopLevelItem(
            new TNoeudDsn(GenreNoeudDsn::Contacts, QStringLiteral("Contacts chez le déclaré"), SansPropriete(*FDsn)));

    TEntreprise& entreprise = FCache->Entreprise();
    const auto& etablissements = FCache->Etablissements();
    // The company node shows the name of its head establishment, or an empty text when the cache
    // does not hold it.
    const TEtablissement* siege = etablissements.Trouver(entreprise.EtablissementId());
    auto* noeudEnt =
        new TNoeudDsn(GenreNoeudDsn::Entreprise, siege ? siege->Rs() : QString(), SansPropriete(entreprise));
    FTree->addTopLevelItem(noeudEnt);

    // Searched by hand because the node needs a share of the entity, whereas Trouver gives a plain
    // pointer. When none matches, the node is still added, with no text and no data.
    std::shared_ptr<TEntiteBase> etab;
    for (const auto& e : etablissements)
        if (e->Id() == FDsn->EtablissementId())
            etab = e;
    auto* noeudEtab = new TNoeudDsn(GenreNoeudDsn::Etablissement, etab ? etab->LibAffichage() : QString(), etab);
    noeudEnt->addChild(noeudEtab);

    if (phase >= 3 && n == 1) {
        // These nodes have no entity of their own: the genre alone picks the frame, whose loader
        // uses FDsn.
        noeudEtab->addChild(new TNoeudDsn(GenreNoeudDsn::DonneesFiscales, QStringLiteral("Données fiscales"), nullptr));
        noeudEtab->addChild(new TNoeudDsn(GenreNoeudDsn::Destinataires, QStringLiteral("Destinataire Néant"), nullptr));
        noeudEtab->addChild(new TNoeudDsn(GenreNoeudDsn::Honoraires, QStringLiteral("Honoraires"), nullptr));
    }
    if (n == 1) {
        auto& caisses = FCache->GetDeclarationsCaisses(dsn);
        // Goes through the links between contracts and bodies and keeps those whose body is found
        // and has type 14. The node takes the body's label but holds the link, which is what the
        // frame's loader expects.
        for (const auto& lien : FCache->GetDeclarationsContratsCaisses(dsn)) {
            const TDeclarationCaisse* caisse = caisses.Trouver(lien->DeclarationCaisseId());
            if (caisse && TCaisse::StringToTypeCaisse(caisse->TypeCaisseStr()) == 14)
                noeudEtab->addChild(new TNoeudDsn(GenreNoeudDsn::BordereauUrssaf, caisse->Libelle(), lien));
        }
    }
    noeudEtab->addChild(
        new TNoeudDsn(GenreNoeudDsn::OrganismesProtection, QStringLiteral("Organismes de protection"), nullptr));
    if (n == 1)
        noeudEtab->addChild(new TNoeudDsn(GenreNoeudDsn::VersementsOps, QStringLiteral("Versements OPS"), nullptr));
    AjouterSalaries(*noeudEtab, n);
    FTree->expandAll();
}

// Adds the employees, each with the contracts and payments below and then the work stoppages, as
// far as nature N calls for them.
void TFormDetailDsn::AjouterSalaries(TNoeudDsn& Etablissement, int N)
{
    const qint64 dsn = FDsn->Id();
    // The sort works on a copy of the shared pointers, so the cache keeps its own order.
    std::vector<std::shared_ptr<TDeclarationSalarie>> salaries(FCache->GetDeclarationsSalaries(dsn).begin(),
                                                               FCache->GetDeclarationsSalaries(dsn).end());
    const bool parNom = FComboTri->currentIndex() == 1;
    // By name, the name in use counts and the family name replaces it when empty; otherwise by
    // code. The sort is stable, so employees with equal keys keep their order in the list, and the
    // comparison is case-sensitive.
    std::stable_sort(salaries.begin(), salaries.end(), [parNom](const auto& A, const auto& B) {
        if (parNom) {
            const QString a = A->NomUsage().isEmpty() ? A->NomFam() : A->NomUsage();
            const QString b = B->NomUsage().isEmpty() ? B->NomFam() : B->NomUsage();
            return a.compare(b, Qt::CaseSensitive) < 0;
        }
        return A->Code().compare(B->Code(), Qt::CaseSensitive) < 0;
    });

    // The contracts by employee, the payments by contract, the stoppages by
    // employee: read once, in list order.
    QHash<qint64, std::vector<std::shared_ptr<TDeclarationContrat>>> contrats;
    for (const auto& c : FCache->GetDeclarationsContrats(dsn))
        contrats[c->SalarieId()].push_back(c);
    // For other natures the payments are not even fetched, and the contracts get no children.
    const bool avecVersements = N == 1 || N == 2 || N == 6 || N == 7;
    QHash<qint64, std::vector<std::shared_ptr<TVersement>>> versements;
    if (avecVersements)
        for (const auto& v : FCache->GetVersements(dsn))
            versements[v->ContratId()].push_back(v);
    auto& arrets = FCache->GetDeclarationsArrets(dsn);
    QHash<qint64, int> arretsParSalarie;
    // Left empty for the other natures: the lookup below then gives 0 and adds no stoppage node.
    if (N == 1 || N == 7)
        for (const auto& a : arrets)
            ++arretsParSalarie[a->SalarieId()];

    for (const auto& s : salaries) {
        auto* noeudSal = new TNoeudDsn(GenreNoeudDsn::Salarie, s->LibAffichage(), s);
        Etablissement.addChild(noeudSal);
        // A copy that can be sorted freely; an employee without contracts gets an empty list and
        // no contract node.
        auto liste = contrats.value(s->SalarieId());
        std::stable_sort(liste.begin(), liste.end(), ContratAvant);
        for (const auto& c : liste) {
            int genre = GenreNoeudDsn::Contrat;
            // Exclusion comes before the declared end. The service is asked only about included
            // contracts that have an end date, which spares a call for the rest.
            if (!c->Inclure())
                genre = GenreNoeudDsn::ContratExclu;
            else if (c->DateFin() != 0 && FCache->Service().PresenceDsnFinContrat(c->ContratId()))
                genre = GenreNoeudDsn::ContratFinDeclaree;
            auto* noeudCt = new TNoeudDsn(genre, c->LibAffichage(), c);
            noeudSal->addChild(noeudCt);
            if (avecVersements)
                for (const auto& v : versements.value(c->ContratId()))
                    noeudCt->addChild(new TNoeudDsn(GenreNoeudDsn::Versement, v->LibAffichage(), v));
        }
        // Here the node holds the stoppage itself, the first of the declaration's list, and opens
        // the frame of a single stoppage.
        if (N == 4 || N == 5) {
            // Without a stoppage in the declaration there is nothing to show.
            if (arrets.Count() > 0)
                noeudSal->addChild(
                    new TNoeudDsn(GenreNoeudDsn::ArretTravail, QStringLiteral("Arrêt de travail"), arrets.Partage(0)));
        } else if (const int nombre = arretsParSalarie.value(s->SalarieId()); nombre > 0) {
            // Holds the employee and not a stoppage: the frame lists that employee's stoppages,
            // and the text gives their number, as "Arrêts de travail (2)" for two.
            noeudSal->addChild(
                new TNoeudDsn(GenreNoeudDsn::ArretsTravail, QStringLiteral("Arrêts de travail (%1)").arg(nombre), s));
        }
    }
}

// Changing the current node runs NoeudChange at once, so the frame being left is validated before
// this returns unless FSaveOnChangeTree is off. Selecting the node that is already current does
// nothing.
void TFormDetailDsn::SelectionnerNoeud(QTreeWidgetItem* Noeud)
{
    FTree->setCurrentItem(Noeud);
}

void TFormDetailDsn::NoeudChange(QTreeWidgetItem* Courant, QTreeWidgetItem* Precedent)
{
    // Set while a refused change is being undone: the return to the previous node must neither
    // validate again nor reload the frame, which would lose the entry to be corrected.
    if (FChangementEnCours)
        return;
    // There is no previous node at the first selection, hence nothing to validate.
    if (FSaveOnChangeTree && Precedent) {
        try {
            ValiderFrames();
        } catch (const Exception& e) {
            {
                // The inner block ends the guard before the message box opens, so the flag is not
                // left set while the user reads it.
                QScopedValueRollback garde(FChangementEnCours, true);
                FTree->setCurrentItem(Precedent);
            }
            if (!dynamic_cast<const EAbort*>(&e))
                QelMessageDlg::Afficher(e.Message(), mtError, mbOK, 0, 0, this);
            return;
        }
    }
    TreeViewDeclChange(static_cast<TNoeudDsn*>(Courant));
}

// Shows the frame whose genres include the node's, hides the others and loads the one shown, then
// passes the node to the result panel and updates the buttons. The frame left must already be
// validated, since ValiderFrames skips hidden frames.
void TFormDetailDsn::TreeViewDeclChange(TNoeudDsn* Noeud)
{
    // The frames in the order the window shows them.
    static constexpr TEmplacement ordre[] = {FrameEnt,
                                             FrameEtab,
                                             FrameSal,
                                             FrameContrat,
                                             FrameArretTravail,
                                             FrameGestionArretTravails,
                                             FrameBordereauCotisations,
                                             FrameVersement,
                                             FrameContactDsn,
                                             FrameDeclDestinataire,
                                             FrameVersementOPS,
                                             FrameOrganismeProtection,
                                             FrameFiscalDsn,
                                             FrameHonoraires};
    // Nothing selected: the frames are hidden, and the result panel keeps its last node.
    if (!Noeud) {
        for (TEmplacementFrame& e : FEmplacements)
            if (e.Frame)
                e.Frame->hide();
        MajBoutons();
        return;
    }
    for (TEmplacement i : ordre) {
        TEmplacementFrame& e = FEmplacements[i];
        bool visible = std::find(e.Genres.begin(), e.Genres.end(), Noeud->Genre()) != e.Genres.end();
        // Stoppage frames need an entity to show, so a node of these genres without data gets no
        // frame.
        if ((Noeud->Genre() == GenreNoeudDsn::ArretTravail || Noeud->Genre() == GenreNoeudDsn::ArretsTravail)
            && !Noeud->Donnee())
            visible = false;
        if (!e.Frame)
            continue;
        e.Frame->setVisible(visible);
        if (!visible || !e.Charger)
            continue;
        // No painting while the frame loads (a box shown meanwhile would let
        // it paint half loaded). Only the frame shown: stopping the whole
        // panel's painting walked every control of the thirteen hidden frames
        // twice at each node change; hiding it hid and showed each control of
        // the frame kept.
        e.Frame->setUpdatesEnabled(false);
        // Painting comes back at the end of this turn of the loop, also when the loading fails and
        // the frame is hidden.
        const auto reafficher = qScopeGuard([&e] { e.Frame->setUpdatesEnabled(true); });
        try {
            e.Charger(*Noeud);
        } catch (const Exception& x) {
            // A frame that cannot show its node stays hidden.
            e.Frame->hide();
            if (!dynamic_cast<const EAbort*>(&x))
                QelMessageDlg::Afficher(x.Message(), mtError, mbOK, 0, 0, this);
        }
    }
    FPanelResultat->SetNoeud(Noeud->Genre(), Noeud->Donnee());
    // Copied and cleared before the results load, so that later selections do not count as the
    // opening.
    const bool ouverture = FOuverture;
    FOuverture = false;
    // The automatic check needs three things: the opening, the box ticked and an editable
    // declaration. Otherwise the panel is loaded without running a check.
    FPanelResultat->ChargerResultatCtrl(ouverture && FControleAuto->isChecked() && !LectureSeule(), ouverture);
    MajBoutons();
}

// Has the frame shown write its entries back. A refusal is raised by Valider and passes through to
// the caller, which must then give up its action: the selection goes back, the window stays open,
// or the button's work stops.
void TFormDetailDsn::ValiderFrames()
{
    // The frames in the order the window validates them.
    static constexpr TEmplacement ordre[] = {FrameEnt,
                                             FrameEtab,
                                             FrameSal,
                                             FrameContrat,
                                             FrameGestionArretTravails,
                                             FrameBordereauCotisations,
                                             FrameVersement,
                                             FrameContactDsn,
                                             FrameArretTravail,
                                             FrameFiscalDsn,
                                             FrameDeclDestinataire,
                                             FrameVersementOPS,
                                             FrameOrganismeProtection,
                                             FrameHonoraires};
    for (TEmplacement i : ordre) {
        TFrameBlocDsn* frame = FEmplacements[i].Frame;
        // Reads the frame's own flag, set by TreeViewDeclChange, and not whether it can be seen on
        // screen. A hidden frame may still hold the data of an earlier node and must not be
        // written back.
        if (!frame || frame->isHidden())
            continue;
        // The red marks of the navigation go.
        for (QWidget* w : frame->findChildren<QWidget*>())
            if (qobject_cast<QLabel*>(w) || qobject_cast<QCheckBox*>(w))
                w->setPalette(QPalette());
        frame->Valider();
    }
}

// Sets which buttons show from the nature, the state and the node selected. It has to run after
// anything that changes one of them, such as a new genre in SurChangementExclureContrat. Without a
// declaration the nature is 0 and the window read-only, so the buttons set here are hidden.
void TFormDetailDsn::MajBoutons()
{
    const int n = FDsn ? NumeroNature(*FDsn) : 0;
    const bool modifiable = !LectureSeule();
    TNoeudDsn* noeud = NoeudCourant();
    const int genre = noeud ? noeud->Genre() : GenreNoeudDsn::Aucun;
    const auto* versement = noeud ? dynamic_cast<const TVersement*>(noeud->Donnee()) : nullptr;
    QAction* supprimer = Action(QStringLiteral("XPBitBtnSupprimer"));
    // A payment can be removed when the declaration is editable, its nature is 1, 2 or 7 and the
    // payment does not have OrigineProd set. Nature 6 also shows payments in the tree but allows
    // neither removal nor addition.
    supprimer->setVisible(modifiable && genre == GenreNoeudDsn::Versement && (n == 1 || n == 2 || n == 7) && versement
                          && !versement->OrigineProd());
    supprimer->setToolTip(QStringLiteral("Supprimer un versement"));
    Action(QStringLiteral("XPBitBtnImpSynthese"))->setVisible(n == 1);
    // Hidden with the print button, or two separators would stand side by side.
    findChild<QFrame*>(QStringLiteral("QELMenuSeparateurApresImp"))->setVisible(n == 1);
    const bool contrat = genre == GenreNoeudDsn::Contrat || genre == GenreNoeudDsn::ContratFinDeclaree
        || genre == GenreNoeudDsn::ContratExclu;
    Action(QStringLiteral("XPBitBtnAjoutVersement"))
        ->setVisible(contrat && (n == 1 || n == 2 || n == 7) && modifiable && genre != GenreNoeudDsn::ContratExclu);
    Action(QStringLiteral("XPBitBtnAjoutAT"))->setVisible(genre == GenreNoeudDsn::Salarie && n == 1 && modifiable);
    Action(QStringLiteral("XPBitBtnControle"))->setVisible(modifiable);
}

// Called by the contract frame when its exclusion changes. The current node is the contract shown,
// so its genre and icon are changed in place, without loading the tree again.
void TFormDetailDsn::SurChangementExclureContrat(bool Exclu)
{
    TNoeudDsn* noeud = NoeudCourant();
    const auto* contrat = noeud ? dynamic_cast<const TDeclarationContrat*>(noeud->Donnee()) : nullptr;
    if (!contrat)
        return;
    noeud->SetGenre(Exclu ? GenreNoeudDsn::ContratExclu
                          : (contrat->DateFin() != 0 ? GenreNoeudDsn::ContratFinDeclaree : GenreNoeudDsn::Contrat));
    FTree->expandAll();
    // An excluded contract accepts no new payment, so the button has to follow the new genre.
    MajBoutons();
}

// ---- Actions -------------------------------------------------------------------

void TFormDetailDsn::AjouterVersement()
{
    TNoeudDsn* noeud = NoeudCourant();
    auto* contrat = noeud ? dynamic_cast<TDeclarationContrat*>(noeud->Donnee()) : nullptr;
    if (!contrat)
        return;
    // A refused entry raises here, before anything is created in the service, the cache or the
    // tree.
    ValiderFrames();
    const qint64 dsn = FDsn->Id();
    // The next number among the payments of every contract of the employee.
    QSet<qint64> contratsSalarie;
    for (const auto& c : FCache->GetDeclarationsContrats(dsn))
        if (c->SalarieId() == contrat->SalarieId())
            contratsSalarie.insert(c->ContratId());
    auto& versements = FCache->GetVersements(dsn);
    // Numbers run over the employee and not the contract: with 1 on one contract and 3 on another,
    // the new payment gets 4, on either. Without payments it gets 1.
    int numero = 0;
    for (const auto& v : versements)
        if (contratsSalarie.contains(v->ContratId()))
            numero = qMax(numero, v->Numero());
    auto versement = std::make_shared<TVersement>();
    versement->SetContratId(contrat->ContratId());
    versement->SetDsnId(dsn);
    versement->SetNumero(numero + 1);
    // The service comes first: if it raises, neither the cache nor the tree has received the
    // payment. The flag is cleared next because what was set above is now stored.
    FCache->Service().AjouterVersement(*versement);
    versement->SetEstModifie(false);
    versements.Add(versement);
    auto* noeudV = new TNoeudDsn(GenreNoeudDsn::Versement, versement->LibAffichage(), versement);
    noeud->addChild(noeudV);
    SelectionnerNoeud(noeudV);
}

void TFormDetailDsn::SupprimerVersement()
{
    TNoeudDsn* noeud = NoeudCourant();
    auto* versement = noeud ? dynamic_cast<TVersement*>(noeud->Donnee()) : nullptr;
    if (!versement)
        return;
    if (QelMessageDlg::Afficher(
            QStringLiteral("Voulez-vous supprimer ce versement, ainsi que les éléments qui lui sont liés ?"),
            mtConfirmation, mbYesNo, 0, 0, this)
        != mrYes)
        return;
    // Leaving the node would validate the payment about to be deleted; the guard puts the flag
    // back on every way out.
    QScopedValueRollback garde(FSaveOnChangeTree, false);
    // The cache list and the node both give up the payment below, while the plain pointer is still
    // in use; this share keeps it alive until the end.
    const std::shared_ptr<TEntiteBase> tenu = noeud->PartageDonnee();
    // The selection moves to the contract before the node is deleted, so the current node is never
    // a destroyed one.
    SelectionnerNoeud(noeud->parent());
    // Deleted by the service before the cache and the tree: a failure leaves the node in place,
    // with its contract selected.
    FCache->Service().SupprimerVersement(*versement);
    FCache->GetVersements(FDsn->Id()).Extract(versement);
    delete noeud;
}

void TFormDetailDsn::AjouterArretTravail()
{
    TNoeudDsn* noeud = NoeudCourant();
    if (!noeud || !noeud->Donnee())
        return;
    TNoeudDsn* cible = nullptr;
    // The list node is the current one, or one of its children, or else a new child that shares
    // the current node's data.
    if (noeud->Genre() == GenreNoeudDsn::ArretsTravail)
        cible = noeud;
    for (int i = 0; !cible && i < noeud->childCount(); ++i) {
        auto* enfant = static_cast<TNoeudDsn*>(noeud->child(i));
        if (enfant->Genre() == GenreNoeudDsn::ArretsTravail && enfant->Donnee())
            cible = enfant;
    }
    if (!cible) {
        // The text already counts the stoppage added below, the first of this employee.
        cible = new TNoeudDsn(GenreNoeudDsn::ArretsTravail, QStringLiteral("Arrêts de travail (1)"),
                              noeud->PartageDonnee());
        noeud->addChild(cible);
    }
    // Added at once when the list shows, else at its next loading.
    static_cast<TFrameGestionArretTravails*>(Frame(FrameGestionArretTravails))->AjouterAccident();
    SelectionnerNoeud(cible);
}

void TFormDetailDsn::SurAjoutSupprArretTravail()
{
    TNoeudDsn* noeud = NoeudCourant();
    const auto* arrets = static_cast<TFrameGestionArretTravails*>(Frame(FrameGestionArretTravails));
    // Counts the list held by the frame. When the last stoppage goes, SurDernierArretSupprime has
    // the node removed.
    if (noeud && noeud->Genre() == GenreNoeudDsn::ArretsTravail && arrets->ArretTravails())
        noeud->setText(0, QStringLiteral("Arrêts de travail (%1)").arg(arrets->ArretTravails()->Count()));
}

// Shows the date and number being typed in the node's text, without touching the payment itself,
// which changes at validation.
void TFormDetailDsn::MajLibelleVersement()
{
    TNoeudDsn* noeud = NoeudCourant();
    const auto* v =
        noeud && noeud->Genre() == GenreNoeudDsn::Versement ? dynamic_cast<TVersement*>(noeud->Donnee()) : nullptr;
    const auto* frame = static_cast<TFrameVersementDsn*>(Frame(FrameVersement));
    // The edit boxes also change while the frame loads. Unless the frame holds the very payment of
    // the current node, the text of one payment would go to the node of another.
    if (!v || frame->Versement() != v)
        return;
    // Starts from the stored label each time and replaces its parts, so the result does not depend
    // on what was typed before. With a stored number 2, typing 5 turns "(2)" into "(5)".
    QString libelle = v->LibAffichage();
    // A date being typed (or none) leaves the stored one shown.
    const TDateTime date = frame->EditDateVersement()->Date();
    if (date != 0)
        libelle.replace(FormatDateTime(QStringLiteral("dd/mm/yyyy"), v->Date()),
                        FormatDateTime(QStringLiteral("dd/mm/yyyy"), date));
    libelle.replace(QStringLiteral("(%1)").arg(v->Numero()), QStringLiteral("(%1)").arg(frame->EditNumero()->text()));
    if (noeud->text(0) != libelle)
        noeud->setText(0, libelle);
}

// Called by the frame when its last stoppage has been deleted. Does nothing if the selection is
// already elsewhere.
void TFormDetailDsn::RetirerNoeudArrets()
{
    TNoeudDsn* noeud = NoeudCourant();
    if (!noeud || noeud->Genre() != GenreNoeudDsn::ArretsTravail)
        return;
    // The list has nothing left to validate.
    QScopedValueRollback garde(FSaveOnChangeTree, false);
    // Moves to the employee first, so that the node deleted next is no longer the current one.
    SelectionnerNoeud(noeud->parent());
    delete noeud;
}

// Looks for the next or previous employee whose text contains the search text, ignoring case. It
// follows the tree's order from the current node, which is itself skipped, and stops at the end
// without starting again from the other side; with no match the selection stays.
void TFormDetailDsn::RechercherSalarie(bool Suivant)
{
    const QString texte = FEditRecherche->text().toUpper();
    TNoeudDsn* courant = NoeudCourant();
    if (!courant || texte.isEmpty())
        return;
    QTreeWidgetItemIterator it(courant);
    auto avancer = [&] {
        if (Suivant)
            ++it;
        else
            --it;
    };
    for (avancer(); *it; avancer()) {
        auto* noeud = static_cast<TNoeudDsn*>(*it);
        if (noeud->Genre() == GenreNoeudDsn::Salarie && noeud->text(0).toUpper().contains(texte)) {
            SelectionnerNoeud(noeud);
            return;
        }
    }
}

// Handles the keys of the search box: Down goes to the next match, Up to the previous one, and
// Enter repeats the last direction. Other keys reach the box as usual.
bool TFormDetailDsn::eventFilter(QObject* Objet, QEvent* Evenement)
{
    if (Objet == FEditRecherche && Evenement->type() == QEvent::KeyPress) {
        const int touche = static_cast<QKeyEvent*>(Evenement)->key();
        const bool entree = touche == Qt::Key_Return || touche == Qt::Key_Enter;
        if (!entree && touche != Qt::Key_Down && touche != Qt::Key_Up) {
            // Typing resets the direction, so the next Enter searches downwards.
            FEditRecherche->setProperty("Tag", 0);
            return TFicheQel::eventFilter(Objet, Evenement);
        }
        // A new text searches again from the top.
        if (FEditRecherche->text() != FEditRecherche->toolTip()) {
            FEditRecherche->setToolTip(FEditRecherche->text());
            if (FTree->topLevelItemCount() > 0)
                SelectionnerNoeud(FTree->topLevelItem(0));
        }
        bool suivant = touche == Qt::Key_Down;
        if (entree)
            suivant = FEditRecherche->property("Tag").toInt() != -1;
        // Tag -1 stands for upwards. After Up, Enter reads -1 and searches upwards again; after
        // Down it reads 0 and goes down.
        FEditRecherche->setProperty("Tag", suivant ? 0 : -1);
        Executer([this, suivant] { RechercherSalarie(suivant); });
        // The focus returns to the box so that the key can be pressed again for the next match.
        FEditRecherche->setFocus();
        // The key stops here; passed on, Enter could also act on the dialog.
        return true;
    }
    return TFicheQel::eventFilter(Objet, Evenement);
}

// Loads the tree again in the new order and returns to the node that was selected. The index is
// not needed, since AjouterSalaries reads the list itself.
void TFormDetailDsn::ChangerTri(int)
{
    if (!FDsn)
        return;
    ValiderFrames();
    TNoeudDsn* noeud = NoeudCourant();
    // Noted before the reload, which destroys the nodes. After it, noeud is only tested for null
    // and donnee only compared, and neither may be dereferenced.
    const int genre = noeud ? noeud->Genre() : GenreNoeudDsn::Aucun;
    const TEntiteBase* donnee = noeud ? noeud->Donnee() : nullptr;
    const qint64 id = noeud ? noeud->IdDonnee() : 0;
    const QString texte = noeud ? noeud->text(0) : QString();
    ChargerTreeView();
    if (!noeud)
        return;
    for (QTreeWidgetItemIterator it(FTree); *it; ++it) {
        auto* n = static_cast<TNoeudDsn*>(*it);
        if (n->Genre() != genre)
            continue;
        // A node with data is recognised by the same entity or the same non-zero id, one without
        // by its text, such as "Honoraires". The genre has to match first, because an employee and
        // his stoppage list share one entity.
        const bool trouve = donnee ? (n->Donnee() == donnee || (id != 0 && n->IdDonnee() == id)) : n->text(0) == texte;
        if (trouve) {
            // The entries were validated at the top, so selecting the node again must not do it a
            // second time.
            QScopedValueRollback garde(FSaveOnChangeTree, false);
            SelectionnerNoeud(n);
            return;
        }
    }
}

void TFormDetailDsn::ImprimerSynthese()
{
    // The reports are asked of the data service, so the entries on screen are validated before the
    // dialog opens; a refusal stops here.
    ValiderFrames();
    if (!AfficherSynthese()) {
        QelMessageDlg::Afficher(MessageSyntheseIndisponible, mtInformation, mbOK, 0, 0, this);
        return;
    }
    // The recipient is passed empty, and the last argument is true when the employees are sorted
    // by name, so the dialog receives the window's current sort.
    AfficherSynthese()(*this, *FCache, *FDsn, QString(), FComboTri->currentIndex() == 1);
}
