#pragma once
// The parameters of the paid-leave editions: those of every edition, the
// kind of detail asked, and what the paid-leave reports read of the client
// file: the closing month of the paid-leave year of the selected
// establishments and whether production existed the year before.

#include "reports/editions/ParamsEditionGen.h"

#include <QStringList>

class TParamsEditionCp : public TParamsEditionGen
{
public:
    // The kind of detail, an index into LibellesPeriodesCp.
    enum TPeriodeCp
    {
        teCmSolde,
        teCmDetail,
        teCmNM1
    };

    using TParamsEditionGen::TParamsEditionGen;
    TParamsEditionCp(TQELDataBase* BaseDossier, TQELDataBase* BaseCPaie, TQELDataBase* BaseZovivivazud,
                     const QString& RepTemp, const QString& RepCommun, const QString& RepBaseRef,
                     const QString& CodeCabinet, const QString& RaisonSocCabinet, const QString& CodeDossier,
                     const QString& RaisonSocDossier, const TPeriode& Periode, int IdEtabCourant);

    // "Solde", "Détail (N, N-1 et solde)", "N-1 uniquement".
    static const QStringList& LibellesPeriodesCp();

    int PeriodeCp() const { return FPeriodeCp; }
    void SetPeriodeCp(int Valeur) { FPeriodeCp = Valeur; }

    // The closing month (1..12) of the selected establishments: 0 without
    // selection; the first establishment's (lowest ETAB_ID) when they
    // disagree, and then EstMoisClotureDifferent becomes true (it is never
    // reset); the client file's own month when none of them has one (0 when
    // the file has none either).
    int ObtenirMoisCloture(bool& EstMoisClotureDifferent) const;
    // Whether the client file (its address id) has production progress in
    // the year before Annee.
    bool VerifierSiAnneeMoins1Existe(quint16 Annee, int AdresseDossier) const;

private:
    int FPeriodeCp = teCmSolde;
};
