// Several collaborators on one firm at once, each session a process of its
// own with its own connections, released together: closing a period once,
// recounts beside closings, first writes of a parameter key, the period
// tools against a closing and under the restore lock, DSN validations beside
// control results. The truth comes from the mariadb client.
#include "console/serveur/VerrouRestauration.h"
#include "console/tests/services/BasesConsoleMariaDb.h"
#include "console/tests/session/SessionsConsole.h"
#include "demo/generateur/GenerateurDemo.h"
#include "demo/generateur/PartiePaieDemo.h"

#include "testsupport/ClientMariaDb.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

using qeltest::BasesConsoleMariaDb;

namespace {

// Common ground for the session tests. Demo fills the bases, Lancer runs one process per list of
// operations, and the helpers read the result through the client or put a file back to a known
// state. Several helpers use ASSERT, which leaves the helper but not the test, so tests that
// depend on them look at HasFatalFailure.
class MariaDbSessionsConcurrentes : public BasesConsoleMariaDb
{
protected:
    void Demo(int NbDossiers)
    {
        TGenerateurDemo g(OptionsDemo(11, NbDossiers, 6, 3));
        // The payroll part has to be added before Executer, which writes what the generator holds
        // at that moment.
        g.Ajouter(std::make_unique<TPartiePaieDemo>());
        g.Executer(Cnx);
    }
    // Each inner list is the work of one session. The results come back in the order of
    // Operations, which the tests use to match a result with its request.
    std::vector<qeltest::TFinSession> Lancer(const std::vector<QStringList>& Operations)
    {
        qeltest::TReglagesSession r;
        // The session program is looked for beside the test program, so the current folder does
        // not matter but both must be built into the same one.
        r.Programme = QCoreApplication::applicationDirPath() + QStringLiteral("/SessionConsoleEssai");
        r.Hote = Serveur.Host;
        r.Port = Serveur.Port;
        r.Utilisateur = Compte;
        r.MotDePasse = MotDePasseCompte;
        r.Prefixe = Prefixe;
        return qeltest::LancerSessions(r, Operations);
    }
    QStringList Paie(const QString& Code, const QString& Requete) { return Client(Nom("paie_" + Code), Requete); }
    QStringList Sup(const QString& Requete) { return Client(Nom("c_zovivivazud_paie"), Requete); }
    // File numbers start at 1 and are padded to three digits: 1 gives DOS001, 20 gives DOS020.
    static QString Code(int I) { return QStringLiteral("DOS%1").arg(I, 3, 10, QChar(u'0')); }
    // The address matching Code(I) in the supervisor's base: file 1 has 1000, file 20 has 1019.
    static int Adresse(int I) { return 999 + I; }

    // What the payroll base should hold for April after one closing of
    // March: the maintained values carried, one tracking row per present
    // contract.
    QStringList Attendu(const QString& Code)
    {
        // One row with two counts, in the same order as Avril, so the two can be compared
        // directly. Dates compare as text: an exit on 20240415 sorts after 202404 and the contract
        // is still present, while 20240331 sorts before it and the contract is out, unless a
        // cancelled or forgotten bulletin brings it back.
        return Paie(Code,
                    "SELECT (SELECT COUNT(*) FROM VALEUR_REFERENCE WHERE VR_PERIODE = '202403' AND VR_B_MAINTIEN <> 0 "
                    "AND CTT_ID <> 0 AND CTT_ID NOT IN (SELECT CTT_ID FROM CONTRAT WHERE CTT_DATE_SORTIE BETWEEN "
                    "'20240301' AND '20240331')), (SELECT COUNT(*) FROM CONTRAT WHERE CTT_DATE_ENTREE <> '' AND "
                    "CTT_DATE_ENTREE <= '202404' AND (CTT_DATE_SORTIE >= '202404' OR CTT_DATE_SORTIE = '' OR CTT_ID "
                    "IN (SELECT CTT_ID FROM BULLETINS_ANNULES_OU_OUBLIES WHERE BAO_PERIODE_BULLETIN_ANNULATION = "
                    "'202404')))");
    }
    // The whole payroll base of a file and its progress rows (without their
    // row numbers), as the mariadb client sees them.
    QByteArray Etat(const QString& Code, int Adr)
    {
        // Two dumps are compared byte for byte, so the options drop the date and the comments,
        // which could differ between dumps of identical data.
        const qeltest::TResultatClient r = qeltest::ExecuterClientMariaDb(
            Serveur, "mariadb-dump",
            {"--default-character-set=utf8mb4", "--skip-dump-date", "--skip-comments", Nom("paie_" + Code.toLower())});
        // EXPECT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(r.Code, 0) << r.Erreurs.toStdString();
        // A rolled-back insert still moves the auto-increment counter.
        return QString::fromUtf8(r.Sortie).remove(QRegularExpression(" AUTO_INCREMENT=[0-9]+")).toUtf8()
            + Sup(QStringLiteral("SELECT AD_PERIODE, AD_B_EN_COURS, AD_I_NB_SAL, AD_NB_BUL_TOTAL, AD_NB_BUL_CALCULER, "
                                 "AD_NB_BUL_VALIDER, AD_NB_BUL_VIRER, AD_NB_BUL_A_VIRER, AD_NB_DSN_ACCEPTER, "
                                 "AD_NB_DSN_TOTAL, AD_BULLETIN_A_CALCULER, AD_DSN_A_CALCULER, AD_DSN_A_GENERER, "
                                 "AD_COMMENTAIRE FROM AVANCEMENT_DOSSIER WHERE ADR_ID = %1 ORDER BY AD_PERIODE")
                      .arg(Adr))
                  .join(u'\n')
                  .toUtf8();
    }
    // The file's payroll base and progress rows kept aside, then put back.
    void Garder(const QString& Code, int Adr)
    {
        // An ASSERT in this lambda leaves the lambda alone: the second dump is still attempted,
        // and the failure shows through HasFatalFailure.
        const auto garder = [&](const QString& Fichier, const QStringList& Arguments) {
            const qeltest::TResultatClient r = qeltest::ExecuterClientMariaDb(Serveur, "mariadb-dump", Arguments);
            ASSERT_EQ(r.Code, 0) << r.Erreurs.toStdString();
            QFile f(Dossier.filePath(Fichier));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(r.Sortie);
        };
        // A dump of a single base carries no CREATE DATABASE, which is why Remettre creates the
        // base and names it when loading.
        garder("paie.sql", {"--default-character-set=utf8mb4", "--triggers", Nom("paie_" + Code.toLower())});
        // Rows alone, for this file alone. With the table's definition in the dump, reloading
        // would drop a table that also holds the progress of the other files.
        garder("avancement.sql",
               {"--default-character-set=utf8mb4", "--no-create-info", QStringLiteral("--where=ADR_ID = %1").arg(Adr),
                Nom("c_zovivivazud_paie"), "AVANCEMENT_DOSSIER"});
    }
    // Returns the file to the state saved by Garder, which must have run first. No session may be
    // working on the file meanwhile.
    void Remettre(const QString& Code, int Adr)
    {
        const QString paie = Nom("paie_" + Code.toLower());
        // Dropping the whole base also removes tables created since the dump, which loading over
        // the old base would leave in place.
        Cnx.Executer(QStringLiteral("DROP DATABASE `%1`").arg(paie));
        Cnx.Executer(QStringLiteral("CREATE DATABASE `%1`").arg(paie));
        // The saved rows are inserted again below, so the current ones must go first or they would
        // collide or add up. The period opened by a closing disappears here too.
        Sup(QStringLiteral("DELETE FROM AVANCEMENT_DOSSIER WHERE ADR_ID = %1").arg(Adr));
        // Each dump goes into its own base: the payroll dump into the new empty one, the progress
        // rows into the supervisor's.
        for (const auto& [base, fichier] : {std::pair{paie, QStringLiteral("paie.sql")},
                                            std::pair{Nom("c_zovivivazud_paie"), QStringLiteral("avancement.sql")}}) {
            const qeltest::TResultatClient r = qeltest::ExecuterClientMariaDb(
                Serveur, "mariadb",
                {"--default-character-set=utf8mb4", base, "-e", "source " + Dossier.filePath(fichier)});
            ASSERT_EQ(r.Code, 0) << r.Erreurs.toStdString();
        }
    }
    // March of the file made closable as the view would show it (every
    // contract validated, every DSN accepted), its DSN without a DSN in the
    // DSN base (no DSN component in the sessions).
    void MarsCloturable(const QString& Code, int Adr)
    {
        Paie(Code, "UPDATE CONTRAT SET CTT_I_ETAT = 100 WHERE CTT_I_ETAT < 100");
        Paie(Code, "UPDATE donnees_zovivivazud_dsn SET DSN_ID = 0, DSN_LIEE_ID = 0");
        // One DSN accepted out of one: the two counters have to be equal for the period to show
        // every DSN as accepted.
        Sup(QStringLiteral("UPDATE AVANCEMENT_DOSSIER SET AD_NB_DSN_ACCEPTER = 1, AD_NB_DSN_TOTAL = 1 WHERE ADR_ID = "
                           "%1 AND AD_PERIODE = '202403'")
                .arg(Adr));
    }
    QStringList Avril(const QString& Code)
    {
        // Carried values first, then tracking rows. A closing that ran twice would show as counts
        // above those of Attendu.
        return Paie(Code,
                    "SELECT (SELECT COUNT(*) FROM VALEUR_REFERENCE WHERE VR_PERIODE = '202404'), (SELECT COUNT(*) "
                    "FROM DONNEES_ZOVIVIVAZUD_BULLETIN WHERE DSB_PERIODE = '202404')");
    }
};

} // namespace

TEST_F(MariaDbSessionsConcurrentes, UneSeuleClotureParmiLesSessionsSimultanees)
{
    Demo(3);
    // A closing uses up the file's March, so each group size gets its own file: 2 sessions on
    // DOS001, 5 on DOS002 and 20 on DOS003.
    const int nombres[] = {2, 5, 20};
    for (int i = 1; i <= 3; ++i) {
        const int n = nombres[i - 1];
        SCOPED_TRACE(QString("%1 sessions sur %2").arg(n).arg(Code(i)).toStdString());
        // Read before the sessions start, while March is still the current period.
        const QStringList attendu = Attendu(Code(i));
        const QString op = QStringLiteral("cloture:%1:%2:202403").arg(Code(i)).arg(Adresse(i));
        const auto fins = Lancer(std::vector<QStringList>(static_cast<size_t>(n), QStringList{op}));
        int reussies = 0;
        for (const auto& f : fins) {
            // Reussie speaks of the session's process, not of the closing: a refused closing is a
            // successful session whose line begins with ERREUR. Each operation gives one line,
            // either OK and the operation, or ERREUR, the operation, a tab and the message.
            ASSERT_TRUE(f.Reussie) << f.Erreur.toStdString();
            ASSERT_EQ(f.Lignes.size(), 1);
            if (f.Lignes[0] == "OK " + op)
                ++reussies;
            else
                EXPECT_EQ(f.Lignes[0],
                          "ERREUR " + op
                              + "\tTGestionPeriode.ValiderPeriode() : La période 202403 "
                                "n'est plus la période en cours du dossier "
                              + Code(i) + ".");
        }
        EXPECT_EQ(reussies, 1);
        EXPECT_EQ(Avril(Code(i)), attendu);
        // One current period and no more: a March row still marked as current would add an entry
        // to this list.
        EXPECT_EQ(Sup(QStringLiteral("SELECT AD_PERIODE FROM AVANCEMENT_DOSSIER WHERE ADR_ID = %1 AND AD_B_EN_COURS "
                                     "<> 0")
                          .arg(Adresse(i))),
                  QStringList{"202404"});
        // Two closings that both created the next period would leave two rows here.
        EXPECT_EQ(Sup(QStringLiteral("SELECT COUNT(*) FROM AVANCEMENT_DOSSIER WHERE ADR_ID = %1 AND AD_PERIODE = "
                                     "'202404'")
                          .arg(Adresse(i))),
                  QStringList{"1"});
    }
}

TEST_F(MariaDbSessionsConcurrentes, PremieresEcrituresDUneCleNeuve)
{
    Demo(1);
    std::vector<QStringList> operations;
    QStringList valeurs;
    // Each value is ten characters repeated twelve times, 120 in all, and no two sessions write
    // the same one.
    for (int i = 0; i < 20; ++i) {
        // Each session's value is long enough that a mix of two would show.
        valeurs << QStringLiteral("session%1-").arg(i, 2, 10, QChar(u'0')).repeated(12);
        operations.push_back({QStringLiteral("param:DOS001:CLE_NEUVE:") + valeurs.back()});
    }
    const auto fins = Lancer(operations);
    for (const auto& f : fins) {
        ASSERT_TRUE(f.Reussie) << f.Erreur.toStdString();
        // The position of f in the vector gives back its operation. Every session must report OK,
        // including those that found the key already created by another.
        EXPECT_EQ(f.Lignes, QStringList{"OK " + operations[static_cast<size_t>(&f - fins.data())][0]});
    }
    const QStringList lignes = Paie("DOS001", "SELECT PD_VALEUR FROM PARAM_DOSSIER WHERE PD_CLE = 'CLE_NEUVE'");
    // Sessions that all find the key absent must still end with a single row. The ASSERT also
    // protects lignes[0] below.
    ASSERT_EQ(lignes.size(), 1);
    // Which session writes last is not determined, so any one of the values is accepted, provided
    // it is whole.
    EXPECT_TRUE(valeurs.contains(lignes[0])) << lignes[0].toStdString();
}

TEST_F(MariaDbSessionsConcurrentes, ClotureDeVingtDossiersPendantVingtRecomptes)
{
    const int nbDossiers = 20;
    Demo(nbDossiers);
    // The trailing blank lets each use add its own WHERE or ORDER BY.
    const QString compteurs = "SELECT ADR_ID, AD_PERIODE, AD_I_NB_SAL, AD_NB_BUL_TOTAL, AD_NB_BUL_CALCULER, "
                              "AD_NB_BUL_VALIDER, AD_NB_BUL_VIRER, AD_NB_BUL_A_VIRER, AD_NB_DSN_ACCEPTER, "
                              "AD_NB_DSN_TOTAL FROM AVANCEMENT_DOSSIER ";
    // The demo's counters are the truth (counted as the console counts).
    const QStringList avant = Sup(compteurs + "ORDER BY ADR_ID, AD_PERIODE");
    std::vector<QStringList> operations;
    QStringList recompte;
    for (int i = 1; i <= nbDossiers; ++i) {
        // One closing session per file. With the twenty recounting sessions added below, forty
        // processes run together.
        operations.push_back({QStringLiteral("cloture:%1:%2:202403").arg(Code(i)).arg(Adresse(i))});
        recompte << QStringLiteral("recompte:%1:%2").arg(Code(i)).arg(Adresse(i));
    }
    for (int s = 0; s < 20; ++s) {
        // Each recounting session goes through the firm from another file.
        QStringList tour = recompte.mid(s) + recompte.mid(0, s);
        // For s = 3 the round starts at DOS004, goes up to DOS020 and ends with DOS001 to DOS003.
        // Every file is thus the starting point of one session, and recounts fall before, during
        // and after its closing.
        operations.push_back(tour);
    }
    const auto fins = Lancer(operations);
    for (const auto& f : fins) {
        SCOPED_TRACE(f.Lignes.join(" / ").toStdString());
        ASSERT_TRUE(f.Reussie) << f.Erreur.toStdString();
        // Unlike rival closings of one file, nothing may be refused here: a recount and a closing
        // of the same file have to wait for each other, not fail.
        for (const QString& l : f.Lignes)
            EXPECT_TRUE(l.startsWith("OK ")) << l.toStdString();
    }
    // Every period that was there keeps its true counters; every file's
    // April is open, with no counter or its true ones when a recount came
    // after the closing.
    EXPECT_EQ(Sup(compteurs + "WHERE AD_PERIODE <> '202404' ORDER BY ADR_ID, AD_PERIODE"), avant);
    for (int i = 1; i <= nbDossiers; ++i) {
        SCOPED_TRACE(Code(i).toStdString());
        EXPECT_EQ(Sup(QStringLiteral("SELECT AD_PERIODE FROM AVANCEMENT_DOSSIER WHERE ADR_ID = %1 AND AD_B_EN_COURS "
                                     "<> 0")
                          .arg(Adresse(i))),
                  QStringList{"202404"});
        // The shared end of both counts. The first then keeps the rows with no adjustment period,
        // the second takes them all, matching the two stored counters in order.
        const QString ou = " FROM DONNEES_ZOVIVIVAZUD_BULLETIN WHERE DSB_PERIODE = '202404'";
        const QString vrai =
            Paie(Code(i), "SELECT (SELECT COUNT(*)" + ou + " AND DSB_PERIODE_REGUL = ''), (SELECT COUNT(*)" + ou + ")")
                .value(0);
        const QString stocke = Sup(QStringLiteral("SELECT AD_I_NB_SAL, AD_NB_BUL_TOTAL FROM AVANCEMENT_DOSSIER WHERE "
                                                  "ADR_ID = %1 AND AD_PERIODE = '202404'")
                                       .arg(Adresse(i)))
                                   .value(0);
        // 0|0 is what the closing leaves when no recount came after it. Any other pair different
        // from the real counts would be a recount mixing two periods.
        EXPECT_TRUE(stocke == vrai || stocke == "0|0") << stocke.toStdString() << " / " << vrai.toStdString();
    }
}

TEST_F(MariaDbSessionsConcurrentes, OutilDePeriodeContreCloture)
{
    Demo(1);
    const QString code = Code(1);
    const int adr = Adresse(1);
    // This comes before Garder, so that every reload brings back a March that can be closed.
    MarsCloturable(code, adr);
    Garder(code, adr);
    // Every state compared comes from a reloaded base.
    Remettre(code, adr);
    // A failed dump or reload has ended its helper, not this test; going on would compare states
    // from a damaged base.
    if (HasFatalFailure())
        return;
    const QString cloture = QStringLiteral("cloture-vue:%1:%2:202403").arg(code).arg(adr);
    // What each one leaves when it runs alone.
    std::map<QString, QByteArray> seul;
    // Each operation runs alone from the same saved state, and the state it leaves is recorded
    // under its own text. The recording has to come before Remettre, which erases it.
    for (const QString& op : {cloture, QStringLiteral("reinit:%1:%2:202403:202403").arg(code).arg(adr),
                              QStringLiteral("retour:%1:%2:202403:202403").arg(code).arg(adr)}) {
        const auto fins = Lancer(std::vector<QStringList>{QStringList{op}});
        ASSERT_TRUE(fins[0].Reussie) << fins[0].Erreur.toStdString();
        ASSERT_EQ(fins[0].Lignes, QStringList{"OK " + op});
        seul[op] = Etat(code, adr);
        Remettre(code, adr);
        ASSERT_FALSE(HasFatalFailure());
    }
    // If closing and reinitialising left the same state, the comparison further down could not
    // tell which of them had really taken effect.
    ASSERT_NE(seul[cloture], seul[QStringLiteral("reinit:%1:%2:202403:202403").arg(code).arg(adr)]);

    // The two ways of losing: the period has already moved on, or it is still current but was
    // changed since the session looked at it.
    const QStringList refus = {
        "La période 202403 n'est plus la période en cours du dossier " + code + ".",
        "La période 202403 du dossier " + code + " ne peut plus être clôturée : un autre collaborateur l'a modifiée.",
    };
    const struct
    {
        const char* Outil;
        // Counts the tool's own session, so the closings number one less: 20 means one tool
        // against 19 closings.
        int Sessions;
    } Cas[] = {{"reinit", 2}, {"retour", 2}, {"reinit", 5}, {"retour", 5}, {"reinit", 20}, {"retour", 20}};
    for (const auto& c : Cas) {
        SCOPED_TRACE(QStringLiteral("%1 contre %2 clôtures").arg(c.Outil).arg(c.Sessions - 1).toStdString());
        const QString outil = QStringLiteral("%1:%2:%3:202403:202403").arg(c.Outil, code).arg(adr);
        // The tool's session amid the closings.
        std::vector<QStringList> operations(static_cast<size_t>(c.Sessions - 1), QStringList{cloture});
        // The insertion point is half of Sessions: with 5, two closings stand before the tool and
        // two after; with 20, ten before and nine after.
        operations.insert(operations.begin() + (c.Sessions / 2), QStringList{outil});
        const auto fins = Lancer(operations);
        QString gagnant;
        int gagnants = 0;
        for (const auto& f : fins) {
            ASSERT_TRUE(f.Reussie) << f.Erreur.toStdString();
            ASSERT_EQ(f.Lignes.size(), 1);
            if (f.Lignes[0].startsWith("OK ")) {
                // Without its first three characters, "OK ", the line is the operation itself,
                // which is the key used in seul.
                gagnant = f.Lignes[0].mid(3);
                ++gagnants;
                continue;
            }
            const QString message = f.Lignes[0].section(u'\t', 1);
            // The message follows the first tab and begins with the name of the method that
            // refused. That name depends on the operation, so just the end is compared.
            EXPECT_TRUE(std::any_of(refus.begin(), refus.end(), [&](const QString& r) {
                return message.endsWith(" : " + r);
            })) << f.Lignes[0].toStdString();
        }
        EXPECT_EQ(gagnants, 1);
        // With no winner, seul[gagnant] would quietly add an empty entry; with several, the state
        // could not be attributed to one of them.
        if (gagnants == 1) {
            // Comparing inside EXPECT_TRUE keeps two complete dumps out of the failure text; the
            // winner's name is printed instead.
            EXPECT_TRUE(Etat(code, adr) == seul[gagnant]) << gagnant.toStdString();
        }
        Remettre(code, adr);
        ASSERT_FALSE(HasFatalFailure());
    }
}

TEST_F(MariaDbSessionsConcurrentes, OutilsDePeriodeSousLeVerrouDeRestauration)
{
    Demo(1);
    const QString code = Code(1);
    const int adr = Adresse(1);
    MarsCloturable(code, adr);
    // The lock as a restore now holds it: in the supervisor's base, which
    // the restore does not drop.
    Sup(QStringLiteral("INSERT INTO PARAM_CABINET (PC_CLE, PC_VALEUR) VALUES ('%1', '1')")
            .arg(TVerrouRestauration::CleSuperviseur(Nom("paie_" + code.toLower()))));
    // Taken once the lock and the preparation are in place, so a later difference can come from
    // nothing but the sessions.
    const QByteArray avant = Etat(code, adr);
    // The operations are dealt out in turn: 2 sessions run the first two, 5 run each one once, 20
    // run each one four times.
    const QStringList outils = {
        QStringLiteral("reinit:%1:%2:202403:202403").arg(code).arg(adr),
        QStringLiteral("retour:%1:%2:202403:202403").arg(code).arg(adr),
        QStringLiteral("choix:%1:%2:202401:202403").arg(code).arg(adr),
        QStringLiteral("cloture-vue:%1:%2:202403").arg(code).arg(adr),
        QStringLiteral("recompte:%1:%2").arg(code).arg(adr),
    };
    for (const int n : {2, 5, 20}) {
        SCOPED_TRACE(QString("%1 sessions").arg(n).toStdString());
        std::vector<QStringList> operations;
        for (int i = 0; i < n; ++i)
            operations.push_back({outils[i % outils.size()]});
        const auto fins = Lancer(operations);
        for (size_t i = 0; i < fins.size(); ++i) {
            ASSERT_TRUE(fins[i].Reussie) << fins[i].Erreur.toStdString();
            // The lock's message alone, as the collaborator reads it.
            EXPECT_EQ(fins[i].Lignes,
                      QStringList{"ERREUR " + operations[i][0] + u'\t' + TVerrouRestauration::MessageRefus});
        }
        // Refusals must come before any write. The base is not reloaded between rounds, so this
        // also guarantees that the next round starts from the same state.
        EXPECT_TRUE(Etat(code, adr) == avant);
    }
}

TEST_F(MariaDbSessionsConcurrentes, ValidationDesDsnAupresDesResultatsDuControleur)
{
    Demo(1);
    const QString code = Code(1);
    const int adr = Adresse(1);
    // Fifty calculated DSN of March, validated one after the other by one
    // session while others record the controller's results on the same rows.
    const int nb = 50;
    // The new rows are numbered after the existing ones: a highest DSD_ID of 120 gives 121 to 170.
    // On an empty table COALESCE makes the first one 1. The later conditions on DSD_ID >= premier
    // therefore touch these rows alone.
    const int premier = Paie(code, "SELECT COALESCE(MAX(DSD_ID), 0) + 1 FROM donnees_zovivivazud_dsn").value(0).toInt();
    QStringList valeurs;
    for (int i = 0; i < nb; ++i)
        valeurs << QStringLiteral("(%1, 1, 0, 0, 0, 30, '202403', '01', '01', '01', 0, 'avant')").arg(premier + i);
    Paie(code,
         "INSERT INTO donnees_zovivivazud_dsn (DSD_ID, ETAB_ID, CTT_ID, EVTS_ID, DSN_ID, DSD_I_ETAT, DSD_PERIODE, "
         "DSD_NATURE, DSD_CHAMP, DSD_TYPE, DSN_LIEE_ID, DSD_MEMO_COMMENTAIRE) VALUES "
             + valeurs.join(u','));
    // Set to 0 beforehand, so that the 1 expected at the end has to come from a session.
    Sup(QStringLiteral("UPDATE AVANCEMENT_DOSSIER SET AD_DSN_A_GENERER = 0 WHERE ADR_ID = %1").arg(adr));
    // First and last number, both included, hence the minus one.
    const QString ids = QStringLiteral("%1:%2").arg(premier).arg(premier + nb - 1);
    for (const int n : {2, 5}) {
        SCOPED_TRACE(QString("%1 sessions").arg(n).toStdString());
        // Each round needs rows back in state 30 with their first comment; otherwise the second
        // would find them already validated and already commented.
        Paie(code,
             QStringLiteral("UPDATE donnees_zovivivazud_dsn SET DSD_I_ETAT = 30, DSD_MEMO_COMMENTAIRE = 'avant' "
                            "WHERE DSD_ID >= %1")
                 .arg(premier));
        // Session 0 validates and the others record results over the same range of rows: with 5
        // sessions, one validation runs beside four controllers, told apart by i.
        std::vector<QStringList> operations{{QStringLiteral("valider-dsn:%1:%2:%3").arg(code).arg(adr).arg(ids)}};
        for (int i = 1; i < n; ++i)
            operations.push_back({QStringLiteral("ctrl-dsn:%1:%2:%3:%4").arg(code, ids).arg(i).arg(1)});
        const auto fins = Lancer(operations);
        for (size_t i = 0; i < fins.size(); ++i) {
            ASSERT_TRUE(fins[i].Reussie) << fins[i].Erreur.toStdString();
            EXPECT_EQ(fins[i].Lignes, QStringList{"OK " + operations[i][0]});
        }
        // Every validation kept, every row with one controller's lines.
        EXPECT_EQ(Paie(code,
                       QStringLiteral("SELECT DSD_I_ETAT, COUNT(*) FROM donnees_zovivivazud_dsn WHERE DSD_ID >= "
                                      "%1 GROUP BY DSD_I_ETAT")
                           .arg(premier)),
                  QStringList{QStringLiteral("60|%1").arg(nb)});
        // No row may keep 'avant' or lose its results to the validation. The % signs meant for
        // LIKE are not followed by a digit, so arg leaves them alone and fills %1.
        EXPECT_EQ(Paie(code,
                       QStringLiteral("SELECT COUNT(*) FROM donnees_zovivivazud_dsn WHERE DSD_ID >= %1 AND "
                                      "DSD_MEMO_COMMENTAIRE LIKE 'Le contrôleur DSN a remonté % erreur(s)%'")
                           .arg(premier)),
                  QStringList{QString::number(nb)});
        // The comparison in the SELECT turns any non-zero flag into 1. Just March is read, the
        // period of the validated rows.
        EXPECT_EQ(Sup(QStringLiteral("SELECT AD_DSN_A_GENERER <> 0 FROM AVANCEMENT_DOSSIER WHERE ADR_ID = %1 AND "
                                     "AD_PERIODE = '202403'")
                          .arg(adr)),
                  QStringList{"1"});
    }
}
