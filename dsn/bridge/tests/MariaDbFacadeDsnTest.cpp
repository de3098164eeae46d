// The DSN facade over the stand-in component on the private MariaDB server:
// one environment per address id, the declaration window's name and closing
// procedure, DSN states, the structure files written once per DSN version,
// reports filed under the period of the latest call, and the system account
// asked of the console at each connection and written nowhere.

#include "dsn/bridge/tests/FacadeDsnEssai.h"
#include "foundation/log/QELLog.h"
#include "foundation/runtime/Exception.h"

#include <QFile>
#include <QScopeGuard>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

class MariaDbFacadeDsn : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!E.Preparer())
            GTEST_SKIP() << "pas de serveur MariaDB";
    }

    qint64 AjouterDsn(qint64 AdrId, const QString& Mois, qint64 Id = 0) { return E.AjouterDsn(AdrId, Mois, Id); }
    static QString LireFichier(const QString& Chemin) { return TFacadeDsnEssai::LireFichier(Chemin); }

    TFacadeDsnEssai E;
};

TEST_F(MariaDbFacadeDsn, UnEnvironnementParAdresse)
{
    int at = 0, acc = 0;
    const auto compter = [&](qint64 AdrId) {
        E.Facade->CompterDsnAt(E.Schema(AdrId), TFacadeDsnEssai::CodeDossier, "202403", at, acc, AdrId);
    };
    const struct
    {
        const char* Nom;
        std::function<void()> Action;
        int Nombre;
        bool Avec12;
        bool Avec13;
    } Etapes[] = {
        {"premier appel pour 12", [&] { compter(12); }, 1, true, false},
        {"second appel pour 12", [&] { compter(12); }, 1, true, false},
        {"appel pour 13", [&] { compter(13); }, 2, true, true},
        {"fermeture de 99, sans environnement", [&] { E.Facade->FermerDossier(99); }, 2, true, true},
        {"fermeture de 12", [&] { E.Facade->FermerDossier(12); }, 1, false, true},
        {"12 de nouveau", [&] { compter(12); }, 2, true, true},
    };
    const TEnvironnementDossier* premier12 = nullptr;
    for (const auto& etape : Etapes) {
        SCOPED_TRACE(etape.Nom);
        etape.Action();
        EXPECT_EQ(E.Facade->NombreEnvironnements(), etape.Nombre);
        EXPECT_EQ(E.Facade->Environnement(12) != nullptr, etape.Avec12);
        EXPECT_EQ(E.Facade->Environnement(13) != nullptr, etape.Avec13);
        if (!premier12)
            premier12 = E.Facade->Environnement(12);
        if (QLatin1StringView(etape.Nom) == QLatin1StringView("second appel pour 12")) {
            EXPECT_EQ(E.Facade->Environnement(12), premier12);
        }
    }
    // The service's client-file code is the address id in decimal; the
    // firm and the collaborator are shared, the collaborator without
    // password.
    ASSERT_NE(E.Facade->Collaborateur(), nullptr);
    EXPECT_EQ(E.Facade->Collaborateur()->Code(), QStringLiteral("COL01"));
    EXPECT_TRUE(E.Facade->Collaborateur()->Mdp().isEmpty());
    EXPECT_TRUE(E.Facade->Cabinet()->ValidationVersementAuto());
}

TEST_F(MariaDbFacadeDsn, EtatsDeDsn)
{
    const qint64 dsn = AjouterDsn(12, QStringLiteral("20240301"));
    const struct
    {
        int Etat;
        const char* Erreur;
    } Cas[] = {{10, nullptr}, {15, nullptr}, {20, nullptr}, {30, nullptr}, {40, nullptr},
               {25, "25 n'est pas un état de DSN correct."}, {0, "0 n'est pas un état de DSN correct."}};
    int dernier = 10;
    for (const auto& c : Cas) {
        SCOPED_TRACE(c.Etat);
        if (c.Erreur) {
            try {
                E.Facade->MajEtatDsn(E.Schema(12), TFacadeDsnEssai::CodeDossier, "202403", 12, dsn, c.Etat);
                ADD_FAILURE() << "aucune exception";
            } catch (const Exception& x) {
                EXPECT_EQ(x.Message(), QString::fromUtf8(c.Erreur));
            }
        } else {
            E.Facade->MajEtatDsn(E.Schema(12), TFacadeDsnEssai::CodeDossier, "202403", 12, dsn, c.Etat);
            dernier = c.Etat;
        }
        EXPECT_EQ(E.Sql(12, QStringLiteral("SELECT DSN_I_ETAT FROM DSN WHERE DSN_ID = %1").arg(dsn)),
                  QStringList{QString::number(dernier)});
    }
    // A refused state still leaves the environment made by its preamble.
    EXPECT_THROW(E.Facade->MajEtatDsn(E.Schema(31), TFacadeDsnEssai::CodeDossier, "202403", 31, dsn, 25), Exception);
    EXPECT_NE(E.Facade->Environnement(31), nullptr);
    // A DSN the base does not hold.
    try {
        E.Facade->MajEtatDsn(E.Schema(12), TFacadeDsnEssai::CodeDossier, "202403", 12, 987654, 20);
        ADD_FAILURE() << "aucune exception";
    } catch (const Exception& x) {
        EXPECT_TRUE(x.Message().contains(QStringLiteral("987654"))) << x.Message().toStdString();
    }
}

TEST_F(MariaDbFacadeDsn, FenetreNommeeEtProcedureDeFermeture)
{
    const qint64 dsn = AjouterDsn(12, QStringLiteral("20240301"), 345);
    int fermetures = 0;
    E.Facade->AfficherDsn(E.Schema(12), TFacadeDsnEssai::CodeDossier, "202403", 12, dsn, [&] { ++fermetures; });
    EXPECT_EQ(E.Fenetres.Noms, QStringList{QStringLiteral("FenetreDsn_12_345")});
    EXPECT_EQ(fermetures, 1);
    ASSERT_EQ(E.Fenetres.Dsns.size(), 1);
    EXPECT_EQ(E.Fenetres.Dsns[0]->Id(), 345);
    EXPECT_EQ(E.Fenetres.Caches[0], &E.Facade->Environnement(12)->Cache());

    // A later operation on the same DSN works on the header the window had.
    E.Facade->MajEtatDsn(E.Schema(12), TFacadeDsnEssai::CodeDossier, "202403", 12, dsn, 20);
    EXPECT_EQ(E.Fenetres.Dsns[0]->Etat(), 20);
    EXPECT_EQ(&E.Facade->Environnement(12)->TrouverDsn(345), E.Fenetres.Dsns[0]);

    // A DSN that does not exist: no window, no closing procedure.
    EXPECT_THROW(E.Facade->AfficherDsn(E.Schema(12), TFacadeDsnEssai::CodeDossier, "202403", 12, 987654,
                                       [&] { ++fermetures; }),
                 Exception);
    EXPECT_EQ(fermetures, 1);
    EXPECT_EQ(E.Fenetres.Noms.size(), 1);
}

TEST_F(MariaDbFacadeDsn, SansEcransLaFermetureSuitQuandMeme)
{
    const qint64 dsn = AjouterDsn(12, QStringLiteral("20240301"));
    IFenetresDsn::Enregistrer(nullptr);
    QELLog::Ecrire(QStringLiteral("MariaDbFacadeDsn.Marque"));
    int fermetures = 0;
    E.Facade->AfficherDsn(E.Schema(12), TFacadeDsnEssai::CodeDossier, "202403", 12, dsn, [&] { ++fermetures; });
    IFenetresDsn::Enregistrer(&E.Fenetres);
    EXPECT_EQ(fermetures, 1);
    QStringList traces;
    QELLog::RetournerFinTracer(traces, 1000);
    EXPECT_EQ(traces.filter(QStringLiteral("IFenetresDsn.AfficherDetailDsn -> FenetreDsn_12_%1").arg(dsn)).size(), 1)
        << traces.join(u'\n').toStdString();
}

// The structure files are written at the first call, then again only when
// the DSN version of the common base changes.
TEST_F(MariaDbFacadeDsn, StructureEcriteQuandLaVersionChange)
{
    const QString ini = E.Temp.path() + QStringLiteral("/Struct/DSN.INI");
    const QString sql = E.Temp.path() + QStringLiteral("/Struct/DSN.SQL");
    E.Environnement(12);
    EXPECT_EQ(LireFichier(ini), QStringLiteral("2"));
    EXPECT_TRUE(LireFichier(sql).startsWith(QStringLiteral("#STRUCTURE - VERSION:2")));

    const auto marquer = [&] {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("marque");
    };
    marquer();
    E.Environnement(12);
    E.Environnement(13);
    EXPECT_EQ(LireFichier(ini), QStringLiteral("marque"));

    E.EnregistrerVersionDsn(3);
    E.Environnement(12);
    EXPECT_EQ(LireFichier(ini), QStringLiteral("3"));

    // Files removed meanwhile are written again.
    QFile::remove(ini);
    E.Environnement(12);
    EXPECT_EQ(LireFichier(ini), QStringLiteral("3"));
}

// A report of the environment is filed under the period of the facade's
// latest call, its doubled backslashes made single.
TEST_F(MariaDbFacadeDsn, RapportClasseSousLaPeriodeDeLAppel)
{
    E.Environnement(12, QStringLiteral("202401"));
    TEnvironnementDossier& env = E.Environnement(12, QStringLiteral("202403"));
    EXPECT_EQ(env.ClientEdition().Periode(), QStringLiteral("202403"));
    QString erreur = QStringLiteral("pas appelé");
    env.ClientEdition().FSurArchivageGED(QStringLiteral("77"), QStringLiteral("C:\\\\tmp\\\\edition.pdf"), erreur,
                                         QStringLiteral("ETA_ID=1;SAL_ID=2"), false, QStringLiteral("Rémunérations"));
    EXPECT_TRUE(erreur.isEmpty());
    ASSERT_EQ(E.Console.Classements.size(), 1);
    EXPECT_EQ(E.Console.Classements[0],
              (QStringList{TFacadeDsnEssai::CodeDossier, QStringLiteral("C:\\tmp\\edition.pdf"),
                           QStringLiteral("ETA_ID=1;SAL_ID=2"), QStringLiteral("202403"), QStringLiteral("PAIE"),
                           QStringLiteral("Rémunérations"), QStringLiteral("77")}));
}

// The facade keeps no system password: an environment opened after the
// account's password changed connects with the new one, one opened with the
// old one fails, and neither password reaches the log or the trace.
TEST_F(MariaDbFacadeDsn, LeCompteSystemeEstDemandeAChaqueConnexion)
{
    const QString compte = QStringLiteral("facade_") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    const QString ancien = QStringLiteral("Ancien-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    const QString nouveau = QStringLiteral("Nouveau-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    const auto sqlServeur = [&](const QString& Requete) { E.Bases.Sql(E.Bases.Commune, Requete); };
    for (const char* hote : {"%", "localhost"})
        sqlServeur(QStringLiteral("CREATE USER '%1'@'%2' IDENTIFIED BY '%3'; GRANT ALL ON *.* TO '%1'@'%2'")
                       .arg(compte, QLatin1StringView(hote), ancien));
    const auto supprimer = qScopeGuard([&] {
        for (const char* hote : {"%", "localhost"})
            sqlServeur(QStringLiteral("DROP USER IF EXISTS '%1'@'%2'").arg(compte, QLatin1StringView(hote)));
    });
    ASSERT_TRUE(QELLog::CreerFichierLog(E.Temp.path(), QStringLiteral("facade.rpt"), true));
    QELLog::Activer();
    const auto arreter = qScopeGuard([] {
        QELLog::Desactiver();
        QELLog::Initialiser();
    });

    E.Console.Compte = {compte, ancien};
    E.Environnement(21);
    const int demandes = E.Console.DemandesCompte;
    E.Environnement(21);
    EXPECT_EQ(E.Console.DemandesCompte, demandes) << "une connexion existante ne redemande rien";

    for (const char* hote : {"%", "localhost"})
        sqlServeur(QStringLiteral("ALTER USER '%1'@'%2' IDENTIFIED BY '%3'").arg(compte, QLatin1StringView(hote),
                                                                                  nouveau));
    EXPECT_THROW(E.Environnement(22), Exception) << "l'ancien mot de passe est refusé";
    EXPECT_EQ(E.Facade->Environnement(22), nullptr);
    E.Console.Compte = {compte, nouveau};
    E.Environnement(22);
    EXPECT_NE(E.Facade->Environnement(22), nullptr);
    EXPECT_EQ(E.Facade->NombreEnvironnements(), 2);

    QStringList traces;
    QELLog::RetournerFinTracer(traces, 100000);
    QELLog::AjouterErreursEnCache(traces);
    traces << LireFichier(QELLog::ObtenirNomFichierErreurEnCours());
    const QString tout = traces.join(u'\n');
    EXPECT_FALSE(tout.isEmpty());
    EXPECT_FALSE(tout.contains(ancien));
    EXPECT_FALSE(tout.contains(nouveau));
}

} // namespace
