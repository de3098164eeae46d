/*
 * Shows a client file's DSN declarations in a filtered grid and runs the commands of its context
 * menu. The panel reads the file, period and tables from FVue, and ChargerGrilleDSN is the single
 * place where the model is refilled. Menu commands take no row argument: the click handlers first
 * make the row current, then the command reads it through LigneCourante. Most commands then change
 * the declaration through TGestionDSD, tell the DSN component or the owning view where needed, and
 * reload the grid. A reload replaces the model's rows, so a command that still needs a row
 * afterwards works on a copy.
 */
#include "console/fenetres/PanneauDSN.h"

#include "console/fenetres/FormModifEtatDecl.h"
#include "console/fenetres/GrilleProgression.h"
#include "console/fenetres/ModeleGrilleDSN.h"
#include "console/fenetres/OrsaClientCabinet.h"
#include "console/fenetres/Proteger.h"
#include "console/gestion/BasesGestion.h"
#include "console/gestion/GestionDSD.h"
#include "dsn/bridge/facade/GestionDsnCom.h"
#include "console/gestion/GestionPeriode.h"
#include "console/gestion/GestionRestauration.h"
#include "console/gestion/ServicesBulletin.h"
#include "console/orsa/EcransDsn.h"
#include "foundation/files/QELChemin.h"
#include "foundation/log/QELLog.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "ui/dialogs/FormHintFenetre.h"
#include "ui/grids/ClavierGrille.h"
#include "ui/menus/LettresMenu.h"
#include "ui/theme/QELUtilsTheme.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTableView>
#include <QVBoxLayout>

namespace {

using M = TModeleGrilleDSN;

// Holds the replacement for the save dialog, shared by the panels of the process. A local static
// is built on first use, so registering a choice does not depend on the start-up order of other
// globals. It stays empty until one is registered.
TPanneauDSN::TChoixFichier& choixFichier()
{
    static TPanneauDSN::TChoixFichier c;
    return c;
}


// The row label with the information image after it when the head
// establishment reports payments.
class TDelegueLibelleDSN : public QStyledItemDelegate
{
public:
    // The model is borrowed, not owned; it belongs to the panel, as the grid does.
    TDelegueLibelleDSN(const TModeleGrilleDSN* Modele, QObject* Parent) : QStyledItemDelegate(Parent), FModele(Modele)
    { }
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        // The model decides which rows carry the image; a null answer means ordinary painting over
        // the full width.
        if (Index.data(M::RoleImageApres).isNull()) {
            QStyledItemDelegate::paint(Painter, Option, Index);
            return;
        }
        QStyleOptionViewItem o = Option;
        // Room is taken from the text so that it cannot run under the image. With a right edge at
        // 200, the text stops at 180 and the 16-pixel image covers 182 to 197, centred on the
        // cell's height.
        o.rect.setRight(o.rect.right() - 20);
        QStyledItemDelegate::paint(Painter, o, Index);
        const QRect image(Option.rect.right() - 18, Option.rect.center().y() - 8, 16, 16);
        FModele->Icone(TGrilleDSN::ImgInfobulle).paint(Painter, image);
    }

private:
    const TModeleGrilleDSN* FModele;
};

// An image alone, centred in its cell.
class TDelegueImageCentree : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Dropping the display feature removes the text, and the top position then lets the image take
    // the cell's full width, where it can be centred. With the default left position it would stay
    // at the side.
    void initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const override
    {
        QStyledItemDelegate::initStyleOption(Option, Index);
        Option->decorationAlignment = Qt::AlignCenter;
        Option->decorationPosition = QStyleOptionViewItem::Top;
        Option->features &= ~QStyleOptionViewItem::HasDisplay;
    }
};

} // namespace

// Shown by CliquerCellule when the label of the head establishment's row is clicked.
const QString TPanneauDSN::TexteSiege = QStringLiteral(
    "Le dossier comporte plusieurs établissements et les cotisations établissements sont portées sur la DSN de "
    "l\u2019établissement siège : la DSN de l\u2019établissement siège sera donc automatiquement calculée après "
    "validation des DSN des établissements secondaires. Une fois la DSN du siège calculée, en cas de recalcul de la "
    "DSN d\u2019un établissement secondaire, vous devrez recalculer la DSN de l\u2019établissement siège en dernier si "
    "les modifications apportées impactent les cotisations établissement.");

const QString TPanneauDSN::TexteAmorcage = QStringLiteral(
    "Cette DSN permet :\r\n• De récupérer les taux de Prélèvement à la Source (PAS)\r\n• Initialiser le processus "
    "d\u2019affiliation ou modifier les paramètres pour les contrats des organismes complémentaires (OC), de gérer "
    "ses ayants-droit.\r\n• Obtenir en anticipation le Bilan d\u2019Identification du Salarié (BIS),\r\n• Récupérer "
    "le numéro de contrat de travail précédemment déclaré lorsque le déclarant n\u2019a pas accès à cette "
    "information.\rCela permet d\u2019assurer un chainage correct lors d\u2019une mutation, d\u2019un changement de "
    "tiers déclarant ou d\u2019un changement de logiciel déclaratif.");

// Replaces the earlier choice for the panels already open as well. Passing an empty function
// brings back the ordinary save dialog.
void TPanneauDSN::EnregistrerChoixFichier(TChoixFichier Choix)
{
    choixFichier() = std::move(Choix);
}

// Builds the widgets but loads nothing: the grid stays empty and disabled until ChargerGrilleDSN
// runs, and the establishment list until RemplirFiltreEtablissements does.
TPanneauDSN::TPanneauDSN(TVueDSN Vue, QWidget* Parent)
    : QGroupBox(QStringLiteral(" Gestion des DSN "), Parent), FVue(std::move(Vue))
{
    setObjectName(QStringLiteral("GroupBoxDSN"));
    auto* disposition = new QVBoxLayout(this);
    CreerFiltres(disposition);
    CreerGrille(disposition);
    CreerMenu();
}

TPanneauDSN::~TPanneauDSN() = default;

// Building --------------------------------------------------------------------

void TPanneauDSN::CreerFiltres(QVBoxLayout* Disposition)
{
    auto* groupe = new QGroupBox(QStringLiteral("Filtres"), this);
    groupe->setObjectName(QStringLiteral("AdvGroupBox1"));
    auto* lignes = new QVBoxLayout(groupe);
    lignes->setContentsMargins(6, 2, 6, 2);
    auto* ligne = new QHBoxLayout;
    lignes->addLayout(ligne);
    AdvComboBoxFiltreDSNEtab = new QComboBox(groupe);
    AdvComboBoxFiltreDSNEtab->setObjectName(QStringLiteral("AdvComboBoxFiltreDSNEtab"));
    // Long establishment names must not widen the panel past a laptop's
    // screen: the field keeps a fixed width, its hint gives the whole name.
    AdvComboBoxFiltreDSNEtab->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    AdvComboBoxFiltreDSNEtab->setMinimumContentsLength(12);
    auto* etab = new QLabel(QStringLiteral("É&tablissement"), groupe);
    etab->setBuddy(AdvComboBoxFiltreDSNEtab);
    auto* nature = new QLabel(QStringLiteral("Nature"), groupe);
    nature->setObjectName(QStringLiteral("LabelFiltreDSNNature"));
    ContexteAmorcage = new TContexte(groupe);
    ContexteAmorcage->setObjectName(QStringLiteral("ContexteAmorcage"));
    ContexteAmorcage->setToolTip(TexteAmorcage);
    // The text shows on a click only, in the pop-up.
    ContexteAmorcage->installEventFilter(this);
    // Captures by reference because it is used only within this method. The slot it connects
    // outlives the method and therefore captures just the panel.
    const auto caseFiltre = [&](const char* Nom, const QString& Texte) {
        auto* c = new QCheckBox(Texte, groupe);
        c->setObjectName(QLatin1String(Nom));
        // Ticked before the signal is connected: the other way round, this would ask for a load
        // while the grid and its model do not exist yet.
        c->setChecked(true);
        connect(c, &QCheckBox::toggled, this, [this] { Proteger([this] { ChargerGrilleDSN(); }); });
        return c;
    };
    CheckBoxFiltreDSNMensuelle = caseFiltre("CheckBoxFiltreDSNMensuelle", QStringLiteral("&Mensuelle"));
    CheckBoxFiltreDSNFCT = caseFiltre("CheckBoxFiltreDSNFCT", QStringLiteral("Fin de contrat uni&que"));
    CheckBoxFiltreDSNAmorcage =
        caseFiltre("CheckBoxFiltreDSNAmorcage", QStringLiteral("Amorçage des do&nnées variables"));
    CheckBoxFiltreDSNART = caseFiltre("CheckBoxFiltreDSNART", QStringLiteral("Arrêt / Repri&se de travail"));
    btnGenererDsnAmorcage = new QPushButton(QStringLiteral("&Générer les DSN ADV"), groupe);
    btnGenererDsnAmorcage->setObjectName(QStringLiteral("btnGenererDsnAmorcage"));
    // Hidden until AfficherBoutonDsnAmorcage finds declarations waiting to be validated.
    btnGenererDsnAmorcage->setVisible(false);
    connect(btnGenererDsnAmorcage, &QPushButton::clicked, this,
            [this] { Proteger([this] { BtnGenererDsnAmorcageClick(); }); });

    ligne->addWidget(etab);
    ligne->addWidget(AdvComboBoxFiltreDSNEtab);
    ligne->addSpacing(12);
    ligne->addWidget(nature);
    ligne->addWidget(ContexteAmorcage);
    for (QCheckBox* c :
         {CheckBoxFiltreDSNMensuelle, CheckBoxFiltreDSNFCT, CheckBoxFiltreDSNAmorcage, CheckBoxFiltreDSNART})
        ligne->addWidget(c);
    ligne->addStretch(1);
    // On a line of its own when shown, so that the filters fit a laptop's
    // width.
    auto* ligneBouton = new QHBoxLayout;
    ligneBouton->addStretch(1);
    ligneBouton->addWidget(btnGenererDsnAmorcage);
    lignes->addLayout(ligneBouton);
    Disposition->addWidget(groupe);
}

void TPanneauDSN::CreerGrille(QVBoxLayout* Disposition)
{
    // Created before the grid's delegates, because the label delegate keeps a pointer to it for
    // its image.
    FModele = new TModeleGrilleDSN(this);
    AdvColumnGridDSN = new QTableView(this);
    AdvColumnGridDSN->setObjectName(QStringLiteral("AdvColumnGridDSN"));
    AdvColumnGridDSN->setModel(FModele);
    AdvColumnGridDSN->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The commands act on one current row, so several selected rows would be misleading.
    AdvColumnGridDSN->setSelectionMode(QAbstractItemView::SingleSelection);
    AdvColumnGridDSN->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AdvColumnGridDSN->setAlternatingRowColors(true);
    // Without tracking, the entered signal used below for the hand cursor would come only while a
    // mouse button is held.
    AdvColumnGridDSN->setMouseTracking(true);
    AdvColumnGridDSN->setContextMenuPolicy(Qt::CustomContextMenu);
    AdvColumnGridDSN->setEnabled(false);
    AdvColumnGridDSN->verticalHeader()->hide();
    AdvColumnGridDSN->verticalHeader()->setDefaultSectionSize(24);
    AdvColumnGridDSN->horizontalHeader()->setHighlightSections(false);
    AdvColumnGridDSN->horizontalHeader()->setStretchLastSection(true);
    ClavierGrille::Installer(AdvColumnGridDSN, {.EntreeOuvre = true});
    // The columns from ColID onwards hold data for the code, not for the user, and are still read
    // through the model. A new visible column must therefore be placed before ColID.
    for (int c = M::ColID; c < M::NbColonnes; ++c)
        AdvColumnGridDSN->setColumnHidden(c, true);
    // The starting widths are set before the resize signal is connected, so they are not recorded
    // as widths chosen by the user.
    AdvColumnGridDSN->setColumnWidth(M::ColMarge, 12);
    AdvColumnGridDSN->setColumnWidth(M::ColLibNature, 260);
    AdvColumnGridDSN->setColumnWidth(M::ColLibEtabSalCtt, 380);
    AdvColumnGridDSN->setColumnWidth(M::ColIconeValid, 60);
    AdvColumnGridDSN->setColumnWidth(M::ColIconeEnvoi, 60);
    // A view does not take ownership of its delegates; giving them the grid as parent is what
    // frees them.
    AdvColumnGridDSN->setItemDelegateForColumn(M::ColLibEtabSalCtt, new TDelegueLibelleDSN(FModele, AdvColumnGridDSN));
    AdvColumnGridDSN->setItemDelegateForColumn(M::ColIconeValid, new TDelegueImageCentree(AdvColumnGridDSN));
    AdvColumnGridDSN->setItemDelegateForColumn(M::ColIconeEnvoi, new TDelegueImageCentree(AdvColumnGridDSN));
    auto* commentaire = new TDelegueCommentaire(AdvColumnGridDSN);
    commentaire->SurBouton = [this](int Ligne) { Proteger([&] { AfficherMemo(Ligne); }); };
    AdvColumnGridDSN->setItemDelegateForColumn(M::ColLibInfos, commentaire);

    // Each user resize kept for the next loads.
    connect(AdvColumnGridDSN->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int Colonne, int, int Largeur) {
                // Widths being put back by AppliquerLargeursColonnesDSN raise the same signal and
                // must not be recorded again.
                if (FLargeursEnCours)
                    return;
                // A user can resize before the first load has sized the table. The added entries
                // are 0, which stands for a column left at its default width.
                if (FTailleColonneAdvGridDsn.size() < static_cast<size_t>(M::NbColonnes))
                    FTailleColonneAdvGridDsn.resize(M::NbColonnes, 0);
                FTailleColonneAdvGridDsn[static_cast<size_t>(Colonne)] = Largeur;
            });
    // The signal carries no mouse position, so the cursor's is read, in screen coordinates, to
    // place the information window.
    connect(AdvColumnGridDSN, &QTableView::clicked, this, [this](const QModelIndex& Index) {
        Proteger([&] { CliquerCellule(Index.row(), Index.column(), QCursor::pos()); });
    });
    connect(AdvColumnGridDSN, &QTableView::doubleClicked, this,
            [this](const QModelIndex& Index) { Proteger([&] { DoubleCliquerCellule(Index.row(), Index.column()); }); });
    // A click below the last row gives an invalid index, passed on as -1. The menu method is still
    // called, because its restoration message applies without a row.
    connect(AdvColumnGridDSN, &QWidget::customContextMenuRequested, this, [this](const QPoint& Position) {
        const QModelIndex i = AdvColumnGridDSN->indexAt(Position);
        Proteger(
            [&] { AfficherMenuDSN(i.isValid() ? i.row() : -1, AdvColumnGridDSN->viewport()->mapToGlobal(Position)); });
    });
    // The hand over the comments that open on a click.
    connect(AdvColumnGridDSN, &QAbstractItemView::entered, this, [this](const QModelIndex& Index) {
        const bool main = Index.column() == M::ColLibInfos && !FModele->Texte(Index.row(), M::ColLibInfos).isEmpty();
        AdvColumnGridDSN->viewport()->setCursor(main ? Qt::PointingHandCursor : Qt::ArrowCursor);
    });
    Disposition->addWidget(AdvColumnGridDSN, 1);
}

void TPanneauDSN::CreerMenu()
{
    PopupMenuDSN = new QMenu(this);
    PopupMenuDSN->setObjectName(QStringLiteral("PopupMenuDSN"));
    LettresMenu::AttribuerAChaqueOuverture(PopupMenuDSN);
    // One entry per command, tying the TMenuDSN value to its label and method. AfficherMenuDSN
    // goes through FActions for each value below NbCommandes, so a new command needs its entry
    // here as well.
    const struct
    {
        TMenuDSN::TCommande Commande;
        const char* Nom;
        QString Texte;
        void (TPanneauDSN::*Methode)();
    } actions[] = {
        {TMenuDSN::Ouvrir, "ActionOuvrirDSN", QStringLiteral("&Ouvrir la DSN..."), &TPanneauDSN::ActionOuvrirDSN},
        {TMenuDSN::Valider, "ActionValiderDSN", QStringLiteral("&Valider et générer la DSN..."),
         &TPanneauDSN::ActionValiderDSN},
        {TMenuDSN::AnnulerValidation, "ActionAnnulerValidationDSN",
         QStringLiteral("&Annuler la validation de la DSN..."), &TPanneauDSN::ActionAnnulerValidationDSN},
        {TMenuDSN::ModifierEtat, "ActionModifierEtatDecl", QStringLiteral("&Modifier l'état de la déclaration..."),
         &TPanneauDSN::ActionModifierEtatDecl},
        {TMenuDSN::LectureCRMs, "ActionLectureCRMs", QStringLiteral("&Lecture des CRM pour cette déclaration..."),
         &TPanneauDSN::ActionLectureCRMs},
        {TMenuDSN::Enregistrer, "ActionEnregistrerDSN", QStringLiteral("&Enregistrer Fichier DSN sous…"),
         &TPanneauDSN::ActionEnregistrerDSN},
        {TMenuDSN::Supprimer, "ActionSupprimerDSN", QStringLiteral("&Supprimer la DSN..."),
         &TPanneauDSN::ActionSupprimerDSN},
        {TMenuDSN::AnnulerDeclaration, "ActionAnnulerDecl", QStringLiteral("Annuler la Déclaration"),
         &TPanneauDSN::ActionAnnulerDecl},
    };
    for (const auto& a : actions) {
        auto* action = PopupMenuDSN->addAction(a.Texte);
        action->setObjectName(QLatin1String(a.Nom));
        // Copied out of the table, which is local and gone by the time the user picks a command.
        const auto methode = a.Methode;
        connect(action, &QAction::triggered, this, [this, methode] { Proteger([&] { (this->*methode)(); }); });
        FActions[a.Commande] = action;
    }
}

bool TPanneauDSN::eventFilter(QObject* Objet, QEvent* Evenement)
{
    // Returning true stops the tooltip event here, so hovering shows nothing; other events follow
    // their usual course.
    if (Objet == ContexteAmorcage && Evenement->type() == QEvent::ToolTip)
        return true;
    return QGroupBox::eventFilter(Objet, Evenement);
}

void TPanneauDSN::AppliquerTheme()
{
    QELUtilsTheme::InitialiserGrille(AdvColumnGridDSN);
    FModele->ChangerTheme();
}

QString TPanneauDSN::Schema() const
{
    return ObtenirServeurQELPaie().GetSchemaDsn(FVue.CodeDossier);
}

// With no current row the index is invalid and its row is -1, which is why the commands begin by
// testing for a negative value.
int TPanneauDSN::LigneCourante() const
{
    return AdvColumnGridDSN->currentIndex().row();
}

// Filters and loading ---------------------------------------------------------

TFiltreGrilleDSN TPanneauDSN::Filtre() const
{
    TFiltreGrilleDSN f;
    f.Mensuelle = CheckBoxFiltreDSNMensuelle->isChecked();
    f.FinContratUnique = CheckBoxFiltreDSNFCT->isChecked();
    f.Amorcage = CheckBoxFiltreDSNAmorcage->isChecked();
    f.ArretReprise = CheckBoxFiltreDSNART->isChecked();
    const QVariant etab = AdvComboBoxFiltreDSNEtab->currentData();
    // -1 stands for no restriction to one establishment, the same value as the "Tous" entry. An
    // empty list has no current data and is read the same way.
    f.Etablissement = etab.isValid() ? etab.toInt() : -1;
    return f;
}

void TPanneauDSN::RemplirFiltreEtablissements()
{
    // Clearing, adding and selecting all emit the index change, and each would reload the grid. It
    // also removes the connection made by the previous fill: otherwise a second fill would make
    // one choice load the grid twice. The caller remains in charge of loading.
    AdvComboBoxFiltreDSNEtab->disconnect(this);
    AdvComboBoxFiltreDSNEtab->clear();
    if (FVue.Tables.Etablissements)
        for (const auto& [nom, id] : TGrilleDSN::ElementsFiltreEtablissements(*FVue.Tables.Etablissements)) {
            AdvComboBoxFiltreDSNEtab->addItem(nom, id);
            // The field is narrower than many names, so the whole name goes into the entry's hint.
            AdvComboBoxFiltreDSNEtab->setItemData(AdvComboBoxFiltreDSNEtab->count() - 1, nom, Qt::ToolTipRole);
        }
    else
        AdvComboBoxFiltreDSNEtab->addItem(QStringLiteral("Tous"), -1);
    AdvComboBoxFiltreDSNEtab->setCurrentIndex(0);
    // The list itself is as wide as its longest name.
    AdvComboBoxFiltreDSNEtab->view()->setMinimumWidth(AdvComboBoxFiltreDSNEtab->view()->sizeHintForColumn(0)
                                                      + AdvComboBoxFiltreDSNEtab->view()->frameWidth() * 2);
    connect(AdvComboBoxFiltreDSNEtab, &QComboBox::currentIndexChanged, this,
            [this] { Proteger([this] { ChargerGrilleDSN(); }); });
}

void TPanneauDSN::AppliquerLargeursColonnesDSN()
{
    // Tells the resize handler that the coming changes are the panel's own. The guard lowers the
    // flag on the early return too; left raised, it would stop later user resizes from being kept.
    FLargeursEnCours = true;
    const auto fin = qScopeGuard([this] { FLargeursEnCours = false; });
    // On the first load there is nothing to restore: the table is filled with zeros and the widths
    // set by CreerGrille stay.
    if (FTailleColonneAdvGridDsn.empty()) {
        FTailleColonneAdvGridDsn.assign(M::NbColonnes, 0);
        return;
    }
    // Restores just the columns the user has touched. If the nature column was dragged from 260 to
    // 300, its entry is 300 and is applied again, while an entry of 0 leaves its column alone.
    for (size_t c = 0; c < FTailleColonneAdvGridDsn.size() && c < static_cast<size_t>(M::NbColonnes); ++c)
        if (FTailleColonneAdvGridDsn[c] != 0)
            AdvColumnGridDSN->setColumnWidth(static_cast<int>(c), FTailleColonneAdvGridDsn[c]);
}

// Empties the model, restores the widths, reads the rows with the present filters, then shows them
// in one go. A load requested while another is running is dropped, not queued, so two loads cannot
// mix their rows.
void TPanneauDSN::ChargerGrilleDSN()
{
    if (FChargement)
        return;
    FChargement = true;
    AdvColumnGridDSN->setUpdatesEnabled(false);
    AdvColumnGridDSN->setEnabled(false);
    // The mark and the painting back whatever happens; the grid enabled
    // only by a complete load.
    const auto fin = qScopeGuard([this] {
        FChargement = false;
        AdvColumnGridDSN->setUpdatesEnabled(true);
    });
    // Emptied before reading, so that a failure cannot leave rows of an earlier period or filter
    // on display.
    FModele->Vider();
    AppliquerLargeursColonnesDSN();
    std::vector<TLigneGrilleDSN> lignes;
    // The rows arrive through the last argument, so those read before a failure can still be
    // shown. The exception then goes on to the caller and the grid stays disabled, which marks the
    // list as incomplete.
    try {
        TGrilleDSN::Charger(FVue.CodeDossier, FVue.Periode(), FVue.AdresseId, Filtre(), FVue.Tables, lignes);
    } catch (...) {
        FModele->Ajouter(std::move(lignes));
        throw;
    }
    FModele->Ajouter(std::move(lignes));
    // Reached only when the load has finished without an exception.
    AdvColumnGridDSN->setEnabled(true);
}

// The button is shown when at least one declaration awaits validation in the given period, and
// hidden again once the list is empty.
void TPanneauDSN::AfficherBoutonDsnAmorcage(const QString& Periode)
{
    btnGenererDsnAmorcage->setVisible(!TGrilleDSN::DsnAmorcageAValider(FVue.CodeDossier, Periode).isEmpty());
}

// Clicks and menu ---------------------------------------------------------------

void TPanneauDSN::AfficherMemo(int Ligne)
{
    // The model may have been refilled with fewer rows since the row number was taken.
    if (Ligne < 0 || Ligne >= FModele->rowCount())
        return;
    const TLigneGrilleDSN& l = FModele->Ligne(Ligne);
    // The memo windows are keyed by DSN id: if one is already there for this id it is shown again,
    // and a second click creates no duplicate.
    const QString id = QString::number(l.DsnId);
    if (FListeMemoDSN.Afficher(id))
        return;
    FListeMemoDSN.CreerAfficher(id, this, QStringLiteral("DSN - ") + l.LibEtabSalCtt, l.Informations);
}

// Position is in screen coordinates. A click on the label explains the head establishment's role,
// and a click on a non-empty comment opens its memo; other columns do nothing.
void TPanneauDSN::CliquerCellule(int Ligne, int Colonne, const QPoint& Position)
{
    if (Ligne < 0 || Ligne >= FModele->rowCount())
        return;
    if (Colonne == M::ColLibEtabSalCtt) {
        // The row's own establishment decides, not a label that another
        // establishment's may resemble.
        if (TGrilleDSN::EstEtablissementSiege(FVue.CodeDossier, FModele->Ligne(Ligne).EtabId))
            AfficherFenetreInformation(AdvColumnGridDSN, Position.x(), Position.y(), TexteSiege,
                                       QStringLiteral("Information"));
    } else if (Colonne == M::ColLibInfos && !FModele->Texte(Ligne, M::ColLibInfos).isEmpty())
        AfficherMemo(Ligne);
}

void TPanneauDSN::DoubleCliquerCellule(int Ligne, int Colonne)
{
    if (Ligne < 0 || Ligne >= FModele->rowCount())
        return;
    // Must come before the command, which finds its row through the current index. The other
    // columns merely select the row.
    AdvColumnGridDSN->setCurrentIndex(FModele->index(Ligne, M::ColLibNature));
    if (Colonne == M::ColIconeValid)
        ActionOuvrirDSN();
}

void TPanneauDSN::AfficherMenuDSN(int Ligne, const QPoint& Position)
{
    // Tested before the row, so the message appears wherever the click falls, and no command is
    // offered while the file is in this state.
    if (TGestionRestauration::RecupValeurAccesRestau(FVue.CodeDossier) == QLatin1String("1")) {
        QelMessageDlg::Afficher(MessageRestauration, mtInformation, mbOK);
        return;
    }
    // A row whose ID column is empty stands for no record the commands could act on, so it gets no
    // menu.
    if (Ligne < 0 || Ligne >= FModele->rowCount() || FModele->Texte(Ligne, M::ColID).isEmpty())
        return;
    // A right click does not have to change the current row by itself; without this a command
    // could act on another row than the one clicked.
    AdvColumnGridDSN->setCurrentIndex(FModele->index(Ligne, M::ColLibNature));
    const TLigneGrilleDSN& l = FModele->Ligne(Ligne);
    // The facts are gathered here and TMenuDSN alone decides from them what is visible and
    // enabled, so a change to the menu's rules belongs there.
    TFaitsMenuDSN f;
    f.Etat = l.Etat;
    f.DsnId = l.DsnId;
    f.Visualisee = TGestionDSD::EstVisualisee(FVue.CodeDossier, l.Id);
    // Takes the second character of the label as a number: "(1) x" gives 1. A label that is too
    // short or has no digit there gives 0.
    f.Nature = l.LibNature.mid(1, 1).toInt();
    // What only the state change reads, asked only where it matters.
    if (l.Etat >= TMenuDSN::EtatMinModification && l.Etat <= 120) {
        const QString periode = FVue.Periode();
        f.PeriodeCourante = periode == TGestionAD::PeriodeEnCoursDossier(FVue.AdresseId);
        // The questions are chained from the cheapest premise: for a period other than the current
        // one, neither the facade nor the linked DSN is asked and both facts are false.
        f.Teledeclaration = f.PeriodeCourante
            && ObtenirOrsaClientCabinet().EstConnecterTeledeclaration(QString::number(FVue.AdresseId));
        // Looked up only when the file does not declare by tele-declaration, since the stored
        // chain is not consulted otherwise.
        f.DsnLieePosterieure =
            f.PeriodeCourante && !f.Teledeclaration && TGestionDSD::GetDerniereIdDsnLiee(FVue.CodeDossier, l.DsnId);
    }
    const TMenuDSN::TEtats etats = TMenuDSN::Etats(f);
    // The actions are shared by all rows, so both properties are set for each command at each
    // opening; skipping one would leave the state of the row clicked before.
    for (int c = 0; c < TMenuDSN::NbCommandes; ++c) {
        FActions[c]->setVisible(etats[static_cast<size_t>(c)].Visible);
        FActions[c]->setEnabled(etats[static_cast<size_t>(c)].Actif);
    }
    // Returns at once, before the user chooses. The command runs later and relies on the current
    // row set above.
    PopupMenuDSN->popup(Position);
}

// Commands --------------------------------------------------------------------

void TPanneauDSN::ActionOuvrirDSN()
{
    const int ligne = LigneCourante();
    if (ligne < 0 || ligne >= FModele->rowCount())
        return;
    // A copy, because the callback below reloads the grid, after which a reference into the model
    // would no longer be valid.
    const TLigneGrilleDSN l = FModele->Ligne(ligne);
    // Without a positive DSN id the component has nothing to display.
    if (l.DsnId <= 0)
        return;
    const QString schema = Schema();
    const QString code = FVue.CodeDossier;
    const qint64 adr = FVue.AdresseId;
    const QString texte = FVue.PeriodeTexte();
    TGestionDsnCom& dsn = TGestionDsnCom::GetInstance();
    // The component receives the row's state, translated by EtatFacade, before it displays the
    // declaration.
    dsn.MajEtatDsn(schema, code, FVue.Periode(), adr, l.DsnId, TGrilleDSN::EtatFacade(l.Etat));
    // Everything is captured by value because the callback may run after this method has returned.
    // It reads the control's error and warning counts, stores them on the record, adds the
    // payments summary and reloads, so the row shows the new result. The panel must still exist
    // when it runs.
    dsn.AfficherDsn(schema, code, texte, adr, l.DsnId, [this, schema, code, texte, adr, l] {
        qint64 erreurs = 0;
        qint64 averts = 0;
        TGestionDsnCom::GetInstance().ObtenirResultCtrl(schema, code, texte, adr, l.DsnId, erreurs, averts);
        TGestionDSD::MettreAJourResultatCtrl(code, l.Id, erreurs, averts);
        TGestionDSD::AjouterSyntheseVersementsOPS(code, l.Id);
        ChargerGrilleDSN();
    });
    // Done at the first opening only. The owning view is then asked to reload its grids, while
    // later openings skip both steps.
    if (!TGestionDSD::EstVisualisee(code, l.Id)) {
        TGestionDSD::MarquerVisualisee(code, l.Id);
        FVue.ChargerGrilles();
    }
}

void TPanneauDSN::ActionValiderDSN()
{
    const int ligne = LigneCourante();
    if (ligne < 0)
        return;
    // The period's state is refreshed after the validation, since it is read from the declarations
    // just changed; the grid comes last.
    TGestionDSD::Valider(FVue.CodeDossier, FVue.AdresseId, FModele->Ligne(ligne).Id);
    FVue.RafraichirEtatPeriode();
    ChargerGrilleDSN();
}

void TPanneauDSN::BtnGenererDsnAmorcageClick()
{
    // The list is read again at the click instead of being kept from when the button appeared, so
    // a declaration validated meanwhile from the menu is not validated twice.
    for (int id : TGrilleDSN::DsnAmorcageAValider(FVue.CodeDossier, FVue.Periode()))
        TGestionDSD::Valider(FVue.CodeDossier, FVue.AdresseId, id);
    FVue.RafraichirEtatPeriode();
    ChargerGrilleDSN();
}

void TPanneauDSN::ActionAnnulerValidationDSN()
{
    const int ligne = LigneCourante();
    if (ligne < 0)
        return;
    TGestionDSD::AnnulerValidation(FVue.CodeDossier, FModele->Ligne(ligne).Id);
    ChargerGrilleDSN();
}

void TPanneauDSN::ActionModifierEtatDecl()
{
    const int ligne = LigneCourante();
    if (ligne < 0)
        return;
    const TLigneGrilleDSN l = FModele->Ligne(ligne);
    const int etat = TFormModifEtatDecl::AfficherFeuille(l.Etat, this);
    // 0 means that no state was chosen. Choosing the present one changes nothing either, and in
    // both cases nothing is written or reloaded.
    if (etat == 0 || etat == l.Etat)
        return;
    TGestionDSD::SetEtatDSN(FVue.CodeDossier, l.Id, etat);
    // The component has its own codes: accepted becomes 40 and refused 30. Any other state gives
    // 0, and the change then stays in the console's record, with no file moved.
    const int facade = etat == dsdeAcceptee ? 40 : etat == dsdeRefusee ? 30 : 0;
    if (facade != 0) {
        TGestionDsnCom::GetInstance().MajEtatDsn(Schema(), FVue.CodeDossier, FVue.PeriodeTexte(), FVue.AdresseId, l.DsnId,
                                              facade);
        // An accepted or refused declaration is no longer waiting to be deposited, so its files
        // leave the waiting ones.
        ObtenirOrsaClientCabinet().DeplacerFichierDsnDansHistoDepot(FVue.CodeDossier, l.DsnId);
    }
    FVue.RafraichirEtatPeriode();
    ChargerGrilleDSN();
}

void TPanneauDSN::ActionLectureCRMs()
{
    const int ligne = LigneCourante();
    if (ligne < 0)
        return;
    const TLigneGrilleDSN& l = FModele->Ligne(ligne);
    TEcransDsn::Ecrans().AfficherLectureCRMs(this, FVue.CodeDossier, l.Id, l.LibEtabSalCtt);
}

void TPanneauDSN::ActionEnregistrerDSN()
{
    const int ligne = LigneCourante();
    if (ligne < 0)
        return;
    // Asked before the dialog opens: if there is no stored document and this raises, the user is
    // not made to choose a target for nothing.
    const QString local = ObtenirOrsaClientCabinet().RecupererDSN(FVue.CodeDossier, FModele->Ligne(ligne).DsnId);
    // Proposes the stored file's own name on the desktop: a local path ending in "a/b.txt" gives
    // "b.txt" there.
    const QString propose = QELChemin::CheminBureau() + u'/' + QFileInfo(local).fileName();
    const QString cible =
        choixFichier() ? choixFichier()(this, propose) : QFileDialog::getSaveFileName(this, QString(), propose);
    // An empty path means the choice was cancelled; nothing has been created yet.
    if (cible.isEmpty())
        return;
    // Written beside the target under a temporary name, renamed once
    // complete: a failure leaves the older file as it was.
    QFile source(local);
    if (!source.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Le fichier DSN %1 ne peut être lu : %2").arg(local, source.errorString()));
    QSaveFile destination(cible);
    if (!destination.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Le fichier %1 ne peut être écrit : %2").arg(cible, destination.errorString()));
    // Copies by blocks of 65536 bytes, so memory use does not grow with the file. A file of 150000
    // bytes takes three turns: 65536, 65536 and 18928.
    while (!source.atEnd()) {
        const QByteArray bloc = source.read(1 << 16);
        if (bloc.isEmpty() && source.error() != QFile::NoError)
            break;
        // A short write ends the loop without raising here: QSaveFile remembers the write error
        // and its commit then fails.
        if (destination.write(bloc) != bloc.size())
            break;
    }
    // The read error is tested first so that commit is not called on a partial copy. Left
    // uncommitted, the temporary file is discarded when destination is destroyed.
    if (source.error() != QFile::NoError || !destination.commit())
        throw Exception(QStringLiteral("Le fichier %1 ne peut être écrit : %2").arg(cible, destination.errorString()));
}

void TPanneauDSN::ActionSupprimerDSN()
{
    const int ligne = LigneCourante();
    if (ligne < 0)
        return;
    // A copy, as the ids are needed throughout a sequence that ends by replacing the model's rows.
    const TLigneGrilleDSN l = FModele->Ligne(ligne);
    try {
        // A refused check ends the command before anything has been changed, and the grid needs no
        // reload.
        if (!TGestionDSD::ControlerDSNPourSuppression(FVue.CodeDossier, l.Id))
            return;
        TGestionDSD::SupprimerDsn(FVue.CodeDossier, FVue.PeriodeTexte(), FVue.AdresseId, l.Id, l.DsnId, l.EvtsId);
        // The period's count goes down only once the deletion has succeeded; an exception above
        // skips it, so the count still matches the declarations.
        TGestionPeriode::DiminuerNbDSNTotal(FVue.AdresseId, FVue.Periode());
        ChargerGrilleDSN();
    } catch (const Exception& e) {
        QELLog::Signaler(QStringLiteral("TFrameZovivivazudDossier.ActionSupprimerDSNExecute(): Echec de suppression (")
                         + e.Message() + u')');
        // Rethrows the same exception with its original type, so the log entry adds a trace
        // without hiding the failure from the caller.
        throw;
    }
}

void TPanneauDSN::ActionAnnulerDecl()
{
    const int ligne = LigneCourante();
    if (ligne < 0)
        return;
    // The row holds only what the grid shows, so the full record is read by its id. It belongs to
    // this method and is lent to the creation below.
    const std::unique_ptr<TEntDSD> e = TGestionDSD::GetEnt(FVue.CodeDossier, FModele->Ligne(ligne).Id);
    if (!e)
        throw Exception(QStringLiteral("L'enregistrement DSD est introuvable"));
    TGestionDSD::CreerDSNAmorcageAnnule(FVue.CodeDossier, FVue.AdresseId, *e);
}

// Replaces the establishment's monthly DSN for the view's period: check, delete the earlier ones,
// create. The two -1 arguments say that no contract is concerned; ActionCalculerFCT puts its
// contract id in the first of them.
void TPanneauDSN::ActionCalculerDSN(int EtabId, bool DsnNeant)
{
    const QString p = FVue.Periode();
    const QString code = FVue.CodeDossier;
    // Must come before the deletion: a refusal here leaves the existing declarations untouched.
    if (!TGestionDSD::ControlerDerniereDSNPourCalcul(code, p, EtabId, -1, -1, dsdnMensuelle))
        return;
    TGestionDSD::SupprimerDernieresDSNs(code, p, FVue.AdresseId, EtabId, -1, -1, dsdnMensuelle);
    // Whether the new DSN must be blocked is settled before it is created, as the creation takes
    // the answer as an argument.
    const bool bloquer = IServicesBulletin::Instance().BloquerDSNEtab(code, p, FVue.AdresseId, EtabId);
    TGestionDSD::CreerDSNMensuelle(code, EtabId, p, FVue.AdresseId, bloquer, DsnNeant);
    ChargerGrilleDSN();
}

// Works with two periods. An exit on "28/02/2024" gives "2024" followed by "02", so "202402" is
// the period in which the latest DSN is checked, while the deletion and the creation use the
// period on view, which may be a later one.
void TPanneauDSN::ActionCalculerFCT(int EtabId, int CttId, const QString& DateSortie)
{
    // "dd/mm/yyyy": the exit's period, where the latest DSN is checked.
    const QString sortie = DateSortie.mid(6, 4) + DateSortie.mid(3, 2);
    const QString code = FVue.CodeDossier;
    if (!TGestionDSD::ControlerDerniereDSNPourCalcul(code, sortie, EtabId, CttId, -1, dsdnFinContratUnique))
        return;
    // Read before the deletion, which could remove the very declaration this question is about.
    const bool acceptee =
        TGestionDSD::VerifierDerniereDSNAccepte(code, sortie, EtabId, CttId, -1, dsdnFinContratUnique);
    const QString p = FVue.Periode();
    TGestionDSD::SupprimerDernieresDSNs(code, p, FVue.AdresseId, EtabId, CttId, -1, dsdnFinContratUnique);
    // An accepted declaration has to be replaced explicitly, hence the cancel-and-replace type; if
    // the latest was not accepted, a normal one is created.
    TGestionDSD::CreerDSNFinContrat(code, EtabId, CttId, p, FVue.AdresseId,
                                    acceptee ? TEntDSD::dsdtAnnuleEtRemplace : TEntDSD::dsdtNormale);
    ChargerGrilleDSN();
}
