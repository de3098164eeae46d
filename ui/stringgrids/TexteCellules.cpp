/*
 * Stores a grid as one list of string rows whose first FLignesFixes entries are titles, and
 * presents the rest to Qt views as a flat table. Methods taking ARow count the titles, while Qt's
 * row numbers start at the first data row; LigneModele and LigneGrille convert between the two.
 * After construction, rows and columns change only between matching begin and end calls, so
 * attached views stay in step. Edits from a view go through setData to SetCells, which announces
 * the changed cell or title.
 */
#include "ui/stringgrids/TexteCellules.h"

TTexteCellules::TTexteCellules(QObject* Parent) : QAbstractTableModel(Parent)
{
    FLignes.assign(5, LigneVide());
}

QStringList TTexteCellules::LigneVide() const
{
    QStringList l;
    l.reserve(FNbColonnes);
    for (int i = 0; i < FNbColonnes; ++i)
        l << QString();
    return l;
}

void TTexteCellules::SetColCount(int Nombre)
{
    Nombre = qMax(1, Nombre);
    beginResetModel();
    FNbColonnes = Nombre;
    for (QStringList& l : FLignes) {
        while (l.size() < Nombre)
            l << QString();
        while (l.size() > Nombre)
            l.removeLast();
    }
    endResetModel();
}

// Keeps at least one data row: with one title, asking for 0 gives 2 rows. Going from 5 to 8 rows
// announces model rows 4 to 6, because the title is not counted there.
void TTexteCellules::SetRowCount(int Nombre)
{
    Nombre = qMax(FLignesFixes + 1, Nombre);
    const int avant = RowCount();
    if (Nombre > avant) {
        beginInsertRows(QModelIndex(), LigneModele(avant), LigneModele(Nombre) - 1);
        FLignes.resize(static_cast<size_t>(Nombre), LigneVide());
        endInsertRows();
    } else if (Nombre < avant) {
        beginRemoveRows(QModelIndex(), LigneModele(Nombre), LigneModele(avant) - 1);
        FLignes.resize(static_cast<size_t>(Nombre));
        endRemoveRows();
    }
}

void TTexteCellules::SetFixedRows(int Nombre)
{
    beginResetModel();
    FLignesFixes = qMax(0, Nombre);
    // Grows the list when the titles would take up every row, so at least one data row follows
    // them.
    if (RowCount() <= FLignesFixes)
        FLignes.resize(static_cast<size_t>(FLignesFixes + 1), LigneVide());
    endResetModel();
}

QString TTexteCellules::Cells(int ACol, int ARow) const
{
    if (ARow < 0 || ARow >= RowCount() || ACol < 0 || ACol >= FNbColonnes)
        return QString();
    return FLignes[static_cast<size_t>(ARow)][ACol];
}

void TTexteCellules::SetCells(int ACol, int ARow, const QString& Texte)
{
    if (ARow < 0 || ACol < 0 || ACol >= FNbColonnes)
        return;
    // Writing below the last row extends the grid. The reference to the cell is taken only
    // afterwards, since the resize may move the rows in memory.
    if (ARow >= RowCount())
        SetRowCount(ARow + 1);
    QString& cellule = FLignes[static_cast<size_t>(ARow)][ACol];
    // An unchanged text emits no signal, which spares the views a needless repaint.
    if (cellule == Texte)
        return;
    cellule = Texte;
    if (ARow < FLignesFixes)
        emit headerDataChanged(Qt::Horizontal, ACol, ACol);
    else
        emit dataChanged(index(LigneModele(ARow), ACol), index(LigneModele(ARow), ACol));
}

void TTexteCellules::SetRows(int ARow, const QStringList& Cellules)
{
    // value(c) gives an empty string past the end of the list, so a short list clears the
    // remaining cells and extra entries are ignored.
    for (int c = 0; c < FNbColonnes; ++c)
        SetCells(c, ARow, Cellules.value(c));
}

void TTexteCellules::InsererLignes(int ARow, std::vector<QStringList> Lignes)
{
    if (Lignes.empty())
        return;
    // A position inside the titles moves to the first data row, and one past the end appends.
    ARow = qBound(FLignesFixes, ARow, RowCount());
    // Pads or cuts each row to the column count, because Cells checks ACol against FNbColonnes and
    // not against the row's own length.
    for (QStringList& l : Lignes) {
        while (l.size() < FNbColonnes)
            l << QString();
        while (l.size() > FNbColonnes)
            l.removeLast();
    }
    const int n = static_cast<int>(Lignes.size());
    beginInsertRows(QModelIndex(), LigneModele(ARow), LigneModele(ARow) + n - 1);
    FLignes.insert(FLignes.begin() + ARow, std::make_move_iterator(Lignes.begin()),
                   std::make_move_iterator(Lignes.end()));
    endInsertRows();
}

std::vector<QStringList> TTexteCellules::RetirerLignes(int ARow, int Nombre)
{
    std::vector<QStringList> retirees;
    // Titles cannot be taken out: a start inside them returns an empty list and changes nothing.
    if (ARow < FLignesFixes || Nombre <= 0 || ARow >= RowCount())
        return retirees;
    // With 5 rows and one title, ARow 3 and Nombre 10 take 2 rows, announced as model rows 2 to 3.
    Nombre = qMin(Nombre, RowCount() - ARow);
    beginRemoveRows(QModelIndex(), LigneModele(ARow), LigneModele(ARow) + Nombre - 1);
    const auto debut = FLignes.begin() + ARow;
    retirees.assign(std::make_move_iterator(debut), std::make_move_iterator(debut + Nombre));
    FLignes.erase(debut, debut + Nombre);
    endRemoveRows();
    return retirees;
}

void TTexteCellules::RemplacerLignes(std::vector<QStringList> Lignes)
{
    beginResetModel();
    // Shrinking to the fixed count drops the data rows and keeps the titles.
    FLignes.resize(static_cast<size_t>(FLignesFixes));
    FLignes.reserve(FLignes.size() + Lignes.size());
    for (QStringList& l : Lignes)
        FLignes.push_back(std::move(l));
    endResetModel();
}

int TTexteCellules::rowCount(const QModelIndex& Parent) const
{
    // A valid parent is a cell, and cells have no children in a flat table.
    return Parent.isValid() ? 0 : RowCount() - FLignesFixes;
}

int TTexteCellules::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : FNbColonnes;
}

QVariant TTexteCellules::data(const QModelIndex& Index, int Role) const
{
    if (!Index.isValid() || (Role != Qt::DisplayRole && Role != Qt::EditRole))
        return QVariant();
    return Cells(Index.column(), LigneGrille(Index.row()));
}

bool TTexteCellules::setData(const QModelIndex& Index, const QVariant& Valeur, int Role)
{
    if (!Index.isValid() || Role != Qt::EditRole)
        return false;
    SetCells(Index.column(), LigneGrille(Index.row()), Valeur.toString());
    return true;
}

QVariant TTexteCellules::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Role != Qt::DisplayRole)
        return QVariant();
    // Only the first title row reaches the header; without titles, columns are numbered from 1.
    if (Orientation == Qt::Horizontal)
        return FLignesFixes > 0 ? Cells(Section, 0) : QVariant(QString::number(Section + 1));
    return QVariant();
}

Qt::ItemFlags TTexteCellules::flags(const QModelIndex& Index) const
{
    return Index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable : Qt::NoItemFlags;
}
