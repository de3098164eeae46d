// The bridge data service's construction, connections and release, over the
// stand-in component on the private MariaDB server.
#include "testsupport/dsn/ServiceCTEssai.h"
#include "dsn/model/valeurs/DatesDsn.h"
#include "foundation/log/QELLog.h"

#include <QThread>

#include <mutex>
#include <set>
#include <thread>

namespace {

class MariaDbServiceQelPaieCT : public TEssaiServiceCT
{
protected:
    static qint64 AjouterDsn(TServiceQelPaieAbstrait& S, const QString& Mois)
    {
        return TBasesServiceCT::AjouterDsn(S, Mois);
    }
};

} // namespace

// Two client files side by side keep their own DSN base; freeing one leaves
// the other working; the assemblies were registered once for all of them.
TEST_F(MariaDbServiceQelPaieCT, DeuxDossiersCoteACote)
{
    const QString baseA = Bases.NouvelleBaseDsn(), baseB = Bases.NouvelleBaseDsn();
    auto a = Bases.Creer(baseA, QStringLiteral("101"));
    const qint64 dsnA = AjouterDsn(*a, QStringLiteral("20240301"));
    auto b = Bases.Creer(baseB, QStringLiteral("102"));
    const qint64 dsnB1 = AjouterDsn(*b, QStringLiteral("20240401"));
    const qint64 dsnB2 = AjouterDsn(*b, QStringLiteral("20240501"));

    ASSERT_EQ(a->RecupDsnDossiers()->Count(), 1);
    EXPECT_EQ(a->RecupDsnDossier(dsnA)->DateMois(), ChaineDsnVersDate(QStringLiteral("20240301")));
    EXPECT_EQ(b->RecupDsnDossiers()->Count(), 2);
    EXPECT_EQ(Bases.Sql(baseA, QStringLiteral("SELECT COUNT(*) FROM DSN")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(Bases.Sql(baseB, QStringLiteral("SELECT COUNT(*) FROM DSN")), QStringList{QStringLiteral("2")});
    (void)dsnB1;
    (void)dsnB2;

    b.reset();
    EXPECT_TRUE(a->PresenceDsn(dsnA));
    AjouterDsn(*a, QStringLiteral("20240401"));
    EXPECT_EQ(a->RecupDsnDossiers()->Count(), 2);

    // Built again and again: still the two assemblies of the first service.
    for (int i = 0; i < 2; ++i)
        Bases.Creer(baseB, QStringLiteral("102"));
    const QStringList assemblies = TMiddle::Assemblies();
    ASSERT_EQ(assemblies.size(), 2) << assemblies.join(u'\n').toStdString();
    EXPECT_TRUE(assemblies[0].endsWith(u"/QELDSN/QelDsn.Entites.dll"));
    EXPECT_TRUE(assemblies[1].endsWith(u"/QELDSN/QelDsn.Metier.dll"));
}

// A refused login raises the server's refusal from CreateMySql and leaves no
// component object behind; the next build with the right password works.
// Neither password shows in the message, the trace or the error log.
TEST_F(MariaDbServiceQelPaieCT, ConnexionRefuseeEnsuiteAcceptee)
{
    const QString base = Bases.NouvelleBaseDsn();
    const QString faux = QStringLiteral("MotDePasse-Faux-5824");
    try {
        Bases.Creer(base, QStringLiteral("17"), &faux);
        ADD_FAILURE() << "connexion acceptée";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(u"1045")) << e.Message().toStdString();
        EXPECT_FALSE(e.Message().contains(faux));
    }
    EXPECT_EQ(TRight::NombreObjetsLies(), ObjetsAvant);

    auto service = Bases.Creer(base);
    const qint64 dsn = AjouterDsn(*service, QStringLiteral("20240301"));
    EXPECT_TRUE(service->PresenceDsn(dsn));
    service.reset();

    QStringList trace;
    QELLog::RetournerFinTracer(trace, QELLog::TailleCache);
    QELLog::AjouterErreursEnCache(trace);
    const QString texte = trace.join(u'\n');
    EXPECT_FALSE(texte.contains(faux));
    ASSERT_FALSE(Bases.Serveur.Password.isEmpty());
    EXPECT_FALSE(texte.contains(Bases.Serveur.Password));
}

// The set-up runs on the wait's worker while the caller waits; the service
// then serves the calling thread. Released, it disconnects the data access
// and gives the report service back its Access folder before freeing it.
TEST_F(MariaDbServiceQelPaieCT, ConstruitSurUnTravailleurPuisUtiliseIci)
{
    std::mutex verrou;
    QStringList appels;
    std::thread::id filConnexion;
    TRight::DefinirObservateur([&](const TRight::TAppelRoute& A) {
        std::lock_guard garde(verrou);
        appels << A.Membre;
        if (A.Membre == u"CreerConnexionMySqlDossier")
            filConnexion = std::this_thread::get_id();
    });
    auto service = Bases.Creer(Bases.NouvelleBaseDsn());
    {
        std::lock_guard garde(verrou);
        EXPECT_NE(filConnexion, std::thread::id());
        EXPECT_NE(filConnexion, std::this_thread::get_id());
        // In order: firm, collaborator and client file before the bases.
        const qsizetype commun = appels.indexOf(QStringLiteral("CreerConnexionMySqlCommunStd"));
        EXPECT_GT(commun, appels.indexOf(QStringLiteral("CodeDossierEnCours")));
        EXPECT_GT(appels.indexOf(QStringLiteral("CreerConnexionMySqlDossier")), commun);
        EXPECT_GT(appels.indexOf(QStringLiteral("InitialiserMetierDSN")), commun);
        EXPECT_GT(appels.indexOf(QStringLiteral("DefinirRepVeqCabinetRs")),
                  appels.indexOf(QStringLiteral("RepertoireVeq")));
        appels.clear();
    }

    const qint64 dsn = AjouterDsn(*service, QStringLiteral("20240301"));
    EXPECT_EQ(service->RecupDsnDossier(dsn)->Id(), dsn);
    EXPECT_EQ(service->CreerNumeroOrdreDsn(), QStringLiteral("1"));
    EXPECT_EQ(service->CreerNumeroOrdreDsn(), QStringLiteral("2"));

    service.reset();
    std::lock_guard garde(verrou);
    const qsizetype deconnecter = appels.indexOf(QStringLiteral("Deconnecter"));
    ASSERT_GE(deconnecter, 0) << appels.join(u' ').toStdString();
    EXPECT_GT(appels.indexOf(QStringLiteral("InitialiserStandardJet")), deconnecter);
}

// An entered amount crosses the bridge as text and is stored as a number; a
// cleared one is NULL in the mariadb client. A payment is saved with the
// entered values copied: the cleared value replaces the stored one.
TEST_F(MariaDbServiceQelPaieCT, MontantSaisiEffaceEstNull)
{
    const QString base = Bases.NouvelleBaseDsn();
    auto service = Bases.Creer(base);
    TVersement v;
    v.SetDsnId(AjouterDsn(*service, QStringLiteral("20240301")));
    v.SetNetVerseCalc(100.0);
    v.SetNetVerseSaisi(1234.5);
    service->AjouterVersement(v);
    ASSERT_GT(v.Id(), 0);
    EXPECT_FALSE(v.EstModifie());
    EXPECT_EQ(v.NetVerse(), 1234.5);
    const QString ligne =
        QStringLiteral("SELECT VER_R_NET_VERSE_CALC, VER_R_NET_VERSE_SAISI FROM VERSEMENT WHERE VER_ID = %1")
            .arg(v.Id());
    EXPECT_EQ(Bases.Sql(base, ligne), QStringList{QStringLiteral("100|1234.5")});

    v.SetNetVerseSaisi(TDoubleNullable());
    service->SauverVersement(v);
    EXPECT_EQ(Bases.Sql(base, ligne), QStringList{QStringLiteral("100|NULL")});
    EXPECT_EQ(service->RecupVersement(v.Id())->NetVerse(), 100.0);
}

// The three deletions by identifier take the row of that Id and leave its
// neighbour of the same DSN.
TEST_F(MariaDbServiceQelPaieCT, SuppressionsParIdentifiant)
{
    auto service = Bases.Creer(Bases.NouvelleBaseDsn());
    TServiceQelPaieCT& s = *service;
    const qint64 dsn = AjouterDsn(s, QStringLiteral("20240301"));
    TDeclarationContrat contrat;
    contrat.SetDsnId(dsn);
    s.AjouterDeclarationContrat(contrat);
    const auto ids = [](const auto& Liste) {
        std::set<qint64> r;
        for (const auto& e : *Liste)
            r.insert(e->Id());
        return r;
    };
    const auto verifier = [&](auto Attacher, auto Ajouter, auto Supprimer, auto Lire, const char* Nom) {
        SCOPED_TRACE(Nom);
        using C = std::remove_reference_t<decltype(*Lire()->Items(0))>;
        C retiree, gardee;
        Attacher(retiree);
        Attacher(gardee);
        Ajouter(retiree);
        Ajouter(gardee);
        ASSERT_EQ(ids(Lire()), (std::set<qint64>{retiree.Id(), gardee.Id()}));
        Supprimer(retiree.Id());
        EXPECT_EQ(ids(Lire()), std::set<qint64>{gardee.Id()});
    };
    verifier([&](TLigneService& E) { E.SetDeclarationContratId(contrat.Id()); },
             [&](TLigneService& E) { s.AjouterLigneService(E); }, [&](qint64 Id) { s.SupprimerLigneService(Id); },
             [&] { return s.RecupLigneServiceParDsnId(dsn); }, "ligne de service");
    verifier([&](TCoordsBancairesSpec& E) { E.SetDsnId(dsn); },
             [&](TCoordsBancairesSpec& E) { s.AjouterCoordsBancairesSpec(E); },
             [&](qint64 Id) { s.SupprimerCoordsBancairesSpec(Id); },
             [&] { return s.RecupCoordsBancairesSpecsParDsnId(dsn); }, "coordonnées bancaires");
    verifier([&](TCpltOeth& E) { E.SetDsnId(dsn); }, [&](TCpltOeth& E) { s.AjouterCpltOeth(E); },
             [&](qint64 Id) { s.SupprimerCpltOeth(Id); }, [&] { return s.RecupCpltOethsParDsnId(dsn); }, "OETH");
}
