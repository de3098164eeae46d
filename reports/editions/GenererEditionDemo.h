#pragma once
// A demo payroll edition for tests, veqtool and the benchmarks (main never
// registers it): the client file's contracts in the period, with their
// establishment, employee, category, service and hours, filtered and sorted
// by the edition parameters. Nothing in the period raises
// ERienAImprimerException.
//
// Several demo editions may run in one preview: each variant has its own
// name, plan code and registration class name.

#include "reports/editions/FormQRBase.h"
#include "reports/editions/GenererEditionQRBase.h"
#include "reports/editions/IntegQRBase.h"

struct TVarianteEditionDemo
{
    QString Nom = QStringLiteral("Contrats et établissements");
    QString PlanClassCode = QStringLiteral("EDITION_DEMO");
    // The registration's class name, its own among the variants of a run.
    QString NomClasse = QStringLiteral("TIQREditionDemo");
    // Raise ERienAImprimerException whatever the data (tests).
    bool RienAImprimer = false;
};

class TFormEditionDemo : public TFormQRBase
{
public:
    static QString GetNom() { return TVarianteEditionDemo().Nom; }
    QString ClassName() const override { return QStringLiteral("TFormEditionDemo"); }

    // The columns, in order.
    static const std::vector<TDefChamp>& DefTable();
    // The statement of the contracts in the period, filtered by the
    // parameters (Charger sorts them).
    static QString Requete(const TParamsEdition& Params);

    void SetVariante(const TVarianteEditionDemo& Variante) { FVariante = Variante; }
    void Charger() override;

private:
    void ConstruireRapport();
    TVarianteEditionDemo FVariante;
};

class TIQREditionDemo : public TIntegQRBase<TFormEditionDemo>
{
public:
    explicit TIQREditionDemo(const TVarianteEditionDemo& Variante = {});
    QString ClassName() const override { return FNomClasse; }

private:
    QString FNomClasse;
};

class TGenererEditionDemo : public TGenererEditionQRBase<TFormEditionDemo, TIQREditionDemo>
{
public:
    explicit TGenererEditionDemo(const TVarianteEditionDemo& Variante = {}) : FVariante(Variante) { }
    QString GetNom() const override { return FVariante.Nom; }
    QString GetPlanClassCode() const override { return FVariante.PlanClassCode; }

protected:
    std::unique_ptr<TIQREditionDemo> CreerIQR() const override { return std::make_unique<TIQREditionDemo>(FVariante); }

private:
    TVarianteEditionDemo FVariante;
};
