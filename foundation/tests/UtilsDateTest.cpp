/*
 * Pins down date routines on fixed calendar days: serial texts turned into date values and back,
 * periods, ages, seniority and the overlap of date ranges. The tests are independent and share
 * only D(), which builds the dates they use. Rules with many edge cases sit in a local table of
 * inputs and expected result, run by one loop that prints the inputs of a failing row. A date
 * value of 0 stands for no date or an open bound in several of them.
 */
#include "foundation/dates/UtilsDate.h"

#include "foundation/runtime/Exception.h"

#include <gtest/gtest.h>

namespace {

// Gives midnight of the day; tests add EncodeTime() or a fraction of a day to get a time.
TDateTime D(int Annee, int Mois, int Jour)
{
    return EncodeDate(Annee, Mois, Jour);
}

TEST(UtilsDate, SerialTextsToDateValues)
{
    // The length picks the form: 6 is a month, read as its first day, 8 a day, 14 a day with its
    // time. Lengths 7 and 10 give 0 without an error, as do empty and blank texts.
    const struct
    {
        const char* Texte;
        TDateTime Attendu;
    } cas[] = {
        {"202403", D(2024, 3, 1)},
        {"20240315", D(2024, 3, 15)},
        {"20240315143000", D(2024, 3, 15) + EncodeTime(14, 30, 0, 0)},
        {"", 0},
        {"      ", 0},
        {"2024031", 0},
        {"2024031512", 0},
    };
    // Compared as doubles within rounding, since a time such as 14:30 is a fraction of a day with
    // no exact binary form.
    for (const auto& c : cas)
        EXPECT_DOUBLE_EQ(UtilsDate::StringSerialToDateTime(QString::fromUtf8(c.Texte)), c.Attendu) << c.Texte;
    // The length is taken without the blanks around the text, the parts at
    // fixed places of the text as given.
    EXPECT_DOUBLE_EQ(UtilsDate::StringSerialToDateTime(" 2024031"), 0);         // 7 once trimmed
    // Six characters once trimmed select the month form, but the year is then read from "  20" and
    // the month from "24".
    EXPECT_THROW(UtilsDate::StringSerialToDateTime("  202403"), EConvertError); // month "24"
    EXPECT_THROW(UtilsDate::StringSerialToDateTime("2024AB"), EConvertError);
    // Right length and digits only, but there is no 30 February; the next text fails on hour 25.
    // Neither rolls over to a later date.
    EXPECT_THROW(UtilsDate::StringSerialToDateTime("20240230"), EConvertError);
    EXPECT_THROW(UtilsDate::StringSerialToDateTime("20240315250000"), EConvertError);
}

TEST(UtilsDate, DateValuesToSerialTexts)
{
    const TDateTime instant = D(2024, 3, 15) + EncodeTime(14, 30, 0, 0);
    EXPECT_EQ(UtilsDate::DateTimeToStringSerial(instant, tsdMois), "202403");
    EXPECT_EQ(UtilsDate::DateTimeToStringSerial(instant, tsdDate), "20240315");
    EXPECT_EQ(UtilsDate::DateTimeToStringSerial(instant, tsdDateHeure), "20240315143000");
    // Single-digit parts are padded with a zero, which keeps each part at its fixed place.
    EXPECT_EQ(UtilsDate::DateTimeToStringSerial(D(2024, 1, 5) + EncodeTime(9, 5, 7, 0), tsdDateHeure),
              "20240105090507");
    // The mirror of reading an empty text as 0: no date gives an empty text in each form.
    for (const TTypeSerialDate type : {tsdMois, tsdDate, tsdDateHeure})
        EXPECT_EQ(UtilsDate::DateTimeToStringSerial(0, type), "");
    // Caught by hand because the message is checked too; ADD_FAILURE() reports the case where
    // nothing is raised.
    try {
        UtilsDate::DateTimeToStringSerial(instant, static_cast<TTypeSerialDate>(7));
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Format de date inconnu !");
    }

    // Going to a shorter form drops the day and time; going to a longer one fills in the first day
    // and midnight.
    EXPECT_EQ(UtilsDate::DateTimeStringSerialToString("20240315143000", tsdMois), "202403");
    EXPECT_EQ(UtilsDate::DateTimeStringSerialToString("202403", tsdDateHeure), "20240301000000");
    EXPECT_EQ(UtilsDate::DateTimeStringSerialToString("", tsdDate), "");
    // 2024 is a leap year and 2023 is not, so the same 29 February passes once and raises once.
    EXPECT_EQ(UtilsDate::DateSql(2024, 2, 29, tsdDate), "20240229");
    EXPECT_THROW(UtilsDate::DateSql(2023, 2, 29, tsdDate), EConvertError);
}

TEST(UtilsDate, PartsOfSerialTexts)
{
    EXPECT_EQ(UtilsDate::GetYearFromStringSerial("20240315"), 2024);
    EXPECT_EQ(UtilsDate::GetMonthFromStringSerial("20240315"), 3);
    EXPECT_EQ(UtilsDate::GetDayFromStringSerial("20240315"), 15);
    EXPECT_EQ(UtilsDate::GetDayFromStringSerial("202403"), 1);
    // Too short to hold a month, this raises, whereas StringSerialToDateTime() gives 0 for lengths
    // such as 7 or 10.
    EXPECT_THROW(UtilsDate::GetMonthFromStringSerial("2024"), EConvertError);
}

TEST(UtilsDate, PayrollPeriods)
{
    // The month comes before the year. Fin is the last day itself, not the first day of the next
    // month.
    const TPeriode fevrier = UtilsDate::DatePeriode(2, 2024);
    EXPECT_EQ(fevrier.Deb, D(2024, 2, 1));
    EXPECT_EQ(fevrier.Fin, D(2024, 2, 29));
    EXPECT_EQ(UtilsDate::DatePeriode(2, 2023).Fin, D(2023, 2, 28));
    // December has no following month in the same year, so its end is checked apart.
    EXPECT_EQ(UtilsDate::DatePeriode(12, 2023).Fin, D(2023, 12, 31));
    EXPECT_THROW(UtilsDate::DatePeriode(13, 2023), Exception);
    // Both start at 0 so that the checks below prove that the call filled them.
    int annee = 0, mois = 0;
    UtilsDate::AnneeMoisPeriode(7, 2022, annee, mois);
    EXPECT_EQ(annee, 2022);
    EXPECT_EQ(mois, 7);
    // 0.9 of a day is 21:36 on 30 November; rounding to the nearest day would give December.
    EXPECT_EQ(UtilsDate::PeriodeDate(D(2024, 11, 30) + 0.9), 11);
}

TEST(UtilsDate, Ages)
{
    // Ages are completed years, and the birthday itself counts: 23 on 14 March 2024, 24 the day
    // after. Someone born on 29 February turns a year older on 1 March in a common year, not on 28
    // February.
    const struct
    {
        TDateTime Naissance, Periode;
        int Age;
    } cas[] = {
        {D(2000, 3, 15), D(2024, 3, 14), 23}, {D(2000, 3, 15), D(2024, 3, 15), 24},
        {D(2000, 3, 15), D(2024, 2, 28), 23}, {D(2000, 3, 15), D(2024, 4, 1), 24},
        {D(2000, 2, 29), D(2023, 2, 28), 22}, {D(2000, 2, 29), D(2023, 3, 1), 23},
        {D(2024, 1, 1), D(2024, 12, 31), 0},
    };
    for (const auto& c : cas)
        EXPECT_EQ(UtilsDate::Age(c.Naissance, c.Periode), c.Age) << c.Naissance << " " << c.Periode;
}

TEST(UtilsDate, Seniority)
{
    // An end on the last day of its month completes that month: 1 January 2020 to 31 December 2023
    // is 48 months, a day less is 47. With days, the difference counts in thirtieths and may be
    // negative: 20 January to 10 March is 2 - 10/30 = 1.6667.
    const struct
    {
        TDateTime Debut, Fin;
        bool EnAnnee, AvecJours;
        // Counted in months and added before any division into years: 12 + 6 months make 1.5
        // years.
        double Modification;
        double Attendu;
    } cas[] = {
        {D(2020, 1, 1), D(2023, 12, 31), false, false, 0, 48},
        {D(2020, 1, 1), D(2023, 12, 30), false, false, 0, 47},
        {D(2020, 1, 1), D(2023, 12, 31), true, false, 0, 4},
        {D(2020, 1, 1), D(2023, 12, 30), true, false, 0, 3.9167},
        {D(2020, 1, 1), D(2024, 2, 29), false, false, 0, 50}, // the last day of a leap February
        {D(2020, 1, 1), D(2023, 2, 28), false, false, 0, 38},
        {D(2020, 1, 10), D(2020, 3, 20), false, true, 0, 2.3333},
        {D(2020, 1, 20), D(2020, 3, 10), false, true, 0, 1.6667}, // negative days
        {D(2020, 1, 10), D(2020, 3, 10), false, false, 1.5, 3.5},
        {D(2020, 1, 10), D(2021, 1, 10), true, false, 6, 1.5},
    };
    // Both sides are Currency values with four decimals, so 47 / 12 must come out as exactly
    // 3.9167.
    for (const auto& c : cas)
        EXPECT_EQ(
            UtilsDate::CalculAnciennete(c.Debut, c.Fin, c.EnAnnee, c.AvecJours, Currency::FromDouble(c.Modification)),
            Currency::FromDouble(c.Attendu))
            << c.Debut << " " << c.Fin << " " << c.EnAnnee << c.AvecJours;
}

TEST(UtilsDate, ClockSeparators)
{
    // Three digits mean a one-digit hour. Two digits still get the separator, digits past the
    // minutes are dropped, and a blank text gives an empty one.
    const struct
    {
        const char* Horaire;
        const char* Attendu;
    } cas[] = {{"830", "8:30"}, {"0830", "08:30"}, {"", ""}, {"   ", ""}, {"12", "12:"}, {"123456", "12:34"}};
    for (const auto& c : cas)
        EXPECT_EQ(UtilsDate::AjoutSeparateurHoraireString(QString::fromUtf8(c.Horaire), ":"),
                  QString::fromUtf8(c.Attendu))
            << c.Horaire;
}

TEST(UtilsDate, DateInclusion)
{
    // Both bounds belong to the range. A bound of 0 is open on that side, and with two open bounds
    // the dates tested are inside.
    const TDateTime debut = D(2024, 1, 1), fin = D(2024, 1, 31);
    const struct
    {
        TDateTime Debut, Actuelle, Fin;
        bool Dedans;
    } cas[] = {
        {debut, D(2024, 1, 15), fin, true},   {debut, debut, fin, true},          {debut, fin, fin, true},
        {debut, D(2023, 12, 31), fin, false}, {debut, D(2024, 2, 1), fin, false}, {debut, D(2030, 1, 1), 0, true},
        {debut, D(2023, 1, 1), 0, false},     {0, D(1990, 1, 1), fin, true},      {0, D(2024, 2, 1), fin, false},
        {0, D(1990, 1, 1), 0, true},          {0, D(2990, 1, 1), 0, true},
    };
    for (const auto& c : cas)
        EXPECT_EQ(UtilsDate::DeterminerInclusionDates(c.Debut, c.Actuelle, c.Fin), c.Dedans)
            << c.Debut << " " << c.Actuelle << " " << c.Fin;
}

TEST(UtilsDate, DaysInCommon)
{
    // The result is end minus start, so the last day is not counted: 15 to 31 January gives 16.
    // Swapping the ranges changes nothing.
    EXPECT_EQ(UtilsDate::CalculerNbJoursCommun(D(2024, 1, 1), D(2024, 1, 31), D(2024, 1, 15), D(2024, 2, 15)), 16);
    EXPECT_EQ(UtilsDate::CalculerNbJoursCommun(D(2024, 1, 15), D(2024, 2, 15), D(2024, 1, 1), D(2024, 1, 31)), 16);
    EXPECT_EQ(UtilsDate::CalculerNbJoursCommun(D(2024, 1, 1), D(2024, 1, 31), D(2024, 3, 1), D(2024, 3, 31)), 0);
    // Sharing the single day of 31 January therefore gives 0, the same as ranges that do not meet.
    EXPECT_EQ(UtilsDate::CalculerNbJoursCommun(D(2024, 1, 1), D(2024, 1, 31), D(2024, 1, 31), D(2024, 2, 5)), 0);
    // The common part runs from 1 January to noon on the 10th, 9.5 days, of which the whole 9 are
    // kept.
    EXPECT_EQ(UtilsDate::CalculerNbJoursCommun(0.0, D(2024, 1, 10) + 0.5, D(2024, 1, 1), D(2024, 3, 1)), 9);
    EXPECT_EQ(UtilsDate::CalculerNbJoursCommun(QStringLiteral("20240101"), QStringLiteral("20240131"),
                                               QStringLiteral("20240115"), QStringLiteral("20240215")),
              16);
    EXPECT_EQ(UtilsDate::CalculerNbJoursCommun(TPeriode::Create(D(2024, 1, 1), D(2024, 1, 31)),
                                               TPeriode::Create(D(2024, 1, 15), D(2024, 2, 15))),
              16);
    // A start of seven characters raises here instead of passing as the date 0 that
    // StringSerialToDateTime() would give.
    EXPECT_THROW(UtilsDate::CalculerNbJoursCommun(QStringLiteral("2024013"), QStringLiteral("20240131"),
                                                  QStringLiteral("20240115"), QStringLiteral("20240215")),
                 Exception);
}

} // namespace
