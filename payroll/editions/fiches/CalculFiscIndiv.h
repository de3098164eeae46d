#pragma once
// The rows of the individual sheets (one block per contract) and of the
// fiscal sheets (one block per establishment): for one calendar year, 36
// lines (payslip count, gross pay, contribution bases, deductions, net
// taxable, net to pay) with an amount per month and the year's total.
//
// A line's month amount reads the block's payslip lines of that month only
// (payslips starting in the month): a sum adds every line of each of its
// rubric ranges (the rubric sums of the salary journal); a first value
// takes, contract by contract, the first rubric of the range whose first
// line of the month is not zero. The payslip count counts the payslips
// that start and end in the month. Every value a statement reads is bound.

#include "foundation/runtime/SysUtils.h"
#include "payroll/editions/communs/SommesRubriques.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <vector>

class TParamsEdition;
class TQELDataBase;
class TQELMemTable;

enum TTypeCalculFourchette
{
    tcfSomme,
    tcfPremVal,
    tcfLibelle,
    tcfNombreBulletin
};

enum TTypeRegroupement
{
    ttSalarie,
    ttContrat,
    ttEtablissement
};

// One line of the sheets.
struct TTypeCalcul
{
    const char* Libelle;
    TTypeCalculFourchette TypeCalculFourchette;
    // LB_R_MT_1, LB_R_MT_3 or LB_R_MT_7; empty for headings and the count.
    const char* Colonne;
    // Items separated by ";": "low-high" or a single rubric.
    const char* Rubriques;
    // Carried, read by no computation.
    int AnneeDebutValidite;
    int AnneeFinValidite;
};

// The payslip lines of one block for the year, by month (1 to 12) and by
// contract and month, with the month's payslip count.
class TLignesBlocFiscal
{
public:
    // Lines are added in rubric order; Mois from 1 to 12.
    void Ajouter(int CttId, int Mois, const TLigneRubrique& Ligne);
    void SetNombreBulletins(int Mois, int Nombre);
    // Builds the indexes; call once every line is in.
    void Terminer();

    bool Vide() const { return FVide; }
    const TLignesRubriques& DuMois(int Mois) const;
    // The contracts that have lines, each with its month's lines.
    const std::map<int, std::array<TLignesRubriques, 12>>& ParContrat() const { return FParContrat; }
    int NombreBulletins(int Mois) const;

private:
    std::array<std::vector<TLigneRubrique>, 12> FBrutMois;
    std::map<int, std::array<std::vector<TLigneRubrique>, 12>> FBrutContrat;
    std::array<TLignesRubriques, 12> FMois;
    std::map<int, std::array<TLignesRubriques, 12>> FParContrat;
    std::array<int, 12> FNombres{};
    bool FVide = true;
};

class TCalculFiscIndiv
{
public:
    static constexpr int NbLignes = 36;
    // The line table, index = the line's CODE.
    static const std::array<TTypeCalcul, NbLignes>& TypesCalcul();
    // The column number (13 to 22) of "LB_R_MT_n".
    static int NumeroColonne(const QString& Colonne);
    // The month amount of a line over a block's lines.
    static Currency MontantMois(const TTypeCalcul& Ligne, const TLignesBlocFiscal& Bloc, int Mois);

    // The table (the report form's) and the bases stay the caller's.
    TCalculFiscIndiv(TQELMemTable& KbmMemTableEdition, int Annee, TQELDataBase* BaseCPaie, TQELDataBase* BaseDossier);

    // One block per contract selected by the parameters, on the year of the
    // period's end; sorted by the parameters' criterion.
    void RenseignerKbmEditionPourFicheIndividuelle(const TParamsEdition& Params, TTypeRegroupement Regroupement);
    // One block per establishment, in the list's order; every
    // establishment of the file when the list is empty.
    void RenseignerKbmEditionPourFicheFiscale(const QStringList& EtabIds);

    int Annee() const { return FAnnee; }
    // The (ETAB_ID, SAL_ID, CTT_ID) met in the loaded lines.
    const std::set<std::tuple<int, int, int>>& ListeAct() const { return FListeAct; }
    // The sort of the sheet table for a criterion (TParamsEditionGen's
    // TCritereTri and TOrdreTri).
    static QString ChampsTri(int CritereTri, int OrdreTri);

private:
    // The block's lines of the year, its keys entered in the list.
    TLignesBlocFiscal ChargerBloc(int EtabId, int CttId);
    // The 36 rows of a block; SAL_ID and CTT_ID unset for an establishment.
    // Identite fills the contract's own columns of each row.
    void ProduireLignes(const TLignesBlocFiscal& Bloc, int EtabId, int SalId, int CttId,
                        const std::function<void()>& Identite);

    int FAnnee;
    TQELDataBase* FBaseDossier;
    TQELDataBase* FBaseCPaie;
    TQELMemTable& FKbmMemTableEdition;
    TTypeRegroupement FTypeRegroupement = ttContrat;
    std::set<std::tuple<int, int, int>> FListeAct;
};
