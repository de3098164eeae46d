#pragma once
// Setting a line edit's text lays the text out again (shaping included),
// even when it is the text already there: screens that show record after
// record through many edits pay for it on every field that did not change.

#include <QLineEdit>

// Sets Texte into Edit, or leaves Edit alone when setting it would change
// nothing: the same text, nothing to undo or redo, not modified, no
// selection and the cursor at the end, as setText leaves them.
inline void DefinirTexteLigne(QLineEdit& Edit, const QString& Texte)
{
    if (Edit.text() == Texte && !Edit.isUndoAvailable() && !Edit.isRedoAvailable() && !Edit.isModified()
        && !Edit.hasSelectedText() && Edit.cursorPosition() == Texte.size())
        return;
    Edit.setText(Texte);
}
