// Dates and times of the Delphi-compatible module. A TDateTime counts days
// from 30/12/1899; its fraction is the time of day. For dates before that day
// the value is negative while the time stays a positive fraction: -1.25 is
// 29/12/1899 06:00.
#include "foundation/runtime/SysUtils.h"

#include "foundation/runtime/Exception.h"

#include <QDateTime>

#include <cmath>

namespace {

// Converts between TDateTime values and calendar fields, and between those and text. A value is
// split by Decomposer into a day count and milliseconds, which Decoder turns into an Elements
// record; formatting then walks a mask over that record. Parsing goes the other way: a Lecteur
// moves along the text, LireDate and LireHeure collect the numbers, and TryEncodeDate and
// TryEncodeTime check them and build the value. The Try functions leave their output argument
// untouched on failure, while their Encode and StrTo counterparts raise EConvertError. Calendar
// arithmetic counts days from 1/1/1970, and Jour0 shifts that count to the TDateTime origin.
constexpr qint64 MsParJour = 86400000;
// Days from 1/1/1970 to 30/12/1899.
constexpr qint64 Jour0 = -25569;

// Days from 1/1/1970 of a proleptic Gregorian date.
qint64 JoursDepuisCivil(qint64 y, int m, int d)
{
    // The computed year starts on 1 March, so a leap day comes at its very end and the month
    // lengths follow one formula. January and February therefore belong to the year before.
    y -= m <= 2;
    // An era is 400 years, or 146097 days. Taking 399 from a negative year makes the truncating
    // division round down.
    const qint64 ere = (y >= 0 ? y : y - 399) / 400;
    const qint64 annee = y - ere * 400;
    // Days since 1 March. For 1/1/1970 the month index from March is 10 and this gives 306; year
    // 369 of the era then makes day 135080, and 4 * 146097 + 135080 - 719468 = 0.
    const qint64 jourAnnee = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 jourEre = annee * 365 + annee / 4 - annee / 100 + jourAnnee;
    return ere * 146097 + jourEre - 719468;
}

// Inverse of JoursDepuisCivil, on the same March-based year: 0 gives era 4, year 369, day 306 and
// month index 10, hence 1/1/1970.
void CivilDepuisJours(qint64 z, int& Annee, int& Mois, int& Jour)
{
    z += 719468;
    const qint64 ere = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 jourEre = z - ere * 146097;
    // The leap days already passed are taken out before dividing by 365. The last term keeps the
    // final day of the era, 146096, in year 399 instead of opening a year 400.
    const qint64 annee = (jourEre - jourEre / 1460 + jourEre / 36524 - jourEre / 146096) / 365;
    const qint64 jourAnnee = jourEre - (365 * annee + annee / 4 - annee / 100);
    const qint64 mp = (5 * jourAnnee + 2) / 153;
    Jour = static_cast<int>(jourAnnee - (153 * mp + 2) / 5 + 1);
    Mois = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February go back to the civil year they were moved out of.
    Annee = static_cast<int>(annee + ere * 400 + (Mois <= 2));
}

// The value as whole days and milliseconds of the day, rounded to the
// millisecond first so that date and time always agree. False when the value
// is outside 1/1/0001 .. 31/12/9999.
bool Decomposer(TDateTime Valeur, qint64& Jours, qint64& Ms)
{
    // The bound is tested before the multiplication so that llround gets a number that fits in 64
    // bits. The exact calendar range is checked at the end.
    if (!std::isfinite(Valeur) || std::fabs(Valeur) > 3.0e6)
        return false;
    const qint64 total = std::llround(Valeur * static_cast<double>(MsParJour));
    // Division truncates toward zero, which suits the format: -1.25 is -108000000 ms, giving day
    // -1 and, from the absolute value, 21600000 ms, or 06:00.
    Jours = total / MsParJour;
    Ms = (total < 0 ? -total : total) % MsParJour;
    return Jours >= -693593 && Jours <= 2958465;
}

// Calendar fields of one value. When Valide is false the other fields stay 0, so code that indexes
// a name table with Mois - 1 or JourSemaine - 1 has to test for 0 first.
struct Elements
{
    bool Valide = false;
    int Annee = 0, Mois = 0, Jour = 0, JourSemaine = 0;
    int Heure = 0, Minute = 0, Seconde = 0, Milli = 0;
};

Elements Decoder(TDateTime Valeur)
{
    Elements e;
    qint64 jours = 0, ms = 0;
    if (!Decomposer(Valeur, jours, ms))
        return e;
    e.Valide = true;
    CivilDepuisJours(jours + Jour0, e.Annee, e.Mois, e.Jour);
    // Sunday is 1 and Saturday 7, matching the order of the day names. The offset keeps the sum
    // positive down to the earliest accepted day, -693593. Day 0 gives 693594 % 7 = 6, so
    // 30/12/1899 is a Saturday.
    e.JourSemaine = static_cast<int>((jours + 693594) % 7) + 1;
    e.Heure = static_cast<int>(ms / 3600000);
    e.Minute = static_cast<int>(ms / 60000 % 60);
    e.Seconde = static_cast<int>(ms / 1000 % 60);
    e.Milli = static_cast<int>(ms % 1000);
    return e;
}

// Pads with zeros but never cuts: 7 on three digits is "007", and 2024 on two stays "2024".
void AjouterNombre(QString& Sortie, int Valeur, int MinChiffres)
{
    const QString t = QString::number(Valeur);
    for (qsizetype i = t.size(); i < MinChiffres; ++i)
        Sortie += u'0';
    Sortie += t;
}

// Only a to z are raised, so an accented letter is never taken for a mask letter.
char16_t Majuscule(QChar c)
{
    const char16_t u = c.unicode();
    return u >= u'a' && u <= u'z' ? static_cast<char16_t>(u - 32) : u;
}

bool CommencePar(const QString& F, qsizetype i, QLatin1StringView Mot)
{
    return QStringView(F).mid(i, Mot.size()).compare(Mot, Qt::CaseInsensitive) == 0;
}

// Whether the mask shows the hour on 12: an AM/PM, A/P or AMPM outside quotes.
bool SurDouzeHeures(const QString& F)
{
    for (qsizetype i = 0; i < F.size(); ++i) {
        const QChar c = F.at(i);
        // Quoted text is jumped over so that letters inside it cannot switch the clock. An
        // unclosed quote runs to the end of the mask.
        if (c == u'\'' || c == u'"') {
            qsizetype k = i + 1;
            while (k < F.size() && F.at(k) != c)
                ++k;
            i = k;
        } else if (Majuscule(c) == u'A'
                   && (CommencePar(F, i, QLatin1StringView("am/pm")) || CommencePar(F, i, QLatin1StringView("a/p"))
                       || CommencePar(F, i, QLatin1StringView("ampm")))) {
            return true;
        }
    }
    return false;
}

// Writes each run of a mask letter as a field and the rest as separators or plain text. Formats
// held in the settings are expanded by recursion, and Profondeur stops one that refers back to
// itself, such as a ShortDateFormat containing "c": levels 0 to 2 write, deeper ones write
// nothing.
void AjouterFormat(QString& Sortie, const QString& F, const Elements& e, const TFormatSettings& R, int Profondeur)
{
    if (Profondeur > 2)
        return;
    // Decided for this mask alone: an AM/PM inside LongTimeFormat does not change an "h" of the
    // mask that called it.
    const bool douze = SurDouzeHeures(F);
    char16_t dernier = 0;
    const qsizetype n = F.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = F.at(i);
        char16_t jeton = Majuscule(c);
        if (jeton >= u'A' && jeton <= u'Z') {
            // M means minutes right after an hour field: "hh:mm" gives minutes, "dd/mm" the month.
            // Separators and quoted text do not reset dernier, but the minutes themselves do, so a
            // further M run is a month again.
            if (jeton == u'M' && dernier == u'H')
                jeton = u'N';
            dernier = jeton;
        }
        // Length of the run of the same letter.
        qsizetype k = i + 1;
        while (k < n && Majuscule(F.at(k)) == Majuscule(c))
            ++k;
        const int compte = static_cast<int>(k - i);
        switch (jeton) {
        case u'Y':
            if (compte <= 2)
                AjouterNombre(Sortie, e.Annee % 100, 2);
            else
                AjouterNombre(Sortie, e.Annee, 4);
            i = k;
            continue;
        case u'M':
            // One or two letters give the number, three the short name, more the long name. Month
            // 0 comes from an invalid value and writes no name.
            if (compte <= 2)
                AjouterNombre(Sortie, e.Mois, compte);
            else if (e.Mois >= 1)
                Sortie += compte == 3 ? R.ShortMonthNames[e.Mois - 1] : R.LongMonthNames[e.Mois - 1];
            i = k;
            continue;
        case u'D':
            // Up to two letters give the number and three or four a day name; five expand
            // ShortDateFormat and six or more LongDateFormat.
            if (compte <= 2)
                AjouterNombre(Sortie, e.Jour, compte);
            else if (compte <= 4) {
                if (e.JourSemaine >= 1)
                    Sortie += compte == 3 ? R.ShortDayNames[e.JourSemaine - 1] : R.LongDayNames[e.JourSemaine - 1];
            } else
                AjouterFormat(Sortie, compte == 5 ? R.ShortDateFormat : R.LongDateFormat, e, R, Profondeur + 1);
            i = k;
            continue;
        case u'H': {
            int h = e.Heure;
            if (douze) {
                // Hour 0 shows as 12, 12 stays 12 and 13 becomes 1.
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            AjouterNombre(Sortie, h, compte >= 2 ? 2 : 1);
            i = k;
            continue;
        }
        case u'N':
            AjouterNombre(Sortie, e.Minute, compte >= 2 ? 2 : 1);
            i = k;
            continue;
        case u'S':
            AjouterNombre(Sortie, e.Seconde, compte >= 2 ? 2 : 1);
            i = k;
            continue;
        case u'Z':
            AjouterNombre(Sortie, e.Milli, compte >= 3 ? 3 : 1);
            i = k;
            continue;
        case u'T':
            AjouterFormat(Sortie, compte >= 2 ? R.LongTimeFormat : R.ShortTimeFormat, e, R, Profondeur + 1);
            i = k;
            continue;
        case u'C':
            AjouterFormat(Sortie, R.ShortDateFormat, e, R, Profondeur + 1);
            // At exactly midnight only the date is written.
            if (e.Heure != 0 || e.Minute != 0 || e.Seconde != 0 || e.Milli != 0) {
                Sortie += u' ';
                AjouterFormat(Sortie, R.LongTimeFormat, e, R, Profondeur + 1);
            }
            // Advances by one character, not by the run, so each "c" is expanded on its own.
            ++i;
            continue;
        case u'A': {
            const bool pm = e.Heure >= 12;
            if (CommencePar(F, i, QLatin1StringView("am/pm"))) {
                // Copies the mask's own letters, which keeps their case: "AM/pm" gives "AM" or
                // "pm". Only the "ampm" form takes its text from the settings.
                Sortie += F.mid(pm ? i + 3 : i, 2);
                i += 5;
            } else if (CommencePar(F, i, QLatin1StringView("a/p"))) {
                Sortie += F.at(pm ? i + 2 : i);
                i += 3;
            } else if (CommencePar(F, i, QLatin1StringView("ampm"))) {
                Sortie += pm ? R.TimePMString : R.TimeAMString;
                i += 4;
            } else {
                Sortie += c;
                ++i;
            }
            continue;
        }
        default: break;
        }
        if (c == u'/')
            Sortie += R.DateSeparator;
        else if (c == u':')
            Sortie += R.TimeSeparator;
        else if (c == u'\'' || c == u'"') {
            // The text between quotes is copied as is; without a closing quote it extends to the
            // end of the mask.
            qsizetype fin = i + 1;
            while (fin < n && F.at(fin) != c)
                ++fin;
            Sortie += QStringView(F).mid(i + 1, fin - i - 1);
            i = std::min(fin + 1, n);
            continue;
        } else
            Sortie += c;
        ++i;
    }
}

// ---- Reading dates and times ------------------------------------------------

struct Lecteur
{
    // Held by reference, so the text must outlive the reader.
    const QString& S;
    qsizetype Pos = 0;

    void SauterBlancs()
    {
        while (Pos < S.size() && S.at(Pos) == u' ')
            ++Pos;
    }
    bool Fin() const { return Pos >= S.size(); }
    // Moves on only when the character matches, which lets callers try an optional separator
    // without going back.
    bool Lire(QChar c)
    {
        if (Pos < S.size() && S.at(Pos) == c) {
            ++Pos;
            return true;
        }
        return false;
    }
    // Up to four digits, as Delphi's date scanner reads them.
    bool Nombre(int& Valeur, int& Chiffres)
    {
        Valeur = 0;
        Chiffres = 0;
        while (Pos < S.size() && S.at(Pos) >= u'0' && S.at(Pos) <= u'9' && Chiffres < 4) {
            Valeur = Valeur * 10 + (S.at(Pos).unicode() - u'0');
            ++Chiffres;
            ++Pos;
        }
        // A fifth digit makes the read fail instead of being left for the next step: "20245" is
        // refused.
        return Chiffres > 0 && !(Pos < S.size() && S.at(Pos) >= u'0' && S.at(Pos) <= u'9');
    }
};

// The order of day, month and year in the short date format: "DMY", "MDY"...
QString OrdreDate(const QString& Format)
{
    QString ordre;
    // Keeps the first appearance of each letter, so "dd/MM/yyyy" gives "DMY". A format without all
    // three falls back to "DMY", and LireDate relies on getting three letters.
    for (const QChar c : Format) {
        const char16_t u = Majuscule(c);
        if ((u == u'D' || u == u'M' || u == u'Y') && !ordre.contains(QChar(u)))
            ordre += QChar(u);
    }
    return ordre.size() == 3 ? ordre : QStringLiteral("DMY");
}

// Reads two or three numbers parted by DateSeparator and stops just after them. Whether anything
// may follow is left to the caller.
bool LireDate(Lecteur& L, const TFormatSettings& R, TDateTime& Date)
{
    L.SauterBlancs();
    int n[3] = {0, 0, 0};
    int chiffres[3] = {0, 0, 0};
    int lus = 0;
    if (!L.Nombre(n[0], chiffres[0]))
        return false;
    lus = 1;
    if (!L.Lire(R.DateSeparator) || !L.Nombre(n[1], chiffres[1]))
        return false;
    lus = 2;
    if (L.Lire(R.DateSeparator)) {
        if (!L.Nombre(n[2], chiffres[2]))
            return false;
        lus = 3;
    }
    const QString ordre = OrdreDate(R.ShortDateFormat);
    // Today's year only where the text leaves it out: reading the clock
    // reads the time zone again, for every date an edit gives back.
    int jour = 0, mois = 0, annee = 0;
    int chiffresAnnee = 4;
    if (lus == 3) {
        for (int k = 0; k < 3; ++k) {
            if (ordre.at(k) == u'D')
                jour = n[k];
            else if (ordre.at(k) == u'M')
                mois = n[k];
            else {
                annee = n[k];
                chiffresAnnee = chiffres[k];
            }
        }
    } else {
        // Day and month in their relative order, this year.
        const bool jourAvant = ordre.indexOf(u'D') < ordre.indexOf(u'M');
        jour = jourAvant ? n[0] : n[1];
        mois = jourAvant ? n[1] : n[0];
        annee = QDate::currentDate().year();
    }
    // Only a year typed with one or two digits gets a century; "0099" stays the year 99.
    if (annee <= 99 && chiffresAnnee <= 2) {
        // The century that puts the year within 50 years of today.
        const int pivot = QDate::currentDate().year() - 50;
        // If the current year is 2025 the pivot is 1975: 80 becomes 1980, while 30 becomes 1930,
        // falls below the pivot and ends as 2030.
        annee += pivot / 100 * 100;
        if (annee < pivot)
            annee += 100;
    }
    return TryEncodeDate(annee, mois, jour, Date);
}

// Hours and minutes are required; seconds, a fraction of a second and AM/PM are optional. Ranges
// are left to TryEncodeTime, except the 1 to 12 limit on an hour with AM/PM.
bool LireHeure(Lecteur& L, const TFormatSettings& R, TDateTime& Heure)
{
    L.SauterBlancs();
    int h = 0, m = 0, s = 0, ms = 0, c = 0;
    if (!L.Nombre(h, c) || !L.Lire(R.TimeSeparator) || !L.Nombre(m, c))
        return false;
    if (L.Lire(R.TimeSeparator)) {
        if (!L.Nombre(s, c))
            return false;
        if (L.Lire(R.DecimalSeparator) || L.Lire(u'.')) {
            if (!L.Nombre(ms, c))
                return false;
            // "5" after the separator is 500 ms.
            for (; c < 3; ++c)
                ms *= 10;
        }
    }
    // Blanks are consumed here and again after AM/PM, so callers can test Fin() directly.
    L.SauterBlancs();
    const QStringView reste = QStringView(L.S).mid(L.Pos);
    if (reste.startsWith(u"AM", Qt::CaseInsensitive) || reste.startsWith(u"PM", Qt::CaseInsensitive)) {
        if (h < 1 || h > 12)
            return false;
        const bool pm = reste.startsWith(u"PM", Qt::CaseInsensitive);
        // 12 AM gives 0, 12 PM gives 12 and 3 PM gives 15.
        h = h % 12 + (pm ? 12 : 0);
        L.Pos += 2;
        L.SauterBlancs();
    }
    return TryEncodeTime(h, m, s, ms, Heure);
}

// The value read by Essai, or EConvertError "'S' n'est pas une <Quoi>".
TDateTime LireOuLever(bool (*Essai)(const QString&, TDateTime&), const QString& S, const QString& Quoi)
{
    TDateTime v = 0;
    if (!Essai(S, v))
        throw EConvertError(QStringLiteral("'%1' n'est pas une %2").arg(S, Quoi));
    return v;
}

} // namespace

// Gregorian rule: 1900 is not a leap year, 2000 is.
bool IsLeapYear(int Annee)
{
    return Annee % 4 == 0 && (Annee % 100 != 0 || Annee % 400 == 0);
}

// A month outside 1 to 12 gives 0 instead of an error.
int DaysInAMonth(int Annee, int Mois)
{
    static constexpr int jours[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (Mois < 1 || Mois > 12)
        return 0;
    return jours[Mois - 1] + (Mois == 2 && IsLeapYear(Annee) ? 1 : 0);
}

// The month is checked before DaysInAMonth is asked for its length. The result is a whole number
// of days: 1/1/1970 gives 25569, and dates before 30/12/1899 are negative.
bool TryEncodeDate(int Annee, int Mois, int Jour, TDateTime& Date)
{
    if (Annee < 1 || Annee > 9999 || Mois < 1 || Mois > 12 || Jour < 1 || Jour > DaysInAMonth(Annee, Mois))
        return false;
    Date = static_cast<double>(JoursDepuisCivil(Annee, Mois, Jour) - Jour0);
    return true;
}

TDateTime EncodeDate(int Annee, int Mois, int Jour)
{
    TDateTime d = 0;
    if (!TryEncodeDate(Annee, Mois, Jour, d))
        throw EConvertError(QStringLiteral("Argument incorrect pour l'encodage de date"));
    return d;
}

// The largest accepted time is 23:59:59.999, so the fraction stays below 1. 06:00 gives 21600000 /
// 86400000 = 0.25.
bool TryEncodeTime(int Heure, int Minute, int Seconde, int MilliSeconde, TDateTime& Heures)
{
    if (Heure < 0 || Heure > 23 || Minute < 0 || Minute > 59 || Seconde < 0 || Seconde > 59 || MilliSeconde < 0
        || MilliSeconde > 999)
        return false;
    const qint64 ms = ((static_cast<qint64>(Heure) * 60 + Minute) * 60 + Seconde) * 1000 + MilliSeconde;
    Heures = static_cast<double>(ms) / static_cast<double>(MsParJour);
    return true;
}

TDateTime EncodeTime(int Heure, int Minute, int Seconde, int MilliSeconde)
{
    TDateTime t = 0;
    if (!TryEncodeTime(Heure, Minute, Seconde, MilliSeconde, t))
        throw EConvertError(QStringLiteral("Argument incorrect pour l'encodage de l'heure"));
    return t;
}

// A value outside the supported range gives 0 for all three fields, with no exception; DecodeTime
// does likewise.
void DecodeDate(TDateTime Date, int& Annee, int& Mois, int& Jour)
{
    const Elements e = Decoder(Date);
    Annee = e.Annee;
    Mois = e.Mois;
    Jour = e.Jour;
}

void DecodeTime(TDateTime Date, int& Heure, int& Minute, int& Seconde, int& MilliSeconde)
{
    const Elements e = Decoder(Date);
    Heure = e.Heure;
    Minute = e.Minute;
    Seconde = e.Seconde;
    MilliSeconde = e.Milli;
}

// From 1 for Sunday to 7 for Saturday, or 0 for a value out of range.
int DayOfWeek(TDateTime Date)
{
    return Decoder(Date).JourSemaine;
}

// The clock is read once, so that the date and the time cannot come from either side of midnight.
TDateTime Now()
{
    const QDateTime maintenant = QDateTime::currentDateTime();
    const QDate d = maintenant.date();
    return EncodeDate(d.year(), d.month(), d.day())
        + static_cast<double>(maintenant.time().msecsSinceStartOfDay()) / static_cast<double>(MsParJour);
}

TDateTime Date()
{
    const QDate d = QDate::currentDate();
    return EncodeDate(d.year(), d.month(), d.day());
}

// Only the fraction, with day part 0.
TDateTime Time()
{
    return static_cast<double>(QTime::currentTime().msecsSinceStartOfDay()) / static_cast<double>(MsParJour);
}

QString FormatDateTime(const QString& Fmt, TDateTime Valeur)
{
    return FormatDateTime(Fmt, Valeur, FormatSettings());
}

QString FormatDateTime(const QString& Fmt, TDateTime Valeur, const TFormatSettings& Reglages)
{
    QString sortie;
    // An empty mask means "c". An out-of-range value is still formatted, with zeros as numbers and
    // no month or day names.
    AjouterFormat(sortie, Fmt.isEmpty() ? QStringLiteral("c") : Fmt, Decoder(Valeur), Reglages, 0);
    return sortie;
}

QString DateToStr(TDateTime Date)
{
    return FormatDateTime(QStringLiteral("ddddd"), Date);
}

QString TimeToStr(TDateTime Heure)
{
    return FormatDateTime(QStringLiteral("tt"), Heure);
}

QString DateTimeToStr(TDateTime Valeur)
{
    return FormatDateTime(QStringLiteral("c"), Valeur);
}

bool TryStrToDate(const QString& S, TDateTime& Date)
{
    return TryStrToDate(S, Date, FormatSettings());
}

// Blanks around the date are accepted, other text after it is not. Date is assigned only once the
// whole text has been accepted.
bool TryStrToDate(const QString& S, TDateTime& Date, const TFormatSettings& Reglages)
{
    Lecteur l{S};
    TDateTime d = 0;
    if (!LireDate(l, Reglages, d))
        return false;
    l.SauterBlancs();
    if (!l.Fin())
        return false;
    Date = d;
    return true;
}

TDateTime StrToDate(const QString& S)
{
    // The parameter type of LireOuLever selects the overload of TryStrToDate that takes no
    // settings.
    return LireOuLever(TryStrToDate, S, QStringLiteral("date correcte"));
}

TDateTime StrToDate(const QString& S, const TFormatSettings& Reglages)
{
    TDateTime d = 0;
    if (!TryStrToDate(S, d, Reglages))
        throw EConvertError(QStringLiteral("'%1' n'est pas une date correcte").arg(S));
    return d;
}

bool TryStrToTime(const QString& S, TDateTime& Heure)
{
    Lecteur l{S};
    TDateTime t = 0;
    if (!LireHeure(l, FormatSettings(), t) || !l.Fin())
        return false;
    Heure = t;
    return true;
}

TDateTime StrToTime(const QString& S)
{
    return LireOuLever(TryStrToTime, S, QStringLiteral("heure correcte"));
}

// Accepts a date, a date followed by a time, or a time alone.
bool TryStrToDateTime(const QString& S, TDateTime& Valeur)
{
    Lecteur l{S};
    TDateTime d = 0;
    if (LireDate(l, FormatSettings(), d)) {
        l.SauterBlancs();
        if (l.Fin()) {
            Valeur = d;
            return true;
        }
        TDateTime t = 0;
        if (LireHeure(l, FormatSettings(), t) && l.Fin()) {
            // Before 30/12/1899 the time is subtracted: the fraction stays the
            // time of day.
            Valeur = d >= 0 ? d + t : d - t;
            return true;
        }
        // Once a date has been read, a bad remainder is an error; the text is not tried again as a
        // time.
        return false;
    }
    // Starts again with a new reader, since the failed date attempt may have moved this one:
    // "10:30" loses its "10" before the separator fails to match.
    return TryStrToTime(S, Valeur);
}

TDateTime StrToDateTime(const QString& S)
{
    return LireOuLever(TryStrToDateTime, S, QStringLiteral("date et heure correcte"));
}
