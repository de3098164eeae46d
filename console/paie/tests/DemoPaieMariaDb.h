#pragma once
// The demo firm's payroll bases on the private server, made once for a test
// suite under a prefix of its own: the payroll part (7 months, November
// 2023 to May 2024) and the groupings part. The common payroll base and
// DOS001's payroll base are opened through the data layer; the mariadb
// command-line client is the oracle.

#include "data/bdd/QELBdd.h"
#include "data/database/QELDataBase.h"
#include "data/engines/mysql/QELConnexionMySQL.h"
#include "data/engines/mysql/QELMoteurMySQL.h"
#include "data/tables/QELQuery.h"
#include "demo/generateur/GenerateurDemo.h"
#include "demo/generateur/PartiePaieDemo.h"
#include "demo/generateur/PartieRegroupementsDemo.h"
#include "testsupport/ClientMariaDb.h"
#include "testsupport/MariaDbTestServer.h"
#include "testsupport/RepertoireSource.h"
#include "testsupport/data/ConnexionMariaDb.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <memory>
#include <vector>

namespace qeltest {

class DemoPaieMariaDb : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { CreerDemo({}); }

    // The demo with further parts after the two above.
    static void CreerDemo(std::vector<std::unique_ptr<TPartieDemo>> PartiesEnPlus)
    {
        Serveur = MariaDbServer::FromEnvironment();
        if (!Serveur.Valid())
            return;
        TQELMoteurMySQL::EnregistrerClasse();
        Prefixe = QStringLiteral("p") + QUuid::createUuid().toString(QUuid::Id128).left(9) + u'_';
        ReglerConnexion(Cnx, Serveur);
        TOptionsDemo o;
        o.Graine = 47;
        o.NbDossiers = 2;
        o.NbSalaries = 6;
        o.NbPeriodes = 7;
        o.PeriodeOuverte = QStringLiteral("202405");
        o.Prefixe = Prefixe;
        o.DossierStructures = RepertoireSource() + QStringLiteral("/console/base");
        TGenerateurDemo g(o);
        g.Ajouter(std::make_unique<TPartiePaieDemo>());
        g.Ajouter(std::make_unique<TPartieRegroupementsDemo>());
        for (auto& p : PartiesEnPlus)
            g.Ajouter(std::move(p));
        g.Executer(Cnx);
        BaseCommune = (Prefixe + QStringLiteral("c_paieqel")).toLower();
        BaseDossier = (Prefixe + QStringLiteral("paie_dos001")).toLower();
        Commune = Ouvrir(BaseCommune, QStringLiteral("DB_C_PAIEQEL.STRUCT"));
        Dossier = Ouvrir(BaseDossier, QStringLiteral("DB_PAIE.STRUCT"));
    }

    static void TearDownTestSuite()
    {
        Commune.reset();
        Dossier.reset();
        if (!Serveur.Valid() || Prefixe.isEmpty())
            return;
        for (const QStringList& l : Cnx.Lignes(
                 QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE '%1%'")
                     .arg(Prefixe.toLower())))
            Serveur.DropDatabase(l[0]);
    }

    void SetUp() override { ASSERT_TRUE(Serveur.Valid()) << "serveur MariaDB privé absent (QEL_MARIADB_ENV)"; }

    static std::unique_ptr<TQELDataBase> Ouvrir(const QString& Base, const QString& Structure)
    {
        // Named like the console's bases: queries on several tables find
        // their structure through the name.
        std::unique_ptr<TQELDataBase> b = QELBdd::CreerConnexionMariaDB(
            Base, Serveur.Host, QString::number(Serveur.Port), Serveur.User, Serveur.Password,
            RepertoireSource() + QStringLiteral("/console/base"), Structure, false);
        b->SetDatabaseName(Base);
        b->SetConnected(true);
        return b;
    }

    // The rows of a statement run by the mariadb client on a base, columns
    // joined by "|" (NULL reads "NULL").
    static QStringList Sql(const QString& Base, const QString& Requete)
    {
        return LignesSqlMariaDb(Serveur, Base, Requete);
    }
    static QStringList SqlCommune(const QString& Requete) { return Sql(BaseCommune, Requete); }
    static QStringList SqlDossier(const QString& Requete) { return Sql(BaseDossier, Requete); }

    // A new memory table holding the rows of a statement on a base.
    static std::unique_ptr<TQELMemTable> Table(TQELDataBase* Base, const QString& Requete)
    {
        std::unique_ptr<TQELQuery> q = QELBdd::CreerRequete(Base, Requete, true);
        auto t = std::make_unique<TQELMemTable>();
        t->LoadFromDataSet(q.get(), mtcpoStructure);
        return t;
    }

    static inline MariaDbServer Serveur;
    static inline TQELConnexionMySQL Cnx;
    static inline QString Prefixe;
    static inline QString BaseCommune;
    static inline QString BaseDossier;
    static inline std::unique_ptr<TQELDataBase> Commune;
    static inline std::unique_ptr<TQELDataBase> Dossier;
};

} // namespace qeltest
