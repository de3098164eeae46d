// The payroll data extraction and the partial-activity export on the demo's
// DOS001: the result table against the test's own GROUP BY through the
// mariadb client, the CSV read back by Python, the partial-activity lines
// through a recording DSN facade, and the dialogs driven through their
// widgets.
#include "console/fenetres/FormExportActivitePartielle.h"
#include "console/fenetres/FormExtractionDonneesPaie.h"
#include "console/fenetres/FormRecapExtractionDonneesPaie.h"
#include "console/gestion/ActivitePartielle.h"
#include "console/gestion/ExtractionDonneesPaie.h"
#include "console/gestion/ListesExtractionPaie.h"
#include "console/paie/tests/DemoPaieMariaDb.h"
#include "console/tests/CapturesFenetres.h"
#include "console/tests/services/GestionDsnComEssai.h"
#include "data/datasets/Field.h"
#include "data/tables/QELQuery.h"
#include "demo/generateur/PartieActivitePartielleDemo.h"
#include "foundation/log/QelMessageDlg.h"
#include "testsupport/OutilsProcessus.h"
#include "ui/fiches/ChoixEnreg.h"
#include "ui/fiches/SelectionMultiEnreg.h"

#include "ui/theme/DataModuleTheme.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QJsonObject>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QImage>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <map>

using namespace qeltest;

namespace {

// Answers every box with one button and keeps the texts.
class Reponses : public IQelMessageDlg
{
public:
    // Registers itself as the implementation behind the message boxes for as long as it lives, and
    // the destructor sets that back to null, not to whatever was registered before. When two of
    // these objects overlap, the one built last receives the messages. Declare it before the code
    // that can raise a box.
    explicit Reponses(int Reponse = mrOk) : FReponse(Reponse) { QelMessageDlg::EnregistrerImplementation(this); }
    ~Reponses() override { QelMessageDlg::EnregistrerImplementation(nullptr); }
    int Afficher(const QString& AMessage, TMsgDlgType, TMsgDlgButtons, int, quint16, QObject*) override
    {
        Messages << AMessage;
        return FReponse;
    }
    // Texts in the order the boxes came up. The tests compare the whole list, so a box too many,
    // one missing or one out of order fails just as a wrong text does.
    QStringList Messages;

private:
    int FReponse;
};

// Runs Action on the modal window of that class once it is up; the window
// is closed afterwards when Action left it open.
template <class TFenetre>
void QuandOuverte(const std::function<void(TFenetre&)>& Action)
{
    // The function sits behind a shared pointer so that the lambda can name itself and re-arm its
    // own timer. The copy it captures keeps the function alive after QuandOuverte has returned,
    // which is long before the window opens.
    auto agir = std::make_shared<std::function<void()>>();
    *agir = [Action, agir] {
        // The modal window on top is the one looked at. The cast also gives null while another
        // dialog is there, so a wait armed for an inner window keeps polling every 5 ms behind the
        // outer one until the inner one is up.
        auto* f = qobject_cast<TFenetre*>(QApplication::activeModalWidget());
        if (f == nullptr) {
            QTimer::singleShot(5, *agir);
            return;
        }
        Action(*f);
        // A modal window blocks the call that opened it. If Action has not accepted or closed the
        // window, this reject lets that call return and the test go on; a window already closed by
        // its OK button keeps its own result.
        if (f->isVisible())
            f->reject();
    };
    // The first try runs when the event loop next turns, normally the loop of the dialog itself.
    // QuandOuverte therefore has to be called before the call that opens the window, since that
    // call does not return until the window is closed.
    QTimer::singleShot(0, *agir);
}

// An amount written the way MariaDB prints a DECIMAL(20,4), so that it compares as text with
// Attendu: 123.4567 gives "123.4567" and 0 gives "0.0000". A null field gives an empty text, the
// same as the COALESCE(..., '') of the expected rows.
QString Montant(const TField* F)
{
    return F->IsNull() ? QString() : QString::number(F->AsCurrency().ToDouble(), 'f', 4);
}

// Fixture for the tests that need the database. They share one demo within the suite, so a test
// that writes rows or changes a value has to put the base back, which the tests below do with
// scope guards.
class MariaDbExtractionDonneesPaie : public DemoPaieMariaDb
{
protected:
    // GoogleTest runs this once for the whole suite, not before each test. The partial-activity
    // part is added to the demo here because the export test needs its March payslip lines; the
    // extraction tests read the same base.
    static void SetUpTestSuite()
    {
        std::vector<std::unique_ptr<TPartieDemo>> parties;
        parties.push_back(std::make_unique<TPartieActivitePartielleDemo>());
        CreerDemo(std::move(parties));
    }

    // Builds a request whose code ranges take in all the demo's establishments and employees.
    // Attendu has no filter on codes, so a narrower range here would make the two sides differ.
    // The request holds plain pointers to objects owned by the fixture and must not outlive the
    // test.
    TDemandeExtraction Demande(bool Rupture, int M1, int A1, int M2, int A2) const
    {
        TDemandeExtraction d;
        d.BaseDossier = Dossier.get();
        d.BaseCPaie = Commune.get();
        d.Signaletique = Signaletique.get();
        d.PremierEtab = QStringLiteral("E00");
        d.DernierEtab = QStringLiteral("E99");
        d.PremierSalarie = QStringLiteral("0");
        d.DernierSalarie = QStringLiteral("ZZZZ");
        d.MoisDeb = M1;
        d.AnneeDeb = A1;
        d.MoisFin = M2;
        d.AnneeFin = A2;
        d.Rupture = Rupture;
        // One column of each kind: an identity field, two payslip line amounts whose key is the
        // rubric number followed by the amount's field (2000_LB_R_MT_3 is LB_R_MT_3 of rubric
        // 2000), and a grouping. The order matters, because the export test takes cells 3 to 5 of
        // each row as the amounts.
        d.Colonnes.Ajouter(QStringLiteral("SAL_NIR"), QStringLiteral("N° de sécurité sociale"));
        d.Colonnes.Ajouter(QStringLiteral("2000_LB_R_MT_3"), QStringLiteral("Prime_Montant salarial"));
        d.Colonnes.Ajouter(QStringLiteral("2010_LB_R_MT_1"), QStringLiteral("HS_Base salariale"));
        d.Colonnes.Ajouter(QStringLiteral("R[PRIMES]"), QStringLiteral("R[PRIMES]"));
        return d;
    }

    // The expected rows for a range of payslip dates: establishment, employee,
    // NIR, the two line amounts, the grouping (every amount of rubrics 2000 to
    // 2099), from the client's own statements.
    static QStringList Attendu(const QString& Prefixe, const QString& Deb, const QString& Fin)
    {
        // Sum for one contract, correlated on C.CTT_ID. A payslip counts when it lies wholly
        // inside the range: it starts on or after the first day and ends on or before the last.
        // Marker 1 is the amount's number, 2 and 3 are the dates as yyyymmdd, 4 is the condition
        // on the rubric.
        const QString somme = QStringLiteral(
            "(SELECT CAST(SUM(LB.LB_R_MT_%1) AS DECIMAL(20,4)) FROM BULLETIN B JOIN LIGNE_BULLETIN LB ON "
            "LB.BUL_ID = B.BUL_ID WHERE B.CTT_ID = C.CTT_ID AND B.BUL_DATE_DEB >= '%2' AND "
            "B.BUL_DATE_FIN <= '%3' AND LB.RUB_ID %4)");
        // CONCAT_WS drops NULL arguments, which would shift the later cells to the left, so each
        // value that can be null goes through COALESCE. The line amounts fall back to an empty
        // text and the grouping to 0.0000. There is one row per contract, with or without
        // payslips. A Prefixe such as 01/2024 becomes a quoted first cell.
        QStringList lignes = SqlDossier(
            QStringLiteral("SELECT CONCAT_WS('|', %1 E.ETAB_MATRICULE, S.SAL_MATRICULE, COALESCE(S.SAL_NIR, ''), "
                           "COALESCE(%2, ''), COALESCE(%3, ''), COALESCE(%4, 0.0000)) FROM CONTRAT C JOIN SALARIE S ON "
                           "S.SAL_ID = C.SAL_ID JOIN ETABLISSEMENT E ON E.ETAB_ID = C.ETAB_ID")
                .arg(Prefixe.isEmpty() ? QString() : QStringLiteral("'%1',").arg(Prefixe),
                     somme.arg(3).arg(Deb, Fin, QStringLiteral("= 2000")),
                     somme.arg(1).arg(Deb, Fin, QStringLiteral("= 2010")),
                     somme.arg(3).arg(Deb, Fin, QStringLiteral("BETWEEN 2000 AND 2099"))));
        // The statement has no ORDER BY, so the rows are sorted as text here. A caller has to sort
        // the rows it read in the same way before comparing, and a caller that joins several
        // months has to sort the joined list again.
        lignes.sort();
        return lignes;
    }

    // Turns the result table into rows with the cells and the separator of Attendu, in the order
    // the table shows them. The period is read only when Rupture is true and then comes first,
    // where Attendu puts its prefix. The walk leaves the table's cursor at the end.
    static QStringList Lignes(TQELMemTable& T, bool Rupture)
    {
        QStringList l;
        for (T.First(); !T.Eof(); T.Next()) {
            QStringList c;
            if (Rupture)
                c << T.FieldByName(QStringLiteral("DATE_PERIODE"))->AsString();
            c << T.FieldByName(QStringLiteral("ETAB_MATRICULE"))->AsString()
              << T.FieldByName(QStringLiteral("SAL_MATRICULE"))->AsString()
              << T.FieldByName(QStringLiteral("SAL_NIR"))->AsString()
              << Montant(T.FieldByName(QStringLiteral("2000_LB_R_MT_3")))
              << Montant(T.FieldByName(QStringLiteral("2010_LB_R_MT_1")))
              << Montant(T.FieldByName(QStringLiteral("R[PRIMES]")));
            l << c.join(u'|');
        }
        return l;
    }

    // Built anew for each test, since GoogleTest creates a fixture object per test. The requests
    // and the forms receive it as a plain pointer, so it stays owned here.
    std::unique_ptr<TQELMemTable> Signaletique = CreerTableSignaletique();
};

TEST_F(MariaDbExtractionDonneesPaie, OneRowPerContractAgainstTheClientsSums)
{
    // The request names four columns, yet after ChargerPlages the list opens with the two codes,
    // which the extraction adds itself. Each test calls ChargerPlages before Calculer, and the
    // order check below relies on the two codes being the first two cells.
    TExtractionDonneesPaie e(Demande(false, 1, 2024, 3, 2024));
    e.ChargerPlages();
    // The two codes first, with their catalogue labels.
    EXPECT_EQ(e.Colonnes().Cles().mid(0, 3), (QStringList{"ETAB_MATRICULE", "SAL_MATRICULE", "SAL_NIR"}));
    EXPECT_EQ(e.Colonnes()[0].Titre, QStringLiteral("Code établissement"));
    EXPECT_EQ(e.Colonnes()[1].Titre, QStringLiteral("Code Salarié"));
    std::unique_ptr<TQELMemTable> r = e.Calculer();
    QStringList vu = Lignes(*r, false);
    // Shown in establishment then employee order.
    QStringList trie = vu;
    // The sort looks at the first two cells alone, establishment and employee. Being stable, it
    // keeps rows with the same pair, such as two contracts of one employee, in the order they
    // came. The list therefore equals its sorted copy exactly when the table was already ordered.
    // This has to happen before vu is sorted as whole text.
    std::stable_sort(trie.begin(), trie.end(),
                     [](const QString& A, const QString& B) { return A.section(u'|', 0, 1) < B.section(u'|', 0, 1); });
    EXPECT_EQ(vu, trie);
    vu.sort();
    const QStringList attendu = Attendu(QString(), QStringLiteral("20240101"), QStringLiteral("20240331"));
    // Two empty lists would compare as equal, so an empty demo has to stop the test here.
    ASSERT_FALSE(attendu.isEmpty());
    EXPECT_EQ(vu, attendu);
    // Labels and types of the fields.
    EXPECT_EQ(r->FieldByName(QStringLiteral("SAL_NIR"))->DisplayLabel(), QStringLiteral("N° de sécurité sociale"));
    EXPECT_EQ(r->FieldByName(QStringLiteral("SAL_NIR"))->Size(), 15);
    EXPECT_EQ(r->FieldByName(QStringLiteral("R[PRIMES]"))->DataType(), ftCurrency);
}

TEST_F(MariaDbExtractionDonneesPaie, MonthlyRowsAgainstEachMonthsSums)
{
    TExtractionDonneesPaie e(Demande(true, 1, 2024, 3, 2024));
    e.ChargerPlages();
    std::unique_ptr<TQELMemTable> r = e.Calculer();
    QStringList vu = Lignes(*r, true);
    // The expected side is one Attendu per month joined together, so each contract is due once in
    // each of the three months, also in a month where it has no payslip.
    QStringList attendu;
    for (const char* m : {"01", "02", "03"}) {
        const QString mois = QString::fromLatin1(m);
        // 2024 is a leap year, so February ends on the 29th: a payslip ending on 20240229 would
        // fall outside a range that stopped at the 28th. January and March both have 31 days.
        const QString fin = mois == QLatin1String("02") ? QStringLiteral("29") : QStringLiteral("31");
        attendu << Attendu(mois + QStringLiteral("/2024"), QStringLiteral("2024") + mois + QStringLiteral("01"),
                           QStringLiteral("2024") + mois + fin);
    }
    // The table shows January's rows first.
    ASSERT_FALSE(vu.isEmpty());
    // Has to be read before the sort below, which would bring 01/2024 to the front whatever order
    // the table had.
    EXPECT_TRUE(vu.first().startsWith(QStringLiteral("01/2024|")));
    vu.sort();
    attendu.sort();
    EXPECT_EQ(vu, attendu);
}

TEST_F(MariaDbExtractionDonneesPaie, MonthsAcrossAYearComeInTimeOrder)
{
    // November 2024 to February 2025 makes four months and so four rows per contract. Sorting the
    // periods as text would put 01/2025 before 11/2024; crossing the new year is what tells time
    // order from text order.
    TExtractionDonneesPaie e(Demande(true, 11, 2024, 2, 2025));
    e.ChargerPlages();
    std::unique_ptr<TQELMemTable> r = e.Calculer();
    const int contrats = SqlDossier(QStringLiteral("SELECT COUNT(*) FROM CONTRAT")).value(0).toInt();
    ASSERT_GT(contrats, 0);
    EXPECT_EQ(r->RecordCount(), 4 * contrats);
    QStringList periodes;
    // Notes the period only where it changes from the row before. A month whose rows were split
    // into two blocks would appear twice and fail the comparison, so this checks grouping as well
    // as order.
    for (r->First(); !r->Eof(); r->Next())
        if (periodes.isEmpty() || periodes.back() != r->FieldByName(QStringLiteral("DATE_PERIODE"))->AsString())
            periodes << r->FieldByName(QStringLiteral("DATE_PERIODE"))->AsString();
    EXPECT_EQ(periodes, (QStringList{"11/2024", "12/2024", "01/2025", "02/2025"}));
    // No payslip then: the line cells are empty, the grouping is 0.
    r->First();
    EXPECT_TRUE(r->FieldByName(QStringLiteral("2000_LB_R_MT_3"))->IsNull());
    EXPECT_EQ(Montant(r->FieldByName(QStringLiteral("R[PRIMES]"))), QStringLiteral("0.0000"));
    // A last month before the first gives no row.
    TExtractionDonneesPaie vide(Demande(true, 3, 2024, 2, 2024));
    vide.ChargerPlages();
    EXPECT_EQ(vide.Calculer()->RecordCount(), 0);
}

// Extra payslips of one contract: a second one inside February and one
// across January and February. The monthly rows sum both February payslips
// and leave the one across the two months out; the whole range counts all.
TEST_F(MariaDbExtractionDonneesPaie, SeveralPayslipsInAMonthAndOneAcrossTwo)
{
    // Read from BULLETIN and not from CONTRAT, so the contract has at least one payslip of its own
    // and the added amounts come on top of existing data.
    const QString ctt = SqlDossier(QStringLiteral("SELECT MIN(CTT_ID) FROM BULLETIN")).value(0);
    ASSERT_FALSE(ctt.isEmpty());
    // Adds one payslip with a line of rubric 2000 carrying Mt3 and a line of rubric 2010 carrying
    // Mt1. The new payslip's id goes into @b at once so that both lines can use it, which needs
    // all the statements to run in one client session. The period is the start month: 20240125
    // gives 202401. The state ESSAI_EXTRACTION marks the rows for removal.
    const auto ajouter = [&](const char* Deb, const char* Fin, const char* Mt3, const char* Mt1) {
        Sql(BaseDossier,
            QStringLiteral("INSERT INTO BULLETIN (CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN, BUL_PERIODE, BUL_ETAT) VALUES "
                           "(%1, '%2', '%3', '%4', 'ESSAI_EXTRACTION'); SET @b = LAST_INSERT_ID(); INSERT INTO "
                           "LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_R_MT_1, LB_R_MT_3) VALUES (@b, 2000, 0, %5), (@b, "
                           "2010, %6, 0)")
                .arg(ctt, QString::fromLatin1(Deb), QString::fromLatin1(Fin), QString::fromLatin1(Deb).left(6),
                     QString::fromLatin1(Mt3), QString::fromLatin1(Mt1)));
    };
    // Set up before the first insert, so the rows go even when the test ends early. The lines are
    // deleted first because they are found through their payslip's state; once the payslips were
    // gone nothing would lead to them.
    const auto retirer = qScopeGuard([&] {
        Sql(BaseDossier,
            QStringLiteral("DELETE LB FROM LIGNE_BULLETIN LB JOIN BULLETIN B ON B.BUL_ID = LB.BUL_ID "
                           "WHERE B.BUL_ETAT = 'ESSAI_EXTRACTION'"));
        Sql(BaseDossier, QStringLiteral("DELETE FROM BULLETIN WHERE BUL_ETAT = 'ESSAI_EXTRACTION'"));
    });
    // The first payslip adds 123.4567 to rubric 2000 and 0.0001 to rubric 2010 for February; the
    // fourth decimal shows up any rounding. The second starts on 25 January and ends on 5
    // February, so neither month holds it. Over the whole range the contract gains 1123.9567 and
    // 7.2501.
    ajouter("20240210", "20240220", "123.4567", "0.0001");
    ajouter("20240125", "20240205", "1000.5", "7.25");

    {
        SCOPED_TRACE("par mois");
        TExtractionDonneesPaie e(Demande(true, 1, 2024, 3, 2024));
        e.ChargerPlages();
        QStringList vu = Lignes(*e.Calculer(), true);
        QStringList attendu;
        for (const char* m : {"01", "02", "03"}) {
            const QString mois = QString::fromLatin1(m);
            const QString fin = mois == QLatin1String("02") ? QStringLiteral("29") : QStringLiteral("31");
            attendu << Attendu(mois + QStringLiteral("/2024"), QStringLiteral("2024") + mois + QStringLiteral("01"),
                               QStringLiteral("2024") + mois + fin);
        }
        vu.sort();
        attendu.sort();
        EXPECT_EQ(vu, attendu);
    }
    {
        SCOPED_TRACE("toute la plage");
        TExtractionDonneesPaie e(Demande(false, 1, 2024, 3, 2024));
        e.ChargerPlages();
        QStringList vu = Lignes(*e.Calculer(), false);
        vu.sort();
        EXPECT_EQ(vu, Attendu(QString(), QStringLiteral("20240101"), QStringLiteral("20240331")));
    }
}

// The file's connection runs the same number of SELECT statements whatever
// the number of rows: the lines are read once for the whole range, not once
// per row (the server's own counter of the session).
TEST_F(MariaDbExtractionDonneesPaie, StatementsDoNotGrowWithTheRows)
{
    // Plain and prepared SELECT statements alike.
    const auto selects = [&] {
        // Asked on the file's own connection, because session counters belong to the connection
        // that reads them. Another connection would report its own count and the difference would
        // stay at zero whatever the extraction did.
        std::unique_ptr<TQELQuery> q = QELBdd::CreerRequete(
            Dossier.get(),
            QStringLiteral("SHOW SESSION STATUS WHERE Variable_name IN ('Com_select', 'Com_stmt_execute')"), true);
        // The statement gives one row per counter, with the name in field 0 and the value in field
        // 1. The two values are added up; what the test uses is the difference between two
        // readings, not the total.
        qint64 n = 0;
        for (q->First(); !q->Eof(); q->Next())
            n += q->Fields(1)->AsLargeInt();
        return n;
    };
    struct Cas
    {
        const char* Nom;
        bool Rupture;
        int MoisFin;
    };
    // The three cases are compared with each other, so their row and statement counts are kept
    // under the case's name until the loop is over.
    std::map<std::string, std::pair<int, qint64>> vus;
    for (const Cas& c : {Cas{"un mois", true, 1}, Cas{"trois mois", true, 3}, Cas{"plage entière", false, 3}}) {
        SCOPED_TRACE(c.Nom);
        TExtractionDonneesPaie e(Demande(c.Rupture, 1, 2024, c.MoisFin, 2024));
        e.ChargerPlages();
        // The counter is read after ChargerPlages, so the statements that load the ranges stay out
        // of the measure and Calculer alone is counted.
        const qint64 avant = selects();
        const int lignes = e.Calculer()->RecordCount();
        vus[c.Nom] = {lignes, selects() - avant};
    }
    const auto& [lignes1, requetes1] = vus["un mois"];
    const auto& [lignes3, requetes3] = vus["trois mois"];
    // The bounds work together. The row count has to triple from one month to three while the
    // statement count stays the same, and that count has to lie between 1 and less than the rows
    // of a single month. One statement per row would reach at least lignes1 and fail the last
    // check, which says little if there are only one or two rows.
    ASSERT_GT(lignes1, 2);
    EXPECT_EQ(lignes3, 3 * lignes1);
    EXPECT_EQ(requetes3, requetes1);
    EXPECT_EQ(vus["plage entière"].second, requetes1);
    EXPECT_GE(requetes1, 1);
    EXPECT_LT(requetes1, lignes1);
}

// The pickers' lists against the client's own reading: a line without a
// label of its own shows its rubric's long label; an employee without a
// usage name shows the birth name; establishments and employees by code.
TEST_F(MariaDbExtractionDonneesPaie, ListsOfTheRecordPickers)
{
    // A line without a label of its own, of a rubric of its own (on no
    // payslip, so that no sum sees it).
    SqlCommune(QStringLiteral("INSERT INTO RUBRIQUE (RUB_ID, RUB_LIB, RUB_LIB_LONG) VALUES (9990, 'Essai', "
                              "'Rubrique d''essai')"));
    // The empty label is what makes the list fall back on the rubric's long label. Rubric 9990
    // exists for this test alone, so the guard below can delete by that number without touching
    // the demo's own lines.
    Sql(BaseDossier, QStringLiteral("INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE) VALUES (0, 9990, '')"));
    const auto retirer = qScopeGuard([&] {
        Sql(BaseDossier, QStringLiteral("DELETE FROM LIGNE_BULLETIN WHERE RUB_ID = 9990"));
        SqlCommune(QStringLiteral("DELETE FROM RUBRIQUE WHERE RUB_ID = 9990"));
    });
    // Takes over the query, reads the named fields of each row in the order of Champs and joins
    // them with a bar, the shape the client's statements produce. The row order is kept, so a
    // caller can check it or drop it through trie.
    const auto lire = [](std::unique_ptr<TQELQuery> Q, const QStringList& Champs) {
        QStringList l;
        for (Q->First(); !Q->Eof(); Q->Next()) {
            QStringList c;
            for (const QString& champ : Champs)
                c << Q->FieldByName(champ)->AsString();
            l << c.join(u'|');
        }
        return l;
    };
    // For lists whose order is not under test. Establishments and employees are compared without
    // it further down, because there the order by code is part of what is checked.
    const auto trie = [](QStringList L) {
        L.sort();
        return L;
    };
    {
        SCOPED_TRACE("lignes de bulletin");
        // The rubrics live in the common base and the payslip lines in the file's base, so the
        // statement names the other base explicitly. DISTINCT leaves one entry per pair of label
        // and rubric, however many payslips carry the line.
        const QStringList attendu = SqlDossier(
            QStringLiteral("SELECT DISTINCT CONCAT(IF(LB.LB_LIBELLE IS NULL OR LB.LB_LIBELLE = '', R.RUB_LIB_LONG, "
                           "LB.LB_LIBELLE), '|', LB.RUB_ID) FROM LIGNE_BULLETIN LB LEFT JOIN `%1`.RUBRIQUE R ON "
                           "R.RUB_ID = LB.RUB_ID")
                .arg(BaseCommune));
        const QStringList vu = lire(TListesExtractionPaie::LignesBulletin(Dossier.get(), Commune.get()),
                                    {QStringLiteral("LIBELLE"), QStringLiteral("RUB_ID")});
        EXPECT_TRUE(vu.contains(QStringLiteral("Rubrique d'essai|9990")));
        EXPECT_EQ(trie(vu), trie(attendu));
    }
    {
        SCOPED_TRACE("regroupements");
        const QStringList vu = lire(TListesExtractionPaie::Regroupements(Commune.get()),
                                    {QStringLiteral("REG_CODE"), QStringLiteral("REG_LIB")});
        EXPECT_FALSE(vu.isEmpty());
        EXPECT_EQ(trie(vu),
                  trie(SqlCommune(QStringLiteral("SELECT CONCAT(REG_CODE, '|', REG_LIB) FROM REGROUPEMENT"))));
    }
    {
        SCOPED_TRACE("établissements");
        const QStringList vu =
            lire(TListesExtractionPaie::Etablissements(Dossier.get()),
                 {QStringLiteral("ETAB_ID"), QStringLiteral("ETAB_MATRICULE"), QStringLiteral("ETAB_LIBELLE")});
        EXPECT_EQ(vu,
                  SqlDossier(QStringLiteral("SELECT CONCAT_WS('|', ETAB_ID, ETAB_MATRICULE, ETAB_LIBELLE) FROM "
                                            "ETABLISSEMENT ORDER BY ETAB_MATRICULE")));
        QStringList activite;
        // The partial-activity export has its own list of establishments, which shows ETAB_NOM
        // where the picker above shows ETAB_LIBELLE. Its content is compared here without regard
        // to order.
        for (const TEtablissementActivite& e : TCalculActivitePartielle::Etablissements(Dossier.get()))
            activite << e.Matricule + u'|' + e.Nom;
        EXPECT_EQ(trie(activite),
                  trie(SqlDossier(QStringLiteral("SELECT CONCAT(ETAB_MATRICULE, '|', "
                                                 "COALESCE(ETAB_NOM, '')) FROM ETABLISSEMENT"))));
    }
    {
        SCOPED_TRACE("salariés");
        const QStringList vu = lire(TListesExtractionPaie::Salaries(Dossier.get()),
                                    {QStringLiteral("SAL_ID"), QStringLiteral("SAL_MATRICULE"),
                                     QStringLiteral("SAL_PRENOM"), QStringLiteral("SAL_NOM")});
        EXPECT_EQ(vu,
                  SqlDossier(QStringLiteral("SELECT CONCAT_WS('|', SAL_ID, SAL_MATRICULE, COALESCE(SAL_PRENOM, "
                                            "''), IF(SAL_NOM_USAGE IS NULL OR SAL_NOM_USAGE = '', "
                                            "SAL_NOM_NAISSANCE, SAL_NOM_USAGE)) FROM SALARIE ORDER BY "
                                            "SAL_MATRICULE")));
    }
}

TEST_F(MariaDbExtractionDonneesPaie, CodesAreBoundAndAnEmptyRangeUsesMinusOne)
{
    TDemandeExtraction d = Demande(false, 3, 2024, 3, 2024);
    // A code that would end the statement's literal is only data.
    d.PremierEtab = QStringLiteral("X\" OR \"1\"=\"1");
    // Both ends carry the same text. Pasted into a statement between double quotes, it would close
    // the literal and add a condition that is true for each row, so all the establishments would
    // come back. Bound as a value, it is just a code that no establishment has.
    d.DernierEtab = QStringLiteral("X\" OR \"1\"=\"1");
    TExtractionDonneesPaie e(std::move(d));
    e.ChargerPlages();
    // When no establishment matches, the list of ids is the text -1 and not an empty text. The
    // calculation still runs and gives a table with no rows.
    EXPECT_EQ(e.IdsEtablissements(), QStringLiteral("-1"));
    EXPECT_EQ(e.Calculer()->RecordCount(), 0);

    // One establishment alone.
    TDemandeExtraction un = Demande(false, 3, 2024, 3, 2024);
    // The same code at both ends selects exactly that establishment, which shows that the range
    // includes its two bounds. The smallest code is taken from the base so that the test does not
    // depend on the demo's numbering.
    un.PremierEtab = un.DernierEtab =
        SqlDossier(QStringLiteral("SELECT MIN(ETAB_MATRICULE) FROM ETABLISSEMENT")).value(0);
    TExtractionDonneesPaie e1(std::move(un));
    e1.ChargerPlages();
    EXPECT_EQ(e1.Calculer()->RecordCount(),
              SqlDossier(QStringLiteral("SELECT COUNT(*) FROM CONTRAT C JOIN ETABLISSEMENT E ON E.ETAB_ID = C.ETAB_ID "
                                        "WHERE E.ETAB_MATRICULE = (SELECT MIN(ETAB_MATRICULE) FROM ETABLISSEMENT)"))
                  .value(0)
                  .toInt());
}

// The export read back by Python's csv module: header and cells as the
// table holds them, awkward values intact, the code page chosen by the
// values.
TEST_F(MariaDbExtractionDonneesPaie, ExportReadBackByPython)
{
    QTemporaryDir dossier;
    const QString salId = SqlDossier(QStringLiteral("SELECT MIN(SAL_ID) FROM SALARIE")).value(0);
    // The note holds the three things a CSV cell must quote: the separator, double quotes and a
    // line break. The doubled backslash reaches MariaDB as \n, which it stores as a real newline.
    // The guard sets the note back to NULL.
    Sql(BaseDossier, QStringLiteral("UPDATE SALARIE SET SAL_NOTE = 'a;b \"c\"\\nd' WHERE SAL_ID = %1").arg(salId));
    const auto restaurer = qScopeGuard(
        [&] { Sql(BaseDossier, QStringLiteral("UPDATE SALARIE SET SAL_NOTE = NULL WHERE SAL_ID = %1").arg(salId)); });

    TListeColonnesExtraction colonnes = Demande(false, 1, 2024, 3, 2024).Colonnes;
    colonnes.Ajouter(QStringLiteral("SAL_NOTE"), QStringLiteral("Note du salarié"));
    TFormRecapExtractionDonneesPaie forme;
    QStringList messages;
    QList<QStringList> grille;
    int exporte = 0;
    // Stands in for the file dialog. The first export gets a name without an extension, which the
    // program completes to JANVIER_ExportQELPaie.csv; the second gets fevrier.csv, which is kept
    // as it is. The counter exporte decides between the two.
    TFormRecapExtractionDonneesPaie::ChoisirFichier = [&](QWidget*) {
        return dossier.filePath(exporte == 0 ? QStringLiteral("JANVIER") : QStringLiteral("fevrier.csv"));
    };
    // Called with the window while AfficherFeuille shows it. The grid is taken from the same
    // result table just before the export, so the file is later compared with what this window
    // held and not with a second calculation. The note is changed after the click, so the first
    // file still has the old one.
    TFormRecapExtractionDonneesPaie::SurAffichage = [&](TFormRecapExtractionDonneesPaie& F) {
        Reponses r;
        grille = TExtractionDonneesPaie::LignesCSV(*F.Resultat());
        F.XPBitBtnExporterClick();
        ++exporte;
        // A character Windows-1252 lacks: the whole file in UTF-8.
        Sql(BaseDossier, QStringLiteral("UPDATE SALARIE SET SAL_NOTE = 'Erdős' WHERE SAL_ID = %1").arg(salId));
        messages = r.Messages;
    };
    // The two hooks are static and hold references to locals of this test. The guard is declared
    // after those locals, so it clears the hooks before they are destroyed; a later test that
    // opens the form would otherwise call into dead variables.
    const auto fin = qScopeGuard([] {
        TFormRecapExtractionDonneesPaie::ChoisirFichier = nullptr;
        TFormRecapExtractionDonneesPaie::SurAffichage = nullptr;
    });
    forme.AfficherFeuille(Signaletique.get(), Dossier.get(), Commune.get(), colonnes, QStringLiteral("E00"),
                          QStringLiteral("E99"), QStringLiteral("0"), QStringLiteral("ZZZZ"), 1, 2024, 3, 2024, false);
    const QString fichier = dossier.filePath(QStringLiteral("JANVIER_ExportQELPaie.csv"));
    ASSERT_TRUE(QFile::exists(fichier));
    EXPECT_EQ(messages, QStringList{TFormRecapExtractionDonneesPaie::MessageExportTermine + fichier});
    EXPECT_EQ(grille.value(0),
              (QStringList{"ETAB_MATRICULE", "SAL_MATRICULE", "SAL_NIR", "2000_LB_R_MT_3", "2010_LB_R_MT_1",
                           "R[PRIMES]", "SAL_NOTE"}));

    // The script tells the encoding from the first bytes: a UTF-8 byte order mark means utf-8-sig,
    // anything else is read as cp1252. Line ends are kept when splitting, so the csv module can
    // rebuild a cell that contains a newline. json.dumps writes non-ASCII characters as escapes,
    // so the console's own encoding plays no part.
    const char* script = R"(
import csv, json, sys
data = open(sys.argv[1], 'rb').read()
enc = 'utf-8-sig' if data.startswith(b'\xef\xbb\xbf') else 'cp1252'
print(json.dumps({'enc': enc, 'rows': list(csv.reader(data.decode(enc).splitlines(keepends=True), delimiter=';'))}))
)";
    // Runs the script on one file and returns its rows, with the encoding handed back through
    // Codage. If the script's output were not valid JSON, the object would be empty and so would
    // the rows, which then fail against the grid.
    const auto lire = [&](const QString& Fichier, QString& Codage) {
        const QJsonObject o =
            QJsonDocument::fromJson(
                ExecuterCommande(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(script), Fichier}))
                .object();
        Codage = o.value(QStringLiteral("enc")).toString();
        QList<QStringList> lignes;
        for (const QJsonValue& l : o.value(QStringLiteral("rows")).toArray()) {
            QStringList c;
            for (const QJsonValue& v : l.toArray())
                c << v.toString();
            lignes << c;
        }
        return lignes;
    };
    QString codage;
    EXPECT_EQ(lire(fichier, codage), grille);
    EXPECT_EQ(codage, QStringLiteral("cp1252"));
    // Equality with the grid proves nothing about awkward values if the grid lacks them. This
    // makes sure that the note with the separator, the quotes and the newline was among the cells
    // compared.
    bool noteVue = false;
    for (const QStringList& l : grille)
        noteVue = noteVue || l.contains(QStringLiteral("a;b \"c\"\nd"));
    EXPECT_TRUE(noteVue);
    EXPECT_NO_THROW(ExecuterCommande(QStringLiteral("iconv"),
                                     {QStringLiteral("-f"), QStringLiteral("WINDOWS-1252"), QStringLiteral("-t"),
                                      QStringLiteral("UTF-8"), fichier}));
    // Amounts in the program's French format: a decimal comma, no point, no
    // thousands separator.
    const QRegularExpression francais(QStringLiteral("^-?[0-9]+(,[0-9]+)?$"));
    // Cells 3 to 5 are the amounts, after the two codes and the NIR. The pattern accepts 123,4567
    // and refuses 123.4567 or a number with spaces in it. Empty cells are skipped, so the count
    // makes sure that at least one amount was really tested.
    int montants = 0;
    for (const QStringList& l : grille.mid(1))
        for (int c = 3; c <= 5; ++c)
            if (!l.value(c).isEmpty()) {
                EXPECT_TRUE(francais.match(l.value(c)).hasMatch()) << l.value(c).toStdString();
                ++montants;
            }
    EXPECT_GT(montants, 0);

    // The second showing: "ő" makes the file UTF-8 and the message says so.
    TFormRecapExtractionDonneesPaie::SurAffichage = [&](TFormRecapExtractionDonneesPaie& F) {
        Reponses r;
        grille = TExtractionDonneesPaie::LignesCSV(*F.Resultat());
        F.XPBitBtnExporterClick();
        messages = r.Messages;
    };
    // A new showing computes the result again and so picks up the note changed at the end of the
    // first one. exporte is 1 by now, which makes the chosen name fevrier.csv. One character
    // outside the code page is enough to switch the encoding of the whole file.
    forme.AfficherFeuille(Signaletique.get(), Dossier.get(), Commune.get(), colonnes, QStringLiteral("E00"),
                          QStringLiteral("E99"), QStringLiteral("0"), QStringLiteral("ZZZZ"), 1, 2024, 3, 2024, false);
    const QString utf8 = dossier.filePath(QStringLiteral("fevrier.csv"));
    EXPECT_EQ(lire(utf8, codage), grille);
    EXPECT_EQ(codage, QStringLiteral("utf-8-sig"));
    EXPECT_EQ(messages,
              QStringList{TFormRecapExtractionDonneesPaie::MessageExportTermine + utf8
                          + TFormRecapExtractionDonneesPaie::MessageUtf8});
}

TEST_F(MariaDbExtractionDonneesPaie, NothingToExportForAnEmptyRange)
{
    TFormRecapExtractionDonneesPaie forme;
    Reponses r;
    // Stays false when the export stops before asking for a file name. With no rows the user
    // should get the message and no file dialog.
    bool choisi = false;
    TFormRecapExtractionDonneesPaie::ChoisirFichier = [&](QWidget*) {
        choisi = true;
        return QString();
    };
    // Starts at -1, a value no table can give, so the 0 expected below also proves that the window
    // was shown and the hook ran.
    int lignes = -1;
    TFormRecapExtractionDonneesPaie::SurAffichage = [&](TFormRecapExtractionDonneesPaie& F) {
        lignes = F.Resultat()->RecordCount();
        F.XPBitBtnExporterClick();
        EXPECT_EQ(F.windowTitle(), QStringLiteral("Récapitulation des données - Sans rupture"));
    };
    const auto fin = qScopeGuard([] {
        TFormRecapExtractionDonneesPaie::ChoisirFichier = nullptr;
        TFormRecapExtractionDonneesPaie::SurAffichage = nullptr;
    });
    forme.AfficherFeuille(Signaletique.get(), Dossier.get(), Commune.get(), {}, QStringLiteral("ZZ1"),
                          QStringLiteral("ZZ9"), QStringLiteral("0"), QStringLiteral("ZZZZ"), 1, 2024, 3, 2024, false);
    EXPECT_EQ(lignes, 0);
    EXPECT_FALSE(choisi);
    EXPECT_EQ(r.Messages, QStringList{TExtractionDonneesPaie::MessageAucuneDonnee});
    // Without the catalogue nothing is computed.
    r.Messages.clear();
    // A null catalogue ends the call at once with Rejected and a message of its own. The messages
    // are cleared beforehand so that the list holds this call's box and nothing else.
    EXPECT_EQ(forme.AfficherFeuille(nullptr, Dossier.get(), Commune.get(), {}, {}, {}, {}, {}, 1, 2024, 1, 2024, false),
              QDialog::Rejected);
    EXPECT_EQ(r.Messages, QStringList{TFormRecapExtractionDonneesPaie::MessageTablesAbsentes});
}

// ---- Dialogs ---------------------------------------------------------------------

TEST_F(MariaDbExtractionDonneesPaie, RangeFormRefusalsThenOrderedCodesAndKeptMonths)
{
    TFormExtractionDonneesPaie forme;
    Reponses r;
    QStringList vu;
    QStringList plages;
    // The whole scenario is armed before AfficherFeuille, which blocks until the form is closed.
    // The lambda gathers what it sees in vu and plages, and the comparisons come after the form
    // has returned.
    QuandOuverte<TFormExtractionDonneesPaie>([&](TFormExtractionDonneesPaie& F) {
        // Defaults: first and last codes, the tab's month in both fields.
        vu << F.EditEtabDeb->text() << F.EditEtabFin->text() << F.EditSalarieDeb->text() << F.EditSalarieFin->text()
           << TFormExtractionDonneesPaie::TexteMois(F.EditMoisDeb)
           << TFormExtractionDonneesPaie::TexteMois(F.EditMoisFin);
        const QString etabDeb = F.EditEtabDeb->text(), etabFin = F.EditEtabFin->text();
        const QString salDeb = F.EditSalarieDeb->text(), salFin = F.EditSalarieFin->text();
        // Three fields are emptied together, yet each click on OK gives a single message, for the
        // first check that fails: establishments, then employees, then dates. Repairing one field
        // per click walks through the checks in that order. With the half-typed month this makes
        // four refusals.
        F.EditEtabFin->clear();
        F.EditSalarieDeb->clear();
        F.EditMoisFin->clear();
        F.BitBtnOK->click();
        F.EditEtabFin->setText(etabFin);
        F.BitBtnOK->click();
        F.EditSalarieDeb->setText(salDeb);
        F.BitBtnOK->click();
        // A half-typed month is refused the same way.
        F.EditMoisFin->setText(QStringLiteral("1"));
        F.BitBtnOK->click();
        EXPECT_TRUE(F.isVisible());
        // Codes given in reverse order, months too: the codes are exchanged,
        // the months kept.
        F.EditEtabDeb->setText(etabFin);
        F.EditEtabFin->setText(etabDeb);
        F.EditSalarieDeb->setText(salFin);
        F.EditSalarieFin->setText(salDeb);
        F.EditMoisDeb->setText(QStringLiteral("03/2024"));
        F.EditMoisFin->setText(QStringLiteral("01/2024"));
        F.CheckBoxRupture->setChecked(true);
        // The last OK opens the column chooser from inside the click, so its handler has to be
        // armed first. Plages gives the nine values the chooser received: four codes, month and
        // year twice, and the break by month as 1. The months come through as 3/2024 then 1/2024,
        // unlike the codes, which are put in order.
        QuandOuverte<TFormInformationsExtractionDonneesPaie>([&](TFormInformationsExtractionDonneesPaie& I) {
            plages = I.Plages();
            I.BoutonFermer->click();
        });
        F.BitBtnOK->click();
        vu << QString::number(F.result());
    });
    forme.AfficherFeuille(Dossier.get(), Commune.get(), QStringLiteral("202403"));
    const QStringList etabs = SqlDossier(QStringLiteral("SELECT ETAB_MATRICULE FROM ETABLISSEMENT ORDER BY 1"));
    const QStringList sals = SqlDossier(QStringLiteral("SELECT SAL_MATRICULE FROM SALARIE ORDER BY 1"));
    EXPECT_EQ(vu,
              (QStringList{etabs.first(), etabs.last(), sals.first(), sals.last(), "03/2024", "03/2024",
                           QString::number(QDialog::Accepted)}));
    EXPECT_EQ(r.Messages,
              (QStringList{"Veuillez sélectionner deux établissements valides.",
                           "Veuillez sélectionner deux salariés valides.", "Veuillez sélectionner deux dates valides",
                           "Veuillez sélectionner deux dates valides"}));
    EXPECT_EQ(plages,
              (QStringList{etabs.first(), etabs.last(), sals.first(), sals.last(), "3", "2024", "1", "2024", "1"}));
}

TEST_F(MariaDbExtractionDonneesPaie, ChooserColumnsThroughItsPickers)
{
    TFormInformationsExtractionDonneesPaie forme;
    // Yes is the answer for the question asked before all the columns are removed; with a no, the
    // final counts of 0 could not be reached. The refusals raised on the way are there for their
    // texts alone.
    Reponses r(mrYes);
    QStringList vu;
    QuandOuverte<TFormInformationsExtractionDonneesPaie>([&](TFormInformationsExtractionDonneesPaie& F) {
        // The same identity item and the same grouping twice: one column each.
        for (int fois = 0; fois < 2; ++fois) {
            // Row 0 of the grid is the heading, so the search starts at 1. Column 1 holds the
            // label and column 0 the tick box.
            QuandOuverte<TFormSelectionMultiEnreg>([](TFormSelectionMultiEnreg& S) {
                for (int l = 1; l < S.QELStringGrid->RowCount(); ++l)
                    if (S.QELStringGrid->Cells(1, l) == QStringLiteral("N° de sécurité sociale")
                        || S.QELStringGrid->Cells(1, l) == QStringLiteral("Code Salarié"))
                        S.QELStringGrid->SetBooleans(0, l, true);
                S.XPBitBtnOk->click();
            });
            F.SignaletiqueClick();
            QuandOuverte<TFormChoixEnreg>([](TFormChoixEnreg& C) {
                // A failed ASSERT leaves this lambda and not the test. The picker is then still
                // open, and QuandOuverte closes it so that the click that opened it can return.
                ASSERT_TRUE(C.kbmMemTable->Locate(QStringLiteral("REG_LIB"), QStringLiteral("PRIMES")));
                C.BitBtnOK->click();
            });
            F.RegroupementClick();
        }
        vu << F.ListeElementsSelec().Cles().join(u',') << QString::number(F.ListBoxInfos->count());
        // A payslip line with two amounts: the second box's column first.
        QuandOuverte<TFormAjoutLigneBulletin>([&](TFormAjoutLigneBulletin& L) {
            // Three clicks on OK in the same window: one without a line, one with a line but no
            // box, and one complete. The first two are refused with a message and leave the window
            // open for the next step.
            L.BitBtnOK->click(); // no line yet
            L.ChoisirLigne(QStringLiteral("Prime d'ancienneté"), 2000);
            L.BitBtnOK->click(); // no box
            L.CasesMontants[0]->setChecked(true);
            L.CasesMontants[2]->setChecked(true);
            L.BitBtnOK->click();
        });
        F.LigneBulletinClick();
        vu << F.ListeElementsSelec().Cles().mid(3).join(u',') << F.ListeElementsSelec().Titres().mid(3).join(u',');
        // The same title again is refused.
        QuandOuverte<TFormAjoutLigneBulletin>([&](TFormAjoutLigneBulletin& L) {
            // The title differs from the existing one in case alone, so the comparison of titles
            // ignores case. After the refusal the list of new columns is empty, hence the "0", and
            // QuandOuverte closes the window.
            L.ChoisirLigne(QStringLiteral("PRIME D'ANCIENNETÉ"), 2000);
            L.CasesMontants[2]->setChecked(true);
            L.BitBtnOK->click();
            vu << QString::number(L.ListeLigneBull().size());
        });
        F.LigneBulletinClick();
        // "Modifier" is for payslip lines only; its own title is refused.
        F.ListBoxInfos->setCurrentRow(0);
        vu << (F.BoutonModifier->isEnabled() ? "oui" : "non");
        // The rows are now SAL_MATRICULE, SAL_NIR, the grouping, then LB_R_MT_3 and LB_R_MT_1 of
        // rubric 2000. Row 0 is an identity field, for which the button is disabled; row 4 is a
        // payslip line, for which it is enabled.
        F.ListBoxInfos->setCurrentRow(4);
        vu << (F.BoutonModifier->isEnabled() ? "oui" : "non");
        // Stands in for the title prompt. The first version confirms without changing anything, so
        // the column's own title comes back and counts as already taken. The second gives 90
        // characters, of which 80 are kept.
        TFormInformationsExtractionDonneesPaie::SaisirTitre = [](QWidget*, QString&) { return true; };
        F.ModifierClick();
        TFormInformationsExtractionDonneesPaie::SaisirTitre = [](QWidget*, QString& T) {
            T = QString(90, u'x');
            return true;
        };
        F.ModifierClick();
        TFormInformationsExtractionDonneesPaie::SaisirTitre = nullptr;
        vu << QString::number(F.ListeElementsSelec()[4].Titre.size());
        // Up and down; the selection follows.
        F.HautClick();
        // Moving row 4 up makes row 3 the current one, and LB_R_MT_1 now stands before LB_R_MT_3.
        // Moving row 0 up further down changes nothing and leaves the selection at 0. One deletion
        // then takes the list from five columns to four.
        vu << QString::number(F.ListBoxInfos->currentRow()) << F.ListeElementsSelec()[3].Cle;
        F.ListBoxInfos->setCurrentRow(0);
        F.HautClick();
        vu << QString::number(F.ListBoxInfos->currentRow());
        F.SupprimerClick();
        vu << QString::number(F.ListeElementsSelec().Count());
        F.ToutSupprimerClick();
        vu << QString::number(F.ListeElementsSelec().Count()) << QString::number(F.ListBoxInfos->count());
        F.BoutonFermer->click();
    });
    forme.AfficherFeuille(Dossier.get(), Commune.get(), QStringLiteral("E00"), QStringLiteral("E99"),
                          QStringLiteral("0"), QStringLiteral("ZZZZ"), 1, 2024, 3, 2024, false);
    EXPECT_EQ(vu,
              (QStringList{"SAL_MATRICULE,SAL_NIR,R[PRIMES]", "3", "2000_LB_R_MT_3,2000_LB_R_MT_1",
                           "Prime d'ancienneté_Montant salarial,Prime d'ancienneté_Base salariale", "0", "non", "oui",
                           "80", "3", "2000_LB_R_MT_1", "0", "4", "0", "0"}));
    EXPECT_EQ(r.Messages,
              (QStringList{"Veuillez sélectionner une ligne bulletin.", "Veuillez cocher au moins une des cases.",
                           "Nommage \"PRIME D'ANCIENNETÉ_Montant salarial\" déjà utilisé. Veuillez changer.",
                           "Un élément porte déjà ce nom.",
                           "Vous vous apprêtez à supprimer tous les éléments que vous venez de sélectionner. "
                           "Êtes-vous sûr de vouloir continuer?"}));
}

// ---- Partial activity ----------------------------------------------------------

class TFacadeActivite : public qeltest::TGestionDsnComEssai
{
public:
    TFacadeActivite()
    {
        DsnAtComptees = false;
        // Puts itself in place as the program's DSN facade for its lifetime, so that the export
        // form's hand-over ends here and can be inspected. The destructor leaves no facade
        // registered, so the object has to live for as long as forms may export.
        TGestionDsnCom::Enregistrer(this);
    }
    ~TFacadeActivite() override { TGestionDsnCom::Enregistrer(nullptr); }
    void AfficherActivitePartielle(const TListeLigneActivitePartielle& Liste, const QString& NomFichier,
                                   const QString& Schema, const QString& CodeDossier, const QString& Periode,
                                   qint64 AdrId) override
    {
        // Each call is kept as one text, file name, schema, file code, period and address id, so a
        // test can count the calls and check their arguments together. Lignes holds just the list
        // of the latest call, which is why the loop below clears both.
        Appels << QStringLiteral("%1|%2|%3|%4|%5").arg(NomFichier, Schema, CodeDossier, Periode).arg(AdrId);
        Lignes = Liste;
    }

    QStringList Appels;
    TListeLigneActivitePartielle Lignes;
};

// Writes one line as text in the field order of the expected rows built further down. The
// durations and the rate have four decimals, so an unknown value, stored as -1, reads "-1.0000",
// while the two whole-number fields give "-1".
QString TexteLigne(const TLigneActivitePartielle& L)
{
    return QStringList{L.SalCodeNir,
                       L.SalNom,
                       L.SalPrenom,
                       L.SalCsp,
                       QString::number(L.DisTxHoraire, 'f', 4),
                       QString::number(L.DisNbheuresAvantMes),
                       QString::number(L.DisDureeContract, 'f', 4),
                       QString::number(L.Quotite),
                       L.DisFormeAmenagement}
        .join(u'|');
}

TEST(ActivitePartielle, CategoryArrangementNirAndDurations)
{
    const struct
    {
        const char* Dispositif;
        const char* Csp;
    } csp[] = {{"61", "05"}, {"31", "04"}, {"32", "04"}, {"64", "04"}, {"65", "04"}, {"03", "03"},
               {"04", "03"}, {"05", "02"}, {"06", "02"}, {"07", "01"}, {"99", ""},   {"", ""}};
    // Several codes lead to the same category: 31, 32, 64 and 65 all give 04. A code the table
    // does not know, like an empty one, gives an empty category and no error.
    for (const auto& c : csp) {
        SCOPED_TRACE(c.Dispositif);
        EXPECT_EQ(TCalculActivitePartielle::Csp(QString::fromLatin1(c.Dispositif)), QString::fromLatin1(c.Csp));
    }
    const struct
    {
        int Code;
        bool Ligne;
        const char* Genre;
        char Duree;
    } amenagements[] = {{0, false, "", ' '},        {1, true, "FHEBD", 'H'}, {2, true, "HORSAM", 'H'},
                        {3, true, "", ' '},         {4, true, "FMENS", 'M'}, {5, true, "FHJOURS", ' '},
                        {6, true, "FHANNUEL", ' '}, {7, true, "", ' '},      {-1, true, "", ' '}};
    for (const auto& a : amenagements) {
        SCOPED_TRACE(a.Code);
        // duree starts at 'x', which no case expects, so a call that failed to write it would be
        // noticed. Of the codes tried, 0 alone means no line. The others without an arrangement
        // name, 3, 7 and -1, still ask for a line. The letter says which duration it needs: H for
        // weekly, M for monthly.
        bool ligne = false;
        char duree = 'x';
        EXPECT_EQ(TCalculActivitePartielle::Amenagement(a.Code, ligne, duree), QString::fromLatin1(a.Genre));
        EXPECT_EQ(ligne, a.Ligne);
        EXPECT_EQ(duree, a.Duree);
    }
    // An empty number or one of the two placeholders is replaced by a digit from the title, 2 for
    // Mme and 1 for M., then the establishment's number and the employee's code: 2 + 123456789 +
    // 0042. A real number is returned as it stands, even when its first digit does not match the
    // title, as in the last case.
    EXPECT_EQ(TCalculActivitePartielle::Nir("2999999999999", "Mme", "123456789", "0042"),
              QStringLiteral("21234567890042"));
    EXPECT_EQ(TCalculActivitePartielle::Nir("1999999999999", "M.", "123456789", "0042"),
              QStringLiteral("11234567890042"));
    EXPECT_EQ(TCalculActivitePartielle::Nir("", "M.", "1", "2"), QStringLiteral("112"));
    EXPECT_EQ(TCalculActivitePartielle::Nir("185017512345678", "Mme", "1", "2"), QStringLiteral("185017512345678"));
    const auto c = [](double V) { return Currency::FromDouble(V); };
    // The first argument is the monthly duration and the second the weekly one. The duration asked
    // for is used as given when it is there; otherwise it is worked out from the other over 52
    // weeks and 12 months: 35 × 52 ÷ 12 = 151.6667, and 151.67 × 12 ÷ 52 = 35.0008. With neither,
    // the result is -1.
    EXPECT_EQ(TCalculActivitePartielle::DureeMensuelle(c(0), c(35)), c(151.6667));
    EXPECT_EQ(TCalculActivitePartielle::DureeMensuelle(c(151.67), c(35)), c(151.67));
    EXPECT_EQ(TCalculActivitePartielle::DureeHebdomadaire(c(151.67), c(0)), c(35.0008));
    EXPECT_EQ(TCalculActivitePartielle::DureeHebdomadaire(c(0), c(0)), c(-1));
    EXPECT_EQ(TCalculActivitePartielle::DureeMensuelle(c(0), c(0)), c(-1));
    // The month is padded to two digits, so 3 gives 03, and a folder that already ends with a
    // slash does not get a second one.
    EXPECT_EQ(TCalculActivitePartielle::NomFichier("/home/u/Bureau", "DOS001", "E01", 3),
              QStringLiteral("/home/u/Bureau/DOS001_E01_03.xml"));
    EXPECT_EQ(TCalculActivitePartielle::NomFichier("/home/u/Bureau/", "DOS001", "E01", 12),
              QStringLiteral("/home/u/Bureau/DOS001_E01_12.xml"));
}

TEST_F(MariaDbExtractionDonneesPaie, PartialActivityLinesThroughTheFacade)
{
    // The dates in the statements, the combo box indexes and the file names below are written for
    // March 2024. If the demo ever put its arrangements in another month, the test should stop
    // here and not fail on lines that are not there.
    const QString mois =
        TPartieActivitePartielleDemo::Mois({"202311", "202312", "202401", "202402", "202403", "202404", "202405"});
    ASSERT_EQ(mois, QStringLiteral("202403"));
    QTemporaryDir bureau;
    TFormExportActivitePartielle::Bureau = [&] { return bureau.path(); };
    const auto fin = qScopeGuard([] {
        TFormExportActivitePartielle::Bureau = nullptr;
        TFormExportActivitePartielle::SurAffichage = nullptr;
    });
    TFacadeActivite facade;
    // Ordered by ETAB_ID because the loop index is also used as the index in the form's
    // establishment box. Another order here would export one establishment and compare it with the
    // lines of another.
    const QStringList etabs = SqlDossier(QStringLiteral("SELECT ETAB_MATRICULE FROM ETABLISSEMENT ORDER BY ETAB_ID"));
    int lignesTotales = 0;
    for (int e = 0; e < etabs.size(); ++e) {
        SCOPED_TRACE(etabs[e].toStdString());
        // The expected lines from the client: the contracts with a payslip
        // in March, their codes and rates read back from the base.
        const QStringList attendu = SqlDossier(
            QStringLiteral(
                "SELECT CONCAT_WS('|', IF(COALESCE(S.SAL_NIR,'') IN ('', '1999999999999', '2999999999999'), "
                "CONCAT(IF(S.SAL_TITRE = 'M.', '1', '2'), COALESCE(E.ETAB_SIREN,''), S.SAL_MATRICULE), S.SAL_NIR), "
                "COALESCE(S.SAL_NOM_NAISSANCE,''), COALESCE(S.SAL_PRENOM,''), COALESCE(C.CTT_DISPOSITIF_PUBLIC,''), "
                "COALESCE(C.PC_CODE,''), "
                "COALESCE((SELECT CAST(SUM(IF(LB.RUB_ID = 5030, LB.LB_R_MT_7, 0)) AS SIGNED) FROM BULLETIN B JOIN "
                "LIGNE_BULLETIN LB "
                "ON LB.BUL_ID = B.BUL_ID WHERE B.CTT_ID = C.CTT_ID AND B.BUL_DATE_DEB >= '20240301' AND B.BUL_DATE_FIN "
                "<= "
                "'20240331'), 0), "
                "COALESCE((SELECT CAST(SUM(IF(LB.RUB_ID = 5031, LB.LB_R_MT_7, 0)) AS SIGNED) FROM BULLETIN B JOIN "
                "LIGNE_BULLETIN LB "
                "ON LB.BUL_ID = B.BUL_ID WHERE B.CTT_ID = C.CTT_ID AND B.BUL_DATE_DEB >= '20240301' AND B.BUL_DATE_FIN "
                "<= "
                "'20240331'), 0), "
                "COALESCE((SELECT CAST(SUM(IF(LB.RUB_ID = 5030, LB.LB_R_MT_2, 0)) AS DECIMAL(20,4)) FROM BULLETIN B "
                "JOIN "
                "LIGNE_BULLETIN LB ON LB.BUL_ID = B.BUL_ID WHERE B.CTT_ID = C.CTT_ID AND B.BUL_DATE_DEB >= '20240301' "
                "AND "
                "B.BUL_DATE_FIN <= '20240331'), 0), "
                "COALESCE((SELECT CAST(SUM(IF(LB.RUB_ID = 5031, LB.LB_R_MT_2, 0)) AS DECIMAL(20,4)) FROM BULLETIN B "
                "JOIN "
                "LIGNE_BULLETIN LB ON LB.BUL_ID = B.BUL_ID WHERE B.CTT_ID = C.CTT_ID AND B.BUL_DATE_DEB >= '20240301' "
                "AND "
                "B.BUL_DATE_FIN <= '20240331'), 0)) "
                "FROM CONTRAT C JOIN SALARIE S ON S.SAL_ID = C.SAL_ID JOIN ETABLISSEMENT E ON E.ETAB_ID = C.ETAB_ID "
                "WHERE E.ETAB_MATRICULE = '%1' AND C.CTT_DATE_ENTREE <= '20240331' AND (C.CTT_DATE_SORTIE >= "
                "'20240301' "
                "OR C.CTT_DATE_SORTIE = 0 OR C.CTT_DATE_SORTIE IS NULL) ORDER BY C.CTT_ID")
                .arg(etabs[e]));
        QStringList lignesAttendues;
        for (const QString& a : attendu) {
            const QStringList c = a.split(u'|');
            // The cells follow the statement's columns: 5 and 6 are LB_R_MT_7 of rubrics 5030 and
            // 5031, 7 and 8 their LB_R_MT_2. The code of 5030 comes first and that of 5031 is used
            // when the other is 0. A contract where both are 0, which includes one with no payslip
            // in March, gives no line.
            const int c5030 = c.value(5).toInt(), c5031 = c.value(6).toInt();
            const int code = c5030 != 0 ? c5030 : c5031;
            if (code == 0)
                continue;
            bool ligne = false;
            char genre = ' ';
            const QString amenagement = TCalculActivitePartielle::Amenagement(code, ligne, genre);
            // When the code comes from rubric 5030 the rate is read from 5031, and the other way
            // round. A rate of 0 is expected as -1, the value that stands for unknown in these
            // lines.
            const double taux = (c5030 != 0 ? c.value(8) : c.value(7)).toDouble();
            const QString conv = c.value(4);
            // The weekly agreement's 35 hours; the monthly agreement and the
            // general value both give 151.67 hours a month.
            QString duree = QStringLiteral("-1.0000");
            if (genre == 'H' && conv == TPartieActivitePartielleDemo::ConvHebdo)
                duree = QStringLiteral("35.0000");
            else if (genre == 'H')
                duree = QStringLiteral("35.0008"); // 151.67 × 12 ÷ 52
            else if (genre == 'M' && conv == TPartieActivitePartielleDemo::ConvHebdo)
                duree = QStringLiteral("151.6667"); // 35 × 52 ÷ 12
            else if (genre == 'M')
                duree = QStringLiteral("151.6700");
            lignesAttendues << QStringList{c[0],
                                           c[1],
                                           c[2],
                                           TCalculActivitePartielle::Csp(c[3]),
                                           QString::number(taux == 0 ? -1 : taux, 'f', 4),
                                           "-1",
                                           duree,
                                           "-1",
                                           amenagement}
                                   .join(u'|');
        }
        // Added up over all the establishments and checked after the loop. Without it, a demo that
        // had no arrangement lines would pass with empty lists on both sides.
        lignesTotales += static_cast<int>(lignesAttendues.size());

        facade.Appels.clear();
        facade.Lignes.clear();
        // An establishment with no line raises a question before the export goes on. Answering yes
        // lets the facade be called there too, so exactly one call is expected for each
        // establishment.
        Reponses r(mrYes);
        TFormExportActivitePartielle forme;
        TFormExportActivitePartielle::SurAffichage = [&](TFormExportActivitePartielle& F) {
            EXPECT_EQ(F.ComboBoxPeriode->count(), 12);
            EXPECT_EQ(F.ComboBoxPeriode->currentIndex(), -1);
            // No month yet: refused in French, nothing computed.
            F.BitBtnOK->click();
            // The box lists the twelve months from index 0, so 2 is March. The first click, made
            // with no month chosen, gives the first message; this second one does the export,
            // which is why the expected question sits at position 1 of the messages.
            F.ComboBoxEtab->setCurrentIndex(e);
            F.ComboBoxPeriode->setCurrentIndex(2);
            F.BitBtnOK->click();
        };
        forme.AfficherFeuille(Dossier.get(), Commune.get(), QStringLiteral("dsn_dos001"), QStringLiteral("DOS001"),
                              QStringLiteral("202403"), 17, 2024);
        ASSERT_EQ(facade.Appels.size(), 1);
        EXPECT_EQ(facade.Appels[0],
                  QStringLiteral("%1/DOS001_%2_03.xml|dsn_dos001|DOS001|202403|17").arg(bureau.path(), etabs[e]));
        QStringList vues;
        for (const TLigneActivitePartielle& l : facade.Lignes)
            vues << TexteLigne(l);
        EXPECT_EQ(vues, lignesAttendues);
        EXPECT_EQ(r.Messages.value(0), TFormExportActivitePartielle::MessageAucunMois);
        // An empty list leads to one of two questions, depending on whether the establishment had
        // a payslip in the month at all. AuMoins1Bulletin, read after the form has closed, tells
        // which of them applies.
        if (lignesAttendues.isEmpty()) {
            EXPECT_EQ(r.Messages.value(1),
                      forme.AuMoins1Bulletin() ? TFormExportActivitePartielle::QuestionAucunAmenagement
                                               : TFormExportActivitePartielle::QuestionAucunBulletin);
        }
    }
    EXPECT_GT(lignesTotales, 2);
    // The placeholder NIR of the demo's first contract of the month.
    const QString nir = SqlDossier(QStringLiteral("SELECT CONCAT('2', E.ETAB_SIREN, S.SAL_MATRICULE) FROM SALARIE S "
                                                  "JOIN CONTRAT C ON C.SAL_ID = S.SAL_ID JOIN ETABLISSEMENT E ON "
                                                  "E.ETAB_ID = C.ETAB_ID WHERE S.SAL_NIR = '2999999999999' LIMIT 1"))
                            .value(0);
    EXPECT_FALSE(nir.isEmpty());

    // December: no payslip at all, the question refused, nothing handed on.
    facade.Appels.clear();
    Reponses non(mrNo);
    TFormExportActivitePartielle forme;
    TFormExportActivitePartielle::SurAffichage = [&](TFormExportActivitePartielle& F) {
        F.ComboBoxPeriode->setCurrentIndex(11);
        F.BitBtnOK->click();
        // The file name is already built from the chosen month when the answer is no, so the
        // refusal stops the hand-over and not the naming.
        EXPECT_TRUE(F.NomFichier().endsWith(QStringLiteral("_12.xml")));
    };
    forme.AfficherFeuille(Dossier.get(), Commune.get(), QStringLiteral("dsn_dos001"), QStringLiteral("DOS001"),
                          QStringLiteral("202412"), 17, 2024);
    EXPECT_TRUE(facade.Appels.isEmpty());
    EXPECT_EQ(non.Messages, QStringList{TFormExportActivitePartielle::QuestionAucunBulletin});

    // February: payslips but no arrangement line, so the other question; a
    // yes hands the empty list on all the same.
    const QString etabFevrier =
        SqlDossier(QStringLiteral("SELECT E.ETAB_MATRICULE FROM BULLETIN B JOIN CONTRAT C ON C.CTT_ID = B.CTT_ID JOIN "
                                  "ETABLISSEMENT E ON E.ETAB_ID = C.ETAB_ID WHERE B.BUL_DATE_DEB >= '20240201' AND "
                                  "B.BUL_DATE_FIN <= '20240229' ORDER BY E.ETAB_ID LIMIT 1"))
            .value(0);
    ASSERT_FALSE(etabFevrier.isEmpty());
    // Checks what the step relies on: February has payslips but no line of rubrics 5030 or 5031.
    // If the demo gained one, the form would raise no question and the failure would point at the
    // wrong place.
    ASSERT_EQ(SqlDossier(QStringLiteral("SELECT COUNT(*) FROM LIGNE_BULLETIN LB JOIN BULLETIN B ON B.BUL_ID = "
                                        "LB.BUL_ID WHERE LB.RUB_ID IN (5030, 5031) AND B.BUL_DATE_DEB >= '20240201' "
                                        "AND B.BUL_DATE_FIN <= '20240229'")),
              QStringList{QStringLiteral("0")});
    facade.Appels.clear();
    // The facade starts with one dummy line. The list found empty at the end therefore comes from
    // the new call and is not just left over from the clearing before.
    facade.Lignes = {TLigneActivitePartielle{}};
    // The object that answers no is still in scope. This one is registered later and so receives
    // the February question, and the messages of the two stay apart.
    Reponses oui(mrYes);
    TFormExportActivitePartielle fevrier;
    TFormExportActivitePartielle::SurAffichage = [&](TFormExportActivitePartielle& F) {
        F.ComboBoxEtab->setCurrentIndex(static_cast<int>(etabs.indexOf(etabFevrier)));
        F.ComboBoxPeriode->setCurrentIndex(1);
        F.BitBtnOK->click();
        EXPECT_TRUE(F.AuMoins1Bulletin());
    };
    fevrier.AfficherFeuille(Dossier.get(), Commune.get(), QStringLiteral("dsn_dos001"), QStringLiteral("DOS001"),
                            QStringLiteral("202402"), 17, 2024);
    EXPECT_EQ(oui.Messages, QStringList{TFormExportActivitePartielle::QuestionAucunAmenagement});
    EXPECT_EQ(
        facade.Appels,
        QStringList{QStringLiteral("%1/DOS001_%2_02.xml|dsn_dos001|DOS001|202402|17").arg(bureau.path(), etabFevrier)});
    EXPECT_TRUE(facade.Lignes.isEmpty());
}

TEST(ActivitePartielle, TreeViewerShowsNodesAndImages)
{
    QPixmap p(8, 8);
    p.fill(Qt::red);
    const QList<QIcon> images{QIcon(), QIcon(p)};
    // The number in each node is an index into the images. The root's 1 finds the red square; -1
    // on the second child and 5, past the end of a list of two, both have to leave the node
    // without an icon.
    const QList<TNoeudArborescence> noeuds{
        {QStringLiteral("Téléchargement"), 1, {{QStringLiteral("fichier.pdf"), 0, {}}, {QStringLiteral("x"), -1, {}}}},
        {QStringLiteral("Erreurs"), 5, {}}};
    QStringList vu;
    QTimer::singleShot(0, [&] {
        auto* f = qobject_cast<TFormArborescence*>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        vu << f->windowTitle() << QString::number(f->TreeView->topLevelItemCount());
        QTreeWidgetItem* racine = f->TreeView->topLevelItem(0);
        vu << racine->text(0) << QString::number(racine->childCount()) << racine->child(0)->text(0)
           << (racine->icon(0).isNull() ? "sans" : "image") << (racine->child(1)->icon(0).isNull() ? "sans" : "image")
           << (f->TreeView->topLevelItem(1)->icon(0).isNull() ? "sans" : "image")
           << (f->TreeView->editTriggers() == QAbstractItemView::NoEditTriggers ? "lecture" : "edition");
        f->BitBtnOk->click();
    });
    EXPECT_EQ(TFormArborescence::AfficherFeuille(noeuds, images, QStringLiteral("Rapport de téléchargement")),
              QDialog::Accepted);
    EXPECT_EQ(vu,
              (QStringList{"Rapport de téléchargement", "2", "Téléchargement", "2", "fichier.pdf", "image", "sans",
                           "sans", "lecture"}));
    // An empty tree is shown too.
    QTimer::singleShot(0, [] {
        if (auto* f = qobject_cast<TFormArborescence*>(QApplication::activeModalWidget()))
            f->BitBtnOk->click();
    });
    EXPECT_EQ(TFormArborescence::AfficherFeuille({}, {}, QStringLiteral("Vide")), QDialog::Accepted);
}

TEST(ExtractionDonneesPaie, CatalogueAndColumnList)
{
    // Checks a few rows of the catalogue that the column pickers work from. A type without a
    // length, such as Integer, has a null Taille and not 0, while a text field has its length
    // there.
    std::unique_ptr<TQELMemTable> t = CreerTableSignaletique();
    EXPECT_EQ(t->RecordCount(), 68);
    EXPECT_EQ(t->IndexDefs()[0].Name, QStringLiteral("PrimaryKey"));
    ASSERT_TRUE(t->Locate(QStringLiteral("CodeTableDonnee"), QStringLiteral("SAL_I_NB_ENFANTS")));
    EXPECT_TRUE(t->FieldByName(QStringLiteral("Taille"))->IsNull());
    EXPECT_EQ(t->FieldByName(QStringLiteral("TypeDonnee"))->AsString(), QStringLiteral("Integer"));
    EXPECT_EQ(t->FieldByName(QStringLiteral("LibelleComplet"))->DisplayLabel(), QStringLiteral("Libellé signalétique"));
    ASSERT_TRUE(t->Locate(QStringLiteral("CodeTableDonnee"), QStringLiteral("CTT_NUM_CONTRAT")));
    EXPECT_EQ(t->FieldByName(QStringLiteral("Taille"))->AsInteger(), 5);

    // A payslip line key is one or more digits at the start followed by an underscore, so 12_
    // passes while 1, _2000 and X1_A do not. A grouping key needs the capital R before the
    // bracket. A key that fits neither form is an identity field.
    const struct
    {
        const char* Cle;
        bool Ligne;
        bool Regroupement;
    } cles[] = {
        {"2000_LB_R_MT_3", true, false}, {"_2000", false, false},   {"X1_A", false, false}, {"R[PRIMES]", false, true},
        {"r[PRIMES]", false, false},     {"SAL_NIR", false, false}, {"12_", true, false},   {"1", false, false}};
    for (const auto& c : cles) {
        SCOPED_TRACE(c.Cle);
        EXPECT_EQ(TListeColonnesExtraction::EstCleLigneBulletin(QString::fromLatin1(c.Cle)), c.Ligne);
        EXPECT_EQ(TListeColonnesExtraction::EstCleRegroupement(QString::fromLatin1(c.Cle)), c.Regroupement);
    }

    TListeColonnesExtraction l;
    EXPECT_TRUE(l.Ajouter("A", "Titre A"));
    // The key decides whether a column is a duplicate: a second A is refused even though its title
    // is new.
    EXPECT_FALSE(l.Ajouter("A", "Autre"));
    QString erreur;
    // Boxes 1, 3 and 6 are ticked and the columns come out from the last box to the first: 6, 3,
    // 1. The call checks the titles against l and returns the new columns without adding them; l
    // grows with AjouterLignesBulletin on the next step.
    const auto lignes = ColonnesLigneBulletin("Prime", 2000, "P", {true, false, true, false, false, true}, l, erreur);
    EXPECT_TRUE(erreur.isEmpty());
    l.AjouterLignesBulletin(lignes);
    EXPECT_EQ(l.Cles(), (QStringList{"A", "2000_LB_R_MT_6", "2000_LB_R_MT_3", "2000_LB_R_MT_1"}));
    EXPECT_EQ(l.Titres().mid(1), (QStringList{"P_Montant Patronal", "P_Montant salarial", "P_Base salariale"}));
    // All six boxes: the six amounts arrive from the last box to the first.
    TListeColonnesExtraction six;
    six.AjouterLignesBulletin(
        ColonnesLigneBulletin("Prime", 2000, "P", {true, true, true, true, true, true}, six, erreur));
    EXPECT_TRUE(erreur.isEmpty());
    EXPECT_EQ(six.Cles(),
              (QStringList{"2000_LB_R_MT_6", "2000_LB_R_MT_5", "2000_LB_R_MT_4", "2000_LB_R_MT_3", "2000_LB_R_MT_2",
                           "2000_LB_R_MT_1"}));
    EXPECT_EQ(six.Titres(),
              (QStringList{"P_Montant Patronal", "P_Taux patronal", "P_Base patronale", "P_Montant salarial",
                           "P_Taux salarial", "P_Base salariale"}));
    // Refused because row 0 is called Titre A and titles are compared without regard to case. The
    // rename that follows is accepted and gives row 1 the title used for the removal further down.
    EXPECT_FALSE(l.Renommer(1, "titre a"));
    EXPECT_TRUE(l.Renommer(1, "Nouveau"));
    // Both moves return the row's new index. The first row cannot go up nor the last one, 3 of
    // four, go down, so they return the index they were given. Moving row 0 down puts rubric
    // 2000's sixth amount in front.
    EXPECT_EQ(l.Monter(0), 0);
    EXPECT_EQ(l.Descendre(3), 3);
    EXPECT_EQ(l.Descendre(0), 1);
    EXPECT_EQ(l.Cles().first(), QStringLiteral("2000_LB_R_MT_6"));
    // SAL_MATRICULE goes in at 1, then ETAB_MATRICULE at 0 pushes it to 2. Placed in this order,
    // the list reads establishment, sixth amount, employee.
    l.Placer("SAL_MATRICULE", "Code Salarié", 1);
    l.Placer("ETAB_MATRICULE", "Code établissement", 0);
    EXPECT_EQ(l.Cles().mid(0, 3), (QStringList{"ETAB_MATRICULE", "2000_LB_R_MT_6", "SAL_MATRICULE"}));
    EXPECT_TRUE(l.SupprimerTitre("Nouveau"));
    EXPECT_FALSE(l.SupprimerTitre("Nouveau"));
    EXPECT_EQ(TExtractionDonneesPaie::NomFichierExport("/t/JANVIER"), QStringLiteral("/t/JANVIER_ExportQELPaie.csv"));
    EXPECT_EQ(TExtractionDonneesPaie::NomFichierExport("/t/a.txt"), QStringLiteral("/t/a.txt"));
    // Both ends are included and each pair is year then month, so the range runs over December
    // into the next year without a gap.
    EXPECT_EQ(TExtractionDonneesPaie::Mois(11, 2024, 2, 2025),
              (QList<std::pair<int, int>>{{2024, 11}, {2024, 12}, {2025, 1}, {2025, 2}}));
}

// Pictures of the five windows on the demo (scripts/screenshots sets
// QEL_CAPTURES to its folder; otherwise a folder of the test's own).
class MariaDbCapturesExtraction : public MariaDbExtractionDonneesPaie
{
protected:
    // Shows the window first if it is not visible, then saves its picture and counts it. The count
    // matters because the pictures are taken inside callbacks that could be skipped without any
    // other sign.
    void Capturer(QWidget& Fenetre, const QString& Nom)
    {
        if (!Fenetre.isVisible())
            Fenetre.show();
        qeltest::CapturerFenetre(Fenetre, Nom, Images.path());
        ++Prises;
    }
    QTemporaryDir Images;
    int Prises = 0;
};

TEST_F(MariaDbCapturesExtraction, FiveWindows)
{
    // The theme belongs to a single shared instance, so the dark one set by the second pass would
    // stay on for tests that run later. The guard returns to the light theme however the test
    // ends.
    const auto clair = qScopeGuard([] { TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false); });
    for (const bool sombre : {false, true}) {
        SCOPED_TRACE(sombre);
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, sombre, false);
        const QString theme = sombre ? QStringLiteral("-sombre") : QString();
        Reponses r(mrYes);
        TFormExtractionDonneesPaie plages;
        // The handler takes the picture and leaves the window open; QuandOuverte then rejects it,
        // so AfficherFeuille returns and no column chooser follows from here.
        QuandOuverte<TFormExtractionDonneesPaie>([&](TFormExtractionDonneesPaie& F) {
            F.CheckBoxRupture->setChecked(true);
            Capturer(F, QStringLiteral("console-extraction-plages") + theme);
        });
        plages.AfficherFeuille(Dossier.get(), Commune.get(), QStringLiteral("202403"));

        TFormInformationsExtractionDonneesPaie choix;
        QuandOuverte<TFormInformationsExtractionDonneesPaie>([&](TFormInformationsExtractionDonneesPaie& F) {
            QuandOuverte<TFormSelectionMultiEnreg>([&](TFormSelectionMultiEnreg& S) {
                // Ticks at most the first three items, rows 1 to 3 below the heading. That is
                // enough for a picture and makes the payslip columns start at row 3 of the
                // chooser, the row selected before its own picture.
                for (int l = 1; l < S.QELStringGrid->RowCount() && l < 4; ++l)
                    S.QELStringGrid->SetBooleans(0, l, true);
                Capturer(S, QStringLiteral("console-extraction-signaletique") + theme);
                S.XPBitBtnOk->click();
            });
            F.SignaletiqueClick();
            QuandOuverte<TFormAjoutLigneBulletin>([&](TFormAjoutLigneBulletin& L) {
                L.ChoisirLigne(QStringLiteral("Prime d'ancienneté"), 2000);
                L.CasesMontants[0]->setChecked(true);
                L.CasesMontants[2]->setChecked(true);
                Capturer(L, QStringLiteral("console-extraction-ligne-bulletin") + theme);
                L.BitBtnOK->click();
            });
            F.LigneBulletinClick();
            F.ListBoxInfos->setCurrentRow(3);
            Capturer(F, QStringLiteral("console-extraction-colonnes") + theme);
        });
        choix.AfficherFeuille(Dossier.get(), Commune.get(), QStringLiteral("E00"), QStringLiteral("E99"),
                              QStringLiteral("0"), QStringLiteral("ZZZZ"), 1, 2024, 3, 2024, true);

        TFormRecapExtractionDonneesPaie::SurAffichage = [&](TFormRecapExtractionDonneesPaie& F) {
            F.resize(1100, 600);
            Capturer(F, QStringLiteral("console-extraction-resultat") + theme);
        };
        TFormExportActivitePartielle::SurAffichage = [&](TFormExportActivitePartielle& F) {
            F.ComboBoxPeriode->setCurrentIndex(2);
            Capturer(F, QStringLiteral("console-activite-partielle") + theme);
        };
        // The hooks hold a reference to theme, which lives for one pass of the loop. Declared
        // after it, the guard clears them before theme goes away, and the next pass sets its own.
        const auto fin = qScopeGuard([] {
            TFormRecapExtractionDonneesPaie::SurAffichage = nullptr;
            TFormExportActivitePartielle::SurAffichage = nullptr;
        });
        TFormRecapExtractionDonneesPaie recap;
        TListeColonnesExtraction colonnes = Demande(true, 1, 2024, 3, 2024).Colonnes;
        recap.AfficherFeuille(Signaletique.get(), Dossier.get(), Commune.get(), colonnes, QStringLiteral("E00"),
                              QStringLiteral("E99"), QStringLiteral("0"), QStringLiteral("ZZZZ"), 1, 2024, 3, 2024,
                              true);
        TFormExportActivitePartielle activite;
        activite.AfficherFeuille(Dossier.get(), Commune.get(), QStringLiteral("dsn_dos001"), QStringLiteral("DOS001"),
                                 QStringLiteral("202403"), 17, 2024);

        QPixmap image(16, 16);
        image.fill(QColor(0x2e, 0x7d, 0x32));
        QTimer::singleShot(0, [&] {
            if (auto* f = qobject_cast<TFormArborescence*>(QApplication::activeModalWidget())) {
                f->resize(420, 300);
                Capturer(*f, QStringLiteral("console-arborescence") + theme);
                f->BitBtnOk->click();
            }
        });
        TFormArborescence::AfficherFeuille(
            {{QStringLiteral("Documents téléchargés"),
              0,
              {{QStringLiteral("Bulletins_202403.pdf"), 0, {}}, {QStringLiteral("Contrat_00042.pdf"), 0, {}}}},
             {QStringLiteral("Aucune erreur"), -1, {}}},
            {QIcon(image)}, QStringLiteral("Rapport de téléchargement"));
    }
    // Seven pictures per theme, the range form, the identity picker, the payslip line dialog, the
    // column chooser, the result, the partial-activity form and the tree, times two themes. A
    // window that never came up would leave the count short.
    EXPECT_EQ(Prises, 14);
}

} // namespace
