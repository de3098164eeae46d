#pragma once
// Forcing the state of a DSN tracking row by hand: four states offered,
// the row's current one preselected; 0 when nothing is chosen or the dialog
// is cancelled.

#include "ui/forms/QELFormAbstraite.h"

class QButtonGroup;
class QRadioButton;

class TFormModifEtatDecl : public TQELForm
{
    Q_OBJECT
public:
    explicit TFormModifEtatDecl(QWidget* Parent = nullptr);

    // Shown modally on a row in state Etat; the chosen state, or 0.
    static int AfficherFeuille(int Etat, QWidget* Parent = nullptr);

    // The item preselected for a state (-1: none) and the state an item
    // stands for (0 for none).
    static int ItemPourEtat(int Etat);
    static int EtatPourItem(int Item);

    void Preselectionner(int Etat);
    // The state of the checked item, 0 when none or after a cancel.
    int EtatChoisi() const;
    QRadioButton* Item(int Index) const;

protected:
    void reject() override;

private:
    QButtonGroup* RadioGroupEtat = nullptr;
};
