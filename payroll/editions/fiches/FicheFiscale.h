#pragma once
// The fiscal sheet ("Fiche fiscale", plan "PFFI"): landscape, one page run
// per establishment with the 36 lines of TCalculFiscIndiv over all its
// contracts, for the year of the period's start. Amounts print without
// zeros ("Nbrs. Bulletins" without cents either); the headings' captions
// are bold blue, the "NET A PAYER" row bold blue on light blue.

#include "payroll/editions/communs/FormEditionPaie.h"
#include "reports/editions/GenererEditionQRBase.h"
#include "reports/editions/IntegQRBase.h"

#include <map>

class TFormFicheFiscale : public TFormEditionPaie
{
public:
    static QString GetNom() { return QStringLiteral("Fiche fiscale"); }
    static inline const QString Caption = QStringLiteral("Edition des fiches fiscales");
    QString ClassName() const override { return QStringLiteral("TFormFicheFiscale"); }

    TFormFicheFiscale();
    ~TFormFicheFiscale() override;

    static const std::vector<TDefChamp>& DefTable();
    // The printed text of an amount of a row ("Nbrs. Bulletins" or not).
    static QString TexteMontant(const QString& Libelle, double Valeur);

    // ERienAImprimerException when no establishment has lines in the year.
    void Charger() override;

    int Annee() const { return FAnnee; }

private:
    void ConstruireRapport();
    void ConstruireEntetePage(qreal Largeur);
    void ConstruireDetail(qreal Largeur);

    int FAnnee = 0;
    QString FLibelleDossier;
    // "<registration number> <name>" of the current row's establishment.
    QString Etablissement();

    // The establishments already read, by id.
    std::map<int, QString> FEtablissements;
};

class TIQRFicheFiscale : public TIntegQRBase<TFormFicheFiscale>
{
public:
    QString ClassName() const override { return QStringLiteral("TIQRFicheFiscale"); }
};

class TGenererEditionFicheFiscale : public TGenererEditionQRBase<TFormFicheFiscale, TIQRFicheFiscale>
{
public:
    QString GetPlanClassCode() const override { return QStringLiteral("PFFI"); }
};
