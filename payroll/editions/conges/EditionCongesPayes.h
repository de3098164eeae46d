#pragma once
// The paid-leave days report ("Jours de congés payés", plan "PECP"): per
// contract of the selected establishments, the days acquired, taken and
// still due of the year being acquired, of year N and of year N-1, read
// from rubrics 9973, 9953 and 9963 of the closing month's payslip (the
// later line when there are two). Three modes: the balances only (one total
// line per contract), the detail (the year lines, then a total), the N-1
// year only (contracts with N-1 days; a negative N-1 balance prints no line).
//
// Each contract is its own group, on the pair employee and contract.

#include "payroll/editions/conges/ChargementCP.h"
#include "payroll/editions/conges/RapportCP.h"
#include "reports/editions/GenererEditionQRBase.h"
#include "reports/editions/IntegQRBase.h"

#include <array>

class TEditionCongesPayes : public TEditionCPBase
{
public:
    using TEditionCPBase::TEditionCPBase;
    static const std::vector<TDefChamp>& Colonnes();

protected:
    std::vector<TDefChamp> DefTable() const override { return Colonnes(); }
    QString ColonnesLignes() const override { return QStringLiteral("LB_R_MT_1, LB_R_MT_2"); }
    QString RubriquesLues() const override { return QStringLiteral("9973, 9963, 9953"); }
    void FusionnerLigne(int Rubrique, TQELMemTable& Ligne, TQELMemTable& Table) override;
};

class TFormEditionCP : public TFormRapportCP
{
public:
    static QString GetNom() { return QStringLiteral("Jours de congés payés"); }
    QString ClassName() const override { return QStringLiteral("TFormEditionCP"); }

    // The days of one year, or their total.
    struct TJours
    {
        Currency Acquis;
        Currency Pris;
        Currency Solde;
    };
    enum TAnnee
    {
        aEnCours,
        aN,
        aNM1
    };

    void Charger() override;
    void QuickRepBeforePrint(TQuickRep& Rapport, bool& Imprimer) override;

    // The working values of the contract being printed.
    const TJours& Jours(TAnnee Annee) const { return FJours[size_t(Annee)]; }
    const TJours& Global() const { return FGlobal; }

private:
    void ConstruireEntete(qreal Largeur) override;
    void ConstruireContrat(qreal Largeur) override;
    void LireContrat();
    void CalculerTotal();

    std::array<TJours, 3> FJours;
    TJours FGlobal;
    // Looks that follow the mode.
    TQRForme* FLigneEntete = nullptr;
    TQRForme* FLignePiedEtab = nullptr;
    std::vector<TQRForme*> FLignesTotal;
    std::vector<TQRTexteControle*> FTextesTotal;
    std::vector<TQRTexteControle*> FIdentiteTotal;
    TQRTexteControle* FTotal = nullptr;
    TQRTexteControle* FPeriodeTitre = nullptr;
    TQRBande* FBandeTotal = nullptr;
    TQRBande* FEspace = nullptr;
};

// The name the preview finds the registration by, shared by the three
// paid-leave reports (one of them is generated per request).
class TIQRCongesPayes : public TIntegQRBaseCP<TFormEditionCP>
{
public:
    QString ClassName() const override { return QStringLiteral("TIQRCongesPayes"); }
};

class TGenererEditionCongesPayes : public TGenererEditionQRBaseCP<TFormEditionCP, TIQRCongesPayes>
{
public:
    QString GetPlanClassCode() const override { return QStringLiteral("PECP"); }
};
