/*
 * Checks a reversible password scrambling against fixed texts. A scrambled text is a mark, # for
 * ordinary mode or $ for administrator mode, then two hexadecimal digits per Windows-1252 byte
 * XORed with the key. The first tests go both ways, through CrypterMotDePasse and two decoding
 * functions, one told the mode and one finding it from the text. The others fix what becomes of
 * empty, unmarked or cut texts.
 */
#include "data/bdd/CryptageMotDePasse.h"

#include <gtest/gtest.h>

namespace {

struct CasBrouillage
{
    QString MotDePasse;
    quint8 Cle;
    bool ModeAdmin;
    QString Attendu;
};

TEST(CryptageMotDePasse, ScramblesEachAnsiByteAsTwoUpperCaseDigits)
{
    const CasBrouillage cas[] = {
        {"abc", 0x5A, false, "#3B3839"},
        // Administrator mode shifts the key right by one bit: 0x2D.
        {"abc", 0x5A, true, "$4C4F4E"},
        {"", 0x5A, false, "#"},
        // é is 0xE9 and € is 0x80 in Windows-1252.
        {u"é€"_qs, 0x5A, false, "#B3DA"},
        {"A", 0x00, false, "#41"},
        {"A", 0x01, true, "$41"},
        {"\x7F", 0xFF, false, "#80"},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(CrypterMotDePasse(c.MotDePasse, c.Cle, c.ModeAdmin), c.Attendu) << c.MotDePasse.toStdString();
        EXPECT_EQ(DecrypterMotDePasse(c.Attendu, c.Cle, c.ModeAdmin), c.MotDePasse);
        // No mode is passed, so the leading # or $ alone has to select the key.
        EXPECT_EQ(DecrypterMotDePasseAuto(c.Attendu, c.Cle), c.MotDePasse);
    }
}

TEST(CryptageMotDePasse, EmptyAdministratorPasswordTravelsAsAMarker)
{
    const QString texte = CrypterMotDePasse(QString(), 0x5A, true);
    // "MDP_ADMIN_VIDE" XOR 0x2D.
    EXPECT_EQ(texte, QStringLiteral("$60697D726C69606463727B646968"));
    // The marker must come back as an empty password, not as its own text. QString() also equals
    // an empty non-null string, so the two are not told apart here.
    EXPECT_EQ(DecrypterMotDePasseAuto(texte, 0x5A), QString());
    EXPECT_EQ(DecrypterMotDePasse(texte, 0x5A, true), QString());
}

TEST(CryptageMotDePasse, ScrambledLengthIsTwicePlusOneAndRoundTrips)
{
    const QString motsDePasse[] = {"x", "Secret123", u"àéèùç€Œ"_qs, "mot de passe avec des blancs"};
    for (const QString& mdp : motsDePasse) {
        for (const quint8 cle : {0x00, 0x37, 0xA5, 0xFF}) {
            for (const bool admin : {false, true}) {
                const QString texte = CrypterMotDePasse(mdp, cle, admin);
                // One byte per character holds because the samples stay within Windows-1252, € and
                // Œ included: "x" gives 3 characters.
                EXPECT_EQ(texte.size(), 2 * mdp.size() + 1);
                EXPECT_EQ(DecrypterMotDePasseAuto(texte, cle), mdp);
            }
        }
    }
}

struct CasDecryptage
{
    QString Texte;
    bool ModeAdmin;
    QString Attendu;
};

TEST(CryptageMotDePasse, TextsOfAnotherModeOrPlainPasswordsPassThrough)
{
    // Texts without the mark of the requested mode come back unchanged. In "#3B383", 3B and 38 XOR
    // 0x5A give a and b.
    const CasDecryptage cas[] = {
        {"#", false, ""},
        {"$4C4F4E", false, "$4C4F4E"},
        {"#3B3839", true, "#3B3839"},
        {"motdepasse", false, "motdepasse"},
        {"motdepasse", true, "motdepasse"},
        {"", false, ""},
        // A lone last digit is ignored.
        {"#3B383", false, "ab"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(DecrypterMotDePasse(c.Texte, 0x5A, c.ModeAdmin), c.Attendu) << c.Texte.toStdString();
    EXPECT_EQ(DecrypterMotDePasseAuto(QStringLiteral("clair"), 0x5A), QStringLiteral("clair"));
}

struct CasHexa
{
    QString Chiffres;
    int Valeur;
};

TEST(CryptageMotDePasse, HexaVersOctetReadsUpperCaseDigitsOnly)
{
    // Digits count in base 16, "3B" being 3 * 16 + 11, and "100" is not cut to a byte.
    const CasHexa cas[] = {
        {"00", 0},
        {"09", 9},
        {"0A", 10},
        {"FF", 255},
        {"3B", 59},
        {"9", 9},
        {"", 0},
        {"100", 256},
        // Lower-case letters are worth their code minus 55: "f" is 47.
        {"ff", 47 * 16 + 47},
    };
    for (const auto& c : cas)
        EXPECT_EQ(HexaVersOctet(c.Chiffres), c.Valeur) << c.Chiffres.toStdString();
}

} // namespace
