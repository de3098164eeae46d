#pragma once
// The program's three MySQL bases, made or completed from their structure
// files: the supervisor base, the common payroll base and one payroll base
// per client file. The common payroll base also records the versions the
// console checks at start-up: VERSION_BASE holds, for the supervisor and the
// client-file payroll types, each version with its structure text, and its
// own PARAMETRE holds its version. A base never loses a table, a column or
// a row here: completing an older base only adds.
//
// A prefix may be put before every base name, so that several sets of bases
// (tests, demos) live side by side on one server; the program itself uses
// none.

#include "data/database/QelTableVersionBase.h"

#include <QString>

class TQELConnexionMySQL;

class TInstallationBases
{
public:
    TInstallationBases() = delete;

    static QString NomBaseZovivivazud() { return QStringLiteral("c_zovivivazud_paie"); }
    static QString NomBaseCPaieQel() { return QStringLiteral("c_paieqel"); }
    static QString NomBaseDossier(const QString& Code) { return QStringLiteral("paie_") + Code.toLower(); }
    static QString NomBaseDsn(const QString& Code) { return QStringLiteral("dsn_") + Code.toLower(); }

    // The structure file of a base type in the folder of the structure
    // files ("DB_PAIE.STRUCT"...).
    static QString FichierStructure(const QString& Dossier, TypeBdd T);
    // The version of a structure text, from its first line: the number
    // after " - VERSION:", -1 when the line has none; EConvertError when
    // the number is no integer.
    static int ExtraireVersionStruct(const QString& Struct);

    // Makes or completes the supervisor and common payroll bases from the
    // files of Dossier and records the four versions (a version already
    // recorded keeps its row); the DSN base's row also holds its version as
    // the description and its text as the script, which the DSN component
    // receives.
    static void InstallerBasesCommunes(TQELConnexionMySQL& Connexion, const QString& Dossier,
                                       const QString& Prefixe = QString());
    // Makes or completes the payroll base of the client file Code.
    static void InstallerBaseDossier(TQELConnexionMySQL& Connexion, const QString& Dossier, const QString& Code,
                                     const QString& Prefixe = QString());
    // Makes or completes the DSN base of the client file Code with the
    // tables the console reads there.
    static void InstallerBaseDsn(TQELConnexionMySQL& Connexion, const QString& Dossier, const QString& Code,
                                 const QString& Prefixe = QString());
};
