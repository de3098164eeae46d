#pragma once
// The demo's only source of chance: SplitMix64 from a seed, with the few
// draws the generator needs written out here, so that one seed gives the
// same bases on every machine and library (the standard distributions may
// differ from one library to the next).

#include <QString>
#include <QStringList>

#include <cstdint>

class TAleaDemo
{
public:
    explicit TAleaDemo(std::uint64_t Graine) : FEtat(Graine) { }

    std::uint64_t Suivant();
    // A whole number from Min to Max, both included.
    int Entier(int Min, int Max);
    // True Pour times out of Sur.
    bool Chance(int Pour, int Sur);
    const QString& Choisir(const QStringList& Liste);
    // A text of N decimal digits.
    QString Chiffres(int N);
    // An independent sequence for one part of the data (a client file, a
    // table): what is drawn for one never shifts another.
    TAleaDemo Derive(std::uint64_t Sel) const;

private:
    std::uint64_t FEtat;
};
