// The salary journal on the demo firm's DOS001: every contract's cells
// against the sums the mariadb client makes of its payslip lines, the
// establishments' cumuls and men and women on the laid-out pages, the
// payslips of the period only, the CSV file read back by Python and the
// PDF by pdftotext.
#include "payroll/editions/tests/EditionsDemoMariaDb.h"
#include "payroll/editions/journal/JournalSalaire.h"

#include "foundation/platform/QELRegistre.h"
#include "foundation/runtime/SysUtils.h"
#include "reports/engine/IntegrationQR.h"
#include "testsupport/OutilsProcessus.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// An establishment of the test's own: one employee per way of telling the
// sex, the last one paid only before March 2024.
constexpr int EtabEssai = 900;

// Compares the journal with answers the mariadb client computes apart from the edition's own
// loading. The establishment is seeded once for the whole suite, so the tests share its rows and
// read them without changing them. LignesOracle and ContratsOracle take their bounds as yyyymmdd
// text, the form the bases store, while TroisMois and Params take real dates; both must describe
// the same period for a comparison to mean anything.
class MariaDbJournalSalaire : public qeltest::EditionsDemoMariaDb
{
protected:
    static void SetUpTestSuite()
    {
        // Parents come before the rows that name them: establishment, employees, contracts,
        // payslips. The first digit of SAL_NIR runs through 1, 2, 7 and 8, then two employees have
        // no number. G2 has a number starting with 2 but civility '01', which shows which of the
        // two prevails. No payslip line is inserted here, so these contracts test the empty cells.
        CreerDemoAvec({
            u"INSERT INTO ETABLISSEMENT (ETAB_ID, ETAB_MATRICULE, ETAB_LIBELLE) VALUES (%1, 'E900', 'Essai genres')"_s
                .arg(EtabEssai),
            u"INSERT INTO SALARIE (SAL_ID, SAL_MATRICULE, SAL_NOM_USAGE, SAL_NOM_NAISSANCE, SAL_PRENOM, SAL_NIR, "
            "SAL_TITRE) VALUES (9001, 'G1', 'Un', 'Un', 'Homme', '1840575123456', ''), "
            "(9002, 'G2', '', 'Deux', 'Femme', '2840575123456', '01'), "
            "(9003, 'G3', 'Sept', '', 'Provisoire', '7840575123456', ''), "
            "(9004, 'G4', 'Huit', '', 'Provisoire', '8840575123456', ''), "
            "(9005, 'G5', 'Cinq', '', 'Madame', '', '02'), "
            "(9006, 'G6', 'Six', '', 'Inconnu', '', '')"_s,
            u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_DATE_ENTREE, CTT_DATE_SORTIE) VALUES "
            "(9101, 9001, %1, '20230101', ''), (9102, 9002, %1, '20230101', ''), (9103, 9003, %1, '20230101', ''), "
            "(9104, 9004, %1, '20230101', ''), (9105, 9005, %1, '20230101', ''), "
            "(9106, 9006, %1, '20230101', '20240131')"_s.arg(EtabEssai),
            u"INSERT INTO BULLETIN (BUL_ID, CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN, BUL_PERIODE) VALUES "
            "(99101, 9101, '20240301', '20240331', '202403'), (99102, 9102, '20240401', '20240430', '202404'), "
            "(99103, 9103, '20240501', '20240531', '202405'), (99104, 9104, '20240301', '20240331', '202403'), "
            "(99105, 9105, '20240315', '20240331', '202403'), (99106, 9106, '20240101', '20240131', '202401'), "
            "(99107, 9101, '20240601', '20240630', '202406')"_s,
        });
    }

    // March to May 2024.
    std::unique_ptr<TParamsEdition> TroisMois() { return Params(EncodeDate(2024, 3, 1), EncodeDate(2024, 5, 31)); }

    // The lines of the period per contract, summed per rubric by the
    // mariadb client, printable rubrics only.
    static std::map<int, TLignesRubriques> LignesOracle(const QString& Deb, const QString& Fin)
    {
        // The rubrics live in the common base and the lines in the client file, so the printable
        // ids are fetched first and pasted into the second request. At least one must exist, since
        // IN () is not valid SQL.
        QStringList imprimables;
        for (const QString& l : SqlCommune(u"SELECT RUB_ID FROM RUBRIQUE WHERE RUB_B_IMPRIMER <> 0"_s))
            imprimables << l;
        std::map<int, std::vector<TLigneRubrique>> lignes;
        QString sommes;
        // Each sum carries its own leading comma, so the text fits straight after LB.RUB_ID: ",
        // SUM(LB.LB_R_MT_1), SUM(LB.LB_R_MT_2)" and so on up to 10.
        for (int i = 1; i <= 10; ++i)
            sommes += u", SUM(LB.LB_R_MT_%1)"_s.arg(i);
        // A payslip counts when it lies wholly within the bounds. The dates are yyyymmdd text,
        // whose alphabetical order is also that of the calendar, so '20240315' falls between
        // '20240301' and '20240531'.
        for (const QString& l :
             SqlDossier(u"SELECT B.CTT_ID, LB.RUB_ID%1 FROM LIGNE_BULLETIN LB INNER JOIN BULLETIN B ON B.BUL_ID = "
                        "LB.BUL_ID WHERE B.BUL_DATE_DEB >= '%2' AND B.BUL_DATE_FIN <= '%3' AND LB.RUB_ID IN (%4) "
                        "GROUP BY B.CTT_ID, LB.RUB_ID"_s.arg(sommes, Deb, Fin, imprimables.join(u',')))) {
            // Column 0 is the contract, 1 the rubric and 2 to 11 the ten sums, hence the shift by
            // two when the amounts are read.
            const QStringList c = l.split(u'|');
            TLigneRubrique ligne;
            ligne.Rubrique = c[1].toInt();
            for (int i = 0; i < 10; ++i)
                ligne.Montants[size_t(i)] = Montant(c[2 + i]);
            lignes[c[0].toInt()].push_back(ligne);
        }
        // TLignesRubriques is built from a contract's complete set of lines, so the vectors are
        // filled first and moved in afterwards. A contract without a printable line gets no entry,
        // which callers must allow for.
        std::map<int, TLignesRubriques> resultat;
        for (auto& [ctt, l] : lignes)
            resultat.emplace(ctt, TLignesRubriques(std::move(l)));
        return resultat;
    }

    // Contract -> establishment of the contracts paid in the period.
    static std::map<int, int> ContratsOracle(const QString& Deb, const QString& Fin)
    {
        std::map<int, int> contrats;
        // DISTINCT reduces a contract with several payslips to one row. The request does not look
        // at the payslip lines, so a contract paid without any line is still returned, unlike in
        // LignesOracle.
        for (const QString& l : SqlDossier(u"SELECT DISTINCT B.CTT_ID, C.ETAB_ID FROM BULLETIN B INNER JOIN CONTRAT C "
                                           "ON C.CTT_ID = B.CTT_ID WHERE B.BUL_DATE_DEB >= '%1' AND B.BUL_DATE_FIN <= "
                                           "'%2'"_s.arg(Deb, Fin))) {
            const QStringList c = l.split(u'|');
            contrats[c[0].toInt()] = c[1].toInt();
        }
        return contrats;
    }
};

// The expected cells come from TCellulesJournal::Calculer applied to the client's sums. What is
// compared is therefore the choice and the summing of the lines, not the formula against amounts
// worked out by hand.
TEST_F(MariaDbJournalSalaire, EveryContractsCellsAreTheFormulaOfItsSummedLines)
{
    const auto p = TroisMois();
    TQELMemTable table;
    TDonneesJournalSalaire donnees(p->BaseDossier(), p->BaseCPaie());
    ASSERT_TRUE(donnees.Charger(*p, table));
    const std::map<int, int> contrats = ContratsOracle(u"20240301"_s, u"20240531"_s);
    const std::map<int, TLignesRubriques> oracle = LignesOracle(u"20240301"_s, u"20240531"_s);
    // An empty period would leave the loop below with nothing to check. Five contracts come from
    // the test's establishment; those with lines have to come from the demo itself.
    ASSERT_GE(contrats.size(), 8u);
    ASSERT_GE(oracle.size(), 4u);
    Currency brut;
    for (const auto& [ctt, etab] : contrats) {
        SCOPED_TRACE(ctt);
        const auto l = oracle.find(ctt);
        // A contract missing from the oracle must have default cells, not be left out of the
        // comparison.
        const TCellulesJournal attendu = l == oracle.end() ? TCellulesJournal() : TCellulesJournal::Calculer(l->second);
        EXPECT_EQ(donnees.Cellules(ctt), attendu);
        // Row 1, column 5 is added up over the contracts because equal cells prove little if both
        // sides are zero.
        brut = brut + attendu.Cellule(1, 5);
        EXPECT_FALSE(donnees.Identite(ctt).Matricule.isEmpty());
    }
    // Real amounts reached the cells.
    EXPECT_GT(brut, Currency::FromInt(1000));
    // One row per payslip of the period, no other.
    const QStringList bulletins =
        SqlDossier(u"SELECT COUNT(*) FROM BULLETIN WHERE BUL_DATE_DEB >= '20240301' AND BUL_DATE_FIN <= '20240531'"_s);
    // The count is made on BULLETIN alone, without a join, so a payslip lost or doubled while the
    // table is loaded makes the two numbers differ. value(0) gives an empty string if the client
    // returned nothing, which fails the comparison instead of reading past the list.
    EXPECT_EQ(QString::number(table.RecordCount()), bulletins.value(0));
}

// Reads the laid-out pages by position: a caption is found first, then the texts in a band
// measured from its Y. The expected values come from the form's own Donnees, so this test covers
// the printing and the totals, while the cells themselves are checked against the client in the
// test before.
TEST_F(MariaDbJournalSalaire, PagesShowTheCellsTheCumulsAndTheMenAndWomen)
{
    const auto p = TroisMois();
    TGenererEditionJournalSalaire g;
    g.Charger(p.get(), {}, nullptr);
    TFormJournalSalaire& f = g.IQRCharge()->Fiche();
    TQuickRep& r = *g.IQRCharge()->QuickRep();
    // The pages must be laid out before NbPages and Page are read.
    r.Preparer();
    ASSERT_GE(r.NbPages(), 2);
    const qreal gauche = r.Corps().left();
    // Left limit of the amounts, one unit before column 1 to leave room for rounding. Captions are
    // looked for to its left, amounts to its right.
    const qreal xCellules = gauche + f.XColonne(1) - 1;
    const std::map<int, int> contrats = ContratsOracle(u"20240301"_s, u"20240531"_s);
    const TDonneesJournalSalaire& d = f.Donnees();

    // Cells added up per establishment, the figures each total block has to show.
    std::map<int, TCellulesJournal> cumuls;
    for (const auto& [ctt, etab] : contrats)
        cumuls[etab].Ajouter(d.Cellules(ctt));
    // Contracts and establishments already recognised on a page. They drive the search and are
    // counted at the end.
    std::set<int> blocs;
    std::set<int> totaux;
    for (int i = 0; i < r.NbPages(); ++i) {
        const TPageQR& page = r.Page(i);
        for (const TTexteQR& t : page.Textes) {
            // A contract block: its non-zero cells, blank ones not drawn. An
            // employee hired again within the period has a block per
            // contract under one caption: the block is one of them, each
            // seen once.
            std::vector<int> memeLegende;
            for (const auto& [ctt, etab] : contrats) {
                const TIdentiteContrat& id = d.Identite(ctt);
                if (t.Texte == id.Matricule + u"  "_s + id.NomPrenom && t.X < xCellules && !blocs.count(ctt))
                    memeLegende.push_back(ctt);
            }
            if (!memeLegende.empty()) {
                // The band starts one unit above the caption and ends 47 below it, which takes in
                // the four rows of the block but not the captions on the left.
                const QStringList lus = Textes(page, t.Y - 1, t.Y + 47, xCellules);
                // The 4 by 13 cells are turned into text, without the empty strings that Texte
                // gives for zero when its second argument is false. Sorting lets the whole block
                // be compared as one list, whatever order the cells were drawn in.
                const auto cellules = [&d](int Ctt) {
                    QStringList attendu;
                    for (int l = 1; l <= 4; ++l)
                        for (int c = 1; c <= 13; ++c)
                            if (const QString s = TCellulesJournal::Texte(d.Cellules(Ctt).Cellule(l, c), false);
                                !s.isEmpty())
                                attendu << s;
                    attendu.sort();
                    return attendu;
                };
                // Two contracts with the same caption and the same cells cause no trouble: the
                // first is taken here, enters blocs and is no longer a candidate for the next
                // block.
                const auto bloc =
                    std::find_if(memeLegende.begin(), memeLegende.end(), [&](int Ctt) { return cellules(Ctt) == lus; });
                // No candidate fits, so the comparison is repeated with the first one simply to
                // get a failure message that shows both lists.
                if (bloc == memeLegende.end())
                    EXPECT_EQ(lus, cellules(memeLegende.front())) << t.Texte.toStdString();
                else
                    blocs.insert(*bloc);
            }
            // An establishment's total: every cumul, zero ones as "0,00".
            if (t.Texte == u"Total établissement"_s) {
                // The page's establishment: the one whose name the header shows.
                int etab = -1;
                // The total's caption does not name its establishment, so the header text, number
                // then name, is looked for among all the texts of the same page.
                for (const auto& [e, c] : cumuls)
                    for (const TTexteQR& x : page.Textes)
                        if (x.Texte == d.Etablissement(e).Matricule + u' ' + d.Etablissement(e).Libelle)
                            etab = e;
                ASSERT_NE(etab, -1);
                QStringList attendu;
                // With true as second argument zero cells are kept, so 4 x 13 = 52 texts are
                // expected here.
                for (int l = 1; l <= 4; ++l)
                    for (int c = 1; c <= 13; ++c)
                        attendu << TCellulesJournal::Texte(cumuls[etab].Cellule(l, c), true);
                attendu.sort();
                // Makes sure the zero case really occurs in the establishment; otherwise the
                // difference from the contract blocks would go untested.
                EXPECT_TRUE(attendu.contains(u"0,00"_s));
                EXPECT_EQ(Textes(page, t.Y - 1, t.Y + 47, xCellules), attendu) << etab;
                const TComptesGenres& g = d.Etablissement(etab).Genres;
                // The counts stand in the strip just under the total, from 47 to 60 below its
                // caption.
                QStringList genres = Textes(page, t.Y + 47, t.Y + 60, gauche);
                EXPECT_EQ(genres,
                          QStringList({u"Femmes %1"_s.arg(g.Femmes), u"Hommes %1"_s.arg(g.Hommes),
                                       u"Total %1"_s.arg(g.Total())}));
                totaux.insert(etab);
            }
        }
    }
    // The checks above run only for captions that were found. These two sizes prove that each
    // contract had its block and each establishment its total.
    EXPECT_EQ(blocs.size(), contrats.size());
    EXPECT_EQ(totaux.size(), cumuls.size());
}

// Narrows the edition to the test's establishment, where the expected rows are known by number and
// no oracle is needed.
TEST_F(MariaDbJournalSalaire, OnlyThePayslipsOfThePeriodAndTheSexOfEachEmployee)
{
    const auto p = TroisMois();
    // Selected establishments are given by ETAB_ID as text, not by their number 'E900'.
    p->Etabs().IdsSel = QStringList{QString::number(EtabEssai)};
    TQELMemTable table;
    TDonneesJournalSalaire donnees(p->BaseDossier(), p->BaseCPaie());
    ASSERT_TRUE(donnees.Charger(*p, table));
    std::set<int> contrats;
    QStringList bulletins;
    for (table.First(); !table.Eof(); table.Next()) {
        EXPECT_EQ(table.FieldByName(u"ETAB_ID"_s)->AsInteger(), EtabEssai);
        contrats.insert(table.FieldByName(u"CTT_ID"_s)->AsInteger());
        bulletins << table.FieldByName(u"BUL_ID"_s)->AsString();
    }
    // 9106 was paid in January only, 99107 is June's.
    EXPECT_EQ(contrats, (std::set<int>{9101, 9102, 9103, 9104, 9105}));
    // The payslips are kept in a list and not sorted, so a duplicate or a change of row order
    // fails here. 99105 starts on 15 March and is kept, being wholly within the period.
    EXPECT_EQ(bulletins, QStringList({u"99101"_s, u"99102"_s, u"99103"_s, u"99104"_s, u"99105"_s}));
    // 1 and 7 men; 2, 8 and the civility "02" women; the employee with
    // neither counts nowhere (she is still an employee of the establishment).
    const TComptesGenres& g = donnees.Etablissement(EtabEssai).Genres;
    EXPECT_EQ(g.Hommes, 2);
    // G2 is among the three women despite her civility '01': the number prevails over the
    // civility.
    EXPECT_EQ(g.Femmes, 3);
    EXPECT_EQ(g.Total(), 5);
    const TIdentiteContrat& id = donnees.Identite(9102);
    // G2 has no usage name, so the birth name stands in for it, followed by the first name.
    EXPECT_EQ(id.NomPrenom, u"Deux Femme"_s);
    // The thirteen digits are grouped 1, 2, 2, 2, 3, 3: 2840575123456 becomes 2 84 05 75 123 456.
    EXPECT_EQ(id.NumeroSecu, u"2 84 05 75 123 456"_s);
    EXPECT_EQ(id.DateEntree, u"01/01/2023"_s);
    EXPECT_EQ(id.DateSortie, QString());
    // Payslip 99102 was inserted without lines; its contract is still known and has default cells.
    EXPECT_EQ(donnees.Cellules(9102), TCellulesJournal());
}

TEST_F(MariaDbJournalSalaire, CaptionsOfOneMonthAndOfSeveral)
{
    // The leading space belongs to the caption. Two dates in one month give the single form;
    // otherwise both months carry their year, even when it is the same one.
    EXPECT_EQ(TDonneesJournalSalaire::LibellePeriode(EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 31)),
              u" Mois : mars 2024"_s);
    EXPECT_EQ(TDonneesJournalSalaire::LibellePeriode(EncodeDate(2024, 1, 1), EncodeDate(2024, 12, 31)),
              u" De janvier 2024 à décembre 2024"_s);
    EXPECT_EQ(TDonneesJournalSalaire::LibellePeriode(EncodeDate(2023, 11, 1), EncodeDate(2024, 2, 29)),
              u" De novembre 2023 à février 2024"_s);

    const auto p = Params(EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 31));
    TGenererEditionJournalSalaire g;
    g.Charger(p.get(), {}, nullptr);
    TQuickRep& r = *g.IQRCharge()->QuickRep();
    const QString pdf = Dossier("export") + u"/journal.pdf"_s;
    r.ExporterPDF(pdf);
    EXPECT_EQ(r.Titre(), TFormJournalSalaire::TitreRapport);
    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    // The skip comes after the export and the title check, so those two still count on a machine
    // without pdftotext.
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext absent";
    QProcess lecteur;
    // The last argument "-" sends the text to standard output, which is read once the process has
    // ended; -layout keeps the words of a line together as on the page.
    lecteur.start(pdftotext, {u"-layout"_s, pdf, u"-"_s});
    ASSERT_TRUE(lecteur.waitForFinished(30000));
    const QString texte = QString::fromUtf8(lecteur.readAllStandardOutput());
    for (const QString& attendu :
         {u"Journal des salaires"_s, u"Mois : mars 2024"_s, u"D001 - Dossier Un"_s, u"Total établissement"_s,
          u"Net à Payer"_s, u"Retenues patronales"_s, u"Essai genres"_s, u"Hommes 2"_s, u"Femmes 3"_s, u"Cabinet Un"_s})
        EXPECT_TRUE(texte.contains(attendu)) << qPrintable(attendu);
}

TEST_F(MariaDbJournalSalaire, TheCsvFileHoldsThePayslipsOfThePeriod)
{
    const auto p = Params(EncodeDate(2024, 1, 1), EncodeDate(2024, 12, 31));
    p->SetFormat(TParamsEditionGen::fExportCSV);
    TGenererEditionJournalSalaire g;
    g.Charger(p.get(), {}, nullptr);
    const QString fichier = g.ExporterCSV();
    EXPECT_EQ(QFileInfo(fichier).fileName(), u"Journal des salaires (D001 01-12.2024).csv"_s);
    const QList<QStringList> lignes = qeltest::LireCSVAvecPython(fichier);
    ASSERT_FALSE(lignes.isEmpty());
    EXPECT_EQ(lignes[0], QStringList({u"ETAB_ID"_s, u"ETAB_MATRICULE"_s, u"BUL_ID"_s, u"CTT_ID"_s, u"BUL_DATE_DEB"_s}));
    QStringList lus;
    // Row 0 is the header. Both lists are sorted before they are compared, so the order of the
    // file's rows is not part of this check.
    for (qsizetype i = 1; i < lignes.size(); ++i)
        lus << lignes[i].join(u'|');
    lus.sort();
    QStringList attendus = SqlDossier(
        u"SELECT C.ETAB_ID, E.ETAB_MATRICULE, B.BUL_ID, B.CTT_ID, B.BUL_DATE_DEB FROM BULLETIN B INNER JOIN CONTRAT C "
        "ON C.CTT_ID = B.CTT_ID INNER JOIN ETABLISSEMENT E ON E.ETAB_ID = C.ETAB_ID WHERE B.BUL_DATE_DEB >= '20240101' "
        "AND B.BUL_DATE_FIN <= '20241231'"_s);
    attendus.sort();
    EXPECT_EQ(lus, attendus);
    // June's payslip, left out of the quarter in the other tests, belongs to the full year.
    // Finding it also rules out two empty lists being equal.
    EXPECT_TRUE(lus.join(u'\n').contains(u"99107"_s));
    // A second export keeps the first file.
    TGenererEditionJournalSalaire autre;
    // A new generator with the same parameters aims at the same name while the first file is still
    // there, hence the _1 before the extension.
    autre.Charger(p.get(), {}, nullptr);
    EXPECT_EQ(QFileInfo(autre.ExporterCSV()).fileName(), u"Journal des salaires (D001 01-12.2024)_1.csv"_s);
}

TEST_F(MariaDbJournalSalaire, TheFileNameCarriesTheClientFileAndThePeriod)
{
    struct Cas
    {
        TDateTime Deb;
        TDateTime Fin;
        const char* Nom;
    } cas[] = {
        {EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 31), "Journal des salaires (D001 03.2024).csv"},
        {EncodeDate(2024, 1, 1), EncodeDate(2024, 12, 31), "Journal des salaires (D001 01-12.2024).csv"},
        {EncodeDate(2023, 11, 1), EncodeDate(2024, 2, 29), "Journal des salaires (D001 11.2023-02.2024).csv"},
    };
    // The period is shortened as far as its dates allow: one month gives 03.2024, months of one
    // year share it as in 01-12.2024, and two years are written in full as in 11.2023-02.2024.
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        const auto p = Params(c.Deb, c.Fin);
        TGenererEditionJournalSalaire g;
        g.Charger(p.get(), {}, nullptr);
        EXPECT_EQ(g.NomFicExport(), Dossier("export") + u'/' + QString::fromUtf8(c.Nom));
    }
}

TEST_F(MariaDbJournalSalaire, NoPayslipInThePeriodHasNothingToPrint)
{
    const auto p = Params(EncodeDate(2010, 1, 1), EncodeDate(2010, 12, 31));
    TGenererEditionJournalSalaire g;
    // The refusal comes from Charger itself, before any layout or export is asked for.
    EXPECT_THROW(g.Charger(p.get(), {}, nullptr), ERienAImprimerException);
}

// The first pages of a quarter's journal in the preview window, light and
// dark, and the first page alone (into QEL_CAPTURES when it names a folder).
TEST_F(MariaDbJournalSalaire, Captures)
{
    // A quarter is used because the page test asserts at least two pages for this same period.
    const auto p = TroisMois();
    TGenererEditionJournalSalaire g;
    g.Charger(p.get(), {}, nullptr);
    Capturer(*g.IQRCharge()->QuickRep(), u"journal-salaires"_s, 2);
}

} // namespace
