// Periods, the progress table, closing a period, contract chains and the
// restore lock, on the private server: the demo firm's bases and payroll
// bases the tests fill themselves with the mariadb client.
#include "console/gestion/ChainesContrats.h"
#include "console/gestion/GestionPeriode.h"
#include "console/gestion/GestionRestauration.h"
#include "console/gestion/ReinitialisationPeriode.h"
#include "console/gestion/Sauvegarde.h"
#include "console/serveur/ParamCabinet.h"
#include "console/serveur/VerrouRestauration.h"
#include "console/tests/services/BasesConsoleMariaDb.h"
#include "demo/generateur/GenerateurDemo.h"
#include "demo/generateur/PartiePaieDemo.h"
#include "foundation/runtime/QELException.h"

#include <QFile>
#include <QRegularExpression>

using qeltest::BasesConsoleMariaDb;

namespace {

// The SQL strings below spell the same address as the literal 1000, and 1001 for DOS002, so a
// change of this constant alone would leave the queries reading another file's rows.
constexpr int AdrDos001 = 1000;

// The checks compare whole result rows as text: a query gives one string per row with its columns
// joined by '|', so "202403|3" is period 202403 and contract 3. Both the row order and the column
// order therefore belong to an expectation, which is why the queries that can return several rows
// sort them.
class MariaDbPeriodes : public BasesConsoleMariaDb
{
protected:
    // The demo firm (DOS001 and DOS002 with their payroll bases), the
    // shared bases open.
    void Demo()
    {
        TGenerateurDemo g(OptionsDemo(5, 2, 8, 3));
        g.Ajouter(std::make_unique<TPartiePaieDemo>());
        g.Executer(Cnx);
        // An ASSERT in a helper returns from the helper alone. The test that called it goes on, so
        // a failed connection shows up here first and then again in the checks that follow.
        ASSERT_EQ(ObtenirServeurQELPaie().ControlerBaseApresConnexion(), TServeurQELPaie::ecSucces);
    }
    // An empty payroll base DOS009 (address 9009) besides empty shared bases.
    void DossierVide()
    {
        InstallerBases({"DOS009"});
        ASSERT_EQ(ObtenirServeurQELPaie().ControlerBaseApresConnexion(), TServeurQELPaie::ecSucces);
    }
    // The code is given in lower case here because it becomes part of the base's name, while the
    // program's own functions are called with "DOS009" or "DOS001". These statements go through
    // the command-line client and so bypass the program's checks, the restore lock among them.
    QStringList Paie(const QString& Code, const QString& Requete) { return Client(Nom("paie_" + Code), Requete); }
    QStringList Sup(const QString& Requete) { return Client(Nom("c_zovivivazud_paie"), Requete); }
    // Gives a text image of a base that two calls can compare byte for byte. The dump date and the
    // comments are left out because they could differ between two dumps of the same data. Triggers
    // are part of the image, so a test that adds one must do so before its first dump.
    QByteArray Dump(const QString& Base)
    {
        const qeltest::TResultatClient r = qeltest::ExecuterClientMariaDb(
            Serveur, "mariadb-dump",
            {"--default-character-set=utf8mb4", "--skip-dump-date", "--skip-comments", "--triggers", Base});
        // EXPECT and not ASSERT, since GoogleTest's ASSERT macros need a function returning void.
        // A failed dump is still reported, and the text returned is whatever the tool had written.
        EXPECT_EQ(r.Code, 0) << r.Erreurs.toStdString();
        // A rolled-back insert still moves the auto-increment counter.
        return QString::fromUtf8(r.Sortie).remove(QRegularExpression(" AUTO_INCREMENT=[0-9]+")).toUtf8();
    }
};

} // namespace

TEST(Periodes, ArithmetiqueDesPeriodes)
{
    // The rows cover the changes of year in both directions: before 202401 comes 202312, after
    // 202412 comes 202501. The last one checks that the leading zeros survive, 000101 going back
    // to 000012 and forward to 000102.
    const struct
    {
        const char* Periode;
        const char* Precedente;
        const char* Suivante;
        const char* Affichage;
    } Cas[] = {
        {"202401", "202312", "202402", "janvier 2024"}, {"202412", "202411", "202501", "décembre 2024"},
        {"202403", "202402", "202404", "mars 2024"},    {"202410", "202409", "202411", "octobre 2024"},
        {"000101", "000012", "000102", "janvier 0001"},
    };
    for (const auto& c : Cas) {
        SCOPED_TRACE(c.Periode);
        EXPECT_EQ(TGestionPeriode::PeriodePrecedente(c.Periode), c.Precedente);
        EXPECT_EQ(TGestionPeriode::PeriodeSuivante(c.Periode), c.Suivante);
        if (QString(c.Periode) != "000101") {
            EXPECT_EQ(TGestionPeriode::DateFormatAffichage(c.Periode), QString::fromUtf8(c.Affichage));
        }
    }
    // Both variables start at -1 so that the zeros expected for an empty period prove that the
    // call wrote them.
    int mois = -1, annee = -1;
    TGestionPeriode::AnneeMois("", mois, annee);
    EXPECT_EQ(mois, 0);
    EXPECT_EQ(annee, 0);
    // The bad characters sit in the month, in the year, then as a point inside six characters. A
    // lenient conversion could make a plausible period out of them, hence the demand for an
    // exception.
    for (const char* p : {"2024AB", "ABCD03", "2024.3"}) {
        SCOPED_TRACE(p);
        EXPECT_THROW(TGestionPeriode::PeriodeSuivante(p), EConvertError);
    }
}

// The dates are text, and a full date sorts after the bare period it starts with: '20240301' is
// greater than '202403'. An entry on the first of the month thus counts as later than the period,
// while an exit on any day of the month counts as not earlier than it. The expected rows follow
// from these two comparisons.
TEST_F(MariaDbPeriodes, LignesDeSuiviDUnePeriode)
{
    DossierVide();
    // Contract, entry, exit; then cancelled payslips and existing rows.
    Paie("dos009",
         "INSERT INTO CONTRAT (CTT_ID, SAL_ID, CTT_DATE_ENTREE, CTT_DATE_SORTIE) VALUES "
         "(1, 1, '20240301', ''), (2, 2, '20240315', ''), (3, 3, '20230101', '20240315'), "
         "(4, 4, '20230101', '20240210'), (5, 5, '20230101', '20240210'), (6, 6, '', ''), "
         "(7, 7, '20230101', ''), (8, 8, '20230101', '20240331')");
    Paie("dos009",
         "INSERT INTO BULLETINS_ANNULES_OU_OUBLIES (CTT_ID, BAO_PERIODE_BULLETIN_ANNULATION) VALUES "
         "(4, '202403'), (5, '202402')");
    Paie("dos009",
         "INSERT INTO DONNEES_ZOVIVIVAZUD_BULLETIN (DSB_PERIODE, CTT_ID) VALUES ('202403', 7), "
         "('202402', 6), ('202403', 6)");
    // The query below reads the whole table and not March alone, so it also shows that contract 6,
    // without an entry date, lost its February row although the call named March. Contract 5 gets
    // no row because its cancelled payslip belongs to 202402.
    TGestionPeriode::MiseAJourDSB("DOS009", "202403");
    // On the 1st or the 15th of P: no row; leaving on the 15th or at the
    // end: a row; left before P: a row only with a cancelled payslip of P;
    // no entry date: rows deleted; tracked already: one row.
    EXPECT_EQ(
        Paie("dos009", "SELECT DSB_PERIODE, CTT_ID FROM DONNEES_ZOVIVIVAZUD_BULLETIN ORDER BY DSB_PERIODE, CTT_ID"),
        QStringList({"202403|3", "202403|4", "202403|7", "202403|8"}));

    // Every tracked period at once.
    Paie("dos009", "INSERT INTO DONNEES_ZOVIVIVAZUD_BULLETIN (DSB_PERIODE, CTT_ID) VALUES ('202402', 7)");
    // Without a period argument, the periods handled are those already in the table. The previous
    // call removed the last February row, so the insert above is what makes 202402 a tracked
    // period again. Contracts 4 and 5 left on 20240210, which sorts after '202402', and therefore
    // get a row this time.
    TGestionPeriode::MiseAJourDSB("DOS009");
    EXPECT_EQ(Paie("dos009", "SELECT CTT_ID FROM DONNEES_ZOVIVIVAZUD_BULLETIN WHERE DSB_PERIODE = '202402' ORDER BY 1"),
              QStringList({"3", "4", "5", "7", "8"}));
}

TEST_F(MariaDbPeriodes, PeriodesDuDossierEtPeriodeOuverte)
{
    DossierVide();
    EXPECT_FALSE(TGestionPeriode::TesterPeriodeExiste(9009, "202402"));
    // The later period is created first, so that the sorted list expected further down cannot come
    // from the order of insertion.
    TGestionPeriode::CreerPeriode("DOS009", 9009, "202402");
    TGestionPeriode::CreerPeriode("DOS009", 9009, "202401");
    EXPECT_TRUE(TGestionPeriode::TesterPeriodeExiste(9009, "202402"));
    QStringList periodes{"x"};
    // The two periods exist but none is marked as current yet, and the list cannot be filled
    // without one. Creating a period does not open it; MiseAJourAvancementDossier does.
    EXPECT_THROW(TGestionPeriode::RemplirStringListPeriode(9009, periodes), EQELException);
    TGestionPeriode::MiseAJourAvancementDossier(9009, "202402");
    EXPECT_EQ(TGestionAD::PeriodeEnCoursDossier(9009), "202402");
    // The result 1 matches the zero-based position of the current period 202402 in the ascending
    // list. The "x" put in the list beforehand must be gone, which shows that the content is
    // replaced and not extended.
    EXPECT_EQ(TGestionPeriode::RemplirStringListPeriode(9009, periodes), 1);
    EXPECT_EQ(periodes, QStringList({"202401", "202402"}));
    EXPECT_EQ(Sup("SELECT AD_PERIODE, AD_B_EN_COURS FROM AVANCEMENT_DOSSIER ORDER BY 1"),
              QStringList({"202401|0", "202402|1"}));
    Sup("UPDATE AVANCEMENT_DOSSIER SET AD_NB_DSN_TOTAL = 3");
    // Both rows were set to 3, so the pair 3 and 2 shows that the decrement touches the named
    // period and leaves the other one as it was.
    TGestionPeriode::DiminuerNbDSNTotal(9009, "202402");
    EXPECT_EQ(Sup("SELECT AD_NB_DSN_TOTAL FROM AVANCEMENT_DOSSIER ORDER BY AD_PERIODE"), QStringList({"3", "2"}));
    // An address without any progress row gives an empty period, not an exception.
    EXPECT_EQ(TGestionAD::PeriodeEnCoursDossier(1), "");
}

TEST_F(MariaDbPeriodes, CompteursDesDossiersDeDemo)
{
    Demo();
    const QString lire = "SELECT ADR_ID, AD_PERIODE, AD_I_NB_SAL, AD_NB_BUL_TOTAL, AD_NB_BUL_CALCULER, "
                         "AD_NB_BUL_VALIDER, AD_NB_BUL_VIRER, AD_NB_BUL_A_VIRER, AD_NB_DSN_ACCEPTER, AD_NB_DSN_TOTAL "
                         "FROM AVANCEMENT_DOSSIER ORDER BY ADR_ID, AD_PERIODE";
    const QStringList avant = Sup(lire);
    // Two empty lists would compare equal, so without this check the recount could pass on a base
    // where the generator wrote nothing.
    ASSERT_FALSE(avant.isEmpty());
    // On untouched demo data the recount must find again exactly the counters the generator
    // stored. A difference here means that the generator and the program no longer count in the
    // same way.
    TGestionPeriode::MajAVANCMENT_DOSSIER("DOS001", 1000, false);
    TGestionPeriode::MajAVANCMENT_DOSSIER("DOS002", 1001, false);
    EXPECT_EQ(Sup(lire), avant);

    // Changes made outside the program, then the counts of the test's own.
    Paie("dos001",
         "UPDATE DONNEES_ZOVIVIVAZUD_BULLETIN SET DSB_I_BUL_ETAT = 4, DSB_DATE_BUL_VALIDATION = "
         "'20240301', DSB_DATE_BUL_VIREMENT = '' WHERE DSB_PERIODE = '202402'");
    // A row with DSB_PERIODE_REGUL filled in still counts among the payslips of its period but not
    // in AD_I_NB_SAL. Changing a single row makes the two counters sensitive to that distinction.
    Paie("dos001",
         "UPDATE DONNEES_ZOVIVIVAZUD_BULLETIN SET DSB_PERIODE_REGUL = '202401' WHERE DSB_PERIODE = "
         "'202402' ORDER BY DSB_ID LIMIT 1");
    // These three rows add 1 to the accepted declarations and 2 to the total. 8801 is in state 120
    // but 8802 refers to it, so it is not counted as accepted; 8802 is accepted but its type '03'
    // keeps it out of the total; the third, in state 30, counts in the total alone.
    Paie("dos001",
         "INSERT INTO donnees_zovivivazud_dsn (DSD_PERIODE, DSD_I_ETAT, DSN_ID, DSN_LIEE_ID, DSD_TYPE) "
         "VALUES ('202402', 120, 8801, 0, '01'), ('202402', 120, 8802, 8801, '03'), "
         "('202402', 30, 0, 0, '01')");
    TGestionPeriode::MajAVANCMENT_DOSSIER("DOS001", 1000, false);
    for (const QString p : {"202401", "202402", "202403"}) {
        SCOPED_TRACE(p.toStdString());
        const QString ou = " FROM DONNEES_ZOVIVIVAZUD_BULLETIN WHERE DSB_PERIODE = '" + p + "'";
        // The expected counters are computed by a separate query on the detail tables. Its
        // subqueries must stay in the order of the AD_ columns selected below, because the two
        // rows are compared as single strings. AD_NB_BUL_A_VIRER is expected to equal the full
        // number of payslips, hence the repeated plain count.
        const QString attendu =
            Paie("dos001",
                 "SELECT (SELECT COUNT(*)" + ou + " AND DSB_PERIODE_REGUL = ''), (SELECT COUNT(*)" + ou
                     + "), (SELECT COUNT(*)" + ou + " AND DSB_I_BUL_ETAT >= 4), (SELECT COUNT(*)" + ou
                     + " AND DSB_DATE_BUL_VALIDATION <> ''), (SELECT COUNT(*)" + ou
                     + " AND DSB_DATE_BUL_VIREMENT <> ''), (SELECT COUNT(*)" + ou
                     + "), (SELECT COUNT(*) FROM donnees_zovivivazud_dsn d WHERE DSD_PERIODE = '" + p
                     + "' AND DSD_I_ETAT = 120 AND NOT EXISTS (SELECT 1 FROM donnees_zovivivazud_dsn l "
                       "WHERE l.DSN_LIEE_ID = d.DSN_ID)), (SELECT COUNT(*) FROM donnees_zovivivazud_dsn "
                       "WHERE DSD_PERIODE = '"
                     + p + "' AND DSD_TYPE <> '03')")
                .value(0);
        EXPECT_EQ(Sup("SELECT AD_I_NB_SAL, AD_NB_BUL_TOTAL, AD_NB_BUL_CALCULER, AD_NB_BUL_VALIDER, AD_NB_BUL_VIRER, "
                      "AD_NB_BUL_A_VIRER, AD_NB_DSN_ACCEPTER, AD_NB_DSN_TOTAL FROM AVANCEMENT_DOSSIER WHERE ADR_ID = "
                      "1000 AND AD_PERIODE = '"
                      + p + "'")
                      .value(0),
                  attendu);
    }
    // Another file's rows are not touched.
    EXPECT_EQ(Sup(QString(lire).replace("ORDER BY", "WHERE ADR_ID <> 1000 ORDER BY")),
              avant.filter(QRegularExpression("^(?!1000\\|)")));
}

TEST_F(MariaDbPeriodes, ClotureDUnePeriodePossible)
{
    DossierVide();
    // Closing needs at least one declaration, as many accepted as there are in total, and state
    // 100 for the contracts present in the period. "0, 0" is refused although the two numbers are
    // equal. A contract that left on 20240229 may stay at 10, one that left on 20240315 may not
    // stay at 60; an entry on 31 March counts, an entry on 1 April does not.
    const struct
    {
        const char* Nom;
        QString Avancement;
        QString Contrat;
        bool Possible;
    } Cas[] = {
        {"tout accepté", "3, 3", "(1, '20230101', '', 100), (2, '20240201', '20240229', 10)", true},
        {"contrat présent à 60", "3, 3", "(1, '20230101', '', 100), (2, '20230101', '20240315', 60)", false},
        {"contrat entré le 31", "3, 3", "(1, '20240331', '', 60)", false},
        {"contrat entré le mois suivant", "3, 3", "(1, '20240401', '', 60)", true},
        {"une DSN non acceptée", "2, 3", "(1, '20230101', '', 100)", false},
        {"aucune DSN", "0, 0", "(1, '20230101', '', 100)", false},
    };
    for (const auto& c : Cas) {
        SCOPED_TRACE(c.Nom);
        // Both tables are emptied first, otherwise the contracts or the counters of the previous
        // case would weigh on the answer of the next one.
        Sup("DELETE FROM AVANCEMENT_DOSSIER");
        Paie("dos009", "DELETE FROM CONTRAT");
        Sup("INSERT INTO AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE, AD_NB_DSN_ACCEPTER, AD_NB_DSN_TOTAL) VALUES (9009, "
            "'202403', "
            + c.Avancement + ")");
        Paie("dos009",
             "INSERT INTO CONTRAT (CTT_ID, CTT_DATE_ENTREE, CTT_DATE_SORTIE, CTT_I_ETAT) VALUES " + c.Contrat);
        EXPECT_EQ(TGestionPeriode::TesterValidationPeriodePossible("DOS009", 9009, "202403"), c.Possible);
    }
}

TEST_F(MariaDbPeriodes, ClotureDeMarsDuDossierDeDemo)
{
    Demo();
    // Maintained values of March: one carried byte for byte (True written
    // -1 as the program writes it), one written 1 by another writer, one of
    // a contract leaving in March, one of contract 0.
    const QStringList presents = Paie("dos001",
                                      "SELECT CTT_ID FROM CONTRAT WHERE CTT_DATE_SORTIE = '' AND "
                                      "CTT_DATE_ENTREE < '202403' ORDER BY CTT_ID LIMIT 2");
    // Both positions of the list are read just below, so the test must stop here if the demo firm
    // has fewer than two such contracts.
    ASSERT_EQ(presents.size(), 2);
    const QString present = presents[0], sortant = presents[1];
    Paie("dos001", "UPDATE CONTRAT SET CTT_DATE_SORTIE = '20240320' WHERE CTT_ID = " + sortant);
    // The value passes through two levels of escaping, C++ and then SQL, and is stored as a,
    // double quote, b, single quote, c, backslash, d, line feed, e. It holds the characters that a
    // copy made by building SQL text would damage if it did not escape them.
    Paie("dos001",
         "INSERT INTO VALEUR_REFERENCE (REF_ID, VR_PERIODE, CTT_ID, VR_VALEUR, VR_REF_LIBELLE, PC_CODE, "
         "VR_DATE_DEB, VR_DATE_FIN, VR_B_MAINTIEN) VALUES (901, '202403', "
             + present
             + ", 'a\"b''c\\\\d\\ne', 'Libellé \"x\"', 'PC', '20240101', '', -1), (902, '202403', 0, 'v', "
               "'', '', '', '', -1), (903, '202403', "
             + sortant + ", 'v', '', '', '', '', -1), (904, '202403', " + present + ", 'w', '', '', '', '', 1)");
    Paie("dos001", "UPDATE CONTRAT SET CTT_B_RAPPELE = 1 WHERE CTT_ID <= 3");
    const QStringList etats = Paie("dos001", "SELECT CTT_ID, CTT_I_ETAT FROM CONTRAT ORDER BY CTT_ID");
    // Read before the closing, so that the expectation rests on the state the closing started
    // from.
    const QStringList avecBulletin =
        Paie("dos001",
             "SELECT DISTINCT C.ETAB_ID FROM BULLETIN B JOIN CONTRAT C ON B.CTT_ID = C.CTT_ID WHERE "
             "B.BUL_DATE_DEB >= '20240301' AND B.BUL_DATE_FIN <= '20240331' ORDER BY 1");
    // The table is refilled with three rubrics per establishment, each with its flag at 1. After
    // the closing, 4915 and 4921 may be reset, while 5000 serves as the control that must keep its
    // flag.
    Paie("dos001", "DELETE FROM TAXE");
    Paie("dos001",
         "INSERT INTO TAXE (ETAB_ID, RUB_ID, TAX_B_EXO_APP_FORCE) SELECT ETAB_ID, 4915, 1 FROM ETABLISSEMENT "
         "UNION ALL SELECT ETAB_ID, 4921, 1 FROM ETABLISSEMENT UNION ALL SELECT ETAB_ID, 5000, 1 FROM "
         "ETABLISSEMENT");
    // Checks the starting point: ValiderPeriode refuses a period that is not the current one, so
    // demo data ending on another month would make the rest of the test meaningless.
    ASSERT_EQ(Sup("SELECT AD_PERIODE FROM AVANCEMENT_DOSSIER WHERE ADR_ID = 1000 AND AD_B_EN_COURS <> 0"),
              QStringList{"202403"});

    TGestionPeriode::ValiderPeriode("DOS001", AdrDos001, "202403");

    EXPECT_EQ(Sup("SELECT AD_PERIODE FROM AVANCEMENT_DOSSIER WHERE ADR_ID = 1000 AND AD_B_EN_COURS <> 0"),
              QStringList{"202404"});
    // The expected contracts come from the same text comparison as the tracking rows: an entry on
    // '20240401' sorts after '202404' and is left out, while an exit on that day is kept. A
    // contract already gone stays if it has a cancelled payslip of April.
    EXPECT_EQ(Paie("dos001", "SELECT CTT_ID FROM DONNEES_ZOVIVIVAZUD_BULLETIN WHERE DSB_PERIODE = '202404' ORDER BY 1"),
              Paie("dos001",
                   "SELECT CTT_ID FROM CONTRAT WHERE CTT_DATE_ENTREE <> '' AND CTT_DATE_ENTREE <= '202404' "
                   "AND (CTT_DATE_SORTIE >= '202404' OR CTT_DATE_SORTIE = '' OR CTT_ID IN (SELECT CTT_ID "
                   "FROM BULLETINS_ANNULES_OU_OUBLIES WHERE BAO_PERIODE_BULLETIN_ANNULATION = '202404')) "
                   "ORDER BY 1"));
    // The states read before the closing are turned into the expected ones: above 100 becomes 100,
    // the rest becomes 0. A state of 110 would give 100, while 100 itself gives 0, so a finished
    // contract starts the new month from zero.
    QStringList attendus;
    for (const QString& l : etats)
        attendus << l.section('|', 0, 0) + '|' + (l.section('|', 1).toInt() > 100 ? "100" : "0");
    EXPECT_EQ(Paie("dos001", "SELECT CTT_ID, CTT_I_ETAT FROM CONTRAT ORDER BY CTT_ID"), attendus);
    EXPECT_EQ(Paie("dos001", "SELECT COUNT(*) FROM CONTRAT WHERE CTT_B_RAPPELE <> 0"), QStringList{"0"});
    // The tax exemption reset only where a payslip of March exists.
    EXPECT_EQ(Paie("dos001", "SELECT DISTINCT ETAB_ID FROM TAXE WHERE TAX_B_EXO_APP_FORCE = 0 ORDER BY 1"),
              avecBulletin);
    EXPECT_EQ(Paie("dos001", "SELECT COUNT(*) FROM TAXE WHERE RUB_ID = 5000 AND TAX_B_EXO_APP_FORCE = 0"),
              QStringList{"0"});
    // Checks the written form alone, digits with a decimal comma and two places. The amounts
    // themselves are checked in MasseSalarialeSelonLEffectif.
    EXPECT_TRUE(
        QRegularExpression("^[0-9]+,[0-9]{2}$")
            .match(Paie("dos001", "SELECT PD_VALEUR FROM PARAM_DOSSIER WHERE PD_CLE = 'MASSE_SALARIALE'").value(0))
            .hasMatch());
    // Read in hexadecimal because the value contains a line feed, which could not be told apart
    // from the end of a row in the client's text output. The March row comes first and keeps its
    // -1; the April copy is identical except for the flag, which is written as 1.
    EXPECT_EQ(Paie("dos001",
                   "SELECT HEX(VR_VALEUR), HEX(VR_REF_LIBELLE), CTT_ID, PC_CODE, VR_DATE_DEB, VR_B_MAINTIEN "
                   "FROM VALEUR_REFERENCE WHERE REF_ID = 901 ORDER BY VR_PERIODE"),
              QStringList({QString::fromLatin1(QByteArray("a\"b'c\\d\ne").toHex().toUpper()) + '|'
                               + QString::fromLatin1(QString("Libellé \"x\"").toUtf8().toHex().toUpper()) + '|'
                               + present + "|PC|20240101|-1",
                           QString::fromLatin1(QByteArray("a\"b'c\\d\ne").toHex().toUpper()) + '|'
                               + QString::fromLatin1(QString("Libellé \"x\"").toUtf8().toHex().toUpper()) + '|'
                               + present + "|PC|20240101|1"}));
    EXPECT_EQ(Paie("dos001",
                   "SELECT VR_VALEUR, VR_B_MAINTIEN FROM VALEUR_REFERENCE WHERE REF_ID = 904 AND "
                   "VR_PERIODE = '202404'"),
              QStringList{"w|1"});
    // Neither value may follow into April: 902 belongs to contract 0, and 903 to the contract
    // whose exit was set to 20240320.
    EXPECT_EQ(Paie("dos001",
                   "SELECT COUNT(*) FROM VALEUR_REFERENCE WHERE REF_ID IN (902, 903) AND VR_PERIODE = "
                   "'202404'"),
              QStringList{"0"});
}

TEST_F(MariaDbPeriodes, ClotureEchoueeLaisseLesBasesCommeAvant)
{
    Demo();
    Paie("dos001",
         "INSERT INTO VALEUR_REFERENCE (REF_ID, VR_PERIODE, CTT_ID, VR_VALEUR, VR_B_MAINTIEN) SELECT 901, "
         "'202403', MIN(CTT_ID), 'v', 1 FROM CONTRAT WHERE CTT_DATE_SORTIE = ''");
    // Makes the closing fail at the point where it copies the maintained value into the next
    // period. The value has to be inserted before the trigger exists, since the trigger would
    // refuse that insert too, and the trigger has to exist before the dump, which contains it.
    Paie("dos001",
         "CREATE TRIGGER refus BEFORE INSERT ON VALEUR_REFERENCE FOR EACH ROW SIGNAL SQLSTATE '45000' SET "
         "MESSAGE_TEXT = 'refus'");
    const QByteArray paieAvant = Dump(Nom("paie_dos001"));
    const QString lire = "SELECT * FROM AVANCEMENT_DOSSIER ORDER BY AD_ID";
    const QStringList supAvant = Sup(lire);

    EXPECT_ANY_THROW(TGestionPeriode::ValiderPeriode("DOS001", AdrDos001, "202403"));

    EXPECT_EQ(Dump(Nom("paie_dos001")), paieAvant);
    EXPECT_EQ(Sup(lire), supAvant);
    // The next period's row went with the supervisor's transaction.
    EXPECT_EQ(Sup("SELECT COUNT(*) FROM AVANCEMENT_DOSSIER WHERE ADR_ID = 1000 AND AD_PERIODE = '202404'"),
              QStringList{"0"});

    // The next attempt goes through.
    Paie("dos001", "DROP TRIGGER refus");
    TGestionPeriode::ValiderPeriode("DOS001", AdrDos001, "202403");
    // "1|1" means a single April row, and an open one: the failed attempt left nothing behind that
    // the second would duplicate.
    EXPECT_EQ(Sup("SELECT COUNT(*), MAX(AD_B_EN_COURS) FROM AVANCEMENT_DOSSIER WHERE ADR_ID = 1000 AND AD_PERIODE = "
                  "'202404'"),
              QStringList{"1|1"});
    EXPECT_NE(Paie("dos001", "SELECT COUNT(*) FROM DONNEES_ZOVIVIVAZUD_BULLETIN WHERE DSB_PERIODE = '202404'"),
              QStringList{"0"});
}

TEST_F(MariaDbPeriodes, DecembreRouvreLeJanvierExistant)
{
    DossierVide();
    Sup("INSERT INTO AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE, AD_B_EN_COURS) VALUES (9009, '202412', 1), "
        "(9009, '202501', 0)");
    // The January row exists already with its flag at 0. The closing must open that row and not
    // add a second one, and must carry the year over from 202412 to 202501.
    TGestionPeriode::ValiderPeriode("DOS009", 9009, "202412");
    EXPECT_EQ(Sup("SELECT AD_PERIODE, AD_B_EN_COURS FROM AVANCEMENT_DOSSIER ORDER BY AD_PERIODE"),
              QStringList({"202412|0", "202501|1"}));
}

TEST_F(MariaDbPeriodes, MasseSalarialeSelonLEffectif)
{
    DossierVide();
    // February's payslips: an apprentice (64) and an ordinary contract.
    Paie("dos009",
         "INSERT INTO CONTRAT (CTT_ID, CTT_DATE_ENTREE, CTT_DATE_SORTIE, CTT_DISPOSITIF_PUBLIC) VALUES "
         "(1, '20230101', '', '64'), (2, '20230101', '', '')");
    Paie("dos009",
         "INSERT INTO BULLETIN (BUL_ID, CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN) VALUES "
         "(1, 1, '20240201', '20240229'), (2, 2, '20240201', '20240229')");
    // The sum for March is taken from February's lines. With the apprentice it is 1000.25 + 2000.5
    // + 1234.56 = 4235.31; without him 3235.06. The 7 of rubric 9999 appears in neither total, so
    // a filter on rubrics that became too wide would show at once.
    Paie("dos009",
         "INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_R_MT_1) VALUES (1, 2100, 1000.25), "
         "(2, 2100, 2000.5), (2, 2141, 1234.56), (2, 9999, 7)");
    // The entered headcount wins over the computed one: 11 is used although the computation says
    // 3. An entered -1 stands for no entry, and the computed 10.5 is used, which drops the
    // apprentice. In the last case the row belongs to 2023, so its 50 is ignored for a period of
    // 2024.
    const struct
    {
        const char* Nom;
        QString Effectif;
        QString Masse;
    } Cas[] = {
        {"11 garde les apprentis", "(0, '2024', 11, 3)", "4235,31"},
        {"10,5 les écarte", "(0, '2024', -1, 10.5)", "3235,06"},
        {"saisie absente", "(0, '2023', 50, 50)", "3235,06"},
    };
    for (const auto& c : Cas) {
        SCOPED_TRACE(c.Nom);
        Paie("dos009", "DELETE FROM EFFECTIF_ANNUEL");
        Paie("dos009",
             "INSERT INTO EFFECTIF_ANNUEL (ETAB_ID, EFFANN_DATE_ANNEE, EFFANN_R_VAL_GLOBAL_SAISIE, "
             "EFFANN_R_VAL_GLOBAL_CALCUL) VALUES "
                 + c.Effectif);
        TGestionPeriode::CalculerEtSauvegarderMasseSalariale("DOS009", "202403");
        // The parameter is not deleted between the cases, so the single value expected also proves
        // that a new calculation replaces the earlier one and adds no second row.
        EXPECT_EQ(Paie("dos009", "SELECT PD_VALEUR FROM PARAM_DOSSIER WHERE PD_CLE = 'MASSE_SALARIALE'"),
                  QStringList{c.Masse});
    }
    // Without any line of February.
    Paie("dos009", "DELETE FROM LIGNE_BULLETIN");
    // With nothing to add up, zero must be written. Leaving the parameter alone would keep the
    // 3235,06 of the last case.
    TGestionPeriode::CalculerEtSauvegarderMasseSalariale("DOS009", "202403");
    EXPECT_EQ(Paie("dos009", "SELECT PD_VALEUR FROM PARAM_DOSSIER WHERE PD_CLE = 'MASSE_SALARIALE'"),
              QStringList{"0,00"});
}

TEST_F(MariaDbPeriodes, ChainesDeContrats)
{
    DossierVide();
    // CTT_I_ACT_PREC links a contract to the one before it, 0 meaning none: 12 follows 7, which
    // follows 3, and 40 stands alone.
    Paie("dos009",
         "INSERT INTO CONTRAT (CTT_ID, SAL_ID, CTT_DATE_ENTREE, CTT_DATE_SORTIE, CTT_I_ACT_PREC) VALUES "
         "(3, 1, '20200101', '20201231', 0), (7, 1, '20210101', '20211231', 3), "
         "(12, 1, '20220101', '', 7), (40, 2, '20220301', '20230630', 0)");
    // The chain goes back through the predecessors, 12 to 7 to 3, but forward by one step: from 3
    // it reaches 7 and not 12. Within a chain the latest contract comes first, and a list of
    // several contracts gives their chains one after the other. An unknown contract or an empty
    // list gives an empty result without an exception.
    const struct
    {
        const char* Liste;
        QStringList Chaine;
    } Cas[] = {
        {"12", {"12", "7", "3"}},
        {"7", {"12", "7", "3"}},
        {"3", {"7", "3"}},
        {"12,40", {"12", "7", "3", "40"}},
        {"99", {}},
        {"", {}},
    };
    for (const auto& c : Cas) {
        SCOPED_TRACE(c.Liste);
        EXPECT_EQ(ChainerContrats("DOS009", c.Liste), c.Chaine);
    }
    EXPECT_EQ(ListeContratsChaines("DOS009", 40), QStringList{"40"});
    EXPECT_EQ(DateEntreeChaineContrats("DOS009", 12), "20200101");
    // The exit date depends on the contract asked about. From 3 the chain ends at 7, hence
    // 20211231; from 7 it reaches 12, which has no exit date, hence the empty text.
    EXPECT_EQ(DateSortieChaineContrats("DOS009", 3), "20211231");
    EXPECT_EQ(DateSortieChaineContrats("DOS009", 7), "");
    EXPECT_EQ(DateEntreeChaineContrats("DOS009", 40), "20220301");
    EXPECT_EQ(DateSortieChaineContrats("DOS009", 40), "20230630");
    // Unlike ChainerContrats, which answers an unknown contract with an empty list, the date
    // functions throw: an empty exit date already means a contract still running.
    EXPECT_THROW(DateEntreeChaineContrats("DOS009", 99), EQELException);
    EXPECT_THROW(DateSortieChaineContrats("DOS009", 99), EQELException);
    // Both dates from one reading of the chain, as each function gives it.
    for (const int id : {12, 3, 7, 40}) {
        SCOPED_TRACE(id);
        const TDatesChaine d = DatesChaineContrats("DOS009", id);
        EXPECT_EQ(d.Entree, DateEntreeChaineContrats("DOS009", id));
        EXPECT_EQ(d.Sortie, DateSortieChaineContrats("DOS009", id));
    }
    EXPECT_EQ(DatesChaineContrats("DOS009", 12).Entree, "20200101");
    EXPECT_EQ(DatesChaineContrats("DOS009", 40).Sortie, "20230630");
    EXPECT_THROW(DatesChaineContrats("DOS009", 99), EQELException);
    // Identifiers reach SQL only as whole numbers.
    EXPECT_THROW(ChainerContrats("DOS009", "12) OR (1=1"), EConvertError);
    EXPECT_THROW(ChainerContrats("DOS009", "12,4x"), EConvertError);
}

TEST_F(MariaDbPeriodes, VerrouDeRestauration)
{
    DossierVide();
    // Without a row for the key the value read is empty, which a caller must be able to tell from
    // "0".
    EXPECT_EQ(TGestionRestauration::RecupValeurAccesRestau("DOS009"), "");
    Paie("dos009", "INSERT INTO PARAM_DOSSIER VALUES ('BLOQUE_ACCES_RESTAU', '0')");
    EXPECT_EQ(TGestionRestauration::RecupValeurAccesRestau("DOS009"), "0");
    Paie("dos009", "UPDATE PARAM_DOSSIER SET PD_VALEUR = '1'");
    // The file's code is accepted in lower case as well and leads to the same base.
    EXPECT_EQ(TGestionRestauration::RecupValeurAccesRestau("dos009"), "1");
    EXPECT_EQ(QELZovivivazud::GetNomApplication(), "QEL Paie");
}

TEST_F(MariaDbPeriodes, ClotureTardiveRefuseeSansRienChanger)
{
    Demo();
    TGestionPeriode::ValiderPeriode("DOS001", AdrDos001, "202403");
    // Both images are taken after the valid closing, when April is open. The three attempts that
    // follow are measured against this state.
    const QByteArray paie = Dump(Nom("paie_dos001"));
    const QByteArray superviseur = Dump(Nom("c_zovivivazud_paie"));
    // A second console whose screen still shows March, then an older period.
    for (const QString p : {"202403", "202402", "202312"}) {
        SCOPED_TRACE(p.toStdString());
        try {
            TGestionPeriode::ValiderPeriode("DOS001", AdrDos001, p);
            ADD_FAILURE() << "clôture acceptée";
        } catch (const EQELException& e) {
            // The refusal is recognised by its exact text, so that another EQELException, raised
            // for some unrelated reason, does not pass for it.
            EXPECT_EQ(e.Details(), "La période " + p + " n'est plus la période en cours du dossier DOS001.");
        }
        EXPECT_EQ(Dump(Nom("paie_dos001")), paie);
        EXPECT_EQ(Dump(Nom("c_zovivivazud_paie")), superviseur);
    }
    // April, the open one, still closes.
    TGestionPeriode::ValiderPeriode("DOS001", AdrDos001, "202404");
    EXPECT_EQ(Sup("SELECT AD_PERIODE FROM AVANCEMENT_DOSSIER WHERE ADR_ID = 1000 AND AD_B_EN_COURS <> 0"),
              QStringList{"202405"});
}

TEST_F(MariaDbPeriodes, VerrouDeRestaurationRefuseChaqueEcriture)
{
    Demo();
    // Sets the lock from outside the program, as another console would. The statement relies on
    // the row already being there: on a missing row it would change nothing and the writes below
    // would go through.
    Paie("dos001", "UPDATE PARAM_DOSSIER SET PD_VALEUR = '1' WHERE PD_CLE = 'BLOQUE_ACCES_RESTAU'");
    const QByteArray superviseur = Dump(Nom("c_zovivivazud_paie"));
    // Work for the recount to do.
    Paie("dos001", "UPDATE DONNEES_ZOVIVIVAZUD_BULLETIN SET DSB_I_BUL_ETAT = 9");
    // Taken after the change of states, since that change is part of what must be preserved. The
    // supervisor's image can be older, as the change does not touch that base.
    const QByteArray paieModifiee = Dump(Nom("paie_dos001"));
    const struct
    {
        const char* Nom;
        std::function<void()> Ecrire;
    } Cas[] = {
        {"clôture", [] { TGestionPeriode::ValiderPeriode("DOS001", AdrDos001, "202403"); }},
        {"recompte", [] { TGestionPeriode::MajAVANCMENT_DOSSIER("DOS001", AdrDos001, false); }},
        {"suivi d'une période", [] { TGestionPeriode::MiseAJourDSB("DOS001", "202403"); }},
        {"suivi de toutes", [] { TGestionPeriode::MiseAJourDSB("DOS001"); }},
        {"création de période", [] { TGestionPeriode::CreerPeriode("DOS001", AdrDos001, "202406"); }},
        {"paramètre",
         [] { ObtenirServeurQELPaie().GetDossier("DOS001")->ParamDossier().EcrireValeur("MODELE_BULLETIN", "M2"); }},
    };
    for (const auto& c : Cas) {
        SCOPED_TRACE(c.Nom);
        try {
            c.Ecrire();
            ADD_FAILURE() << "écriture acceptée";
        } catch (const ERestaurationEnCours& e) {
            EXPECT_EQ(e.Details(), "Action impossible, une restauration sur ce dossier est en cours !");
        }
        // The bases are compared after each case and not once at the end, so a write that slipped
        // through is reported under the name of the case that made it.
        EXPECT_EQ(Dump(Nom("paie_dos001")), paieModifiee);
        EXPECT_EQ(Dump(Nom("c_zovivivazud_paie")), superviseur);
    }

    // Another file goes on.
    TGestionPeriode::MajAVANCMENT_DOSSIER("DOS002", 1001, false);
    ObtenirServeurQELPaie().GetDossier("DOS002")->ParamDossier().EcrireValeur("MODELE_BULLETIN", "M2");
    TGestionPeriode::ValiderPeriode("DOS002", 1001, "202403");
    EXPECT_EQ(Paie("dos002", "SELECT PD_VALEUR FROM PARAM_DOSSIER WHERE PD_CLE = 'MODELE_BULLETIN'"),
              QStringList{"M2"});
    EXPECT_EQ(Sup("SELECT AD_PERIODE FROM AVANCEMENT_DOSSIER WHERE ADR_ID = 1001 AND AD_B_EN_COURS <> 0"),
              QStringList{"202404"});

    // The restore's side: a lock already taken is not taken again; once
    // free, this process takes it, writes on, and gives it back.
    EXPECT_FALSE(TGestionRestauration::PrendreAccesRestau("DOS001"));
    EXPECT_FALSE(TGestionRestauration::AccesRestauDetenu("DOS001"));
    TGestionRestauration::RendreAccesRestau("DOS001");
    EXPECT_EQ(TGestionRestauration::RecupValeurAccesRestau("DOS001"), "1");
    Paie("dos001", "UPDATE PARAM_DOSSIER SET PD_VALEUR = '0' WHERE PD_CLE = 'BLOQUE_ACCES_RESTAU'");
    EXPECT_TRUE(TGestionRestauration::PrendreAccesRestau("DOS001"));
    EXPECT_TRUE(TGestionRestauration::AccesRestauDetenu("DOS001"));
    EXPECT_EQ(TGestionRestauration::RecupValeurAccesRestau("DOS001"), "1");
    // The key still reads "1" at this point. The write passes because the holder of the lock is
    // this process, which a restore needs in order to work on the file it has locked.
    ObtenirServeurQELPaie().GetDossier("DOS001")->ParamDossier().EcrireValeur("MODELE_BULLETIN", "M3");
    TGestionRestauration::RendreAccesRestau("DOS001");
    EXPECT_FALSE(TGestionRestauration::AccesRestauDetenu("DOS001"));
    EXPECT_EQ(Paie("dos001",
                   "SELECT PD_CLE, PD_VALEUR FROM PARAM_DOSSIER WHERE PD_CLE IN ('BLOQUE_ACCES_RESTAU', "
                   "'MODELE_BULLETIN') ORDER BY 1"),
              QStringList({"BLOQUE_ACCES_RESTAU|0", "MODELE_BULLETIN|M3"}));
    // Without the key's row, the lock is taken by writing it.
    Paie("dos002", "DELETE FROM PARAM_DOSSIER WHERE PD_CLE = 'BLOQUE_ACCES_RESTAU'");
    EXPECT_TRUE(TGestionRestauration::PrendreAccesRestau("DOS002"));
    EXPECT_EQ(TGestionRestauration::RecupValeurAccesRestau("DOS002"), "1");
    // Giving the lock back leaves a row with "0" where there was none before; the key is not
    // deleted.
    TGestionRestauration::RendreAccesRestau("DOS002");
    EXPECT_EQ(TGestionRestauration::RecupValeurAccesRestau("DOS002"), "0");
}

TEST_F(MariaDbPeriodes, VerrouDeRestaurationTenuParLeSuperviseur)
{
    Demo();
    // The supervisor's key is derived from the name of the payroll base. The lock is thus kept in
    // two places, and the supervisor's copy can outlive the payroll base while a restore replaces
    // it.
    const QString cle = TVerrouRestauration::CleSuperviseur(Nom("paie_dos001"));
    const QString lireCle = "SELECT PC_VALEUR FROM PARAM_CABINET WHERE PC_CLE = '" + cle + "'";
    // Taken by this process: both sides written; given back: the
    // supervisor's row gone, the file's "0".
    ASSERT_TRUE(TGestionRestauration::PrendreAccesRestau("DOS001"));
    EXPECT_EQ(Sup(lireCle), QStringList{"1"});
    EXPECT_EQ(Paie("dos001", "SELECT PD_VALEUR FROM PARAM_DOSSIER WHERE PD_CLE = 'BLOQUE_ACCES_RESTAU'"),
              QStringList{"1"});
    // The lock does not nest: a second request is refused even to the process that already holds
    // it.
    EXPECT_FALSE(TGestionRestauration::PrendreAccesRestau("DOS001"));
    TGestionRestauration::RendreAccesRestau("DOS001");
    EXPECT_EQ(Sup(lireCle), QStringList{});
    EXPECT_EQ(Paie("dos001", "SELECT PD_VALEUR FROM PARAM_DOSSIER WHERE PD_CLE = 'BLOQUE_ACCES_RESTAU'"),
              QStringList{"0"});

    // Another console's restore: the supervisor's side alone is "1", as
    // when the reloaded base carries "0".
    Sup("INSERT INTO PARAM_CABINET (PC_CLE, PC_VALEUR) VALUES ('" + cle + "', '1')");
    // The file's own key is at "0" here, so the answer comes from the supervisor's row. Either
    // side at "1" is enough to report the file as locked.
    EXPECT_EQ(TGestionRestauration::RecupValeurAccesRestau("DOS001"), "1");
    const QByteArray paie = Dump(Nom("paie_dos001"));
    const QString lire = "SELECT * FROM AVANCEMENT_DOSSIER ORDER BY AD_ID";
    const QStringList superviseur = Sup(lire);
    const struct
    {
        const char* Nom;
        std::function<void()> Ecrire;
    } Cas[] = {
        {"clôture", [] { TGestionPeriode::ValiderPeriode("DOS001", AdrDos001, "202403"); }},
        {"recompte", [] { TGestionPeriode::MajAVANCMENT_DOSSIER("DOS001", AdrDos001, false); }},
        {"réinitialisation", [] { TReinitialisationPeriode::ReinitialiserPeriode("DOS001", AdrDos001, "202403"); }},
        {"retour", [] { TReinitialisationPeriode::RetourPeriodePrecedente("DOS001", AdrDos001, "202403"); }},
        {"choix de la période", [] { TReinitialisationPeriode::ChoisirPeriode("DOS001", AdrDos001, "202401"); }},
        {"paramètre",
         [] { ObtenirServeurQELPaie().GetDossier("DOS001")->ParamDossier().EcrireValeur("MODELE_BULLETIN", "M2"); }},
        {"sauvegarde", [this] { TSauve().CreerFichierAps("DOS001", Dossier.filePath("DOS001.aps"), AdrDos001); }},
    };
    // Run twice, with the payroll base present and then dropped. For that reason it compares the
    // supervisor's table alone; a dump of the payroll base would fail on the second run.
    const auto refuser = [&] {
        for (const auto& c : Cas) {
            SCOPED_TRACE(c.Nom);
            try {
                c.Ecrire();
                ADD_FAILURE() << "écriture acceptée";
            } catch (const ERestaurationEnCours& e) {
                // The French text alone, as the collaborator reads it.
                EXPECT_EQ(e.Message(), TVerrouRestauration::MessageRefus);
            } catch (const std::exception& e) {
                // An exception of another type is recorded as a failure of its case. Left
                // uncaught, it would end the test and the remaining cases would not be tried.
                ADD_FAILURE() << MessageDe(e).toStdString();
            }
            EXPECT_EQ(Sup(lire), superviseur);
        }
    };
    refuser();
    EXPECT_EQ(Dump(Nom("paie_dos001")), paie);
    // The refusal must come before the backup creates its file; an .aps left behind could be taken
    // for a usable backup.
    EXPECT_FALSE(QFile::exists(Dossier.filePath("DOS001.aps")));
    // While the restore has dropped the base: the same refusal, not the
    // server's missing-table error.
    Cnx.Executer("DROP DATABASE `" + Nom("paie_dos001") + "`");
    refuser();
    EXPECT_EQ(TGestionRestauration::RecupValeurAccesRestau("DOS001"), "1");
}

TEST_F(MariaDbPeriodes, CompteursRepritsAChaqueLigneEnEchec)
{
    DossierVide();
    Paie("dos009",
         "INSERT INTO CONTRAT (CTT_ID, SAL_ID, CTT_DATE_ENTREE, CTT_DATE_SORTIE) VALUES (1, 1, '20230101', ''), "
         "(2, 2, '20230101', '')");
    Paie("dos009",
         "INSERT INTO DONNEES_ZOVIVIVAZUD_BULLETIN (DSB_PERIODE, CTT_ID, DSB_I_BUL_ETAT) VALUES ('202401', 1, 4), "
         "('202401', 2, 0), ('202402', 1, 5), ('202402', 2, 5)");
    Sup("INSERT INTO AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE) VALUES (9009, '202401'), (9009, '202402')");
    // Each update of a row is counted in a table that no rollback undoes:
    // January's first update fails; February's first one writes a wrong
    // count and its second one fails, as when another session writes the
    // row meanwhile.
    Sup("CREATE TABLE essais (periode VARCHAR(6) PRIMARY KEY, n INT) ENGINE=MyISAM");
    // A compound body in one statement: sent by the test's own connection,
    // which the command-line client would cut at its semicolons.
    const QString sup = '`' + Nom("c_zovivivazud_paie") + "`.";
    // The trigger counts the attempt first and then decides by its number. January fails at 1 and
    // passes from 2 on. February at 1 stores a total of 99, at 2 fails, and at 3 is written
    // normally. The names carry their base so that the statement does not depend on the one the
    // connection has selected.
    Cnx.Executer("CREATE TRIGGER " + sup + "panne BEFORE UPDATE ON " + sup
                 + "AVANCEMENT_DOSSIER FOR EACH ROW BEGIN INSERT INTO " + sup
                 + "essais VALUES (NEW.AD_PERIODE, 1) ON DUPLICATE KEY UPDATE n = n + 1; "
                   "IF NEW.AD_PERIODE = '202402' AND (SELECT n FROM "
                 + sup
                 + "essais WHERE periode = '202402') = 1 THEN SET NEW.AD_NB_BUL_TOTAL = 99; END IF; "
                   "IF (NEW.AD_PERIODE = '202401' AND (SELECT n FROM "
                 + sup + "essais WHERE periode = '202401') = 1) OR (NEW.AD_PERIODE = '202402' AND (SELECT n FROM "
                 + sup + "essais WHERE periode = '202402') = 2) THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
                   "'panne'; END IF; END");

    TGestionPeriode::MajAVANCMENT_DOSSIER("DOS009", 9009, false);

    // January has one payslip at state 4 and one at 0, hence a single calculated one out of two.
    // February's total of 2 shows that the 99 of its first write did not remain.
    EXPECT_EQ(Sup("SELECT AD_PERIODE, AD_I_NB_SAL, AD_NB_BUL_TOTAL, AD_NB_BUL_CALCULER, AD_NB_BUL_A_VIRER FROM "
                  "AVANCEMENT_DOSSIER ORDER BY 1"),
              QStringList({"202401|2|2|1|2", "202402|2|2|2|2"}));
    // February's failed write was followed by a rerun that wrote it again.
    EXPECT_EQ(Sup("SELECT n FROM essais WHERE periode = '202402'"), QStringList{"3"});

    // A failure during the rerun goes to the caller.
    Sup("DROP TRIGGER panne");
    // The totals are set to 0 so that the recount has a difference to write. This must precede the
    // new trigger, which refuses updates of the table, this one included.
    Sup("UPDATE AVANCEMENT_DOSSIER SET AD_NB_BUL_TOTAL = 0");
    Sup("CREATE TRIGGER panne BEFORE UPDATE ON AVANCEMENT_DOSSIER FOR EACH ROW SIGNAL SQLSTATE '45000' SET "
        "MESSAGE_TEXT = 'panne'");
    EXPECT_ANY_THROW(TGestionPeriode::MajAVANCMENT_DOSSIER("DOS009", 9009, false));
}
