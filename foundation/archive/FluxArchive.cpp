/*
 * Adapts minizip's C callbacks to one object: the opaque pointer doubles as the stream handle, and
 * the callbacks cast it back to reach the methods. Reads, writes and seeks share one logical
 * position; the device itself moves only when a window is filled or bytes are sent. A read on a
 * writable stream sends pending bytes first, and sending them empties the windows, so a window
 * never serves bytes since overwritten. A failed device write is remembered and refuses all later
 * writes.
 */
#include "foundation/archive/FluxArchive.h"

#include <QFileDevice>

#include <algorithm>
#include <cstring>

namespace {

constexpr qint64 TailleFenetre = 256 * 1024;
constexpr qint64 TailleTamponEcriture = 1 << 20;

TFluxArchive* Flux(voidpf Opaque)
{
    return static_cast<TFluxArchive*>(Opaque);
}

// The device is already open, so name and mode are ignored; the non-null pointer returned tells
// minizip that opening succeeded.
voidpf OuvrirES(voidpf Opaque, const void*, int)
{
    return Opaque;
}

uLong LireES(voidpf, voidpf Es, void* Tampon, uLong Taille)
{
    const qint64 n = Flux(Es)->Lire(static_cast<char*>(Tampon), static_cast<qint64>(Taille));
    // The result is unsigned: -1 passed on would read as a huge count, so a failure becomes a
    // short transfer of 0.
    return n < 0 ? 0 : static_cast<uLong>(n);
}

uLong EcrireES(voidpf, voidpf Es, const void* Tampon, uLong Taille)
{
    const qint64 n = Flux(Es)->Ecrire(static_cast<const char*>(Tampon), static_cast<qint64>(Taille));
    return n < 0 ? 0 : static_cast<uLong>(n);
}

ZPOS64_T PositionES(voidpf, voidpf Es)
{
    return static_cast<ZPOS64_T>(Flux(Es)->Position());
}

long DeplacerES(voidpf, voidpf Es, ZPOS64_T Decalage, int Origine)
{
    return Flux(Es)->Deplacer(static_cast<qint64>(Decalage), Origine) ? 0 : -1;
}

int FermerES(voidpf, voidpf)
{
    return 0;
}

int ErreurES(voidpf, voidpf Es)
{
    return Flux(Es)->EnErreur() ? 1 : 0;
}

} // namespace

TFluxArchive::TFluxArchive(QFileDevice* Es) : FEs(Es), FEcriture(Es->isWritable())
{
    if (FEcriture)
        FTampon.resize(TailleTamponEcriture);
}

zlib_filefunc64_def TFluxArchive::Fonctions()
{
    zlib_filefunc64_def f{};
    f.zopen64_file = OuvrirES;
    f.zread_file = LireES;
    f.zwrite_file = EcrireES;
    f.ztell64_file = PositionES;
    f.zseek64_file = DeplacerES;
    f.zclose_file = FermerES;
    f.zerror_file = ErreurES;
    f.opaque = this;
    return f;
}

qint64 TFluxArchive::TailleFichier() const
{
    // Buffered bytes may lie past the device's end. With 1000 bytes on the device and 200 pending
    // at 900, the end is 1100.
    return std::max(FEs->size(), FEnAttente > 0 ? FDebutEnAttente + FEnAttente : 0);
}

bool TFluxArchive::Deplacer(qint64 Decalage, int Origine)
{
    qint64 base = 0;
    if (Origine == ZLIB_FILEFUNC_SEEK_CUR)
        base = FPosition;
    else if (Origine == ZLIB_FILEFUNC_SEEK_END)
        base = TailleFichier();
    else if (Origine != ZLIB_FILEFUNC_SEEK_SET)
        return false;
    // minizip passes a negative move from the end as its two's complement.
    const qint64 position = base + Decalage;
    if (position < 0)
        return false;
    FPosition = position;
    return true;
}

TFluxArchive::TFenetre* TFluxArchive::FenetreDe(qint64 Position)
{
    for (TFenetre& f : FFenetres)
        if (f.Debut >= 0 && Position >= f.Debut && Position < f.Debut + f.Taille) {
            f.Usage = ++FUsage;
            return &f;
        }
    // A window never filled has Usage 0 and is therefore taken first.
    TFenetre& f = FFenetres[0].Usage <= FFenetres[1].Usage ? FFenetres[0] : FFenetres[1];
    // Marked empty before the refill, so a failed seek or read cannot leave new bytes under the
    // old position.
    f.Debut = -1;
    if (f.Octets.isEmpty())
        f.Octets.resize(TailleFenetre);
    if (FEs->pos() != Position && !FEs->seek(Position))
        return nullptr;
    const qint64 n = FEs->read(f.Octets.data(), TailleFenetre);
    if (n <= 0)
        return nullptr;
    f.Debut = Position;
    f.Taille = n;
    f.Usage = ++FUsage;
    return &f;
}

qint64 TFluxArchive::Lire(char* Tampon, qint64 Taille)
{
    // Written data must be on the device before it is read back.
    if (FEcriture && !Vider())
        return -1;
    qint64 lus = 0;
    // A request may span windows: 100 bytes at 262100, with a full window starting at 0, take 44
    // bytes, then 56 from a refill at 262144.
    while (lus < Taille) {
        TFenetre* f = FenetreDe(FPosition);
        if (f == nullptr)
            break;
        const qint64 n = std::min(Taille - lus, f->Debut + f->Taille - FPosition);
        std::memcpy(Tampon + lus, f->Octets.constData() + (FPosition - f->Debut), static_cast<size_t>(n));
        lus += n;
        FPosition += n;
    }
    return lus;
}

bool TFluxArchive::EcrireSurLeDisque(qint64 Position, const char* Donnees, qint64 Taille)
{
    if (FErreur)
        return false;
    FErreur = (FEs->pos() != Position && !FEs->seek(Position)) || FEs->write(Donnees, Taille) != Taille;
    return !FErreur;
}

bool TFluxArchive::Vider()
{
    if (FEnAttente > 0 && !EcrireSurLeDisque(FDebutEnAttente, FTampon.constData(), FEnAttente))
        return false;
    FEnAttente = 0;
    // A read window may hold what was just written over.
    for (TFenetre& f : FFenetres)
        f.Debut = -1;
    return !FErreur;
}

qint64 TFluxArchive::Ecrire(const char* Donnees, qint64 Taille)
{
    if (FErreur || !FEcriture)
        return -1;
    // The buffer holds one run of bytes: a write elsewhere sends it first.
    const bool contigu = FEnAttente > 0 && FPosition >= FDebutEnAttente && FPosition <= FDebutEnAttente + FEnAttente;
    if (!contigu || FPosition - FDebutEnAttente + Taille > TailleTamponEcriture) {
        if (!Vider())
            return -1;
        // A block as large as the buffer goes straight to the device; Vider has just emptied the
        // windows, so none holds older bytes.
        if (Taille >= TailleTamponEcriture) {
            if (!EcrireSurLeDisque(FPosition, Donnees, Taille))
                return -1;
            FPosition += Taille;
            return Taille;
        }
        FDebutEnAttente = FPosition;
    }
    const qint64 decalage = FPosition - FDebutEnAttente;
    std::memcpy(FTampon.data() + decalage, Donnees, static_cast<size_t>(Taille));
    // A patch inside the run must not shorten it: 12 bytes at offset 14 of 500 pending leave 500.
    FEnAttente = std::max(FEnAttente, decalage + Taille);
    FPosition += Taille;
    return Taille;
}
