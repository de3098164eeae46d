/*
 * Gives each test its own databases and account on a shared MariaDB server. SetUp makes a random
 * prefix and a system account, then hands the server singleton a facade that supplies the address
 * and that account, so the code under test connects with them. InstallerBases creates the
 * databases over Cnx, the fixture's own connection, while Client and ValeurClient read results
 * back through a separate program. TearDown releases the singletons, then removes the databases
 * and the account. The singletons are process-wide state, so both ends of a test reset them.
 */
#pragma once
// The console's bases on the private server, under a prefix of the test's
// own, opened by the server singleton with a system account made for the
// test, through a facade that stands in for the client-management
// component. The mariadb command-line client serves as the oracle.

#include "console/base/InstallationBases.h"
#include "console/lancement/ConfigZovivivazud.h"
#include "console/serveur/ServeurQELPaie.h"
#include "data/engines/mysql/QELConnexionMySQL.h"
#include "demo/generateur/GenerateurDemo.h"
#include "data/engines/mysql/QELMoteurMySQL.h"
#include "testsupport/ClientMariaDb.h"
#include "testsupport/MariaDbTestServer.h"
#include "testsupport/RepertoireSource.h"
#include "testsupport/data/ConnexionMariaDb.h"

#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

namespace qeltest {

// Connecting here contacts no server and checks no credentials: the outcome is simply Accepter,
// and each attempt is logged in Appels.
class TOrsaClientFactice : public IOrsaClientServeur
{
public:
    bool EstConnecte() const override { return Connecte; }
    bool Connecter(const QString& UserName, const QString& Password, const QString& Adresse,
                   const QString& NomBaseOrsa) override
    {
        Appels << QStringList{UserName, Password, Adresse, NomBaseOrsa}.join(u'|');
        // A refused attempt also ends an earlier connection, since Connecte takes the value of
        // Accepter either way.
        Connecte = Accepter;
        return Connecte;
    }
    bool ConnecterAvecIHM(const QString& UserName, const QString& Adresse, const QString& NomBaseOrsa) override
    {
        // The leading "IHM" tells a connection through the dialog from a direct one, and no
        // password appears as none is passed: "IHM|C1|srv|base".
        Appels << QStringList{QStringLiteral("IHM"), UserName, Adresse, NomBaseOrsa}.join(u'|');
        Connecte = Accepter;
        return Connecte;
    }
    QString AdresseServeurDossiers() override { return Adresse; }
    QString AdresseServeurCommuns() override { return Adresse; }
    QString LoginQelSys() const override { return Login; }
    QString PasswordQelSys() const override { return Password; }

    bool Connecte = false;
    bool Accepter = true;
    QString Adresse;
    QString Login;
    QString Password;
    QStringList Appels;
};

class BasesConsoleMariaDb : public ::testing::Test
{
protected:
    static QString DossierStructures() { return RepertoireSource() + QStringLiteral("/console/base"); }

    void SetUp() override
    {
        Serveur = MariaDbServer::FromEnvironment();
        ASSERT_TRUE(Serveur.Valid()) << "serveur MariaDB privé absent (QEL_MARIADB_ENV)";
        ASSERT_TRUE(Dossier.isValid());
        // Id128 gives 32 hexadecimal digits without braces or hyphens. Ten of them keep names
        // short yet distinct between simultaneous runs: "3f2a9b01cd" makes the prefix
        // "c3f2a9b01cd_" and the account "qs3f2a9b01cd".
        const QString id = QUuid::createUuid().toString(QUuid::Id128).left(10);
        Prefixe = QStringLiteral("c") + id + u'_';
        ReglerConnexion(Cnx, Serveur);
        // The system account of the console's bases, the test's own.
        Compte = QStringLiteral("qs") + id;
        MotDePasseCompte = QStringLiteral("Mdp-") + id;
        // The values are pasted into the SQL without escaping, which works because they hold only
        // letters, digits and hyphens. Keep quotes out if the format changes.
        Cnx.Executer(QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY '%2'").arg(Compte, MotDePasseCompte));
        // The grant is global because the test's databases do not exist yet; the connecting user
        // must itself be allowed to grant these rights.
        Cnx.Executer(QStringLiteral("GRANT ALL ON *.* TO '%1'@'%'").arg(Compte));
        TQELMoteurMySQL::EnregistrerClasse();
        // Both singletons are released before the prefix and facade are set, so nothing a previous
        // test left in them carries over.
        LibererConfigZovivivazud();
        TServeurQELPaie::Liberer();
        auto facade = std::make_unique<TOrsaClientFactice>();
        // The raw pointer is taken before the move, as the server singleton then owns the facade.
        // Facade must not be used once the singleton has been released.
        Facade = facade.get();
        Facade->Adresse = Serveur.Host + u':' + QString::number(Serveur.Port);
        Facade->Login = Compte;
        Facade->Password = MotDePasseCompte;
        ObtenirServeurQELPaie().SetPrefixeBases(Prefixe);
        ObtenirServeurQELPaie().SetDllOrsa(std::move(facade));
    }

    void TearDown() override
    {
        TServeurQELPaie::Liberer();
        LibererConfigZovivivazud();
        // GoogleTest runs TearDown even when SetUp stopped on a fatal failure; without a server,
        // Cnx was never configured and there is nothing to drop.
        if (!Serveur.Valid())
            return;
        // The names are read from the server rather than remembered, so databases created by the
        // code under test are dropped as well as those from InstallerBases.
        for (const QStringList& l : Cnx.Lignes(QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA "
                                                              "WHERE SCHEMA_NAME LIKE '%1%'")
                                                   .arg(Prefixe)))
            Serveur.DropDatabase(l[0]);
        Cnx.Executer(QStringLiteral("DROP USER IF EXISTS '%1'@'%'").arg(Compte));
    }

    void InstallerBases(const QStringList& Dossiers = {})
    {
        // With no argument only the common databases are created; each code in Dossiers adds one
        // payroll file database.
        TInstallationBases::InstallerBasesCommunes(Cnx, DossierStructures(), Prefixe);
        for (const QString& d : Dossiers)
            TInstallationBases::InstallerBaseDossier(Cnx, DossierStructures(), d, Prefixe);
    }

    // The prefixed name of one of the program's bases.
    QString Nom(const QString& Base) const { return Prefixe + Base; }

    // A statement run by the mariadb client on Base; its rows, columns
    // joined by "|" (NULL reads "NULL").
    QStringList Client(const QString& Base, const QString& Requete)
    {
        return LignesSqlMariaDb(Serveur, Base, Requete);
    }
    // Gives the first row, with its columns still joined. No row gives an empty string, which
    // differs from an SQL NULL, read as "NULL".
    QString ValeurClient(const QString& Base, const QString& Requete) { return Client(Base, Requete).value(0); }

    // Demo options on the test's prefix and structure files.
    TOptionsDemo OptionsDemo(int Graine, int NbDossiers, int NbSalaries, int NbPeriodes) const
    {
        TOptionsDemo o;
        o.Graine = Graine;
        o.NbDossiers = NbDossiers;
        o.NbSalaries = NbSalaries;
        o.NbPeriodes = NbPeriodes;
        o.Prefixe = Prefixe;
        o.DossierStructures = DossierStructures();
        return o;
    }

    MariaDbServer Serveur;
    TQELConnexionMySQL Cnx;
    QTemporaryDir Dossier;
    QString Prefixe;
    QString Compte;
    QString MotDePasseCompte;
    TOrsaClientFactice* Facade = nullptr;
};

} // namespace qeltest
