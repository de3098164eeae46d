// Exact arithmetic on Currency: products and quotients over a 128-bit
// intermediate, so that no double ever rounds an amount in between.
#include "foundation/runtime/SysUtils.h"

#include "foundation/runtime/Exception.h"

#include <limits>

namespace {

__extension__ typedef __int128 Entier128;

constexpr qint64 Echelle = 10000;

enum class Moitie
{
    VersPair,   // the FPU's rounding, kept by products and quotients
    LoinDeZero, // the rounding of printed and declared amounts
};

// Numerateur / Diviseur (Diviseur > 0) rounded to an integer.
Entier128 DiviserArrondi(Entier128 Numerateur, Entier128 Diviseur, Moitie Regle)
{
    const bool negatif = Numerateur < 0;
    const Entier128 absolu = negatif ? -Numerateur : Numerateur;
    Entier128 quotient = absolu / Diviseur;
    const Entier128 reste2 = (absolu % Diviseur) * 2;
    if (reste2 > Diviseur || (reste2 == Diviseur && (Regle == Moitie::LoinDeZero || quotient % 2 != 0)))
        ++quotient;
    return negatif ? -quotient : quotient;
}

Currency VersMonnaie(Entier128 Brut, const char16_t* Operation)
{
    if (Brut > std::numeric_limits<qint64>::max() || Brut < std::numeric_limits<qint64>::min())
        throw EConvertError(
            QStringLiteral("Dépassement de capacité dans %1 de montants").arg(QString::fromUtf16(Operation)));
    return Currency::FromRaw(static_cast<qint64>(Brut));
}

} // namespace

Currency operator*(Currency a, Currency b)
{
    const Entier128 produit = static_cast<Entier128>(a.Valeur) * b.Valeur;
    return VersMonnaie(DiviserArrondi(produit, Echelle, Moitie::VersPair), u"la multiplication");
}

Currency operator/(Currency a, Currency b)
{
    if (b.Valeur == 0)
        throw EConvertError(QStringLiteral("Division par zéro d'un montant"));
    Entier128 numerateur = static_cast<Entier128>(a.Valeur) * Echelle;
    Entier128 diviseur = b.Valeur;
    if (diviseur < 0) {
        numerateur = -numerateur;
        diviseur = -diviseur;
    }
    return VersMonnaie(DiviserArrondi(numerateur, diviseur, Moitie::VersPair), u"la division");
}

Currency Currency::Arrondi(int Decimales) const
{
    if (Decimales >= 4)
        return *this;
    // Past 10^34 (still within 128 bits) every amount rounds to zero.
    if (Decimales < -30)
        return Currency{};
    Entier128 pas = 1;
    for (int i = Decimales; i < 4; ++i)
        pas *= 10;
    return VersMonnaie(DiviserArrondi(Valeur, pas, Moitie::LoinDeZero) * pas, u"l'arrondi");
}
