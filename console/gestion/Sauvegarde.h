#pragma once
// The backup archive of a client file (".aps", a zip): the gzip dumps of its
// payroll base and, when it has one, of its DSN base (written by the
// component's SQL maintenance service), its progress rows (".svd", the
// memory table's CSV in the program's fixed French formats) and a version
// file (".ver": structure versions of the bases, program versions, backup
// time, the file's SIREN). The restore reads back what is written here.
//
// The members are made in a fresh work folder of the user's private
// temporary folder (two backups of one file never mix their members); they
// hold personal data, so the folder is removed when the backup ends,
// whatever happened.

#include "foundation/archive/EncryptedZipFile.h"

#include <QString>

class TSauve
{
public:
    TSauve();

    // The archive writer's progress, called while each member is written.
    TZipProgressEvent FSurProgressionSauvegardeZipFile;
    // Every member encrypted with it (traditional zip encryption) when not
    // empty.
    QString FMotDePasse;

    // Writes the archive of the file at Chemin, replacing it once complete.
    // Refused (ERestaurationEnCours, nothing written) while the file is
    // being restored. False, with no archive written, when the maintenance login, the
    // payroll base, a dump, the progress rows or a structure version is
    // missing. A database error, an unreadable program version or a failure
    // of the zip writer raises.
    bool CreerFichierAps(const QString& CodeDossier, const QString& Chemin, int AdresseIdDossier);

    // The archive path with the name suffix Nom put in ("ABC.aps" and "X"
    // give "ABC-X.aps"; "ABC-X.aps" and "Y" give "ABC-Y.aps") or taken out
    // (empty Nom: "ABC-X.aps" gives "ABC.aps"). A path with neither ".aps"
    // nor "-" in its file name comes back unchanged.
    static QString ConstruireNomSauvegarde(const QString& Nom, const QString& CheminFichier);

    // "major.minor.release.build" of the version record the file carries;
    // raises when it carries none.
    static QString VersionFichierSauvegarde(const QString& Fichier);

    // The work folder of the last backup (removed when it ended).
    const QString& RepertoireTravail() const { return FRepertoireTravail; }

    // The member names of a file's archive.
    static QString NomDumpPaie(const QString& CodeDossier) { return QStringLiteral("paie_") + CodeDossier + Sql; }
    static QString NomDumpDsn(const QString& CodeDossier) { return QStringLiteral("dsn_") + CodeDossier + Sql; }
    static QString NomAvancement(const QString& CodeDossier) { return CodeDossier + QStringLiteral(".svd"); }
    static QString NomVersion(const QString& CodeDossier)
    {
        return QStringLiteral("version_") + CodeDossier + QStringLiteral(".ver");
    }
    static inline const QString Sql = QStringLiteral(".sql");
    static inline const QString Gz = QStringLiteral(".gz");

    // The statement that reads the file's progress rows.
    static QString RequeteAvancement(int AdresseIdDossier);

    // The document-store folder of the backups ("PSVG" in the supervisor
    // base's filing plan): its path as shown (empty when none) and its node
    // (-1 when none).
    static QString CheminGedSauvegarde();
    static int NoeudGedSauvegarde();

private:
    static void RefuserSiRestauration(const QString& CodeDossier);
    // False when the file has no progress row (nothing written then).
    bool ExporterAvancement(const QString& Fichier, int AdresseIdDossier);
    // False when a structure version of the payroll, common payroll or
    // supervisor base is missing (nothing written then).
    bool ExporterVersions(const QString& Fichier, const QString& CodeDossier);

    QString FRepertoireTravail;
};
