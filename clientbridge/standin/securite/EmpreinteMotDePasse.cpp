/*
 * Derives a salted hash from a password and later checks a candidate against it. Both paths go
 * through the same derivation, and the check reuses the salt and count kept in the record.
 * Creating a record throws on a bad count or a library failure.
 */
#include "clientbridge/standin/securite/EmpreinteMotDePasse.h"

#include "foundation/runtime/Exception.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

constexpr int TailleHachage = 32;

QByteArray Deriver(const QString& MotDePasse, const QByteArray& Sel, int Iterations)
{
    const QByteArray clair = MotDePasse.toUtf8();
    QByteArray resultat(TailleHachage, '\0');
    // A count below 1 is refused before the library is called, and ends in the same exception as a
    // failed derivation.
    if (Iterations < 1
        || PKCS5_PBKDF2_HMAC(clair.constData(), static_cast<int>(clair.size()),
                             reinterpret_cast<const unsigned char*>(Sel.constData()), static_cast<int>(Sel.size()),
                             Iterations, EVP_sha256(), TailleHachage, reinterpret_cast<unsigned char*>(resultat.data()))
            != 1)
        throw Exception(QStringLiteral("Calcul de l'empreinte du mot de passe impossible."));
    return resultat;
}

} // namespace

TEmpreinteMotDePasse TEmpreinteMotDePasse::Calculer(const QString& MotDePasse, int Iterations)
{
    QByteArray sel(TailleSel, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(sel.data()), TailleSel) != 1)
        throw Exception(QStringLiteral("Tirage du sel du mot de passe impossible."));
    return Calculer(MotDePasse, sel, Iterations);
}

TEmpreinteMotDePasse TEmpreinteMotDePasse::Calculer(const QString& MotDePasse, const QByteArray& Sel, int Iterations)
{
    TEmpreinteMotDePasse empreinte;
    empreinte.Sel = QString::fromLatin1(Sel.toHex());
    empreinte.Iterations = Iterations;
    empreinte.Hachage = QString::fromLatin1(Deriver(MotDePasse, Sel, Iterations).toHex());
    return empreinte;
}

bool TEmpreinteMotDePasse::Verifier(const QString& MotDePasse) const
{
    // fromHex skips characters that are not hexadecimal, so damage shows in the length: 64 digits
    // must give 32 bytes.
    const QByteArray attendu = QByteArray::fromHex(Hachage.toLatin1());
    const QByteArray sel = QByteArray::fromHex(Sel.toLatin1());
    // Tested first so that a bad stored count gives false where Deriver would throw, and so that
    // the comparison below has 32 bytes on both sides.
    if (attendu.size() != TailleHachage || sel.isEmpty() || Iterations < 1)
        return false;
    const QByteArray calcule = Deriver(MotDePasse, sel, Iterations);
    return CRYPTO_memcmp(calcule.constData(), attendu.constData(), TailleHachage) == 0;
}
