#pragma once
// Zip archives whose entries may be protected by a password with the
// traditional PKWARE encryption. Every zip file of the program is written and
// read through TEncryptedZipFile, with or without a password; archives it
// writes open in Info-ZIP unzip and 7-Zip, and it opens theirs.
//
// Writing goes to a temporary file that Close renames to the archive's name:
// a failure never leaves half an archive under that name.

#include "foundation/runtime/Exception.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class EZipException : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EZipException"); }
};

// A stream used in the wrong direction.
class EZipInvalidOperation : public EZipException
{
public:
    EZipInvalidOperation() : EZipException(QStringLiteral("Invalid Stream operation!")) { }
    QString ClassName() const override { return QStringLiteral("EZipInvalidOperation"); }
};

class EZipPasswordException : public EZipException
{
public:
    using EZipException::EZipException;
    QString ClassName() const override { return QStringLiteral("EZipPasswordException"); }
};

// An encrypted entry read without a password.
class EZipNoPassword : public EZipPasswordException
{
public:
    EZipNoPassword() : EZipPasswordException(QStringLiteral("no password")) { }
    QString ClassName() const override { return QStringLiteral("EZipNoPassword"); }
};

// The password does not open the entry.
class EZipInvalidPassword : public EZipPasswordException
{
public:
    EZipInvalidPassword() : EZipPasswordException(QStringLiteral("invalid password")) { }
    QString ClassName() const override { return QStringLiteral("EZipInvalidPassword"); }
};

enum TZipCompression : quint16
{
    zcStored = 0,
    zcDeflate = 8
};
enum TZipMode
{
    zmClosed,
    zmRead,
    zmWrite
};

// One entry as the central directory describes it.
struct TZipHeader
{
    static constexpr quint16 FlagChiffre = 0x0001;
    static constexpr quint16 FlagDescripteur = 0x0008;
    static constexpr quint16 FlagUtf8 = 0x0800;

    // Version 2.0 on NTFS: external attributes are DOS ones. (Info-ZIP on
    // Linux converts the names of FAT archives from the OEM code page, even
    // names flagged UTF-8.)
    static constexpr quint16 VersionNTFS = (11 << 8) | 20;

    quint16 MadeByVersion = VersionNTFS;
    quint16 RequiredVersion = 20;
    quint16 Flag = 0;
    quint16 CompressionMethod = zcDeflate;
    quint32 ModifiedDateTime = 0; // MS-DOS date (high word) and time
    quint32 CRC32 = 0;
    quint64 CompressedSize = 0;
    quint64 UncompressedSize = 0;
    QByteArray FileName; // the bytes stored

    bool EstChiffre() const { return Flag & FlagChiffre; }
};

class TEncryptedZipFile;

// Called while an entry is written: its name, its header so far and the
// number of its uncompressed bytes read.
using TZipProgressEvent =
    std::function<void(TEncryptedZipFile* Sender, const QString& FileName, const TZipHeader& Header, qint64 Position)>;

// Receives the uncompressed bytes of an entry, piece by piece.
using TZipReceveur = std::function<void(const char* Donnees, qsizetype Taille)>;

class TEncryptedZipFile
{
public:
    // An empty password writes and reads without encryption.
    explicit TEncryptedZipFile(const QString& APassword = QString());
    // An archive still open for writing is abandoned: the file of that name
    // is left as it was.
    ~TEncryptedZipFile();
    TEncryptedZipFile(const TEncryptedZipFile&) = delete;
    TEncryptedZipFile& operator=(const TEncryptedZipFile&) = delete;

    const QString& Password() const { return FPassword; }
    void SetPassword(const QString& Value) { FPassword = Value; }
    // True when ZipFile encrypts what it writes.
    static bool HasPassword(const TEncryptedZipFile* ZipFile);

    // True when the file holds a zip directory that can be read.
    static bool IsValid(const QString& FileName);

    // zmWrite starts a new archive (replacing any file of that name at
    // Close); zmRead reads the directory. Failures raise EInOutError (the
    // file) or EZipException (the content).
    void Open(const QString& FileName, TZipMode Mode);
    // Writes the directory and puts the archive in place.
    void Close();
    TZipMode Mode() const { return FMode; }

    // Writing ------------------------------------------------------------
    // Adds a disk file under ArchiveFileName (its own name when empty; a name
    // beyond ASCII is stored in UTF-8 with the flag that says so). The
    // file is read once from start to end, even while another program
    // writes to it, so the entry always matches its checksum. A file that
    // cannot be opened is first copied into the user's temporary folder.
    // A long entry is deflated on several threads (see TDeflateParBlocs);
    // the archive object itself is still used by one thread at a time.
    void Add(const QString& FileName, const QString& ArchiveFileName = QString(),
             TZipCompression Compression = zcDeflate);
    void Add(const QByteArray& Data, const QString& ArchiveFileName, TZipCompression Compression = zcDeflate);
    // While writing: FileName is this archive, under its own name or as the
    // temporary file being written (which Add refuses: it would read what
    // it writes). The temporary file has no name at all where the system
    // allows; it has one on file systems without unnamed files.
    bool EstArchiveEnCours(const QString& FileName) const;

    // Archives opened for writing from now on are readable and writable by
    // their owner alone, from their first byte (backups: a client file's
    // whole payroll).
    void SetPrive(bool Value) { FPrive = Value; }

    // zlib's levels; -1 is the default (6).
    int CompressionLevel() const { return FCompressionLevel; }
    void SetCompressionLevel(int Value) { FCompressionLevel = Value; }

    // Written at Close; read at Open.
    QString Comment() const { return ObtenirCommentaire(); }
    void SetComment(const QString& Value);
    // The comment's bytes decoded by their byte-order mark, else as ANSI.
    QString ObtenirCommentaire() const;

    TZipProgressEvent OnProgress;

    // Reading ------------------------------------------------------------
    int FileCount() const;
    QStringList FileNames() const;
    // Names are UTF-8 when flagged so (or when their bytes are valid UTF-8),
    // else ANSI.
    QString FileName(int Index) const;
    const TZipHeader& FileInfo(int Index) const;
    int IndexOf(const QString& FileName) const;

    // Decrypts and inflates an entry, checks its length and CRC-32.
    // EZipNoPassword, EZipInvalidPassword, EZipException on bad data.
    void Read(int Index, const TZipReceveur& Receveur);
    void Read(int Index, QByteArray& Bytes);
    // Writes an entry under Path, with the folders of its name when
    // CreateSubdirs, else under its name part. The file is written under a
    // temporary name and renamed when complete and checked. A name that is
    // absolute or climbs out of Path raises EZipException and writes nothing.
    void Extract(int Index, const QString& Path, bool CreateSubdirs = true);
    // The same in two steps, for callers that put several entries in place
    // only once all of them read well: the checked file is left under its
    // temporary name; Placer renames it, Abandonner removes it and the
    // folders made for it. Nothing is pending when Extract would raise.
    struct TExtractionEnAttente
    {
        QString Temporaire; // empty for a folder entry
        QString Cible;
        QStringList DossiersCrees; // deepest last
    };
    TExtractionEnAttente ExtractAside(int Index, const QString& Path, bool CreateSubdirs = true);
    static void Placer(const TExtractionEnAttente& Attente);
    static void Abandonner(const TExtractionEnAttente& Attente);

    // The moment a DOS date and time (local time) stands for, in
    // milliseconds since the epoch, as QDateTime reads it; none when the
    // date or time is not one.
    static std::optional<qint64> MillisecondesDepuisDateDos(quint32 Dos);

    // False for names that are absolute (leading delimiter or drive), have
    // a ".." part or hold a control character; "\" counts as a delimiter.
    static bool EstNomSur(const QString& ArchiveFileName);
    // The name part, after the last "/" or "\".
    static QString NomSansChemin(const QString& ArchiveFileName);

    // The archive comment and the password as stored: in the ANSI code page
    // that archives of the program have always used, or UTF-8 when one
    // character has no ANSI byte, so that none is lost. EstAnsi tells which.
    static QByteArray OctetsTexte(const QString& Texte, bool* EstAnsi = nullptr);

private:
    struct TPrive;

    void AjouterFlux(const std::function<qint64(char*, qint64)>& Lire, const QString& ArchiveFileName,
                     TZipCompression Compression, quint32 DateDos, qint64 TailleConnue);
    void VerifierMode(TZipMode Attendu) const;

    QString FPassword;
    TZipMode FMode = zmClosed;
    int FCompressionLevel = -1;
    bool FPrive = false;
    QByteArray FCommentaire;
    std::unique_ptr<TPrive> d;
};
