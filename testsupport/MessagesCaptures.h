#pragma once
// Captures what the program shows through the shared message dialog while
// it lives, and answers each box with a fixed result, or as a run without
// windows would.

#include "foundation/log/QelMessageDlg.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

namespace qeltest {

class MessagesCaptures : public IQelMessageDlg
{
public:
    struct TMessage
    {
        QString Texte;
        TMsgDlgType Type;
        TMsgDlgButtons Boutons;
    };

    // Each box answered as without windows (its default button).
    MessagesCaptures() : FPrecedente(QelMessageDlg::Implementation()) { QelMessageDlg::EnregistrerImplementation(this); }
    // Each box answered with Reponse.
    explicit MessagesCaptures(int Reponse) : MessagesCaptures() { FReponse = Reponse; }
    ~MessagesCaptures() override { QelMessageDlg::EnregistrerImplementation(FPrecedente); }
    MessagesCaptures(const MessagesCaptures&) = delete;
    MessagesCaptures& operator=(const MessagesCaptures&) = delete;

    int Afficher(const QString& AMessage, TMsgDlgType ADialogType, TMsgDlgButtons AButtons, int, quint16 Defaut,
                 QObject*) override
    {
        Messages << AMessage;
        Details.append({AMessage, ADialogType, AButtons});
        if (Pendant)
            Pendant(AMessage);
        return FReponse ? *FReponse : QelMessageDlg::ReponseSansFenetre(AButtons, Defaut);
    }

    // The answer of the boxes from now on.
    void Repondre(int Reponse) { FReponse = Reponse; }
    void Effacer()
    {
        Messages.clear();
        Details.clear();
    }

    // The texts, in the order shown, and each box's type and buttons.
    QStringList Messages;
    QList<TMessage> Details;
    // Run while the box would be on screen.
    std::function<void(const QString&)> Pendant;

private:
    IQelMessageDlg* FPrecedente = nullptr;
    std::optional<int> FReponse;
};

} // namespace qeltest
