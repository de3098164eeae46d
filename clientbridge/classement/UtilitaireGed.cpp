/*
 * Turns the preview's choice into one call of a descendant's filing method, passing on the texts
 * held since construction.
 */
#include "clientbridge/classement/UtilitaireGed.h"

// The window is kept as a bare pointer, so it must outlive this object.
TUtilitaireGed::TUtilitaireGed(const INomDocumentEdition* FormChoixEtats, const QString& CodeDossier,
                               const QString& PlanClassement, const QString& Periode, const QString& Criteres)
    : FCodeDossier(CodeDossier), FPlanClassement(PlanClassement), FPeriode(Periode), FCriteres(Criteres),
      FFormChoixEtats(FormChoixEtats)
{ }

void TUtilitaireGed::SurAppelGEDEdition(const QString& Fichier, TChoixUtilImpressions ChoixUtilImpression,
                                        bool /*FichierCertifie*/, bool /*AfficherMessage*/)
{
    const bool automatique = ChoixUtilImpression.Contient(cuiGEDAuto);
    if (!automatique && !ChoixUtilImpression.Contient(cuiGEDManuelle))
        return;
    QString resultat;
    // "20240315" gives "202403"; a shorter period passes whole.
    const QString mois = FPeriode.left(6);
    // Read at each filing, so a name changed after construction is the one used.
    const QString nom = FFormChoixEtats ? FFormChoixEtats->NomDocument() : QString();
    if (automatique)
        ClasserAutomatiquement(FCodeDossier, Fichier, resultat, FCriteres, mois, OriginePaie, nom, FPlanClassement);
    else
        ClasserManuellement(FCodeDossier, Fichier, resultat, FCriteres, mois, OriginePaie, nom, FPlanClassement);
}
