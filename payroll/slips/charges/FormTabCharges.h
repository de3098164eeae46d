#pragma once
// The three charges editions, one report form printing the rows that
// TEditionTabCharges computes: the detailed charges table, the global one
// (bodies and their totals, no detail line) and the charges slip (a total
// per code and qualifier). Each edition has its registration (the form's
// kind set before loading) and its generator (name, plan code); the
// registration function makes them the edition engine's entries.
//
// Colours are those of paper (red for negative amounts and unknown
// memberships, the report's blue for a non-negative establishment total),
// never the theme's.

#include "payroll/slips/charges/EditionTabCharges.h"
#include "reports/editions/GenererEditionQRBase.h"
#include "reports/editions/IntegQRBase.h"

#include <QColor>

class TQRExpression;
class TQRLibelle;
class TQRTexteControle;

class TFormTabCharges : public TFormQRBase
{
public:
    static inline const QColor BleuRapport = QColor(32, 120, 172);
    static inline const QColor OrangeTitre = QColor(227, 119, 33);

    TFormTabCharges();
    QString ClassName() const override { return QStringLiteral("TFormTabCharges"); }

    static QString GetNom() { return QStringLiteral("Tableau des charges"); }
    // The name with " détaillé", " global" or " bordereau".
    QString GetNomAvecType() const;
    void Charger() override;
    void QuickRepBeforePrint(TQuickRep& Rapport, bool& Imprimer) override;

    TEditionTabCharges::TTypeEdition TypeEdition() const { return FTypeEdition; }
    void SetTypeEdition(TEditionTabCharges::TTypeEdition Type) { FTypeEdition = Type; }
    const QString& LibFiltreEtTri() const { return FLibFiltreEtTri; }

    // The suffix of a kind's name.
    static QString SuffixeType(TEditionTabCharges::TTypeEdition Type);

private:
    void ConstruireRapport();
    // Red for an unknown membership's texts, else black.
    void QRDBTextPrint(TQRTexteControle& Controle);
    void QRDBTextCurrencyPrint(TQRTexteControle& Controle, const QString& Valeur);
    int OrgTypeCourant();

    TEditionTabCharges::TTypeEdition FTypeEdition = TEditionTabCharges::teIndeterminee;
    QString FLibFiltreEtTri;
    TQRLibelle* FQRLabelCodeDossier = nullptr;
    TQRLibelle* FQRLabelTitrePeriode = nullptr;
    TQRLibelle* FQRLabelCabinet = nullptr;
    TQRLibelle* FQRLabelTitreFiltreTri = nullptr;
    TQRExpression* FQRExprSTotal = nullptr;
    TQRExpression* FQRExprTotalGlobal = nullptr;
};

template <TEditionTabCharges::TTypeEdition Type>
class TIQRTabCharges : public TIntegQRBase<TFormTabCharges>
{
public:
    QString ClassName() const override;
    void Charger(TParamsEditionGen* Params, const TBanqueEditions& Banques, TQELMemTable* KbmMemTable) override
    {
        Fiche().SetTypeEdition(Type);
        TIntegQRBase<TFormTabCharges>::Charger(Params, Banques, KbmMemTable);
    }
};
using TIQRTabChargesDetaille = TIQRTabCharges<TEditionTabCharges::teDetaillee>;
using TIQRTabChargesGlobal = TIQRTabCharges<TEditionTabCharges::teGlobale>;
using TIQRTabChargesBordereau = TIQRTabCharges<TEditionTabCharges::teBordereau>;

template <TEditionTabCharges::TTypeEdition Type>
class TGenererEditionTabCharges : public TGenererEditionQRBase<TFormTabCharges, TIQRTabCharges<Type>>
{
    using Base = TGenererEditionQRBase<TFormTabCharges, TIQRTabCharges<Type>>;

public:
    QString GetNom() const override { return TFormTabCharges::GetNom() + TFormTabCharges::SuffixeType(Type); }
    QString GetPlanClassCode() const override;
    // The rows are always computed: a table handed by the caller is ignored.
    void ChargerParam(TParamsEdition* Params, const TBanqueEditions& Banques, TQELMemTable*) override
    {
        Base::ChargerParam(Params, Banques, nullptr);
    }
};
using TGenererEditionTabChargesDetaille = TGenererEditionTabCharges<TEditionTabCharges::teDetaillee>;
using TGenererEditionTabChargesGlobal = TGenererEditionTabCharges<TEditionTabCharges::teGlobale>;
using TGenererEditionTabChargesBordereau = TGenererEditionTabCharges<TEditionTabCharges::teBordereau>;

// The three charges editions as the engine's entries (an empty call at
// exit is not needed: the registries live as long as the program).
void EnregistrerEditionsTabCharges();
