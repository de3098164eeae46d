/*
 * Ties a line edit to a field: LireChamp loads the text and clears FModifie, typing sets it, and
 * Enter or loss of focus starts the write back.
 */
#include "ui/controls/DBEdit.h"

#include "data/datasets/Field.h"

#include <QKeyEvent>

TDBEdit::TDBEdit(QWidget* Parent) : QLineEdit(Parent)
{
    // setText does not emit textEdited, so loading the field does not count as typing.
    connect(this, &QLineEdit::textEdited, this, [this] { FModifie = true; });
}

QChar TDBEdit::Filtrer(QChar Touche, TEditCharCase Casse, const std::function<void(QChar&)>& Filtre)
{
    // Upper and lower case lie 32 apart for these letters ('a' 97, 'A' 65); accented letters keep
    // their case.
    if (Casse == ecUpperCase && Touche >= u'a' && Touche <= u'z')
        Touche = QChar(Touche.unicode() - 32);
    else if (Casse == ecLowerCase && Touche >= u'A' && Touche <= u'Z')
        Touche = QChar(Touche.unicode() + 32);
    if (Filtre)
        Filtre(Touche);
    return Touche;
}

void TDBEdit::LireChamp()
{
    const TField* champ = Field();
    setText(champ != nullptr ? champ->AsString() : QString());
    FModifie = false;
}

void TDBEdit::keyPressEvent(QKeyEvent* Event)
{
    const QString texte = Event->text();
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
        // Written before the base class handles Enter, so returnPressed handlers run after the
        // write.
        SansException([this] { EcrireChamp(); });
        QLineEdit::keyPressEvent(Event);
        return;
    }
    if (texte.size() != 1 || !texte[0].isPrint() || (Event->modifiers() & Qt::ControlModifier)) {
        QLineEdit::keyPressEvent(Event);
        return;
    }
    const QChar touche = Filtrer(texte[0], FCharCase, OnKeyPress);
    // A null character ends the key here: nothing is inserted and the base class does not see it.
    if (touche.isNull())
        return;
    insert(touche);
    FModifie = true;
}

void TDBEdit::focusOutEvent(QFocusEvent* Event)
{
    EcrireEnSortie(*Event);
    QLineEdit::focusOutEvent(Event);
}
