/*
 * Reads one filing-plan row by its code through a bound query and hands it back as a plain value,
 * so nothing of the query outlives the call.
 */
#include "reports/output/PlanClassement.h"

#include "data/bdd/QELBdd.h"
#include "data/datasets/Field.h"
#include "data/tables/QELQuery.h"

std::optional<TLignePlanClassement> TPlanClassement::Lire(TQELDataBase* Base, const QString& Code)
{
    if (!Base)
        return std::nullopt;
    auto q =
        QELBdd::CreerRequete(Base,
                             QStringLiteral("SELECT PLANC_CODE, PLANC_LIBELLE, PLANC_MASQUE, KEMOGED_ID, KEMOGED_CH "
                                            "FROM PLAN_CLASSEMENT WHERE PLANC_CODE = :CODE"),
                             false);
    // The code has to be bound before Open runs the SELECT.
    q->ParamByName(QStringLiteral("CODE")).SetAsString(Code);
    q->Open();
    if (q->IsEmpty())
        return std::nullopt;
    TLignePlanClassement ligne;
    ligne.Code = q->FieldByName(QStringLiteral("PLANC_CODE"))->AsString();
    ligne.Libelle = q->FieldByName(QStringLiteral("PLANC_LIBELLE"))->AsString();
    ligne.Masque = q->FieldByName(QStringLiteral("PLANC_MASQUE"))->AsString();
    TField* id = q->FieldByName(QStringLiteral("KEMOGED_ID"));
    // A NULL node is turned into -1, so a stored 0 stays distinct from no node.
    ligne.KemogedId = id->IsNull() ? -1 : id->AsLargeInt();
    ligne.KemogedCh = q->FieldByName(QStringLiteral("KEMOGED_CH"))->AsString();
    return ligne;
}
