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

    static constexpr quint8 CleLancementParDefaut = 0xA7;
    static inline const QString PhraseCompteSystemeParDefaut = QStringLiteral("QelPaie#Sys26");

    // The setting when it is a whole number from 0 to 255, else the default.
    static quint8 CleLancement();
    // The setting when not empty, else the default.
    static QString PhraseCompteSysteme();
    // The key under which a password given to a new launch string is
    // scrambled: the setting, else the launch key.
    static quint8 CleChaineConnexion();
};
