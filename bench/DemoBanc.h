#pragma once
// Demo firms generated on the private server for a benchmark (server from
// QEL_MARIADB_ENV, as for the tests), dropped when the bench ends: every
// base whose name starts with one of the prefixes handed out.

#include "data/bdd/QELBdd.h"
#include "data/database/QELDataBase.h"
#include "data/engines/mysql/QELConnexionMySQL.h"
#include "demo/generateur/GenerateurDemo.h"
#include "demo/generateur/PartiePaieDemo.h"
#include "testsupport/MariaDbTestServer.h"
#include "testsupport/RepertoireSource.h"
#include "testsupport/data/ConnexionMariaDb.h"

#include <QApplication>
#include <QUuid>

#include <memory>
#include <string>
#include <vector>

// A generated base opened through the data layer, named like the
// console's bases (statements on several tables find their structure
// through the name), with that structure file of the sources.
inline std::unique_ptr<TQELDataBase> OuvrirBaseDemo(const qeltest::MariaDbServer& Serveur, const QString& Base,
                                                    const QString& Structure)
{
    std::unique_ptr<TQELDataBase> b =
        QELBdd::CreerConnexionMariaDB(Base, Serveur.Host, QString::number(Serveur.Port), Serveur.User, Serveur.Password,
                                      qeltest::RepertoireSource() + QStringLiteral("/console/base"), Structure, false);
    b->SetDatabaseName(Base);
    b->SetConnected(true);
    return b;
}

class TDemoBanc
{
public:
    qeltest::MariaDbServer Serveur;
    // A connection of the bench's own (generation, checks, clean-up).
    TQELConnexionMySQL Cnx;
    // Why the bench cannot run; empty when it can.
    QString Erreur;

    // The application first (a QApplication on the offscreen platform when
    // the bench shows windows), then the server.
    TDemoBanc(const char* Nom, bool Fenetres)
    {
        static std::string nom;
        static char* argv[2] = {};
        static int argc = 1;
        nom = Nom;
        argv[0] = nom.data();
        if (Fenetres && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!QCoreApplication::instance()) {
            if (Fenetres)
                new QApplication(argc, argv);
            else
                new QCoreApplication(argc, argv);
        }
        Serveur = qeltest::MariaDbServer::FromEnvironment();
        if (!Serveur.Valid()) {
            Erreur = QStringLiteral("serveur MariaDB privé absent : définir QEL_MARIADB_ENV");
            return;
        }
        qeltest::ReglerConnexion(Cnx, Serveur);
    }
    ~TDemoBanc()
    {
        for (const QString& prefixe : FPrefixes)
            for (const QStringList& l : Cnx.Lignes(QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA "
                                                                  "WHERE SCHEMA_NAME LIKE '%1%'")
                                                       .arg(prefixe.toLower())))
                Serveur.DropDatabase(l[0]);
    }
    TDemoBanc(const TDemoBanc&) = delete;
    TDemoBanc& operator=(const TDemoBanc&) = delete;

    // Generates a firm with Options under a fresh prefix (Lettre then eight
    // random characters, so that benches and tests on one server never
    // meet): the payroll part, then Autres in their order. Options gets the
    // prefix and the structure folder; the prefix is returned.
    QString Generer(TOptionsDemo& Options, QChar Lettre, std::vector<std::unique_ptr<TPartieDemo>> Autres = {})
    {
        Options.Prefixe = Lettre + QUuid::createUuid().toString(QUuid::Id128).left(8) + u'_';
        Options.DossierStructures = qeltest::RepertoireSource() + QStringLiteral("/console/base");
        FPrefixes << Options.Prefixe;
        TGenerateurDemo g(Options);
        g.Ajouter(std::make_unique<TPartiePaieDemo>());
        for (auto& partie : Autres)
            g.Ajouter(std::move(partie));
        g.Executer(Cnx);
        return Options.Prefixe;
    }

    std::unique_ptr<TQELDataBase> OuvrirBase(const QString& Base, const QString& Structure) const
    {
        return OuvrirBaseDemo(Serveur, Base, Structure);
    }

    // A base's name under a prefix, as the server stores it.
    static QString Base(const QString& Prefixe, const QString& Nom) { return (Prefixe + Nom).toLower(); }

private:
    QStringList FPrefixes;
};
