/*
 * Keeps an absent amount distinct from zero while converting it to and from text and computing
 * with it. Text read is first brought to a decimal point, then parsed with fixed settings; text
 * written goes through FloatToStr for display or to_chars for the component. The same to_chars
 * text, read back, gives the rounding to 15 digits.
 */
#include "dsn/model/valeurs/DoubleNullable.h"

#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"

#include <charconv>
#include <cmath>

namespace {

// "%.15g" without the C locale: to_chars never writes a decimal comma.
std::string Texte15(double x)
{
    char tampon[64];
    // Fifteen digits with sign, point and exponent stay far below 64 characters, so the error code
    // needs no test. No terminating zero is written: r.ptr marks the end.
    const auto r = std::to_chars(tampon, tampon + sizeof tampon, x, std::chars_format::general, 15);
    return std::string(tampon, r.ptr);
}

const TFormatSettings& ReglagesPoint()
{
    // Copied from FormatSettings at the first call and then kept, so later changes to those
    // settings are not followed.
    static const TFormatSettings reglages = [] {
        TFormatSettings r = FormatSettings();
        r.DecimalSeparator = u'.';
        return r;
    }();
    return reglages;
}

} // namespace

double ArrondiA15Chiffres(double x)
{
    if (!std::isfinite(x))
        return x;
    // 0.1 + 0.2, held as 0.30000000000000004, becomes "0.3" and is read back as 0.3.
    const std::string texte = Texte15(x);
    double v = 0;
    const auto r = std::from_chars(texte.data(), texte.data() + texte.size(), v);
    // Next to the largest Double the rounded text is beyond it: the value
    // stays as it is rather than becoming infinite (or 0).
    return r.ec == std::errc() ? v : x;
}

TDoubleNullable TDoubleNullable::DepuisBooleen(bool Booleen)
{
    return Booleen ? TDoubleNullable(0.0) : TDoubleNullable();
}

TDoubleNullable TDoubleNullable::DepuisTexte(const QString& Chaine)
{
    QString texte = Trim(Chaine);
    texte.remove(QChar(u' '));
    texte.remove(QChar(0x00A0));
    texte.replace(u',', u'.');
    if (texte.isEmpty())
        return {};
    return TDoubleNullable(StrToFloat(texte, ReglagesPoint()));
}

double TDoubleNullable::Valeur() const
{
    if (!FValeur)
        throw Exception(QStringLiteral("Aucune Valeur"));
    return *FValeur;
}

void TDoubleNullable::SetContientValeur(bool Valeur)
{
    // Without this return, setting true on a present 12.5 would replace it with 0.
    if (Valeur == FValeur.has_value())
        return;
    if (Valeur)
        FValeur = 0.0;
    else
        FValeur.reset();
}

QString TDoubleNullable::EnTexte() const
{
    return FValeur ? FloatToStr(*FValeur) : QString();
}

QString TDoubleNullable::EnTexteComposant() const
{
    return FValeur ? QString::fromStdString(Texte15(*FValeur)) : QString();
}

TDoubleNullable TDoubleNullable::Arrondi15() const
{
    return FValeur ? TDoubleNullable(ArrondiA15Chiffres(*FValeur)) : TDoubleNullable();
}

TDoubleNullable operator+(const TDoubleNullable& A, const TDoubleNullable& B)
{
    if (A.FValeur && B.FValeur)
        return TDoubleNullable(*A.FValeur + *B.FValeur);
    // An absent operand is neutral: 5 plus nothing is 5, and nothing minus 5 is -5 since
    // subtraction adds the opposite. With both absent, B is returned, absent too.
    return A.FValeur ? A : B;
}

TDoubleNullable TDoubleNullable::operator-() const
{
    return FValeur ? TDoubleNullable(-*FValeur) : TDoubleNullable();
}

bool operator==(const TDoubleNullable& A, const TDoubleNullable& B)
{
    if (A.FValeur.has_value() != B.FValeur.has_value())
        return false;
    // Presence is equal here, so A absent means both are, and neither is dereferenced.
    return !A.FValeur || *A.FValeur == *B.FValeur;
}
