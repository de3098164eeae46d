#pragma once
// The designer's optional plug-in library (see VeqPlugin.h for what it
// exports): loaded at start-up from the first "/DLL:" argument, it takes
// over the wizards of the data-bound fields and of the template's
// information sheet, adds its commands to the text pop-up menu, and is told
// when a template is loaded or saved and when a dynamic field is about to
// print or to be deleted. Nothing is called unless a library was loaded
// with all its thirteen names. Main thread only.
//
// Changes from the library contract the designer reproduces, each for a
// fault:
// - every text buffer travels with its capacity (AssistantChamp included),
//   so that no library has to guess how much it may write;
// - a field size above 255 from AssistantRubrique refuses the whole answer
//   before anything is written back.

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class TFormEdition;

namespace LienDLL {

// The path of the first argument whose first five characters are "/DLL:"
// in any case (the text after its first ':', 255 characters at most);
// none without such an argument. Arguments: without the program's name.
std::optional<QString> CheminBibliotheque(const QStringList& Arguments);

// Start-up: that library loaded, its names resolved, InitialiserDLL called
// and the designer's hooks set. A path that does not load is ignored
// silently; a library missing a name is refused with one log line.
bool ChargerDLLEditeur(const QStringList& Arguments);
// Shut-down: TerminerDLL, then the library unloaded.
void LibererDLLEditeur();
bool Charge();

struct TEntreeMenu
{
    QString Legende;
    QKeySequence Raccourci;
    // The entry's place in the list, from 0.
    int Index = 0;
};
// "Nom:F5;Autre" → ("Nom", F5, 0), ("Autre", none, 1). Keys F3 to F9, F11
// and F12 only.
QList<TEntreeMenu> EntreesMenu(const QString& Liste);

} // namespace LienDLL
