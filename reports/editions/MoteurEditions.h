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

#include <functional>
#include <memory>
#include <set>
#include <vector>

class INomDocumentEdition;
class TGenererEditionGen;
class TParamsEdition;
class TParamsEditionCp;
class TParamsEditionGen;
class TPrevisualisationGenerique;
class TQELDataBase;
class TQELMemTable;
class TUtilitaireGed;
struct TBanqueEdition;
struct TRecContrat;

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

    // The generator of an edition, made anew for each run.
    using TFabriqueGenerateur = std::function<std::unique_ptr<TGenererEditionGen>()>;
    // The filing object of a run's preview: (the preview's document dialog,
    // the client file's code, the plan code, the period "yyyymm").
    using TClasseUtilitaireGed = std::function<std::unique_ptr<TUtilitaireGed>(
        const INomDocumentEdition* FormChoixEtats, const QString& CodeDossier, const QString& PlanClassement,
        const QString& Periode, const QString& Criteres)>;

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

    // ---- Registries ------------------------------------------------------------------------
    // The generator of an edition; an empty factory withdraws it.
    static void Enregistrer(TEdition Edition, TFabriqueGenerateur Fabrique);
    static void Enregistrer(TEditionCp Edition, TFabriqueGenerateur Fabrique);
    // Every edition without a generator again.
    static void ViderRegistres();
    // A new generator of the edition; EQELException "L'édition <member>
    // n'a pas de classe associée !" when none is registered.
    static std::unique_ptr<TGenererEditionGen> GetClassEdition(TEdition Edition);
    static std::unique_ptr<TGenererEditionGen> GetClassEdition(TEditionCp Edition);

    // ---- Runs --------------------------------------------------------------------------------
    // The set into one preview (shown modally, zoom 120, titled by the
    // first edition's mask) or into one CSV file per edition, as the
    // parameters' format says. Params, Banques and KbmMemTable stay the
    // caller's; KbmMemTable may be null. Failures pass to the caller, after
    // the preview and the run's fixed-layout registrations are freed.
    static void GenererEditions(const TEditions& Editions, TParamsEdition& Params,
                                const TClasseUtilitaireGed& ClasseGed, const std::vector<TBanqueEdition>& Banques,
                                TQELMemTable* KbmMemTable);
    static void GenererEditionsCp(const TEditionsCp& EditionsCp, TParamsEditionCp& Params,
                                  const TClasseUtilitaireGed& ClasseGed, const std::vector<TBanqueEdition>& Banques,
                                  TQELMemTable* KbmMemTable);
    static void GenererEdition(TEdition Edition, TParamsEdition& Params, const TClasseUtilitaireGed& ClasseGed,
                               const std::vector<TBanqueEdition>& Banques);
    static void GenererEditionCp(TEditionCp Edition, TParamsEditionCp& Params, const TClasseUtilitaireGed& ClasseGed,
                                 const std::vector<TBanqueEdition>& Banques);

    // ---- Contract documents ------------------------------------------------------------
    // The group label of a contract: establishment, " - ", employee number,
    // " - ", name (the usage name, else the birth name), " ", first name,
    // then " (" entry date, "-" and exit date when there is one, ")".
    static QString LibelleContrat(TQELDataBase& BaseDossier, int IdContrat);
    // The contract preview of the module of contracts, one group per
    // contract of IdListCtt with its document, TableauOrigine giving the
    // model each started from (same length).
    static void GenererEditionContratTravail(TQELDataBase& BaseDossier, TQELDataBase& BaseCPaie,
                                             TQELDataBase* BaseZovivivazud, const std::vector<TRecContrat>& IdListCtt,
                                             const std::vector<TRecContrat>& TableauOrigine, const QString& CodeDossier,
                                             const QString& FichierVEQ, const QString& RepTemp,
                                             const QString& ModeleContrat, const QString& CodeCabinet);

    // When set, runs in place of showing a run's preview, the states queued
    // and titled (veqtool writes them as a PDF; tests look at them).
    static inline std::function<void(TPrevisualisationGenerique& Previsualisation)> SurPrevisualiser;

    static inline const QString AucuneEdition = QStringLiteral("Aucune édition sélectionnée");
    static inline const QString EditionsGroupees = QStringLiteral("Editions Groupées");
    static inline const QString EditionInconnue = QStringLiteral("Edition inconnue");
    static inline const QString MessageSansClasse = QStringLiteral("L'édition %1 n'a pas de classe associée !");

private:
    // One edition's factory from its registry (empty when none).
    static TFabriqueGenerateur& Fabrique(TEdition Edition);
    static TFabriqueGenerateur& Fabrique(TEditionCp Edition);
    // The run over the generators made in the catalogue's order, each made
    // only when its turn comes.
    static void Generer(const std::vector<std::function<std::unique_ptr<TGenererEditionGen>()>>& Generateurs,
                        TParamsEditionGen& Params, const TClasseUtilitaireGed& ClasseGed,
                        const std::vector<TBanqueEdition>& Banques, TQELMemTable* KbmMemTable);
};
