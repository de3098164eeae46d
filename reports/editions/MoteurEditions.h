#pragma once
// The edition engine: the catalogue of payroll editions (ordinary and
// paid-leave), the generator class that produces each of them, and a run
// of a set of editions into one shared preview or into CSV files.
//
// Nothing registers itself: main (or a test, or veqtool) gives each edition
// the factory of its generator; an edition without one ends its run with
// "L'édition ... n'a pas de classe associée !". A run creates the editions
// in the catalogue's order whatever order the caller had in mind; the first
// one that produces something gives the preview its title (its title mask)
// and the plan code of its filing. Editions that find nothing to print are
// silent while another produced something; when none did, the run raises
// ERienAImprimerException once, for the caller to say.

#include <QString>

#include <set>

class TMoteurEditions
{
public:
    TMoteurEditions() = delete;

    enum class TEdition
    {
        eTabChargesDetaille,
        eTabChargesGlobal,
        eTabchargesBordereau,
        eReducGeneraleDetaillee,
        eReducGeneraleGlobale,
        eRegistrePersonnel,
        eFicheIndiv,
        eVirements,
        eEtatExoAcreDetaillee,
        eEtatExoAcreGlobale,
        eExoADFDetaillee,
        eExoADFGlobale,
        eExoLODEOMDetaillee,
        eExoLODEOMGlobale,
        eExoZrrZrdZfuDetaillee,
        eExoZrrZrdZfuGlobale,
        eEtatPaiements,
        eCoutMoyenMainOeuvre,
        eFicheFiscale,
        eJournalSalaire,
    };
    static constexpr int NbEditions = 20;
    enum class TEditionCp
    {
        eCongesPayes,
        eCpValorises,
        eProvisionCp,
    };
    static constexpr int NbEditionsCp = 3;
    // Sets of editions, walked in the catalogue's order.
    using TEditions = std::set<TEdition>;
    using TEditionsCp = std::set<TEditionCp>;

    // ---- Catalogue ----------------------------------------------------------------------
    // The caption of one edition ("Fiche Individuelle"); "Edition inconnue"
    // out of the catalogue.
    static QString Libelle(TEdition Edition);
    static QString Libelle(TEditionCp Edition);
    // The member's name as the catalogue spells it ("eFicheIndiv").
    static QString Nom(TEdition Edition);
    static QString Nom(TEditionCp Edition);
    // One member: its caption; none: "Aucune édition sélectionnée"; more:
    // "Editions Groupées".
    static QString EditionToString(const TEditions& Editions);
    // Exactly one member: its caption; any other count: "Aucune édition
    // sélectionnée".
    static QString EditionToStringCp(const TEditionsCp& EditionsCp);

    static inline const QString AucuneEdition = QStringLiteral("Aucune édition sélectionnée");
    static inline const QString EditionsGroupees = QStringLiteral("Editions Groupées");
    static inline const QString EditionInconnue = QStringLiteral("Edition inconnue");
};
