#include "foundation/archive/DeflateParBlocs.h"

#include "foundation/archive/EncryptedZipFile.h"

#include <zlib.h>

#include <algorithm>
#include <thread>

namespace {

constexpr qint64 TailleDictionnaire = 32 * 1024;
// Below this, one thread does it all: the blocks would be too few to share.
constexpr qint64 SeuilParallele = qint64(8) << 20;

QByteArray DeflaterBloc(const QByteArray& Bloc, const QByteArray& Precedent, int Niveau, bool Dernier)
{
    z_stream flux{};
    if (deflateInit2(&flux, Niveau, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw EZipException(QStringLiteral("Initialisation de la compression impossible"));
    struct TFin
    {
        z_stream* F;
        ~TFin() { deflateEnd(F); }
    } fin{&flux};
    if (!Precedent.isEmpty()) {
        const qint64 taille = std::min<qint64>(TailleDictionnaire, Precedent.size());
        if (deflateSetDictionary(&flux,
                                 reinterpret_cast<const Bytef*>(Precedent.constData() + Precedent.size() - taille),
                                 static_cast<uInt>(taille))
            != Z_OK)
            throw EZipException(QStringLiteral("Erreur de compression"));
    }
    // Room for the worst case, the flush marker and the final block.
    QByteArray sortie(static_cast<qsizetype>(deflateBound(&flux, static_cast<uLong>(Bloc.size())) + 16),
                      Qt::Uninitialized);
    flux.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Bloc.constData()));
    flux.avail_in = static_cast<uInt>(Bloc.size());
    flux.next_out = reinterpret_cast<Bytef*>(sortie.data());
    flux.avail_out = static_cast<uInt>(sortie.size());
    const int ret = deflate(&flux, Dernier ? Z_FINISH : Z_SYNC_FLUSH);
    if (ret == Z_STREAM_ERROR || flux.avail_in != 0 || flux.avail_out == 0 || (Dernier && ret != Z_STREAM_END))
        throw EZipException(QStringLiteral("Erreur de compression"));
    sortie.truncate(sortie.size() - static_cast<qsizetype>(flux.avail_out));
    return sortie;
}

} // namespace

bool TDeflateParBlocs::Convient(qint64 Taille)
{
    return Taille >= SeuilParallele && std::thread::hardware_concurrency() > 1;
}

TDeflateParBlocs::TDeflateParBlocs(int Niveau, TSortie Sortir)
    : FNiveau(Niveau), FSortir(std::move(Sortir)),
      // Enough blocks in work to keep every core busy while the first one
      // in line finishes.
      FEnVol(2 * std::max(2u, std::thread::hardware_concurrency()))
{ }

TDeflateParBlocs::~TDeflateParBlocs()
{
    for (auto& bloc : FBlocs)
        if (bloc.valid())
            bloc.wait();
}

void TDeflateParBlocs::SortirPremier()
{
    const QByteArray donnees = FBlocs.front().get();
    FBlocs.pop_front();
    FSortir(donnees.constData(), donnees.size());
}

void TDeflateParBlocs::Ajouter(const QByteArray& Bloc)
{
    while (FBlocs.size() >= FEnVol)
        SortirPremier();
    FBlocs.push_back(std::async(std::launch::async, DeflaterBloc, Bloc, FPrecedent, FNiveau, false));
    FPrecedent = Bloc;
}

void TDeflateParBlocs::Terminer()
{
    while (!FBlocs.empty())
        SortirPremier();
    const QByteArray fin = DeflaterBloc(QByteArray(), QByteArray(), FNiveau, true);
    FSortir(fin.constData(), fin.size());
}
