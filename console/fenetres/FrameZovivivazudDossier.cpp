/*
 * Shows one client file for one period: a ribbon, period navigation, the employees grid and the
 * DSN panel. Creer builds the view, loads it and restores the saved sort. The displayed period is
 * an index into FListePeriode; moving it, changing the payslip filter or refreshing leads to
 * ChargerGrilles, which settles the period's state first and then fills both grids from it.
 * Sorting and folding act on the rows already loaded, and their state is kept in members so that a
 * reload can apply it again. Tables are remade at each refresh because a restore may have replaced
 * the base under them.
 */
#include "console/fenetres/FrameZovivivazudDossier.h"

#include "console/fenetres/FormExportActivitePartielle.h"
#include "console/fenetres/FormExtractionDonneesPaie.h"
#include "console/fenetres/GrilleProgression.h"
#include "console/fenetres/MenuSalaries.h"
#include "console/fenetres/ModeleGrilleSalaries.h"
#include "console/fenetres/PanneauDSN.h"
#include "console/fenetres/PartageGrilles.h"
#include "console/fenetres/Proteger.h"
#include "console/fenetres/RubanDossier.h"
#include "console/fenetres/OrsaClientCabinet.h"
#include "console/gestion/AvancementProduction.h"
#include "console/gestion/BasesGestion.h"
#include "dsn/bridge/facade/GestionDsnCom.h"
#include "console/gestion/GestionPeriode.h"
#include "console/gestion/GestionRestauration.h"
#include "console/gestion/GrilleSalaries.h"
#include "console/gestion/ServicesVueDossier.h"
#include "console/serveur/RepriseConflits.h"
#include "data/tables/QELTable.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/platform/QELRegistre.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/QELException.h"
#include "foundation/text/QELChaine.h"
#include "ui/dialogs/FormErreurs.h"
#include "ui/grids/ClavierGrille.h"
#include "ui/menus/QELMenuBouton.h"
#include "ui/menus/QELMenuRuban.h"
#include "ui/theme/DataModuleTheme.h"
#include "ui/theme/GestionCouleur.h"
#include "ui/theme/QELUtilsTheme.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Made at the first call, so that registering does not depend on the order in which static objects
// are initialised. It stays empty until something is registered, and FermetureFrameDossier tests
// for that.
TFrameZovivivazudDossier::TRapportProduction& rapportProduction()
{
    static TFrameZovivivazudDossier::TRapportProduction r;
    return r;
}

using M = TModeleGrilleSalaries;

// The payslip cells: the count of payslips drawn in red over the image
// when the chain has more than one, and a grey border on the right.
class TDelegueVoirBulletin : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base class paints the image first, since the border and the count have to lie over it.
    // The painter is shared with the other cells, hence the save and restore around the changed
    // font and pen.
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        QStyledItemDelegate::paint(Painter, Option, Index);
        Painter->save();
        // QRect::right() is left + width - 1, so the strip covers the cell's last two pixels: a
        // cell 60 wide starting at 0 is filled at 58 and 59.
        Painter->fillRect(QRect(Option.rect.right() - 1, Option.rect.top(), 2, Option.rect.height()), Qt::gray);
        const int nb = Index.siblingAtColumn(M::ColNB_BUL).data().toInt();
        // Establishment rows are kept out by this test: a count is drawn for a positive id alone.
        const bool contrat = Index.siblingAtColumn(M::ColID).data().toLongLong() > 0;
        if (contrat && nb > 1) {
            QFont police = Painter->font();
            police.setPointSize(8);
            Painter->setFont(police);
            Painter->setPen(Qt::red);
            const QString texte = QString::number(nb);
            // A longer number starts two pixels further left to stay over the same spot: "3" is
            // drawn at left + 32, "12" at left + 30.
            const int x = Option.rect.left() + (texte.size() >= 2 ? 30 : 32);
            Painter->drawText(QRect(x, Option.rect.top() + 10, Option.rect.right() - x, Option.rect.height() - 10),
                              Qt::AlignLeft | Qt::AlignTop, texte);
        }
        Painter->restore();
    }
};

QToolButton* BoutonNavigation(QWidget* Parent, const char* Nom, const QString& Texte, const QString& Bulle)
{
    auto* b = new QToolButton(Parent);
    b->setObjectName(QLatin1String(Nom));
    b->setText(Texte);
    b->setToolTip(Bulle);
    b->setAutoRaise(true);
    return b;
}

} // namespace

void TFrameZovivivazudDossier::EnregistrerRapportProduction(TRapportProduction Rapport)
{
    rapportProduction() = std::move(Rapport);
}

// The unique_ptr frees the half-made view if loading throws; after release the caller owns it. The
// sort is restored after the load because it works on rows already in the model.
TVueDossier* TFrameZovivivazudDossier::Creer(const QString& CodeDossier, const QString& RacineRegistre)
{
    auto vue = std::make_unique<TFrameZovivivazudDossier>(RacineRegistre, CodeDossier);
    vue->ChargerGrilles();
    vue->AfficherFrameColonneTrie();
    return vue.release();
}

// Throws for a code the directory does not know, before any widget is made. Otherwise it builds
// the widgets, then the tables, then the period list, and leaves the first load of the grids to
// Creer.
TFrameZovivivazudDossier::TFrameZovivivazudDossier(const QString& RacineBaseRegistre, const QString& CodeDossier,
                                                   QWidget* Parent)
    : TVueDossier(Parent), FRacineBaseRegistre(RacineBaseRegistre)
{
    setObjectName(QStringLiteral("FrameZovivivazudDossier"));
    IOrsaClientCabinet& facade = ObtenirOrsaClientCabinet();
    facade.CreerOuMajBasePaie(CodeDossier);
    const std::optional<TFicheDossierCabinet> fiche = facade.RecupererDossierComplet(CodeDossier);
    if (!fiche)
        throw EQELException(QStringLiteral("TFrameZovivivazudDossier.Create()"),
                            QStringLiteral("Le dossier %1 est inconnu de l'annuaire.").arg(CodeDossier));
    // These fields are set before the widgets are built: the header shows the name, and the DSN
    // panel takes its own copy of the code and address id.
    FCodeDossier = CodeDossier;
    FAdresseId = QELChaine::ConvertirEnEntier(fiche->Dossier.AdrId, true);
    FNomDossier = fiche->Dossier.Nom;
    FLibTitre = fiche->Dossier.LibTitre;

    auto* disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->setSpacing(2);
    CreerRuban();
    disposition->addWidget(QELMenuRubanMenu);
    disposition->addWidget(CreerEntete());
    auto* separateur = new QSplitter(Qt::Vertical, this);
    separateur->setObjectName(QStringLiteral("AdvSplitterSal"));
    separateur->addWidget(CreerGroupeSalaries());
    separateur->addWidget(CreerGroupeDsn());
    // Ten employees at least; the DSN panel ten rows where the screen has
    // room for them.
    new TPartageGrilles(separateur, AdvColumnGridSalaries, GroupBoxDSN->Grille());
    disposition->addWidget(separateur, 1);
    // The grid menu's establishment editions are the ribbon's, for the
    // current row's establishment.
    FRubanDossier->RemplirMenuEditionsEtablissement(FMenuSalaries->MenuEditionsEtablissement());
    setWindowTitle(FCodeDossier);
    AppliquerTheme();

    // Comes after the DSN panel is made, since it hands the tables to it.
    CreerTables();

    // The call fills the list and returns the index of the file's open period, which is therefore
    // the one shown first.
    NaviguerPeriode(TGestionPeriode::RemplirStringListPeriode(FAdresseId, FListePeriode));
    GroupBoxDSN->RemplirFiltreEtablissements();
    {
        // Signals are blocked so that setting the filter cannot start a load from inside the
        // constructor.
        const QSignalBlocker bloque(AdvComboBoxBulCalc);
        AdvComboBoxBulCalc->setCurrentIndex(0);
    }
    FImportSignaletique = TServicesVueDossier::ImportSignaletiquePossible(FAdresseId);
}

TFrameZovivivazudDossier::~TFrameZovivivazudDossier() = default;

// Building --------------------------------------------------------------------

void TFrameZovivivazudDossier::CreerRuban()
{
    QELMenuRubanMenu = new TQELMenuRuban(this);
    QELMenuRubanMenu->setObjectName(QStringLiteral("QELMenuRubanMenu"));
    TQELMenuConteneurHorizontal* groupe =
        QELMenuRubanMenu->AjouterPage(QStringLiteral("    A&ccueil    "))->AjouterGroupeHorizontal();
    groupe->setObjectName(QStringLiteral("QELMenuConteneurHorizontalAccueil"));
    // The ribbon object makes the buttons and actions; the view only takes back the two it uses
    // itself.
    FRubanDossier = std::make_unique<TRubanDossier>(*this, groupe);
    QELMenuBoutonRafraichir = FRubanDossier->BoutonRafraichir();
    FActionFermer = FRubanDossier->ActionFermer();
    // Not wrapped in Proteger as the other slots are, because ActionFermer does that itself and
    // needs to know whether the closing succeeded.
    connect(FActionFermer, &QAction::triggered, this, [this] { ActionFermer(); });
}

// Works on two bases at once, the file's own and the common one. The common base is tested first,
// so that a closed one gives a clear message and no form is made. The form is kept for later
// calls, while the bases and the period are taken anew each time.
void TFrameZovivivazudDossier::ActionExtractionDonneesPaie()
{
    TQELPaieDatabase* commune = ObtenirServeurQELPaie().BaseCPaieQEL();
    if (!commune)
        throw EQELException(QStringLiteral("TFrameZovivivazudDossier.ActionExtractionDonneesPaie"),
                            QStringLiteral("Les bases communes ne sont pas ouvertes."));
    if (!FFormExtraction)
        FFormExtraction = std::make_unique<TFormExtractionDonneesPaie>(this);
    FFormExtraction->AfficherFeuille(qelgestion::BaseDossier(FCodeDossier).Base(), commune->Base(),
                                     PeriodeAfficheeZovivivazud());
}

void TFrameZovivivazudDossier::ActionActivitePartielle()
{
    if (!FFormActivitePartielle)
        FFormActivitePartielle = std::make_unique<TFormExportActivitePartielle>(this);
    const QString periode = PeriodeAfficheeZovivivazud();
    // The year is the first four characters of the period: "202409" gives 2024.
    FFormActivitePartielle->AfficherFeuille(FCodeDossier, periode, FAdresseId, periode.left(4).toInt());
}

QWidget* TFrameZovivivazudDossier::CreerEntete()
{
    auto* groupe = new QGroupBox(this);
    groupe->setObjectName(QStringLiteral("AdvGroupBoxOutils"));
    auto* ligne = new QHBoxLayout(groupe);
    ligne->setContentsMargins(6, 2, 6, 2);
    PanelOutils = new QLabel(FNomDossier, groupe);
    PanelOutils->setObjectName(QStringLiteral("PanelOutils"));
    QFont police = PanelOutils->font();
    police.setPointSize(police.pointSize() + 2);
    PanelOutils->setFont(police);
    QELMenuBoutonReinitialiserRechercheDossier = new QToolButton(groupe);
    QELMenuBoutonReinitialiserRechercheDossier->setObjectName(
        QStringLiteral("QELMenuBoutonReinitialiserRechercheDossier"));
    QELMenuBoutonReinitialiserRechercheDossier->setToolTip(QStringLiteral("Rafraîchir"));
    QELMenuBoutonReinitialiserRechercheDossier->setAutoRaise(true);
    // The work runs inside Proteger here and in the slots below, since Qt does not support
    // exceptions leaving a slot.
    connect(QELMenuBoutonReinitialiserRechercheDossier, &QToolButton::clicked, this,
            [this] { Proteger([this] { ActionRafraichir(); }); });

    XPBitBtnPremier =
        BoutonNavigation(groupe, "XPBitBtnPremier", QStringLiteral("|◀"), QStringLiteral("Premiére période"));
    XPBitBtnPrecedent =
        BoutonNavigation(groupe, "XPBitBtnPrecedent", QStringLiteral("◀"), QStringLiteral("Période précédente"));
    XPBitBtnSuivant =
        BoutonNavigation(groupe, "XPBitBtnSuivant", QStringLiteral("▶"), QStringLiteral("Période suivante"));
    XPBitBtnDernier =
        BoutonNavigation(groupe, "XPBitBtnDernier", QStringLiteral("▶|"), QStringLiteral("Dernière période"));
    connect(XPBitBtnPremier, &QToolButton::clicked, this, [this] { Proteger([this] { XPBitBtnPremierClick(); }); });
    connect(XPBitBtnPrecedent, &QToolButton::clicked, this, [this] { Proteger([this] { XPBitBtnPrecedentClick(); }); });
    connect(XPBitBtnSuivant, &QToolButton::clicked, this, [this] { Proteger([this] { XPBitBtnSuivantClick(); }); });
    connect(XPBitBtnDernier, &QToolButton::clicked, this, [this] { Proteger([this] { XPBitBtnDernierClick(); }); });
    AdvEditPeriode = new QLineEdit(groupe);
    AdvEditPeriode->setObjectName(QStringLiteral("AdvEditPeriode"));
    AdvEditPeriode->setToolTip(QStringLiteral("Période en cours"));
    AdvEditPeriode->setReadOnly(true);
    AdvEditPeriode->setEnabled(false);
    AdvEditPeriode->setAlignment(Qt::AlignCenter);
    // Wide enough for a long month name in the present font, plus 24 pixels of margin, so that the
    // field keeps its width from one period to the next.
    AdvEditPeriode->setMinimumWidth(AdvEditPeriode->fontMetrics().horizontalAdvance(QStringLiteral("septembre 2024"))
                                    + 24);
    XPBitBtnOuverturePeriode = new QPushButton(QStringLiteral("Validation de &la période"), groupe);
    XPBitBtnOuverturePeriode->setObjectName(QStringLiteral("XPBitBtnOuverturePeriode"));
    // Starts disabled; RafraichirEtatPeriode decides whether the period can be validated.
    XPBitBtnOuverturePeriode->setEnabled(false);
    connect(XPBitBtnOuverturePeriode, &QPushButton::clicked, this,
            [this] { Proteger([this] { XPBitBtnOuverturePeriodeClick(); }); });

    ligne->addWidget(PanelOutils, 1);
    ligne->addWidget(QELMenuBoutonReinitialiserRechercheDossier);
    ligne->addSpacing(12);
    ligne->addWidget(XPBitBtnPremier);
    ligne->addWidget(XPBitBtnPrecedent);
    ligne->addWidget(AdvEditPeriode);
    ligne->addWidget(XPBitBtnSuivant);
    ligne->addWidget(XPBitBtnDernier);
    ligne->addSpacing(12);
    ligne->addWidget(XPBitBtnOuverturePeriode);
    return groupe;
}

// Builds the filters and the grid, with the model empty until ChargerGrilleSalaries fills it.
QWidget* TFrameZovivivazudDossier::CreerGroupeSalaries()
{
    auto* groupe = new QGroupBox(QStringLiteral(" Liste des salariés  "), this);
    groupe->setObjectName(QStringLiteral("GroupBoxSal"));
    auto* disposition = new QVBoxLayout(groupe);
    auto* filtres = new QHBoxLayout;
    AdvEditRechercheSalarie = new QLineEdit(groupe);
    AdvEditRechercheSalarie->setObjectName(QStringLiteral("AdvEditRechercheSalarie"));
    connect(AdvEditRechercheSalarie, &QLineEdit::textChanged, this,
            [this] { Proteger([this] { AdvEditRechercheSalarieChange(); }); });
    AdvComboBoxBulCalc = new QComboBox(groupe);
    AdvComboBoxBulCalc->setObjectName(QStringLiteral("AdvComboBoxBulCalc"));
    // The position of an entry is cast straight to TFiltreBulletins when the grid is loaded, so
    // the order here has to follow that enumeration.
    AdvComboBoxBulCalc->addItems(
        {QStringLiteral("Tous"), QStringLiteral("En erreur"), QStringLiteral("Calculés"), QStringLiteral("Validés")});
    // Connected after the entries are added: the first entry put into an empty combo box changes
    // its current index, which would call ChargerGrilles before the grid exists.
    connect(AdvComboBoxBulCalc, &QComboBox::currentIndexChanged, this,
            [this] { Proteger([this] { ChargerGrilles(); }); });
    auto* recherche = new QLabel(QStringLiteral("Rec&herche d'un salarié "), groupe);
    recherche->setBuddy(AdvEditRechercheSalarie);
    auto* bulletins = new QLabel(QStringLiteral("&Bulletin(s)"), groupe);
    bulletins->setBuddy(AdvComboBoxBulCalc);
    filtres->addWidget(recherche);
    filtres->addWidget(AdvEditRechercheSalarie, 1);
    filtres->addSpacing(12);
    filtres->addWidget(bulletins);
    filtres->addWidget(AdvComboBoxBulCalc);
    filtres->addStretch(1);
    disposition->addLayout(filtres);

    FModele = new TModeleGrilleSalaries(this);
    AdvColumnGridSalaries = new QTableView(groupe);
    AdvColumnGridSalaries->setObjectName(QStringLiteral("AdvColumnGridSalaries"));
    AdvColumnGridSalaries->setModel(FModele);
    AdvColumnGridSalaries->setSelectionBehavior(QAbstractItemView::SelectRows);
    AdvColumnGridSalaries->setSelectionMode(QAbstractItemView::SingleSelection);
    AdvColumnGridSalaries->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AdvColumnGridSalaries->setAlternatingRowColors(true);
    AdvColumnGridSalaries->setMouseTracking(true);
    AdvColumnGridSalaries->verticalHeader()->hide();
    AdvColumnGridSalaries->verticalHeader()->setDefaultSectionSize(24);
    AdvColumnGridSalaries->horizontalHeader()->setHighlightSections(false);
    AdvColumnGridSalaries->horizontalHeader()->setSectionsClickable(true);
    AdvColumnGridSalaries->horizontalHeader()->setStretchLastSection(true);
    ClavierGrille::Installer(AdvColumnGridSalaries, {.EntreeOuvre = true});
    // A view does not take ownership of its delegates, so the grid is given as parent to have it
    // deleted in time.
    AdvColumnGridSalaries->setItemDelegateForColumn(M::ColVOIR_BUL, new TDelegueVoirBulletin(AdvColumnGridSalaries));
    auto* commentaire = new TDelegueCommentaire(AdvColumnGridSalaries);
    commentaire->SurBouton = [this](int Ligne) { Proteger([&] { AdvColumnGridSalariesButtonClick(Ligne); }); };
    AdvColumnGridSalaries->setItemDelegateForColumn(M::ColINFOS, commentaire);
    // Header clicks go through TrierSurColonne rather than the view's built-in sorting, because
    // some columns refuse to sort and the first one folds the establishments.
    connect(AdvColumnGridSalaries->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int Colonne) { Proteger([&] { TrierSurColonne(Colonne); }); });
    // The present folded state is passed as the wanted unfolded state, which flips it: a folded
    // establishment gives true and opens, an open one gives false and folds.
    connect(AdvColumnGridSalaries, &QTableView::clicked, this, [this](const QModelIndex& Index) {
        if (Index.column() == M::ColNoeud && FModele->EstNoeud(Index.row()))
            DeplierNoeud(Index.row(), FModele->EstReplie(FModele->Ligne(Index.row()).EtabId));
    });
    // The hand over the cells that act on a click.
    connect(AdvColumnGridSalaries, &QAbstractItemView::entered, this, [this](const QModelIndex& Index) {
        const int c = Index.column();
        const bool main = ((c == M::ColVOIR_BUL || c == M::ColVALID_BUL || c == M::ColGENER_VIR)
                           && FModele->Image(Index.row(), c) >= 0)
            || (c == M::ColINFOS && !FModele->Texte(Index.row(), c).isEmpty());
        AdvColumnGridSalaries->viewport()->setCursor(main ? Qt::PointingHandCursor : Qt::ArrowCursor);
    });
    // Columns from ColCTT_ID on stay in the model but out of sight. A new visible column has to be
    // placed before it in the enumeration, or this loop hides it.
    for (int c = M::ColCTT_ID; c < M::NbColonnes; ++c)
        AdvColumnGridSalaries->setColumnHidden(c, true);
    AdvColumnGridSalaries->setColumnWidth(M::ColNoeud, 20);
    disposition->addWidget(AdvColumnGridSalaries, 1);
    FMenuSalaries = new TMenuSalaries(*this);
    return groupe;
}

// The panel gets the file's code and address id by value, as they do not change, but the period as
// functions, because it moves with the navigation. The last two functions let the panel ask for
// the period's state or for both grids to be refreshed.
QWidget* TFrameZovivivazudDossier::CreerGroupeDsn()
{
    TVueDSN vue;
    vue.CodeDossier = FCodeDossier;
    vue.AdresseId = FAdresseId;
    vue.Periode = [this] { return PeriodeAfficheeZovivivazud(); };
    vue.PeriodeTexte = [this] { return PeriodeAffichee(); };
    vue.RafraichirEtatPeriode = [this] { RafraichirEtatPeriode(); };
    vue.ChargerGrilles = [this] { ChargerGrilles(); };
    GroupBoxDSN = new TPanneauDSN(std::move(vue), this);
    return GroupBoxDSN;
}

void TFrameZovivivazudDossier::ChargerGrilleDSN()
{
    GroupBoxDSN->ChargerGrilleDSN();
}

// Called at the end of the construction too, when the grid has no rows yet, so nothing here may
// count on loaded data.
void TFrameZovivivazudDossier::AppliquerTheme()
{
    QELUtilsTheme::InitialiserGrille(AdvColumnGridSalaries);
    GroupBoxDSN->AppliquerTheme();
    // The theme's own selection colours, as the firm's grid has them: the
    // grids' palettes are copied from theme to theme, so that a colour set
    // once would outlive its theme.
    for (QTableView* grille : {AdvColumnGridSalaries, GroupBoxDSN->Grille()}) {
        QPalette p = grille->palette();
        for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
            for (const QPalette::ColorGroup groupe : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                p.setColor(groupe, role, QApplication::palette().color(groupe, role));
        grille->setPalette(p);
    }
    // The period stays readable although the field is disabled.
    QPalette p = palette();
    p.setColor(QPalette::Disabled, QPalette::Text, p.color(QPalette::Active, QPalette::Text));
    AdvEditPeriode->setPalette(p);
    // The icon is a picture drawn once from the theme's collection, so it has to be fetched again
    // when the theme changes.
    QELMenuBoutonReinitialiserRechercheDossier->setIcon(QIcon(QPixmap::fromImage(
        TDataModuleTheme::ObtenirInstance()->SVGIconImageCollection().Image(QStringLiteral("MiseAJour"), 16, 16))));
    // The model renews what it draws with the theme before the rows are laid out again.
    FModele->ChangerTheme();
    AppliquerLignes();
}

QWidget* TFrameZovivivazudDossier::ControleInitial()
{
    return AdvColumnGridSalaries;
}

void TFrameZovivivazudDossier::ToucheAppuyee(QKeyEvent* Event)
{
    FMenuSalaries->ToucheAppuyee(Event);
}

void TFrameZovivivazudDossier::ActionOuvrirVariablesContrat()
{
    Proteger([this] { FMenuSalaries->OuvrirVariablesContrat(); });
}

void TFrameZovivivazudDossier::ActionRouvrirSaisie()
{
    Proteger([this] { FMenuSalaries->RouvrirSaisie(); });
}

void TFrameZovivivazudDossier::DefinirMenuRafraichissement(QMenu* Menu)
{
    FRubanDossier->DefinirMenuRafraichissement(Menu);
}

// Periods ---------------------------------------------------------------------

QString TFrameZovivivazudDossier::PeriodeAfficheeZovivivazud() const
{
    // An index outside the list, such as -1 or any index when the list is empty, gives an empty
    // string rather than a failure.
    return FListePeriode.value(FIndexPeriode);
}

QString TFrameZovivivazudDossier::PeriodeAffichee() const
{
    // The text as the field shows it, meant for reading. Data access goes by
    // PeriodeAfficheeZovivivazud, which gives the value held in the list.
    return AdvEditPeriode->text();
}

// Goes back to the file's open period without loading the grids; a caller that wants the rows to
// follow has to call ChargerGrilles.
void TFrameZovivivazudDossier::AfficherPeriodeEnCours()
{
    NaviguerPeriode(TGestionPeriode::RemplirStringListPeriode(FAdresseId, FListePeriode));
}

// Changes the index, the text and the four buttons, and loads nothing. With 5 periods the last
// index is 4: at 4 the two forward buttons are off, at 0 the two backward ones. An empty list
// gives -1 as last index and an empty text, and index 0 then turns all four off.
void TFrameZovivivazudDossier::NaviguerPeriode(int NumPeriode)
{
    FIndexPeriode = NumPeriode;
    const QString periode = FListePeriode.value(NumPeriode);
    AdvEditPeriode->setText(periode.isEmpty() ? QString() : TGestionPeriode::DateFormatAffichage(periode));
    const int dernier = static_cast<int>(FListePeriode.size()) - 1;
    XPBitBtnSuivant->setEnabled(NumPeriode < dernier);
    XPBitBtnDernier->setEnabled(NumPeriode < dernier);
    XPBitBtnPremier->setEnabled(NumPeriode > 0);
    XPBitBtnPrecedent->setEnabled(NumPeriode > 0);
}

void TFrameZovivivazudDossier::RafraichirEtatPeriode()
{
    // The displayed period stays shown by its value: a period reset may
    // have taken periods out of the list. Gone, the open period shows.
    const QString affichee = PeriodeAfficheeZovivivazud();
    // Refilling replaces the list, which is why the shown value was read before it. If 202403 was
    // at index 2 and the first period has gone, it is found again at index 1.
    const int ouverte = TGestionPeriode::RemplirStringListPeriode(FAdresseId, FListePeriode);
    const qsizetype index = FListePeriode.indexOf(affichee);
    FIndexPeriode = index >= 0 ? static_cast<int>(index) : ouverte;
    const QString periode = PeriodeAfficheeZovivivazud();
    // Both calls run before the button's state is worked out, so that the test below comes after
    // what they update.
    TGestionPeriode::MiseAJourDSB(FCodeDossier, periode);
    TGestionPeriode::MajAVANCMENT_DOSSIER(FCodeDossier, FAdresseId, false);
    // Two separate questions: the button is seen only on the file's open period, and can be
    // pressed only when validation is possible.
    XPBitBtnOuverturePeriode->setVisible(periode == TGestionAD::PeriodeEnCoursDossier(FAdresseId));
    XPBitBtnOuverturePeriode->setEnabled(
        TGestionPeriode::TesterValidationPeriodePossible(FCodeDossier, FAdresseId, periode));
    XPBitBtnOuverturePeriode->update();
    // The index or the list's length may have changed, so the text and the navigation buttons are
    // set again.
    NaviguerPeriode(FIndexPeriode);
    GroupBoxDSN->AfficherBoutonDsnAmorcage(periode);
}

// The period's state comes first because it may move FIndexPeriode, and the employees grid takes
// its period from there. In the other order the rows could belong to a period that has left the
// list.
void TFrameZovivivazudDossier::ChargerGrilles()
{
    RafraichirEtatPeriode();
    ChargerGrilleSalaries();
    ChargerGrilleDSN();
}

void TFrameZovivivazudDossier::ChangerPeriode(int NumPeriode)
{
    // From the first contract row under the first establishment, or from
    // nowhere when there is none.
    if (FModele->rowCount() >= 2)
        AdvColumnGridSalaries->setCurrentIndex(FModele->index(1, M::ColMATRICULE));
    else
        AdvColumnGridSalaries->setCurrentIndex({});
    // The index moves before the callback and the load, as both come to find the new period
    // displayed. RafraichirEtatPeriode would otherwise hold on to the old one.
    NaviguerPeriode(NumPeriode);
    if (SurChangementPeriode)
        SurChangementPeriode();
    ChargerGrilles();
}

void TFrameZovivivazudDossier::XPBitBtnPremierClick()
{
    // Here and in the three methods below the bounds are tested again although the buttons are
    // disabled at the ends, so a direct call there does nothing.
    if (FIndexPeriode > 0)
        ChangerPeriode(0);
}

void TFrameZovivivazudDossier::XPBitBtnPrecedentClick()
{
    if (FIndexPeriode > 0)
        ChangerPeriode(FIndexPeriode - 1);
}

void TFrameZovivivazudDossier::XPBitBtnSuivantClick()
{
    // With 5 periods, index 3 is the last that can move on, to 4. An empty list compares with -1,
    // so nothing moves from index 0.
    if (FIndexPeriode < FListePeriode.size() - 1)
        ChangerPeriode(FIndexPeriode + 1);
}

void TFrameZovivivazudDossier::XPBitBtnDernierClick()
{
    if (FIndexPeriode < FListePeriode.size() - 1)
        ChangerPeriode(static_cast<int>(FListePeriode.size()) - 1);
}

// Closes the displayed period, then goes to the open period of the refilled list, tells the owner
// and reloads.
void TFrameZovivivazudDossier::XPBitBtnOuverturePeriodeClick()
{
    // Taken before the list is refilled, so that the checks and the validation work on the same
    // period.
    const QString periode = PeriodeAfficheeZovivivazud();
    // The check warns; the period closes whatever the answer.
    const QStringList depassements = TServicesVueDossier::CalculerDepassementExoJeiJeu(FCodeDossier, periode);
    if (!depassements.isEmpty())
        AfficherListeErreurs(depassements, false, QString(), QString(), QStringLiteral("Contrôles"));
    TGestionPeriode::ValiderPeriodeAffichee(FCodeDossier, FAdresseId, periode);
    // Validation may change both the list and the open period, so the list is read again and the
    // returned index is shown instead of the old one.
    NaviguerPeriode(TGestionPeriode::RemplirStringListPeriode(FAdresseId, FListePeriode));
    if (SurChangementPeriode)
        SurChangementPeriode();
    ChargerGrilles();
}

// The four tables on the file's payroll base as it is now: a restore
// replaces the base and its connection, and tables left on the old one
// could no longer read.
void TFrameZovivivazudDossier::CreerTables()
{
    TQELPaieDossier& base = qelgestion::BaseDossier(FCodeDossier);
    const QString primaire = QStringLiteral("PRIMARY");
    auto etablissements = base.CreerTable(QStringLiteral("ETABLISSEMENT"), primaire);
    auto salaries = base.CreerTable(QStringLiteral("SALARIE"), primaire);
    auto contrats = base.CreerTable(QStringLiteral("CONTRAT"), primaire);
    auto evenements = base.CreerTable(QStringLiteral("evenements"), primaire);
    // The panel holds plain pointers, so it gets the new tables before the moves below destroy the
    // old ones. The other way round it would for a moment point at freed tables.
    GroupBoxDSN->DefinirTables({etablissements.get(), salaries.get(), contrats.get(), evenements.get()});
    TableETABLISSEMENT = std::move(etablissements);
    TableSALARIE = std::move(salaries);
    TableCONTRAT = std::move(contrats);
    TableEVTS = std::move(evenements);
}

// Returns true when the refresh must not touch the base, either because the restore flag is "1" or
// because the base is absent. Any other error is thrown on to the caller.
bool TFrameZovivivazudDossier::AttendreRestauration()
{
    QString message;
    try {
        // The supervisor's side first: no statement on a base being dropped.
        if (TGestionRestauration::RecupValeurAccesRestau(FCodeDossier) == QLatin1String("1"))
            message = MessageRestauration;
    } catch (const std::exception& e) {
        // While a file is being restored its base can be missing for a time, so that one error
        // becomes a message and the view waits.
        if (!qelserveur::EstBaseAbsente(e))
            throw;
        message = MessageBaseAbsente;
    }
    if (message.isEmpty()) {
        // The wait is over: the flag is cleared so that a later one is announced again.
        FAttenteSignalee = false;
        return false;
    }
    // One message per wait. Three refreshes during the same restore show one box, and all three
    // return true.
    if (!FAttenteSignalee) {
        FAttenteSignalee = true;
        QelMessageDlg::Afficher(Format(message, {FCodeDossier}), mtInformation, mbOK);
    }
    return true;
}

// Does nothing while a restore is under way. After that the tables are remade before anything
// reads through them, and the load comes last so that it shows the updated establishments.
void TFrameZovivivazudDossier::ActionRafraichir()
{
    if (AttendreRestauration())
        return;
    CreerTables();
    const std::optional<TFicheDossierCabinet> fiche = ObtenirOrsaClientCabinet().RecupererDossierComplet(FCodeDossier);
    // Unlike in the constructor, a file that has left the directory is no error here: the
    // establishments are left as they are and the grids still load.
    if (fiche && fiche->AvecCoordonnees)
        TServicesVueDossier::MettreAJourEtablissements(FCodeDossier, FAdresseId, fiche->Coordonnees);
    ChargerGrilles();
}

// Closing ---------------------------------------------------------------------

void TFrameZovivivazudDossier::ActionFermer()
{
    // Stays false when the closing throws, and then SurFermer is not called: the view remains open
    // and the user can close it again.
    bool fait = false;
    Proteger([&] {
        FermetureFrameDossier();
        fait = true;
    });
    if (fait && SurFermer)
        SurFermer(this);
}

void TFrameZovivivazudDossier::FermetureFrameDossier()
{
    // Production is reported for the file's open period, whatever period is displayed.
    const QString periode = TGestionAD::PeriodeEnCoursDossier(FAdresseId);
    // The registered report replaces the built-in one; exactly one of the two runs.
    if (rapportProduction())
        rapportProduction()(FCodeDossier, periode);
    else
        TAvancementProduction::TraiterAvancementProduction(FCodeDossier, periode);
    // Reached only when the report did not throw, so a failed report leaves the DSN side open for
    // the next attempt.
    TGestionDsnCom::GetInstance().FermerDossier(FAdresseId);
}

// The employees grid ----------------------------------------------------------

void TFrameZovivivazudDossier::ChargerGrilleSalaries()
{
    // It is the row's number that is remembered, not the employee: after a change of filter or
    // period the same row may hold someone else.
    const int memorisee = AdvColumnGridSalaries->currentIndex().row();
    AdvColumnGridSalaries->setUpdatesEnabled(false);
    AdvColumnGridSalaries->setEnabled(false);
    // The grid usable again whatever happens, with the rows already there.
    const auto reprise = qScopeGuard([this] {
        AdvColumnGridSalaries->setEnabled(true);
        AdvColumnGridSalaries->setUpdatesEnabled(true);
    });
    QSet<qint64> documents;
    // The ids arrive as text and are compared as numbers, so " 42 " goes in as 42; text that is no
    // number goes in as 0.
    for (const QString& id :
         ObtenirOrsaClientCabinet().RecupererDocumentCritereCTTQELPAIE(FCodeDossier, QStringLiteral("CONTRAT")))
        documents.insert(id.trimmed().toLongLong());
    const QString periode = PeriodeAfficheeZovivivazud();
    TGrilleSalariesChargee grille = TGrilleSalaries::Charger(
        FCodeDossier, periode, static_cast<TFiltreBulletins>(AdvComboBoxBulCalc->currentIndex()),
        TGestionAD::PeriodeEnCoursDossier(FAdresseId), documents);
    // Both flags are read before the move below, after which the loaded grid must not be relied
    // on.
    const bool entree = grille.AvecDateEntree;
    const bool sortie = grille.AvecDateSortie;
    FModele->Remplir(std::move(grille));
    AdvColumnGridSalaries->setColumnHidden(M::ColDATE_ENTREE, !entree);
    AdvColumnGridSalaries->setColumnHidden(M::ColDATE_SORTIE, !sortie);
    // Once the rows are in, since the widths are measured on their content.
    AjusterColonnes();
    // FTrie is false until ChargerTri first runs, so the first load keeps the order it came in.
    // Sorting has to precede AppliquerLignes, whose spans and hidden rows go by row number.
    if (FTrie)
        FModele->sort(FColonneTri, FOrdreTri);
    AppliquerLignes();
    // The row of before; the first contract row for none or the
    // establishment above it, the first row past the end.
    const int n = FModele->rowCount();
    // With 5 rows, a remembered -1 or 0 gives row 1, 3 stays 3 and 7 gives 0. With a single row, 1
    // is already past the end and gives 0; with none, no row is set.
    int ligne = memorisee <= 0 ? 1 : memorisee;
    if (ligne >= n)
        ligne = 0;
    if (n > 0)
        AdvColumnGridSalaries->setCurrentIndex(FModele->index(ligne, M::ColMATRICULE));
}

void TFrameZovivivazudDossier::AjusterColonnes()
{
    AdvColumnGridSalaries->resizeColumnsToContents();
    // Adds 20 pixels to the measured width of the data columns. The node column lies outside the
    // loop and gets a fixed width instead.
    for (int c = M::ColMATRICULE; c <= M::ColINFOS; ++c)
        AdvColumnGridSalaries->setColumnWidth(c, AdvColumnGridSalaries->columnWidth(c) + 20);
    AdvColumnGridSalaries->setColumnWidth(M::ColNoeud, 24);
}

void TFrameZovivivazudDossier::AppliquerLignes()
{
    // An establishment's label spans the three first data columns.
    AdvColumnGridSalaries->clearSpans();
    // Spans belong to row numbers and do not follow the rows, hence the clearing and this full
    // pass after each load or sort.
    for (int r = 0; r < FModele->rowCount(); ++r)
        if (FModele->Ligne(r).Etablissement)
            AdvColumnGridSalaries->setSpan(r, M::ColMATRICULE, 1, 3);
    AppliquerNoeuds();
    // The bands once the pending events are through, as after each sort.
    QTimer::singleShot(0, this, [this] { AdvColumnGridSalaries->viewport()->update(); });
}

// Hides the contract rows of folded establishments, then tells the model which ones are folded.
// The state is held by establishment id, not by row, so it outlives a sort or a reload. An
// establishment with no entry yet counts as unfolded.
void TFrameZovivivazudDossier::AppliquerNoeuds()
{
    const auto deplie = [this](int EtabId) {
        for (const TEtatNoeudsGrille& e : FEtatNoeuds)
            if (e.EtabId == EtabId)
                return e.Deplie;
        return true;
    };
    for (int r = 0; r < FModele->rowCount(); ++r) {
        const TLigneGrilleSalaries& l = FModele->Ligne(r);
        // Establishment rows stay visible even when folded, or there would be nothing left to
        // click to open them.
        AdvColumnGridSalaries->setRowHidden(r, !l.Etablissement && !deplie(l.EtabId));
    }
    QSet<int> replies;
    for (const TEtatNoeudsGrille& e : FEtatNoeuds)
        if (!e.Deplie)
            replies.insert(e.EtabId);
    FModele->DefinirReplies(replies);
}

// Ignores a row out of range or one that is not an establishment. The first fold of an
// establishment adds its entry, later ones change it, so an id has one entry at most.
void TFrameZovivivazudDossier::DeplierNoeud(int Ligne, bool Deplie)
{
    if (Ligne < 0 || Ligne >= FModele->rowCount() || !FModele->Ligne(Ligne).Etablissement)
        return;
    const int etab = FModele->Ligne(Ligne).EtabId;
    const auto trouve = std::find_if(FEtatNoeuds.begin(), FEtatNoeuds.end(),
                                     [&](const TEtatNoeudsGrille& e) { return e.EtabId == etab; });
    if (trouve != FEtatNoeuds.end())
        trouve->Deplie = Deplie;
    else
        FEtatNoeuds.push_back({etab, Deplie});
    AppliquerNoeuds();
}

void TFrameZovivivazudDossier::BasculerTousNoeuds()
{
    // Read before the flag is turned round. If everything is folded, deplier is true, the flag
    // becomes false and the loop opens every establishment; the next call folds them again.
    const bool deplier = FModele->TousReplies();
    FModele->SetTousReplies(!deplier);
    // Hidden rows still count in rowCount, so folding inside the loop does not shift the rows to
    // come.
    for (int r = 0; r < FModele->rowCount(); ++r)
        if (FModele->Ligne(r).Etablissement)
            DeplierNoeud(r, deplier);
}

// The node column's header folds or unfolds everything and leaves the sort alone. The payslip and
// information columns refuse to sort, as does an index outside the model. An accepted click sorts
// and is saved.
void TFrameZovivivazudDossier::TrierSurColonne(int Colonne)
{
    if (Colonne == M::ColNoeud) {
        BasculerTousNoeuds();
        return;
    }
    if (Colonne == M::ColVOIR_BUL || Colonne == M::ColINFOS || Colonne < 0 || Colonne >= M::NbColonnes)
        return;
    // Repeated clicks on one column give ascending, descending, then ascending again; a click on
    // another column starts at ascending. Without a sort so far, the first click is ascending even
    // on the column held in FColonneTri.
    const Qt::SortOrder ordre =
        FTrie && Colonne == FColonneTri && FOrdreTri == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    ChargerTri(Colonne, ordre);
    EnregistrerTri();
}

// Sorts without saving, which lets AfficherFrameColonneTrie apply the stored sort without writing
// it back. It sets FTrie, so later loads keep the order.
void TFrameZovivivazudDossier::ChargerTri(int Colonne, Qt::SortOrder Ordre)
{
    FTrie = true;
    FColonneTri = Colonne;
    FOrdreTri = Ordre;
    FModele->sort(Colonne, Ordre);
    AdvColumnGridSalaries->horizontalHeader()->setSortIndicatorShown(true);
    AdvColumnGridSalaries->horizontalHeader()->setSortIndicator(Colonne, Ordre);
    // Rows have new numbers after the sort, so the spans and the hidden rows are laid out again.
    AppliquerLignes();
}

void TFrameZovivivazudDossier::EnregistrerTri() const
{
    // Descending is written as -1 and ascending as 1, the codes AfficherFrameColonneTrie expects.
    // Both methods build the same key from the root and the section.
    QELRegistre::EcrireValeurs(HKEY_CURRENT_USER, FRacineBaseRegistre + u'\\' + Section,
                               {{ValeurTri, FColonneTri}, {ValeurOrdreTri, FOrdreTri == Qt::DescendingOrder ? -1 : 1}});
}

void TFrameZovivivazudDossier::AfficherFrameColonneTrie()
{
    const QString cle = FRacineBaseRegistre + u'\\' + Section;
    int colonne = QELRegistre::LireValeur(HKEY_CURRENT_USER, cle, ValeurTri).toInt();
    const int ordre = QELRegistre::LireValeur(HKEY_CURRENT_USER, cle, ValeurOrdreTri).toInt();
    // A stored column of 0, a negative one or one past the model's last falls back to column 1, so
    // the node column cannot become the sort column.
    if (colonne <= 0 || colonne >= M::NbColonnes)
        colonne = 1;
    FColonneTri = colonne;
    // 0 is taken as ascending like 1, and -1 is descending. With another number, such as 2, no
    // sort is applied and the rows keep their loaded order.
    if (ordre == 0 || ordre == 1)
        ChargerTri(colonne, Qt::AscendingOrder);
    else if (ordre == -1)
        ChargerTri(colonne, Qt::DescendingOrder);
}

// Looks for the text, whatever its case, from the given row down, and returns the first contract
// row that holds it, or -1. An establishment that matches is made current and shown on the way,
// but the search goes on below it. With an establishment matching at row 0 and a contract at row
// 3, the current row goes to 0, then 3, and 3 is returned.
int TFrameZovivivazudDossier::RechercherSalarie(int Colonne, int Depuis, const QString& Texte)
{
    // A negative start is taken as the first row.
    int debut = std::max(0, Depuis);
    while (true) {
        int trouve = -1;
        for (int r = debut; r < FModele->rowCount(); ++r)
            if (FModele->Texte(r, Colonne).contains(Texte, Qt::CaseInsensitive)) {
                trouve = r;
                break;
            }
        if (trouve < 0)
            return -1;
        AdvColumnGridSalaries->setCurrentIndex(FModele->index(trouve, Colonne));
        AdvColumnGridSalaries->scrollTo(FModele->index(trouve, Colonne));
        if (!FModele->Ligne(trouve).Etablissement)
            return trouve;
        // Starting one row further on each pass is what makes the loop end.
        debut = trouve + 1;
    }
}

void TFrameZovivivazudDossier::AdvEditRechercheSalarieChange()
{
    const QString texte = AdvEditRechercheSalarie->text();
    if (texte.isEmpty())
        return;
    // The employee number is tried first, and the name only when no contract row has the text in
    // its number. Both searches start from the top, so typing one more letter can move back up the
    // grid.
    if (RechercherSalarie(M::ColMATRICULE, 0, texte) < 0)
        RechercherSalarie(M::ColSALARIE, 0, texte);
}

void TFrameZovivivazudDossier::AdvColumnGridSalariesButtonClick(int Ligne)
{
    const TLigneGrilleSalaries& l = FModele->Ligne(Ligne);
    const QString id = QString::number(l.DsbId);
    // A memo already made for this id is shown again and nothing more is done, so one row does not
    // get two memos.
    if (FListeMemoSal.Afficher(id))
        return;
    // The title joins number and name, as in "0012 - DUPONT"; the id is the key by which the memo
    // is found at the next click.
    FListeMemoSal.CreerAfficher(id, this, l.Matricule + QStringLiteral(" - ") + l.Salarie, l.Informations);
}
