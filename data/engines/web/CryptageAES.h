#pragma once
// Symmetric encryption of texts exchanged with the SQL web service and kept
// in settings. The byte formats are shared with peers and stored values:
// AES-128-CBC (zero IV, PKCS #7) under the first 16 bytes of the SHA-256
// digest of the pass phrase's UTF-16LE bytes, texts as UTF-16LE, results in
// Base64; and an AES-256-ECB form written in hexadecimal.

#include "foundation/runtime/Exception.h"

#include <QByteArray>
#include <QString>

// Handles of the key layer below; 0 is no handle.
using HCRYPTPROV = quint32;
using HCRYPTKEY = quint32;

// The small key layer the helpers stand on: provider contexts and AES-128
// keys derived from pass phrases, held in a process-wide table and used by
// handle. Failures raise EOSError with the codes below.
class WinCrypt
{
public:
    static constexpr quint32 PROV_RSA_AES = 24;

    static constexpr qint32 ERROR_INVALID_HANDLE = 6;
    static constexpr qint32 NTE_BAD_KEY = static_cast<qint32>(0x80090003u);
    static constexpr qint32 NTE_BAD_DATA = static_cast<qint32>(0x80090005u);
    static constexpr qint32 NTE_BAD_PROV_TYPE = static_cast<qint32>(0x80090014u);

    // A new context of the provider type (only PROV_RSA_AES exists here).
    static HCRYPTPROV __CryptAcquireContext(quint32 TypeFournisseur);
    // An AES-128 key in CBC mode: the first 16 bytes of SHA-256(UTF-16LE).
    static HCRYPTKEY __AES128_DeriveKeyFromPassword(HCRYPTPROV Contexte, const QString& MotDePasse);

    // Whole messages ("final data"): PKCS #7 padding, zero IV.
    static QByteArray Chiffrer(HCRYPTKEY Cle, const QByteArray& Clair);
    static QByteArray Dechiffrer(HCRYPTKEY Cle, const QByteArray& Chiffre);

    // Forget a key or a context; 0 or an unknown handle does nothing. The
    // key bytes are wiped.
    static void DetruireCle(HCRYPTKEY Cle);
    static void LibererContexte(HCRYPTPROV Contexte);

    // Raises EOSError with the system's text of the code.
    [[noreturn]] static void LeverErreur(qint32 Code);
};

// The AES-256-ECB stream form refuses data that is not whole blocks.
class EAESError : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EAESError"); }
};

class CryptageAES
{
public:
    // A new context and the key of the pass phrase; the caller releases
    // both with LibererCle.
    static void CreerCle(const QString& PhraseSecrete, HCRYPTPROV& Contexte, HCRYPTKEY& Cle);
    static void LibererCle(HCRYPTPROV Contexte, HCRYPTKEY Cle);

    // Encrypted with the fixed key, then with the second key, in Base64;
    // the empty text stays empty.
    static QString EncrypterDouble(HCRYPTKEY CleFixe, HCRYPTKEY CleSecondaire, const QString& Texte);
    // The inverse; raises EAESError when the text does not decrypt.
    static QString DecrypterDouble(HCRYPTKEY CleFixe, HCRYPTKEY CleSecondaire, const QString& Texte);

    // The proof that a post belongs to a session of the SQL web service:
    // HMAC-SHA256 keyed by the session's secret over the action's name, a
    // line break and the body's bytes, in hexadecimal. Whoever copies a
    // post off the wire can replay it, never change it.
    static QByteArray SignatureSession(const QByteArray& Secret, const QString& Action, const QByteArray& Corps);
    // The header that carries it ("Nom: identifiant signature").
    static inline const QByteArray EnteteSession = QByteArrayLiteral("X-Qel-Session");

    // The empty text stays empty; the key lives for this call only.
    static QString Encrypter(const QString& PhraseSecrete, const QString& Texte);
    // The empty text gives one encrypted padding block.
    static QString Encrypter(HCRYPTKEY Cle, const QString& Texte);
    static QString Decrypter(const QString& PhraseSecrete, const QString& Texte);
    static QString Decrypter(HCRYPTKEY Cle, const QString& Texte);
    // Encrypter with the URL-safe alphabet ("-" and "_"), "=" kept.
    static QString EncrypterAES128Url(HCRYPTKEY Cle, const QString& Texte);

    // Standard alphabet, "=" padding, no line breaks.
    static QString Base64_Encode(const QByteArray& Octets);
    static QByteArray Base64_Decode(const QString& Texte);

    // AES-256-ECB over the text's Windows-1252 bytes, behind its length
    // (32-bit little-endian), in upper-case hexadecimal; the key is the
    // first min(length, 32) bytes of the pass phrase's UTF-16LE form,
    // zero-filled to 32 bytes.
    static QString EncrypterAES(const QString& PhraseSecrete, const QString& Texte);
    // The result is trimmed (the zero padding goes with blanks and control
    // characters at both ends).
    static QString DecrypterAES(const QString& PhraseSecrete, const QString& Texte);
};
