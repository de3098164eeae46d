#pragma once
// What the three paid-leave reports share when they load: the report table
// (one row per contract, identity columns first, the three period texts
// last), and the loading skeleton. The selected establishments are read
// once; per establishment, the payslip lines of the closing month once and
// its contracts once; each contract's lines are then picked from the
// establishment's with an in-memory filter, never with a query per contract.
//
// A contract's lines are merged in two passes: the daily costs (rubrics
// 9006 to 9008) first, then the other rubrics, each pass in LB_ID order, so
// that a cost stored after its days still values them and, of two lines of
// one rubric (two payslips in the month), the later one wins.
//
// In the "N-1 only" mode the table keeps only the contracts with N-1 days
// acquired or taken, for the printout and the export alike; an empty table
// raises ERienAImprimerException. The table is then sorted by the user's
// criterion, then employee number and contract.

#include "reports/editions/FormQRBase.h"
#include "reports/editions/UtilsEditionsCP.h"

#include <QString>

#include <memory>
#include <vector>

class TQELMemTable;

class TEditionCPBase
{
public:
    using TDefChamp = TFormQRBaseEdition::TDefChamp;

    // The rubrics of the daily costs and of the days, per paid-leave year.
    static constexpr int RubCoutEnCours = 9008;
    static constexpr int RubCoutN = 9007;
    static constexpr int RubCoutNM1 = 9006;
    static constexpr int RubJoursEnCours = 9973;
    static constexpr int RubJoursN = 9953;
    static constexpr int RubJoursNM1 = 9963;
    static constexpr int RubArticle37 = 9979;
    static bool EstRubriqueCout(int Rubrique) { return Rubrique >= RubCoutNM1 && Rubrique <= RubCoutEnCours; }

    explicit TEditionCPBase(TFormQRBaseCP* Parent);
    virtual ~TEditionCPBase();
    TEditionCPBase(const TEditionCPBase&) = delete;
    TEditionCPBase& operator=(const TEditionCPBase&) = delete;

    // Fills the parent form's table; ERienAImprimerException when nothing
    // is left to print.
    void Charger();

    // The identity columns (0 to 9) and the period texts every table ends with.
    static std::vector<TDefChamp> ColonnesIdentite();
    static std::vector<TDefChamp> ColonnesPeriodes();
    // A currency column under its label.
    static TDefChamp ColonneMontant(const char* Nom, const char* Libelle);
    // "yyyymm" of the closing month.
    static QString CleMois(const TPeriodeRefCP& Periodes);
    // The sort: by category, service or establishment, then employee number
    // and contract.
    static QString Tri(TParamsEditionGen::TCritereTri Critere, TParamsEditionGen::TOrdreTri Ordre);

    TQELMemTable* KbmEtab() const { return FKbmEtab.get(); }
    TQELMemTable* KbmCtt() const { return FKbmCtt.get(); }
    TQELMemTable* KbmLigneBulletin() const { return FkbmLigneBulletin.get(); }

protected:
    virtual std::vector<TDefChamp> DefTable() const = 0;
    // The amount columns of the lines ("LB_R_MT_1, LB_R_MT_2") and the
    // rubrics read, joined by commas (empty: every rubric).
    virtual QString ColonnesLignes() const = 0;
    virtual QString RubriquesLues() const = 0;
    // Around the whole load (the end runs on every path).
    virtual void DebutChargement() { }
    virtual void FinChargement() { }
    // Before the first line of a contract.
    virtual void DebutContrat() { }
    // One line of the current contract into the report's row, in edit state.
    virtual void FusionnerLigne(int Rubrique, TQELMemTable& Ligne, TQELMemTable& Table) = 0;
    // After the lines of a contract, the lines still filtered on it.
    virtual void FinContrat(int /*CttId*/) { }

    TParamsEditionCp& Params() const;
    TQELMemTable& Table() const;
    const TPeriodeRefCP& PeriodesRef() const { return FPeriodesRef; }

private:
    void ChargerEtablissements();
    void ChargerLignes(int EtabId);
    void ChargerContrats(int EtabId);
    void FusionnerContrat(int CttId);
    void EcrireIdentite(TQELMemTable& Ligne, TQELMemTable& Table) const;
    void Finir();

    TFormQRBaseCP* FParent;
    std::unique_ptr<TQELMemTable> FKbmEtab;
    std::unique_ptr<TQELMemTable> FKbmCtt;
    std::unique_ptr<TQELMemTable> FkbmLigneBulletin;
    TPeriodeRefCP FPeriodesRef;
    QString FTextePeriodeEnCours;
    QString FTextePeriodeN;
    QString FTextePeriodeNM1;
};
