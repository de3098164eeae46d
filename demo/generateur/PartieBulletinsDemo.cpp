/*
 * Completes, by SQL, the payslips a demo's payroll bases already hold, together with the common
 * base whose codes they use. Generer serves a demo being built and MettreAJour an existing one;
 * both treat the common base once, then go through the payroll bases. In each base the additions
 * peculiar to the first or second file come before CompleterBase, because that last step puts a
 * category on the lines and sums them, and would miss lines added after it. Nothing is remembered
 * in memory between runs: the rows already in the tables decide whether a step is done again, so
 * each guard must test something its own step writes.
 */
#include "demo/generateur/PartieBulletinsDemo.h"

#include "console/base/InstallationBases.h"
#include "data/engines/mysql/QELConnexionMySQL.h"
#include "demo/generateur/PartieModelesBulletinsDemo.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace {

// The category index of the clarified payslip of the demo's rubrics; 999
// names no category (the line prints its own label).
const char* const CategoriesClarifiees = "CASE "
                                         "WHEN RUB_ID <= 2000 THEN 30 "
                                         "WHEN RUB_ID = 2100 THEN 131 "
                                         "WHEN RUB_ID = 2200 THEN 121 "
                                         "WHEN RUB_ID IN (2561, 2571) THEN 293 "
                                         "WHEN RUB_ID = 2600 THEN 233 "
                                         "WHEN RUB_ID IN (3100, 4200) THEN 151 "
                                         "WHEN RUB_ID IN (3300, 4300) THEN 171 "
                                         "WHEN RUB_ID IN (3500, 4800) THEN 90 "
                                         "WHEN RUB_ID IN (4910, 4920) THEN 253 "
                                         "WHEN RUB_ID = 5000 THEN 300 "
                                         "WHEN RUB_ID = 5080 THEN 263 "
                                         "WHEN RUB_ID IN (5200, 5220) THEN 273 "
                                         "WHEN RUB_ID = 6552 THEN 295 "
                                         "WHEN RUB_ID = 6000 THEN 999 "
                                         "WHEN RUB_ID IN (5100, 5105, 6800, 6900) THEN 310 "
                                         "ELSE 0 END";

// Adds one line to a payslip with a plain INSERT, so calling it twice gives two lines;
// CompleterPremierDossier checks beforehand that its lines are not there yet. Amounts go by
// position, the first into LB_R_MT_1: {0, 0, 90} puts 90 in LB_R_MT_3.
void Ligne(TQELConnexionMySQL& Cnx, const QString& Base, int BulId, int Rub, const QString& Libelle,
           const QVariantList& Montants, const QString& LibelleLong = QString(), const QString& Explication = QString())
{
    // The order must follow the column list of the INSERT, as the placeholders are matched by
    // position: five values here, then ten amounts, for fifteen question marks.
    QVariantList v{BulId, Rub, Libelle, LibelleLong, Explication};
    // A short or empty list is filled up with zeros, and amounts past the tenth are ignored, so
    // the number of bound values stays at fifteen.
    for (int k = 0; k < 10; ++k)
        v << Montants.value(k, 0);
    // The base name is put into the text because SQL cannot bind an identifier; the values
    // themselves are bound, so the apostrophes in the French labels need no doubling here, unlike
    // in the literal statements below.
    Cnx.ExecuterParametree(u"INSERT INTO `%1`.LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_MEMO_LIB, LB_MEMO_EXPL, "
                           "LB_R_MT_1, LB_R_MT_2, LB_R_MT_3, LB_R_MT_4, LB_R_MT_5, LB_R_MT_6, LB_R_MT_7, LB_R_MT_8, "
                           "LB_R_MT_9, LB_R_MT_10) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s.arg(Base),
                           v);
}

} // namespace

// Provides the codes that CompleterBase writes into the contracts: agreement 1486, qualifications
// ETAM and CADRE, job categories 01 and 04. A code changed here must be changed there too. Each
// statement is written to bear a second run, by REPLACE, by deleting first, by INSERT IGNORE or by
// testing for the row.
void TPartieBulletinsDemo::CompleterCommune(TQELConnexionMySQL& Cnx, const QString& Commune)
{
    // REPLACE removes a row with the same unique key before inserting, so columns not listed go
    // back to their defaults. The doubled apostrophes are SQL escapes inside the quoted label.
    Cnx.Executer(u"REPLACE INTO `%1`.CONV_COL (CC_CODE, CC_MEMO_INTITULE) VALUES ('1486', 'Bureaux d''études "
                 "techniques, cabinets d''ingénieurs-conseils et sociétés de conseils (Syntec)')"_s.arg(Commune));
    // The two rows are removed first because the INSERT that follows is a plain one: without this,
    // a second run would either repeat them or stop on a duplicate key. Other qualifications of N1
    // are left alone.
    Cnx.Executer(
        u"DELETE FROM `%1`.QUALIFICATION WHERE PC_CODE = 'N1' AND QUAL_CODE IN ('ETAM', 'CADRE')"_s.arg(Commune));
    Cnx.Executer(
        u"INSERT INTO `%1`.QUALIFICATION (PC_CODE, QUAL_CODE, QUAL_LIB) VALUES ('N1', 'ETAM', "
        "'Employés, techniciens et agents de maîtrise'), ('N1', 'CADRE', 'Ingénieurs et cadres')"_s.arg(Commune));
    Cnx.Executer(u"REPLACE INTO `%1`.CATEG_EMPLOI (CE_CODE, CE_LIBELLE) VALUES ('01', 'Employé'), "
                 "('04', 'Cadre')"_s.arg(Commune));
    // The final pay receipt lists the gross elements; the common base's
    // letter trigger for the event code "4".
    Cnx.Executer(u"INSERT IGNORE INTO `%1`.FAMILLE_RUBRIQUE (RUB_ID, FAM_CODE, FR_VALEUR) VALUES (100, "
                 "'SOLDE_DE_TOUT_COMPTE', '1'), (300, 'SOLDE_DE_TOUT_COMPTE', '1'), (500, 'SOLDE_DE_TOUT_COMPTE', "
                 "'1'), (550, 'SOLDE_DE_TOUT_COMPTE', '1')"_s.arg(Commune));
    // A trigger row already present for code "4" is kept as it is, whatever its value. DUAL
    // supplies the single row that the WHERE clause lets through or holds back.
    Cnx.Executer(u"INSERT INTO `%1`.MOTIF_EVT_COURRIER (ET_CODE, MEC_B_DECLENCHE_COURRIER) SELECT '4', -1 FROM DUAL "
                 "WHERE NOT EXISTS (SELECT 1 FROM `%1`.MOTIF_EVT_COURRIER WHERE ET_CODE = '4')"_s.arg(Commune));
    // Informative lines: the payslip reads them, never prints them.
    Cnx.Executer(u"REPLACE INTO `%1`.RUBRIQUE (RUB_ID, RUB_LIB, RUB_B_IMPRIMER, RUB_B_IMPRIMER_GRAS) VALUES "
                 "(5194, 'Heures supplémentaires exonérées', 0, 0), (7030, 'Évolution de la rémunération', 0, 0), "
                 "(9040, 'Boni repos', 0, 0)"_s.arg(Commune));
}

void TPartieBulletinsDemo::CompleterBase(TQELConnexionMySQL& Cnx, const QString& Base)
{
    Cnx.Executer(
        u"UPDATE `%1`.LIGNE_BULLETIN SET LB_I_CODE_CLARIFIE = %2"_s.arg(Base, QLatin1String(CategoriesClarifiees)));
    // The pay evolution: gross, the employer's total cost, the reductions.
    Cnx.Executer(u"INSERT INTO `%1`.LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_7, LB_R_MT_8, LB_R_MT_9) "
                 "SELECT L.BUL_ID, 7030, 'Évolution de la rémunération', "
                 "SUM(CASE WHEN L.RUB_ID = 2000 THEN L.LB_R_MT_3 ELSE 0 END), "
                 "SUM(CASE WHEN L.RUB_ID = 2000 THEN L.LB_R_MT_3 WHEN L.RUB_ID BETWEEN 2001 AND 4999 "
                 "THEN L.LB_R_MT_6 ELSE 0 END), "
                 "SUM(CASE WHEN L.RUB_ID IN (2561, 2571) THEN ABS(L.LB_R_MT_6) ELSE 0 END) "
                 "FROM `%1`.LIGNE_BULLETIN L WHERE NOT EXISTS (SELECT 1 FROM `%1`.LIGNE_BULLETIN X "
                 "WHERE X.BUL_ID = L.BUL_ID AND X.RUB_ID = 7030) GROUP BY L.BUL_ID"_s.arg(Base));
    // The empty name marks a payslip not yet filled: name, address, country and payment date are
    // written together, and a payslip that already has a name keeps all of them. The payment date
    // is the end date of the payslip.
    Cnx.Executer(u"UPDATE `%1`.BULLETIN B JOIN `%1`.CONTRAT C ON C.CTT_ID = B.CTT_ID JOIN `%1`.SALARIE S "
                 "ON S.SAL_ID = C.SAL_ID SET B.BUL_NOM_PRENOM_SAL = CONCAT(S.SAL_CIVILITE, ' ', S.SAL_NOM, ' ', "
                 "S.SAL_PRENOM), B.BUL_ADR1_SAL = S.SAL_NUM_LIB_VOIE, B.BUL_ADR2_SAL = '', "
                 "B.BUL_ADR3_SAL = CONCAT(S.SAL_CODE_POSTAL, ' ', S.SAL_VILLE), B.BUL_SAL_PAYS = 'FRANCE', "
                 "B.BUL_DATE_REGL = B.BUL_DATE_FIN WHERE B.BUL_NOM_PRENOM_SAL = ''"_s.arg(Base));
    // The empty agreement is the mark here, so a contract is treated once. Contract 6 (6 % 3 = 0)
    // becomes CADRE with category 04, contract 7 becomes ETAM with 01; a category already set is
    // kept, even beside the new qualification.
    Cnx.Executer(u"UPDATE `%1`.CONTRAT SET CTT_CONV_COL = '1486', CTT_QUALIFICATION = IF(CTT_ID % 3 = 0, 'CADRE', "
                 "'ETAM'), CTT_CATEGORIE_QUALIF = IF(CTT_CATEGORIE_QUALIF = '', IF(CTT_ID % 3 = 0, '04', '01'), "
                 "CTT_CATEGORIE_QUALIF), CTT_R_COEF = 275, "
                 "CTT_ECHELON_QUALIF = '2.2' WHERE CTT_CONV_COL = ''"_s.arg(Base));
}

// Gives the smallest payslip id of the latest period, so that repeated calls find the same payslip
// as long as no newer period or smaller id appears.
int TPartieBulletinsDemo::BulletinDetaille(TQELConnexionMySQL& Cnx, const QString& Base)
{
    // On a base with no payslip MIN still returns one row, holding NULL, which ends as 0; the
    // caller takes 0 to mean that there is nothing to enlarge.
    return Cnx
        .Lignes(u"SELECT MIN(BUL_ID) FROM `%1`.BULLETIN WHERE BUL_PERIODE = (SELECT MAX(BUL_PERIODE) FROM "
                "`%1`.BULLETIN)"_s.arg(Base))
        .value(0)
        .value(0)
        .toInt();
}

// The print setting and the exit data are brought up to date at each run; the extra lines, footer
// and seniority date are added once. The hours lines take rubrics 5501 to 5530, with 8, 9 and 7
// hours in turn (7 + k % 3). The added 4920 line is consistent in itself: a base of 2000 at 0.68 %
// gives 13.6, and CompleterBase then counts that amount in the employer's cost.
void TPartieBulletinsDemo::CompleterPremierDossier(TQELConnexionMySQL& Cnx, const QString& Base)
{
    const auto parametre = [&](const QString& Cle, const QString& Valeur) {
        Cnx.ExecuterParametree(u"REPLACE INTO `%1`.PARAM_DOSSIER (PD_CLE, PD_VALEUR) VALUES (?, ?)"_s.arg(Base),
                               {Cle, Valeur});
    };
    parametre(u"TYPE_EDITION_BULLETIN"_s, u"2"_s);
    // Must stay above the return below: a demo that already has its extra lines would otherwise
    // never receive the leavers, signatories and letter triggers.
    CompleterSorties(Cnx, Base);
    const int bul = BulletinDetaille(Cnx, Base);
    if (bul == 0
        || !Cnx.Lignes(u"SELECT 1 FROM `%1`.LIGNE_BULLETIN WHERE BUL_ID = %2 AND RUB_ID = 9040"_s.arg(Base).arg(bul))
                .isEmpty())
        return;
    const QList<QStringList> ctt =
        Cnx.Lignes(u"SELECT B.CTT_ID, C.SAL_ID, B.BUL_PERIODE FROM `%1`.BULLETIN B JOIN `%1`.CONTRAT C "
                   "ON C.CTT_ID = B.CTT_ID WHERE B.BUL_ID = %2"_s.arg(Base)
                       .arg(bul));
    // The period is text in the form yyyyMM; adding "01" further down makes it the first day of
    // the month, 202406 becoming 20240601.
    const QString contrat = ctt.value(0).value(0), salarie = ctt.value(0).value(1), periode = ctt.value(0).value(2);
    // A label printed from "#", with no amount.
    Ligne(Cnx, Base, bul, 6990, u"#Absences du mois : néant"_s, {});
    // A blank label: the long label prints over several lines.
    Ligne(Cnx, Base, bul, 6995, u" "_s, {151.67},
          u"Indemnité forfaitaire de télétravail versée au titre des jours travaillés à domicile selon l'accord "
          "d'entreprise du 12 mars, plafonnée par l'administration"_s);
    // The hours worked each week, which take the payslip over one page.
    for (int k = 1; k <= 30; ++k)
        Ligne(Cnx, Base, bul, 5500 + k, u"Heures travaillées, relevé %1"_s.arg(k, 2, 10, QLatin1Char(u'0')),
              {7 + (k % 3), 0, 0}, QString(), k == 1 ? u"Relevé des heures de la badgeuse."_s : QString());
    // The rest bonus, in minutes.
    Ligne(Cnx, Base, bul, 9040, u"Boni repos"_s, {0, 0, 90});
    // Exempted overtime over the yearly cap.
    Ligne(Cnx, Base, bul, 5194, u"Heures supplémentaires exonérées"_s, {0, 0, 9000});
    // A second rate of the employer's other contributions.
    Ligne(Cnx, Base, bul, 4920, u"Contribution supplémentaire à l'apprentissage"_s, {2000, 0, 0, 0, 0.68, 13.6});
    Cnx.Executer(u"UPDATE `%1`.LIGNE_BULLETIN SET LB_MEMO_EXPL = 'Salaire de base : 151,67 heures au taux horaire.' "
                 "WHERE BUL_ID = %2 AND RUB_ID < 2000"_s.arg(Base)
                     .arg(bul));
    Cnx.ExecuterParametree(
        u"INSERT INTO `%1`.PIED_BULLETIN (CTT_ID, PB_DATE_PERIODE, PB_MEMO_COMMENTAIRE) "
        "VALUES (?, ?, ?)"_s.arg(Base),
        {contrat, QString(periode + u"01"_s), u"Conservez ce bulletin de paie sans limitation de durée."_s});
    Cnx.ExecuterParametree(
        u"INSERT INTO `%1`.ANCIENNETE (SAL_ID, ANC_TYPE, ANC_DATE) VALUES (?, '07', '20150901')"_s.arg(Base),
        {salarie});
}

void TPartieBulletinsDemo::AjouterSortants(TQELConnexionMySQL& Cnx, const QString& Base)
{
    const QString ouverte = Cnx.Lignes(u"SELECT MAX(BUL_PERIODE) FROM `%1`.BULLETIN"_s.arg(Base)).value(0).value(0);
    // A base without payslips gives no six-character period, and no exit date could be worked out
    // from it; CompleterSorties still carries on with its other steps.
    if (ouverte.size() != 6)
        return;
    // Going to the first of the next month and back one day gives the right end whatever the
    // month's length: 202402 gives 20240201, then 20240301, then 20240229.
    const QString fin =
        QDate::fromString(ouverte + u"01"_s, u"yyyyMMdd"_s).addMonths(1).addDays(-1).toString(u"yyyyMMdd"_s);
    // The resignation first, so that a demo brought up to date picks the
    // same contracts as a fresh one.
    for (const QString& motif : {MotifDemission, MotifSansPortabilite}) {
        // A contract that already left in this month for the same reason stands for this case, so
        // no second one is picked. The test is tied to the open month: once a later period has
        // payslips, new leavers are chosen for it.
        if (!Cnx.Lignes(u"SELECT 1 FROM `%1`.CONTRAT WHERE CTT_MOTIF_FIN = %2 AND LEFT(CTT_DATE_SORTIE, 6) = %3"_s.arg(
                            Base, Cnx.Litteral(motif), Cnx.Litteral(ouverte)))
                 .isEmpty())
            continue;
        // A contract of the month's payslips that neither continues nor is
        // continued by another, hired before the month; the showcase's first
        // employees keep their own cases.
        const QString contrat =
            Cnx.Lignes(u"SELECT MAX(C.CTT_ID) FROM `%1`.CONTRAT C JOIN `%1`.BULLETIN B ON B.CTT_ID = C.CTT_ID AND "
                       "B.BUL_PERIODE = %2 AND B.BUL_PERIODE_REGUL = '' WHERE COALESCE(C.CTT_DATE_SORTIE, '') = '' "
                       "AND C.CTT_MOTIF_FIN = '' AND C.CTT_I_ACT_PREC = 0 AND C.CTT_ID NOT IN (SELECT "
                       "CTT_I_ACT_PREC FROM `%1`.CONTRAT) AND C.CTT_DATE_ENTREE < %3 AND C.SAL_ID > 5"_s.arg(
                           Base, Cnx.Litteral(ouverte), Cnx.Litteral(ouverte + u"01"_s)))
                .value(0)
                .value(0);
        // No suitable contract for this reason: the month simply goes without that leaver, and the
        // next reason is still tried.
        if (contrat.isEmpty())
            continue;
        // Setting the date and reason also takes the contract out of the next search, which asks
        // for both to be empty, so the two reasons cannot fall on the same contract.
        Cnx.ExecuterParametree(
            u"UPDATE `%1`.CONTRAT SET CTT_DATE_SORTIE = ?, CTT_MOTIF_FIN = ? WHERE CTT_ID = ?"_s.arg(Base),
            {fin, motif, contrat.toInt()});
    }
    // Read back from the table rather than kept from the loop, because on a later run the loop
    // skips the choice and has no contract id to hand over.
    const QString demission =
        Cnx.Lignes(
               u"SELECT MIN(CTT_ID) FROM `%1`.CONTRAT WHERE CTT_MOTIF_FIN = %2 AND LEFT(CTT_DATE_SORTIE, 6) = %3"_s.arg(
                   Base, Cnx.Litteral(MotifDemission), Cnx.Litteral(ouverte)))
            .value(0)
            .value(0);
    if (demission.isEmpty())
        return;
    // The resigning employee's health insurance: a mutual (kind 4) beside
    // the provident body (kind 1) of the other lines, so that the
    // certificate names both portabilities. Its affiliation and its
    // contract's membership line share one id, as every line's do here.
    if (Cnx.Lignes(u"SELECT 1 FROM `%1`.ORGANISME WHERE ORG_CODE = 'MUT75'"_s.arg(Base)).isEmpty()) {
        Cnx.Executer(u"INSERT INTO `%1`.ORGANISME (ORG_TYPE, ORG_CODE, ORG_LIBELLE, ORG_SIRET, ORG_ADRESSE_1, "
                     "ORG_CODE_POSTAL, ORG_VILLE) VALUES ('9', 'MUT75', 'Mutuelle santé des professions libérales', "
                     "'77567003900035', '12 rue Réaumur', '75002', 'Paris')"_s.arg(Base));
        // LAST_INSERT_ID belongs to the connection and gives the id of its latest insert, so it
        // must be read before the membership is inserted, which would change it.
        const int org = Cnx.Lignes(u"SELECT LAST_INSERT_ID()"_s).value(0).value(0).toInt();
        Cnx.ExecuterParametree(u"INSERT INTO `%1`.ADHESION (ORG_ID, ADH_LIBELLE, ADH_REFERENCE_CONTRAT, "
                               "ADH_I_TYPE_OPS) VALUES (?, 'Complémentaire santé', 'MUT-SANTE-01', 4)"_s.arg(Base),
                               {org});
    }
    // Looked up outside the block above, since the membership is needed just as much when an
    // earlier run created it.
    const int adhesion = Cnx.Lignes(u"SELECT MIN(A.ADH_ID) FROM `%1`.ADHESION A JOIN `%1`.ORGANISME O ON O.ORG_ID = "
                                    "A.ORG_ID WHERE O.ORG_CODE = 'MUT75'"_s.arg(Base))
                             .value(0)
                             .value(0)
                             .toInt();
    // The contracts' part marks every type-9 body's membership provident:
    // the mutual is set back, the others marked here too when that part
    // did not run.
    Cnx.ExecuterParametree(u"UPDATE `%1`.ADHESION A JOIN `%1`.ORGANISME O ON O.ORG_ID = A.ORG_ID SET "
                           "A.ADH_I_TYPE_OPS = IF(A.ADH_ID = ?, 4, 1) WHERE O.ORG_TYPE + 0 = 9"_s.arg(Base),
                           {adhesion});
    // An affiliation counts only when a membership line of the same contract bears the same id.
    // One without its twin is not accepted, and a new pair is then created.
    QString affiliation = Cnx.Lignes(u"SELECT MIN(A.AFF_ID) FROM `%1`.AFFILIATION A JOIN `%1`.CONTRAT_ADHESION_LIGNE "
                                     "L ON L.CAL_ID = A.AFF_ID AND L.CTT_ID = A.CTT_ID WHERE A.ADH_ID = %2 AND "
                                     "A.CTT_ID = %3"_s.arg(Base)
                                         .arg(adhesion)
                                         .arg(demission))
                              .value(0)
                              .value(0);
    if (affiliation.isEmpty()) {
        Cnx.ExecuterParametree(u"INSERT INTO `%1`.ADHESION_LIGNE (ADH_ID) VALUES (?)"_s.arg(Base), {adhesion});
        // Read at once for the same reason as the body's id above; it becomes the AL_ID that ties
        // the contract's line to the mutual's membership.
        const int ligne = Cnx.Lignes(u"SELECT LAST_INSERT_ID()"_s).value(0).value(0).toInt();
        // An id free in both tables (the generator numbers them alike, but
        // other parts add affiliations of their own).
        affiliation = Cnx.Lignes(u"SELECT 1 + GREATEST((SELECT COALESCE(MAX(AFF_ID), 0) FROM `%1`.AFFILIATION), "
                                 "(SELECT COALESCE(MAX(CAL_ID), 0) FROM `%1`.CONTRAT_ADHESION_LIGNE))"_s.arg(Base))
                          .value(0)
                          .value(0);
        // With highest ids of 120 in AFFILIATION and 134 in CONTRAT_ADHESION_LIGNE, both new rows
        // take 135. COALESCE matters when one table is empty: GREATEST gives NULL as soon as one
        // of its arguments is NULL.
        Cnx.ExecuterParametree(u"INSERT INTO `%1`.AFFILIATION (AFF_ID, ADH_ID, CTT_ID) VALUES (?, ?, ?)"_s.arg(Base),
                               {affiliation.toInt(), adhesion, demission.toInt()});
        Cnx.ExecuterParametree(
            u"INSERT INTO `%1`.CONTRAT_ADHESION_LIGNE (CAL_ID, AL_ID, CTT_ID) VALUES (?, ?, ?)"_s.arg(Base),
            {affiliation.toInt(), ligne, demission.toInt()});
    }
    // The employer's health contribution of the last payslip goes to it.
    Cnx.ExecuterParametree(u"UPDATE `%1`.LIGNE_BULLETIN L JOIN `%1`.BULLETIN B ON B.BUL_ID = L.BUL_ID SET L.AFF_ID = ? "
                           "WHERE B.CTT_ID = ? AND B.BUL_PERIODE = ? AND L.RUB_ID = 4800"_s.arg(Base),
                           {affiliation.toInt(), demission.toInt(), ouverte});
}

void TPartieBulletinsDemo::CompleterSorties(TQELConnexionMySQL& Cnx, const QString& Base)
{
    AjouterSortants(Cnx, Base);
    // Each establishment's signatory of the exit documents and letters.
    Cnx.Executer(u"INSERT INTO `%1`.SIGNATAIRE (ETAB_ID, SIGN_NOM_PRENOM, SIGN_QUALITE, SIGN_CPLT_QUALITE) SELECT "
                 "E.ETAB_ID, IF(E.ETAB_ID % 2 = 1, 'Claire Fontaine', 'Marc Lefèvre'), 'Gérant(e)', 'par "
                 "délégation' FROM `%1`.ETABLISSEMENT E WHERE NOT EXISTS (SELECT 1 FROM `%1`.SIGNATAIRE S WHERE "
                 "S.ETAB_ID = E.ETAB_ID)"_s.arg(Base));
    // The event code "4" writes a letter in the first establishment, none
    // in the others (the file's rule for every establishment).
    Cnx.Executer(
        u"INSERT INTO `%1`.MOTIF_EVT_COURRIER (ET_CODE, ETAB_ID, MEC_B_DECLENCHE_COURRIER) SELECT '4', "
        "MIN(ETAB_ID), -1 FROM `%1`.ETABLISSEMENT HAVING NOT EXISTS (SELECT 1 FROM `%1`.MOTIF_EVT_COURRIER)"_s.arg(
            Base));
    // Must come after the first establishment's row: that INSERT requires the trigger table to be
    // wholly empty, so writing this row for establishment 0 first would keep it from ever being
    // added.
    Cnx.Executer(u"INSERT INTO `%1`.MOTIF_EVT_COURRIER (ET_CODE, ETAB_ID, MEC_B_DECLENCHE_COURRIER) SELECT '4', 0, 0 "
                 "FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM `%1`.MOTIF_EVT_COURRIER WHERE ETAB_ID = 0)"_s.arg(Base));
    // The paid-leave switch month (June) on the payslips whose event ends
    // in their month.
    Cnx.Executer(u"UPDATE `%1`.LIGNE_BULLETIN L JOIN `%1`.BULLETIN B ON B.BUL_ID = L.BUL_ID SET L.LB_R_MT_7 = 6 "
                 "WHERE L.RUB_ID = 9008 AND L.LB_R_MT_7 = 0 AND EXISTS (SELECT 1 FROM `%1`.EVENEMENTS E WHERE "
                 "E.CTT_ID = B.CTT_ID AND LEFT(E.EVTS_DATE_FIN, 6) = B.BUL_PERIODE)"_s.arg(Base));
}

// Sets the second file's print type and the template it uses. REPLACE puts both settings back at
// each run, even if they were changed in the demo since.
void TPartieBulletinsDemo::CompleterSecondDossier(TQELConnexionMySQL& Cnx, const QString& Base)
{
    for (const auto& [Cle, Valeur] :
         {std::pair{u"TYPE_EDITION_BULLETIN"_s, u"1"_s},
          std::pair{u"MODELE_BULLETIN"_s, TPartieModelesBulletinsDemo::ModeleBulletinDetaille}})
        Cnx.ExecuterParametree(u"REPLACE INTO `%1`.PARAM_DOSSIER (PD_CLE, PD_VALEUR) VALUES (?, ?)"_s.arg(Base),
                               {Cle, Valeur});
}

// Recognises the first two files by base name, where Generer goes by rank; the two agree as long
// as DOS001 and DOS002 are the first two files with payroll.
void TPartieBulletinsDemo::MettreAJour(TQELConnexionMySQL& Cnx, const TOptionsDemo& O, const QStringList& Bases)
{
    CompleterCommune(Cnx, (O.Prefixe + TInstallationBases::NomBaseCPaieQel()).toLower());
    for (const QString& base : Bases) {
        // The comparison is case-sensitive and the expected name is in lower case, so the names in
        // Bases must be too; a base written otherwise would get only the general completion.
        if (base == (O.Prefixe + TInstallationBases::NomBaseDossier(u"DOS001"_s)).toLower())
            CompleterPremierDossier(Cnx, base);
        else if (base == (O.Prefixe + TInstallationBases::NomBaseDossier(u"DOS002"_s)).toLower())
            CompleterSecondDossier(Cnx, base);
        CompleterBase(Cnx, base);
    }
}

void TPartieBulletinsDemo::Generer(TContexteDemo& C)
{
    TQELConnexionMySQL& cnx = C.Connexion;
    const TOptionsDemo& o = C.Options;
    CompleterCommune(cnx, (o.Prefixe + TInstallationBases::NomBaseCPaieQel()).toLower());
    // Counts the files with payroll, not the position in the list: if the first file has no
    // payroll, the second one has rank 0 and receives the first file's additions.
    int rang = 0;
    for (const TDossierDemo& d : C.Dossiers) {
        if (!d.AvecPaie)
            continue;
        const QString base = (o.Prefixe + TInstallationBases::NomBaseDossier(d.Code)).toLower();
        if (rang == 0)
            CompleterPremierDossier(cnx, base);
        else if (rang == 1)
            CompleterSecondDossier(cnx, base);
        // Applies to the files of every rank, including those from the third on, which have no
        // additions of their own.
        CompleterBase(cnx, base);
        ++rang;
    }
}
