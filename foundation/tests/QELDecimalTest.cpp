/*
 * Checks that QELDecimal compares two numbers by magnitude, ignoring their signs, and treats them
 * as equal when they differ by no more than a tolerance. The first test fixes the three-way result
 * of Comparer, the second checks that the yes/no predicates agree with it, and the last covers a
 * tolerance of zero.
 */
#include "foundation/runtime/QELDecimal.h"

#include <gtest/gtest.h>

namespace {

struct CasComparaison
{
    // A negative Ecart selects the default tolerance; zero or more is used as given. The L
    // suffixes in the tables keep the literals from being rounded to double first.
    long double V1, V2, Ecart;
    int Attendu;
};

TEST(QELDecimal, ComparesMagnitudesUnderTheTolerance)
{
    const CasComparaison cas[] = {
        {1, 1, 0, 0},
        {2, 1, 0, 1},
        {1, 2, 0, -1},
        {-10, 5, -1, 1},          // magnitudes 10 and 5
        {-3, 3, -1, 0},           // same magnitude, opposite signs
        {-2, -3, -1, -1},         // |-2| < |-3| although -2 > -3
        {1.000000001L, 1, -1, 0}, // inside the default tolerance 1e-8
        {1.00000002L, 1, -1, 1},  // outside it
        {1, 1.00000002L, -1, -1},
        {1.05L, 1, 0.1L, 0}, // a given tolerance
        {1.2L, 1, 0.1L, 1},
        {1.1L, 1, 0.1000001L, 0}, // a difference equal to the tolerance counts as equal
        {0, 0, -5, 0},
    };
    for (const auto& c : cas)
        EXPECT_EQ(QELDecimal::Comparer(c.V1, c.V2, c.Ecart), c.Attendu)
            << static_cast<double>(c.V1) << " / " << static_cast<double>(c.V2) << " / " << static_cast<double>(c.Ecart);
}

TEST(QELDecimal, PredicatesFollowTheComparison)
{
    struct Cas
    {
        long double V1, V2;
        bool Sup, SupEg, Inf, InfEg, Eg, Diff;
    };
    // Within the tolerance the strict predicates are false and the "or equal" ones true, so
    // 1.000000001 against 1 answers exactly like 7 against 7.
    const Cas cas[] = {
        {-10, 5, true, true, false, false, false, true},
        {5, -10, false, false, true, true, false, true},
        {1.000000001L, 1, false, true, false, true, true, false},
        {7, 7, false, true, false, true, true, false},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(QELDecimal::EstSuperieur(c.V1, c.V2, -1), c.Sup);
        EXPECT_EQ(QELDecimal::EstSuperieurOuEgal(c.V1, c.V2, -1), c.SupEg);
        EXPECT_EQ(QELDecimal::EstInferieur(c.V1, c.V2, -1), c.Inf);
        EXPECT_EQ(QELDecimal::EstInferieurOuEgal(c.V1, c.V2, -1), c.InfEg);
        EXPECT_EQ(QELDecimal::EstEgal(c.V1, c.V2, -1), c.Eg);
        EXPECT_EQ(QELDecimal::EstDifferent(c.V1, c.V2, -1), c.Diff);
    }
}

TEST(QELDecimal, AZeroToleranceSeparatesNeighbours)
{
    // Zero is a tolerance in its own right, not a request for the default, under which this
    // difference of 1e-9 would count as equal.
    EXPECT_TRUE(QELDecimal::EstDifferent(1.000000001L, 1, 0));
    EXPECT_TRUE(QELDecimal::EstSuperieur(1.000000001L, 1, 0));
}

} // namespace
