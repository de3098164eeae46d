#pragma once
// Folders and path tests. Paths may be written in Windows form ("\" or "/"
// between folders, a drive letter, "\\server\share" network names); the
// tests below keep the Windows meaning of those forms.

#include <QString>

class QELChemin
{
public:
    QELChemin() = delete;

    // The user's private temporary folder, without a trailing separator:
    // a folder of mode 0700 under the system's temporary folder, owned by
    // this user (made on first use). Empty when it cannot be made.
    static QString GetCheminTemp();
    // The user's desktop folder; where it does not exist (many Linux
    // desktops have none), CheminDocuments: a default folder for the files
    // the user saves must be one the file chooser can open.
    static QString CheminBureau();
    // The user's documents folder, else the home folder when it does not
    // exist: where file choosers start, never the process's working folder.
    static QString CheminDocuments();
    // True for "\x" (relative to the current drive) and for anything that
    // begins with "."; false for "C:\", "\\server" and this system's root "/".
    static bool CheminEstRelatif(const QString& Chemin);
    // Whether the file (or, for a new file, its folder) can be opened for
    // reading, and writing when Ecriture. Leaves nothing behind.
    static bool CheminEstAccessible(const QString& Chemin, bool Ecriture);
    // The network name ("\\server\share\...") of a path that lies on a
    // mounted network share (SMB or NFS). Other paths raise EOSError, or come
    // back unchanged with IgnorerErreur. Network names come back unchanged.
    static QString ConvertirEnUNC(const QString& FichierOuRepertoire, bool IgnorerErreur);
    // Every occurrence of the first dotted IPv4 address of the path replaced
    // by that address's host name; the path unchanged when it has none.
    static QString ConvertirCheminIPVersHote(const QString& Chemin);

    // The probe file made by CheminEstAccessible in a folder.
    static inline const QString FichierTestAcces = QStringLiteral("_QEL_TEST_.tmp");

    // Mount table reading, exposed for ConvertirEnUNC: the network name of
    // Chemin under the mounts described by Montages (lines of /proc/mounts);
    // empty when the path is on no network mount.
    static QString NomReseauSelonMontages(const QString& Chemin, const QString& Montages);
};
