// Resetting a period, going back to the previous one, restarting at a chosen
// period; the directory record written into the establishments; the JEI/JEU
// exemption ceiling check. On the private server, with bases the tests fill
// with the mariadb client, which also reads the results back.
#include "console/fenetres/FormChoixPeriode.h"
#include "console/fenetres/FormModifEtatDecl.h"
#include "console/fenetres/FormZovivivazudDevalidation.h"
#include "console/gestion/GestionPeriode.h"
#include "console/gestion/ReinitialisationPeriode.h"
#include "console/gestion/ServicesVueDossier.h"
#include "console/tests/services/BasesConsoleMariaDb.h"
#include "testsupport/MessagesCaptures.h"
#include "ui/dialogs/FormHintFenetre.h"
#include "foundation/runtime/QELException.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

using qeltest::BasesConsoleMariaDb;

namespace {

// Address id of the file under test, shared by its progress rows and establishments; one test
// repeats the value inside its SQL text.
constexpr int Adr = 9009;

// The captured boxes, each answered with Reponse when set.
class Reponses : public qeltest::MessagesCaptures
{
public:
    // The base class is called first so that the message is recorded, then its answer is replaced
    // if one is set.
    int Afficher(const QString& AMessage, TMsgDlgType Type, TMsgDlgButtons AButtons, int Aide, quint16 Defaut,
                 QObject* Appel) override
    {
        const int r = MessagesCaptures::Afficher(AMessage, Type, AButtons, Aide, Defaut, Appel);
        return Reponse != 0 ? Reponse : r;
    }
    // Zero leaves the base class's answer. It can be changed between two clicks, so one capture
    // can serve a refusal and then an acceptance.
    int Reponse = 0;
};

// Fixture for file DOS009: Paie and Sup query its payroll base and the firm's supervision base,
// Remplir fills both, and VerifierMarsReinitialise checks what is left. Dump gives a text of a
// base that can be compared before and after an operation that must change nothing.
class MariaDbReinitialisation : public BasesConsoleMariaDb
{
protected:
    void SetUp() override
    {
        // The base set-up can fail fatally and still return here, so its outcome is tested before
        // any base is installed.
        BasesConsoleMariaDb::SetUp();
        if (HasFatalFailure())
            return;
        InstallerBases({"DOS009"});
        ASSERT_EQ(ObtenirServeurQELPaie().ControlerBaseApresConnexion(), TServeurQELPaie::ecSucces);
    }
    // One string per row, the columns joined by "|".
    QStringList Paie(const QString& Requete) { return Client(Nom("paie_dos009"), Requete); }
    // First row only, or an empty string when there is none, which differs from a count of "0".
    QString ValeurPaie(const QString& Requete) { return Paie(Requete).value(0); }
    QStringList Sup(const QString& Requete) { return Client(Nom("c_zovivivazud_paie"), Requete); }
    QByteArray Dump(const QString& Base)
    {
        // Dates and comments are left out so that two dumps of the same content are equal.
        // Triggers are included, so a snapshot must be taken after a test creates its trigger.
        const qeltest::TResultatClient r = qeltest::ExecuterClientMariaDb(
            Serveur, "mariadb-dump",
            {"--default-character-set=utf8mb4", "--skip-dump-date", "--skip-comments", "--triggers", Nom(Base)});
        EXPECT_EQ(r.Code, 0) << r.Erreurs.toStdString();
        // InnoDB does not give back auto-increment numbers on a rollback, so the counters may
        // differ between two bases with the same rows; they are removed before comparing.
        return QString::fromUtf8(r.Sortie).remove(QRegularExpression(" AUTO_INCREMENT=[0-9]+")).toUtf8();
    }

    // Progress rows (P open), and a file whose period P holds computed data
    // next to data of other periods and hand-entered data.
    void Remplir(const QStringList& Periodes, const QString& Ouverte)
    {
        // Each row starts with its three flags at 1 and a comment, so that a reset shows as 0, 0,
        // 0 and NULL. At most one period is marked open, the one equal to Ouverte.
        for (const QString& p : Periodes)
            Sup(QStringLiteral("INSERT INTO AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE, AD_B_EN_COURS, "
                               "AD_BULLETIN_A_CALCULER, AD_DSN_A_CALCULER, AD_DSN_A_GENERER, AD_COMMENTAIRE) VALUES "
                               "(%1, '%2', %3, 1, 1, 1, 'note')")
                    .arg(Adr)
                    .arg(p)
                    .arg(p == Ouverte ? 1 : 0));
        // States below, at and above 100, because the operations treat the two sides of that limit
        // differently.
        Paie("INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_I_ETAT, CTT_DATE_ENTREE) VALUES "
             "(1, 1, 1, 50, '20230101'), (2, 2, 1, 100, '20230101'), (3, 3, 1, 150, '20230101')");
        // Payslips of March (one a regularisation) and of February.
        Paie("INSERT INTO BULLETIN (BUL_ID, CTT_ID, BUL_DATE_DEB, BUL_PERIODE_REGUL) VALUES "
             "(10, 1, '20240301', NULL), (11, 2, '20240301', NULL), (12, 1, '20240201', NULL), "
             "(13, 3, '20240315', '202401')");
        // Advance 1 refunded by two March lines, advance 2 by none, advance
        // 3 by a February line, advance 4 by a regularisation line only.
        Paie("INSERT INTO AVANCE_SAISIE_SALAIRE (ASS_ID, ASS_R_MTT_REMBOURSE) VALUES "
             "(1, 80), (2, 100), (3, 40), (4, 25)");
        // For advance 1 the lines of -50 and -30 make up its 80, so a reset brings it to 0. The
        // 1500 line carries the id 2 but not the linked table 1, so advance 2 keeps its 100.
        // Advance 4 keeps its 25 although payslip 13, which refunds it, is deleted.
        Paie("INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_I_TABLE_LIEE, LB_I_ID_TABLE_LIEE, LB_R_MT_3) VALUES "
             "(10, 5000, 1, 1, -50), (11, 5000, 1, 1, -30), (10, 2000, 0, 2, 1500), (12, 5000, 1, 3, -40), "
             "(13, 5000, 1, 4, -25)");
        // From here on, most tables get one March row that must go and one February row that must
        // stay.
        Paie("INSERT INTO VARIABLE (VAR_PERIODE) VALUES ('202403'), ('202402')");
        Paie("INSERT INTO VALEUR_REFERENCE (VR_PERIODE) VALUES ('202403'), ('202402')");
        // The dates sit on the edges of the purge: 25 February is the day before it starts, 26
        // February and 31 March are its first and last days, 1 April is the day after. 15 March
        // lies inside but is flagged as modified.
        Paie("INSERT INTO HEURES_EFFECTIVES (CTT_ID, HEFF_DATE, HEFF_B_MODIFIER) VALUES "
             "(1, '20240225', 0), (1, '20240226', 0), (1, '20240315', 1), (1, '20240320', 0), (1, '20240331', 0), "
             "(1, '20240401', 0)");
        Paie("INSERT INTO DONNEES_ZOVIVIVAZUD_DSN (DSD_PERIODE, DSN_ID) VALUES ('202403', 0), ('202402', 0)");
        Paie("INSERT INTO DONNEES_ZOVIVIVAZUD_BULLETIN (DSB_PERIODE, CTT_ID) VALUES ('202403', 1), ('202402', 1)");
        // Only the first row goes with March: it starts in February and carries 3. The second
        // carries 3 but starts in January, the third starts in February but carries 2; both stay.
        Paie("INSERT INTO EVENEMENT_TRAITE (CTT_ID, ETR_DATE_DEB, ETR_I_PERIODE) VALUES "
             "(1, '20240205', 3), (2, '20240110', 3), (3, '20240205', 2)");
        Paie("INSERT INTO RTT_SUIVI (CTT_ID, RS_PERIODE) VALUES (1, '202403'), (1, '202402')");
        // A value of -1 marks a headcount that was not entered by hand, while 0 is an entered one.
        // February has one of each, so a return to February must remove the first and keep the
        // second.
        Paie("INSERT INTO EFFECTIF_MENSUEL (ETAB_ID, EFFMEN_DATE_PERIODE, EFFMEN_VAL_SAISIE) VALUES "
             "(1, '202402', -1), (2, '202402', 0), (1, '202312', -1)");
        // Distinct figures for two years, so that a test can tell which year was cleared.
        Paie("INSERT INTO EFFECTIF_ANNUEL (ETAB_ID, EFFANN_DATE_ANNEE, EFFANN_R_VAL_SS_CALCUL, "
             "EFFANN_R_VAL_GLOBAL_CALCUL) VALUES (1, '2022', 7, 8), (1, '2023', 9, 10)");
    }
    // What a reset of March leaves, the same after a completed rerun.
    void VerifierMarsReinitialise()
    {
        // ROUND removes the decimals, so the text does not depend on the column's scale. Advance 1
        // goes from 80 to 80 - 50 - 30 = 0; the other three are untouched.
        EXPECT_EQ(Paie("SELECT ASS_ID, ROUND(ASS_R_MTT_REMBOURSE) FROM AVANCE_SAISIE_SALAIRE ORDER BY 1"),
                  QStringList({"1|0", "2|100", "3|40", "4|25"}));
        // Payslips 10, 11 and 13 start in March and go, the regularisation included; 12 starts in
        // February.
        EXPECT_EQ(Paie("SELECT BUL_ID FROM BULLETIN ORDER BY 1"), QStringList({"12"}));
        // The lines follow their payslip, so only those of payslip 12 are left.
        EXPECT_EQ(Paie("SELECT BUL_ID FROM LIGNE_BULLETIN ORDER BY 1"), QStringList({"12"}));
        EXPECT_EQ(Paie("SELECT VAR_PERIODE FROM VARIABLE"), QStringList({"202402"}));
        EXPECT_EQ(Paie("SELECT VR_PERIODE FROM VALEUR_REFERENCE"), QStringList({"202402"}));
        // From Monday 26 February to Sunday 31 March; the hand-changed hours stay.
        EXPECT_EQ(Paie("SELECT HEFF_DATE FROM HEURES_EFFECTIVES ORDER BY 1"),
                  QStringList({"20240225", "20240315", "20240401"}));
        EXPECT_EQ(Paie("SELECT DSD_PERIODE FROM DONNEES_ZOVIVIVAZUD_DSN"), QStringList({"202402"}));
        EXPECT_EQ(Paie("SELECT DSB_PERIODE FROM DONNEES_ZOVIVIVAZUD_BULLETIN"), QStringList({"202402"}));
        // Contracts 2 and 3, whose rows do not match both the start date and the period number.
        EXPECT_EQ(Paie("SELECT CTT_ID FROM EVENEMENT_TRAITE ORDER BY 1"), QStringList({"2", "3"}));
        EXPECT_EQ(Paie("SELECT RS_PERIODE FROM RTT_SUIVI"), QStringList({"202402"}));
    }
};

} // namespace

TEST(ReinitialisationPeriode, PeriodesAcceptees)
{
    // A valid period is exactly six ASCII digits ending in a month from 01 to 12. The last entry
    // is 202403 in Arabic-Indic digits, which Unicode also classes as digits, so a test based on
    // QChar::isDigit would let it through.
    const struct
    {
        const char* Texte;
        bool Valide;
    } Cas[] = {{"202403", true},   {"202412", true},  {"202401", true},  {"202413", false},
               {"202400", false},  {"20241 ", false}, {"2024/1", false}, {"2024", false},
               {"2024031", false}, {"", false},       {"ABCD03", false}, {"٢٠٢٤٠٣", false}};
    for (const auto& c : Cas) {
        SCOPED_TRACE(c.Texte);
        EXPECT_EQ(TReinitialisationPeriode::PeriodeValide(QString::fromUtf8(c.Texte)), c.Valide);
    }
}

TEST(ReinitialisationPeriode, BornesDesHeures)
{
    // The purge runs from the Monday of the week holding the 1st to the last Sunday of the month.
    // For July 2024 that is Monday the 1st to Sunday the 28th, the 29th to the 31st being left to
    // August. February ends on the 25th and March starts on the 26th, so consecutive months
    // neither overlap nor leave a gap.
    const struct
    {
        const char* Periode;
        const char* Debut;
        const char* Fin;
    } Cas[] = {
        {"202403", "2024-02-26", "2024-03-31"}, // ends on a Sunday
        {"202407", "2024-07-01", "2024-07-28"}, // begins on a Monday, ends on a Wednesday
        {"202409", "2024-08-26", "2024-09-29"}, // begins on a Sunday
        {"202402", "2024-01-29", "2024-02-25"}, // leap February ending on a Thursday
    };
    for (const auto& c : Cas) {
        SCOPED_TRACE(c.Periode);
        EXPECT_EQ(TReinitialisationPeriode::DebutPurgeHeures(c.Periode), QDate::fromString(c.Debut, Qt::ISODate));
        EXPECT_EQ(TReinitialisationPeriode::FinPurgeHeures(c.Periode), QDate::fromString(c.Fin, Qt::ISODate));
    }
}

TEST_F(MariaDbReinitialisation, ReinitialisationDeLaPeriode)
{
    Remplir({"202402", "202403"}, "202403");
    // March is both the period reset and the open one.
    TReinitialisationPeriode::ReinitialiserPeriode("DOS009", Adr, "202403");
    VerifierMarsReinitialise();
    // Not the period after the open one: contracts up to 100 back to 0, the
    // others to 100.
    EXPECT_EQ(Paie("SELECT CTT_ID, CTT_I_ETAT FROM CONTRAT ORDER BY 1"), QStringList({"1|0", "2|0", "3|100"}));
    // February's row keeps its flags and note; March stays open with its flags at 0 and its
    // comment erased.
    EXPECT_EQ(Sup("SELECT AD_PERIODE, AD_B_EN_COURS, AD_BULLETIN_A_CALCULER, AD_DSN_A_CALCULER, AD_DSN_A_GENERER, "
                  "AD_COMMENTAIRE FROM AVANCEMENT_DOSSIER ORDER BY 1"),
              QStringList({"202402|0|1|1|1|note", "202403|1|0|0|0|NULL"}));
    // Headcounts are left by a reset.
    EXPECT_EQ(Paie("SELECT COUNT(*) FROM EFFECTIF_MENSUEL"), QStringList({"3"}));
}

TEST_F(MariaDbReinitialisation, ReinitialisationDeLaPeriodeSuivante)
{
    // March has no progress row here: February is open, which makes March the period after it.
    Remplir({"202402"}, "202402");
    TReinitialisationPeriode::ReinitialiserPeriode("DOS009", Adr, "202403");
    // The period after the open one: only contracts beyond 100 move.
    EXPECT_EQ(Paie("SELECT CTT_ID, CTT_I_ETAT FROM CONTRAT ORDER BY 1"), QStringList({"1|50", "2|100", "3|100"}));
}

TEST_F(MariaDbReinitialisation, UnEchecLaisseLesBasesIntactesEtUneRepriseTermine)
{
    // The trigger fires per deleted row, so it needs the March row that Remplir puts in RTT_SUIVI;
    // SIGNAL then makes that delete fail.
    Remplir({"202402", "202403"}, "202403");
    // The last payroll statement fails.
    Paie("CREATE TRIGGER echec BEFORE DELETE ON RTT_SUIVI FOR EACH ROW "
         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'echec voulu'");
    // Taken once the trigger exists, since the dump contains it.
    const QByteArray paie = Dump("paie_dos009");
    const QByteArray sup = Dump("c_zovivivazud_paie");
    // Both operations are compared with the same snapshots, which also proves that the second
    // starts from bases the first left unchanged.
    for (const char* operation : {"reinitialisation", "retour"}) {
        SCOPED_TRACE(operation);
        if (QLatin1String(operation) == QLatin1String("retour"))
            EXPECT_THROW(TReinitialisationPeriode::RetourPeriodePrecedente("DOS009", Adr, "202403"), Exception);
        else
            EXPECT_THROW(TReinitialisationPeriode::ReinitialiserPeriode("DOS009", Adr, "202403"), Exception);
        // Both bases are checked, as each operation writes to the payroll base and to the progress
        // rows of the other one.
        EXPECT_EQ(Dump("paie_dos009"), paie);
        EXPECT_EQ(Dump("c_zovivivazud_paie"), sup);
    }
    Paie("DROP TRIGGER echec");
    // The rerun works on the very bases that saw the two failures, with no refill in between.
    TReinitialisationPeriode::ReinitialiserPeriode("DOS009", Adr, "202403");
    VerifierMarsReinitialise();
}

TEST_F(MariaDbReinitialisation, RetourSurLaPeriodePrecedente)
{
    Remplir({"202402", "202403"}, "202403");
    // Takes the period being left, here March, and not the one to return to.
    TReinitialisationPeriode::RetourPeriodePrecedente("DOS009", Adr, "202403");
    VerifierMarsReinitialise();
    // Whatever their state was, 50, 100 or 150, all contracts end at 100; a plain reset would have
    // put the first two at 0.
    EXPECT_EQ(Paie("SELECT CTT_ID, CTT_I_ETAT FROM CONTRAT ORDER BY 1"), QStringList({"1|100", "2|100", "3|100"}));
    // March's progress row is gone and February's is the open one.
    EXPECT_EQ(Sup("SELECT AD_PERIODE, AD_B_EN_COURS FROM AVANCEMENT_DOSSIER ORDER BY 1"), QStringList({"202402|1"}));
    EXPECT_EQ(TGestionAD::PeriodeEnCoursDossier(Adr), "202402");
    // February's computed headcount goes, the entered one stays.
    EXPECT_EQ(Paie("SELECT ETAB_ID, EFFMEN_DATE_PERIODE FROM EFFECTIF_MENSUEL ORDER BY 1, 2"),
              QStringList({"1|202312", "2|202402"}));
    // Returning to February leaves the yearly headcounts alone; the test on January shows the
    // return that does clear one.
    EXPECT_EQ(Paie("SELECT EFFANN_DATE_ANNEE, ROUND(EFFANN_R_VAL_SS_CALCUL), ROUND(EFFANN_R_VAL_GLOBAL_CALCUL) FROM "
                   "EFFECTIF_ANNUEL ORDER BY 1"),
              QStringList({"2022|7|8", "2023|9|10"}));
}

TEST_F(MariaDbReinitialisation, RetourDepuisJanvier)
{
    // The single arg() fills both places marked %1.
    Sup(QStringLiteral("INSERT INTO AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE, AD_B_EN_COURS) VALUES "
                       "(%1, '202312', 0), (%1, '202401', 1)")
            .arg(Adr));
    Paie("INSERT INTO EFFECTIF_ANNUEL (ETAB_ID, EFFANN_DATE_ANNEE, EFFANN_R_VAL_SS_CALCUL, "
         "EFFANN_R_VAL_GLOBAL_CALCUL) VALUES (1, '2022', 7, 8), (1, '2023', 9, 10)");
    Paie("INSERT INTO EFFECTIF_MENSUEL (ETAB_ID, EFFMEN_DATE_PERIODE, EFFMEN_VAL_SAISIE) VALUES "
         "(1, '202312', -1), (1, '202311', -1)");
    // From January 2024 the previous period is in another year: 202401 leads to 202312, not to
    // 202400.
    TReinitialisationPeriode::RetourPeriodePrecedente("DOS009", Adr, "202401");
    EXPECT_EQ(TGestionAD::PeriodeEnCoursDossier(Adr), "202312");
    // The year before December 2023's year: 2022.
    EXPECT_EQ(Paie("SELECT EFFANN_DATE_ANNEE, ROUND(EFFANN_R_VAL_SS_CALCUL), ROUND(EFFANN_R_VAL_GLOBAL_CALCUL) FROM "
                   "EFFECTIF_ANNUEL ORDER BY 1"),
              QStringList({"2022|-1|-1", "2023|9|10"}));
    // December's headcount was not entered by hand and goes with the return to December;
    // November's is of the same kind but outside the period.
    EXPECT_EQ(Paie("SELECT EFFMEN_DATE_PERIODE FROM EFFECTIF_MENSUEL"), QStringList({"202311"}));
}

TEST_F(MariaDbReinitialisation, ChoixDeLaPeriode)
{
    Remplir({"202402", "202403"}, "202403");
    // Snapshots for the refused periods below, each of which must leave both bases as they are.
    const QByteArray paie = Dump("paie_dos009");
    const QByteArray sup = Dump("c_zovivivazud_paie");
    // What the mask gives without its "/": refused before anything is deleted.
    for (const char* texte : {"202413", "20241 ", "2024  ", "202400"}) {
        SCOPED_TRACE(texte);
        EXPECT_THROW(TReinitialisationPeriode::ChoisirPeriode("DOS009", Adr, texte), EQELException);
        EXPECT_EQ(Dump("paie_dos009"), paie);
        EXPECT_EQ(Dump("c_zovivivazud_paie"), sup);
    }
    // June is neither the open period nor the next one: a restart may jump to a month that has no
    // progress row.
    TReinitialisationPeriode::ChoisirPeriode("DOS009", Adr, "202406");
    // The rows of February and March are replaced by a single open one.
    EXPECT_EQ(Sup("SELECT ADR_ID, AD_PERIODE, AD_B_EN_COURS FROM AVANCEMENT_DOSSIER"),
              QStringList({QString::number(Adr) + "|202406|1"}));
    // Contracts go to 0 from all three starting states, unlike a reset or a return.
    EXPECT_EQ(Paie("SELECT CTT_ID, CTT_I_ETAT FROM CONTRAT ORDER BY 1"), QStringList({"1|0", "2|0", "3|0"}));
    for (const char* table :
         {"AVANCE_SAISIE_SALAIRE", "LIGNE_BULLETIN", "BULLETIN", "VARIABLE", "VALEUR_REFERENCE", "HEURES_EFFECTIVES",
          "DONNEES_ZOVIVIVAZUD_DSN", "DONNEES_ZOVIVIVAZUD_BULLETIN", "EFFECTIF_MENSUEL"}) {
        SCOPED_TRACE(table);
        // Everything goes, whatever its period: the February rows and the hand-changed hours that
        // a reset keeps are deleted too.
        EXPECT_EQ(ValeurPaie(QStringLiteral("SELECT COUNT(*) FROM ") + table), "0");
    }
    // Not the period choice's business.
    EXPECT_EQ(ValeurPaie("SELECT COUNT(*) FROM EVENEMENT_TRAITE"), "3");
    EXPECT_EQ(ValeurPaie("SELECT COUNT(*) FROM EFFECTIF_ANNUEL"), "2");
}

TEST_F(MariaDbReinitialisation, EtablissementsEcritsOctetPourOctet)
{
    // Two establishments share the file's address id and must both be written; the third belongs
    // to address 77 and must not change.
    Paie(QStringLiteral("INSERT INTO ETABLISSEMENT (ETAB_ID, ADR_ID, ETAB_LIBELLE) VALUES (1, %1, 'a'), "
                        "(2, %1, 'b'), (3, 77, 'autre')")
             .arg(Adr));
    // Apostrophes, double quotes, backslashes, an accent-like non-ASCII letter and an SQL comment
    // mark: each would alter the statement or the stored text if it were not passed through
    // exactly.
    const QString difficile = QStringLiteral("L'Haÿ \"les\" \\Roses\\ '; --");
    TCoordonneesDossier c;
    c.Nom = difficile;
    c.Ville = difficile;
    c.Adresse1 = QStringLiteral("3 rue de l'Église");
    c.CodePostal = "94240";
    c.Email = "a@b.fr";
    c.Siret = "12345678900017";
    TServicesVueDossier::MettreAJourEtablissements("DOS009", Adr, c);
    const QString hex = QString::fromLatin1(difficile.toUtf8().toHex().toUpper());
    // Compared in hexadecimal because the client escapes backslashes in its batch output. For the
    // third row 6175747265 is "autre", and its town is still empty.
    EXPECT_EQ(Paie("SELECT ETAB_ID, HEX(ETAB_LIBELLE), HEX(ETAB_VILLE) FROM ETABLISSEMENT ORDER BY 1"),
              QStringList({"1|" + hex + "|" + hex, "2|" + hex + "|" + hex, "3|6175747265|"}));
    // The SIRET is split on writing: the first nine digits of 12345678900017 give the SIREN
    // 123456789, the last five the NIC 00017.
    EXPECT_EQ(Paie("SELECT ETAB_NUM_LIB_VOIE, ETAB_CODE_POSTAL, ETAB_SIREN, ETAB_NIC FROM ETABLISSEMENT WHERE "
                   "ETAB_ID = 1"),
              QStringList({QStringLiteral("3 rue de l'Église|94240|123456789|00017")}));
}

TEST_F(MariaDbReinitialisation, PlafondExonerationJeiJeu)
{
    // Ceilings: the one of July 2023 holds in March 2024 (a year and a month
    // compared apart would find none).
    Client(Nom("c_paieqel"),
           "INSERT INTO variable (var_i_code, var_i_annee, var_i_mois, VAR_R_BASE_SAL) VALUES "
           "(1, 2023, 7, 1000), (1, 2024, 7, 3000), (2, 2024, 1, 1)");
    Paie("INSERT INTO ETABLISSEMENT (ETAB_ID, ADR_ID, ETAB_LIBELLE) VALUES (1, 9009, 'Alpha'), (2, 9009, 'Beta'), "
         "(3, 9009, 'Gamma')");
    // Alpha: two JEI contracts over two months; Beta: a big amount the year
    // before and a JEU contract; Gamma: one month over; a contract of
    // another exemption and a line of another heading never count.
    Paie("INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_TYPE_EXO) VALUES (1, 1, 1, '57'), (2, 2, 1, '57'), "
         "(3, 3, 2, '58'), (4, 4, 3, '57'), (5, 5, 2, '10')");
    // Payslip 3 dates from December 2023, so its 100000 falls outside the calendar year 2024 and
    // Beta is left with 10000.
    Paie("INSERT INTO BULLETIN (BUL_ID, CTT_ID, BUL_DATE_DEB) VALUES (1, 1, '20240101'), (2, 2, '20240201'), "
         "(3, 3, '20231201'), (4, 3, '20240301'), (5, 4, '20240301'), (6, 5, '20240101')");
    // With a monthly ceiling of 1000 the limit is 12 x 5 x 1000 = 60000. Alpha has 32500 in
    // January and 65000 by the end of February; Gamma has 70000 in March alone. The last line
    // belongs to heading 2000, which is not an exemption amount.
    Paie("INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_R_MT_9) VALUES (1, 2360, 32500), (2, 2365, 32500), "
         "(3, 2361, 100000), (4, 2364, 10000), (5, 2360, 70000), (6, 2360, 999999), (1, 2000, 999999)");
    const QString alpha = QStringLiteral("La limite d'exonération JEI / JEU (5 fois le plafond annuel de la Sécurité "
                                         "Sociale sur l'année civile) est dépassée pour Alpha. Nous vous conseillons "
                                         "de neutraliser temporairement l'exonération JEI / JEU sur les contrats "
                                         "concernées jusqu'à la fin de l'année civile en cours");
    // December: Gamma's contract, tracked in December, has a payslip with
    // eight zero gross lines: its limit is (12 - 8) x 5 x 3000 = 60000.
    Paie("INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_R_MT_3) VALUES (5, 2000, 0), (5, 2000, 0), (5, 2000, 0), "
         "(5, 2000, 0), (5, 2000, 0), (5, 2000, 0), (5, 2000, 0), (5, 2000, 0), (5, 2000, 1)");
    // Alpha's contract 1 is tracked in December as well, yet the expected result names only Gamma:
    // being tracked is not enough to be reported.
    Paie("INSERT INTO DONNEES_ZOVIVIVAZUD_BULLETIN (DSB_PERIODE, CTT_ID) VALUES ('202412', 4), ('202412', 1)");
    // December has its own wording, with the name after a colon and no advice for the rest of the
    // year.
    const QString decembre = QStringLiteral("La limite d'exonération JEI / JEU (5 fois le plafond annuel de la "
                                            "Sécurité Sociale sur l'année civile) est dépassée pour : Gamma");
    // Derived from Alpha's message, so the two differ by the name only.
    QString gamma = alpha;
    gamma.replace("pour Alpha.", "pour Gamma.");
    const struct
    {
        const char* Nom;
        const char* Periode;
        QStringList Lignes;
    } Cas[] = {
        {"mars: Alpha sur l'année, Gamma sur le mois", "202403", {alpha, gamma}},
        {"février: Alpha sur deux mois", "202402", {alpha}},
        {"janvier: Alpha sous la limite", "202401", {}},
        {"décembre: Gamma sur (12 - 8) mois au plafond de juillet 2024", "202412", {decembre}},
    };
    for (const auto& c : Cas) {
        SCOPED_TRACE(c.Nom);
        // The order counts too: in March, Alpha comes before Gamma.
        EXPECT_EQ(TServicesVueDossier::CalculerDepassementExoJeiJeu("DOS009", c.Periode), c.Lignes);
    }
}

TEST_F(MariaDbReinitialisation, ImportSignaletiqueTantQueRienNEstClos)
{
    // A single row, the open period: nothing has been closed yet for this address.
    Sup(QStringLiteral("INSERT INTO AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE, AD_B_EN_COURS) VALUES (%1, '202403', 1)")
            .arg(Adr));
    EXPECT_TRUE(TServicesVueDossier::ImportSignaletiquePossible(Adr));
    // A second row that is not open stands for a closed period, and this alone turns the answer to
    // false.
    Sup(QStringLiteral("INSERT INTO AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE, AD_B_EN_COURS) VALUES (%1, '202402', 0)")
            .arg(Adr));
    EXPECT_FALSE(TServicesVueDossier::ImportSignaletiquePossible(Adr));
}

TEST(FormModifEtatDecl, PreselectionEtResultat)
{
    // Each state with the index of the button it must check, -1 for none. The last three come
    // after 110 has checked a button, so the dialog must also be able to clear a choice, which
    // exclusive radio buttons do not allow by simply unchecking one.
    const struct
    {
        int Etat;
        int Item;
    } Preselections[] = {{30, 0},  {40, 0},  {50, 0},  {60, 0},  {70, 0}, {80, 1},  {90, 1},
                         {100, 1}, {120, 2}, {110, 3}, {20, -1}, {0, -1}, {130, -1}};
    TFormModifEtatDecl fiche;
    fiche.show();
    for (const auto& c : Preselections) {
        SCOPED_TRACE(c.Etat);
        fiche.Preselectionner(c.Etat);
        // All four buttons are read, so a second checked one would be noticed as well as a missing
        // one.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(fiche.Item(i)->isChecked(), i == c.Item) << i;
    }
    // Several states lead to one button, but a click gives back a single state: 30 to 70 all check
    // "Calculée", which returns 30.
    const struct
    {
        const char* Item;
        int Etat;
    } Resultats[] = {{"Calculée", 30}, {"Générée", 90}, {"Acceptée", 120}, {"Refusée", 110}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(Resultats[i].Item);
        EXPECT_EQ(fiche.Item(i)->text(), QString::fromUtf8(Resultats[i].Item));
        // State 20 checks nothing, so the result can only come from the click that follows.
        fiche.Preselectionner(20);
        // The OK of the previous round closed the dialog.
        fiche.show();
        QTest::mouseClick(fiche.Item(i), Qt::LeftButton);
        QTest::mouseClick(fiche.findChild<QPushButton*>("ButtonOK"), Qt::LeftButton);
        EXPECT_EQ(fiche.result(), QDialog::Accepted);
        EXPECT_EQ(fiche.EtatChoisi(), Resultats[i].Etat);
    }
    // OK without a choice, a cancel after one: 0.
    fiche.Preselectionner(20);
    fiche.show();
    QTest::mouseClick(fiche.findChild<QPushButton*>("ButtonOK"), Qt::LeftButton);
    EXPECT_EQ(fiche.EtatChoisi(), 0);
    // State 120 checks a button, so the 0 expected below is due to the cancel and not to a lack of
    // choice.
    fiche.Preselectionner(120);
    fiche.show();
    QTest::mouseClick(fiche.findChild<QPushButton*>("ButtonAnnuler"), Qt::LeftButton);
    EXPECT_EQ(fiche.result(), QDialog::Rejected);
    EXPECT_EQ(fiche.EtatChoisi(), 0);
}

TEST_F(MariaDbReinitialisation, DialogueChoixDeLaPeriode)
{
    Remplir({"202402", "202403"}, "202403");
    const QByteArray paie = Dump("paie_dos009");
    const QByteArray sup = Dump("c_zovivivazud_paie");
    // Reponse stays at 0 for now, so the boxes get the capture's own answer, which does not
    // confirm.
    Reponses boites;
    TFormChoixPeriode fiche;
    fiche.DefinirDossier("DOS009", Adr);
    fiche.show();
    // What the mask lets through but is no period, then a half-typed one.
    for (const char* frappe : {"202413", "2024/1", "20"}) {
        SCOPED_TRACE(frappe);
        boites.Messages.clear();
        // The field still holds the previous entry, so it is emptied before typing.
        fiche.MaskEditPeriode()->clear();
        fiche.MaskEditPeriode()->setFocus();
        QTest::keyClicks(fiche.MaskEditPeriode(), frappe);
        QTest::mouseClick(fiche.ButtonValider(), Qt::LeftButton);
        // One box only: an invalid period is reported before the confirmation is asked.
        EXPECT_EQ(boites.Messages, QStringList({TReinitialisationPeriode::MessagePeriodeInvalide}));
        EXPECT_TRUE(fiche.isVisible());
        EXPECT_EQ(Dump("paie_dos009"), paie);
        EXPECT_EQ(Dump("c_zovivivazud_paie"), sup);
    }
    // Cancel at the warning: nothing changes, the dialog closes.
    boites.Messages.clear();
    fiche.MaskEditPeriode()->clear();
    QTest::keyClicks(fiche.MaskEditPeriode(), "202406");
    // The period is read without the mask's separator.
    EXPECT_EQ(fiche.Periode(), "202406");
    QTest::mouseClick(fiche.ButtonValider(), Qt::LeftButton);
    EXPECT_EQ(boites.Messages, QStringList({TFormChoixPeriode::MessageConfirmation}));
    EXPECT_FALSE(fiche.isVisible());
    EXPECT_EQ(Dump("paie_dos009"), paie);
    // Yes: the file restarts at June.
    boites.Reponse = mrYes;
    boites.Messages.clear();
    // The dialog only hid itself and still holds 202406, so nothing is typed again.
    fiche.show();
    QTest::mouseClick(fiche.ButtonValider(), Qt::LeftButton);
    EXPECT_EQ(boites.Messages, QStringList({TFormChoixPeriode::MessageConfirmation}));
    EXPECT_FALSE(fiche.isVisible());
    // The two progress rows have given way to June alone.
    EXPECT_EQ(Sup("SELECT AD_PERIODE, AD_B_EN_COURS FROM AVANCEMENT_DOSSIER"), QStringList({"202406|1"}));
    EXPECT_EQ(ValeurPaie("SELECT COUNT(*) FROM BULLETIN"), "0");
}

TEST_F(MariaDbReinitialisation, UtilitaireDeReinitialisation)
{
    Remplir({"202402", "202403"}, "202403");
    // Payslips calculated in March block the utility on February.
    Sup(QStringLiteral("UPDATE AVANCEMENT_DOSSIER SET AD_NB_BUL_CALCULER = 2 WHERE AD_PERIODE = '202403'"));
    {
        TFormZovivivazudDevalidation bloque(nullptr, "DOS009", Adr, "202402");
        EXPECT_FALSE(bloque.ButtonInvalPeriode()->isEnabled());
        EXPECT_FALSE(bloque.ButtonPeriodePrec()->isEnabled());
        EXPECT_FALSE(bloque.ButtonChoixPeriode()->isEnabled());
        // The dialog is not shown, so isVisible() would be false in any case; isVisibleTo() tells
        // whether the badge would appear along with it.
        EXPECT_TRUE(bloque.ContexteInfoDevalidation()->isVisibleTo(&bloque));
        EXPECT_EQ(bloque.ContexteInfoDevalidation()->toolTip(), TFormZovivivazudDevalidation::TexteBlocage);
    }
    // Declared before any click, because a box opened without a capture would wait for a user.
    Reponses boites;
    // Same data, but opened on March itself: payslips calculated in the dialog's own period do not
    // block it.
    TFormZovivivazudDevalidation fiche(nullptr, "DOS009", Adr, "202403");
    EXPECT_TRUE(fiche.ButtonInvalPeriode()->isEnabled());
    EXPECT_TRUE(fiche.ButtonPeriodePrec()->isEnabled());
    EXPECT_TRUE(fiche.ButtonChoixPeriode()->isEnabled());
    EXPECT_FALSE(fiche.ContexteInfoDevalidation()->isVisibleTo(&fiche));
    fiche.show();
    // A failing last statement: shown once, no success box, the dialog
    // stays and both bases are as they were.
    Paie("CREATE TRIGGER echec BEFORE DELETE ON RTT_SUIVI FOR EACH ROW "
         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'echec voulu'");
    // Taken after the trigger is created, as the dumps include it.
    const QByteArray paie = Dump("paie_dos009");
    const QByteArray sup = Dump("c_zovivivazud_paie");
    // The handler is called directly; a failure inside it must end up in a box and not reach the
    // test as an exception.
    fiche.ButtonInvalPeriodeClick();
    // Checked before the first message is read; a second one would mean that success was announced
    // after the error.
    ASSERT_EQ(boites.Messages.size(), 1);
    EXPECT_TRUE(boites.Messages[0].contains("echec voulu")) << boites.Messages[0].toStdString();
    EXPECT_TRUE(fiche.isVisible());
    EXPECT_EQ(Dump("paie_dos009"), paie);
    EXPECT_EQ(Dump("c_zovivivazud_paie"), sup);
    // Again once the cause is gone: done, the success box, closed.
    Paie("DROP TRIGGER echec");
    boites.Messages.clear();
    // Same dialog and same bases as for the failure, so this also shows that the utility can be
    // used again without reopening it.
    fiche.ButtonInvalPeriodeClick();
    EXPECT_EQ(boites.Messages, QStringList({QStringLiteral("Réinitialisation de la période terminée")}));
    EXPECT_FALSE(fiche.isVisible());
    // The utility leaves the payroll base in the state that a direct call to the reset does.
    VerifierMarsReinitialise();
}
