/*
 * Ties a combo box to a dataset field: LireChamp shows the field, while a chosen entry, or typed
 * text on leaving an editable box, goes back through EcrireTexte.
 */
#include "ui/controls/DBComboBox.h"

#include "data/datasets/Field.h"

#include <QFocusEvent>

TDBComboBox::TDBComboBox(QWidget* Parent) : QComboBox(Parent)
{
    // activated comes only from the user's choice, so setCurrentIndex in LireChamp writes nothing
    // back.
    connect(this, &QComboBox::activated, this,
            [this](int Index) { SansException([this, Index] { EcrireTexte(itemText(Index)); }); });
}

void TDBComboBox::LireChamp()
{
    const TField* champ = Field();
    const QString texte = champ != nullptr ? champ->AsString() : QString();
    // In a fixed list, a text with no entry gives index -1 and an empty box.
    if (isEditable())
        setEditText(texte);
    else
        setCurrentIndex(findText(texte));
}

void TDBComboBox::EcrireTexte(const QString& Texte)
{
    EcrireTexteChamp(Texte);
}

void TDBComboBox::focusOutEvent(QFocusEvent* Event)
{
    const TField* champ = Field();
    // Switching windows or opening a popup is not leaving the box, and unchanged text is not
    // written.
    if (isEditable() && champ != nullptr && currentText() != champ->AsString()
        && Event->reason() != Qt::ActiveWindowFocusReason && Event->reason() != Qt::PopupFocusReason)
        SansException([this] { EcrireTexte(currentText()); });
    QComboBox::focusOutEvent(Event);
}
