#pragma once
// The demo firm on the private server under a prefix of the test's own
// (directory and, when asked, the payroll bases), the stand-in component
// loaded in the bridge with its settings in a registry of the test's own,
// and the server singleton on that prefix with the console's facade.

#include "bridge/runtime/Middle.h"
#include "clientbridge/tests/EchangeZovozIvu.h"
#include "clientbridge/standin/composant/ComposantAnnuaire.h"
#include "clientbridge/standin/securite/ReglagesAnnuaire.h"
#include "clientbridge/tests/ChargerComposant.h"
#include "console/lancement/ConfigZovivivazud.h"
#include "console/orsa/OrsaClientZovivivazud.h"
#include "console/serveur/ServeurQELPaie.h"
#include "data/engines/mysql/QELMoteurMySQL.h"
#include "demo/generateur/GenerateurDemo.h"
#include "demo/generateur/PartieAnnuaireDemo.h"
#include "demo/generateur/PartieGedDemo.h"
#include "demo/generateur/PartiePaieDemo.h"
#include "foundation/platform/QELRegistre.h"
#include "testsupport/ClientMariaDb.h"
#include "testsupport/MariaDbTestServer.h"
#include "testsupport/RepertoireSource.h"
#include "testsupport/data/ConnexionMariaDb.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QUuid>

namespace qeltest {

class DemoConsoleMariaDb : public ::testing::Test
{
protected:
    static inline const QString MdpCollab = QStringLiteral("Pw-Collab-Console-5");
    static inline const QString MdpSysteme = QStringLiteral("Pw-Sys-Console-6");

    void SetUp() override
    {
        Serveur = MariaDbServer::FromEnvironment();
        ASSERT_TRUE(Serveur.Valid()) << "serveur MariaDB privé absent (QEL_MARIADB_ENV)";
        ASSERT_TRUE(Registre.isValid());
        QELRegistre::DefinirRepertoire(Registre.path());
        ReglerAnnuaire(ReglagesAnnuaire::ValeurUtilisateur, Serveur.User);
        ReglerAnnuaire(ReglagesAnnuaire::ValeurMotDePasse, Serveur.Password);
        ReglerAnnuaire(ReglagesAnnuaire::ValeurIterations, QStringLiteral("10000"));
        ReglerConnexion(Cnx, Serveur);
        AdresseServeur = Serveur.Host + u':' + QString::number(Serveur.Port);
        Prefixe = QStringLiteral("k") + QUuid::createUuid().toString(QUuid::Id128).left(9) + u'_';
        ChargerComposant(ComposantAnnuaire::Creer(), Manifeste);
        TQELMoteurMySQL::EnregistrerClasse();
        LibererConfigZovivivazud();
        TServeurQELPaie::Liberer();
        ObtenirServeurQELPaie().SetPrefixeBases(Prefixe);
        ObtenirServeurQELPaie().SetDllOrsa(std::make_unique<TOrsaClientZovivivazud>());
    }

    void TearDown() override
    {
        TServeurQELPaie::Liberer();
        LibererConfigZovivivazud();
        TMiddle::Reinitialiser();
        if (Serveur.Valid() && !Prefixe.isEmpty()) {
            for (const QStringList& l : Cnx.Lignes(QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA "
                                                                  "WHERE SCHEMA_NAME LIKE '%1%'")
                                                       .arg(Prefixe.toLower())))
                Serveur.DropDatabase(l[0]);
            Cnx.Executer(QStringLiteral("DROP USER IF EXISTS '%1qelsys'@'%'").arg(Prefixe.toLower()));
        }
        QELRegistre::DefinirRepertoire(QString());
    }

    static void ReglerAnnuaire(const QString& Valeur, const QString& Texte)
    {
        QELRegistre::Ecrire(HKEY_CURRENT_USER, ReglagesAnnuaire::CleReglages, Valeur, Texte);
    }

    // The demo's directory, and its payroll bases when AvecPaie (files
    // DOS001 and DOS002, or the first NbDossiersPaie), under the test's prefix unless SansPrefixe; with
    // a store folder, the classification plans and the filed documents too,
    // the stand-in set to keep its files there.
    void Generer(bool AvecPaie, int NbDossiers = 4, bool SansPrefixe = false, const QString& DossierGed = QString(),
                 int NbDossiersPaie = 2)
    {
        TOptionsDemo o;
        o.NbDossiers = NbDossiers;
        o.NbDossiersPaie = NbDossiersPaie;
        o.NbPeriodes = 2;
        o.MotDePasseCollaborateurs = MdpCollab;
        o.MotDePasseSysteme = MdpSysteme;
        o.Prefixe = SansPrefixe ? QString() : Prefixe;
        o.DossierStructures = RepertoireSource() + QStringLiteral("/console/base");
        o.DossierGed = DossierGed;
        TGenerateurDemo g(o);
        g.Ajouter(std::make_unique<TPartieAnnuaireDemo>());
        if (AvecPaie)
            g.Ajouter(std::make_unique<TPartiePaieDemo>());
        if (!DossierGed.isEmpty()) {
            g.Ajouter(std::make_unique<TPartieGedDemo>());
            ReglerAnnuaire(ReglagesAnnuaire::ValeurDossierGed, DossierGed);
        }
        g.Executer(Cnx);
        BaseAnnuaire = TPartieAnnuaireDemo::NomBase(o);
    }

    // The demo firm with its payroll bases and document store (in DossierGed),
    // the collaborator C1 connected to the firm CAB1 and its bases checked.
    void OuvrirCabinetAvecGed(const QString& DossierGed)
    {
        ReglerAnnuaire(ReglagesAnnuaire::ValeurPrefixeBases, Prefixe.toLower());
        Generer(true, 4, false, DossierGed);
        ASSERT_TRUE(Facade().Connecter(QStringLiteral("C1"), MdpCollab, AdresseServeur, BaseAnnuaire));
        Facade().SetCodeCabinetEnCours(QStringLiteral("CAB1"));
        ASSERT_EQ(ObtenirServeurQELPaie().ControlerBaseApresConnexion(), TServeurQELPaie::ecSucces);
    }

    TOrsaClientZovivivazud& Facade() { return *ObtenirOrsaClient(); }

    // The rows of a query run by the mariadb client, tab-separated.
    QStringList Sql(const QString& Requete) { return LignesClientMariaDb(Serveur, Requete); }

    MariaDbServer Serveur;
    TQELConnexionMySQL Cnx;
    QTemporaryDir Registre;
    QTemporaryDir Manifeste;
    QString Prefixe;
    QString AdresseServeur;
    QString BaseAnnuaire;
};

// The demo firm opened with its document store in a folder of the test's
// own (Travail, the store under "ged"), in this process's own temporary
// folder: the document program's exchange files and the working copies
// have fixed names there, and other tests run at the same time.
class DemoCabinetGedMariaDb : public DemoConsoleMariaDb
{
protected:
    void SetUp() override
    {
        TemporaireProcessus();
        DemoConsoleMariaDb::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(Travail.isValid());
        OuvrirCabinetAvecGed(Travail.filePath(QStringLiteral("ged")));
    }

    // The supervisor's base, which holds the firm's settings.
    QString Superviseur() const { return (Prefixe + QStringLiteral("c_zovivivazud_paie")).toLower(); }

    QTemporaryDir Travail;
};

} // namespace qeltest
