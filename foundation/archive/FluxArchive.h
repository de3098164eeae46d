#pragma once
// The archive file as minizip sees it. minizip reads and writes in small
// pieces and seeks often: a local header read before each entry, the
// directory record of each entry looked up at the end of the file, the CRC
// and sizes patched back into the local header once an entry is written.
// Through QFile each of these is a system call (a seek also throws away
// QFile's buffer). Here they are served from buffers of our own: two read
// windows (one follows the entries, the other the directory) and one write
// buffer in which a patch of a header not yet written costs a copy.
//
// The device is opened unbuffered, for reading or for writing. Written data
// reaches the device when the buffer fills, at a seek outside it, and at
// Vider, which the owner calls before closing the device.

#include <minizip/ioapi.h>

#include <QByteArray>
#include <QtGlobal>

class QFileDevice;

class TFluxArchive
{
public:
    explicit TFluxArchive(QFileDevice* Es);
    TFluxArchive(const TFluxArchive&) = delete;
    TFluxArchive& operator=(const TFluxArchive&) = delete;

    // The callbacks minizip calls, bound to this stream.
    zlib_filefunc64_def Fonctions();

    qint64 Lire(char* Tampon, qint64 Taille);
    qint64 Ecrire(const char* Donnees, qint64 Taille);
    qint64 Position() const { return FPosition; }
    // Origine: ZLIB_FILEFUNC_SEEK_SET, _CUR or _END.
    bool Deplacer(qint64 Decalage, int Origine);
    // Writes what the buffer holds; false after any write error.
    bool Vider();
    bool EnErreur() const { return FErreur; }

private:
    struct TFenetre
    {
        QByteArray Octets;
        qint64 Debut = -1; // file position of Octets[0]; -1 when empty
        qint64 Taille = 0;
        quint64 Usage = 0; // the window least recently used is refilled
    };

    bool EcrireSurLeDisque(qint64 Position, const char* Donnees, qint64 Taille);
    TFenetre* FenetreDe(qint64 Position);
    qint64 TailleFichier() const;

    QFileDevice* FEs;
    bool FEcriture;
    qint64 FPosition = 0;
    bool FErreur = false;
    // Reading.
    TFenetre FFenetres[2];
    quint64 FUsage = 0;
    // Writing: FEnAttente bytes at FDebutEnAttente, not yet on the device.
    QByteArray FTampon;
    qint64 FDebutEnAttente = 0;
    qint64 FEnAttente = 0;
};
