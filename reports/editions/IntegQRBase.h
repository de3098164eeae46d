#pragma once
// The registration that makes a payroll report form a state of the
// preview ("*" + its class name): it owns the form, takes the form's label
// once loaded, and hands the engine the form's report. A report's
// registration class derives from TIntegQRBase<F> (or TIntegQRBaseCP<F>)
// and gives its class name, which must be its own among the registrations
// of one run.

#include "reports/editions/FormQRBase.h"
#include "reports/engine/IntegrationQR.h"

#include <memory>

template <class P, class F>
class TIntegQRBaseGen : public TIntegrationQR
{
public:
    // Labelled with the form's name until loaded.
    explicit TIntegQRBaseGen(const QString& Nom = F::GetNom()) : TIntegrationQR(Nom), FFiche(std::make_unique<F>())
    {
        FFiche->SetNomEdition(Nom);
    }
    ~TIntegQRBaseGen() override { FFiche.reset(); }

    TQuickRep* QuickRep() override { return FFiche->QuickRep(); }
    // The data is loaded once, in Charger.
    void Preparer() override { }

    // The form's Initialiser, its label, then its Charger.
    virtual void Charger(TParamsEditionGen* Params, const TBanqueEditions& Banques, TQELMemTable* KbmMemTable)
    {
        FFiche->Initialiser(Params, Banques, KbmMemTable);
        SetLibelle(FFiche->Libelle());
        FFiche->Charger();
    }

    F& Fiche() const { return *FFiche; }

private:
    std::unique_ptr<F> FFiche;
};

template <class F>
using TIntegQRBase = TIntegQRBaseGen<TParamsEdition, F>;
template <class F>
using TIntegQRBaseCP = TIntegQRBaseGen<TParamsEditionCp, F>;
