#pragma once
// What the benches over the DSN data service share: the private server
// (QEL_MARIADB_ENV), a data-layer connection to it, the common base made
// from its structure file, a DSN base holding a declaration of the
// stand-in's builder (seed 1), and the bridge data service over the
// stand-in component, open on that base. Erreur says why a bench cannot run.

#include "bench/RejeuBanc.h"
#include "bridge/runtime/Middle.h"
#include "data/engines/mysql/QELStructureBase.h"
#include "dsn/bridge/service/ServiceQelPaieCT.h"
#include "dsn/bridge/standin/composant/ComposantDsn.h"
#include "dsn/bridge/standin/donnees/AccesDonneesDsn.h"
#include "dsn/bridge/standin/donnees/ConstructeurDeclarationDsn.h"
#include "foundation/platform/QELRegistre.h"
#include "testsupport/MariaDbTestServer.h"
#include "testsupport/RepertoireSource.h"
#include "testsupport/data/ConnexionMariaDb.h"

#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QUuid>

#include <stdexcept>

struct TBancDsn
{
    qeltest::MariaDbServer Serveur = qeltest::MariaDbServer::FromEnvironment();
    QTemporaryDir Dossier;
    QTemporaryFile Ini;
    TQELConnexionMySQL Cnx;
    TRejeuBanc Rejeu{Serveur, Cnx, Dossier.path()};
    QString Erreur;
    QString Commune;
    QString BaseDsn;
    TDeclarationDsnConstruite Declaration;
    std::unique_ptr<TServiceQelPaieCT> Service;

    static QString FichierBase(const char* Nom)
    {
        return qeltest::RepertoireSource() + QStringLiteral("/console/base/") + QLatin1StringView(Nom);
    }

    // The bases made and the service open; Erreur set on failure.
    explicit TBancDsn(int NombreSalaries)
    {
        try {
            if (!Serveur.Valid())
                throw std::runtime_error("serveur MariaDB privé absent : définir QEL_MARIADB_ENV");
            QELRegistre::DefinirRepertoire(Dossier.path());
            qeltest::ReglerConnexion(Cnx, Serveur);
            Commune = Serveur.CreateScratchDatabase(QStringLiteral("bancdsn"));
            BaseDsn = QStringLiteral("dsn_banc") + QUuid::createUuid().toString(QUuid::Id128).left(10);
            QELStructureBase::CreerOuCompleterFichier(Cnx, Commune, FichierBase("DB_C_PAIEQEL.STRUCT"));
            if (!Ini.open())
                throw std::runtime_error("fichier de description");
            Ini.write("2\r\n");
            Ini.flush();
            ComposantDsn::Enregistrer();
            {
                TAccesDonneesDsn acces;
                acces.ConnecterCommun(Adresse(), Commune, Serveur.User, Serveur.Password);
                acces.ConnecterDossier(Adresse(), BaseDsn, Serveur.User, Serveur.Password, Ini.fileName(),
                                       FichierBase("DSN.STRUCT"));
                TOptionsDeclarationDsn o;
                o.NombreSalaries = NombreSalaries;
                Declaration = TConstructeurDeclarationDsn::Construire(acces, o);
                acces.Deconnecter();
            }
            Ouvrir();
        } catch (const Exception& e) {
            Erreur = e.Message();
        } catch (const std::exception& e) {
            Erreur = QString::fromUtf8(e.what());
        }
    }

    ~TBancDsn()
    {
        Service.reset();
        if (Serveur.Valid()) {
            Serveur.DropDatabase(BaseDsn);
            Serveur.DropDatabase(Commune);
        }
    }

    QString Adresse() const { return Serveur.Host + u':' + QString::number(Serveur.Port); }

    void Ouvrir()
    {
        TCabinet cabinet;
        cabinet.SetCode(QStringLiteral("CAB01"));
        TCollaborateur collaborateur;
        collaborateur.SetCode(QStringLiteral("COL01"));
        Service = TServiceQelPaieCT::CreateMySql(QString(), false, false, Adresse(), Commune, BaseDsn, Serveur.User,
                                                 Serveur.Password, Ini.fileName(), FichierBase("DSN.STRUCT"), cabinet,
                                                 collaborateur, QStringLiteral("1"), nullptr);
    }

    // The captured statements over one data-layer connection, each one's
    // rows read whole; the base changed where the statements change it.
    int Rejouer(const QList<TInstructionRejeu>& Instructions)
    {
        int lignes = 0;
        QString base;
        for (const TInstructionRejeu& i : Instructions) {
            if (!i.Base.isEmpty() && i.Base != base) {
                base = i.Base;
                Cnx.Executer(QStringLiteral("USE `%1`").arg(base));
            }
            if (i.Texte.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
                lignes += int(Cnx.Lignes(i.Texte).size());
            else
                Cnx.Executer(i.Texte);
        }
        return lignes;
    }
};
