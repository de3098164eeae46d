#pragma once
// What the client-file view asks of the report engine: the payroll
// editions of a file or of one establishment, the paid-leave editions, the
// employment-contract documents, a set of editions run with their
// parameters, the parameters dialog and the file's document-model settings.
// The firm-level forms are in FormesEditionCabinet.h.
//
// The report engine registers its engine at start-up (the caller stays the
// owner). Until then the headless default computes what needs no engine
// (the month's period, a parameters object holding its arguments), answers
// False to the parameters dialog, traces every edition and says in a box
// that the editions module is not available yet; the document-model entry
// is disabled.

#include "foundation/dates/QELDateHeure.h"
#include "reports/editions/MoteurEditions.h"

#include <QString>
#include <QStringList>

#include <memory>

class QWidget;
class TQELPaieDatabase;
class TQELPaieDossier;

// The parameters of an edition run: where it reads (the file's payroll
// base, the common payroll base), for which establishment (0: the whole
// file) and which period. The report engine's implementation derives from
// it to carry the engine's own parameters, which its dialog fills.
class TParamsEditionConsole
{
public:
    virtual ~TParamsEditionConsole() = default;

    TQELPaieDossier* Dossier = nullptr;
    TQELPaieDatabase* BaseCPaie = nullptr;
    int IdEtab = 0;
    TPeriode Periode;
};

class IMoteurEdition
{
public:
    virtual ~IMoteurEdition() = default;

    // Each edition asks its parameters, then runs into the preview.
    // PeriodeCourante: "YYYYMM" (only its first six characters are read);
    // IdEtab: the establishment, 0 for the whole file.
    virtual void AppelEditionTabChargesDetaille(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                                const QString& PeriodeCourante, int IdEtab) = 0;
    virtual void AppelEditionTabChargesGlobal(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                              const QString& PeriodeCourante, int IdEtab) = 0;
    virtual void AppelEditionTabChargesBordereau(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                                 const QString& PeriodeCourante, int IdEtab) = 0;
    virtual void AppelEditionReducGeneDetaillee(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                                const QString& PeriodeCourante, int IdEtab) = 0;
    virtual void AppelEditionReducGeneGlobale(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                              const QString& PeriodeCourante, int IdEtab) = 0;
    virtual void AppelEditionRegistreUniquePer(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                               const QString& PeriodeCourante, int IdEtab) = 0;
    virtual void AppelEditionFicheIndividuelle(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                               const QString& PeriodeCourante, int IdEtab) = 0;
    virtual void AppelEditionEtatPaiements(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                           const QString& PeriodeCourante, int IdEtab) = 0;
    virtual void AppelEditionCoutMoyenMainOeuvre(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                                 const QString& PeriodeCourante, int IdEtab) = 0;
    virtual void AppelEditionFicheFiscale(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                          const QString& PeriodeCourante, int IdEtab) = 0;
    virtual void AppelEditionJournalSalaire(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                            const QString& PeriodeCourante, int IdEtab) = 0;
    virtual void AppelEditionExoADFDetaillee(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                             const QString& PeriodeCourante, int IdEtab) = 0;
    virtual void AppelEditionExoADFGlobale(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                           const QString& PeriodeCourante, int IdEtab) = 0;
    virtual void AppelEditionEtatExoAcreDetaillee(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                                  const QString& PeriodeCourante, int IdEtab) = 0;
    virtual void AppelEditionEtatExoAcreGlobale(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                                const QString& PeriodeCourante, int IdEtab) = 0;
    virtual void AppelEditionExoLODEOMDetaillee(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                                const QString& PeriodeCourante, int IdEtab) = 0;
    virtual void AppelEditionExoLODEOMGlobale(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                              const QString& PeriodeCourante, int IdEtab) = 0;
    virtual void AppelEditionExoZrrZrdZfuDetaillee(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                                   const QString& PeriodeCourante, int IdEtab) = 0;
    virtual void AppelEditionExoZrrZrdZfuGlobale(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                                 const QString& PeriodeCourante, int IdEtab) = 0;

    // The paid-leave editions, with their own parameters dialog; they also
    // take the file's address id.
    virtual void AppelEditionJoursDeCp(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                       const QString& PeriodeCourante, int IdEtab, int AdresseId) = 0;
    virtual void AppelEditionValorisationCp(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                            const QString& PeriodeCourante, int IdEtab, int AdresseId) = 0;
    virtual void AppelEditionProvisionCp(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                         const QString& PeriodeCourante, int IdEtab, int AdresseId) = 0;

    // The employment-contract documents of the listed contracts (ids as
    // text), from their document models.
    virtual void AppelEditionContrat(TQELPaieDossier& Dossier, const QStringList& IdListCtt,
                                     TQELPaieDatabase& BaseCPaie) = 0;

    // Runs the set with the parameters, filing in document management.
    virtual void AppelerEditions(const TMoteurEditions::TEditions& Editions, TParamsEditionConsole& Params) = 0;

    // First to last day of the month "YYYYMM"; another text raises.
    virtual TPeriode ObtenirPeriode(const QString& Periode);

    // A new parameters object (the caller's) for the file or one
    // establishment (0: the whole file) and the period.
    virtual std::unique_ptr<TParamsEditionConsole> RecupererParamsPourEtab(TQELPaieDossier& Dossier,
                                                                           TQELPaieDatabase& BaseCPaie, int IdEtab,
                                                                           const TPeriode& Periode) = 0;

    // The "Paramétrage des éditions" dialog for the set: True on OK.
    // Without parameters raises "Le paramétrage de l'édition est absent".
    virtual bool AfficherParamsEdition(TParamsEditionConsole* Params, const TMoteurEditions::TEditions& Editions,
                                       QWidget* Parent) = 0;

    // The file's document-model settings; the entry is enabled only when
    // the engine offers them.
    virtual bool PersonnalisationDocumentsDisponible() const = 0;
    virtual void AfficherPersonnalisationDocumentsDossier(const QString& CodeDossier) = 0;

    // The caller stays the owner; nullptr goes back to the default.
    static void Enregistrer(IMoteurEdition* Moteur);
    // The registered engine, else the headless default.
    static IMoteurEdition& Moteur();

    static inline const QString MessageIndisponible =
        QStringLiteral("Le module des éditions n'est pas encore disponible.");
    static inline const QString MessageParamsAbsents = QStringLiteral("Le paramétrage de l'édition est absent");
};
