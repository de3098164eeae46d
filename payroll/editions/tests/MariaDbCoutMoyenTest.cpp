// The average labour cost: an employee's eight figures and the totals'
// guards from lines held in memory; on the demo firm's DOS001 with an
// establishment of the test's own, the printed lines, the establishment
// and company totals and the CSV file read back by Python.
#include "payroll/editions/tests/EditionsDemoMariaDb.h"

#include "payroll/editions/communs/SommesRubriques.h"
#include "payroll/editions/coutmoyen/CoutMoyenMainOeuvre.h"
#include "reports/quickrep/QuickRep.h"
#include "testsupport/OutilsProcessus.h"

#include <QFileInfo>

#include <map>

using namespace Qt::StringLiterals;

namespace {

using TChiffres = TFormCoutMoyenMainOeuvre::TChiffres;

// Builds one in-memory payslip line. The indexes count from 0 while the database columns count
// from 1: Montants[0], [2] and [5] carry here what the fixture below inserts as LB_R_MT_1,
// LB_R_MT_3 and LB_R_MT_6.
TLigneRubrique Ligne(int Rubrique, double Base, double Salarie, double Patronal = 0, double Net = 0)
{
    TLigneRubrique l;
    l.Rubrique = Rubrique;
    l.Montants[0] = Currency::FromDouble(Base);
    l.Montants[2] = Currency::FromDouble(Salarie);
    l.Montants[5] = Currency::FromDouble(Patronal);
    l.Montants[6] = Currency::FromDouble(Net);
    return l;
}

// Formats the figures with the form's own Texte, so a comparison covers the two decimals and the
// thousands separator as well as the amounts.
QStringList Textes(const TChiffres& Chiffres)
{
    QStringList t;
    for (const Currency c : Chiffres)
        t << TFormCoutMoyenMainOeuvre::Texte(c);
    return t;
}

// Checks CalculerSalarie without a database. The derived figures of the first case: cost 2000 +
// 850 = 2850, employer share 850 / 2000 = 42.50 %, hourly cost 2850 / 151.67 = 18.79.
TEST(CoutMoyenMainOeuvre, AnEmployeesEightFigures)
{
    TChiffres c;
    ASSERT_TRUE(TFormCoutMoyenMainOeuvre::CalculerSalarie(
        TLignesRubriques({Ligne(2000, 151.67, 2000), Ligne(5000, 0, 420, 850), Ligne(5080, 0, 100), Ligne(5200, 0, 20),
                          Ligne(6800, 0, 30), Ligne(6900, 0, 200), Ligne(9950, 0, 0, 0, 1500)}),
        c));
    EXPECT_EQ(Textes(c),
              QStringList({u"151,67"_s, u"2 000,00"_s, u"1 270,00"_s, u"300,00"_s, u"850,00"_s, u"2 850,00"_s,
                           u"42,50"_s, u"18,79"_s}));
    // Hours without gross: no division by zero, the percentage is 0.
    ASSERT_TRUE(TFormCoutMoyenMainOeuvre::CalculerSalarie(TLignesRubriques({Ligne(2000, 10, 0)}), c));
    // c still held 42,50 and 18,79 from the first call, so these zeros also show that old figures
    // do not survive a new calculation. The hourly cost is plainly 0 / 10 hours.
    EXPECT_EQ(c[6], Currency{});
    EXPECT_EQ(c[7], Currency{});
    // No hours: nothing to print.
    EXPECT_FALSE(TFormCoutMoyenMainOeuvre::CalculerSalarie(TLignesRubriques({Ligne(2000, 0, 1000)}), c));
    // Two contracts' lines both count.
    ASSERT_TRUE(TFormCoutMoyenMainOeuvre::CalculerSalarie(
        TLignesRubriques({Ligne(2000, 100, 1000), Ligne(5000, 0, 0, 400), Ligne(2000, 50, 500)}), c));
    // The two lines of rubric 2000 are separated by one of 5000: 100 + 50 hours and 1000 + 500
    // gross add up wherever the lines stand in the list.
    EXPECT_EQ(c[0], Currency::FromInt(150));
    EXPECT_EQ(c[1], Currency::FromInt(1500));
}

// CalculerTotaux works in place: it reads the sums already in the array and writes the two ratios
// at indexes 6 and 7.
TEST(CoutMoyenMainOeuvre, TotalsGuardTheirDivisions)
{
    TChiffres t{Currency::FromInt(300),        Currency::FromInt(3000),       {}, {},
                Currency::FromDouble(1000.01), Currency::FromDouble(4000.01), {}, {}};
    TFormCoutMoyenMainOeuvre::CalculerTotaux(t);
    // The two ratios are not rounded alike. 1000.01 * 100 / 3000 = 33.33367 keeps four decimals
    // and gives 33.3337, while 4000.01 / 300 = 13.33337 is cut to two and gives 13.33.
    EXPECT_EQ(t[6], Currency::FromDouble(33.3337));
    EXPECT_EQ(t[7], Currency::FromDouble(13.33));
    // With both hours and gross at 0, each ratio has a zero divisor and must come out as 0.
    TChiffres vide{};
    TFormCoutMoyenMainOeuvre::CalculerTotaux(vide);
    EXPECT_EQ(vide[6], Currency{});
    EXPECT_EQ(vide[7], Currency{});
}

// Kept above 900 because the query on the demo's own employees selects ETAB_ID < 900; a lower
// number would mix these rows into its result.
constexpr int EtabEssai = 920;

// Adds one establishment with three employees to the demo firm. The rows are written once for the
// whole suite, so a test that changed them would disturb the others.
class MariaDbCoutMoyen : public qeltest::EditionsDemoMariaDb
{
protected:
    static void SetUpTestSuite()
    {
        // Parent rows come before the rows that refer to them. C1 is the plain case, C2 has 1000
        // gross but no hours, and C3 has two contracts, paid in March and June, that must end up
        // on one line.
        CreerDemoAvec({
            u"INSERT INTO ETABLISSEMENT (ETAB_ID, ETAB_MATRICULE, ETAB_LIBELLE) VALUES (%1, 'E920', 'Essai coût')"_s
                .arg(EtabEssai),
            u"INSERT INTO SALARIE (SAL_ID, SAL_MATRICULE, SAL_NOM_USAGE, SAL_NOM_NAISSANCE, SAL_PRENOM) VALUES "
            "(9401, 'C1', '', 'Plein', 'Temps'), (9402, 'C2', 'Sans', 'Heures', 'Aucune'), "
            "(9403, 'C3', '', 'Deux', 'Contrats')"_s,
            u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_DATE_ENTREE, CTT_LIBELLE_EMPLOI) VALUES "
            "(9501, 9401, %1, '20230101', 'Vendeur'), (9502, 9402, %1, '20230101', 'Stagiaire'), "
            "(9503, 9403, %1, '20240101', 'Livreur'), (9504, 9403, %1, '20240601', 'Livreur')"_s.arg(EtabEssai),
            u"INSERT INTO BULLETIN (BUL_ID, CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN, BUL_PERIODE) VALUES "
            "(99501, 9501, '20240301', '20240331', '202403'), (99502, 9502, '20240301', '20240331', '202403'), "
            "(99503, 9503, '20240301', '20240331', '202403'), (99504, 9504, '20240601', '20240630', '202406')"_s,
            u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_R_MT_1, LB_R_MT_3, LB_R_MT_6) VALUES "
            "(99501, 2000, 151.67, 2000, 0), (99501, 5000, 0, 0, 850), (99502, 2000, 0, 1000, 0), "
            "(99503, 2000, 100, 1000, 0), (99504, 2000, 50, 500, 0), (99504, 5000, 0, 0, 400)"_s,
        });
    }

    // The end date is the first of December, yet the period runs through that month: the CSV test
    // expects 01-12.2024 in the file name and counts payslips begun at any time in 2024.
    std::unique_ptr<TParamsEdition> Annee2024() { return Params(EncodeDate(2024, 1, 1), EncodeDate(2024, 12, 1)); }

    // The texts of a page on the line of a text, right of X.
    static QStringList Ligne(const TPageQR& Page, const QString& Texte, qreal X)
    {
        // The caption must match exactly, trailing space included, and the first match on the page
        // wins. Texts within 3 units above or below it count as the same line.
        for (const TTexteQR& t : Page.Textes)
            if (t.Texte == Texte)
                return Textes(Page, t.Y - 3, t.Y + 3, X);
        // A marker instead of an empty list, so that a missing caption is told apart from a
        // caption that has no figures beside it.
        return {u"absent"_s};
    }
};

TEST_F(MariaDbCoutMoyen, EmployeesAndTotalsOfAnEstablishment)
{
    const auto p = Annee2024();
    // With a single establishment selected, the company total must equal the establishment's.
    p->Etabs().IdsSel = QStringList{QString::number(EtabEssai)};
    TGenererEditionCoutMoyenMainOeuvre g;
    g.Charger(p.get(), {}, nullptr);
    TQuickRep& r = *g.IQRCharge()->QuickRep();
    r.Preparer();
    ASSERT_EQ(r.NbPages(), 1);
    const TPageQR& page = r.Page(0);
    // The names stand in the left 40 % of the body, the eight figures to the right of it.
    const qreal x = r.Corps().left() + r.Corps().width() * 0.40;
    QStringList plein{u"151,67"_s, u"2 000,00"_s, u"0,00"_s,  u"0,00"_s,
                      u"850,00"_s, u"2 850,00"_s, u"42,50"_s, u"18,79"_s};
    // The texts of a line are compared in sorted order, so this checks which figures are printed
    // but not the column each stands in.
    plein.sort();
    EXPECT_EQ(Ligne(page, u"Plein Temps"_s, x), plein);
    // An empty list, not "absent": the employee without hours keeps his name on the page but gets
    // no figures. His usage name replaces his birth name.
    EXPECT_EQ(Ligne(page, u"Sans Aucune"_s, x), QStringList());
    // The two contracts are summed before dividing: 400 / 1500 = 26.67 % and 1900 / 150 = 12.67 an
    // hour.
    QStringList deux{u"150,00"_s, u"1 500,00"_s, u"0,00"_s,  u"0,00"_s,
                     u"400,00"_s, u"1 900,00"_s, u"26,67"_s, u"12,67"_s};
    deux.sort();
    EXPECT_EQ(Ligne(page, u"Deux Contrats"_s, x), deux);
    // 301.67 hours, 3500 gross, 1250 employer share, 4750 in all.
    QStringList total{u"301,67"_s,   u"3 500,00"_s, u"0,00"_s,  u"0,00"_s,
                      u"1 250,00"_s, u"4 750,00"_s, u"35,71"_s, u"15,75"_s};
    // The ratios come from the summed amounts, not from an average of the lines: 1250 / 3500 =
    // 35.71 % and 4750 / 301.67 = 15.75. The 1000 gross of the employee without hours stays out,
    // otherwise the gross would be 4500.
    total.sort();
    EXPECT_EQ(Ligne(page, u"Total établissement "_s, x), total);
    EXPECT_EQ(Ligne(page, u"TOTAL ENTREPRISE "_s, x), total);
}

// Reads the hours column of the whole company's report from top to bottom and redoes the
// additions, to show that the establishment sum is reset after each total and the company sum is
// not.
TEST_F(MariaDbCoutMoyen, EachEstablishmentsTotalStartsAgainTheCompanysPrintsOnce)
{
    const auto p = Annee2024();
    TGenererEditionCoutMoyenMainOeuvre g;
    g.Charger(p.get(), {}, nullptr);
    TQuickRep& r = *g.IQRCharge()->QuickRep();
    r.Preparer();
    const qreal xHeures = r.Corps().left() + r.Corps().width() * 0.40;
    // Eight columns share the right 60 % of the body, so the hours lie between xHeures and one
    // eighth of that width further on.
    const qreal xBrut = xHeures + r.Corps().width() * 0.60 / 8;
    const qreal basEntete = r.Corps().top() + 96;
    // Works on a copy, since remove() changes the string it is called on; the thousands spaces
    // must go before the conversion.
    const auto lire = [](const QString& T) { return StrToCurr(QString(T).remove(u' ')); };
    int entreprises = 0;
    // Declared outside the page loop so that an establishment running over several pages is still
    // compared with its full sum.
    Currency salaries;
    Currency totalEtabs;
    Currency entreprise;
    for (int i = 0; i < r.NbPages(); ++i) {
        // Each line of the body: its caption and its hours.
        std::map<int, std::pair<QString, QString>> lignes;
        for (const TTexteQR& t : r.Page(i).Textes) {
            // Neither the page header nor the page footer.
            if (t.Y < basEntete || t.Y > r.Corps().bottom() - 40)
                continue;
            // Keyed by rounded height: the texts of one line share an entry, and the map then
            // yields the lines from top to bottom, which the running sum needs.
            auto& l = lignes[qRound(t.Y)];
            if (t.Texte == u"Total établissement "_s || t.Texte == u"TOTAL ENTREPRISE "_s)
                l.first = t.Texte;
            else if (t.X >= xHeures - 1 && t.X < xBrut)
                l.second = t.Texte;
        }
        for (const auto& [y, l] : lignes) {
            // Headings and employees without hours have nothing in this column.
            if (l.second.isEmpty())
                continue;
            if (l.first == u"Total établissement "_s) {
                EXPECT_EQ(lire(l.second), salaries) << "page " << i + 1;
                totalEtabs = totalEtabs + lire(l.second);
                // The next establishment's employees start from zero.
                salaries = {};
            } else if (l.first == u"TOTAL ENTREPRISE "_s) {
                entreprise = lire(l.second);
                ++entreprises;
            } else {
                // Captions other than the two totals are not kept, so a line with hours and no
                // caption is an employee's.
                salaries = salaries + lire(l.second);
            }
        }
    }
    EXPECT_EQ(entreprises, 1);
    EXPECT_EQ(entreprise, totalEtabs);
    // Guards against an empty reading, where 0 would equal 0 above.
    EXPECT_GT(entreprise, Currency::FromInt(1000));
}

// The demo's employee hired again within the year: both contracts of the
// establishment count on his one line, as the client sums them.
TEST_F(MariaDbCoutMoyen, TheDemosEmployeeWithTwoContractsInTheYear)
{
    // Picks employees with payslips from more than one contract in the same establishment and
    // returns matricule, hours and gross, separated by "|". The limit on ETAB_ID leaves out C3
    // from the fixture.
    const QStringList deux = SqlDossier(
        u"SELECT S.SAL_MATRICULE, SUM(IF(LB.RUB_ID BETWEEN 2000 AND 2009, LB.LB_R_MT_1, 0)), SUM(IF(LB.RUB_ID "
        "BETWEEN 2000 AND 2009, LB.LB_R_MT_3, 0)) FROM CONTRAT C JOIN SALARIE S ON S.SAL_ID = C.SAL_ID JOIN BULLETIN "
        "B ON B.CTT_ID = C.CTT_ID JOIN LIGNE_BULLETIN LB ON LB.BUL_ID = B.BUL_ID WHERE B.BUL_DATE_DEB LIKE '2024%' "
        "AND C.ETAB_ID < 900 GROUP BY C.ETAB_ID, C.SAL_ID, S.SAL_MATRICULE HAVING COUNT(DISTINCT C.CTT_ID) > 1"_s);
    // Without such an employee the loop below would check nothing.
    ASSERT_FALSE(deux.isEmpty());
    const auto p = Annee2024();
    TGenererEditionCoutMoyenMainOeuvre g;
    g.Charger(p.get(), {}, nullptr);
    TQuickRep& r = *g.IQRCharge()->QuickRep();
    r.Preparer();
    const qreal x = r.Corps().left() + r.Corps().width() * 0.40;
    for (const QString& l : deux) {
        SCOPED_TRACE(l.toStdString());
        // Starts as "absent" so that the search goes on from page to page until the matricule is
        // found; if it never is, both checks below fail.
        QStringList ligne{u"absent"_s};
        for (int i = 0; i < r.NbPages() && ligne == QStringList{u"absent"_s}; ++i)
            ligne = Ligne(r.Page(i), l.section(u'|', 0, 0), x);
        EXPECT_TRUE(ligne.contains(TFormCoutMoyenMainOeuvre::Texte(Montant(l.section(u'|', 1, 1)))))
            << ligne.join(u'/').toStdString();
        EXPECT_TRUE(ligne.contains(TFormCoutMoyenMainOeuvre::Texte(Montant(l.section(u'|', 2, 2)))))
            << ligne.join(u'/').toStdString();
    }
}

TEST_F(MariaDbCoutMoyen, CsvFileAndAYearWithoutPayslips)
{
    const auto p = Annee2024();
    TGenererEditionCoutMoyenMainOeuvre g;
    g.Charger(p.get(), {}, nullptr);
    const QString fichier = g.ExporterCSV();
    EXPECT_EQ(QFileInfo(fichier).fileName(), u"Coût moyen de la main d'oeuvre (D001 01-12.2024).csv"_s);
    const QList<QStringList> lignes = qeltest::LireCSVAvecPython(fichier);
    ASSERT_FALSE(lignes.isEmpty());
    // The whole header is compared: ten identifying columns and none of the eight figures.
    EXPECT_EQ(
        lignes[0],
        QStringList({u"ETAB_ID"_s, u"ETAB_LIBELLE"_s, u"ETAB_MATRICULE"_s, u"CTT_ID"_s, u"SAL_ID"_s, u"SAL_NOM_USAGE"_s,
                     u"SAL_NOM_NAISSANCE"_s, u"SAL_PRENOM"_s, u"SAL_MATRICULE"_s, u"CTT_LIBELLE_EMPLOI"_s}));
    // One row per establishment and employee paid in the year.
    const QStringList paires =
        SqlDossier(u"SELECT DISTINCT C.ETAB_ID, C.SAL_ID FROM CONTRAT C JOIN BULLETIN B ON B.CTT_ID = C.CTT_ID JOIN "
                   "LIGNE_BULLETIN LB ON LB.BUL_ID = B.BUL_ID WHERE B.BUL_DATE_DEB LIKE '2024%'"_s);
    // The first row is the header. DISTINCT makes C3's two contracts one pair, and C2 counts too,
    // although his printed line has no figures.
    EXPECT_EQ(lignes.size() - 1, paires.size());

    // A period without payslips is refused by Charger itself, before any page is prepared.
    const auto vide = Params(EncodeDate(2010, 1, 1), EncodeDate(2010, 12, 1));
    TGenererEditionCoutMoyenMainOeuvre rien;
    EXPECT_THROW(rien.Charger(vide.get(), {}, nullptr), ERienAImprimerException);
}

// Hands the loaded report to Capturer without calling Preparer first, and asserts nothing itself.
TEST_F(MariaDbCoutMoyen, Captures)
{
    const auto p = Annee2024();
    TGenererEditionCoutMoyenMainOeuvre g;
    g.Charger(p.get(), {}, nullptr);
    Capturer(*g.IQRCharge()->QuickRep(), u"cout-moyen"_s);
}

} // namespace
