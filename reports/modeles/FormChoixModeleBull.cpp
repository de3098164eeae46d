/*
 * Lets the user pick one template of the report folder and gives back its full path. The
 * constructor reads the folder's list into FListeVEQ and fills the combo box from it in the same
 * order, so a position in the box is also a position in the list. AfficherFeuille relies on that
 * match after the modal run.
 */
#include "reports/modeles/FormChoixModeleBull.h"

#include "foundation/log/QelMessageDlg.h"
#include "reports/modeles/ServicesModelesDocuments.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/forms/CreerFiches.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QVBoxLayout>

TFormChoixModeleBull::TFormChoixModeleBull(QWidget* Parent)
    : TFicheBDD(Parent), FListeVEQ(TServicesModelesDocuments::Services().ListeVEQRepEtat())
{
    setObjectName(QStringLiteral("FormChoixModeleBull"));
    setWindowTitle(QStringLiteral("Choisir un modèle de bulletin"));
    auto* colonne = new QVBoxLayout(this);
    ComboBoxModele = new QComboBox(this);
    ComboBoxModele->setObjectName(QStringLiteral("ComboBoxModele"));
    ComboBoxModele->setEditable(false);
    // The last four characters, the extension, are hidden from the user: "bulletin.veq" shows as
    // "bulletin". Sorting or filtering the items here would break the match with FListeVEQ.
    for (const QString& nom : FListeVEQ)
        ComboBoxModele->addItem(nom.left(nom.size() - 4));
    colonne->addWidget(ComboBoxModele);
    auto* boutons = new QHBoxLayout();
    boutons->addStretch();
    XPBitBtnValider = new TXPBitBtn(QStringLiteral("Valider"), this);
    XPBitBtnValider->setObjectName(QStringLiteral("XPBitBtnValider"));
    XPBitBtnValider->setDefault(true);
    XPBitBtnAnnuler = new TXPBitBtn(QStringLiteral("Annuler"), this);
    XPBitBtnAnnuler->setObjectName(QStringLiteral("XPBitBtnAnnuler"));
    boutons->addWidget(XPBitBtnValider);
    boutons->addWidget(XPBitBtnAnnuler);
    colonne->addLayout(boutons);
    // Nothing to choose in an empty report folder.
    XPBitBtnValider->setEnabled(!FListeVEQ.isEmpty());
    connect(XPBitBtnValider, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(XPBitBtnAnnuler, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

TFormChoixModeleBull& TFormChoixModeleBull::Fiche()
{
    // The pointer is kept between calls, so the dialog returns with its former selection;
    // AfficherFeuille therefore resets it.
    static TFormChoixModeleBull* fiche = nullptr;
    ObtenirCreateurFiches()->CreerFiche(fiche);
    return *fiche;
}

int TFormChoixModeleBull::AfficherFeuille(QString& VEQModifiable)
{
    ComboBoxModele->setCurrentIndex(FListeVEQ.isEmpty() ? -1 : 0);
    const int resultat = exec();
    const int index = ComboBoxModele->currentIndex();
    // VEQModifiable is written only on a validated choice; otherwise the caller's text stays as it
    // was.
    if (resultat == mrOk && index >= 0 && index < FListeVEQ.size())
        VEQModifiable = QDir(TServicesModelesDocuments::Services().RepEtat()).filePath(FListeVEQ.at(index));
    return resultat == mrOk ? mrOk : mrCancel;
}
