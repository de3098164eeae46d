// The transfer table and the payslip stamps on the demo's client file
// DOS001, against the test's own queries run by the mariadb client.
#include "clientbridge/records/TypeIDossier.h"
#include "data/datasets/Field.h"
#include "data/datasets/QELMemTable.h"
#include "payroll/payslips/module/ServicesBulletinPaie.h"
#include "payroll/payslips/tests/VirementsDemoMariaDb.h"
#include "payroll/payslips/virements/ETEBAC.h"

#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Checks TETEBAC and the payslip services against a MariaDB demo file. Each test alters rows
// through Q, builds a ticked employee list with Salaries, has CreerKbmETEBAC turn it into a
// transfer table, and compares that table, flattened by Lignes, with rows from SQL written here.
// Suivis takes the payslip stamps before and after an operation, so a test can show which rows it
// changed. SetUp must have connected to the demo file before any helper runs, since they all query
// it or feed on such queries.
class MariaDbVirements : public qeltest::VirementsDemoMariaDb
{
protected:
    void SetUp() override
    {
        DemoConsoleMariaDb::SetUp();
        // A fatal assertion in the parent's SetUp only returns from that function, so the flag is
        // tested here before a query goes to a database that may not be ready.
        if (HasFatalFailure())
            return;
        // The query picks the latest period that has payslips, so the tests don't depend on a
        // fixed month.
        ConnecterDemo(QStringLiteral("SELECT MAX(BUL_PERIODE) FROM `%B`.BULLETIN"));
    }

    // The dialog's employee list: every employee of the file, ticked when in Coches.
    std::unique_ptr<TQELMemTable> Salaries(const std::function<bool(int)>& Coche)
    {
        auto t = std::make_unique<TQELMemTable>();
        // Both fields are declared before Open; the rows are then added one Append and Post at a
        // time.
        t->AjouterChamp(ftInteger, QStringLiteral("SAL_ID"));
        t->AjouterChamp(ftInteger, QStringLiteral("SAL_B_SEL"));
        t->Open();
        for (const QString& id : Q(QStringLiteral("SELECT SAL_ID FROM `%B`.SALARIE ORDER BY SAL_ID"))) {
            t->Append();
            t->FieldByName(QStringLiteral("SAL_ID"))->SetAsInteger(id.toInt());
            t->FieldByName(QStringLiteral("SAL_B_SEL"))->SetAsInteger(Coche(id.toInt()) ? 1 : 0);
            t->Post();
        }
        return t;
    }
    // The raw value counts ten-thousandths: 1505000 splits into 150 and 5000 and gives "150.5000".
    // The four fixed decimals match the text of a DECIMAL(19,4), so rows can be compared as
    // strings.
    static QString Montant(Currency C)
    {
        return QString::number(C.Valeur / 10000) + u'.'
            + QString::number(std::abs(C.Valeur % 10000)).rightJustified(4, u'0');
    }
    // sal_id, bul_id, etab_id, name, amount per row, in the table's order.
    static QStringList Lignes(TQELMemTable& T)
    {
        QStringList l;
        // The walk restarts at First and leaves the cursor at the end, so a table can be read
        // again.
        for (T.First(); !T.Eof(); T.Next()) {
            const auto c = [&T](const char* N) { return T.FieldByName(QLatin1String(N))->AsString(); };
            // Tabs separate the fields as in the rows that Q returns, which makes the two lists
            // directly comparable.
            l << QStringList{c("sal_id"), c("bul_id"), c("etab_id"), c("sal_nom"),
                             Montant(T.FieldByName(QStringLiteral("montant"))->AsCurrency())}
                     .join(u'\t');
        }
        return l;
    }
    // Stamps of every payslip: DSB_ID, BUL_ID, the transfer date.
    QStringList Suivis()
    {
        // IFNULL keeps a visible third field for unstamped payslips, and the order by DSB_ID puts
        // the same payslip at the same index in two snapshots.
        return Q(QStringLiteral("SELECT DSB_ID, BUL_ID, IFNULL(DSB_DATE_BUL_VIREMENT, '<null>') FROM "
                                "`%B`.DONNEES_ZOVIVIVAZUD_BULLETIN ORDER BY DSB_ID"));
    }
    // A second contract for that employee in another establishment, paid
    // Net in the period; its payslip's id.
    int DeuxiemeContrat(int SalId, const QString& Net)
    {
        // The statements must go in one call, because LAST_INSERT_ID and the @c and @b variables
        // belong to the session. '%P01' is the first day of the period, 20261201 for 202612. The
        // net goes on rubric 9950, the one the expected query reads, and the final SELECT gives
        // back the payslip id.
        return Un(QStringLiteral("INSERT INTO `%B`.CONTRAT (SAL_ID, ETAB_ID) SELECT %2, MAX(ETAB_ID) FROM "
                                 "`%B`.ETABLISSEMENT; SET @c = LAST_INSERT_ID(); "
                                 "INSERT INTO `%B`.BULLETIN (CTT_ID, BUL_DATE_DEB, BUL_PERIODE) VALUES (@c, '%P01', "
                                 "'%P'); SET @b = LAST_INSERT_ID(); "
                                 "INSERT INTO `%B`.LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_R_MT_7) VALUES (@b, 9950, %3); "
                                 "INSERT INTO `%B`.DONNEES_ZOVIVIVAZUD_BULLETIN (BUL_ID, CTT_ID, DSB_PERIODE) "
                                 "VALUES (@b, @c, '%P'); SELECT @b")
                      .arg(QString::number(SalId), Net))
            .toInt();
    }
};

TEST_F(MariaDbVirements, LaTableDesVirementsSuitLaRequeteDuTest)
{
    const QStringList sal =
        Q(QStringLiteral("SELECT DISTINCT c.SAL_ID FROM `%B`.CONTRAT c JOIN `%B`.BULLETIN b ON b.CTT_ID = c.CTT_ID "
                         "JOIN `%B`.SALARIE s ON s.SAL_ID = c.SAL_ID WHERE b.BUL_PERIODE = '%P' AND s.SAL_IBAN <> '' "
                         "AND s.SAL_BIC <> '' ORDER BY c.SAL_ID"));
    // Four different employees are needed, one for each alteration below; the assertion also
    // guards the indexes 0 to 3.
    ASSERT_GE(sal.size(), 4);
    const int sansIban = sal[0].toInt(), sansBic = sal[1].toInt(), deuxContrats = sal[2].toInt(),
              apostrophe = sal[3].toInt();
    // One IBAN is emptied and one BIC set to NULL, the two ways a value can be missing; in SQL
    // both fail the test <> ''. arg fills the lowest marker first, so %2 takes the first argument.
    Q(QStringLiteral("UPDATE `%B`.SALARIE SET SAL_IBAN = '' WHERE SAL_ID = %2; "
                     "UPDATE `%B`.SALARIE SET SAL_BIC = NULL WHERE SAL_ID = %3; "
                     "UPDATE `%B`.SALARIE SET SAL_NOM_USAGE = 'D''ARTAGNAN' WHERE SAL_ID = %4")
          .arg(QString::number(sansIban), QString::number(sansBic), QString::number(apostrophe)));
    const int bul2 = DeuxiemeContrat(deuxContrats, QStringLiteral("123.4567"));
    ASSERT_GT(bul2, 0);

    // The period is passed with a day, 15, while a later call passes it bare and must find the
    // same rows for an employee.
    const auto t =
        TETEBAC::CreerKbmETEBAC(*Salaries([](int) { return true; }), Dossier(), Periode + "15", tmgvSalaires);
    ASSERT_TRUE(t);
    // Column 4, the name shown, is the second sort key after the establishment. The IF falls back
    // on the birth name when the usage name is empty or NULL.
    const QStringList attendu = Q(QStringLiteral(
        "SELECT s.SAL_ID, b.BUL_ID, c.ETAB_ID, IF(s.SAL_NOM_USAGE <> '', s.SAL_NOM_USAGE, s.SAL_NOM_NAISSANCE), "
        "CAST(l.LB_R_MT_7 AS DECIMAL(19,4)) FROM `%B`.SALARIE s JOIN `%B`.CONTRAT c ON c.SAL_ID = s.SAL_ID "
        "JOIN `%B`.BULLETIN b ON b.CTT_ID = c.CTT_ID JOIN `%B`.LIGNE_BULLETIN l ON l.BUL_ID = b.BUL_ID "
        "WHERE l.RUB_ID = 9950 AND b.BUL_DATE_DEB LIKE '%P%' AND s.SAL_IBAN <> '' AND s.SAL_BIC <> '' ORDER BY "
        "c.ETAB_ID, 4, s.SAL_PRENOM, s.SAL_ID, b.BUL_ID"));
    const QStringList lignes = Lignes(*t);
    EXPECT_EQ(lignes, attendu);
    // The anchor and the tab make the id match whole, so employee 1 doesn't also count the rows of
    // employee 12.
    const auto de = [&lignes](int Sal) {
        return lignes.filter(QRegularExpression(QStringLiteral("^%1\t").arg(Sal))).size();
    };
    EXPECT_EQ(de(sansIban), 0);
    EXPECT_EQ(de(sansBic), 0);
    // The table has a row per payslip, not per employee, so two contracts give two rows.
    EXPECT_EQ(de(deuxContrats), 2);
    EXPECT_TRUE(lignes.filter(QStringLiteral("\t123.4567")).size() == 1);
    EXPECT_EQ(lignes.filter(QStringLiteral("\tD'ARTAGNAN\t")).size(), de(apostrophe));

    // Only the ticked employees.
    const auto un =
        TETEBAC::CreerKbmETEBAC(*Salaries([&](int s) { return s == deuxContrats; }), Dossier(), Periode, tmgvSalaires);
    ASSERT_TRUE(un);
    EXPECT_EQ(Lignes(*un), lignes.filter(QRegularExpression(QStringLiteral("^%1\t").arg(deuxContrats))));
    // Nobody ticked: no table at all.
    EXPECT_FALSE(TETEBAC::CreerKbmETEBAC(*Salaries([](int) { return false; }), Dossier(), Periode, tmgvSalaires));
}

TEST_F(MariaDbVirements, LesFichiersNeMarquentRienEtLeMarquageNeToucheQueLaListe)
{
    const auto t = TETEBAC::CreerKbmETEBAC(*Salaries([](int) { return true; }), Dossier(), Periode, tmgvSalaires);
    ASSERT_TRUE(t);
    // Two payslips are marked further down, so the table must hold at least that many.
    ASSERT_GE(t->RecordCount(), 2);
    const QStringList avant = Suivis();
    QTemporaryDir dir;
    TypeBanque banque;
    banque.RUM = QStringLiteral("654321");
    const auto fichiers = TETEBAC::GenererFichierETEBAC(dir.filePath(QStringLiteral("VIR")), *t,
                                                        QStringLiteral("17106"), QStringLiteral("SALAIRES"), banque);
    EXPECT_EQ(Suivis(), avant);
    // One file per establishment, in ascending id.
    const QStringList etabs = Q(QStringLiteral(
        "SELECT DISTINCT c.ETAB_ID FROM `%B`.CONTRAT c JOIN `%B`.BULLETIN b ON b.CTT_ID = c.CTT_ID JOIN `%B`.SALARIE s "
        "ON s.SAL_ID = c.SAL_ID JOIN `%B`.LIGNE_BULLETIN l ON l.BUL_ID = b.BUL_ID AND l.RUB_ID = 9950 "
        "WHERE b.BUL_DATE_DEB LIKE '%P%' AND s.SAL_IBAN <> '' AND s.SAL_BIC <> '' ORDER BY 1"));
    ASSERT_EQ(fichiers.size(), etabs.size());
    QList<int> payes;
    for (qsizetype i = 0; i < fichiers.size(); ++i) {
        EXPECT_EQ(fichiers[i].Fichier, dir.filePath(QStringLiteral("VIR%1.ETEBAC").arg(i + 1)));
        QFile f(fichiers[i].Fichier);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The first record is the emitter's and is read only to reach the second.
        const QByteArray premier = f.readLine();
        const QByteArray deuxieme = f.readLine();
        // Characters 19 to 22 of a beneficiary record hold the establishment id, padded with
        // blanks.
        EXPECT_EQ(deuxieme.mid(18, 4).trimmed(), etabs[i].toLatin1());
        payes += fichiers[i].Bulletins;
    }
    // Taken together, the files must list as many payslips as the table has rows.
    ASSERT_EQ(payes.size(), t->RecordCount());

    const QList<int> marques{payes[0], payes[1]};
    TETEBAC::MarquerDateVirement(Dossier(), marques, QStringLiteral("20261017"));
    const QStringList apres = Suivis();
    ASSERT_EQ(apres.size(), avant.size());
    for (qsizetype i = 0; i < avant.size(); ++i) {
        const QStringList a = avant[i].split(u'\t'), b = apres[i].split(u'\t');
        SCOPED_TRACE(avant[i].toStdString());
        // A marked payslip must carry the new date; for the others the whole row must be
        // unchanged.
        if (marques.contains(a[1].toInt()))
            EXPECT_EQ(b[2], "20261017");
        else
            EXPECT_EQ(b, a);
    }
}

TEST_F(MariaDbVirements, AcomptesEtPresences)
{
    // Removing the advances the demo file may hold makes the first answer certain and leaves just
    // the two inserted below.
    Q(QStringLiteral("DELETE FROM `%B`.VALEUR_REFERENCE WHERE REF_ID = 141"));
    EXPECT_FALSE(TETEBAC::VerifierPresenceAcomptes(Dossier(), Periode));
    EXPECT_TRUE(TETEBAC::VerifierPresenceBulletins(Dossier(), Periode));
    EXPECT_FALSE(TETEBAC::VerifierPresenceBulletins(Dossier(), QStringLiteral("199001")));

    const QStringList sal = Q(QStringLiteral("SELECT SAL_ID FROM `%B`.SALARIE WHERE SAL_IBAN <> '' AND SAL_BIC <> '' "
                                             "ORDER BY SAL_ID"));
    ASSERT_GE(sal.size(), 2);
    // The first has two contracts and an advance on one of them: paid once.
    DeuxiemeContrat(sal[0].toInt(), QStringLiteral("10"));
    // One amount is written with a comma and the other with a point, as both forms must be read:
    // '150,5' comes out as 150.5000. MIN(CTT_ID) ties the advance to a single contract.
    Q(QStringLiteral(
          "INSERT INTO `%B`.VALEUR_REFERENCE (REF_ID, VR_PERIODE, CTT_ID, SAL_ID, VR_VALEUR) "
          "SELECT 141, '%2', MIN(CTT_ID), SAL_ID, '150,5' FROM `%B`.CONTRAT WHERE SAL_ID = %3 GROUP BY SAL_ID; "
          "INSERT INTO `%B`.VALEUR_REFERENCE (REF_ID, VR_PERIODE, CTT_ID, SAL_ID, VR_VALEUR) "
          "SELECT 141, '%2', MIN(CTT_ID), SAL_ID, '200.25' FROM `%B`.CONTRAT WHERE SAL_ID = %4 GROUP BY SAL_ID")
          .arg(Periode, sal[0], sal[1]));
    EXPECT_TRUE(TETEBAC::VerifierPresenceAcomptes(Dossier(), Periode));
    EXPECT_FALSE(TETEBAC::VerifierPresenceAcomptes(Dossier(), QStringLiteral("199001")));
    // As the console asks: the first day of the month as a day count.
    TServicesBulletinPaie services(IServicesBulletin::Instance());
    // Day zero is 30 December 1899, so 1 January 1900 is day 2.
    const auto jour = [](int Annee, int Mois) {
        return static_cast<double>(QDate(1899, 12, 30).daysTo(QDate(Annee, Mois, 1)));
    };
    const int annee = Periode.left(4).toInt(), mois = Periode.mid(4, 2).toInt();
    EXPECT_TRUE(services.VerifierPresenceAcomptes(Dossier(), jour(annee, mois)));
    EXPECT_TRUE(services.VerifierPresenceBulletins(Dossier(), jour(annee, mois)));
    EXPECT_FALSE(services.VerifierPresenceAcomptes(Dossier(), jour(annee - 1, mois)));
    EXPECT_FALSE(services.VerifierPresenceBulletins(Dossier(), jour(1990, 1)));

    const auto t = TETEBAC::CreerKbmETEBAC(*Salaries([](int) { return true; }), Dossier(), Periode, tmgvAcomptes);
    ASSERT_TRUE(t);
    QStringList montants;
    for (const QString& l : Lignes(*t)) {
        const QStringList c = l.split(u'\t');
        // An advance has no payslip, hence a bul_id of 0.
        EXPECT_EQ(c[1], "0") << l.toStdString();
        montants << c[0] + u'=' + c[4];
    }
    // Both lists are sorted as text, since the table's own order isn't what this test checks.
    montants.sort();
    QStringList attendu{sal[0] + QStringLiteral("=150.5000"), sal[1] + QStringLiteral("=200.2500")};
    attendu.sort();
    EXPECT_EQ(montants, attendu);

    const QStringList avant = Suivis();
    QTemporaryDir dir;
    const auto fichiers = TETEBAC::GenererFichierETEBAC(dir.filePath(QStringLiteral("ACP")), *t,
                                                        QStringLiteral("17106"), QString(), TypeBanque{});
    ASSERT_FALSE(fichiers.isEmpty());
    // With no payslip behind the rows there is nothing to stamp, so the files must list none.
    for (const TFichierETEBAC& f : fichiers)
        EXPECT_TRUE(f.Bulletins.isEmpty());
    EXPECT_EQ(Suivis(), avant);
}

} // namespace
