/*
 * Checks a double that may be absent: reading it from typed text, its operators, its two text
 * forms and its rounding to 15 significant digits. The form shown to the user has a decimal comma,
 * the one for the component a decimal point, and both must read back as the value held. Absence is
 * kept apart from zero throughout, and reads back from the empty text. Python supplies the
 * expected 15-digit texts, and the last test stores amounts in entities under one process locale
 * and reads them under others.
 */
#include "dsn/model/tests/EntiteEssai.h"
#include "dsn/model/valeurs/DoubleNullable.h"

#include "foundation/runtime/Exception.h"
#include "testsupport/OutilsProcessus.h"

#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Relies on a default-built value being absent; the operator and text tests use it as their empty
// operand.
TDoubleNullable Absent()
{
    return {};
}

// The system's interpreter when there is one: a version manager's shim
// costs seconds on a loaded machine.
QString Python()
{
    return QFile::exists(u"/usr/bin/python3"_s) ? u"/usr/bin/python3"_s : u"python3"_s;
}

// Reads a number with a decimal point whatever the process locale. A failed conversion is recorded
// without stopping the test, and the result is then 0 because from_chars leaves v untouched.
double LireDouble(const QByteArray& Texte)
{
    double v = 0;
    const auto r = std::from_chars(Texte.constData(), Texte.constData() + Texte.size(), v);
    EXPECT_EQ(r.ec, std::errc()) << Texte.constData();
    return v;
}

} // namespace

TEST(DoubleNullableTest, LectureDeTexte)
{
    struct Cas
    {
        const char* Nom;
        QString Texte;
        bool Present;
        double Valeur;
    };
    // Ordinary and non-breaking spaces are dropped inside the number as well as around it, and
    // either decimal sign is taken. A text left with nothing is absent, while "0" is a present
    // zero.
    const Cas cas[] = {
        {"blancs et virgule", u"  1 234,50  "_s, true, 1234.5},
        {"point", u"1234.5"_s, true, 1234.5},
        {"espace insécable", u"1\u00A0234,5"_s, true, 1234.5},
        {"tabulation autour", u"\t-12,25\r\n"_s, true, -12.25},
        {"exposant", u"1,5E3"_s, true, 1500},
        {"zéro", u"0"_s, true, 0},
        {"vide", u""_s, false, 0},
        {"blancs seuls", u"   "_s, false, 0},
        {"insécables seules", u"\u00A0\u00A0"_s, false, 0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        const TDoubleNullable n = TDoubleNullable::DepuisTexte(c.Texte);
        EXPECT_EQ(n.ContientValeur(), c.Present);
        // Valeur() raises on an absent value, so it is read for the present cases alone.
        if (c.Present) {
            EXPECT_EQ(n.Valeur(), c.Valeur);
        }
    }
}

TEST(DoubleNullableTest, TextesRefuses)
{
    // U+202F is not cleaned; a separator of thousands does not convert.
    for (const QString& texte : {u"1\u202F234,5"_s, u"1.234,5"_s, u"1,234.5"_s, u"douze"_s, u"12 €"_s, u"1e"_s}) {
        SCOPED_TRACE(texte.toStdString());
        EXPECT_THROW(TDoubleNullable::DepuisTexte(texte), EConvertError);
    }
}

TEST(DoubleNullableTest, Operateurs)
{
    const TDoubleNullable cinq(5.0);
    // An absent operand counts as 0 beside a present one, so absent minus 5 is -5; with both
    // absent the result stays absent.
    EXPECT_EQ(Absent() + cinq, cinq);
    EXPECT_EQ((Absent() - cinq).Valeur(), -5);
    EXPECT_EQ((cinq - Absent()).Valeur(), 5);
    EXPECT_FALSE((Absent() + Absent()).ContientValeur());
    EXPECT_FALSE((-Absent()).ContientValeur());
    EXPECT_EQ((cinq + TDoubleNullable(2.5)).Valeur(), 7.5);
    EXPECT_EQ((cinq - TDoubleNullable(2.5)).Valeur(), 2.5);

    EXPECT_NE(TDoubleNullable(0.0), Absent());
    EXPECT_EQ(Absent(), Absent());
    // Equality follows the double comparison, not the bits: the two zeros are equal and NaN
    // differs from itself.
    EXPECT_EQ(TDoubleNullable(0.0), TDoubleNullable(-0.0));
    EXPECT_NE(TDoubleNullable(NAN), TDoubleNullable(NAN));

    // The cast gives 0 for an absent value where Valeur() raises, so a caller of the cast can't
    // tell absence from zero.
    EXPECT_EQ(static_cast<double>(Absent()), 0);
    try {
        (void)Absent().Valeur();
        ADD_FAILURE() << "pas d'exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"Aucune Valeur"_s);
    }
    // The boolean sets presence, not a number: true gives a present 0, not 1.
    EXPECT_FALSE(TDoubleNullable::DepuisBooleen(false).ContientValeur());
    EXPECT_EQ(TDoubleNullable::DepuisBooleen(true), TDoubleNullable(0.0));

    TDoubleNullable n;
    n.SetContientValeur(true);
    EXPECT_EQ(n, TDoubleNullable(0.0));
    n.SetValeur(12);
    n.SetContientValeur(true);
    EXPECT_EQ(n.Valeur(), 12) << "le même drapeau ne change rien";
    // Dropping the flag also hides the 12 held before: EnDouble() gives 0.
    n.SetContientValeur(false);
    EXPECT_FALSE(n.ContientValeur());
    EXPECT_EQ(n.EnDouble(), 0);
}

TEST(DoubleNullableTest, TexteEtRelecture)
{
    EXPECT_EQ(Absent().EnTexte(), u""_s);
    EXPECT_FALSE(TDoubleNullable::DepuisTexte(Absent().EnTexte()).ContientValeur());
    EXPECT_EQ(TDoubleNullable(0.0).EnTexte(), u"0"_s);
    EXPECT_EQ(TDoubleNullable::DepuisTexte(u"0"_s), TDoubleNullable(0.0));
    EXPECT_EQ(TDoubleNullable(1234.5).EnTexte(), u"1234,5"_s);
    EXPECT_EQ(TDoubleNullable(1234.5).EnTexteComposant(), u"1234.5"_s);
}

// A random sample of numbers against Python's format(x, '.15g'): the text
// sent to the component, and the value an entered amount is held with.
TEST(DoubleNullableTest, QuinzeChiffresCommePython)
{
    // 14 chosen values and two draws of 1500 make 3014; random bit patterns, kept when finite,
    // fill up to 4500 and reach extreme exponents. The fixed seed makes a failure repeatable.
    const QByteArray sortie = qeltest::ExecuterCommande(Python(), {u"-c"_s, uR"(
import random, struct, math
random.seed(73)
valeurs = [0.1, 1/3, 2/3, 1234.5, 1e15, 1e16, 123456789012345678.0, 1e-4, 1e-5, 5e-324, 1.7976931348623157e308,
           0.30000000000000004, 99999999999999.95, 999999999999999.5]
for _ in range(1500):
    valeurs.append(round(random.uniform(-1e7, 1e7), random.randint(0, 4)))
for _ in range(1500):
    valeurs.append(random.choice([-1, 1]) * 10 ** random.uniform(-30, 30))
while len(valeurs) < 4500:
    x = struct.unpack('<d', random.getrandbits(64).to_bytes(8, 'little'))[0]
    if math.isfinite(x):
        valeurs.append(x)
for x in valeurs:
    t = format(x, '.15g')
    print(repr(x), t, repr(float(t)))
)"_s});
    int lignes = 0;
    for (const QByteArray& ligne : sortie.split('\n')) {
        if (ligne.isEmpty())
            continue;
        const QList<QByteArray> champs = ligne.split(' ');
        ASSERT_EQ(champs.size(), 3) << ligne.constData();
        SCOPED_TRACE(ligne.constData());
        const double x = LireDouble(champs[0]);
        const TDoubleNullable n(x);
        // The texts must match to the character, exponent form included: 1e-4 gives 0.0001 but
        // 1e-5 gives 1e-05, and 1e15 gives 1e+15.
        EXPECT_EQ(n.EnTexteComposant(), QString::fromLatin1(champs[1]));
        if (champs[2] == "inf") {
            // Rounded up beyond the largest Double: the value stays.
            EXPECT_EQ(n.Arrondi15().Valeur(), x);
            // The continue skips the increment at the end of the loop, so the line is counted here
            // to reach 4500.
            ++lignes;
            continue;
        }
        const double arrondi = LireDouble(champs[2]);
        EXPECT_EQ(n.Arrondi15().Valeur(), arrondi);
        // The shown French text and the component's text both read back as
        // the value held.
        EXPECT_EQ(TDoubleNullable::DepuisTexte(n.EnTexte()).Valeur(), arrondi);
        EXPECT_EQ(TDoubleNullable::DepuisTexte(QString::fromLatin1(champs[1])).Valeur(), arrondi);
        ++lignes;
    }
    EXPECT_EQ(lignes, 4500);
}

namespace {

// Holds a locale for a scope, both for the C library and for Qt's default. The destructor goes
// back to "C", not to the locale found on entry, so nested instances would undo one another.
class LocaleProcessus
{
public:
    explicit LocaleProcessus(const char* Nom)
    {
#ifdef QEL_TESTS_LOCPATH
        // Must come before setlocale, which looks up the locale files through this variable.
        qputenv("LOCPATH", QEL_TESTS_LOCPATH);
#endif
        // setlocale returns null for a locale that is not installed and leaves the current one in
        // place; Active() lets the test notice.
        FActive = std::setlocale(LC_ALL, Nom) != nullptr;
        // Qt gets the name without its encoding: fr_FR.UTF-8 becomes fr_FR.
        QLocale::setDefault(QLocale(QString::fromLatin1(Nom).section(u'.', 0, 0)));
    }
    ~LocaleProcessus()
    {
        std::setlocale(LC_ALL, "C");
        QLocale::setDefault(QLocale::c());
        qunsetenv("LOCPATH");
    }
    bool Active() const
    {
        return FActive;
    }

private:
    bool FActive = false;
};

} // namespace

// Amounts entered and stored under one locale read back equal under any
// other: nothing depends on the locale of the process.
TEST(DoubleNullableTest, IndependantDeLaLocale)
{
    const QString saisies[] = {u"1 234,50"_s, u"1234.5"_s, u"1\u00A0234,5"_s, u"-0,1"_s, u"2/3"_s};
    std::vector<std::unique_ptr<TEntiteEssai>> stockes;
    {
        LocaleProcessus locale("C");
        for (const QString& s : saisies) {
            auto e = std::make_unique<TEntiteEssai>();
            // "2/3" is a marker, not a text to parse: it stores a computed quotient with more than
            // 15 digits, which the setter must round.
            if (s == u"2/3"_s)
                e->SetSaisi(2.0 / 3.0);
            else
                e->SetSaisi(TDoubleNullable::DepuisTexte(s));
            stockes.push_back(std::move(e));
        }
    }
    for (const char* nom : {"fr_FR.UTF-8", "de_DE.UTF-8", "C"}) {
        SCOPED_TRACE(nom);
        LocaleProcessus locale(nom);
        // A missing locale stops the test, as the checks below would otherwise run under another
        // locale and prove nothing.
        ASSERT_TRUE(locale.Active()) << "locale " << nom << " indisponible";
        EXPECT_EQ(stockes[0]->Saisi().Valeur(), 1234.5);
        EXPECT_EQ(stockes[0]->Saisi(), stockes[1]->Saisi());
        EXPECT_EQ(stockes[0]->Saisi(), stockes[2]->Saisi());
        EXPECT_EQ(stockes[0]->Saisi().EnTexte(), u"1234,5"_s);
        EXPECT_EQ(stockes[0]->Saisi().EnTexteComposant(), u"1234.5"_s);
        EXPECT_EQ(stockes[3]->Saisi().EnTexteComposant(), u"-0.1"_s);
        EXPECT_EQ(stockes[4]->Saisi().EnTexteComposant(), u"0.666666666666667"_s);
        // The entity holds the rounded number itself, not 2.0 / 3.0 shown with fewer digits.
        EXPECT_EQ(stockes[4]->Saisi().Valeur(), 0.666666666666667);
        // Read under this locale, stored, and compared with the first.
        TEntiteEssai relu;
        relu.SetSaisi(TDoubleNullable::DepuisTexte(u"1 234,50"_s));
        EXPECT_EQ(relu.Saisi(), stockes[0]->Saisi());
        relu.SetSaisi(TDoubleNullable::DepuisTexte(stockes[4]->Saisi().EnTexte()));
        EXPECT_EQ(relu.Saisi(), stockes[4]->Saisi());
    }
}
