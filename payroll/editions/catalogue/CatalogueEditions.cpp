/*
 * Holds the two tables that link each edition to its generator class name, title, plan code and
 * factory, and hands the factories to the edition engine. Each table is a static built on first
 * use and then only read, so callers share the same rows. Enregistrer walks both tables and passes
 * on the factories that are present; Retirer empties the engine's registries. Nothing reaches the
 * engine until Enregistrer is called.
 */
#include "payroll/editions/catalogue/CatalogueEditions.h"

#include "payroll/editions/conges/EditionCongesPayes.h"
#include "payroll/editions/conges/EditionCpValorise.h"
#include "payroll/editions/conges/EditionProvisionCp.h"
#include "payroll/editions/coutmoyen/CoutMoyenMainOeuvre.h"
#include "payroll/editions/exonerations/RapportsExo.h"
#include "payroll/editions/fiches/FicheFiscale.h"
#include "payroll/editions/fiches/FicheIndividuelle.h"
#include "payroll/editions/journal/JournalSalaire.h"
#include "payroll/editions/paiements/EtatPaiements.h"
#include "payroll/editions/registre/RegistreUniquePersonnel.h"
#include "payroll/editions/virements/Virements.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using E = TMoteurEditions::TEdition;
using ECp = TMoteurEditions::TEditionCp;

// Turns a generator type into a factory the tables can store. G must be constructible without
// arguments, and its unique_ptr must convert to what the factory type returns.
template <class G>
TMoteurEditions::TFabriqueGenerateur Fabrique()
{
    // The lambda captures nothing: each call makes a new generator owned by the caller, so two
    // runs of one edition share no generator object.
    return [] { return std::make_unique<G>(); };
}

} // namespace

// Returns a reference to the one shared table, valid until the statics are destroyed at program
// exit.
const std::vector<TEntreeCatalogueEdition>& TCatalogueEditions::Editions()
{
    // The generator name is plain text and the factory is a type, so the compiler does not check
    // that they agree: change both together. Rows with {} as factory, the three charges tables,
    // are still listed with their title and code. The plan code is no key: PERD stands on four
    // detailed rows and PERG on four global ones, so look a row up by its Edition.
    static const std::vector<TEntreeCatalogueEdition> editions{
        {E::eTabChargesDetaille,
         u"TGenererEditionTabChargesDetaille"_s,
         u"Tableau des charges détaillé"_s,
         u"PECD"_s,
         {}},
        {E::eTabChargesGlobal, u"TGenererEditionTabChargesGlobal"_s, u"Tableau des charges global"_s, u"PECG"_s, {}},
        {E::eTabchargesBordereau,
         u"TGenererEditionTabChargesBordereau"_s,
         u"Tableau des charges bordereau"_s,
         u"PECB"_s,
         {}},
        {E::eReducGeneraleDetaillee, u"TGenererEditionReducGeneDetaillee"_s, u"Réduction générale détaillée"_s,
         u"PERD"_s, Fabrique<TGenererEditionReducGeneDetaillee>()},
        {E::eReducGeneraleGlobale, u"TGenererEditionReducGeneGlobale"_s, u"Réduction générale globale"_s, u"PERG"_s,
         Fabrique<TGenererEditionReducGeneGlobale>()},
        {E::eRegistrePersonnel, u"TGenererEditionRegistreUniquePers"_s, u"Registre unique du personnel"_s, u"PRUP"_s,
         Fabrique<TGenererEditionRegistreUniquePers>()},
        {E::eFicheIndiv, u"TGenererEditionFicheIndividuelle"_s, u"Fiche individuelle"_s, u"PFID"_s,
         Fabrique<TGenererEditionFicheIndividuelle>()},
        {E::eVirements, u"TGenererEditionVirements"_s, u"Virements"_s, u"PVIR"_s, Fabrique<TGenererEditionVirements>()},
        {E::eEtatExoAcreDetaillee, u"TGenererEditionEtatExoAcreDetaillee"_s, u"Etat exonération ACRE détaillée"_s,
         u"PEAD"_s, Fabrique<TGenererEditionEtatExoAcreDetaillee>()},
        {E::eEtatExoAcreGlobale, u"TGenererEditionEtatExoAcreGlobale"_s, u"Etat exonération ACRE globale"_s, u"PEAG"_s,
         Fabrique<TGenererEditionEtatExoAcreGlobale>()},
        {E::eExoADFDetaillee, u"TGenererEditionExoADFDetaillee"_s, u"Exonération aide à domicile détaillé"_s, u"PERD"_s,
         Fabrique<TGenererEditionExoADFDetaillee>()},
        {E::eExoADFGlobale, u"TGenererEditionExoADFGlobale"_s, u"Exonération aide à domicile globale"_s, u"PERG"_s,
         Fabrique<TGenererEditionExoADFGlobale>()},
        {E::eExoLODEOMDetaillee, u"TGenererEditionExoLODEOMDetaillee"_s, u"Exonération Outre-mer détaillée"_s,
         u"PERD"_s, Fabrique<TGenererEditionExoLODEOMDetaillee>()},
        {E::eExoLODEOMGlobale, u"TGenererEditionExoLODEOMGlobale"_s, u"Exonération Outre-mer globale"_s, u"PERG"_s,
         Fabrique<TGenererEditionExoLODEOMGlobale>()},
        {E::eExoZrrZrdZfuDetaillee, u"TGenererEditionExoZrrZrdZfuDetaillee"_s, u"Exonération ZRR-ZRD-ZFU détaillée"_s,
         u"PERD"_s, Fabrique<TGenererEditionExoZrrZrdZfuDetaillee>()},
        {E::eExoZrrZrdZfuGlobale, u"TGenererEditionExoZrrZrdZfuGlobale"_s, u"Exonération ZRR-ZRD-ZFU globale"_s,
         u"PERG"_s, Fabrique<TGenererEditionExoZrrZrdZfuGlobale>()},
        {E::eEtatPaiements, u"TGenererEditionEtatPaiements"_s, u"Etat des paiements"_s, u"PEEP"_s,
         Fabrique<TGenererEditionEtatPaiements>()},
        {E::eCoutMoyenMainOeuvre, u"TGenererEditionCoutMoyenMainOeuvre"_s, u"Coût moyen de la main d'oeuvre"_s,
         u"PEMO"_s, Fabrique<TGenererEditionCoutMoyenMainOeuvre>()},
        {E::eFicheFiscale, u"TGenererEditionFicheFiscale"_s, u"Fiche fiscale"_s, u"PFFI"_s,
         Fabrique<TGenererEditionFicheFiscale>()},
        {E::eJournalSalaire, u"TGenererEditionJournalSalaire"_s, u"Journal des salaires"_s, u"PEJS"_s,
         Fabrique<TGenererEditionJournalSalaire>()},
    };
    return editions;
}

// The paid-leave editions have their own enumeration, hence a separate row type and table, built
// and shared in the same way as the first.
const std::vector<TEntreeCatalogueEditionCp>& TCatalogueEditions::EditionsCp()
{
    // All three rows carry the code PECP; only the enumeration member, the class name and the
    // title tell them apart.
    static const std::vector<TEntreeCatalogueEditionCp> editions{
        {ECp::eCongesPayes, u"TGenererEditionCongesPayes"_s, u"Jours de congés payés"_s, u"PECP"_s,
         Fabrique<TGenererEditionCongesPayes>()},
        {ECp::eCpValorises, u"TGenererEditionCpValorise"_s, u"Valorisation des jours de congés payés"_s, u"PECP"_s,
         Fabrique<TGenererEditionCpValorise>()},
        {ECp::eProvisionCp, u"TGenererEditionProvisionCp"_s, u"Provisions de congés payés"_s, u"PECP"_s,
         Fabrique<TGenererEditionProvisionCp>()},
    };
    return editions;
}

// Reads the tables anew at each call and keeps no state of its own.
void TCatalogueEditions::Enregistrer()
{
    // An empty factory is skipped rather than registered, so the charges rows leave the engine's
    // entries for them untouched, whichever library fills these.
    for (const TEntreeCatalogueEdition& e : Editions())
        if (e.Fabrique)
            TMoteurEditions::Enregistrer(e.Edition, e.Fabrique);
    // The same call as above, but the type of e.Edition selects the overload for the paid-leave
    // enumeration.
    for (const TEntreeCatalogueEditionCp& e : EditionsCp())
        if (e.Fabrique)
            TMoteurEditions::Enregistrer(e.Edition, e.Fabrique);
}

// Clears through the engine and not row by row, so factories registered from elsewhere go too; the
// tables here stay intact, and Enregistrer can fill the registries again from them.
void TCatalogueEditions::Retirer()
{
    TMoteurEditions::ViderRegistres();
}
