/*
 * Checks the module's version test and the registration of the component's two assemblies with
 * TMiddle. The loading test depends on its order: an empty folder must throw and leave the types
 * unknown, the same folder must load once its manifests are written, and a further load must
 * change nothing.
 */
#include "bridge/runtime/Middle.h"
#include "dsn/bridge/module/ModuleQelDsn.h"
#include "dsn/bridge/standin/composant/ComposantDsn.h"
#include "dsn/bridge/tests/ComposantDsnEssai.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

TEST(ModuleQelDsnTest, VerificationDeVersion)
{
    EXPECT_TRUE(ModuleQelDsn::Demarrer());
    EXPECT_FALSE(ModuleQelDsn::Demarrer(QStringLiteral("2.0.30")));
}

// Registered once per process: a failure leaves it to be tried again, a
// success makes later calls return at once.
TEST(ModuleQelDsnTest, ChargerAssembliesUneFois)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    TMiddle::EnregistrerComposant(ComposantDsn::CreerEntites());
    TMiddle::EnregistrerComposant(ComposantDsn::CreerMetier());
    // Both components are already registered here, so what is lacking is the manifests in the
    // folder.
    EXPECT_THROW(ModuleQelDsn::ChargerAssembliesDsn(dossier.path()), ECTRightException);
    EXPECT_EQ(TMiddle::TrouverType(QStringLiteral("QelDsn.Entites.Dossier.Dsn")), nullptr);

    EcrireManifestesDsn(dossier.path());
    ModuleQelDsn::ChargerAssembliesDsn(dossier.path());
    EXPECT_NE(TMiddle::TrouverType(QStringLiteral("QelDsn.Entites.Dossier.Dsn")), nullptr);
    EXPECT_NE(TMiddle::TrouverType(QStringLiteral("QelDsn.Metier.MetierDSN.MetierDSNCT")), nullptr);
    const QStringList assemblies = TMiddle::Assemblies();
    ASSERT_EQ(assemblies.size(), 2);
    EXPECT_TRUE(assemblies[0].endsWith(u"/QELDSN/QelDsn.Entites.dll"));
    EXPECT_TRUE(assemblies[1].endsWith(u"/QELDSN/QelDsn.Metier.dll"));

    // A folder without manifests would throw as above, so passing here shows that the path is not
    // used again.
    ModuleQelDsn::ChargerAssembliesDsn(QStringLiteral("/nulle/part"));
    EXPECT_EQ(TMiddle::Assemblies().size(), 2);
    TMiddle::Reinitialiser();
}
