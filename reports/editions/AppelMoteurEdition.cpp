/*
 * Builds the parameters of an edition, lets a dialog change them and starts TMoteurEditions with
 * the result. One parameter object travels the whole path: Parametres creates it, the dialog edits
 * it in place, and Appeler runs the engine with it and tells the user how the run ended. Ordinary
 * and Cp editions follow twin paths that differ in parameter class and dialog. Contract documents
 * take a separate route: they use no parameter object and depend on the implementation registered
 * with IDocumentsContrat.
 */
#include "reports/editions/AppelMoteurEdition.h"

#include "foundation/dates/UtilsDate.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"
#include "reports/editions/DocumentsContrat.h"
#include "reports/editions/FormParamsEdition.h"
#include "reports/editions/FormParamsEditionCP.h"
#include "reports/editions/ParamsEditionCp.h"
#include "reports/output/AppelGedEdition.h"
#include "reports/output/ServicesGedEdition.h"

#include <QDir>

namespace {

TMoteurEditions::TClasseUtilitaireGed ClasseAppelGed()
{
    // The engine is handed a maker, not an object: each call builds a new TAppelGedEdition, owned
    // by whoever receives the pointer.
    return [](const INomDocumentEdition* Dialogue, const QString& CodeDossier, const QString& Plan,
              const QString& Periode, const QString& Criteres) -> std::unique_ptr<TUtilitaireGed> {
        return std::make_unique<TAppelGedEdition>(Dialogue, CodeDossier, Plan, Periode, Criteres);
    };
}

// Both parameter classes are built here, so P must accept these twelve arguments in this order; a
// constructor changed in one class has to change in the other.
template <class P>
std::unique_ptr<P> Parametres(const TContexteEdition& C, TQELDataBase& BaseCPaie, const TPeriode& Periode, int IdEtab)
{
    const TInfosEdition& i = C.Infos;
    return std::make_unique<P>(C.BaseDossier, &BaseCPaie, C.BaseZovivivazud, i.Reps.Temp, i.Reps.Commun, i.Reps.BaseRef,
                               i.Cabinet.Code, i.Cabinet.RaisonSociale, i.Dossier.Code, i.Dossier.RaisonSociale,
                               Periode, IdEtab);
}

// The run, then the outcome said; nothing-to-print is said, not thrown.
template <class Corps>
void Appeler(const TParamsEditionGen& Params, Corps&& Generer)
{
    try {
        Generer();
        // Reached only once Generer has returned, so a run that throws never announces a finished
        // export.
        if (Params.Format() == TParamsEditionGen::fExportCSV)
            QelMessageDlg::Afficher(TAppelMoteurEdition::MessageExportCSV, mtConfirmation, mbOK);
    } catch (const ERienAImprimerException&) {
        QelMessageDlg::Afficher(TAppelMoteurEdition::MessageRien, mtInformation, mbOK);
    }
}

} // namespace

std::unique_ptr<TParamsEdition> TAppelMoteurEdition::RecupererParamsPourEtab(const TContexteEdition& Contexte,
                                                                             TQELDataBase& BaseCPaie,
                                                                             const TPeriode& Periode, int IdEtab)
{
    return Parametres<TParamsEdition>(Contexte, BaseCPaie, Periode, IdEtab);
}

std::unique_ptr<TParamsEditionCp> TAppelMoteurEdition::RecupererParamsCpPourEtab(const TContexteEdition& Contexte,
                                                                                 TQELDataBase& BaseCPaie,
                                                                                 const TPeriode& Periode, int IdEtab)
{
    return Parametres<TParamsEditionCp>(Contexte, BaseCPaie, Periode, IdEtab);
}

TPeriode TAppelMoteurEdition::ObtenirPeriode(const QString& Periode)
{
    const int annee = StrToInt(Periode.mid(0, 4));
    const int mois = StrToInt(Periode.mid(4, 2));
    // "202403" splits into 2024 and 3 and passes; "202413" gives month 13 and is refused here,
    // before DatePeriode is asked for its days.
    if (mois < 1 || mois > 12)
        throw EConvertError(QStringLiteral("La période \"%1\" n'est pas un mois (AAAAMM).").arg(Periode));
    return UtilsDate::DatePeriode(mois, annee);
}

void TAppelMoteurEdition::AppelerEditions(const TMoteurEditions::TEditions& Editions, TParamsEdition& Params,
                                          TQELMemTable* KbmMemTable)
{
    // The lambda holds references only, which works because Appeler calls it before returning.
    Appeler(Params, [&] { TMoteurEditions::GenererEditions(Editions, Params, ClasseAppelGed(), {}, KbmMemTable); });
}

void TAppelMoteurEdition::AppelerEditionsCp(const TMoteurEditions::TEditionsCp& EditionsCp, TParamsEditionCp& Params,
                                            TQELMemTable* KbmMemTable)
{
    Appeler(Params, [&] { TMoteurEditions::GenererEditionsCp(EditionsCp, Params, ClasseAppelGed(), {}, KbmMemTable); });
}

void TAppelMoteurEdition::ParametrerEtAppelerEdition(TMoteurEditions::TEdition Edition,
                                                     const TContexteEdition& Contexte, TQELDataBase& BaseCPaie,
                                                     const QString& PeriodeCourante, int IdEtab)
{
    // The month is converted first, so a bad one throws before any dialog opens.
    const std::unique_ptr<TParamsEdition> params =
        RecupererParamsPourEtab(Contexte, BaseCPaie, ObtenirPeriode(PeriodeCourante), IdEtab);
    bool ok = false;
    {
        // The inner block destroys the dialog before the engine starts; ok and params are declared
        // outside it because they must outlive it.
        TFormParamsEdition dialogue;
        ok = dialogue.AfficherFeuille(params.get(), {Edition});
    }
    if (ok)
        AppelerEditions({Edition}, *params);
}

void TAppelMoteurEdition::ParametrerEtAppelerEditionCp(TMoteurEditions::TEditionCp Edition,
                                                       const TContexteEdition& Contexte, TQELDataBase& BaseCPaie,
                                                       const QString& PeriodeCourante, int IdEtab, int AdresseId)
{
    const std::unique_ptr<TParamsEditionCp> params =
        RecupererParamsCpPourEtab(Contexte, BaseCPaie, ObtenirPeriode(PeriodeCourante), IdEtab);
    bool ok = false;
    {
        TFormParamsEditionCP dialogue;
        // AdresseId goes to the dialog alone; the engine call below does not receive it.
        ok = dialogue.AfficherFeuille(AdresseId, params.get(), {Edition});
    }
    if (ok)
        AppelerEditionsCp({Edition}, *params);
}

void TAppelMoteurEdition::AppelEditionVirements(TQELMemTable& KbmETEBAC, TParamsEdition& ParamsFiltre)
{
    // The engine works on the caller's own table, which must therefore stay alive and filled until
    // this returns.
    AppelerEditions({TMoteurEditions::TEdition::eVirements}, ParamsFiltre, &KbmETEBAC);
}

void TAppelMoteurEdition::AppelEditionContrat(const TContexteEdition& Contexte, const QStringList& IdListCtt,
                                              TQELDataBase& BaseCPaie)
{
    // An empty list is an error for the caller to handle, whereas a missing contracts module,
    // tested next, only shows a message and returns.
    if (IdListCtt.isEmpty())
        throw Exception(MessageAucunContrat);
    IDocumentsContrat& documents = IDocumentsContrat::Documents();
    if (!documents.Disponible()) {
        QelMessageDlg::Afficher(IDocumentsContrat::MessageIndisponible, mtInformation, mbOK);
        return;
    }
    const QString& code = Contexte.Infos.Dossier.Code;
    std::vector<TRecContrat> contrats, origines;
    QString modele;
    for (const QString& id : IdListCtt) {
        const int idContrat = StrToInt(id);
        // Each id adds one entry to both lists, so contrats[n] and origines[n] describe the same
        // contract: here its own document is looked for first, below that level is skipped.
        // BaseDossier is dereferenced and must not be null.
        contrats.push_back(
            {idContrat, documents.RecupererDocumentContrat(*Contexte.BaseDossier, code, modele, idContrat, false)});
        origines.push_back(
            {idContrat, documents.RecupererDocumentContrat(*Contexte.BaseDossier, code, modele, idContrat, true)});
    }
    // Nothing is generated until every id has been converted and both its documents fetched. This
    // call does not go through Appeler, so its exceptions reach the caller.
    TMoteurEditions::GenererEditionContratTravail(*Contexte.BaseDossier, BaseCPaie, Contexte.BaseZovivivazud, contrats,
                                                  origines, code,
                                                  QDir(Contexte.RepEtat).filePath(QStringLiteral("CMT.veq")),
                                                  Contexte.Infos.Reps.Temp, modele, Contexte.Infos.Cabinet.Code);
}
