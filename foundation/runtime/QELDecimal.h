#pragma once
// Comparisons of floats under a tolerance. The magnitudes are compared, not
// the signed values: the rounding rules count on it for negative amounts.

class QELDecimal
{
public:
    QELDecimal() = delete;

    // Tolerance used when a negative one is given.
    static constexpr long double ToleranceDefaut = 1e-8L;

    // 0 when V1 and V2 are equal, or when their magnitudes differ by at most
    // Ecart; else 1 when |V1| > |V2|, -1 otherwise.
    static int Comparer(long double V1, long double V2, long double Ecart = -1);

    static bool EstSuperieur(long double V1, long double V2, long double Ecart = -1);
    static bool EstSuperieurOuEgal(long double V1, long double V2, long double Ecart = -1);
    static bool EstInferieur(long double V1, long double V2, long double Ecart = -1);
    static bool EstInferieurOuEgal(long double V1, long double V2, long double Ecart = -1);
    static bool EstEgal(long double V1, long double V2, long double Ecart = -1);
    static bool EstDifferent(long double V1, long double V2, long double Ecart = -1);
};
