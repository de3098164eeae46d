#pragma once
// Alt letters ("&" before a letter of a caption) for menu entries that have
// none, as the keyboard needs them: within one menu each entry gets a
// letter of its own, the first letter of a word when one is free, else any
// free letter or digit of its caption; a letter already chosen by hand is
// kept. Entries whose caption changes with the row (singular or plural)
// get theirs each time the menu opens.

#include <QChar>
#include <QSet>
#include <QString>

class QMenu;

namespace LettresMenu {

// The caption's Alt letter, upper-cased ("É&ditions" gives 'D'); a null
// character without one. "&&" is a plain ampersand.
QChar Lettre(const QString& Texte);
// The caption with "&" before its first free letter, that letter then
// taken; unchanged when it has a letter already or none is free.
QString AvecLettre(const QString& Texte, QSet<QChar>& Prises);
// Every visible entry of the menu and of its sub-menus, now.
void Attribuer(QMenu* Menu);
// Each time the menu opens (its sub-menus with it).
void AttribuerAChaqueOuverture(QMenu* Menu);

} // namespace LettresMenu
