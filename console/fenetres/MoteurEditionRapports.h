/*
 * Adapts the console's edition interface to the report engine with stateless entry points. The
 * period editions share one signature, matched by the private Edition helper, and the paid-leave
 * ones add an address id, matched by EditionCp; both helpers take the engine's own enumerator as
 * first argument. The other path goes through a parameters object: RecupererParamsPourEtab creates
 * it, AfficherParamsEdition shows it to the user and AppelerEditions runs a set of editions with
 * it. That object travels under its console base type, so ParamsMoteur has to recover the engine's
 * part on the way back.
 */
#pragma once
// The report engine's editions behind the console's interface, registered
// from main: each entry point hands the engine the client file's context,
// read from the server singleton (bases), the configuration (folders) and
// the client-management facade (firm and names). The parameters object the
// console holds carries the engine's own, which the engine's dialog fills.
// The document-model settings open the client file's settings window.

#include "console/fenetres/MoteurEdition.h"

#include <memory>

// Declared forward so that files including this header do not need the engine's definitions. The
// price is that whatever constructs or destroys a TParamsEdition must live in a source file that
// sees the full type.
class TParamsEdition;
struct TContexteEdition;

// The console's parameters with the engine's.
class TParamsEditionMoteur : public TParamsEditionConsole
{
public:
    // Defined out of line like the destructor: a constructor may have to destroy the members
    // already built, which needs the complete TParamsEdition.
    TParamsEditionMoteur();
    // A unique_ptr can delete only a complete type, and TParamsEdition is merely declared here.
    // Defaulting this destructor in the header would stop the files that include it from
    // compiling.
    ~TParamsEditionMoteur() override;

    // Owned by this object and freed with it. It may be empty, which is the case ParamsMoteur
    // turns into an exception.
    std::unique_ptr<TParamsEdition> Params;
};

// Declares no data member of its own, so nothing is carried from one call to the next: the file,
// the base and the period come in with the arguments.
class TMoteurEditionRapports : public IMoteurEdition
{
public:
    // The %1 takes the client file's code. The constant is never changed by formatting, since arg
    // returns a new string.
    static inline const QString MessageDossierInconnu =
        QStringLiteral("Le dossier %1 est introuvable dans l'annuaire : ses éditions ne peuvent être faites.");

    // The client file's context; EQELException when the directory does not
    // know the file (its firm and names are printed on every edition).
    static TContexteEdition Contexte(TQELPaieDossier& Dossier);

    // From here to the LODEOM and ZRR editions the arguments are the same four, in the same order.
    // A new edition of this kind needs an enumerator for Edition and an override with this
    // signature.
    void AppelEditionTabChargesDetaille(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                        const QString& PeriodeCourante, int IdEtab) override;
    void AppelEditionTabChargesGlobal(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                      const QString& PeriodeCourante, int IdEtab) override;
    void AppelEditionTabChargesBordereau(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                         const QString& PeriodeCourante, int IdEtab) override;
    void AppelEditionReducGeneDetaillee(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                        const QString& PeriodeCourante, int IdEtab) override;
    void AppelEditionReducGeneGlobale(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                      const QString& PeriodeCourante, int IdEtab) override;
    void AppelEditionRegistreUniquePer(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                       const QString& PeriodeCourante, int IdEtab) override;
    void AppelEditionFicheIndividuelle(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                       const QString& PeriodeCourante, int IdEtab) override;
    void AppelEditionEtatPaiements(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                   const QString& PeriodeCourante, int IdEtab) override;
    void AppelEditionCoutMoyenMainOeuvre(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                         const QString& PeriodeCourante, int IdEtab) override;
    void AppelEditionFicheFiscale(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie, const QString& PeriodeCourante,
                                  int IdEtab) override;
    void AppelEditionJournalSalaire(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                    const QString& PeriodeCourante, int IdEtab) override;
    void AppelEditionExoADFDetaillee(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                     const QString& PeriodeCourante, int IdEtab) override;
    void AppelEditionExoADFGlobale(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                   const QString& PeriodeCourante, int IdEtab) override;
    void AppelEditionEtatExoAcreDetaillee(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                          const QString& PeriodeCourante, int IdEtab) override;
    void AppelEditionEtatExoAcreGlobale(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                        const QString& PeriodeCourante, int IdEtab) override;
    void AppelEditionExoLODEOMDetaillee(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                        const QString& PeriodeCourante, int IdEtab) override;
    void AppelEditionExoLODEOMGlobale(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                      const QString& PeriodeCourante, int IdEtab) override;
    void AppelEditionExoZrrZrdZfuDetaillee(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                           const QString& PeriodeCourante, int IdEtab) override;
    void AppelEditionExoZrrZrdZfuGlobale(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                         const QString& PeriodeCourante, int IdEtab) override;
    // The three paid-leave editions also need the file's address id, which is why they have a
    // helper of their own.
    void AppelEditionJoursDeCp(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie, const QString& PeriodeCourante,
                               int IdEtab, int AdresseId) override;
    void AppelEditionValorisationCp(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                    const QString& PeriodeCourante, int IdEtab, int AdresseId) override;
    void AppelEditionProvisionCp(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie, const QString& PeriodeCourante,
                                 int IdEtab, int AdresseId) override;
    // Works from a list of contract ids, with neither period nor establishment, so its arguments
    // fit neither of the private helpers.
    void AppelEditionContrat(TQELPaieDossier& Dossier, const QStringList& IdListCtt,
                             TQELPaieDatabase& BaseCPaie) override;
    // Params must be a TParamsEditionMoteur with its engine part present, although the signature
    // accepts the console's base type.
    void AppelerEditions(const TMoteurEditions::TEditions& Editions, TParamsEditionConsole& Params) override;
    // The caller becomes the owner of the returned object and must keep it alive through the
    // dialog and the editions that use it.
    std::unique_ptr<TParamsEditionConsole> RecupererParamsPourEtab(TQELPaieDossier& Dossier,
                                                                   TQELPaieDatabase& BaseCPaie, int IdEtab,
                                                                   const TPeriode& Periode) override;
    bool AfficherParamsEdition(TParamsEditionConsole* Params, const TMoteurEditions::TEditions& Editions,
                               QWidget* Parent) override;
    // Tells the console that this engine offers the document-model settings, which the next method
    // opens.
    bool PersonnalisationDocumentsDisponible() const override { return true; }
    void AfficherPersonnalisationDocumentsDossier(const QString& CodeDossier) override;

private:
    // Static, like the other helpers: the context is worked out again from the file handed in, not
    // kept in the object.
    static void Edition(TMoteurEditions::TEdition Edition, TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                        const QString& PeriodeCourante, int IdEtab);
    static void EditionCp(TMoteurEditions::TEditionCp Edition, TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                          const QString& PeriodeCourante, int IdEtab, int AdresseId);
    // The engine's parameters carried by the console's; EQELException when absent.
    static TParamsEdition& ParamsMoteur(TParamsEditionConsole* Params);
};
