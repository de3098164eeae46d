/*
 * Shows the firms' plans as a tree and hands back the node the user picks. The constructor fills
 * the whole tree at once, descending through Enfants from parent 0, and stores an identifier and a
 * firm code on each node item. NoeudCourant reads those two values back, and the state of the
 * accept button, the double click and NoeudChoisi all rest on it.
 */
#include "standins/zovozivu/DialoguePlanClassement.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int RoleNoeud = Qt::UserRole;
constexpr int RoleCabinet = Qt::UserRole + 1;

} // namespace

TDialoguePlanClassement::TDialoguePlanClassement(const TPlansClassement& Plans, QWidget* Parent) : QDialog(Parent)
{
    setWindowTitle(u"Plan de classement"_s);
    resize(420, 480);
    FArbre = new QTreeWidget(this);
    FArbre->setHeaderHidden(true);
    for (const auto& [code, nom] : Plans.Cabinets()) {
        // A firm's item gets no role data, so NoeudCourant reads Id 0 from it and it cannot be
        // chosen.
        auto* cabinet = new QTreeWidgetItem(FArbre, {nom.isEmpty() ? code : code + u" - "_s + nom});
        AjouterEnfants(Plans, code, 0, cabinet);
    }
    FArbre->expandAll();
    FBoutons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    FBoutons->button(QDialogButtonBox::Ok)->setText(u"Choisir"_s);
    FBoutons->button(QDialogButtonBox::Cancel)->setText(u"Annuler"_s);
    FBoutons->button(QDialogButtonBox::Ok)->setEnabled(false);
    auto* disposition = new QVBoxLayout(this);
    disposition->addWidget(FArbre);
    disposition->addWidget(FBoutons);

    connect(FBoutons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(FBoutons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(FArbre, &QTreeWidget::currentItemChanged, this,
            [this] { FBoutons->button(QDialogButtonBox::Ok)->setEnabled(NoeudCourant().Id != 0); });
    connect(FArbre, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (NoeudCourant().Id != 0)
            accept();
    });
}

void TDialoguePlanClassement::AjouterEnfants(const TPlansClassement& Plans, const QString& Cabinet, qint64 Parent,
                                             QTreeWidgetItem* Item)
{
    // The descent starts at parent 0, so a node whose chain of parents never reaches 0 is not
    // shown.
    for (const TNoeudPlan& noeud : Plans.Enfants(Cabinet, Parent)) {
        auto* enfant = new QTreeWidgetItem(Item, {noeud.Libelle});
        // The identifier alone is ambiguous between firms, so the firm code is stored beside it.
        enfant->setData(0, RoleNoeud, noeud.Id);
        enfant->setData(0, RoleCabinet, Cabinet);
        // A node that is its own parent would never end the descent.
        if (noeud.Id != Parent)
            AjouterEnfants(Plans, Cabinet, noeud.Id, enfant);
    }
}

TRefNoeud TDialoguePlanClassement::NoeudCourant() const
{
    const QTreeWidgetItem* item = FArbre->currentItem();
    if (!item)
        return {};
    return {item->data(0, RoleCabinet).toString(), item->data(0, RoleNoeud).toLongLong()};
}

TRefNoeud TDialoguePlanClassement::NoeudChoisi() const
{
    // The tree keeps its current item after a cancel, so the dialog's result has to be tested
    // first.
    return result() == QDialog::Accepted ? NoeudCourant() : TRefNoeud();
}
