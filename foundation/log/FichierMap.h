#pragma once
// Reader of the GNU linker's map file (-Wl,-Map=...): the symbols of the
// code sections with their addresses, to turn the return addresses of a
// captured call stack into routine names. GNU map files carry no line
// numbers, so the line queries answer "none".

#include <QString>

#include <cstdint>
#include <vector>

class TFichierMap
{
public:
    // Raises EInOutError when the file cannot be read.
    void Charger(const QString& NomFichier);

    // Nearest symbol at or below Adresse (a run-time address of this
    // process's executable) and the displacement from it; empty when none.
    QString SymboleProche(std::uintptr_t Adresse, std::uintptr_t& Deplacement) const;
    // Nearest line at or below Adresse, or -1 when none is known.
    int LigneProche(std::uintptr_t Adresse, std::uintptr_t& Deplacement) const;
    bool PossedeLignes() const { return false; }

    int NombreSymboles() const { return static_cast<int>(FSymboles.size()); }

    // Where the executable was loaded: map addresses are link-time ones.
    static std::uintptr_t BaseChargement();

private:
    struct Symbole
    {
        std::uintptr_t Adresse;
        QString Nom;
    };
    std::vector<Symbole> FSymboles; // sorted by address
    std::uintptr_t FBase = 0;
};
