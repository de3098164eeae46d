#include "data/engines/web/CryptageAES.h"

#include "foundation/runtime/SysUtils.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

using CleAES128 = std::array<unsigned char, 16>;

struct Entree
{
    bool EstCle = false;
    CleAES128 Octets{};
};

// Handles are small integers over this table, so that a stale or made-up
// handle is refused instead of being dereferenced.
struct TableCles
{
    std::mutex Verrou;
    std::unordered_map<quint32, Entree> Entrees;
    quint32 Dernier = 0;

    quint32 Ajouter(const Entree& E)
    {
        std::lock_guard garde(Verrou);
        do
            ++Dernier;
        while (Dernier == 0 || Entrees.count(Dernier) != 0);
        Entrees.emplace(Dernier, E);
        return Dernier;
    }
};

TableCles& Table()
{
    static TableCles table;
    return table;
}

QByteArray Utf16LE(const QString& Texte)
{
    QByteArray octets;
    octets.reserve(Texte.size() * 2);
    for (const QChar c : Texte) {
        octets.append(static_cast<char>(c.unicode() & 0xFF));
        octets.append(static_cast<char>(c.unicode() >> 8));
    }
    return octets;
}

QString DepuisUtf16LE(const QByteArray& Octets)
{
    QString texte;
    texte.reserve(Octets.size() / 2);
    // A lone last byte cannot be a character: it is left out.
    for (qsizetype i = 0; i + 1 < Octets.size(); i += 2)
        texte.append(QChar(static_cast<char16_t>(static_cast<unsigned char>(Octets[i])
                                                 | (static_cast<unsigned char>(Octets[i + 1]) << 8))));
    return texte;
}

CleAES128 CleDuHandle(HCRYPTKEY Cle)
{
    auto& table = Table();
    std::lock_guard garde(table.Verrou);
    const auto it = table.Entrees.find(Cle);
    if (Cle == 0 || it == table.Entrees.end() || !it->second.EstCle)
        WinCrypt::LeverErreur(WinCrypt::NTE_BAD_KEY);
    return it->second.Octets;
}

struct LibererCtx
{
    void operator()(EVP_CIPHER_CTX* Ctx) const { EVP_CIPHER_CTX_free(Ctx); }
};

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

// One whole message through an EVP cipher; false when OpenSSL refuses it
// (bad padding, wrong length).
bool Transformer(const EVP_CIPHER* Algo, const unsigned char* Cle, bool Chiffrement, bool Remplissage,
                 const QByteArray& Entree, QByteArray& Sortie)
{
    std::unique_ptr<EVP_CIPHER_CTX, LibererCtx> ctx(EVP_CIPHER_CTX_new());
    const unsigned char iv[16] = {};
    if (!ctx || EVP_CipherInit_ex(ctx.get(), Algo, nullptr, Cle, iv, Chiffrement ? 1 : 0) != 1)
        return false;
    EVP_CIPHER_CTX_set_padding(ctx.get(), Remplissage ? 1 : 0);
    Sortie.resize(Entree.size() + 32);
    int n = 0;
    int fin = 0;
    auto* out = reinterpret_cast<unsigned char*>(Sortie.data());
    if (EVP_CipherUpdate(ctx.get(), out, &n, reinterpret_cast<const unsigned char*>(Entree.constData()),
                         static_cast<int>(Entree.size()))
            != 1
        || EVP_CipherFinal_ex(ctx.get(), out + n, &fin) != 1) {
        OPENSSL_cleanse(Sortie.data(), static_cast<size_t>(Sortie.size()));
        Sortie.clear();
        return false;
    }
    Sortie.resize(n + fin);
    return true;
}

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
    const HCRYPTKEY handle = Table().Ajouter(cle);
    OPENSSL_cleanse(cle.Octets.data(), cle.Octets.size());
    return handle;
}

QByteArray WinCrypt::Chiffrer(HCRYPTKEY Cle, const QByteArray& Clair)
{
    CleAES128 cle = CleDuHandle(Cle);
    QByteArray sortie;
    const bool ok = Transformer(Aes128Cbc(), cle.data(), true, true, Clair, sortie);
    OPENSSL_cleanse(cle.data(), cle.size());
    if (!ok)
        LeverErreur(NTE_BAD_DATA);
    return sortie;
}

QByteArray WinCrypt::Dechiffrer(HCRYPTKEY Cle, const QByteArray& Chiffre)
{
    CleAES128 cle = CleDuHandle(Cle);
    QByteArray sortie;
    const bool ok = !Chiffre.isEmpty() && Transformer(Aes128Cbc(), cle.data(), false, true, Chiffre, sortie);
    OPENSSL_cleanse(cle.data(), cle.size());
    if (!ok)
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

QByteArray CryptageAES::Base64_Decode(const QString& Texte)
{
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
