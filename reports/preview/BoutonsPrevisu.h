#pragma once
// The tool buttons of the preview windows: flat, with a theme icon (named
// as in the program's icon table, so that it stays sharp at any scale) and
// a hint.

#include <QList>
#include <QString>

class QToolButton;
class QWidget;

namespace reports {

QToolButton* BoutonOutil(QWidget* Parent, const QString& Nom, const QString& Icone, const QString& Bulle);

// Shows the buttons' captions under their icons while the bar is wide enough
// for all of them, and icons alone (the caption becoming the hint of a button
// that has none) when it is not: cut captions read as nonsense.
void LegendesAdaptables(QWidget* Barre, const QList<QToolButton*>& Boutons);

} // namespace reports
