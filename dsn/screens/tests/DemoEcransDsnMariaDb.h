#pragma once
// A demo firm with DOS001's declarations as the DSN screens show them: the
// declarations, their tracking and the screens' own rows, the DSN component
// registered and the registry in a folder of the test's own.

#include "demo/generateur/PartieDsnDemo.h"
#include "demo/generateur/PartieEcransDsnDemo.h"
#include "demo/generateur/PartieSuiviDsnDemo.h"
#include "demo/tests/DemoMariaDb.h"
#include "dsn/bridge/service/ServiceQelPaieCT.h"
#include "foundation/platform/QELRegistre.h"
#include "testsupport/RepertoireSource.h"
#include "testsupport/dsn/ServiceCTEssai.h"

#include <QTemporaryDir>
#include <QTemporaryFile>

namespace qeltest {

class DemoEcransDsnMariaDb : public DemoMariaDb
{
protected:
    void SetUp() override
    {
        DemoMariaDb::SetUp();
        QELRegistre::DefinirRepertoire(FRegistre.path());
        TBasesServiceCT::EnregistrerComposant();
    }
    void TearDown() override
    {
        TBasesServiceCT::OublierComposant();
        QELRegistre::DefinirRepertoire(QString());
        DemoMariaDb::TearDown();
    }
    // Generates the firm; the prefix is returned.
    QString GenererEcransDsn()
    {
        std::vector<std::unique_ptr<TPartieDemo>> parties;
        parties.push_back(std::make_unique<TPartieDsnDemo>());
        parties.push_back(std::make_unique<TPartieSuiviDsnDemo>());
        parties.push_back(std::make_unique<TPartieEcransDsnDemo>());
        return Generer(3, std::move(parties));
    }
    // The bridge data service over DOS001's DSN base of the firm generated
    // under Prefixe, as the console connects it (collaborator C1 of CAB1).
    std::unique_ptr<TServiceQelPaieCT> ServiceDOS001(const QString& Prefixe)
    {
        if (!FIni.isOpen()) {
            EXPECT_TRUE(FIni.open());
            FIni.write("2\r\n");
            FIni.flush();
        }
        TCabinet cabinet;
        cabinet.SetCode(QStringLiteral("CAB1"));
        TCollaborateur collaborateur;
        collaborateur.SetCode(QStringLiteral("C1"));
        const MariaDbServer& s = Banc.Serveur;
        return TServiceQelPaieCT::CreateMySql(
            QString(), false, false, s.Host + u':' + QString::number(s.Port), Prefixe + QStringLiteral("c_paieqel"),
            Prefixe + QStringLiteral("dsn_dos001"), s.User, s.Password, FIni.fileName(),
            RepertoireSource() + QStringLiteral("/console/base/DSN.STRUCT"), cabinet, collaborateur,
            QStringLiteral("DOS001"), nullptr);
    }

private:
    QTemporaryDir FRegistre;
    QTemporaryFile FIni;
};

} // namespace qeltest
