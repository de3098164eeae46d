#pragma once
// What the user chose to do with a report in the print-choice window: print,
// write a PDF, mail, or send it to document management (automatically,
// through the filing window, with the report's own settings, or into
// another client file). The report engine fills it; the document filing of
// the client-management bridge reads it.

#include <QtGlobal>

#include <initializer_list>

enum TChoixUtilImpression : quint8
{
    cuiAucun,
    cuiImprimer,
    cuiPDF,
    cuiEMail,
    cuiGEDAuto,
    cuiGEDManuelle,
    cuiGEDParam,
    cuiGEDAutreDossier
};

// A set of choices.
class TChoixUtilImpressions
{
public:
    constexpr TChoixUtilImpressions() = default;
    constexpr TChoixUtilImpressions(std::initializer_list<TChoixUtilImpression> Choix)
    {
        for (const TChoixUtilImpression c : Choix)
            FBits |= Bit(c);
    }
    constexpr bool Contient(TChoixUtilImpression Choix) const { return (FBits & Bit(Choix)) != 0; }
    constexpr void Ajouter(TChoixUtilImpression Choix) { FBits |= Bit(Choix); }
    constexpr void Retirer(TChoixUtilImpression Choix) { FBits &= quint16(~Bit(Choix)); }
    constexpr bool EstVide() const { return FBits == 0; }
    constexpr bool operator==(const TChoixUtilImpressions&) const = default;

private:
    static constexpr quint16 Bit(TChoixUtilImpression Choix) { return quint16(1u << Choix); }
    quint16 FBits = 0;
};
