/*
 * Prepares the fixed selects behind the extraction's pick lists and hands each query to the
 * caller, who owns it through the unique_ptr.
 */
#include "console/gestion/ListesExtractionPaie.h"

#include "data/bdd/QELBdd.h"
#include "data/database/QELDataBase.h"
#include "data/tables/QELQuery.h"

// Runs on the client file's connection, which must also be able to read the common base, since
// BaseCPaie only lends its name to the join. NULLIF turns an empty label into null so that
// COALESCE falls back on the rubric's; a rubric used under two labels gives two rows.
std::unique_ptr<TQELQuery> TListesExtractionPaie::LignesBulletin(TQELDataBase* BaseDossier, TQELDataBase* BaseCPaie)
{
    // The common base's name is the program's own, never the user's.
    return QELBdd::CreerRequete(
        BaseDossier,
        QStringLiteral("SELECT  COALESCE(NULLIF(LB.LB_LIBELLE, ''), R.RUB_LIB_LONG) AS LIBELLE, "
                       "LB.RUB_ID FROM LIGNE_BULLETIN LB LEFT JOIN %1.RUBRIQUE R ON LB.RUB_ID = "
                       "R.RUB_ID GROUP BY LIBELLE, LB.RUB_ID")
            .arg(BaseCPaie->DatabaseName()),
        true);
}

std::unique_ptr<TQELQuery> TListesExtractionPaie::Regroupements(TQELDataBase* BaseCPaie)
{
    return QELBdd::CreerRequete(BaseCPaie, QStringLiteral("SELECT REG_CODE, REG_LIB FROM REGROUPEMENT"), true);
}

std::unique_ptr<TQELQuery> TListesExtractionPaie::Etablissements(TQELDataBase* BaseDossier)
{
    return QELBdd::CreerRequete(BaseDossier,
                                QStringLiteral("SELECT ETAB_ID, ETAB_MATRICULE, ETAB_LIBELLE FROM ETABLISSEMENT \r\n"
                                               "ORDER BY ETAB_MATRICULE"),
                                true);
}

// An empty usage name counts as missing, as a null one does, and the birth name is then returned
// under the alias SAL_NOM.
std::unique_ptr<TQELQuery> TListesExtractionPaie::Salaries(TQELDataBase* BaseDossier)
{
    return QELBdd::CreerRequete(BaseDossier,
                                QStringLiteral("SELECT SAL_ID,\r\n SAL_MATRICULE,\r\n SAL_PRENOM, \r\nCOALESCE(NULLIF("
                                               "SAL_NOM_USAGE, ''), SAL_NOM_NAISSANCE) AS SAL_NOM\r\n FROM SALARIE\r\n"
                                               "ORDER BY SAL_MATRICULE"),
                                true);
}
