#pragma once
// The average headcount of an establishment over a calendar year, men and
// women apart, and the twelve monthly headcounts behind it. An employee
// counts in a month for the part of the month his contracts cover, weighted
// by their working time (contract hours over reference hours, at most 1),
// and for at most 1 per month however many contracts he holds. The yearly
// average divides the sum of the months by the number of months with any
// headcount.
//
// The contracts counted are those whose last payslip of the year is known:
// the last-payslip table is loaded for a year (ChargerKbm) and kept for the
// process; it remembers its year, so a call for another year reloads it.
// GUI thread only.

#include "payroll/editions/communs/GenreSalarie.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <map>
#include <vector>

class TQELDataBase;
class TQelModuleInfosVariables;

struct TNombreEffectif
{
    double NbH = 0;
    double NbF = 0;
};

using TTableauEffectifsMensuels = std::array<TNombreEffectif, 12>;

enum class TTypeRechercheEffectif
{
    TRETout,
    TRECDI,
    TRECDD,
    TREPartiel,
    TREEtablissement,
    TREEntreprise,
};

// One row of the contract query.
struct TContratEffectif
{
    int CttId = 0;
    int EtabId = 0;
    int SalId = 0;
    QString PcCode;
    // "yyyymmdd"; an empty exit date: still running.
    QString DateEntree;
    QString DateSortie;
    TGenreSalarie Genre = TGenreSalarie::Inconnu;
};

class TCalculEffectifMoyen
{
public:
    TCalculEffectifMoyen() = delete;

    // The working-time ratio of a contract for a month of the year (0 to 1).
    using TRatioTemps = std::function<double(const TContratEffectif& Contrat, int Mois)>;

    // Reloads the last-payslip table for Annee, then the yearly average of
    // the establishment over every kind of contract.
    static TNombreEffectif CalculerEffectifMoyenAnnuel(TQELDataBase* BaseDossier, int Annee, int EtabId,
                                                       TQelModuleInfosVariables* ModuleInfosVariables);
    // The twelve monthly headcounts of the kind of contracts; Cumul becomes
    // (Cumul + the year's sum) / the months with headcount. ListeEffectif,
    // when given, is shared by calls over several establishments so that an
    // employee counts at most 1 per month overall. The last-payslip table
    // must be loaded for Annee.
    static TTableauEffectifsMensuels CalculerEffectifMoyenAnnuelSpecifique(
        TQELDataBase* BaseDossier, TNombreEffectif& Cumul, TTypeRechercheEffectif TypeEffectif, int Annee, int EtabId,
        TQelModuleInfosVariables* ModuleInfosVariables, QStringList* ListeEffectif);

    // The table of contract -> latest payslip end ("yyyymmdd") of the year;
    // nothing when already loaded for that year.
    static void ChargerKbm(TQELDataBase* BaseDossier, int Annee);
    static void LibererKbm();
    static bool KbmCharge() { return FAnneeKbm != 0; }
    static int AnneeKbm() { return FAnneeKbm; }

    // The counting itself, over rows sorted by employee: what the query
    // feeds, and what tests give directly.
    static TTableauEffectifsMensuels Compter(const std::vector<TContratEffectif>& Contrats,
                                             const std::map<int, QString>& DerniersBulletins, int Annee,
                                             const TRatioTemps& Ratio, TNombreEffectif& Cumul,
                                             QStringList* ListeEffectif);

    // Hours of variable 33 (first amount, else the weekly second amount
    // x 52 / 12 to two decimals) over the reference of variable 2; 1 when
    // variable 33 is empty, 0 when either is zero, at most 1.
    static double RatioTemps(double Heures, double HeuresHebdo, double Reference);

    // Months from MoisDeb to MoisFin whose men or women headcount is not
    // zero; 1 when none.
    static int NombreMoisPourDivisionEffectif(const TTableauEffectifsMensuels& Tableau, int MoisDeb, int MoisFin);

    // The contract query's text: :DEBUT_ANNEE and :FIN_ANNEE take the year's
    // first and last days ("yyyymmdd"), :ETAB_ID the establishment.
    static QString RequeteContrats(int Annee, TTypeRechercheEffectif TypeEffectif);

private:
    static inline std::map<int, QString> FDerniersBulletins;
    static inline int FAnneeKbm = 0;
};
