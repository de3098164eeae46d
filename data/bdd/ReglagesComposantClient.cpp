/*
 * Reads the shared keys and phrases from the current user's registry, falling back to the
 * defaults, and encrypts or decrypts the token with one of them. Nothing is cached: each call
 * reads the registry again, so a changed setting applies at once.
 */
#include "data/bdd/ReglagesComposantClient.h"

#include "data/engines/web/CryptageAES.h"
#include "foundation/platform/QELRegistre.h"

namespace {

// A value of another type reads as absent: the default then applies.
QString LireReglage(const QString& Valeur)
{
    try {
        return QELRegistre::Lire(HKEY_CURRENT_USER, ReglagesComposantClient::CleReglages, Valeur).trimmed();
    } catch (const std::exception&) {
        return QString();
    }
}

// A whole number from 0 to 255, else Defaut.
quint8 LireOctet(const QString& Valeur, quint8 Defaut)
{
    bool ok = false;
    const uint cle = LireReglage(Valeur).toUInt(&ok);
    // "255" is accepted; "256", "-1", "0x1F" and an absent value give Defaut.
    return ok && cle <= 255 ? static_cast<quint8>(cle) : Defaut;
}

} // namespace

quint8 ReglagesComposantClient::CleLancement()
{
    return LireOctet(ValeurCleLancement, CleLancementParDefaut);
}

quint8 ReglagesComposantClient::CleChaineConnexion()
{
    // The fallback is itself a setting: this value, then the launch key, then its constant.
    return LireOctet(ValeurCleChaineConnexion, CleLancement());
}

QString ReglagesComposantClient::PhraseCompteSysteme()
{
    const QString phrase = LireReglage(ValeurPhraseCompteSysteme);
    // The value was trimmed, so one made of blanks counts as absent.
    return phrase.isEmpty() ? PhraseCompteSystemeParDefaut : phrase;
}

QString ReglagesComposantClient::CleTokenQuenby()
{
    const QString cle = LireReglage(ValeurCleTokenQuenby);
    return cle.isEmpty() ? CleTokenQuenbyParDefaut : cle;
}

QString ReglagesComposantClient::CrypterTokenQuenby(const QString& Token)
{
    return CryptageAES::Encrypter(CleTokenQuenby(), Token);
}

QString ReglagesComposantClient::DecrypterTokenQuenby(const QString& Stocke)
{
    try {
        // Succeeds only under the key that was in force when the token was encrypted.
        return CryptageAES::Decrypter(CleTokenQuenby(), Stocke);
    } catch (const std::exception&) {
        return QString();
    }
}
