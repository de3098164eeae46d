#pragma once
// The value of a payroll grouping ("regroupement de paie"): a named formula
// of table REGROUPEMENT (common payroll base) evaluated over a client file's
// payslip lines for a period and a contract. The formula is one of the
// foundation's evaluator (TEvaluateur) in which tokens are replaced by
// values, in this order:
//   "@DERNIEREPERIODE" / "@PERIODE" at the start   last-period / per-month mode
//   "@CHAMPTEXTE[TABLE:FIELD] = \"text\""          (1) or (0), case ignored
//   "@CHAMP[TABLE:FIELD]"                          the field's number
//   "V1[code]".."V10[code]", "G1[".."G6[", "S1[".."S10["
//                                                  activity, general, establishment variable
//   "@DATE_DEBUT_PERIODE_CALCUL", "@DATE_FIN_PERIODE_CALCUL"
//   "R[code]"                                      another grouping
//   "F3[2000:2099,03]"                             sum of a line amount column
//   "@SOMME[3][FAMILY=VALUE]" and the @PREMIERMTT... functions over rubric families
// Numbers written into a formula use the program's fixed French format, so
// that the evaluator reads them back whatever the host's locale.
//
// Values are Currency (four decimals). A grouping's value is cached per
// (code, period, contract) for the evaluator's life, even if the line table
// changes meanwhile; a text that is no grouping code is evaluated as a
// formula and never cached. A grouping that refers to itself, directly or
// through others, is refused with the chain of codes.
//
// One thread at a time: the evaluator moves the cursors (and, per month, the
// filter) of the caller's tables.

#include "console/paie/variables/QelModuleInfosVariables.h"
#include "data/datasets/QELMemTable.h"
#include "foundation/dates/QELDateHeure.h"
#include "foundation/runtime/SysUtils.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

class TEvaluateur;
class TLignesPaie;
class TQELDataBase;
class TQELTable;

class TQelCalculRegroupementPaie
{
public:
    TQelCalculRegroupementPaie();
    // Every argument is borrowed; KTableHeuresTheorique and KTableSalarie
    // may be null when no token needs them.
    TQelCalculRegroupementPaie(TQELMemTable* KTLigneBulletin, TQELMemTable* KTableContrat,
                               TQELMemTable* KTableEtablissement, TQELMemTable* KTableSalarie,
                               TQELMemTable* KTableHeuresTheorique, TQelModuleInfosVariables* ModuleInfosVariables,
                               TQELDataBase* DataBaseCPaieRYX);
    virtual ~TQelCalculRegroupementPaie();
    TQelCalculRegroupementPaie(const TQelCalculRegroupementPaie&) = delete;
    TQelCalculRegroupementPaie& operator=(const TQelCalculRegroupementPaie&) = delete;

    // A hook for operands the formula evaluator cannot read, asked first;
    // the base class knows none.
    virtual bool TrouverVariable(QStringList& Variables, const QString& Operande, double& Valeur);
    // A new evaluator of the same class on the same tables, module, base,
    // period and contract, with an empty cache and no sub-evaluator.
    std::unique_ptr<TQelCalculRegroupementPaie> Cloner() const;

    // The value of a grouping code, or of the text as a formula when it is
    // no code, over the months of the period (the days only enter the cache
    // key) for a contract (CTT_ID, or -1 for every contract of the lines).
    Currency Calculer(const QString& FormuleOuRegroupement, const TPeriode& PeriodeCalcul, int ContratId);

    // One line expression over the line table: an amount token
    // ("F3[2000:2099,03]") or a line function ("@SOMME[3][FAM=VAL]"), for a
    // contract or -1 for every row.
    static Currency CalculExpression(TQELMemTable* kbmMemTableBUL_N, const QString& Expression, int ContratId,
                                     const TPeriode& Periode, TQelModuleInfosVariables* QelModuleInfosVariables);

    // A variable token ("V1[" ... "V10[", "S1[" ... "S10[", "G1[" ... "G6[") is in the formula.
    static bool JetonVariablePresent(const QString& Formule);

    // Setting a table sets it in the sub-evaluators too.
    TQELMemTable* KTLigneBulletin() const { return FKTLigneBulletin; }
    void SetKTLigneBulletin(TQELMemTable* Table);
    TQELMemTable* KTableContrat() const { return FKTableContrat; }
    void SetKTableContrat(TQELMemTable* Table);
    TQELMemTable* KTableEtablissement() const { return FKTableEtablissement; }
    void SetKTableEtablissement(TQELMemTable* Table);
    TQELMemTable* KTableSalarie() const { return FKTableSalarie; }
    void SetKTableSalarie(TQELMemTable* Table);
    TQELMemTable* KTableHeuresTheorique() const { return FKTableHeuresTheorique; }
    void SetKTableHeuresTheorique(TQELMemTable* Table);

    // Rows of the cache (tests and tools).
    TQELMemTable& TableRegroupementCalcule() { return *FKTRegroupementCalcule; }

protected:
    // A new evaluator of the derived class, made by its parameterless
    // constructor; Cloner fills it.
    virtual std::unique_ptr<TQelCalculRegroupementPaie> CreerVide() const;

private:
    enum class TMode
    {
        Global,
        ParMois,
        DernierePeriode
    };

    void CreerCache();
    // The grouping's formula; raises when the code is missing.
    QString FormuleRegroupement(const QString& Code);
    // The same without raising: false when the code is missing.
    bool TrouverRegroupement(const QString& Code, QString& Formule);
    // C: a formula for a period and a contract.
    Currency EvaluerFormule(const QString& Formule, const TPeriode& Periode, int ContratId);
    Currency EvaluerGlobal(const QString& Formule, int AnneeDeb, int MoisDeb, int AnneeFin, int MoisFin);
    // D: one month of one contract through the per-month sub-evaluator.
    Currency EvaluerMois(const QString& Formule, int Annee, int Mois, int ContratId);
    // G: the formula evaluator on the text, with our operand handler.
    Currency EvaluerDirect(const QString& Formule);
    double Operande(TEvaluateur& Evaluateur, QHash<QString, double>& Calcules, const QString& Operande);
    QStringList ListeContrats();
    // E: the field tokens for the current contract.
    QString SubstituerChamps(const QString& Formule);
    // F: the variable and date tokens over a range of months.
    QString SubstituerVariables(const QString& Formule, int AnneeDeb, int MoisDeb, int AnneeFin, int MoisFin);
    // I: a field of the contract, employee or establishment row.
    QVariant ValeurChamp(const QString& Reference, TField** Champ = nullptr);
    void PositionnerContrat();
    // The chain of groupings being evaluated; a code already in it is a cycle.
    void EntrerRegroupement(const QString& Code);
    // The line table read once, and again after the table signals a change.
    const TLignesPaie& Lignes(TQELMemTable& Table);
    // The lines the formula reads: a month's extract when one is imposed,
    // else the line table's visible rows (nullptr without an open table).
    const TLignesPaie* LignesCourantes();
    // A month's lines for this evaluator and its sub-evaluators.
    void ImposerLignes(std::shared_ptr<const TLignesPaie> Lignes);

    struct TLignesSurveillees;
    // What an evaluator shares with its clones: the chain of groupings
    // being evaluated and the line tables read.
    struct TPartage
    {
        QStringList Chaine;
        std::map<const TQELMemTable*, std::unique_ptr<TLignesSurveillees>> Lignes;
        TPartage();
        ~TPartage();
    };

    TQelModuleInfosVariables* FModuleInfosVariables = nullptr;
    TPeriode FPeriodeEnCoursCalcul;
    int FContratEnCoursCalcul = -1;
    TQELMemTable* FKTableHeuresTheorique = nullptr;
    std::unique_ptr<TQELMemTable> FKTRegroupementCalcule;
    TQELMemTable* FKTableSalarie = nullptr;
    TQELMemTable* FKTableEtablissement = nullptr;
    TQELMemTable* FKTableContrat = nullptr;
    TQELMemTable* FKTLigneBulletin = nullptr;
    std::shared_ptr<const TLignesPaie> FLignesImposees;
    std::unique_ptr<TQELTable> FTableREGRYX;
    TQELDataBase* FDataBaseCPaieRYX = nullptr;
    std::unique_ptr<TQelCalculRegroupementPaie> FCalculRegroupementErreur;
    std::unique_ptr<TQelCalculRegroupementPaie> FCalculRegroupementExpression;
    bool FSubstitution = false;
    bool FRegroupementsRelus = false;
    std::shared_ptr<TPartage> FPartage;
};
