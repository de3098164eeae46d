#pragma once
// The rubric to contribution-code dictionary: under which URSSAF
// contribution code (CTP) and qualifier a payroll rubric is declared for a
// contract, by the contract's payroll profile (PP_CODE) and complementary
// scheme (CTT_CPLT_REGIME_OBLIG). A code is CTP x 1000 + qualifier
// (727920: CTP 727, qualifier 920); 0 means the rubric is not declared.
//
// The table (RubriquesBordereaux.def) is built once, on first use, and only
// read afterwards, from any thread.

#include <QString>

#include <vector>

class TRubriquesBordereaux
{
public:
    // The code of rubric Rub for a contract of profile PPCode and scheme
    // CpltRegimeObligatoire: the first key found among rubric_profile_scheme,
    // rubric_profile_DEFAUT, rubric_DEFAUT_scheme and rubric_DEFAUT_DEFAUT,
    // else 0. Keys compare exactly (an empty or lower-case profile falls
    // through to the less specific keys).
    static int TrouverCtpRubrique(const QString& Rub, const QString& PPCode, const QString& CpltRegimeObligatoire);
    // The same for a rubric number, without building texts.
    static int TrouverCtpRubrique(int Rub, const QString& PPCode, const QString& CpltRegimeObligatoire);

    // One row of the table, as transcribed (for the checks of its shape).
    struct TEntree
    {
        int Rubrique;
        const char* Profil;
        const char* Regime;
        int Code;
    };
    static const std::vector<TEntree>& Entrees();
};
