#pragma once
// The contribution-slip engine: one month of an establishment's payslip
// lines turned into URSSAF slip lines, one per contract, code, qualifier
// and rubric, with a base, three rates and two amounts. The rules decide
// which lines exist and give their values as formulas; the engine evaluates
// them over the current contract's lines and stores them:
//   - a line whose base and both amounts are 0 is dropped (rates do not
//     count);
//   - amounts of rubrics above 5000 (deductions) are stored negated;
//   - INSEE holds the establishment's commune code for codes 900 and 901.
// A formula is a number, a single column token ("F3[4996]", summed over the
// contract's lines of that rubric, read from an index built once per
// contract), or anything else the payroll groupings evaluator reads.
//
// A conversion error in a formula stops the computation after one log line
// naming the code, qualifier, rubric and formula; the payslip-line table is
// left unfiltered and the evaluator freed whichever way Calculer ends.

#include "console/paie/variables/QelModuleInfosVariables.h"
#include "data/datasets/QELMemTable.h"
#include "foundation/dates/QELDateHeure.h"
#include "payroll/slips/regles/CalculBordereauAbstrait.h"

#include <QHash>

#include <array>
#include <map>
#include <memory>

class TQelCalculRegroupementPaie;
class TField;
class TQELDataBase;

class TCalculBordereau : public TCalculBordereauAbstrait
{
public:
    TCalculBordereau();
    ~TCalculBordereau() override;
    TCalculBordereau(const TCalculBordereau&) = delete;
    TCalculBordereau& operator=(const TCalculBordereau&) = delete;

    // The slip lines of every contract of TableCtt that has lines in
    // TableBull, for the month Mois of Annee, in a new table the caller owns
    // (the result layout below). TableEtab is on the establishment whose
    // lines TableBull holds, with an active index on ETAB_ID; TableSal and
    // DataBaseCPaieQEL (the common payroll base) go to the evaluator.
    std::unique_ptr<TQELMemTable> Calculer(TQelModuleInfosVariables* ModuleInfosVar, TQELDataBase* DataBaseCPaieQEL,
                                           TQELMemTable* TableEtab, TQELMemTable* TableSal, TQELMemTable* TableCtt,
                                           TQELMemTable* TableBull, int Annee, int Mois);

    // A new, open, empty table of slip lines: CTP, QUALIF, CTT_ID, ETAB_ID,
    // RUB_ID, DATE ("YYYYMM"), INSEE, BASE, TAUX_SAL, TAUX_PAT, TAUX_DECL,
    // MONTANT_SAL, MONTANT_PAT, with the unique index "Primary" on
    // CTP;QUALIF;CTT_ID;RUB_ID;DATE;INSEE.
    static std::unique_ptr<TQELMemTable> CreerTableResultatBordereau();

    // Meaningful only while Calculer runs (the rules call them).
    void AjouterLigne(const QString& CTP, const QString& Qualifiant, int Rubrique, const TValeurLigne& Base,
                      const TValeurLigne& TauxSal, const TValeurLigne& TauxPat, const TValeurLigne& TauxDecl,
                      const TValeurLigne& MontantSal, const TValeurLigne& MontantPat) override;
    TQELMemTable* GetTableCtt() override { return FTableCtt; }
    TQELMemTable* GetTableEtab() override { return FTableEtab; }
    Currency EvaluerFormule(const QString& Formule) override;
    // Read from the dictionary once per contract and rubric.
    int CodeRubrique(int Rubrique) override;

private:
    // A formula text read once: the rules hand the same few hundred texts
    // over for every contract.
    struct TFormule
    {
        enum class TGenre
        {
            Nombre,  // a number
            Colonne, // a column token the index answers
            Jeton,   // another column token, read as the line functions read it
            Autre    // anything else, for the groupings evaluator
        };
        TGenre Genre = TGenre::Autre;
        Currency Nombre;
        size_t Colonne = 0;
        int Rubrique = 0;
        QString Texte;
    };
    static TFormule Compiler(const QString& Formule);

    // One value of a line; a conversion error is logged and raised again
    // with the line's code, qualifier, rubric and formula.
    Currency EvaluerTracee(const QString& CTP, const QString& Qualifiant, int Rubrique, const TValeurLigne& Valeur);
    void EnregistrerLigne(const QString& CTP, const QString& Qualifiant, int Rubrique,
                          const std::array<Currency, 6>& Valeurs);
    // The current contract's lines summed by rubric, one array of the ten
    // amount columns a rubric.
    void IndexerLignesContrat();
    int ContratCourant();

    std::unique_ptr<TQelCalculRegroupementPaie> FCalculRegroup;
    std::unique_ptr<TQELMemTable> FKbmResult;
    TQELMemTable* FTableEtab = nullptr;
    TQELMemTable* FTableCtt = nullptr;
    std::unique_ptr<TQELMemTable> FTableBullCalc;
    TPeriode FPeriodeCalc;
    TQelModuleInfosVariables* FModuleInfosVar = nullptr;
    QHash<int, std::array<Currency, 10>> FSommesRubriques;
    QHash<QString, TFormule> FFormules;
    // The dictionary codes by rubric of each profile and scheme met; the
    // current contract's read at its first rubric.
    std::map<std::pair<QString, QString>, QHash<int, int>> FCodesParProfil;
    QHash<int, int>* FCodesContrat = nullptr;
    QString FProfil, FRegime;
    TField* FChampContrat = nullptr;
    TField* FChampEtabContrat = nullptr;
    // The result's fields, in the order of its columns.
    std::array<TField*, 13> FChampsResultat{};
    QString FMoisTexte;
};
