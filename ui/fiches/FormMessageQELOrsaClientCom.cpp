/*
 * Shows an error in a single reused modal window, with the technical text one click away. The
 * static Afficher gets the window from the form factory, then AfficherFeuille fills it and runs
 * it. The detail text stays in FMsgErreur while the window is open, because the button reads it
 * only when clicked. Each call overwrites the texts of the one before.
 */
#include "ui/fiches/FormMessageQELOrsaClientCom.h"

#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/SysUtils.h"
#include "ui/dialogs/BoiteModale.h"
#include "ui/forms/CreerFiches.h"
#include "ui/macro/QELMacro.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The factory keeps the address of this variable and sets it to null before freeing the window, so
// a later call would create a new one instead of using a freed one.
TFormMessageQELOrsaClientCom* FenetreDuProgramme = nullptr;

} // namespace

TFormMessageQELOrsaClientCom::TFormMessageQELOrsaClientCom(QWidget* Parent) : TFicheBDD(Parent)
{
    setObjectName(QStringLiteral("FormMessageQELOrsaClientCom"));
    setWindowTitle(QStringLiteral("Erreur"));
    auto* panelCentral = new QWidget(this);
    panelCentral->setObjectName(QStringLiteral("PanelCentral"));
    VirtualImage = new QLabel(panelCentral);
    VirtualImage->setObjectName(QStringLiteral("VirtualImage"));
    VirtualImage->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48));
    VirtualImage->setAlignment(Qt::AlignTop);
    StaticTextMessage = new QLabel(panelCentral);
    StaticTextMessage->setObjectName(QStringLiteral("StaticTextMessage"));
    StaticTextMessage->setWordWrap(true);
    // Plain text keeps characters such as "<" in a message from being read as markup.
    StaticTextMessage->setTextFormat(Qt::PlainText);
    auto* centre = new QHBoxLayout(panelCentral);
    centre->addWidget(VirtualImage);
    centre->addWidget(StaticTextMessage, 1);

    auto* panelBas = new QWidget(this);
    panelBas->setObjectName(QStringLiteral("PanelBas"));
    XPBitBtnDetail = new TXPBitBtn(QStringLiteral("&Détail"), panelBas);
    XPBitBtnDetail->setObjectName(QStringLiteral("XPBitBtnDetail"));
    XPBitBtnOK = new TXPBitBtn(QStringLiteral("&OK"), panelBas);
    XPBitBtnOK->setObjectName(QStringLiteral("XPBitBtnOK"));
    XPBitBtnOK->setDefault(true);
    auto* bas = new QHBoxLayout(panelBas);
    bas->addWidget(XPBitBtnDetail);
    bas->addStretch();
    bas->addWidget(XPBitBtnOK);
    connect(XPBitBtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(XPBitBtnDetail, &QPushButton::clicked, this, &TFormMessageQELOrsaClientCom::XPBitBtnDetailClick);

    auto* fond = new QVBoxLayout(this);
    fond->addWidget(panelCentral, 1);
    fond->addWidget(panelBas);
    resize(420, 160);
}

void TFormMessageQELOrsaClientCom::AfficherFeuille(const QString& MessageBase, const QString& MessageErreur,
                                                   const QString& MessageErreurComplet)
{
    // The full message wins, and the short one serves only when the full one is blank: "  " and
    // "Refus" give "Refus". With both blank, the detail button is disabled.
    FMsgErreur = Trim(MessageErreurComplet);
    if (FMsgErreur.isEmpty())
        FMsgErreur = Trim(MessageErreur);
    XPBitBtnDetail->setEnabled(!FMsgErreur.isEmpty());
    StaticTextMessage->setText(MessageBase);
    BoiteModale::Executer(*this);
}

void TFormMessageQELOrsaClientCom::Afficher(const QString& MessageBase, const QString& MessageErreur,
                                            const QString& MessageErreurComplet)
{
    // The test comes before the creation, so macro playback neither builds the window nor waits on
    // a modal dialog.
    if (MacroEnCours())
        return;
    // Creates the window on the first call only; after that the variable is already filled and the
    // factory leaves it alone.
    ObtenirCreateurFiches()->CreerFiche(FenetreDuProgramme);
    FenetreDuProgramme->AfficherFeuille(MessageBase, MessageErreur, MessageErreurComplet);
}

void TFormMessageQELOrsaClientCom::showEvent(QShowEvent* Event)
{
    TFicheBDD::showEvent(Event);
    // The window is reused, so the focus could still be on the detail button from the last time;
    // it is put back on OK at each show.
    XPBitBtnOK->setFocus();
}

void TFormMessageQELOrsaClientCom::XPBitBtnDetailClick()
{
    AfficherMessageDlg(FMsgErreur, mtError, mbOK);
}
