#pragma once
// Dumps and loads one payroll base of a client file with the server's own
// tools (mariadb-dump, mariadb), started from an argument list, never
// through a shell. Their password is read from a 0600 option file of the
// private temporary folder, never from their command line. The dump is
// gzipped in this process as it arrives; the load streams the unzipped dump,
// checked statement by statement (TFiltreDumpSQL), into the client, which
// runs as a temporary account granted on the target base alone, so that a
// dump from outside reaches no other base, and refuses local files.

#include "foundation/runtime/Exception.h"

#include <QString>

class TQELConnexionMySQL;

class ESauvegardeMariaDb : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("ESauvegardeMariaDb"); }
};

// Where a tool connects, and as whom.
struct TCompteMariaDb
{
    QString Hote;
    int Port = 3306;
    QString Utilisateur;
    QString MotDePasse;
};

class SauvegardeMariaDb
{
public:
    SauvegardeMariaDb() = delete;

    // Only "paie_" or "dsn_" followed by a client file's code (letters and
    // digits), after the setting's prefix of the bases when one is set.
    static bool NomBaseAccepte(const QString& NomBase);

    // Dumps NomBase (its tables and data, no CREATE DATABASE, no USE) into
    // the gzip file Fichier, written under a temporary name and renamed once
    // complete. Raises ESauvegardeMariaDb with the tool's message.
    static void Sauvegarder(const TCompteMariaDb& Compte, const QString& NomBase, const QString& Fichier);

    // The administration base: its procedures creer_compte_restauration and
    // supprimer_compte_restauration run as an account that may create
    // accounts, which no login of the program holds (scripts/restauration.sql).
    static inline const QString BaseAdministration = QStringLiteral("qel_admin");

    // Creates NomBase (it must not exist) through Maintenance and loads the
    // gzip dump Fichier into it; the temporary account is made, granted on
    // that base and dropped by the administration base's procedures, which
    // the maintenance login (that collaborators can learn) may only
    // execute. On failure the base made here is dropped. The temporary
    // account is dropped in every case.
    static void Restaurer(TQELConnexionMySQL& Maintenance, const TCompteMariaDb& Compte, const QString& NomBase,
                          const QString& Fichier);

    // The option file's text for an account (tests).
    static QByteArray TexteFichierOptions(const TCompteMariaDb& Compte, const QString& Base = QString());
};
