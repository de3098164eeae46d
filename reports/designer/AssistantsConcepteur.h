#pragma once
// The designer's own wizards, tools and small dialogs, registered by the
// names the window opens them by ("TFormAssistantCalcul", "TFormOptions",
// "TFormBoiteOutils"...) and the hook that asks a new template's
// orientation. Each window is made once through the form factory on its
// first opening and kept for the process. Called from start-up (and by the
// tests), never from a static initialiser.

#include <QStringList>

class QWidget;

namespace AssistantsConcepteur {

void Enregistrer();
// Every registration and the hook removed (the windows stay).
void Retirer();
// The names registered.
QStringList Noms();
// The window made for that name, or none before its first opening.
QWidget* Fiche(const QString& Nom);

} // namespace AssistantsConcepteur
