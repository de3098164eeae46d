// Reading floats and currencies as Delphi's TextToFloat does: blanks around,
// an optional sign, digits with the settings' decimal separator, an optional
// exponent; nothing else (no thousands separators). The digits are converted
// with std::from_chars, which ignores the host's locale.
#include "foundation/runtime/SysUtils.h"

#include "foundation/runtime/Exception.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

// The parts of a decimal text: Chiffres (ASCII digits) x 10^Exposant.
struct TexteDecimal
{
    bool Negatif = false;
    std::string Chiffres;
    qint64 Exposant = 0;
};

// Only ASCII digits pass; QChar::isDigit would admit other scripts, which the casts to char and
// the subtraction of u'0' could not handle.
bool EstChiffre(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Succeeds only if the whole of S is consumed. Digits are appended and the exponent adjusted in
// place, so t must arrive freshly constructed. With ',' as separator, " -12,50e3 " gives Negatif,
// digits 1250 and exponent -2 + 3 = 1.
bool Decouper(const QString& S, QChar Separateur, TexteDecimal& t)
{
    const qsizetype n = S.size();
    qsizetype i = 0;
    while (i < n && S.at(i) == u' ')
        ++i;
    if (i < n && (S.at(i) == u'-' || S.at(i) == u'+')) {
        t.Negatif = S.at(i) == u'-';
        ++i;
    }
    bool chiffre = false;
    while (i < n && EstChiffre(S.at(i))) {
        t.Chiffres += static_cast<char>(S.at(i).unicode());
        chiffre = true;
        ++i;
    }
    if (i < n && S.at(i) == Separateur) {
        ++i;
        while (i < n && EstChiffre(S.at(i))) {
            t.Chiffres += static_cast<char>(S.at(i).unicode());
            --t.Exposant;
            chiffre = true;
            ++i;
        }
    }
    // One digit on either side of the separator is enough: "5," and ",5" both pass.
    if (!chiffre)
        return false;
    if (i < n && (S.at(i) == u'e' || S.at(i) == u'E')) {
        ++i;
        bool negatif = false;
        if (i < n && (S.at(i) == u'-' || S.at(i) == u'+')) {
            negatif = S.at(i) == u'-';
            ++i;
        }
        if (i >= n || !EstChiffre(S.at(i)))
            return false;
        qint64 e = 0;
        while (i < n && EstChiffre(S.at(i))) {
            // Past a billion the value is 0 or infinite anyway.
            e = std::min<qint64>(e * 10 + (S.at(i).unicode() - u'0'), 1000000000);
            ++i;
        }
        t.Exposant += negatif ? -e : e;
    }
    while (i < n && S.at(i) == u' ')
        ++i;
    if (i != n)
        return false;
    // Leading zeros carry nothing.
    const auto premier = t.Chiffres.find_first_not_of('0');
    // Callers take an empty Chiffres as zero and otherwise count on a non-zero first digit, so
    // that the length plus Exposant gives the magnitude. "0,05" becomes 5 with exponent -2.
    t.Chiffres.erase(0, premier == std::string::npos ? t.Chiffres.size() : premier);
    return true;
}

} // namespace

bool TryStrToFloat(const QString& S, double& Valeur)
{
    return TryStrToFloat(S, Valeur, FormatSettings());
}

// Valeur is written only on success. A number too large for a double is a failure, while one too
// small succeeds as a zero that keeps its sign.
bool TryStrToFloat(const QString& S, double& Valeur, const TFormatSettings& Reglages)
{
    TexteDecimal t;
    if (!Decouper(S, Reglages.DecimalSeparator, t))
        return false;
    if (t.Chiffres.empty()) {
        Valeur = t.Negatif ? -0.0 : 0.0;
        return true;
    }
    // Beyond these bounds the value is certainly 0 or infinite.
    const qint64 ordre = t.Exposant + static_cast<qint64>(t.Chiffres.size());
    // The value is at least 10^(ordre-1) and below 10^ordre: 12,5 is 125e-1, with ordre 2.
    if (ordre > 400)
        return false;
    if (ordre < -400) {
        Valeur = t.Negatif ? -0.0 : 0.0;
        return true;
    }
    const std::string texte = t.Chiffres + 'e' + std::to_string(t.Exposant);
    double v = 0;
    const auto r = std::from_chars(texte.data(), texte.data() + texte.size(), v);
    if (r.ec == std::errc::result_out_of_range) {
        // The same error code covers overflow and underflow and leaves v unmodified, so ordre
        // decides: 1e309 has ordre 310 and fails, 1e-390 has -389 and becomes zero.
        if (ordre > 0)
            return false;
        v = 0;
    } else if (r.ec != std::errc() || !std::isfinite(v)) {
        return false;
    }
    Valeur = t.Negatif ? -v : v;
    return true;
}

double StrToFloat(const QString& S)
{
    return StrToFloat(S, FormatSettings());
}

double StrToFloat(const QString& S, const TFormatSettings& Reglages)
{
    double v = 0;
    if (!TryStrToFloat(S, v, Reglages))
        throw EConvertError(QStringLiteral("'%1' n'est pas une valeur à virgule flottante correcte").arg(S));
    return v;
}

bool TryStrToCurr(const QString& S, Currency& Valeur)
{
    TexteDecimal t;
    if (!Decouper(S, FormatSettings().DecimalSeparator, t))
        return false;
    if (t.Chiffres.empty()) {
        Valeur = Currency{};
        return true;
    }
    // Ten-thousandths: the digits shifted by four places, rounded half to
    // even on the exact decimal value.
    const qint64 decalage = t.Exposant + 4;
    const qint64 n = static_cast<qint64>(t.Chiffres.size());
    // The sum counts the integer digits of the scaled amount. With at most nineteen, m stays below
    // 10^19, which a quint64 holds, so neither loop below can overflow.
    if (n + decalage > 19)
        return false;
    const qint64 garder = decalage >= 0 ? n : std::max<qint64>(n + decalage, 0);
    quint64 m = 0;
    for (qint64 i = 0; i < garder; ++i)
        m = m * 10 + static_cast<quint64>(t.Chiffres[static_cast<size_t>(i)] - '0');
    for (qint64 i = 0; i < decalage; ++i)
        m *= 10;
    if (garder < n) {
        const char suivant = t.Chiffres[static_cast<size_t>(garder)];
        const bool reste = t.Chiffres.find_first_not_of('0', static_cast<size_t>(garder + 1)) != std::string::npos;
        // A '5' followed by nothing but zeros is a tie and goes to the even m: "1,23455" has m =
        // 12345 and becomes 12346, while "1,23445" stays at 12344.
        if (suivant > '5' || (suivant == '5' && (reste || (m & 1) != 0)))
            ++m;
    }
    // The negative side reaches one unit further: -922337203685477,5808 is accepted, its positive
    // counterpart refused.
    const quint64 limite = static_cast<quint64>(std::numeric_limits<qint64>::max()) + (t.Negatif ? 1 : 0);
    if (m > limite)
        return false;
    // Negating while still unsigned lets m = 2^63 become the smallest qint64 without signed
    // overflow.
    Valeur = Currency::FromRaw(t.Negatif ? static_cast<qint64>(0 - m) : static_cast<qint64>(m));
    return true;
}

// Malformed text and amounts beyond the range raise the same error.
Currency StrToCurr(const QString& S)
{
    Currency c;
    if (!TryStrToCurr(S, c))
        throw EConvertError(QStringLiteral("'%1' n'est pas une valeur monétaire correcte").arg(S));
    return c;
}
