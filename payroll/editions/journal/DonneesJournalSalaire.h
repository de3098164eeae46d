#pragma once
// What the salary journal prints, loaded without any window: the payslips
// of the period (one row each, the report's rows), and per establishment
// its name, the men and women among the employees ever under contract
// there, and per contract its identity and the 52 cells of its block.
//
// Only the payslips of the period count (starting on or after its first
// day, ending on or before its last): a contract paid only outside it gets
// no block. The selection of the edition parameters (establishments,
// categories, services) applies to the contracts; every value a statement
// reads is bound.

#include "foundation/runtime/SysUtils.h"
#include "payroll/editions/communs/GenreSalarie.h"
#include "payroll/editions/journal/CellulesJournalSalaire.h"

#include <QString>

#include <map>
#include <set>
#include <unordered_set>
#include <memory>

class TParamsEdition;
class TQELDataBase;
class TQELMemTable;

struct TIdentiteContrat
{
    int SalId = 0;
    QString Matricule;
    QString NomPrenom;
    // Formatted with blanks, no key.
    QString NumeroSecu;
    // "dd/mm/yyyy", empty when none.
    QString DateEntree;
    QString DateSortie;
};

struct TEtablissementJournal
{
    QString Matricule;
    QString Libelle;
    TComptesGenres Genres;
};

class TDonneesJournalSalaire
{
public:
    // The bases stay the caller's.
    TDonneesJournalSalaire(TQELDataBase* BaseDossier, TQELDataBase* BaseCPaie);
    ~TDonneesJournalSalaire();
    TDonneesJournalSalaire(const TDonneesJournalSalaire&) = delete;
    TDonneesJournalSalaire& operator=(const TDonneesJournalSalaire&) = delete;

    // " Mois : mars 2024" for one month, " De janvier 2024 à décembre
    // 2024" otherwise.
    static QString LibellePeriode(TDateTime Deb, TDateTime Fin);
    // The statement of the payslips of the period (:DEB, :FIN) with the
    // selection Filtre (conditions on CONTRAT, or empty).
    static QString RequeteBulletins(const QString& Filtre);

    // The payslips of the period and selection of the parameters into
    // Table (ETAB_ID, ETAB_MATRICULE, BUL_ID, CTT_ID, BUL_DATE_DEB, by
    // establishment, employee, contract and date), then everything the
    // blocks print. False when there is no payslip.
    bool Charger(const TParamsEdition& Params, TQELMemTable& Table);

    // Empty records for what was not loaded.
    const TEtablissementJournal& Etablissement(int EtabId) const;
    const TIdentiteContrat& Identite(int CttId) const;
    // Zero cells for a contract without lines.
    const TCellulesJournal& Cellules(int CttId) const;

private:
    void ChargerEtablissements();
    void ChargerImprimables();
    // Deb and Fin: "yyyymmdd".
    void ChargerEtablissement(int EtabId, const std::set<int>& Contrats, const QString& Deb, const QString& Fin);

    TQELDataBase* FBaseDossier;
    TQELDataBase* FBaseCPaie;
    // The rubrics marked printable in the common payroll base.
    std::unordered_set<int> FImprimables;
    std::map<int, TEtablissementJournal> FEtablissements;
    std::map<int, TIdentiteContrat> FIdentites;
    std::map<int, TCellulesJournal> FCellules;
};
