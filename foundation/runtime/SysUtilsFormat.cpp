// Number formatting of the Delphi-compatible module: Format, FormatFloat,
// FloatToStrF and the currency texts. Digits come from std::to_chars, which
// ignores the host's locale; separators and names come from the settings.
#include "foundation/runtime/SysUtils.h"

#include "foundation/runtime/Exception.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Turns floating-point and currency values into text, and expands Format and FormatFloat masks.
// Each finite number first becomes a Decimale, a string of decimal digits with an exponent, and
// Arrondir rounds those digits, so no later step goes back to binary arithmetic. TexteFlottant
// lays the digits out for a TFloatFormat, while FormatFloatSection fits them into a mask. Format
// drives a TLecteurFormat that alternates between plain text and items, hands each item to a
// writer for its type, then pads the result. NaN and infinities are written by AjouterSpecial
// before any Decimale is built.
constexpr int PrecisionDouble = 15;
// A 64-bit integer has at most 19 decimal digits, so a currency amount is shown without loss.
constexpr int PrecisionMonnaie = 19;

// A decimal number 0.Chiffres x 10^Exposant; no digits means zero.
struct Decimale
{
    bool Negatif = false;
    int Exposant = 0;
    int Nb = 0;
    char Chiffres[24] = {};

    // Positions outside the stored digits read as '0', which supplies zeros on both sides. 0.005
    // is "5" with exponent -2, so its decimals are read from positions -2, -1 and 0 as 0, 0 and 5.
    char Chiffre(int i) const { return i >= 0 && i < Nb ? Chiffres[i] : '0'; }
    bool EstNul() const { return Nb == 0; }
    // Whether a minus sign is written: never for a value that rounded to 0.
    bool Signe() const { return Negatif && Nb > 0; }

    // Trailing zeros are dropped so that Nb counts only digits that matter and zero has a single
    // form, Nb == 0. Arrondir and TexteGeneral depend on this.
    void Normaliser()
    {
        while (Nb > 0 && Chiffres[Nb - 1] == '0')
            --Nb;
        if (Nb == 0)
            Exposant = 0;
    }
};

// The value's 15 significant digits, correctly rounded: every later rounding
// works on this decimal text, so a value written 1.005 rounds as 1.005.
Decimale DepuisDouble(double Valeur)
{
    Decimale d;
    if (Valeur == 0)
        return d;
    d.Negatif = std::signbit(Valeur);
    char buf[48];
    // Scientific form has one digit before the point, so 14 decimals make 15 digits. 123.45 is
    // written 1.23450000000000e+02: the digits become "12345" and the exponent 2 + 1 = 3, that is
    // 0.12345 x 10^3.
    const auto r =
        std::to_chars(buf, buf + sizeof buf, std::fabs(Valeur), std::chars_format::scientific, PrecisionDouble - 1);
    const char* p = buf;
    d.Chiffres[d.Nb++] = *p++;
    if (*p == '.')
        for (++p; *p != 'e'; ++p)
            d.Chiffres[d.Nb++] = *p;
    ++p;
    // from_chars accepts a minus sign but not a plus sign.
    if (*p == '+')
        ++p;
    int e = 0;
    std::from_chars(p, r.ptr, e);
    d.Exposant = e + 1;
    d.Normaliser();
    return d;
}

Decimale DepuisMonnaie(Currency Valeur)
{
    Decimale d;
    d.Negatif = Valeur.Valeur < 0;
    // Negating as unsigned also works for the smallest 64-bit value, whose opposite does not fit
    // in a signed one.
    const quint64 m = d.Negatif ? 0 - static_cast<quint64>(Valeur.Valeur) : static_cast<quint64>(Valeur.Valeur);
    const auto r = std::to_chars(d.Chiffres, d.Chiffres + sizeof d.Chiffres, m);
    d.Nb = static_cast<int>(r.ptr - d.Chiffres);
    // The integer counts ten-thousandths, hence the 4: 12.5 is stored as 125000, six digits with
    // exponent 2, or 0.125 x 10^2.
    d.Exposant = d.Nb - 4;
    if (m == 0)
        d.Nb = 0;
    d.Normaliser();
    return d;
}

// Keeps at most Precision significant digits and Decimales digits after the
// point, rounding half away from zero.
void Arrondir(Decimale& d, int Precision, int Decimales)
{
    if (d.EstNul())
        return;
    // Number of leading digits kept, under the tighter of the two limits. Callers pass 9999
    // decimals when only Precision should count.
    const int garder = std::min(Precision, d.Exposant + std::min(Decimales, 9999));
    if (garder >= d.Nb)
        return;
    // The value is below a tenth of the last kept place, so it rounds to zero: 0.004 to one
    // decimal gives -1 here. With exactly 0 digits kept the first digit still decides, and 0.05
    // becomes 0.1.
    if (garder < 0) {
        d.Nb = 0;
        d.Exposant = 0;
        return;
    }
    const bool hausse = d.Chiffres[garder] >= '5';
    d.Nb = garder;
    if (hausse) {
        int i = garder - 1;
        // The carry runs over the nines. 1.005 to two decimals keeps "100" and becomes "101", or
        // 1.01.
        while (i >= 0 && d.Chiffres[i] == '9')
            --i;
        // All kept digits were nines: 9.99 to one decimal becomes "1" with the exponent raised
        // from 1 to 2, or 10.
        if (i < 0) {
            d.Chiffres[0] = '1';
            d.Nb = 1;
            ++d.Exposant;
        } else {
            ++d.Chiffres[i];
            d.Nb = i + 1;
        }
    }
    d.Normaliser();
}

void AjouterChiffre(QString& Sortie, char c)
{
    Sortie += QLatin1Char(c);
}

// Integer part, "0" when below 1; a separator before each group of three
// when Milliers is not null.
void AjouterPartieEntiere(QString& Sortie, const Decimale& d, QChar Milliers)
{
    if (d.Exposant <= 0) {
        Sortie += u'0';
        return;
    }
    for (int i = 0; i < d.Exposant; ++i) {
        AjouterChiffre(Sortie, d.Chiffre(i));
        // Digits still to come decide the grouping: in 1234567 six remain after the 1 and three
        // after the 4.
        const int reste = d.Exposant - 1 - i;
        if (!Milliers.isNull() && reste > 0 && reste % 3 == 0)
            Sortie += Milliers;
    }
}

// Writes exactly Nombre digits, zeros included, and no separator when there are none to write.
void AjouterDecimales(QString& Sortie, const Decimale& d, int Nombre, QChar Separateur)
{
    if (Nombre <= 0)
        return;
    Sortie += Separateur;
    for (int i = 0; i < Nombre; ++i)
        AjouterChiffre(Sortie, d.Chiffre(d.Exposant + i));
}

// MinChiffres pads with zeros on the left and never cuts. The buffer has room for 64 bits even in
// base 2, and letters of base 16 are raised because to_chars writes them in lower case.
void AjouterEntierNonSigne(QString& Sortie, quint64 Valeur, int MinChiffres, int Base = 10)
{
    char buf[72];
    const auto r = std::to_chars(buf, buf + sizeof buf, Valeur, Base);
    const int n = static_cast<int>(r.ptr - buf);
    for (int i = n; i < MinChiffres; ++i)
        Sortie += u'0';
    for (int i = 0; i < n; ++i)
        AjouterChiffre(Sortie, Base == 16 && buf[i] >= 'a' ? static_cast<char>(buf[i] - 'a' + 'A') : buf[i]);
}

// MinChiffres is a minimum: exponent 5 on three digits gives "005". Plus adds a sign to zero and
// positive exponents only.
void AjouterExposant(QString& Sortie, QChar Lettre, int Exposant, int MinChiffres, bool Plus)
{
    Sortie += Lettre;
    if (Exposant < 0)
        Sortie += u'-';
    else if (Plus)
        Sortie += u'+';
    AjouterEntierNonSigne(Sortie, static_cast<quint64>(std::abs(Exposant)), MinChiffres);
}

// ffGeneral on a value already rounded to Precision digits.
void TexteGeneral(QString& Sortie, const Decimale& d, int Precision, int ChiffresExposant, QChar Separateur)
{
    if (d.EstNul()) {
        Sortie += u'0';
        return;
    }
    if (d.Negatif)
        Sortie += u'-';
    // Exponent form takes over when the integer part needs more digits than Precision, or for
    // small values: 0.0001 has exponent -3 and stays as it is, 0.00001 has -4 and becomes 1E-5.
    if (d.Exposant > Precision || d.Exposant < -3) {
        AjouterChiffre(Sortie, d.Chiffres[0]);
        if (d.Nb > 1) {
            Sortie += Separateur;
            for (int i = 1; i < d.Nb; ++i)
                AjouterChiffre(Sortie, d.Chiffres[i]);
        }
        AjouterExposant(Sortie, u'E', d.Exposant - 1, ChiffresExposant, false);
        return;
    }
    AjouterPartieEntiere(Sortie, d, QChar());
    // The difference is the number of decimals that matter. For 1200, digits "12" with exponent 4,
    // it is -2 and no separator is written.
    AjouterDecimales(Sortie, d, d.Nb - d.Exposant, Separateur);
}

// Places the unsigned amount and the currency symbol as the settings say.
void AjouterMonnaie(QString& Sortie, const QString& Montant, bool Negatif, const TFormatSettings& R)
{
    const QString& c = R.CurrencyString;
    if (!Negatif) {
        // Montant comes without a sign or symbol; the format number only chooses their order and
        // the space between them.
        switch (R.CurrencyFormat) {
        case 0: Sortie += c + Montant; break;
        case 1: Sortie += Montant + c; break;
        case 2: Sortie += c + u' ' + Montant; break;
        default: Sortie += Montant + u' ' + c; break;
        }
        return;
    }
    // The sign or the brackets can fall on either side of the symbol, which is why the amount is
    // built unsigned. Format 8 and numbers not listed take the default.
    switch (R.NegCurrFormat) {
    case 0: Sortie += u'(' + c + Montant + u')'; break;
    case 1: Sortie += u'-' + c + Montant; break;
    case 2: Sortie += c + u'-' + Montant; break;
    case 3: Sortie += c + Montant + u'-'; break;
    case 4: Sortie += u'(' + Montant + c + u')'; break;
    case 5: Sortie += u'-' + Montant + c; break;
    case 6: Sortie += Montant + u'-' + c; break;
    case 7: Sortie += Montant + c + u'-'; break;
    case 9: Sortie += u'-' + c + u' ' + Montant; break;
    case 10: Sortie += Montant + u' ' + c + u'-'; break;
    case 11: Sortie += c + u' ' + Montant + u'-'; break;
    case 12: Sortie += c + u' ' + u'-' + Montant; break;
    case 13: Sortie += Montant + u'-' + u' ' + c; break;
    case 14: Sortie += u'(' + c + u' ' + Montant + u')'; break;
    case 15: Sortie += u'(' + Montant + u' ' + c + u')'; break;
    default: Sortie += u'-' + Montant + u' ' + c; break;
    }
}

// Returns true when it has written the text, and the caller must then stop: DepuisDouble expects a
// finite number.
bool AjouterSpecial(QString& Sortie, double Valeur)
{
    if (std::isnan(Valeur)) {
        Sortie += QLatin1String("NAN");
        return true;
    }
    if (std::isinf(Valeur)) {
        Sortie += Valeur < 0 ? QLatin1String("-INF") : QLatin1String("INF");
        return true;
    }
    return false;
}

// Lays out one number for the given format. d is taken by value because rounding alters it.
// Chiffres is the minimum number of exponent digits for ffGeneral and ffExponent, and the number
// of decimals for the others.
void TexteFlottant(QString& Sortie, Decimale d, TFloatFormat Fmt, int Precision, int Chiffres, int PrecisionMax,
                   const TFormatSettings& R)
{
    Precision = std::clamp(Precision, 2, PrecisionMax);
    switch (Fmt) {
    case TFloatFormat::ffGeneral:
        Arrondir(d, Precision, 9999);
        TexteGeneral(Sortie, d, Precision, std::clamp(Chiffres, 0, 4), R.DecimalSeparator);
        return;
    case TFloatFormat::ffExponent:
        Arrondir(d, Precision, 9999);
        if (d.Signe())
            Sortie += u'-';
        // A fixed count of Precision digits is written, padded with zeros. 1234.5 with Precision 4
        // and Chiffres 3 rounds to "1235" and gives 1, the separator, then 235E+003.
        AjouterChiffre(Sortie, d.Chiffre(0));
        if (Precision > 1) {
            Sortie += R.DecimalSeparator;
            for (int i = 1; i < Precision; ++i)
                AjouterChiffre(Sortie, d.Chiffre(i));
        }
        // Zero has no first digit to scale, so its exponent is set to 0 instead of -1.
        AjouterExposant(Sortie, u'E', d.EstNul() ? 0 : d.Exposant - 1, std::clamp(Chiffres, 0, 4), true);
        return;
    case TFloatFormat::ffFixed:
    case TFloatFormat::ffNumber:
    case TFloatFormat::ffCurrency: break;
    }
    Chiffres = std::clamp(Chiffres, 0, 18);
    Arrondir(d, Precision, Chiffres);
    // Tested after rounding, since a carry can add an integer digit.
    if (d.Exposant > Precision) {
        // More integer digits than the precision can show.
        TexteGeneral(Sortie, d, Precision, 0, R.DecimalSeparator);
        return;
    }
    const QChar milliers = Fmt == TFloatFormat::ffFixed ? QChar() : R.ThousandSeparator;
    if (Fmt != TFloatFormat::ffCurrency) {
        if (d.Signe())
            Sortie += u'-';
        AjouterPartieEntiere(Sortie, d, milliers);
        AjouterDecimales(Sortie, d, Chiffres, R.DecimalSeparator);
        return;
    }
    // The amount is built apart and unsigned; AjouterMonnaie then places sign and symbol according
    // to the settings.
    QString montant;
    AjouterPartieEntiere(montant, d, milliers);
    AjouterDecimales(montant, d, Chiffres, R.DecimalSeparator);
    AjouterMonnaie(Sortie, montant, d.Signe(), R);
}

// ---- FormatFloat ------------------------------------------------------------

// What a section of a FormatFloat mask asks for.
struct SectionMasque
{
    qsizetype Debut = 0;
    qsizetype Fin = 0;
    int NbChiffres = 0;      // "0" and "#" placeholders
    int IndexDecimal = -1;   // placeholders before the first "."
    // The large start value means no "0" was seen; it exceeds the integer placeholder count, so
    // FormatFloatSection asks for no leading zero.
    int PremierZero = 32767; // index of the first "0" placeholder
    int DernierZero = 0;     // index after the last "0" placeholder
    bool Milliers = false;
    bool Scientifique = false;

    bool EstVide() const { return Debut >= Fin; }
};

// Index after a quoted text that starts at i.
qsizetype SauterCitation(const QString& F, qsizetype i, qsizetype Fin)
{
    const QChar q = F.at(i);
    ++i;
    while (i < Fin && F.at(i) != q)
        ++i;
    // Never goes past Fin, even when the quote is not closed.
    return std::min(i + 1, Fin);
}

// An E counts as an exponent only with a sign right after it; otherwise it is plain text of the
// mask.
bool EstLettreExposant(const QString& F, qsizetype i, qsizetype Fin)
{
    return (F.at(i) == u'E' || F.at(i) == u'e') && i + 1 < Fin && (F.at(i + 1) == u'+' || F.at(i + 1) == u'-');
}

// Measures the section before anything is written, because the number has to be rounded to the
// mask's decimals first. "#,##0.00" gives 6 placeholders, IndexDecimal 4, PremierZero 3,
// DernierZero 6 and Milliers true.
void AnalyserSection(const QString& F, SectionMasque& s)
{
    qsizetype i = s.Debut;
    while (i < s.Fin) {
        const QChar c = F.at(i);
        if (c == u'\'' || c == u'"') {
            i = SauterCitation(F, i, s.Fin);
            continue;
        }
        if (c == u'0' || c == u'#') {
            if (c == u'0') {
                s.PremierZero = std::min(s.PremierZero, s.NbChiffres);
                s.DernierZero = s.NbChiffres + 1;
            }
            ++s.NbChiffres;
        } else if (c == u'.') {
            // Only the first point splits the placeholders; later ones are ignored.
            if (s.IndexDecimal < 0)
                s.IndexDecimal = s.NbChiffres;
        } else if (c == u',') {
            s.Milliers = true;
        } else if (EstLettreExposant(F, i, s.Fin)) {
            s.Scientifique = true;
            i += 2;
            // These zeros set the width of the exponent and must not count as digit placeholders.
            while (i < s.Fin && F.at(i) == u'0')
                ++i;
            continue;
        }
        ++i;
    }
    // Without a point all placeholders belong to the integer part.
    if (s.IndexDecimal < 0)
        s.IndexDecimal = s.NbChiffres;
}

// Rounds the number, prepares its integer and decimal digits, then walks the mask a second time to
// place them. AvecSigne is true for the first section only: a section chosen for negative values
// shows the sign its own text gives.
QString FormatFloatSection(const QString& F, const SectionMasque& s, Decimale d, bool AvecSigne,
                           const TFormatSettings& R)
{
    const int nbEntiers = s.IndexDecimal;
    const int nbDecimales = s.NbChiffres - s.IndexDecimal;
    const int minEntiers = s.PremierZero > nbEntiers ? 0 : nbEntiers - s.PremierZero;
    const int minDecimales = std::max(0, s.DernierZero - nbEntiers);

    char entiers[48];
    int nEntiers = 0;
    char decimales[48];
    int exposant = 0;
    if (s.Scientifique) {
        Arrondir(d, std::clamp(s.NbChiffres, 2, PrecisionDouble), 9999);
        // The mantissa takes as many integer digits as the mask has integer placeholders. 12345
        // with "0.00E+00" is rounded to "123" with exponent 5 - 1 = 4, giving 1.23E+04 when the
        // separator is a point.
        exposant = d.EstNul() ? 0 : d.Exposant - nbEntiers;
        for (int i = 0; i < nbEntiers && nEntiers < 40; ++i)
            if (nEntiers > 0 || d.Chiffre(i) != '0')
                entiers[nEntiers++] = d.Chiffre(i);
        for (int i = 0; i < nbDecimales && i < 40; ++i)
            decimales[i] = d.Chiffre(nbEntiers + i);
        // A mantissa is never empty: zero written with "#" only is "0E0".
        if (nEntiers == 0 && nbEntiers > 0 && d.EstNul())
            entiers[nEntiers++] = '0';
    } else {
        Arrondir(d, PrecisionDouble, nbDecimales);
        // FormatFloat sends numbers with more than 18 integer digits elsewhere, so these fit in
        // the buffer even after a carry adds one.
        for (int i = 0; i < d.Exposant; ++i)
            entiers[nEntiers++] = d.Chiffre(i);
        for (int i = 0; i < nbDecimales && i < 40; ++i)
            decimales[i] = d.Chiffre(d.Exposant + i);
    }
    int nDecimales = std::min(nbDecimales, 40);
    // Trailing zeros go unless a "0" placeholder holds them: 1.50 under "0.##" keeps one decimal,
    // and 2.00 keeps none and so loses the separator too.
    while (nDecimales > minDecimales && decimales[nDecimales - 1] == '0')
        --nDecimales;
    // Leading zeros the "0" placeholders ask for.
    const int zerosEntiers = std::max(0, std::min(minEntiers, 40) - nEntiers);
    const int totalEntiers = zerosEntiers + nEntiers;
    auto chiffreEntier = [&](int i) { return i < zerosEntiers ? '0' : entiers[i - zerosEntiers]; };

    QString sortie;
    sortie.reserve(s.Fin - s.Debut + 8);
    // Signe is read after rounding, so -0.001 under "0.00" carries no minus.
    if (AvecSigne && d.Signe())
        sortie += u'-';
    int emis = 0; // integer digits written so far
    auto emettreEntier = [&](int i) {
        AjouterChiffre(sortie, chiffreEntier(i));
        // Counted over the padding zeros as well, so they are grouped like other digits.
        const int reste = totalEntiers - 1 - i;
        if (s.Milliers && reste > 0 && reste % 3 == 0)
            sortie += R.ThousandSeparator;
    };
    int place = 0;
    bool pointVu = false;
    qsizetype i = s.Debut;
    while (i < s.Fin) {
        const QChar c = F.at(i);
        if (c == u'\'' || c == u'"') {
            qsizetype k = i + 1;
            while (k < s.Fin && F.at(k) != c)
                ++k;
            sortie += QStringView(F).mid(i + 1, k - i - 1);
            i = std::min(k + 1, s.Fin);
            continue;
        }
        if (c == u'0' || c == u'#') {
            if (place < nbEntiers) {
                // The first placeholder takes every digit the mask has no room for.
                const int position = nbEntiers - 1 - place; // from the right, 0-based
                // With mask "0" and 1234 the only placeholder has position 0 and writes all four
                // digits. With "####" and 12 the first two placeholders get -1 and 0 and write
                // nothing.
                const int jusque = totalEntiers - position;
                while (emis < jusque)
                    emettreEntier(emis++);
            } else {
                const int j = place - nbEntiers;
                // Placeholders past the decimals that were kept write nothing.
                if (j < nDecimales)
                    AjouterChiffre(sortie, decimales[j]);
            }
            ++place;
        } else if (c == u'.') {
            if (!pointVu) {
                pointVu = true;
                // Writes the integer digits still waiting, which matters for a mask with none
                // before the point: 12.5 under ".00" keeps its 12.
                while (emis < totalEntiers)
                    emettreEntier(emis++);
                if (nDecimales > 0)
                    sortie += R.DecimalSeparator;
            }
        } else if (c == u',') {
            // Only asks for grouping.
        } else if (s.Scientifique && EstLettreExposant(F, i, s.Fin)) {
            const bool plus = F.at(i + 1) == u'+';
            i += 2;
            int zeros = 0;
            while (i < s.Fin && F.at(i) == u'0') {
                ++zeros;
                ++i;
            }
            // The letter keeps the case it has in the mask, and at least one exponent digit is
            // written.
            AjouterExposant(sortie, c, exposant, std::max(zeros, 1), plus);
            continue;
        } else {
            sortie += c;
        }
        ++i;
    }
    return sortie;
}

// ---- Format -----------------------------------------------------------------

[[noreturn]] void ErreurFormat(const QString& Fmt)
{
    throw EConvertError(QStringLiteral("Format '%1' incorrect ou incompatible avec l'argument").arg(Fmt));
}

[[noreturn]] void ErreurArgument(const QString& Fmt)
{
    throw EConvertError(QStringLiteral("Aucun argument pour le format '%1'").arg(Fmt));
}

// Booleans and floating types are left out, so %d refuses them.
bool VariantEntier(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar: return true;
    default: return false;
    }
}

// Wider than VariantEntier: %f and its kin accept an integer variant as well.
bool VariantNumerique(const QVariant& v)
{
    const int t = v.metaType().id();
    return VariantEntier(v) || t == QMetaType::Double || t == QMetaType::Float;
}

// A null variant gives an empty text. Floating values go through FloatToStr to get the decimal
// separator of the settings.
QString TexteVariant(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return QString();
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float: return FloatToStr(v.toDouble());
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: return v.toString();
    }
}

// Integer of an argument for d, u, x and "*"; Large tells a 64-bit value.
bool ArgumentEntier(const TVarRec& a, qint64& Valeur, bool& Large)
{
    if (a.EstEntier()) {
        Valeur = a.Entier();
        Large = a.VType() == TVarRec::Kind::Int64;
        return true;
    }
    if (a.VType() == TVarRec::Kind::Variant && VariantEntier(a.Variant())) {
        Valeur = a.Variant().toLongLong();
        // An integer variant counts as 64-bit whatever its stored type, so -1 in a variant prints
        // under %x as sixteen F, against eight for a plain 32-bit integer.
        Large = true;
        return true;
    }
    return false;
}

// One format item: %[index:][-][width][.precision]type, the type
// upper-cased.
struct TElementFormat
{
    bool Gauche = false;
    int Largeur = 0;
    // -1 means no precision was written, which is not the same as 0: the writers then use their
    // default.
    int Precision = -1;
    char16_t Type = 0;
};

// Walks a format text: the plain text between items, the items, and the
// arguments they take in turn (an index moves the turn).
class TLecteurFormat
{
public:
    // Keeps references and a pointer into the format text, so both arguments must outlive the
    // reader. AllerAElement, LireElement and ArgumentSuivant have to be called in that order for
    // each item.
    TLecteurFormat(const QString& Fmt, const TVarRecs& Args)
        : FFmt(Fmt), FArgs(Args), FTexte(Fmt.constData()), FTaille(Fmt.size())
    { }

    // Copies the text up to the next item (a "%%" gives "%"); false at the
    // end of the format.
    bool AllerAElement(QString& Sortie)
    {
        for (;;) {
            qsizetype j = FPosition;
            while (j < FTaille && FTexte[j] != u'%')
                ++j;
            Sortie.append(FTexte + FPosition, j - FPosition);
            if (j >= FTaille)
                return false;
            FPosition = j + 1;
            // A lone "%" at the end of the format is an error.
            if (FPosition >= FTaille)
                ErreurFormat(FFmt);
            if (FTexte[FPosition] != u'%')
                return true;
            Sortie += u'%';
            ++FPosition;
        }
    }

    // The first number may be an index or a width, and only the ":" after it tells which.
    // "%1:-8.2f" reads 1 and moves the turn to argument 1, then takes left alignment, width 8,
    // precision 2 and type F. In "%8d" no colon follows, so 8 is the width.
    TElementFormat LireElement()
    {
        TElementFormat e;
        int v = 0;
        bool lu = LireNombre(v);
        if (lu && FPosition < FTaille && FTexte[FPosition] == u':') {
            ++FPosition;
            FIndexArg = v;
            lu = false;
        }
        if (!lu) {
            if (FPosition < FTaille && FTexte[FPosition] == u'-') {
                e.Gauche = true;
                ++FPosition;
            }
            lu = LireNombre(v);
        }
        if (lu)
            e.Largeur = v;
        if (FPosition < FTaille && FTexte[FPosition] == u'.') {
            ++FPosition;
            // A point with no number after it means precision 0.
            e.Precision = LireNombre(v) ? v : 0;
        }
        if (FPosition >= FTaille)
            ErreurFormat(FFmt);
        const char16_t c = FTexte[FPosition].unicode();
        e.Type = c >= u'a' && c <= u'z' ? c - 32 : c;
        ++FPosition;
        return e;
    }

    // Hands out the current argument and moves the turn on: after "%0:s" a plain "%s" takes
    // argument 1. Running out of arguments raises EConvertError.
    const TVarRec& ArgumentSuivant()
    {
        if (FIndexArg >= FArgs.size())
            ErreurArgument(FFmt);
        return FArgs.at(FIndexArg++);
    }

private:
    // A number written in the item, or "*" taken from the arguments.
    bool LireNombre(int& Valeur)
    {
        // "*" uses up an argument, so the width or precision comes before the value it applies to
        // in the list.
        if (FPosition < FTaille && FTexte[FPosition] == u'*') {
            ++FPosition;
            qint64 v = 0;
            bool large = false;
            if (!ArgumentEntier(ArgumentSuivant(), v, large))
                ErreurFormat(FFmt);
            // A negative number taken from an argument becomes 0; it does not ask for left
            // alignment.
            Valeur = static_cast<int>(std::clamp<qint64>(v, 0, 100000));
            return true;
        }
        if (FPosition >= FTaille || FTexte[FPosition] < u'0' || FTexte[FPosition] > u'9')
            return false;
        qint64 v = 0;
        while (FPosition < FTaille && FTexte[FPosition] >= u'0' && FTexte[FPosition] <= u'9') {
            v = v * 10 + (FTexte[FPosition].unicode() - u'0');
            if (v > 100000) // no sensible width or index is that large
                ErreurFormat(FFmt);
            ++FPosition;
        }
        Valeur = static_cast<int>(v);
        return true;
    }

    const QString& FFmt;
    const TVarRecs& FArgs;
    const QChar* FTexte;
    qsizetype FTaille;
    qsizetype FPosition = 0;
    qsizetype FIndexArg = 0;
};

// %d, %u, %x.
void AjouterEntier(QString& Sortie, const TElementFormat& E, const TVarRec& A, const QString& Fmt)
{
    qint64 e = 0;
    bool large = false;
    if (!ArgumentEntier(A, e, large))
        ErreurFormat(Fmt);
    // Precision is a minimum number of digits, not counting the sign: "%.4d" of -7 gives "-0007".
    const int minChiffres = std::max(E.Precision, 0);
    if (E.Type == u'D') {
        if (e < 0)
            Sortie += u'-';
        // The magnitude is computed as unsigned so that the smallest 64-bit value is written
        // correctly.
        AjouterEntierNonSigne(Sortie, e < 0 ? 0 - static_cast<quint64>(e) : static_cast<quint64>(e), minChiffres);
    } else {
        // A 32-bit argument is first cut to 32 bits, otherwise the sign extension of a negative
        // one would fill the upper half: -1 gives FFFFFFFF under %x.
        const quint64 u = large ? static_cast<quint64>(e) : static_cast<quint64>(static_cast<quint32>(e));
        AjouterEntierNonSigne(Sortie, u, minChiffres, E.Type == u'X' ? 16 : 10);
    }
}

// %e, %f, %g, %n, %m.
void AjouterFlottant(QString& Sortie, const TElementFormat& E, const TVarRec& A, const QString& Fmt,
                     const TFormatSettings& Reglages)
{
    Decimale d;
    int precisionMax = PrecisionDouble;
    // Currency digits come straight from the stored integer, never through a double, and may
    // therefore reach 19.
    if (A.VType() == TVarRec::Kind::Currency) {
        d = DepuisMonnaie(A.Monnaie());
        precisionMax = PrecisionMonnaie;
    } else {
        double x = 0;
        if (A.VType() == TVarRec::Kind::Extended)
            x = A.Flottant();
        else if (A.VType() == TVarRec::Kind::Variant && VariantNumerique(A.Variant()))
            x = A.Variant().toDouble();
        else
            ErreurFormat(Fmt);
        // The special text skips precision and separators, but Format still pads it to the width.
        if (AjouterSpecial(Sortie, x))
            return;
        d = DepuisDouble(x);
    }
    // For E and G the precision counts significant digits and defaults to 15. For F, N and M it
    // counts decimals and defaults to 2, or to CurrencyDecimals for M.
    const int precision = E.Precision;
    switch (E.Type) {
    case u'E':
        TexteFlottant(Sortie, d, TFloatFormat::ffExponent, precision < 0 ? 15 : precision, 3, precisionMax, Reglages);
        break;
    case u'G':
        TexteFlottant(Sortie, d, TFloatFormat::ffGeneral, precision < 0 ? 15 : precision, 0, precisionMax, Reglages);
        break;
    case u'F':
        TexteFlottant(Sortie, d, TFloatFormat::ffFixed, precisionMax, precision < 0 ? 2 : precision, precisionMax,
                      Reglages);
        break;
    case u'N':
        TexteFlottant(Sortie, d, TFloatFormat::ffNumber, precisionMax, precision < 0 ? 2 : precision, precisionMax,
                      Reglages);
        break;
    default:
        TexteFlottant(Sortie, d, TFloatFormat::ffCurrency, precisionMax,
                      precision < 0 ? Reglages.CurrencyDecimals : precision, precisionMax, Reglages);
        break;
    }
}

// %s: a text, a character or a variant's text, cut to the precision.
void AjouterTexte(QString& Sortie, const TElementFormat& E, const TVarRec& A, const QString& Fmt)
{
    QString texte;
    if (A.VType() == TVarRec::Kind::String || A.VType() == TVarRec::Kind::Char)
        texte = A.Texte();
    else if (A.VType() == TVarRec::Kind::Variant)
        texte = TexteVariant(A.Variant());
    else
        ErreurFormat(Fmt);
    // The precision is a maximum length here: "%.3s" of "abcdef" gives "abc".
    Sortie += E.Precision >= 0 && E.Precision < texte.size() ? texte.left(E.Precision) : texte;
}

// Pads what the item wrote from Debut to its width.
void Justifier(QString& Sortie, qsizetype Debut, const TElementFormat& E)
{
    const qsizetype longueur = Sortie.size() - Debut;
    // A result longer than the width is kept whole.
    if (E.Largeur <= longueur)
        return;
    if (E.Gauche)
        Sortie.append(QString(E.Largeur - longueur, u' '));
    else
        Sortie.insert(Debut, QString(E.Largeur - longueur, u' '));
}

} // namespace

QString Format(const QString& Fmt, const TVarRecs& Args)
{
    return Format(Fmt, Args, FormatSettings());
}

// Expands the items one after another into a single text. The argument is fetched after
// LireElement because an index or a "*" in the item changes whose turn it is.
QString Format(const QString& Fmt, const TVarRecs& Args, const TFormatSettings& Reglages)
{
    QString sortie;
    sortie.reserve(Fmt.size() + 16);
    TLecteurFormat lecteur(Fmt, Args);
    while (lecteur.AllerAElement(sortie)) {
        const TElementFormat e = lecteur.LireElement();
        const TVarRec& a = lecteur.ArgumentSuivant();
        // Taken after the plain text has been copied, so that padding touches only the item.
        const qsizetype debut = sortie.size();
        switch (e.Type) {
        case u'D':
        case u'U':
        case u'X': AjouterEntier(sortie, e, a, Fmt); break;
        case u'E':
        case u'F':
        case u'G':
        case u'N':
        case u'M': AjouterFlottant(sortie, e, a, Fmt, Reglages); break;
        case u'S': AjouterTexte(sortie, e, a, Fmt); break;
        case u'P':
            if (a.VType() != TVarRec::Kind::Pointer)
                ErreurFormat(Fmt);
            // Written at full width with leading zeros, two digits per byte of a pointer.
            AjouterEntierNonSigne(sortie, reinterpret_cast<quintptr>(a.Pointeur()), 2 * sizeof(void*), 16);
            break;
        default: ErreurFormat(Fmt);
        }
        Justifier(sortie, debut, e);
    }
    return sortie;
}

QString FormatFloat(const QString& Fmt, double Valeur)
{
    return FormatFloat(Fmt, Valeur, FormatSettings());
}

// A mask has up to three sections parted by ";": positive, negative and zero. The number picks its
// section, and one left empty falls back to the first.
QString FormatFloat(const QString& Fmt, double Valeur, const TFormatSettings& Reglages)
{
    QString sortie;
    if (AjouterSpecial(sortie, Valeur))
        return sortie;
    const Decimale d = DepuisDouble(Valeur);

    SectionMasque sections[3];
    int nbSections = 0;
    qsizetype debut = 0;
    qsizetype i = 0;
    const qsizetype n = Fmt.size();
    while (i < n && nbSections < 3) {
        const QChar c = Fmt.at(i);
        // A ";" inside quotes does not end a section.
        if (c == u'\'' || c == u'"') {
            i = SauterCitation(Fmt, i, n);
            continue;
        }
        if (c == u';') {
            sections[nbSections].Debut = debut;
            sections[nbSections++].Fin = i;
            debut = i + 1;
        }
        ++i;
    }
    // The last section has no ";" after it and ends with the mask. When three were already closed,
    // the rest of the mask is ignored.
    if (nbSections < 3) {
        sections[nbSections].Debut = debut;
        sections[nbSections++].Fin = n;
    }

    // -5 with "0.00;(0.00)" takes section 1, whose brackets replace the minus sign. With "0.00"
    // alone it stays in section 0 and gets the minus.
    int choix = 0;
    if (d.EstNul() && nbSections >= 3 && !sections[2].EstVide())
        choix = 2;
    else if (d.Negatif && nbSections >= 2 && !sections[1].EstVide())
        choix = 1;
    if (sections[choix].EstVide())
        choix = 0;
    SectionMasque& s = sections[choix];
    AnalyserSection(Fmt, s);
    // An empty mask, or a number too large for a fixed mask, in the general
    // form.
    if (s.EstVide() || (!s.Scientifique && d.Exposant > 18)) {
        TexteFlottant(sortie, d, TFloatFormat::ffGeneral, PrecisionDouble, 0, PrecisionDouble, Reglages);
        return sortie;
    }
    return FormatFloatSection(Fmt, s, d, choix == 0, Reglages);
}

QString FloatToStrF(double Valeur, TFloatFormat Fmt, int Precision, int Digits)
{
    return FloatToStrF(Valeur, Fmt, Precision, Digits, FormatSettings());
}

QString FloatToStrF(double Valeur, TFloatFormat Fmt, int Precision, int Digits, const TFormatSettings& Reglages)
{
    QString sortie;
    if (!AjouterSpecial(sortie, Valeur))
        TexteFlottant(sortie, DepuisDouble(Valeur), Fmt, Precision, Digits, PrecisionDouble, Reglages);
    return sortie;
}

// Fifteen significant digits hide binary noise: the sum 0.1 + 0.2 shows as 0.3, with the decimal
// separator of the settings.
QString FloatToStr(double Valeur)
{
    return FloatToStrF(Valeur, TFloatFormat::ffGeneral, 15, 0);
}

// Works from the stored integer with 19 digits of precision, so large amounts keep their
// ten-thousandths.
QString CurrToStrF(Currency Valeur, TFloatFormat Fmt, int Digits)
{
    QString sortie;
    TexteFlottant(sortie, DepuisMonnaie(Valeur), Fmt, PrecisionMonnaie, Digits, PrecisionMonnaie, FormatSettings());
    return sortie;
}

// Trailing zeros are dropped, so at most four decimals appear.
QString CurrToStr(Currency Valeur)
{
    return CurrToStrF(Valeur, TFloatFormat::ffGeneral, 0);
}

// Rounds to the nearest ten-thousandth, with ties going to the even one under the default rounding
// mode. The range test is written as a negation so that NaN, which fails every comparison, raises
// EConvertError too.
Currency Currency::FromDouble(double Valeur)
{
    const double echelle = std::nearbyint(Valeur * 10000.0);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (!(std::fabs(echelle) < 9223372036854775808.0))
        throw EConvertError(QStringLiteral("%1 n'est pas une valeur monétaire correcte").arg(FloatToStr(Valeur)));
    return Currency{static_cast<qint64>(echelle)};
}

// One shared read-only object, built on the first call; C++ guarantees a single initialization
// even with several threads. Names are filled in here, while the other settings keep the defaults
// TFormatSettings gives them.
const TFormatSettings& FormatSettings()
{
    static const TFormatSettings reglages = [] {
        TFormatSettings r;
        const char16_t* moisLongs[12] = {u"janvier", u"février", u"mars",      u"avril",   u"mai",      u"juin",
                                         u"juillet", u"août",    u"septembre", u"octobre", u"novembre", u"décembre"};
        const char16_t* moisCourts[12] = {u"janv.", u"févr.", u"mars",  u"avr.", u"mai",  u"juin",
                                          u"juil.", u"août",  u"sept.", u"oct.", u"nov.", u"déc."};
        // Sunday comes first because AjouterFormat indexes these names with JourSemaine - 1.
        const char16_t* joursLongs[7] = {u"dimanche", u"lundi",    u"mardi", u"mercredi",
                                         u"jeudi",    u"vendredi", u"samedi"};
        const char16_t* joursCourts[7] = {u"dim.", u"lun.", u"mar.", u"mer.", u"jeu.", u"ven.", u"sam."};
        for (int i = 0; i < 12; ++i) {
            r.LongMonthNames[i] = QString::fromUtf16(moisLongs[i]);
            r.ShortMonthNames[i] = QString::fromUtf16(moisCourts[i]);
        }
        for (int i = 0; i < 7; ++i) {
            r.LongDayNames[i] = QString::fromUtf16(joursLongs[i]);
            r.ShortDayNames[i] = QString::fromUtf16(joursCourts[i]);
        }
        return r;
    }();
    return reglages;
}
