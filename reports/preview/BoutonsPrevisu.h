#pragma once
// The tool buttons of the preview windows: flat, with a theme icon (named
// as in the program's icon table, so that it stays sharp at any scale) and
// a hint.

#include <QString>

class QToolButton;
class QWidget;

namespace reports {

QToolButton* BoutonOutil(QWidget* Parent, const QString& Nom, const QString& Icone, const QString& Bulle);

} // namespace reports
