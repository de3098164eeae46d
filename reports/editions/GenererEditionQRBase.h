#pragma once
// The generator of a fixed-layout payroll report: F is the report form, I
// its registration. Loading makes the registration, enters it in the
// process-wide list of registrations (which owns it until the engine
// clears the list) and loads the form; the generator adds "*" + I's class
// name to the preview, or exports the form's table. A report's generator
// only gives its plan code:
//
//   class TGenererEditionJournalSalaire
//       : public TGenererEditionQRBase<TFormJournalSalaire, TIQRJournalSalaire>
//   { QString GetPlanClassCode() const override { return "…"; } };

#include "data/datasets/DataSet.h"
#include "foundation/runtime/QELException.h"
#include "reports/editions/GenererEditionGen.h"
#include "reports/editions/IntegQRBase.h"
#include "reports/preview/Previsualisation.h"

#include <memory>

template <class P, class F, class I>
class TGenererEditionQRBaseGen : public TGenererEditionGenP<P>
{
public:
    QString GetNom() const override { return F::GetNom(); }

    void ChargerParam(P* Params, const TBanqueEditions& Banques, TQELMemTable* KbmMemTable) override
    {
        TGenererEditionGenP<P>::ChargerParam(Params, Banques, KbmMemTable);
        FIQR = static_cast<I*>(TListeIntegrationQR::Instance().Ajouter(CreerIQR()));
        FIQR->Charger(Params, Banques, KbmMemTable);
    }

    TDataSet* GetSourceDonnees() override
    {
        TQuickRep* rapport = IQR("GetSourceDonnees").QuickRep();
        TDataSet* donnees = rapport ? rapport->DataSet() : nullptr;
        if (donnees && !donnees->Active())
            donnees->Open();
        return donnees;
    }

    void AjouterEditionDansPrevisu(TCustomPrevisualisation& Prev) override
    {
        Prev.AjouterEtat(GetNom(), QStringLiteral("*") + IQR("AjouterEditionDansPrevisu").ClassName());
    }

    QString GetNomFicExport() const override
    {
        return TGenererEditionGen::ConstruireNomFicExport(ParamsCharges("GetNomFicExport").CheminExport(), GetNom(),
                                                          ObtenirSuffixePeriode());
    }

    // The client file's code, a blank and the period's text.
    virtual QString ObtenirSuffixePeriode() const
    {
        const P& p = ParamsCharges("ObtenirSuffixePeriode");
        return p.Infos().Dossier.Code + u' ' + TGenererEditionGen::TextePeriode(p.PeriodeDeb(), p.PeriodeFin());
    }

    // The registration, none before loading.
    I* IQRCharge() const { return FIQR; }

protected:
    // The registration this generator enters in the list.
    virtual std::unique_ptr<I> CreerIQR() const { return std::make_unique<I>(); }

    [[noreturn]] static void NonCharge(const char* Methode)
    {
        throw EQELException(QStringLiteral("TGenererEditionQRBase.%1()").arg(QLatin1String(Methode)),
                            QStringLiteral("L'édition n'est pas chargée"));
    }
    I& IQR(const char* Methode) const
    {
        if (!FIQR)
            NonCharge(Methode);
        return *FIQR;
    }
    const P& ParamsCharges(const char* Methode) const
    {
        if (!this->FParams)
            NonCharge(Methode);
        return *this->FParams;
    }

private:
    I* FIQR = nullptr;
};

template <class F, class I>
using TGenererEditionQRBase = TGenererEditionQRBaseGen<TParamsEdition, F, I>;
template <class F, class I>
using TGenererEditionQRBaseCP = TGenererEditionQRBaseGen<TParamsEditionCp, F, I>;
