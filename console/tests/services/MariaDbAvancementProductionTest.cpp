// A client file's production reported through the stand-in component's
// progress tracking, on the demo firm: every value sent against the test's
// own count of the payroll base's rows (read with the mariadb client), the
// declarations of a period without rows, regularisation payslips, replaced
// monthly DSN, a leap February, the work-stoppage pair with and without
// the DSN facade, and a refused login.
#include "bridge/runtime/Right.h"
#include "console/base/InstallationBases.h"
#include "console/gestion/AvancementProduction.h"
#include "dsn/bridge/facade/GestionDsnCom.h"
#include "console/tests/services/DemoConsoleMariaDb.h"
#include "console/tests/services/GestionDsnComEssai.h"
#include "testsupport/MessagesCaptures.h"
#include "foundation/log/QELLog.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// The DSN facade as a double: the work-stoppage counts it is given, and
// what it was asked.
class TGestionDsnComDouble : public qeltest::TGestionDsnComEssai
{
public:
    // Notes its arguments as one line, "schema|file|period|adrId", and hands out the counts set by
    // the test. The number needs its own arg call, which fills the %4 left by the first.
    bool CompterDsnAt(const QString& Schema, const QString& CodeDossier, const QString& Periode, int& NbDsnAt,
                      int& NbDsnAtAcc, qint64 AdrId) override
    {
        Demandes << u"%1|%2|%3|%4"_s.arg(Schema, CodeDossier, Periode).arg(AdrId);
        NbDsnAt = At;
        NbDsnAtAcc = AtAcc;
        return true;
    }

    int At = 0;
    int AtAcc = 0;
    QStringList Demandes;
};

// Tests compare two independent views of a period. Rapporter runs the report and notes the
// component calls, Envoyees reads what the component stored, and Attendues recounts the payroll
// rows without using the report's code. Connecter must come first when values are expected to be
// sent.
class MariaDbAvancementProduction : public qeltest::DemoConsoleMariaDb
{
protected:
    void SetUp() override
    {
        DemoConsoleMariaDb::SetUp();
        ASSERT_TRUE(Journal.isValid());
        // The log goes to a folder of the test's own, where Journaux can read the lines back.
        ASSERT_TRUE(QELLog::CreerFichierLog(Journal.path(), u"test.rpt"_s, true));
        Generer(true);
        Paie = (Prefixe + TInstallationBases::NomBaseDossier(u"DOS001"_s)).toLower();
        // The latest period with payslip rows, in the form AAAAMM. An empty table gives no such
        // value, and the length check then stops the test before its body.
        Periode = Sql(u"SELECT MAX(DSB_PERIODE) FROM `%1`.DONNEES_ZOVIVIVAZUD_BULLETIN"_s.arg(Paie)).value(0);
        ASSERT_EQ(Periode.size(), 6);
    }
    void TearDown() override
    {
        // If the report throws, Rapporter does not reach the line that removes its observer, which
        // refers to a list that no longer exists; it is removed here in any case.
        TRight::DefinirObservateur(nullptr);
        // A double registered by a test is a local variable of it, already destroyed at this
        // point, so its pointer is dropped before the base class does its own cleaning up.
        TGestionDsnCom::Enregistrer(nullptr);
        DemoConsoleMariaDb::TearDown();
        // The log must not outlive its folder: the next tests would fail
        // writing to it.
        QELLog::Finaliser();
    }
    // Kept out of SetUp because one test needs nobody logged in. The login comes first, then the
    // choice of firm, then the check of the base. A failed assertion here ends this helper, and
    // the calling test carries on.
    void Connecter()
    {
        ASSERT_TRUE(Facade().Connecter(u"C1"_s, MdpCollab, AdresseServeur, BaseAnnuaire));
        Facade().SetCodeCabinetEnCours(u"CAB1"_s);
        ASSERT_EQ(ObtenirServeurQELPaie().ControlerBaseApresConnexion(), TServeurQELPaie::ecSucces);
    }

    // The values the component keeps for the file and period:
    // "code|NIC|count|planned date", sorted.
    QStringList Envoyees(const QString& P, const QString& Dossier = u"DOS001"_s)
    {
        // CONCAT_WS skips NULL columns, so a value stored without its date or NIC gives a shorter
        // line and fails the comparison.
        QStringList l = Sql(u"SELECT CONCAT_WS('|', CODE_PROD, NIC, NB_REALISE, DATE_PREVUE) FROM `%1`.AVC_VALEUR "
                            "WHERE ADR_CODE = '%2' AND AAAAMM = '%3'"_s.arg(BaseAnnuaire, Dossier, P));
        // The query sets no order; Attendues sorts in the same way, so the two lists can be
        // compared directly.
        l.sort();
        return l;
    }

    // The component calls of the report, by member.
    QStringList Rapporter(const QString& P, const QString& Dossier = u"DOS001"_s)
    {
        QStringList appels;
        // Names are kept in the order of the calls, which lets a test check what came last as well
        // as how many there were.
        TRight::DefinirObservateur([&](const TRight::TAppelRoute& A) {
            if (A.Type.endsWith(u"QELAvancement") && !A.Membre.isEmpty())
                appels << A.Membre;
        });
        TAvancementProduction::TraiterAvancementProduction(Dossier, P);
        // The observer writes into a local list and must be gone before this function returns.
        TRight::DefinirObservateur(nullptr);
        return appels;
    }

    // What the report must send, counted here row by row from the payroll
    // base.
    QStringList Attendues(const QString& P, int NbJours)
    {
        // A month has 28 to 31 days, so the number has two digits without padding: "202402" and 29
        // give "20240229".
        const QString dernierJour = P + QString::number(NbJours);
        QStringList l;
        // Payslips: per establishment, validated ones of the month and
        // regularisation ones; the planned date is a payslip's end date.
        QMap<QString, std::array<int, 2>> bulletins;
        // The date of the last row read for an establishment is the one kept.
        QMap<QString, QString> fins;
        for (const QString& r :
             Sql(u"SELECT E.ETAB_NIC, D.DSB_I_BUL_ETAT, D.DSB_PERIODE_REGUL, B.BUL_DATE_FIN FROM `%1`.DONNEES_"
                 "ZOVIVIVAZUD_BULLETIN D JOIN `%1`.BULLETIN B ON B.BUL_ID = D.BUL_ID JOIN `%1`.CONTRAT C ON C.CTT_ID "
                 "= D.CTT_ID JOIN `%1`.ETABLISSEMENT E ON E.ETAB_ID = C.ETAB_ID WHERE D.DSB_PERIODE = '%2'"_s.arg(Paie,
                                                                                                                  P))) {
            const QStringList c = r.split(u'\t');
            // The first access creates a pair of zeros, so an establishment with any row in the
            // period gets both lines, even with a count of 0.
            auto& n = bulletins[c[0]];
            // A regularisation payslip stays out of this count even in state 5. The two rows added
            // for establishment 99999 are in that state and give 0 here and 2 below.
            if (c[2].isEmpty() && c[1] == u"5")
                ++n[0];
            // The state is not looked at for regularisation payslips.
            if (!c[2].isEmpty())
                ++n[1];
            fins[c[0]] = c[3];
        }
        for (auto i = bulletins.cbegin(); i != bulletins.cend(); ++i) {
            l << u"AP_BULL|%1|%2|%3"_s.arg(i.key()).arg(i.value()[0]).arg(fins[i.key()]);
            l << u"AP_BULL_RATT|%1|%2|%3"_s.arg(i.key()).arg(i.value()[1]).arg(fins[i.key()]);
        }
        // DSN: per establishment, by nature and type.
        QMap<QString, std::array<int, 4>> dsn;
        for (const QString& r :
             Sql(u"SELECT E.ETAB_NIC, D.DSD_NATURE, D.DSD_TYPE FROM `%1`.DONNEES_ZOVIVIVAZUD_DSN D "
                 "JOIN `%1`.ETABLISSEMENT E ON E.ETAB_ID = D.ETAB_ID WHERE D.DSD_PERIODE = '%2'"_s.arg(Paie, P))) {
            const QStringList c = r.split(u'\t');
            auto& n = dsn[c[0]];
            // The base holds codes with a leading zero; as numbers, "01" and "1" are the same.
            const int nature = c[1].toInt();
            const int type = c[2].toInt();
            // Each test adds 0 or 1, and one row may count several times: nature 1 with type 3 is
            // both a monthly DSN and a replacing one, nature 1 with type 2 both a monthly and an
            // empty one. Natures 2 and 7 share the end-of-contract count.
            n[0] += nature == 1;
            n[1] += nature == 1 && type == 3;
            n[2] += nature == 2 || nature == 7;
            n[3] += type == 2;
        }
        for (auto i = dsn.cbegin(); i != dsn.cend(); ++i) {
            // The order of the codes must follow the four counters above, since the index k links
            // them. Counts of 0 are listed too.
            const char* codes[] = {"AP_DSN_MENS", "AP_DSN_MENS_AR", "AP_DSN_FC", "AP_DSN_NEANT"};
            for (int k = 0; k < 4; ++k)
                l << u"%1|%2|%3|%4"_s.arg(QLatin1String(codes[k]), i.key()).arg(i.value()[k]).arg(dernierJour);
        }
        // Hiring declarations done, per establishment of the period's
        // tracking rows.
        QMap<QString, int> dpae;
        for (const QString& r : Sql(u"SELECT E.ETAB_NIC, C.CTT_B_DPAE_EFFECTUEE FROM `%1`.DONNEES_ZOVIVIVAZUD_BULLETIN "
                                    "D JOIN `%1`.CONTRAT C ON C.CTT_ID = D.CTT_ID JOIN `%1`.ETABLISSEMENT E ON "
                                    "E.ETAB_ID = C.ETAB_ID WHERE D.DSB_PERIODE = '%2'"_s.arg(Paie, P))) {
            const QStringList c = r.split(u'\t');
            // This counts tracking rows, not contracts: a contract with two rows in the period
            // adds 2. Adding 0 still creates the entry, so an establishment without any
            // declaration is listed with 0.
            dpae[c[0]] += c[1].toInt() != 0 ? 1 : 0;
        }
        for (auto i = dpae.cbegin(); i != dpae.cend(); ++i)
            l << u"AP_DOC_DPAE|%1|%2|%3"_s.arg(i.key()).arg(i.value()).arg(dernierJour);
        l.sort();
        return l;
    }

    // Takes a period of six digits and knows leap years: 29 for "202402", 28 for "202302".
    int NbJours(const QString& P) { return QDate(P.left(4).toInt(), P.mid(4, 2).toInt(), 1).daysInMonth(); }

    QString Journaux()
    {
        // An unreadable log gives an empty text, so a check for a line in it fails instead of
        // stopping the test.
        QFile f(QELLog::ObtenirNomFichierErreurEnCours());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir Journal;
    QString Paie;
    QString Periode;
};

TEST_F(MariaDbAvancementProduction, ChaqueValeurEgaleAuCompteDeLaBasePaie)
{
    Connecter();
    // An establishment with regularisation payslips only, and a replaced
    // monthly DSN there.
    Sql(u"USE `%1`; INSERT INTO ETABLISSEMENT (ETAB_ID, ETAB_NIC) VALUES (900, '99999'); "
        "INSERT INTO CONTRAT (CTT_ID, ETAB_ID, CTT_B_DPAE_EFFECTUEE) VALUES (9000, 900, 1), (9001, 900, 0); "
        "INSERT INTO BULLETIN (BUL_ID, CTT_ID, BUL_DATE_FIN) VALUES (9000, 9000, '%2'), (9001, 9001, '%2'); "
        "INSERT INTO DONNEES_ZOVIVIVAZUD_BULLETIN (BUL_ID, CTT_ID, DSB_PERIODE, DSB_PERIODE_REGUL, DSB_I_BUL_ETAT) "
        "VALUES (9000, 9000, '%3', '200001', 5), (9001, 9001, '%3', '200002', 5); "
        "INSERT INTO DONNEES_ZOVIVIVAZUD_DSN (DSN_ID, ETAB_ID, DSD_PERIODE, DSD_NATURE, DSD_TYPE) "
        "VALUES (99001, 900, '%3', '01', '03');"_s.arg(Paie, Periode + u"28"_s, Periode));
    // Counted after the rows above are added and before the report runs, so nothing the report
    // does can influence it.
    const QStringList attendues = Attendues(Periode, NbJours(Periode));
    // The added establishment accounts for 7 lines: 2 for payslips, 4 for DSN and 1 for hiring
    // declarations. More than 8 means that others are covered as well.
    ASSERT_GT(attendues.size(), 8);
    const QStringList appels = Rapporter(Periode);
    EXPECT_EQ(Envoyees(Periode), attendues);
    // The stored rows alone might not show a value sent twice; the number of calls does.
    EXPECT_EQ(appels.count(u"AjouteValeur"_s), attendues.size());
    EXPECT_EQ(appels.count(u"AjouteCodeFamille"_s), 3);
    // Two codes for payslips, six for DSN and one for documents.
    EXPECT_EQ(appels.count(u"AjouteCode"_s), 9);
    // Applied once, after the last value.
    EXPECT_EQ(appels.count(u"Applique"_s), 1);
    EXPECT_GT(appels.indexOf(u"Applique"_s), appels.lastIndexOf(u"AjouteValeur"_s));

    const QString jour = Periode + QString::number(NbJours(Periode));
    // These lines are worked out by hand from the added rows, in case Attendues and the report
    // share a mistake. Payslips carry their own end date, the 28th, while the other values carry
    // the last day of the month. One of the two contracts has its declaration done, hence 1.
    EXPECT_TRUE(attendues.contains(u"AP_BULL|99999|0|%1"_s.arg(Periode + u"28"_s)));
    EXPECT_TRUE(attendues.contains(u"AP_BULL_RATT|99999|2|%1"_s.arg(Periode + u"28"_s)));
    EXPECT_TRUE(attendues.contains(u"AP_DSN_MENS|99999|1|%1"_s.arg(jour)));
    EXPECT_TRUE(attendues.contains(u"AP_DSN_MENS_AR|99999|1|%1"_s.arg(jour)));
    EXPECT_TRUE(attendues.contains(u"AP_DOC_DPAE|99999|1|%1"_s.arg(jour)));
    // Without the DSN module, no work-stoppage pair.
    EXPECT_FALSE(Envoyees(Periode).join(u'\n').contains(u"AP_DSN_AT"_s));
}

TEST_F(MariaDbAvancementProduction, SansLignesDeSuiviFamillesEtCodesSeulement)
{
    Connecter();
    // A period far beyond the demo data, for which no value is expected.
    const QStringList appels = Rapporter(u"209901"_s);
    EXPECT_EQ(appels.count(u"AjouteValeur"_s), 0);
    EXPECT_EQ(Envoyees(u"209901"_s), QStringList());
    EXPECT_EQ(Sql(u"SELECT CONCAT_WS('|', CODE, LIBELLE, TYPE, SOUS_TYPE) FROM `%1`.AVC_FAMILLE ORDER BY CODE"_s.arg(
                  BaseAnnuaire)),
              (QStringList{u"AP_BULL|QEL Paie Bulletins|20|1"_s, u"AP_DOC|QEL Paie Documents|20|1"_s,
                           u"AP_DSN|QEL Paie DSN|20|1"_s}));
    // The two work-stoppage codes are declared although no DSN facade is registered; without it,
    // just their values are left out.
    EXPECT_EQ(
        Sql(u"SELECT CONCAT_WS('|', CODE_FAMILLE, CODE_PROD, LIBELLE, DESCRIPTION, NIC_OBLIGATOIRE, "
            "JOURNAL_OBLIGATOIRE) FROM `%1`.AVC_CODE ORDER BY CODE_PROD"_s.arg(BaseAnnuaire)),
        (QStringList{
            u"AP_BULL|AP_BULL|Nombre de bulletins|Bulletins|-1|0"_s,
            u"AP_BULL|AP_BULL_RATT|Nombre de bulletins de rattachement|Bulletins de rattachement|-1|0"_s,
            u"AP_DOC|AP_DOC_DPAE|Nombre de déclaration préalable à l’embauche|DPAE|-1|0"_s,
            u"AP_DSN|AP_DSN_AT|Nombre de DSN AT hors accident|DSN AT|-1|0"_s,
            u"AP_DSN|AP_DSN_AT_ACC|Nombre de DSN AT accident|DSN AT Accident|-1|0"_s,
            u"AP_DSN|AP_DSN_FC|Nombre de DSN fin de contrat|DSN Fin de Contrat|-1|0"_s,
            u"AP_DSN|AP_DSN_MENS|Nombre de DSN mensuelle|DSN Mensuelle|-1|0"_s,
            u"AP_DSN|AP_DSN_MENS_AR|Nombre de DSN mensuelle annule et remplace|DSN Mensuelle Annule et Remplace|-1|0"_s,
            u"AP_DSN|AP_DSN_NEANT|Nombre de DSN normal sans indiv|DSN à Néant|-1|0"_s,
        }));
}

TEST_F(MariaDbAvancementProduction, FevrierBissextileEtPaireArretsDeTravail)
{
    Connecter();
    TGestionDsnComDouble dsn;
    // The two counts differ, so swapping them would show in the values sent.
    dsn.At = 2;
    dsn.AtAcc = 1;
    // The component side keeps a pointer to this local object; TearDown removes it.
    TGestionDsnCom::Enregistrer(&dsn);
    // An establishment of its own with an end-of-contract DSN and an
    // empty monthly one.
    const QString nic = u"99998"_s;
    // The first row, nature 02 and type 01, is an end-of-contract DSN. The second, nature 01 and
    // type 02, counts as monthly and as empty. The establishment therefore expects 1 monthly, 0
    // replacing, 1 end-of-contract and 1 empty.
    Sql(u"USE `%1`; INSERT INTO ETABLISSEMENT (ETAB_ID, ETAB_NIC) VALUES (901, '99998'); "
        "INSERT INTO DONNEES_ZOVIVIVAZUD_DSN (DSN_ID, ETAB_ID, DSD_PERIODE, DSD_NATURE, DSD_TYPE) VALUES "
        "(99002, 901, '202402', '02', '01'), (99003, 901, '202402', '01', '02')"_s.arg(Paie));
    Rapporter(u"202402"_s);

    const QStringList dossier =
        Sql(u"SELECT SIRET, adrid FROM `%1`.DOSSIER WHERE code = 'DOS001'"_s.arg(BaseAnnuaire)).value(0).split(u'\t');
    ASSERT_EQ(dossier.size(), 2);
    ASSERT_GE(dossier[0].size(), 5);
    // The last five digits of a SIRET are the NIC. The facade's counts are for the whole file,
    // with no establishment given, and are sent under this one.
    const QString nicSiege = dossier[0].right(5);
    // The list has a single entry, so the facade must be asked once, with the file's own schema
    // and adrid.
    EXPECT_EQ(dsn.Demandes,
              QStringList{u"%1|DOS001|202402|%2"_s.arg(ObtenirServeurQELPaie().GetSchemaDsn(u"DOS001"_s), dossier[1])});
    // Attendues reads the payroll base alone and knows nothing of the double, so the pair is added
    // by hand and the list sorted again.
    QStringList attendues = Attendues(u"202402"_s, 29);
    attendues << u"AP_DSN_AT|%1|2|20240229"_s.arg(nicSiege) << u"AP_DSN_AT_ACC|%1|1|20240229"_s.arg(nicSiege);
    attendues.sort();
    EXPECT_EQ(Envoyees(u"202402"_s), attendues);
    SCOPED_TRACE(attendues.join(u'\n').toStdString());
    for (const QString& v : {u"AP_DSN_MENS|%1|1|20240229"_s, u"AP_DSN_MENS_AR|%1|0|20240229"_s,
                             u"AP_DSN_FC|%1|1|20240229"_s, u"AP_DSN_NEANT|%1|1|20240229"_s})
        EXPECT_TRUE(attendues.contains(v.arg(nic))) << v.arg(nic).toStdString();
}

TEST_F(MariaDbAvancementProduction, ConnexionRefuseeUneLigneDeJournalRienDEnvoye)
{
    // Nobody is logged in: the component refuses the wrapper's login.
    qeltest::MessagesCaptures messages;
    // The period does have rows, so it is the refused login that keeps values from being sent. An
    // exception leaving the report would also fail the test here.
    const QStringList appels = Rapporter(Periode);
    EXPECT_EQ(appels.count(u"AjouteValeur"_s), 0);
    EXPECT_EQ(appels.count(u"Applique"_s), 0);
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM `%1`.AVC_VALEUR"_s.arg(BaseAnnuaire)), QStringList{u"0"_s});
    // The refusal must not open a message for the user; it is found in the log instead.
    EXPECT_TRUE(messages.Messages.isEmpty());
    const QString journal = Journaux();
    // The line must name both the file and the period, so a reader of the log knows which report
    // is missing.
    EXPECT_TRUE(journal.contains(u"TAvancementProduction : avancement de production du dossier DOS001 (%1) non "
                                 "envoyé : "_s.arg(Periode)))
        << journal.toStdString();
}

TEST_F(MariaDbAvancementProduction, PeriodeNonNumeriqueRefuseeAvantToutEnvoi)
{
    // Letters in the month, letters in the year, a month 13 and an empty period. The constructor
    // itself throws, so there is no object left with which to send anything.
    for (const QString& p : {u"2024AB"_s, u"XX2403"_s, u"202413"_s, QString()}) {
        SCOPED_TRACE(p.toStdString());
        EXPECT_THROW(TAvancementProduction(u"DOS001"_s, p), EConvertError);
    }
    EXPECT_EQ(TAvancementProduction(u"DOS001"_s, u"202402"_s).DernierJour(), u"20240229"_s);
    EXPECT_EQ(TAvancementProduction(u"DOS001"_s, u"202302"_s).DernierJour(), u"20230228"_s);
}

TEST_F(MariaDbAvancementProduction, LaFenetreRapporteLaPeriodeOuverteDuDossier)
{
    Connecter();
    const QString superviseur = (Prefixe + TInstallationBases::NomBaseZovivivazud()).toLower();
    const QString adrId = Sql(u"SELECT adrid FROM `%1`.DOSSIER WHERE code = 'DOS001'"_s.arg(BaseAnnuaire)).value(0);
    // The period is found here directly in the supervisor base: the highest one still marked as in
    // progress for the file.
    const QString ouverte = Sql(u"SELECT MAX(AD_PERIODE) FROM `%1`.AVANCEMENT_DOSSIER WHERE ADR_ID = %2 AND "
                                "AD_B_EN_COURS = 1"_s.arg(superviseur, adrId))
                                .value(0);
    ASSERT_EQ(ouverte.size(), 6);
    const QStringList attendues = Attendues(ouverte, NbJours(ouverte));
    ASSERT_FALSE(attendues.isEmpty());
    // The call is given the file alone and has to find the open period by itself.
    TAvancementProduction::PousserProductionDossier(u"DOS001"_s);
    EXPECT_EQ(Envoyees(ouverte), attendues);
    // No value may be stored under another period.
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM `%1`.AVC_VALEUR WHERE AAAAMM <> '%2'"_s.arg(BaseAnnuaire, ouverte)),
              QStringList{u"0"_s});

    // No open period: nothing asked of the component.
    Sql(u"UPDATE `%1`.AVANCEMENT_DOSSIER SET AD_B_EN_COURS = 0 WHERE ADR_ID = %2"_s.arg(superviseur, adrId));
    QStringList appels;
    // Unlike the one in Rapporter, this observer does not filter by type, so the names of calls to
    // other components may be listed too.
    TRight::DefinirObservateur([&](const TRight::TAppelRoute& A) { appels << A.Membre; });
    TAvancementProduction::PousserProductionDossier(u"DOS001"_s);
    TRight::DefinirObservateur(nullptr);
    EXPECT_FALSE(appels.contains(u"Applique"_s)) << appels.join(u' ').toStdString();
    // This differs from an open period without rows, where families and codes are still declared:
    // here the work stops before that.
    EXPECT_FALSE(appels.contains(u"AjouteCodeFamille"_s));
}

} // namespace
