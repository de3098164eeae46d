/*
 * Builds a read-only text window that opens itself from its own constructor, and a list method
 * that creates such a window and files it under an identifier. Control returns to the caller at
 * once, and the pointer handed back is valid only until the window is closed.
 */
#include "console/fenetres/FormMemoZovivivazud.h"

#include <QTextEdit>
#include <QVBoxLayout>

TFormMemoZovivivazud::TFormMemoZovivivazud(QWidget* AOwner, const QString& Titre, const QString& Contenu)
    : TQELForm(AOwner)
{
    setObjectName(QStringLiteral("FormMemoZovivivazud"));
    // Qt deletes the window on close, so it must come from new, never from the stack.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Titre);
    resize(752, 427);
    auto* disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    FContenu = new QTextEdit(this);
    FContenu->setObjectName(QStringLiteral("RichEditContenu"));
    FContenu->setReadOnly(true);
    FContenu->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    FContenu->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FContenu->setPlainText(Contenu);
    disposition->addWidget(FContenu);
    // move() takes the top-left corner, hence the subtraction of the half size: 752 by 427 gives
    // (375, 213).
    if (AOwner)
        move(AOwner->frameGeometry().center() - rect().center());
    // Escape closes the window (the dialog's own key), Ctrl+A selects the
    // whole text (the text's own key).
    open();
}

TFormMemoZovivivazud* TFormMemoZovivivazudList::CreerAfficher(const QString& Identifiant, QWidget* AOwner,
                                                              const QString& Titre, const QString& Contenu)
{
    auto* memo = new TFormMemoZovivivazud(AOwner, Titre, Contenu);
    Ajouter(Identifiant, memo);
    return memo;
}
