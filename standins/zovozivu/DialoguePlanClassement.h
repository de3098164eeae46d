#pragma once
// The window in which the collaborator picks a node of a classification
// plan: one branch per firm, its plan below it. Only a node can be chosen,
// not a firm; a double click on a node chooses it.

#include "standins/zovozivu/PlansClassement.h"

#include <QDialog>

class QDialogButtonBox;
class QTreeWidget;
class QTreeWidgetItem;

class TDialoguePlanClassement : public QDialog
{
public:
    explicit TDialoguePlanClassement(const TPlansClassement& Plans, QWidget* Parent = nullptr);

    // The chosen node once accepted; none otherwise.
    TRefNoeud NoeudChoisi() const;
    QTreeWidget* Arbre() const { return FArbre; }
    QDialogButtonBox* Boutons() const { return FBoutons; }

private:
    void AjouterEnfants(const TPlansClassement& Plans, const QString& Cabinet, qint64 Parent, QTreeWidgetItem* Item);
    TRefNoeud NoeudCourant() const;

    QTreeWidget* FArbre = nullptr;
    QDialogButtonBox* FBoutons = nullptr;
};
