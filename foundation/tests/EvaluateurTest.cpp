/*
 * Checks a formula evaluator from the outside: formula texts go in, and the results, variable
 * lines, messages, event calls and exceptions are compared with fixed expectations. The usual path
 * is to build a TEvaluateur, fill Variables(), call SetFormule, then Calculer, and read what the
 * run left in that same object. The helpers at the top wrap this path, while tests that reuse one
 * evaluator check what carries over from run to run and what must not. The last part generates
 * random integer formulas and compares the evaluator with a small separate parser that computes
 * the same operators in long long.
 */
#include "foundation/formula/Evaluateur.h"

#include "foundation/runtime/Exception.h"
#include "foundation/log/QELLog.h"
#include "foundation/runtime/SysUtils.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <random>
#include <string>

namespace {

// Builds a new evaluator for each call, so no variable or parsed text from one table row can
// influence the next.
double Evaluer(const QString& Formule, const QStringList& Variables = {})
{
    TEvaluateur ev;
    ev.Variables() = Variables;
    ev.SetFormule(Formule);
    return ev.Calculer();
}

// Looks for Nom followed by '=', so asking for X does not match a line such as X2=1. The
// comparison is case-sensitive, and callers therefore pass the upper-case names that assignments
// store. The marker returned for a missing line keeps it apart from a line whose value is empty.
QString Valeur(const TEvaluateur& Ev, const QString& Nom)
{
    for (const QString& ligne : Ev.Variables())
        if (ligne.startsWith(Nom + u'='))
            return ligne.mid(Nom.size() + 1);
    return QStringLiteral("<absente>");
}

// Runs the formula and returns the exception's class and message.
template <typename E>
QString MessageErreur(TEvaluateur& Ev)
{
    // E is caught first and gives its bare message. Another Exception gives a text naming its
    // class, so a test expecting the right message with the wrong class fails and shows what was
    // thrown. A run without an exception gives a marker text that matches no expected message.
    try {
        Ev.Calculer();
    } catch (const E& e) {
        return e.Message();
    } catch (const Exception& e) {
        return u"autre exception " + e.ClassName() + u": " + e.Message();
    }
    return QStringLiteral("<pas d'erreur>");
}

// Same check for a formula that needs no variables or events. Tests that set those up first pass
// their own evaluator to the other overload.
template <typename E>
QString MessageErreur(const QString& Formule)
{
    TEvaluateur ev;
    ev.SetFormule(Formule);
    return MessageErreur<E>(ev);
}

// One row of a table: the formula as UTF-8 text and the number Calculer must return.
struct Cas
{
    const char* Formule;
    double Attendu;
};

TEST(Evaluateur, ArithmeticPrecedenceAndSixDecimalSteps)
{
    // Operators other than + and - share one level and apply from left to right. So 2+3>4 is
    // 2+(3>4) = 2+0 = 2, and 0>1 @ET 5<9 is (0 @ET 5)<9 = 0<9 = 1; comparing both sides before @ET
    // would give 0. The logical operators count only an exact 1 as true, hence @NON(2) = 1 and 2
    // @OU 0 = 0.
    const Cas cas[] = {
        {"", 0},
        {"0", 0},
        {"  \r\n ", 0},
        {"1/3", 0.333333},
        {"(1/3)*3", 0.999999}, // the group is rounded before it is used
        {"2/3", 0.666667},
        {"2+3*4", 14},
        {"2*3+4", 10},
        {"10-4-3", 3},
        {"2+3>4", 2},       // 2 plus the comparison 3>4
        {"0>1 @ET 5<9", 1}, // ((0>1) @ET 5)<9
        {"2*-3", -6},
        {"-3*2", -6},
        {"5--3", 8},
        {"(-3)", -3},
        {"2*(3+4)", 14},
        {"((2))", 2},
        {"=5+1", 6},               // a leading = is dropped
        {"1,5*2", 3},              // the decimal comma
        {"10 + 20 @MIN 100", 110}, // 10 + (20 @MIN 100)
        {"5 @MIN 8", 8},           // lower bound: the larger value
        {"5 @MAX 8", 5},           // upper bound: the smaller value
        {"3 >= 3", 1},
        {"3 <= 2", 0},
        {"3 <> 2", 1},
        {"3 = 3", 1},
        {"3 < 2", 0},
        {"1 @OU 0", 1},
        {"1 @ET 1", 1},
        {"2 @ET 3", 0}, // bitwise 2 and 3 is 2, not 1
        {"2 @OU 0", 0},
        {"1 @XOU 1", 0},
        {"1 @XOU 0", 1},
        {"@NON(1)", 0},
        {"@NON(0)", 1},
        {"@NON(2)", 1},
        {"@ABS(-5)", 5},
        {"@ABS-5", 5},
        {"2+@ABS(-3)", 5},
        {"@ARR(2,5)", 3},
        {"@ARR(-2,5)", -3},
        {"@ARR(2,4999)", 2},
        {"@ARE(2,1)", 3},
        {"@ARE(-2,5)", -1},
        {"@ARE(4)", 4},
        {"@TRONQ(-2,7)", -2},
        {"@ART(1,23456)", 1.2346},
        {"@ARM(1,005)", 1.01},
        {"@LN(1)", 0},
        {"@LN(2)", 0.693147},
        {"7 @DIV 2", 3},
        {"-7 @DIV 2", -3},
        {"7 @MOD 2", 1},
        {"-7 @MOD 2", -1},
        {"7 @mod 2", 1}, // keywords in any case
    };
    // EXPECT_DOUBLE_EQ accepts only a few units in the last place, so an unrounded 1/3 would fail
    // against 0.333333. The row @ARM(1,005) is sensitive too: the nearest double lies just below
    // 1.005, and plain rounding to two decimals could give 1.00.
    for (const auto& c : cas)
        EXPECT_DOUBLE_EQ(Evaluer(QString::fromUtf8(c.Formule)), c.Attendu) << c.Formule;
}

TEST(Evaluateur, StatementsAssignVariablesWithFifteenDecimals)
{
    TEvaluateur ev;
    // Statements run in order and share variables, so b reads the A just assigned. Calculer
    // returns the value of the last statement, here 5*2 = 10.
    ev.SetFormule(QStringLiteral("A := 5; b := A*2"));
    EXPECT_EQ(ev.Calculer(), 10);
    EXPECT_EQ(Valeur(ev, "A"), "5,000000000000000");
    EXPECT_EQ(Valeur(ev, "B"), "10,000000000000000"); // names are upper-cased

    // The quotient is rounded to six decimals before it is stored, so the fifteen decimals of the
    // variable line end in zeros instead of more threes.
    ev.SetFormule(QStringLiteral("X := 1/3"));
    EXPECT_DOUBLE_EQ(ev.Calculer(), 0.333333);
    EXPECT_EQ(Valeur(ev, "X"), "0,333333000000000");

    // An existing line is replaced, a caller's lower-case name included.
    ev.Variables() = QStringList{QStringLiteral("taux=2,5"), QStringLiteral("Y=1")};
    // taux becomes 2,5*2 = 5, then Y becomes 1+5 = 6. The whole list is compared, which also
    // proves that both lines keep their places and that no second TAUX line is added beside the
    // lower-case one.
    ev.SetFormule(QStringLiteral("TAUX := taux * 2; Y := Y + TAUX"));
    EXPECT_EQ(ev.Calculer(), 6);
    EXPECT_EQ(ev.Variables(), (QStringList{"TAUX=5,000000000000000", "Y=6,000000000000000"}));
}

TEST(Evaluateur, CommentsBracesAndBracketedNames)
{
    // These names contain a semicolon and a minus, which outside brackets would end a statement or
    // subtract. The rows below therefore fail if the text is split without regard to brackets.
    const QStringList variables{QStringLiteral("[BRUT;MOIS]=100"), QStringLiteral("[A-B]=7")};
    const Cas cas[] = {
        {"// a comment\r\n5", 5}, {"1;\r\n// the rest is a comment", 1},
        {"{note} 4", 4},          {"{note}\r\n4", 4},
        {"{unclosed 4", 0},       // no line break: the rest is comment
        {"[BRUT;MOIS] * 2", 200}, // the semicolon inside brackets ends nothing
        {"[A-B] - 2", 5},         // nor does the minus inside brackets
        {"2*[A-B]", 14},          {"X := 3;\n// a line ending with LF alone\nX*2", 6},
    };
    for (const auto& c : cas)
        EXPECT_DOUBLE_EQ(Evaluer(QString::fromUtf8(c.Formule), variables), c.Attendu) << c.Formule;
    // Before a line break, an unclosed brace loses only itself.
    EXPECT_EQ(MessageErreur<EConvertError>(QStringLiteral("{unclosed\r\n4")),
              QStringLiteral("unclosed\r\n4\r\nEvaluation de \"+UNCLOSED4\" impossible"));
}

// Y is text because it is pasted behind "Y=" to form a variable line. Attendu is checked against
// both the returned value and the stored X.
struct CasCondition
{
    const char* Formule;
    const char* Y;
    double Attendu;
};

TEST(Evaluateur, ConditionsChooseTheirBranch)
{
    // Without @SINON a false condition yields its own value: Y>1 with Y=0 gives 0, and a bare Y of
    // 3 gives 3 because 3 is not exactly 1. In the nested rows the digit ties each keyword to its
    // own @SI: Y=9 passes both tests and gives 100, Y=3 passes only the outer one and gives 50.
    const CasCondition cas[] = {
        {"X := @SI (Y>1) @ALORS 10 @SINON 20 @FSI", "2", 10},
        {"X := @SI (Y>1) @ALORS 10 @SINON 20 @FSI", "0", 20},
        {"X := @SI Y>1 @ALORS 10 @FSI", "2", 10},
        {"X := @SI Y>1 @ALORS 10 @FSI", "0", 0}, // the condition's own value
        {"X := @SI Y @ALORS 10 @FSI", "3", 3},   // true only when exactly 1
        {"X := @SI Y=2 @ALORS Y*3+1 @SINON Y-1 @FSI", "2", 7},
        {"X := @SI(Y=2)@ALORS(5)@SINON(6)@FSI", "2", 5},
        {"X := @SI Y>0 @ALORS\r\n@SI1 Y>5 @ALORS1 100 @SINON1 50 @FSI1\r\n@SINON 0 @FSI", "9", 100},
        {"X := @SI Y>0 @ALORS\r\n@SI1 Y>5 @ALORS1 100 @SINON1 50 @FSI1\r\n@SINON 0 @FSI", "3", 50},
        {"X := @SI Y>0 @ALORS\r\n@SI1 Y>5 @ALORS1 100 @SINON1 50 @FSI1\r\n@SINON 0 @FSI", "-1", 0},
        {"X := 2 + @SI0 Y=1 @ALORS0 5 @FSI0", "1", 7}, // numbered: an expression inside a sum
    };
    for (const auto& c : cas) {
        TEvaluateur ev;
        ev.Variables() << u"Y=" + QString::fromUtf8(c.Y);
        ev.SetFormule(QString::fromUtf8(c.Formule));
        EXPECT_DOUBLE_EQ(ev.Calculer(), c.Attendu) << c.Formule << " Y=" << c.Y;
        // The stored text is converted back to a number, so a result that is returned correctly
        // but written wrongly to X is caught as well.
        EXPECT_DOUBLE_EQ(StrToFloat(Valeur(ev, "X")), c.Attendu) << c.Formule << " Y=" << c.Y;
    }
}

TEST(Evaluateur, ARunAgainWithOtherValuesOrAnotherFormulaIsParsedRight)
{
    // One evaluator keeps what it parsed: only the text may decide it.
    TEvaluateur ev;
    // With Y=2 the first branch gives X = 20 and the result 21; with Y=0 the second gives X = -1
    // and the result 0. Y=1 sits on the boundary: 1>1 is false, so X = 0 and the result is 1.
    const QString formule = QStringLiteral("X := @SI Y>1 @ALORS Y*10 @SINON Y-1 @FSI; X + 1");
    const struct
    {
        const char* Y;
        double Attendu;
    } cas[] = {{"2", 21}, {"0", 0}, {"5", 51}, {"1", 1}};
    for (const auto& c : cas) {
        // Assigning a new list also drops the X left by the previous turn, so each result comes
        // from the current Y alone.
        ev.Variables() = QStringList{u"Y=" + QString::fromUtf8(c.Y)};
        ev.SetFormule(formule);
        EXPECT_EQ(ev.Calculer(), c.Attendu) << c.Y;
        // Switching to another text and back in the next turn would expose a parsed form kept from
        // the wrong formula.
        ev.SetFormule(QStringLiteral("Y*2"));
        EXPECT_EQ(ev.Calculer(), 2 * QString::fromUtf8(c.Y).toDouble()) << c.Y;
    }
    // A formula that cannot be parsed fails at every run.
    ev.SetFormule(QStringLiteral("@SI 1 @SINON 2 @FSI"));
    EXPECT_THROW(ev.Calculer(), EInvalidOp);
    // The second call repeats the first on purpose: a failed parse must not be remembered as a
    // usable one.
    EXPECT_THROW(ev.Calculer(), EInvalidOp);
}

TEST(Evaluateur, VariablesAssignedInsideAConditionStayThere)
{
    TEvaluateur ev;
    // The condition's value 5 goes to no variable, so A is still 1 when B reads it. The result is
    // that of the last statement, not the 5.
    ev.SetFormule(QStringLiteral("A := 1; @SI A=1 @ALORS 5 @FSI; B := A"));
    EXPECT_EQ(ev.Calculer(), 1);
    EXPECT_EQ(Valeur(ev, "B"), "1,000000000000000");
}

TEST(Evaluateur, JumpsGoForwardToWholeLabels)
{
    TEvaluateur ev;
    // @@FIN must not be taken for the @@FIN2 that comes first.
    ev.SetFormule(QStringLiteral("@VAS @@FIN;\r\nX := 1;\r\n@@FIN2\r\nY := 2;\r\n@@FIN\r\nZ := 3"));
    // A jump to @@FIN2 would run Y := 2, so the missing Y below proves that the label was compared
    // whole, and the missing X proves that the jump was taken.
    EXPECT_EQ(ev.Calculer(), 3);
    EXPECT_EQ(Valeur(ev, "X"), "<absente>");
    EXPECT_EQ(Valeur(ev, "Y"), "<absente>");
    EXPECT_EQ(Valeur(ev, "Z"), "3,000000000000000");
    // The jump is recorded in the messages although this test does not call SetDebug.
    EXPECT_TRUE(ev.ListeMessages().contains(QStringLiteral("Reprise sur l'étiquette \"@@FIN\"")));

    // A bare label in a branch jumps out of the condition.
    ev.Variables() = QStringList{QStringLiteral("C=1")};
    ev.SetFormule(QStringLiteral("@SI C=1 @ALORS @@SUITE @FSI;\r\nX := 1;\r\n@@SUITE\r\nY := 2"));
    EXPECT_EQ(ev.Calculer(), 2);
    EXPECT_EQ(Valeur(ev, "X"), "<absente>");
    ev.Variables() = QStringList{QStringLiteral("C=0")};
    // Runs the same formula again without SetFormule. With C=0 the branch is not taken, so the
    // statement skipped before now assigns X.
    ev.Calculer();
    EXPECT_EQ(Valeur(ev, "X"), "1,000000000000000");

    // The label-reference form: (test)*(@@LABEL).
    ev.Variables() = QStringList{QStringLiteral("C=1")};
    // The product acts as a conditional jump: C=1 makes the test 1, X := 1 is skipped, and the
    // statement after the label gives 9.
    ev.SetFormule(QStringLiteral("(C=1)*(@@L);\r\nX := 1;\r\n@@L\r\n9"));
    EXPECT_EQ(ev.Calculer(), 9);
    EXPECT_EQ(Valeur(ev, "X"), "<absente>");
}

TEST(Evaluateur, LabelRightAfterItsJumpIsNotFound)
{
    // The label directly behind the jump counts as not found. The next check puts a single
    // statement between the two and the same jump works, so generated formulas need such a filler;
    // the jump-limit test below relies on this.
    EXPECT_EQ(MessageErreur<EInvalidOp>(QStringLiteral("@VAS @@FIN;\r\n@@FIN\r\n5")),
              QStringLiteral("@VAS @@FIN\r\nEtiquette \"@@FIN\" non trouvée !"));
    EXPECT_EQ(Evaluer(QStringLiteral("@VAS @@FIN;\r\n1;\r\n@@FIN\r\n5")), 5);
    EXPECT_EQ(MessageErreur<EInvalidOp>(QStringLiteral("@VAS @@FIN;\r\n1;\r\n@@FIN2\r\n5")),
              QStringLiteral("@VAS @@FIN\r\nEtiquette \"@@FIN\" non trouvée !"));
}

TEST(Evaluateur, StopEndsTheRun)
{
    TEvaluateur ev;
    ev.SetFormule(QStringLiteral("A := 1;\r\n@@STOP;\r\nB := 2"));
    // The result is the value reached before the stop, here that of A := 1.
    EXPECT_EQ(ev.Calculer(), 1);
    EXPECT_TRUE(ev.TraitementStopper());
    EXPECT_EQ(Valeur(ev, "B"), "<absente>");

    // B has not been assigned on this evaluator so far, which is what lets its absence prove the
    // stop. The run that does assign B must therefore stay last.
    ev.SetFormule(QStringLiteral("A := 4; @SI A=4 @ALORS @@STOP @FSI; B := 2"));
    ev.Calculer();
    EXPECT_TRUE(ev.TraitementStopper());
    EXPECT_EQ(Valeur(ev, "B"), "<absente>");

    // A is 5, so A=4 is false and the branch with @@STOP is not entered; the run goes on to B :=
    // 2.
    ev.SetFormule(QStringLiteral("A := 5; @SI A=4 @ALORS @@STOP @FSI; B := 2"));
    EXPECT_EQ(ev.Calculer(), 2);
    EXPECT_FALSE(ev.TraitementStopper()); // reset by every run
}

// Message is the full expected text: the statement concerned, a line break, then the reason.
struct CasErreur
{
    const char* Formule;
    const char* Message;
};

TEST(Evaluateur, ErrorsCarryTheStatementAndTheirKind)
{
    // Rows are grouped by exception class, because the class is a template argument of
    // MessageErreur and must be fixed for each loop.
    const CasErreur zero[] = {
        {"4/0", "4/0\r\nDivision par zéro !"},
        {"4 @DIV 0", "4 @DIV 0\r\nDivision entière par zéro !"},
        {"4 @MOD 0", "4 @MOD 0\r\nModulo par zéro !"},
    };
    for (const auto& c : zero)
        EXPECT_EQ(MessageErreur<EZeroDivide>(QString::fromUtf8(c.Formule)), QString::fromUtf8(c.Message));

    const CasErreur maths[] = {
        {"7,5 @DIV 2", "7,5 @DIV 2\r\nDision entière impossible avec des décimals !"},
        {"7 @MOD 2,5", "7 @MOD 2,5\r\nModulo impossible avec des décimals !"},
    };
    for (const auto& c : maths)
        EXPECT_EQ(MessageErreur<EMathError>(QString::fromUtf8(c.Formule)), QString::fromUtf8(c.Message));

    // The operand is quoted with the operator in front of it. The first operand of a sum has none
    // in the text and is shown with a +, hence "+X" here and "*Y" in the next check.
    EXPECT_EQ(MessageErreur<EConvertError>(QStringLiteral("X + 1")),
              QStringLiteral("X + 1\r\nEvaluation de \"+X\" impossible"));
    EXPECT_EQ(MessageErreur<EConvertError>(QStringLiteral("2 * Y")),
              QStringLiteral("2 * Y\r\nEvaluation de \"*Y\" impossible"));
    EXPECT_EQ(MessageErreur<EConvertError>(QStringLiteral("1+@@L")),
              QStringLiteral("1+@@L\r\nErreur de syntaxe (+@@L) !"));
    EXPECT_TRUE(MessageErreur<EInvalidArgument>(QStringLiteral("@ABS 5"))
                    .startsWith(QStringLiteral("@ABS 5 \r\nErreur de syntaxe \"")));
    EXPECT_EQ(MessageErreur<EInvalidArgument>(QStringLiteral("5+")),
              QStringLiteral("5+ \r\nErreur de syntaxe \"+\" !"));
    // The logarithm of 0 is minus infinity and is reported as an overflow, whereas that of -1 is
    // not a number and is reported as an invalid operation.
    EXPECT_EQ(MessageErreur<EOverflow>(QStringLiteral("@LN(0)")),
              QStringLiteral("@LN(0)\r\nOpération entrainant un calcul d'infini !"));
    // A result that is no number is refused, not written as a text that
    // cannot be read back.
    EXPECT_EQ(MessageErreur<EInvalidOp>(QStringLiteral("@LN(-1)")),
              QStringLiteral("@LN(-1)\r\nOpération au résultat indéterminé !"));
    // The unnumbered keywords are reported as level 0, and the quoted statement stops before
    // @SINON.
    EXPECT_EQ(MessageErreur<EInvalidOp>(QStringLiteral("@SI 1 @SINON 2 @FSI")),
              QStringLiteral("@SI0 1\r\nStructure @SI0 @ALORS0 @FSI0 incorrecte !"));
    EXPECT_EQ(MessageErreur<EInvalidOp>(QStringLiteral("X := @SI 1=1 @ALORS @@L @FSI;\r\n1;\r\n@@L\r\n")),
              QStringLiteral("X := @SI 1=1 @ALORS @@L @FSI\r\nImpossible d'assigner une variable (\"X\") "
                             "lorsqu'il y a une utilisation d'étiquette !"));
    // The operand exceeds 2147483647, the largest signed 32-bit integer, so the division is
    // refused instead of being done on a wrapped value.
    EXPECT_EQ(MessageErreur<ERangeError>(QStringLiteral("3000000000 @DIV 2")),
              QStringLiteral("3000000000 @DIV 2\r\nDivision entière impossible : valeur hors des limites d'un "
                             "entier 32 bits !"));
    EXPECT_TRUE(MessageErreur<ERangeError>(QStringLiteral("1+2)")).startsWith(QStringLiteral("1+2)\r\n")));
    // The first 40 characters are the 26 of the statement, the two of the line break and the first
    // 12 of the reason. The operand 1e19 is beyond the signed 64-bit range.
    EXPECT_EQ(MessageErreur<EInvalidOp>(QStringLiteral("10000000000000000000 @ET 1")).left(40),
              QStringLiteral("10000000000000000000 @ET 1\r\nOpération im"));
    // A statement holding % is quoted as it stands.
    EXPECT_EQ(MessageErreur<EInvalidOp>(QStringLiteral("@SI TAUX% @SINON 2 @FSI")),
              QStringLiteral("@SI0 TAUX%\r\nStructure @SI0 @ALORS0 @FSI0 incorrecte !"));
}

TEST(Evaluateur, VariableLinesAreReadAsNumbersOrLeftToTheEvents)
{
    TEvaluateur ev;
    // Three kinds of line: a text that is no number, an empty value, and a lower-case name with a
    // readable value. With no event set, reading A raises a conversion error.
    ev.Variables() = QStringList{QStringLiteral("A=abc"), QStringLiteral("B="), QStringLiteral("c=2,5")};
    ev.SetFormule(QStringLiteral("A + 1"));
    EXPECT_THROW(ev.Calculer(), EConvertError);
    // An empty value is no value: the events are asked.
    ev.SurErreurConversion = [](const QString& Nom) { return Nom == u"B" ? 40.0 : -1.0; };
    ev.SetFormule(QStringLiteral("B + C"));
    // B is answered by the event with 40 and c is read from its line as 2,5. Had C been sent to
    // the event too, its -1 would have given 39.
    EXPECT_EQ(ev.Calculer(), 42.5);
}

TEST(Evaluateur, ALoneOperatorIsWrittenToTheErrorLog)
{
    QTemporaryDir dossier;
    // The log is reached through static calls, not through the evaluator, so it has to be started
    // and given its file before the formula fails.
    QELLog::Initialiser();
    ASSERT_TRUE(QELLog::CreerFichierLog(dossier.path(), QStringLiteral("evaluateur.rpt")));
    EXPECT_EQ(MessageErreur<EInvalidArgument>(QStringLiteral("X := 5 +")),
              QStringLiteral("X := 5 + \r\nErreur de syntaxe \"+\" !"));
    // The log is shut down before the file is opened, so the check reads what was finally written.
    QELLog::Finaliser();
    QFile journal(dossier.filePath(QStringLiteral("evaluateur.rpt")));
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    const QString texte = QString::fromUtf8(journal.readAll());
    EXPECT_TRUE(
        texte.contains(QStringLiteral(" TEvaluateur.RetirerEltStx : Erreur de syntaxe \"+\" = 5+ (\"X := 5 +\")")))
        << texte.toStdString();
}

TEST(Evaluateur, DivisionByZeroCanBeIgnored)
{
    TEvaluateur ev;
    ev.SetIgnorerDivParZero(true);
    // The last formula puts the division inside a branch that is taken, to check that the setting
    // reaches conditions as well as plain statements.
    const char* formules[] = {"4/0", "4 @DIV 0", "4 @MOD 0", "X := @SI 1=1 @ALORS 4/0 @SINON 1 @FSI"};
    for (const char* f : formules) {
        ev.SetFormule(QString::fromUtf8(f));
        EXPECT_EQ(ev.Calculer(), 0) << f;
    }
}

TEST(Evaluateur, EarlierAssignmentsSurviveAFailure)
{
    TEvaluateur ev;
    ev.SetFormule(QStringLiteral("A := 2; B := 1/0; C := 3"));
    // Each assignment is stored as its statement finishes, so A is kept, while the exception in
    // the second statement means the third never runs.
    EXPECT_THROW(ev.Calculer(), EZeroDivide);
    EXPECT_EQ(Valeur(ev, "A"), "2,000000000000000");
    EXPECT_EQ(Valeur(ev, "C"), "<absente>");
}

TEST(Evaluateur, ConversionEventsAreAskedInOrderAndTheLastAnswers)
{
    TEvaluateur ev;
    // Each handler appends its number and arguments here, so the order of calls and the names
    // passed can be compared in one list.
    QStringList appels;
    ev.SurErreurConversion = [&](const QString& v) {
        appels << u"1:" + v;
        return 1.0;
    };
    ev.SurErreurConversionEval = [&](TEvaluateur* s, const QString& v) {
        EXPECT_NE(s, nullptr);
        appels << u"2:" + v;
        return 2.0;
    };
    ev.SurErreurConversionEvalAffectation = [&](TEvaluateur*, const QString& v, const QString& var) {
        appels << u"3:" + v + u'>' + var;
        return 30.0;
    };
    // All three handlers are asked and the last answer, 30, is used: R = 60 and the result is 31.
    // SALAIRE is asked for again in the second statement, so an answer is not kept as a variable.
    ev.SetFormule(QStringLiteral("R := SALAIRE * 2; SALAIRE + 1"));
    // The argument names the target for a statement that assigns nothing itself: the third event
    // receives R for the first statement and CIBLE for the second.
    EXPECT_EQ(ev.Calculer(QStringLiteral("CIBLE")), 31);
    EXPECT_EQ(appels,
              (QStringList{"1:SALAIRE", "2:SALAIRE", "3:SALAIRE>R", "1:SALAIRE", "2:SALAIRE", "3:SALAIRE>CIBLE"}));
    EXPECT_EQ(Valeur(ev, "R"), "60,000000000000000");

    // Quoted texts and bracketed names reach the event as written.
    appels.clear();
    ev.SurErreurConversion = nullptr;
    ev.SurErreurConversionEval = nullptr;
    // Two names are answered with 30 each, giving 60. Calculer gets no target name here, so
    // nothing follows the '>' in the recorded calls. The quoted text keeps its case, whereas the
    // bracketed name arrives in upper case.
    ev.SetFormule(QStringLiteral("\"a(b)[c]\" + [Net a payer]"));
    EXPECT_EQ(ev.Calculer(), 60);
    EXPECT_EQ(appels, (QStringList{"3:\"a(b)[c]\">", "3:[NET A PAYER]>"}));

    // Inside a condition the events see the assigned variable too.
    appels.clear();
    ev.SetFormule(QStringLiteral("Z := @SI K=30 @ALORS 1 @SINON 2 @FSI"));
    EXPECT_EQ(ev.Calculer(), 1);
    EXPECT_EQ(appels, (QStringList{"3:K>Z"}));
}

TEST(Evaluateur, AnEventFailureIsExtendedWithTheStatement)
{
    TEvaluateur ev;
    // The return type is spelled out because a body that only throws would be deduced as void,
    // which does not convert to a handler returning double.
    ev.SurErreurConversion = [](const QString& v) -> double { throw EConvertError(u"Rubrique inconnue : " + v); };
    ev.SetFormule(QStringLiteral("1 + ABC"));
    // The event's own message comes first, followed by the statement and the operand. Here the
    // operand is quoted without its operator, unlike in the failures where no event is set.
    EXPECT_EQ(MessageErreur<EConvertError>(ev),
              QStringLiteral("Rubrique inconnue : ABC\r\n1 + ABC\r\nEvaluation de \"ABC\" impossible"));
}

TEST(Evaluateur, AssignmentEventMayChangeTheStoredValue)
{
    TEvaluateur ev;
    // The value is passed by reference, so the handler can alter it before it is written: X is
    // stored as 2*10 = 20 while Y keeps its 3. Returning true lets the assignment proceed.
    ev.SurAffectationVariable = [](const QString& variable, double& valeur) {
        if (variable == u"X")
            valeur *= 10;
        return true;
    };
    ev.SetFormule(QStringLiteral("X := 2; Y := 3"));
    EXPECT_EQ(ev.Calculer(), 3);
    EXPECT_EQ(Valeur(ev, "X"), "20,000000000000000");
    EXPECT_EQ(Valeur(ev, "Y"), "3,000000000000000");
}

TEST(Evaluateur, DebugModeTracesStatementsOperandsAndResults)
{
    TEvaluateur ev;
    ev.SetDebug(true);
    ev.Variables() << QStringLiteral("A=2");
    ev.SetFormule(QStringLiteral("X := A*3; @SI X>5 @ALORS 1 @FSI"));
    ev.Calculer();
    // The trace holds the statement, then each variable read with its value, then the result.
    // Constants such as the 3 are not listed.
    EXPECT_EQ(ev.ListeMessages(),
              (QStringList{
                  "\r\n* X := A*3",
                  "A = 2",
                  "Résultat : X := 6",
                  "\r\n* @SI X>5 @ALORS 1 @FSI",
                  "X = 6",
                  "Résultat : La condition est vérifiée",
              }));

    // A statement that assigns a condition's value traces the value assigned;
    // one that only jumps traces the jump.
    ev.SetFormule(QStringLiteral("Y := @SI X>5 @ALORS 7 @SINON 8 @FSI;\r\n@SI X>5 @ALORS @@FIN @FSI;\r\n0;\r\n@@FIN"));
    ev.Calculer();
    // The list holds only the messages of the second run, so it is emptied between runs. Debug
    // mode and X = 6 are both carried over from the first.
    EXPECT_EQ(ev.ListeMessages(),
              (QStringList{
                  "\r\n* Y := @SI X>5 @ALORS 7 @SINON 8 @FSI",
                  "X = 6",
                  "Résultat : Y := 7",
                  "\r\n* @SI X>5 @ALORS @@FIN @FSI",
                  "X = 6",
                  "Résultat : Déplacement vers l'étiquette \"@@FIN\"",
                  "Reprise sur l'étiquette \"@@FIN\"",
              }));
}

TEST(Evaluateur, AFormulaWithTooManyJumpsIsStopped)
{
    QString formule;
    // Builds one jump more than the limit. Each block is a jump, the statement 0 that its label
    // needs in between, and the label itself; arg fills in both places marked %1. The first 10000
    // jumps pass and the one to @@L10001 is refused. The expected message spells out these
    // numbers, so it must follow any change to NbMaxSauts.
    for (int k = 1; k <= TEvaluateur::NbMaxSauts + 1; ++k)
        formule += QStringLiteral("@VAS @@L%1;0;\r\n@@L%1\r\n").arg(k);
    TEvaluateur ev;
    ev.SetFormule(formule);
    EXPECT_EQ(MessageErreur<EInvalidOp>(ev),
              QStringLiteral("@VAS @@L10001\r\nTrop de sauts d'étiquette (plus de 10000) : la formule est "
                             "interrompue !"));
}

TEST(Evaluateur, AFormulaThatCallsItselfThroughItsEventIsStopped)
{
    // A named std::function is needed because the lambda refers to itself; it captures by
    // reference and so must outlive the evaluators that use it. Each level creates a new
    // evaluator, so a depth count held in a single instance would never grow.
    std::function<double(const QString&)> resoudre = [&](const QString& nom) {
        TEvaluateur interne;
        interne.SurErreurConversion = resoudre;
        interne.SetFormule(nom); // the grouping refers to itself
        return interne.Calculer();
    };
    TEvaluateur ev;
    ev.SurErreurConversion = resoudre;
    ev.SetFormule(QStringLiteral("BOUCLE"));
    const QString message = MessageErreur<EInvalidOp>(ev);
    // Only the start of the message is compared, and the output on failure is cut to 200
    // characters.
    EXPECT_TRUE(message.startsWith(QStringLiteral("BOUCLE\r\nImbrication de formules trop profonde")))
        << message.left(200).toStdString();
}

// ---- Generated integer formulas against a recursive-descent oracle ----------

// The language's precedence: every operator but + and - forms one level above
// them, applied from left to right; comparisons give 0 or 1; @MIN is the
// larger operand and @MAX the smaller.
class Oracle
{
public:
    explicit Oracle(std::string Texte) : FTexte(std::move(Texte)) { }

    // nullopt: a division by zero.
    std::optional<long long> Evaluer()
    {
        // Resetting both fields lets the same object be evaluated more than once.
        FZero = false;
        FPos = 0;
        const long long v = Somme();
        // A zero divisor only sets the flag and parsing goes on to the end, so the value is
        // discarded here. The flag counts wherever the division stands, even inside a group that
        // is later multiplied by 0.
        if (FZero)
            return std::nullopt;
        return v;
    }

private:
    long long Somme()
    {
        long long v = 0;
        // A leading minus applies to the whole first term: -3*2 is read as -(3*2) = -6.
        if (Voir('-')) {
            ++FPos;
            v = -Terme();
        } else {
            v = Terme();
        }
        // Adding each term as it is read keeps equal operators left to right: 10-4-3 gives 6, then
        // 3.
        while (FPos < FTexte.size() && (Voir('+') || Voir('-'))) {
            const char op = FTexte[FPos++];
            const long long b = Terme();
            v = op == '+' ? v + b : v - b;
        }
        return v;
    }

    long long Terme()
    {
        long long v = Facteur();
        for (;;) {
            std::string op;
            // compare accepts a position equal to the text's length and then matches nothing, so
            // the end of the text ends the term just as +, - or ')' does.
            for (const char* o : {"*", "@DIV", "@MOD", ">", "<", "=", "@MIN", "@MAX"})
                if (FTexte.compare(FPos, std::strlen(o), o) == 0) {
                    op = o;
                    break;
                }
            if (op.empty())
                return v;
            FPos += op.size();
            const long long b = Facteur();
            // The test for b == 0 follows the other operators, so only @DIV and @MOD reach it and
            // 5*0 is simply 0. C++ division truncates toward zero and the remainder takes the
            // dividend's sign: -7/2 is -3 and -7%2 is -1, as the first test expects of the formula
            // language.
            if (op == "*")
                v *= b;
            else if (op == ">")
                v = v > b;
            else if (op == "<")
                v = v < b;
            else if (op == "=")
                v = v == b;
            else if (op == "@MIN")
                v = std::max(v, b);
            else if (op == "@MAX")
                v = std::min(v, b);
            else if (b == 0)
                FZero = true;
            else if (op == "@DIV")
                v /= b;
            else
                v %= b;
        }
    }

    long long Facteur()
    {
        if (Voir('(')) {
            // Skips the opening parenthesis, then the closing one after the inner sum, without
            // checking it. This relies on balanced input, which Generateur produces.
            ++FPos;
            const long long v = Somme();
            ++FPos; // ')'
            return v;
        }
        bool negatif = false;
        // Accepts the sign that may follow an operator, as in 2*-3, and applies it to the number
        // alone.
        if (Voir('-')) {
            negatif = true;
            ++FPos;
        }
        long long v = 0;
        while (FPos < FTexte.size() && std::isdigit(static_cast<unsigned char>(FTexte[FPos])))
            v = v * 10 + (FTexte[FPos++] - '0');
        return negatif ? -v : v;
    }

    // The bounds test comes first, so asking at the end of the text is simply false.
    bool Voir(char C) const { return FPos < FTexte.size() && FTexte[FPos] == C; }

    std::string FTexte;
    size_t FPos = 0;
    bool FZero = false;
};

class Generateur
{
public:
    explicit Generateur(unsigned Graine) : FAlea(Graine) { }

    // Joins one to four operands with random operators. Profondeur is the number of parenthesis
    // levels still allowed, and the inner expressions get one less.
    std::string Expression(int Profondeur)
    {
        std::string texte = Operande(Profondeur);
        const int n = Tirer(0, 3);
        for (int i = 0; i < n; ++i) {
            static const char* const operateurs[] = {"+", "-", "*", "@DIV", "@MOD", ">", "<", "=", "@MIN", "@MAX"};
            // The 9 is the last index of the ten operators. A new one needs this bound raised and
            // a matching case in Oracle::Terme.
            texte += operateurs[Tirer(0, 9)];
            texte += Operande(Profondeur, true);
        }
        return texte;
    }

private:
    std::string Operande(int Profondeur, bool ApresOperateur = false)
    {
        // A group is drawn one time in four while depth remains; at depth 0 a plain number is
        // returned, which ends the recursion.
        if (Profondeur > 0 && Tirer(0, 3) == 0)
            return "(" + Expression(Profondeur - 1) + ")";
        // Zero is within the range on purpose of the comparison with EZeroDivide: it makes zero
        // divisors possible.
        std::string nombre = std::to_string(Tirer(0, 12));
        // A sign is added only behind an operator, one time in five, so an expression never starts
        // with a minus.
        if (ApresOperateur && Tirer(0, 4) == 0)
            nombre = "-" + nombre;
        return nombre;
    }

    // Both bounds are inclusive.
    int Tirer(int Min, int Max) { return std::uniform_int_distribution<int>(Min, Max)(FAlea); }

    std::mt19937 FAlea;
};

TEST(Evaluateur, GeneratedIntegerFormulasMatchARecursiveDescentOracle)
{
    // The fixed seed repeats the same formulas from run to run with a given standard library.
    // Another library may draw others, since the mapping done by uniform_int_distribution is not
    // standardised.
    Generateur generateur(2024);
    for (int i = 0; i < 1500; ++i) {
        const std::string formule = generateur.Expression(3);
        const std::optional<long long> attendu = Oracle(formule).Evaluer();
        // A new evaluator for each formula keeps one failure from affecting the next.
        TEvaluateur ev;
        ev.SetFormule(QString::fromStdString(formule));
        if (!attendu) {
            // When the oracle met a zero divisor, the evaluator must throw that class and not
            // merely return some value.
            EXPECT_THROW(ev.Calculer(), EZeroDivide) << formule;
            continue;
        }
        try {
            // Exact equality is used because the oracle's result is a whole number; six-decimal
            // rounding does not alter it.
            EXPECT_EQ(ev.Calculer(), static_cast<double>(*attendu)) << formule;
        } catch (const Exception& e) {
            // An unexpected exception is recorded with its formula and the loop goes on, so one
            // bad formula does not hide the others.
            ADD_FAILURE() << formule << " : " << e.Message().toStdString();
        }
    }
}

} // namespace
