#pragma once
// A fresh base on the private server for each test, and connections to it.

#include "data/QELConnexionMySQL.h"
#include "testsupport/MariaDbTestServer.h"

#include <gtest/gtest.h>

#include <memory>

namespace qeltest {

class BaseMariaDb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Serveur = MariaDbServer::FromEnvironment();
        ASSERT_TRUE(Serveur.Valid()) << "serveur MariaDB privé absent (QEL_MARIADB_ENV)";
        Base = Serveur.CreateScratchDatabase(QStringLiteral("qelmysql"));
        ASSERT_FALSE(Base.isEmpty());
    }
    void TearDown() override { Serveur.DropDatabase(Base); }

    // A connection to the test base (or to the server alone with an empty
    // name), not yet opened.
    std::unique_ptr<TQELConnexionMySQL> NouvelleConnexion(const QString& NomBase) const
    {
        auto C = std::make_unique<TQELConnexionMySQL>();
        C->SetHote(Serveur.Host);
        C->SetPort(Serveur.Port);
        C->SetUtilisateur(Serveur.User);
        C->SetMotDePasse(Serveur.Password);
        C->SetBaseDeDonnees(NomBase);
        return C;
    }
    std::unique_ptr<TQELConnexionMySQL> NouvelleConnexion() const { return NouvelleConnexion(Base); }

    // The rows of a statement read on a connection of its own, each row's
    // values joined by "|".
    QStringList LireLignes(const QString& Requete) const
    {
        auto C = NouvelleConnexion();
        QStringList Resultat;
        for (const QStringList& L : C->Lignes(Requete))
            Resultat.append(L.join(u'|'));
        return Resultat;
    }

    MariaDbServer Serveur;
    QString Base;
};

} // namespace qeltest
