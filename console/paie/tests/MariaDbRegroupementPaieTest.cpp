// The payroll groupings evaluator over DOS001's lines of one contract, each
// value against the sums the mariadb client computes on the bases.
#include "console/paie/bulletins/FichierBulletin.h"
#include "console/paie/regroupements/QelCalculRegroupementPaie.h"
#include "console/paie/tests/DemoPaieMariaDb.h"

#include <QElapsedTimer>

#include <clocale>

namespace {

// Runs from the first day of month M1 to the last day of month M2, both included, so Periode(2024,
// 2, 2024, 2) is 1 to 29 February 2024.
TPeriode Periode(int A1, int M1, int A2, int M2)
{
    return TPeriode{EncodeDate(A1, M1, 1), EncodeDate(A2, M2, DaysInAMonth(A2, M2))};
}

// Four decimals with a point, the form the client gives a DECIMAL(20,4), so values are compared as
// strings. QString::number ignores the system locale, which LocaleDuSysteme relies on.
QString Texte(Currency C)
{
    return QString::number(C.ToDouble(), 'f', 4);
}

// SetUp picks one contract and loads its lines and the three other tables into memory. A test then
// evaluates a formula over those tables and compares it with a sum that Somme, Premier or
// PremierMensuel has the client compute on the same lines. The evaluators receive raw pointers to
// the fixture's tables and module, so they must not outlive the test.
class MariaDbRegroupementPaie : public qeltest::DemoPaieMariaDb
{
protected:
    void SetUp() override
    {
        DemoPaieMariaDb::SetUp();
        // Candidates have at least one line of rubric 2020. Those that also have lines of 2010
        // come first, then the one with the most 2020 lines, then the lowest identifier, so the
        // choice is the same on each run.
        const QStringList c =
            SqlDossier(
                "SELECT C.CTT_ID, C.ETAB_ID FROM BULLETIN B JOIN LIGNE_BULLETIN LB ON B.BUL_ID = LB.BUL_ID JOIN "
                "CONTRAT C "
                "ON C.CTT_ID = B.CTT_ID WHERE LB.RUB_ID = 2020 GROUP BY C.CTT_ID, C.ETAB_ID ORDER BY (SELECT COUNT(*) "
                "FROM BULLETIN B2 JOIN LIGNE_BULLETIN L2 ON L2.BUL_ID = B2.BUL_ID WHERE B2.CTT_ID = C.CTT_ID AND "
                "L2.RUB_ID = 2010) > 0 DESC, COUNT(*) DESC, C.CTT_ID LIMIT 1")
                .value(0)
                .split(u'|');
        // With no candidate, value(0) is an empty string and split gives one part. The assertion
        // then ends SetUp before c[1] is read.
        ASSERT_EQ(c.size(), 2);
        Ctt = c[0].toInt();
        Etab = c[1].toInt();
        // The contract's agreement and job code, as the tests want them.
        SqlDossier(QStringLiteral("UPDATE CONTRAT SET PC_CODE = 'CC1486', CTT_CODE_PCS = '354f', CTT_R_NB_HEURES = "
                                  "151.67 WHERE CTT_ID = %1")
                       .arg(Ctt));
        Module = std::make_unique<TQelModuleInfosVariables>(Commune.get());
        TFichierBulletin fichier(Dossier.get(), Commune.get());
        // November 2023 to May 2024. The SQL helpers below repeat these bounds as '20231101' and
        // '20240531'; changing one side alone would make the sums disagree.
        Lignes = fichier.CreerKbmContrat(Ctt, 2023, 11, 2024, 5, false, rlAucun);
        // Read after the UPDATE above, so that the copy in memory carries the agreement CC1486,
        // the job code 354f and the 151.67 hours.
        Contrats = Table(Dossier.get(), "SELECT * FROM CONTRAT");
        Salaries = Table(Dossier.get(), "SELECT * FROM SALARIE");
        Etablissements = Table(Dossier.get(), "SELECT * FROM ETABLISSEMENT");
    }

    std::unique_ptr<TQelCalculRegroupementPaie> Evaluateur(TQELMemTable* LignesBulletin = nullptr)
    {
        // A null LignesBulletin stands for the fixture's own lines. A table passed in stays the
        // caller's and must live as long as the evaluator.
        return std::make_unique<TQelCalculRegroupementPaie>(LignesBulletin ? LignesBulletin : Lignes.get(),
                                                            Contrats.get(), Etablissements.get(), Salaries.get(),
                                                            nullptr, Module.get(), Commune.get());
    }

    // The sum of a line amount of the contract's lines under a condition.
    QString Somme(int Colonne, const QString& Condition)
    {
        // COALESCE turns a sum over no line into 0.0000 instead of NULL. The brackets round %3
        // keep an OR in the condition inside the contract and date limits. The condition is
        // substituted last, so the percent sign of a LIKE in it is not searched for markers.
        return SqlDossier(QStringLiteral("SELECT CAST(COALESCE(SUM(LB.LB_R_MT_%1), 0) AS DECIMAL(20,4)) FROM BULLETIN "
                                         "B JOIN LIGNE_BULLETIN LB ON B.BUL_ID = LB.BUL_ID WHERE B.CTT_ID = %2 AND "
                                         "BUL_DATE_DEB >= '20231101' AND BUL_DATE_FIN <= '20240531' AND (%3)")
                              .arg(Colonne)
                              .arg(Ctt)
                              .arg(Condition))
            .value(0);
    }

    // The rubrics of families, read by the client in the common base.
    QString Familles(const QString& Condition)
    {
        // Gives a condition for the helpers, not a result. The query runs on the dossier's
        // connection, hence the base name in front of FAMILLE_RUBRIQUE.
        return QStringLiteral("LB.RUB_ID IN (SELECT RUB_ID FROM %1.FAMILLE_RUBRIQUE WHERE %2)")
            .arg(BaseCommune, Condition);
    }

    // The first amount, in the table's order, of the lines under a condition
    // (only non-zero ones when asked).
    QString Premier(const QString& Condition)
    {
        // The ORDER BY decides which amount is first: payslip dates, then the regularisation
        // period, then the rubric. It has to match the order of the line table the evaluator walks
        // through.
        const QStringList r = SqlDossier(
            QStringLiteral(
                "SELECT CAST(LB.LB_R_MT_3 AS DECIMAL(20,4)) FROM BULLETIN B JOIN LIGNE_BULLETIN LB ON "
                "B.BUL_ID = LB.BUL_ID WHERE B.CTT_ID = %1 AND BUL_DATE_DEB >= '20231101' AND BUL_DATE_FIN <= "
                "'20240531' AND (%2) ORDER BY BUL_DATE_DEB, BUL_DATE_FIN, BUL_PERIODE_REGUL, LB.RUB_ID LIMIT 1")
                .arg(Ctt)
                .arg(Condition));
        // No matching line counts as 0, as the evaluator is expected to answer, whereas Somme gets
        // its zero from COALESCE.
        return r.isEmpty() ? QStringLiteral("0.0000") : r[0];
    }

    // The rows of the first matching rubric met, up to the first matching
    // row of another rubric.
    QString PremierMensuel(const QString& Condition)
    {
        // l numbers the matching lines, f is the rubric of the first, s the number of the first
        // line of another rubric, or 1000000 if there is none. With rubrics 2000, 2000, 2020, 2000
        // and amounts 10, 20, 5, 7, the stop is at 3 and the result is 30: the last 2000 comes too
        // late to count.
        return SqlDossier(
                   QStringLiteral(
                       "WITH l AS (SELECT ROW_NUMBER() OVER (ORDER BY BUL_DATE_DEB, BUL_DATE_FIN, BUL_PERIODE_REGUL, "
                       "LB.RUB_ID) n, LB.RUB_ID r, LB.LB_R_MT_3 m FROM BULLETIN B JOIN LIGNE_BULLETIN LB ON B.BUL_ID = "
                       "LB.BUL_ID WHERE B.CTT_ID = %1 AND BUL_DATE_DEB >= '20231101' AND BUL_DATE_FIN <= '20240531' "
                       "AND "
                       "(%2)), f AS (SELECT r FROM l ORDER BY n LIMIT 1), s AS (SELECT COALESCE(MIN(n), 1000000) "
                       "arret FROM l WHERE r <> (SELECT r FROM f)) SELECT CAST(COALESCE(SUM(m), 0) AS DECIMAL(20,4)) "
                       "FROM l WHERE r = (SELECT r FROM f) AND n < (SELECT arret FROM s)")
                       .arg(Ctt)
                       .arg(Condition))
            .value(0);
    }

    // The value of a general or agreement variable's rank in a month.
    double Variable(const QString& Table, const QString& Colonne, const QString& Condition, int Annee, int Mois)
    {
        // The two tables hold the same kind of versions under different column prefixes, so the
        // year and month columns follow from the table name.
        const QString an = Table == u"VARIABLE" ? QStringLiteral("VAR_I_ANNEE") : QStringLiteral("VC_I_ANNEE");
        const QString mo = Table == u"VARIABLE" ? QStringLiteral("VAR_I_MOIS") : QStringLiteral("VC_I_MOIS");
        // Year and month are folded into one number, 202403 for March 2024, so the latest version
        // at or before the month is the first row in descending order. A NULL column and a missing
        // version both give 0, so the caller can add months up without a test.
        return SqlCommune(QStringLiteral("SELECT COALESCE(%1, 0) FROM %2 WHERE %3 AND %4 * 100 + %5 <= %6 ORDER BY "
                                         "%4 DESC, %5 DESC LIMIT 1")
                              .arg(Colonne, Table, Condition, an, mo)
                              .arg(Annee * 100 + Mois))
            .value(0, QStringLiteral("0"))
            .toDouble();
    }

    // Contract chosen by SetUp and its establishment; both stay 0 if no candidate was found.
    int Ctt = 0;
    int Etab = 0;
    std::unique_ptr<TQelModuleInfosVariables> Module;
    // Owned here and lent to the evaluators. Tests filter, move and edit Lignes directly, and an
    // evaluator already built sees the result.
    std::unique_ptr<TQELMemTable> Lignes, Contrats, Salaries, Etablissements;
};

// Covers the kinds of token, each with a value worked out by the client. Without a month in its
// brackets, an F token is expected to sum the loaded lines from November 2023 on, even when the
// period given starts in January 2024: Somme(3, prime) carries no other date limit.
TEST_F(MariaDbRegroupementPaie, ValeursDesJetons)
{
    const QString prime = QStringLiteral("LB.RUB_ID = 2000");
    const QString primes = QStringLiteral("LB.RUB_ID BETWEEN 2000 AND 2099");
    // Narrows a condition to payslips lying wholly between two dates; a payslip that starts before
    // the first or ends after the second is left out.
    const QString mois = QStringLiteral(" AND BUL_DATE_DEB >= '%1' AND BUL_DATE_FIN <= '%2'");
    const QString primesFamille = Familles("FAM_CODE = 'BRUT' AND FR_VALEUR LIKE 'PRIME%'");
    const QString brut = Familles("FAM_CODE = 'BRUT'");
    // Read back from the database instead of repeating the literal of SetUp. HEURES is expected to
    // be twice this, 303.34 for 151.67 hours.
    const double heures = SqlDossier(QStringLiteral("SELECT CTT_R_NB_HEURES FROM CONTRAT WHERE CTT_ID = %1").arg(Ctt))
                              .value(0)
                              .toDouble();
    const struct
    {
        const char* Nom;
        // Either a formula or the name of a grouping stored in the base, such as PRIMES, TOTAL_NET
        // or VIDE; Calculer takes both.
        QString Formule;
        // Decides what a month in brackets means. With November 2023 to May 2024, 12 runs from
        // December 2023 to December 2024, the first and last year of the period each giving a
        // bound. A six-digit month such as 202402 stands by itself, so the case with January 2023
        // as its period still finds February 2024.
        TPeriode Periode;
        // Mostly computed by the client when the table is built. The fixed ones follow from the
        // data: 354f equals 354F without regard to case, hence 1.0000 for CADRE and 0.0000 for the
        // inequality, and 29 February minus 1 February gives 28.0000.
        QString Attendu;
    } cas[] = {
        {"une rubrique", "F3[2000]", Periode(2024, 1, 2024, 5), Somme(3, prime)},
        {"une plage de rubriques", "F3[2000:2099]", Periode(2024, 1, 2024, 5), Somme(3, primes)},
        {"regroupement de la base", "PRIMES", Periode(2024, 1, 2024, 5), Somme(3, primes)},
        {"mois de l'année", "F3[2000:2099,03]", Periode(2024, 1, 2024, 12),
         Somme(3, primes + mois.arg("20240301", "20240331"))},
        {"mois de l'année de début à celui de l'année de fin", "F3[2000,12]", Periode(2023, 11, 2024, 5),
         Somme(3, prime + mois.arg("20231201", "20241231"))},
        {"un mois AAAAMM", "F6[2000:2099,202402]", Periode(2023, 1, 2023, 1),
         Somme(6, primes + mois.arg("20240201", "20240229"))},
        {"deux mois AAAAMM", "F3[2000:2099,202312@202402]", Periode(2024, 1, 2024, 1),
         Somme(3, primes + mois.arg("20231201", "20240229"))},
        {"deux mois de la période", "F1[2000:2099,02@04]", Periode(2024, 1, 2024, 6),
         Somme(1, primes + mois.arg("20240201", "20240430"))},
        {"autre colonne", "F4[2100:2200]", Periode(2024, 1, 2024, 5), Somme(4, "LB.RUB_ID BETWEEN 2100 AND 2200")},
        {"somme de familles", "@SOMME[3][BRUT=PRIME*]", Periode(2024, 1, 2024, 5), Somme(3, primesFamille)},
        {"premier montant", "@PREMIERMTTANNUEL[3][BRUT=PRIME*]", Periode(2024, 1, 2024, 5), Premier(primesFamille)},
        {"première rubrique", "@PREMIERMTTMENSUEL[3][BRUT=PRIME*]", Periode(2024, 1, 2024, 5),
         PremierMensuel(primesFamille)},
        {"premier non nul", "@PREMIERMTTNONNUL[3][BRUT=*]", Periode(2024, 1, 2024, 5),
         Premier(brut + " AND LB.LB_R_MT_3 <> 0")},
        {"arithmétique", "F3[2000] + F3[2010] * 2", Periode(2024, 1, 2024, 5),
         Texte(Currency::FromDouble(Somme(3, prime).toDouble() + 2 * Somme(3, "LB.RUB_ID = 2010").toDouble()))},
        {"références en chaîne", "TOTAL_NET", Periode(2024, 1, 2024, 12),
         Texte(Currency::FromDouble(Somme(3, primes).toDouble() + 2 * Somme(3, prime).toDouble()
                                    - Somme(3, primes + mois.arg("20240301", "20240331")).toDouble()))},
        {"champ numérique", "HEURES", Periode(2024, 1, 2024, 5), Texte(Currency::FromDouble(heures * 2))},
        {"champ de l'établissement", "@CHAMP[ETABLISSEMENT:ETAB_ID] + @CHAMP[SALARIE:SAL_B_ACTIF]",
         Periode(2024, 1, 2024, 5),
         Texte(Currency::FromInt(Etab
                                 + SqlDossier(QStringLiteral("SELECT S.SAL_B_ACTIF <> 0 FROM SALARIE S JOIN "
                                                             "CONTRAT C ON C.SAL_ID = S.SAL_ID WHERE CTT_ID = %1")
                                                  .arg(Ctt))
                                       .value(0)
                                       .toInt()))},
        {"texte sans égard à la casse", "CADRE", Periode(2024, 1, 2024, 5), "1.0000"},
        {"texte différent", "@CHAMPTEXTE[CONTRAT:CTT_CODE_PCS] <> \"354F\"", Periode(2024, 1, 2024, 5), "0.0000"},
        {"date de fin en mars", "MARS", Periode(2024, 1, 2024, 3), "1.0000"},
        {"date de fin en février", "MARS", Periode(2024, 1, 2024, 2), "0.0000"},
        {"bornes de la période", "@DATE_FIN_PERIODE_CALCUL - @DATE_DEBUT_PERIODE_CALCUL", Periode(2024, 2, 2024, 2),
         "28.0000"},
        {"formule vide", "VIDE", Periode(2024, 1, 2024, 5), "0.0000"},
    };
    // One evaluator for the whole table, so that something left behind by one formula would show
    // in the cases after it.
    std::unique_ptr<TQelCalculRegroupementPaie> e = Evaluateur();
    for (const auto& c : cas) {
        SCOPED_TRACE(QString(QString::fromUtf8(c.Nom) + u": " + c.Formule).toStdString());
        // A query that returns no row yields an empty string through value(0). Stopping here shows
        // that the expected value is missing, not the evaluator's result wrong.
        ASSERT_FALSE(c.Attendu.isEmpty());
        EXPECT_EQ(Texte(e->Calculer(c.Formule, c.Periode, Ctt)), c.Attendu);
    }
    // A single token by the class function, for a contract or every row.
    EXPECT_EQ(Texte(TQelCalculRegroupementPaie::CalculExpression(Lignes.get(), "F3[2000:2099]", Ctt,
                                                                 Periode(2024, 1, 2024, 5), Module.get())),
              Somme(3, primes));
    // Contract -1 takes the rows of the table without regard to contract. Lignes holds a single
    // contract, so the sum is the same as for Ctt.
    EXPECT_EQ(Texte(TQelCalculRegroupementPaie::CalculExpression(Lignes.get(), "@SOMME[3][BRUT=PRIME*]", -1,
                                                                 Periode(2024, 1, 2024, 5), Module.get())),
              Somme(3, primesFamille));
    // No line in the table carries this contract number, and the answer is 0, not an error.
    EXPECT_EQ(Texte(TQelCalculRegroupementPaie::CalculExpression(Lignes.get(), "F3[2000]", Ctt + 1000,
                                                                 Periode(2024, 1, 2024, 5), Module.get())),
              "0.0000");
}

// Variable tokens are summed over the months of the period, unlike F tokens, which add lines. The
// expected totals are therefore built month by month.
TEST_F(MariaDbRegroupementPaie, Variables)
{
    // The establishment's own value of rank 1 in January to March.
    TInfosVariable etab = TQelModuleInfosVariables::InitialiserInfosVariableVide();
    etab.VarCode = 2000;
    // The raw amount counts ten-thousandths, so 1110050 is 111.0050. The last decimals are there
    // to show a loss of precision.
    etab.Montants[1] = Currency::FromRaw(1110050);
    // A rank whose flag is still set counts as NULL whatever its amount, so the value must be
    // declared present.
    etab.ZeroNull[1] = false;
    for (int m = 1; m <= 3; ++m)
        Module->AjouterVariableEtablissement(etab, Etab, 2024, m);
    double agrement = 0, taux = 0;
    for (int m = 1; m <= 3; ++m) {
        // An empty TB_CODE is the agreement's row without scale. Rank 1 of the tokens is the base
        // column, rank 2 the rate column used just below.
        agrement += Variable("VARIABLE_CONVENTIONNELLE", "VC_R_BASE_SAL",
                             "PC_CODE = 'CC1486' AND TB_CODE = '' AND VC_I_CODE = 2000", 2024, m);
        taux += Variable("VARIABLE", "VAR_R_TX_SAL", "VAR_I_CODE = 4010", 2024, m);
    }
    std::unique_ptr<TQelCalculRegroupementPaie> e = Evaluateur();
    const TPeriode t1 = Periode(2024, 1, 2024, 3);
    // V reads the agreement of the contract, which SetUp set to CC1486; G reads the general
    // variables and S the establishment's own.
    EXPECT_EQ(Texte(e->Calculer("V1[2000]", t1, Ctt)), Texte(Currency::FromDouble(agrement)));
    EXPECT_EQ(Texte(e->Calculer("G2[4010]", t1, Ctt)), Texte(Currency::FromDouble(taux)));
    // Three months at 111.0050.
    EXPECT_EQ(Texte(e->Calculer("S1[2000]", t1, Ctt)), "333.0150");
    // This stored grouping adds the three tokens tested above; 3330150 raw is the same 333.0150.
    EXPECT_EQ(Texte(e->Calculer("VARIABLES", t1, Ctt)),
              Texte(Currency::FromDouble(agrement + taux) + Currency::FromRaw(3330150)));
    // V11 is no variable token: it is read as an amount token and fails.
    EXPECT_THROW(e->Calculer("V11[2000]", t1, Ctt), EConvertError);
}

// A first line @PERIODE evaluates the formula month by month and adds the results;
// @DERNIEREPERIODE walks back to a month that gives a value; without either, the period is
// evaluated as a whole.
TEST_F(MariaDbRegroupementPaie, Modes)
{
    std::unique_ptr<TQelCalculRegroupementPaie> e = Evaluateur();
    // Per month, September 2023 to May 2024: the months without lines add
    // nothing unless a field was substituted.
    const TPeriode neufMois = Periode(2023, 9, 2024, 5);
    // Counts the months in which the + 1 of the next formula must be added. September and October
    // 2023 lie before the loaded lines.
    const QStringList moisAvecLignes = SqlDossier(
        QStringLiteral(
            "SELECT COUNT(DISTINCT LEFT(BUL_DATE_DEB, 6)) FROM BULLETIN B JOIN LIGNE_BULLETIN LB ON B.BUL_ID "
            "= LB.BUL_ID WHERE B.CTT_ID = %1 AND BUL_DATE_DEB >= '20230901' AND BUL_DATE_FIN <= '20240531'")
            .arg(Ctt));
    const double exc = Somme(3, "LB.RUB_ID = 2020").toDouble();
    // With a total of 0 the comparison below would hold even if F3[2020] contributed nothing.
    ASSERT_NE(exc, 0);
    // With lines in seven of the nine months, the result is the total plus 7, not plus 9.
    EXPECT_EQ(Texte(e->Calculer("@PERIODE\r\nF3[2020] + 1", neufMois, Ctt)),
              Texte(Currency::FromDouble(exc + moisAvecLignes.value(0).toInt())));
    // The field is substituted in months without lines too, so all nine count: contract 12 would
    // give 108.
    EXPECT_EQ(Texte(e->Calculer("@PERIODE\r\n@CHAMP[CONTRAT:CTT_ID]", neufMois, Ctt)),
              Texte(Currency::FromInt(9 * Ctt)));
    // Month by month, a payslip that straddles two months fits in neither, hence the comparison of
    // the first six characters of its dates.
    EXPECT_EQ(Texte(e->Calculer("PRIMES_PAR_MOIS", Periode(2024, 1, 2024, 5), Ctt)),
              Somme(3,
                    "LB.RUB_ID BETWEEN 2000 AND 2099 AND BUL_DATE_DEB >= '20240101' AND LEFT(BUL_DATE_DEB, 6) = "
                    "LEFT(BUL_DATE_FIN, 6)"));
    // Last period: walking back from May, the last month whose value is not 0.
    const QString dernier =
        SqlDossier(
            QStringLiteral(
                "SELECT CAST(SUM(LB_R_MT_3) AS DECIMAL(20,4)) FROM BULLETIN B JOIN LIGNE_BULLETIN LB ON B.BUL_ID = "
                "LB.BUL_ID WHERE B.CTT_ID = %1 AND LB.RUB_ID = 2020 AND BUL_DATE_FIN <= '20240531' GROUP BY "
                "LEFT(BUL_DATE_DEB, 6) HAVING SUM(LB_R_MT_3) <> 0 ORDER BY LEFT(BUL_DATE_DEB, 6) DESC LIMIT 1")
                .arg(Ctt))
            .value(0);
    // If May sums to 0 and April to 120, the answer is 120: a month at zero is passed over, as the
    // HAVING clause does on the client's side.
    EXPECT_EQ(Texte(e->Calculer("DERNIERE_EXC", Periode(2023, 11, 2024, 5), Ctt)), dernier);

    // Contract -1: every contract of the lines; none gives 0.
    TQELMemTable vide;
    // Same columns as the real lines and no row, so there is no contract to evaluate.
    vide.LoadFromDataSet(Lignes.get(), mtcpoStructure);
    vide.EmptyTable();
    std::unique_ptr<TQelCalculRegroupementPaie> sansLignes = Evaluateur(&vide);
    // Even the constant 5 and a general variable, which need no line, must give 0 when the table
    // offers no contract.
    for (const char* f : {"@PERIODE\r\nF3[2000]", "@DERNIEREPERIODE\r\n5", "@CHAMP[CONTRAT:CTT_ID]", "G2[4010]"}) {
        SCOPED_TRACE(f);
        EXPECT_EQ(sansLignes->Calculer(f, neufMois, -1).Valeur, 0);
    }
    // Whole period over two contracts or more: the last in text order gives the value.
    TFichierBulletin fichier(Dossier.get(), Commune.get());
    // Lines of the whole establishment. Declared before the evaluator that borrows it, so it is
    // destroyed after it.
    std::unique_ptr<TQELMemTable> etab = fichier.CreerKbmEtablissement(Etab, 2023, 11, 2024, 5, false, rlAucun);
    // The cast makes the order textual: of contracts 9 and 10, the last is 9.
    const QString dernierContrat =
        SqlDossier(QStringLiteral("SELECT DISTINCT CAST(C.CTT_ID AS CHAR) FROM BULLETIN B JOIN CONTRAT C ON C.CTT_ID = "
                                  "B.CTT_ID WHERE C.ETAB_ID = %1 AND BUL_DATE_DEB >= '20231101' AND BUL_DATE_FIN <= "
                                  "'20240531' ORDER BY 1")
                       .arg(Etab))
            .last();
    std::unique_ptr<TQelCalculRegroupementPaie> tous = Evaluateur(etab.get());
    // Valeur is the raw amount, so contract 9 is expected as 90000. The contracts are not added
    // together.
    EXPECT_EQ(tous->Calculer("@CHAMP[CONTRAT:CTT_ID]", Periode(2023, 11, 2024, 5), -1).Valeur,
              dernierContrat.toLongLong() * 10000);
}

// The caller's filter on the line table holds month by month (an OR in it
// included), and the table is left as it was: filter, flag and row.
TEST_F(MariaDbRegroupementPaie, FiltreDeLAppelantParMois)
{
    // An AND on the month added without brackets would bind to the second half alone, and the
    // lines of rubric 2000 would count again in each month.
    const QString filtre = QStringLiteral("(RUB_ID = 2000) OR (RUB_ID = 2020)");
    Lignes->SetFilterText(filtre);
    Lignes->SetFiltered(true);
    Lignes->First();
    Lignes->Next();
    // Taken on the second row, since a cursor merely sent back to the first would otherwise pass
    // for restored.
    const int ligne = Lignes->RecNo();
    std::unique_ptr<TQelCalculRegroupementPaie> e = Evaluateur();
    const TPeriode p = Periode(2023, 11, 2024, 5);
    EXPECT_EQ(Texte(e->Calculer("@PERIODE\r\nF3[2000:2099]", p, Ctt)), Somme(3, "LB.RUB_ID IN (2000, 2020) AND LEFT(BUL_DATE_DEB, 6) = LEFT(BUL_DATE_FIN, 6)"));
    // Rubric 2010 is hidden by the caller's filter, so its lines must not come back through the
    // month filter.
    EXPECT_EQ(Texte(e->Calculer("@PERIODE\r\nF3[2010]", p, Ctt)), QStringLiteral("0.0000"));
    EXPECT_EQ(Lignes->Filter(), filtre);
    EXPECT_TRUE(Lignes->Filtered());
    EXPECT_EQ(Lignes->RecNo(), ligne);
    // Unfiltered again, the same evaluator sees every line.
    Lignes->SetFiltered(false);
    EXPECT_EQ(Texte(e->Calculer("@PERIODE\r\nF3[2000:2099]", p, Ctt)),
              Somme(3, "LB.RUB_ID BETWEEN 2000 AND 2099 AND LEFT(BUL_DATE_DEB, 6) = LEFT(BUL_DATE_FIN, 6)"));
}

// Results of named groupings are kept by name, period and contract; formulas typed directly are
// computed afresh. The test changes a line between two calls to tell the two apart.
TEST_F(MariaDbRegroupementPaie, CacheDesRegroupements)
{
    std::unique_ptr<TQelCalculRegroupementPaie> e = Evaluateur();
    const TPeriode p = Periode(2024, 1, 2024, 5);
    const Currency avant = e->Calculer("PRIME_ANC", p, Ctt);
    EXPECT_EQ(Texte(avant), Somme(3, "LB.RUB_ID = 2000"));
    const Currency parMois = e->Calculer("@PERIODE\r\nF3[2000]", p, Ctt);
    EXPECT_EQ(Texte(parMois), Somme(3,
                                    "LB.RUB_ID = 2000 AND BUL_DATE_DEB >= '20240101' AND LEFT(BUL_DATE_DEB, 6) = "
                                    "LEFT(BUL_DATE_FIN, 6)"));
    // PRIME_ANC alone is recorded: the formula evaluated after it leaves no row in the cache.
    EXPECT_EQ(e->TableRegroupementCalcule().RecordCount(), 1);
    // The lines change: the cached grouping keeps its value, a formula sees the change.
    ASSERT_TRUE(Lignes->Locate("RUB_ID", 2000));
    Lignes->Edit();
    // Changes the table in memory and not the database, so from here on the expected values start
    // from avant and parMois instead of a client sum.
    Lignes->FieldByName("LB_R_MT_3")->SetAsFloat(Lignes->FieldByName("LB_R_MT_3")->AsFloat() + 1000);
    Lignes->Post();
    const QString debut = Lignes->FieldByName("BUL_DATE_DEB")->AsString();
    // Locate may have stopped on a line of November 2023 or on a payslip over two months. Such a
    // line counts in the whole-period sum but in no month of January to May, so parMois must then
    // stay as it was.
    const bool unMois =
        debut >= u"20240101" && debut.left(6) == Lignes->FieldByName("BUL_DATE_FIN")->AsString().left(6);
    EXPECT_EQ(e->Calculer("PRIME_ANC", p, Ctt), avant);
    // No condition on the date here: without months in its brackets the token sums the loaded
    // lines, wherever the changed one lies.
    EXPECT_EQ(e->Calculer("F3[2000]", p, Ctt), avant + Currency::FromInt(1000));
    // Month by month too, when the changed line's payslip lies in one month of the period.
    EXPECT_EQ(e->Calculer("@PERIODE\r\nF3[2000]", p, Ctt), parMois + Currency::FromInt(unMois ? 1000 : 0));
    EXPECT_EQ(e->Calculer("F3[2000]+F3[2010]", p, Ctt),
              e->Calculer("F3[2000]", p, Ctt) + e->Calculer("F3[2010]", p, Ctt));
    EXPECT_EQ(e->TableRegroupementCalcule().RecordCount(), 1);
    // Another period or contract is another key.
    e->Calculer("PRIME_ANC", Periode(2024, 1, 2024, 4), Ctt);
    // Contract -1 gives the same lines as Ctt here, but it is stored under its own key.
    e->Calculer("PRIME_ANC", p, -1);
    // The first entry, the one ending in April and the one for contract -1.
    EXPECT_EQ(e->TableRegroupementCalcule().RecordCount(), 3);
    // A clone starts with an empty cache and reads the lines again.
    std::unique_ptr<TQelCalculRegroupementPaie> c = e->Cloner();
    EXPECT_EQ(c->TableRegroupementCalcule().RecordCount(), 0);
    // The clone computes the grouping again from the shared lines and so finds the 1000 that the
    // cache of e still hides.
    EXPECT_EQ(c->Calculer("PRIME_ANC", p, Ctt), avant + Currency::FromInt(1000));
}

TEST_F(MariaDbRegroupementPaie, Erreurs)
{
    // Two groupings that refer to each other, one that refers to itself and one that names an
    // unknown grouping. They are inserted before the evaluator is built, so they are there
    // whenever it reads the table.
    SqlCommune("INSERT INTO REGROUPEMENT (REG_CODE, REG_MEMO_FORMULE) VALUES ('CYCLE_A', 'R[CYCLE_B] + 1'), "
               "('CYCLE_B', 'F3[2000] + R[CYCLE_A]'), ('SOI', 'R[SOI]'), ('MANQUE', 'R[INCONNU] * 2')");
    std::unique_ptr<TQelCalculRegroupementPaie> e = Evaluateur();
    const TPeriode p = Periode(2024, 1, 2024, 5);
    const struct
    {
        const char* Formule;
        // 0 stands for the fixture's contract.
        int Contrat;
        // A part of the message is enough. For a cycle it is the chain of names, from the grouping
        // asked for to the one met again.
        const char* Message;
    } cas[] = {
        {"MANQUE", 0, "Le regroupement de paie \"INCONNU\" n'existe pas !"},
        {"@CHAMP[CONTRAT:CTT_ID]", 999999, "Le code contrat n'existe pas"},
        {"@CHAMP[AUTRE:X]", 0, "Impossible d'utiliser la table AUTRE"},
        {"@CHAMP[CONTRAT:PAS_LA]", 0, "Le champ PAS_LA est introuvable dans la table CONTRAT"},
        {"@CHAMPTEXTE[CONTRAT:CTT_CODE_PCS] < \"354F\"", 0, "Comparaison invalide CONTRAT:CTT_CODE_PCS < \"354F\""},
        {"F3[2000] + @INCONNUE[3][BRUT=*]", 0, "Erreur de syntaxe \"@INCONNUE\" !"},
        {"CYCLE_A", 0, "CYCLE_A > CYCLE_B > CYCLE_A"},
        {"SOI", 0, "SOI > SOI"},
        {"@CHAMP [CONTRAT:CTT_ID] + 1", 0, "@CHAMP [CONTRAT:CTT_ID] + 1"},
        {"@CHAMPTEXTE[CONTRAT:CTT_CODE_PCS = 1", 0, "@CHAMPTEXTE[CONTRAT:CTT_CODE_PCS = 1"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Formule);
        QElapsedTimer chrono;
        chrono.start();
        // Caught by hand because the text is checked as well as the throw; a formula that passes
        // is recorded as a failure and the loop goes on.
        try {
            e->Calculer(QString::fromUtf8(c.Formule), p, c.Contrat ? c.Contrat : Ctt);
            ADD_FAILURE() << "aucune erreur";
        } catch (const Exception& x) {
            EXPECT_TRUE(x.Message().contains(QString::fromUtf8(c.Message))) << x.Message().toStdString();
        }
        // Refused at once, never after a long recursion.
        EXPECT_LT(chrono.elapsed(), 10000);
    }
    // The employee and establishment tables missing.
    TQelCalculRegroupementPaie seul(Lignes.get(), Contrats.get(), nullptr, nullptr, nullptr, Module.get(),
                                    Commune.get());
    // With null tables, the fields of the employee and the establishment are reported as an
    // unknown code.
    for (const auto& [Formule, Message] :
         {std::pair{"@CHAMP[SALARIE:SAL_ID]", "Le code salarié n'existe pas "},
          std::pair{"@CHAMP[ETABLISSEMENT:ETAB_ID]", "Le code établissement n'existe pas"}}) {
        SCOPED_TRACE(Formule);
        try {
            seul.Calculer(QString::fromUtf8(Formule), p, Ctt);
            ADD_FAILURE() << "aucune erreur";
        } catch (const Exception& x) {
            EXPECT_TRUE(x.Message().contains(QString::fromUtf8(Message))) << x.Message().toStdString();
        }
    }
    // Line functions without module.
    try {
        // Families are looked up through the module, so a null one must be refused with a message
        // of its own.
        TQelCalculRegroupementPaie::CalculExpression(Lignes.get(), "@SOMME[3][BRUT=*]", Ctt, p, nullptr);
        ADD_FAILURE() << "aucune erreur";
    } catch (const Exception& x) {
        EXPECT_EQ(x.Message(), QString::fromUtf8("Le module de variables n'est pas initialisé"));
    }
    // A conversion error of the whole period comes back on one line, with the formula.
    try {
        e->Calculer("@CHAMP[CONTRAT:CTT_ID] + ZZ[1]", p, Ctt);
        ADD_FAILURE() << "aucune erreur";
    } catch (const EConvertError& x) {
        // ZZ[1] is no known token. The message must quote the formula as written, with @CHAMP
        // still in it and not the contract number put in its place.
        EXPECT_TRUE(x.Message().endsWith(u"(formule non traduite : @CHAMP[CONTRAT:CTT_ID] + ZZ[1])"))
            << x.Message().toStdString();
        EXPECT_FALSE(x.Message().contains(u"\r\n"));
    }
    // After the failures the evaluator still works, its chain of groupings empty.
    EXPECT_EQ(Texte(e->Calculer("PRIME_ANC", p, Ctt)), Somme(3, "LB.RUB_ID = 2000"));
}

TEST_F(MariaDbRegroupementPaie, LocaleDuSysteme)
{
    // Under LC_ALL=de_DE.UTF-8 the C library writes a decimal comma, under
    // C a point: the values must not change.
    const QByteArray lc = qgetenv("LC_ALL");
    // The comma is checked just when the environment asks for German; under another locale the
    // same values below are still verified.
    if (lc.startsWith("de_DE")) {
        // localeconv reports the locale in force in the process. The environment variable alone
        // changes nothing until the program has called setlocale.
        EXPECT_STREQ(std::localeconv()->decimal_point, ",") << "la locale allemande n'est pas active";
    }
    std::unique_ptr<TQelCalculRegroupementPaie> e = Evaluateur();
    // 151.67 / 4 is 37.9175. A decimal point misread on the way would cut the hours to 151 and
    // give 37.75.
    EXPECT_EQ(Texte(e->Calculer("@CHAMP[CONTRAT:CTT_R_NB_HEURES] / 4", Periode(2024, 1, 2024, 1), Ctt)), "37.9175");
    // A comma typed in the formula is a decimal separator too, whatever the locale.
    EXPECT_EQ(Texte(e->Calculer("G2[4010] * 1,5", Periode(2024, 1, 2024, 1), Ctt)),
              Texte(Currency::FromDouble(Variable("VARIABLE", "VAR_R_TX_SAL", "VAR_I_CODE = 4010", 2024, 1) * 1.5)));
}

} // namespace
