#pragma once
// The social bodies (table organisme of the common payroll base and of the
// client file) and the memberships tying an establishment or a contract to
// them, as the charges tables ask for them: every body in one memory table
// read on first use, and filtered copies of memberships and bodies by
// establishment, contract and body type. Nothing here writes to a base.
//
// Every table returned, except the body table itself, is new and the
// caller's.

#include "data/datasets/QELMemTable.h"

#include <memory>

class TDataSet;
class TQELDataBase;
class TQELQuery;

class TGestionOrgs
{
public:
    // The ordinal is the value of ORG_TYPE.
    enum TTypeOrg
    {
        toIndetermine,
        toAGIRC_ARRCO,
        toCI_BTP,
        toCAMIEG,
        toCCVRP,
        toCNIEG,
        toCP_Spectacles,
        toCRPCEN,
        toCRPNPAC,
        toOrgComp,
        toDGFIP,
        toIRCANTEC,
        toMSA,
        toPOLE_EMPLOI,
        toURSSAF,
        toCPF,
        toCNRACL,
        toFSPOEIE,
        toRAEP,
        toSRE,
        toRAFP,
        toCNBF
    };

    // A null client-file base raises "La base dossier est obligatoire".
    TGestionOrgs(TQELDataBase* BaseCPaieRYX, TQELDataBase* BaseDossier);
    ~TGestionOrgs();
    TGestionOrgs(const TGestionOrgs&) = delete;
    TGestionOrgs& operator=(const TGestionOrgs&) = delete;

    // The body table (bodies of the common base, then the client file's),
    // null when it holds no row; wherever the last search left it.
    TQELMemTable* ObtenirOrgs();
    // The body table on that body, null when it does not exist.
    TQELMemTable* SelectionnerOrg(int IdOrg);
    // The body table even when it holds no row: callers may add bodies of
    // their own (they stay until this object is freed).
    TQELMemTable& TableOrgs() { return *GetKbmOrgs(); }

    // The memberships covering the establishment, opened.
    std::unique_ptr<TQELQuery> ObtenirAdhsDepuisEtab(int IdEtab);
    // The establishment's memberships under which the contract is
    // affiliated, not opened yet.
    std::unique_ptr<TQELQuery> ObtenirAdhsCtt(int IdEtab, int IdCtt);

    // The memberships whose body has the type, sorted by ORG_ID then ADH_ID
    // and left on the last row (the one a caller wanting one membership
    // reads). A membership naming no known body raises.
    std::unique_ptr<TQELMemTable> FiltrerAdhsSelonTypeOrg(TDataSet* Adhs, TTypeOrg TypeOrg);
    std::unique_ptr<TQELMemTable> ObtenirAdhsEtabSelonTypeOrg(int IdEtab, TTypeOrg TypeOrg);
    std::unique_ptr<TQELMemTable> ObtenirAdhsCttSelonTypeOrg(int IdEtab, int IdCtt, TTypeOrg TypeOrg);

    // The distinct bodies of the memberships, on the first row.
    std::unique_ptr<TQELMemTable> ObtenirOrgsDepuisAdhs(TDataSet* Adhs);
    std::unique_ptr<TQELMemTable> ObtenirOrgsDepuisEtab(int IdEtab);
    std::unique_ptr<TQELMemTable> ObtenirOrgsEtabSelonType(int IdEtab, TTypeOrg TypeOrg);

private:
    // A client-file body repeating an ORG_ID of the common base stops the
    // load: the unique index would otherwise refuse it without a word.
    void ChargerOrgs();
    TQELMemTable* GetKbmOrgs();
    static void CopierChamps(TDataSet& Source, TDataSet& Cible);

    TQELDataBase* FBaseCPaieRYX;
    TQELDataBase* FBaseDossier;
    std::unique_ptr<TQELMemTable> FKbmOrgs;
};
