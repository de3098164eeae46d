#pragma once
// The typed-column grid bound to a table model (the adapters later
// subsystems give over their entity lists): the model's rows and header
// fill the grid, and each edit (typed text, a toggled check box, a choice,
// a list entry) is written to the model at once. A model that refuses the
// value or raises leaves the cell as the model holds it, keeps the grid
// focused and shows the failure through the message dialog.

#include "ui/stringgrids/QELCustomStringGrid.h"

#include <QPointer>

class QAbstractTableModel;

class TQELLiveGrid : public TQELCustomStringGrid
{
    Q_OBJECT

public:
    explicit TQELLiveGrid(QWidget* Parent = nullptr);

    void Lier(QAbstractTableModel* Source);
    QAbstractTableModel* Source() const { return FSource; }

    void EcrireTexteEdition(int ACol, int ARow, const QString& Texte) override;
    void ChangerEtatCase(int ACol, int ARow) override;
    // The bound model's alignment of the cell.
    Qt::Alignment AlignementCellule(int ACol, int ARow) const override;

    // The bound list is told the current position changed (leaving the
    // grid, Tab to the next row).
    std::function<void(int ARow)> SurChangementPosition;

protected:
    bool TabulationSuivante(bool Arriere) override;
    void focusOutEvent(QFocusEvent* Evenement) override;

private:
    void Recharger();
    void RelireLigne(int LigneSource);
    // A source cell as the grid holds it (a check box as -1 or 0).
    QString TexteSource(int LigneSource, int ACol) const;
    // Writes a cell's text to the model; false when the model refused it.
    bool Pousser(int ACol, int ARow);

    QPointer<QAbstractTableModel> FSource;
    bool FEcriture = false;
};
