/*
 * Turns values held as text, numbers or date serials into display text according to a format code,
 * and supplies the rounding that this text relies on. Chaine is the guarded entry: it hands the
 * text to ChaineSansControle, which sends custom masks and dates to their own functions and takes
 * the remaining formats through reading, rounding, writing, the zero text, digit grouping and
 * accounting parentheses. Nombre joins the same path by first writing its number as text. Arrondi
 * is the base of ArrondiDecimal, which in turn serves ArrondiMonnetaire and the formatted amounts.
 * Results also depend on the shared FormatSettings and on the class settings for monetary
 * decimals, grouping and parentheses.
 */
#include "foundation/text/QELFormater.h"

#include "foundation/runtime/Exception.h"
#include "foundation/text/QELChaine.h"
#include "foundation/runtime/QELDecimal.h"

#include <cmath>

namespace {

const QString MessageParametre = QStringLiteral("Paramètre incorrect dans le formatage de chaine !");
// Callers see this text only when they call Date or ChainePersonnalisee directly, since Chaine
// replaces it with MessageParametre.
const QString MessageDate = QStringLiteral("Format de date incorrect !");

// Drops the fraction, so callers round beforehand. The negated comparison also rejects NaN, for
// which a plain "greater or equal" test would be false and let the cast go ahead.
qint64 EnEntier(long double Valeur)
{
    // 2^63 is the first value that does not fit.
    if (!(std::fabs(Valeur) < 9223372036854775808.0L))
        throw ERangeError(
            QStringLiteral("Valeur hors limites pour un arrondi : %1").arg(FloatToStr(static_cast<double>(Valeur))));
    return static_cast<qint64>(Valeur);
}

// Decimal places of the formats that Chaine rounds (steps 5 to 8).
int DecimalesDuFormat(TQELTypeChamp Fmt)
{
    // A format without a case of its own, such as atcPourcentage, gets two decimals; a new format
    // with another precision needs a case here.
    switch (Fmt) {
    case atcMonnetaireSansZeroEtCts:
    case atcMonnetaireSansCts:
    case atcMonnetaireSansZeroEtCtsCpt:
    case atcMonnetaireSansCtsCpt: return 0;
    case atc4Decimales:
    case atc4DecimalesSansZeros: return 4;
    case atc3DecimalesSansZeros: return 3;
    case atc5Decimales: return 5;
    case atcMonnetaire:
    case atcMonnetaireSansZero:
    case atcMonnetaireCpt:
    case atcMonnetaireSansZeroCpt: return QELFormater::DecimalesMonetaires;
    default: return 2;
    }
}

bool EstSansCentimes(TQELTypeChamp Fmt)
{
    return DecimalesDuFormat(Fmt) == 0;
}

bool EstComptable(TQELTypeChamp Fmt)
{
    // Relies on the declaration order of the enumeration: the accounting formats have to stay
    // together between these two bounds.
    return Fmt >= atcMonnetaireCpt && Fmt <= atcMonnetaireSansCtsCpt;
}

// A numeric text in the locale format; an empty text is 0.
double LireNombre(const QString& Chn)
{
    return Chn.isEmpty() ? 0.0 : StrToFloat(Chn);
}

// A blank before every third digit of the integer part, counted from its
// right end, where a digit stands to its left.
QString Grouper(const QString& Texte)
{
    const QChar separateur = FormatSettings().DecimalSeparator;
    qsizetype fin = Texte.indexOf(separateur);
    if (fin < 0)
        fin = Texte.size();
    QString r = Texte;
    // Works from right to left so that an inserted blank does not shift the positions still to
    // visit. "1234567,89" has fin = 7: p = 4 gives "1234 567,89", then p = 1 gives "1 234 567,89".
    // The digit test keeps "-123" from becoming "- 123".
    for (qsizetype p = fin - 3; p > 0; p -= 3)
        if (r.at(p - 1).isDigit() && r.at(p).isDigit())
            r.insert(p, u' ');
    return r;
}

bool EstEcritureFixe(const QString& Texte)
{
    // An 'E' marks scientific notation, where trimming zeros or grouping digits would corrupt the
    // number.
    return !Texte.contains(u'E');
}

// The date of a custom mask's value: a date serial, or a date text.
bool LireDatePersonnalisee(const QString& Valeur, TDateTime& Date)
{
    double serie = 0;
    if (TryStrToFloat(Valeur, serie)) {
        Date = serie;
        return true;
    }
    return TryStrToDate(Valeur, Date);
}

QString AppliquerMasqueDate(const QString& Valeur, QString Masque)
{
    TDateTime date = 0;
    if (!LireDatePersonnalisee(Valeur, date))
        throw EConvertError(MessageDate);
    if (date == 0)
        return QString();
    int a = 0, m = 0, j = 0;
    DecodeDate(date, a, m, j);
    if (a == 0)
        throw EConvertError(MessageDate);
    // The short date written out, so that the digits stand where the mask
    // expects them whatever the way the value was typed.
    const QString texte = DateToStr(date);
    // These positions suppose a short date with two-digit day, two-digit month and four-digit
    // year, in that order, with one-character separators, as in 05/03/2024.
    const QString jour = texte.mid(0, 2);
    const QString mois = texte.mid(3, 2);
    const QString annee = texte.mid(6, 4);

    // Month names are hidden from the digit loop below and left to FormatDateTime. The longer run
    // goes first, otherwise "mmmm" would become "###m"; the restoration keeps the same order for
    // the same reason.
    Masque.replace(QStringLiteral("mmmm"), QStringLiteral("####"));
    Masque.replace(QStringLiteral("mmm"), QStringLiteral("###"));
    // All the 'a' of the mask are counted, up to four. For 2024, "aaaa" gives 2024 and "aa" gives
    // 24, the last two digits; one or three 'a' take digits from the left.
    const int nbA = std::min<int>(static_cast<int>(Masque.count(u'a')), 4);
    const QString chiffresAnnee = nbA == 2 ? annee.right(2) : annee.left(nbA);
    int iJour = 0, iMois = 0, iAnnee = 0;
    // The indexes wrap around, so a mask that repeats "jj" writes the whole day again.
    for (QChar& c : Masque) {
        if (c == u'j')
            c = jour.at(iJour++ % 2);
        else if (c == u'm')
            c = mois.at(iMois++ % 2);
        else if (c == u'a' && !chiffresAnnee.isEmpty())
            c = chiffresAnnee.at(iAnnee++ % chiffresAnnee.size());
    }
    Masque.replace(QStringLiteral("####"), QStringLiteral("mmmm"));
    Masque.replace(QStringLiteral("###"), QStringLiteral("mmm"));
    return FormatDateTime(Masque, date);
}

QString AppliquerMasqueCaracteres(const QString& Valeur, QString Masque)
{
    // Widened before the value goes in, so that these characters are left alone when they belong
    // to the value itself.
    Masque.replace(u'"', QStringLiteral("  "));
    Masque.replace(u'~', QStringLiteral("   "));
    Masque.replace(u'_', QStringLiteral("     "));
    qsizetype suivant = 0;
    // Each 'x' takes the next character of the value: "7512" through "xx xxx" gives "75 12" and a
    // final blank. A value that is too long loses its end.
    for (QChar& c : Masque)
        if (c == u'x')
            c = suivant < Valeur.size() ? Valeur.at(suivant++) : QChar(u' ');
    return Masque;
}

QString ChaineSansControle(const QString& Chn, TQELTypeChamp Fmt)
{
    switch (Fmt) {
    case atcPersonnalise: return QELFormater::ChainePersonnalisee(Chn);
    case atcDate1:
    case atcDate2: return QELFormater::Date(LireNombre(Chn), Fmt);
    default: break;
    }
    // Tested before any numeric reading, because StrToFloat would raise on this text.
    if (Chn == QLatin1String("#DPZ"))
        return QString();
    const QChar separateur = FormatSettings().DecimalSeparator;
    if (Fmt == atcNumerique) {
        const double v = LireNombre(Chn);
        if (v == 0)
            return QELFormater::Zero(Fmt);
        QString texte = FloatToStrF(v, TFloatFormat::ffFixed, 15, 15);
        // Turns "12,500000000000000" into "12,5". Requiring a separator protects the zeros of a
        // whole number such as "100".
        if (EstEcritureFixe(texte) && texte.contains(separateur)) {
            while (texte.endsWith(u'0'))
                texte.chop(1);
            if (texte.endsWith(separateur))
                texte.chop(1);
        }
        return texte;
    }
    const int decimales = DecimalesDuFormat(Fmt);
    // Rounded before the zero test, so that 0.004 in a two-decimal format counts as zero and gets
    // the zero text of the format.
    double v = QELFormater::ArrondiDecimal(LireNombre(Chn), decimales);
    QString texte = FloatToStrF(v, TFloatFormat::ffFixed, 15, decimales);
    const bool sansZero = Fmt == atcMonnetaireSansZeroEtCts || Fmt == atcMonnetaireSansZeroEtCtsCpt;
    if (v == 0 || (sansZero && std::fabs(v) < 0.5))
        return QELFormater::Zero(Fmt);
    // The limit applies to the rounded value and is exclusive: 1000 is still written out.
    if (Fmt == atcPourcentage && std::fabs(v) > 1000)
        return QStringLiteral("N/S");
    if (EstSansCentimes(Fmt)) {
        const qint64 entier = QELFormater::Arrondi(v);
        texte = QString::number(entier);
        v = static_cast<double>(entier);
    }
    // The fixed writing already has exactly the format's decimals.
    if (QELFormater::SeparateurMilliers && texte.size() <= 15 && EstEcritureFixe(texte))
        texte = Grouper(texte);
    // Comes after grouping: -1234 without decimals becomes "-1 234", then "(1 234)".
    if (QELFormater::NegatifsEntreParentheses && EstComptable(Fmt) && v < 0)
        texte = u'(' + texte.remove(u'-') + u')';
    return texte;
}

} // namespace

QString QELFormater::Chaine(const QString& Chn, TQELTypeChamp Fmt)
{
    // Gives callers a single error type and message, whichever step below raised the standard
    // exception.
    try {
        return ChaineSansControle(Chn, Fmt);
    } catch (const std::exception&) {
        throw EConvertError(MessageParametre);
    }
}

QString QELFormater::Nombre(double Nb, TQELTypeChamp Fmt)
{
    return Chaine(FloatToStrF(Nb, TFloatFormat::ffFixed, 15, 15), Fmt);
}

QString QELFormater::Date(TDateTime ADate, TQELTypeChamp Format)
{
    // Tested first, so a zero date is empty even with a format that is not a date format.
    if (ADate == 0)
        return QString();
    if (Format != atcDate1 && Format != atcDate2)
        return QStringLiteral("00/00/00");
    int a = 0, m = 0, j = 0;
    DecodeDate(ADate, a, m, j);
    if (a == 0)
        throw EConvertError(MessageDate);
    return FormatDateTime(Format == atcDate1 ? QStringLiteral("dd/mm/yy") : QStringLiteral("dd/mm/yyyy"), ADate);
}

// Unlike the version taking a format, an undecodable date gives an empty text here instead of
// raising, and so does a negative one.
QString QELFormater::Date(TDateTime ADate)
{
    int a = 0, m = 0, j = 0;
    DecodeDate(ADate, a, m, j);
    if (!(ADate > 0) || a == 0)
        return QString();
    return DateToStr(ADate);
}

QString QELFormater::DatePourFichier(TDateTime DateJour)
{
    // Year first and fixed width, as in 20240305, so that names sort in date order.
    return FormatDateTime(QStringLiteral("yyyymmdd"), DateJour);
}

// Chn holds the value, then ';', then the mask. Without a ';' the mask is empty and the value
// comes back unchanged, as it does for a mask not starting with '@'.
QString QELFormater::ChainePersonnalisee(const QString& Chn)
{
    QString masque = Chn;
    const QString valeur = QELChaine::ExtraireEltSyntaxical(masque, u';');
    if (Trim(valeur).isEmpty())
        return QString();
    masque = LowerCase(masque);
    if (!masque.startsWith(u'@'))
        return valeur;
    // The date test comes first: a single 'a', 'm' or 'j' anywhere makes it a date mask, so a
    // character mask cannot hold these letters as fixed text.
    if (EstFormatDatePerso(masque))
        return AppliquerMasqueDate(valeur, masque);
    return AppliquerMasqueCaracteres(valeur, masque);
}

QString QELFormater::Zero(TQELTypeChamp Fmt)
{
    const QString separateur = FormatSettings().DecimalSeparator;
    switch (Fmt) {
    case atcMonnetaire:
    case atcMonnetaireCpt: return u'0' + separateur + QString(DecimalesMonetaires, u'0');
    case atc4Decimales: return u'0' + separateur + QStringLiteral("0000");
    case atc5Decimales: return u'0' + separateur + QStringLiteral("00000");
    case atcPourcentage:
    case atcMonnetaireSansZeroEtCts:
    case atcMonnetaireSansZero:
    case atcMonnetaireSansZeroEtCtsCpt:
    case atcMonnetaireSansZeroCpt:
    case atc4DecimalesSansZeros:
    case atc3DecimalesSansZeros: return QString();
    default: return QStringLiteral("0");
    }
}

bool QELFormater::EstFormatDatePerso(const QString& FmtPerso)
{
    // Matches lower-case letters only, hence the lower-casing done beforehand in
    // ChainePersonnalisee.
    return FmtPerso.startsWith(u'@')
        && (FmtPerso.contains(u'a') || FmtPerso.contains(u'm') || FmtPerso.contains(u'j')
            || FmtPerso.contains(QLatin1String("dddd")));
}

bool QELFormater::EstFormatDate(TQELTypeChamp Fmt, const QString& FmtPerso)
{
    if (Fmt == atcDate1 || Fmt == atcDate2)
        return true;
    if (Fmt == atcPersonnalise)
        return EstFormatDatePerso(FmtPerso);
    return false;
}

TQELTypeChamp QELFormater::EstFormatMonnetaireSansCts(TQELTypeChamp Fmt)
{
    // Returns a format, not a Boolean. Hidden zeros stay hidden and accounting formats stay
    // accounting; formats not listed, atc4Decimales among them, come back unchanged.
    switch (Fmt) {
    case atcMonnetaire: return atcMonnetaireSansCts;
    case atcMonnetaireSansZero:
    case atc4DecimalesSansZeros:
    case atc3DecimalesSansZeros: return atcMonnetaireSansZeroEtCts;
    case atcMonnetaireCpt: return atcMonnetaireSansCtsCpt;
    case atcMonnetaireSansZeroCpt: return atcMonnetaireSansZeroEtCtsCpt;
    default: return Fmt;
    }
}

qint64 QELFormater::Arrondi(double C)
{
    // Rounds halves away from zero. nearbyint alone sends 2.5 to the even 2 in the default
    // rounding mode; the added 0.01 makes it 2.51, hence 3. Working on the magnitude makes -2.5
    // give -3.
    long double a = std::fabs(static_cast<long double>(C));
    // A fraction a hair under the half is a half that the binary value lost.
    if (QELDecimal::EstSuperieurOuEgal(a - std::trunc(a), 0.5L))
        a += 0.01L;
    const qint64 r = EnEntier(std::nearbyint(a));
    return C < 0 ? -r : r;
}

double QELFormater::ArrondiDecimal(double C, int Decimales)
{
    // Infinities and NaN are returned as they are, whereas Arrondi would raise on them.
    if (!std::isfinite(C))
        return C;
    // Only the fraction is scaled, which keeps a large integer part out of the 64-bit conversion.
    // For 2.375 at two decimals, 37.5 becomes 38 and the result is 2.38; for 1.996, 99.6 becomes
    // 100 and carries to 2.
    const long double entier = std::trunc(static_cast<long double>(C));
    const long double fraction = static_cast<long double>(C) - entier;
    if (fraction == 0)
        return C;
    long double p = 1;
    // With 18 decimals at most, the scaled fraction stays below 2^63, the limit of EnEntier.
    for (int i = 0; i < std::clamp(Decimales, 0, 18); ++i)
        p *= 10;
    const long double arrondi = static_cast<long double>(Arrondi(static_cast<double>(p * fraction)));
    return static_cast<double>(entier + arrondi / p);
}

Currency QELFormater::ArrondiMonnetaire(double C)
{
    // Two decimals whatever DecimalesMonetaires says.
    return Currency::FromDouble(ArrondiDecimal(C, 2));
}

qint64 QELFormater::ArrondiSuperieur(double X)
{
    const long double entier = std::trunc(static_cast<long double>(X));
    // The magnitude of the fraction decides, so -2.5 gives -2 + 1.
    if (QELDecimal::EstSuperieur(static_cast<long double>(X) - entier, 0))
        return EnEntier(entier) + 1;
    return EnEntier(entier);
}

qint64 QELFormater::ArrondiDefaut(double X)
{
    const long double a = std::fabs(static_cast<long double>(X));
    const long double entier = std::trunc(a);
    // Rounds halves toward zero: 2.5 gives 2, 2.6 gives 3, -2.5 gives -2. Reducing the fraction to
    // four decimals first makes 2.50004 count as an exact half.
    const long double fraction = std::nearbyint((a - entier) * 10000) / 10000;
    qint64 r = EnEntier(entier);
    if (QELDecimal::EstSuperieur(fraction, 0.5L))
        ++r;
    return X < 0 ? -r : r;
}

void QELFormater::ConvertirDureeEnAnneeMois(double Duree, int& Annee, int& Mois)
{
    const long double entier = std::trunc(static_cast<long double>(Duree));
    // This test and the cap below come before the cast to int, which is undefined for NaN or a
    // value out of range.
    if (std::isnan(Duree) || entier <= -2147483648.0L) {
        Annee = 0;
        Mois = 0;
        return;
    }
    // Caps the result at 99 years 12 months, infinity included.
    if (entier >= 100) {
        Annee = 99;
        Mois = 12;
        return;
    }
    Annee = static_cast<int>(entier);
    // The fraction of a year becomes rounded months: 2.5 gives 2 years 6 months. Mois can reach
    // 12, as 1.99 gives 11.88, hence 1 year 12 months; a negative duration gives negative parts.
    Mois = static_cast<int>(Arrondi(static_cast<double>(static_cast<long double>(Duree) - entier) * 12));
}
