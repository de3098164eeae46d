// The DSN facade as the program's main sets it up, on the console's own
// bases: the console's services read the server singleton, whose common
// bases were opened with the system account of the client-management
// double, and the facade connects each client file's environment to the
// stand-in DSN component with that account as the double holds it then.

#include "bridge/runtime/Middle.h"
#include "console/orsa/ServicesConsoleDsn.h"
#include "console/tests/services/BasesConsoleMariaDb.h"
#include "dsn/bridge/facade/InternalGestionDsnCom.h"
#include "dsn/bridge/module/ModuleQelDsn.h"
#include "dsn/bridge/standin/composant/ComposantDsn.h"
#include "foundation/runtime/Exception.h"
#include "testsupport/MessagesCaptures.h"

#include <gtest/gtest.h>

namespace {

class MariaDbFacadeDsnConsole : public qeltest::BasesConsoleMariaDb
{
protected:
    void SetUp() override
    {
        BasesConsoleMariaDb::SetUp();
        if (HasFatalFailure())
            return;
        TMiddle::Reinitialiser();
        ModuleQelDsn::OublierAssembliesDsn();
        ComposantDsn::Enregistrer();
        InstallerBases();
        qeltest::MessagesCaptures messages(mrOk);
        ASSERT_EQ(ObtenirServeurQELPaie().ControlerBaseApresConnexion(), TServeurQELPaie::ecSucces);
        IServicesConsoleDsn::Enregistrer(&Services);
    }

    void TearDown() override
    {
        FacadeDsn.reset();
        IServicesConsoleDsn::Enregistrer(nullptr);
        TMiddle::Reinitialiser();
        ModuleQelDsn::OublierAssembliesDsn();
        BasesConsoleMariaDb::TearDown();
    }

    // An operation that makes the environment of AdrId on its own DSN base.
    void Ouvrir(qint64 AdrId)
    {
        int arrets = -1, accidents = -1;
        EXPECT_FALSE(FacadeDsn->CompterDsnAt(Nom(QStringLiteral("dsn_d%1").arg(AdrId)), QStringLiteral("DOS001"),
                                             QStringLiteral("202403"), arrets, accidents, AdrId));
        EXPECT_EQ(arrets + accidents, 0);
    }

    TServicesConsoleDsn Services;
    std::unique_ptr<TInternalGestionDsnCom> FacadeDsn = std::make_unique<TInternalGestionDsnCom>();
};

TEST_F(MariaDbFacadeDsnConsole, LeCompteSystemeEstCeluiDuComposantALaConnexion)
{
    Ouvrir(1);
    ASSERT_NE(FacadeDsn->Environnement(1), nullptr);
    EXPECT_EQ(FacadeDsn->Collaborateur()->Mdp(), QString());
    // The component's facade now holds a new password for the account.
    const QString nouveau = MotDePasseCompte + QStringLiteral("-bis");
    Cnx.Executer(QStringLiteral("ALTER USER '%1'@'%' IDENTIFIED BY '%2'").arg(Compte, nouveau));
    EXPECT_THROW(Ouvrir(2), Exception) << "l'ancien mot de passe ne se connecte plus";
    EXPECT_EQ(FacadeDsn->Environnement(2), nullptr);
    Facade->Password = nouveau;
    Ouvrir(2);
    EXPECT_NE(FacadeDsn->Environnement(2), nullptr);
    // The DSN bases were made by the component under the console's prefix.
    EXPECT_EQ(Client(Nom("dsn_d2"), QStringLiteral("SELECT COUNT(*) FROM DSN")), QStringList{QStringLiteral("0")});
}

} // namespace
