/*
 * Gives SQLite the Jet functions that queries call, such as DATESERIAL, IIF, NZ and MID, by
 * registering C callbacks on an open connection. A table ties a name and an argument count to a
 * callback. SQLite calls it with its arguments, helpers turn them into whole numbers, truth values
 * or texts, and the answer goes back through the context as a value, a null or an error. The
 * callbacks keep no state between calls. Dates leave as text, so a result can be stored or
 * compared like any other text.
 */
#include "data/engines/jet/QELFonctionsJet.h"

#include "data/engines/sqlite/QELConnexionSQLite.h"

#include <QDate>
#include <QDateTime>

#include <sqlite3.h>

#include <cmath>

namespace {

void ResultatTexte(sqlite3_context* Contexte, const QString& Texte)
{
    const QByteArray octets = Texte.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once; they belong to a local that is gone on
    // return.
    sqlite3_result_text64(Contexte, octets.constData(), static_cast<sqlite3_uint64>(octets.size()), SQLITE_TRANSIENT,
                          SQLITE_UTF8);
}

void ResultatErreur(sqlite3_context* Contexte, const QString& Message)
{
    const QByteArray octets = Message.toUtf8();
    sqlite3_result_error(Contexte, octets.constData(), static_cast<int>(octets.size()));
}

QString Texte(sqlite3_value* Valeur)
{
    // The text must be asked for before its size: this call may convert the value to UTF-8, and
    // the size then counts the converted bytes.
    const unsigned char* texte = sqlite3_value_text(Valeur);
    const int octets = sqlite3_value_bytes(Valeur);
    return texte ? QString::fromUtf8(reinterpret_cast<const char*>(texte), octets) : QString();
}

bool EstNull(sqlite3_value* Valeur)
{
    return sqlite3_value_type(Valeur) == SQLITE_NULL;
}

// A whole number from a numeric argument or a text holding one; Jet rounds
// a fractional value half to even.
bool Entier(sqlite3_value* Valeur, qint64& Resultat)
{
    switch (sqlite3_value_type(Valeur)) {
    case SQLITE_INTEGER: Resultat = sqlite3_value_int64(Valeur); return true;
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(Valeur);
        // Under 9.0e15 a double still holds every whole number exactly and the cast to qint64
        // cannot overflow. In the default rounding mode nearbyint gives 2 for 2.5 and 4 for 3.5.
        if (!std::isfinite(d) || std::fabs(d) > 9.0e15)
            return false;
        Resultat = static_cast<qint64>(std::nearbyint(d));
        return true;
    }
    case SQLITE_TEXT: {
        bool ok = false;
        const QString t = Texte(Valeur).trimmed();
        // Read as an integer first, so that long numbers keep all their digits. "12.5" fails here,
        // is read as a double and gives 12; an empty text fails both ways.
        Resultat = t.toLongLong(&ok);
        if (ok)
            return true;
        const double d = t.toDouble(&ok);
        if (!ok || !std::isfinite(d) || std::fabs(d) > 9.0e15)
            return false;
        Resultat = static_cast<qint64>(std::nearbyint(d));
        return true;
    }
    default: return false;
    }
}

// Jet's truth of a value: a non-zero number; null and texts that hold no
// number are false.
bool Vrai(sqlite3_value* Valeur)
{
    switch (sqlite3_value_type(Valeur)) {
    case SQLITE_INTEGER: return sqlite3_value_int64(Valeur) != 0;
    case SQLITE_FLOAT: return sqlite3_value_double(Valeur) != 0.0;
    case SQLITE_TEXT: {
        const QString t = Texte(Valeur).trimmed();
        if (t.compare(QStringLiteral("TRUE"), Qt::CaseInsensitive) == 0
            || t.compare(QStringLiteral("VRAI"), Qt::CaseInsensitive) == 0)
            return true;
        bool ok = false;
        const double d = t.toDouble(&ok);
        return ok && d != 0.0;
    }
    default: return false;
    }
}

const QDate& DateZero()
{
    // Day zero of Jet's dates: a time without a date is carried on this day.
    static const QDate zero(1899, 12, 30);
    return zero;
}

QString TexteDate(const QDateTime& Valeur)
{
    return Valeur.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// DATESERIAL's date, or an invalid one when out of the years 100 to 9999.
QDate DateSerie(qint64 Annee, qint64 Mois, qint64 Jour)
{
    // Two-digit years: 0 to 29 become 2000 to 2029, 30 to 99 become 1930 to 1999.
    if (Annee >= 0 && Annee < 30)
        Annee += 2000;
    else if (Annee >= 30 && Annee < 100)
        Annee += 1900;
    // Months and days beyond their range carry over, as in Jet.
    const qint64 mois = (Annee * 12) + (Mois - 1);
    // Months are counted from year 0, January being 0: year 2023, month 14 gives 24289, so
    // February 2024. The check comes before the division and the casts to int, which need a
    // positive value in range.
    if (mois < 100 * 12 || mois > 9999 * 12 + 11 || std::llabs(Jour) > 3700000)
        return QDate();
    const QDate premier(static_cast<int>(mois / 12), static_cast<int>(mois % 12) + 1, 1);
    // Day 0 is the last day of the month before: 2024, 3, 0 gives 2024-02-29. Days can carry the
    // date past the limits, hence the second check on the year.
    const QDate date = premier.addDays(Jour - 1);
    return date.year() >= 100 && date.year() <= 9999 ? date : QDate();
}

// Hours, minutes and seconds as seconds; false beyond what a date holds.
bool SecondesSerie(qint64 Heures, qint64 Minutes, qint64 Secondes, qint64& Resultat)
{
    // Parts may be negative or beyond their usual range: 1 hour and -15 minutes give 2700 seconds.
    Resultat = Heures * 3600 + Minutes * 60 + Secondes;
    return std::llabs(Resultat) <= 86400LL * 3000000;
}

// The whole-number arguments of a function; false when the result is
// already given: null for a null argument, an error for a text.
bool ArgumentsEntiers(sqlite3_context* Contexte, int N, sqlite3_value** Valeurs, qint64* Resultats,
                      const char* Fonction)
{
    // The first unusable argument from the left decides between null and error. Resultats needs
    // room for N values; the counts registered in Enregistrer match the callers' arrays.
    for (int i = 0; i < N; ++i) {
        if (EstNull(Valeurs[i])) {
            sqlite3_result_null(Contexte);
            return false;
        }
        if (!Entier(Valeurs[i], Resultats[i])) {
            ResultatErreur(Contexte,
                           QStringLiteral("%1 : l'argument %2 n'est pas un nombre !")
                               .arg(QString::fromLatin1(Fonction))
                               .arg(i + 1));
            return false;
        }
    }
    return true;
}

void DateSerial(sqlite3_context* Contexte, int N, sqlite3_value** Valeurs)
{
    qint64 a[3];
    if (!ArgumentsEntiers(Contexte, N, Valeurs, a, "DATESERIAL"))
        return;
    const QDate date = DateSerie(a[0], a[1], a[2]);
    if (!date.isValid()) {
        ResultatErreur(Contexte, QStringLiteral("DATESERIAL : date hors limites !"));
        return;
    }
    // UTC has no clock changes, so midnight exists on every day.
    ResultatTexte(Contexte, TexteDate(date.startOfDay(Qt::UTC)));
}

void TimeSerial(sqlite3_context* Contexte, int N, sqlite3_value** Valeurs)
{
    qint64 a[3];
    if (!ArgumentsEntiers(Contexte, N, Valeurs, a, "TIMESERIAL"))
        return;
    qint64 secondes = 0;
    if (!SecondesSerie(a[0], a[1], a[2], secondes))
        return ResultatErreur(Contexte, QStringLiteral("TIMESERIAL : heure hors limites !"));
    // 25 hours run into the next day: 1899-12-31 01:00:00.
    ResultatTexte(Contexte, TexteDate(DateZero().startOfDay(Qt::UTC).addSecs(secondes)));
}

void DateHeure(sqlite3_context* Contexte, int N, sqlite3_value** Valeurs)
{
    qint64 a[6];
    if (!ArgumentsEntiers(Contexte, N, Valeurs, a, "DATESERIAL"))
        return;
    const QDate date = DateSerie(a[0], a[1], a[2]);
    qint64 secondes = 0;
    if (!date.isValid() || !SecondesSerie(a[3], a[4], a[5], secondes))
        return ResultatErreur(Contexte, QStringLiteral("DATESERIAL : date hors limites !"));
    ResultatTexte(Contexte, TexteDate(date.startOfDay(Qt::UTC).addSecs(secondes)));
}

void DateValue(sqlite3_context* Contexte, int, sqlite3_value** Valeurs)
{
    if (EstNull(Valeurs[0]))
        return sqlite3_result_null(Contexte);
    const QString t = Texte(Valeurs[0]).trimmed();
    TDateTime valeur = 0;
    // The second reader is tried only when the first refuses the text; the error needs both to
    // fail.
    if (!TryStrToDate(t, valeur) && !QELDatesSQLite::Lire(t, valeur))
        return ResultatErreur(Contexte, QStringLiteral("DATEVALUE : \"%1\" n'est pas une date !").arg(t));
    // The whole part is the day, the fraction the time: 45000.75 is cut to 45000.
    ResultatTexte(Contexte, QELDatesSQLite::Texte(std::trunc(valeur)));
}

void Iif(sqlite3_context* Contexte, int, sqlite3_value** Valeurs)
{
    // SQLite has computed both branches before this call, so an error in the one not chosen still
    // fails the query. A null condition takes the third argument.
    sqlite3_result_value(Contexte, Vrai(Valeurs[0]) ? Valeurs[1] : Valeurs[2]);
}

void Nz(sqlite3_context* Contexte, int N, sqlite3_value** Valeurs)
{
    if (!EstNull(Valeurs[0]))
        sqlite3_result_value(Contexte, Valeurs[0]);
    else if (N > 1)
        sqlite3_result_value(Contexte, Valeurs[1]);
    else
        sqlite3_result_text(Contexte, "", 0, SQLITE_STATIC);
}

void Len(sqlite3_context* Contexte, int, sqlite3_value** Valeurs)
{
    if (EstNull(Valeurs[0]))
        return sqlite3_result_null(Contexte);
    // Counts UTF-16 units, so a character outside the BMP counts for two. A number is measured as
    // its text: 123 gives 3.
    sqlite3_result_int64(Contexte, Texte(Valeurs[0]).size());
}

// The length argument of MID, LEFT and RIGHT: a whole number, not negative.
bool Longueur(sqlite3_context* Contexte, sqlite3_value* Valeur, const char* Fonction, qint64& Resultat)
{
    if (!Entier(Valeur, Resultat) || Resultat < 0) {
        ResultatErreur(Contexte, QStringLiteral("%1 : longueur incorrecte !").arg(QString::fromLatin1(Fonction)));
        return false;
    }
    return true;
}

void Mid(sqlite3_context* Contexte, int N, sqlite3_value** Valeurs)
{
    for (int i = 0; i < N; ++i)
        if (EstNull(Valeurs[i]))
            return sqlite3_result_null(Contexte);
    // A length of -1 makes QString::mid go to the end of the text, which serves the form with two
    // arguments.
    qint64 debut = 0, longueur = -1;
    if (!Entier(Valeurs[1], debut) || debut < 1)
        return ResultatErreur(Contexte, QStringLiteral("MID : position de départ incorrecte !"));
    if (N > 2 && !Longueur(Contexte, Valeurs[2], "MID", longueur))
        return;
    const QString t = Texte(Valeurs[0]);
    // Jet counts from 1, Qt from 0: "ABCDE", 2, 3 gives "BCD".
    ResultatTexte(Contexte, debut > t.size() ? QString() : t.mid(debut - 1, longueur));
}

void Gauche(sqlite3_context* Contexte, int, sqlite3_value** Valeurs)
{
    if (EstNull(Valeurs[0]) || EstNull(Valeurs[1]))
        return sqlite3_result_null(Contexte);
    qint64 n = 0;
    // On failure Longueur has already set the error. A length beyond the text gives the whole
    // text.
    if (Longueur(Contexte, Valeurs[1], "LEFT", n))
        ResultatTexte(Contexte, Texte(Valeurs[0]).left(n));
}

void Droite(sqlite3_context* Contexte, int, sqlite3_value** Valeurs)
{
    if (EstNull(Valeurs[0]) || EstNull(Valeurs[1]))
        return sqlite3_result_null(Contexte);
    qint64 n = 0;
    if (Longueur(Contexte, Valeurs[1], "RIGHT", n))
        ResultatTexte(Contexte, Texte(Valeurs[0]).right(n));
}

void Concat(sqlite3_context* Contexte, int N, sqlite3_value** Valeurs)
{
    QString resultat;
    // Nulls are skipped, and the result is null only when no argument has a value: "a", null, "b"
    // gives "ab", while null with an empty text gives an empty text.
    bool tousNull = true;
    for (int i = 0; i < N; ++i) {
        if (EstNull(Valeurs[i]))
            continue;
        tousNull = false;
        resultat += Texte(Valeurs[i]);
    }
    if (tousNull)
        sqlite3_result_null(Contexte);
    else
        ResultatTexte(Contexte, resultat);
}

struct TFonction
{
    const char* Nom;
    // -1 accepts any number of arguments.
    int NbArguments;
    void (*Fonction)(sqlite3_context*, int, sqlite3_value**);
};

} // namespace

void QELFonctionsJet::Enregistrer(sqlite3* Base)
{
    // SQLite picks the entry by name and argument count and refuses other counts itself, so
    // callbacks index their arguments unchecked. A new form needs its own entry, as NZ and MID
    // have.
    static const TFonction fonctions[] = {
        {"DATESERIAL", 3, DateSerial},
        {"TIMESERIAL", 3, TimeSerial},
        {"QEL_DATEHEURE", 6, DateHeure},
        {"DATEVALUE", 1, DateValue},
        {"IIF", 3, Iif},
        {"NZ", 1, Nz},
        {"NZ", 2, Nz},
        {"LEN", 1, Len},
        {"MID", 2, Mid},
        {"MID", 3, Mid},
        {"JET_LEFT", 2, Gauche},
        {"JET_RIGHT", 2, Droite},
        {"QEL_CONCAT", -1, Concat},
    };
    for (const TFonction& f : fonctions) {
        // SQLITE_DETERMINISTIC promises the same result for the same arguments, which lets SQLite
        // reuse one; a function reading the clock could not carry it.
        const int rc = sqlite3_create_function_v2(Base, f.Nom, f.NbArguments, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                                  nullptr, f.Fonction, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            throw ESQLiteErreur(rc, QString::fromUtf8(sqlite3_errmsg(Base)));
    }
}
