#pragma once
// The valued paid-leave report ("Valorisation des jours de congés payés",
// plan "PECP"): the days of the paid-leave report, each beside its value at
// the daily cost of its year (rubrics 9008, 9007, 9006, column 10), and the
// days acquired under article 37 (rubric 9979), which are shown but decide
// nothing. A product of days by cost is exact, then rounded to four
// decimals, halves to even; a contract without the cost of a year values
// that year's days at zero.

#include "payroll/editions/conges/ChargementCP.h"
#include "payroll/editions/conges/RapportCP.h"
#include "reports/editions/GenererEditionQRBase.h"
#include "reports/editions/IntegQRBase.h"

#include <array>

class TEditionCpValorise : public TEditionCPBase
{
public:
    using TEditionCPBase::TEditionCPBase;
    static const std::vector<TDefChamp>& Colonnes();

protected:
    std::vector<TDefChamp> DefTable() const override { return Colonnes(); }
    QString ColonnesLignes() const override { return QStringLiteral("LB_R_MT_1, LB_R_MT_2, LB_R_MT_3, LB_R_MT_10"); }
    QString RubriquesLues() const override { return QStringLiteral("9979, 9973, 9963, 9953, 9008, 9007, 9006"); }
    void DebutContrat() override { FCouts = {}; }
    void FusionnerLigne(int Rubrique, TQELMemTable& Ligne, TQELMemTable& Table) override;

private:
    // The daily costs of the contract: being acquired, N, N-1.
    std::array<Currency, 3> FCouts{};
};

class TFormEditionCPValorises : public TFormRapportCP
{
public:
    static QString GetNom() { return QStringLiteral("Valorisation des jours de congés payés"); }
    QString ClassName() const override { return QStringLiteral("TFormEditionCPValorises"); }

    // One year's figures, or the contract's totals.
    struct TValeurs
    {
        Currency Acquis;
        Currency Article37;
        Currency MtAcquis;
        Currency Pris;
        Currency MtPris;
        Currency Solde;
        Currency MtSolde;
        Currency Somme() const { return Pris + Acquis + Solde; }
    };

    void Charger() override;
    void QuickRepBeforePrint(TQuickRep& Rapport, bool& Imprimer) override;

    const TValeurs& Annee(int Index) const { return FAnnees[size_t(Index)]; }
    const TValeurs& Global() const { return FGlobal; }

private:
    void ConstruireEntete(qreal Largeur) override;
    void ConstruireContrat(qreal Largeur) override;
    void LireContrat();
    void CalculerTotal();
    // The period text, tag and seven figures of a line, at y 0.
    std::vector<TQRTexteControle*> AjouterLigne(TQRBande& Bande, std::function<QString()> Periode,
                                                const QString& Etiquette, const TValeurs* Valeurs);

    std::array<TValeurs, 3> FAnnees;
    TValeurs FGlobal;
    std::vector<TQRTexteControle*> FTextesTotal;
    std::vector<TQRTexteControle*> FIdentiteTotal;
    TQRTexteControle* FTotal = nullptr;
    TQRTexteControle* FPeriodeTitre = nullptr;
    TQRForme* FRegleTotal = nullptr;
    TQRBande* FPiedEtab = nullptr;
};

class TIQRCongesPayesValorises : public TIntegQRBaseCP<TFormEditionCPValorises>
{
public:
    QString ClassName() const override { return QStringLiteral("TIQRCongesPayes"); }
};

class TGenererEditionCpValorise : public TGenererEditionQRBaseCP<TFormEditionCPValorises, TIQRCongesPayesValorises>
{
public:
    QString GetPlanClassCode() const override { return QStringLiteral("PECP"); }
};
