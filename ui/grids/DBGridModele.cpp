/*
 * Serves a dataset's records as a table model, reading them in blocks through the dataset's one
 * cursor and keeping them in FCache by row number. Row n is record number n + 1. The view is
 * offered FLignesChargees rows, which grow through fetchMore or when the cursor goes past them,
 * while the contents are read when data or Signet asks for a missing row. Changes in the dataset
 * arrive in DataEvent, which updates the rows and passes cursor moves on through SurDeplacement.
 * FLecture marks the model's own reads, whose cursor moves DataEvent must ignore.
 */
#include "foundation/text/QELFormater.h"
#include "ui/grids/DBGridModele.h"

#include <QFont>
#include <QScopeGuard>

namespace {

Qt::Alignment VersQt(TAlignment A)
{
    switch (A) {
    case taRightJustify: return Qt::AlignRight | Qt::AlignVCenter;
    case taCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

} // namespace

TDBGridModele::TDBGridModele(QObject* Parent) : QAbstractTableModel(Parent)
{ }

TDBGridModele::~TDBGridModele() = default;

void TDBGridModele::Lier(TDataSource* Source)
{
    beginResetModel();
    SetDataSource(Source);
    Reinitialiser();
    endResetModel();
}

namespace {

// Whether two column lists show the same fields in the same places, so that
// only their titles, alignments or colours differ.
bool MemesChamps(const std::vector<TColumn>& A, const std::vector<TColumn>& B)
{
    // Lists of different lengths compare as different, since both ends are given.
    return std::equal(A.begin(), A.end(), B.begin(), B.end(), [](const TColumn& X, const TColumn& Y) {
        return X.FieldName == Y.FieldName && X.Visible == Y.Visible;
    });
}

} // namespace

void TDBGridModele::SetColonnes(const std::vector<TColumn>& Colonnes)
{
    // Titles or looks of the same columns (the sort marker of a clicked
    // title): the rows read stay, the view is only told to repaint.
    if (FColonnesDefinies && !Colonnes.empty() && MemesChamps(FColonnes, Colonnes)) {
        // Worked out before FColonnes is replaced. When only titles changed, the header alone is
        // told to repaint.
        const bool cellules =
            !std::equal(FColonnes.begin(), FColonnes.end(), Colonnes.begin(), Colonnes.end(),
                        [](const TColumn& A, const TColumn& B) {
                            return A.Alignment == B.Alignment && A.Color == B.Color && A.FontColor == B.FontColor;
                        });
        FColonnes = Colonnes;
        if (columnCount() > 0) {
            emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
            if (cellules && FLignesChargees > 0)
                emit dataChanged(index(0, 0), index(FLignesChargees - 1, columnCount() - 1));
        }
        return;
    }
    // An empty list goes back to default columns, which Reinitialiser then builds from the
    // dataset's visible fields.
    FColonnesDefinies = !Colonnes.empty();
    beginResetModel();
    FColonnes = Colonnes;
    Reinitialiser();
    endResetModel();
}

// Colonne counts shown columns. The result is null without a dataset or when the column is out of
// range, so callers must test it.
TField* TDBGridModele::Champ(int Colonne) const
{
    TDataSet* ds = DataSet();
    if (!ds || Colonne < 0 || Colonne >= static_cast<int>(FVisibles.size()))
        return nullptr;
    return ds->FindField(FColonnes[static_cast<size_t>(FVisibles[static_cast<size_t>(Colonne)])].FieldName);
}

int TDBGridModele::NombreEnregistrements() const
{
    TDataSet* ds = DataSet();
    return ds && ds->Active() ? ds->RecordCount() : 0;
}

// Rebuilds the columns, the map of shown columns and the row count, and empties the cache. It
// sends no signal itself, so it must run between beginResetModel and endResetModel.
void TDBGridModele::Reinitialiser()
{
    FCache.clear();
    TDataSet* ds = DataSet();
    if (!FColonnesDefinies) {
        FColonnes.clear();
        if (ds)
            for (int i = 0; i < ds->FieldCount(); ++i) {
                TField* f = ds->Fields(i);
                if (!f->Visible())
                    continue;
                TColumn c;
                c.FieldName = f->FieldName();
                c.Alignment = f->Alignment();
                FColonnes.push_back(c);
            }
    }
    FColonnesParDefaut = !FColonnesDefinies;
    // Maps a shown column to its place in FColonnes: with A, a hidden B and C, it holds 0 and 2,
    // so shown column 1 is C.
    FVisibles.clear();
    for (size_t i = 0; i < FColonnes.size(); ++i)
        if (FColonnes[i].Visible)
            FVisibles.push_back(static_cast<int>(i));
    FLignesChargees = qMin(NombreEnregistrements(), TailleBloc);
}

int TDBGridModele::rowCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : FLignesChargees;
}

int TDBGridModele::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : static_cast<int>(FVisibles.size());
}

bool TDBGridModele::canFetchMore(const QModelIndex& Parent) const
{
    return !Parent.isValid() && FLignesChargees < NombreEnregistrements();
}

void TDBGridModele::fetchMore(const QModelIndex& Parent)
{
    const int total = NombreEnregistrements();
    // The last block may be short: with blocks of 100 and 250 records, the view is offered 100,
    // 200, then 250 rows. Nothing is read here; the rows are only announced.
    const int ajout = qMin(TailleBloc, total - FLignesChargees);
    if (Parent.isValid() || ajout <= 0)
        return;
    beginInsertRows(QModelIndex(), FLignesChargees, FLignesChargees + ajout - 1);
    FLignesChargees += ajout;
    endInsertRows();
}

// Runs Parcours with the cursor free to move, then puts it back. Without an active dataset, or
// inside another read, Parcours is not run at all, so callers must cope with nothing having been
// read.
void TDBGridModele::Parcourir(const std::function<void()>& Parcours) const
{
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || FLecture)
        return;
    FLecture = true;
    // The caller's record comes back, and the reads reach no control.
    const TBookmark courant = ds->IsEmpty() ? 0 : ds->GetBookmark();
    ds->DisableControls();
    // The order matters: the cursor goes back while controls are still disabled, and FLecture
    // falls last, so that an event sent by EnableControls is still ignored by DataEvent. The guard
    // does this on an exception too.
    const auto retour = qScopeGuard([&] {
        if (courant && ds->BookmarkValid(courant))
            ds->GotoBookmark(courant);
        ds->EnableControls();
        FLecture = false;
    });
    Parcours();
}

void TDBGridModele::LireBloc(int Premiere) const
{
    Parcourir([&] { LireBlocCurseur(Premiere); });
}

void TDBGridModele::LireBlocCurseur(int Premiere) const
{
    TDataSet* ds = DataSet();
    // Bounds the memory used by a long scroll. The whole cache goes at once, so a pointer obtained
    // from Ligne must not be kept across another read.
    if (FCache.size() > 20 * TailleBloc)
        FCache.clear();
    const int total = ds->RecordCount();
    if (Premiere >= total)
        return;
    // Record numbers start at 1, rows at 0.
    ds->SetRecNo(Premiere + 1);
    std::vector<TField*> champs;
    for (int v : FVisibles)
        champs.push_back(ds->FindField(FColonnes[static_cast<size_t>(v)].FieldName));
    for (int l = Premiere; l < qMin(total, Premiere + TailleBloc) && !ds->Eof(); ++l) {
        TLigne ligne;
        ligne.Signet = ds->GetBookmark();
        for (TField* f : champs) {
            ligne.Textes << TexteAffiche(f);
            // A missing field still adds an empty value, so that positions in Textes and Valeurs
            // keep matching the shown columns.
            ligne.Valeurs << (f ? f->Value() : QVariant());
        }
        FCache.insert(l, ligne);
        ds->Next();
    }
}

QString TDBGridModele::TexteAffiche(const TField* Champ)
{
    if (Champ == nullptr)
        return QString();
    // A field that writes its own text keeps it; Booleans and amounts
    // read as the program writes them everywhere else.
    if (Champ->OnGetText || Champ->IsNull())
        return Champ->DisplayText();
    switch (Champ->DataType()) {
    case ftBoolean: return Champ->AsBoolean() ? QStringLiteral("Oui") : QStringLiteral("Non");
    case ftCurrency:
    case ftBCD: return QELFormater::Nombre(Champ->AsCurrency().ToDouble(), atcMonnetaire);
    default: return Champ->DisplayText();
    }
}

const TDBGridModele::TLigne* TDBGridModele::Ligne(int Ligne) const
{
    auto it = FCache.constFind(Ligne);
    if (it == FCache.constEnd()) {
        // Rounds down to the start of the block: with blocks of 100, row 250 loads from row 200.
        // The row can still be missing afterwards, for example when the dataset is closed, and the
        // result is then null.
        LireBloc(Ligne - Ligne % TailleBloc);
        it = FCache.constFind(Ligne);
    }
    return it == FCache.constEnd() ? nullptr : &*it;
}

TBookmark TDBGridModele::Signet(int Ligne) const
{
    const TLigne* l = this->Ligne(Ligne);
    return l ? l->Signet : 0;
}

QVariant TDBGridModele::data(const QModelIndex& Index, int Role) const
{
    if (!Index.isValid())
        return QVariant();
    const TColumn& colonne = FColonnes[static_cast<size_t>(FVisibles[static_cast<size_t>(Index.column())])];
    switch (Role) {
    case Qt::DisplayRole:
    case RoleValeur:
    case RoleSignet: {
        const TLigne* l = Ligne(Index.row());
        if (!l)
            return QVariant();
        if (Role == RoleSignet)
            return QVariant::fromValue(l->Signet);
        return Role == Qt::DisplayRole ? QVariant(l->Textes.value(Index.column())) : l->Valeurs.value(Index.column());
    }
    case Qt::TextAlignmentRole: return QVariant::fromValue(VersQt(colonne.Alignment));
    default: return QVariant();
    }
}

QVariant TDBGridModele::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation == Qt::Vertical) {
        // The marker follows the dataset's cursor rather than the view's selection, so DataEvent
        // has to announce a header change whenever the cursor or the state changes.
        if (Role == Qt::DisplayRole)
            return Section == LigneCourante() ? QStringLiteral("\u25B6") : QString();
        return QVariant();
    }
    if (Section < 0 || Section >= static_cast<int>(FVisibles.size()))
        return QVariant();
    const TColumn& colonne = FColonnes[static_cast<size_t>(FVisibles[static_cast<size_t>(Section)])];
    if (Role == Qt::DisplayRole) {
        if (!colonne.Title.isEmpty())
            return colonne.Title;
        TField* f = Champ(Section);
        return f ? f->DisplayLabel() : colonne.FieldName;
    }
    if (Role == Qt::TextAlignmentRole)
        return QVariant::fromValue(VersQt(colonne.TitleAlignment));
    if (Role == Qt::FontRole && colonne.TitleBold) {
        QFont gras;
        gras.setBold(true);
        return gras;
    }
    return QVariant();
}

int TDBGridModele::LigneCourante() const
{
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return -1;
    // A record being inserted has no row here yet, so no row is current until it is posted or
    // cancelled.
    if (ds->State() == dsInsert)
        return -1;
    return ds->RecNo() - 1;
}

// Asking for the row already current does nothing, which spares the dataset a needless move and
// its events.
void TDBGridModele::AllerALigne(int Ligne)
{
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || Ligne < 0 || Ligne >= ds->RecordCount() || Ligne == LigneCourante())
        return;
    ds->SetRecNo(Ligne + 1);
}

void TDBGridModele::RelireLigneCourante()
{
    const int ligne = LigneCourante();
    if (ligne < 0)
        return;
    // Only this row is dropped, but the next request for it reads its whole block again.
    FCache.remove(ligne);
    emit dataChanged(index(ligne, 0), index(ligne, columnCount() - 1));
}

void TDBGridModele::DataEvent(TDataEvent Evenement, TField*)
{
    if (FLecture)
        return;
    // The rows up to Ligne are offered to the view in one insertion, not a
    // block at a time.
    const auto ajouterLignesJusqua = [this](int Ligne) {
        if (Ligne < FLignesChargees)
            return;
        // Counts the blocks needed to include Ligne: with 100 rows loaded, blocks of 100 and Ligne
        // at 250, (250 - 100) / 100 + 1 = 2, so 300 rows are wanted, or fewer if the records run
        // out.
        const int blocs = (Ligne - FLignesChargees) / TailleBloc + 1;
        const int voulues = qMin(NombreEnregistrements(), FLignesChargees + blocs * TailleBloc);
        if (voulues <= FLignesChargees)
            return;
        beginInsertRows(QModelIndex(), FLignesChargees, voulues - 1);
        FLignesChargees = voulues;
        endInsertRows();
    };
    // The same columns over the same or more records, in another order or
    // with other values (a new sort, a refresh): the rows read are dropped
    // and the view lays the rows out again, without a reset that would
    // rebuild its sections. No index survives, as after a reset.
    const auto relireEnPlace = [this] {
        TDataSet* ds = DataSet();
        // A layout change cannot remove rows, so fewer records than rows already offered call for
        // the full reset.
        if (!ds || !ds->Active() || NombreEnregistrements() < FLignesChargees)
            return false;
        if (!FColonnesDefinies) {
            std::vector<TColumn> colonnes;
            for (int i = 0; i < ds->FieldCount(); ++i)
                if (const TField* f = ds->Fields(i); f->Visible()) {
                    TColumn c;
                    c.FieldName = f->FieldName();
                    c.Alignment = f->Alignment();
                    colonnes.push_back(c);
                }
            if (!MemesChamps(FColonnes, colonnes)
                || !std::equal(FColonnes.begin(), FColonnes.end(), colonnes.begin(), colonnes.end(),
                               [](const TColumn& A, const TColumn& B) { return A.Alignment == B.Alignment; }))
                return false;
        }
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const QModelIndexList anciens = persistentIndexList();
        // Every persistent index is made invalid, because the same row number may now hold another
        // record.
        changePersistentIndexList(anciens, QModelIndexList(anciens.size()));
        FCache.clear();
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
        return true;
    };
    switch (Evenement) {
    case deFieldChange:
    case deRecordChange: RelireLigneCourante(); break;
    case deDataSetScroll: {
        const int ligne = LigneCourante();
        ajouterLignesJusqua(ligne);
        emit headerDataChanged(Qt::Vertical, 0, qMax(0, FLignesChargees - 1));
        if (SurDeplacement)
            SurDeplacement(ligne);
        break;
    }
    case deUpdateState: emit headerDataChanged(Qt::Vertical, 0, qMax(0, FLignesChargees - 1)); break;
    case deDataSetChange:
        if (relireEnPlace()) {
            // At least the first block, as after a reset.
            const int courante = LigneCourante();
            // The grid may have been empty before: with 0 rows loaded and 30 records now, this
            // asks for row 29 and all 30 appear.
            ajouterLignesJusqua(qMin(NombreEnregistrements(), TailleBloc) - 1);
            ajouterLignesJusqua(courante);
            if (SurDeplacement)
                SurDeplacement(courante);
            break;
        }
        [[fallthrough]];
    case deLayoutChange: {
        const int courante = LigneCourante();
        beginResetModel();
        Reinitialiser();
        // Inside a reset the count can simply be raised, with no insertion signals; the current
        // row must be within it before SurDeplacement asks the view to go there.
        while (courante >= FLignesChargees && FLignesChargees < NombreEnregistrements())
            FLignesChargees = qMin(NombreEnregistrements(), FLignesChargees + TailleBloc);
        endResetModel();
        if (SurDeplacement)
            SurDeplacement(LigneCourante());
        break;
    }
    default: break;
    }
}
