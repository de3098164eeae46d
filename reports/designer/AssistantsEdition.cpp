/*
 * Keeps the openers in one hash by name and the hooks in one struct, both built on first use, so
 * start-up code can register in any order. Registering a name again replaces its opener.
 */
#include "reports/designer/AssistantsEdition.h"

#include <QHash>

namespace {

QHash<QString, TOuvreurAssistant>& Registre()
{
    static QHash<QString, TOuvreurAssistant> r;
    return r;
}

} // namespace

namespace AssistantsEdition {

void Enregistrer(const QString& Nom, TOuvreurAssistant Ouvreur)
{
    if (Ouvreur)
        Registre().insert(Nom, std::move(Ouvreur));
    else
        Registre().remove(Nom);
}

bool Present(const QString& Nom)
{
    return Registre().contains(Nom);
}

bool Ouvrir(const QString& Nom, TFormEdition& Fenetre, TCComposant* Composant)
{
    const auto it = Registre().constFind(Nom);
    if (it == Registre().constEnd())
        return false;
    // A copy: the wizard may register or remove others while it runs.
    const TOuvreurAssistant ouvreur = it.value();
    return ouvreur(Fenetre, Composant);
}

} // namespace AssistantsEdition

TCrochetsEdition& CrochetsEdition()
{
    // One object for the whole process: assigning a hook replaces the previous one.
    static TCrochetsEdition c;
    return c;
}
