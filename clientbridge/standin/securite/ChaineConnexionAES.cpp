/*
 * Turns a login record into one Base64 text and back. Both directions derive the key the same way
 * and share one cipher routine, whose flag picks encryption or decryption. Encrypting throws when
 * the random source or the cipher fails. Decrypting reports bad input by returning nothing and
 * filling Erreur, after checking in turn the Base64, the length, the padding and the JSON.
 */
#include "clientbridge/standin/securite/ChaineConnexionAES.h"

#include "foundation/runtime/Exception.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {

constexpr int TailleBloc = 16;

struct LibererCtx
{
    void operator()(EVP_CIPHER_CTX* Ctx) const { EVP_CIPHER_CTX_free(Ctx); }
};

QByteArray CleDe(const QString& Cle)
{
    return QCryptographicHash::hash(Cle.toUtf8(), QCryptographicHash::Sha256).left(TailleBloc);
}

// Empty on failure (a wrong key shows as bad padding).
std::optional<QByteArray> Appliquer(bool Chiffrer, const QByteArray& Cle, const QByteArray& Iv,
                                    const QByteArray& Entree)
{
    // The unique_ptr frees the context on every return below, the early ones included.
    std::unique_ptr<EVP_CIPHER_CTX, LibererCtx> ctx(EVP_CIPHER_CTX_new());
    if (!ctx
        || EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr,
                             reinterpret_cast<const unsigned char*>(Cle.constData()),
                             reinterpret_cast<const unsigned char*>(Iv.constData()), Chiffrer ? 1 : 0)
            != 1)
        return std::nullopt;
    // Padding can add up to one whole block: 30 bytes encrypt to 32, but 32 encrypt to 48, so the
    // buffer needs the extra 16.
    QByteArray sortie(Entree.size() + TailleBloc, '\0');
    int n = 0;
    int fin = 0;
    // The final call writes just after the n bytes already produced. When decrypting, it is the
    // call that checks the padding.
    if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(sortie.data()), &n,
                         reinterpret_cast<const unsigned char*>(Entree.constData()), int(Entree.size()))
            != 1
        || EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(sortie.data()) + n, &fin) != 1)
        return std::nullopt;
    sortie.resize(n + fin);
    return sortie;
}

} // namespace

QString ChaineConnexionAES::Chiffrer(const TChaineConnexion& Chaine, const QString& Cle)
{
    const QJsonObject objet{{QStringLiteral("login"), Chaine.Login},
                            {QStringLiteral("motDePasse"), Chaine.MotDePasse},
                            {QStringLiteral("serveur"), Chaine.Serveur},
                            {QStringLiteral("bDD"), Chaine.BDD},
                            {QStringLiteral("codeDossier"), Chaine.CodeDossier}};
    // The IV is drawn anew for each string and travels in clear at its head, where Dechiffrer
    // takes it back.
    QByteArray iv(TailleBloc, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(iv.data()), TailleBloc) != 1)
        throw Exception(QStringLiteral("Tirage du vecteur d'initialisation impossible."));
    const std::optional<QByteArray> chiffre =
        Appliquer(true, CleDe(Cle), iv, QJsonDocument(objet).toJson(QJsonDocument::Compact));
    if (!chiffre)
        throw Exception(QStringLiteral("Chiffrement de la chaîne de connexion impossible."));
    return QString::fromLatin1(QByteArray(iv + *chiffre).toBase64());
}

std::optional<TChaineConnexion> ChaineConnexionAES::Dechiffrer(const QString& Texte, const QString& Cle,
                                                               QString& Erreur)
{
    const QByteArray::FromBase64Result base64 =
        QByteArray::fromBase64Encoding(Texte.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // An empty text decodes without any error, so it needs a test of its own.
    if (!base64 || Texte.trimmed().isEmpty()) {
        Erreur = QStringLiteral("La chaîne de connexion n'est pas un texte Base64.");
        return std::nullopt;
    }
    const QByteArray octets = *base64;
    // The least valid size is 32: the IV plus one block, since padding fills a block even for an
    // empty text. 40 bytes pass the first test but fail the second.
    if (octets.size() < 2 * TailleBloc || octets.size() % TailleBloc != 0) {
        Erreur = QStringLiteral("La chaîne de connexion est tronquée.");
        return std::nullopt;
    }
    const std::optional<QByteArray> clair =
        Appliquer(false, CleDe(Cle), octets.left(TailleBloc), octets.mid(TailleBloc));
    QJsonParseError erreurJson;
    // A wrong key can still give valid padding by chance, about once in 256, so the JSON parse
    // acts as a second filter.
    const QJsonDocument document = clair ? QJsonDocument::fromJson(*clair, &erreurJson) : QJsonDocument();
    if (!clair || erreurJson.error != QJsonParseError::NoError || !document.isObject()) {
        Erreur = QStringLiteral("La chaîne de connexion ne peut être déchiffrée avec cette clé.");
        return std::nullopt;
    }
    const QJsonObject objet = document.object();
    // A member that is missing or not a string reads as an empty string; it does not make the
    // decoding fail.
    return TChaineConnexion{
        objet.value(QStringLiteral("login")).toString(), objet.value(QStringLiteral("motDePasse")).toString(),
        objet.value(QStringLiteral("serveur")).toString(), objet.value(QStringLiteral("bDD")).toString(),
        objet.value(QStringLiteral("codeDossier")).toString()};
}
