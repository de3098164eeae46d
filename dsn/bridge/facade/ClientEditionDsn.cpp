/*
 * Lets a report preview file its documents under one client file. The constructor gives the base
 * class three callbacks that forward to the methods below: which filing modes are on offer, which
 * node to file under, and the filing itself. The plan is read through the supervisor base, while
 * the choice of a node by hand and the storing go through the console services.
 */
#include "dsn/bridge/facade/ClientEditionDsn.h"

#include "data/database/QELDataBase.h"
#include "data/database/QELDataSet.h"
#include "dsn/bridge/facade/ServicesConsoleDsn.h"

// The callbacks capture this, so the object must keep its address as long as they can be called.
// FPeriode is read at each filing, so a later SetPeriode counts.
TClientEditionDsn::TClientEditionDsn(const QString& CodeDossier, const QString& Periode)
    : TClientPrevisualisation(
          [this](const QString& KemoGedId, const QString& Fichier, QString& Erreur, const QString& Criteres,
                 bool Certifie, const QString& NomDocument) {
              Erreur = StockerDansGed(KemoGedId, Fichier, NomDocument, Certifie, Criteres);
          },
          [this](qint32 TypeEdition, bool Automatique) { return RecupererKemoGedId(TypeEdition, Automatique); },
          [this](bool& Automatique, bool& Manuel) { AutoriserGed(Automatique, Manuel); }),
      FCodeDossier(CodeDossier), FPeriode(Periode)
{ }

void TClientEditionDsn::AutoriserGed(bool& Automatique, bool& Manuel) const
{
    // Set before the base is looked up, so that without a supervisor base manual filing remains.
    Manuel = true;
    Automatique = false;
    TQELDataBase* base = IServicesConsoleDsn::Instance().BaseSuperviseur();
    if (!base)
        return;
    const auto r = base->OuvrirLecture(
        QStringLiteral("SELECT COUNT(PLANC_CODE) AS NB_RESULT FROM PLAN_CLASSEMENT WHERE PLANC_CODE = '%1' OR "
                       "PLANC_CODE = '%2'")
            .arg(CodePlanDsn, CodePlanRemunerations));
    // One node of the two is enough: with PDSN alone the count is 1 and Automatique is true, while
    // RecupererKemoGedId answers an empty string for type 1.
    Automatique = !r->IsEmpty() && r->FieldByName(QStringLiteral("NB_RESULT"))->AsInteger() > 0;
}

QString TClientEditionDsn::RecupererKemoGedId(qint32 TypeEdition, bool Automatique) const
{
    if (!Automatique)
        return IServicesConsoleDsn::Instance().DemanderPlanDeClassement();
    TQELDataBase* base = IServicesConsoleDsn::Instance().BaseSuperviseur();
    if (!base)
        return {};
    const QString code = TypeEdition == 1 ? CodePlanRemunerations : CodePlanDsn;
    const auto r =
        base->OuvrirLecture(QStringLiteral("SELECT KEMOGED_ID FROM PLAN_CLASSEMENT WHERE PLANC_CODE = '%1'").arg(code));
    return r->IsEmpty() ? QString() : r->FieldByName(QStringLiteral("KEMOGED_ID"))->AsString();
}

QString TClientEditionDsn::StockerDansGed(const QString& KemoGedId, const QString& Fichier,
                                          const QString& NomDocument, bool, const QString& Criteres) const
{
    QString chemin = Fichier;
    chemin.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    IServicesConsoleDsn::Instance().FichierDansGED(FCodeDossier, chemin, Criteres, FPeriode.left(6),
                                                   QStringLiteral("PAIE"), NomDocument, KemoGedId);
    return {};
}
