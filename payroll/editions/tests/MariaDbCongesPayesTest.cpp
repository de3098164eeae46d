// The three paid-leave reports on the demo firm's DOS001 (closing month May
// 2024) and on an establishment of the test's own: the days against the
// closing month's rubrics as the mariadb client reads them, the later of two
// lines, the pair key, the modes and their pages, the valued days, the
// provision's rates and totals, the CSV files read back by Python.
#include "console/paie/tests/DemoPaieMariaDb.h"
#include "payroll/editions/conges/EditionCongesPayes.h"
#include "payroll/editions/conges/EditionCpValorise.h"
#include "payroll/editions/conges/EditionProvisionCp.h"
#include "payroll/editions/tests/CapturesRapport.h"

#include "data/datasets/Field.h"
#include "foundation/platform/QELRegistre.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"
#include "reports/engine/IntegrationQR.h"
#include "testsupport/OutilsProcessus.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <array>
#include <map>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// Both identifiers are above 900, so the queries that filter on ETAB_ID < 900 see the demo's own
// establishments and none of the rows inserted here.
constexpr int EtabEssai = 903;
constexpr int EtabLong = 904;
using P = TParamsEditionCp;

// The rows are inserted once for the whole suite and shared by its tests, while the export folder
// and the report parameters are rebuilt for each test. A test that changes the database must
// therefore put it back before it ends.
class MariaDbCongesPayes : public qeltest::DemoPaieMariaDb
{
protected:
    static void SetUpTestSuite()
    {
        DemoPaieMariaDb::SetUpTestSuite();
        if (!Serveur.Valid())
            return;
        // The rows go in through the mariadb client, not through the application's own data layer,
        // so the reports are tested on data they had no part in writing.
        const auto sql = [](const QString& Requete) { SortieClientMariaDb(Serveur, BaseDossier, {u"-e"_s, Requete}); };
        sql(u"INSERT INTO ETABLISSEMENT (ETAB_ID, ETAB_MATRICULE, ETAB_LIBELLE) VALUES (%1, 'E903', 'Essai congés'), "
            "(%2, 'E904', 'Essai pages')"_s.arg(EtabEssai)
                .arg(EtabLong));
        // 9801 + 9904 = 9802 + 9903: two contracts whose identifiers add up alike.
        sql(u"INSERT INTO SALARIE (SAL_ID, SAL_MATRICULE, SAL_NOM_NAISSANCE, SAL_PRENOM) VALUES "
            "(9801, 'K1', 'Paire', 'Un'), (9802, 'K2', 'Paire', 'Deux'), (9803, 'K3', 'Deux', 'Bulletins'), "
            "(9804, 'K4', 'Negatif', 'Nmoinsun'), (9805, 'K5', 'Nul', 'Solde'), (9806, 'K6', 'Valorise', 'Cout'), "
            "(9807, 'K7', 'Provision', 'Taux'), (9808, 'K8', 'Base', 'Nulle'), (9809, 'K9', 'Article', 'Seul')"_s);
        // The first two contracts are crossed: i = 0 gives contract 9904 to employee 9801 and i =
        // 1 gives 9903 to 9802. From i = 2 on both numbers rise together, from 9905 for 9803 to
        // 9911 for 9809, so K6 is contract 9908 and K9 is 9911.
        QStringList contrats;
        for (int i = 0; i < 9; ++i)
            contrats << u"(%1, %2, %3, '20200101', '')"_s.arg(i < 2 ? 9904 - i : 9903 + i).arg(9801 + i).arg(EtabEssai);
        sql(u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_DATE_ENTREE, CTT_DATE_SORTIE) VALUES "_s
            + contrats.join(u", "_s));
        QStringList bulletins;
        // A payslip's identifier is its contract's times ten, 99030 for 9903, which leaves the
        // last digit free for the extra payslips 99041 and 99051.
        for (int ctt = 9903; ctt <= 9911; ++ctt)
            bulletins << u"(%1, %2, '20240531', '20240501', '20240531', '202405')"_s.arg(ctt * 10).arg(ctt);
        // A second payslip in May, and one in May 2025.
        bulletins << u"(99051, 9905, '20240531', '20240515', '20240531', '202405')"_s
                  << u"(99041, 9904, '20250531', '20250501', '20250531', '202505')"_s;
        sql(u"INSERT INTO BULLETIN (BUL_ID, CTT_ID, BUL_DATE, BUL_DATE_DEB, BUL_DATE_FIN, BUL_PERIODE) VALUES "_s
            + bulletins.join(u", "_s));
        // LB_ID, BUL_ID, RUB_ID, LB_R_MT_1, 2, 3, 6, 10.
        sql(u"INSERT INTO LIGNE_BULLETIN (LB_ID, BUL_ID, RUB_ID, LB_R_MT_1, LB_R_MT_2, LB_R_MT_3, LB_R_MT_6, "
            "LB_R_MT_10) VALUES "
            "(990001, 99040, 9973, 4, 1, 0, 0, 0), (990002, 99030, 9973, 7, 2, 0, 0, 0), "
            "(990003, 99050, 9953, 10, 2, 0, 0, 0), (990004, 99051, 9953, 12, 3, 0, 0, 0), "
            "(990005, 99060, 9963, 5, 7, 0, 0, 0), "
            "(990006, 99070, 9953, 3, 3, 0, 0, 0), "
            "(990007, 99080, 9973, 2.5, 0, 0, 0, 0), (990008, 99080, 9953, 4, 1, 0, 0, 0), "
            "(990009, 99080, 9963, 1, 0, 0, 0, 0), (990010, 99080, 9006, 0, 0, 0, 0, 50), "
            "(990011, 99080, 9979, 1, 2, 3, 0, 0), (990012, 99080, 9008, 0, 0, 0, 0, 101.3333), "
            "(990013, 99090, 2100, 1000, 0, 0, 0, 0), (990014, 99090, 3000, 1000, 0, 0, 425, 0), "
            "(990015, 99090, 9008, 0, 0, 0, 0, 100), (990016, 99090, 9973, 10, 0, 0, 0, 0), "
            "(990017, 99100, 9008, 0, 0, 0, 0, 80), (990018, 99100, 9973, 3, 1, 0, 0, 0), "
            "(990019, 99041, 9973, 9, 0, 0, 0, 0), "
            "(990020, 99110, 9979, 5, 0, 0, 0, 0), (990021, 99110, 9008, 0, 0, 0, 0, 80)"_s);
        // Enough contracts with days in every year to fill several pages.
        QStringList salaries, contratsLongs, bulletinsLongs, lignes;
        // Forty contracts, each with 3 days acquired and 1 taken in each of the three years: a
        // balance of 2 per year, 6 per contract and 240 for the establishment, the total the
        // provision test expects.
        for (int i = 0; i < 40; ++i) {
            const int id = 9850 + i;
            salaries << u"(%1, 'L%2', 'Longue', 'Page%2')"_s.arg(id).arg(i, 2, 10, QChar(u'0'));
            contratsLongs << u"(%1, %2, %3, '20200101', '')"_s.arg(9950 + i).arg(id).arg(EtabLong);
            bulletinsLongs << u"(%1, %2, '20240531', '20240501', '20240531', '202405')"_s.arg(99500 + i).arg(9950 + i);
            for (int rub : {9973, 9953, 9963})
                lignes << u"(%1, %2, 3, 1)"_s.arg(99500 + i).arg(rub);
        }
        sql(u"INSERT INTO SALARIE (SAL_ID, SAL_MATRICULE, SAL_NOM_NAISSANCE, SAL_PRENOM) VALUES "_s
            + salaries.join(u", "_s));
        sql(u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_DATE_ENTREE, CTT_DATE_SORTIE) VALUES "_s
            + contratsLongs.join(u", "_s));
        sql(u"INSERT INTO BULLETIN (BUL_ID, CTT_ID, BUL_DATE, BUL_DATE_DEB, BUL_DATE_FIN, BUL_PERIODE) VALUES "_s
            + bulletinsLongs.join(u", "_s));
        // LB_ID is left to the database here: each payslip has one line per rubric, so no two
        // lines compete and their order has no effect on the result.
        sql(u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_R_MT_1, LB_R_MT_2) VALUES "_s + lignes.join(u", "_s));
    }

    void SetUp() override
    {
        DemoPaieMariaDb::SetUp();
        // A fatal failure in the base SetUp leaves that function but not this one, so it has to be
        // tested before going on with a fixture that is not ready.
        if (HasFatalFailure())
            return;
        // Params names this subfolder as the export path, so it has to exist before a test writes
        // a CSV file.
        ASSERT_TRUE(QDir(Rep.path()).mkpath(u"export"_s));
        // Paired with Finaliser in TearDown, so that the list of reports is set up afresh for each
        // test and does not carry over to the next.
        TListeIntegrationQR::Initialiser();
    }
    void TearDown() override { TListeIntegrationQR::Finaliser(); }

    // The paid-leave year that closes with May of Annee, in a mode, on
    // some establishments (every one of the file when none is given).
    std::unique_ptr<P> Params(P::TPeriodeCp Mode, QStringList Etabs = {}, int Annee = 2024)
    {
        // Both bounds are the first day of a month: 2024 gives 1 June 2023 and 1 May 2024, and the
        // second one designates the closing month. The dataset pointers stay owned by the fixture,
        // so the parameters must not be used after it is gone.
        auto p = std::make_unique<P>(Dossier.get(), Commune.get(), nullptr,
                                     TInfosEdition::Create(Rep.path(), Rep.path(), Rep.path(), u"C1"_s, u"Cabinet Un"_s,
                                                           u"D001"_s, u"Dossier Un"_s),
                                     TPeriode{EncodeDate(Annee - 1, 6, 1), EncodeDate(Annee, 5, 1)});
        // The default takes in the test's establishments 903 and 904 along with the demo's. Tests
        // that want the demo alone pass their own list.
        if (Etabs.isEmpty())
            Etabs = SqlDossier(u"SELECT ETAB_ID FROM ETABLISSEMENT ORDER BY ETAB_ID"_s);
        p->Etabs().IdsSel = Etabs;
        p->SetPeriodeCp(Mode);
        p->SetCheminExport(Rep.filePath(u"export"_s));
        return p;
    }
    static QStringList Essai() { return {QString::number(EtabEssai)}; }

    // The report table's rows by contract: the named columns joined by "|".
    static std::map<int, QString> Lignes(TQELMemTable& Table, const QStringList& Colonnes)
    {
        // The contract is the key, so two rows of one contract would leave just the last one here.
        // The walk also moves the table's cursor to the end.
        std::map<int, QString> r;
        for (Table.First(); !Table.Eof(); Table.Next()) {
            QStringList v;
            for (const QString& c : Colonnes) {
                // Currency fields go through CurrToStr so that the text has no padding zeros,
                // "2,5" and not "2,5000", and can be compared with values formatted the same way
                // from the client's output.
                TField* f = Table.FieldByName(c);
                v << (f->DataType() == ftCurrency ? CurrToStr(f->AsCurrency()) : f->AsString());
            }
            r[Table.FieldByName(u"CttId"_s)->AsInteger()] = v.join(u'|');
        }
        return r;
    }

    // Every text the prepared pages draw, page after page.
    static QStringList TextesPages(TQuickRep& Rapport)
    {
        // The pages have to be prepared before they are counted or read. The texts come in drawing
        // order, which lets the tests find a code and then check the texts that follow it.
        Rapport.Preparer();
        QStringList t;
        for (int i = 0; i < Rapport.NbPages(); ++i)
            for (const TTexteQR& texte : Rapport.Page(i).Textes)
                t << texte.Texte;
        return t;
    }

    // Holds the exported files and, by default, the captures. Each test has its own fixture
    // object, hence its own folder, deleted with it.
    QTemporaryDir Rep;
};

// A value of the mariadb client.
Currency Montant(const QString& Texte)
{
    // The client writes a decimal point where StrToCurr is given a comma. The replacement works on
    // a copy because replace changes the string in place.
    return StrToCurr(QString(Texte).replace(u'.', u','));
}

// Builds the "acquired|taken|balance" text of one year, the balance being worked out here and not
// read: "4" and "1" give "4|1|3". Going through Currency also drops the client's trailing zeros.
QString Jours(const QString& Acquis, const QString& Pris)
{
    const Currency a = StrToCurr(QString(Acquis).replace(u'.', u','));
    const Currency p = StrToCurr(QString(Pris).replace(u'.', u','));
    return CurrToStr(a) + u'|' + CurrToStr(p) + u'|' + CurrToStr(a - p);
}

// The three reports loaded on the same parameters.
struct TTroisRapports
{
    // One parameter object feeds the three generators, so a difference between their pages cannot
    // come from a different mode, period or choice of establishments.
    explicit TTroisRapports(P& Params)
    {
        Jours.Charger(&Params, {}, nullptr);
        Valorises.Charger(&Params, {}, nullptr);
        Provision.Charger(&Params, {}, nullptr);
    }
    // The order, days then valued days then provision, is the one by which the titres and noms
    // tables of the tests are indexed. Change it in all three places.
    std::array<TQuickRep*, 3> Rapports() const
    {
        return {Jours.IQRCharge()->QuickRep(), Valorises.IQRCharge()->QuickRep(), Provision.IQRCharge()->QuickRep()};
    }
    TGenererEditionCongesPayes Jours;
    TGenererEditionCpValorise Valorises;
    TGenererEditionProvisionCp Provision;
};

// The expected rows are rebuilt from a query of the client and compared as a whole map, so a
// missing or an extra contract fails the test just as a wrong figure does.
TEST_F(MariaDbCongesPayes, DaysAreTheClosingMonthsRubricsTheLaterLineWinning)
{
    const auto p = Params(P::teCmDetail);
    TGenererEditionCongesPayes g;
    g.Charger(p.get(), {}, nullptr);
    TQELMemTable& table = *g.IQRCharge()->Fiche().GetKbmMemTable();

    // The oracle: May 2024's lines by contract and rubric, the highest LB_ID last.
    std::map<int, std::map<int, QString>> oracle;
    for (const QString& l : SqlDossier(
             u"SELECT B.CTT_ID, L.RUB_ID, L.LB_R_MT_1, L.LB_R_MT_2 FROM LIGNE_BULLETIN L INNER JOIN BULLETIN B ON "
             "B.BUL_ID = L.BUL_ID WHERE B.BUL_DATE_DEB LIKE '202405%' AND L.RUB_ID IN (9973, 9953, 9963) ORDER BY "
             "L.LB_ID"_s)) {
        const QStringList c = l.split(u'|');
        oracle[c[0].toInt()][c[1].toInt()] = Jours(c[2], c[3]);
    }
    const QString zero = Jours(u"0"_s, u"0"_s);
    std::map<int, QString> attendus;
    for (const auto& [ctt, rubs] : oracle) {
        // A contract with one or two of the three rubrics gets "0|0|0" for the others. One with
        // none, such as 9911, never enters the oracle and so must be absent from the report's
        // table too.
        const auto jours = [&](int Rub) { return rubs.count(Rub) ? rubs.at(Rub) : zero; };
        attendus[ctt] = jours(9973) + u'|' + jours(9953) + u'|' + jours(9963);
    }
    // The names combine to CpEnCoursAcquis, CpEnCoursPris, CpEnCoursSolde and so on. The years
    // must stay in the order 9973, 9953, 9963 used for the expected text.
    QStringList colonnes;
    for (const char* a : {"CpEnCours", "CpN", "CpNM1"})
        for (const char* s : {"Acquis", "Pris", "Solde"})
            colonnes << QLatin1String(a) + QLatin1String(s);
    const std::map<int, QString> lus = Lignes(table, colonnes);
    EXPECT_EQ(lus, attendus);
    // The test's own establishments account for 48 of these contracts, 40 in the long one and 8 in
    // the other, so passing 50 requires that the demo contributes some.
    ASSERT_GT(attendus.size(), 50u);
    // The later of 9905's two payslips; the pair key keeps 9903 and 9904 apart.
    EXPECT_EQ(attendus.at(9905), zero + u'|' + Jours(u"12"_s, u"3"_s) + u'|' + zero);
    // Sections 0 to 2 are the current year's three figures. Were the two contracts mixed up by the
    // sum of their identifiers, one would carry the other's days.
    EXPECT_EQ(lus.at(9904).section(u'|', 0, 2), Jours(u"4"_s, u"1"_s));
    EXPECT_EQ(lus.at(9903).section(u'|', 0, 2), Jours(u"7"_s, u"2"_s));
    // The demo's own contracts have figures.
    EXPECT_GT(
        std::count_if(lus.begin(), lus.end(),
                      [&](const auto& l) { return l.first < 9000 && l.second != zero + u'|' + zero + u'|' + zero; }),
        3);
}

// The same pair is checked on the printed pages, where the grouping decides when a new header and
// a new total are drawn.
TEST_F(MariaDbCongesPayes, ContractsWhoseIdentifiersAddUpAlikeAreTwoGroups)
{
    const auto p = Params(P::teCmDetail, Essai());
    TGenererEditionCongesPayes g;
    g.Charger(p.get(), {}, nullptr);
    const QStringList t = TextesPages(*g.IQRCharge()->QuickRep());
    // Each contract's header, then its own year line and total.
    const auto bloc = [&t](const QString& Code) { return t.mid(t.indexOf(Code), 12).join(u'/'); };
    EXPECT_EQ(bloc(u"K1"_s), u"K1/Paire/Un/Juin 2023 / Mai 2024/En cours /4/1/3/Total /4/1/3"_s);
    EXPECT_EQ(bloc(u"K2"_s), u"K2/Paire/Deux/Juin 2023 / Mai 2024/En cours /7/2/5/Total /7/2/5"_s);
}

// Three modes on three reports make nine first pages. The N-1 mode announces June 2021 to May
// 2022, two years before the year that closes in May 2024, while the other two modes announce the
// closing year itself.
TEST_F(MariaDbCongesPayes, TitlesAndMonthLinesOfTheThreeModes)
{
    struct Cas
    {
        P::TPeriodeCp Mode;
        const char* Jours;
        const char* Valorises;
        const char* Provision;
        const char* Mois;
    } cas[] = {
        {P::teCmSolde, "Edition du solde de jours de congés payés", "Valorisation du solde des jours de congés payés",
         "Edition du solde des provisions de congés payés", "Mois de Juin 2023 / Mai 2024"},
        {P::teCmDetail, "Edition détaillée des jours de congés payés",
         "Valorisation détaillée des jours de congés payés", "Edition détaillée des provisions de congés payés",
         "Mois de Juin 2023 / Mai 2024"},
        {P::teCmNM1, "Edition des jours de congés payés sur N-1", "Valorisation des jours de congés payés sur N-1",
         "Edition des provisions de congés payés sur N-1", "Mois de Juin 2021 / Mai 2022"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Jours);
        const auto p = Params(c.Mode, Essai());
        // The first page is enough here, since the titles, the month line and the file's and
        // firm's names are expected at its top.
        const auto premiere = [](TQuickRep& R) {
            R.Preparer();
            QStringList t;
            for (const TTexteQR& x : R.Page(0).Textes)
                t << x.Texte;
            return t;
        };
        // The mode belongs to the parameters, so the reports are loaded again for each case.
        const TTroisRapports rapports(*p);
        const char* const titres[3] = {c.Jours, c.Valorises, c.Provision};
        for (size_t i = 0; i < 3; ++i) {
            TQuickRep* rapport = rapports.Rapports()[i];
            const char* titre = titres[i];
            const QStringList t = premiere(*rapport);
            EXPECT_TRUE(t.contains(QString::fromUtf8(titre))) << titre;
            EXPECT_TRUE(t.contains(QString::fromUtf8(c.Mois))) << titre;
            EXPECT_TRUE(t.contains(u"D001 - Dossier Un"_s));
            EXPECT_TRUE(t.contains(u"Cabinet Un"_s));
            // The period column in the detailed mode only.
            EXPECT_EQ(t.contains(u"Période"_s), c.Mode == P::teCmDetail) << titre;
        }
    }
}

TEST_F(MariaDbCongesPayes, TheClosingMonthsLinesAndPeriodTexts)
{
    // May 2025: only 9904's payslip of that month.
    const auto p = Params(P::teCmDetail, Essai(), 2025);
    // The rows come from the payslips of the closing month alone: nine other contracts of this
    // establishment have none in May 2025 or no row here, and a single one is expected.
    TGenererEditionCongesPayes g;
    g.Charger(p.get(), {}, nullptr);
    const std::map<int, QString> lignes =
        Lignes(*g.IQRCharge()->Fiche().GetKbmMemTable(),
               {u"CpEnCoursAcquis"_s, u"PeriodeEnCours"_s, u"PeriodeN"_s, u"PeriodeNM1"_s});
    EXPECT_EQ(lignes,
              (std::map<int, QString>{{9904, u"9|Juin 2024 / Mai 2025|Juin 2023 / Mai 2024|Juin 2022 / Mai 2023"_s}}));
}

// Print and export differ on purpose in this test: 9906, with 5 days acquired and 7 taken, has a
// balance of -2, which the pages leave out and the CSV file keeps.
TEST_F(MariaDbCongesPayes, TheNM1ModeKeepsContractsWithNM1DaysInPrintAndExport)
{
    const auto p = Params(P::teCmNM1, Essai());
    TGenererEditionCongesPayes g;
    g.Charger(p.get(), {}, nullptr);
    const QStringList t = TextesPages(*g.IQRCharge()->QuickRep());
    // 9906's N-1 balance is negative: kept, but no line.
    EXPECT_FALSE(t.contains(u"Negatif"_s));
    // Six texts: code, name, first name, then 1 day acquired, none taken and a balance of 1. The
    // current and N days of the same contract must not be added in.
    EXPECT_EQ(t.mid(t.indexOf(u"K6"_s), 6).join(u'/'), u"K6/Valorise/Cout/1/0/1"_s);
    EXPECT_FALSE(t.contains(u"K1"_s));

    // The file name carries the file's code and the first and last months of the period, so it
    // changes with the parameters.
    const QString fichier = g.ExporterCSV();
    EXPECT_EQ(QFileInfo(fichier).fileName(), u"Jours de congés payés (D001 06.2023-05.2024).csv"_s);
    const QList<QStringList> csv = qeltest::LireCSVAvecPython(fichier);
    // A header and two contracts. The assertion is fatal because the lines below index into the
    // list.
    ASSERT_EQ(csv.size(), 3);
    EXPECT_EQ(csv[0].mid(0, 11),
              (QStringList{u"EtabId"_s, u"Matricule étab."_s, u"Etablissement"_s, u"SalId"_s, u"Matricule"_s, u"Nom"_s,
                           u"Prenom"_s, u"CttId"_s, u"CttService"_s, u"Catégorie"_s, u"Cp acquis en cours"_s}));
    QStringList contrats;
    // Row 0 is the header. Column 7 is CttId, and value() gives an empty text on a short row
    // instead of going out of bounds.
    for (qsizetype i = 1; i < csv.size(); ++i) {
        EXPECT_EQ(csv[i].size(), 22);
        contrats << csv[i].value(7);
    }
    // Sorted so that the test does not depend on the order in which the export writes the
    // contracts.
    contrats.sort();
    EXPECT_EQ(contrats, (QStringList{u"9906"_s, u"9908"_s}));
}

// Contract 9907 has 3 days of year N acquired and 3 taken, hence a balance of zero, and must leave
// no trace on the pages.
TEST_F(MariaDbCongesPayes, TheBalanceModeSkipsAContractWithNothingDue)
{
    const auto p = Params(P::teCmSolde, Essai());
    TGenererEditionCongesPayes g;
    g.Charger(p.get(), {}, nullptr);
    const QStringList t = TextesPages(*g.IQRCharge()->QuickRep());
    // 9907: N days all taken, nothing acquired this year.
    EXPECT_FALSE(t.contains(u"K5"_s));
    EXPECT_EQ(t.mid(t.indexOf(u"K3"_s), 6).join(u'/'), u"K3/Deux/Bulletins/12/3/9"_s);
    // One total line per contract, no year line.
    EXPECT_FALSE(t.contains(u"En cours "_s));
}

// The 40 contracts of the long establishment have days in each year, so the detailed mode prints
// several lines for each and spills over the first page.
TEST_F(MariaDbCongesPayes, AnEstablishmentOnASecondPageReadsSuite)
{
    const auto p = Params(P::teCmDetail, {QString::number(EtabLong)});
    TGenererEditionCongesPayes g;
    g.Charger(p.get(), {}, nullptr);
    TQuickRep& r = *g.IQRCharge()->QuickRep();
    r.Preparer();
    // With a single page the loop below would not run at all and the test would pass without
    // checking anything.
    ASSERT_GE(r.NbPages(), 2);
    const auto textes = [&r](int Page) {
        QStringList t;
        for (const TTexteQR& x : r.Page(Page).Textes)
            t << x.Texte;
        return t;
    };
    EXPECT_FALSE(textes(0).contains(u"(Suite)"_s));
    // From the second page on, the establishment's code and name must be repeated along with the
    // mark; the first page has the heading without the mark.
    for (int i = 1; i < r.NbPages(); ++i) {
        EXPECT_TRUE(textes(i).contains(u"(Suite)"_s)) << i;
        EXPECT_TRUE(textes(i).contains(u"E904 Essai pages"_s)) << i;
    }
}

// Values are days times the daily cost found on the same payslip, kept to four decimals in the
// table and shown to two on the pages.
TEST_F(MariaDbCongesPayes, ValuedDaysAtTheirDailyCosts)
{
    const auto p = Params(P::teCmDetail, Essai());
    TGenererEditionCpValorise g;
    g.Charger(p.get(), {}, nullptr);
    const std::map<int, QString> lignes =
        Lignes(*g.IQRCharge()->Fiche().GetKbmMemTable(),
               {u"CpEnCoursAcquis"_s, u"CpEnCoursProvAcquis"_s, u"CpEnCoursProvSolde"_s, u"CpNAcquis"_s,
                u"CpNProvAcquis"_s, u"CpNM1Acquis"_s, u"CpNM1ProvAcquis"_s, u"CpEnCoursProrataAcquis"_s,
                u"CpNProrataAcquis"_s, u"CpNM1ProrataAcquis"_s});
    // 2.5 days at 101.3333 (a cost stored after its days): 253.33325 to the
    // even ten-thousandth; no cost of year N: its days are worth nothing.
    EXPECT_EQ(lignes.at(9908), u"2,5|253,3332|253,3332|4|0|1|50|1|2|3"_s);
    // Contract 9911 has a daily cost of 80 and 5 days under article 37, but no ordinary days:
    // those 5 stay in their own column and give no value.
    EXPECT_EQ(lignes.at(9911), u"0|0|0|0|0|0|0|5|0|0"_s);

    const QStringList t = TextesPages(*g.IQRCharge()->QuickRep());
    // After the year label come 2,50 days acquired, the 1,00 day of article 37, their value, two
    // zeros for the days taken and their value, then the balance and its value. The stored
    // 253,3332 is printed as 253,33.
    EXPECT_EQ(t.mid(t.indexOf(u"K6"_s), 12).join(u'/'),
              u"K6/Valorise/Cout/Juin 2023 / Mai 2024/En cours /2,50/1,00/253,33/0,00/0,00/2,50/253,33"_s);
    // Article 37 days alone print nothing.
    EXPECT_FALSE(t.contains(u"K9"_s));
    // The detailed mode has just been checked; the other two select contracts by different rules,
    // so each gets its own parameters and generator.
    for (const P::TPeriodeCp mode : {P::teCmSolde, P::teCmNM1}) {
        const auto autre = Params(mode, Essai());
        TGenererEditionCpValorise v;
        v.Charger(autre.get(), {}, nullptr);
        EXPECT_FALSE(TextesPages(*v.IQRCharge()->QuickRep()).contains(u"K9"_s)) << mode;
    }

    const QList<QStringList> csv = qeltest::LireCSVAvecPython(g.ExporterCSV());
    ASSERT_GE(csv.size(), 2);
    EXPECT_EQ(csv[0].size(), 34);
    EXPECT_EQ(csv[0][13], u"Provision acquis cp en cours"_s);
    // Records that the contract's row was met. Without it, an export lacking 9908 would go through
    // the loop without a failure.
    bool vu = false;
    for (const QStringList& l : csv)
        if (l.value(7) == u"9908"_s) {
            vu = true;
            EXPECT_EQ(l.value(13).replace(u',', u'.').toDouble(), 253.3332);
        }
    EXPECT_TRUE(vu);
}

TEST_F(MariaDbCongesPayes, ProvisionRatesAmountsAndTotals)
{
    // The rule of each year's charges.
    const auto c = TFormEditionProvisionCP::Charges(Currency::FromInt(10), Currency::FromInt(100),
                                                    Currency::FromInt(1000), Currency::FromRaw(425000), Currency{});
    // FromRaw counts ten-thousandths, so 425000 is a rate of 42.5. Applied to the amount of 1000
    // it gives 425 of social charges; the fiscal rate is zero, so the charges stay at 425 and the
    // provision is 1000 + 425 = 1425.
    EXPECT_EQ(c.Sociales, Currency::FromInt(425));
    EXPECT_EQ(c.Fiscales, Currency{});
    EXPECT_EQ(c.ProvCharge, Currency::FromInt(425));
    EXPECT_EQ(c.TotProv, Currency::FromInt(1425));
    // A base of zero gives a rate of zero, with no division: 5 over nothing is not an error.
    EXPECT_EQ(TEditionProvisionCp::Taux(Currency::FromInt(5), Currency{}), Currency{});
    // Rates are percentages kept to four decimals: 1 over 3 is 33.3333, or 333333 in raw units.
    EXPECT_EQ(TEditionProvisionCp::Taux(Currency::FromInt(1), Currency::FromInt(3)), Currency::FromRaw(333333));

    const auto p = Params(P::teCmDetail, Essai());
    TGenererEditionProvisionCp g;
    g.Charger(p.get(), {}, nullptr);
    const std::map<int, QString> lignes = Lignes(*g.IQRCharge()->Fiche().GetKbmMemTable(),
                                                 {u"CpEnCoursSolde"_s, u"CoutJoursEncours"_s, u"MontantJoursEnCours"_s,
                                                  u"PourcentCotisSoc"_s, u"PourcentCotisFisc"_s});
    // 10 days at 100 make 1000. The rate comes from the payslip lines, 425 against a base of 1000,
    // hence 42,5, and no fiscal charge was inserted.
    EXPECT_EQ(lignes.at(9909), u"10|100|1000|42,5|0"_s);
    // No base: rates of zero.
    EXPECT_EQ(lignes.at(9910), u"2|80|160|0|0"_s);
    // 2.5 days at 101.3333: 253.33325 to the cent.
    EXPECT_EQ(lignes.at(9908).section(u'|', 0, 2), u"2,5|101,3333|253,33"_s);

    const QStringList t = TextesPages(*g.IQRCharge()->QuickRep());
    // In this report name and first name form one text, so the header also has six texts, the last
    // four being the two rates with their labels.
    EXPECT_EQ(t.mid(t.indexOf(u"K7"_s), 6).join(u'/'), u"K7/Provision Taux/% CS/42,50 %/%CF/0,00 %"_s);
    // The search starts at K7 because the contracts printed before it have total lines of their
    // own. The figures that follow are days, amount, social, fiscal and combined charges, then the
    // provision: 1000 + 425 = 1425.
    const qsizetype total = t.indexOf(u"Total "_s, t.indexOf(u"K7"_s));
    // No daily cost on the total line outside the N-1 mode.
    EXPECT_EQ(t.mid(total, 7).join(u'/'), u"Total /10,00/1 000,00/425,00/0,00/425,00/1 425,00"_s);
    // Contract 9910 has a cost and days but no contribution lines, so both of its printed rates
    // are zero.
    EXPECT_EQ(t.mid(t.indexOf(u"K8"_s), 6).join(u'/'), u"K8/Base Nulle/% CS/0,00 %/%CF/0,00 %"_s);

    const QList<QStringList> csv = qeltest::LireCSVAvecPython(g.ExporterCSV());
    ASSERT_GE(csv.size(), 2);
    EXPECT_EQ(csv[0].size(), 26);
    EXPECT_EQ(csv[0][22], u"Porcentage des cotisations fiscales"_s);
    EXPECT_EQ(QFileInfo(g.NomFicExport()).fileName(), u"Provisions de congés payés (D001 06.2023-05.2024).csv"_s);
}

TEST_F(MariaDbCongesPayes, ProvisionTotalsPerEstablishmentAndTheNM1Mode)
{
    const auto p = Params(P::teCmSolde, {QString::number(EtabEssai), QString::number(EtabLong)});
    TGenererEditionProvisionCp g;
    g.Charger(p.get(), {}, nullptr);
    TQELMemTable& table = *g.IQRCharge()->Fiche().GetKbmMemTable();
    // The expected totals are summed from the loaded rows, all three years together, one sum per
    // establishment.
    std::map<int, Currency> jours;
    for (table.First(); !table.Eof(); table.Next())
        jours[table.FieldByName(u"EtabId"_s)->AsInteger()] = jours[table.FieldByName(u"EtabId"_s)->AsInteger()]
            + table.FieldByName(u"CpEnCoursSolde"_s)->AsCurrency() + table.FieldByName(u"CpNSolde"_s)->AsCurrency()
            + table.FieldByName(u"CpNM1Solde"_s)->AsCurrency();
    QStringList totaux;
    const QStringList t = TextesPages(*g.IQRCharge()->QuickRep());
    // Each label is followed by its total of days. The search resumes one text further on, and the
    // loop ends when indexOf returns -1.
    for (qsizetype i = t.indexOf(u"Total établissement "_s); i >= 0; i = t.indexOf(u"Total établissement "_s, i + 1))
        totaux << t.value(i + 1);
    // The list also fixes the number and order of the total lines: one for each establishment, the
    // test's first and then the long one.
    EXPECT_EQ(totaux,
              (QStringList{TFormRapportCP::Nombre(jours[EtabEssai], atcMonnetaire),
                           TFormRapportCP::Nombre(jours[EtabLong], atcMonnetaire)}));
    // A constant next to the computed sums: 40 contracts with 2 days left in each of three years.
    // It would catch an error that the table and the pages had in common.
    EXPECT_EQ(totaux.value(1), u"240,00"_s);

    // N-1: the N-1 days, cost and amount, the cost on the total line too.
    const auto nm1 = Params(P::teCmNM1, Essai());
    TGenererEditionProvisionCp n;
    n.Charger(nm1.get(), {}, nullptr);
    const QStringList tn = TextesPages(*n.IQRCharge()->QuickRep());
    const qsizetype k6 = tn.indexOf(u"K6"_s);
    // Fatal because, without K6, the position would be -1 and the comparison below would read
    // unrelated texts.
    ASSERT_GE(k6, 0);
    // Six header texts are skipped. Then come 1 day at a cost of 50 for an amount of 50, three
    // zeros for the charges, as 9908 has no contribution lines, and a provision of 50.
    EXPECT_EQ(tn.mid(k6 + 6, 7).join(u'/'), u"1,00/50,00/50,00/0,00/0,00/0,00/50,00"_s);
}

TEST_F(MariaDbCongesPayes, AMissingGroupingEndsTheProvision)
{
    // The grouping is renamed, not deleted, so that its content stays in place and one more update
    // is enough to restore it.
    SqlCommune(u"UPDATE REGROUPEMENT SET REG_CODE = 'AUTRE_CODE' WHERE REG_CODE = 'CHARGES_FISCALES'"_s);
    // Runs however the test ends, including on a failed assertion or an unexpected exception. The
    // common database serves the other tests too, and their provisions need this grouping.
    const auto remettre = qScopeGuard(
        [] { SqlCommune(u"UPDATE REGROUPEMENT SET REG_CODE = 'CHARGES_FISCALES' WHERE REG_CODE = 'AUTRE_CODE'"_s); });
    const auto p = Params(P::teCmSolde, Essai());
    TGenererEditionProvisionCp g;
    // Caught by hand because the message has to name the missing grouping; the exception's type
    // alone would not tell which one was looked for.
    try {
        g.Charger(p.get(), {}, nullptr);
        // Reached when Charger returns normally, which would mean that the provision was computed
        // without its fiscal charges.
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(u"Le regroupement de paie \"CHARGES_FISCALES\" n'existe pas"_s))
            << e.Message().toStdString();
    }
}

// The demo's own cases, found by the mariadb client in DOS001's closing
// month: a contract without daily cost of year N, one whose costs are
// stored after its days, one with a negative N-1 balance; and the groupings
// give every demo contract real charge rates.
TEST_F(MariaDbCongesPayes, TheDemosOwnPaidLeaveCases)
{
    const QString de = u"FROM LIGNE_BULLETIN L JOIN BULLETIN B ON B.BUL_ID = L.BUL_ID JOIN CONTRAT C ON C.CTT_ID = "
                       "B.CTT_ID JOIN SALARIE S ON S.SAL_ID = C.SAL_ID "_s;
    // The limit on the establishment keeps the rows inserted by this suite out, so that the cases
    // found below are the demo's own.
    const QString mai = u" WHERE B.BUL_DATE_DEB LIKE '202405%' AND C.ETAB_ID < 900"_s;
    const QStringList sansCoutN =
        SqlDossier(u"SELECT B.CTT_ID, L.LB_R_MT_1 "_s + de + mai
                   + u" AND L.RUB_ID = 9953 AND L.LB_R_MT_1 > 0 AND NOT EXISTS (SELECT 1 FROM LIGNE_BULLETIN X "
                     "WHERE X.BUL_ID = B.BUL_ID AND X.RUB_ID = 9007)"_s);
    // The join keeps payslips whose cost line has a higher LB_ID than the line of days. A report
    // that valued the days as it read them, before meeting the cost, would get zero. The client
    // also computes the expected product.
    const QStringList coutsApres =
        SqlDossier(u"SELECT B.CTT_ID, L.LB_R_MT_1 * X.LB_R_MT_10 "_s + de
                   + u"JOIN LIGNE_BULLETIN X ON X.BUL_ID = B.BUL_ID AND X.RUB_ID = 9008 AND X.LB_ID > L.LB_ID"_s + mai
                   + u" AND L.RUB_ID = 9973 AND L.LB_R_MT_1 > 0"_s);
    // More days taken than acquired on N-1. The employee's code is selected as well, since that is
    // what the pages show.
    const QStringList negatifs = SqlDossier(u"SELECT B.CTT_ID, S.SAL_MATRICULE "_s + de + mai
                                            + u" AND L.RUB_ID = 9963 AND L.LB_R_MT_2 > L.LB_R_MT_1"_s);
    // The loops below check nothing on an empty list, so the demo must supply at least one
    // contract for each case.
    ASSERT_FALSE(sansCoutN.isEmpty());
    ASSERT_FALSE(coutsApres.isEmpty());
    ASSERT_FALSE(negatifs.isEmpty());

    const QStringList article37 =
        SqlDossier(u"SELECT B.CTT_ID, L.LB_R_MT_1, L.LB_R_MT_2, L.LB_R_MT_3 "_s + de + mai + u" AND L.RUB_ID = 9979"_s);
    ASSERT_FALSE(article37.isEmpty());

    const auto demo = Params(P::teCmDetail, SqlDossier(u"SELECT ETAB_ID FROM ETABLISSEMENT WHERE ETAB_ID < 900"_s));
    // Every establishment of the file closes its paid-leave year with May.
    bool moisDifferents = false;
    // The month returned is May, and the flag passed by reference stays false because the chosen
    // establishments agree on it.
    EXPECT_EQ(demo->ObtenirMoisCloture(moisDifferents), 5);
    EXPECT_FALSE(moisDifferents);
    TGenererEditionCpValorise v;
    v.Charger(demo.get(), {}, nullptr);
    const std::map<int, QString> valorises = Lignes(*v.IQRCharge()->Fiche().GetKbmMemTable(),
                                                    {u"CpNAcquis"_s, u"CpNProvAcquis"_s, u"CpEnCoursProvAcquis"_s});
    // No cost of year N: its days shown, worth nothing.
    for (const QString& l : sansCoutN) {
        const int ctt = l.section(u'|', 0, 0).toInt();
        SCOPED_TRACE(ctt);
        ASSERT_EQ(valorises.count(ctt), 1u);
        // The expected text is the client's number of days, reformatted to lose its trailing
        // zeros, followed by a value of zero.
        EXPECT_EQ(valorises.at(ctt).section(u'|', 0, 1), CurrToStr(Montant(l.section(u'|', 1))) + u"|0"_s);
    }
    // Costs after the days still value them: days x cost, exact here.
    for (const QString& l : coutsApres) {
        const int ctt = l.section(u'|', 0, 0).toInt();
        SCOPED_TRACE(ctt);
        ASSERT_EQ(valorises.count(ctt), 1u);
        EXPECT_EQ(valorises.at(ctt).section(u'|', 2), CurrToStr(Montant(l.section(u'|', 1))));
        // Rules out agreement on zero: a cost line holding nothing would satisfy the equality
        // above without proving that the days were valued.
        EXPECT_NE(valorises.at(ctt).section(u'|', 2), u"0"_s);
    }

    // The days acquired under article 37 are the May line's three columns;
    // a contract without that line shows none.
    const std::map<int, QString> articles37 =
        Lignes(*v.IQRCharge()->Fiche().GetKbmMemTable(),
               {u"CpEnCoursProrataAcquis"_s, u"CpNProrataAcquis"_s, u"CpNM1ProrataAcquis"_s});
    std::set<int> avecArticle37;
    for (const QString& l : article37) {
        const int ctt = l.section(u'|', 0, 0).toInt();
        SCOPED_TRACE(ctt);
        avecArticle37.insert(ctt);
        ASSERT_EQ(articles37.count(ctt), 1u);
        QStringList attendu;
        // Section 0 is the contract; sections 1 to 3 are the current year, N and N-1, in the order
        // of the columns read from the report.
        for (int i = 1; i <= 3; ++i)
            attendu << CurrToStr(Montant(l.section(u'|', i, i)));
        EXPECT_EQ(articles37.at(ctt), attendu.join(u'|'));
        EXPECT_NE(articles37.at(ctt), u"0|0|0"_s);
    }
    for (const auto& [ctt, jours] : articles37)
        if (ctt < 9000 && !avecArticle37.count(ctt)) {
            EXPECT_EQ(jours, u"0|0|0"_s) << ctt;
        }

    // The days of the current year all taken, nothing else: the detailed
    // valued report shows the employee above the total line.
    const QStringList tousPris =
        SqlDossier(u"SELECT S.SAL_MATRICULE "_s + de + mai
                   + u" AND L.RUB_ID = 9973 AND L.LB_R_MT_1 > 0 AND L.LB_R_MT_1 = L.LB_R_MT_2 AND NOT EXISTS "
                     "(SELECT 1 FROM LIGNE_BULLETIN X WHERE X.BUL_ID = B.BUL_ID AND X.RUB_ID IN (9953, 9963) AND "
                     "(X.LB_R_MT_1 <> 0 OR X.LB_R_MT_2 <> 0))"_s);
    // These employees have a balance of zero but did acquire and take days, so the detailed mode
    // has a line to show for them, unlike the balance mode, which drops a contract with nothing
    // due.
    ASSERT_FALSE(tousPris.isEmpty());
    const QStringList pagesValorisees = TextesPages(*v.IQRCharge()->QuickRep());
    for (const QString& matricule : tousPris)
        EXPECT_TRUE(pagesValorisees.contains(matricule)) << matricule.toStdString();

    // N-1 mode: the negative balance is loaded, but prints no line.
    const auto nm1 = Params(P::teCmNM1, SqlDossier(u"SELECT ETAB_ID FROM ETABLISSEMENT WHERE ETAB_ID < 900"_s));
    TGenererEditionCongesPayes j;
    j.Charger(nm1.get(), {}, nullptr);
    const std::map<int, QString> jours = Lignes(*j.IQRCharge()->Fiche().GetKbmMemTable(), {u"CpNM1Solde"_s});
    const QStringList textes = TextesPages(*j.IQRCharge()->QuickRep());
    // Both sides are needed: the row is in the table with a balance below zero, and the employee's
    // code is nowhere on the pages.
    for (const QString& l : negatifs) {
        const int ctt = l.section(u'|', 0, 0).toInt();
        SCOPED_TRACE(ctt);
        ASSERT_EQ(jours.count(ctt), 1u);
        EXPECT_LT(StrToCurr(jours.at(ctt)), Currency{});
        EXPECT_FALSE(textes.contains(l.section(u'|', 1))) << l.toStdString();
    }
    // Contracts with a balance of zero or more do print.
    EXPECT_TRUE(std::any_of(jours.begin(), jours.end(),
                            [&](const auto& J) { return StrToCurr(J.second) >= Currency{} && J.first < 9000; }));

    // Every demo contract gets real charge rates from the groupings.
    TGenererEditionProvisionCp prov;
    prov.Charger(demo.get(), {}, nullptr);
    const std::map<int, QString> taux =
        Lignes(*prov.IQRCharge()->Fiche().GetKbmMemTable(), {u"PourcentCotisSoc"_s, u"PourcentCotisFisc"_s});
    // The loop over the rates would pass on an empty table, so a few contracts must be there
    // first.
    ASSERT_GT(taux.size(), 3u);
    for (const auto& [ctt, t] : taux) {
        SCOPED_TRACE(ctt);
        // The general reduction lowers some contracts' social rate.
        for (const QString& taux : t.split(u'|')) {
            // Zero is what Taux gives without a base or without charges, so a rate above it shows
            // that the payslip lines were found through the groupings.
            EXPECT_GT(StrToCurr(taux), Currency{});
            EXPECT_LT(StrToCurr(taux), Currency::FromInt(100));
        }
    }
}

// The first page of each paid-leave report on the demo in the preview
// window, light and dark, and the page alone (into QEL_CAPTURES when it
// names a folder).
TEST_F(MariaDbCongesPayes, Captures)
{
    // Without the variable the images go to the test's temporary folder and disappear with it.
    const QString dossier = qEnvironmentVariable("QEL_CAPTURES", Rep.path());
    // Points the registry at the test's own folder while the windows are open; the last line of
    // the test takes this back, because the folder is deleted with the fixture.
    QELRegistre::DefinirRepertoire(Rep.path());
    const auto p = Params(P::teCmDetail, SqlDossier(u"SELECT ETAB_ID FROM ETABLISSEMENT WHERE ETAB_ID < 900"_s));
    const TTroisRapports rapports(*p);
    // File names in the order of Rapports(), one for each report.
    const char* const noms[3] = {"conges-jours", "conges-valorises", "conges-provision"};
    for (size_t i = 0; i < 3; ++i) {
        rapports.Rapports()[i]->Preparer();
        qeltest::CapturerRapport(*rapports.Rapports()[i], dossier, QLatin1String(noms[i]), 1);
    }
    QELRegistre::DefinirRepertoire(QString());
}

} // namespace
