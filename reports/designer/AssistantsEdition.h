#pragma once
// What the designer calls but does not hold: the component wizards and
// small dialogs (registered by name, "TFormAssistantLabel",
// "TFormAssistantEtat"...), the plug-in library's wizards (registered under
// its entry points' names, "AssistantRubrique"...; a plug-in wizard is
// "loaded" while registered) and the plug-in's notifications. Nothing
// registers itself: whoever provides a wizard registers it at start-up.
// Without a registration the designer opens nothing and goes on.

#include <QString>

#include <functional>

class TCComposant;
class TFormEdition;

// Opens the wizard on the component (none for a dialog on the template);
// true when it was confirmed.
using TOuvreurAssistant = std::function<bool(TFormEdition& Fenetre, TCComposant* Composant)>;

namespace AssistantsEdition {

// An empty opener removes the registration.
void Enregistrer(const QString& Nom, TOuvreurAssistant Ouvreur);
bool Present(const QString& Nom);
// False when nothing is registered under that name.
bool Ouvrir(const QString& Nom, TFormEdition& Fenetre, TCComposant* Composant);

} // namespace AssistantsEdition

struct TCrochetsEdition
{
    // The orientation of a new template: 0 portrait, 1 landscape, -1
    // cancelled. Portrait without a dialog registered.
    std::function<int(TFormEdition&)> Orientation;
    // The plug-in's notifications after a template is loaded or saved.
    std::function<void(TFormEdition&)> ApresChargement;
    std::function<void(TFormEdition&)> ApresSauvegarde;
    // A copy of a dynamic field about to be test-printed (the plug-in may
    // change it); a dynamic field about to be deleted.
    std::function<void(TCComposant&)> AvantImprimerChampDyn;
    std::function<void(TCComposant&)> ChampDynSupprime;
    // A designer window made (the plug-in's pop-up commands).
    std::function<void(TFormEdition&)> FenetreCreee;
    // The options dialog (which writes the missing options' defaults), the
    // alignment tool and the toolbox, made hidden with a designer window,
    // once for the process, before the window reads the options.
    std::function<void(TFormEdition&)> CreerOutils;
    // A designer window about to go: the process-wide windows lent to it
    // (its tools, its non-modal wizards) are given back.
    std::function<void(TFormEdition&)> RendreFenetres;
};

// The process-wide hooks.
TCrochetsEdition& CrochetsEdition();
