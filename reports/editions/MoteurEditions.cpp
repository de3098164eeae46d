/*
 * Turns edition members into captions and names through two constant tables, one for ordinary
 * editions and one for paid leave. The ordinal of a member is its position in the table, so the
 * lookups go through a bounds-checked helper that returns null outside it. The functions for a set
 * of editions choose between a fixed text and the caption of its single member.
 */
#include "reports/editions/MoteurEditions.h"

#include <array>

namespace {

// A new enumeration member needs a row at the same position and a higher count in the header. A
// row left out would shift the captions after it without a compile error, since std::array accepts
// fewer initialisers than its size.
struct TEntreeCatalogue
{
    const char* Nom;
    const char* Libelle;
};

// In the order of the enumerations.
constexpr std::array<TEntreeCatalogue, TMoteurEditions::NbEditions> Catalogue = {{
    {"eTabChargesDetaille", "Tableau des Charges Détaillé"},
    {"eTabChargesGlobal", "Tableau des Charges Global"},
    {"eTabchargesBordereau", "Bordereau des Charges"},
    {"eReducGeneraleDetaillee", "Réduction Générale Détaillée"},
    {"eReducGeneraleGlobale", "Réduction Générale Globale"},
    {"eRegistrePersonnel", "Registre du Personnel"},
    {"eFicheIndiv", "Fiche Individuelle"},
    {"eVirements", "Virements"},
    {"eEtatExoAcreDetaillee", "État Exonération Acre Détaillée"},
    {"eEtatExoAcreGlobale", "État Exonération Acre Globale"},
    {"eExoADFDetaillee", "Exonération ADF Détaillée"},
    {"eExoADFGlobale", "Exonération ADF Globale"},
    {"eExoLODEOMDetaillee", "Exonération LODEOM Détaillée"},
    {"eExoLODEOMGlobale", "Exonération LODEOM Globale"},
    {"eExoZrrZrdZfuDetaillee", "Exonération ZRR/ZRD/ZFU Détaillée"},
    {"eExoZrrZrdZfuGlobale", "Exonération ZRR/ZRD/ZFU Globale"},
    {"eEtatPaiements", "Etat des Paiements"},
    {"eCoutMoyenMainOeuvre", "Cout Moyen Main d'Oeuvre"},
    {"eFicheFiscale", "Fiche Fiscale"},
    {"eJournalSalaire", "Journal Salaire"},
}};

constexpr std::array<TEntreeCatalogue, TMoteurEditions::NbEditionsCp> CatalogueCp = {{
    {"eCongesPayes", "Jours de congés payés"},
    {"eCpValorises", "Valorisation des jours de congés payés"},
    {"eProvisionCp", "Provisions de congés payés"},
}};

template <size_t N>
const TEntreeCatalogue* Entree(const std::array<TEntreeCatalogue, N>& Table, int Index)
{
    // Valid indexes run from 0 to N - 1: with 20 rows, 19 gives the last one and 20 gives null.
    return Index >= 0 && Index < int(N) ? &Table[size_t(Index)] : nullptr;
}

} // namespace

QString TMoteurEditions::Libelle(TEdition Edition)
{
    const TEntreeCatalogue* e = Entree(Catalogue, int(Edition));
    // Captions carry accents and are decoded as UTF-8, while the names are plain ASCII and can be
    // read as Latin-1.
    return e ? QString::fromUtf8(e->Libelle) : EditionInconnue;
}

QString TMoteurEditions::Libelle(TEditionCp Edition)
{
    const TEntreeCatalogue* e = Entree(CatalogueCp, int(Edition));
    return e ? QString::fromUtf8(e->Libelle) : EditionInconnue;
}

QString TMoteurEditions::Nom(TEdition Edition)
{
    const TEntreeCatalogue* e = Entree(Catalogue, int(Edition));
    // Outside the table the ordinal itself is returned, so a message built from it still tells
    // which value was passed.
    return e ? QString::fromLatin1(e->Nom) : QString::number(int(Edition));
}

QString TMoteurEditions::Nom(TEditionCp Edition)
{
    const TEntreeCatalogue* e = Entree(CatalogueCp, int(Edition));
    return e ? QString::fromLatin1(e->Nom) : QString::number(int(Edition));
}

QString TMoteurEditions::EditionToString(const TEditions& Editions)
{
    if (Editions.empty())
        return AucuneEdition;
    if (Editions.size() > 1)
        return EditionsGroupees;
    // The set holds exactly one member here, so its first element is the whole selection.
    return Libelle(*Editions.begin());
}

QString TMoteurEditions::EditionToStringCp(const TEditionsCp& EditionsCp)
{
    return EditionsCp.size() == 1 ? Libelle(*EditionsCp.begin()) : AucuneEdition;
}
