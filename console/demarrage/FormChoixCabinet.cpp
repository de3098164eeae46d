/*
 * Builds a small modal dialog and decides whether it has to be shown at all. ChoisirCabinet asks
 * the facade for two parallel lists, one to show and one of codes, and opens the box only when
 * there is a choice to make. The row picked then gives the code stored as the facade's current
 * firm.
 */
#include "console/demarrage/FormChoixCabinet.h"

#include "console/orsa/OrsaClientZovivivazud.h"
#include "foundation/runtime/QELException.h"
#include "ui/buttons/XPBitBtn.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

TFormChoixCabinet::TFormChoixCabinet(QWidget* Parent) : TFicheBDD(Parent)
{
    setObjectName(QStringLiteral("FormChoixCabinet"));
    setWindowTitle(QStringLiteral("Choix cabinet"));
    FLblCabinet = new QLabel(QStringLiteral("Cabinet"), this);
    FLblCabinet->setObjectName(QStringLiteral("lblCabinet"));
    FCbbCabinet = new QComboBox(this);
    FCbbCabinet->setObjectName(QStringLiteral("cbbCabinet"));
    FCbbCabinet->setEditable(false);
    FCbbCabinet->setMinimumWidth(320);
    FLblCabinet->setBuddy(FCbbCabinet);
    FBtnOk = new TXPBitBtn(QStringLiteral("&OK"), this);
    FBtnOk->setObjectName(QStringLiteral("btnFermerBitBtnOk"));
    FBtnOk->setDefault(true);
    FBtnAnnuler = new TXPBitBtn(QStringLiteral("A&nnuler"), this);
    FBtnAnnuler->setObjectName(QStringLiteral("btnFermerBitBtnAnnuler"));
    connect(FBtnOk, &QPushButton::clicked, this, [this] { done(CabinetChoisi); });
    connect(FBtnAnnuler, &QPushButton::clicked, this, &TFormChoixCabinet::reject);

    auto* grille = new QGridLayout(this);
    grille->addWidget(FLblCabinet, 0, 0);
    grille->addWidget(FCbbCabinet, 0, 1);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    boutons->addWidget(FBtnOk);
    boutons->addWidget(FBtnAnnuler);
    grille->addLayout(boutons, 1, 0, 1, 2);
}

// QDialog's own reject would end with 0, which here means AucunCabinet; ending with 2 keeps a
// cancelled choice apart from a collaborator without a firm.
void TFormChoixCabinet::reject()
{
    done(ChoixAnnule);
}

int TFormChoixCabinet::ChoisirCabinet()
{
    TOrsaClientZovivivazud* orsa = ObtenirOrsaClient();
    if (!orsa)
        throw EQELException(QStringLiteral("TFormChoixCabinet.ChoisirCabinet()"),
                            QStringLiteral("Le composant de gestion des clients n'est pas disponible."));
    QStringList listeCodeEtNomCabinet;
    QStringList listeCodeCabinet;
    orsa->RecupererListeSocieteAutorisesCollab(orsa->CodeCollab(), listeCodeEtNomCabinet, listeCodeCabinet);
    // The dialog object can be asked again: the old rows go first, so that a combo row keeps the
    // same index as its code in listeCodeCabinet.
    FCbbCabinet->clear();
    FCbbCabinet->addItems(listeCodeEtNomCabinet);
    FCbbCabinet->setCurrentIndex(0);
    if (listeCodeCabinet.isEmpty())
        return AucunCabinet;
    // With one firm exec is skipped and row 0, selected above, is taken; with three firms and the
    // second row picked, index 1 gives the second code.
    int resultat = CabinetChoisi;
    if (listeCodeCabinet.size() > 1) {
        // Centred on the screen: no window stands behind it yet.
        resultat = exec();
    }
    if (resultat == CabinetChoisi)
        orsa->SetCodeCabinetEnCours(listeCodeCabinet.value(FCbbCabinet->currentIndex()));
    else
        resultat = ChoixAnnule;
    return resultat;
}
