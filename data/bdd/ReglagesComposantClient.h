#pragma once
// The secrets the console and the client-management component share:
// the one-byte launch key that scrambles "PASSCRYPTE=" values and the
// collaborator's stored password (and, unless set apart, the password
// handed to a new launch string), and the pass phrase by which the console
// asks the component for the system account. They are settings of the
// current user (registry key CleReglages), with fixed defaults so that an
// installation without them works as shipped.

#include <QString>

class ReglagesComposantClient
{
public:
    ReglagesComposantClient() = delete;

    static inline const QString CleReglages = QStringLiteral("Software\\Telmaro\\Zovivivazud\\Composant");
    static inline const QString ValeurCleLancement = QStringLiteral("CleLancement");
    static inline const QString ValeurPhraseCompteSysteme = QStringLiteral("PhraseCompteSysteme");
    static inline const QString ValeurCleChaineConnexion = QStringLiteral("CleChaineConnexion");
    static inline const QString ValeurCleTokenQuenby = QStringLiteral("CleTokenQuenby");

    static constexpr quint8 CleLancementParDefaut = 0xA7;
    static inline const QString PhraseCompteSystemeParDefaut = QStringLiteral("QelPaie#Sys26");
    static inline const QString CleTokenQuenbyParDefaut = QStringLiteral("QelPaie-Quenby-2026");

    // The setting when it is a whole number from 0 to 255, else the default.
    static quint8 CleLancement();
    // The setting when not empty, else the default.
    static QString PhraseCompteSysteme();
    // The key under which a password given to a new launch string is
    // scrambled: the setting, else the launch key.
    static quint8 CleChaineConnexion();
    // The pass phrase of the outside document service's token, which the
    // component stores encrypted (data layer's AES helper) as the firm
    // parameter TOKEN_QUENBY: the setting when not empty, else the default.
    static QString CleTokenQuenby();
    // The stored form of a token, and back (empty when it does not decrypt).
    static QString CrypterTokenQuenby(const QString& Token);
    static QString DecrypterTokenQuenby(const QString& Stocke);
};
