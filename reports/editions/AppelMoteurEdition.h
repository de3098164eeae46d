#pragma once
// The entry points of the payroll editions, as the client-file view asks
// for them: each builds the parameters of the client file, the current
// establishment and the month of the view, lets the user adjust them in
// its dialog, runs the edition engine and says the outcome ("Export CSV
// terminé avec succès." once per CSV run, "Aucune information à imprimer"
// when nothing was printed). Failures other than nothing-to-print pass to
// the caller.
//
// The report engine cannot reach the console: the console hands each call
// the client file's context (its bases, folders, firm and names), read from
// its own server and configuration.

#include "foundation/dates/QELDateHeure.h"
#include "reports/editions/MoteurEditions.h"
#include "reports/editions/ParamsEditionGen.h"

#include <QString>
#include <QStringList>

#include <memory>

class TParamsEdition;
class TParamsEditionCp;
class TQELDataBase;
class TQELMemTable;

// The client file an edition is asked for.
struct TContexteEdition
{
    TQELDataBase* BaseDossier = nullptr;
    TQELDataBase* BaseZovivivazud = nullptr;
    // Folders, firm and client file (codes and names).
    TInfosEdition Infos;
    // The report folder, where the contract model "CMT.veq" lies.
    QString RepEtat;
};

class TAppelMoteurEdition
{
public:
    TAppelMoteurEdition() = delete;

    static inline const QString MessageExportCSV = QStringLiteral("Export CSV terminé avec succès.");
    static inline const QString MessageRien = QStringLiteral("Aucune information à imprimer");
    static inline const QString MessageAucunContrat =
        QStringLiteral("Aucuns contrats à éditer correspondants à cette trame");

    // New parameters for one establishment (0: none selected) and the period.
    static std::unique_ptr<TParamsEdition> RecupererParamsPourEtab(const TContexteEdition& Contexte,
                                                                   TQELDataBase& BaseCPaie, const TPeriode& Periode,
                                                                   int IdEtab);
    static std::unique_ptr<TParamsEditionCp> RecupererParamsCpPourEtab(const TContexteEdition& Contexte,
                                                                       TQELDataBase& BaseCPaie, const TPeriode& Periode,
                                                                       int IdEtab);
    // The month "yyyymm" as its first to last day; EConvertError when the
    // text is not such a month.
    static TPeriode ObtenirPeriode(const QString& Periode);

    // Runs the set with the parameters (filed through the console's
    // services); KbmMemTable may be null.
    static void AppelerEditions(const TMoteurEditions::TEditions& Editions, TParamsEdition& Params,
                                TQELMemTable* KbmMemTable = nullptr);
    static void AppelerEditionsCp(const TMoteurEditions::TEditionsCp& EditionsCp, TParamsEditionCp& Params,
                                  TQELMemTable* KbmMemTable = nullptr);

    // One edition through its dialog.
    static void ParametrerEtAppelerEdition(TMoteurEditions::TEdition Edition, const TContexteEdition& Contexte,
                                           TQELDataBase& BaseCPaie, const QString& PeriodeCourante, int IdEtab);
    static void ParametrerEtAppelerEditionCp(TMoteurEditions::TEditionCp Edition, const TContexteEdition& Contexte,
                                             TQELDataBase& BaseCPaie, const QString& PeriodeCourante, int IdEtab,
                                             int AdresseId);

    // The transfers list over the transfer table, without dialog.
    static void AppelEditionVirements(TQELMemTable& KbmETEBAC, TParamsEdition& ParamsFiltre);

    // The contract documents of the listed contracts (ids as text).
    static void AppelEditionContrat(const TContexteEdition& Contexte, const QStringList& IdListCtt,
                                    TQELDataBase& BaseCPaie);
};
