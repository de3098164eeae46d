#pragma once
// The window that shows an error of the client-management component: the
// caller's heading, an OK button and a "Détail" button that shows the
// component's message (its full one, else its short one) in the message
// dialog. The component's wrappers register Afficher as their error window
// at start-up.

#include "ui/buttons/XPBitBtn.h"
#include "ui/fiches/FicheBDD.h"

#include <QLabel>

class TFormMessageQELOrsaClientCom : public TFicheBDD
{
    Q_OBJECT
public:
    explicit TFormMessageQELOrsaClientCom(QWidget* Parent = nullptr);

    // Fills the window and shows it modally.
    void AfficherFeuille(const QString& MessageBase, const QString& MessageErreur, const QString& MessageErreurComplet);
    // The one window of the run (made by the form factory) for that error;
    // nothing during macro playback.
    static void Afficher(const QString& MessageBase, const QString& MessageErreur, const QString& MessageErreurComplet);

    const QString& MsgErreur() const { return FMsgErreur; }

    QLabel* VirtualImage;
    QLabel* StaticTextMessage;
    TXPBitBtn* XPBitBtnOK;
    TXPBitBtn* XPBitBtnDetail;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void XPBitBtnDetailClick();

    QString FMsgErreur;
};
