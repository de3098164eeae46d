// The payments statement on the demo firm's DOS001 and on an establishment
// of the test's own (employees paid by transfer, cheque, transfer; one with
// two bank rows, one without IBAN): each contract's net against the
// mariadb client, the totals of each group against the nets printed above
// them, the pages of each payment mode, the CSV file read back by Python.
#include "payroll/editions/tests/EditionsDemoMariaDb.h"

#include "payroll/editions/paiements/EtatPaiements.h"
#include "reports/quickrep/QuickRep.h"
#include "testsupport/OutilsProcessus.h"

#include <QFileInfo>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// Above 900, so that the queries limited to ETAB_ID < 900 see the demo's own contracts and not
// these.
constexpr int EtabEssai = 910;

// Tests the statement at three levels: the rows of the memory table, the texts placed on the pages
// and the CSV file. The database rows are written once for the suite and the tests only read them.
class MariaDbEtatPaiements : public qeltest::EditionsDemoMariaDb
{
protected:
    static void SetUpTestSuite()
    {
        // The modes run 01, 02, 01 so that the first and third employees must not be merged into
        // one group. Contract 9301 has two payslips to add, plus a line of rubric 2000 that is no
        // part of the net. Contract 9303 has a payslip from 15 April to 15 May, which overruns the
        // period.
        CreerDemoAvec({
            u"INSERT INTO ETABLISSEMENT (ETAB_ID, ETAB_MATRICULE, ETAB_LIBELLE) VALUES (%1, 'E910', "
            "'Essai paiements')"_s.arg(EtabEssai),
            u"INSERT INTO SALARIE (SAL_ID, SAL_MATRICULE, SAL_NOM_USAGE, SAL_NOM_NAISSANCE, SAL_PRENOM, SAL_IBAN, "
            "SAL_BIC, SAL_REGLEMENT) VALUES (9201, 'P1', '', 'Virement', 'Un', 'FR7630001007941234567890185', "
            "'BDFEFRPPXXX', '01'), (9202, 'P2', '', 'Cheque', 'Deux', '', '', '02'), "
            "(9203, 'P3', 'Usage', 'Naissance', 'Trois', 'FR7630004000031234567890143', 'BNPAFRPPXXX', '01')"_s,
            u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_DATE_ENTREE, CTT_DATE_SORTIE) VALUES "
            "(9301, 9201, %1, '20200301', ''), (9302, 9202, %1, '20230101', '20241231'), "
            "(9303, 9203, %1, '20220601', '')"_s.arg(EtabEssai),
            u"INSERT INTO BULLETIN (BUL_ID, CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN, BUL_PERIODE) VALUES "
            "(99301, 9301, '20240301', '20240331', '202403'), (99302, 9301, '20240401', '20240430', '202404'), "
            "(99303, 9302, '20240301', '20240331', '202403'), (99304, 9303, '20240401', '20240430', '202404'), "
            "(99305, 9303, '20240415', '20240515', '202404')"_s,
            u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_R_MT_3, LB_R_MT_7) VALUES (99301, 9950, 0, 1500.25), "
            "(99301, 2000, 1900, 0), (99302, 9950, 0, 1499.75), (99303, 9950, 0, 820.5), "
            "(99304, 9950, 0, 2100), (99305, 9950, 0, 999)"_s,
            // Two bank rows of one employee: the statement never repeats his net.
            u"INSERT INTO BANQUE (BQ_CLT_ID, SAL_ID) VALUES (1, 9201), (2, 9201)"_s,
        });
    }

    std::unique_ptr<TParamsEdition> MarsAvril() { return Params(EncodeDate(2024, 3, 1), EncodeDate(2024, 4, 30)); }

    // The nets of the period per contract (mariadb).
    static std::map<int, Currency> NetsOracle()
    {
        // Computes the expected nets straight from the database, keyed by contract, over all
        // establishments. A payslip counts when it both begins and ends within the period; the
        // yyyymmdd texts compare in date order.
        std::map<int, Currency> nets;
        for (const QString& l : SqlDossier(u"SELECT B.CTT_ID, SUM(LB.LB_R_MT_7) FROM LIGNE_BULLETIN LB JOIN BULLETIN B "
                                           "ON B.BUL_ID = LB.BUL_ID WHERE LB.RUB_ID = 9950 AND B.BUL_DATE_DEB >= "
                                           "'20240301' AND B.BUL_DATE_FIN <= '20240430' GROUP BY B.CTT_ID"_s))
            nets[l.section(u'|', 0, 0).toInt()] = Montant(l.section(u'|', 1, 1));
        return nets;
    }

    // Turns a printed amount back into a number, on a copy because remove() edits in place.
    static Currency Lu(const QString& Texte) { return StrToCurr(QString(Texte).remove(u' ')); }
};

TEST_F(MariaDbEtatPaiements, EachContractsNetIsItsPayslipsNetToPay)
{
    const auto p = MarsAvril();
    TGenererEditionEtatPaiements g;
    g.Charger(p.get(), {}, nullptr);
    TQELMemTable& t = g.IQRCharge()->Fiche().KbmMemTable();
    std::map<int, Currency> lus;
    for (t.First(); !t.Eof(); t.Next()) {
        const int ctt = t.FieldByName(u"EED_ACT_CODE"_s)->AsInteger();
        // Checked before the assignment, which would silently overwrite a contract's earlier row
        // and hide the duplicate.
        EXPECT_EQ(lus.count(ctt), 0u) << ctt;
        lus[ctt] = t.FieldByName(u"EED_NET_A_PAYER"_s)->AsCurrency();
    }
    const std::map<int, Currency> oracle = NetsOracle();
    // Comparing whole maps catches a missing contract and an extra one as well as a wrong amount.
    EXPECT_EQ(lus, oracle);
    // Three contracts come from the fixture, so at least three of the demo's must take part.
    ASSERT_GE(oracle.size(), 6u);
    // The employee with two bank rows once; the payslip ending in May not at all.
    EXPECT_EQ(lus.at(9301), Currency::FromInt(3000));
    // April's payslip alone; with the one ending in May it would be 3099.
    EXPECT_EQ(lus.at(9303), Currency::FromInt(2100));
    ASSERT_TRUE(t.Locate(u"EED_ACT_CODE"_s, 9303));
    // This employee has both names, and the usage name wins in both fields.
    EXPECT_EQ(t.FieldByName(u"EED_NOM"_s)->AsString(), u"Usage"_s);
    EXPECT_EQ(t.FieldByName(u"EED_NOM_MAR"_s)->AsString(), u"Usage"_s);
    ASSERT_TRUE(t.Locate(u"EED_ACT_CODE"_s, 9301));
    // The row sums March and April, 1500.25 + 1499.75, but carries the start date of the later
    // payslip.
    EXPECT_EQ(t.FieldByName(u"EED_PERIODE"_s)->AsString(), u"20240401"_s);
    // With an empty usage name the birth name is taken.
    EXPECT_EQ(t.FieldByName(u"EED_NOM"_s)->AsString(), u"Virement"_s);
}

// The demo's own employees: the one with two accounts in BANQUE has each
// contract's net once, those with a usage name print under it.
TEST_F(MariaDbEtatPaiements, TheDemosTwoAccountEmployeeAndUsageNames)
{
    const auto p = MarsAvril();
    TGenererEditionEtatPaiements g;
    g.Charger(p.get(), {}, nullptr);
    TQELMemTable& t = g.IQRCharge()->Fiche().KbmMemTable();
    const std::map<int, Currency> oracle = NetsOracle();

    // Contracts of employees with exactly two bank rows, where a plain join would give two rows
    // per contract.
    const QStringList deuxComptes =
        SqlDossier(u"SELECT C.CTT_ID FROM CONTRAT C WHERE C.SAL_ID IN (SELECT SAL_ID FROM BANQUE GROUP BY SAL_ID "
                   "HAVING COUNT(*) = 2) AND C.ETAB_ID < 900"_s);
    int vus = 0;
    for (const QString& c : deuxComptes) {
        const int ctt = c.toInt();
        // Such a contract may have no payslip in March or April; it is then not expected in the
        // statement.
        if (!oracle.count(ctt))
            continue;
        SCOPED_TRACE(ctt);
        ++vus;
        int lignes = 0;
        // Goes through the whole table because Locate would stop at one row and could not show a
        // second.
        for (t.First(); !t.Eof(); t.Next())
            if (t.FieldByName(u"EED_ACT_CODE"_s)->AsInteger() == ctt) {
                ++lignes;
                EXPECT_EQ(t.FieldByName(u"EED_NET_A_PAYER"_s)->AsCurrency(), oracle.at(ctt));
            }
        EXPECT_EQ(lignes, 1);
    }
    // Ensures that at least one contract was really checked, since the loop may skip them all.
    EXPECT_GE(vus, 1);

    int usages = 0;
    for (const QString& l : SqlDossier(u"SELECT C.CTT_ID, S.SAL_NOM_USAGE FROM CONTRAT C JOIN SALARIE S ON S.SAL_ID = "
                                       "C.SAL_ID WHERE S.SAL_NOM_USAGE <> '' AND C.ETAB_ID < 900"_s)) {
        // A contract absent from the statement was not paid in the period and proves nothing about
        // names.
        if (!t.Locate(u"EED_ACT_CODE"_s, l.section(u'|', 0, 0).toInt()))
            continue;
        ++usages;
        // Section 1 without an end takes the rest of the line, so a name containing "|" would stay
        // whole.
        EXPECT_EQ(t.FieldByName(u"EED_NOM"_s)->AsString(), l.section(u'|', 1));
        EXPECT_EQ(t.FieldByName(u"EED_NOM_MAR"_s)->AsString(), l.section(u'|', 1));
    }
    EXPECT_GE(usages, 1);
}

// Rebuilds both levels of total from the printed net column, then compares the sum of the group
// totals with the database.
TEST_F(MariaDbEtatPaiements, TotalsAreTheNetsPrintedAboveThemInTheirGroup)
{
    const auto p = MarsAvril();
    TGenererEditionEtatPaiements g;
    g.Charger(p.get(), {}, nullptr);
    TQuickRep& r = *g.IQRCharge()->QuickRep();
    r.Preparer();
    // The net column is recognised by position, between 38 % and 49 % of the body's width, where
    // the dates begin.
    const qreal xNet = r.Corps().left() + r.Corps().width() * 0.38;
    const qreal xDates = r.Corps().left() + r.Corps().width() * 0.49;
    Currency tousGroupes;
    int groupes = 0;
    for (int i = 0; i < r.NbPages(); ++i) {
        const TPageQR& page = r.Page(i);
        // The texts of the net column, top to bottom, with their captions.
        std::vector<std::pair<qreal, QString>> lignes;
        for (const TTexteQR& t : page.Textes)
            // The page footer's date and time stand in that column too.
            if (t.X >= xNet && t.X < xDates && t.Texte != u"Net à payer"_s && t.Y < r.Corps().bottom() - 24)
                lignes.emplace_back(t.Y, t.Texte);
        // The additions below depend on reading order, so the texts are put in order of height
        // first.
        std::sort(lignes.begin(), lignes.end());
        // Finds which total, if either, an amount belongs to by looking for its caption at nearly
        // the same height. An empty result means an employee's net.
        const auto caption = [&page](qreal Y) {
            for (const TTexteQR& t : page.Textes)
                if (std::abs(t.Y - Y) < 4 && (t.Texte == u"Total établissement"_s || t.Texte == u"Total Général "_s))
                    return t.Texte;
            return QString();
        };
        // Both sums start afresh on each page, so the comparison expects a total to stand on the
        // same page as the nets it covers.
        Currency etab;
        Currency groupe;
        for (const auto& [y, texte] : lignes) {
            const QString c = caption(y);
            if (c == u"Total établissement"_s) {
                EXPECT_EQ(Lu(texte), etab) << "page " << i + 1;
                // The establishment's sum is reset while the group's goes on, as a group may hold
                // several establishments.
                etab = {};
            } else if (c == u"Total Général "_s) {
                EXPECT_EQ(Lu(texte), groupe) << "page " << i + 1;
                // Adds the printed total, not the recomputed one, so that the final check bears on
                // what the reader sees.
                tousGroupes = tousGroupes + Lu(texte);
                groupe = {};
                ++groupes;
            } else {
                etab = etab + Lu(texte);
                groupe = groupe + Lu(texte);
            }
        }
    }
    // With fewer than two groups, a group total that was never reset would go unnoticed.
    EXPECT_GE(groupes, 2);
    Currency total;
    for (const auto& [ctt, net] : NetsOracle())
        total = total + net;
    // Each net must fall in exactly one group: a lost or repeated contract would show here.
    EXPECT_EQ(tousGroupes, total);
}

TEST_F(MariaDbEtatPaiements, EachPaymentModeOnItsPagesWithItsTitle)
{
    const auto p = MarsAvril();
    p->Etabs().IdsSel = QStringList{QString::number(EtabEssai)};
    TGenererEditionEtatPaiements g;
    g.Charger(p.get(), {}, nullptr);
    TQuickRep& r = *g.IQRCharge()->QuickRep();
    r.Preparer();
    // Two of the three employees are paid by transfer, yet there are three pages: a new one starts
    // whenever the mode changes from one employee to the next.
    ASSERT_EQ(r.NbPages(), 3);
    const auto contient = [&r](int Page, const QString& Texte) {
        for (const TTexteQR& t : r.Page(Page).Textes)
            if (t.Texte == Texte)
                return true;
        return false;
    };
    // Gives the height of the first matching text, or -1 when there is none, which makes the
    // "greater than 0" check below fail for a missing total.
    const auto y = [&r](int Page, const QString& Texte) {
        for (const TTexteQR& t : r.Page(Page).Textes)
            if (t.Texte == Texte)
                return t.Y;
        return -1.0;
    };
    EXPECT_TRUE(contient(0, u"Etat des paiements par virements et par salarié"_s));
    EXPECT_TRUE(contient(1, u"Etat des paiements par chèques et par salarié"_s));
    EXPECT_TRUE(contient(2, u"Etat des paiements par virements et par salarié"_s));
    // The month in the title is that of the latest payslip on the page: April for P1, although his
    // March payslip is in the net as well.
    EXPECT_TRUE(contient(0, u" Mois de avril 2024"_s));
    EXPECT_TRUE(contient(1, u" Mois de mars 2024"_s));
    // A contract without an exit date prints its start alone, one with an exit date prints both.
    EXPECT_TRUE(contient(0, u"Depuis le 01/03/2020"_s));
    EXPECT_TRUE(contient(1, u"01/01/2023 - 31/12/2024"_s));
    EXPECT_TRUE(contient(0, u"FR7630001007941234567890185"_s));
    // Nets are printed without thousands separator or trailing zeros: "3000" and "820,5".
    EXPECT_TRUE(contient(0, u"3000"_s));
    EXPECT_TRUE(contient(1, u"820,5"_s));
    EXPECT_TRUE(contient(0, u"Dossier Un - D001"_s));
    // Each group's total is its own.
    EXPECT_GT(y(0, u"Total Général "_s), 0);
    // 5100 would be 3000 + 2100, the first transfer group carried into the second.
    EXPECT_FALSE(contient(2, u"5100"_s));
    EXPECT_TRUE(contient(2, u"2100"_s));
    // The same establishment goes on in the next groups.
    EXPECT_FALSE(contient(0, u"(Suite)"_s));
    // The marker shows on page 2 because the establishment already began on page 1, even though
    // the payment mode is another.
    EXPECT_TRUE(contient(1, u"(Suite)"_s));
    // A row without IBAN is one line high.
    const double avecIban = y(0, u"Total établissement"_s) - y(0, u"P1"_s);
    // Measured from the employee's matricule to the total below, the distance is the height of his
    // row; the IBAN takes further lines.
    const double sansIban = y(1, u"Total établissement"_s) - y(1, u"P2"_s);
    EXPECT_GT(avecIban, 34);
    EXPECT_LT(sansIban, 22);
}

TEST_F(MariaDbEtatPaiements, CsvFileAndNothingToPrint)
{
    const auto p = MarsAvril();
    TGenererEditionEtatPaiements g;
    g.Charger(p.get(), {}, nullptr);
    const QString fichier = g.ExporterCSV();
    EXPECT_EQ(QFileInfo(fichier).fileName(), u"Etat des paiements (D001 03-04.2024).csv"_s);
    const QList<QStringList> lignes = qeltest::LireCSVAvecPython(fichier);
    // The header and at least the six contracts required by the first test.
    ASSERT_GE(lignes.size(), 7);
    EXPECT_EQ(lignes[0].size(), 19);
    EXPECT_EQ(lignes[0].mid(0, 3), QStringList({u"Id étab."_s, u"Matricule étab."_s, u"Libellé étab."_s}));
    EXPECT_EQ(lignes[0][17], u"Net à payer"_s);
    // One row per contract paid in the period, whatever its number of payslips or bank rows.
    EXPECT_EQ(size_t(lignes.size() - 1), NetsOracle().size());

    // Nothing paid in 2010: Charger throws instead of giving an empty report.
    const auto vide = Params(EncodeDate(2010, 1, 1), EncodeDate(2010, 12, 31));
    TGenererEditionEtatPaiements rien;
    EXPECT_THROW(rien.Charger(vide.get(), {}, nullptr), ERienAImprimerException);
}

// Passes the report of the whole firm to Capturer as loaded, without calling Preparer.
TEST_F(MariaDbEtatPaiements, Captures)
{
    const auto p = MarsAvril();
    TGenererEditionEtatPaiements g;
    g.Charger(p.get(), {}, nullptr);
    Capturer(*g.IQRCharge()->QuickRep(), u"etat-paiements"_s);
}

// These are static functions of the form, so the test needs neither the fixture nor a server.
TEST(EtatPaiements, ContractDatesAndTitles)
{
    EXPECT_EQ(TFormEtatPaiements::DatesContrat(u"20200301"_s, QString()), u"Depuis le 01/03/2020"_s);
    EXPECT_EQ(TFormEtatPaiements::DatesContrat(u"20200301"_s, u"20241231"_s), u"01/03/2020 - 31/12/2024"_s);
    // A date that is not a full yyyymmdd is refused rather than printed in part.
    EXPECT_THROW(TFormEtatPaiements::DatesContrat(u"2020"_s, QString()), Exception);
    EXPECT_EQ(TFormEtatPaiements::Titre(u"03"_s), u"Etat des paiements en espèces et par salarié"_s);
    // A code with no wording of its own, such as 09, gets the general title without a payment
    // mode.
    EXPECT_EQ(TFormEtatPaiements::Titre(u"09"_s), u"Etat des paiements par salarié"_s);
}

} // namespace
