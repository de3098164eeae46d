#pragma once
// The console's launch keys, read from the program's command-line string
// (QELParametre): the directory connection (server, base, collaborator,
// password), the firm and client file to open, and the configuration file.
// An absent key gives an empty text. Keys match without regard to case and a
// value ends at the first blank ("ÿ" stands for a blank inside it).
//
// An encrypted connection string handed over by another program of the
// suite ("-CONNEXION=", with its key "-QELID=" or the component's own) is
// decoded by the component into those keys first; the password then stands
// only scrambled, as "PASSCRYPTE=". The string comes either on the command
// line (outside launchers) or, so that no other local user reads it with
// ps, in a one-use file named after "@" ("-CONNEXION=@/path"): a regular
// file of this user closed to others, removed once read.
//
// Each decoded field is kept apart from the command-line string and read
// back whole: a value holding a blank, a key ("DOSSIER=") or any character
// stays that field's value and never sets another key.

#include <QString>

class TParamLancement
{
public:
    TParamLancement() = delete;

    static inline const QString CleServeur = QStringLiteral("SERVEUR=");
    static inline const QString CleBase = QStringLiteral("BASE=");
    static inline const QString CleCollab = QStringLiteral("COLLAB=");
    static inline const QString CleMotDePasse = QStringLiteral("MDP=");
    static inline const QString ClePassCrypte = QStringLiteral("PASSCRYPTE=");
    static inline const QString CleCabinet = QStringLiteral("CABINET=");
    static inline const QString CleDossier = QStringLiteral("DOSSIER=");
    static inline const QString CleFichierConfig = QStringLiteral("FICHIER_CONFIG=");
    static inline const QString CleConnexion = QStringLiteral("-CONNEXION=");
    static inline const QString CleQelId = QStringLiteral("-QELID=");

    static QString GetAdresseServeur();
    static QString GetNomBaseOrsa();
    static QString GetCollaborateur();
    static QString GetMotDePasse();
    // "PASSCRYPTE=" unscrambled with the launch key.
    static QString GetPassCrypte();
    static QString GetCabinet();
    static QString GetCodeDossier();
    static QString GetFichierConfig();
    // The full path of the running program.
    static QString GetChemin();

    // The decoded field of that key when there is one, else the command
    // line's value.
    static QString LireCleLancement(const QString& Cle);

    // The largest launch-string file read.
    static constexpr qint64 TailleMaxFichierConnexion = 64 * 1024;

    // Once, at start-up, before any getter: the decoded string's non-empty
    // values replace "COLLAB=", "PASSCRYPTE=", "SERVEUR=", "BASE=" and
    // "DOSSIER=". A string the component cannot decode (or a file that
    // cannot be read) shows its error as a warning and leaves the keys as
    // they were.
    static void LireChaineCrypteeConnexion();
    // Forgets the decoded fields (tests, end of run).
    static void OublierChaineConnexion();
};
