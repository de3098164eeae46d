/*
 * Checks how EQELException builds its message from a routine name, a code and details, how it
 * wraps another exception, and how the base Exception records and prints the call stack. The
 * wrapping tests nest one message inside the next, so they also depend on the composition rule
 * checked first. The stack tests go from a really thrown exception to hand-filled arrays that
 * cover the limits.
 */
#include "foundation/runtime/QELException.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

struct CasMessage
{
    QString Fonction;
    QString Details;
    quint16 Code;
    QString Attendu;
};

TEST(QELException, ComposesItsMessageFromRoutineCodeAndDetails)
{
    // Code 0 means no code and is left out of the message, while 65535, the largest quint16, is
    // printed. The " : " separator stays even when the name or the details are empty.
    const CasMessage cas[] = {
        {"TClasse.Methode()", "Échec", 0, "TClasse.Methode() : Échec"},
        {"TClasse.Methode()", "Échec", 65535, "TClasse.Methode() (65535) : Échec"},
        {"TClasse.Methode()", "", 1, "TClasse.Methode() (1) : "},
        {"", "x", 0, " : x"},
    };
    for (const auto& c : cas) {
        const EQELException e(c.Fonction, c.Details, c.Code);
        EXPECT_EQ(e.Message(), c.Attendu);
        EXPECT_EQ(e.ComposerMessage(), c.Attendu);
        EXPECT_EQ(QString::fromUtf8(e.what()), c.Attendu);
        EXPECT_EQ(e.Fonction(), c.Fonction);
        EXPECT_EQ(e.Details(), c.Details);
        EXPECT_EQ(e.Code(), c.Code);
    }
}

TEST(QELException, WrapsAnotherExceptionWithOrWithoutItsClass)
{
    const EConvertError inner(QStringLiteral("x"));
    // The flag after the wrapped exception hides its class name when true. The wrapped message
    // goes on a new line, indented by two spaces.
    const EQELException avecClasse(QStringLiteral("F()"), QStringLiteral("Lecture"), inner, false);
    EXPECT_EQ(avecClasse.Details(), QStringLiteral("Lecture\n  [EConvertError]x"));
    const EQELException sansClasse(QStringLiteral("F()"), QStringLiteral("Lecture"), inner, true, 7);
    EXPECT_EQ(sansClasse.Details(), QStringLiteral("Lecture\n  x"));
    EXPECT_EQ(sansClasse.Message(), QStringLiteral("F() (7) : Lecture\n  x"));
    const EQELException sansDetails(QStringLiteral("F()"), inner, false);
    EXPECT_EQ(sansDetails.Details(), QStringLiteral("\n  [EConvertError]x"));
}

TEST(QELException, WrappedProgramExceptionKeepsItsOwnClassName)
{
    const EQELException inner(QStringLiteral("A()"), QStringLiteral("b"));
    const EQELException outer(QStringLiteral("C()"), QStringLiteral("d"), inner, false);
    // The wrapped exception contributes its composed message, routine name included, so nested
    // errors keep their trail.
    EXPECT_EQ(outer.Details(), QStringLiteral("d\n  [EQELException]A() : b"));
}

TEST(QELException, OneTextConstructorsRaiseAPlainException)
{
    try {
        EQELException::Create(QStringLiteral("message"));
        FAIL() << "Create(Msg) must raise";
    } catch (const EQELException&) {
        FAIL() << "must not be an EQELException";
    } catch (const Exception& e) {
        EXPECT_EQ(e.ClassName(), QStringLiteral("Exception"));
        EXPECT_EQ(e.Message(),
                  QStringLiteral("EQELException.Create(Msg) : Cette méthode ne doit jamais être utilisée !"));
    }
    try {
        EQELException::CreateFmt(QStringLiteral("message %d"), {1});
        FAIL() << "CreateFmt(Msg, Args) must raise";
    } catch (const EQELException&) {
        FAIL() << "must not be an EQELException";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("EQELException.Create(Msg, Args) : Cette méthode ne doit jamais être utilisée !"));
    }
}

// Out of line, so that the raiser and its caller are separate frames; the test below expects at
// least two lines.
[[gnu::noinline]] void LeverDepuisUneFonction()
{
    throw EQELException(QStringLiteral("T.M()"), QStringLiteral("d"));
}

TEST(QELException, CapturesTheCallStackOfTheRaiser)
{
    try {
        LeverDepuisUneFonction();
    } catch (const Exception& e) {
        const QString pile = e.StackTrace();
        ASSERT_FALSE(pile.isEmpty());
        const QStringList lignes = pile.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        EXPECT_GE(lignes.size(), 2);
        EXPECT_LE(lignes.size(), Exception::TaillePile);
        // One address per line: a dollar sign and 16 uppercase hexadecimal digits, padded with
        // zeros.
        for (const QString& l : lignes)
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\$[0-9A-F]{16}$")).match(l).hasMatch()) << l.toStdString();
    }
}

TEST(QELException, StackTextStopsAtTheFirstEmptySlot)
{
    // The braces set the slots to zero, and a zero slot marks the end of the stack.
    Exception::PileAppel pile{};
    EXPECT_EQ(Exception::PileEnTexte(pile), QString());
    pile[0] = 0xABC;
    pile[1] = 0x1F;
    pile[3] = 0x99; // after the empty slot: not printed
    EXPECT_EQ(Exception::PileEnTexte(pile), QStringLiteral("$0000000000000ABC\r\n$000000000000001F\r\n"));
}

TEST(QELException, AFullStackGivesSixtyFourLines)
{
    Exception::PileAppel pile{};
    // With no zero slot left, printing has to stop at the end of the array, after 64 lines.
    for (auto& a : pile)
        a = 0x1000;
    EXPECT_EQ(Exception::PileEnTexte(pile).count(QStringLiteral("\r\n")), 64);
}

} // namespace
