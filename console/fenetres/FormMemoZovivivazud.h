#pragma once
// The read-only memo window that shows a long text in full (a client file's
// production comment, a message of a file's view), and the list that keeps
// one memo window per identifier while it is open.

#include "ui/forms/CreerFiches.h"
#include "ui/forms/QELFormAbstraite.h"

class QTextEdit;

class TFormMemoZovivivazud : public TQELForm
{
    Q_OBJECT
public:
    // Shown at once, modal over its owner without blocking the caller;
    // closing frees it. The text is shown as written, never as markup.
    TFormMemoZovivivazud(QWidget* AOwner, const QString& Titre, const QString& Contenu);

    QTextEdit* RichEditContenu() const { return FContenu; }

private:
    QTextEdit* FContenu = nullptr;
};

class TFormMemoZovivivazudList : public TFormList
{
public:
    // A new memo window kept under Identifiant while it exists. Callers ask
    // Afficher(Identifiant) first and create one only when it answers false.
    TFormMemoZovivivazud* CreerAfficher(const QString& Identifiant, QWidget* AOwner, const QString& Titre,
                                        const QString& Contenu);
};
