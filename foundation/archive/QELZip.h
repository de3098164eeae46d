#pragma once
// The program's one entry point for making and reading zip archives and
// gzip files (backups and their restore, compressed report templates). All
// zip work goes through TEncryptedZipFile, with or without a password.
// Reading helpers report problems to the user as warnings (shared message
// dialog, OK button) and answer false or an empty text; writing helpers
// raise.

#include "foundation/archive/EncryptedZipFile.h"

#include <QString>
#include <QStringList>

#include <optional>

class QIODevice;
class QObject;

// What an archive may unpack into before anything is written, against
// decompression bombs. Read from the settings (key CleReglages, values in
// brackets) with these defaults: a payroll backup is at most a few GB and
// deflates by far less than 200 to 1.
struct TLimitesArchive
{
    static inline const QString CleReglages = QStringLiteral("Software\\VORNE-SELKA\\Archives");
    quint64 TailleMax = quint64(8) << 30; // declared total ("TailleMaxMo", in MiB)
    quint64 TauxMax = 200;                // an entry's declared / stored size ("TauxMax")
    int EntreesMax = 10000;               // ("EntreesMax")
    // Below this declared size an entry's ratio is not looked at: a small file of
    // blanks deflates far better than 200 to 1 and costs nothing.
    quint64 TailleSansTaux = quint64(1) << 20;

    static TLimitesArchive Reglages();
};

class QELZip
{
public:
    QELZip() = delete;

    static QString GetZipExtension();
    static QString AjouterExtensionZip(const QString& NomFichier);

    // Writes FichierZip (replacing it only once complete) with the files
    // that the lines of ListeFichiersArch name; the last part of a line may
    // hold the wildcards "*" and "?". Ordinary files only (no folders, no
    // hidden files), in name order, deflated, encrypted when MotDePasse is
    // not empty. With an exclusion list (even empty) a file whose path
    // matches one of its masks is skipped, and with ArchiverRepertoire its
    // folder, without its root or drive, prefixes its name (unless it lies
    // in the user's temporary folder); without the list every file goes
    // under its bare name. Raises Exception "Création de l'archive zip
    // impossible !" or "Compression du fichier impossible !". Prive: the
    // archive readable by its owner alone (see TEncryptedZipFile::SetPrive).
    static bool ArchiverFichiers(const QString& FichierZip, const QStringList& ListeFichiersArch,
                                 const QString& MotDePasse, const QString& Commentaire, bool ArchiverRepertoire,
                                 const std::optional<QStringList>& FichiersAExclure = std::nullopt,
                                 const TZipProgressEvent& SurProgressionZipFile = nullptr, bool Prive = false);
    // ArchiverFichiers of FichierAArchiver alone. CheminRelatif is not used.
    static bool ArchiverFichier(const QString& FichierZip, const QString& FichierAArchiver,
                                const QString& MotDePasse = QString(), const QString& Commentaire = QString(),
                                const QString& CheminRelatif = QString(), bool ArchiverRepertoire = false);

    // Extracts every entry under CheminDecompression (created when
    // missing): with the folders of their names when AvecArborescence, else
    // all into that folder. Nothing is written when an entry's name is
    // absolute, climbs out of the folder or holds a control character, nor
    // when MotDePasse does not open every encrypted entry (checked on the
    // data, not only on the check byte; no password opens none), nor when
    // the archive passes the limits of TLimitesArchive::Reglages() (entries,
    // declared total, ratio), its entries share stored bytes, or the target
    // lacks the room for the declared total. An entry that inflates beyond
    // its declared size stops the extraction.
    static bool ExtraireArchive(const QString& FichierZip, const QString& CheminDecompression,
                                const QString& MotDePasse = QString(), bool AvecArborescence = true);
    // The reason (French, naming FichierZip) why Zip, opened for reading,
    // may not be extracted under Destination; empty when it may.
    static QString RefusLimites(const TEncryptedZipFile& Zip, const QString& FichierZip, const QString& Destination,
                                const TLimitesArchive& Limites);
    // Not supported: warns "Code non pris en charge !" and answers false.
    static bool ExtraireArchiveEnMemoire(const QString& FichierZip, QIODevice* Stream,
                                         const QString& MotDePasse = QString());

    // The file begins with "PK". EFOpenError when it cannot be opened.
    static bool EstFichierZip(const QString& Fichier);
    // The name part of the archive's first file entry; empty when the file
    // is missing, is no archive (with a warning) or holds no file.
    static QString RetournerNomFichierDansZip(const QString& FichierZip);
    // True when the archive is encrypted and MotDePasse opens it: its first
    // encrypted entry decrypts, inflates and matches its CRC-32.
    static bool TesterMotDePasseZip(const QString& FichierZip, const QString& MotDePasse);

    // Writes NomFichierSource + Extension holding NomFichierSource under its
    // own name, deflated, without password. SourceEnregistrement is not used.
    static void CompresserFichier(const QString& NomFichierSource, QObject* SourceEnregistrement,
                                  const QString& Extension);
    // Writes NomFichierDest as a gzip file of NomFichierSource (default
    // level), replacing it only once complete.
    static void CompresserFichierGZIP(const QString& NomFichierSource, const QString& NomFichierDest);
    // One entry name ends with ".gz" (case counts).
    static bool VerifierPresenceGZ(const QString& FichierCDS);
    // CheminFichier matches one of the masks ("*" and "?", case ignored,
    // "*" crossing folders; "*.*" matches every name).
    static bool VerifierCorrespondanceDansMasques(const QString& CheminFichier, const QStringList& ListeMasques);
};
