#pragma once
// File helpers: existence with wild cards, searches, deletions by mask or
// extension, whole text files, names cleaned of forbidden characters.
// Masks use "*" and "?" and match names without regard to case; "*.*"
// matches every name, as it does on Windows.

#include <QString>
#include <QStringList>

// Entry attributes of searches (the values of the platform this program
// comes from). Hidden entries are those whose name begins with ".".
inline constexpr int faReadOnly = 0x01;
inline constexpr int faHidden = 0x02;
inline constexpr int faSysFile = 0x04;
inline constexpr int faVolumeID = 0x08;
inline constexpr int faDirectory = 0x10;
inline constexpr int faArchive = 0x20;
inline constexpr int faAnyFile = 0x3F;

class QELFichier
{
public:
    QELFichier() = delete;

    // With "*" in the name: some entry matches the mask (any attributes);
    // otherwise the file exists (links followed).
    static bool Existe(const QString& Fichier);

    // Appends Repertoire + "\" + name (written with this system's separator)
    // for every entry matching the mask with those attributes; folders only
    // when faDirectory is asked, hidden entries only when faHidden is.
    static void Chercher(const QString& Repertoire, const QString& Fichiers, int Attributs, QStringList& Liste);
    // Files only (read-only, hidden, system and archive).
    static void Chercher(const QString& Repertoire, const QString& Fichiers, QStringList& Liste);
    // The same, leaving out entries whose extension (point included, case
    // ignored) is one of ExtNonAutorisees.
    static void Chercher(const QString& Repertoire, const QString& Fichiers, QStringList& Liste,
                         const QStringList& ExtNonAutorisees);

    // Deletes every entry matching the mask; then, when asked, the folder
    // itself if it is empty. Failures are not reported.
    static void SupprimerFichiers(const QString& Repertoire, const QString& Fichier, bool SuppRepEnCoursSiVide);
    // Deletes every entry matching "*." + Extension (a leading point is
    // dropped first); false when a deletion failed. An empty extension
    // raises ERangeError.
    static bool SupprimerSelonExtension(const QString& Repertoire, const QString& Extension);
    static bool SupprimerSelonExtension(const QString& Repertoire, int Attributs, const QString& Extension);
    static bool SupprimerSelonExtension(const QString& Repertoire, const QStringList& Extensions);
    static bool SupprimerSelonExtension(const QString& Repertoire, int Attributs, const QStringList& Extensions);

    // "\", "/", ":", "*", "?", double quote, "<", ">" and "|" replaced.
    static QString RemplacerCaracteresInterdit(const QString& Fichier, QChar CaractereRemplacement);
    // ":", "<", ">", "|", double quote, "/", "\", "?", "*" and CR LF removed.
    static QString SupprimerCaracteresInterdit(const QString& FileName);
    // The name without its extension (folder kept).
    static QString ExtraireNomSansExtension(const QString& Fichier);

    // The whole text file joined by CR LF (no final one), leading empty
    // lines dropped; empty when it does not exist. EInOutError when an
    // existing file cannot be read.
    static QString LireFichier(const QString& S);
    // Number of lines; 0 when the file does not exist.
    static int CompterNombreLignes(const QString& CheminFichier);
    // Valid UTF-8 holding at least one byte above 127.
    static bool EstFichierUTF8(const QString& Fichier);

    // The lines of a text file (CR LF, LF or CR ends a line).
    static QStringList LireLignes(const QString& CheminFichier);
};
