/*
 * Shows the return reports of one DSN in a dialog and builds the list it shows. The launcher turns
 * the source's records into report objects and keeps them, while the dialog and its model borrow
 * that list by plain pointer, so it must outlive them. Binding a list resets the model; selecting
 * row 0 then fires currentRowChanged, and the matching report draws itself in the lower panel. A
 * wheel turn over the list ends in the same signal.
 */
#include "dsn/screens/retours/FormLectureCRMs.h"

#include "console/gestion/EntDSD.h"
#include "console/gestion/GestionDSD.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/QELException.h"
#include "foundation/runtime/SysUtils.h"

#include <QAction>
#include <QDesktopServices>
#include <QGroupBox>
#include <QHeaderView>
#include <QSplitter>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// One source shared by the whole program, built at the first call. It starts empty, and ListerCRMs
// takes an empty source to mean the client-management facade.
TLectureCRMs::TSourceCRMs& SourceCRMs()
{
    static TLectureCRMs::TSourceCRMs source;
    return source;
}

QString DateHeure(TDateTime Valeur)
{
    return Valeur == 0 ? QString() : DateTimeToStr(Valeur);
}

} // namespace

// The order here is the column order, which the switch in data() repeats. The count of 6 is also
// written in columnCount, headerData and InitialiserColonnes, so a new column changes them
// together.
const TModeleCRMs::TLien TModeleCRMs::Liens[6] = {
    {u"LibNature"_s, u"Nature"_s, 200},
    {u"LibOPS"_s, u"OPS"_s, 150},
    {u"CodeOPS"_s, u"Code OPS"_s, 150},
    {u"Delegataire"_s, u"Délégataire"_s, 150},
    {u"DateHeurePublication"_s, u"Publication"_s, 130},
    {u"DateHeureProduction"_s, u"Production"_s, 130},
};

TModeleCRMs::TModeleCRMs(QObject* Parent) : QAbstractTableModel(Parent)
{ }

// Keeps the pointer alone, so the list must stay alive while bound. A list changed in place
// afterwards sends no signal to the view and needs another call here.
void TModeleCRMs::LierListe(const TListeCRMs* Liste)
{
    beginResetModel();
    FListe = Liste;
    endResetModel();
}

// A row out of range gives null, including the -1 of an invalid index; data() and
// AfficherCRMCourant rely on it.
TCRMBase* TModeleCRMs::CRM(int Ligne) const
{
    return FListe && Ligne >= 0 && Ligne < rowCount() ? FListe->at(static_cast<std::size_t>(Ligne)).get() : nullptr;
}

int TModeleCRMs::rowCount(const QModelIndex& Parent) const
{
    return Parent.isValid() || !FListe ? 0 : static_cast<int>(FListe->size());
}

int TModeleCRMs::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : 6;
}

QVariant TModeleCRMs::data(const QModelIndex& Index, int Role) const
{
    const TCRMBase* crm = CRM(Index.row());
    if (!crm || Role != Qt::DisplayRole)
        return {};
    switch (Index.column()) {
    case 0: return crm->LibNature();
    case 1: return crm->LibOPS();
    case 2: return crm->CodeOPS();
    case 3: return crm->Delegataire();
    case 4: return DateHeure(crm->DateHeurePublication());
    case 5: return DateHeure(crm->DateHeureProduction());
    default: return {};
    }
}

QVariant TModeleCRMs::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation == Qt::Horizontal && Role == Qt::DisplayRole && Section >= 0 && Section < 6)
        return Liens[Section].Lib;
    return QAbstractTableModel::headerData(Section, Orientation, Role);
}

TFormLectureCRMs::TFormLectureCRMs(QWidget* Parent) : QDialog(Parent), FModele(new TModeleCRMs(this))
{
    setObjectName(u"FormLectureCRMs"_s);
    setWindowTitle(u"Lecture des CRMs"_s);
    setMinimumSize(1000, 500);
    auto* disposition = new QVBoxLayout(this);
    auto* separateur = new QSplitter(Qt::Vertical, this);
    disposition->addWidget(separateur);

    auto* groupe = new QGroupBox(u"CRMs"_s, separateur);
    auto* dispositionGroupe = new QVBoxLayout(groupe);
    Grille = new QTableView(groupe);
    Grille->setObjectName(u"GrilleCRMs"_s);
    Grille->setModel(FModele);
    Grille->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grille->setSelectionMode(QAbstractItemView::SingleSelection);
    Grille->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grille->verticalHeader()->hide();
    Grille->setWordWrap(false);
    Grille->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    Grille->viewport()->installEventFilter(this);
    Grille->setContextMenuPolicy(Qt::ActionsContextMenu);
    ActionVisualiserFichierBrut = new QAction(u"Visualiser le fichier brut..."_s, Grille);
    ActionVisualiserFichierBrut->setObjectName(u"ActionVisualiserFichierBrut"_s);
    ActionVisualiserFichierBrut->setIcon(QIcon::fromTheme(u"document-open"_s));
    Grille->addAction(ActionVisualiserFichierBrut);
    connect(ActionVisualiserFichierBrut, &QAction::triggered, this, [this] { VisualiserFichierBrut(); });
    dispositionGroupe->addWidget(Grille);
    groupe->setMinimumHeight(172);

    AdvPanelCRM = new QWidget(separateur);
    AdvPanelCRM->setObjectName(u"AdvPanelCRM"_s);
    auto* dispositionDetail = new QVBoxLayout(AdvPanelCRM);
    dispositionDetail->setContentsMargins(0, 0, 0, 0);
    separateur->addWidget(groupe);
    separateur->addWidget(AdvPanelCRM);
    separateur->setStretchFactor(1, 1);
    separateur->setSizes({172, 400});

    InitialiserColonnes();
    connect(Grille->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { AfficherCRMCourant(); });
    // A reset clears the current index without currentRowChanged, so it is followed separately to
    // hide the old report and clear FCRMCourant.
    connect(FModele, &QAbstractItemModel::modelReset, this, [this] { AfficherCRMCourant(); });
}

// The shown report's frame goes with the detail panel.
TFormLectureCRMs::~TFormLectureCRMs() = default;

void TFormLectureCRMs::InitialiserColonnes()
{
    // A date and its time on one line, whatever the font's size.
    const int date = Grille->fontMetrics().horizontalAdvance(u"00/00/0000 00:00:00"_s) + 16;
    // Columns 4 and 5 hold the dates. If the sample text measures 120 pixels, date is 136 and wins
    // over 130; at 100 pixels it is 116 and the 130 stays.
    for (int i = 0; i < 6; ++i)
        Grille->setColumnWidth(i, i >= 4 ? std::max(TModeleCRMs::Liens[i].Larg, date) : TModeleCRMs::Liens[i].Larg);
}

bool TFormLectureCRMs::Preparer(const TListeCRMs* ListeCRMs, const QString& Titre)
{
    if (!ListeCRMs || ListeCRMs->empty())
        return false;
    // The report shown before is hidden through its pointer during this call, so a list bound
    // earlier must still exist here.
    FModele->LierListe(ListeCRMs);
    setWindowTitle(Titre);
    resize(std::max(width(), 1000), std::max(height(), 640));
    // The reset left no current row, so row 0 counts as a change even if it was current before,
    // and the first report is drawn before the window appears.
    SelectionnerLigne(0);
    return true;
}

bool TFormLectureCRMs::Montrer(const TListeCRMs* ListeCRMs, const QString& Titre)
{
    if (!Preparer(ListeCRMs, Titre))
        return false;
    show();
    return true;
}

int TFormLectureCRMs::Afficher(const TListeCRMs* ListeCRMs, const QString& Titre)
{
    if (!Preparer(ListeCRMs, Titre))
        return mrAucunCRM;
    return exec();
}

void TFormLectureCRMs::showEvent(QShowEvent* Evenement)
{
    QDialog::showEvent(Evenement);
    Grille->setFocus();
}

// A row outside the list is ignored, which lets the wheel handler ask for one step past either
// end. Setting the current index refreshes the detail through currentRowChanged.
void TFormLectureCRMs::SelectionnerLigne(int Ligne)
{
    if (Ligne < 0 || Ligne >= FModele->rowCount())
        return;
    Grille->setCurrentIndex(FModele->index(Ligne, 0));
}

// The old report is hidden first, while FCRMCourant still points to it. Without a valid row the
// pointer becomes null and no report is drawn.
void TFormLectureCRMs::AfficherCRMCourant()
{
    if (FCRMCourant)
        FCRMCourant->Masquer();
    FCRMCourant = FModele->CRM(Grille->currentIndex().row());
    if (!FCRMCourant)
        return;
    try {
        FCRMCourant->Afficher(AdvPanelCRM);
    } catch (const Exception& e) {
        // FCRMCourant stays set after a failure, so the menu can still open the raw file of a
        // report that could not be drawn.
        QelMessageDlg::Afficher(e.Message(), mtError, mbOK);
        return;
    }
    if (!FCRMCourant->MessageErreur().isEmpty())
        QelMessageDlg::Afficher(FCRMCourant->MessageErreur(), mtError, mbOK);
}

void TFormLectureCRMs::VisualiserFichierBrut()
{
    if (FCRMCourant && !FCRMCourant->NomFichier().isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(FCRMCourant->NomFichier()));
}

// From row 2, a wheel delta of -120 asks for row 3 and +120 for row 1; the size of the delta does
// not count. The event is consumed even at the ends, so the table does not scroll by itself.
bool TFormLectureCRMs::eventFilter(QObject* Objet, QEvent* Evenement)
{
    if (Objet == Grille->viewport() && Evenement->type() == QEvent::Wheel) {
        const int pas = static_cast<QWheelEvent*>(Evenement)->angleDelta().y();
        if (pas != 0)
            SelectionnerLigne(Grille->currentIndex().row() + (pas < 0 ? 1 : -1));
        return true;
    }
    return QDialog::eventFilter(Objet, Evenement);
}

// The launcher.

TLectureCRMs::TLectureCRMs(QWidget* AOwner, const QString& LibDetailDsn, int IdDsd, const QString& CodeDossier)
    : TLectureCRMs(AOwner, LibDetailDsn, TGestionDSD::GetEnt(CodeDossier, IdDsd), CodeDossier)
{ }

// Both constructors end here, so a null record from the lookup meets the same test. Past it
// FEntDSD is set, which TexteDsn and ListerCRMs count on.
TLectureCRMs::TLectureCRMs(QWidget* AOwner, const QString& LibDetailDsn, std::unique_ptr<TEntDSD> EntDSD,
                           const QString& CodeDossier)
    : FOwner(AOwner), FCodeDossier(CodeDossier), FEntDSD(std::move(EntDSD)), FLibDetailDsn(LibDetailDsn)
{
    if (!FEntDSD)
        throw EQELException(u"TLectureCRMs.Create()"_s,
                            u"La ligne de suivi de cette DSN est introuvable dans le dossier %1."_s.arg(CodeDossier));
}

// Defined here because destroying the unique_ptr needs the full TEntDSD, which the header only
// declares.
TLectureCRMs::~TLectureCRMs() = default;

void TLectureCRMs::DefinirSource(TSourceCRMs Source)
{
    SourceCRMs() = std::move(Source);
}

QString TLectureCRMs::LibelleNatureDsn(int Nature)
{
    switch (Nature) {
    case dsdnMensuelle: return u"mensuelle"_s;
    case dsdnFinContrat: return u"de fin de contrat"_s;
    case dsdnArretTravail: return u"d'arrêt de travail"_s;
    case dsdnRepriseTravail: return u"de reprise"_s;
    case dsdnFinContratUnique: return u"de fin de contrat unique"_s;
    case dsdnAmorcage: return u"d'amorçage"_s;
    default: return u"indéterminée"_s;
    }
}

QString TLectureCRMs::MessageAucunCRM(const QString& TexteDsn)
{
    return u"Il n'y a pas de compte rendu métier pour la DSN "_s + TexteDsn;
}

QString TLectureCRMs::TexteDsn() const
{
    return LibelleNatureDsn(FEntDSD->NatureDsn) + u' ' + FLibDetailDsn;
}

// Creer gives null for a record that is not to be shown, and it is skipped. The list can be
// shorter than Records, or empty, so a row number is not an index into Records.
TListeCRMs TLectureCRMs::CreerCRMs(const TOrsaClientZovivivazud::TListeCRM& Records)
{
    TListeCRMs liste;
    for (const TOrsaClientZovivivazud::TCRM& r : Records)
        if (std::unique_ptr<TCRMBase> crm = TCRMBase::Creer(r))
            liste.push_back(std::move(crm));
    return liste;
}

// A null FListeCRMs means not asked yet, while an empty list is an answer and is not asked for
// again. If the request throws, the pointer stays null and a later call tries anew.
void TLectureCRMs::ListerCRMs()
{
    if (FListeCRMs)
        return;
    const TOrsaClientZovivivazud::TListeCRM records = SourceCRMs()
        ? SourceCRMs()(FCodeDossier, FEntDSD->IdDsn)
        : ObtenirOrsaClientCharge(u"TLectureCRMs.ListerCRMs()"_s).RecupererCRMsDepuisDSN(FCodeDossier, FEntDSD->IdDsn);
    FListeCRMs = std::make_unique<TListeCRMs>(CreerCRMs(records));
}

// The dialog is local and the list a member, so the list outlives the window that borrows it. An
// empty list comes back as mrAucunCRM and gives a message instead of a window.
void TLectureCRMs::Afficher()
{
    TFormLectureCRMs fenetre(FOwner);
    const QString texte = TexteDsn();
    ListerCRMs();
    if (fenetre.Afficher(FListeCRMs.get(), u"DSN "_s + texte) == TFormLectureCRMs::mrAucunCRM)
        QelMessageDlg::Afficher(MessageAucunCRM(texte), mtInformation, mbOK);
}
