#pragma once
// A demo firm with DOS001's declarations as the DSN screens show them: the
// declarations, their tracking and the screens' own rows, the DSN component
// registered and the registry in a folder of the test's own.

#include "demo/generateur/PartieDsnDemo.h"
#include "demo/generateur/PartieEcransDsnDemo.h"
#include "demo/generateur/PartieSuiviDsnDemo.h"
#include "demo/tests/DemoMariaDb.h"
#include "foundation/platform/QELRegistre.h"
#include "testsupport/dsn/ServiceCTEssai.h"

#include <QTemporaryDir>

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

private:
    QTemporaryDir FRegistre;
};

} // namespace qeltest
