/*
 * Presents the window's vector of lines to a Qt view and carries edits back into it. Reading and
 * writing a cell both go through one mapping from column to text, so the two cannot disagree on
 * which field a column shows. The problems column has no stored text: it is computed from the line
 * at each read, and an edit therefore signals it as changed. Changes in the number of lines must
 * go through this model, whose begin and end calls keep the view's rows in step with the vector.
 */
#include "dsn/screens/activite/ModeleLignesSalarie.h"

// Keeps a reference to the vector, which must outlive the model.
TModeleLignesSalarie::TModeleLignesSalarie(TLignesSalarie& Lignes, QObject* Parent)
    : QAbstractTableModel(Parent), FLignes(Lignes)
{ }

int TModeleLignesSalarie::rowCount(const QModelIndex& Parent) const
{
    // The table is flat: a valid parent is a cell, and a cell has no children.
    return Parent.isValid() ? 0 : static_cast<int>(FLignes.size());
}

int TModeleLignesSalarie::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : NombreColonnes;
}

// Follows the columns' order, not the order of the fields in the line: the hours already taken
// come last here but before the contract hours in TLigneSalarie. The pointer leads into the line
// itself, so writing through it changes the line. A null result is what makes setData refuse the
// problem columns.
QString* TModeleLignesSalarie::Champ(TLigneSalarie& L, int Colonne)
{
    switch (Colonne) {
    case ColNir: return &L.SalCodeNir;
    case ColNom: return &L.SalNom;
    case ColPrenom: return &L.SalPrenom;
    case ColCsp: return &L.SalCsp;
    case ColTxHoraire: return &L.DisTxHoraire;
    case ColDuree: return &L.DisDureeContract;
    case ColQuotite: return &L.Quotite;
    case ColAmenagement: return &L.DisFormeAmenagement;
    case ColHeuresAvant: return &L.DisNbheuresAvantMes;
    default: return nullptr;
    }
}

TLigneSalarie* TModeleLignesSalarie::Ligne(int Position) const
{
    // An out-of-range position gives null, which the callers here use as their bounds check. The
    // line still belongs to the vector, so the pointer dies with a removal or a refill.
    return Position >= 0 && Position < static_cast<int>(FLignes.size()) ? FLignes[static_cast<size_t>(Position)].get()
                                                                        : nullptr;
}

QVariant TModeleLignesSalarie::data(const QModelIndex& Index, int Role) const
{
    TLigneSalarie* l = Index.isValid() ? Ligne(Index.row()) : nullptr;
    if (!l || (Role != Qt::DisplayRole && Role != Qt::EditRole))
        return {};
    if (Index.column() == ColErreurs)
        return l->Erreurs();
    const QString* champ = Champ(*l, Index.column());
    // The marker column has no field and reads as an empty text.
    return champ ? *champ : QString();
}

bool TModeleLignesSalarie::setData(const QModelIndex& Index, const QVariant& Valeur, int Role)
{
    // Role and index are tested before the line is fetched, so a wrong role, a missing line or a
    // column without a field all end in the same refusal, with nothing changed.
    TLigneSalarie* l = Index.isValid() && Role == Qt::EditRole ? Ligne(Index.row()) : nullptr;
    QString* champ = l ? Champ(*l, Index.column()) : nullptr;
    if (!champ)
        return false;
    *champ = Valeur.toString();
    // The problems and their marker follow the edit.
    emit dataChanged(index(Index.row(), ColErreurs), index(Index.row(), ColBtnErreurs));
    return true;
}

QVariant TModeleLignesSalarie::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || (Role != Qt::DisplayRole && Role != Qt::EditRole))
        return {};
    switch (Section) {
    case ColNir: return QStringLiteral("NIR / NTT");
    case ColNom: return QStringLiteral("Nom");
    case ColPrenom: return QStringLiteral("Prenom");
    case ColCsp: return QStringLiteral("Catég. socio-pro.");
    case ColTxHoraire: return QStringLiteral("Tx horaire (70% brut)");
    case ColDuree: return QStringLiteral("Nb. hres. contrat");
    case ColQuotite: return QStringLiteral("Quotité tps. tvl.");
    case ColAmenagement: return QStringLiteral("Forme d'aménagement");
    case ColHeuresAvant: return QStringLiteral("Heures déjà chômées en 2014");
    case ColBtnErreurs: return QStringLiteral(" ");
    default: return QString();
    }
}

Qt::ItemFlags TModeleLignesSalarie::flags(const QModelIndex& Index) const
{
    if (!Index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Relies on the enum's order: the editable columns come before ColErreurs. A new text column
    // has to be placed before it and added to Champ.
    if (Index.column() < ColErreurs)
        f |= Qt::ItemIsEditable;
    return f;
}

void TModeleLignesSalarie::Remplir(const TListeLigneActivitePartielle& Liste)
{
    // The reset surrounds the clearing as well, because the old lines are destroyed there and the
    // view must drop its indexes to them.
    beginResetModel();
    FLignes.clear();
    for (const TLigneActivitePartielle& l : Liste)
        FLignes.push_back(std::make_unique<TLigneSalarie>(l));
    endResetModel();
}

void TModeleLignesSalarie::InsererLigne(int Position)
{
    // An out-of-range position is brought to the nearest end: with 3 lines, 7 becomes 3 and
    // appends, and -1 becomes 0.
    Position = qBound(0, Position, rowCount());
    beginInsertRows(QModelIndex(), Position, Position);
    FLignes.insert(FLignes.begin() + Position, std::make_unique<TLigneSalarie>());
    endInsertRows();
}

void TModeleLignesSalarie::SupprimerLigne(int Position)
{
    // Must come before beginRemoveRows, which may not announce a row that does not exist.
    if (!Ligne(Position))
        return;
    beginRemoveRows(QModelIndex(), Position, Position);
    FLignes.erase(FLignes.begin() + Position);
    endRemoveRows();
}
