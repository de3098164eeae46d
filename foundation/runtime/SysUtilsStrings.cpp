// Text helpers and integer conversions of the Delphi-compatible module.
#include "foundation/runtime/SysUtils.h"

#include "foundation/runtime/Exception.h"

#include <limits>

namespace {

// What the trimming functions remove at the ends: characters up to U+0020.
QStringView SansBlancsDebut(QStringView S)
{
    while (!S.isEmpty() && S.front().unicode() <= 0x20)
        S = S.mid(1);
    return S;
}

QStringView SansBlancsFin(QStringView S)
{
    while (!S.isEmpty() && S.back().unicode() <= 0x20)
        S.chop(1);
    return S;
}

// S itself when nothing was removed, not a copy.
QString TexteDe(const QString& S, QStringView Vue)
{
    // Both trimmers only cut at the ends, so an equal size proves that the text is unchanged and
    // the sizes alone decide.
    return Vue.size() == S.size() ? S : Vue.toString();
}

} // namespace

QString Trim(const QString& S)
{
    return TexteDe(S, TrimVue(S));
}

// The returned view points into the characters of S, so the caller must keep that text alive and
// unchanged while using it.
QStringView TrimVue(QStringView S)
{
    return SansBlancsFin(SansBlancsDebut(S));
}

QString TrimLeft(const QString& S)
{
    return TexteDe(S, SansBlancsDebut(S));
}

QString TrimRight(const QString& S)
{
    return TexteDe(S, SansBlancsFin(S));
}

namespace {

// The only case change these functions make: a to z.
char16_t MajusculeAscii(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}

} // namespace

QString UpperCase(const QString& S)
{
    QString r = S;
    // Iterating over the non-const r detaches it from S, so the caller's text keeps its case.
    for (QChar& c : r)
        c = QChar(MajusculeAscii(c.unicode()));
    return r;
}

QString LowerCase(const QString& S)
{
    QString r = S;
    for (QChar& c : r)
        if (c.unicode() >= u'A' && c.unicode() <= u'Z')
            c = QChar(c.unicode() + 32);
    return r;
}

int CompareText(const QString& A, const QString& B)
{
    // Upper-casing, not lower-casing, fixes the order against the signs between Z and a: "ab"
    // sorts before "a_", since B is 0x42 and _ is 0x5F.
    return UpperCase(A).compare(UpperCase(B), Qt::CaseSensitive);
}

bool SameText(const QString& A, const QString& B)
{
    // CompareText's equality, without its two upper-cased copies: field
    // lookups by name call this once per field, often once per record.
    if (A.size() != B.size())
        return false;
    const QChar* a = A.constData();
    const QChar* b = B.constData();
    // The size test above keeps b[i] in range. Equal characters skip the case change, which runs
    // only where the two texts differ.
    for (qsizetype i = 0; i < A.size(); ++i)
        if (a[i] != b[i] && MajusculeAscii(a[i].unicode()) != MajusculeAscii(b[i].unicode()))
            return false;
    return true;
}

int Pos(const QString& Sub, const QString& S, int Depart)
{
    if (Sub.isEmpty() || Depart < 1)
        return 0;
    // Positions count from 1 and 0 means not found, which the -1 of indexOf becomes by the added
    // 1. Pos("b", "abc", 1) finds index 1 and returns 2.
    return static_cast<int>(S.indexOf(Sub, Depart - 1, Qt::CaseSensitive)) + 1;
}

QString Copy(const QString& S, int Index, int Count)
{
    // An Index below 1 is raised to 1 without shortening Count: Copy("abcd", -1, 2) gives "ab". A
    // Count running past the end is cut by mid.
    if (Index < 1)
        Index = 1;
    if (Count <= 0 || Index > S.size())
        return QString();
    return S.mid(Index - 1, Count);
}

QString StringReplace(const QString& S, const QString& Ancien, const QString& Nouveau, TReplaceFlags Flags)
{
    // An empty pattern would match at position 0 and insert Nouveau there, so S is returned as it
    // is.
    if (Ancien.isEmpty())
        return S;
    // Qt's case folding covers accented letters, so É matches é here, while SameText and UpperCase
    // change a to z only.
    const Qt::CaseSensitivity cs = (Flags & rfIgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (Flags & rfReplaceAll) {
        QString r = S;
        return r.replace(Ancien, Nouveau, cs);
    }
    const qsizetype p = S.indexOf(Ancien, 0, cs);
    if (p < 0)
        return S;
    return S.left(p) + Nouveau + S.mid(p + Ancien.size());
}

QString AnsiQuotedStr(const QString& S, QChar Quote)
{
    QString r = S;
    // Inner quotes are doubled before the outer ones are added, else the outer ones would be
    // doubled too. O'Neil becomes 'O''Neil', and an empty text becomes two quotes.
    r.replace(Quote, QString(2, Quote));
    return Quote + r + Quote;
}

QString QuotedStr(const QString& S)
{
    return AnsiQuotedStr(S, u'\'');
}

namespace {

// Delphi's Val rules: leading blanks, sign, decimal digits or "$"/"0x"
// hexadecimal; nothing may follow the digits.
bool LireEntier(const QString& S, qint64 Min, qint64 Max, qint64& Valeur)
{
    qsizetype i = 0;
    const qsizetype n = S.size();
    while (i < n && S.at(i) == u' ')
        ++i;
    bool negatif = false;
    if (i < n && (S.at(i) == u'-' || S.at(i) == u'+')) {
        negatif = S.at(i) == u'-';
        ++i;
    }
    int base = 10;
    if (i < n && S.at(i) == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && S.at(i) == u'0' && (S.at(i + 1) == u'x' || S.at(i + 1) == u'X')) {
        base = 16;
        i += 2;
    }
    // Refuses a text that ends before its first digit: "", "-", "$" or "0x".
    if (i >= n)
        return false;
    quint64 acc = 0;
    // The largest magnitude allowed. Negating Min itself overflows for the lowest qint64, so 1 is
    // added before the negation and given back in unsigned arithmetic.
    const quint64 limite = negatif ? static_cast<quint64>(-(Min + 1)) + 1 : static_cast<quint64>(Max);
    for (; i < n; ++i) {
        const char16_t c = S.at(i).unicode();
        int chiffre;
        if (c >= u'0' && c <= u'9')
            chiffre = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            chiffre = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            chiffre = c - u'A' + 10;
        else
            return false;
        // Tests acc * base + chiffre > limite without computing a product that could overflow. For
        // the int maximum 2147483647, acc 214748364 may take a final 7, as (limite - 7) / 10 is
        // 214748364, but not an 8, which gives 214748363.
        if (acc > (limite - static_cast<quint64>(chiffre)) / static_cast<quint64>(base))
            return false;
        acc = acc * static_cast<quint64>(base) + static_cast<quint64>(chiffre);
    }
    // The unsigned subtraction also reaches Min, whose magnitude has no positive qint64. Valeur is
    // written only here, so a refused text leaves it untouched.
    Valeur = negatif ? static_cast<qint64>(0 - acc) : static_cast<qint64>(acc);
    return true;
}

} // namespace

bool TryStrToInt64(const QString& S, qint64& Valeur)
{
    return LireEntier(S, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), Valeur);
}

bool TryStrToInt(const QString& S, int& Valeur)
{
    // The int bounds are checked in 64 bits, so the later cast loses nothing.
    qint64 v = 0;
    if (!LireEntier(S, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v))
        return false;
    Valeur = static_cast<int>(v);
    return true;
}

static QString MessageEntierIncorrect(const QString& S)
{
    return QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(S);
}

int StrToInt(const QString& S)
{
    int v = 0;
    if (!TryStrToInt(S, v))
        throw EConvertError(MessageEntierIncorrect(S));
    return v;
}

qint64 StrToInt64(const QString& S)
{
    qint64 v = 0;
    if (!TryStrToInt64(S, v))
        throw EConvertError(MessageEntierIncorrect(S));
    return v;
}

int StrToIntDef(const QString& S, int Defaut)
{
    int v = 0;
    return TryStrToInt(S, v) ? v : Defaut;
}

QString IntToStr(qint64 Valeur)
{
    return QString::number(Valeur);
}

QString IntToHex(quint64 Valeur, int Chiffres)
{
    // Chiffres is a minimum width: 255 on 4 digits gives "00FF", while 4096 on 2 still gives
    // "1000". A negative argument arrives as a 64-bit two's complement value and fills sixteen
    // digits.
    return QStringLiteral("%1").arg(Valeur, Chiffres, 16, QLatin1Char('0')).toUpper();
}

int ValeurChiffreHexa(char16_t C)
{
    if (C >= u'0' && C <= u'9')
        return C - u'0';
    if (C >= u'a' && C <= u'f')
        return C - u'a' + 10;
    if (C >= u'A' && C <= u'F')
        return C - u'A' + 10;
    // -1 marks a character that is no hexadecimal digit, so test for it before combining digits.
    return -1;
}
