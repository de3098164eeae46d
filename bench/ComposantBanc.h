#pragma once
// What the benchmarks over the stand-in component share: its settings (the
// private server's account) in a registry of the bench's own, a data-layer
// connection to that server, and the component loaded in the bridge
// through a manifest, as the program loads the installed copy.

#include "bridge/runtime/Middle.h"
#include "clientbridge/standin/composant/ComposantAnnuaire.h"
#include "clientbridge/standin/securite/ReglagesAnnuaire.h"
#include "data/engines/mysql/QELConnexionMySQL.h"
#include "foundation/platform/QELRegistre.h"
#include "testsupport/MariaDbTestServer.h"

#include <QFile>
#include <QTemporaryDir>

inline void ReglerAnnuaireBanc(const qeltest::MariaDbServer& Serveur, const QTemporaryDir& Dossier,
                               TQELConnexionMySQL& Cnx)
{
    QELRegistre::DefinirRepertoire(Dossier.path());
    QELRegistre::Ecrire(HKEY_CURRENT_USER, ReglagesAnnuaire::CleReglages, ReglagesAnnuaire::ValeurUtilisateur,
                        Serveur.User);
    QELRegistre::Ecrire(HKEY_CURRENT_USER, ReglagesAnnuaire::CleReglages, ReglagesAnnuaire::ValeurMotDePasse,
                        Serveur.Password);
    Cnx.SetHote(Serveur.Host);
    Cnx.SetPort(Serveur.Port);
    Cnx.SetUtilisateur(Serveur.User);
    Cnx.SetMotDePasse(Serveur.Password);
}

// The private server, the bench's own settings folder and a data-layer
// connection to that server; Erreur says why the bench cannot run.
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
        ReglerAnnuaireBanc(Serveur, Dossier, Cnx);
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
