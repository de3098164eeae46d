// The payslip lines file on the demo's DOS001: each grouping over several
// ranges and selections against the same GROUP BY run by the mariadb client.
#include "console/paie/bulletins/FichierBulletin.h"
#include "console/paie/tests/DemoPaieMariaDb.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/GardeSortie.h"

namespace {

// Checks the tables built by TFichierBulletin against SQL run by a separate client on the same
// demo bases. SetUp picks a contract with its establishment and employee; a test then asks for a
// table, Lignes flattens it to one text per row, and Attendu writes the matching query, whose
// output has the same columns in the same form. Equality of the two lists therefore covers values,
// nulls, row count and order. The bases serve the whole suite, so rows a test inserts are visible
// to later ones until they are deleted.
class MariaDbFichierBulletin : public qeltest::DemoPaieMariaDb
{
protected:
    // The result table's rows: key, establishment, employee and three amounts.
    static QStringList Lignes(TQELMemTable& T)
    {
        QStringList l;
        // Writes amounts as the client prints them: four decimals, to match the DECIMAL(20,4)
        // casts in Attendu, and the word NULL for a null. 12.5 reads "12.5000" on both sides.
        const auto mt = [&](const char* Champ) {
            const TField* f = T.FieldByName(QString::fromLatin1(Champ));
            return f->IsNull() ? QStringLiteral("NULL") : QString::number(f->AsFloat(), 'f', 4);
        };
        // Rows are taken in the table's current order, so a wrong order fails the comparison too.
        // The cursor is left at the end.
        for (T.First(); !T.Eof(); T.Next())
            l << QStringList{T.FieldByName("CTT_ID")->AsString(),
                             T.FieldByName("BUL_DATE_DEB")->AsString(),
                             T.FieldByName("BUL_DATE_FIN")->AsString(),
                             T.FieldByName("BUL_PERIODE_REGUL")->AsString(),
                             T.FieldByName("RUB_ID")->AsString(),
                             T.FieldByName("ETAB_ID")->AsString(),
                             T.FieldByName("SAL_ID")->AsString(),
                             mt("LB_R_MT_1"),
                             mt("LB_R_MT_3"),
                             mt("LB_R_MT_6")}
                     .join(u'|');
        return l;
    }

    // The oracle: the same selection grouped by the client's server.
    static QStringList Attendu(TRegroupementLigne Regroupement, const QString& Selection, const QString& Deb,
                               const QString& Fin, bool Imprimables)
    {
        const QString somme = QStringLiteral("CAST(SUM(LB_R_MT_%1) AS DECIMAL(20,4))");
        // Without grouping each line keeps its own amounts; the other forms sum them. The three
        // columns must stay the ones Lignes reads, in the same order.
        const QString montants = Regroupement == rlAucun
            ? QStringLiteral("CAST(LB_R_MT_1 AS DECIMAL(20,4)), CAST(LB_R_MT_3 AS DECIMAL(20,4)), "
                             "CAST(LB_R_MT_6 AS DECIMAL(20,4))")
            : somme.arg(1) + u',' + somme.arg(3) + u',' + somme.arg(6);
        QString colonnes, fin;
        // Each case gives the seven columns that Lignes prints before the amounts. A column the
        // grouping leaves out is written as a constant, 0 for an integer and '' for a text, which
        // is what the result table holds there.
        switch (Regroupement) {
        case rlAucun:
            colonnes = "C.CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN, BUL_PERIODE_REGUL, RUB_ID, C.ETAB_ID, SAL_ID";
            fin = "ORDER BY C.CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN, BUL_PERIODE_REGUL, RUB_ID";
            break;
        case rlContrat:
            colonnes = "C.CTT_ID, '', '', '', RUB_ID, C.ETAB_ID, SAL_ID";
            fin = "GROUP BY C.CTT_ID, RUB_ID, C.ETAB_ID, SAL_ID ORDER BY C.CTT_ID, RUB_ID";
            break;
        case rlEtablissement:
            colonnes = "0, '', '', '', RUB_ID, C.ETAB_ID, 0";
            // RUB_ID alone settles the order because the selections used in these tests keep to
            // one contract or one establishment, so a rubric gives a single row.
            fin = "GROUP BY RUB_ID, C.ETAB_ID ORDER BY RUB_ID";
            break;
        case rlEtablissementPeriode:
            colonnes = "0, BUL_DATE_DEB, BUL_DATE_FIN, '', RUB_ID, C.ETAB_ID, 0";
            fin = "GROUP BY BUL_DATE_DEB, BUL_DATE_FIN, RUB_ID, C.ETAB_ID ORDER BY BUL_DATE_DEB, BUL_DATE_FIN, RUB_ID";
            break;
        case rlContratPeriode:
            colonnes = "C.CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN, '', RUB_ID, C.ETAB_ID, SAL_ID";
            fin = "GROUP BY C.CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN, RUB_ID, C.ETAB_ID, SAL_ID ORDER BY C.CTT_ID, "
                  "BUL_DATE_DEB, BUL_DATE_FIN, RUB_ID";
            break;
        }
        // The rubric table lives in the common base, hence its name before the table. A line whose
        // rubric is missing from that table fails the IN test, just like one marked as not
        // printed.
        const QString imprimables = Imprimables ? QStringLiteral(" AND LB.RUB_ID IN (SELECT RUB_ID FROM %1.RUBRIQUE "
                                                                 "WHERE RUB_B_IMPRIMER <> 0)")
                                                      .arg(BaseCommune)
                                                : QString();
        // One call to arg with all seven texts fills the markers in a single pass, so a percent
        // sign inside an inserted text is not taken for a marker. The bounds keep only payslips
        // lying wholly inside the range; written as yyyymmdd, they sort as dates do.
        return SqlDossier(QStringLiteral("SELECT %1, %2 FROM BULLETIN B JOIN LIGNE_BULLETIN LB ON B.BUL_ID = LB.BUL_ID "
                                         "JOIN CONTRAT C ON C.CTT_ID = B.CTT_ID WHERE %3 AND BUL_DATE_DEB >= '%4' AND "
                                         "BUL_DATE_FIN <= '%5'%6 %7")
                              .arg(colonnes, montants, Selection, Deb, Fin, imprimables, fin));
    }

    void SetUp() override
    {
        DemoPaieMariaDb::SetUp();
        // The contract with the most lines, its establishment and employee.
        const QStringList c = SqlDossier("SELECT C.CTT_ID, C.ETAB_ID, C.SAL_ID FROM BULLETIN B JOIN LIGNE_BULLETIN LB "
                                         "ON B.BUL_ID = LB.BUL_ID JOIN "
                                         "CONTRAT C ON C.CTT_ID = B.CTT_ID GROUP BY C.CTT_ID, C.ETAB_ID, C.SAL_ID "
                                         "ORDER BY COUNT(*) DESC, C.CTT_ID "
                                         "LIMIT 1")
                                  .value(0)
                                  .split(u'|');
        // With no payslip line in the base, value(0) is an empty text that splits into one part.
        // The test then stops here instead of reading c[1] and c[2] out of range.
        ASSERT_EQ(c.size(), 3);
        Ctt = c[0].toInt();
        Etab = c[1].toInt();
        Sal = c[2].toInt();
    }

    // Set again before each test, from the lines present at that moment; equal counts are settled
    // by the lowest CTT_ID.
    int Ctt = 0, Etab = 0, Sal = 0;
};

// Runs 3 ranges by 5 groupings, each over four selections: contract, establishment, establishment
// with a condition, and employee within an establishment.
TEST_F(MariaDbFichierBulletin, RegroupementsSurPlagesEtSelections)
{
    TFichierBulletin fichier(Dossier.get(), Commune.get());
    // Each range is written twice, as years and months for the code under test and as dates for
    // the oracle. The two forms must be kept in step by hand: February 2024 ends on the 29th.
    const struct
    {
        const char* Nom;
        int A1, M1, A2, M2;
        const char* Deb;
        const char* Fin;
    } plages[] = {
        {"mars à mai", 2024, 3, 2024, 5, "20240301", "20240531"},
        {"février bissextile", 2024, 2, 2024, 2, "20240201", "20240229"},
        {"à cheval sur deux années", 2023, 11, 2024, 2, "20231101", "20240229"},
    };
    const TRegroupementLigne regroupements[] = {rlAucun, rlContrat, rlEtablissement, rlEtablissementPeriode,
                                                rlContratPeriode};
    // Two empty lists would compare equal, so the contract selections that returned rows are
    // counted. All 15 must have done so at the end.
    int nonVides = 0;
    for (const auto& p : plages) {
        for (const TRegroupementLigne r : regroupements) {
            SCOPED_TRACE(QStringLiteral("%1, regroupement %2").arg(QString::fromUtf8(p.Nom)).arg(r).toStdString());
            {
                // The braces end each trace with its own block, so a failure names one selection
                // only.
                SCOPED_TRACE("contrat");
                auto t = fichier.CreerKbmContrat(Ctt, p.A1, p.M1, p.A2, p.M2, false, r);
                const QStringList attendu = Attendu(r, QStringLiteral("C.CTT_ID = %1").arg(Ctt), p.Deb, p.Fin, false);
                EXPECT_EQ(Lignes(*t), attendu);
                nonVides += attendu.isEmpty() ? 0 : 1;
            }
            {
                SCOPED_TRACE("établissement");
                auto t = fichier.CreerKbmEtablissement(Etab, p.A1, p.M1, p.A2, p.M2, false, r);
                EXPECT_EQ(Lignes(*t), Attendu(r, QStringLiteral("C.ETAB_ID = %1").arg(Etab), p.Deb, p.Fin, false));
            }
            {
                SCOPED_TRACE("établissement avec condition");
                // The condition is passed as SQL text using the alias LB, the one the oracle's
                // query also gives to the lines table.
                auto t = fichier.CreerKbmEtablissementAvecClauseWhere(Etab, p.A1, p.M1, p.A2, p.M2, false,
                                                                      QStringLiteral("LB.RUB_ID >= 2000"), r);
                EXPECT_EQ(
                    Lignes(*t),
                    Attendu(r, QStringLiteral("C.ETAB_ID = %1 AND LB.RUB_ID >= 2000").arg(Etab), p.Deb, p.Fin, false));
            }
            {
                SCOPED_TRACE("salarié");
                auto t = fichier.CreerKbmSalarie(Sal, Etab, p.A1, p.M1, p.A2, p.M2, false, r);
                EXPECT_EQ(Lignes(*t),
                          Attendu(r, QStringLiteral("C.SAL_ID = %1 AND C.ETAB_ID = %2").arg(Sal).arg(Etab), p.Deb,
                                  p.Fin, false));
            }
        }
    }
    // Every range holds lines of the contract: the comparisons compared something.
    EXPECT_EQ(nonVides, static_cast<int>(std::size(plages) * std::size(regroupements)));
}

TEST_F(MariaDbFichierBulletin, RubriquesImprimables)
{
    // A line of a rubric the rubric table does not know is left out too.
    SqlDossier(QStringLiteral("INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_3) SELECT MIN(BUL_ID), "
                              "2077, 'Rubrique inconnue', 12.5 FROM BULLETIN WHERE CTT_ID = %1 AND BUL_DATE_DEB >= "
                              "'20240301'")
                   .arg(Ctt));
    // The test rests on 2077 being unknown to the common base; if the demo came to define it, the
    // line would no longer show what happens to an unknown rubric.
    ASSERT_EQ(SqlCommune("SELECT COUNT(*) FROM RUBRIQUE WHERE RUB_ID = 2077"), QStringList{"0"});
    TFichierBulletin fichier(Dossier.get(), Commune.get());
    for (const TRegroupementLigne r : {rlAucun, rlContrat, rlEtablissement}) {
        SCOPED_TRACE(r);
        // The two calls differ only by the printable flag, so any difference between the tables
        // comes from it.
        auto tous = fichier.CreerKbmContrat(Ctt, 2024, 3, 2024, 5, false, r);
        auto imprimables = fichier.CreerKbmContrat(Ctt, 2024, 3, 2024, 5, true, r);
        const QString sel = QStringLiteral("C.CTT_ID = %1").arg(Ctt);
        EXPECT_EQ(Lignes(*imprimables), Attendu(r, sel, "20240301", "20240531", true));
        // The strict comparison holds for the grouped forms as well: they keep RUB_ID, so rubric
        // 2077 has a row of its own that only the full table shows.
        EXPECT_LT(imprimables->RecordCount(), tous->RecordCount());
        EXPECT_FALSE(imprimables->Locate("RUB_ID", 2077));
        EXPECT_FALSE(imprimables->Locate("RUB_ID", 2030)); // not printed
        // Shows that the added line was within reach of the selection, so its absence from the
        // other table is due to the filter.
        EXPECT_TRUE(tous->Locate("RUB_ID", 2077));
    }
}

TEST_F(MariaDbFichierBulletin, RegroupementInconnuEtColonnesParDefaut)
{
    TFichierBulletin fichier(Dossier.get(), Commune.get());
    try {
        // The cast gives a value that none of the named groupings has, to reach the refusal inside
        // the method. FAIL is met only if the call returns.
        fichier.CreerKbmContrat(Ctt, 2024, 3, 2024, 5, false, static_cast<TRegroupementLigne>(7));
        FAIL() << "regroupement 7 accepté";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("Le regroupement 7 n'est pas géré"));
    }
    // The grouped forms leave the columns they do not select at their
    // defaults: 0 for the integers, empty for the texts.
    auto t = fichier.CreerKbmEtablissement(Etab, 2024, 3, 2024, 5, false, rlEtablissement);
    // On an empty table the loop below would check nothing and still pass.
    ASSERT_GT(t->RecordCount(), 0);
    for (t->First(); !t->Eof(); t->Next()) {
        EXPECT_EQ(t->FieldByName("CTT_ID")->AsInteger(), 0);
        EXPECT_EQ(t->FieldByName("SAL_ID")->AsInteger(), 0);
        EXPECT_EQ(t->FieldByName("BUL_DATE_DEB")->AsString(), QString());
    }
    // The table's key index, and a row appended later takes the defaults.
    EXPECT_EQ(t->IndexName(), QStringLiteral("PrimaryKey"));
    // Only RUB_ID is given a value, so the zeros read after Post come from the table's defaults
    // and not from loaded rows.
    t->Append();
    t->FieldByName("RUB_ID")->SetAsInteger(9999);
    t->Post();
    EXPECT_EQ(t->FieldByName("AFF_ID")->AsInteger(), 0);
    EXPECT_EQ(t->FieldByName("LB_I_TABLE_LIEE")->AsInteger(), 0);
}

// A selected column null in the base stays null (the defaults are for the
// columns left out), and two lines of one key still stop the load with
// the key's message.
TEST_F(MariaDbFichierBulletin, ColonnesNullesEtCleEnDouble)
{
    // The payslip must lie wholly in March 2024, because both loads below ask for that month
    // alone.
    const QString bulletin = SqlDossier(QStringLiteral("SELECT MIN(BUL_ID) FROM BULLETIN WHERE CTT_ID = %1 AND "
                                                       "BUL_DATE_DEB >= '20240301' AND BUL_DATE_FIN <= '20240331'")
                                            .arg(Ctt))
                                 .value(0);
    ASSERT_FALSE(bulletin.isEmpty());
    // The demo serves the whole suite: the lines added here go.
    const auto retirer =
        GardeSortie([] { SqlDossier(QStringLiteral("DELETE FROM LIGNE_BULLETIN WHERE RUB_ID = 2078")); });
    // AFF_ID is set to NULL explicitly, so the value read later comes from the row itself. The
    // guard is already in place, so an assertion that leaves the test early still removes the
    // line; as it deletes by RUB_ID, it covers the second insert too.
    SqlDossier(QStringLiteral("INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, AFF_ID, LB_R_MT_3) VALUES "
                              "(%1, 2078, 'Ligne sans affiliation', NULL, 7.25)")
                   .arg(bulletin));
    TFichierBulletin fichier(Dossier.get(), Commune.get());
    // Without grouping, the lines arrive one by one with their own columns, which lets a null
    // AFF_ID be seen.
    auto t = fichier.CreerKbmContrat(Ctt, 2024, 3, 2024, 3, false, rlAucun);
    // Locate also moves the cursor to the added line, and the checks that follow read that row.
    ASSERT_TRUE(t->Locate("RUB_ID", 2078));
    EXPECT_TRUE(t->FieldByName("AFF_ID")->IsNull());
    EXPECT_DOUBLE_EQ(t->FieldByName("LB_R_MT_3")->AsFloat(), 7.25);
    EXPECT_EQ(t->FieldByName("LB_I_TABLE_LIEE")->AsInteger(), 0);
    EXPECT_EQ(t->FieldByName("LB_LIBELLE")->AsString(), QStringLiteral("Ligne sans affiliation"));

    // Same payslip and same rubric as the first insert, so contract, dates and rubric are all
    // equal and the two lines share one key.
    SqlDossier(QStringLiteral("INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE) VALUES (%1, 2078, 'Double')")
                   .arg(bulletin));
    try {
        fichier.CreerKbmContrat(Ctt, 2024, 3, 2024, 3, false, rlAucun);
        FAIL() << "clé en double acceptée";
    } catch (const EDatabaseError& e) {
        // The message has to tell the kind of error, the value at fault and the index concerned;
        // each is looked for separately, leaving the rest of the wording free.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Violation de clé"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("2078"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("\"PrimaryKey\""))) << e.Message().toStdString();
    }
}

} // namespace
