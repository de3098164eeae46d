#pragma once
// The individual sheet ("Fiche individuelle", plan "PFID"): landscape, one
// page run per establishment and contract paid in the year of the period's
// end, the 36 lines of TCalculFiscIndiv with an amount per month and the
// total. The "NET A PAYER" row prints bold blue on light blue under a line;
// an amount that rounds to zero is left blank.

#include "payroll/editions/communs/FormEditionPaie.h"
#include "reports/editions/GenererEditionQRBase.h"
#include "reports/editions/IntegQRBase.h"

class TQRForme;

class TFormFicheIndividuelle : public TFormEditionPaie
{
public:
    static QString GetNom() { return QStringLiteral("Fiche individuelle"); }
    static inline const QString Caption = QStringLiteral("Edition des fiches individuelles");
    QString ClassName() const override { return QStringLiteral("TFormFicheIndividuelle"); }

    TFormFicheIndividuelle();
    ~TFormFicheIndividuelle() override;

    static const std::vector<TDefChamp>& DefTable();
    // The captions that style a row, position 0 to 5; -1 for any other.
    static int PositionLibelle(const QString& Libelle);
    // The printed text of an amount of a row: blank when it rounds to no
    // whole number, else with the row's mask ("0" on the count row, none
    // on the total of the headings and "NET A PAYER", else "0.00").
    static QString TexteMontant(const QString& Libelle, bool Total, double Valeur);

    // ERienAImprimerException when no contract has lines in the year.
    void Charger() override;
    void QuickRepBeforePrint(TQuickRep& Rapport, bool& Imprimer) override;

    // The year the sheets cover (the period's end).
    int Annee() const { return FAnnee; }

private:
    void ConstruireRapport();
    void ConstruireEntetePage(qreal Largeur);
    void ConstruireDetail(qreal Largeur);

    int FAnnee = 0;
    QString FLibelleDossier;
};

class TIQRFicheIndividuelle : public TIntegQRBase<TFormFicheIndividuelle>
{
public:
    QString ClassName() const override { return QStringLiteral("TIQRFicheIndividuelle"); }
};

class TGenererEditionFicheIndividuelle : public TGenererEditionQRBase<TFormFicheIndividuelle, TIQRFicheIndividuelle>
{
public:
    QString GetPlanClassCode() const override { return QStringLiteral("PFID"); }
    // The period's suffix, " - " and the year of the period's end.
    QString ObtenirSuffixePeriode() const override;
};
