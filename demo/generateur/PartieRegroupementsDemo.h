#pragma once
// The payroll reference data of the demo, run after the payroll part so that
// its rows stay as they are: rubrics of 2000 to 2099 beside the payslip's
// gross lines, families (values for the "*" patterns) over those and the
// payslip's rubrics, pay plans with dated lines, memories, versions of
// payroll variables across the months (one dated after the open period),
// agreement values with and without a scale code, groupings that use every
// token of the grouping formulas (with a chain of references), and, on
// DOS001's payslips, lines of its rubrics in every month.

#include "demo/generateur/GenerateurDemo.h"

#include <vector>

class TPartieRegroupementsDemo : public TPartieDemo
{
public:
    QString Nom() const override { return QStringLiteral("regroupements"); }
    void Generer(TContexteDemo& Contexte) override;

    // The demo's groupings: code and formula.
    struct TRegroupement
    {
        const char* Code;
        const char* Formule;
    };
    static const std::vector<TRegroupement>& Regroupements();
    // The rubrics the part adds, with whether they are printed.
    struct TRubrique
    {
        int Id;
        const char* Libelle;
        bool Imprimer;
        const char* TypeCharge;
    };
    static const std::vector<TRubrique>& Rubriques();
};
