// The AES forms checked against the openssl command line: same key, IV and
// UTF-16LE (or Windows-1252) bytes, in both directions.
#include "data/engines/web/CryptageAES.h"

#include "testsupport/OutilsProcessus.h"
#include "foundation/runtime/SysUtils.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using qeltest::ExecuterCommande;

// No byte order mark is written, so the result has exactly two bytes per QChar: "a" gives 61 00.
// The size formula in the double encryption test relies on this.
QByteArray EnUtf16LE(const QString& Texte)
{
    QStringEncoder encodeur(QStringConverter::Utf16LE);
    return encodeur(Texte);
}

// The key as the command line computes it: the first 16 bytes of the
// SHA-256 digest of the phrase's UTF-16LE bytes, in hexadecimal.
QString CleOpenSsl(const QString& Phrase)
{
    const QByteArray condensat =
        ExecuterCommande(QStringLiteral("openssl"), {"dgst", "-sha256", "-binary"}, EnUtf16LE(Phrase));
    // 16 bytes give the 32 hexadecimal digits of an AES-128 key.
    return QString::fromLatin1(condensat.left(16).toHex());
}

const QString IvNul = QStringLiteral("00000000000000000000000000000000");

// Works on raw bytes in both directions, so callers add or remove the Base64 layer themselves. No
// -nopad is given, so openssl pads when encrypting and checks and strips the padding when
// decrypting.
QByteArray OpenSslCbc(const QString& CleHex, const QByteArray& Entree, bool Dechiffrer)
{
    // With -K, openssl derives nothing from a password, so the IV has to be passed explicitly too.
    QStringList args{"enc", "-aes-128-cbc", "-K", CleHex, "-iv", IvNul};
    if (Dechiffrer)
        args << "-d";
    return ExecuterCommande(QStringLiteral("openssl"), args, Entree);
}

const QString Phrases[] = {
    QStringLiteral("ABCDEFGHIJKLMNOP"),
    QStringLiteral("clé avec accents"),
    QStringLiteral("x"),
};

// The lengths fall on both sides of a 16-byte block, and the last text holds a surrogate pair,
// which counts as two QChars.
const QString Textes[] = {
    QStringLiteral("a"),
    QStringLiteral("Bonjour"),
    QStringLiteral("SELECT * FROM SALARIE WHERE NOM = \"Müller\""),
    QStringLiteral("8 chars!"), // 16 bytes: a whole block of padding follows
    QString::fromUtf8("Œuvre 中文 😀 €"),
};

TEST(CryptageAES, EncryptedTextMatchesTheCommandLine)
{
    for (const QString& phrase : Phrases) {
        const QString cle = CleOpenSsl(phrase);
        for (const QString& texte : Textes) {
            const QByteArray attendu = OpenSslCbc(cle, EnUtf16LE(texte), false);
            EXPECT_EQ(CryptageAES::Encrypter(phrase, texte), QString::fromLatin1(attendu.toBase64()))
                << texte.toStdString();
        }
    }
}

TEST(CryptageAES, DecryptsWhatTheCommandLineEncrypted)
{
    for (const QString& phrase : Phrases) {
        const QString cle = CleOpenSsl(phrase);
        for (const QString& texte : Textes) {
            const QByteArray chiffre = OpenSslCbc(cle, EnUtf16LE(texte), false);
            EXPECT_EQ(CryptageAES::Decrypter(phrase, QString::fromLatin1(chiffre.toBase64())), texte);
        }
    }
}

// Uses the overloads that take a key handle. CreerCle fills both the context and the key, the key
// then serves all the texts, and LibererCle takes the two together at the end.
TEST(CryptageAES, CommandLineDecryptsWhatTheKeyHandleEncrypted)
{
    HCRYPTPROV contexte = 0;
    HCRYPTKEY cle = 0;
    CryptageAES::CreerCle(Phrases[1], contexte, cle);
    for (const QString& texte : Textes) {
        // The Base64 layer is removed first because openssl reads raw bytes here.
        const QByteArray chiffre = QByteArray::fromBase64(CryptageAES::Encrypter(cle, texte).toLatin1());
        EXPECT_EQ(OpenSslCbc(CleOpenSsl(Phrases[1]), chiffre, true), EnUtf16LE(texte));
        EXPECT_EQ(CryptageAES::Decrypter(cle, CryptageAES::Encrypter(cle, texte)), texte);
    }
    CryptageAES::LibererCle(contexte, cle);
}

TEST(CryptageAES, DoubleEncryptionIsTwoLayersEachPaddedOnItsOwn)
{
    const QString fixe = QStringLiteral("PhraseFixe123456");
    const QString seconde = QStringLiteral("SecondePhrase789");
    HCRYPTPROV ctx1 = 0, ctx2 = 0;
    HCRYPTKEY cle1 = 0, cle2 = 0;
    CryptageAES::CreerCle(fixe, ctx1, cle1);
    CryptageAES::CreerCle(seconde, ctx2, cle2);
    for (const QString& texte : Textes) {
        const QByteArray couche1 = OpenSslCbc(CleOpenSsl(fixe), EnUtf16LE(texte), false);
        // The second layer encrypts the raw bytes of the first, not their Base64 form; only the
        // final result is encoded.
        const QByteArray couche2 = OpenSslCbc(CleOpenSsl(seconde), couche1, false);
        const QString double_ = CryptageAES::EncrypterDouble(cle1, cle2, texte);
        EXPECT_EQ(double_, QString::fromLatin1(couche2.toBase64())) << texte.toStdString();
        // 2n bytes, padded to the next block, then one more block.
        const qsizetype n = 2 * texte.size();
        // "a" has n = 2, so the first layer is 16 bytes and the total 32. "8 chars!" has n = 16,
        // so the first layer is already 32 and the total 48. The first layer is always whole
        // blocks, which is why the second padding adds exactly one block.
        EXPECT_EQ(QByteArray::fromBase64(double_.toLatin1()).size(), (n / 16 + 1) * 16 + 16);
        // The two layers come off in the reverse order.
        const QByteArray sansSeconde =
            OpenSslCbc(CleOpenSsl(seconde), QByteArray::fromBase64(double_.toLatin1()), true);
        EXPECT_EQ(CryptageAES::Decrypter(cle1, QString::fromLatin1(sansSeconde.toBase64())), texte);
    }
    // An empty text stays empty here, instead of becoming two layers of padding.
    EXPECT_EQ(CryptageAES::EncrypterDouble(cle1, cle2, QString()), QString());
    CryptageAES::LibererCle(ctx1, cle1);
    CryptageAES::LibererCle(ctx2, cle2);
}

TEST(CryptageAES, EmptyTextsFollowTheirOwnRules)
{
    // The overloads that take a phrase map empty to empty in both directions, whereas the key
    // handle overload below encrypts an empty text into one block of padding.
    EXPECT_EQ(CryptageAES::Encrypter(Phrases[0], QString()), QString());
    EXPECT_EQ(CryptageAES::Decrypter(Phrases[0], QString()), QString());
    HCRYPTPROV contexte = 0;
    HCRYPTKEY cle = 0;
    CryptageAES::CreerCle(Phrases[0], contexte, cle);
    const QString bloc = CryptageAES::Encrypter(cle, QString());
    // One block of 16 bytes takes 24 Base64 characters, the closing "==" included.
    EXPECT_EQ(bloc.size(), 24);
    EXPECT_EQ(bloc, QString::fromLatin1(OpenSslCbc(CleOpenSsl(Phrases[0]), QByteArray(), false).toBase64()));
    EXPECT_EQ(CryptageAES::Decrypter(cle, bloc), QString());
    CryptageAES::LibererCle(contexte, cle);
}

TEST(CryptageAES, UrlFormUsesTheUrlSafeAlphabet)
{
    HCRYPTPROV contexte = 0;
    HCRYPTKEY cle = 0;
    CryptageAES::CreerCle(Phrases[0], contexte, cle);
    // Records whether a text really needed a substitution; if none did, the comparisons below
    // would hold even for a function that replaces nothing.
    bool changementVu = false;
    for (int i = 0; i < 40; ++i) {
        const QString texte = QStringLiteral("texte numéro %1").arg(i);
        const QString normal = CryptageAES::Encrypter(cle, texte);
        const QString url = CryptageAES::EncrypterAES128Url(cle, texte);
        EXPECT_FALSE(url.contains(u'+') || url.contains(u'/')) << url.toStdString();
        // Undoing the two substitutions must give the normal form exactly, so the URL form keeps
        // its "=" padding.
        EXPECT_EQ(QString(url).replace(u'-', u'+').replace(u'_', u'/'), normal);
        changementVu = changementVu || url != normal;
    }
    // Forty texts are enough for "+" or "/" to have occurred at least once.
    EXPECT_TRUE(changementVu);
    CryptageAES::LibererCle(contexte, cle);
}

TEST(CryptageAES, Base64IsStandardWithPaddingAndNoLineBreaks)
{
    // 100 bytes leave one over after 33 groups of three, which forces padding. Each full group FB
    // FB FB encodes as "+/v7", so the slash is certain to occur, and the 136 characters are long
    // enough for an encoder that wraps lines to show a break.
    const QByteArray long_(100, '\xFB');
    const QString texte = CryptageAES::Base64_Encode(long_);
    EXPECT_FALSE(texte.contains(u'\n'));
    EXPECT_TRUE(texte.contains(u'/'));
    EXPECT_TRUE(texte.endsWith(QStringLiteral("=")));
    EXPECT_EQ(CryptageAES::Base64_Decode(texte), long_);
    EXPECT_EQ(CryptageAES::Base64_Encode("ab"), QStringLiteral("YWI="));
}

// Decoding reads any text as Qt's lenient decoder reads it, well-formed or
// not.
TEST(CryptageAES, Base64DecodesAsQtDoes)
{
    QList<QByteArray> textes;
    // Lengths 0 to 7 cover each remainder modulo 3 more than once, each with and without its
    // trailing "=".
    for (int n = 0; n <= 7; ++n) {
        QByteArray octets;
        // The values fall from 249 to 27 for the longest array, so they stay within one byte.
        for (int i = 0; i < n; ++i)
            octets.append(static_cast<char>(0xF9 - 37 * i));
        textes.append(octets.toBase64());
        textes.append(octets.toBase64(QByteArray::OmitTrailingEquals));
    }
    // Irregular forms: padding alone, missing or in the middle, blanks and foreign characters
    // between digits, the URL alphabet, and nonzero leftover bits as in "QR==".
    textes += {"QQ==",     "QR==",  "QUI=",   "QUJ=", "=",    "==",     "Q===", "QQ=A",
               "QQ==QQ==", "YW Jj", "YW\nJj", "YW-_", "YW*j", "YWJjZA", "é",    "YWJj\xc3\xa9"};
    for (const QByteArray& t : textes) {
        SCOPED_TRACE(t.toStdString());
        const QString texte = QString::fromUtf8(t);
        EXPECT_EQ(CryptageAES::Base64_Decode(texte), QByteArray::fromBase64(texte.toLatin1()));
    }
}

// One failing call with the error code it must raise.
struct CasErreur
{
    const char* Nom;
    std::function<void()> Action;
    qint32 Code;
};

TEST(CryptageAES, FailuresRaiseTheSystemErrorWithItsCode)
{
    HCRYPTPROV contexte = 0;
    HCRYPTKEY cle = 0;
    CryptageAES::CreerCle(Phrases[0], contexte, cle);
    HCRYPTPROV ctxLibere = 0;
    HCRYPTKEY cleLiberee = 0;
    CryptageAES::CreerCle(Phrases[1], ctxLibere, cleLiberee);
    // Encrypted while the key is still alive, so that the "released key" case fails because of the
    // key and not because of its input.
    const QString chiffre = CryptageAES::Encrypter(cleLiberee, QStringLiteral("secret"));
    CryptageAES::LibererCle(ctxLibere, cleLiberee);

    // "YWJj" decodes to 3 bytes, less than one block. An empty text is refused by the key handle
    // overload, although the phrase overload returns it as empty. The "context as key" case shows
    // that a valid handle of the wrong kind is refused like a missing one.
    const CasErreur cas[] = {
        {"wrong pass phrase", [&] { CryptageAES::Decrypter(Phrases[2], CryptageAES::Encrypter(Phrases[0], "secret")); },
         WinCrypt::NTE_BAD_DATA},
        {"not whole blocks", [&] { CryptageAES::Decrypter(cle, QStringLiteral("YWJj")); }, WinCrypt::NTE_BAD_DATA},
        {"nothing to decrypt", [&] { CryptageAES::Decrypter(cle, QString()); }, WinCrypt::NTE_BAD_DATA},
        {"no key", [&] { CryptageAES::Encrypter(HCRYPTKEY(0), QStringLiteral("a")); }, WinCrypt::NTE_BAD_KEY},
        {"released key", [&] { CryptageAES::Decrypter(cleLiberee, chiffre); }, WinCrypt::NTE_BAD_KEY},
        {"context as key", [&] { CryptageAES::Encrypter(HCRYPTKEY(contexte), QStringLiteral("a")); },
         WinCrypt::NTE_BAD_KEY},
        {"no second key", [&] { CryptageAES::EncrypterDouble(cle, 0, QStringLiteral("a")); }, WinCrypt::NTE_BAD_KEY},
        {"released context", [&] { WinCrypt::__AES128_DeriveKeyFromPassword(ctxLibere, QStringLiteral("a")); },
         WinCrypt::ERROR_INVALID_HANDLE},
        {"other provider", [&] { WinCrypt::__CryptAcquireContext(1); }, WinCrypt::NTE_BAD_PROV_TYPE},
    };
    for (const auto& c : cas) {
        try {
            c.Action();
            // Reached only when the action raised nothing. The failure is not fatal, so the
            // remaining cases still run and the key is released after the loop.
            ADD_FAILURE() << c.Nom << ": no error";
        } catch (const EOSError& e) {
            EXPECT_EQ(e.ErrorCode(), c.Code) << c.Nom;
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Erreur système. Code : %1.\r\n").arg(c.Code)))
                << c.Nom << ": " << e.Message().toStdString();
        }
    }
    CryptageAES::LibererCle(contexte, cle);
}

// A key serves many messages, both ways, from several threads at once: each
// message starts from the key and a zero IV, a refused one included.
TEST(CryptageAES, AKeyServesManyMessagesAndThreads)
{
    HCRYPTPROV contexte = 0;
    HCRYPTKEY cle = 0;
    CryptageAES::CreerCle(Phrases[1], contexte, cle);
    const QString cleHex = CleOpenSsl(Phrases[1]);
    // The second round repeats every text after decryptions and refused messages, so any state
    // left in the key would change its result.
    for (int tour = 0; tour < 2; ++tour)
        for (const QString& texte : Textes) {
            SCOPED_TRACE(texte.toStdString());
            const QByteArray chiffre = WinCrypt::Chiffrer(cle, EnUtf16LE(texte));
            EXPECT_EQ(chiffre, OpenSslCbc(cleHex, EnUtf16LE(texte), false));
            // One byte less leaves an incomplete block, which is refused. The decryption on the
            // next line then shows that the same key still works.
            EXPECT_THROW(WinCrypt::Dechiffrer(cle, chiffre.left(chiffre.size() - 1)), EOSError);
            EXPECT_EQ(CryptageAES::Decrypter(cle, CryptageAES::Base64_Encode(chiffre)), texte);
        }
    const QString attendu = CryptageAES::Encrypter(cle, Textes[2]);
    std::vector<std::thread> fils;
    // Shared by the four threads, hence atomic. The threads only count differences, and the single
    // assertion is made after they have ended.
    std::atomic<int> differents = 0;
    for (int f = 0; f < 4; ++f)
        fils.emplace_back([&] {
            for (int i = 0; i < 300; ++i)
                if (CryptageAES::Encrypter(cle, Textes[2]) != attendu
                    || CryptageAES::Decrypter(cle, attendu) != Textes[2])
                    ++differents;
        });
    // All threads must end before the count is read and the key released, since they use both by
    // reference; destroying a thread that is still joinable would also terminate the program.
    for (std::thread& f : fils)
        f.join();
    EXPECT_EQ(differents, 0);
    CryptageAES::LibererCle(contexte, cle);
    EXPECT_THROW(CryptageAES::Decrypter(cle, attendu), EOSError);
}

// ---- AES-256-ECB hexadecimal form --------------------------------------------

QString CleEcbHex(const QString& Phrase)
{
    // Takes as many bytes as the phrase has characters, at most 32, and each character fills two
    // bytes, so only half of a short phrase counts. "court" gives the 5 bytes 63 00 6F 00 75, then
    // 27 zero bytes. A phrase of 32 characters or more contributes its first 16.
    QByteArray cle = EnUtf16LE(Phrase).left(std::min<qsizetype>(Phrase.size(), 32));
    cle.append(QByteArray(32 - cle.size(), '\0'));
    return QString::fromLatin1(cle.toHex());
}

// With -nopad the input must already be whole blocks, and decrypting leaves the zero fill in
// place. ECB takes no IV.
QByteArray OpenSslEcb(const QString& Phrase, const QByteArray& Entree, bool Dechiffrer)
{
    QStringList args{"enc", "-aes-256-ecb", "-nopad", "-K", CleEcbHex(Phrase)};
    if (Dechiffrer)
        args << "-d";
    return ExecuterCommande(QStringLiteral("openssl"), args, Entree);
}

// Lowest byte first: 300 gives 2C 01 00 00.
QByteArray LongueurLE(quint32 n)
{
    QByteArray o;
    for (int i = 0; i < 4; ++i)
        o.append(static_cast<char>((n >> (8 * i)) & 0xFF));
    return o;
}

// 17 bytes receive 15 zeros to reach 32, while 16 bytes or an empty array stay as they are. Zeros
// do not tell how many were added, so the true length has to travel in front of the blocks.
QByteArray ComplementZero(QByteArray Source)
{
    if (Source.size() % 16 != 0)
        Source.append(QByteArray(16 - Source.size() % 16, '\0'));
    return Source;
}

const QString PhrasesEcb[] = {
    QStringLiteral("0123456789ABCDEF"), // 16 characters: only the first 8 count
    QStringLiteral("court"),
    QStringLiteral("une phrase secrète de plus de trente-deux caractères"),
};

const QString TextesEcb[] = {
    QStringLiteral("a"),
    QStringLiteral("mot de passe éàç €"),
    QStringLiteral("exactement 16 ca"),
    QStringLiteral("un texte plus long que deux blocs de seize octets"),
};

TEST(CryptageAESFlux, HexadecimalFormMatchesTheCommandLine)
{
    for (const QString& phrase : PhrasesEcb) {
        for (const QString& texte : TextesEcb) {
            const QByteArray source = AnsiEncoder(texte);
            // Layout of the form: four length bytes in clear, then the encrypted blocks, all
            // written as upper-case hexadecimal. The length counts the bytes before the zero fill.
            const QByteArray attendu =
                LongueurLE(static_cast<quint32>(source.size())) + OpenSslEcb(phrase, ComplementZero(source), false);
            EXPECT_EQ(CryptageAES::EncrypterAES(phrase, texte), QString::fromLatin1(attendu.toHex().toUpper()))
                << texte.toStdString();
        }
    }
}

TEST(CryptageAESFlux, DecryptsWhatTheCommandLineEncrypted)
{
    for (const QString& phrase : PhrasesEcb) {
        for (const QString& texte : TextesEcb) {
            const QByteArray source = AnsiEncoder(texte);
            const QByteArray chiffre =
                LongueurLE(static_cast<quint32>(source.size())) + OpenSslEcb(phrase, ComplementZero(source), false);
            // toHex gives lower-case digits here, so decryption has to accept both cases.
            EXPECT_EQ(CryptageAES::DecrypterAES(phrase, QString::fromLatin1(chiffre.toHex())), texte);
            // And the command line reads ours.
            const QByteArray notre = QByteArray::fromHex(CryptageAES::EncrypterAES(phrase, texte).toLatin1());
            // mid(4) skips the length, which is not encrypted; what openssl returns still carries
            // the zero fill.
            EXPECT_EQ(OpenSslEcb(phrase, notre.mid(4), true), ComplementZero(source));
        }
    }
}

TEST(CryptageAESFlux, SixteenCharacterPhraseUsesOnlyItsFirstEight)
{
    EXPECT_EQ(CryptageAES::EncrypterAES(QStringLiteral("ABCDEFGHxxxxxxxx"), QStringLiteral("texte")),
              CryptageAES::EncrypterAES(QStringLiteral("ABCDEFGHyyyyyyyy"), QStringLiteral("texte")));
    // Here the eighth character differs, "x" against "H". It is the last one to enter the key, so
    // the results must differ.
    EXPECT_NE(CryptageAES::EncrypterAES(QStringLiteral("ABCDEFGxxxxxxxxx"), QStringLiteral("texte")),
              CryptageAES::EncrypterAES(QStringLiteral("ABCDEFGHyyyyyyyy"), QStringLiteral("texte")));
}

TEST(CryptageAESFlux, DecryptionTrimsBlanksAndEmptyTextRoundTrips)
{
    const QString phrase = PhrasesEcb[1];
    // Blanks at both ends do not survive the round trip, so this form cannot carry a text where
    // they matter.
    EXPECT_EQ(CryptageAES::DecrypterAES(phrase, CryptageAES::EncrypterAES(phrase, QStringLiteral("  abc\t\r\n"))),
              QStringLiteral("abc"));
    // An empty text is just its length, four zero bytes, with no block after it.
    EXPECT_EQ(CryptageAES::EncrypterAES(phrase, QString()), QStringLiteral("00000000"));
    EXPECT_EQ(CryptageAES::DecrypterAES(phrase, QStringLiteral("00000000")), QString());
}

TEST(CryptageAESFlux, MalformedInputRaises)
{
    const QString phrase = PhrasesEcb[1];
    // Three letters make 4 length bytes and one block, 40 hexadecimal digits, from which the first
    // two malformed inputs are cut.
    const QString bon = CryptageAES::EncrypterAES(phrase, QStringLiteral("abc"));
    EXPECT_THROW(CryptageAES::DecrypterAES(phrase, QStringLiteral("ZZ") + bon.mid(2)), EConvertError);
    // Two digits less leave 15 encrypted bytes, which is not a whole block.
    EXPECT_THROW(CryptageAES::DecrypterAES(phrase, bon.left(bon.size() - 2)), EAESError);
    // Two bytes are too few for the four-byte length, so reading fails before any decryption.
    EXPECT_THROW(CryptageAES::DecrypterAES(phrase, QStringLiteral("0300")), EStreamError);
}

} // namespace
