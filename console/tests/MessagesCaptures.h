#pragma once
// Captures what the program shows through the shared message dialog, and
// answers each box with a chosen button (the headless answer otherwise).

#include "foundation/log/QelMessageDlg.h"

#include <QStringList>

#include <functional>

namespace qeltest {

class MessagesCaptures : public IQelMessageDlg
{
public:
    MessagesCaptures() { QelMessageDlg::EnregistrerImplementation(this); }
    ~MessagesCaptures() override { QelMessageDlg::EnregistrerImplementation(nullptr); }
    MessagesCaptures(const MessagesCaptures&) = delete;
    MessagesCaptures& operator=(const MessagesCaptures&) = delete;

    int Afficher(const QString& AMessage, TMsgDlgType, TMsgDlgButtons AButtons, int, quint16 Defaut, QObject*) override
    {
        Messages << AMessage;
        if (Pendant)
            Pendant(AMessage);
        return QelMessageDlg::ReponseSansFenetre(AButtons, Defaut);
    }

    QStringList Messages;
    // Run while the box would be on screen.
    std::function<void(const QString&)> Pendant;
};

} // namespace qeltest
