#pragma once
// Document sealing: a generated PDF is handed to the external signing
// client, which seals it and tells the result by its exit code (2: sealed).
//
// The client is found through its settings key (current user,
// "Software\VORNE-SELKA\Signature": "RepInstall" its folder, "Session" the
// last session number it used). It reads the document's password from a
// "MdpDoc.ini" file beside the PDF, scrambled with a one-byte key that both
// sides read from the same key ("CleMotDePasse", the historical value by
// default). So that neither the password file nor a half-sealed document is
// ever seen in the user's folder, the PDF is sealed as a copy in a private
// folder of its own (0700, the password file 0600), put back over the
// original under a temporary name and a rename, and the private folder goes
// whatever happens. The client starts from an argument list, never through
// a shell, and no password travels on its command line.

#include "foundation/runtime/Exception.h"

#include <QString>

class EGestionQELSignOriel : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EGestionQELSignOriel"); }
};

class QELSignOriel
{
public:
    QELSignOriel() = delete;

    static inline const QString CleClient = QStringLiteral("Software\\VORNE-SELKA\\Signature");
    static inline const QString ValeurRepInstall = QStringLiteral("RepInstall");
    static inline const QString ValeurSession = QStringLiteral("Session");
    static inline const QString ValeurCleMotDePasse = QStringLiteral("CleMotDePasse");
    static constexpr quint8 CleMotDePasseParDefaut = 0x5B;
    static inline const QString ExecutableClient = QStringLiteral("qelsignature");
    static inline const QString LibelleProduit = QStringLiteral("Signature de documents");
    static inline const QString FichierMotDePasse = QStringLiteral("MdpDoc.ini");

    // The client's folder is set: it is remembered for the run.
    static bool SignatureDisponible();
    // The folder remembered by SignatureDisponible (empty before).
    static QString RepertoireClient();
    // "Session" + 1; 1 when the key or the number is missing. Nothing is
    // written back.
    static int ProchaineSession();
    // The one-byte key shared with the client (the setting, else the default).
    static quint8 CleMotDePasse();

    // Seals Fichier in place: the owner password, else the user password,
    // goes to the client. True when sealed; EGestionQELSignOriel otherwise,
    // the original left as it was.
    static bool ScellerDocumentPDF(const QString& Fichier, const QString& MotDePasseProprietaire,
                                   const QString& MotDePasseUtilisateur);

    // The end of the run: the remembered folder is forgotten.
    static void Finaliser();
};

// The unit's routines under their usual names.
inline bool SignatureDisponible()
{
    return QELSignOriel::SignatureDisponible();
}
inline int ProchaineSession()
{
    return QELSignOriel::ProchaineSession();
}
inline bool ScellerDocumentPDF(const QString& Fichier, const QString& MotDePasseProprietaire,
                               const QString& MotDePasseUtilisateur)
{
    return QELSignOriel::ScellerDocumentPDF(Fichier, MotDePasseProprietaire, MotDePasseUtilisateur);
}
