// The demo firm on the private server: the same seed gives the same bases
// byte for byte (as mariadb-dump shows them), another seed other bases, and
// the payroll data hold together, checked by the test's own SQL.
#include "demo/generateur/GenerateurDemo.h"
#include "demo/generateur/MiseAJourDemo.h"
#include "demo/generateur/PartiePaieDemo.h"
#include "demo/tests/DemoMariaDb.h"
#include "testsupport/RepertoireSource.h"

#include <QFile>

namespace {

// A demo of the payroll part only.
using MariaDbDemo = qeltest::DemoMariaDb;

// Names without prefix: a test puts the prefix returned by Generer before each. There is no
// "paie_dos003", as the third file has no payroll base.
const QStringList Bases = {"c_zovivivazud_paie", "c_paieqel", "paie_dos001", "paie_dos002"};

} // namespace

// Three demos are made in turn, two with seed 7 and one with seed 8, then their dumps are compared
// base by base under the prefix each run returned. Equal dumps mean that neither a clock, a random
// source outside the seed nor an unstable row order leaves a trace in the rows.
TEST_F(MariaDbDemo, MemeGraineMemesBasesAutreGraineAutresBases)
{
    const QString a = Generer(7), b = Generer(7), c = Generer(8);
    for (const QString& base : Bases) {
        SCOPED_TRACE(base.toStdString());
        const QByteArray dumpA = Dump(a + base);
        // Two empty dumps would also be equal, so a least size shows first that there is something
        // to compare.
        EXPECT_GT(dumpA.size(), 1000);
        EXPECT_EQ(dumpA, Dump(b + base));
    }
    // A difference is asked only of DOS001's payroll base and of the firm's own base. Nothing is
    // asked here of "c_paieqel" or "paie_dos002", which may be the same under both seeds.
    EXPECT_NE(Dump(a + "paie_dos001"), Dump(c + "paie_dos001"));
    EXPECT_NE(Dump(a + "c_zovivivazud_paie"), Dump(c + "c_zovivivazud_paie"));
    // The third file has its progress rows only.
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '%1paie_dos003'")
                   .arg(a)),
        "0");
    // Address id 1002 is the third file: one progress row for each of the three months, though no
    // payroll base stands behind them.
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT COUNT(*) FROM `%1c_zovivivazud_paie`.AVANCEMENT_DOSSIER WHERE ADR_ID = 1002")
                   .arg(a)),
        "3");
}

// One demo is generated, then read with plain SQL. Many of the queries count the rows that break a
// rule and expect "0". Such a count is also 0 on an empty table, so several are paired with a
// query that must not return "0"; keep the pair together when changing either.
TEST_F(MariaDbDemo, DonneesDePaieCoherentes)
{
    const QString p = Generer(1);
    const QString sup = p + "c_zovivivazud_paie";

    // One open period per file, its last one.
    EXPECT_EQ(
        Lignes(QStringLiteral("SELECT ADR_ID, SUM(AD_B_EN_COURS = 1), MAX(AD_PERIODE) = MAX(IF(AD_B_EN_COURS = 1, "
                              "AD_PERIODE, '')) FROM `%1`.AVANCEMENT_DOSSIER GROUP BY ADR_ID ORDER BY ADR_ID")
                   .arg(sup)),
        (QStringList{"1000|1|1", "1001|1|1", "1002|1|1"}));

    // The directory ids follow the file codes: DOS001 is 1000 and DOS002 is 1001. The progress
    // rows in the firm's base are found by the id, the payroll base by the code.
    for (const auto& [Code, AdrId] : {std::pair{QString("dos001"), 1000}, std::pair{QString("dos002"), 1001}}) {
        SCOPED_TRACE(Code.toStdString());
        const QString b = p + "paie_" + Code;

        // The counters are the counts of the tracking and DSN rows.
        const QString comptes =
            QStringLiteral(
                "SELECT A.AD_PERIODE, A.AD_I_NB_SAL = IFNULL(S.NB, 0), A.AD_NB_BUL_TOTAL = IFNULL(S.NB, 0), "
                "A.AD_NB_BUL_CALCULER = IFNULL(S.CALC, 0), A.AD_NB_BUL_VALIDER = IFNULL(S.VALID, 0), "
                "A.AD_NB_BUL_VIRER = IFNULL(S.VIR, 0), A.AD_NB_BUL_A_VIRER = A.AD_NB_BUL_TOTAL, "
                "A.AD_NB_DSN_ACCEPTER = IFNULL(D.OK, 0), A.AD_NB_DSN_TOTAL = IFNULL(D.TOTAL, 0) "
                "FROM `%1`.AVANCEMENT_DOSSIER A "
                "LEFT JOIN (SELECT DSB_PERIODE, COUNT(*) AS NB, SUM(DSB_I_BUL_ETAT >= 4) AS CALC, "
                "  SUM(DSB_DATE_BUL_VALIDATION <> '') AS VALID, SUM(DSB_DATE_BUL_VIREMENT <> '') AS VIR "
                "  FROM `%2`.DONNEES_ZOVIVIVAZUD_BULLETIN WHERE DSB_PERIODE_REGUL = '' GROUP BY DSB_PERIODE) S "
                "  ON S.DSB_PERIODE = A.AD_PERIODE "
                "LEFT JOIN (SELECT DSD_PERIODE, SUM(DSD_TYPE <> '03') AS TOTAL, SUM(DSD_I_ETAT = 120 AND DSN_ID NOT IN "
                "  (SELECT DSN_LIEE_ID FROM `%2`.DONNEES_ZOVIVIVAZUD_DSN)) AS OK "
                "  FROM `%2`.DONNEES_ZOVIVIVAZUD_DSN GROUP BY DSD_PERIODE) D ON D.DSD_PERIODE = A.AD_PERIODE "
                "WHERE A.ADR_ID = %3 ORDER BY A.AD_PERIODE")
                .arg(sup, b)
                .arg(AdrId);
        // Each row is the period followed by eight comparisons, 1 when the counter is right. The
        // LEFT JOIN with IFNULL makes a month without tracking rows compare with 0 instead of
        // giving NULL. A payslip counts as calculated from state 4 on, and as validated or paid
        // once its date is filled. A DSN of type 03 stays out of the total, and an accepted one
        // (state 120) counts only while no other row names it in DSN_LIEE_ID.
        EXPECT_EQ(Lignes(comptes),
                  (QStringList{"202401|1|1|1|1|1|1|1|1", "202402|1|1|1|1|1|1|1|1", "202403|1|1|1|1|1|1|1|1"}));
        // The comparisons above would also hold with zero on both sides, so the payslip totals
        // must add up to something.
        EXPECT_NE(Valeur(QStringLiteral("SELECT SUM(AD_NB_BUL_TOTAL) FROM `%1`.AVANCEMENT_DOSSIER WHERE ADR_ID = %2")
                             .arg(sup)
                             .arg(AdrId)),
                  "0");

        // Tracking rows exactly for the contracts present in each period:
        // entered by its last day, not left before its first.
        const QString present = QStringLiteral("C.CTT_DATE_ENTREE <= CONCAT(%1, '31') AND (C.CTT_DATE_SORTIE = '' "
                                               "OR C.CTT_DATE_SORTIE >= CONCAT(%1, '01'))");
        // The bounds are compared as text, so '31' serves for every month: an entry on "20240229"
        // is below "20240231". A contract left on "20240229" is present in 202402 but not in
        // 202403, as it comes before "20240301". This first query looks for tracking rows whose
        // contract is not present in their period.
        EXPECT_EQ(Valeur(QStringLiteral("SELECT COUNT(*) FROM `%1`.DONNEES_ZOVIVIVAZUD_BULLETIN S JOIN `%1`.CONTRAT C "
                                        "ON C.CTT_ID = S.CTT_ID WHERE NOT (%2)")
                             .arg(b, present.arg("S.DSB_PERIODE"))),
                  "0");
        // The converse: the join has no condition between contract and period, so it pairs each
        // contract with each period of the file. The pairs where the contract is present must then
        // have a tracking row. Both queries are needed, since one finds rows too many and the
        // other rows missing.
        EXPECT_EQ(Valeur(QStringLiteral("SELECT COUNT(*) FROM `%1`.CONTRAT C JOIN `%2`.AVANCEMENT_DOSSIER A "
                                        "ON A.ADR_ID = %3 WHERE %4 AND NOT EXISTS (SELECT 1 FROM "
                                        "`%1`.DONNEES_ZOVIVIVAZUD_BULLETIN S WHERE S.CTT_ID = C.CTT_ID AND "
                                        "S.DSB_PERIODE = A.AD_PERIODE)")
                             .arg(b, sup)
                             .arg(AdrId)
                             .arg(present.arg("A.AD_PERIODE"))),
                  "0");

        // Dates are whole "YYYYMMDD" texts.
        EXPECT_EQ(Valeur(QStringLiteral("SELECT COUNT(*) FROM `%1`.CONTRAT WHERE CTT_DATE_ENTREE NOT REGEXP "
                                        "'^[0-9]{8}$' OR (CTT_DATE_SORTIE <> '' AND CTT_DATE_SORTIE NOT REGEXP "
                                        "'^[0-9]{8}$')")
                             .arg(b)),
                  "0");

        // Every replaced DSN exists, and there is at least one replacement.
        EXPECT_EQ(Valeur(QStringLiteral("SELECT COUNT(*) FROM `%1`.DONNEES_ZOVIVIVAZUD_DSN WHERE DSN_LIEE_ID <> 0 AND "
                                        "DSN_LIEE_ID NOT IN (SELECT DSN_ID FROM `%1`.DONNEES_ZOVIVIVAZUD_DSN "
                                        "WHERE DSN_ID <> 0)")
                             .arg(b)),
                  "0");
        EXPECT_NE(
            Valeur(QStringLiteral("SELECT COUNT(*) FROM `%1`.DONNEES_ZOVIVIVAZUD_DSN WHERE DSN_LIEE_ID <> 0").arg(b)),
            "0");

        // NIR and IBAN keys, computed again here.
        EXPECT_EQ(Valeur(QStringLiteral("SELECT COUNT(*) FROM `%1`.SALARIE WHERE CHAR_LENGTH(SAL_NIR) <> 15 OR 97 - "
                                        "MOD(CAST(LEFT(SAL_NIR, 13) AS UNSIGNED), 97) <> CAST(RIGHT(SAL_NIR, 2) AS "
                                        "UNSIGNED)")
                             .arg(b)),
                  "0");
        // An account may hold letters: A counts 10, B 11 ... Z 35.
        QString chiffres = QStringLiteral("SUBSTRING(SAL_IBAN, 5)");
        // Wraps the account part in 26 nested REPLACE calls, one a letter. The first gives
        // REPLACE(SUBSTRING(SAL_IBAN, 5), 'A', '10'), the last turns Z into 35. The digits written
        // by one call hold no letter, so a later call cannot change them.
        for (char16_t l = u'A'; l <= u'Z'; ++l)
            chiffres = QStringLiteral("REPLACE(%1, '%2', '%3')").arg(chiffres, QChar(l)).arg(l - u'A' + 10);
        // The IBAN check moves the first four characters to the end, with F and R as 15 and 27,
        // hence the constant '1527' before the two key digits; the whole must leave 1 when divided
        // by 97. Of the 27 characters 23 are replaced, giving at most 46 digits, and 52 with the
        // last six: too long for an integer type, but within DECIMAL(60, 0).
        EXPECT_EQ(Valeur(QStringLiteral(
                             "SELECT COUNT(*) FROM `%1`.SALARIE WHERE SAL_IBAN <> '' AND (SAL_IBAN NOT LIKE 'FR__%' OR "
                             "CHAR_LENGTH(SAL_IBAN) <> 27 OR MOD(CAST(CONCAT(%2, '1527', "
                             "SUBSTRING(SAL_IBAN, 3, 2)) AS DECIMAL(60, 0)), 97) <> 1)")
                             .arg(b, chiffres)),
                  "0");

        // Base x rate = amount, to the cent, on every line that has a rate:
        // the pay elements, the contributions (rates in percent).
        EXPECT_EQ(
            Valeur(QStringLiteral("SELECT COUNT(*) FROM `%1`.LIGNE_BULLETIN WHERE (RUB_ID IN (100, 300, 500, 550) "
                                  "AND LB_R_MT_3 <> ROUND(LB_R_MT_1 * LB_R_MT_2, 2)) OR ((RUB_ID BETWEEN 2100 "
                                  "AND 4999 OR RUB_ID IN (5080, 5200, 5220)) AND (LB_R_MT_3 <> ROUND(LB_R_MT_1 "
                                  "* LB_R_MT_2 / 100, 2) OR LB_R_MT_6 <> ROUND(LB_R_MT_4 * LB_R_MT_5 / 100, 2)))")
                       .arg(b)),
            "0");
        // Columns 1 to 3 and 4 to 6 are each a base, a rate and an amount. Lines with zero rates
        // and zero amounts would satisfy the product rule above, so at least one contribution line
        // must have both rates filled.
        EXPECT_NE(Valeur(QStringLiteral("SELECT COUNT(*) FROM `%1`.LIGNE_BULLETIN WHERE RUB_ID BETWEEN 2100 AND 4999 "
                                        "AND LB_R_MT_2 <> 0 AND LB_R_MT_5 <> 0")
                             .arg(b)),
                  "0");
        EXPECT_NE(Valeur(QStringLiteral("SELECT COUNT(*) FROM `%1`.LIGNE_BULLETIN").arg(b)), "0");

        // The company establishment is the directory record's, the others
        // have none (the client-file view writes that record into it only).
        EXPECT_EQ(
            Lignes(
                QStringLiteral("SELECT DISTINCT ADR_ID FROM `%1`.ETABLISSEMENT WHERE ETAB_B_ENTREPRISE <> 0").arg(b)),
            QStringList{QString::number(AdrId)});
        EXPECT_EQ(Valeur(QStringLiteral("SELECT COUNT(*) FROM `%1`.ETABLISSEMENT WHERE ETAB_B_ENTREPRISE = 0 AND "
                                        "ADR_ID <> 0")
                             .arg(b)),
                  "0");
        // The DISTINCT query above gives one id even if several establishments carried the company
        // flag, so their number is checked too.
        EXPECT_EQ(Valeur(QStringLiteral("SELECT SUM(ETAB_B_ENTREPRISE <> 0) FROM `%1`.ETABLISSEMENT").arg(b)), "1");
    }

    // The first file shows every case.
    const QString d1 = p + "paie_dos001";
    // With exactly one company establishment found in the loop, a count of two leaves one other
    // establishment in each base.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT COUNT(*) FROM `%1`.ETABLISSEMENT").arg(d1)), "2");
    // DOS002's own and the charges tables' establishment in Moselle.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT COUNT(*) FROM `%1`.ETABLISSEMENT").arg(p + "paie_dos002")), "2");
    // Every DSN state is somewhere in the portfolio, spread over the files
    // and months as a firm meets them: a handful per file and month, the
    // states before the deposit only in the open month, no state of the
    // open month in an older one.
    const QString d2 = p + "paie_dos002";
    // A derived table with its alias T already in the text, so the queries below just add their
    // WHERE or GROUP BY. F tells the two files apart. UNION ALL keeps rows alike in month and
    // state, which a plain UNION would merge and so make the count per month too low.
    const QString toutes = QStringLiteral("(SELECT '1' AS F, DSD_PERIODE, DSD_I_ETAT FROM `%1`.DONNEES_ZOVIVIVAZUD_DSN "
                                          "UNION ALL SELECT '2', DSD_PERIODE, DSD_I_ETAT FROM "
                                          "`%2`.DONNEES_ZOVIVIVAZUD_DSN) T")
                               .arg(d1, d2);
    // The thirteen states from 0 to 120 in steps of ten. The order is numeric, as 100 comes after
    // 90 and not after 10.
    EXPECT_EQ(Valeur("SELECT GROUP_CONCAT(DISTINCT DSD_I_ETAT ORDER BY DSD_I_ETAT) FROM " + toutes),
              "0,10,20,30,40,50,60,70,80,90,100,110,120");
    // The largest group over file and month together: six declarations in one month of one file
    // pass, seven fail.
    EXPECT_LE(Valeur("SELECT MAX(N) FROM (SELECT COUNT(*) AS N FROM " + toutes + " GROUP BY F, DSD_PERIODE) M").toInt(),
              6);
    // Leaving out 10, 30 and 120, both files must still have declarations in other states, so the
    // rarer states cannot all sit in one file.
    EXPECT_EQ(Valeur("SELECT COUNT(DISTINCT F) FROM " + toutes + " WHERE DSD_I_ETAT NOT IN (10, 30, 120)"), "2");
    // 80 is the border between the open month and the older ones. With the full list of states
    // above, this query and the next put the eight states from 0 to 70 in 202403 alone and the
    // five from 80 to 120 in the earlier months alone.
    EXPECT_EQ(Valeur("SELECT COUNT(*) FROM " + toutes + " WHERE DSD_PERIODE <> '202403' AND DSD_I_ETAT < 80"), "0");
    EXPECT_EQ(Valeur("SELECT COUNT(*) FROM " + toutes + " WHERE DSD_PERIODE = '202403' AND DSD_I_ETAT >= 80"), "0");
    // The payroll mass as the period closing writes it.
    for (const QString& b : {d1, d2})
        EXPECT_EQ(
            Valeur(QStringLiteral("SELECT PD_VALEUR FROM `%1`.PARAM_DOSSIER WHERE PD_CLE = 'MASSE_SALARIALE'").arg(b)),
            "0,00");
    // Both sides of the threshold used for the counters appear in the open month: 0 and 3 are
    // below 4 and not counted as calculated, 4 and 5 are.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT GROUP_CONCAT(DISTINCT DSB_I_BUL_ETAT ORDER BY DSB_I_BUL_ETAT) FROM "
                                    "`%1`.DONNEES_ZOVIVIVAZUD_BULLETIN WHERE DSB_PERIODE = '202403'")
                         .arg(d1)),
              "0,3,4,5");
    // A chain of three contracts, newest to oldest.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT COUNT(*) FROM `%1`.CONTRAT C3 JOIN `%1`.CONTRAT C2 ON C2.CTT_ID = "
                                    "C3.CTT_I_ACT_PREC JOIN `%1`.CONTRAT C1 ON C1.CTT_ID = C2.CTT_I_ACT_PREC "
                                    "WHERE C1.SAL_ID = C3.SAL_ID")
                         .arg(d1)),
              "1");
    // Hired in the open month: a new employee on the 15th, February's
    // leaver again on the 1st, in the establishment he left.
    EXPECT_EQ(Lignes(QStringLiteral("SELECT C.CTT_DATE_ENTREE, COALESCE(GROUP_CONCAT(LEFT(A.CTT_DATE_SORTIE, 6)), "
                                    "'-'), COUNT(A.CTT_ID) FROM `%1`.CONTRAT C LEFT JOIN `%1`.CONTRAT A ON A.SAL_ID = "
                                    "C.SAL_ID AND A.ETAB_ID = C.ETAB_ID AND A.CTT_ID <> C.CTT_ID WHERE "
                                    "C.CTT_DATE_ENTREE LIKE '202403%' GROUP BY C.CTT_ID ORDER BY C.CTT_DATE_ENTREE")
                         .arg(d1)),
              (QStringList{"20240301|202402|1", "20240315|-|0"}));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT COUNT(*) FROM `%1`.CONTRAT WHERE CTT_B_RAPPELE = 1").arg(d1)), "1");
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT COUNT(*) FROM `%1`.CONTRAT WHERE CTT_DISPOSITIF_PUBLIC IN ('64', '65')").arg(d1)),
        "1");
    EXPECT_NE(Valeur(QStringLiteral("SELECT COUNT(*) FROM `%1`.CONTRAT WHERE CTT_DATE_SORTIE <> ''").arg(d1)), "0");
    EXPECT_NE(Valeur(QStringLiteral("SELECT COUNT(*) FROM `%1`.BULLETINS_ANNULES_OU_OUBLIES").arg(d1)), "0");
    // The town has an apostrophe and an accented letter, the name below has double quotes and an
    // apostrophe. They come back unchanged only if the text was escaped when written and keeps its
    // encoding both ways.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT ETAB_VILLE FROM `%1`.ETABLISSEMENT WHERE ETAB_ID = 2").arg(d1)),
              QStringLiteral("L'Haÿ-les-Roses"));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT ETAB_RAISON_SOCIAL FROM `%1`.ETABLISSEMENT WHERE ETAB_ID = 1").arg(d1)),
              QStringLiteral("Boulangerie \"Au pain d'antan\""));
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT PD_VALEUR FROM `%1`.PARAM_DOSSIER WHERE PD_CLE = 'BLOQUE_ACCES_RESTAU'").arg(d1)),
        "0");

    // The common base: the ceiling each month, the rubrics of the lines, the DSN labels.
    const QString com = p + "c_paieqel";
    // The value is compared as the server's text, so the scale of the column counts: "3864"
    // without its four decimals would fail.
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT VAR_R_BASE_SAL FROM `%1`.VARIABLE WHERE VAR_I_CODE = 1 AND VAR_I_ANNEE = 2024 "
                              "AND VAR_I_MOIS = 3")
                   .arg(com)),
        "3864.0000");
    // The payroll base and the common base are joined by their qualified names, which works
    // because both are on the same server. A payslip line whose rubric is not in the common base
    // is counted.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT COUNT(*) FROM `%1`.LIGNE_BULLETIN WHERE RUB_ID NOT IN (SELECT RUB_ID FROM "
                                    "`%2`.RUBRIQUE)")
                         .arg(d1, com)),
              "0");
    // The label is found through the data type and the phase together, since a data type can have
    // values in more than one phase. The table names are in lower case here and in upper case in
    // other queries, so the test needs a server that does not tell the two apart.
    EXPECT_EQ(
        Valeur(QStringLiteral("select ld.LD_LIB from `%1`.liste_dsn as ld join `%1`.dsn_controle on DC_DATATYPE = "
                              "LD_DATATYPE and DC_I_PHASE = LD_I_PHASE where DC_SEGMENT = 'S20.G00.05.002' and "
                              "DC_I_PHASE = 3 and LD_VALEUR = '03'")
                   .arg(com)),
        QStringLiteral("déclaration annule et remplace intégral"));
    EXPECT_NE(Valeur(QStringLiteral("SELECT COUNT(*) FROM `%1`.PLAN_CLASSEMENT WHERE KEMOGED_ID <> 0").arg(sup)), "0");
}

// The options are refused before the first base is created: the month 13 must raise the exception,
// and no schema with this run's prefix may exist afterwards.
TEST_F(MariaDbDemo, OptionsIncorrectesRefuseesSansRienEcrire)
{
    TOptionsDemo o;
    o.PeriodeOuverte = QStringLiteral("202413");
    // Eight hexadecimal digits of a new UUID between "x" and "_" make a prefix of this run's own,
    // so bases left by other tests cannot be counted at the end.
    o.Prefixe = QStringLiteral("x") + QUuid::createUuid().toString(QUuid::Id128).left(8) + u'_';
    TGenerateurDemo g(o);
    // The payroll part is added as in a real run; with no part at all, finding no base afterwards
    // would prove little.
    g.Ajouter(std::make_unique<TPartiePaieDemo>());
    try {
        g.Executer(Banc.Cnx);
        // FAIL leaves the test at once, so the count of schemas below is reached only when
        // Executer has thrown.
        FAIL() << "aucune exception";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("La période ouverte \"202413\" n'est pas une période AAAAMM.")))
            << e.Message().toStdString();
    }
    // Only the first % is a marker for arg; the last one stays as the wildcard of LIKE. The
    // underscore ending the prefix is also a wildcard for one character, and still matches itself.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE '%1%'")
                         .arg(o.Prefixe)),
              "0");
}

// A demo made with older structure files is brought to the present ones:
// the table a newer version adds is back with its columns, the version is
// recorded, and no row is written or lost.
TEST_F(MariaDbDemo, UneDemoExistanteSuitLesFichiersDeStructure)
{
    // Three kinds of damage are made before the update: a table missing in DOS001, another missing
    // in DOS002, and a single column missing in DOS002.
    const QString p = Generer(3);
    const QString paie = p + "paie_dos001";
    const QString commune = p + "c_paieqel";
    Banc.Cnx.Executer(QStringLiteral("DROP TABLE `%1`.PIED_BULLETIN").arg(paie));
    // (The server refuses to drop a column of a composite key: the link
    // table goes whole, a column of the other one.)
    Banc.Cnx.Executer(QStringLiteral("DROP TABLE `%1`.BANQUE_ETABLISSEMENT").arg(p + "paie_dos002"));
    Banc.Cnx.Executer(
        QStringLiteral("ALTER TABLE `%1`.PIED_BULLETIN DROP COLUMN PB_MEMO_COMMENTAIRE").arg(p + "paie_dos002"));
    // Without this row, the version read at the end can only be one that the update recorded.
    Banc.Cnx.Executer(QStringLiteral("DELETE FROM `%1`.VERSION_BASE WHERE VB_I_TYPE = 2").arg(commune));
    const QString lignes = QStringLiteral("SELECT (SELECT COUNT(*) FROM `%1`.CONTRAT), (SELECT COUNT(*) FROM "
                                          "`%1`.DONNEES_ZOVIVIVAZUD_DSN)")
                               .arg(paie);
    // Read after the drops and before the update. The two counts come from tables the test leaves
    // alone, so a change in them would be the update's doing.
    const QStringList avant = Lignes(lignes);

    TOptionsDemo o;
    o.Prefixe = p;
    o.DossierStructures = qeltest::RepertoireSource() + QStringLiteral("/console/base");
    // The returned list is compared in order and holds both payroll bases, each of which had
    // something missing.
    EXPECT_EQ(TPartiePaieDemo::MettreAJourBases(Banc.Cnx, o), (QStringList{paie, p + "paie_dos002"}));

    // The names are sorted by the alphabet, so this checks which columns exist and not their order
    // in the table.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY COLUMN_NAME) FROM "
                                    "information_schema.COLUMNS WHERE TABLE_SCHEMA = '%1' AND TABLE_NAME = "
                                    "'pied_bulletin'")
                         .arg(paie)),
              "CTT_ID,PB_DATE_PERIODE,PB_ID,PB_MEMO_COMMENTAIRE");
    EXPECT_EQ(Valeur(QStringLiteral("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY COLUMN_NAME) FROM "
                                    "information_schema.COLUMNS WHERE TABLE_SCHEMA = '%1' AND TABLE_NAME = "
                                    "'banque_etablissement'")
                         .arg(p + "paie_dos002")),
              "BQ_CLT_ID,ETAB_ID");
    // Here the table itself was still there: the update must compare columns too, and not just
    // look for missing tables.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '%1' AND "
                                    "TABLE_NAME = 'pied_bulletin' AND COLUMN_NAME = 'PB_MEMO_COMMENTAIRE'")
                         .arg(p + "paie_dos002")),
              "1");
    // The column list above would be the same without a key. SEQ_IN_INDEX gives the columns in key
    // order, so both the primary key and its order are checked.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX) FROM "
                                    "information_schema.STATISTICS WHERE TABLE_SCHEMA = '%1' AND TABLE_NAME = "
                                    "'banque_etablissement' AND INDEX_NAME = 'PRIMARY'")
                         .arg(p + "paie_dos002")),
              "BQ_CLT_ID,ETAB_ID");
    QFile structure(o.DossierStructures + QStringLiteral("/DB_PAIE.STRUCT"));
    ASSERT_TRUE(structure.open(QIODevice::ReadOnly));
    // The expected version is read from the structure file and not written in the test, so a new
    // version of the file needs no change here. It is what follows the first colon of the first
    // line: "X:12" would give "12".
    const QString version = QString::fromUtf8(structure.readLine()).trimmed().section(u':', 1);
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT MAX(VB_I_VERSION) FROM `%1`.VERSION_BASE WHERE VB_I_TYPE = 2").arg(commune)),
        version);
    EXPECT_EQ(Lignes(lignes), avant);
}

// A demo made when every establishment had the file's address id, and whose
// view was refreshed since (each then holding the directory's record), gets
// its other establishments back as the generator makes them, once; the
// company one keeps the directory's record.
TEST_F(MariaDbDemo, LesEtablissementsDUneAncienneDemoRetrouventLeurIdentite)
{
    const QString p = Generer(5);
    const QString paie = p + "paie_dos001";
    const QString etablissements =
        QStringLiteral("SELECT ETAB_ID, ETAB_B_ENTREPRISE, ADR_ID, ETAB_LIBELLE, ETAB_NOM, ETAB_SIREN, ETAB_NIC, "
                       "ETAB_SIRET, ETAB_NUM_LIB_VOIE, ETAB_CODE_POSTAL, ETAB_VILLE, ETAB_TEL1, ETAB_EMAIL, "
                       "ETAB_TITRE FROM `%1`.ETABLISSEMENT ORDER BY ETAB_ID")
            .arg(paie);
    const QStringList neufs = Lignes(etablissements);
    // The choice of the company row below between index 0 and index 1 holds only with exactly two
    // rows.
    ASSERT_EQ(neufs.size(), 2);
    const QString adresseDossier =
        Valeur(QStringLiteral("SELECT ADR_ID FROM `%1`.ETABLISSEMENT WHERE ETAB_B_ENTREPRISE <> 0").arg(paie));
    // The other establishment has the address id 0, so the damage below would not show in that
    // column if the file's own id were 0 as well.
    ASSERT_NE(adresseDossier, "0");

    // The older demo, its view refreshed.
    Banc.Cnx.Executer(QStringLiteral("UPDATE `%1`.ETABLISSEMENT SET ADR_ID = %2, ETAB_LIBELLE = 'L''Annuaire', "
                                     "ETAB_SIREN = '123456789', ETAB_NIC = '00011', ETAB_NUM_LIB_VOIE = '1 rue', "
                                     "ETAB_CODE_POSTAL = '75001', ETAB_VILLE = 'Paris', ETAB_TEL1 = '01', "
                                     "ETAB_EMAIL = 'a@b.fr', ETAB_TITRE = 'SA'")
                          .arg(paie, adresseDossier));
    // The UPDATE has no WHERE, so both rows now hold the same directory record. ETAB_NOM and
    // ETAB_SIRET are not among the columns it sets and keep their generated values.
    const QStringList vus = Lignes(etablissements);
    // Field 1 of a row is ETAB_B_ENTREPRISE. A first row starting "1|1|" gives index 0; one
    // starting "1|0|" gives index 1.
    const int siege = vus[0].section(u'|', 1, 1) != QLatin1String("0") ? 0 : 1;

    TOptionsDemo o;
    // The seed must be the 5 given to Generer above, because the mended establishment is compared
    // with the values of that run. Three files, two of them with a payroll base, and three periods
    // are also what the generated demo has.
    o.Graine = 5;
    o.NbDossiers = 3;
    o.NbDossiersPaie = 2;
    o.NbSalaries = 8;
    o.NbPeriodes = 3;
    o.Prefixe = p;
    o.DossierStructures = qeltest::RepertoireSource() + QStringLiteral("/console/base");
    const QStringList bases = TPartiePaieDemo::MettreAJourBases(Banc.Cnx, o);
    // The structure update runs first and gives the list of bases to go through. One is mended:
    // DOS002 was not touched, and of DOS001's two rows the company one is left as it is.
    EXPECT_EQ(MiseAJourDemo::SeparerEtablissements(Banc.Cnx, o, bases), 1);
    QStringList attendus = neufs;
    // The company row is expected as the damage left it, not as it was generated, since it rightly
    // holds the directory's record.
    attendus[siege] = vus[siege];
    EXPECT_EQ(Lignes(etablissements), attendus);
    // Once only: a second update finds nothing to mend.
    EXPECT_EQ(MiseAJourDemo::SeparerEtablissements(Banc.Cnx, o, bases), 0);
    EXPECT_EQ(Lignes(etablissements), attendus);
}

// DOS002 of a demo made before the charges tables' cases: the update adds
// them as a fresh demo has them (the Moselle establishment with its
// memberships, the employees, contracts, tracking rows, payslip lines,
// headcounts and progress counters), and a second update changes nothing.
TEST_F(MariaDbDemo, UneAncienneDemoRecoitLesCasDesTableauxDeCharges)
{
    const QString p = Generer(4);
    const QString b = p + "paie_dos002", sup = p + "c_zovivivazud_paie";
    // What the cases write, without the ids the base numbers.
    const QStringList requetes = {
        QStringLiteral(
            "SELECT ETAB_ID, ETAB_NIC, ETAB_CODE_POSTAL, ETAB_CODE_INSEE FROM `%1`.ETABLISSEMENT ORDER BY 1"),
        QStringLiteral(
            "SELECT S.SAL_ID, S.SAL_MATRICULE, S.SAL_NIR, S.SAL_IBAN, S.SAL_BIC, C.CTT_ID, C.ETAB_ID, "
            "C.PP_CODE, C.CTT_CPLT_REGIME_OBLIG, C.CTT_DISPOSITIF_PUBLIC, C.CTT_NATURE_CONTRAT, C.CTT_I_ETAT "
            "FROM `%1`.CONTRAT C JOIN `%1`.SALARIE S ON S.SAL_ID = C.SAL_ID ORDER BY C.CTT_ID"),
        QStringLiteral("SELECT B.CTT_ID, B.BUL_PERIODE, L.RUB_ID, L.LB_R_MT_1, L.LB_R_MT_2, L.LB_R_MT_3, L.LB_R_MT_5, "
                       "L.LB_R_MT_6, L.AFF_ID <> 0 FROM `%1`.LIGNE_BULLETIN L JOIN `%1`.BULLETIN B ON B.BUL_ID = "
                       "L.BUL_ID ORDER BY 1, 2, 3"),
        QStringLiteral("SELECT DSB_PERIODE, CTT_ID, BUL_ID <> 0, DSB_I_BUL_ETAT, DSB_DATE_BUL_VALIDATION, "
                       "DSB_DATE_BUL_VIREMENT FROM `%1`.DONNEES_ZOVIVIVAZUD_BULLETIN ORDER BY 1, 2"),
        QStringLiteral("SELECT A.CTT_ID, O.ORG_ID, O.ORG_CODE, H.ADH_ID, (SELECT COUNT(*) FROM "
                       "`%1`.CONTRAT_ADHESION_LIGNE L JOIN `%1`.ADHESION_LIGNE AL ON AL.AL_ID = L.AL_ID WHERE "
                       "L.CTT_ID = A.CTT_ID AND AL.ADH_ID = H.ADH_ID) FROM `%1`.AFFILIATION A JOIN `%1`.ADHESION H ON "
                       "H.ADH_ID = A.ADH_ID JOIN `%1`.ORGANISME O ON O.ORG_ID = H.ORG_ID ORDER BY 1, 2"),
        QStringLiteral("SELECT ADH_ID, ETAB_ID FROM `%1`.ADHESION_ETAB ORDER BY 1, 2"),
        QStringLiteral("SELECT BQ_CLT_ID, ETAB_ID FROM `%1`.BANQUE_ETABLISSEMENT ORDER BY 1, 2"),
        QStringLiteral("SELECT BQ_CLT_ID, SAL_ID FROM `%1`.BANQUE ORDER BY 1, 2"),
        QStringLiteral(
            "SELECT ETAB_ID, EFFMEN_DATE_PERIODE, EFFMEN_VAL_SAISIE FROM `%1`.EFFECTIF_MENSUEL ORDER BY 1, 2"),
        QStringLiteral("SELECT ETAB_ID, EFFANN_DATE_ANNEE, EFFANN_R_VAL_GLOBAL_CALCUL FROM `%1`.EFFECTIF_ANNUEL ORDER "
                       "BY 1, 2"),
        QStringLiteral(
            "SELECT CTT_ID, VR_PERIODE, VR_VALEUR FROM `%1`.VALEUR_REFERENCE WHERE REF_ID = 141 ORDER BY 1, 2"),
        QStringLiteral("SELECT ETAB_ID, ET_CODE, PE_I_MOIS_CLOTURE FROM `%1`.PARAM_EVENEMENT ORDER BY 1, 2"),
    };
    const QString avancement = QStringLiteral("SELECT AD_PERIODE, AD_I_NB_SAL, AD_NB_BUL_TOTAL, AD_NB_BUL_CALCULER, "
                                              "AD_NB_BUL_VALIDER, AD_NB_BUL_VIRER, AD_NB_BUL_A_VIRER FROM "
                                              "`%1`.AVANCEMENT_DOSSIER WHERE ADR_ID = 1001 ORDER BY 1")
                                   .arg(sup);
    // Takes the whole state as a list of thirteen results, the twelve queries on the payroll base
    // in their order and the progress counters last. Index 0 is the establishments and index 1 the
    // contracts with their employees, which the checks below rely on. The progress query is kept
    // apart because its %1 is the firm's base.
    const auto etat = [&] {
        QList<QStringList> r;
        for (const QString& q : requetes)
            r << Lignes(q.arg(b));
        r << Lignes(avancement);
        return r;
    };
    const QList<QStringList> neuf = etat();
    // The contracts of the employees whose number starts with "TC0", joined by commas so that the
    // text can go straight into the IN lists below.
    const QString cas =
        Lignes(QStringLiteral("SELECT GROUP_CONCAT(C.CTT_ID) FROM `%1`.CONTRAT C JOIN `%1`.SALARIE S ON "
                              "S.SAL_ID = C.SAL_ID WHERE S.SAL_MATRICULE LIKE 'TC0%'")
                   .arg(b))
            .value(0);
    // This has to stop the test: an empty text would make "IN ()", which the server refuses, and a
    // shorter list would leave part of the cases in place.
    ASSERT_EQ(cas.split(u',').size(), 7);
    const QString moselle =
        Valeur(QStringLiteral("SELECT ETAB_ID FROM `%1`.ETABLISSEMENT WHERE ETAB_CODE_INSEE = '57463'").arg(b));
    ASSERT_EQ(moselle, "2");
    // A membership of the Moselle establishment that establishment 1 does not share, so that
    // removing it takes nothing from the other. It must be read now, because the ADHESION_ETAB
    // rows that identify it are deleted further down.
    const QString urssaf =
        Valeur(QStringLiteral("SELECT ADH_ID FROM `%1`.ADHESION_ETAB WHERE ETAB_ID = %2 AND ADH_ID NOT IN (SELECT "
                              "ADH_ID FROM `%1`.ADHESION_ETAB WHERE ETAB_ID = 1)")
                   .arg(b, moselle));

    // The older demo: none of it, counted nowhere.
    Banc.Cnx.Executer(QStringLiteral("UPDATE `%1`.AVANCEMENT_DOSSIER A JOIN (SELECT DSB_PERIODE, COUNT(*) AS NB, "
                                     "SUM(DSB_I_BUL_ETAT >= 4) AS CALC, SUM(DSB_DATE_BUL_VALIDATION <> '') AS VALID, "
                                     "SUM(DSB_DATE_BUL_VIREMENT <> '') AS VIR FROM `%2`.DONNEES_ZOVIVIVAZUD_BULLETIN "
                                     "WHERE CTT_ID IN (%3) GROUP BY DSB_PERIODE) S ON S.DSB_PERIODE = A.AD_PERIODE SET "
                                     "A.AD_I_NB_SAL = A.AD_I_NB_SAL - S.NB, A.AD_NB_BUL_TOTAL = A.AD_NB_BUL_TOTAL - "
                                     "S.NB, A.AD_NB_BUL_A_VIRER = A.AD_NB_BUL_A_VIRER - S.NB, A.AD_NB_BUL_CALCULER = "
                                     "A.AD_NB_BUL_CALCULER - S.CALC, A.AD_NB_BUL_VALIDER = A.AD_NB_BUL_VALIDER - "
                                     "S.VALID, A.AD_NB_BUL_VIRER = A.AD_NB_BUL_VIRER - S.VIR WHERE A.ADR_ID = 1001")
                          .arg(sup, b, cas));
    // Three of the seven cases are taken off each monthly headcount of establishment 1.
    Banc.Cnx.Executer(
        QStringLiteral("UPDATE `%1`.EFFECTIF_MENSUEL SET EFFMEN_VAL_SAISIE = EFFMEN_VAL_SAISIE - 3 WHERE ETAB_ID = 1")
            .arg(b));
    // The yearly row with establishment id 0 loses all seven, establishment 1 its three. The
    // remaining four are in the rows of the Moselle establishment, which are deleted whole below.
    Banc.Cnx.Executer(QStringLiteral("UPDATE `%1`.EFFECTIF_ANNUEL SET EFFANN_R_VAL_GLOBAL_CALCUL = "
                                     "EFFANN_R_VAL_GLOBAL_CALCUL - IF(ETAB_ID = 0, 7, 3) WHERE ETAB_ID IN (0, 1)")
                          .arg(b));
    // The order matters. Payslip lines are found through BULLETIN, bank links and employees
    // through CONTRAT, so each goes before the table it is found by, and CONTRAT is last. The
    // progress counters were lowered before this loop because their sums are taken from the
    // tracking rows it deletes.
    for (const QString& t :
         {QStringLiteral("LIGNE_BULLETIN WHERE BUL_ID IN (SELECT BUL_ID FROM `%1`.BULLETIN WHERE CTT_ID IN (%2))"),
          QStringLiteral("BULLETIN WHERE CTT_ID IN (%2)"),
          QStringLiteral("DONNEES_ZOVIVIVAZUD_BULLETIN WHERE CTT_ID IN (%2)"),
          QStringLiteral("AFFILIATION WHERE CTT_ID IN (%2)"),
          QStringLiteral("CONTRAT_ADHESION_LIGNE WHERE CTT_ID IN (%2)"),
          QStringLiteral("VALEUR_REFERENCE WHERE CTT_ID IN (%2)"),
          QStringLiteral("BANQUE WHERE SAL_ID IN (SELECT SAL_ID FROM `%1`.CONTRAT WHERE CTT_ID IN (%2))"),
          QStringLiteral("SALARIE WHERE SAL_ID IN (SELECT SAL_ID FROM `%1`.CONTRAT WHERE CTT_ID IN (%2))"),
          QStringLiteral("CONTRAT WHERE CTT_ID IN (%2)")})
        Banc.Cnx.Executer(QString(QStringLiteral("DELETE FROM `%1`.") + t).arg(b, cas));
    for (const char* t : {"ETABLISSEMENT", "PARAM_EVENEMENT", "BANQUE_ETABLISSEMENT", "EFFECTIF_MENSUEL",
                          "EFFECTIF_ANNUEL", "ADHESION_ETAB"})
        Banc.Cnx.Executer(QStringLiteral("DELETE FROM `%1`.%2 WHERE ETAB_ID = %3").arg(b, QLatin1String(t), moselle));
    Banc.Cnx.Executer(QStringLiteral("DELETE FROM `%1`.ADHESION_LIGNE WHERE ADH_ID = %2").arg(b, urssaf));
    // The body is found through the membership, so ADHESION is deleted after it; the other way
    // round the subquery would give NULL and the body would stay.
    Banc.Cnx.Executer(QStringLiteral("DELETE FROM `%1`.ORGANISME WHERE ORG_ID = (SELECT ORG_ID FROM `%1`.ADHESION "
                                     "WHERE ADH_ID = %2)")
                          .arg(b, urssaf));
    Banc.Cnx.Executer(QStringLiteral("DELETE FROM `%1`.ADHESION WHERE ADH_ID = %2").arg(b, urssaf));
    const QList<QStringList> ancien = etat();
    // Shows that the removal took effect on the establishments, the contracts and the counters. If
    // the state were unchanged, the comparisons after the update would pass without the update
    // doing anything.
    ASSERT_NE(ancien[0], neuf[0]);
    ASSERT_NE(ancien[1], neuf[1]);
    ASSERT_NE(ancien.back(), neuf.back());

    TOptionsDemo o;
    // The seed 4 of the demo is not passed on here, so the employees' numbers, NIRs and IBANs of
    // the cases have to come back the same without it.
    o.Prefixe = p;
    o.DossierStructures = qeltest::RepertoireSource() + QStringLiteral("/console/base");
    TPartiePaieDemo::MettreAJourBases(Banc.Cnx, o);
    const QList<QStringList> misAJour = etat();
    // Compared query by query, so that a failure prints the index of the query that differs: 0 for
    // the establishments, 12 for the progress counters.
    for (qsizetype i = 0; i < neuf.size(); ++i)
        EXPECT_EQ(misAJour[i], neuf[i]) << i;
    // The second run must find the cases in place. Added again, they would show as extra rows, or
    // as headcounts and counters raised twice.
    TPartiePaieDemo::MettreAJourBases(Banc.Cnx, o);
    const QList<QStringList> deuxFois = etat();
    for (qsizetype i = 0; i < neuf.size(); ++i)
        EXPECT_EQ(deuxFois[i], neuf[i]) << i;
}
