/*
 * Ties a multi-line edit to a field: LireChamp loads it, user changes set FModifie and call
 * OnChange, and leaving the memo starts the write back.
 */
#include "ui/controls/DBMemo.h"

#include "data/datasets/Field.h"

#include <QFocusEvent>

TDBMemo::TDBMemo(QWidget* Parent) : QPlainTextEdit(Parent)
{
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (FLecture)
            return;
        FModifie = true;
        if (OnChange)
            OnChange();
    });
}

void TDBMemo::LireChamp()
{
    const TField* champ = Field();
    // setPlainText emits textChanged, so the flag keeps a load from passing for a user's change.
    FLecture = true;
    setPlainText(champ != nullptr ? champ->AsString() : QString());
    FLecture = false;
    FModifie = false;
}

void TDBMemo::EcrireTexte(const QString& Texte)
{
    // After a write the field is read back, which clears FModifie; otherwise the text is only
    // shown, and textChanged marks a change as pending.
    if (EcrireTexteChamp(Texte))
        LireChamp();
    else
        setPlainText(Texte);
}

void TDBMemo::focusOutEvent(QFocusEvent* Event)
{
    EcrireEnSortie(*Event);
    QPlainTextEdit::focusOutEvent(Event);
}
