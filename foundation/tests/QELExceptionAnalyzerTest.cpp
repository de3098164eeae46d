/*
 * Checks that the analyzer turns the addresses of a captured stack into routine names with the
 * help of the linker's map file. The tests need a map of this very program, since they look up a
 * routine defined here, both through a real exception and through its own address.
 */
#include "foundation/log/QELExceptionAnalyzer.h"

#include "foundation/runtime/Exception.h"
#include "foundation/runtime/QELException.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Global, so that the linker lists it in the map file.
[[gnu::noinline]] void RoutineReconnaissableDuTest();
// Kept out of line so that it has a stack frame of its own to be found.
void RoutineReconnaissableDuTest()
{
    throw EQELException(QStringLiteral("T.M()"), QStringLiteral("pile"));
}

namespace {

TEST(QELExceptionAnalyzer, ResolvesACapturedStackToRoutineNames)
{
    TQELExceptionAnalyzer analyseur(QStringLiteral(QEL_TESTS_MAP_FILE));
    QString pile;
    try {
        RoutineReconnaissableDuTest();
    } catch (const Exception& e) {
        pile = e.StackTrace();
    }
    // Without this check an empty stack would let the line-by-line loop below pass without testing
    // anything.
    ASSERT_FALSE(pile.isEmpty());
    const QString texte = analyseur.ObtenirPileAppel(pile);
    // The raiser is the first frame after the exception's own constructors.
    EXPECT_TRUE(texte.contains(QStringLiteral("RoutineReconnaissableDuTest() : $"))) << texte.toStdString();
    for (const QString& ligne : texte.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        EXPECT_TRUE(QRegularExpression(QStringLiteral(" : \\$[0-9A-F]+$")).match(ligne).hasMatch())
            << ligne.toStdString();
}

TEST(QELExceptionAnalyzer, AcceptsDecimalAndDollarHexAddressesAndSkipsUnknownOnes)
{
    TQELExceptionAnalyzer analyseur(QStringLiteral(QEL_TESTS_MAP_FILE));
    // Three bytes past the start is still inside the routine, so the result must name it with the
    // offset $3.
    const auto adresse = reinterpret_cast<std::uintptr_t>(&RoutineReconnaissableDuTest) + 3;
    const QString hex = u'$' + QString::number(static_cast<qulonglong>(adresse), 16).toUpper();
    const QString dec = QString::number(static_cast<qulonglong>(adresse));
    const QString attendu = QStringLiteral("RoutineReconnaissableDuTest()");
    // The same address in hexadecimal and in decimal gives two identical lines; $1 belongs to no
    // routine and adds none.
    EXPECT_EQ(analyseur.ObtenirPileAppel(hex + u' ' + dec + QStringLiteral("  $1")),
              QStringLiteral("%1 : $3\r\n%1 : $3\r\n").arg(attendu));
}

TEST(QELExceptionAnalyzer, RefusesAMissingMapFileAndNonNumericAddresses)
{
    QTemporaryDir dir;
    const QString absent = dir.filePath(QStringLiteral("absent.map"));
    try {
        TQELExceptionAnalyzer a(absent);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Le fichier map %1 n'existe pas ou n'a pas réussi à être chargé").arg(absent));
    }
    TQELExceptionAnalyzer analyseur(QStringLiteral(QEL_TESTS_MAP_FILE));
    // A valid first address does not save the call: "zz" is not a number and raises.
    EXPECT_THROW(analyseur.ObtenirPileAppel(QStringLiteral("$12 zz")), EConvertError);
}

} // namespace
