/*
 * Opens each DSN window as a parentless local object that is destroyed when the call returns or
 * raises, so the references passed in have to last only for the call.
 */
#include "dsn/screens/fenetre/FenetresDsnEcrans.h"

#include "dsn/screens/activite/FormSaisieActivitePartielle.h"
#include "dsn/screens/fenetre/FormDetailDsn.h"

#include <memory>

void TFenetresDsnEcrans::AfficherDetailDsn(const QString& Nom, TCacheQelPaie& Cache, TDsnDossier& Dsn)
{
    auto fenetre = std::make_unique<TFormDetailDsn>(nullptr);
    // Set before AfficherFeuille, which uses the object name in the registry key of the employee
    // sort.
    fenetre->setObjectName(Nom);
    fenetre->AfficherFeuille(Cache, &Dsn, true);
}

void TFenetresDsnEcrans::AfficherSaisieActivitePartielle(TCacheQelPaie& Cache, TListeLigneActivitePartielle& Lignes,
                                                         const QString& NomFichier)
{
    // The window edits its own copy: the facade fills the list again at
    // each opening.
    auto fenetre = std::make_unique<TFormSaisieActivitePartielle>(nullptr);
    fenetre->AfficherFeuille(Cache, Lignes, NomFichier, true);
}
