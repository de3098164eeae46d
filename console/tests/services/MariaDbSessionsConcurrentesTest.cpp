// Several collaborators on one firm at once, each session a process of its
// own with its own connections, released together: closing a period once,
// recounts beside closings, first writes of a parameter key. The truth comes
// from the mariadb client.
#include "console/tests/services/BasesConsoleMariaDb.h"
#include "console/tests/session/SessionsConsole.h"
#include "demo/generateur/GenerateurDemo.h"
#include "demo/generateur/PartiePaieDemo.h"

#include <QCoreApplication>

using qeltest::BasesConsoleMariaDb;

namespace {

class MariaDbSessionsConcurrentes : public BasesConsoleMariaDb
{
protected:
    void Demo(int NbDossiers)
    {
        TGenerateurDemo g(OptionsDemo(11, NbDossiers, 6, 3));
        g.Ajouter(std::make_unique<TPartiePaieDemo>());
        g.Executer(Cnx);
    }
    std::vector<qeltest::TFinSession> Lancer(const std::vector<QStringList>& Operations)
    {
        qeltest::TReglagesSession r;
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
    static QString Code(int I) { return QStringLiteral("DOS%1").arg(I, 3, 10, QChar(u'0')); }
    static int Adresse(int I) { return 999 + I; }

    // What the payroll base should hold for April after one closing of
    // March: the maintained values carried, one tracking row per present
    // contract.
    QStringList Attendu(const QString& Code)
    {
        return Paie(Code,
                    "SELECT (SELECT COUNT(*) FROM VALEUR_REFERENCE WHERE VR_PERIODE = '202403' AND VR_B_MAINTIEN <> 0 "
                    "AND CTT_ID <> 0 AND CTT_ID NOT IN (SELECT CTT_ID FROM CONTRAT WHERE CTT_DATE_SORTIE BETWEEN "
                    "'20240301' AND '20240331')), (SELECT COUNT(*) FROM CONTRAT WHERE CTT_DATE_ENTREE <> '' AND "
                    "CTT_DATE_ENTREE <= '202404' AND (CTT_DATE_SORTIE >= '202404' OR CTT_DATE_SORTIE = '' OR CTT_ID "
                    "IN (SELECT CTT_ID FROM BULLETINS_ANNULES_OU_OUBLIES WHERE BAO_PERIODE_BULLETIN_ANNULATION = "
                    "'202404')))");
    }
    QStringList Avril(const QString& Code)
    {
        return Paie(Code,
                    "SELECT (SELECT COUNT(*) FROM VALEUR_REFERENCE WHERE VR_PERIODE = '202404'), (SELECT COUNT(*) "
                    "FROM DONNEES_ZOVIVIVAZUD_BULLETIN WHERE DSB_PERIODE = '202404')");
    }
};

} // namespace

TEST_F(MariaDbSessionsConcurrentes, UneSeuleClotureParmiLesSessionsSimultanees)
{
    Demo(3);
    const int nombres[] = {2, 5, 20};
    for (int i = 1; i <= 3; ++i) {
        const int n = nombres[i - 1];
        SCOPED_TRACE(QString("%1 sessions sur %2").arg(n).arg(Code(i)).toStdString());
        const QStringList attendu = Attendu(Code(i));
        const QString op = QStringLiteral("cloture:%1:%2:202403").arg(Code(i)).arg(Adresse(i));
        const auto fins = Lancer(std::vector<QStringList>(static_cast<size_t>(n), QStringList{op}));
        int reussies = 0;
        for (const auto& f : fins) {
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
        EXPECT_EQ(Sup(QStringLiteral("SELECT AD_PERIODE FROM AVANCEMENT_DOSSIER WHERE ADR_ID = %1 AND AD_B_EN_COURS "
                                     "<> 0")
                          .arg(Adresse(i))),
                  QStringList{"202404"});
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
    for (int i = 0; i < 20; ++i) {
        // Each session's value is long enough that a mix of two would show.
        valeurs << QStringLiteral("session%1-").arg(i, 2, 10, QChar(u'0')).repeated(12);
        operations.push_back({QStringLiteral("param:DOS001:CLE_NEUVE:") + valeurs.back()});
    }
    const auto fins = Lancer(operations);
    for (const auto& f : fins) {
        ASSERT_TRUE(f.Reussie) << f.Erreur.toStdString();
        EXPECT_EQ(f.Lignes, QStringList{"OK " + operations[static_cast<size_t>(&f - fins.data())][0]});
    }
    const QStringList lignes = Paie("DOS001", "SELECT PD_VALEUR FROM PARAM_DOSSIER WHERE PD_CLE = 'CLE_NEUVE'");
    ASSERT_EQ(lignes.size(), 1);
    EXPECT_TRUE(valeurs.contains(lignes[0])) << lignes[0].toStdString();
}

TEST_F(MariaDbSessionsConcurrentes, ClotureDeVingtDossiersPendantVingtRecomptes)
{
    const int nbDossiers = 20;
    Demo(nbDossiers);
    const QString compteurs = "SELECT ADR_ID, AD_PERIODE, AD_I_NB_SAL, AD_NB_BUL_TOTAL, AD_NB_BUL_CALCULER, "
                              "AD_NB_BUL_VALIDER, AD_NB_BUL_VIRER, AD_NB_BUL_A_VIRER, AD_NB_DSN_ACCEPTER, "
                              "AD_NB_DSN_TOTAL FROM AVANCEMENT_DOSSIER ";
    // The demo's counters are the truth (counted as the console counts).
    const QStringList avant = Sup(compteurs + "ORDER BY ADR_ID, AD_PERIODE");
    std::vector<QStringList> operations;
    QStringList recompte;
    for (int i = 1; i <= nbDossiers; ++i) {
        operations.push_back({QStringLiteral("cloture:%1:%2:202403").arg(Code(i)).arg(Adresse(i))});
        recompte << QStringLiteral("recompte:%1:%2").arg(Code(i)).arg(Adresse(i));
    }
    for (int s = 0; s < 20; ++s) {
        // Each recounting session goes through the firm from another file.
        QStringList tour = recompte.mid(s) + recompte.mid(0, s);
        operations.push_back(tour);
    }
    const auto fins = Lancer(operations);
    for (const auto& f : fins) {
        SCOPED_TRACE(f.Lignes.join(" / ").toStdString());
        ASSERT_TRUE(f.Reussie) << f.Erreur.toStdString();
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
        const QString ou = " FROM DONNEES_ZOVIVIVAZUD_BULLETIN WHERE DSB_PERIODE = '202404'";
        const QString vrai =
            Paie(Code(i), "SELECT (SELECT COUNT(*)" + ou + " AND DSB_PERIODE_REGUL = ''), (SELECT COUNT(*)" + ou + ")")
                .value(0);
        const QString stocke = Sup(QStringLiteral("SELECT AD_I_NB_SAL, AD_NB_BUL_TOTAL FROM AVANCEMENT_DOSSIER WHERE "
                                                  "ADR_ID = %1 AND AD_PERIODE = '202404'")
                                       .arg(Adresse(i)))
                                   .value(0);
        EXPECT_TRUE(stocke == vrai || stocke == "0|0") << stocke.toStdString() << " / " << vrai.toStdString();
    }
}
