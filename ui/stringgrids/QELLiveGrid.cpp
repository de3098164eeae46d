/*
 * Keeps a text grid and a table model in step, in both directions. Lier hooks the model's signals:
 * changed rows are re-read one by one, while resets, layout changes and row insertions or removals
 * reload the whole grid. The other way, an edited text or a toggled check box first changes the
 * cell through the base class, then Pousser hands that cell to the model. FEcriture is raised
 * during this write, so that the model's own dataChanged does not come back as a re-read.
 */
#include "ui/stringgrids/QELLiveGrid.h"

#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QScopedValueRollback>

TQELLiveGrid::TQELLiveGrid(QWidget* Parent) : TQELCustomStringGrid(Parent)
{ }

void TQELLiveGrid::Lier(QAbstractTableModel* Source)
{
    // The former model is disconnected first, or its signals would go on refreshing this grid with
    // rows of the new one.
    if (FSource)
        disconnect(FSource, nullptr, this, nullptr);
    FSource = Source;
    if (Source) {
        connect(Source, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& Haut, const QModelIndex& Bas) {
                    // Whole rows are re-read, whichever columns the signal names; Bas is
                    // inclusive.
                    if (!FEcriture)
                        for (int r = Haut.row(); r <= Bas.row(); ++r)
                            RelireLigne(r);
                });
        connect(Source, &QAbstractItemModel::modelReset, this, [this] { Recharger(); });
        connect(Source, &QAbstractItemModel::layoutChanged, this, [this] { Recharger(); });
        connect(Source, &QAbstractItemModel::rowsInserted, this, [this] { Recharger(); });
        connect(Source, &QAbstractItemModel::rowsRemoved, this, [this] { Recharger(); });
    }
    Recharger();
}

void TQELLiveGrid::Recharger()
{
    if (!FSource)
        return;
    // The column count comes first: the rows built below hold ColCount() texts each and are then
    // written by the model's column index.
    SetColCount(qMax(1, FSource->columnCount()));
    if (FixedRows() == 0) {
        // The titles are the first row's cells until the rows come.
        FCellules->RemplacerLignes({});
        for (int c = 0; c < FSource->columnCount(); ++c)
            SetCells(c, 0, FSource->headerData(c, Qt::Horizontal).toString());
        FCellules->SetRowCount(qMax(1, FSource->rowCount()));
        for (int r = 0; r < FSource->rowCount(); ++r)
            RelireLigne(r);
        return;
    }
    for (int c = 0; c < FSource->columnCount(); ++c)
        SetCells(c, 0, FSource->headerData(c, Qt::Horizontal).toString());
    // Every row read, then put in at once: the view is reset once, rather
    // than reset, given rows and told of each cell (a frame reloads all its
    // grids at each change of record).
    const int nombre = FSource->rowCount();
    QStringList vide;
    for (int c = 0; c < FCellules->ColCount(); ++c)
        vide << QString();
    // An empty model still gives one row of empty texts, so a data row remains under the titles.
    std::vector<QStringList> lignes(static_cast<size_t>(qMax(1, nombre)), vide);
    for (int r = 0; r < nombre; ++r)
        for (int c = 0; c < FSource->columnCount(); ++c)
            lignes[static_cast<size_t>(r)][c] = TexteSource(r, c);
    FCellules->RemplacerLignes(std::move(lignes));
}

QString TQELLiveGrid::TexteSource(int LigneSource, int ACol) const
{
    const QVariant v = FSource->data(FSource->index(LigneSource, ACol), Qt::EditRole);
    const TQELCustomStringGridColonne* col = Colonne(ACol);
    if (col && col->Nature == ncCoche)
        return v.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    return v.toString();
}

void TQELLiveGrid::RelireLigne(int LigneSource)
{
    const int ligne = FCellules->LigneGrille(LigneSource);
    for (int c = 0; c < FSource->columnCount(); ++c)
        SetCells(c, ligne, TexteSource(LigneSource, c));
}

bool TQELLiveGrid::Pousser(int ACol, int ARow)
{
    if (!FSource)
        return true;
    const int ligneSource = FCellules->LigneModele(ARow);
    const QModelIndex index = FSource->index(ligneSource, ACol);
    const TQELCustomStringGridColonne* col = Colonne(ACol);
    // A check box goes to the model as a Boolean, not as its stored "-1" or "0"; other natures go
    // as their text.
    const QVariant valeur =
        col && col->Nature == ncCoche ? QVariant(GetBooleans(ACol, ARow)) : QVariant(Cells(ACol, ARow));
    QString erreur;
    bool accepte = false;
    {
        // The guard puts FEcriture back on leaving the block, also when setData raises, so later
        // changes of the model are followed again.
        QScopedValueRollback garde(FEcriture, true);
        try {
            accepte = FSource->setData(index, valeur, Qt::EditRole);
            if (!accepte)
                erreur = QStringLiteral("La valeur \"%1\" n'a pas été acceptée.").arg(valeur.toString());
        } catch (const std::exception& e) {
            erreur = QString::fromUtf8(e.what());
        }
    }
    if (accepte)
        return true;
    // The bound edit is cancelled: the cell shows what the model holds.
    RelireLigne(ligneSource);
    setFocus();
    QelMessageDlg::Afficher(erreur, mtError, mbOK, 0, 0, nullptr);
    return false;
}

void TQELLiveGrid::EcrireTexteEdition(int ACol, int ARow, const QString& Texte)
{
    TQELCustomStringGrid::EcrireTexteEdition(ACol, ARow, Texte);
    Pousser(ACol, ARow);
}

void TQELLiveGrid::ChangerEtatCase(int ACol, int ARow)
{
    const QString avant = Cells(ACol, ARow);
    TQELCustomStringGrid::ChangerEtatCase(ACol, ARow);
    // The base class may leave the cell as it was (a read-only one, say); only a real change is
    // pushed.
    if (Cells(ACol, ARow) != avant)
        Pousser(ACol, ARow);
}

Qt::Alignment TQELLiveGrid::AlignementCellule(int ACol, int ARow) const
{
    const int ligne = FCellules->LigneModele(ARow);
    // Title rows, and the empty row shown for an empty model, have no source cell and take the
    // base class's alignment.
    if (!FSource || ligne < 0 || ligne >= FSource->rowCount() || ACol >= FSource->columnCount())
        return TQELCustomStringGrid::AlignementCellule(ACol, ARow);
    return AlignementDuModele(FSource->index(ligne, ACol).data(Qt::TextAlignmentRole));
}

bool TQELLiveGrid::TabulationSuivante(bool Arriere)
{
    // An open editor hands over its text before the current cell moves, so the value goes to the
    // cell being left.
    if (state() == EditingState)
        commitData(indexWidget(currentIndex()) ? indexWidget(currentIndex()) : focusWidget());
    // On the last cell of the last row Tab does nothing here.
    if (Col() >= DerniereColonneVisible() && Row() == RowCount() - 1)
        return false;
    const int ligne = Row();
    TQELCustomStringGrid::TabulationSuivante(Arriere);
    if (Row() != ligne && SurChangementPosition)
        SurChangementPosition(Row());
    return true;
}

void TQELLiveGrid::focusOutEvent(QFocusEvent* Evenement)
{
    TQELCustomStringGrid::focusOutEvent(Evenement);
    // Focus passing to a child of the grid, such as a cell editor, is not a departure; with no
    // focused widget at all, the position is reported.
    if (SurChangementPosition && !isAncestorOf(QApplication::focusWidget()))
        SurChangementPosition(Row());
}
