#pragma once
// The launch strings that carry a login on another program's command line:
// the Base64 of a random 16-byte IV followed by AES-128-CBC (PKCS #7) of the
// UTF-8 JSON object {login, motDePasse, serveur, bDD, codeDossier}, under
// the first 16 bytes of SHA-256 of the key's UTF-8 bytes. The same bytes as
// `openssl enc -aes-128-cbc -K <key> -iv <iv>`.

#include <QString>

#include <optional>

struct TChaineConnexion
{
    QString Login;
    QString MotDePasse;
    QString Serveur;
    QString BDD;
    QString CodeDossier;
};

class ChaineConnexionAES
{
public:
    ChaineConnexionAES() = delete;

    static QString Chiffrer(const TChaineConnexion& Chaine, const QString& Cle);
    // Nothing when the text is no string of this key (bad Base64, too short,
    // wrong key, not the JSON object); Erreur says why, in French.
    static std::optional<TChaineConnexion> Dechiffrer(const QString& Texte, const QString& Cle, QString& Erreur);
};
