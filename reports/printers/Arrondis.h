#pragma once
// The two roundings the page geometry is defined with: a real taken to the
// nearest integer with halves going to the even one, and the platform's
// MulDiv (a × b / c in 64 bits, halves away from zero, -1 when c is 0).

#include <cmath>
#include <cstdint>

inline int ArrondiPair(double Valeur)
{
    // Not nearbyint: it follows a rounding mode anyone may change.
    const double entier = std::floor(Valeur);
    const double reste = Valeur - entier;
    if (reste > 0.5)
        return static_cast<int>(entier) + 1;
    if (reste < 0.5)
        return static_cast<int>(entier);
    return std::fmod(entier, 2.0) == 0.0 ? static_cast<int>(entier) : static_cast<int>(entier) + 1;
}

inline int MulDiv(int A, int B, int C)
{
    if (C == 0)
        return -1;
    const std::int64_t produit = static_cast<std::int64_t>(A) * B;
    std::int64_t quotient = produit / C;
    const std::int64_t reste = produit % C;
    // Halves away from zero: compare twice the remainder with the divisor.
    if (2 * (reste < 0 ? -reste : reste) >= (C < 0 ? -static_cast<std::int64_t>(C) : C))
        quotient += ((produit < 0) != (C < 0)) ? -1 : 1;
    return static_cast<int>(quotient);
}
