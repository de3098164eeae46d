// Paying a period of the demo's client file DOS001 as the transfer dialog
// does, on the file's banks from the directory, its bases read back by the
// mariadb client, its SEPA files by xmllint: the employees listed and
// ticked, the default date, the payslips stamped only for the files filed,
// the claim taken once, also by two processes at once.
#include "data/datasets/Field.h"
#include "data/datasets/QELMemTable.h"
#include "foundation/runtime/QELException.h"
#include "payroll/editions/virements/Virements.h"
#include "payroll/payslips/generation/FormGenerationVirements.h"
#include "payroll/payslips/generation/GenerationVirements.h"
#include "payroll/payslips/sepa/ParametresSEPA.h"
#include "payroll/payslips/tests/VirementsDemoMariaDb.h"
#include "console/tests/session/SessionsConsole.h"
#include "testsupport/CapturesFenetres.h"
#include "testsupport/OutilsProcessus.h"
#include "ui/theme/DataModuleTheme.h"

#include <QDir>
#include <QFile>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTableView>
#include <QTest>
#include <QTemporaryDir>

#include <limits>

namespace {

// Runs salary transfer generation against the demo database and judges it from outside: by the
// payment dates stamped on payslips, by the XML files handed to the filing callback and by the
// messages returned. The fixture first makes the latest period entirely unpaid, then picks one
// bank and an establishment it pays. Ouvrir builds a generation whose clock, settings dialog,
// filing and printing are lambdas that write to the fixture's counters and lists, which the
// assertions then read. The order is open, load the employees, generate, then compare files with
// stamps. The later tests add a competing generation, competing processes and the real dialog on
// top of the same state.
class MariaDbGenerationVirements : public qeltest::VirementsDemoMariaDb
{
protected:
    // A fatal assertion in gtest only leaves the function it stands in, so a failed connection
    // inside a helper would not stop this method. HasFatalFailure is therefore tested after both
    // calls; without it the UPDATE statements below would run with no usable base.
    void SetUp() override
    {
        DemoConsoleMariaDb::SetUp();
        if (HasFatalFailure())
            return;
        // The most recent period becomes Periode. Its first four characters are used as the year
        // and the rest as the month, so 202402 is opened as 2024 and 2.
        ConnecterDemo(QStringLiteral("SELECT MAX(DSB_PERIODE) FROM `%B`.DONNEES_ZOVIVIVAZUD_BULLETIN"));
        if (HasFatalFailure())
            return;
        // Every payslip of the period still to pay; every employee by transfer.
        Q(QStringLiteral("UPDATE `%B`.DONNEES_ZOVIVIVAZUD_BULLETIN SET DSB_DATE_BUL_VIREMENT = NULL WHERE "
                         "DSB_PERIODE = '%P'; UPDATE `%B`.SALARIE SET SAL_REGLEMENT = '01'"));
        // The directory's banks: the first pays the first establishment
        // (its relation id needs 64 bits), the second both.
        Banques = Facade().GetBanquesDossier(QStringLiteral("DOS001"));
        // Both entries are indexed, Banques[1] here and Banques[0] in the list test, so any other
        // count has to stop the setup before an out-of-range access.
        ASSERT_EQ(Banques.size(), 2);
        Banque = Banques[1];
        // The establishment is the lowest one linked to the chosen bank, which guarantees that the
        // restricted list and the bank have an establishment in common. QString::arg only fills
        // the numbered %1 and leaves %B and %P in the text for the query helper.
        Nic = Un(QStringLiteral("SELECT ETAB_NIC FROM `%B`.ETABLISSEMENT WHERE ETAB_ID = (SELECT MIN(ETAB_ID) FROM "
                                "`%B`.BANQUE_ETABLISSEMENT WHERE BQ_CLT_ID = %1)")
                     .arg(Banque.RelationId));
        ASSERT_TRUE(Classes.isValid() && Temp.isValid());
    }

    // Returns a generation with its employees already loaded. The lambdas capture the fixture, so
    // two generations opened in one test share the same counters and folders, and neither may
    // outlive the test. The fixture's switches are read when a lambda runs, not when it is
    // created.
    std::unique_ptr<TGenerationVirements> Ouvrir(TModeGenerationVirements Mode = tmgvSalaires)
    {
        auto g = std::make_unique<TGenerationVirements>(Mode, Dossier(), Periode.left(4).toInt(),
                                                        Periode.mid(4).toInt(), Nic);
        g->DossierTemporaire = Temp.path();
        // The fixed clock keeps the generated files independent of the day the tests run, and it
        // lies before the October 2027 payment dates that the tests ask for.
        g->InteractionsSEPA.Maintenant = [] { return QDateTime(QDate(2026, 12, 17), QTime(9, 0)); };
        // Stands in for the settings dialog. The format chosen here has to agree with the
        // pain.001.001.03 schema against which the filed files are validated; changing one means
        // changing the other.
        g->InteractionsSEPA.AfficherParametres = [this](TParametresSEPA& P) {
            ++Affichages;
            P.FFormatSepa = QStringLiteral("FR_001.001.03");
            return AccepterParametres;
        };
        // Answers a request for a BIC with a refusal and leaves the text untouched, so no test
        // waits for input.
        g->InteractionsSEPA.DemanderBic = [](const QString&, QString&) { return false; };
        // Returns the identifier of the filed document as text, with "0" standing for a failure.
        // The file is copied out first because the temporary folder is expected to be empty once
        // the generation ends, while the tests still need to read the content.
        g->Classer = [this](const QString& Fichier, const QString& Libelle) -> QString {
            ++Classements;
            // The counter is incremented before this comparison, so calls are numbered from 1: a
            // value of 1 fails the first filing, and the default 0 matches no call.
            if (Classements == EchecClassement)
                return QStringLiteral("0");
            const QString copie = Classes.filePath(QFileInfo(Fichier).fileName());
            QFile::copy(Fichier, copie);
            Filed << copie;
            Libelles << Libelle;
            return QString::number(Classements);
        };
        // Imprimees restarts at zero and holds the row count of the last list printed, whereas
        // Listes adds up the number of lists. The first is compared with the transfers, the second
        // shows that printing happened once or not at all.
        g->ImprimerListe = [this](TQELMemTable& T) {
            Imprimees = 0;
            for (T.First(); !T.Eof(); T.Next())
                ++Imprimees;
            ++Listes;
        };
        // An empty filter keeps the list restricted to the establishment given by Nic. Tests that
        // want the bank's other establishments load again with a condition that is always true.
        g->ChargerSalaries(Banque, QString());
        return g;
    }

    // Employee id -> ticked, as the list shows them.
    static std::map<int, int> Coches(TQELMemTable& T)
    {
        std::map<int, int> c;
        for (T.First(); !T.Eof(); T.Next())
            c[T.FieldByName(QStringLiteral("sal_id"))->AsInteger()] =
                T.FieldByName(QStringLiteral("sal_b_sel"))->AsInteger();
        return c;
    }
    // Reads the payslips of the period that carry a payment date. The fixed order lets two results
    // be compared directly as lists, as the concurrency test does before and after the refused
    // payment.
    QStringList Stamps()
    {
        return Q(QStringLiteral("SELECT BUL_ID FROM `%B`.DONNEES_ZOVIVIVAZUD_BULLETIN WHERE DSB_PERIODE = '%P' AND "
                                "DSB_DATE_BUL_VIREMENT IS NOT NULL ORDER BY BUL_ID"));
    }
    // Checks the folder in which the files are prepared. It has to be empty after a success, a
    // cancellation, a filing failure and a refusal alike, since payment files must not be left
    // behind there.
    bool DossiersPrivesVides() const
    {
        return QDir(Temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty();
    }

    QString Nic;
    TArrayOfQelTypeBanque Banques;
    TypeBanque Banque;
    TParametresSEPA Parametres;
    QTemporaryDir Classes;
    QTemporaryDir Temp;
    bool AccepterParametres = true;
    int Affichages = 0;
    int Classements = 0;
    // Number of the filing call that must fail, counted from 1 over the whole test; 0 lets them
    // succeed.
    int EchecClassement = 0;
    int Listes = 0;
    int Imprimees = 0;
    QStringList Filed;
    QStringList Libelles;
};

// Compares the loaded list with a query written independently, then changes one condition at a
// time: a payslip already paid, a filter, another bank and a bank without establishments. The list
// is reloaded after each change, because it is a table in memory.
TEST_F(MariaDbGenerationVirements, LaListeSuitLaRequeteDuTest)
{
    const auto g = Ouvrir();
    // Restricted to the console's establishment, paid by transfer, in the period.
    const QStringList attendu =
        Q(QStringLiteral("SELECT DISTINCT s.SAL_ID FROM `%B`.SALARIE s JOIN `%B`.CONTRAT c ON c.SAL_ID = s.SAL_ID JOIN "
                         "`%B`.DONNEES_ZOVIVIVAZUD_BULLETIN d ON d.CTT_ID = c.CTT_ID WHERE d.DSB_PERIODE = '%P' AND "
                         "c.ETAB_ID = (SELECT "
                         "ETAB_ID FROM `%B`.ETABLISSEMENT WHERE ETAB_NIC = '%1') ORDER BY 1")
              .arg(Nic));
    // Without this check an empty list on both sides would satisfy the comparison that follows.
    ASSERT_FALSE(attendu.isEmpty());
    QStringList lus;
    for (const auto& [sal, coche] : Coches(g->Salaries())) {
        lus << QString::number(sal);
        EXPECT_EQ(coche, 1) << sal;
    }
    // Both sides are in ascending numeric order, the query by its ORDER BY and the list by the
    // map's keys, so this checks the ids and the absence of extra employees at once.
    EXPECT_EQ(lus, attendu);
    // A payslip already paid comes unticked.
    const QString paye = attendu.first();
    // Stamps the employee's payslips across the whole period. Stamping just one could leave
    // another row ticked, and Coches keeps only the last row's value.
    Q(QStringLiteral("UPDATE `%B`.DONNEES_ZOVIVIVAZUD_BULLETIN d JOIN `%B`.CONTRAT c ON c.CTT_ID = d.CTT_ID SET "
                     "d.DSB_DATE_BUL_VIREMENT = '20240105' WHERE c.SAL_ID = %1 AND d.DSB_PERIODE = '%P'")
          .arg(paye));
    g->ChargerSalaries(Banque, QString());
    EXPECT_EQ(Coches(g->Salaries())[paye.toInt()], 0);
    // A filter lifts the restriction: every establishment of the bank.
    g->ChargerSalaries(Banque, QStringLiteral(" and (1 = 1)"));
    const QString tous = Un(
        QStringLiteral(
            "SELECT COUNT(DISTINCT c.SAL_ID) FROM `%B`.CONTRAT c JOIN `%B`.DONNEES_ZOVIVIVAZUD_BULLETIN d ON d.CTT_ID "
            "= "
            "c.CTT_ID WHERE d.DSB_PERIODE = '%P' AND c.ETAB_ID IN (SELECT ETAB_ID FROM `%B`.BANQUE_ETABLISSEMENT WHERE "
            "BQ_CLT_ID = %1)")
            .arg(Banque.RelationId));
    // The query counts distinct employees because the map does the same; comparing with the row
    // count would differ for anyone with two payslips.
    EXPECT_EQ(QString::number(Coches(g->Salaries()).size()), tous);
    // The first bank, by its relation id above 2^31: the first
    // establishment's employees only, filter or not.
    const TypeBanque& premiere = Banques[0];
    // Guards the data itself: an id that fitted in 32 bits would let a truncating conversion go
    // unnoticed in the load below.
    EXPECT_GT(premiere.RelationId, qint64(std::numeric_limits<qint32>::max()));
    const QString premierEtab = Un(QStringLiteral("SELECT COUNT(DISTINCT c.SAL_ID) FROM `%B`.CONTRAT c JOIN "
                                                  "`%B`.DONNEES_ZOVIVIVAZUD_BULLETIN d ON d.CTT_ID = c.CTT_ID WHERE "
                                                  "d.DSB_PERIODE = '%P' AND c.ETAB_ID = 1"));
    g->ChargerSalaries(premiere, QStringLiteral(" and (1 = 1)"));
    EXPECT_EQ(QString::number(Coches(g->Salaries()).size()), premierEtab);
    // A bank linked to no establishment lists nobody.
    TypeBanque autre = Banque;
    autre.RelationId = 9000000000LL;
    g->ChargerSalaries(autre, QString());
    EXPECT_EQ(g->Salaries().RecordCount(), 0);
}

// Covers the proposed payment date at its two limits. A settlement day of 0 gives the last day of
// the month, 29/02/2024 in a leap year, and a day of 31 is brought down to 30/04/2024 in April.
// The label comes from the establishment. No callback is set, as nothing is generated.
TEST_F(MariaDbGenerationVirements, DateParDefautEtLibelle)
{
    Q(QStringLiteral("UPDATE `%B`.ETABLISSEMENT SET ETAB_I_JOUR_REGLEMENT = 0, ETAB_LIBELLE_VIREMENT = 'SALAIRES "
                     "FEVRIER' WHERE ETAB_NIC = '%1'")
          .arg(Nic));
    TGenerationVirements fevrier(tmgvSalaires, Dossier(), 2024, 2, Nic);
    QString date, libelle;
    fevrier.DateEtLibelleParDefaut(Banque, date, libelle);
    EXPECT_EQ(date, QStringLiteral("29/02/2024"));
    EXPECT_EQ(libelle, QStringLiteral("SALAIRES FEVRIER"));
    Q(QStringLiteral("UPDATE `%B`.ETABLISSEMENT SET ETAB_I_JOUR_REGLEMENT = 31 WHERE ETAB_NIC = '%1'").arg(Nic));
    TGenerationVirements avril(tmgvSalaires, Dossier(), 2024, 4, Nic);
    avril.DateEtLibelleParDefaut(Banque, date, libelle);
    EXPECT_EQ(date, QStringLiteral("30/04/2024"));
    // The accepted form is strict: two digits, two digits, four digits, separated by slashes, and
    // a day that exists. 31/02/2024 has the right shape but no such day, while the next three have
    // the wrong shape and the last is empty.
    for (const char* faux : {"31/02/2024", "1/2/2024", "01-02-2024", "01/02/24", ""})
        EXPECT_FALSE(TGenerationVirements::LireDate(QString::fromLatin1(faux)).isValid()) << faux;
    // The day comes first: 05/10/2027 is 5 October, and a month-first reading would give 10 May.
    EXPECT_EQ(TGenerationVirements::LireDate(QStringLiteral("05/10/2027")), QDate(2027, 10, 5));
}

TEST_F(MariaDbGenerationVirements, GenererClasseMarqueEtListe)
{
    const auto g = Ouvrir();
    g->ChargerSalaries(Banque, QStringLiteral(" and (1 = 1)")); // every establishment of the bank
    const TResultatVirements r =
        g->Generer(Banque, QStringLiteral("05/10/2027"), QStringLiteral("SALAIRES"), Parametres);
    // The message is printed on failure because a generation that files nothing reports its reason
    // there instead of throwing.
    ASSERT_FALSE(r.FichiersClasses.isEmpty()) << r.Message.toStdString();
    EXPECT_EQ(Affichages, 1);
    EXPECT_EQ(Listes, 1);
    // The list built on the right repeats the label once per filed file, so both the number of
    // filing calls that succeeded and the label given to them are checked.
    EXPECT_EQ(Libelles, QStringList(r.FichiersClasses.size(), QStringLiteral("SALAIRES")));
    // Each filed file passes its schema; its transactions are the stamped payslips.
    int transactions = 0;
    for (const QString& f : Filed) {
        const QString xsd = QStringLiteral(QEL_TESTS_ORACLES "/iso20022/pain.001.001.03.xsd");
        ASSERT_TRUE(QFile::exists(xsd)) << xsd.toStdString();
        // The helper is expected to throw when the command fails, so a schema error appears as a
        // test failure naming the file, and the loop goes on to the next one.
        EXPECT_NO_THROW(qeltest::ExecuterCommande(QStringLiteral("xmllint"),
                                                  {QStringLiteral("--noout"), QStringLiteral("--schema"), xsd, f}))
            << f.toStdString();
        QFile x(f);
        ASSERT_TRUE(x.open(QIODevice::ReadOnly));
        const QString texte = QString::fromUtf8(x.readAll());
        // Counting the opening tag alone gives one per transfer. The count is accumulated over the
        // files because a payment may be spread over more than one.
        transactions += texte.count(QStringLiteral("<CdtTrfTxInf>"));
        EXPECT_TRUE(texte.contains(QStringLiteral("<ReqdExctnDt>2027-10-05</ReqdExctnDt>")));
    }
    // Rules out a run in which zero transfers would equal zero stamps and the comparisons below
    // would prove nothing.
    ASSERT_GT(transactions, 0);
    const QStringList stamps = Stamps();
    EXPECT_EQ(stamps.size(), transactions);
    EXPECT_EQ(Imprimees, transactions);
    EXPECT_EQ(r.NbVirements, transactions);
    // This count has no condition on the period, unlike Stamps. Equality with the transfers
    // therefore also shows that no payslip of another month received the date, which 05/10/2027
    // stores as 20271005.
    EXPECT_EQ(Un(QStringLiteral("SELECT COUNT(*) FROM `%B`.DONNEES_ZOVIVIVAZUD_BULLETIN WHERE DSB_DATE_BUL_VIREMENT "
                                "= '20271005'")),
              QString::number(transactions));
    // The control sum of all files: the test's own sum of the nets in cents.
    Currency total;
    for (const QString& f : Filed) {
        QFile x(f);
        ASSERT_TRUE(x.open(QIODevice::ReadOnly));
        // Only the first control sum of a file is taken. In a pain.001 message that is the one in
        // the group header, covering the whole file; adding those of the payment blocks would
        // count amounts twice.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("<CtrlSum>([0-9.]+)</CtrlSum>")).match(QString::fromUtf8(x.readAll()));
        ASSERT_TRUE(m.hasMatch());
        total = total + StrToCurr(m.captured(1).replace(u'.', u','));
    }
    // The Currency value counts ten-thousandths, so dividing by 100 gives cents: 1234.56 is held
    // as 12345600 and becomes 123456. The query rounds each net to cents before summing, which
    // gives the same unit and avoids comparing decimals.
    EXPECT_EQ(QString::number(total.Valeur / 100),
              Un(QStringLiteral("SELECT SUM(ROUND(l.LB_R_MT_7 * 100)) FROM `%B`.LIGNE_BULLETIN l JOIN "
                                "`%B`.DONNEES_ZOVIVIVAZUD_BULLETIN d ON d.BUL_ID = l.BUL_ID WHERE l.RUB_ID = 9950 AND "
                                "d.DSB_DATE_BUL_VIREMENT = '20271005'")));
    EXPECT_TRUE(DossiersPrivesVides());
    // Reopened: those employees come unticked.
    g->ChargerSalaries(Banque, QStringLiteral(" and (1 = 1)"));
    int coches = 0;
    // Ticks are 0 or 1, so their sum is the number of ticked employees. Being lower than the
    // number listed means that at least one paid employee came back unticked.
    for (const auto& [sal, c] : Coches(g->Salaries()))
        coches += c;
    EXPECT_LT(coches, int(Coches(g->Salaries()).size()));
}

// Goes through the ways a generation can pay nothing. Cancelled settings and a failed filing come
// back as a result with a message, while a bad date, no tick and an empty list are exceptions. In
// both families the stamps must stay absent.
TEST_F(MariaDbGenerationVirements, ParametresAnnulesOuClassementEnEchec)
{
    AccepterParametres = false;
    auto g = Ouvrir();
    TResultatVirements r = g->Generer(Banque, QStringLiteral("05/10/2027"), QStringLiteral("SALAIRES"), Parametres);
    EXPECT_EQ(r.Message, TGenerationVirements::MessageAucunFichier);
    EXPECT_TRUE(Stamps().isEmpty());
    EXPECT_EQ(Listes, 0);
    EXPECT_EQ(Classements, 0);
    EXPECT_TRUE(DossiersPrivesVides());

    // The store fails on the first file: nothing stamped, nothing listed.
    AccepterParametres = true;
    EchecClassement = 1;
    g = Ouvrir();
    r = g->Generer(Banque, QStringLiteral("05/10/2027"), QStringLiteral("SALAIRES"), Parametres);
    // Only the beginning is compared here, unlike the cancellation above, because the text may go
    // on with the reason for the filing failure.
    EXPECT_TRUE(r.Message.startsWith(TGenerationVirements::MessageAucunFichier)) << r.Message.toStdString();
    EXPECT_TRUE(Stamps().isEmpty());
    EXPECT_EQ(Listes, 0);
    EXPECT_TRUE(DossiersPrivesVides());

    // Refusals before anything is written.
    const auto message = [&](const std::function<void()>& Action) {
        try {
            Action();
        } catch (const EQELException& e) {
            return e.Details();
        }
        return QStringLiteral("<none>");
    };
    // The employees are still ticked at this point, so the date is the only thing that can be
    // refused. The checks that follow use a valid date for the same reason.
    EXPECT_EQ(message([&] { g->Generer(Banque, QStringLiteral("31/02/2027"), QString(), Parametres); }),
              TGenerationVirements::MessageDate);
    TQELMemTable& t = g->Salaries();
    // The rows are unticked one by one through Edit and Post, leaving a list that is not empty but
    // has nothing selected. That case has its own message, distinct from the one for an empty list
    // below.
    for (t.First(); !t.Eof(); t.Next()) {
        t.Edit();
        t.FieldByName(QStringLiteral("sal_b_sel"))->SetAsInteger(0);
        t.Post();
    }
    EXPECT_EQ(message([&] { g->Generer(Banque, QStringLiteral("05/10/2027"), QString(), Parametres); }),
              TGenerationVirements::MessageAucunCoche);
    TypeBanque autre = Banque;
    autre.RelationId = 9000000000LL;
    g->ChargerSalaries(autre, QString());
    EXPECT_EQ(message([&] { g->Generer(autre, QStringLiteral("05/10/2027"), QString(), Parametres); }),
              TGenerationVirements::MessageAucunSalarie);
    EXPECT_TRUE(Stamps().isEmpty());
}

TEST_F(MariaDbGenerationVirements, UnSeulCollaborateurPaie)
{
    const auto premier = Ouvrir();
    // Opened before the first one pays, so its list still shows the payslips as unpaid and ticked.
    // The refusal must then come from the state of the base at generation time, not from the list.
    const auto second = Ouvrir();
    // The first pays; the second, opened before, is refused.
    const TResultatVirements r =
        premier->Generer(Banque, QStringLiteral("05/10/2027"), QStringLiteral("SALAIRES"), Parametres);
    ASSERT_FALSE(r.FichiersClasses.isEmpty());
    const QStringList apres = Stamps();
    const int classes = Classements;
    try {
        // A different date is used so that a stamp written by the second generation could be told
        // from those of the first.
        second->Generer(Banque, QStringLiteral("06/10/2027"), QStringLiteral("SALAIRES"), Parametres);
        ADD_FAILURE() << "paid twice";
    } catch (const EQELException& e) {
        EXPECT_EQ(e.Details(), TGenerationVirements::MessageConcurrence);
    }
    // The same payslips must be stamped as before, and the filing counter, shared by both
    // generations, must not have moved: the refusal comes before any file is filed.
    EXPECT_EQ(Stamps(), apres);
    EXPECT_EQ(Classements, classes);
    EXPECT_EQ(Un(QStringLiteral("SELECT COUNT(*) FROM `%B`.DONNEES_ZOVIVIVAZUD_BULLETIN WHERE DSB_DATE_BUL_VIREMENT "
                                "= '20271006'")),
              QStringLiteral("0"));
    EXPECT_TRUE(DossiersPrivesVides());
}

// Two collaborators, each in a process of its own, pay the same payslips at
// once: one set of files and stamps, the other told why it paid nothing.
TEST_F(MariaDbGenerationVirements, DeuxProcessusPaientUneSeuleFois)
{
    qeltest::TReglagesSession r;
    r.Programme = QStringLiteral(QEL_VIREMENTS_SESSION);
    r.Hote = Serveur.Host;
    r.Port = Serveur.Port;
    r.Utilisateur = Serveur.User;
    r.MotDePasse = Serveur.Password;
    r.Prefixe = Prefixe;
    // The session receives its work as one colon-joined string whose fields are positional:
    // operation, client file, period, bank relation, IBAN, BIC, RUM, date and output folder. Both
    // processes get the same string, hence the same payslips and the same folder.
    const QString op = QStringList{QStringLiteral("virements"),
                                   QStringLiteral("DOS001"),
                                   Periode,
                                   QString::number(Banque.RelationId),
                                   Banque.IBAN,
                                   Banque.BIC,
                                   Banque.RUM,
                                   QStringLiteral("05/10/2027"),
                                   Classes.path()}
                           .join(u':');
    const std::vector<qeltest::TFinSession> fins = qeltest::LancerSessions(r, {{op}, {op}});
    QStringList payes, refus;
    for (const qeltest::TFinSession& f : fins) {
        // Losing the race is a normal outcome reported on the output line, so both processes have
        // to end successfully; a crash must not pass for a refusal.
        ASSERT_TRUE(f.Reussie) << f.Erreur.toStdString() << f.Lignes.join(u'\n').toStdString();
        // A missing line reads as an empty string, which is sorted with the refusals and then
        // fails the check on the message.
        const QString l = f.Lignes.value(0);
        (l.startsWith(QStringLiteral("OK ")) ? payes : refus) << l;
    }
    ASSERT_EQ(payes.size(), 1) << (payes + refus).join(u'\n').toStdString();
    ASSERT_EQ(refus.size(), 1);
    EXPECT_TRUE(refus[0].contains(TGenerationVirements::MessageConcurrence)) << refus[0].toStdString();
    // The winner's files only; their transfers are the payslips stamped.
    const QStringList fichiers = QDir(Classes.path()).entryList(QDir::Files);
    // The winner's line has the form "OK transfers files". For "OK 12 1", section 2 gives 1 file,
    // compared here, and section 1 gives 12 transfers, compared further down.
    ASSERT_EQ(QString::number(fichiers.size()), payes[0].section(u' ', 2, 2));
    QSet<QString> auteurs;
    int transactions = 0;
    for (const QString& f : fichiers) {
        // The part of the name before the first dash distinguishes the process that wrote the
        // file. A single value in the set means that the losing process left nothing in the shared
        // folder.
        auteurs.insert(f.section(u'-', 0, 0));
        QFile x(Classes.filePath(f));
        ASSERT_TRUE(x.open(QIODevice::ReadOnly));
        transactions += QString::fromUtf8(x.readAll()).count(QStringLiteral("<CdtTrfTxInf>"));
    }
    EXPECT_EQ(auteurs.size(), 1);
    EXPECT_EQ(QString::number(transactions), payes[0].section(u' ', 1, 1));
    EXPECT_EQ(Stamps().size(), transactions);
    EXPECT_EQ(Un(QStringLiteral("SELECT COUNT(*) FROM `%B`.DONNEES_ZOVIVIVAZUD_BULLETIN WHERE DSB_DATE_BUL_VIREMENT "
                                "= '20271005'")),
              QString::number(transactions));
}

// The dialog offscreen: captions, the list, a tick by the space bar, then
// "Générer" with the settings answered and the outcome said.
TEST_F(MariaDbGenerationVirements, LeDialogueGenereEtDitCeQuiAEtePaye)
{
    TFormGenerationVirements form(tmgvSalaires, Dossier(), Periode.left(4).toInt(), Periode.mid(4).toInt(), Nic,
                                  {Banque}, Parametres, nullptr);
    TGenerationVirements& g = form.Generation();
    g.DossierTemporaire = Temp.path();
    g.InteractionsSEPA.Maintenant = [] { return QDateTime(QDate(2026, 12, 17), QTime(9, 0)); };
    // Only records the path, without copying, since this test does not read the files. Any
    // identifier other than "0" counts as filed.
    g.Classer = [this](const QString& Fichier, const QString&) -> QString {
        Filed << Fichier;
        return QStringLiteral("7");
    };
    g.ImprimerListe = [this](TQELMemTable&) { ++Listes; };
    // With the dialog, the settings are answered through the form's own callback and not through
    // InteractionsSEPA as in Ouvrir.
    form.AfficherParametres = [this](TParametresSEPA& P) {
        ++Affichages;
        P.FFormatSepa = QStringLiteral("FR_001.001.03");
        return true;
    };
    QStringList dits;
    // Collects the messages in place of showing them, which would block an offscreen run. Their
    // order matters later: the wrong date is the first and the outcome the second.
    form.Informer = [&dits](const QString& Message, bool) { dits << Message; };

    EXPECT_EQ(form.windowTitle(), QStringLiteral("Génération des virements des salaires"));
    EXPECT_EQ(form.LabelLibelle()->text(), QStringLiteral("Libellé du virement des salaires"));
    const int lignes = form.Modele()->rowCount();
    // At least two rows are needed, because one is unticked below and something must remain to be
    // paid.
    ASSERT_GT(lignes, 1);
    EXPECT_EQ(lignes, g.Salaries().RecordCount());
    EXPECT_TRUE(form.Grille()->isEnabled());
    // An employee listed once (one payslip in the period).
    std::map<int, int> occurrences;
    QList<int> ordre;
    for (g.Salaries().First(); !g.Salaries().Eof(); g.Salaries().Next()) {
        const int id = g.Salaries().FieldByName(QStringLiteral("sal_id"))->AsInteger();
        ++occurrences[id];
        ordre << id;
    }
    // Finds the first employee with a single row. With ids 4, 4, 9 the counts are 2 and 1, so the
    // result is 2. That position also serves as the model's row, as both follow the dataset's
    // order. An employee with two rows would still have a stamped payslip after one untick.
    const qsizetype rang =
        std::find_if(ordre.begin(), ordre.end(), [&](int id) { return occurrences[id] == 1; }) - ordre.begin();
    ASSERT_LT(rang, ordre.size());
    const QString premier = QString::number(ordre[rang]);
    const QModelIndex coche = form.Modele()->index(int(rang), TModeleSalariesVirement::ColGenerer);
    EXPECT_EQ(coche.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // The space bar unticks the first employee.
    form.show();
    form.Grille()->setFocus();
    // The key acts on the current cell, so the tick column of the chosen row has to be made
    // current before the space bar is sent.
    form.Grille()->setCurrentIndex(coche);
    QTest::keyClick(form.Grille(), Qt::Key_Space);
    EXPECT_EQ(coche.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    int decoches = 0;
    // Reads the dataset rather than the view: the key press must have reached the data that the
    // generation uses, and changed that one row only.
    for (g.Salaries().First(); !g.Salaries().Eof(); g.Salaries().Next())
        decoches += g.Salaries().FieldByName(QStringLiteral("sal_b_sel"))->AsInteger() == 0 ? 1 : 0;
    EXPECT_EQ(decoches, 1);

    // A wrong date: said, nothing asked nor written, the dialog open.
    form.EditDate()->setText(QStringLiteral("31/02/2027"));
    EXPECT_FALSE(form.Generer());
    EXPECT_EQ(dits.value(0), TGenerationVirements::MessageDate);
    EXPECT_EQ(Affichages, 0);

    form.EditDate()->setText(QStringLiteral("05/10/2027"));
    form.EditLibelle()->setText(QStringLiteral("SALAIRES"));
    if (qEnvironmentVariableIsSet("QEL_CAPTURES"))
        form.grab().save(qEnvironmentVariable("QEL_CAPTURES") + QStringLiteral("/generation-virements.png"));
    EXPECT_TRUE(form.Generer());
    EXPECT_EQ(Affichages, 1);
    EXPECT_EQ(Listes, 1);
    // One message for the wrong date and one for the outcome; a third would mean that the user was
    // told something twice.
    ASSERT_EQ(dits.size(), 2);
    EXPECT_TRUE(dits[1].contains(QStringLiteral("virement(s) généré(s)"))) << dits[1].toStdString();
    EXPECT_TRUE(form.BoutonGenerer()->isEnabled());
    // The unticked employee's payslips are not stamped; the others are.
    EXPECT_EQ(Un(QStringLiteral("SELECT COUNT(*) FROM `%B`.DONNEES_ZOVIVIVAZUD_BULLETIN d JOIN `%B`.CONTRAT c ON "
                                "c.CTT_ID = d.CTT_ID WHERE c.SAL_ID = %1 AND d.DSB_PERIODE = '%P' AND "
                                "d.DSB_DATE_BUL_VIREMENT IS NOT NULL")
                     .arg(premier)),
              QStringLiteral("0"));
    EXPECT_FALSE(Stamps().isEmpty());
    EXPECT_TRUE(DossiersPrivesVides());
}

// The dialog on DOS001's open month, light and dark.
TEST_F(MariaDbGenerationVirements, Captures)
{
    for (const bool sombre : {false, true}) {
        // The theme is applied before the form is built, so that the window is created under the
        // colours to capture.
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, sombre, false);
        TFormGenerationVirements form(tmgvSalaires, Dossier(), Periode.left(4).toInt(), Periode.mid(4).toInt(), Nic,
                                      {Banque}, Parametres, nullptr);
        form.show();
        qeltest::CapturerFenetre(form, QStringLiteral("generation-virements") + (sombre ? u"-sombre" : u""),
                                 Classes.path());
    }
    // The theme object is one shared instance, so the light theme is put back for the tests that
    // follow in the same process.
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
}

} // namespace
