// The reduction and exemption reports on the demo firm's DOS001: the
// general reduction's global rows of every contract over a quarter against
// the mariadb client, then an establishment of the test's own whose
// contracts hold the cases (rubric ranges, a contract without payslip, a
// payslip across the period's end, zones over one and three months, ACRE's
// ceiling and exemptions, a contract paid from June, lines summing to 0),
// the printed pages, the shading and the CSV files read back by Python.
#include "payroll/editions/tests/EditionsDemoMariaDb.h"

#include "data/datasets/Field.h"
#include "demo/generateur/InsertionsDemo.h"
#include "demo/generateur/PartieExonerationsDemo.h"
#include "payroll/editions/exonerations/RapportsExo.h"
#include "reports/quickrep/PageQR.h"
#include "reports/quickrep/QuickRep.h"
#include "testsupport/OutilsProcessus.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <map>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int EtabEssai = 930;

class MariaDbExonerations : public qeltest::EditionsDemoMariaDb
{
protected:
    static void SetUpTestSuite()
    {
        // The demo with its reductions and exemptions, then the test's own rows.
        DemoPaieMariaDb::SetUpTestSuite();
        if (!Serveur.Valid())
            return;
        // Written twice, as a demo brought up to date: the same data.
        for (QStringList* etat : {&EtatDemo, &EtatDemoRepris}) {
            TTransactionDemo t(Cnx);
            TPartieExonerationsDemo::Ecrire(Cnx, BaseDossier);
            t.Valider();
            *etat = qeltest::LignesSqlMariaDb(
                Serveur, BaseDossier,
                u"SELECT c.CTT_ID, c.CTT_TYPE_EXO, l.RUB_ID, b.BUL_PERIODE, l.LB_R_MT_3, l.LB_R_MT_6, l.LB_R_MT_8, "
                "l.LB_R_MT_9, l.LB_R_MT_10 FROM CONTRAT c JOIN BULLETIN b ON b.CTT_ID = c.CTT_ID JOIN LIGNE_BULLETIN "
                "l ON l.BUL_ID = b.BUL_ID WHERE l.RUB_ID IN (2200, 2561) OR l.RUB_ID BETWEEN 2270 AND 2577 OR "
                "l.RUB_ID >= 7463 ORDER BY c.CTT_ID, b.BUL_PERIODE, l.RUB_ID, l.LB_R_MT_6"_s);
        }
        for (const QString& requete : QStringList{
            u"INSERT INTO ETABLISSEMENT (ETAB_ID, ETAB_MATRICULE, ETAB_LIBELLE, ETAB_NUM_LIB_VOIE, ETAB_CODE_POSTAL, "
            "ETAB_VILLE, ETAB_SIREN, ETAB_NIC) VALUES (%1, 'E930', 'Essai exonérations', '3 rue des Essais', "
            "'69001', 'Lyon', '123456789', '00012')"_s.arg(EtabEssai),
            u"INSERT INTO SALARIE (SAL_ID, SAL_MATRICULE, SAL_NOM_USAGE, SAL_NOM_NAISSANCE, SAL_PRENOM) VALUES "
            "(9701, 'X01', '', 'Réduit', 'Rita'), (9702, 'X02', 'Sans', 'Paie', 'Paul'), "
            "(9703, 'X03', '', 'Zone', 'Zoé'), (9704, 'X04', '', 'Créateur', 'Cyril'), "
            "(9705, 'X05', '', 'Outremer', 'Olga'), (9706, 'X06', '', 'Juin', 'Jules'), "
            "(9708, 'X08', '', 'Domicile', 'Dora')"_s,
            u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_DATE_ENTREE, CTT_DATE_SORTIE, CTT_TYPE_EXO) VALUES "
            "(9801, 9701, %1, '20230101', '', ''), (9802, 9702, %1, '20230101', NULL, ''), "
            "(9803, 9703, %1, '20230101', '', '27'), (9804, 9704, %1, '20230101', '', '17'), "
            "(9805, 9705, %1, '20230101', '', '40'), (9806, 9706, %1, '20240601', '', ''), "
            "(9807, 9701, %1, '20240101', '20240131', ''), (9808, 9708, %1, '20230101', '', '')"_s.arg(EtabEssai),
            u"INSERT INTO BULLETIN (BUL_ID, CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN, BUL_PERIODE) VALUES "
            "(98011, 9801, '20240101', '20240131', '202401'), (98012, 9801, '20240201', '20240229', '202402'), "
            "(98013, 9801, '20240301', '20240331', '202403'), (98014, 9801, '20240325', '20240405', '202404'), "
            "(98010, 9801, '20231201', '20231231', '202312'), "
            "(98031, 9803, '20240101', '20240131', '202401'), (98032, 9803, '20240201', '20240229', '202402'), "
            "(98033, 9803, '20240301', '20240331', '202403'), "
            "(98042, 9804, '20240201', '20240229', '202402'), (98043, 9804, '20240301', '20240331', '202403'), "
            "(98051, 9805, '20240101', '20240131', '202401'), "
            "(98066, 9806, '20240601', '20240630', '202406'), (98067, 9806, '20240701', '20240731', '202407'), "
            "(98068, 9806, '20240801', '20240831', '202408'), "
            "(98071, 9807, '20240101', '20240131', '202401'), (98081, 9808, '20240101', '20240131', '202401')"_s,
            // Contract 9801, each month of the quarter: the reduction over
            // five rubrics (2573's employer amount negative too), the
            // coefficient, the minimum wage and the wages.
            u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_R_MT_3, LB_R_MT_6, LB_R_MT_8, LB_R_MT_9) SELECT b.BUL_ID, "
            "r.RUB_ID, r.M3, r.M6, r.M8, r.M9 FROM BULLETIN b JOIN (SELECT 2000 RUB_ID, 2000 M3, 0 M6, 0 M8, 0 M9 "
            "UNION ALL SELECT 2561, 0, -100, 0.2512, 0 UNION ALL SELECT 2571, 0, -20, 0, 0 UNION ALL SELECT 2577, 0, "
            "-5, 0, 0 UNION ALL SELECT 2563, 0, -3, 0, 0 UNION ALL SELECT 2573, 0, -2, 0, 0 UNION ALL SELECT 2576, 0, "
            "-1000, 0, 0 UNION ALL SELECT 7561, 0, 1766.92, 0, 2100 UNION ALL SELECT 7562, 0, 1950, 0, 0) r "
            "WHERE b.BUL_ID IN (98011, 98012, 98013)"_s,
            u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_R_MT_3, LB_R_MT_6, LB_R_MT_8, LB_R_MT_9, LB_R_MT_10) "
            "VALUES (98014, 2000, 999, 0, 0, 0, 0), (98010, 2000, 3333, 0, 0, 0, 0), "
            // The zones contract.
            "(98031, 2473, 0, -50, 0.3, 0, 0), (98031, 2480, 0, -10, 0, 0, 0), (98031, 7561, 0, 1766.92, 0, 0, 0), "
            "(98032, 2473, 0, -50, 0.3, 0, 0), (98032, 2480, 0, -10, 0, 0, 0), (98032, 7561, 0, 1766.92, 0, 0, 0), "
            "(98033, 2473, 0, -50, 0.3, 0, 0), (98033, 2480, 0, -10, 0.05, 0, 0), "
            "(98033, 7561, 0, 1766.92, 0, 0, 0), "
            // ACRE: ceiling in column 8, exemptions employer and employee.
            "(98042, 2000, 2500, 0, 0, 0, 0), (98042, 2200, 0, 0, 1000, 0, 0), (98042, 2270, -20, -100, 0, 0, 0), "
            "(98043, 2000, 3000, 0, 0, 0, 0), (98043, 2200, 0, 0, 1234.5678, 0, 0), "
            "(98043, 2270, -50, -150, 0, 0, 0), "
            // Overseas, with ACRE's rubric that must not list it there.
            "(98051, 2460, 0, -40, 0, 0, 0), (98051, 7463, 0, 0, 0, 0.1234, 0), (98051, 2270, -5, -5, 0, 0, 0), "
            // Paid from June; July's lines sum to 0 and have no paid wage.
            "(98066, 2000, 1000, 0, 0, 0, 0), (98066, 7562, 0, 900, 0, 0, 0), (98067, 2000, 500, 0, 0, 0, 0), "
            "(98067, 2000, -500, 0, 0, 0, 0), (98067, 2561, 0, 10, 0, 0, 0), (98067, 2561, 0, -10, 0, 0, 0), "
            "(98068, 2000, 1200, 0, 0, 0, 0), (98068, 5000, 0, 480.5, 0, 0, 0), "
            "(98071, 2000, 100, 0, 0, 0, 0), "
            // Home help.
            "(98081, 2556, 0, -30, 0, 0, 0), (98081, 7560, 0, 0, 0, 1800, 0.4)"_s,
             })
            qeltest::SortieClientMariaDb(Serveur, BaseDossier, {u"-e"_s, requete});
    }

    static inline QStringList EtatDemo, EtatDemoRepris;

    std::unique_ptr<TParamsEdition> Essai(TDateTime Deb, TDateTime Fin)
    {
        auto p = Params(Deb, Fin);
        p->Etabs().IdsSel = QStringList{QString::number(EtabEssai)};
        return p;
    }

    // The form's rows by contract (global) or by contract and code
    // (detailed: key contract * 10 + code), each as its fields' texts for
    // CSV (AsString; null reads "NULL").
    template <class G>
    std::map<int, std::map<QString, QString>> Lignes(G& Generateur, TParamsEdition& Params)
    {
        Generateur.Charger(&Params, {}, nullptr);
        TQELMemTable& t = *Generateur.IQRCharge()->Fiche().GetKbmMemTable();
        std::map<int, std::map<QString, QString>> lignes;
        const bool detaillee = t.FindField(u"Code"_s) != nullptr;
        for (t.First(); !t.Eof(); t.Next()) {
            const int cle = t.FieldByName(u"CttId"_s)->AsInteger() * (detaillee ? 10 : 1)
                + (detaillee ? t.FieldByName(u"Code"_s)->AsInteger() : 0);
            for (int i = 0; i < t.FieldCount(); ++i) {
                TField* f = t.Fields(i);
                lignes[cle][f->FieldName()] = f->IsNull() ? u"NULL"_s : f->DisplayText();
            }
        }
        return lignes;
    }
};

TEST_F(MariaDbExonerations, GeneralReductionOfEveryContractOverAQuarterAgreesWithTheClient)
{
    const auto p = Params(EncodeDate(2024, 1, 1), EncodeDate(2024, 3, 31));
    TGenererEditionReducGeneGlobale g;
    const auto lignes = Lignes(g, *p);
    // The contracts active in the quarter, with the sums of their payslips
    // that start and end in it.
    const QStringList attendu = qeltest::LignesSqlMariaDb(
        Serveur, BaseDossier,
        u"SELECT c.CTT_ID, "
        "SUM(CASE WHEN l.RUB_ID = 2000 THEN l.LB_R_MT_3 END), "
        "SUM(CASE WHEN l.RUB_ID = 7562 THEN l.LB_R_MT_6 END), "
        "SUM(CASE WHEN l.RUB_ID = 7561 THEN l.LB_R_MT_9 END), "
        "SUM(CASE WHEN l.RUB_ID = 7561 THEN l.LB_R_MT_6 END), "
        "SUM(CASE WHEN l.RUB_ID = 2561 THEN l.LB_R_MT_8 END), "
        "-SUM(CASE WHEN l.RUB_ID IN (2561, 2571, 2577, 2578, 2563, 2573) THEN l.LB_R_MT_6 END) "
        "FROM CONTRAT c LEFT JOIN BULLETIN b ON b.CTT_ID = c.CTT_ID AND b.BUL_DATE_DEB BETWEEN '20240101' AND "
        "'20240331' AND b.BUL_DATE_FIN BETWEEN '20240101' AND '20240331' LEFT JOIN LIGNE_BULLETIN l ON "
        "l.BUL_ID = b.BUL_ID WHERE c.CTT_DATE_ENTREE <= '20240331' AND (c.CTT_DATE_SORTIE = '' OR "
        "c.CTT_DATE_SORTIE IS NULL OR c.CTT_DATE_SORTIE >= '20240101') GROUP BY c.CTT_ID"_s);
    ASSERT_GE(attendu.size(), 8);
    ASSERT_EQ(lignes.size(), size_t(attendu.size()));
    const QString colonnes[] = {u"Brut"_s,          u"SalaireVerse"_s, u"SalaireHabituel"_s,
                                u"SMICPourCoeff"_s, u"Coefficient"_s,  u"Reduction"_s};
    int avecReduction = 0;
    for (const QString& ligne : attendu) {
        const QStringList v = ligne.split(u'|');
        SCOPED_TRACE(ligne.toStdString());
        const auto it = lignes.find(v[0].toInt());
        ASSERT_NE(it, lignes.end());
        for (int i = 0; i < 6; ++i) {
            const QString lu = it->second.at(colonnes[i]);
            const Currency attenduI = Montant(v[i + 1]);
            if (i == 5 && attenduI == Currency{}) {
                EXPECT_EQ(lu, u"NULL"_s) << qPrintable(colonnes[i]);
                continue;
            }
            avecReduction += i == 5;
            EXPECT_EQ(lu, FormatFloat(i == 4 ? u"0.000"_s : u"#,##0.00"_s, attenduI.ToDouble()))
                << qPrintable(colonnes[i]);
        }
        EXPECT_EQ(it->second.at(u"Coefficient4Dec"_s), u"NULL"_s);
    }
    EXPECT_GE(avecReduction, 2);
}

TEST_F(MariaDbExonerations, TheDemoWrittenAgainIsTheSame)
{
    ASSERT_GT(EtatDemo.size(), 20);
    EXPECT_EQ(EtatDemo, EtatDemoRepris);
    QSet<QString> types;
    for (const QString& l : EtatDemo)
        types << l.section(u'|', 1, 1);
    for (const QString& t : {u"17"_s, u"19"_s, u"27"_s, u"40"_s})
        EXPECT_TRUE(types.contains(t)) << qPrintable(t) << qPrintable(EtatDemo.join(u'\n'));
}

// The demo's own contracts (below the test's ids) fill every report: each
// report finds a demo contract with a reduction or exemption in March.
TEST_F(MariaDbExonerations, TheDemoFillsEveryReport)
{
    const auto p = Params(EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 31));
    const auto verifier = [&](auto Generateur, const char* Nom, const char* Champ) {
        SCOPED_TRACE(Nom);
        const auto l = Lignes(Generateur, *p);
        int remplies = 0;
        for (const auto& [cle, r] : l)
            if (r.at(u"CttId"_s).toInt() < 9000 && r.at(QLatin1String(Champ)) != u"NULL"_s
                && r.at(QLatin1String(Champ)) != u"0,00"_s)
                ++remplies;
        EXPECT_GE(remplies, 1);
    };
    verifier(TGenererEditionReducGeneGlobale(), "réduction générale", "SMICPourCoeff");
    verifier(TGenererEditionReducGeneGlobale(), "réduction générale", "Coefficient");
    verifier(TGenererEditionReducGeneDetaillee(), "réduction générale détaillée", "ValTotal");
    verifier(TGenererEditionExoADFGlobale(), "aide à domicile", "Reduction");
    verifier(TGenererEditionExoADFDetaillee(), "aide à domicile détaillée", "ValP3");
    verifier(TGenererEditionExoLODEOMGlobale(), "outre-mer", "Coefficient4Dec");
    verifier(TGenererEditionExoLODEOMDetaillee(), "outre-mer détaillée", "ValP3");
    verifier(TGenererEditionExoZrrZrdZfuGlobale(), "zones", "Reduction");
    verifier(TGenererEditionExoZrrZrdZfuDetaillee(), "zones détaillée", "ValP3");
    verifier(TGenererEditionEtatExoAcreGlobale(), "ACRE", "ExoTotale");
    verifier(TGenererEditionEtatExoAcreGlobale(), "ACRE", "Plafond");
    verifier(TGenererEditionEtatExoAcreDetaillee(), "ACRE détaillée", "ValP3");
}

TEST_F(MariaDbExonerations, GlobalRowsOfTheCases)
{
    const auto p = Essai(EncodeDate(2024, 1, 1), EncodeDate(2024, 3, 31));
    TGenererEditionReducGeneGlobale g;
    const auto l = Lignes(g, *p);
    // 9806 starts in June: not selected.
    ASSERT_EQ(l.size(), 7u);
    EXPECT_EQ(l.count(9806), 0u);
    const auto& r = l.at(9801);
    // The payslip across the period's end and December's are left out;
    // 2576 is outside the ranges, 2577 within.
    EXPECT_EQ(r.at(u"Brut"_s), u"6 000,00"_s);
    EXPECT_EQ(r.at(u"Reduction"_s), u"390,00"_s);
    EXPECT_EQ(r.at(u"Coefficient"_s), u"0,754"_s);
    EXPECT_EQ(r.at(u"SMICPourCoeff"_s), u"5 300,76"_s);
    EXPECT_EQ(r.at(u"SalaireVerse"_s), u"5 850,00"_s);
    EXPECT_EQ(r.at(u"SalaireHabituel"_s), u"6 300,00"_s);
    EXPECT_EQ(r.at(u"EtabSIRET"_s), u"12345678900012"_s);
    EXPECT_EQ(r.at(u"SalNom"_s), u"Réduit"_s);
    EXPECT_EQ(l.at(9802).at(u"SalNom"_s), u"Sans"_s);
    // Without payslip: zeros, the reduction empty.
    for (const char* c : {"Brut", "SalaireVerse", "SalaireHabituel", "SMICPourCoeff"})
        EXPECT_EQ(l.at(9802).at(QLatin1String(c)), u"0,00"_s) << c;
    EXPECT_EQ(l.at(9802).at(u"Coefficient"_s), u"0,000"_s);
    EXPECT_EQ(l.at(9802).at(u"Reduction"_s), u"NULL"_s);

    // The home-help family on the same contracts.
    TGenererEditionExoADFGlobale adf;
    const auto a = Lignes(adf, *p);
    EXPECT_EQ(a.at(9808).at(u"Reduction"_s), u"30,00"_s);
    EXPECT_EQ(a.at(9808).at(u"SMICPourCoeff"_s), u"1 800,00"_s);
    EXPECT_EQ(a.at(9808).at(u"Coefficient"_s), u"0,400"_s);
    EXPECT_EQ(a.at(9801).at(u"Reduction"_s), u"NULL"_s);

    // Overseas: only type 40, with the four-decimal coefficient.
    TGenererEditionExoLODEOMGlobale dom;
    const auto d = Lignes(dom, *p);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d.at(9805).at(u"Coefficient4Dec"_s), u"0,1234"_s);
    EXPECT_EQ(d.at(9805).at(u"Coefficient"_s), u"NULL"_s);
    EXPECT_EQ(d.at(9805).at(u"Reduction"_s), u"40,00"_s);
}

TEST_F(MariaDbExonerations, ZonesLeaveTheMonthlyColumnsEmptyOverSeveralMonths)
{
    const struct
    {
        const char* Nom;
        TDateTime Deb, Fin;
        const char* Smic;
        const char* Coef;
        const char* Reduction;
    } cas[] = {
        {"trimestre", EncodeDate(2024, 1, 1), EncodeDate(2024, 3, 31), "NULL", "NULL", "180,00"},
        {"mars", EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 31), "1 766,92", "0,350", "60,00"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        const auto p = Essai(c.Deb, c.Fin);
        TGenererEditionExoZrrZrdZfuGlobale g;
        const auto l = Lignes(g, *p);
        ASSERT_EQ(l.size(), 1u);
        const auto& r = l.at(9803);
        EXPECT_EQ(r.at(u"SMICPourCoeff"_s), QString::fromUtf8(c.Smic));
        EXPECT_EQ(r.at(u"Coefficient"_s), QString::fromUtf8(c.Coef));
        EXPECT_EQ(r.at(u"Reduction"_s), QString::fromUtf8(c.Reduction));
        EXPECT_EQ(g.IQRCharge()->Fiche().Titre(), u"Exonération ZFU globale"_s);
    }
    // The detailed layout: no total for the minimum wage and the coefficient.
    const auto p = Essai(EncodeDate(2024, 1, 1), EncodeDate(2024, 3, 31));
    TGenererEditionExoZrrZrdZfuDetaillee g;
    const auto l = Lignes(g, *p);
    EXPECT_EQ(g.IQRCharge()->Fiche().Titre(), u"Exonération ZFU détaillée"_s);
    EXPECT_EQ(l.at(98036).at(u"ValP3"_s), u"1766,92"_s);
    EXPECT_EQ(l.at(98036).at(u"ValTotal"_s), u"NULL"_s);
    EXPECT_EQ(l.at(98037).at(u"ValTotal"_s), u"NULL"_s);
    EXPECT_EQ(l.at(98038).at(u"ValTotal"_s), u"180,00"_s);
}

TEST_F(MariaDbExonerations, ZoneTitleWithoutAnyZoneContractInTheYear)
{
    // No zone contract of the establishment in 2022: two blanks between the words.
    const auto p = Essai(EncodeDate(2022, 1, 1), EncodeDate(2022, 3, 31));
    EXPECT_EQ(TFormRapportExo::TypeExo(*p), QString());
    const auto q = Essai(EncodeDate(2024, 1, 1), EncodeDate(2024, 3, 31));
    EXPECT_EQ(TFormRapportExo::TypeExo(*q), u"ZFU"_s);
}

TEST_F(MariaDbExonerations, DetailedRowsByMonth)
{
    // November to February: only February's year counts.
    const auto p = Essai(EncodeDate(2023, 11, 1), EncodeDate(2024, 2, 29));
    TGenererEditionReducGeneDetaillee g;
    const auto l = Lignes(g, *p);
    EXPECT_EQ(g.IQRCharge()->Fiche().LibPeriode(), u"Pour l'année 2024"_s);
    // 9801: January to March (December 2023 left out), April's payslip
    // ends in April.
    const auto& brut = l.at(98011);
    EXPECT_EQ(brut.at(u"Libelle"_s), u"Brut"_s);
    EXPECT_EQ(brut.at(u"ValP1"_s), u"2000,00"_s);
    EXPECT_EQ(brut.at(u"ValP4"_s), u"999,00"_s);
    EXPECT_EQ(brut.at(u"ValP12"_s), u"NULL"_s);
    EXPECT_EQ(brut.at(u"ValTotal"_s), u"6999,00"_s);

    // 9806, paid from June.
    const auto& b = l.at(98061);
    for (int m = 1; m <= 5; ++m)
        EXPECT_EQ(b.at(u"ValP%1"_s.arg(m)), u"NULL"_s) << m;
    EXPECT_EQ(b.at(u"ValP6"_s), u"1000,00"_s);
    EXPECT_EQ(b.at(u"ValP7"_s), u"0,00"_s); // lines summing to 0
    EXPECT_EQ(b.at(u"ValP8"_s), u"1200,00"_s);
    EXPECT_EQ(b.at(u"ValTotal"_s), u"2200,00"_s);
    // No abated gross all year: no row; every other line has its row.
    EXPECT_EQ(l.count(98062), 0u);
    for (int code : {1, 3, 4, 5, 6, 7, 8})
        EXPECT_EQ(l.count(98060 + code), 1u) << code;
    // July has lines but no paid wage: empty.
    EXPECT_EQ(l.at(98064).at(u"ValP6"_s), u"900,00"_s);
    EXPECT_EQ(l.at(98064).at(u"ValP7"_s), u"NULL"_s);
    // The reduction summing to 0 in July stays empty (zero is null); with
    // no month the line has no total.
    EXPECT_EQ(l.at(98068).at(u"ValP7"_s), u"NULL"_s);
    EXPECT_EQ(l.at(98068).at(u"ValTotal"_s), u"NULL"_s);
    EXPECT_EQ(l.at(98063).at(u"ValP8"_s), u"480,50"_s);
    // The total is the sum of the months.
    for (const auto& [cle, r] : l) {
        if (r.at(u"ValTotal"_s) == u"NULL"_s)
            continue;
        Currency somme;
        for (int m = 1; m <= 12; ++m)
            if (const QString v = r.at(u"ValP%1"_s.arg(m)); v != u"NULL"_s)
                somme = somme + StrToCurr(v);
        EXPECT_EQ(FormatFloat(u"0.00##"_s, somme.ToDouble()), r.at(u"ValTotal"_s)) << cle;
    }
    // A contract without payslip in the year has no row.
    EXPECT_EQ(l.count(98021), 0u);
}

TEST_F(MariaDbExonerations, AcreCeilingAndExemptions)
{
    const auto p = Essai(EncodeDate(2024, 1, 1), EncodeDate(2024, 3, 31));
    TGenererEditionEtatExoAcreDetaillee d;
    const auto l = Lignes(d, *p);
    // Only the type 17 contract, whatever the others' rubric 2270.
    for (const auto& [cle, r] : l)
        EXPECT_EQ(cle / 10, 9804);
    EXPECT_EQ(l.at(98044).at(u"ValP3"_s), u"1234,5678"_s);
    EXPECT_EQ(l.at(98045).at(u"ValP3"_s), u"925,9258"_s);
    EXPECT_EQ(l.at(98045).at(u"ValP2"_s), u"750,00"_s);
    EXPECT_EQ(l.at(98045).at(u"ValTotal"_s), u"1675,9258"_s);
    EXPECT_EQ(l.at(98046).at(u"ValP3"_s), u"200,00"_s);
    EXPECT_EQ(l.at(98047).at(u"ValP3"_s), u"150,00"_s);
    EXPECT_EQ(l.at(98048).at(u"ValP3"_s), u"50,00"_s);
    EXPECT_EQ(l.count(98042), 0u);

    TGenererEditionEtatExoAcreGlobale g;
    const auto gl = Lignes(g, *p);
    ASSERT_EQ(gl.size(), 1u);
    const auto& r = gl.at(9804);
    EXPECT_EQ(r.at(u"Brut"_s), u"5 500,00"_s);
    EXPECT_EQ(r.at(u"BrutAbattu"_s), u"0,00"_s);
    EXPECT_EQ(r.at(u"SalaireVerse"_s), u"NULL"_s);
    EXPECT_EQ(r.at(u"Plafond"_s), u"2 234,57"_s);
    EXPECT_EQ(r.at(u"ExoPat"_s), u"250,00"_s);
    EXPECT_EQ(r.at(u"ExoSal"_s), u"70,00"_s);
    EXPECT_EQ(r.at(u"ExoTotale"_s), u"320,00"_s);
    TQELMemTable& t = *g.IQRCharge()->Fiche().GetKbmMemTable();
    t.First();
    EXPECT_EQ(Currency::FromDouble(t.FieldByName(u"75PPlafond"_s)->AsFloat()), Currency::FromRaw(16759258));
}

TEST_F(MariaDbExonerations, NothingToPrintWithoutContract)
{
    const auto p = Essai(EncodeDate(2022, 1, 1), EncodeDate(2022, 3, 31));
    TGenererEditionReducGeneGlobale g;
    EXPECT_THROW(g.Charger(p.get(), {}, nullptr), ERienAImprimerException);
    TGenererEditionEtatExoAcreDetaillee d;
    EXPECT_THROW(d.Charger(p.get(), {}, nullptr), ERienAImprimerException);
}

TEST_F(MariaDbExonerations, GlobalPagesCountRowsAndShadeAcrossEstablishments)
{
    const auto p = Params(EncodeDate(2024, 1, 1), EncodeDate(2024, 3, 31));
    TGenererEditionReducGeneGlobale g;
    g.Charger(p.get(), {}, nullptr);
    TFormReducGeneGlobale& f = g.IQRCharge()->Fiche();
    TQuickRep& r = *f.QuickRep();
    r.Preparer();
    ASSERT_GE(r.NbPages(), 2);
    const int nbLignes = f.GetKbmMemTable()->RecordCount();
    // The matricules of every page, in order, with the colour of their band.
    int vues = 0;
    QStringList etablissements;
    for (int i = 0; i < r.NbPages(); ++i) {
        const TPageQR& page = r.Page(i);
        QImage image(r.Feuille().size().toSize(), QImage::Format_RGB32);
        image.fill(Qt::black);
        {
            QPainter peintre(&image);
            page.Dessiner(peintre);
        }
        // The matricule's zone ends 3 units before the name's column.
        const qreal finMatricule = r.Corps().left() + r.Corps().width() * 0.08 - 3;
        std::vector<const TTraceTexteQR*> matricules;
        for (const TTraceQR& trace : page.Traces)
            if (const auto* t = std::get_if<TTraceTexteQR>(&trace);
                t && std::abs(t->Zone.right() - finMatricule) < 0.5 && !t->Police.bold())
                matricules.push_back(t);
        for (const TTraceTexteQR* t : matricules) {
            ++vues;
            const QColor attendu = vues % 2 == 1 ? QColor(Qt::white) : TFormRapportExo::CouleurLignePaire();
            EXPECT_EQ(image.pixelColor(int(r.Corps().left() + r.Corps().width() * 0.5), int(t->Zone.center().y())),
                      attendu)
                << qPrintable(t->Texte) << " ligne " << vues;
        }
        for (const TTexteQR& t : page.Textes)
            if (t.Texte.startsWith(u"SIRET : "_s))
                etablissements << t.Texte;
    }
    EXPECT_GE(etablissements.size(), 2);
    EXPECT_EQ(vues, nbLignes);
    const QString resume = u"  Total des %1 employés"_s.arg(nbLignes);
    bool trouve = false;
    for (const TTexteQR& t : r.Page(r.NbPages() - 1).Textes)
        trouve = trouve || t.Texte == resume;
    EXPECT_TRUE(trouve) << qPrintable(resume);
    EXPECT_EQ(f.NumLigne(), nbLignes);
}

TEST_F(MariaDbExonerations, PrintedPagesOfTheDetailedAndAcreReports)
{
    const auto p = Essai(EncodeDate(2024, 1, 1), EncodeDate(2024, 3, 31));
    TGenererEditionEtatExoAcreGlobale g;
    g.Charger(p.get(), {}, nullptr);
    TQuickRep& r = *g.IQRCharge()->QuickRep();
    r.Preparer();
    QStringList textes;
    for (const TTexteQR& t : r.Page(0).Textes)
        textes << t.Texte;
    for (const char* attendu :
         {"Etat exonération ACRE globale", "Aucun filtre - Aucun tri", "Pour la période du 01/01/2024 au 31/03/2024",
          "D001", "Essai exonérations", "3 rue des Essais", "69001 Lyon", "SIRET : 12345678900012", "Exo. Salarial",
          "75% du Plafond", "1 675,93", "320,00", "  Total des 1 employés", "Total Exonérations"})
        EXPECT_TRUE(textes.contains(QString::fromUtf8(attendu))) << attendu << "\n" << qPrintable(textes.join(u" | "));

    TGenererEditionReducGeneDetaillee d;
    d.Charger(p.get(), {}, nullptr);
    TQuickRep& rd = *d.IQRCharge()->QuickRep();
    rd.Preparer();
    textes.clear();
    for (const TTexteQR& t : rd.Page(0).Textes)
        textes << t.Texte;
    for (const char* attendu : {"Etat réduction générale détaillée", "Pour l'année 2024", "  X01 - Rita Réduit",
                                "Janvier", "Décembre", "Brut", "Réduction", "6999,00", "Page - 1"})
        EXPECT_TRUE(textes.contains(QString::fromUtf8(attendu))) << attendu << "\n" << qPrintable(textes.join(u" | "));
}

TEST_F(MariaDbExonerations, CsvFilesReadBackByPython)
{
    const auto p = Essai(EncodeDate(2024, 1, 1), EncodeDate(2024, 3, 31));
    p->SetFormat(TParamsEditionGen::fExportCSV);
    const struct
    {
        std::function<QString()> Exporter;
        const char* Fichier;
        int Colonnes;
        const char* Entetes;
    } cas[] = {
        {[&] {
             TGenererEditionReducGeneGlobale g;
             g.Charger(p.get(), {}, nullptr);
             return g.ExporterCSV();
         },
         "Réduction générale globale (D001 01-03.2024).csv", 22,
         "EtabId|Matricule étab.|Etablissement|Adresse|Cplt adresse|Code postal|Ville|SIRET|SalId|Matricule sal.|"
         "Nom sal.|Prénom sal.|CttId|Catégorie|Service / équipe|Brut|Salaire versé|Salaire habituel|"
         "SMIC pour coeff.|Coefficient|Réduction|Coefficient"},
        {[&] {
             TGenererEditionExoADFDetaillee g;
             g.Charger(p.get(), {}, nullptr);
             return g.ExporterCSV();
         },
         "Exonération aide à domicile détaillé (D001 01-03.2024).csv", 30, nullptr},
        {[&] {
             TGenererEditionEtatExoAcreGlobale g;
             g.Charger(p.get(), {}, nullptr);
             return g.ExporterCSV();
         },
         "Etat exonération ACRE globale (D001 01-03.2024).csv", 23, nullptr},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Fichier);
        const QString fichier = c.Exporter();
        EXPECT_EQ(QFileInfo(fichier).fileName(), QString::fromUtf8(c.Fichier));
        const QList<QStringList> lignes = qeltest::LireCSVAvecPython(fichier);
        ASSERT_GE(lignes.size(), 2);
        for (const QStringList& l : lignes)
            EXPECT_EQ(l.size(), c.Colonnes);
        if (c.Entetes) {
            EXPECT_EQ(lignes[0].join(u'|'), QString::fromUtf8(c.Entetes));
        }
    }
}

// The ten reports on the demo's DOS001 over the first quarter, in the
// preview (light and dark) and their first pages.
TEST_F(MariaDbExonerations, Captures)
{
    const auto p = Params(EncodeDate(2024, 1, 1), EncodeDate(2024, 3, 31));
    const auto capturer = [&](auto Generateur, const char* Nom) {
        SCOPED_TRACE(Nom);
        Generateur.Charger(p.get(), {}, nullptr);
        Capturer(*Generateur.IQRCharge()->QuickRep(), QLatin1String(Nom));
    };
    capturer(TGenererEditionReducGeneGlobale(), "exo-reduction-generale-globale");
    capturer(TGenererEditionReducGeneDetaillee(), "exo-reduction-generale-detaillee");
    capturer(TGenererEditionExoADFGlobale(), "exo-aide-domicile-globale");
    capturer(TGenererEditionExoADFDetaillee(), "exo-aide-domicile-detaillee");
    capturer(TGenererEditionExoLODEOMGlobale(), "exo-outre-mer-globale");
    capturer(TGenererEditionExoLODEOMDetaillee(), "exo-outre-mer-detaillee");
    capturer(TGenererEditionExoZrrZrdZfuGlobale(), "exo-zones-globale");
    capturer(TGenererEditionExoZrrZrdZfuDetaillee(), "exo-zones-detaillee");
    capturer(TGenererEditionEtatExoAcreGlobale(), "exo-acre-globale");
    capturer(TGenererEditionEtatExoAcreDetaillee(), "exo-acre-detaillee");
}

} // namespace
