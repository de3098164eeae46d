#pragma once
// Raw deflate (no zlib header) of a long input on several threads, the way
// pigz does it: the input is cut into blocks that are deflated side by side,
// each primed with the last 32 KiB of the block before it (so that matches
// still reach back across the cut), each but the last ended by a sync flush
// (which aligns its end on a byte), then an empty final block. Joined in
// order they form one deflate stream that any inflater reads, at the same
// level and nearly the same size as one deflate of the whole.

#include <QByteArray>

#include <deque>
#include <functional>
#include <future>

class TDeflateParBlocs
{
public:
    // Receives the deflated data in order.
    using TSortie = std::function<void(const char* Donnees, qint64 Taille)>;

    // True when an input of that many bytes gains from several threads.
    static bool Convient(qint64 Taille);

    TDeflateParBlocs(int Niveau, TSortie Sortir);
    // Waits for the blocks still in work (after an error, say).
    ~TDeflateParBlocs();
    TDeflateParBlocs(const TDeflateParBlocs&) = delete;
    TDeflateParBlocs& operator=(const TDeflateParBlocs&) = delete;

    // The next block of the input (not empty). Raises EZipException when
    // zlib fails on an earlier block.
    void Ajouter(const QByteArray& Bloc);
    // Hands out every block still in work, then the final block.
    void Terminer();

private:
    void SortirPremier();

    int FNiveau;
    TSortie FSortir;
    size_t FEnVol;
    QByteArray FPrecedent;
    std::deque<std::future<QByteArray>> FBlocs;
};
