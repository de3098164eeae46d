// The stand-in's OPS payment calculation, checked against the test's own
// sums over the builder's rows, read with the mariadb client; run on the
// component's own data access and through the bridge data service
// (CalculerVersementsOpsDeclarationCaisse with the body's entity).
#include "dsn/bridge/standin/versements/CalculVersementsOps.h"
#include "testsupport/dsn/DeclarationDsnEssai.h"

namespace {

// True: through the bridge data service.
class MariaDbCalculVersementsOps : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        TOptionsDeclarationDsn o;
        o.Graine = 9;
        o.NombreSalaries = 5;
        ASSERT_TRUE(Essai.Preparer(o)) << "serveur MariaDB privé absent (QEL_MARIADB_ENV)";
        Dsn = Essai.Declaration.DsnIds.value(0);
        // Sorted by id, because the rest of the file names a body by its position in this list: 0
        // is URSSAF, 1 DGFiP, 2 AGIRC-ARRCO and 3 the complementary body.
        Organismes = Essai.Sql(QStringLiteral("SELECT DC_ID FROM DECLARATION_CAISSE WHERE DSN_ID = %1 ORDER BY DC_ID")
                                   .arg(Dsn));
        // The loop below and the tests index four entries, so another count must stop here.
        ASSERT_EQ(Organismes.size(), 4);
        // URSSAF, DGFiP, AGIRC-ARRCO and a complementary body: the builder
        // files every individual contribution under the last one's link.
        const char* types[] = {"14", "10", "01", "09"};
        for (int i = 0; i < 4; ++i)
            Essai.Sql(QStringLiteral("UPDATE DECLARATION_CAISSE SET DC_TYPE_CAISSE = '%1' WHERE DC_ID = %2")
                          .arg(QLatin1StringView(types[i]), Organismes[i]));
        // Checks what the tests rely on: without contributions under the last body, there would be
        // nothing to sum for it and nothing to move to another body.
        ASSERT_NE(Essai.Valeur(QStringLiteral("SELECT COUNT(*) FROM COTISATION_PROPORTIONNELLE c JOIN "
                                              "DECLARATION_CONTRAT_CAISSE l ON l.DCC_ID = c.DCC_ID WHERE l.DC_ID = %1")
                                   .arg(Organismes[3])),
                  QStringLiteral("0"));
    }
    void TearDown() override { Essai.Liberer(); }

    // Runs the calculation for the four bodies, directly or through the service according to the
    // parameter. Both ways write to the same base, so the tests read their results there without
    // knowing which was used.
    void Calculer()
    {
        if (!GetParam()) {
            TCalculVersementsOps calcul(Essai.Acces);
            for (const QString& o : Organismes)
                calcul.Calculer(o.toLongLong());
            return;
        }
        const auto service = Essai.Bases.Creer(Essai.Base);
        QStringList calcules;
        const auto lus = service->RecupDeclarationCaissesParDsnId(Dsn);
        for (const auto& organisme : *lus) {
            service->CalculerVersementsOpsDeclarationCaisse(*organisme);
            calcules.append(QString::number(organisme->Id()));
        }
        // The service may list the bodies in another order. Sorting both lists as text makes the
        // check only that each body was handed over once and none was missed.
        QStringList attendus = Organismes;
        attendus.sort();
        calcules.sort();
        ASSERT_EQ(calcules, attendus);
    }

    // The body's first payment: calculated, entered, excluded, entity.
    QStringList Versement(int Organisme)
    {
        // The argument is a position in Organismes, not a DC_ID. Without a payment the result is a
        // single empty string, so callers read the columns with value() and get empty text instead
        // of going out of range.
        return Essai
            .Sql(QStringLiteral("SELECT VO_R_MONTANT_CALC, VO_R_MONTANT_SAISI, VO_B_EXCLURE, VO_ENTITE FROM "
                                "VERSEMENT_OPS WHERE DC_ID = %1 ORDER BY VO_ID LIMIT 1")
                     .arg(Organismes[Organisme]))
            .value(0)
            .split(u'|');
    }

    // The slips' total of a body.
    double TotalBordereaux(int Organisme)
    {
        // An entered amount replaces the calculated one slip line by slip line; the outer COALESCE
        // turns a body without slips into 0 instead of NULL.
        return Essai
            .Valeur(QStringLiteral("SELECT COALESCE(SUM(COALESCE(a.COAG_R_COT_MONTANT_SAISI, a.COAG_R_COT_MONTANT_CALC)), "
                                   "0) FROM COTISATION_AGREGEE a JOIN BORDEREAU_COTISATION b ON b.BC_ID = a.BC_ID JOIN "
                                   "DECLARATION_CONTRAT_CAISSE l ON l.DCC_ID = b.DCC_ID WHERE l.DC_ID = %1")
                        .arg(Organismes[Organisme]))
            .toDouble();
    }

    TDeclarationDsnEssai Essai;
    qint64 Dsn = 0;
    // The DC_IDs as text, ready to be put into the statements.
    QStringList Organismes;
};

} // namespace

// Each kind of body gets its amount from its own source (the tax office's
// with the withholding-tax corrections); an entered amount
// and an exclusion stay; a body without payment gets one; a second run
// changes nothing.
TEST_P(MariaDbCalculVersementsOps, ChaqueOrganismeSelonSaSource)
{
    // The calculation may rewrite the calculated amount of this payment, but the 42.5 and the
    // exclusion flag must survive both passes.
    Essai.Sql(QStringLiteral("UPDATE VERSEMENT_OPS SET VO_B_EXCLURE = 1, VO_R_MONTANT_SAISI = 42.5 WHERE DC_ID = %1")
                  .arg(Organismes[0]));
    // With its payment removed, the DGFiP body checks that the calculation adds one.
    Essai.Sql(QStringLiteral("DELETE FROM VERSEMENT_OPS WHERE DC_ID = %1").arg(Organismes[1]));
    // The lowest id is taken because Versement() also reads the first payment by VO_ID, so both
    // look at the same row.
    const QString versement9 =
        Essai.Valeur(QStringLiteral("SELECT MIN(VO_ID) FROM VERSEMENT_OPS WHERE DC_ID = %1").arg(Organismes[3]));
    const QStringList composants =
        Essai.Sql(QStringLiteral("SELECT CV_ID FROM COMPOSANT_VERSEMENT WHERE VO_ID = %1 ORDER BY CV_ID").arg(versement9));
    ASSERT_EQ(composants.size(), 2);
    // The two components now differ only in what matters here: the first carries an entered amount
    // and must be kept, the second has none and must be replaced.
    Essai.Sql(QStringLiteral("UPDATE COMPOSANT_VERSEMENT SET CV_R_MONTANT_SAISI = 7.25 WHERE CV_ID = %1").arg(composants[0]));
    Essai.Sql(QStringLiteral("UPDATE COMPOSANT_VERSEMENT SET CV_R_MONTANT_SAISI = NULL WHERE CV_ID = %1").arg(composants[1]));

    // The corrections of past months count, so the sum must see one.
    Essai.Sql(QStringLiteral("UPDATE REGULARISATION_PAS r JOIN VERSEMENT v ON v.VER_ID = r.VER_ID SET r.RP_R_MTT = "
                             "-12.5 WHERE v.DSN_ID = %1")
                  .arg(Dsn));
    // The update above would pass silently on zero rows, and the corrections would then not be
    // tested at all.
    ASSERT_NE(Essai.Valeur(QStringLiteral("SELECT COUNT(*) FROM REGULARISATION_PAS r JOIN VERSEMENT v ON v.VER_ID = "
                                          "r.VER_ID WHERE v.DSN_ID = %1")
                               .arg(Dsn)),
              QStringLiteral("0"));
    // One individual contribution moves to the AGIRC-ARRCO body's link.
    Essai.Sql(QStringLiteral("UPDATE COTISATION_PROPORTIONNELLE SET DCC_ID = (SELECT MIN(DCC_ID) FROM "
                             "DECLARATION_CONTRAT_CAISSE WHERE DC_ID = %1), CP_B_EXCLURE = 0 WHERE CP_ID = (SELECT "
                             "MIN(c.CP_ID) FROM (SELECT * FROM COTISATION_PROPORTIONNELLE) c JOIN "
                             "DECLARATION_CONTRAT_CAISSE l ON l.DCC_ID = c.DCC_ID WHERE l.DC_ID = %2)")
                  .arg(Organismes[2], Organismes[3]));
    // The first pass makes the changes; the second meets the same expectations on rows already
    // calculated, so a doubled payment, component or amount would show.
    for (int passage = 1; passage <= 2; ++passage) {
        SCOPED_TRACE(passage);
        Calculer();

        QStringList urssaf = Versement(0);
        // Amounts are compared to within half a cent, which absorbs floating-point residue but not
        // a wrong cent.
        EXPECT_NEAR(urssaf.value(0).toDouble(), TotalBordereaux(0), 0.005);
        EXPECT_EQ(urssaf.mid(1, 2), (QStringList{QStringLiteral("42.5"), QStringLiteral("1")}));
        // AGIRC-ARRCO: its links' individual contributions.
        EXPECT_NEAR(
            Versement(2).value(0).toDouble(),
            Essai
                .Valeur(QStringLiteral(
                            "SELECT COALESCE(SUM(COALESCE(c.CP_R_COT_MONTANT_SAISI, c.CP_R_COT_MONTANT_CALC)), 0) "
                            "FROM COTISATION_PROPORTIONNELLE c JOIN BASE_ASSUJETTIE b ON b.BA_ID = c.BA_ID JOIN "
                            "DECLARATION_CONTRAT_CAISSE l ON l.DCC_ID = c.DCC_ID WHERE l.DC_ID = %1 AND "
                            "c.CP_B_EXCLURE = 0 AND b.BA_B_EXCLURE = 0")
                            .arg(Organismes[2]))
                .toDouble(),
            0.005);
        // Two empty sums would also agree, so this makes sure the moved contribution was really
        // counted.
        EXPECT_NE(Versement(2).value(0), QStringLiteral("0"));

        const QStringList dgfip = Versement(1);
        // The corrections are added with their sign: each one is -12.5, so two of them would bring
        // the payment 25 below the tax withheld.
        EXPECT_NEAR(dgfip.value(0).toDouble(),
                    Essai
                        .Valeur(QStringLiteral("SELECT (SELECT SUM(VER_R_MTT_PAS) FROM VERSEMENT WHERE DSN_ID = %1) + "
                                               "(SELECT COALESCE(SUM(r.RP_R_MTT), 0) FROM REGULARISATION_PAS r JOIN "
                                               "VERSEMENT v ON v.VER_ID = r.VER_ID WHERE v.DSN_ID = %1)")
                                    .arg(Dsn))
                        .toDouble(),
                    0.005);
        EXPECT_EQ(dgfip.value(1), QStringLiteral("NULL"));
        EXPECT_EQ(dgfip.value(3), QStringLiteral("DGFIP_PAS"));
        // The payment added in the first pass must be reused in the second, not added again.
        EXPECT_EQ(Essai.Valeur(QStringLiteral("SELECT COUNT(*) FROM VERSEMENT_OPS WHERE DC_ID = %1").arg(Organismes[1])),
                  QStringLiteral("1"));

        // The complementary body: one component for its link, the sum of
        // the individual contributions neither excluded nor on an excluded
        // base; the entered component kept at 0, the other gone.
        const QString attendu = Essai.Valeur(
            QStringLiteral("SELECT CONCAT(l.DCC_TYPE_POP, '|', l.DCC_REFERENCE, '|', LEFT(d.DSN_DATE_MOIS, 6), '|', "
                           "ROUND(SUM(COALESCE(c.CP_R_COT_MONTANT_SAISI, c.CP_R_COT_MONTANT_CALC)), 2)) FROM "
                           "COTISATION_PROPORTIONNELLE c JOIN BASE_ASSUJETTIE b ON b.BA_ID = c.BA_ID JOIN VERSEMENT v "
                           "ON v.VER_ID = b.VER_ID JOIN DSN d ON d.DSN_ID = v.DSN_ID JOIN DECLARATION_CONTRAT_CAISSE l "
                           "ON l.DCC_ID = c.DCC_ID WHERE l.DC_ID = %1 AND c.CP_B_EXCLURE = 0 AND b.BA_B_EXCLURE = 0 "
                           "GROUP BY l.DCC_ID")
                .arg(Organismes[3]));
        // Sorted by CV_ID, the kept component comes before the one added by the calculation, which
        // has a higher id.
        const QStringList stockes = Essai.Sql(
            QStringLiteral("SELECT CV_ID, CV_TYPE_POP, CV_CODE_AFF, CV_PER_AFFECTATION, ROUND(CV_R_MONTANT_CALC, 2), "
                           "CV_R_MONTANT_SAISI FROM COMPOSANT_VERSEMENT WHERE VO_ID = %1 ORDER BY CV_ID")
                .arg(versement9));
        ASSERT_EQ(stockes.size(), 2);
        EXPECT_TRUE(stockes[0].startsWith(composants[0] + u'|'));
        // A kept component gets a calculated amount of 0 beside its entered 7.25; the zero may be
        // printed with or without decimals.
        EXPECT_TRUE(stockes[0].endsWith(QStringLiteral("|0|7.25")) || stockes[0].endsWith(QStringLiteral("|0.00|7.25")))
            << stockes[0].toStdString();
        // The new component's id cannot be known in advance, so the comparison starts after it.
        // The four fields left are population type, reference, period and amount; the period is
        // the first six characters of the month's date, 202403 for 20240301.
        EXPECT_EQ(stockes[1].section(u'|', 1, 4), attendu);
        EXPECT_EQ(stockes[1].section(u'|', 5), QStringLiteral("NULL"));
        // The kept component counts for 0, so the payment's calculated amount equals the new
        // component alone and the 7.25 is not in it.
        EXPECT_NEAR(Versement(3).value(0).toDouble(), attendu.section(u'|', 3).toDouble(), 0.005);
    }
}

// A body that is not stored is refused.
TEST_P(MariaDbCalculVersementsOps, UnOrganismeAbsentEstRefuse)
{
    // Organismes is sorted by id, so this lies well above the last body of the declaration.
    const qint64 absent = Organismes[3].toLongLong() + 1000;
    if (!GetParam()) {
        // The direct call raises EExceptionNet, while the service call below is expected to raise
        // Exception.
        EXPECT_THROW(TCalculVersementsOps(Essai.Acces).Calculer(absent), EExceptionNet);
        return;
    }
    // Only the id is set: the refusal has to come from looking the body up, not from its other
    // fields.
    TDeclarationCaisse organisme;
    organisme.SetId(absent);
    EXPECT_THROW(Essai.Bases.Creer(Essai.Base)->CalculerVersementsOpsDeclarationCaisse(organisme), Exception);
}

// Bool() gives false then true, so each test runs once on the direct calculation and once through
// the service.
INSTANTIATE_TEST_SUITE_P(Appel, MariaDbCalculVersementsOps, ::testing::Bool(), TDeclarationDsnEssai::NomAppel);
