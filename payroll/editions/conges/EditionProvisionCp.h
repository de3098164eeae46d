#pragma once
// The paid-leave provision report ("Provisions de congés payés", plan
// "PECP"): per contract and paid-leave year, the balance of days, its daily
// cost, the amount (balance × cost, rounded to the cent), and the employer
// charges that amount carries at the contract's own rates, with totals per
// contract and per establishment.
//
// A contract's rates come from three payroll groupings evaluated on the
// closing month's payslip lines: social and fiscal charges over the gross
// social-security base, in percent (a base of zero gives rates of zero). A
// grouping missing from the common base ends the edition with the
// evaluator's message.

#include "payroll/editions/conges/ChargementCP.h"
#include "payroll/editions/conges/RapportCP.h"
#include "reports/editions/GenererEditionQRBase.h"
#include "reports/editions/IntegQRBase.h"

#include <array>

class TQelModuleInfosVariables;

class TEditionProvisionCp : public TEditionCPBase
{
public:
    explicit TEditionProvisionCp(TFormQRBaseCP* Parent);
    ~TEditionProvisionCp() override;
    static const std::vector<TDefChamp>& Colonnes();

    // A charge rate in percent: Charges × 100 ÷ Base, four decimals (halves
    // to even); zero when the base is zero.
    static Currency Taux(Currency Charges, Currency Base);

protected:
    std::vector<TDefChamp> DefTable() const override { return Colonnes(); }
    QString ColonnesLignes() const override;
    // Every line: the groupings read them all.
    QString RubriquesLues() const override { return QString(); }
    void DebutChargement() override;
    void FinChargement() override;
    void FusionnerLigne(int Rubrique, TQELMemTable& Ligne, TQELMemTable& Table) override;
    void FinContrat(int CttId) override;

private:
    std::unique_ptr<TQelModuleInfosVariables> FModuleInfosVariables;
};

class TFormEditionProvisionCP : public TFormRapportCP
{
public:
    static QString GetNom() { return QStringLiteral("Provisions de congés payés"); }
    QString ClassName() const override { return QStringLiteral("TFormEditionProvisionCP"); }

    // One year's line, or the contract's or establishment's total (Cout
    // unused there).
    struct TProvision
    {
        Currency Jours;
        Currency Cout;
        Currency Montant;
        Currency Sociales;
        Currency Fiscales;
        Currency ProvCharge;
        Currency TotProv;
    };

    void Charger() override;
    void QuickRepBeforePrint(TQuickRep& Rapport, bool& Imprimer) override;

    // The values of the contract being printed and of its establishment.
    const TProvision& Annee(int Index) const { return FAnnees[size_t(Index)]; }
    const TProvision& Total() const { return FTotal; }
    const TProvision& TotalEtab() const { return FTotalEtab; }
    Currency PctSociale() const { return FPctSociale; }
    Currency PctFiscale() const { return FPctFiscale; }

    // A year's charges on an amount at two rates in percent.
    static TProvision Charges(Currency Jours, Currency Cout, Currency Montant, Currency PctSociale,
                              Currency PctFiscale);

private:
    void ConstruireEntete(qreal Largeur) override;
    void ConstruireContrat(qreal Largeur) override;
    void CalculerContrat();
    std::vector<TQRTexteControle*> AjouterChiffres(TQRBande& Bande, qreal Y, const TProvision* Valeurs, bool AvecCout);

    std::array<TProvision, 3> FAnnees;
    TProvision FTotal;
    TProvision FTotalEtab;
    Currency FPctSociale;
    Currency FPctFiscale;
    // The contract and establishment already counted in the totals: a
    // header printed again on a new page counts nothing twice.
    QString FContratCompte;
    int FEtabCompte = -1;
    std::vector<TQRTexteControle*> FTextesTotal;
    TQRTexteControle* FTotalEtiquette = nullptr;
    TQRTexteControle* FPeriodeTitre = nullptr;
};

class TIQRCongesPayesProvision : public TIntegQRBaseCP<TFormEditionProvisionCP>
{
public:
    QString ClassName() const override { return QStringLiteral("TIQRCongesPayes"); }
};

class TGenererEditionProvisionCp : public TGenererEditionQRBaseCP<TFormEditionProvisionCP, TIQRCongesPayesProvision>
{
public:
    QString GetPlanClassCode() const override { return QStringLiteral("PECP"); }
};
