#pragma once
// The three grids of a payslip's explanation as table models: the lines
// (two header rows of their own, which the view spans, then the line and
// net rows), the month's and year's totals, and the paid-leave counters.
// Colours come from the theme: the header shade, the band shade of bold
// rows, the negative and positive amount colours.

#include "payroll/payslips/apercu/ExplicationBulletin.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

class QTableView;

class TModeleRubriques : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum TColonne
    {
        Colonne0,
        LIBELLE,
        FORFAIT,
        CSG,
        EXCEDENT,
        BASE,
        TAUX_SALARIAL,
        MONTANT_SALARIAL,
        TAUX_PATRONAL,
        MONTANT_PATRONAL,
        INFORMATIONS,
        RUB_ID,
        EXPLICATIONS,
        RUB_B_IMPRIMER_GRAS,
        NombreColonnes
    };
    static constexpr int RangeesEnTete = 2;

    using QAbstractTableModel::QAbstractTableModel;

    void Charger(const TExplicationBulletin* Explication);
    const TRangeeRubrique* Rangee(int Row) const;
    // The view's row over which the net block's rule is drawn, -1 when none.
    int RangeeFilet() const;

    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;

    // Spans of the header rows, hidden columns, widths.
    static void Preparer(QTableView& Vue);

private:
    QVariant EnTete(int Row, int Column, int Role) const;
    const TExplicationBulletin* FExplication = nullptr;
};

class TModeleCumuls : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void Charger(const TExplicationBulletin* Explication);
    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;

private:
    const TExplicationBulletin* FExplication = nullptr;
};

class TModeleCP : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void Charger(const TExplicationBulletin* Explication);
    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    static void Preparer(QTableView& Vue);

private:
    const TExplicationBulletin* FExplication = nullptr;
};

// Draws the lines grid's cells, and the rule over the top of the net block.
class TDelegueRubriques : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
};
