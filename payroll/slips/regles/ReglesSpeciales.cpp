/*
 * Decides, for the rules that need more than a rubric list, which lines the current contract gets
 * and on which base. The functions test the contract through predicates, dictionary codes or
 * formula values, then add lines made of formulas or, through LigneSurBase, of a base already
 * computed. No state is kept between rules, but several share out the same rubrics on opposite
 * conditions: 60 and 70, 726 and 727, and 863 against 100, 430 and 635. Changing one condition
 * without its counterpart can declare a rubric twice or not at all.
 */
#include "payroll/slips/regles/ReglesSpeciales.h"

#include "payroll/slips/regles/CalculBordereauAbstrait.h"

#include <initializer_list>

namespace {

const QString Q920 = QStringLiteral("920");
const QString Q921 = QStringLiteral("921");

// The standard line of Rubrique under CTP/Qualifiant when the dictionary
// declares it there for the contract.
void SiDeclaree(TCalculBordereauAbstrait& Calc, int CTP, const QString& Qualifiant, int Rubrique)
{
    if (RubriqueSousCode(Calc, Rubrique, CTP, Qualifiant.toInt()))
        AjouterLigneRubrique(Calc, TexteCTP(CTP), Qualifiant, Rubrique);
}

// No dictionary test here: the caller's own condition, if it has one, is the only one.
void Standards(TCalculBordereauAbstrait& Calc, int CTP, const QString& Qualifiant, std::initializer_list<int> Rubriques)
{
    for (const int r : Rubriques)
        AjouterLigneRubrique(Calc, TexteCTP(CTP), Qualifiant, r);
}

bool Exclu(TCalculBordereauAbstrait& Calc)
{
    // Rules 100, 430 and 635 stand aside when this holds, and the 863 rules take over.
    return EstNatureContrat80(Calc) || EstTypeExo17(Calc);
}

// A line on a base computed first (X, rounded to the cent): base X, rates
// F2[r] and F5[r], amounts X times each rate over 100.
void LigneSurBase(TCalculBordereauAbstrait& Calc, int CTP, const QString& Qualifiant, int Rubrique, Currency X,
                  const TValeurLigne& TauxDecl)
{
    // Rounded once, before base and amounts are handed over, so that the amounts agree with the
    // declared base: X = 1000.126 gives base 1000.13 and, at a rate of 5, an amount of 50.0065.
    const Currency base = X.Arrondi(2);
    Calc.AjouterLigne(TexteCTP(CTP), Qualifiant, Rubrique, TValeurLigne::Valeur(base), JetonColonne(2, Rubrique),
                      JetonColonne(5, Rubrique), TauxDecl, TValeurLigne::Montant(base, JetonColonne(2, Rubrique)),
                      TValeurLigne::Montant(base, JetonColonne(5, Rubrique)));
}

// A line on the exempted base F1[4995].
QString SurBaseExoneree(int Colonne, int Rubrique)
{
    return QStringLiteral("((F1[4995] * %1) / 100)").arg(JetonColonne(Colonne, Rubrique));
}

} // namespace

void Regle003921(TCalculBordereauAbstrait& Calc)
{
    // Rubric 371's part goes to rule 096921, and when both are declared the two lines add up to
    // rubric 4996. With F1[4996] = 3000, F3[4996] = 12, F3[371] = 200 and F2[4996] = 0.4, the
    // bases are 2800 and 200, the amounts 12.80 here and -0.80 there.
    if (RubriqueSousCode(Calc, 4996, 3, 921))
        Calc.AjouterLigne(TexteCTP(3), Q921, 4996, "F1[4996]-F3[371]", "0", "F2[4996]", "0",
                          "(F3[4996]+((F3[371]*F2[4996])/100))", "0");
    SiDeclaree(Calc, 3, Q921, 2567);
}

void Regle004921(TCalculBordereauAbstrait& Calc)
{
    // Base and employer amount leave out columns 8 and 9 of rubric 388, which rule 097921 declares
    // under its own code: a base of 2000 with F8[388] = 500 gives 1500 here and 500 there.
    if (RubriqueSousCode(Calc, 2568, 4, 921))
        Calc.AjouterLigne(TexteCTP(4), Q921, 2568, "F1[2568]-F8[388]", "0", "F5[2568]", "0", "0", "F6[2568]-F9[388]");
}

void Regle060920(TCalculBordereauAbstrait& Calc)
{
    SiDeclaree(Calc, 60, Q920, 5081);
    SiDeclaree(Calc, 60, Q920, 5202);
    // 5222 goes here when rubric 5083 has no base, otherwise to rule 070920, so a contract gets it
    // under one code. A rubric without payslip lines evaluates to 0 and lands here.
    if (Calc.EvaluerFormule(QStringLiteral("F1[5083]")) == Currency{})
        AjouterLigneRubrique(Calc, TexteCTP(60), Q920, 5222);
}

void Regle070920(TCalculBordereauAbstrait& Calc)
{
    SiDeclaree(Calc, 70, Q920, 5083);
    if (Calc.EvaluerFormule(QStringLiteral("F1[5083]")) != Currency{})
        AjouterLigneRubrique(Calc, TexteCTP(70), Q920, 5222);
}

void Regle085921(TCalculBordereauAbstrait& Calc)
{
    if (EstRisqueRegime140(Calc))
        AjouterLigneRubrique(Calc, TexteCTP(85), Q921, 2561);
}

void Regle096921(TCalculBordereauAbstrait& Calc)
{
    if (RubriqueSousCode(Calc, 371, 96, 921))
        Calc.AjouterLigne(TexteCTP(96), Q921, 371, "F3[371]", "0", "F2[4996]", "0", "0", "-((F3[371]*F2[4996])/100)");
}

void Regle097921(TCalculBordereauAbstrait& Calc)
{
    if (RubriqueSousCode(Calc, 388, 97, 921))
        Calc.AjouterLigne(TexteCTP(97), Q921, 388, "F8[388]", "0", "F5[2568]+F5[2569]", "0", "0", "F9[388]");
}

void Regle100920(TCalculBordereauAbstrait& Calc)
{
    // Tested first, so such a contract is left to rule 863920 even when the next condition holds
    // too.
    if (Exclu(Calc))
        return;
    if (EstDispositifPublicExonere(Calc)) {
        const Currency x = Calc.EvaluerFormule(QStringLiteral("F1[2100] - F1[4995]"));
        // Only the gross above the exempted part is declared here: 3000 less 2000 gives lines on
        // 1000, and a fully exempted gross gives none.
        if (x > Currency{})
            for (const int r : {2100, 2122, 2144, 2155, 2160})
                LigneSurBase(Calc, 100, Q920, r, x,
                             r == 2144 ? TValeurLigne(JetonColonne(5, 2144)) : TValeurLigne("0"));
        // Returns even when no line was added: falling through could declare the whole gross here,
        // beside the exempted base that 726 or 727 carries.
        return;
    }
    SiDeclaree(Calc, 100, Q920, 2104);
    if (RubriqueSousCode(Calc, 2140, 100, 920))
        AjouterLigneRubriqueTauxCumule(Calc, TexteCTP(100), Q920, 2140);
    for (const int r : {2100, 2110, 2120, 2122, 2155, 2160})
        SiDeclaree(Calc, 100, Q920, r);
}

void Regle100921(TCalculBordereauAbstrait& Calc)
{
    if (Exclu(Calc))
        return;
    if (EstDispositifPublicExonere(Calc)) {
        const Currency x = Calc.EvaluerFormule(QStringLiteral("F1[2200] - F1[4995]"));
        if (x > Currency{})
            LigneSurBase(Calc, 100, Q921, 2200, x, "0");
        return;
    }
    for (const int r : {2204, 2205, 2200, 2213})
        SiDeclaree(Calc, 100, Q921, r);
}

void Regle381920(TCalculBordereauAbstrait& Calc)
{
    if (EstDispositifPublicExonere(Calc)) {
        // The exempted part is taken off only if 2105 exceeds it: 3000 and 2000 give 1000, but
        // 1500 and 2000 leave 1500 whole. With no base on 2105 and an exempted base of 0 or more,
        // X is 0 and no line is added.
        const Currency x = Calc.EvaluerFormule(
            QStringLiteral("@SI (F1[2105] > F1[4995]) @ALORS F1[2105] - F1[4995] @SINON F1[2105] @FSI"));
        if (x != Currency{})
            LigneSurBase(Calc, 381, Q920, 2105, x, "0");
        return;
    }
    SiDeclaree(Calc, 381, Q920, 2105);
    SiDeclaree(Calc, 381, Q920, 2114);
}

void Regle384921(TCalculBordereauAbstrait& Calc)
{
    if (EstRisqueRegime140(Calc))
        AjouterLigneRubrique(Calc, TexteCTP(384), Q921, 2571);
}

void Regle423920(TCalculBordereauAbstrait& Calc)
{
    // Rubric 2606 on the exempted base; rule 772920 declares it on the gross above. A gross of
    // 3000 with 2000 exempted gives 2000 here and 1000 there.
    if (EstDispositifPublicExonere(Calc))
        Calc.AjouterLigne(TexteCTP(423), Q920, 2606, "F1[4995]", "F2[2606]", "F5[2606]", "0",
                          "F1[4995] * F2[2606] / 100", "F1[4995] * F5[2606] / 100");
}

void Regle430920(TCalculBordereauAbstrait& Calc)
{
    if (!Exclu(Calc))
        SiDeclaree(Calc, 430, Q920, 2124);
}

void Regle510920(TCalculBordereauAbstrait& Calc)
{
    // The employee amount of 6415 serves as the base: F3[6415] = 50 declares 50 with zero rates
    // and amounts.
    Calc.AjouterLigne(TexteCTP(510), Q920, 6415, "F3[6415]", "0", "0", "0", "0", "0");
}

void Regle635920(TCalculBordereauAbstrait& Calc)
{
    if (!Exclu(Calc))
        SiDeclaree(Calc, 635, Q920, 2101);
}

void Regle668921(TCalculBordereauAbstrait& Calc)
{
    if (!EstCodePcsSpecifique(Calc))
        SiDeclaree(Calc, 668, Q921, 2561);
}

void Regle669921(TCalculBordereauAbstrait& Calc)
{
    if (!EstCodePcsSpecifique(Calc))
        SiDeclaree(Calc, 669, Q921, 2571);
}

void Regle695920(TCalculBordereauAbstrait& Calc)
{
    Standards(Calc, 695, Q920, {5082, 5201, 5203, 5221, 5225});
}

void Regle726920(TCalculBordereauAbstrait& Calc)
{
    // Scheme 01 or 03 sends the contract to rule 727920, another scheme stays here. When
    // EstDispositifPublicExonere is false, neither adds a line.
    if (!EstDispositifPublicExonere(Calc) || EstRegimeComplementaire0103(Calc))
        return;
    for (const int r : {2100, 2122, 2144, 2155, 2160})
        Calc.AjouterLigne(TexteCTP(726), Q920, r, "F1[4995]", "0", JetonColonne(5, r), "0", "0", SurBaseExoneree(5, r));
}

void Regle726921(TCalculBordereauAbstrait& Calc)
{
    if (EstDispositifPublicExonere(Calc) && !EstRegimeComplementaire0103(Calc))
        Calc.AjouterLigne(TexteCTP(726), Q921, 2200, "F1[4995]", "0", "F5[2200]", "0", "0",
                          "F1[4995] * F5[2200] / 100");
}

void Regle727920(TCalculBordereauAbstrait& Calc)
{
    if (!EstDispositifPublicExonere(Calc) || !EstRegimeComplementaire0103(Calc))
        return;
    for (const int r : {2100, 2122, 2144, 2155, 2160})
        Calc.AjouterLigne(TexteCTP(727), Q920, r, "F1[4995]",
                          r == 2160 ? TValeurLigne("0") : TValeurLigne(JetonColonne(2, r)), JetonColonne(5, r),
                          r == 2144 ? TValeurLigne(JetonColonne(5, 2144)) : TValeurLigne("0"), SurBaseExoneree(2, r),
                          SurBaseExoneree(5, r));
}

void Regle727921(TCalculBordereauAbstrait& Calc)
{
    if (EstDispositifPublicExonere(Calc) && EstRegimeComplementaire0103(Calc))
        Calc.AjouterLigne(TexteCTP(727), Q921, 2200, "F1[4995]", "0", "F5[2200]", "0", SurBaseExoneree(2, 2200),
                          SurBaseExoneree(5, 2200));
}

void Regle772920(TCalculBordereauAbstrait& Calc)
{
    if (EstDispositifPublicExonere(Calc)) {
        const Currency x = Calc.EvaluerFormule(QStringLiteral("F1[2100] - F1[4995]"));
        if (x > Currency{})
            LigneSurBase(Calc, 772, Q920, 2606, x, "0");
        return;
    }
    // Column 9 at exactly 1 suppresses the line; 0, which a rubric without payslip lines yields,
    // does not.
    for (const int r : {2800, 2801, 2805})
        if (Calc.EvaluerFormule(JetonColonne(9, r)) != Currency::FromInt(1))
            AjouterLigneRubrique(Calc, TexteCTP(772), Q920, r);
}

void Regle863920(TCalculBordereauAbstrait& Calc)
{
    if (!Exclu(Calc))
        return;
    // Added without asking the dictionary, which may place these rubrics under another code. 2140
    // stands apart because it declares the sum of its rates.
    Standards(Calc, 863, Q920, {2100, 2101, 2120, 2124});
    AjouterLigneRubriqueTauxCumule(Calc, TexteCTP(863), Q920, 2140);
    Standards(Calc, 863, Q920, {2155, 2160});
}

void Regle863921(TCalculBordereauAbstrait& Calc)
{
    if (Exclu(Calc))
        AjouterLigneRubrique(Calc, TexteCTP(863), Q921, 2200);
}

void Regle937920(TCalculBordereauAbstrait& Calc)
{
    Standards(Calc, 937, Q920, {2900, 2901, 2906});
}

void Regle959920Et971920(TCalculBordereauAbstrait& Calc)
{
    // Exact comparison: a rate of 1 goes to 971, while 0 or 1.5 goes to 959, so 4920 is declared
    // under one code.
    const bool taux1 = Calc.EvaluerFormule(QStringLiteral("F5[4920]")) == Currency::FromInt(1);
    AjouterLigneRubrique(Calc, TexteCTP(taux1 ? 971 : 959), Q920, 4920);
}

void Regle992920Et993920(TCalculBordereauAbstrait& Calc)
{
    const int ctp = EstEtablissementAlsaceMoselle(Calc) ? 993 : 992;
    Standards(Calc, ctp, Q920, {4921, 4976});
}
