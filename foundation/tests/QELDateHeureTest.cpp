/*
 * Checks the QELDateHeure conversions and date arithmetic against fixed cases and against a
 * calendar computed independently here. Day numbers from RataDie feed LongueurMois and
 * JourSemaine, whose results are the expected values for month lengths, weekdays and working-day
 * counts. Dates are TDateTime values, a count of days whose fraction is the time of day, so tests
 * add 0.5 for noon and whole numbers for days. Table-driven tests loop over local structs of
 * inputs and expected results. Error texts are compared in full, so rewording a message breaks
 * these tests. The tests share no state and do not depend on their order.
 */
#include "foundation/dates/QELDateHeure.h"

#include "foundation/runtime/Exception.h"
#include "foundation/runtime/QELException.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// ---- An independent calendar ---------------------------------------------------

// Day number counted from 1 January of year 1 (day 1, a Monday), with the
// year starting in March so that leap days fall last.
long long RataDie(int Annee, int Mois, int Jour)
{
    // January and February become months 13 and 14 of the year before, which puts a leap day at
    // the very end of the shifted year, where it moves no later month.
    if (Mois < 3) {
        --Annee;
        Mois += 12;
    }
    // The term (153 * Mois - 457) / 5 gives the days before the month in a year starting in March:
    // 0 for March, 31 for April, 61 for May, 306 for January. 1 January of year 1 becomes year 0,
    // month 13: 0 + 306 + 1 - 306 = 1. Integer division truncates toward zero, so the formula
    // holds for years from 1 on.
    return 365LL * Annee + Annee / 4 - Annee / 100 + Annee / 400 + (153 * Mois - 457) / 5 + Jour - 306;
}

// Subtracts the first day of the month from the first day of the next one, so leap years come from
// RataDie alone and no table of lengths can repeat an error of the tested code.
int LongueurMois(int Annee, int Mois)
{
    const long long debut = RataDie(Annee, Mois, 1);
    const long long suivant = Mois == 12 ? RataDie(Annee + 1, 1, 1) : RataDie(Annee, Mois + 1, 1);
    return static_cast<int>(suivant - debut);
}

// 1 = Monday ... 7 = Sunday.
int JourSemaine(long long Rd)
{
    // Taking 1 off before the modulo and adding it back after keeps Sunday at 7 instead of 0: day
    // 7 gives 6 + 1 = 7 and day 8 gives 0 + 1 = 1. Rd must be at least 1, since % gives negative
    // remainders for negative numbers.
    return static_cast<int>((Rd - 1) % 7) + 1;
}

TDateTime D(int Annee, int Mois, int Jour)
{
    return EncodeDate(Annee, Mois, Jour);
}

// ---- Base text forms -------------------------------------------------------------

TEST(QELDateHeure, BaseTextsAndDisplayedDates)
{
    EXPECT_EQ(QELDateHeure::ConvertirChaineBaseEnChaineDate("20240315"), "15/03/2024");
    EXPECT_EQ(QELDateHeure::ConvertirChaineBaseEnChaineDate("2024AB15"), "15/AB/2024"); // digits not checked
    EXPECT_EQ(QELDateHeure::ConvertirChaineDateEnChaineBase("15/03/2024"), "20240315");
    EXPECT_EQ(QELDateHeure::ConvertirAnMoJoEnChaineBase(2024, 3, 5), "20240305");
    EXPECT_EQ(
        QELDateHeure::ConvertirAnMoJoEnChaineBase(QStringLiteral("2024"), QStringLiteral("12"), QStringLiteral("31")),
        "20241231");
    // 2023 is not a leap year, so the numeric form refuses 29 February instead of writing an
    // impossible date.
    EXPECT_THROW(QELDateHeure::ConvertirAnMoJoEnChaineBase(2023, 2, 29), EConvertError);
    // The year holds a letter O in place of a zero, so it fails as a number.
    EXPECT_THROW(
        QELDateHeure::ConvertirAnMoJoEnChaineBase(QStringLiteral("2O24"), QStringLiteral("1"), QStringLiteral("1")),
        EConvertError);

    struct CasErreur
    {
        QString Valeur;
        QString Message;
    };
    // One character short, and empty: both are refused, and the rejected text is quoted between
    // the parentheses of the message.
    const CasErreur versDate[] = {
        {"2024031",
         "QELDateHeure.ConvertirChaineBaseEnChaineDate(Valeur) : Echec de conversion de la chaine (2024031)"},
        {"", "QELDateHeure.ConvertirChaineBaseEnChaineDate(Valeur) : Echec de conversion de la chaine ()"},
    };
    for (const auto& c : versDate) {
        try {
            QELDateHeure::ConvertirChaineBaseEnChaineDate(c.Valeur);
            // Reached only when nothing was thrown. ADD_FAILURE is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << c.Valeur.toStdString();
        } catch (const EQELException& e) {
            EXPECT_EQ(e.Message(), c.Message);
            EXPECT_EQ(e.Code(), 0);
        }
    }
    try {
        // Day and month without their leading zeros are refused, not padded.
        QELDateHeure::ConvertirChaineDateEnChaineBase("1/3/2024");
        ADD_FAILURE();
    } catch (const EQELException& e) {
        EXPECT_EQ(e.Message(),
                  "QELDateHeure.ConvertirChaineDateEnChaineBase(Valeur) : Echec de conversion de la chaine (1/3/2024)");
    }
}

TEST(QELDateHeure, BaseTextsToDateValues)
{
    // An empty text means no date here and gives 0, whereas the text-to-text conversion above
    // raises on it.
    EXPECT_EQ(QELDateHeure::ConvertirChaineDateBaseEnDateTime(""), 0);
    EXPECT_EQ(QELDateHeure::ConvertirChaineDateBaseEnDateTime("20240315"), D(2024, 3, 15));
    EXPECT_EQ(QELDateHeure::ConvertirChaineHeureBaseEnDateTime(""), 0);
    EXPECT_DOUBLE_EQ(QELDateHeure::ConvertirChaineHeureBaseEnDateTime("143000"), EncodeTime(14, 30, 0, 0));
    // The fourteen digits are a date followed by a time, and the result is the sum of the two:
    // whole days plus a fraction of a day.
    EXPECT_DOUBLE_EQ(QELDateHeure::ConvertirChaineDateHeureBaseEnDateTime("20240315143000"),
                     D(2024, 3, 15) + EncodeTime(14, 30, 0, 0));

    struct Cas
    {
        QString Texte;
        QString Message;
    };
    const QString date = QStringLiteral("QELDateHeure.ConvertirChaineDateBaseEnDateTime(ChaineDate) : ");
    // The message tells which check failed: 7 characters fail on length, AB on digits, and month
    // 13, day 32 and month 0 on range. 31 April passes these checks because 31 is an acceptable
    // day number in itself, hence the different exception type expected for it below.
    const Cas dates[] = {
        {"2024031", date + "Le format donné est invalide (\"2024031\")"},
        {"2024AB15", date + "La date donnée est invalide (\"2024AB15\")"},
        {"20241315", date + "La date donnée est incohérente (\"20241315\")"},
        {"20240132", date + "La date donnée est incohérente (\"20240132\")"},
        {"20240015", date + "La date donnée est incohérente (\"20240015\")"},
    };
    for (const auto& c : dates) {
        try {
            QELDateHeure::ConvertirChaineDateBaseEnDateTime(c.Texte);
            ADD_FAILURE() << c.Texte.toStdString();
        } catch (const EQELException& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
    // 31 April is left to the date encoder.
    EXPECT_THROW(QELDateHeure::ConvertirChaineDateBaseEnDateTime("20240431"), EConvertError);

    const QString heure = QStringLiteral("QELDateHeure.ConvertirChaineHeureBaseEnDateTime(ChaineHeure) : ");
    // "14h300" has the right six characters, so it gets past the length check and fails on digits.
    // The last three cases each go one past a limit: hour 24, minute 60, second 60.
    const Cas heures[] = {
        {"1430", heure + "Le format donné est invalide (\"1430\")"},
        {"14h300", heure + "La date donnée est invalide (\"14h300\")"},
        {"240000", heure + "La date donnée est incohérente (\"240000\")"},
        {"236000", heure + "La date donnée est incohérente (\"236000\")"},
        {"235960", heure + "La date donnée est incohérente (\"235960\")"},
    };
    for (const auto& c : heures) {
        try {
            QELDateHeure::ConvertirChaineHeureBaseEnDateTime(c.Texte);
            ADD_FAILURE() << c.Texte.toStdString();
        } catch (const EQELException& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
    try {
        // Twelve digits, the seconds missing. The message names the combined routine and quotes
        // the whole text, so the length is refused there and not by the date or time conversion.
        QELDateHeure::ConvertirChaineDateHeureBaseEnDateTime("202403151430");
        ADD_FAILURE();
    } catch (const EQELException& e) {
        EXPECT_EQ(e.Message(),
                  "QELDateHeure.ConvertirChaineDateHeureBaseEnDateTime(ChaineDateHeure) : Le format "
                  "donné est invalide (\"202403151430\")");
    }
}

TEST(QELDateHeure, DisplayAndChecks)
{
    // The value 0 displays as an empty text, the counterpart of empty texts converting to 0.
    EXPECT_EQ(QELDateHeure::ConvertirDateTimeEnChaine(0), "");
    EXPECT_EQ(QELDateHeure::ConvertirDateTimeEnChaine(D(2024, 3, 15) + EncodeTime(14, 30, 5, 0)),
              "15/03/2024 14:30:05");
    EXPECT_TRUE(QELDateHeure::VerifDate(QStringLiteral("29/02/2024")));
    EXPECT_FALSE(QELDateHeure::VerifDate(QStringLiteral("29/02/2023")));
    EXPECT_FALSE(QELDateHeure::VerifDate(QStringLiteral("demain")));
    // The casts match the numeric overload taking year, month, day. Impossible dates give false
    // here, not an exception.
    EXPECT_TRUE(QELDateHeure::VerifDate(quint16(2024), quint16(2), quint16(29)));
    EXPECT_FALSE(QELDateHeure::VerifDate(quint16(2023), quint16(2), quint16(29)));
    EXPECT_FALSE(QELDateHeure::VerifDate(quint16(2023), quint16(13), quint16(1)));
}

// ---- Months and weekdays ------------------------------------------------------------

TEST(QELDateHeure, MonthLengthsMatchTheCalendar)
{
    EXPECT_EQ(QELDateHeure::NbJoursMois(2, 2024), 29);
    // 2100 is divisible by 100 but not by 400, so it is not a leap year; 2000 is divisible by 400,
    // so it is.
    EXPECT_EQ(QELDateHeure::NbJoursMois(2, 2100), 28);
    EXPECT_EQ(QELDateHeure::NbJoursMois(2, 2000), 29);
    // From 1600 to 2400 the loop crosses two whole 400-year cycles, and so meets every kind of
    // century year. ASSERT stops at the first mismatch rather than printing thousands.
    for (int annee = 1600; annee <= 2400; ++annee)
        for (int mois = 1; mois <= 12; ++mois)
            ASSERT_EQ(QELDateHeure::NbJoursMois(mois, annee), LongueurMois(annee, mois)) << mois << "/" << annee;
    EXPECT_THROW(QELDateHeure::NbJoursMois(0, 2024), ERangeError);
    EXPECT_THROW(QELDateHeure::NbJoursMois(13, 2024), ERangeError);
    // TestJour takes day, month, year and lowers a day that is too large to the last one of the
    // month: 31 April becomes 30. A day that fits comes back unchanged.
    EXPECT_EQ(QELDateHeure::TestJour(31, 4, 2024), 30);
    EXPECT_EQ(QELDateHeure::TestJour(30, 2, 2023), 28);
    EXPECT_EQ(QELDateHeure::TestJour(15, 2, 2023), 15);
}

TEST(QELDateHeure, WeekdaysMatchTheCalendar)
{
    // The input counts from Sunday = 1 to Saturday = 7, the result from Monday = 1 to Sunday = 7,
    // so Sunday goes from 1 to 7 and the other days move down by one.
    EXPECT_EQ(QELDateHeure::ConvertirDayOfWeekVersNumJourSem(1), 7);
    EXPECT_EQ(QELDateHeure::ConvertirDayOfWeekVersNumJourSem(2), 1);
    EXPECT_EQ(QELDateHeure::ConvertirDayOfWeekVersNumJourSem(7), 6);
    // The constant seed makes the drawn dates repeat from run to run with the same standard
    // library, so a failure can be reproduced.
    std::mt19937 alea(11);
    // Days stop at 28 so that each drawn combination is a real date, which D() can encode for
    // February as well.
    std::uniform_int_distribution<int> annees(1900, 2100), mois(1, 12), jours(1, 28);
    for (int i = 0; i < 500; ++i) {
        const int a = annees(alea), m = mois(alea), j = jours(alea);
        const int attendu = JourSemaine(RataDie(a, m, j));
        // 0.75 is 18:00, late enough to show whether rounding to the nearest day would slip into
        // the next weekday.
        const TDateTime date = D(a, m, j) + 0.75;
        ASSERT_EQ(QELDateHeure::ObtenirNumJourSemaine(date), attendu) << j << "/" << m << "/" << a;
        // A working day is expected purely from the weekday, Monday to Friday; public holidays
        // play no part.
        EXPECT_EQ(QELDateHeure::EstJourOuvre(date), attendu <= 5);
        // Monday and Sunday of the week, the time of day kept.
        EXPECT_DOUBLE_EQ(QELDateHeure::ObtenirDateDebutSemaine(date), date - (attendu - 1));
        EXPECT_DOUBLE_EQ(QELDateHeure::ObtenirDateFinSemaine(date), date + (7 - attendu));
    }
}

TEST(QELDateHeure, DayNames)
{
    const struct
    {
        int Num;
        const char* Nom;
    } cas[] = {{1, "lundi"}, {5, "vendredi"}, {6, "samedi"}, {7, "dimanche"}, {0, ""}, {8, ""}, {-1, ""}};
    // Numbers outside 1 to 7 give an empty name, unlike NbJoursMois, which raises ERangeError for
    // a bad month.
    for (const auto& c : cas)
        EXPECT_EQ(QELDateHeure::ObtenirNomJourDepuisNum(c.Num), QString::fromUtf8(c.Nom)) << c.Num;
}

TEST(QELDateHeure, WorkingDaysMatchADayByDayCount)
{
    // From a Saturday to the next Friday, in either order.
    EXPECT_EQ(QELDateHeure::NombreJoursOuvres(D(2024, 3, 16), D(2024, 3, 22)), 5);
    EXPECT_EQ(QELDateHeure::NombreJoursOuvres(D(2024, 3, 22), D(2024, 3, 16)), 5);
    // Saturday and Sunday alone count for nothing, while the single Monday below counts as 1: both
    // ends of the range are included.
    EXPECT_EQ(QELDateHeure::NombreJoursOuvres(D(2024, 3, 16), D(2024, 3, 17)), 0);
    EXPECT_EQ(QELDateHeure::NombreJoursOuvres(D(2024, 3, 18), D(2024, 3, 18)), 1);

    std::mt19937 alea(5);
    std::uniform_int_distribution<int> annees(1990, 2030), mois(1, 12), jours(1, 28), duree(0, 800);
    for (int i = 0; i < 400; ++i) {
        const int a = annees(alea), m = mois(alea), j = jours(alea);
        const long long debut = RataDie(a, m, j);
        const long long fin = debut + duree(alea);
        int attendu = 0;
        // Walks the range one day at a time, both ends included. It is slow but too simple to
        // share a mistake with a computed formula.
        for (long long rd = debut; rd <= fin; ++rd)
            if (JourSemaine(rd) <= 5)
                ++attendu;
        const TDateTime dateDebut = D(a, m, j);
        // One unit of TDateTime is one day, so adding the difference of the day numbers lands on
        // the end date.
        const TDateTime dateFin = dateDebut + double(fin - debut);
        ASSERT_EQ(QELDateHeure::NombreJoursOuvres(dateDebut, dateFin), attendu) << j << "/" << m << "/" << a;
        // Ends swapped and times of day added. The count must not change, so neither the order nor
        // the fractions may matter.
        ASSERT_EQ(QELDateHeure::NombreJoursOuvres(dateFin + 0.9, dateDebut + 0.1), attendu);
    }
}

// ---- Periods and date arithmetic ------------------------------------------------------

TEST(QELDateHeure, ThirtyDayPeriodArithmetic)
{
    // The sizes follow months of 30 days: 30 for each month crossed, plus the difference of the
    // day numbers, plus 1. 15 January to 28 February gives 30 + 13 + 1 = 44, and equal dates give
    // 0. Jours counts the last day of a month as the 30th, so in 2023 the same period gives 30 +
    // 15 + 1 = 46, and it does not go below 0. Mois fits the size divided by 30 and rounded, not
    // Jours: 44 / 30 gives 1, where 46 / 30 would give 2.
    const struct
    {
        TDateTime D1, D2;
        int Taille;
        int Jours;
        qint64 Mois;
    } cas[] = {
        {D(2024, 1, 1), D(2024, 1, 1), 0, 1, 0},
        {D(2024, 1, 1), D(2024, 1, 2), 2, 2, 0},
        {D(2024, 1, 1), D(2024, 1, 31), 31, 30, 1},
        {D(2023, 1, 1), D(2023, 2, 28), 58, 60, 2},
        {D(2023, 1, 15), D(2023, 2, 28), 44, 46, 1},
        {D(2024, 1, 15), D(2024, 2, 28), 44, 44, 1}, // 28 February is not the last day in 2024
        {D(2024, 1, 1), D(2024, 12, 31), 361, 360, 12},
        {D(2023, 4, 1), D(2023, 4, 30), 30, 30, 1},
        {D(2024, 1, 16), D(2024, 1, 30), 15, 15, 1}, // 15 / 30: half a month rounds up
        {D(2024, 3, 1), D(2024, 2, 1), -29, 0, -1},  // start after end
    };
    for (const auto& c : cas) {
        EXPECT_EQ(QELDateHeure::TaillePeriode(c.D1, c.D2), c.Taille) << c.D1 << " " << c.D2;
        EXPECT_EQ(QELDateHeure::NbJours(c.D1, c.D2), c.Jours) << c.D1 << " " << c.D2;
        EXPECT_EQ(QELDateHeure::NbMoisPeriode(c.D1, c.D2), c.Mois) << c.D1 << " " << c.D2;
    }
    // Compares year and month alone and drops the sign: November 2023 to February 2024 is 3 both
    // ways, and two dates in the same month give 0 even 28 days apart.
    EXPECT_EQ(QELDateHeure::DifferenceMois(D(2023, 11, 30), D(2024, 2, 1)), 3);
    EXPECT_EQ(QELDateHeure::DifferenceMois(D(2024, 2, 1), D(2023, 11, 30)), 3);
    EXPECT_EQ(QELDateHeure::DifferenceMois(D(2024, 2, 1), D(2024, 2, 29)), 0);
}

TEST(QELDateHeure, AddingDaysMonthsAndYears)
{
    const double midi = 0.5;
    // Adding days drops the time of day: noon on 28 February plus 2 gives midnight on 1 March,
    // 2024 having a 29th.
    EXPECT_EQ(QELDateHeure::DatePlusNJour(D(2024, 2, 28) + midi, 2), D(2024, 3, 1));
    EXPECT_EQ(QELDateHeure::DatePlusNJour(D(2024, 3, 1) + midi, -1), D(2024, 2, 29));

    // Two rules meet here. A start on the last day of its month lands on the last day of the
    // target month, without its time. Another start keeps its day number and time, the day being
    // lowered if the target month is too short. The -13 and 14 cases cross year ends: from January
    // 2024, 12 months back is January 2023 and one more is December 2022.
    const struct
    {
        TDateTime Depart;
        int Mois;
        TDateTime Attendu;
    } mois[] = {
        {D(2023, 1, 31), 1, D(2023, 2, 28)},
        {D(2024, 1, 31), 1, D(2024, 2, 29)},
        {D(2023, 2, 28), 1, D(2023, 3, 31)}, // last day gives last day
        {D(2023, 4, 30), 1, D(2023, 5, 31)},
        {D(2024, 3, 15) + midi, -1, D(2024, 2, 15) + midi}, // time of day kept
        {D(2024, 3, 30) + midi, -1, D(2024, 2, 29) + midi}, // lowered to the month's end
        {D(2024, 1, 31) + midi, 1, D(2024, 2, 29)},         // last day: time dropped
        {D(2024, 1, 15), -13, D(2022, 12, 15)},
        {D(2024, 11, 15), 14, D(2026, 1, 15)},
        {D(2024, 5, 15) + midi, 0, D(2024, 5, 15) + midi},
    };
    for (const auto& c : mois)
        EXPECT_DOUBLE_EQ(QELDateHeure::DatePlusNMois(c.Depart, c.Mois), c.Attendu) << c.Depart << " " << c.Mois;

    // The last-day rule holds for years too: 29 February goes to the 28th in 2025, and the 28th of
    // 2023 goes to the 29th in 2024.
    EXPECT_EQ(QELDateHeure::DatePlusNAnnee(D(2024, 2, 29), 1), D(2025, 2, 28));
    EXPECT_EQ(QELDateHeure::DatePlusNAnnee(D(2023, 2, 28), 1), D(2024, 2, 29));
    EXPECT_EQ(QELDateHeure::DatePlusNAnnee(D(2024, 6, 10), -2), D(2022, 6, 10));

    // With true the span covers one year with both ends included, so 1 January leads to 31
    // December; with false the same day of the next year is returned.
    EXPECT_EQ(QELDateHeure::DatePlusUnAn(D(2024, 1, 1), true), D(2024, 12, 31));
    EXPECT_EQ(QELDateHeure::DatePlusUnAn(D(2024, 1, 1), false), D(2025, 1, 1));
    // Fits taking the day off first: 27 February 2023, then one year. Adding the year first under
    // the last-day rule would give 29 February 2024, then the 28th.
    EXPECT_EQ(QELDateHeure::DatePlusUnAn(D(2023, 2, 28), true), D(2024, 2, 27));
    EXPECT_EQ(QELDateHeure::DateMoinsUnAn(D(2024, 12, 31), true), D(2024, 1, 1));
    // Going back, the extra day is added instead of removed: 29 February 2024 gives 1 March 2023,
    // against 28 February with false.
    EXPECT_EQ(QELDateHeure::DateMoinsUnAn(D(2024, 2, 29), true), D(2023, 3, 1));
    EXPECT_EQ(QELDateHeure::DateMoinsUnAn(D(2024, 2, 29), false), D(2023, 2, 28));
}

TEST(QELDateHeure, MillisecondsSince1970)
{
    EXPECT_EQ(QELDateHeure::CompterNbMillisecondesDepuis1Janvier1970(D(1970, 1, 1)), 0);
    // Dates before 1970 give 0, not a negative count.
    EXPECT_EQ(QELDateHeure::CompterNbMillisecondesDepuis1Janvier1970(D(1969, 12, 31)), 0);
    // One day is 86,400,000 ms, and 1.5 seconds add 1,500.
    EXPECT_EQ(QELDateHeure::CompterNbMillisecondesDepuis1Janvier1970(D(1970, 1, 2) + EncodeTime(0, 0, 1, 500)),
              86401500);
    EXPECT_EQ(QELDateHeure::CompterNbMillisecondesDepuis1Janvier1970(D(2024, 3, 15)), 1710460800000LL);
    // Without an argument the current time is used, so this holds on a machine whose clock is past
    // 15 March 2024.
    EXPECT_GT(QELDateHeure::CompterNbMillisecondesDepuis1Janvier1970(), 1710460800000LL);
}

// ---- Hours ---------------------------------------------------------------------------------

TEST(QELDateHeure, DurationChecks)
{
    // Each refused text has one defect, so the message shows which check caught it. Absent seconds
    // are reported as not numeric when they are required, and seconds that are present are an
    // error when they are not.
    const struct
    {
        const char* Texte;
        bool AvecSecondes;
        const char* Message; // empty: valid
    } cas[] = {
        {"7:45", false, ""},
        {"125:05", false, ""}, // durations have no upper bound
        {"7:45:30", true, ""},
        {"745", false, "Le format n'est pas valide"},
        {"x:45", false, "Les heures ne sont pas de forme numérique"},
        {"-1:45", false, "Les heures sont négatives"},
        {"7:4x", false, "Les minutes ne sont pas de forme numérique"},
        {"7:60", false, "Les minutes ne sont pas dans la plage 0-59"},
        {"7:45", true, "Les secondes ne sont pas de forme numérique"},
        {"7:45:60", true, "Les secondes ne sont pas dans la plage 0-59"},
        {"7:45:30", false, "Il ne doit pas y avoir de secondes"},
    };
    for (const auto& c : cas) {
        // The marker text shows that a valid input leaves the caller's message untouched.
        QString message = QStringLiteral("inchangé");
        const bool valide = QELDateHeure::ValiderChaineHeures(QString::fromUtf8(c.Texte), c.AvecSecondes, message);
        // An empty expected message stands for a valid text, so its first character being the
        // terminator gives the expected result.
        EXPECT_EQ(valide, *c.Message == 0) << c.Texte;
        EXPECT_EQ(message, *c.Message ? QString::fromUtf8(c.Message) : QStringLiteral("inchangé")) << c.Texte;
    }

    // A time on the clock is stricter than a duration: two-digit hours are required, and they stop
    // at 23.
    const struct
    {
        const char* Texte;
        const char* Message;
    } horloge[] = {
        {"07:45", ""}, {"23:59", ""}, {"7:45", "La taille est invalide"}, {"24:00", "Les heures dépassent 23 heures"}};
    for (const auto& c : horloge) {
        QString message;
        EXPECT_EQ(QELDateHeure::ValiderChaineHeure(QString::fromUtf8(c.Texte), false, message), *c.Message == 0);
        EXPECT_EQ(message, QString::fromUtf8(c.Message)) << c.Texte;
    }

    EXPECT_TRUE(QELDateHeure::EstUneDureeEnHeures("7:45"));
    EXPECT_TRUE(QELDateHeure::EstUneDureeEnHeures("7:45:10"));
    // Decimal hours with a comma are accepted as well, and there 75 is a fraction; after a colon
    // it would be minutes and is refused.
    EXPECT_TRUE(QELDateHeure::EstUneDureeEnHeures("7,75"));
    EXPECT_FALSE(QELDateHeure::EstUneDureeEnHeures("7:75"));
    EXPECT_FALSE(QELDateHeure::EstUneDureeEnHeures("sept"));
}

TEST(QELDateHeure, CleaningClockTexts)
{
    // Three or five digits lack the leading zero of the hour: 930 is read as 09:30 and 93015 as
    // 09:30:15. Asking for seconds adds :00 when there are none, but not asking does not remove
    // those already given, as 93015 shows.
    const struct
    {
        const char* Texte;
        bool AvecSecondes;
        const char* Attendu;
    } cas[] = {
        {"930", false, "09:30"},       {"9:30", false, "09:30"},     {"9:30", true, "09:30:00"},
        {"930", true, "09:30:00"},     {"", false, "00:00"},         {"", true, "00:00:00"},
        {" 9 30", false, "09:30"},     {"1230", false, "12:30"},     {"93015", false, "09:30:15"},
        {"9:30:15", true, "09:30:15"}, {"123015", true, "12:30:15"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(QELDateHeure::NettoyerChaineHeure(QString::fromUtf8(c.Texte), c.AvecSecondes),
                  QString::fromUtf8(c.Attendu))
            << c.Texte << " " << c.AvecSecondes;
}

TEST(QELDateHeure, DecimalHoursAndHoursMinutesSeconds)
{
    // Decimal hours carry four decimals, a step of 0.36 s, so the total is rounded to the nearest
    // second before being split. 0.0333 h is 119.88 s and must give 2 minutes, not 1 min 59;
    // 10.9999 h is 39,599.64 s and carries up to 11 hours. For -1.5 the sign is on the hours
    // alone.
    const struct
    {
        double Decimales;
        int H, M, S;
    } cas[] = {
        {1.5, 1, 30, 0},   {7.75, 7, 45, 0},    {0.0167, 0, 1, 0}, {0.0333, 0, 2, 0},
        {2.0003, 2, 0, 1}, {10.9999, 11, 0, 0}, {0, 0, 0, 0},      {-1.5, -1, 30, 0},
    };
    for (const auto& c : cas) {
        const TQELHrsMinSec hms = QELDateHeure::ConvertirHeuresDecEnHrsMinSec(Currency::FromDouble(c.Decimales));
        EXPECT_EQ(hms.Heures, c.H) << c.Decimales;
        EXPECT_EQ(hms.Minutes, c.M) << c.Decimales;
        EXPECT_EQ(hms.Secondes, c.S) << c.Decimales;
    }
    EXPECT_EQ(QELDateHeure::ConvertirHrsMinSecEnHeuresDec({7, 45, 0}), Currency::FromDouble(7.75));
    // One minute is 0.01666... hours, stored as 0.0167; one second is 0.00027..., stored as
    // 0.0003.
    EXPECT_EQ(QELDateHeure::ConvertirHrsMinSecEnHeuresDec({0, 1, 0}), Currency::FromDouble(0.0167));
    EXPECT_EQ(QELDateHeure::ConvertirHrsMinSecEnHeuresDec({1, 0, 1}), Currency::FromDouble(1.0003));

    // Every second of a day survives the trip through decimal hours.
    for (int seconde = 0; seconde < 24 * 3600; ++seconde) {
        // Braces refuse a narrowing from int, hence the casts for minutes and seconds.
        const TQELHrsMinSec hms{seconde / 3600, quint16(seconde / 60 % 60), quint16(seconde % 60)};
        const TQELHrsMinSec retour =
            QELDateHeure::ConvertirHeuresDecEnHrsMinSec(QELDateHeure::ConvertirHrsMinSecEnHeuresDec(hms));
        // Four decimals are off by at most 0.00005 h, or 0.18 s. That is under half a second, so
        // rounding finds the original second again.
        ASSERT_EQ(retour.Heures * 3600 + retour.Minutes * 60 + retour.Secondes, seconde);
    }
}

TEST(QELDateHeure, TextsToHours)
{
    QString message;
    TQELHrsMinSec hms;
    EXPECT_TRUE(QELDateHeure::ConvertirChaineEnHrsMinSec("7:45", hms, message));
    EXPECT_EQ(hms.Heures, 7);
    EXPECT_EQ(hms.Minutes, 45);
    EXPECT_TRUE(QELDateHeure::ConvertirChaineEnHrsMinSec("31:05:09", hms, message));
    EXPECT_EQ(hms.Heures, 31);
    EXPECT_EQ(hms.Secondes, 9);
    // Without a colon the text is read as decimal hours, so 2,5 is 2 h 30. "2h30" has no colon
    // either, which is why its message speaks of decimal hours.
    EXPECT_TRUE(QELDateHeure::ConvertirChaineEnHrsMinSec("2,5", hms, message));
    EXPECT_EQ(hms.Heures, 2);
    EXPECT_EQ(hms.Minutes, 30);
    EXPECT_FALSE(QELDateHeure::ConvertirChaineEnHrsMinSec("2h30", hms, message));
    EXPECT_EQ(message, "Echec de conversion des heures décimales en heures, minutes et secondes");
    EXPECT_FALSE(QELDateHeure::ConvertirChaineEnHrsMinSec("2:30:75", hms, message));
    EXPECT_EQ(message, "Les secondes ne sont pas dans la plage 0-59");

    EXPECT_EQ(QELDateHeure::ConvertirChaineEnHeuresDec("7:45"), Currency::FromDouble(7.75));
    EXPECT_EQ(QELDateHeure::ConvertirChaineEnHeuresDec("1,25"), Currency::FromDouble(1.25));
    try {
        // This form has no message parameter, so a bad text raises instead, quoting the text but
        // not the reason.
        QELDateHeure::ConvertirChaineEnHeuresDec("7:99");
        ADD_FAILURE();
    } catch (const EQELException& e) {
        EXPECT_EQ(e.Message(),
                  "QELDateHeure.ConvertirChaineEnHeuresDec(Chaine) : Echec de conversion de la chaine (7:99)");
    }
    EXPECT_THROW(QELDateHeure::ConvertirChaineHeuresEnHrsMinSec("7"), EConvertError);
}

TEST(QELDateHeure, HoursAndDateValues)
{
    // Hours beyond 24 turn into whole days: 26:30 is 1 day and 2:30. Reading back does the
    // reverse, 2 days and 3 hours giving 51 hours.
    EXPECT_DOUBLE_EQ(QELDateHeure::ConvertirHrsMinSecEnDateTime({26, 30, 0}), 1 + EncodeTime(2, 30, 0, 0));
    const TQELHrsMinSec hms = QELDateHeure::ConvertirDateTimeEnHrsMinSec(2 + EncodeTime(3, 4, 5, 0));
    EXPECT_EQ(hms.Heures, 51);
    EXPECT_EQ(hms.Minutes, 4);
    EXPECT_EQ(hms.Secondes, 5);
    EXPECT_EQ(QELDateHeure::ConvertirHrsMinSecEnChaineHeures({7, 5, 9}, false), "07:05");
    EXPECT_EQ(QELDateHeure::ConvertirHrsMinSecEnChaineHeures({7, 5, 9}, true), "07:05:09");
    // Two digits is a minimum width for the hours, not a limit.
    EXPECT_EQ(QELDateHeure::ConvertirHrsMinSecEnChaineHeures({125, 0, 0}, false), "125:00");
    EXPECT_EQ(QELDateHeure::ConvertirDateTimeEnChaineHeures(1 + EncodeTime(1, 2, 3, 0), true), "25:02:03");
    EXPECT_DOUBLE_EQ(QELDateHeure::ConvertirChaineHeuresEnDateTime("25:30"), 1 + EncodeTime(1, 30, 0, 0));
    EXPECT_DOUBLE_EQ(QELDateHeure::ConvertirHeuresDecEnDateTime(Currency::FromDouble(1.5)), EncodeTime(1, 30, 0, 0));
    EXPECT_EQ(QELDateHeure::ConvertirDateTimeEnHeuresDec(EncodeTime(7, 45, 0, 0)), Currency::FromDouble(7.75));
}

TEST(QELDateHeure, TimeRangesInDecimalHours)
{
    // Times are cut to the minute before subtracting, so 8:45:59 counts as 8:45 and gives 0.75. An
    // end before the start gives 0 instead of running past midnight, and 23 h 59 is rounded to
    // four decimals, 23.9833.
    const struct
    {
        int H1, M1, S1, H2, M2, S2;
        double Attendu;
    } cas[] = {
        {8, 30, 0, 17, 0, 0, 8.5},     {8, 0, 0, 8, 0, 0, 0},
        {17, 0, 0, 8, 0, 0, 0},        {8, 0, 0, 8, 45, 59, 0.75}, // seconds do not count
        {0, 0, 0, 23, 59, 0, 23.9833},
    };
    for (const auto& c : cas)
        EXPECT_EQ(QELDateHeure::ConvertirPlageHoraireEnNbHeuresDec(EncodeTime(c.H1, c.M1, c.S1, 0),
                                                                   EncodeTime(c.H2, c.M2, c.S2, 0)),
                  Currency::FromDouble(c.Attendu))
            << c.H1 << ":" << c.M1 << " " << c.H2 << ":" << c.M2;
    // Whole days do not count either.
    EXPECT_EQ(QELDateHeure::ConvertirPlageHoraireEnNbHeuresDec(0.25, 1.5), Currency::FromDouble(6));
}

} // namespace
