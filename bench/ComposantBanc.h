#pragma once
// What the benchmarks over the stand-in component share: its settings (the
// private server's account) in a registry of the bench's own, a data-layer
// connection to that server, a small directory to log in to, and the
// component loaded in the bridge through a manifest, as the program loads
// the installed copy.

#include "bridge/runtime/Middle.h"
#include "clientbridge/standin/annuaire/BaseAnnuaire.h"
#include "clientbridge/standin/composant/ComposantAnnuaire.h"
#include "clientbridge/standin/securite/EmpreinteMotDePasse.h"
#include "clientbridge/standin/securite/ReglagesAnnuaire.h"
#include "data/engines/mysql/QELConnexionMySQL.h"
#include "foundation/platform/QELRegistre.h"
#include "testsupport/MariaDbTestServer.h"
#include "testsupport/data/ConnexionMariaDb.h"

#include <QFile>
#include <QTemporaryDir>

// The private server, the bench's own settings folder (the component's
// account on that server) and a data-layer connection to that server;
// Erreur says why the bench cannot run.
struct TBancComposant
{
    qeltest::MariaDbServer Serveur = qeltest::MariaDbServer::FromEnvironment();
    QTemporaryDir Dossier;
    QString Erreur;
    TQELConnexionMySQL Cnx;

    TBancComposant()
    {
        if (!Serveur.Valid()) {
            Erreur = QStringLiteral("serveur MariaDB privé absent : définir QEL_MARIADB_ENV");
            return;
        }
        QELRegistre::DefinirRepertoire(Dossier.path());
        QELRegistre::Ecrire(HKEY_CURRENT_USER, ReglagesAnnuaire::CleReglages, ReglagesAnnuaire::ValeurUtilisateur,
                            Serveur.User);
        QELRegistre::Ecrire(HKEY_CURRENT_USER, ReglagesAnnuaire::CleReglages, ReglagesAnnuaire::ValeurMotDePasse,
                            Serveur.Password);
        qeltest::ReglerConnexion(Cnx, Serveur);
    }

    // Makes the directory base Base, the connection's base from then on,
    // with one firm CAB1 and its collaborator C1 of password MotDePasse.
    void PreparerAnnuaire(const QString& Base, const QString& MotDePasse)
    {
        TBaseAnnuaire::Preparer(Cnx, Base);
        Cnx.SetBaseDeDonnees(Base);
        const TEmpreinteMotDePasse e = TEmpreinteMotDePasse::Calculer(MotDePasse, 10000);
        Cnx.ExecuterParametree(QStringLiteral("INSERT INTO COLLABORATEUR (Code, Nom, MDP_SEL, MDP_ITERATIONS, "
                                              "MDP_HACHAGE) VALUES ('C1', 'Banc', ?, ?, ?)"),
                               {e.Sel, e.Iterations, e.Hachage});
        Cnx.Executer(QStringLiteral("INSERT INTO SOCIETE (code, nom) VALUES ('CAB1', 'Cabinet')"));
        Cnx.Executer(QStringLiteral("INSERT INTO COLLAB_CABINET (COL_CODE, SOC_CODE) VALUES ('C1', 'CAB1')"));
    }
};

inline void ChargerComposantBanc(const QTemporaryDir& Dossier)
{
    QFile manifeste(Dossier.filePath(QStringLiteral("QELOrsaClientCOM.dll")));
    manifeste.open(QIODevice::WriteOnly);
    manifeste.write((TMiddle::CleComposant + u'=' + ComposantAnnuaire::NomComposant + u'\n').toUtf8());
    manifeste.close();
    ComposantAnnuaire::Enregistrer();
    TMiddle::AddAssembly(manifeste.fileName());
}
