#pragma once
// The shared message dialog on screen. While a macro plays, its line may
// answer the question (and the box is only flashed for whoever watches);
// otherwise a modal box with the program's French captions and buttons.

#include "foundation/log/QelMessageDlg.h"

class QMessageBox;

class TMessageDlgFenetre : public IQelMessageDlg
{
public:
    int Afficher(const QString& AMessage, TMsgDlgType ADialogType, TMsgDlgButtons AButtons, int HelpCtx, quint16 Defaut,
                 QObject* FormAppel) override;

    int AfficherBoutonPersonnalise(const QString& AMessage, TMsgDlgType ADialogType,
                                   const TBoutonPersonnalise& Bouton) override;

    // The box, built but not shown: caption, icon, buttons, default button.
    static std::unique_ptr<QMessageBox> CreerBoite(const QString& AMessage, TMsgDlgType ADialogType,
                                                   TMsgDlgButtons AButtons);
    // The same with a single button of its own caption and width.
    static std::unique_ptr<QMessageBox> CreerBoite(const QString& AMessage, TMsgDlgType ADialogType,
                                                   const TBoutonPersonnalise& Bouton);
    // The answer of the current macro line, 0 when it gives none.
    static int ReponseMacro(const QString& AMessage, TMsgDlgButtons AButtons, quint16 Defaut);

    // How long an answered box stays on screen (800 ms); tests shorten it.
    static void DefinirDureeApercu(int Ms);

private:
    // Shows the box, or only flashes it when the macro gave the answer.
    static int Montrer(QMessageBox& Boite, int ReponseMacro);
};
