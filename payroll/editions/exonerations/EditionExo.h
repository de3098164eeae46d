#pragma once
// The data of the reduction and exemption reports: for each contract of the
// client file, sums of one amount column of its payslip lines over the
// rubrics of eight lines that a family of reports defines (general
// reduction, home help, overseas, rural and urban zones), either one row
// per contract over the edition period (global layout) or, per contract,
// one row per line with its twelve months and the year's total over the
// calendar year of the period's end (detailed layout).
//
// A payslip counts in a global period when it starts and ends within it;
// in the detailed layout its month is that of its end date. Amounts are
// summed exactly (Currency) from the lines read once for every selected
// contract; dates, the year and the contracts reach SQL bound or as
// integers read from the base.
//
// The report form creates its loader with itself as parent; the layout and
// the family come from the form's class.

#include "foundation/runtime/SysUtils.h"
#include "reports/editions/FormQRBase.h"

#include <QString>

#include <array>
#include <vector>

class TFormQRBase;

// The layout asked for; as a line attribute, teIndeterminee means both.
enum TTypeEdition
{
    teIndeterminee,
    teDetaillee,
    teGlobale
};

// The columns of the global table, in its order.
enum TChampEdGlob
{
    cegEtabId,
    cegEtabMatricule,
    cegEtabLibelle,
    cegEtabAdresse,
    cegEtabCpltAdresse,
    cegEtabCodePostal,
    cegEtabVille,
    cegEtabSIRET,
    cegSalId,
    cegSalMatricule,
    cegSalNom,
    cegSalPrenom,
    cegCttId,
    cegCttCateg,
    cegCttService,
    cegBrut,
    cegSalaireVerse,
    cegSalaireHabituel,
    cegSMICPourCoeff,
    cegCoefficient,
    cegReduction,
    cegCoefficient4Dec
};

// One amount line of a family.
struct TPropsLigne
{
    QString Libelle;
    TChampEdGlob Champ = cegEtabId;
    // Rubrics: "2561;2571;2577:2578" (":" joins the ends of a range).
    QString PlagesRubs;
    // n of the summed column LB_R_MT_n (1 to 10).
    int Element = 1;
    TTypeEdition TypeEd = teIndeterminee;
    bool ZeroEstNull = false;
    bool ValNegative = false;
    bool TotalSansObjet = false;
};
using TProprietesLignes = std::array<TPropsLigne, 8>;

// What the two loaders (this one and the ACRE one) share: a line with
// their additions, a family's contracts and columns, and the loading.
namespace ChargementExo {

struct TLigne
{
    QString Libelle;
    int Champ = 0;
    QString PlagesRubs;
    int Element = 1;
    TTypeEdition TypeEd = teIndeterminee;
    bool ZeroEstNull = false;
    bool ValNegative = false;
    bool TotalSansObjet = false;
    // When not 0, the sum times this, to four decimals, halves to even.
    double Multiplicateur = 0;
    // When not 0, this amount column is added to Element's on every line.
    int SecondElement = 0;
};

struct TFamille
{
    // The contract condition followed by " and ", empty for every contract.
    QString ConditionContrats;
    // Global columns left empty when the period spans several months.
    std::vector<int> ChampsMensuels;
    const std::vector<TFormQRBaseEdition::TDefChamp>* DefGlobale = nullptr;
    std::array<TLigne, 8> Lignes;
};

// The contract condition of the zone exemptions.
QString ConditionZones();

// The 30 columns of the detailed table.
const std::vector<TFormQRBaseEdition::TDefChamp>& DefDetaillee();
// The fifteen identity columns both tables begin with.
std::vector<TFormQRBaseEdition::TDefChamp> DefIdentite();

// The filter of the rubrics of a list, "((RUB_ID = 2561) or (RUB_ID >= 2577
// and RUB_ID <= 2578))", its numbers as they stand.
QString FiltreRubriques(const QString& PlagesRubs);
// The rubric ranges of a list, sorted and merged (a rubric counts once).
struct TPlage
{
    int Debut = 0;
    int Fin = 0;
};
std::vector<TPlage> Plages(const QString& PlagesRubs);

// The sort keys of the table.
QString CleTri(const TParamsEdition& Params, TTypeEdition Type);
// "Filtre sur … - Trié par …".
QString LibFiltreEtTri(const TParamsEdition& Params);

// Builds and fills the form's table; ERienAImprimerException without rows.
void Charger(TFormQRBase& Parent, const TFamille& Famille, TTypeEdition Type);

} // namespace ChargementExo

class TEditionExo
{
public:
    explicit TEditionExo(TFormQRBase* Parent);
    virtual ~TEditionExo() = default;
    TEditionExo(const TEditionExo&) = delete;
    TEditionExo& operator=(const TEditionExo&) = delete;

    virtual QString ClassName() const { return QStringLiteral("TEditionExo"); }

    // The column tables.
    static const std::vector<TFormQRBaseEdition::TDefChamp>& DefTableGlobale();
    static const std::vector<TFormQRBaseEdition::TDefChamp>& DefTableDetaillee();

    // The family's eight lines.
    virtual void ObtenirProprietesLignes(TProprietesLignes& Lignes) const = 0;
    // The dataset filter of line Ligne (1 to 8).
    QString ObtenirFiltreRubriques(int Ligne) const;

    void Charger();
    QString ObtenirLibFiltreEtTri() const;

protected:
    TTypeEdition ObtenirTypeEdition() const;

    TFormQRBase* FParent;
};

class TEditionReducGene : public TEditionExo
{
public:
    using TEditionExo::TEditionExo;
    QString ClassName() const override { return QStringLiteral("TEditionReducGene"); }
    void ObtenirProprietesLignes(TProprietesLignes& Lignes) const override;
};

class TEditionReducADF : public TEditionExo
{
public:
    using TEditionExo::TEditionExo;
    QString ClassName() const override { return QStringLiteral("TEditionReducADF"); }
    void ObtenirProprietesLignes(TProprietesLignes& Lignes) const override;
};

class TEditionReducLODEOM : public TEditionExo
{
public:
    using TEditionExo::TEditionExo;
    QString ClassName() const override { return QStringLiteral("TEditionReducLODEOM"); }
    void ObtenirProprietesLignes(TProprietesLignes& Lignes) const override;
};

class TEditionReducZrrZrdZfu : public TEditionExo
{
public:
    using TEditionExo::TEditionExo;
    QString ClassName() const override { return QStringLiteral("TEditionReducZrrZrdZfu"); }
    void ObtenirProprietesLignes(TProprietesLignes& Lignes) const override;
};
