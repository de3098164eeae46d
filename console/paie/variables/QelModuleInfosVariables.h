#pragma once
// The payroll reference data of the common payroll base, kept in memory for
// one computation run: rubrics, families, pay plans and memories loaded
// once, and the payroll variables of each month asked, read from the base
// the first time the month is asked (one month module per month, kept in a
// list until Init). The client file's own variables (establishment and
// activity levels) start empty in each month and are only filled by the
// Ajouter operations.
//
// A variable's values at each level replace those of the level below: the
// general variable (latest version dated at or before the month), the
// collective agreement's values, then the establishment's, then the
// activity's. Within a client-file row each source of a rank (rubric
// selection, reference, grid, value) clears the others of that rank.
//
// A missing rubric, variable, family or memory gives the defaults or an
// empty answer; database errors while loading propagate. One thread at a
// time: the current month and the table cursors are shared state.

#include "data/datasets/QELMemTable.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"

#include <QString>
#include <QStringList>

#include <array>
#include <map>
#include <memory>

class TDataSet;
class TQELDataBase;
class TQelModuleInfosVariables;

// Values numbered from 1, as the payroll numbers them (rank 1 the salary
// base ... rank 6 the employer amount); a rank outside 1 to N raises
// ERangeError.
template <typename T, int N>
class TRangs
{
public:
    TRangs() = default;
    explicit TRangs(const T& Valeur) { FValeurs.fill(Valeur); }
    T& operator[](int Rang) { return FValeurs[Indice(Rang)]; }
    const T& operator[](int Rang) const { return FValeurs[Indice(Rang)]; }
    static constexpr int Taille() { return N; }

private:
    static size_t Indice(int Rang)
    {
        if (Rang < 1 || Rang > N)
            throw ERangeError(QStringLiteral("Rang %1 hors des bornes 1 à %2").arg(Rang).arg(N));
        return static_cast<size_t>(Rang - 1);
    }
    std::array<T, N> FValeurs{};
};

// The values of one payroll variable.
struct TInfosVariable
{
    int VarCode = 0;
    int VarRubCumul = 0;
    int VarExcedentRetPrev = 3;
    int BaseCotis = 0;
    int VarNbrJoursPss = 0;
    int TypeRGCP = 0;
    QString VarLib;
    QString VarLibMemo;
    QString VarCodePopulation;
    QString VarCodeOption;
    QString VarTypeBase;
    QString VarIdPas;
    QString VarPeriodeRegul;
    QChar VarNat = u' ';
    // 1 salary base, 2 salary rate, 3 salary amount, 4 employer base,
    // 5 employer rate, 6 employer amount, 7 to 10 further elements.
    TRangs<Currency, 10> Montants;
    // True where the value of the same rank is absent.
    TRangs<bool, 10> ZeroNull{true};
    bool CRDS = false;
    bool TCPP = false;
    bool ForfaitSocial = false;
    bool RegleDixieme = false;
    bool RegleMaintien = false;
    bool PresenceReference = false; // not set by the module
    TRangs<QString, 6> GriCode;
    TRangs<QString, 2> RubsTot;
    TDateTime VarDateRatDeb = 0;
    TDateTime VarDateRatFin = 0;
    TDateTime VarDateVersOrigine = 0;
    TRangs<QString, 6> Reference;
    TRangs<Currency, 6> RefCoeff;
    bool IgnorerMinSMIC = false;
    bool IgnorerMinConv = false;
    bool DansCalculTxHS = false;
    bool CalculSurPeriodePrec = false;
    int AffiliationOcId = 0;
    int TableLiee = 0;
    int IdTableLiee = 0;
};

// The entry flags of a rubric.
struct TSaiVar
{
    QString FixeTemp;
    bool BaseSal = false;
    bool TxSal = false;
    bool MtSal = false;
    bool BasePat = false;
    bool TxPat = false;
    bool MtPat = false;
};

// The column suffixes of the ranks.
namespace SuffixesVariable {
// Ranks 1 to 10 of Montants.
extern const std::array<QString, 10> Valeurs;
// Ranks 1 and 2 of RubsTot.
extern const std::array<QString, 2> Selections;
// Ranks 1 to 6 of Reference and RefCoeff.
extern const std::array<QString, 6> References;
} // namespace SuffixesVariable

// The variables of one month: general and agreement values valid in the
// month, read from the base when the module is made, and the client file's
// variables of the month (empty until added).
class TQelDataModuleInfosVariables
{
public:
    TQelDataModuleInfosVariables(TQelModuleInfosVariables* Parent, int An, int Mo);
    ~TQelDataModuleInfosVariables();
    TQelDataModuleInfosVariables(const TQelDataModuleInfosVariables&) = delete;
    TQelDataModuleInfosVariables& operator=(const TQelDataModuleInfosVariables&) = delete;

    // The rubric's data, then the general variable of this month.
    TInfosVariable InfosVariableGenerale(int CodeVar, int Millesime, int Periode);

    int Annee() const { return FAnnee; }
    int Mois() const { return FMois; }
    TQELMemTable& kbmMemTableVARIABLE_GEN() { return *FVariableGen; }
    TQELMemTable& kbmMemTableVAR_CONV_COMMUN() { return *FVarConvCommun; }
    TQELMemTable& kbmMemTableVARIABLE_DOSSIER() { return *FVariableDossier; }
    // Closed and opened again: empty.
    void ViderVariablesDossier();

private:
    void CreerTableVariablesDossier();

    int FAnnee;
    int FMois;
    TQelModuleInfosVariables* FParent;
    std::unique_ptr<TQELMemTable> FVariableGen;
    std::unique_ptr<TQELMemTable> FVarConvCommun;
    std::unique_ptr<TQELMemTable> FVariableDossier;
};

class TQelModuleInfosVariables
{
public:
    // Loads the rubrics, families, rubric families, pay plans and their
    // lines from the common payroll base.
    explicit TQelModuleInfosVariables(TQELDataBase* Db);
    // Takes the given tables as its own and adds the indexes they lack.
    TQelModuleInfosVariables(TQELDataBase* Db, std::unique_ptr<TQELMemTable> Rubrique,
                             std::unique_ptr<TQELMemTable> Famille, std::unique_ptr<TQELMemTable> FamilleRubrique,
                             std::unique_ptr<TQELMemTable> LignePlanPaie, std::unique_ptr<TQELMemTable> PlanPaie);
    ~TQelModuleInfosVariables();
    TQelModuleInfosVariables(const TQelModuleInfosVariables&) = delete;
    TQelModuleInfosVariables& operator=(const TQelModuleInfosVariables&) = delete;

    TQELDataBase* DataBase() const { return FDataBase; }

    // Every month module freed: the next question reads its month again.
    void Init();
    void ViderListeEtModuleEC() { Init(); }

    // ---- Variables ---------------------------------------------------------------
    static TInfosVariable InitialiserInfosVariableVide();
    // The defaults and the rubric's own data.
    TInfosVariable InfosRubrique(int CodeVar);
    // With PeriodePrec, the month before (January: December of the year before).
    TInfosVariable InfosVariableGenerale(int CodeVar, int Millesime, int Periode, bool PeriodePrec);
    // The general variable, then the agreement's values without scale code,
    // then, when CodeBareme is given, those of that scale.
    TInfosVariable InfosVariableConventionnelle(int CodeVar, int Millesime, int Periode, const QString& ParamConv,
                                                const QString& CodeBareme = QString());
    // The variable of an activity (a contract) outside any regularisation.
    TInfosVariable InfosVariableActiviteHorsRegul(int CodeVar, int Millesime, int Periode, int Activite,
                                                  bool NiveauSuperieur, int EtabCode, const QString& ParamConv);
    // The same with the lists of codes read at each level (none: nullptr)
    // and the search of rows computed on the month before. VariablesNivEtab
    // is taken for the callers that pass it; the establishment level is
    // read whatever it holds.
    TInfosVariable InfosVariableActiviteHorsRegul(int CodeVar, int Millesime, int Periode, int Activite,
                                                  bool NiveauSuperieur, int EtabCode, const QString& ParamConv,
                                                  const QStringList* VariablesNivEtab,
                                                  const QStringList* VariablesNivAct, bool VariablesPeriodePrece);
    // The variable as regularised in another month.
    TInfosVariable InfosVariableActiviteRegul(int CodeVar, int Millesime, int Periode, int Activite,
                                              bool NiveauSuperieur, int EtabCode, const QString& ParamConv,
                                              int MillesimeRegul, int PeriodeRegul);
    TInfosVariable InfosVariableActiviteRegul(int CodeVar, int Millesime, int Periode, int Activite,
                                              bool NiveauSuperieur, int EtabCode, const QString& ParamConv,
                                              const QStringList* VariablesNivEtab, const QStringList* VariablesNivAct,
                                              bool VariablesPeriodePrece, int MillesimeRegul, int PeriodeRegul);

    // ---- Rubrics ------------------------------------------------------------------
    // True when the rubric exists; it becomes the rubric table's current row.
    bool TrouverRubrique(int RubCode);
    QString FormuleRubrique(int RubCode);
    TSaiVar SAIRubrique(int RubCode);
    // The rubric's rubric table field, null when the rubric is unknown.
    QVariant ValeurRubrique(int RubCode, const QString& Champ);

    // ---- Families ----------------------------------------------------------------
    // "FAMILY=VALUE" items in double quotes, comma-separated.
    QString FamillesRubrique(int RubCode);
    // Familles: "FAMILY=VALUE" items, comma-separated; an item ending with
    // "*" matches the values that start with what precedes it. An empty list
    // answers ToutesLesFamilles.
    bool RubriqueEstDansFamilles(int RubCode, const QString& Familles, bool ToutesLesFamilles);
    // ";"-joined rubric numbers, in rubric order.
    QString ListeRubriquesFamilles(const QString& Familles, const QString& FamillesExclues, bool ToutesLesFamilles);
    QString ValeursFamille(const QString& Famille);
    // -1 when none.
    int TrouverRubriqueSelonFamilles(const QString& Familles, const QStringList& ListeVar, const QString& PeriodeRegul);
    int TrouverRubriqueUtiliseSelonFamilles(const QString& Familles, const QStringList& ListeVar);
    QStringList TrouverListeRubriquesUtilisesSelonFamilles(const QString& Familles, const QStringList& ListeVar,
                                                           const QString& FamillesInterdites);

    // ---- Pay plans and memories -----------------------------------------------------
    // A plan absent from the pay-plan table answers false.
    bool RubriqueEstDansPlanPaie(int RubCode, const QString& PP, int Annee, int Mois);
    // The memory's number as text, empty when unknown.
    QString GetNumMemoire(const QString& NomMemoire);

    // ---- Client-file variables -----------------------------------------------------------
    void RazVariablesDossier();
    void AjouterVariableActivite(const TInfosVariable& InfoVar, int ActCode, int Millesime, int Periode);
    void AjouterVariableEtablissement(const TInfosVariable& InfoVar, int EtaCode, int Millesime, int Periode);
    // The dataset's rows (fields by name) into the month's client-file variables.
    void AjouterVariablesActivite(TDataSet* DataSet, int Millesime, int Periode);
    QString ListeVariablesDeBrutActivite(int Millesime, int Periode);
    QString ListeVariablesNonImposablesActivite(int Millesime, int Periode);

    // ---- Tables ------------------------------------------------------------------------
    TQELMemTable& TableRubrique() { return *FkbmMemTableRUBRIQUE; }
    TQELMemTable& TableFamilleRubrique() { return *FkbmMemTableFamilleRUBRIQUE; }
    TQELMemTable& TableFamille() { return *FKbmMemTableFAMILLE; }
    TQELMemTable& TablePlanPaie() { return *FKbmMemTablePlanPaie; }
    TQELMemTable& TableLignePlanPaie() { return *FKbmMemTableLignePlanPaie; }
    // The month's module, made and listed on first need.
    TQelDataModuleInfosVariables& ModuleMois(int Annee, int Mois);
    int NombreModulesMois() const { return static_cast<int>(ListeDataModules.size()); }

private:
    void AjouterIndexManquants();
    // The month module made current; the following month when Suivant.
    TQelDataModuleInfosVariables& RendreCourant(int Annee, int Mois);
    void AppliquerConventionnelle(TQelDataModuleInfosVariables& Module, TInfosVariable& Info, const QString& ParamConv,
                                  const QString& CodeBareme, int CodeVar);
    TInfosVariable ActiviteHorsRegul(int CodeVar, int Millesime, int Periode, int Activite, bool NiveauSuperieur,
                                     int EtabCode, const QString& ParamConv, const QStringList* VariablesNivAct,
                                     bool VariablesPeriodePrece, int MillesimeRegul, int PeriodeRegul);
    bool ChercherActivite(TQELMemTable& Table, int Activite, int CodeVar, const QString& CleRegul,
                          bool SeulementPeriodePrec);
    void AjouterLigneDossier(TQELMemTable& Table, const TInfosVariable& InfoVar, int EtabId, int CttId,
                             bool AvecReferences);
    QString ListeActivite(int Millesime, int Periode, bool (*Garder)(int));

    TQELDataBase* FDataBase;
    std::unique_ptr<TQELMemTable> FkbmMemTableRUBRIQUE;
    std::unique_ptr<TQELMemTable> FkbmMemTableFamilleRUBRIQUE;
    std::unique_ptr<TQELMemTable> FKbmMemTableFAMILLE;
    std::unique_ptr<TQELMemTable> FKbmMemTablePlanPaie;
    std::unique_ptr<TQELMemTable> FKbmMemTableLignePlanPaie;
    // Month key "%2d%4d" (month padded with a blank, then the year).
    std::map<QString, std::unique_ptr<TQelDataModuleInfosVariables>> ListeDataModules;
    TQelDataModuleInfosVariables* DataModuleEC = nullptr;
    bool FMemoiresChargees = false;
    std::map<QString, int> ListeMemoires;
};

// Filling an answer from one client-file row (the current row of Table).
void RemplirDepuisVariableDossier(TDataSet& Table, TInfosVariable& Info);
