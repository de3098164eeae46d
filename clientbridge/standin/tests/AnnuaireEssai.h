#pragma once
// A directory base of the stand-in on the private server, under a name of
// its own, with the stand-in's settings (account, iterations, keys) in a
// registry of the test's own, and the component loaded in the bridge.

#include "bridge/runtime/Middle.h"
#include "clientbridge/standin/annuaire/BaseAnnuaire.h"
#include "clientbridge/standin/composant/ComposantAnnuaire.h"
#include "clientbridge/standin/securite/EmpreinteMotDePasse.h"
#include "clientbridge/standin/securite/ReglagesAnnuaire.h"
#include "clientbridge/tests/ChargerComposant.h"
#include "data/bdd/ReglagesComposantClient.h"
#include "data/engines/web/CryptageAES.h"
#include "foundation/platform/QELRegistre.h"
#include "testsupport/ClientMariaDb.h"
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
    // The base with firm CABX, collaborator C9 attached to it, the client
    // file DOSX of CABX, DOSY of a firm C9 cannot see, and a system account.
    void Remplir(const QString& MotDePasse)
    {
        using namespace Qt::StringLiterals;
        TBaseAnnuaire::Preparer(Cnx, Base);
        Cnx.SetBaseDeDonnees(Base);
        const TEmpreinteMotDePasse e = TEmpreinteMotDePasse::Calculer(MotDePasse, 10000);
        Cnx.ExecuterParametree(u"INSERT INTO COLLABORATEUR (Code, Nom, MDP_SEL, MDP_ITERATIONS, MDP_HACHAGE) "
                               "VALUES (?, ?, ?, ?, ?)"_s,
                               {u"C9"_s, u"Essai"_s, e.Sel, e.Iterations, e.Hachage});
        Cnx.Executer(u"INSERT INTO SOCIETE (code, nom) VALUES ('CABX', 'Cabinet X'), ('CABY', 'Cabinet Y')"_s);
        Cnx.Executer(u"INSERT INTO COLLAB_CABINET (COL_CODE, SOC_CODE) VALUES ('C9', 'CABX')"_s);
        Cnx.Executer(u"INSERT INTO DOSSIER (adrid, code, nom, SOC_CODE) VALUES (71, 'DOSX', 'Dossier X', 'CABX'), "
                     "(72, 'DOSY', 'Dossier Y', 'CABY')"_s);
        Cnx.ExecuterParametree(
            u"INSERT INTO COMPTE_SYSTEME (LOGIN, MDP_CHIFFRE) VALUES (?, ?)"_s,
            {u"sys9"_s, CryptageAES::Encrypter(ReglagesAnnuaire::CleCompteSysteme(), u"Sys-Secret-9"_s)});
    }
    // What the mariadb client shows of a statement run on the base.
    QStringList Lignes(const QString& Requete) const
    {
        return qeltest::LignesClientMariaDb(Serveur, QStringLiteral("USE %1; %2").arg(Base, Requete));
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
