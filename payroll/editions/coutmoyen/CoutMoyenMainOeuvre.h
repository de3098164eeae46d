#pragma once
// The average labour cost ("Coût moyen de la main d'oeuvre", plan "PEMO"):
// landscape, for the year of the period's start, one line per employee of
// each establishment (all of the employee's contracts there) with eight
// figures computed from the year's payslip lines as the line prints: hours,
// gross, net before advances, employee and employer shares, total cost,
// charge percentage, hourly cost; establishment and company totals.
//
// The table holds one row per establishment and employee paid in the
// year (what the CSV export writes). An employee with hours and no gross
// shows a percentage of 0, as the totals do.

#include "foundation/runtime/SysUtils.h"
#include "payroll/editions/communs/FormEditionPaie.h"
#include "reports/editions/GenererEditionQRBase.h"
#include "reports/editions/IntegQRBase.h"

#include <array>
#include <memory>

class TFichierBulletin;
class TLignesRubriques;

class TFormCoutMoyenMainOeuvre : public TFormEditionPaie
{
public:
    static QString GetNom() { return QStringLiteral("Coût moyen de la main d'oeuvre"); }
    static inline const QString Caption = QStringLiteral("Edition coût moyen de la main d'oeuvre");
    QString ClassName() const override { return QStringLiteral("TFormCoutMoyenMainOeuvre"); }

    // 1 hours, 2 gross, 3 net, 4 employee share, 5 employer share, 6 total
    // cost, 7 charge percentage, 8 hourly cost (index 0 to 7).
    using TChiffres = std::array<Currency, 8>;

    TFormCoutMoyenMainOeuvre();
    ~TFormCoutMoyenMainOeuvre() override;

    // The statement of the employees (:ANNEE, "yyyy%") of the selected
    // establishments ("1,3"; empty for all).
    static QString Requete(const QString& IdsEtabs);
    // An employee's figures; false without hours (nothing printed).
    static bool CalculerSalarie(const TLignesRubriques& Lignes, TChiffres& Chiffres);
    // Figures 7 and 8 of totals whose first six are summed.
    static void CalculerTotaux(TChiffres& Totaux);
    // "%.2n": two decimals, thousands grouped.
    static QString Texte(Currency Valeur);

    // ERienAImprimerException without any payslip in the year.
    void Charger() override;
    void QuickRepBeforePrint(TQuickRep& Rapport, bool& Imprimer) override;

    int Annee() const { return FAnnee; }

private:
    void ConstruireRapport();
    void ConstruireEntetePage(qreal Largeur);
    void AjouterChiffres(TQRBande& Bande, const TChiffres* Valeurs, const bool* Visibles, bool Gras);

    int FAnnee = 0;
    QString FLibelleDossier;
    std::unique_ptr<TFichierBulletin> FFichierBulletin;
    TChiffres FChiffres{};
    bool FAvecHeures = false;
    TChiffres TabTotal{};
    TChiffres TabTotalEntreprise{};
    // The left edge of each figure's column.
    std::array<qreal, 8> FX{};
    qreal FLargeurChiffre = 0;
};

class TIQRCoutMoyenMainOeuvre : public TIntegQRBase<TFormCoutMoyenMainOeuvre>
{
public:
    QString ClassName() const override { return QStringLiteral("TIQRCoutMoyenMainOeuvre"); }
};

class TGenererEditionCoutMoyenMainOeuvre
    : public TGenererEditionQRBase<TFormCoutMoyenMainOeuvre, TIQRCoutMoyenMainOeuvre>
{
public:
    QString GetPlanClassCode() const override { return QStringLiteral("PEMO"); }
};
