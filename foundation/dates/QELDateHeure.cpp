/*
 * Converts and computes dates and durations held as a TDateTime, a count of days from 30/12/1899
 * whose fraction is the time of day. The calendar functions split a value into year, month and
 * day, work on whole numbers and encode the result again. The hour functions meet in
 * TQELHrsMinSec: texts, decimal hours and TDateTime values are turned into it and out of it, so a
 * conversion between two of them usually chains two steps. Base-text failures raise through Lever,
 * while the validating functions answer false and fill MsgErr. The only outside state is the
 * format settings, which give the time separator and the day names.
 */
#include "foundation/dates/QELDateHeure.h"

#include "foundation/runtime/Exception.h"
#include "foundation/text/QELChaine.h"
#include "foundation/runtime/QELException.h"
#include "foundation/text/QELFormater.h"

#include <algorithm>
#include <cmath>

namespace {

const QString NomClasse = QStringLiteral("QELDateHeure");

// February is never read from the table.
constexpr quint8 JoursParMois[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

constexpr double MsParJour = 86400000.0;

// Fonction brings its own leading dot, since it is joined directly to the class name to form the
// origin of the error.
[[noreturn]] void Lever(const QString& Fonction, const QString& Details)
{
    throw EQELException(NomClasse + Fonction, Details, 0);
}

QString Entre(const QString& Message, const QString& Valeur)
{
    return Format(Message, {Valeur});
}

// Asked for again at each use and not kept, so that checking, splitting and writing hours follow
// the current settings.
QChar SeparateurHeure()
{
    return FormatSettings().TimeSeparator;
}

// The whole day of a date value (its date part, as DecodeDate reads it).
qint64 Jour(TDateTime Valeur)
{
    return static_cast<qint64>(std::trunc(Valeur));
}

// The time of day of a date value.
double HeureDuJour(TDateTime Valeur)
{
    // The fraction counts forward from midnight even when the value is negative: -1.25 is
    // 29/12/1899 at 06:00, hence the dropped sign.
    return std::fabs(Valeur - std::trunc(Valeur));
}

// 1 = Monday ... 7 = Sunday of a day number (0 is Saturday 30/12/1899).
int NumJourSemaine(qint64 JourSerie)
{
    // Day 0 gives 5 + 1 = 6, Saturday. C++ remainders take the sign of the dividend, so 7 is added
    // before the second remainder to keep earlier days within 1 to 7.
    return static_cast<int>(((JourSerie + 5) % 7 + 7) % 7) + 1;
}

struct AMJ
{
    int Annee = 0, Mois = 0, Jour = 0;
};

AMJ Decoder(TDateTime Valeur)
{
    AMJ d;
    DecodeDate(Valeur, d.Annee, d.Mois, d.Jour);
    return d;
}

// The same day Mois months later (or earlier), lowered to the month's end.
TDateTime DecalerMois(TDateTime LaDate, int Mois, bool DernierJourSuit)
{
    const AMJ d = Decoder(LaDate);
    // Counting months from year 0 lets a shift cross years: 31/01/2024 plus one month is 24289,
    // which reads back as year 2024, month 2, with 29 as its last day.
    const qint64 total = qint64(d.Annee) * 12 + (d.Mois - 1) + Mois;
    // Negative totals must round down, not towards zero, to keep mois within 1 to 12: a total of
    // -1 gives year -1 and month 12.
    const qint64 anneeCible = total >= 0 ? total / 12 : (total - 11) / 12;
    // A target far out of range becomes -1 or 10000, still outside the years 1 to 9999 of Delphi
    // dates, so the clamp does not turn it into a valid year.
    const int annee = static_cast<int>(std::clamp<qint64>(anneeCible, -1, 10000));
    const int mois = static_cast<int>(total - anneeCible * 12) + 1;
    const int dernier = QELDateHeure::NbJoursMois(mois, annee);
    // With DernierJourSuit a month's last day stays a last day, so 30 April plus one month is 31
    // May. This branch returns the bare day; the other adds the time of day back.
    if (DernierJourSuit && d.Jour == QELDateHeure::NbJoursMois(d.Mois, d.Annee))
        return EncodeDate(annee, mois, dernier);
    return EncodeDate(annee, mois, std::min(d.Jour, dernier)) + HeureDuJour(LaDate);
}

} // namespace

// ---- Base text forms ---------------------------------------------------------

QString QELDateHeure::ConvertirChaineBaseEnChaineDate(const QString& Valeur)
{
    // Only the length is checked, not the digits: "20240305" gives "05/03/2024", always with
    // slashes whatever the locale.
    if (Valeur.size() != 8)
        Lever(QStringLiteral(".ConvertirChaineBaseEnChaineDate(Valeur)"),
              u"Echec de conversion de la chaine (" + Valeur + u')');
    return Valeur.mid(6, 2) + u'/' + Valeur.mid(4, 2) + u'/' + Valeur.left(4);
}

QString QELDateHeure::ConvertirChaineDateEnChaineBase(const QString& Valeur)
{
    if (Valeur.size() != 10)
        Lever(QStringLiteral(".ConvertirChaineDateEnChaineBase(Valeur)"),
              u"Echec de conversion de la chaine (" + Valeur + u')');
    QString chiffres = Valeur;
    chiffres.remove(u'/');
    // Without its slashes "05/03/2024" is "05032024", from which the year, month and day are taken
    // in turn to give "20240305".
    return Copy(chiffres, 5, 4) + Copy(chiffres, 3, 2) + Copy(chiffres, 1, 2);
}

namespace {

// The three numbers of a base text ("yyyymmdd" or "hhnnss"), whose first part
// has LongueurPremier digits and the others two, checked as the base-text
// conversions report their failures.
struct TroisParties
{
    int Valeurs[3] = {0, 0, 0};
};

// The checks run from coarse to fine, each with its own message: the length, then three whole
// numbers, then the caller's ranges in Coherent. Fonction names the public function in the error,
// not this helper.
TroisParties LireParties(const QString& Texte, int LongueurPremier, const QString& Fonction,
                         bool (*Coherent)(const TroisParties&))
{
    if (Texte.size() != LongueurPremier + 4)
        Lever(Fonction, Entre(QStringLiteral("Le format donné est invalide (\"%s\")"), Texte));
    TroisParties p;
    if (!TryStrToInt(Texte.left(LongueurPremier), p.Valeurs[0])
        || !TryStrToInt(Texte.mid(LongueurPremier, 2), p.Valeurs[1])
        || !TryStrToInt(Texte.mid(LongueurPremier + 2, 2), p.Valeurs[2]))
        Lever(Fonction, Entre(QStringLiteral("La date donnée est invalide (\"%s\")"), Texte));
    if (!Coherent(p))
        Lever(Fonction, Entre(QStringLiteral("La date donnée est incohérente (\"%s\")"), Texte));
    return p;
}

} // namespace

TDateTime QELDateHeure::ConvertirChaineDateBaseEnDateTime(const QString& ChaineDate)
{
    if (ChaineDate.isEmpty())
        return 0;
    const TroisParties p = LireParties(
        ChaineDate, 4, QStringLiteral(".ConvertirChaineDateBaseEnDateTime(ChaineDate)"), [](const TroisParties& d) {
            // The day is tested against 31 whatever the month, so 31 April passes here and is left
            // to EncodeDate.
            return d.Valeurs[1] >= 1 && d.Valeurs[1] <= 12 && d.Valeurs[2] >= 1 && d.Valeurs[2] <= 31;
        });
    return EncodeDate(p.Valeurs[0], p.Valeurs[1], p.Valeurs[2]);
}

TDateTime QELDateHeure::ConvertirChaineHeureBaseEnDateTime(const QString& ChaineHeure)
{
    if (ChaineHeure.isEmpty())
        return 0;
    const TroisParties p =
        LireParties(ChaineHeure, 2, QStringLiteral(".ConvertirChaineHeureBaseEnDateTime(ChaineHeure)"),
                    [](const TroisParties& h) { return h.Valeurs[0] < 24 && h.Valeurs[1] < 60 && h.Valeurs[2] < 60; });
    return EncodeTime(p.Valeurs[0], p.Valeurs[1], p.Valeurs[2], 0);
}

TDateTime QELDateHeure::ConvertirChaineDateHeureBaseEnDateTime(const QString& ChaineDateHeure)
{
    // The length test also refuses an empty text, although each half's own conversion answers 0
    // for one. The halves add up because one is whole days and the other a fraction of a day.
    if (ChaineDateHeure.size() != 14)
        Lever(QStringLiteral(".ConvertirChaineDateHeureBaseEnDateTime(ChaineDateHeure)"),
              Entre(QStringLiteral("Le format donné est invalide (\"%s\")"), ChaineDateHeure));
    return ConvertirChaineDateBaseEnDateTime(ChaineDateHeure.left(8))
        + ConvertirChaineHeureBaseEnDateTime(ChaineDateHeure.mid(8, 6));
}

QString QELDateHeure::ConvertirAnMoJoEnChaineBase(int Annee, int Mois, int Jour)
{
    return FormatDateTime(QStringLiteral("yyyymmdd"), EncodeDate(Annee, Mois, Jour));
}

QString QELDateHeure::ConvertirAnMoJoEnChaineBase(const QString& Annee, const QString& Mois, const QString& Jour)
{
    return ConvertirAnMoJoEnChaineBase(StrToInt(Annee), StrToInt(Mois), StrToInt(Jour));
}

QString QELDateHeure::ConvertirDateTimeEnChaine(TDateTime DateTime)
{
    // 0 stands for "no date", matching the base-text conversions, which answer 0 for an empty
    // text.
    if (DateTime == 0)
        return {};
    return DateTimeToStr(DateTime);
}

bool QELDateHeure::VerifDate(const QString& D)
{
    TDateTime date = 0;
    return TryStrToDate(D, date);
}

bool QELDateHeure::VerifDate(quint16 A, quint16 M, quint16 J)
{
    TDateTime date = 0;
    return TryEncodeDate(A, M, J, date);
}

// ---- Months and weekdays -------------------------------------------------------

int QELDateHeure::NbJoursMois(int Mois, int Annee)
{
    // This test also guards the index into JoursParMois below.
    if (Mois < 1 || Mois > 12)
        throw ERangeError(QStringLiteral("Mois hors limites (%1)").arg(Mois));
    if (Mois == 2)
        return IsLeapYear(Annee) ? 29 : 28;
    return JoursParMois[Mois - 1];
}

int QELDateHeure::TestJour(int JourTest, int MoisTest, int AnneeTest)
{
    // Lowers the day to the month's length, 31 in April giving 30; a day that is too small is not
    // raised.
    return std::min(JourTest, NbJoursMois(MoisTest, AnneeTest));
}

int QELDateHeure::ConvertirDayOfWeekVersNumJourSem(int pDayOfWeek)
{
    // Delphi's DayOfWeek starts at Sunday = 1. Here the week starts on Monday, so Sunday becomes 7
    // and Monday goes from 2 to 1.
    return pDayOfWeek == 1 ? 7 : pDayOfWeek - 1;
}

int QELDateHeure::ObtenirNumJourSemaine(TDateTime LaDate)
{
    return ConvertirDayOfWeekVersNumJourSem(DayOfWeek(LaDate));
}

TDateTime QELDateHeure::ObtenirDateDebutSemaine(TDateTime LaDate)
{
    // Steps back to Monday and keeps the time of day: a Wednesday is day 3, so 2 days come off.
    // ObtenirDateFinSemaine therefore gives the Sunday at that same time.
    return LaDate - (ObtenirNumJourSemaine(LaDate) - 1);
}

TDateTime QELDateHeure::ObtenirDateFinSemaine(TDateTime LaDate)
{
    return ObtenirDateDebutSemaine(LaDate) + 6;
}

QString QELDateHeure::ObtenirNomJourDepuisNum(int NumJour)
{
    if (NumJour < 1 || NumJour > 7)
        return {};
    // The locale's names start on Sunday.
    return FormatSettings().LongDayNames[NumJour % 7];
}

bool QELDateHeure::EstJourOuvre(TDateTime DateTraitement)
{
    // Monday to Friday; public holidays are not taken into account.
    return ObtenirNumJourSemaine(DateTraitement) <= 5;
}

int QELDateHeure::NombreJoursOuvres(TDateTime DateDeb, TDateTime DateFin)
{
    const qint64 premier = Jour(std::min(DateDeb, DateFin));
    const qint64 dernier = Jour(std::max(DateDeb, DateFin));
    const qint64 jours = dernier - premier + 1;
    // Both end days count, in either order. Each full week brings 5 days and only the remaining 0
    // to 6 are looked at singly: from Friday 5 to Sunday 14 January 2024 there are 10 days, so 5
    // for the week plus 1 for Friday 12.
    qint64 ouvres = jours / 7 * 5;
    for (qint64 j = premier + jours / 7 * 7; j <= dernier; ++j)
        if (NumJourSemaine(j) <= 5)
            ++ouvres;
    return static_cast<int>(ouvres);
}

// ---- Periods and date arithmetic -------------------------------------------------

int QELDateHeure::DifferenceMois(TDateTime D1, TDateTime D2)
{
    const AMJ a = Decoder(D1);
    const AMJ b = Decoder(D2);
    // Days play no part: 31 January to 1 February is one month. The order of the dates does not
    // matter either.
    return std::abs((b.Annee * 12 + b.Mois) - (a.Annee * 12 + a.Mois));
}

int QELDateHeure::TaillePeriode(TDateTime D1, TDateTime D2)
{
    // The comparison includes the time, so only identical values give 0; two different times of
    // one day give 1.
    if (D1 == D2)
        return 0;
    const AMJ a = Decoder(D1);
    const AMJ b = Decoder(D2);
    // Months count 30 days and years 360, both ends included: 15 January to 14 February is 14 - 15
    // + 1 + 30 = 30. Days are used as they stand, so a 31st counts as 31, unlike in NbJours.
    return (b.Jour - a.Jour + 1) + (b.Mois - a.Mois) * 30 + (b.Annee - a.Annee) * 360;
}

qint64 QELDateHeure::NbMoisPeriode(TDateTime D1, TDateTime D2)
{
    return QELFormater::Arrondi(TaillePeriode(D1, D2) / 30.0);
}

int QELDateHeure::NbJours(TDateTime Deb, TDateTime Fin)
{
    const AMJ a = Decoder(Deb);
    const AMJ b = Decoder(Fin);
    const int nbMois = (b.Annee * 12 + b.Mois) - (a.Annee * 12 + a.Mois) + 1;
    if (nbMois < 1)
        return 0;
    const auto jour30 = [](const AMJ& d) { return d.Jour == NbJoursMois(d.Mois, d.Annee) ? 30 : d.Jour; };
    // Starts from full 30-day months and takes off what lies before the start and after the end.
    // The last day of a month counts as 30, so 15/01/2023 to 28/02/2023 is 60 - 14 - 0 = 46.
    return 30 * nbMois - (jour30(a) - 1) - (30 - jour30(b));
}

TDateTime QELDateHeure::DatePlusNJour(TDateTime LaDate, int NbJourEnPlus)
{
    // The time of day is cut off, so the result is always a whole day.
    return std::trunc(LaDate) + NbJourEnPlus;
}

TDateTime QELDateHeure::DatePlusNMois(TDateTime LaDate, int NbMoisEnPlus)
{
    // Without a shift the value comes back untouched, time included. Any other shift applies the
    // month-end rule, also for DatePlusNAnnee: 28/02/2023 plus 12 months is 29/02/2024.
    if (NbMoisEnPlus == 0)
        return LaDate;
    return DecalerMois(LaDate, NbMoisEnPlus, true);
}

TDateTime QELDateHeure::DatePlusNAnnee(TDateTime LaDate, int NbAnneeEnPlus)
{
    return DatePlusNMois(LaDate, 12 * NbAnneeEnPlus);
}

// A one-year period keeps its day: starting on 28 February 2023 it ends on
// 27 February 2024, not on the 28th as the month-end rule of DatePlusNMois
// would have it.
TDateTime QELDateHeure::DatePlusUnAn(TDateTime D, bool JourInclu)
{
    // JourInclu counts D itself as the first day of the year, so the period ends one day earlier.
    return DecalerMois(D, 12, false) - (JourInclu ? 1 : 0);
}

TDateTime QELDateHeure::DateMoinsUnAn(TDateTime D, bool JourInclu)
{
    // The mirror case, where D is the last day: with JourInclu, 31/12/2024 goes back to 31/12/2023
    // and then forward to 01/01/2024.
    return DecalerMois(D, -12, false) + (JourInclu ? 1 : 0);
}

qint64 QELDateHeure::CompterNbMillisecondesDepuis1Janvier1970(TDateTime DateFin)
{
    const double ecart = DateFin - EncodeDate(1970, 1, 1);
    // Dates before 1970 give 0, not a negative count. No time-zone shift is applied to DateFin.
    if (ecart <= 0)
        return 0;
    // A time is seldom an exact binary fraction of a day, so truncating could lose a millisecond.
    return std::llround(ecart * MsParJour);
}

qint64 QELDateHeure::CompterNbMillisecondesDepuis1Janvier1970()
{
    return CompterNbMillisecondesDepuis1Janvier1970(Now());
}

// ---- Hours, minutes and decimal hours ------------------------------------------------

bool QELDateHeure::ValiderChaineHeures(const QString& ChaineHeures, bool AvecSecondes, QString& MsgErr)
{
    const QChar separateur = SeparateurHeure();
    if (!ChaineHeures.contains(separateur)) {
        MsgErr = QStringLiteral("Le format n'est pas valide");
        return false;
    }
    // The calls below work on this copy, each relying on the one before having taken its part off
    // the front. Hours have no upper limit, since the text may be a duration: "125:30" is
    // accepted. MsgErr is written only on failure.
    QString reste = ChaineHeures;
    int valeur = 0;
    if (!TryStrToInt(QELChaine::ExtraireEltSyntaxical(reste, separateur), valeur)) {
        MsgErr = QStringLiteral("Les heures ne sont pas de forme numérique");
        return false;
    }
    if (valeur < 0) {
        MsgErr = QStringLiteral("Les heures sont négatives");
        return false;
    }
    if (!TryStrToInt(QELChaine::ExtraireEltSyntaxical(reste, separateur), valeur)) {
        MsgErr = QStringLiteral("Les minutes ne sont pas de forme numérique");
        return false;
    }
    if (valeur < 0 || valeur > 59) {
        MsgErr = QStringLiteral("Les minutes ne sont pas dans la plage 0-59");
        return false;
    }
    if (AvecSecondes) {
        // What is left must be the seconds and nothing else; when they are missing, the empty rest
        // is reported as not numeric.
        if (!TryStrToInt(reste, valeur)) {
            MsgErr = QStringLiteral("Les secondes ne sont pas de forme numérique");
            return false;
        }
        if (valeur < 0 || valeur > 59) {
            MsgErr = QStringLiteral("Les secondes ne sont pas dans la plage 0-59");
            return false;
        }
    } else if (!reste.isEmpty()) {
        MsgErr = QStringLiteral("Il ne doit pas y avoir de secondes");
        return false;
    }
    return true;
}

bool QELDateHeure::ValiderChaineHeure(const QString& ChaineHeure, bool AvecSecondes, QString& MsgErr)
{
    if (!ValiderChaineHeures(ChaineHeure, AvecSecondes, MsgErr))
        return false;
    // A time of day, unlike a duration, has two-digit hours: five characters without seconds,
    // eight with them. "9:30" is refused here, and NettoyerChaineHeure can pad it first.
    if (ChaineHeure.size() != 5 && ChaineHeure.size() != 8) {
        MsgErr = QStringLiteral("La taille est invalide");
        return false;
    }
    // StrToInt meets only hours that ValiderChaineHeures has already read as a number.
    if (StrToInt(ChaineHeure.left(ChaineHeure.indexOf(SeparateurHeure()))) > 23) {
        MsgErr = QStringLiteral("Les heures dépassent 23 heures");
        return false;
    }
    return true;
}

bool QELDateHeure::EstUneDureeEnHeures(const QString& Valeur)
{
    QString message;
    // With a separator both forms are tried, without and then with seconds; without one the text
    // must read as decimal hours.
    if (Valeur.contains(SeparateurHeure()))
        return ValiderChaineHeures(Valeur, false, message) || ValiderChaineHeures(Valeur, true, message);
    Currency heures;
    return TryStrToCurr(Valeur, heures);
}

QString QELDateHeure::NettoyerChaineHeure(const QString& ChaineHeure, bool AvecSecondes)
{
    const QChar s = SeparateurHeure();
    QString texte = ChaineHeure;
    texte.remove(u' ');
    if (texte.isEmpty()) {
        texte = u"00" + QString(s) + u"00";
        if (AvecSecondes)
            texte += s + QStringLiteral("00");
    } else {
        const bool avecSeparateur = texte.contains(s);
        const qsizetype n = texte.size();
        // These lengths are the ones that lack the first zero of the hours: "930" becomes "0930"
        // and "9:30" becomes "09:30". Other lengths pass through unchanged, as nothing is
        // validated here.
        if ((!avecSeparateur && (n == 3 || n == 5)) || (avecSeparateur && (n == 4 || n == 7)))
            texte.prepend(u'0');
    }
    const bool avecSeparateur = texte.contains(s);
    if (AvecSecondes) {
        if (!avecSeparateur && texte.size() == 4)
            texte += QStringLiteral("00");
        else if (avecSeparateur && texte.size() == 5)
            texte += s + QStringLiteral("00");
    }
    // Separators come last, once the digits are complete: "930" with seconds goes through "0930"
    // and "093000" to "09:30:00". Six digits keep their seconds even when AvecSecondes is false.
    if (!avecSeparateur) {
        if (texte.size() == 4)
            texte = texte.left(2) + s + texte.mid(2, 2);
        else if (texte.size() == 6)
            texte = texte.left(2) + s + texte.mid(2, 2) + s + texte.mid(4, 2);
    }
    return texte;
}

// Splits without checking ranges. ConvertirChaineEnHrsMinSec validates its text beforehand,
// whereas ConvertirChaineHeuresEnDateTime passes it straight on.
TQELHrsMinSec QELDateHeure::ConvertirChaineHeuresEnHrsMinSec(const QString& ChaineHeures)
{
    const QChar separateur = SeparateurHeure();
    QString reste = ChaineHeures;
    TQELHrsMinSec resultat;
    resultat.Heures = StrToInt(QELChaine::ExtraireEltSyntaxical(reste, separateur));
    resultat.Minutes = static_cast<quint16>(StrToInt(QELChaine::ExtraireEltSyntaxical(reste, separateur)));
    if (!reste.isEmpty())
        resultat.Secondes = static_cast<quint16>(StrToInt(QELChaine::ExtraireEltSyntaxical(reste, separateur)));
    return resultat;
}

bool QELDateHeure::ConvertirChaineEnHrsMinSec(const QString& Chaine, TQELHrsMinSec& HrsMinSec, QString& MsgErr)
{
    if (Chaine.contains(SeparateurHeure())) {
        // For a text with seconds the first attempt fails and fills MsgErr before the second
        // succeeds, so MsgErr means something only when the answer is false.
        if (!ValiderChaineHeures(Chaine, false, MsgErr) && !ValiderChaineHeures(Chaine, true, MsgErr))
            return false;
        HrsMinSec = ConvertirChaineHeuresEnHrsMinSec(Chaine);
        return true;
    }
    Currency heures;
    if (!TryStrToCurr(Chaine, heures)) {
        MsgErr = QStringLiteral("Echec de conversion des heures décimales en heures, minutes et secondes");
        return false;
    }
    HrsMinSec = ConvertirHeuresDecEnHrsMinSec(heures);
    return true;
}

bool QELDateHeure::ConvertirChaineEnHeuresDec(const QString& Chaine, Currency& HeuresDecimales, QString& MsgErr)
{
    TQELHrsMinSec hms;
    if (!ConvertirChaineEnHrsMinSec(Chaine, hms, MsgErr))
        return false;
    // Decimal input also passes through whole seconds and may change slightly: 0.0334 hour is
    // 120.24 s, kept as 2 minutes, and comes back as 0.0333.
    HeuresDecimales = ConvertirHrsMinSecEnHeuresDec(hms);
    return true;
}

Currency QELDateHeure::ConvertirChaineEnHeuresDec(const QString& Chaine)
{
    Currency heures;
    QString message;
    if (!ConvertirChaineEnHeuresDec(Chaine, heures, message))
        Lever(QStringLiteral(".ConvertirChaineEnHeuresDec(Chaine)"),
              u"Echec de conversion de la chaine (" + Chaine + u')');
    return heures;
}

Currency QELDateHeure::ConvertirHrsMinSecEnHeuresDec(const TQELHrsMinSec& HrsMinSec)
{
    // Four decimals are what Currency can hold: 1:20 becomes 1.3333.
    return Currency::FromDouble(
        QELFormater::ArrondiDecimal(HrsMinSec.Heures + HrsMinSec.Minutes / 60.0 + HrsMinSec.Secondes / 3600.0, 4));
}

TQELHrsMinSec QELDateHeure::ConvertirHeuresDecEnHrsMinSec(Currency HeuresDecimales)
{
    // Currency holds ten-thousandths of an hour exactly, 0.36 second each.
    // The seconds are rounded, not truncated: 0:02 is stored as 0.0333 hour,
    // which is 1 min 59.88 s, and must read back as 0:02.
    qint64 heures = HeuresDecimales.Valeur / 10000;
    qint64 secondes = (std::abs(HeuresDecimales.Valeur % 10000) * 36 + 50) / 100;
    // Only a fraction of 0.9999 rounds up to a full hour (359964 + 50, divided by 100, is 3600).
    // The carry turns 1.9999 into 2:00:00 instead of 60 minutes.
    if (secondes == 3600) {
        secondes = 0;
        heures += HeuresDecimales.Valeur < 0 ? -1 : 1;
    }
    TQELHrsMinSec resultat;
    resultat.Heures = static_cast<qint32>(heures);
    resultat.Minutes = static_cast<quint16>(secondes / 60);
    resultat.Secondes = static_cast<quint16>(secondes % 60);
    return resultat;
}

TDateTime QELDateHeure::ConvertirHrsMinSecEnDateTime(const TQELHrsMinSec& HrsMinSec)
{
    // Hours beyond a day become whole days, as the time part takes only 0 to 23: 49:30 is 01:30
    // plus 2 days.
    return EncodeTime(HrsMinSec.Heures % 24, HrsMinSec.Minutes, HrsMinSec.Secondes, 0) + HrsMinSec.Heures / 24;
}

// The value is read as a duration, so its days turn into hours: 1.5 gives 36:00:00. The sign is
// dropped, and milliseconds short of a full second are cut.
TQELHrsMinSec QELDateHeure::ConvertirDateTimeEnHrsMinSec(TDateTime DateTime)
{
    // Rounded to the millisecond once, so that days and hours agree.
    const qint64 ms = std::llround(std::fabs(DateTime) * MsParJour);
    TQELHrsMinSec resultat;
    resultat.Heures = static_cast<qint32>(ms / 3600000);
    resultat.Minutes = static_cast<quint16>(ms / 60000 % 60);
    resultat.Secondes = static_cast<quint16>(ms / 1000 % 60);
    return resultat;
}

QString QELDateHeure::ConvertirHrsMinSecEnChaineHeures(const TQELHrsMinSec& HrsMinSec, bool AvecSecondes)
{
    const QString separateur(SeparateurHeure());
    // The indexes in the format reuse arguments: %1:s repeats the separator and %3:.2d takes the
    // seconds. Two digits are a minimum, so 125 hours are written in full.
    if (AvecSecondes)
        return Format(QStringLiteral("%.2d%s%.2d%1:s%3:.2d"),
                      {HrsMinSec.Heures, separateur, int(HrsMinSec.Minutes), int(HrsMinSec.Secondes)});
    return Format(QStringLiteral("%.2d%s%.2d"), {HrsMinSec.Heures, separateur, int(HrsMinSec.Minutes)});
}

QString QELDateHeure::ConvertirDateTimeEnChaineHeures(TDateTime DateTime, bool AvecSecondes)
{
    return ConvertirHrsMinSecEnChaineHeures(ConvertirDateTimeEnHrsMinSec(DateTime), AvecSecondes);
}

TDateTime QELDateHeure::ConvertirChaineHeuresEnDateTime(const QString& ChaineHeures)
{
    return ConvertirHrsMinSecEnDateTime(ConvertirChaineHeuresEnHrsMinSec(ChaineHeures));
}

TDateTime QELDateHeure::ConvertirHeuresDecEnDateTime(Currency HeuresDecimales)
{
    return ConvertirHrsMinSecEnDateTime(ConvertirHeuresDecEnHrsMinSec(HeuresDecimales));
}

Currency QELDateHeure::ConvertirDateTimeEnHeuresDec(TDateTime DateTime)
{
    return ConvertirHrsMinSecEnHeuresDec(ConvertirDateTimeEnHrsMinSec(DateTime));
}

Currency QELDateHeure::ConvertirPlageHoraireEnNbHeuresDec(TDateTime HeureDeb, TDateTime HeureFin)
{
    // A range that ends at or before its start gives 0, which includes one running past midnight
    // when only times are passed.
    if (HeureDeb >= HeureFin)
        return Currency{};
    int heures = 0, minutes = 0, secondes = 0, millisecondes = 0;
    // Only hours and minutes are carried over, so seconds do not count: 08:00:00 to 12:30:45 gives
    // 4.5.
    DecodeTime(HeureFin - HeureDeb, heures, minutes, secondes, millisecondes);
    TQELHrsMinSec duree;
    duree.Heures = heures;
    duree.Minutes = static_cast<quint16>(minutes);
    return ConvertirHrsMinSecEnHeuresDec(duree);
}
