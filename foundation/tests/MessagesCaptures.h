/*
 * Stands in for the message dialog during a test. The constructor registers the object and the
 * destructor puts the former dialog back, so nested captures must end in reverse order. Each call
 * is recorded in sequence and answered at once with FReponse.
 */
#pragma once
// Captures what the shared message dialog is asked to show while it lives,
// answering with a fixed result.

#include "foundation/log/QelMessageDlg.h"

#include <QStringList>

struct TMessageCapture
{
    QString Message;
    TMsgDlgType Type;
    TMsgDlgButtons Boutons;
};

class TMessagesCaptures : public IQelMessageDlg
{
public:
    explicit TMessagesCaptures(int Reponse = mrOk) : FReponse(Reponse)
    {
        // The former dialog must be fetched before this object takes its place.
        FPrecedente = QelMessageDlg::Implementation();
        QelMessageDlg::EnregistrerImplementation(this);
    }
    ~TMessagesCaptures() override { QelMessageDlg::EnregistrerImplementation(FPrecedente); }

    int Afficher(const QString& AMessage, TMsgDlgType ADialogType, TMsgDlgButtons AButtons, int, quint16,
                 QObject*) override
    {
        Messages.append({AMessage, ADialogType, AButtons});
        return FReponse;
    }

    QStringList Textes() const
    {
        QStringList t;
        for (const auto& m : Messages)
            t.append(m.Message);
        return t;
    }

    QList<TMessageCapture> Messages;

private:
    int FReponse;
    IQelMessageDlg* FPrecedente = nullptr;
};
