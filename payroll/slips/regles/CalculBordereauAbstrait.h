#pragma once
// The contribution-slip rules: which URSSAF slip lines a contract produces
// for the month and how each line's values are computed from its payslip
// lines. A rule never computes a number itself: it reads the current
// contract (and establishment), asks the rubric dictionary under which code
// each of its rubrics is declared for that contract, and hands every line it
// keeps to the engine as six values, mostly formulas over the contract's
// payslip columns ("F3[4996]": column LB_R_MT_3 of rubric 4996; F1 base,
// F2 employee rate, F3 employee amount, F5 employer rate, F6 employer
// amount). The engine (TCalculBordereau) evaluates them and stores the line.
//
// A few rules work from a base X the engine computed first (X = F1[2100] -
// F1[4995], say): X reaches the engine as a value, rounded to the cent, and
// their amounts as that value times a rate over 100, never as a number
// written into a formula's text (which would depend on how numbers are
// written on the host).

#include "foundation/runtime/SysUtils.h"

#include <QString>

#include <vector>

class TQELMemTable;

// One of a slip line's six values.
class TValeurLigne
{
public:
    enum class TGenre
    {
        Formule, // a formula the engine evaluates
        Valeur,  // a value known already
        Montant  // a known base times the value of a rate formula, over 100
    };

    TValeurLigne(const char* Formule) : FTexte(QString::fromLatin1(Formule)) { }
    TValeurLigne(QString Formule) : FTexte(std::move(Formule)) { }
    static TValeurLigne Valeur(Currency V) { return TValeurLigne(TGenre::Valeur, V, QString()); }
    static TValeurLigne Montant(Currency Base, QString Taux)
    {
        return TValeurLigne(TGenre::Montant, Base, std::move(Taux));
    }

    TGenre Genre() const { return FGenre; }
    // The formula (for Montant: the rate's formula).
    const QString& Texte() const { return FTexte; }
    // The value (for Montant: the base).
    Currency Nombre() const { return FNombre; }

private:
    TValeurLigne(TGenre Genre, Currency Nombre, QString Texte)
        : FGenre(Genre), FTexte(std::move(Texte)), FNombre(Nombre)
    { }
    TGenre FGenre = TGenre::Formule;
    QString FTexte;
    Currency FNombre;
};

class TCalculBordereauAbstrait
{
public:
    virtual ~TCalculBordereauAbstrait() = default;

    // Adds one slip line of rubric Rubrique under code CTP ("100") and
    // qualifier ("920" or "921").
    virtual void AjouterLigne(const QString& CTP, const QString& Qualifiant, int Rubrique, const TValeurLigne& Base,
                              const TValeurLigne& TauxSal, const TValeurLigne& TauxPat, const TValeurLigne& TauxDecl,
                              const TValeurLigne& MontantSal, const TValeurLigne& MontantPat) = 0;
    // The contracts, on the current contract.
    virtual TQELMemTable* GetTableCtt() = 0;
    // The establishments, on the current establishment.
    virtual TQELMemTable* GetTableEtab() = 0;
    // The value of one formula for the current contract.
    virtual Currency EvaluerFormule(const QString& Formule) = 0;
    // The dictionary code of rubric Rubrique for the current contract (0:
    // not declared). An engine that runs every rule over each contract may
    // remember it for the contract.
    virtual int CodeRubrique(int Rubrique);
};

// Runs every rule once, in ascending order of code, for the current contract.
void AppliquerReglesBordereau(TCalculBordereauAbstrait& Calc);

// The standard line of a rubric r: base F1[r], rates F2[r] and F5[r],
// declared rate 0, amounts F3[r] and F6[r].
void AjouterLigneRubrique(TCalculBordereauAbstrait& Calc, const QString& CTP, const QString& Qualifiant, int Rubrique);
// The same with the sum of the two rates as declared rate.
void AjouterLigneRubriqueTauxCumule(TCalculBordereauAbstrait& Calc, const QString& CTP, const QString& Qualifiant,
                                    int Rubrique);
// Whether the dictionary declares rubric Rubrique under CTP/Qualifiant for
// the current contract.
bool RubriqueSousCode(TCalculBordereauAbstrait& Calc, int Rubrique, int CTP, int Qualifiant);

// The predicates of the rules, over the current contract and establishment.
bool EstRegimeComplementaire0103(TCalculBordereauAbstrait& Calc);
bool EstTypeExo17(TCalculBordereauAbstrait& Calc);
bool EstEtablissementAlsaceMoselle(TCalculBordereauAbstrait& Calc);
bool EstCodePcsSpecifique(TCalculBordereauAbstrait& Calc);
bool EstDispositifPublicExonere(TCalculBordereauAbstrait& Calc);
bool EstNatureContrat80(TCalculBordereauAbstrait& Calc);
bool EstRisqueRegime140(TCalculBordereauAbstrait& Calc);

// The rules in run order, for the checks of the set: a plain rule's
// rubrics ("2100 2140*") or, for a rule of its own, none.
struct TRegleBordereau
{
    int CTP;
    int Qualifiant;
    const char* Rubriques; // nullptr for a rule of its own
    void (*Speciale)(TCalculBordereauAbstrait&);
};
const std::vector<TRegleBordereau>& ReglesBordereau();

// The token of a payslip column of a rubric ("F3[4996]").
QString JetonColonne(int Colonne, int Rubrique);
// A code as the slip writes it: three digits ("096").
QString TexteCTP(int CTP);
