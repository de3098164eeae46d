/*
 * Lets the user pick one of four states for a declaration in a modal dialog and hands back the
 * matching numeric code. Preselectionner turns the incoming code into a checked button through
 * ItemPourEtat, and EtatChoisi turns the checked button back into a code through EtatPourItem. The
 * button checked when the dialog closes is the only result carried, so a cancel has to clear it.
 */
#include "console/fenetres/FormModifEtatDecl.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const char* const Items[] = {"Calculée", "Générée", "Acceptée", "Refusée"};
// Parallel to Items: the position is also the button id in the group, so both arrays must keep the
// same order. Id 2 is "Acceptée" and gives 120.
constexpr int Etats[] = {30, 90, 120, 110};

} // namespace

TFormModifEtatDecl::TFormModifEtatDecl(QWidget* Parent) : TQELForm(Parent)
{
    setObjectName(QStringLiteral("FormModifEtatDecl"));
    setWindowTitle(QStringLiteral("Modification de l'état de la déclaration"));
    auto* disposition = new QVBoxLayout(this);
    auto* groupe = new QGroupBox(QStringLiteral("Déclaration"), this);
    groupe->setObjectName(QStringLiteral("RadioGroupEtat"));
    auto* ligne = new QHBoxLayout(groupe);
    RadioGroupEtat = new QButtonGroup(this);
    // Unchecking the checked item must be possible for a cancel.
    RadioGroupEtat->setExclusive(true);
    for (int i = 0; i < 4; ++i) {
        auto* bouton = new QRadioButton(QString::fromUtf8(Items[i]), groupe);
        RadioGroupEtat->addButton(bouton, i);
        ligne->addWidget(bouton);
    }
    disposition->addWidget(groupe);
    auto* boutons = new QDialogButtonBox(this);
    QPushButton* ok = boutons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ButtonOK"));
    ok->setDefault(true);
    QPushButton* annuler = boutons->addButton(QStringLiteral("A&nnuler"), QDialogButtonBox::RejectRole);
    annuler->setObjectName(QStringLiteral("ButtonAnnuler"));
    connect(boutons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(boutons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    disposition->addWidget(boutons);
}

// Several codes share one item, so the round trip is not exact: 60 preselects item 0, and
// accepting that gives 30. An unlisted code gives -1.
int TFormModifEtatDecl::ItemPourEtat(int Etat)
{
    switch (Etat) {
    case 30:
    case 40:
    case 50:
    case 60:
    case 70: return 0;
    case 80:
    case 90:
    case 100: return 1;
    case 120: return 2;
    case 110: return 3;
    default: return -1;
    }
}

int TFormModifEtatDecl::EtatPourItem(int Item)
{
    return Item >= 0 && Item < 4 ? Etats[Item] : 0;
}

void TFormModifEtatDecl::Preselectionner(int Etat)
{
    // An exclusive group refuses to uncheck its current button, so exclusivity is lifted while all
    // are cleared, then restored before the new one is checked.
    RadioGroupEtat->setExclusive(false);
    for (QAbstractButton* b : RadioGroupEtat->buttons())
        b->setChecked(false);
    RadioGroupEtat->setExclusive(true);
    if (const int item = ItemPourEtat(Etat); item >= 0)
        RadioGroupEtat->button(item)->setChecked(true);
}

int TFormModifEtatDecl::EtatChoisi() const
{
    // checkedId() is -1 when nothing is checked, which EtatPourItem maps to 0.
    return EtatPourItem(RadioGroupEtat->checkedId());
}

QRadioButton* TFormModifEtatDecl::Item(int Index) const
{
    return static_cast<QRadioButton*>(RadioGroupEtat->button(Index));
}

void TFormModifEtatDecl::reject()
{
    // A cancel clears the choice: the caller reads 0.
    Preselectionner(0);
    TQELForm::reject();
}

int TFormModifEtatDecl::AfficherFeuille(int Etat, QWidget* Parent)
{
    TFormModifEtatDecl fiche(Parent);
    fiche.Preselectionner(Etat);
    // The return code of exec() is not needed: after a cancel no button is checked.
    fiche.exec();
    return fiche.EtatChoisi();
}
