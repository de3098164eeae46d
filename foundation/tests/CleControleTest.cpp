/*
 * Checks the check-digit calculations for social-security numbers, French bank accounts, IBANs and
 * company numbers, and the test for French country codes. Fixed cases pin known results, blanks,
 * short texts and refusals. Generated cases compare the results with arithmetic done separately
 * here: plain integer remainders, a digit-by-digit remainder for the RIB, and Mod97Iso with
 * IbanValide for the IBAN. The generators have fixed seeds, so a failure comes back on the next
 * run. The tests share no state and can run in any order.
 */
#include "foundation/checks/CleBancaire.h"
#include "foundation/checks/CleLuhn.h"
#include "foundation/checks/CodePays.h"
#include "foundation/runtime/Exception.h"
#include "foundation/checks/NumeroSecu.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// ---- Social-security number ---------------------------------------------------

struct CasCleSecu
{
    QString Nir;
    int Cle;
};

TEST(NumeroSecu, KeyIs97MinusTheNumberMod97WithCorsicaAndPadding)
{
    // Worked through for the first case: 1850578006084 leaves 6 modulo 97, so the key is 97 - 6 =
    // 91. For "1", the padded 1000000000000 leaves 50, hence 47. Empty and blank texts give 0,
    // which no real number has as its key.
    const CasCleSecu cas[] = {
        {"1850578006084", 91},
        {"2690299341732", 85},
        {"185052A006084", 35},     // 2A counts as 19
        {"185052B006084", 62},     // 2B counts as 18
        {"1", 47},                 // padded to 1000000000000
        {"18505780060841234", 70}, // longer than 13: used whole
        {"", 0},
        {"   ", 0},
    };
    for (const auto& c : cas)
        EXPECT_EQ(TNumeroSecu::CalculCleSecu(c.Nir), c.Cle) << c.Nir.toStdString();
}

TEST(NumeroSecu, KeyMatchesIntegerArithmeticOnGeneratedNumbers)
{
    std::mt19937_64 alea(1234);
    // The range holds only 13-digit numbers beginning with 1 or 2, so padding never plays a part.
    // A multiple of 97 has the key 97, not 0.
    std::uniform_int_distribution<qint64> nirs(1000000000000LL, 2999999999999LL);
    for (int i = 0; i < 300; ++i) {
        const qint64 nir = nirs(alea);
        EXPECT_EQ(TNumeroSecu::CalculCleSecu(QString::number(nir)), 97 - int(nir % 97)) << nir;
    }
}

TEST(NumeroSecu, ModRejectsNonDigitsOverlongTextsAndZeroDivisor)
{
    EXPECT_EQ(TNumeroSecu::Mod(QStringLiteral("0000"), 97), 0);
    EXPECT_THROW(TNumeroSecu::Mod(QStringLiteral("12a4"), 97), EConvertError);
    // StrToInt accepts "$A" as hexadecimal and skips the blank of " 12". Mod must refuse both, so
    // it cannot rely on that conversion alone.
    EXPECT_THROW(TNumeroSecu::Mod(QStringLiteral("$A"), 97), EConvertError);
    EXPECT_THROW(TNumeroSecu::Mod(QStringLiteral(" 12"), 97), EConvertError);
    // 256 characters is the first refused length; the next test shows that 255 still pass.
    EXPECT_THROW(TNumeroSecu::Mod(QString(256, u'1'), 97), ERangeError);
    EXPECT_THROW(TNumeroSecu::Mod(QStringLiteral("12"), 0), EZeroDivide);
}

TEST(NumeroSecu, ModOfLongNumbersMatchesRepeatedBlocks)
{
    // "142857" repeated is divisible by 7 at any count of blocks.
    EXPECT_EQ(TNumeroSecu::Mod(QStringLiteral("142857").repeated(42), 7), 0);
    // One block leaves 1 modulo 7, and so does the 10^6 that shifts it, so 42 blocks leave 42 mod
    // 7 = 0. The appended digit then adds its own 3.
    EXPECT_EQ(TNumeroSecu::Mod(QStringLiteral("142857").repeated(42) + u"3", 7), 3);
    EXPECT_EQ(TNumeroSecu::Mod(QString(255, u'1'), 3), 0); // digit sum 255
}

struct CasFormatage
{
    QString Nir;
    int Cle;
    QString Attendu;
};

TEST(NumeroSecu, FormatsGroupsAndKey)
{
    // The key is laid out as given, not checked: 7 is accepted though 91 is the right one, and is
    // padded to "07". A negative key prints nothing but keeps the blank before it. A short text
    // still gets all six separators, which is why "185" is followed by five blanks.
    const CasFormatage cas[] = {
        {"1850578006084", 7, "1 85 05 78 006 084 07"},
        {"1850578006084", 91, "1 85 05 78 006 084 91"},
        {"1850578006084", -1, "1 85 05 78 006 084 "},
        {"185052A006084", 35, "1 85 05 2A 006 084 35"},
        {"185", 3, "1 85     03"}, // short text: the blanks are appended
    };
    for (const auto& c : cas)
        EXPECT_EQ(TNumeroSecu::FormaterNumeroSecu(c.Nir, c.Cle), c.Attendu);
}

// ---- Bank keys ---------------------------------------------------------------

// Letters count 10 to 35, digits as themselves; the remainder is taken over
// blocks of nine digits (an independent way to reach the ISO 7064 value).
int Mod97Iso(const QString& Texte)
{
    QString chiffres;
    // Only upper-case letters give the right values here: A becomes 10 and Z becomes 35, so one
    // letter adds two digits.
    for (const QChar c : Texte)
        chiffres += c.isLetter() ? QString::number(c.unicode() - u'A' + 10) : QString(c);
    qint64 reste = 0;
    // A remainder below 97 times 10^9, plus nine digits, stays far within 64 bits. The last block
    // can be shorter, so its power of ten comes from its real length.
    for (qsizetype i = 0; i < chiffres.size(); i += 9) {
        const QString bloc = chiffres.mid(i, 9);
        qint64 puissance = 1;
        for (qsizetype k = 0; k < bloc.size(); ++k)
            puissance *= 10;
        reste = (reste * puissance + bloc.toLongLong()) % 97;
    }
    return int(reste);
}

bool IbanValide(const QString& Iban)
{
    // The country code and key move to the end before the remainder is taken; a correct IBAN
    // leaves 1.
    return Mod97Iso(Iban.mid(4) + Iban.left(4)) == 1;
}

TEST(CleBancaire, KnownFrenchIbansAndRibKeys)
{
    EXPECT_EQ(RibKey("30006", "00001", "12345678901"), "89");
    EXPECT_EQ(FrenchIban("30006", "00001", "12345678901", "89"), "FR7630006000011234567890189");
    EXPECT_EQ(RibKey("20041", "01005", "0500013M026"), "06");
    EXPECT_EQ(FrenchIban("20041", "01005", "0500013M026", "06"), "FR1420041010050500013M02606");
    // IbanKey wants the account first, then the country and "00" in place of the key. The account
    // with its RIB key is divisible by 97, so only FR00, read as 152700, counts: it leaves 22, and
    // 98 - 22 = 76.
    EXPECT_EQ(IbanKey("30006000011234567890189FR00"), "76");
}

TEST(CleBancaire, EmptyPartsGiveEmptyResults)
{
    EXPECT_EQ(IbanKey(""), "");
    // A missing part gives an empty result instead of an exception, even when the other parts are
    // filled in.
    EXPECT_EQ(FrenchIban("30006", "00001", "12345678901", ""), "");
    EXPECT_EQ(FrenchIban("", "00001", "12345678901", "89"), "");
    EXPECT_EQ(RibKey("30006", "", "12345678901"), "");
    EXPECT_EQ(RibKey("30006", "00001", ""), "");
}

TEST(CleBancaire, RibLettersCountAsTheirDigitAndKeyMakesTheRibDivisibleBy97)
{
    // Z counts 9: the same account written with 9 has the same key.
    EXPECT_EQ(RibKey("12345", "67890", "1234567890Z"), RibKey("12345", "67890", "12345678909"));
    EXPECT_EQ(RibKey("12345", "67890", "ABCDEFGHIJZ"), "47");
    std::mt19937 alea(42);
    const QString alphabet = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    std::uniform_int_distribution<int> chiffre(0, 9), caractere(0, int(alphabet.size()) - 1);
    for (int i = 0; i < 200; ++i) {
        QString banque, guichet, compte, compteConverti;
        for (int k = 0; k < 5; ++k) {
            banque += QChar(u'0' + chiffre(alea));
            guichet += QChar(u'0' + chiffre(alea));
        }
        for (int k = 0; k < 11; ++k) {
            const QChar c = alphabet.at(caractere(alea));
            compte += c;
            // The published table of letter values, spelled out.
            static const QString valeurs = QStringLiteral("12345678912345678923456789");
            compteConverti += c.isLetter() ? valeurs.at(c.unicode() - u'A') : c;
        }
        const QString cle = RibKey(banque, guichet, compte);
        ASSERT_EQ(cle.size(), 2);
        const QString rib = banque + guichet + compteConverti + cle;
        // The 23 digits do not fit in 64 bits, so the remainder is carried along digit by digit.
        qint64 reste = 0;
        for (const QChar c : rib)
            reste = (reste * 10 + (c.unicode() - u'0')) % 97;
        EXPECT_EQ(reste, 0) << rib.toStdString();
        // A remainder of 0 must give 97, never 00.
        EXPECT_GE(cle.toInt(), 1);
        EXPECT_LE(cle.toInt(), 97);
    }
}

TEST(CleBancaire, GeneratedIbansPassTheIso7064CheckAndOneChangedDigitBreaksIt)
{
    std::mt19937 alea(7);
    const QString alphabet = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    std::uniform_int_distribution<int> lettre(0, 25), caractere(0, int(alphabet.size()) - 1), longueur(8, 30);
    for (int i = 0; i < 400; ++i) {
        const QString pays = QString(QChar(u'A' + lettre(alea))) + QChar(u'A' + lettre(alea));
        QString bban;
        const int n = longueur(alea);
        for (int k = 0; k < n; ++k)
            bban += alphabet.at(caractere(alea));
        const QString iban = pays + IbanKey(bban + pays + u"00") + bban;
        ASSERT_EQ(iban.size(), n + 4);
        EXPECT_TRUE(IbanValide(iban)) << iban.toStdString();
        // Any one changed digit is caught: 97 is prime and does not divide 10.
        QList<int> chiffres;
        // Starts after the country letters. The two key digits are always found, so the list is
        // never empty and the modulo below never divides by zero.
        for (int k = 2; k < iban.size(); ++k)
            if (iban.at(k).isDigit())
                chiffres.append(k);
        QString altere = iban;
        const int position = chiffres.at(int(alea() % chiffres.size()));
        // Adds 1 to 9 modulo 10, so the digit always changes: 7 plus 5 becomes 2.
        altere[position] = QChar(u'0' + (altere.at(position).unicode() - u'0' + 1 + int(alea() % 9)) % 10);
        EXPECT_FALSE(IbanValide(altere)) << altere.toStdString();
    }
}

TEST(CleBancaire, FrenchIbanHas27CharactersForStandardParts)
{
    // 27 is 2 for the country, 2 for the key, then 5 + 5 + 11 + 2. FrenchIban takes the RIB key as
    // given: the right one here is 58, yet 42 still yields an IBAN that passes its own check.
    const QString iban = FrenchIban("12345", "67890", "0123456789A", "42");
    EXPECT_EQ(iban.size(), 27);
    EXPECT_TRUE(iban.startsWith(u"FR"));
    EXPECT_TRUE(iban.at(2).isDigit() && iban.at(3).isDigit());
    EXPECT_TRUE(IbanValide(iban));
}

TEST(CleBancaire, ForbiddenCharactersRaiseTheirOwnMessages)
{
    try {
        IbanKey("30006abc");
        FAIL() << "lower-case letters must be refused";
    } catch (const EConvertError&) {
        FAIL() << "the failure must carry the check-digit message";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Calcul de clé ISO 7064 impossible (30006abc) !"));
    }
    try {
        IbanKey("A-B");
        FAIL();
    } catch (const Exception& e) {
        // The message shows the text after the letters were replaced.
        EXPECT_EQ(e.Message(), QStringLiteral("Calcul de clé ISO 7064 impossible (10-11) !"));
    }
    try {
        RibKey("30006", "00001", "1234 567890");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(
            e.Message(),
            QStringLiteral("Clé RIB : caractère non autorisé dans le numéro de compte (30006 00001 1234 567890)!"));
    }
    EXPECT_THROW(RibKey("30006", "00001", "1234567890z"), Exception);
}

// ---- Country codes -------------------------------------------------------------

// ---- SIREN and SIRET keys -------------------------------------------------------

// Published company numbers: the key made for their leading digits is
// theirs, and their Luhn sum is a multiple of 10.
TEST(CleLuhn, KeyOfPublishedSirenAndSiretNumbers)
{
    const char* const numeros[] = {"732829320", "552100554", "542065479", "73282932000074", "55210055400013"};
    for (const char* n : numeros) {
        const QString numero = QString::fromLatin1(n);
        SCOPED_TRACE(n);
        // For 732829320, every second digit from the right is doubled, less 9 when above 9:
        // 0+4+3+9+2+7+2+6+7 = 40.
        EXPECT_EQ(TCleLuhn::Somme(numero) % 10, 0);
        EXPECT_EQ(TCleLuhn::AvecCle(numero.chopped(1)), numero);
    }
    // One digit changed breaks the sum.
    EXPECT_NE(TCleLuhn::Somme(QStringLiteral("732829321")) % 10, 0);
    EXPECT_EQ(TCleLuhn::AvecCle(QString()), QStringLiteral("0"));
}

TEST(CodePays, FrenchAndOverseasCodesAreFrance)
{
    // Case does not matter, but the length does: blanks are not trimmed and "FRA" is refused. An
    // empty code counts as France, and so does MC.
    const struct
    {
        QString Code;
        bool France;
    } cas[] = {
        {"FR", true}, {"fr", true},  {"RE", true},   {"gp", true},   {"Bl", true},   {"MF", true}, {"MQ", true},
        {"GF", true}, {"PM", true},  {"YT", true},   {"WF", true},   {"PF", true},   {"NC", true}, {"MC", true},
        {"", true},   {"BE", false}, {" FR", false}, {"FR ", false}, {"FRA", false}, {"F", false},
    };
    for (const auto& c : cas)
        EXPECT_EQ(EstPaysFrance(c.Code), c.France) << c.Code.toStdString();
}

} // namespace
