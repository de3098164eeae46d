#include "data/engines/web/CryptageAES.h"

#include "foundation/runtime/SysUtils.h"

#include <QtEndian>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

using CleAES128 = std::array<unsigned char, 16>;

struct LibererCtx
{
    void operator()(EVP_CIPHER_CTX* Ctx) const { EVP_CIPHER_CTX_free(Ctx); }
};
using ContexteAES = std::unique_ptr<EVP_CIPHER_CTX, LibererCtx>;

struct Entree
{
    bool EstCle = false;
    CleAES128 Octets{};
    // Contexts already set up with the key, free for the next message: one
    // list to encrypt, one to decrypt. Setting a key up costs more than a
    // short message.
    std::vector<ContexteAES> Libres[2];
};

// Handles are small integers over this table, so that a stale or made-up
// handle is refused instead of being dereferenced.
struct TableCles
{
    std::mutex Verrou;
    std::unordered_map<quint32, Entree> Entrees;
    quint32 Dernier = 0;

    quint32 Ajouter(Entree E)
    {
        std::lock_guard garde(Verrou);
        do
            ++Dernier;
        while (Dernier == 0 || Entrees.count(Dernier) != 0);
        Entrees.emplace(Dernier, std::move(E));
        return Dernier;
    }
};

TableCles& Table()
{
    // Never destroyed: its contexts must not be freed after OpenSSL's own
    // clean-up at exit.
    static TableCles* const table = new TableCles;
    return *table;
}

QByteArray Utf16LE(const QString& Texte)
{
    QByteArray octets(Texte.size() * 2, Qt::Uninitialized);
    qToLittleEndian<char16_t>(Texte.utf16(), Texte.size(), octets.data());
    return octets;
}

QString DepuisUtf16LE(const QByteArray& Octets)
{
    // A lone last byte cannot be a character: it is left out.
    QString texte(Octets.size() / 2, Qt::Uninitialized);
    qFromLittleEndian<char16_t>(Octets.constData(), texte.size(), texte.data());
    return texte;
}

// The algorithms fetched once: OpenSSL 3 fetches a legacy cipher again at
// each initialisation, a lookup that costs more than a short message.
const EVP_CIPHER* Aes128Cbc()
{
    static const EVP_CIPHER* const algo = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
    return algo;
}

const EVP_CIPHER* Aes256Ecb()
{
    static const EVP_CIPHER* const algo = EVP_CIPHER_fetch(nullptr, "AES-256-ECB", nullptr);
    return algo;
}

// One whole message through a context set up for it; false when OpenSSL
// refuses it (bad padding, wrong length), nothing of it then kept.
bool TraiterMessage(EVP_CIPHER_CTX* Ctx, const QByteArray& Entree, QByteArray& Sortie)
{
    Sortie.resize(Entree.size() + 32);
    int n = 0;
    int fin = 0;
    auto* out = reinterpret_cast<unsigned char*>(Sortie.data());
    if (EVP_CipherUpdate(Ctx, out, &n, reinterpret_cast<const unsigned char*>(Entree.constData()),
                         static_cast<int>(Entree.size()))
            != 1
        || EVP_CipherFinal_ex(Ctx, out + n, &fin) != 1) {
        OPENSSL_cleanse(Sortie.data(), static_cast<size_t>(Sortie.size()));
        Sortie.clear();
        return false;
    }
    Sortie.resize(n + fin);
    return true;
}

// One whole message through an EVP cipher set up for it alone.
bool Transformer(const EVP_CIPHER* Algo, const unsigned char* Cle, bool Chiffrement, bool Remplissage,
                 const QByteArray& Entree, QByteArray& Sortie)
{
    ContexteAES ctx(EVP_CIPHER_CTX_new());
    const unsigned char iv[16] = {};
    if (!ctx || EVP_CipherInit_ex(ctx.get(), Algo, nullptr, Cle, iv, Chiffrement ? 1 : 0) != 1)
        return false;
    EVP_CIPHER_CTX_set_padding(ctx.get(), Remplissage ? 1 : 0);
    return TraiterMessage(ctx.get(), Entree, Sortie);
}

// AES-128-CBC with padding and a zero IV under a key of the table, on a
// context set up once for that key and direction.
class TMessageAES128
{
public:
    TMessageAES128(HCRYPTKEY Cle, bool Chiffrement) : FCle(Cle), FSens(Chiffrement ? 1 : 0)
    {
        CleAES128 octets{};
        {
            auto& table = Table();
            std::lock_guard garde(table.Verrou);
            const auto it = table.Entrees.find(Cle);
            if (Cle == 0 || it == table.Entrees.end() || !it->second.EstCle)
                WinCrypt::LeverErreur(WinCrypt::NTE_BAD_KEY);
            auto& libres = it->second.Libres[FSens];
            if (!libres.empty()) {
                FCtx = std::move(libres.back());
                libres.pop_back();
                return;
            }
            octets = it->second.Octets;
        }
        FCtx.reset(EVP_CIPHER_CTX_new());
        const unsigned char iv[16] = {};
        const bool pret = FCtx && EVP_CipherInit_ex(FCtx.get(), Aes128Cbc(), nullptr, octets.data(), iv, FSens) == 1;
        OPENSSL_cleanse(octets.data(), octets.size());
        if (!pret)
            WinCrypt::LeverErreur(WinCrypt::NTE_BAD_DATA);
    }
    // A context is given back only after a message that went through: the
    // next one starts from the key and a zero IV again.
    ~TMessageAES128()
    {
        if (!FRendre)
            return;
        auto& table = Table();
        std::lock_guard garde(table.Verrou);
        const auto it = table.Entrees.find(FCle);
        // Its key destroyed meanwhile, the context goes with it.
        if (it != table.Entrees.end() && it->second.EstCle)
            it->second.Libres[FSens].push_back(std::move(FCtx));
    }
    TMessageAES128(const TMessageAES128&) = delete;
    TMessageAES128& operator=(const TMessageAES128&) = delete;

    // False when OpenSSL refuses the message (bad padding, wrong length).
    bool Transformer(const QByteArray& Entree, QByteArray& Sortie)
    {
        const unsigned char iv[16] = {};
        FRendre = EVP_CipherInit_ex(FCtx.get(), nullptr, nullptr, nullptr, iv, FSens) == 1
            && TraiterMessage(FCtx.get(), Entree, Sortie);
        return FRendre;
    }

private:
    HCRYPTKEY FCle;
    int FSens;
    ContexteAES FCtx;
    bool FRendre = false;
};

} // namespace

// ---- WinCrypt ---------------------------------------------------------------

void WinCrypt::LeverErreur(qint32 Code)
{
    QString texte;
    switch (Code) {
    case ERROR_INVALID_HANDLE: texte = QStringLiteral("Descripteur non valide."); break;
    case NTE_BAD_KEY: texte = QStringLiteral("Clé incorrecte."); break;
    case NTE_BAD_DATA: texte = QStringLiteral("Données incorrectes."); break;
    case NTE_BAD_PROV_TYPE: texte = QStringLiteral("Type de fournisseur spécifié non valide."); break;
    default: texte = QStringLiteral("Erreur inconnue."); break;
    }
    throw EOSError(QStringLiteral("Erreur système. Code : %1.\r\n%2").arg(QString::number(Code), texte), Code);
}

HCRYPTPROV WinCrypt::__CryptAcquireContext(quint32 TypeFournisseur)
{
    if (TypeFournisseur != PROV_RSA_AES)
        LeverErreur(NTE_BAD_PROV_TYPE);
    return Table().Ajouter(Entree{});
}

HCRYPTKEY WinCrypt::__AES128_DeriveKeyFromPassword(HCRYPTPROV Contexte, const QString& MotDePasse)
{
    {
        auto& table = Table();
        std::lock_guard garde(table.Verrou);
        const auto it = table.Entrees.find(Contexte);
        if (Contexte == 0 || it == table.Entrees.end() || it->second.EstCle)
            LeverErreur(ERROR_INVALID_HANDLE);
    }
    QByteArray octets = Utf16LE(MotDePasse);
    unsigned char condensat[EVP_MAX_MD_SIZE];
    unsigned int taille = 0;
    const bool ok =
        EVP_Digest(octets.constData(), static_cast<size_t>(octets.size()), condensat, &taille, EVP_sha256(), nullptr)
        == 1;
    OPENSSL_cleanse(octets.data(), static_cast<size_t>(octets.size()));
    if (!ok)
        LeverErreur(NTE_BAD_DATA);
    Entree cle;
    cle.EstCle = true;
    std::copy_n(condensat, cle.Octets.size(), cle.Octets.begin());
    OPENSSL_cleanse(condensat, sizeof condensat);
    const HCRYPTKEY handle = Table().Ajouter(std::move(cle));
    OPENSSL_cleanse(cle.Octets.data(), cle.Octets.size());
    return handle;
}

QByteArray WinCrypt::Chiffrer(HCRYPTKEY Cle, const QByteArray& Clair)
{
    QByteArray sortie;
    if (!TMessageAES128(Cle, true).Transformer(Clair, sortie))
        LeverErreur(NTE_BAD_DATA);
    return sortie;
}

QByteArray WinCrypt::Dechiffrer(HCRYPTKEY Cle, const QByteArray& Chiffre)
{
    TMessageAES128 message(Cle, false);
    QByteArray sortie;
    if (Chiffre.isEmpty() || !message.Transformer(Chiffre, sortie))
        LeverErreur(NTE_BAD_DATA);
    return sortie;
}

void WinCrypt::DetruireCle(HCRYPTKEY Cle)
{
    auto& table = Table();
    std::lock_guard garde(table.Verrou);
    const auto it = table.Entrees.find(Cle);
    if (it == table.Entrees.end() || !it->second.EstCle)
        return;
    // Freeing a context wipes the key schedule it holds.
    OPENSSL_cleanse(it->second.Octets.data(), it->second.Octets.size());
    table.Entrees.erase(it);
}

void WinCrypt::LibererContexte(HCRYPTPROV Contexte)
{
    auto& table = Table();
    std::lock_guard garde(table.Verrou);
    const auto it = table.Entrees.find(Contexte);
    if (it != table.Entrees.end() && !it->second.EstCle)
        table.Entrees.erase(it);
}

// ---- CryptageAES ------------------------------------------------------------

void CryptageAES::CreerCle(const QString& PhraseSecrete, HCRYPTPROV& Contexte, HCRYPTKEY& Cle)
{
    Contexte = WinCrypt::__CryptAcquireContext(WinCrypt::PROV_RSA_AES);
    try {
        Cle = WinCrypt::__AES128_DeriveKeyFromPassword(Contexte, PhraseSecrete);
    } catch (...) {
        WinCrypt::LibererContexte(Contexte);
        Contexte = 0;
        throw;
    }
}

void CryptageAES::LibererCle(HCRYPTPROV Contexte, HCRYPTKEY Cle)
{
    WinCrypt::DetruireCle(Cle);
    WinCrypt::LibererContexte(Contexte);
}

QString CryptageAES::EncrypterDouble(HCRYPTKEY CleFixe, HCRYPTKEY CleSecondaire, const QString& Texte)
{
    if (Texte.isEmpty())
        return QString();
    return Base64_Encode(WinCrypt::Chiffrer(CleSecondaire, WinCrypt::Chiffrer(CleFixe, Utf16LE(Texte))));
}

QString CryptageAES::DecrypterDouble(HCRYPTKEY CleFixe, HCRYPTKEY CleSecondaire, const QString& Texte)
{
    if (Texte.isEmpty())
        return QString();
    const QByteArray clair = WinCrypt::Dechiffrer(CleFixe, WinCrypt::Dechiffrer(CleSecondaire, Base64_Decode(Texte)));
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(clair.constData()), clair.size() / 2);
}

QByteArray CryptageAES::SignatureSession(const QByteArray& Secret, const QString& Action, const QByteArray& Corps)
{
    const QByteArray texte = Action.toUtf8() + '\n' + Corps;
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int taille = 0;
    if (!HMAC(EVP_sha256(), Secret.constData(), int(Secret.size()),
              reinterpret_cast<const unsigned char*>(texte.constData()), size_t(texte.size()), mac, &taille))
        throw EAESError(QStringLiteral("Signature de la requête impossible."));
    return QByteArray(reinterpret_cast<const char*>(mac), int(taille)).toHex();
}

namespace {

// A key made for one call and released whatever happens.
class CleTemporaire
{
public:
    explicit CleTemporaire(const QString& PhraseSecrete) { CryptageAES::CreerCle(PhraseSecrete, FContexte, FCle); }
    ~CleTemporaire() { CryptageAES::LibererCle(FContexte, FCle); }
    CleTemporaire(const CleTemporaire&) = delete;
    CleTemporaire& operator=(const CleTemporaire&) = delete;
    HCRYPTKEY Cle() const { return FCle; }

private:
    HCRYPTPROV FContexte = 0;
    HCRYPTKEY FCle = 0;
};

} // namespace

QString CryptageAES::Encrypter(const QString& PhraseSecrete, const QString& Texte)
{
    if (Texte.isEmpty())
        return QString();
    const CleTemporaire cle(PhraseSecrete);
    return Encrypter(cle.Cle(), Texte);
}

QString CryptageAES::Encrypter(HCRYPTKEY Cle, const QString& Texte)
{
    return Base64_Encode(WinCrypt::Chiffrer(Cle, Utf16LE(Texte)));
}

QString CryptageAES::Decrypter(const QString& PhraseSecrete, const QString& Texte)
{
    if (Texte.isEmpty())
        return QString();
    const CleTemporaire cle(PhraseSecrete);
    return Decrypter(cle.Cle(), Texte);
}

QString CryptageAES::Decrypter(HCRYPTKEY Cle, const QString& Texte)
{
    return DepuisUtf16LE(WinCrypt::Dechiffrer(Cle, Base64_Decode(Texte)));
}

QString CryptageAES::EncrypterAES128Url(HCRYPTKEY Cle, const QString& Texte)
{
    QString texte = Encrypter(Cle, Texte);
    texte.replace(u'+', u'-');
    texte.replace(u'/', u'_');
    return texte;
}

QString CryptageAES::Base64_Encode(const QByteArray& Octets)
{
    return QString::fromLatin1(Octets.toBase64());
}

namespace {

// The value of a character of the standard alphabet, -1 for any other.
int ValeurBase64(char16_t C)
{
    if (C >= u'A' && C <= u'Z')
        return C - u'A';
    if (C >= u'a' && C <= u'z')
        return C - u'a' + 26;
    if (C >= u'0' && C <= u'9')
        return C - u'0' + 52;
    if (C == u'+')
        return 62;
    if (C == u'/')
        return 63;
    return -1;
}

// Well-formed text only (whole quads of the standard alphabet, at most two
// "=" at the end), read straight from its characters; false for any other.
bool DecoderBase64Strict(const QString& Texte, QByteArray& Octets)
{
    const qsizetype n = Texte.size();
    if (n % 4 != 0)
        return false;
    const char16_t* c = QStringView(Texte).utf16();
    const int remplissage = n == 0 ? 0 : (c[n - 1] == u'=') + (c[n - 1] == u'=' && c[n - 2] == u'=');
    Octets.resize(n / 4 * 3 - remplissage);
    auto* sortie = reinterpret_cast<unsigned char*>(Octets.data());
    qsizetype ecrits = 0;
    for (qsizetype i = 0; i < n; i += 4) {
        const bool dernier = i + 4 == n;
        const int a = ValeurBase64(c[i]);
        const int b = ValeurBase64(c[i + 1]);
        const int cc = dernier && remplissage == 2 ? 0 : ValeurBase64(c[i + 2]);
        const int d = dernier && remplissage >= 1 ? 0 : ValeurBase64(c[i + 3]);
        if ((a | b | cc | d) < 0)
            return false;
        const quint32 quad = (quint32(a) << 18) | (quint32(b) << 12) | (quint32(cc) << 6) | quint32(d);
        sortie[ecrits++] = static_cast<unsigned char>(quad >> 16);
        if (ecrits < Octets.size())
            sortie[ecrits++] = static_cast<unsigned char>(quad >> 8);
        if (ecrits < Octets.size())
            sortie[ecrits++] = static_cast<unsigned char>(quad);
    }
    return true;
}

} // namespace

QByteArray CryptageAES::Base64_Decode(const QString& Texte)
{
    // Each post carries many encrypted fields: the usual well-formed text is
    // decoded without a copy; any other as Qt decodes it, leniently.
    QByteArray octets;
    if (DecoderBase64Strict(Texte, octets))
        return octets;
    return QByteArray::fromBase64(Texte.toLatin1());
}

// ---- AES-256-ECB hexadecimal form -------------------------------------------

namespace {

using CleAES256 = std::array<unsigned char, 32>;

CleAES256 CleFlux(const QString& PhraseSecrete)
{
    CleAES256 cle{};
    QByteArray octets = Utf16LE(PhraseSecrete);
    // As many bytes as the phrase has characters: a 16-character phrase
    // gives its first 8 characters.
    const auto n = static_cast<size_t>(std::min<qsizetype>(PhraseSecrete.size(), 32));
    std::copy_n(octets.constData(), n, cle.begin());
    OPENSSL_cleanse(octets.data(), static_cast<size_t>(octets.size()));
    return cle;
}

} // namespace

QString CryptageAES::EncrypterAES(const QString& PhraseSecrete, const QString& Texte)
{
    QByteArray source = AnsiEncoder(Texte);
    const auto longueur = static_cast<quint32>(source.size());
    QByteArray sortie;
    for (int i = 0; i < 4; ++i)
        sortie.append(static_cast<char>((longueur >> (8 * i)) & 0xFF));
    if (source.size() % 16 != 0)
        source.append(QByteArray(16 - source.size() % 16, '\0'));
    CleAES256 cle = CleFlux(PhraseSecrete);
    QByteArray blocs;
    const bool ok = Transformer(Aes256Ecb(), cle.data(), true, false, source, blocs);
    OPENSSL_cleanse(cle.data(), cle.size());
    if (!ok)
        throw EAESError(QStringLiteral("Échec du chiffrement AES"));
    sortie.append(blocs);
    return QString::fromLatin1(sortie.toHex().toUpper());
}

QString CryptageAES::DecrypterAES(const QString& PhraseSecrete, const QString& Texte)
{
    QByteArray octets;
    octets.reserve(Texte.size() / 2);
    for (qsizetype i = 0; i + 1 < Texte.size(); i += 2)
        octets.append(static_cast<char>(StrToInt(u'$' + Texte.mid(i, 2))));
    if (octets.size() < 4)
        throw EStreamError(QStringLiteral("Erreur de lecture du flux"));
    const QByteArray blocs = octets.mid(4);
    if (blocs.size() % 16 != 0)
        throw EAESError(QStringLiteral("Taille de tampon incorrecte pour le déchiffrement"));
    CleAES256 cle = CleFlux(PhraseSecrete);
    QByteArray clair;
    const bool ok = Transformer(Aes256Ecb(), cle.data(), false, false, blocs, clair);
    OPENSSL_cleanse(cle.data(), cle.size());
    if (!ok)
        throw EAESError(QStringLiteral("Échec du déchiffrement AES"));
    return Trim(AnsiDecoder(clair));
}
