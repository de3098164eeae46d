#pragma once
// The cells of a text grid: rows of strings, the first FixedRows of them
// titles. The view shows the data rows; the titles are its header.

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

class TTexteCellules : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TTexteCellules(QObject* Parent = nullptr);

    int ColCount() const { return FNbColonnes; }
    void SetColCount(int Nombre);
    // Every row, titles included.
    int RowCount() const { return static_cast<int>(FLignes.size()); }
    void SetRowCount(int Nombre);
    int FixedRows() const { return FLignesFixes; }
    void SetFixedRows(int Nombre);

    QString Cells(int ACol, int ARow) const;
    void SetCells(int ACol, int ARow, const QString& Texte);
    const QStringList& Rows(int ARow) const { return FLignes[static_cast<size_t>(ARow)]; }
    void SetRows(int ARow, const QStringList& Cellules);
    // Rows taken out and put back whole (sorting, hiding, grouping).
    void InsererLignes(int ARow, std::vector<QStringList> Lignes);
    std::vector<QStringList> RetirerLignes(int ARow, int Nombre);
    // Replaces every data row at once.
    void RemplacerLignes(std::vector<QStringList> Lignes);

    // The model row of a grid row, and back.
    int LigneModele(int ARow) const { return ARow - FLignesFixes; }
    int LigneGrille(int LigneModele) const { return LigneModele + FLignesFixes; }

    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& Index, const QVariant& Valeur, int Role = Qt::EditRole) override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;

private:
    QStringList LigneVide() const;

    int FNbColonnes = 5;
    int FLignesFixes = 1;
    std::vector<QStringList> FLignes;
};
