// The stand-in control tool's versions and the rubrics its own rules name.
#include "bridge/runtime/ObjetNet.h"
#include "dsn/bridge/standin/controle/ReglesControleDsn.h"
#include "dsn/bridge/standin/fichier/StructureFichierDsn.h"

#include <gtest/gtest.h>

TEST(ReglesControleDsn, VersionParPhase)
{
    EXPECT_NE(TReglesControleDsn::VersionControleur(2), TReglesControleDsn::VersionControleur(3));
    EXPECT_THROW(TReglesControleDsn::VersionControleur(0), EExceptionNet);
    EXPECT_THROW(TReglesControleDsn::VersionControleur(4), EExceptionNet);
}

// The rubrics the rules check by number are the ones the file writes, so
// that a stored DSN and its file are judged alike.
TEST(ReglesControleDsn, RubriquesDesReglesEcrites)
{
    for (const char16_t* r : {u"S21.G00.30.001", u"S21.G00.06.001", u"S21.G00.11.001", u"S21.G00.20.012",
                              u"S21.G00.20.005", u"S21.G00.55.001", u"S21.G00.23.005"}) {
        SCOPED_TRACE(QString::fromUtf16(r).toStdString());
        const TRubriqueFichierDsn* ecrite = StructureFichierDsn::Rubrique(r);
        ASSERT_NE(ecrite, nullptr);
        EXPECT_EQ(ecrite->Source, TSourceRubriqueDsn::Propriete);
        EXPECT_TRUE(ecrite->Classe.isEmpty());
    }
    EXPECT_EQ(TReglesControleDsn::TexteMontant(1234.5), QStringLiteral("1234.50"));
    EXPECT_EQ(TReglesControleDsn::TexteMontant(-0.004), QStringLiteral("0.00"));
}
