/*
 * Checks the conversions between serial dates and the DSN texts (month, day, day with time), then
 * the general date and period helpers. The first test takes its expected values from a Python
 * script run as a child process, so the codec is measured against an independent calendar. The
 * fixed cases pin the edges: blank text and the date 0 stand for each other, while bad text or an
 * unknown format raises. One test goes through an entity, which stores the text raw and decodes it
 * on reading.
 */
#include "dsn/model/tests/EntiteEssai.h"
#include "dsn/model/valeurs/DatesDsn.h"
#include "dsn/model/valeurs/QelDates.h"

#include "foundation/runtime/Exception.h"
#include "testsupport/OutilsProcessus.h"

#include <QFile>

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The system's interpreter when there is one: a version manager's shim
// costs seconds on a loaded machine.
QString Python()
{
    return QFile::exists(u"/usr/bin/python3"_s) ? u"/usr/bin/python3"_s : u"python3"_s;
}

} // namespace

// Every day from 1900-03-01 to 2100-12-31, with a time of day that changes
// from day to day, in the three forms, against Python's datetime (serial
// days counted from 1899-12-30).
TEST(DatesDsnTest, ChaqueJourCommePython)
{
    // For 1900-03-01 the serial is 61 and the seconds are 61 * 7919 % 86400 = 51059, so the
    // timestamp is 19000301141059. As 7919 shares no factor with 86400 and there are fewer days
    // than seconds in a day, no two days get the same time.
    const QByteArray sortie = qeltest::ExecuterCommande(Python(), {u"-c"_s, uR"(
from datetime import date
origine = date(1899, 12, 30).toordinal()
lignes = []
for n in range(date(1900, 3, 1).toordinal(), date(2100, 12, 31).toordinal() + 1):
    d = date.fromordinal(n)
    serie = n - origine
    secondes = (serie * 7919) % 86400
    h, reste = divmod(secondes, 3600)
    m, s = divmod(reste, 60)
    j = d.strftime('%Y%m%d')
    lignes.append(f'{serie} {serie + secondes / 86400!r} {j} {d.strftime("%Y%m")} {j}{h:02d}{m:02d}{s:02d} {serie - d.day + 1}')
print('\n'.join(lignes))
)"_s});
    int jours = 0;
    for (const QByteArray& ligne : sortie.split('\n')) {
        if (ligne.isEmpty())
            continue;
        const QList<QByteArray> c = ligne.split(' ');
        ASSERT_EQ(c.size(), 6);
        const double serie = c[0].toDouble();
        double instant = 0;
        // Python's repr reads back as the same double and from_chars ignores the locale, so
        // instant is exactly the script's value.
        std::from_chars(c[1].constData(), c[1].constData() + c[1].size(), instant);
        const QString jour = QString::fromLatin1(c[2]), mois = QString::fromLatin1(c[3]),
                      horodatage = QString::fromLatin1(c[4]);
        const double premier = c[5].toDouble();

        // One failing day is enough to show; the rest would repeat it.
        ASSERT_EQ(DateVersChaineDsn(serie, FormatDsnDate), jour) << ligne.constData();
        ASSERT_EQ(DateVersChaineDsn(instant, FormatDsnDate), jour) << ligne.constData();
        ASSERT_EQ(DateVersChaineDsn(instant, FormatDsnMois), mois) << ligne.constData();
        ASSERT_EQ(DateVersChaineDsn(instant, FormatDsnDateHeure), horodatage) << ligne.constData();
        ASSERT_EQ(ChaineDsnVersDate(jour), serie) << ligne.constData();
        ASSERT_EQ(ChaineDsnVersDate(mois), premier) << ligne.constData();
        // The text carries whole seconds, so the rebuilt day fraction may differ in its last bits;
        // 1e-9 day is under a tenth of a millisecond.
        ASSERT_NEAR(ChaineDsnVersDate(horodatage), instant, 1e-9) << ligne.constData();
        ++jours;
    }
    // Without this count an empty output would pass with nothing compared. 201 years of 365 days,
    // plus 49 leap days, less the 59 days before March 1900, make 73355.
    EXPECT_EQ(jours, 73355);
}

TEST(DatesDsnTest, CasDuCodec)
{
    // The 700 ms show that the time is cut, not rounded: 14:05:09.700 gives 140509.
    const TDateTime finJanvier = EncodeDate(2025, 1, 31) + EncodeTime(14, 5, 9, 700);
    EXPECT_EQ(DateVersChaineDsn(finJanvier, FormatDsnDate), u"20250131"_s);
    EXPECT_EQ(DateVersChaineDsn(finJanvier, FormatDsnMois), u"202501"_s);
    EXPECT_EQ(DateVersChaineDsn(finJanvier, FormatDsnDateHeure), u"20250131140509"_s);
    // Zero wins over the format check: the unknown format 7 raises below, with a real date.
    EXPECT_EQ(DateVersChaineDsn(0, 7), u""_s) << "0 donne le texte vide, quel que soit le format";
    try {
        DateVersChaineDsn(finJanvier, 7);
        ADD_FAILURE() << "pas d'exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"Format de date inconnu !"_s);
    }

    EXPECT_EQ(ChaineDsnVersDate(u"202501"_s), EncodeDate(2025, 1, 1));
    EXPECT_EQ(ChaineDsnVersDate(u"  20250131 "_s), EncodeDate(2025, 1, 31));
    EXPECT_EQ(ChaineDsnVersDate(u""_s), 0);
    EXPECT_EQ(ChaineDsnVersDate(u"   "_s), 0);

    struct Cas
    {
        const char* Nom;
        QString Texte;
    };
    const Cas mauvais[] = {
        {"date et heure sans minute", u"2025013114"_s},
        {"lettres", u"2025AB01"_s},
        {"mois 13", u"20251301"_s},
        {"30 février", u"20250230"_s},
        {"heure 24", u"20250131240000"_s},
        {"année seule", u"2025"_s},
        {"mois négatif", u"2025-1"_s},
    };
    for (const Cas& c : mauvais) {
        SCOPED_TRACE(c.Nom);
        EXPECT_THROW(ChaineDsnVersDate(c.Texte), Exception);
    }
    // The exact class matters here. Ten characters match none of the lengths 6, 8 and 14, while
    // 2025-1 has the length of a month text and fails on its range.
    EXPECT_THROW(ChaineDsnVersDate(u"2025013114"_s), EConvertError);
    EXPECT_THROW(ChaineDsnVersDate(u"2025-1"_s), ERangeError);
}

// A bad text raises when the date is read, not when it is stored.
TEST(DatesDsnTest, MauvaisTexteLeveALaLecture)
{
    TEntiteEssai e;
    e.ForcerTexteJour(u"2025AB01"_s);
    EXPECT_THROW(e.Jour(), EConvertError);
    // The setter compares with the decoded text: it raises and keeps it.
    EXPECT_THROW(e.SetJour(EncodeDate(2025, 1, 1)), EConvertError);
    EXPECT_EQ(e.TexteJour(), u"2025AB01"_s);
    EXPECT_FALSE(e.EstModifie());
}

TEST(DatesDsnTest, AssistantsDeDates)
{
    // With true, blanks raise and just the empty text means no date; with false, blanks give 0 as
    // well.
    EXPECT_EQ(ChaineVersDate(u""_s, true), 0);
    EXPECT_EQ(ChaineVersDate(u"31/01/2025"_s, true), EncodeDate(2025, 1, 31));
    EXPECT_EQ(ChaineVersDate(u"   "_s, false), 0);
    EXPECT_THROW(ChaineVersDate(u"   "_s, true), EConvertError);
    EXPECT_THROW(ChaineVersDate(u"31/02/2025"_s, true), EConvertError);
    TFormatSettings iso = FormatSettings();
    iso.ShortDateFormat = u"yyyy-mm-dd"_s;
    iso.DateSeparator = u'-';
    EXPECT_EQ(ChaineVersDate(u"2025-01-31"_s, iso, true), EncodeDate(2025, 1, 31));
    EXPECT_EQ(DateVersChaine(iso, EncodeDate(2025, 1, 31) + 0.5), u"2025-01-31"_s);
    EXPECT_EQ(DateVersChaine(EncodeDate(2025, 1, 31)), u"31/01/2025"_s);
    EXPECT_EQ(DateVersChaine(0), u""_s);

    for (int jour = 1; jour <= 29; ++jour) {
        SCOPED_TRACE(jour);
        EXPECT_EQ(DernierJourDuMois(EncodeDate(2024, 2, jour) + 0.75), EncodeDate(2024, 2, 29));
        EXPECT_EQ(PremierJourDuMois(EncodeDate(2024, 2, jour) + 0.75), EncodeDate(2024, 2, 1));
    }
    // December makes the search for the month's end meet the change of year.
    EXPECT_EQ(DernierJourDuMois(EncodeDate(2025, 12, 15)), EncodeDate(2025, 12, 31));
    const TPeriode decembre = PeriodeDuMois(2025, 12);
    EXPECT_EQ(decembre.Deb, EncodeDate(2025, 12, 1));
    EXPECT_EQ(decembre.Fin, EncodeDate(2025, 12, 31));

    const TDateTime d = EncodeDate(2025, 3, 10);
    EXPECT_EQ(PeriodeEntreDates(d, d).Fin, d);
    // An end of 0 leaves the period open, so it must not be compared with the start, which it
    // would precede.
    EXPECT_EQ(PeriodeEntreDates(d, 0).Deb, d);
    try {
        PeriodeEntreDates(d + 1, d);
        ADD_FAILURE() << "pas d'exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"La date de fin de période doit être supérieur à la date de début."_s);
    }
}
