/*
 * Reduces every comparison to the sign Comparer() returns, so the six tests share one tolerance
 * rule and one treatment of negative values.
 */
#include "foundation/runtime/QELDecimal.h"

#include <cmath>

int QELDecimal::Comparer(long double V1, long double V2, long double Ecart)
{
    if (Ecart < 0)
        Ecart = ToleranceDefaut;
    // Catches two equal infinities, whose difference below would be NaN and give -1.
    if (V1 == V2)
        return 0;
    // Signs are dropped: -5 against 3 gives d = 2 and returns 1, while -5 against 5 returns 0.
    const long double d = std::fabs(V1) - std::fabs(V2);
    if (std::fabs(d) <= Ecart)
        return 0;
    return d > 0 ? 1 : -1;
}

bool QELDecimal::EstSuperieur(long double V1, long double V2, long double Ecart)
{
    return Comparer(V1, V2, Ecart) == 1;
}

bool QELDecimal::EstSuperieurOuEgal(long double V1, long double V2, long double Ecart)
{
    return Comparer(V1, V2, Ecart) >= 0;
}

bool QELDecimal::EstInferieur(long double V1, long double V2, long double Ecart)
{
    return Comparer(V1, V2, Ecart) == -1;
}

bool QELDecimal::EstInferieurOuEgal(long double V1, long double V2, long double Ecart)
{
    return Comparer(V1, V2, Ecart) <= 0;
}

bool QELDecimal::EstEgal(long double V1, long double V2, long double Ecart)
{
    return Comparer(V1, V2, Ecart) == 0;
}

bool QELDecimal::EstDifferent(long double V1, long double V2, long double Ecart)
{
    return Comparer(V1, V2, Ecart) != 0;
}
