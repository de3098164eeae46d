/*
 * Updates establishments from a client file's contact details, warns when the year's JEI / JEU
 * exemptions pass their ceiling, and tells whether identity data may be imported. The ceiling
 * check draws on two bases: the totals and the establishments come from the client file's base and
 * the ceiling from the common payroll base, so they are compared in memory. The import test reads
 * the supervisor base.
 */
#include "console/gestion/ServicesVueDossier.h"

#include "console/gestion/BasesGestion.h"
#include "console/gestion/GestionPeriode.h"
#include "data/database/QELDataBase.h"
#include "data/datasets/Field.h"
#include "data/tables/QELQuery.h"

#include <QHash>

using namespace qelgestion;

// Every establishment with this address id gets the same values, and an empty field in c replaces
// what was stored. Siret is cut by position, nine characters and then five: "12345678900012" gives
// "123456789" and "00012". A shorter text is not refused; nine characters or fewer leave the NIC
// empty.
void TServicesVueDossier::MettreAJourEtablissements(const QString& CodeDossier, int IdAdresse,
                                                    const TCoordonneesDossier& c)
{
    BaseDossier(CodeDossier)
        .ExecuterSQLParametre(
            QStringLiteral("UPDATE ETABLISSEMENT SET ETAB_LIBELLE = :LIBELLE, ETAB_CODE_POSTAL = :CP, ETAB_VILLE = "
                           ":VILLE, ETAB_TEL1 = :TEL1, ETAB_TEL2 = :TEL2, ETAB_FAX = :FAX, ETAB_EMAIL = :EMAIL, "
                           "ETAB_PAYS = :PAYS, ETAB_NUM_LIB_VOIE = :VOIE, ETAB_TITRE = :TITRE, ETAB_SIREN = :SIREN, "
                           "ETAB_NIC = :NIC WHERE ADR_ID = :ADR"),
            {{QStringLiteral("LIBELLE"), c.Nom},
             {QStringLiteral("CP"), c.CodePostal},
             {QStringLiteral("VILLE"), c.Ville},
             {QStringLiteral("TEL1"), c.Telephone1},
             {QStringLiteral("TEL2"), c.Telephone2},
             {QStringLiteral("FAX"), c.Fax},
             {QStringLiteral("EMAIL"), c.Email},
             {QStringLiteral("PAYS"), c.Pays},
             {QStringLiteral("VOIE"), c.Adresse1},
             {QStringLiteral("TITRE"), c.Titre},
             {QStringLiteral("SIREN"), c.Siret.left(9)},
             {QStringLiteral("NIC"), c.Siret.mid(9, 5)},
             {QStringLiteral("ADR"), IdAdresse}});
}

// Returns one message for each establishment over the limit, in ETAB_ID order, and an empty list
// when there is nothing to report. Periode is a year and month such as "202403", since its first
// four characters are taken as the year.
QStringList TServicesVueDossier::CalculerDepassementExoJeiJeu(const QString& CodeDossier, const QString& Periode)
{
    int mois = 0, annee = 0;
    // The month comes before the year in the arguments, despite the method's name. Both are int,
    // so a swap would compile.
    TGestionPeriode::AnneeMois(Periode, mois, annee);
    TQELPaieDossier& base = BaseDossier(CodeDossier);

    // The year's exemptions per establishment.
    QHash<int, qint64> sommes; // scaled by 10,000
    {
        // The total runs from January up to the requested month, not over the whole year: "202403"
        // gives the bounds 20240101 and 20240331. The grouping returns one row per establishment,
        // so each insert below uses a new key.
        auto q = base.CreerQuery(
            QStringLiteral("select contrat.ETAB_ID, SUM(LB_R_MT_9) AS MTT_EXO_JEI_JEU from (ligne_bulletin join "
                           "bulletin on ligne_bulletin.BUL_ID = bulletin.BUL_ID) join contrat on bulletin.CTT_ID = "
                           "contrat.CTT_ID where (RUB_ID IN (2360, 2361, 2364, 2365)) and ((CTT_TYPE_EXO = \"57\") or "
                           "(CTT_TYPE_EXO = \"58\")) and (bulletin.BUL_DATE_DEB >= :DEBUT) and (bulletin.BUL_DATE_DEB "
                           "<= :FIN) group by contrat.ETAB_ID"),
            {{QStringLiteral("DEBUT"), QString(Periode.left(4) + QStringLiteral("0101"))},
             {QStringLiteral("FIN"), QString(Periode + QStringLiteral("31"))}});
        for (q->First(); !q->Eof(); q->Next())
            sommes.insert(q->FieldByName(QStringLiteral("ETAB_ID"))->AsInteger(),
                          q->FieldByName(QStringLiteral("MTT_EXO_JEI_JEU"))->AsCurrency().Valeur);
    }
    // Without any exemption, neither the ceiling nor the establishments need to be read.
    if (sommes.isEmpty())
        return {};

    // The ceiling in force at the period: the latest (year, month) not after it.
    qint64 plafond = 0;
    {
        // With rows for 2023/7, 2024/1 and 2024/7, period 202403 keeps the first two, and the
        // descending order puts 2024/1 first. Comparing the month alone would lose 2023/7, hence
        // the separate test on earlier years.
        auto q = ObtenirServeurQELPaie().BaseCPaieQEL()->CreerQuery(
            QStringLiteral("SELECT VAR_R_BASE_SAL FROM variable where var_i_code = 1 and (var_i_annee < :ANNEE or "
                           "(var_i_annee = :ANNEE and var_i_mois <= :MOIS)) order by var_i_annee desc, var_i_mois "
                           "desc limit 1"),
            {{QStringLiteral("ANNEE"), annee}, {QStringLiteral("MOIS"), mois}});
        // Valeur is taken here as for the totals, so both sides of the later comparisons carry the
        // same scale and need no conversion.
        if (!q->IsEmpty())
            plafond = q->FieldByName(QStringLiteral("VAR_R_BASE_SAL"))->AsCurrency().Valeur;
    }

    QStringList messages;
    auto etabs = base.CreerQuery(QStringLiteral("select ETAB_ID, ETAB_LIBELLE from ETABLISSEMENT order by ETAB_ID"));
    for (etabs->First(); !etabs->Eof(); etabs->Next()) {
        const int id = etabs->FieldByName(QStringLiteral("ETAB_ID"))->AsInteger();
        // Establishments missing from the totals read as 0 and are skipped.
        const qint64 somme = sommes.value(id, 0);
        if (somme == 0)
            continue;
        const QString libelle = etabs->FieldByName(QStringLiteral("ETAB_LIBELLE"))->AsString();
        // December has its own limit and a shorter message, since the advice given in other months
        // concerns the rest of the year. Those months compare with 60 times the ceiling: 3,500.00
        // is held as 35,000,000, and the limit is 2,100,000,000, or 210,000.00. Ceilings not much
        // higher would overflow 32 bits, so the products must stay in qint64.
        if (mois == 12) {
            auto q = base.CreerQuery(
                QStringLiteral("select COUNT(*) AS NBRES_PERIODES_BRUT_ZERO from ((ligne_bulletin join bulletin on "
                               "ligne_bulletin.BUL_ID = bulletin.BUL_ID) join contrat on bulletin.CTT_ID = "
                               "contrat.CTT_ID) join DONNEES_ZOVIVIVAZUD_BULLETIN on "
                               "DONNEES_ZOVIVIVAZUD_BULLETIN.CTT_ID = contrat.CTT_ID where (RUB_ID = 2000) and "
                               "(LB_R_MT_3 = 0) and (ETAB_ID = :ETAB) and ((CTT_TYPE_EXO = \"57\") or (CTT_TYPE_EXO = "
                               "\"58\")) and (DSB_PERIODE = :P) group by bulletin.BUL_ID limit 1"),
                {{QStringLiteral("ETAB"), id}, {QStringLiteral("P"), Periode}});
            // With GROUP BY, a query that matches nothing returns no row at all, unlike a plain
            // COUNT, so the 0 has to be supplied here.
            const int n = q->IsEmpty() ? 0 : q->FieldByName(QStringLiteral("NBRES_PERIODES_BRUT_ZERO"))->AsInteger();
            // With n at 1 and a ceiling of 3,500.00, the limit is 11 * 5 * 3,500.00 = 192,500.00.
            // A total equal to the limit gives no message.
            if (somme > qint64(12 - n) * 5 * plafond)
                messages << QStringLiteral("La limite d'exonération JEI / JEU (5 fois le plafond annuel de la "
                                           "Sécurité Sociale sur l'année civile) est dépassée pour : ")
                        + libelle;
        } else if (somme > plafond * 5 * 12) {
            messages << QStringLiteral("La limite d'exonération JEI / JEU (5 fois le plafond annuel de la Sécurité "
                                       "Sociale sur l'année civile) est dépassée pour ")
                    + libelle
                    + QStringLiteral(". Nous vous conseillons de neutraliser temporairement l'exonération "
                                     "JEI / JEU sur les contrats concernées jusqu'à la fin de l'année "
                                     "civile en cours");
        }
    }
    return messages;
}

// True when no progress row of this address has AD_B_EN_COURS at 0. An address without any
// progress row therefore allows the import as well.
bool TServicesVueDossier::ImportSignaletiquePossible(int IdAdresse)
{
    return Superviseur()
        .CreerQuery(QStringLiteral("select AD_ID from avancement_dossier where ADR_ID = :ADR and "
                                   "AD_B_EN_COURS = 0"),
                    {{QStringLiteral("ADR"), IdAdresse}})
        ->IsEmpty();
}
