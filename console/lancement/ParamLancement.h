#pragma once
// The console's launch keys, read from the program's command-line string
// (QELParametre): the directory connection (server, base, collaborator,
// password), the firm and client file to open, and the configuration file.
// An absent key gives an empty text. Keys match without regard to case and a
// value ends at the first blank ("ÿ" stands for a blank inside it).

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

    static QString GetAdresseServeur();
    static QString GetNomBaseOrsa();
    static QString GetCollaborateur();
    static QString GetMotDePasse();
    static QString GetCabinet();
    static QString GetCodeDossier();
    static QString GetFichierConfig();
    // The full path of the running program.
    static QString GetChemin();

    static QString LireCleLancement(const QString& Cle);
};
