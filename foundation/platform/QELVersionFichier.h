#pragma once
// The version of the program and of the files that carry one. The version
// comes from the build; every program built here carries it in a small
// record that ObtenirDepuisFichier finds in the file.

#include <QString>

#include <cstdint>

struct TQELEnregVersionFichier
{
    quint16 Majeure = 0;
    quint16 Mineure = 0;
    quint16 SousVersion = 0;
    quint16 NumConstr = 0;

    friend bool operator==(const TQELEnregVersionFichier&, const TQELEnregVersionFichier&) = default;
};

enum TQELFormatVersionFichier
{
    qelfvfMajMin,              // "%d.%d"
    qelfvfMajMinSsVer,         // "%d.%.2d.%.2d"
    qelfvfMajMinSsVerConstr,   // "%d.%.2d.%.2d.%d"
    qelfvfMajMinEtConstr,      // "%d.%.2d Construction %d"
    qelfvfMajMinSsVerEtConstr, // "%d.%.2d.%.2d Construction %d"
};

class QELVersionFichier
{
public:
    QELVersionFichier() = delete;

    static inline const QString SansVersion = QStringLiteral("<Pas de version>");

    // EnregVer is zeroed, then filled when the file carries a version.
    static bool ObtenirDepuisFichier(const QString& Fichier, TQELEnregVersionFichier& EnregVer);
    // The running program's version (from the build).
    static bool Obtenir(TQELEnregVersionFichier& EnregVer);
    // Another layout value raises EQELException "Le formatage demandé est invalide".
    static QString FormaterEnreg(const TQELEnregVersionFichier& Version, TQELFormatVersionFichier FormatVer);
    // The formatted version, or "<Pas de version>".
    static QString ObtenirChaineDepuisFichier(const QString& Fichier, TQELFormatVersionFichier FormatVer);
    static QString ObtenirChaine(TQELFormatVersionFichier FormatVer);
    // A pre-release build.
    static bool EstVersionAlpha();
    static TQELEnregVersionFichier ObtenirNouvEnreg() { return {}; }

    // "1.2.3" or "1.2.3.4" read into a record (missing parts are 0); false
    // for anything else.
    static bool LireTexteVersion(const QString& Texte, TQELEnregVersionFichier& EnregVer);
};
