/*
 * Carries out the editions by turning the console's objects into the context the report library
 * expects, then calling TAppelMoteurEdition. The period editions differ only in the enum value
 * they give to Edition, and the paid-leave ones in the value they give to EditionCp; both helpers
 * build a new context on each call. A set of editions takes several steps: RecupererParamsPourEtab
 * creates the parameters, AfficherParamsEdition lets the user change them and AppelerEditions runs
 * with them. The last two reach the library's own parameters through ParamsMoteur, which refuses
 * an object that does not carry them.
 */
#include "console/fenetres/MoteurEditionRapports.h"

#include "console/lancement/ConfigZovivivazud.h"
#include "console/orsa/OrsaClientZovivivazud.h"
#include "console/serveur/QELPaieDatabase.h"
#include "console/serveur/ServeurQELPaie.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/QELException.h"
#include "reports/editions/AppelMoteurEdition.h"
#include "reports/editions/FormParamsEdition.h"
#include "reports/editions/ParamsEditionGen.h"
#include "reports/modeles/FormOutilPersonnalisationDocumentsDossier.h"

using E = TMoteurEditions::TEdition;
using ECp = TMoteurEditions::TEditionCp;

// Defaulted here, after ParamsEditionGen.h, so that the members are built and destroyed where the
// report library's types are complete. A smart pointer cannot delete a type that is only declared,
// which is what an inline version in a header could run into.
TParamsEditionMoteur::TParamsEditionMoteur() = default;
TParamsEditionMoteur::~TParamsEditionMoteur() = default;

// Gathers what the report library needs to know about the file: its database, the supervisor's
// database, the working directories and the names of firm and file. It raises when the file's
// record cannot be found, so a returned context has a known file behind it.
TContexteEdition TMoteurEditionRapports::Contexte(TQELPaieDossier& Dossier)
{
    TOrsaClientZovivivazud* facade = ObtenirOrsaClient();
    // The leading :: reaches the global class Dossier, which the parameter of the same name hides.
    // Having no client gives null just as an unknown file does, so both end in the same exception
    // below.
    const std::unique_ptr<::Dossier> fiche = facade ? facade->RecupererDossierComplet(Dossier.Code()) : nullptr;
    if (!fiche)
        throw EQELException(QStringLiteral("TAppelMoteurEdition.RecupererParamsPourEtab()"),
                            MessageDossierInconnu.arg(Dossier.Code()));
    // A record may come without its company; the firm's code and name are then empty texts and the
    // edition still goes ahead.
    const std::unique_ptr<Societe> societe = fiche->societe();
    TConfigZovivivazud& config = ObtenirConfigZovivivazud();
    TCZovivivazud* superviseur = ObtenirServeurQELPaie().BaseCZovivivazud();
    TContexteEdition contexte;
    contexte.BaseDossier = Dossier.Base();
    // A missing supervisor does not raise: the context then carries a null database, and code that
    // uses this field has to allow for it.
    contexte.BaseZovivivazud = superviseur ? superviseur->Base() : nullptr;
    contexte.Infos.Reps = {TConfigZovivivazud::RepertoireTempQELPaie(), config.RepCommun(), config.RepCommunBase()};
    // Filled by position, code before name; both are QString, so swapping them would still compile
    // and only show in the result.
    contexte.Infos.Cabinet = {societe ? societe->code() : QString(), societe ? societe->nom() : QString()};
    // The code and name come from the record just fetched, not from the Dossier parameter.
    contexte.Infos.Dossier = {fiche->code(), fiche->nom()};
    contexte.RepEtat = config.RepEtat();
    return contexte;
}

// Common path of the editions by period. Contexte raises for an unknown file while the arguments
// are being prepared, so the library is not called in that case. BaseCPaie.Base() is dereferenced
// and must not be null. PeriodeCourante is passed on whole, where the default engine cuts it to
// six characters for its trace.
void TMoteurEditionRapports::Edition(TMoteurEditions::TEdition Edition, TQELPaieDossier& Dossier,
                                     TQELPaieDatabase& BaseCPaie, const QString& PeriodeCourante, int IdEtab)
{
    TAppelMoteurEdition::ParametrerEtAppelerEdition(Edition, Contexte(Dossier), *BaseCPaie.Base(), PeriodeCourante,
                                                    IdEtab);
}

// Same path for the paid-leave editions, which have their own enum and their own library entry,
// with the address id in addition. The conditions on the file and on the payroll base are those of
// Edition.
void TMoteurEditionRapports::EditionCp(TMoteurEditions::TEditionCp Edition, TQELPaieDossier& Dossier,
                                       TQELPaieDatabase& BaseCPaie, const QString& PeriodeCourante, int IdEtab,
                                       int AdresseId)
{
    TAppelMoteurEdition::ParametrerEtAppelerEditionCp(Edition, Contexte(Dossier), *BaseCPaie.Base(), PeriodeCourante,
                                                      IdEtab, AdresseId);
}

void TMoteurEditionRapports::AppelEditionTabChargesDetaille(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                                            const QString& PeriodeCourante, int IdEtab)
{
    // The enum value alone decides which report comes out; the other arguments pass through
    // untouched, including an IdEtab of 0 for the whole file.
    Edition(E::eTabChargesDetaille, Dossier, BaseCPaie, PeriodeCourante, IdEtab);
}

void TMoteurEditionRapports::AppelEditionTabChargesGlobal(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                                          const QString& PeriodeCourante, int IdEtab)
{
    Edition(E::eTabChargesGlobal, Dossier, BaseCPaie, PeriodeCourante, IdEtab);
}

void TMoteurEditionRapports::AppelEditionTabChargesBordereau(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                                             const QString& PeriodeCourante, int IdEtab)
{
    // This enumerator is spelled with a small c in "charges", unlike the two before it.
    Edition(E::eTabchargesBordereau, Dossier, BaseCPaie, PeriodeCourante, IdEtab);
}

void TMoteurEditionRapports::AppelEditionReducGeneDetaillee(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                                            const QString& PeriodeCourante, int IdEtab)
{
    Edition(E::eReducGeneraleDetaillee, Dossier, BaseCPaie, PeriodeCourante, IdEtab);
}

void TMoteurEditionRapports::AppelEditionReducGeneGlobale(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                                          const QString& PeriodeCourante, int IdEtab)
{
    Edition(E::eReducGeneraleGlobale, Dossier, BaseCPaie, PeriodeCourante, IdEtab);
}

void TMoteurEditionRapports::AppelEditionRegistreUniquePer(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                                           const QString& PeriodeCourante, int IdEtab)
{
    // The enumerator's name differs from the method's: the register asked for here is
    // eRegistrePersonnel.
    Edition(E::eRegistrePersonnel, Dossier, BaseCPaie, PeriodeCourante, IdEtab);
}

void TMoteurEditionRapports::AppelEditionFicheIndividuelle(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                                           const QString& PeriodeCourante, int IdEtab)
{
    Edition(E::eFicheIndiv, Dossier, BaseCPaie, PeriodeCourante, IdEtab);
}

void TMoteurEditionRapports::AppelEditionEtatPaiements(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                                       const QString& PeriodeCourante, int IdEtab)
{
    Edition(E::eEtatPaiements, Dossier, BaseCPaie, PeriodeCourante, IdEtab);
}

void TMoteurEditionRapports::AppelEditionCoutMoyenMainOeuvre(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                                             const QString& PeriodeCourante, int IdEtab)
{
    Edition(E::eCoutMoyenMainOeuvre, Dossier, BaseCPaie, PeriodeCourante, IdEtab);
}

void TMoteurEditionRapports::AppelEditionFicheFiscale(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                                      const QString& PeriodeCourante, int IdEtab)
{
    Edition(E::eFicheFiscale, Dossier, BaseCPaie, PeriodeCourante, IdEtab);
}

void TMoteurEditionRapports::AppelEditionJournalSalaire(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                                        const QString& PeriodeCourante, int IdEtab)
{
    Edition(E::eJournalSalaire, Dossier, BaseCPaie, PeriodeCourante, IdEtab);
}

void TMoteurEditionRapports::AppelEditionExoADFDetaillee(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                                         const QString& PeriodeCourante, int IdEtab)
{
    // From here on the editions come in detailed and global pairs whose calls are alike except for
    // the enum value. A mix-up would compile and print the wrong one of the two, so check the
    // suffix when adding a pair.
    Edition(E::eExoADFDetaillee, Dossier, BaseCPaie, PeriodeCourante, IdEtab);
}

void TMoteurEditionRapports::AppelEditionExoADFGlobale(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                                       const QString& PeriodeCourante, int IdEtab)
{
    Edition(E::eExoADFGlobale, Dossier, BaseCPaie, PeriodeCourante, IdEtab);
}

void TMoteurEditionRapports::AppelEditionEtatExoAcreDetaillee(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                                              const QString& PeriodeCourante, int IdEtab)
{
    Edition(E::eEtatExoAcreDetaillee, Dossier, BaseCPaie, PeriodeCourante, IdEtab);
}

void TMoteurEditionRapports::AppelEditionEtatExoAcreGlobale(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                                            const QString& PeriodeCourante, int IdEtab)
{
    Edition(E::eEtatExoAcreGlobale, Dossier, BaseCPaie, PeriodeCourante, IdEtab);
}

void TMoteurEditionRapports::AppelEditionExoLODEOMDetaillee(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                                            const QString& PeriodeCourante, int IdEtab)
{
    Edition(E::eExoLODEOMDetaillee, Dossier, BaseCPaie, PeriodeCourante, IdEtab);
}

void TMoteurEditionRapports::AppelEditionExoLODEOMGlobale(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                                          const QString& PeriodeCourante, int IdEtab)
{
    Edition(E::eExoLODEOMGlobale, Dossier, BaseCPaie, PeriodeCourante, IdEtab);
}

void TMoteurEditionRapports::AppelEditionExoZrrZrdZfuDetaillee(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                                               const QString& PeriodeCourante, int IdEtab)
{
    Edition(E::eExoZrrZrdZfuDetaillee, Dossier, BaseCPaie, PeriodeCourante, IdEtab);
}

void TMoteurEditionRapports::AppelEditionExoZrrZrdZfuGlobale(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                                             const QString& PeriodeCourante, int IdEtab)
{
    Edition(E::eExoZrrZrdZfuGlobale, Dossier, BaseCPaie, PeriodeCourante, IdEtab);
}

void TMoteurEditionRapports::AppelEditionJoursDeCp(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                                   const QString& PeriodeCourante, int IdEtab, int AdresseId)
{
    // Method and enumerator names part ways here too: JoursDeCp asks for eCongesPayes, and
    // ValorisationCp below for eCpValorises.
    EditionCp(ECp::eCongesPayes, Dossier, BaseCPaie, PeriodeCourante, IdEtab, AdresseId);
}

void TMoteurEditionRapports::AppelEditionValorisationCp(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                                        const QString& PeriodeCourante, int IdEtab, int AdresseId)
{
    EditionCp(ECp::eCpValorises, Dossier, BaseCPaie, PeriodeCourante, IdEtab, AdresseId);
}

void TMoteurEditionRapports::AppelEditionProvisionCp(TQELPaieDossier& Dossier, TQELPaieDatabase& BaseCPaie,
                                                     const QString& PeriodeCourante, int IdEtab, int AdresseId)
{
    EditionCp(ECp::eProvisionCp, Dossier, BaseCPaie, PeriodeCourante, IdEtab, AdresseId);
}

void TMoteurEditionRapports::AppelEditionContrat(TQELPaieDossier& Dossier, const QStringList& IdListCtt,
                                                 TQELPaieDatabase& BaseCPaie)
{
    // Contracts are picked by id alone, with no period or establishment. The list goes on as it
    // came, so an empty one is not stopped here.
    TAppelMoteurEdition::AppelEditionContrat(Contexte(Dossier), IdListCtt, *BaseCPaie.Base());
}

// Finds the library's parameters inside a console object. The cast gives null both for a null
// pointer and for an object of another class, such as the one the default engine makes; the second
// test catches an object whose inner parameters were not filled. All these cases raise the same
// message. The reference returned is valid only as long as Params keeps its inner object.
TParamsEdition& TMoteurEditionRapports::ParamsMoteur(TParamsEditionConsole* Params)
{
    auto* p = dynamic_cast<TParamsEditionMoteur*>(Params);
    if (!p || !p->Params)
        throw EQELException(QStringLiteral("TFormParamsEdition.AfficherFeuille()"), MessageParamsAbsents);
    return *p->Params;
}

void TMoteurEditionRapports::AppelerEditions(const TMoteurEditions::TEditions& Editions, TParamsEditionConsole& Params)
{
    // The address of a reference is not null, so here the check is about the object's class and
    // contents. Only the inner parameters go to the library: changing IdEtab or Periode on the
    // console object after it was built does not reach the run through this call.
    TAppelMoteurEdition::AppelerEditions(Editions, ParamsMoteur(&Params));
}

// Fills the object twice over: the base fields for the console, which borrow the file and the
// payroll base and so need them to stay alive, and the inner parameters for the library. Both get
// the same period and establishment and must be kept in step.
std::unique_ptr<TParamsEditionConsole> TMoteurEditionRapports::RecupererParamsPourEtab(TQELPaieDossier& Dossier,
                                                                                       TQELPaieDatabase& BaseCPaie,
                                                                                       int IdEtab,
                                                                                       const TPeriode& Periode)
{
    auto params = std::make_unique<TParamsEditionMoteur>();
    params->Dossier = &Dossier;
    params->BaseCPaie = &BaseCPaie;
    params->IdEtab = IdEtab;
    params->Periode = Periode;
    // If Contexte raises for an unknown file, the unique_ptr frees the half-filled object and the
    // caller receives nothing.
    params->Params =
        TAppelMoteurEdition::RecupererParamsPourEtab(Contexte(Dossier), *BaseCPaie.Base(), Periode, IdEtab);
    // Converted to a pointer to the base class; the virtual destructor of TParamsEditionConsole
    // makes sure the derived part is destroyed too.
    return params;
}

bool TMoteurEditionRapports::AfficherParamsEdition(TParamsEditionConsole* Params,
                                                   const TMoteurEditions::TEditions& Editions, QWidget* Parent)
{
    // Resolved before the dialog is created, so missing parameters raise without a window being
    // built.
    TParamsEdition& params = ParamsMoteur(Params);
    TFormParamsEdition dialogue(Parent);
    // The dialog receives the address of the inner parameters, not a copy, so what it changes
    // there is what AppelerEditions reads later from the same console object. Its answer is
    // returned as it is.
    return dialogue.AfficherFeuille(&params, Editions);
}

// Needs only the file's code: no context is built, so the unknown-file exception of Contexte does
// not arise on this path.
void TMoteurEditionRapports::AfficherPersonnalisationDocumentsDossier(const QString& CodeDossier)
{
    TFormOutilPersonnalisationDocumentsDossier::Fiche().AfficherFeuilleDossier(CodeDossier);
}
