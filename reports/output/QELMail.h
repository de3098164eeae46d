#pragma once
// Sending a document by e-mail, three ways, and checking an address.
//
// SMTP: over libcurl, always upgraded with STARTTLS (TLS 1.2 at least, the
// server's certificate checked against the system's authorities plus the
// optional CA file of the settings): a server that does not offer STARTTLS
// or whose certificate cannot be trusted gets no login and no message. The
// support mailbox (its address, relay, port and password) and the user's
// own account are settings (current user, "Software\VORNE-SELKA\Mail" and
// its sub-key "Compte"); the support password defaults to the historical
// value and is never logged. A failure is logged in two lines and answers
// false; nothing is shown.
//
// The mail client (compose window): "xdg-email" with the first 32
// attachments; true when it exits 0.
//
// "Without a window" (the user's own account): SMTP from the account of the
// settings, the account's signature after the text; false when no account
// is set.

#include <QString>
#include <QStringList>
#include <QVariant>

// One account to send from.
struct TCompteSMTP
{
    QString Serveur;
    int Port = 587;
    QString Expediteur;
    // Never logged.
    QString MotDePasse;
};

class TQELMail
{
public:
    TQELMail() = delete;

    static inline const QString CleReglages = QStringLiteral("Software\\VORNE-SELKA\\Mail");
    static inline const QString CleCompte = QStringLiteral("Software\\VORNE-SELKA\\Mail\\Compte");
    static inline const QString AdresseSupportParDefaut = QStringLiteral("support@vorne-selka.fr");
    static inline const QString ServeurSupportParDefaut = QStringLiteral("smtp.vorne-selka.fr");
    static inline const QString MotDePasseSupportParDefaut = QStringLiteral("ra418k2wHQTB");
    static constexpr int PortParDefaut = 587;
    static constexpr int MaxPiecesJointesClient = 32;

    // The support mailbox as the settings give it.
    static TCompteSMTP CompteSupport();
    // The user's own account; empty sender or server: none set.
    static TCompteSMTP CompteUtilisateur();
    // An extra authority trusted for the servers' certificates (empty: none).
    static QString FichierCA();

    // From the support mailbox.
    static bool EnvoyerSMTP(const QString& Destinataire, const QString& Sujet, const QString& Texte,
                            const QStringList* Fichiers, bool estBodyHtml);
    // From Expediteur with its password, through the support mailbox's relay.
    static bool EnvoyerSMTP(const QString& Destinataire, const QString& Sujet, const QString& Texte,
                            const QStringList& Fichiers, const QString& Expediteur, const QString& Mdp,
                            bool estBodyHtml);
    // Through that account.
    static bool EnvoyerSMTP(const TCompteSMTP& Compte, const QString& Destinataire, const QString& Sujet,
                            const QString& Texte, const QStringList& Fichiers, bool estBodyHtml);

    // The user's mail client opens a message to be completed and sent.
    static bool EnvoyerMAPI(const QString& Destinataire, const QString& Sujet, const QString& Texte,
                            const QStringList* Fichiers);
    static bool EnvoyerMAPI(const QString& Destinataire, const QString& Sujet, const QString& Texte,
                            const QString& Fichier);
    // A generated edition to the mail client, with the subject "Transfert
    // d'une édition par e-mail" and a text giving the date and time.
    static bool EnvoyerEditionMAPI(const QString& Destinataire, const QString& Fichier);
    // The arguments handed to "xdg-email".
    static QStringList ArgumentsClient(const QString& Destinataire, const QString& Sujet, const QString& Texte,
                                       const QStringList& Fichiers);

    // word characters, dots or hyphens, "@", ASCII letters, digits, dots or
    // hyphens, ".", two or more ASCII letters. With AfficherMsgDefaut a
    // refused address that is not blank is shown in an error box.
    static bool VerifierEmailValide(const QString& Email, bool AfficherMsgDefaut);

    static bool EnvoyerEmailOutlookSansFenetre(const QString& Destinataire, const QString& Sujet,
                                               const QVariant& Texte, const QStringList* ListeFichier);
    static bool EnvoyerEmailOutlookSansFenetre(const QString& Destinataire, const QString& Sujet,
                                               const QVariant& Texte, const QString& Fichier);

    // The addresses of a ";"-separated list, trimmed, empty parts dropped.
    static QStringList Destinataires(const QString& Destinataire);
};
