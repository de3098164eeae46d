#pragma once
// The bridge data service as the DSN facade builds it: the stand-in
// component registered in the bridge and named by the manifests beside the
// test executable, the common base made from its structure file on the
// private MariaDB server, and one DSN base per client file, made by the
// component from DSN.STRUCT when the service connects.

#include "bridge/runtime/Middle.h"
#include "bridge/runtime/Right.h"
#include "data/engines/mysql/QELConnexionMySQL.h"
#include "data/engines/mysql/QELStructureBase.h"
#include "dsn/bridge/module/ModuleQelDsn.h"
#include "dsn/bridge/service/ServiceQelPaieCT.h"
#include "dsn/bridge/standin/composant/ComposantDsn.h"
#include "dsn/bridge/standin/donnees/AccesDonneesDsn.h"
#include "dsn/bridge/standin/donnees/ConstructeurDeclarationDsn.h"
#include "dsn/model/valeurs/DatesDsn.h"
#include "testsupport/ClientMariaDb.h"
#include "testsupport/MariaDbTestServer.h"
#include "testsupport/RepertoireSource.h"
#include "testsupport/data/ConnexionMariaDb.h"

#include <QTemporaryFile>
#include <QUuid>

#include <gtest/gtest.h>

class TBasesServiceCT
{
public:
    TBasesServiceCT() = default;
    TBasesServiceCT(const TBasesServiceCT&) = delete;
    TBasesServiceCT& operator=(const TBasesServiceCT&) = delete;
    ~TBasesServiceCT() { Liberer(); }

    static QString FichierBase(const char* Nom)
    {
        return qeltest::RepertoireSource() + QStringLiteral("/console/base/") + QLatin1StringView(Nom);
    }

    // The component known to the bridge, its assemblies not registered yet:
    // the first service registers them.
    static void EnregistrerComposant()
    {
        TMiddle::Reinitialiser();
        ModuleQelDsn::OublierAssembliesDsn();
        ComposantDsn::Enregistrer();
    }
    static void OublierComposant()
    {
        TMiddle::Reinitialiser();
        ModuleQelDsn::OublierAssembliesDsn();
    }

    // The server and the common base; false without a server.
    bool Preparer()
    {
        Serveur = qeltest::MariaDbServer::FromEnvironment();
        if (!Serveur.Valid())
            return false;
        Commune = Serveur.CreateScratchDatabase(QStringLiteral("dsncommun"));
        qeltest::ReglerConnexion(Cnx, Serveur);
        QELStructureBase::CreerOuCompleterFichier(Cnx, Commune, FichierBase("DB_C_PAIEQEL.STRUCT"));
        if (!Ini.open())
            return false;
        Ini.write("2\r\n");
        Ini.flush();
        return true;
    }

    // A DSN base name of its own, dropped with the others.
    QString NouvelleBaseDsn()
    {
        const QString base = QStringLiteral("dsn_t") + QUuid::createUuid().toString(QUuid::Id128).left(10);
        FBasesDsn.append(base);
        return base;
    }

    QString Adresse() const { return Serveur.Host + u':' + QString::number(Serveur.Port); }

    std::unique_ptr<TServiceQelPaieCT> Creer(const QString& BaseDsn, const QString& CodeDossier = QStringLiteral("17"),
                                             const QString* MotDePasse = nullptr)
    {
        TCabinet cabinet;
        cabinet.SetCode(QStringLiteral("CAB01"));
        cabinet.SetRs(QStringLiteral("Cabinet d'essai"));
        TCollaborateur collaborateur;
        collaborateur.SetCode(QStringLiteral("COL01"));
        return TServiceQelPaieCT::CreateMySql(QStringLiteral("/nulle/part/veq"), true, false, Adresse(), Commune,
                                              BaseDsn, Serveur.User, MotDePasse ? *MotDePasse : Serveur.Password,
                                              Ini.fileName(), FichierBase("DSN.STRUCT"), cabinet, collaborateur,
                                              CodeDossier, nullptr);
    }

    // A monthly DSN header stored through the service (state 10, nature
    // "01"); its new Id.
    static qint64 AjouterDsn(TServiceQelPaieAbstrait& S, const QString& Mois, qint64 EtablissementId = 0,
                             const QString& Depot = QString())
    {
        TDsnDossier dsn;
        dsn.SetNature(QStringLiteral("01"));
        dsn.SetEtat(10);
        dsn.SetDateMois(ChaineDsnVersDate(Mois));
        dsn.SetEtablissementId(EtablissementId);
        dsn.SetDepot(Depot);
        S.AjouterDsnDossier(dsn);
        return dsn.Id();
    }

    // The declarations of the builder stored in a DSN base, through a data
    // access of the component's own.
    TDeclarationDsnConstruite Construire(const QString& BaseDsn, const TOptionsDeclarationDsn& Options)
    {
        TAccesDonneesDsn acces;
        acces.ConnecterCommun(Adresse(), Commune, Serveur.User, Serveur.Password);
        acces.ConnecterDossier(Adresse(), BaseDsn, Serveur.User, Serveur.Password, Ini.fileName(),
                               FichierBase("DSN.STRUCT"));
        TDeclarationDsnConstruite d = TConstructeurDeclarationDsn::Construire(acces, Options);
        acces.Deconnecter();
        return d;
    }

    QStringList Sql(const QString& Base, const QString& Requete)
    {
        return qeltest::LignesSqlMariaDb(Serveur, Base, Requete);
    }

    void Liberer()
    {
        if (!Serveur.Valid())
            return;
        for (const QString& b : FBasesDsn)
            Serveur.DropDatabase(b);
        FBasesDsn.clear();
        if (!Commune.isEmpty())
            Serveur.DropDatabase(Commune);
        Commune.clear();
    }

    qeltest::MariaDbServer Serveur;
    QString Commune;
    TQELConnexionMySQL Cnx;
    QTemporaryFile Ini;

private:
    QStringList FBasesDsn;
};

// A test on bridge data services over the private server (required): the
// component registered afresh, the bases ready, and at the end no component
// object left linked and no call observer left behind.
class TEssaiServiceCT : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TBasesServiceCT::EnregistrerComposant();
        ASSERT_TRUE(Bases.Preparer()) << "serveur MariaDB privé absent (QEL_MARIADB_ENV)";
        ObjetsAvant = TRight::NombreObjetsLies();
    }
    void TearDown() override
    {
        TRight::DefinirObservateur({});
        EXPECT_EQ(TRight::NombreObjetsLies(), ObjetsAvant) << "un objet du composant reste lié";
        TBasesServiceCT::OublierComposant();
    }

    TBasesServiceCT Bases;
    int ObjetsAvant = 0;
};
