#pragma once
// What the macro line "SAISIR" does on a control: it goes through what the
// control stores, not only through the text it shows. An amount edit takes
// the amount; a data-bound edit, amount edit, memo or combo box puts its
// dataset in edit mode and writes its field; a data grid takes the column
// index (the value's first word) and that column's field text (the rest);
// any other edit takes the text, "+" at the front appending the rest.

#include <QString>

class QObject;

void SaisirMacro(QObject* Composant, const QString& Valeur);
