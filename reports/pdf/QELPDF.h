#pragma once
// The settings every PDF of the program is written with, set once at
// start-up and only read afterwards: printing, copying and form filling
// allowed, changing not; the file encrypted unless the command line holds
// "/CRYPTER-" (a file given a user password is encrypted whatever the
// switch); streams compressed unless it holds "/COMPRESSPDF-"; no PDF/A.
//
// Encryption is AES-256 (the strongest the format knows, readable by every
// current viewer): a file that can be opened without a password is still
// encrypted so that its permissions hold. The owner password that lifts
// them is a user setting ("Software\VORNE-SELKA\PDF", value
// "MotDePasseProprietaire") whose default is the program's historical
// value; it is never logged and is cleared at the end.

#include <QDateTime>
#include <QString>

// What a reader may do with a file opened without the owner password.
struct TPermissionsPDF
{
    bool Imprimer = true;
    bool Copier = true;
    bool RemplirFormulaires = true;
    // Changing the document, annotating it, assembling pages.
    bool Modifier = false;

    bool operator==(const TPermissionsPDF&) const = default;
};

// How one file is finished.
struct TOptionsPDF
{
    bool Crypter = true;
    // Empty: the file opens without a password.
    QString MotDePasseUtilisateur;
    QString MotDePasseProprietaire;
    TPermissionsPDF Permissions;
    bool Compresser = true;
    QString Titre;
    // Both dates of the document; now when not valid.
    QDateTime Date;
};

class QELPDF
{
public:
    QELPDF() = delete;

    static inline const QString CleReglages = QStringLiteral("Software\\VORNE-SELKA\\PDF");
    static inline const QString ValeurMotDePasseProprietaire = QStringLiteral("MotDePasseProprietaire");
    static inline const QString MotDePasseProprietaireParDefaut = QStringLiteral("QWLM");
    static inline const QString SansCryptage = QStringLiteral("/CRYPTER-");
    static inline const QString SansCompression = QStringLiteral("/COMPRESSPDF-");

    // Start-up, once the parameter string holds the command line: reads the
    // switches and the owner-password setting. Finaliser clears them.
    static void Initialiser();
    static void Finaliser();

    static bool Crypter();
    static bool Compresser();
    static TPermissionsPDF Permissions();
    static QString MotDePasseProprietaire();

    // The options of a new file. A user password (blanks trimmed) always
    // encrypts; without one the file is encrypted unless "/CRYPTER-".
    static TOptionsPDF Options(const QString& MotDePasseUtilisateur = QString());

    // The producer written in every file.
    static QString Producteur();
};
