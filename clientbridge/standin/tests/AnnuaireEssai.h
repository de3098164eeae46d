#pragma once
// A directory base of the stand-in on the private server, under a name of
// its own, with the stand-in's settings (account, iterations, keys) in a
// registry of the test's own, and the component loaded in the bridge.

#include "bridge/runtime/Middle.h"
#include "clientbridge/standin/composant/ComposantAnnuaire.h"
#include "clientbridge/standin/securite/ReglagesAnnuaire.h"
#include "clientbridge/tests/ChargerComposant.h"
#include "data/bdd/ReglagesComposantClient.h"
#include "foundation/platform/QELRegistre.h"
#include "testsupport/MariaDbTestServer.h"
#include "testsupport/data/ConnexionMariaDb.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QUuid>

class AnnuaireEssai : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Serveur = qeltest::MariaDbServer::FromEnvironment();
        ASSERT_TRUE(Serveur.Valid()) << "serveur MariaDB privé absent (QEL_MARIADB_ENV)";
        ASSERT_TRUE(Registre.isValid());
        QELRegistre::DefinirRepertoire(Registre.path());
        Regler(ReglagesAnnuaire::ValeurUtilisateur, Serveur.User);
        Regler(ReglagesAnnuaire::ValeurMotDePasse, Serveur.Password);
        Regler(ReglagesAnnuaire::ValeurIterations, QStringLiteral("10000"));
        Base = QStringLiteral("annuaire_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        AdresseServeur = Serveur.Host + u':' + QString::number(Serveur.Port);
        qeltest::ReglerConnexion(Cnx, Serveur);
        ChargerComposant(ComposantAnnuaire::Creer(), Manifeste);
    }
    void TearDown() override
    {
        TMiddle::Reinitialiser();
        Serveur.DropDatabase(Base);
        QELRegistre::DefinirRepertoire(QString());
    }
    static void Regler(const QString& Valeur, const QString& Texte)
    {
        QELRegistre::Ecrire(HKEY_CURRENT_USER, ReglagesAnnuaire::CleReglages, Valeur, Texte);
    }
    static void ReglerComposant(const QString& Valeur, const QString& Texte)
    {
        QELRegistre::Ecrire(HKEY_CURRENT_USER, ReglagesComposantClient::CleReglages, Valeur, Texte);
    }

    qeltest::MariaDbServer Serveur;
    QTemporaryDir Registre;
    QTemporaryDir Manifeste;
    QString Base;
    QString AdresseServeur;
    TQELConnexionMySQL Cnx;
};
