// The DSN rubric path: the four shapes accepted in either case, every other
// text refused with its message, the leading parts, and the comparisons.
#include "dsn/model/valeurs/RubriqueDsn.h"
#include "foundation/runtime/Exception.h"

namespace {

// Treats the constructor as a gate: an accepted text converts back to a QString unchanged, lower
// case included, while a refused one raises EArgumentException with the text quoted in the
// message. The second test then cuts a valid value into its leading parts and compares whole
// values, where case does not count.
TEST(RubriqueDsnTest, FormesAccepteesEtRefusees)
{
    for (const char* texte : {"S21", "S21.G00", "S21.G00.40", "S21.G00.40.001", "s21.g00.40.001", "s89.G00"}) {
        SCOPED_TRACE(texte);
        EXPECT_EQ(QString(TRubriqueDsn(texte)), QString::fromLatin1(texte));
    }
    // The near misses include a final newline, which a pattern ending in $ would let through, and
    // an Arabic-Indic digit, so only ASCII digits may pass.
    for (const char* texte : {"", "S2", "S21.G00.40.01", "S21.G00.40.0010", "S21-G00", "S21.G00.", "T21", " S21",
                              "S21 ", "S21.G00.40.001\n", "S٢1"}) {
        SCOPED_TRACE(texte);
        try {
            TRubriqueDsn r(texte);
            ADD_FAILURE() << "acceptée";
        } catch (const EArgumentException& E) {
            EXPECT_EQ(E.Message(),
                      u'"' + QString::fromUtf8(texte) + QStringLiteral("\" n'est pas une rubrique DSN correcte."));
        }
    }
}

TEST(RubriqueDsnTest, PartiesEtComparaisons)
{
    const TRubriqueDsn r("S21.G00.40.001");
    EXPECT_EQ(r.Section(), QStringLiteral("S21"));
    EXPECT_EQ(r.Groupe(), QStringLiteral("S21.G00"));
    EXPECT_EQ(r.Bloc(), QStringLiteral("S21.G00.40"));
    // A value with fewer parts gives what it has: two parts are their own Bloc.
    EXPECT_EQ(TRubriqueDsn("S21.G00").Bloc(), QStringLiteral("S21.G00"));
    EXPECT_EQ(TRubriqueDsn().Section(), QString());
    EXPECT_TRUE(r == QStringLiteral("s21.g00.40.001"));
    EXPECT_TRUE(QStringLiteral("S21.g00.40.001") == r);
    EXPECT_TRUE(r == TRubriqueDsn("s21.G00.40.001"));
    EXPECT_TRUE(r != TRubriqueDsn("S21.G00.40.002"));
    EXPECT_TRUE(r != QStringLiteral("S21.G00.40"));
}

} // namespace
