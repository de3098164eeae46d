#pragma once
// A fresh base on the private server for each test, and connections to it.

#include "data/database/QELClassesMoteur.h"
#include "data/engines/mysql/QELConnexionMySQL.h"
#include "data/database/QELDataBase.h"
#include "data/engines/mysql/QELMoteurMySQL.h"
#include "data/tests/OutilsDonnees.h"
#include "testsupport/MariaDbTestServer.h"
#include "testsupport/data/ConnexionMariaDb.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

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

    // A logical database on the test base through the MySQL engine, opened,
    // its structure file written first in Dossier as DB_<Nom>.STRUCT.
    std::unique_ptr<TQELDataBase> OuvrirBaseLogique(const QString& Nom, const QString& Dossier,
                                                    const QByteArray& Structure) const
    {
        EcrireOctets(Dossier + u"/DB_" + Nom + u".STRUCT", Structure);
        TQELMoteurMySQL::EnregistrerClasse();
        auto db = std::make_unique<TQELDataBase>();
        db->SetDatabaseName(Nom);
        db->SetRepertoireStructure(Dossier);
        db->CreerMoteur(QELClassesMoteur::Classe(gmMySQL), Serveur.Host + u':' + QString::number(Serveur.Port),
                        Serveur.Password, Base, QString(), Serveur.User);
        db->Open();
        return db;
    }

    // A connection to the test base (or to the server alone with an empty
    // name), not yet opened.
    std::unique_ptr<TQELConnexionMySQL> NouvelleConnexion(const QString& NomBase) const
    {
        auto c = std::make_unique<TQELConnexionMySQL>();
        ReglerConnexion(*c, Serveur, NomBase);
        return c;
    }
    std::unique_ptr<TQELConnexionMySQL> NouvelleConnexion() const { return NouvelleConnexion(Base); }

    // The rows of a statement read on a connection of its own, each row's
    // values joined by "|".
    QStringList LireLignes(const QString& Requete) const
    {
        auto c = NouvelleConnexion();
        QStringList resultat;
        for (const QStringList& l : c->Lignes(Requete))
            resultat.append(l.join(u'|'));
        return resultat;
    }

    // Inserer adds a row QUI = 'moi' to T and gives its id while another
    // thread runs InsererAutre over and over, until each has inserted 200
    // rows (30 s at most): the ids given are those of the rows 'moi', each
    // connection's own whatever the other inserted meanwhile.
    void VerifierIdsMalgreUnAutreInserteur(const std::function<qint64()>& Inserer,
                                           const std::function<void()>& InsererAutre) const
    {
        std::atomic<bool> Fin{false};
        std::atomic<int> insertionsAutre{0};
        std::thread fil([&] {
            while (!Fin.load()) {
                InsererAutre();
                insertionsAutre.fetch_add(1);
            }
        });
        QList<qint64> ids;
        QElapsedTimer chrono;
        chrono.start();
        // Go on until the other connection has really interleaved its inserts.
        while ((ids.size() < 200 || insertionsAutre.load() < 200) && chrono.elapsed() < 30000)
            ids.append(Inserer());
        Fin = true;
        fil.join();
        ASSERT_GE(insertionsAutre.load(), 200);

        QStringList attendu;
        for (qint64 id : ids)
            attendu.append(QString::number(id));
        EXPECT_EQ(LireLignes(QStringLiteral("SELECT ID FROM T WHERE QUI = 'moi' ORDER BY ID")), attendu);
    }

    MariaDbServer Serveur;
    QString Base;
};

} // namespace qeltest
