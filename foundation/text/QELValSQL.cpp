/*
 * Writes values as SQL literal text, through functions for one kind of value and two dispatchers
 * that choose by field type. QELValSQL::ValeurChamp puts texts between apostrophes, while
 * QELValSQLJet::Valeur puts them between double quotes and hands dates to overloads that parse the
 * text first. The two share LitteralEntier for integers and VerifierTexte, which runs before
 * quotes are added. Nothing is stored here between calls; Monnaie, Double and TexteFlottantExact
 * read the decimal separator from the format settings each time.
 */
#include "foundation/text/QELValSQL.h"

#include "foundation/runtime/Exception.h"
#include "foundation/runtime/QELType.h"

#include <QLocale>

#include <cmath>

namespace {

QString EntreApostrophes(const QString& Valeur)
{
    QELValSQL::VerifierTexte(Valeur);
    QString r = Valeur;
    // Doubling keeps an inner apostrophe from ending the literal: L'an becomes 'L''an'.
    r.replace(u'\'', QStringLiteral("''"));
    return u'\'' + r + u'\'';
}

// A single word of letters: harmless as an SQL keyword.
bool EstMotSimple(const QString& Texte)
{
    // Without this test the loop below would accept an empty text.
    if (Texte.isEmpty())
        return false;
    // Plain ASCII ranges, so accented letters, digits, spaces and punctuation are all refused.
    for (QChar c : Texte)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')))
            return false;
    return true;
}

bool EstBlanc(const QString& Texte)
{
    return Trim(Texte).isEmpty();
}

[[noreturn]] void PasUnEntier(const QString& Valeur)
{
    throw EConvertError(Format(QStringLiteral("'%s' n'est pas une valeur entière correcte"), {Valeur}));
}

void DecoderDateHeure(TDateTime Valeur, int& A, int& M, int& J, int& H, int& N, int& S)
{
    int ms = 0;
    DecodeDate(Valeur, A, M, J);
    DecodeTime(Valeur, H, N, S, ms);
}

} // namespace

QString QELValSQL::LitteralEntier(const QString& Valeur)
{
    if (EstBlanc(Valeur))
        return QStringLiteral("NULL");
    const QString t = Trim(Valeur);
    qsizetype i = 0;
    // EstBlanc has already returned for blank input, so t holds at least one character.
    if (t.at(0) == u'-' || t.at(0) == u'+')
        ++i;
    // A sign alone, such as "-", leaves i equal to the size and is refused.
    if (i == t.size())
        PasUnEntier(Valeur);
    // Digits are checked without conversion, so leading zeros survive and a long number cannot
    // overflow.
    for (; i < t.size(); ++i)
        if (t.at(i) < u'0' || t.at(i) > u'9')
            PasUnEntier(Valeur);
    // Blanks around the number are kept; other control characters are not.
    const bool blancsSeuls = std::all_of(Valeur.begin(), Valeur.end(), [](QChar c) { return c.unicode() >= 0x20; });
    // " 12 " comes back with its spaces, but a tab after the 12 makes the result the trimmed "12".
    return blancsSeuls ? Valeur : t;
}

QString QELValSQL::BooleenFrancais(bool Valeur)
{
    return Valeur ? QStringLiteral("VRAI") : QStringLiteral("FAUX");
}

QString QELValSQL::Monnaie(Currency Valeur)
{
    QString r = CurrToStr(Valeur);
    const QChar sep = FormatSettings().DecimalSeparator;
    if (sep != u'.') {
        const qsizetype i = r.indexOf(sep);
        if (i >= 0)
            r[i] = u'.';
    }
    return r;
}

QString QELValSQL::Double(double Valeur)
{
    QString r = TexteFlottantExact(Valeur);
    const QChar sep = FormatSettings().DecimalSeparator;
    // With a comma as separator, 2.5 arrives as "2,5" and leaves as "2.5"; a comma in the
    // statement would separate two values.
    if (sep != u'.')
        r.replace(sep, u'.');
    return r;
}

QString QELValSQL::TexteFlottantExact(double Valeur)
{
    const QString court = FloatToStr(Valeur);
    double relu = 0;
    // NaN never equals itself, so non-finite values must leave before the comparison. 0.1 reads
    // back equal and stays "0.1"; 0.1 + 0.2 gives "0.3", which reads back as another double, and
    // goes on to the longer text.
    if (!std::isfinite(Valeur) || (TryStrToFloat(court, relu) && relu == Valeur))
        return court;
    QString exact = QString::number(Valeur, 'g', QLocale::FloatingPointShortest);
    const QChar sep = FormatSettings().DecimalSeparator;
    // QString::number writes a point whatever the locale; putting the separator back makes both
    // return paths look alike to Double.
    if (sep != u'.')
        exact.replace(u'.', sep);
    return exact;
}

void QELValSQL::VerifierTexte(const QString& Valeur)
{
    if (Valeur.contains(QChar(0)))
        throw EConvertError(QStringLiteral("Une valeur texte ne peut pas contenir le caractère nul (code 0) : "
                                           "elle n'est pas écrite dans la base !"));
}

QString QELValSQL::ValeurChamp(TFieldType Type, const QString& Valeur)
{
    switch (Type) {
    case ftString:
    case ftWideString: return EntreApostrophes(Valeur);
    case ftMemo:
    // Formater runs first because EntreApostrophes would refuse the trailing null character it
    // removes.
    case ftWideMemo: return EntreApostrophes(QELMemo::Formater(Valeur));
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc: return LitteralEntier(Valeur);
    case ftBoolean: {
        // Upper-casing makes the words match in any case, so "Vrai" and "vrai" both give TRUE.
        const QString v = UpperCase(Valeur);
        qint64 entier = 0;
        if (v == u"FAUX" || v.isEmpty())
            return QStringLiteral("FALSE");
        if (v == u"VRAI")
            return QStringLiteral("TRUE");
        if (TryStrToInt64(v, entier))
            return entier == 0 ? QStringLiteral("FALSE") : QStringLiteral("TRUE");
        // Reached only when the text is neither of the French words nor a whole number; the word
        // is returned without quotes, hence the letters-only test.
        if (EstMotSimple(v))
            return v;
        throw EConvertError(Format(QStringLiteral("'%s' n'est pas une valeur booléenne correcte"), {Valeur}));
    }
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        // Must precede StrToFloat, which needs a number to read.
        if (EstBlanc(Valeur))
            return QStringLiteral("NULL");
        return Double(StrToFloat(Valeur));
    case ftDate:
    case ftDateTime: {
        // An empty text becomes day 0, which is 30/12/1899 at midnight, and so ends as "0" below.
        const TDateTime dt = Valeur.isEmpty() ? 0 : StrToDateTime(Valeur);
        int a, m, j, h, n, s;
        DecoderDateHeure(dt, a, m, j, h, n, s);
        // A value of 0.5 decodes to 30/12/1899 12:00:00: no date but a time, giving
        // TIMESERIAL(12,0,0). Milliseconds are not looked at, so a time under one second counts as
        // none.
        const bool avecDate = !(a == 1899 && m == 12 && j == 30);
        const bool avecHeure = h != 0 || n != 0 || s != 0;
        if (avecDate && avecHeure)
            return u'\'' + FormatDateTime(QStringLiteral("dd-mm-yyyy hh:mm:ss"), dt) + u'\'';
        if (avecDate)
            return Format(QStringLiteral("DATESERIAL(%d,%d,%d)"), {a, m, j});
        if (avecHeure)
            return Format(QStringLiteral("TIMESERIAL(%d,%d,%d)"), {h, n, s});
        return QStringLiteral("0");
    }
    default: return EntreApostrophes(Valeur);
    }
}

QString QELValSQLJet::Booleen(bool Valeur)
{
    return Valeur ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

QString QELValSQLJet::Booleen(const QString& Valeur)
{
    return Booleen(!(Valeur.isEmpty() || Valeur == u"0" || Valeur == u"Faux"));
}

QString QELValSQLJet::Texte(const QString& Valeur)
{
    VerifierTexte(Valeur);
    QString r = Valeur;
    r.replace(u'"', QStringLiteral("\"\""));
    return u'"' + r + u'"';
}

QString QELValSQLJet::Reel(long double Valeur)
{
    // Unlike Double, this writes FloatToStr's text without reading it back, so 0.1 + 0.2 comes out
    // as "0.3".
    QString r = FloatToStr(static_cast<double>(Valeur));
    const qsizetype i = r.indexOf(u',');
    if (i >= 0)
        r[i] = u'.';
    return r;
}

QString QELValSQLJet::Reel(const QString& Valeur)
{
    return Reel(StrToFloat(Valeur));
}

QString QELValSQLJet::LaDate(TDateTime Valeur)
{
    int a, m, j;
    DecodeDate(Valeur, a, m, j);
    return Format(QStringLiteral("DATESERIAL(%d, %d, %d)"), {a, m, j});
}

QString QELValSQLJet::LaDate(const QString& Valeur)
{
    return LaDate(StrToDateTime(Valeur));
}

QString QELValSQLJet::Heure(TDateTime Valeur)
{
    int h, n, s, ms;
    DecodeTime(Valeur, h, n, s, ms);
    return Format(QStringLiteral("TIMESERIAL(%d, %d, %d)"), {h, n, s});
}

QString QELValSQLJet::Heure(const QString& Valeur)
{
    return Heure(StrToDateTime(Valeur));
}

QString QELValSQLJet::DateHeure(TDateTime Valeur)
{
    // Both parts are written even at midnight: 1 January 2024 at 18:30 gives DATESERIAL(2024, 1,
    // 1) + TIMESERIAL(18, 30, 0).
    return Format(QStringLiteral("%s + %s"), {LaDate(Valeur), Heure(Valeur)});
}

QString QELValSQLJet::DateHeure(const QString& Valeur)
{
    // Each overload parses the whole text and keeps its own half.
    return Format(QStringLiteral("%s + %s"), {LaDate(Valeur), Heure(Valeur)});
}

QString QELValSQLJet::Valeur(const QString& Valeur, TFieldType Type)
{
    switch (Type) {
    case ftString:
    case ftWideString:
    case ftMemo:
    case ftWideMemo: return Texte(Valeur);
    case ftBoolean: return Booleen(Valeur);
    // There is no NULL for a blank here, unlike in ValeurChamp: StrToFloat raises EConvertError.
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: return Reel(Valeur);
    case ftDate: return LaDate(Valeur);
    case ftTime: return Heure(Valeur);
    case ftDateTime:
    case ftTimeStamp: return DateHeure(Valeur);
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: return LitteralEntier(Valeur);
    // An unlisted type is still checked and quoted, never copied raw into the statement.
    default: return Texte(Valeur);
    }
}
