/*
 * Shows a list of texts as exclusive radio buttons in a grid. Each button's id in the group is its
 * position in the list, which links the index methods to the buttons.
 */
#include "reports/editions/GroupeRadio.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

#include <algorithm>

TGroupeRadio::TGroupeRadio(const QString& Titre, QWidget* Parent, int Colonnes)
    : QGroupBox(Titre, Parent), FColonnes(std::max(Colonnes, 1)), FGrille(new QGridLayout(this)),
      FGroupe(new QButtonGroup(this))
{
    connect(FGroupe, &QButtonGroup::idClicked, this, &TGroupeRadio::Clique);
}

void TGroupeRadio::SetItems(const QStringList& Items)
{
    for (QRadioButton* b : FBoutons) {
        FGroupe->removeButton(b);
        delete b;
    }
    FBoutons.clear();
    // Rounded up, then filled column by column: 5 items in 2 columns give 3 rows, and item 3 opens
    // the second column. The constructor keeps FColonnes at 1 or more, so the division is valid.
    const int lignes = (int(Items.size()) + FColonnes - 1) / FColonnes;
    for (int i = 0; i < Items.size(); ++i) {
        auto* b = new QRadioButton(Items[i], this);
        b->setObjectName(QStringLiteral("Item%1").arg(i));
        FGroupe->addButton(b, i);
        FGrille->addWidget(b, lignes > 0 ? i % lignes : 0, lignes > 0 ? i / lignes : 0);
        FBoutons.push_back(b);
    }
}

QStringList TGroupeRadio::Items() const
{
    QStringList items;
    for (const QRadioButton* b : FBoutons)
        items << b->text();
    return items;
}

int TGroupeRadio::ItemIndex() const
{
    // Gives -1 when no button is checked.
    return FGroupe->checkedId();
}

void TGroupeRadio::SetItemIndex(int Index)
{
    // Checking by code does not emit idClicked, so Clique is not called.
    if (Index >= 0 && Index < Count()) {
        FBoutons[size_t(Index)]->setChecked(true);
        return;
    }
    // None checked: the exclusive group would keep the last one.
    FGroupe->setExclusive(false);
    for (QRadioButton* b : FBoutons)
        b->setChecked(false);
    FGroupe->setExclusive(true);
}
