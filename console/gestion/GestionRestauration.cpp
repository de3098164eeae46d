/*
 * Maps a client file's code to its payroll base and hands the restore lock to TVerrouRestauration,
 * which takes, gives back and clears it. Reading the lock works in two steps: the supervisor is
 * asked by base name, then the file's own PARAM_DOSSIER. The other calls pass the file's base
 * itself.
 */
#include "console/gestion/GestionRestauration.h"

#include "console/base/InstallationBases.h"
#include "console/gestion/BasesGestion.h"
#include "data/datasets/Field.h"
#include "data/tables/QELQuery.h"

QString TGestionRestauration::NomBasePaie(const QString& CodeDossier)
{
    return ObtenirServeurQELPaie().PrefixeBases() + TInstallationBases::NomBaseDossier(CodeDossier);
}

QString TGestionRestauration::RecupValeurAccesRestau(const QString& CodeDossier)
{
    if (TVerrouRestauration::VerrouilleSuperviseur(NomBasePaie(CodeDossier)))
        return QStringLiteral("1");
    auto q = qelgestion::BaseDossier(CodeDossier)
                 .CreerQuery(Format(QStringLiteral("SELECT Count(*) AS NB_LIGNE, PD_VALEUR FROM PARAM_DOSSIER WHERE "
                                                   "PD_CLE = \"%s\""),
                                    {CleAccesRestau}));
    // Count(*) without GROUP BY returns one row even when the key is absent, so the count, not
    // IsEmpty, is what reveals a missing parameter.
    if (q->IsEmpty() || q->FieldByName(QStringLiteral("NB_LIGNE"))->AsInteger() <= 0)
        return QString();
    return q->FieldByName(QStringLiteral("PD_VALEUR"))->AsString();
}

bool TGestionRestauration::PrendreAccesRestau(const QString& CodeDossier)
{
    return TVerrouRestauration::Prendre(qelgestion::BaseDossier(CodeDossier).Base());
}

void TGestionRestauration::RendreAccesRestau(const QString& CodeDossier)
{
    TVerrouRestauration::Rendre(qelgestion::BaseDossier(CodeDossier).Base());
}

bool TGestionRestauration::AccesRestauDetenu(const QString& CodeDossier)
{
    return TVerrouRestauration::Detenu(qelgestion::BaseDossier(CodeDossier).Base());
}

void TGestionRestauration::LibererAccesRestau(const QString& CodeDossier)
{
    TVerrouRestauration::Liberer(qelgestion::BaseDossier(CodeDossier).Base());
}
