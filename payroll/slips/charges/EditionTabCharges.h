#pragma once
// The rows of the three charges editions (the detailed and the global
// charges tables, the charges slip) for the establishments and months of
// the edition's parameters: the contribution slip computed month by month
// and aggregated for the URSSAF rows; the payslip lines paid under a
// membership for the other bodies' rows (supplementary pension, tax
// office, other bodies). The rows go into the report form's memory table.
//
// Rates of a row that gathers several contracts or months: the rate they
// all share, else the row's amount over its base × 100 (exact Currency
// division, halves to even at four decimals), so that two contracts at
// 6.90 % show 6.90, not 13.80.
//
// Diagnostic CSV copies of the work tables are written to the private
// temporary folder only while tracing is on; one that cannot be written is
// logged and the load goes on.

#include "data/datasets/QELMemTable.h"
#include "foundation/dates/QELDateHeure.h"
#include "foundation/runtime/SysUtils.h"
#include "payroll/slips/organismes/GestionOrgs.h"
#include "reports/editions/FormQRBase.h"

#include <memory>
#include <vector>

class TQelModuleInfosVariables;

class TEditionTabCharges
{
public:
    enum TTypeEdition
    {
        teIndeterminee,
        teDetaillee,
        teGlobale,
        teBordereau
    };

    // One URSSAF slip line while it is grouped.
    struct TDonneesURSSAF
    {
        int IdEtab = 0;
        int IdCtt = 0;
        int Rubrique = 0;
        QString CodeCTP;
        QString CodeQualif;
        QString LaDate;
        QString CodeInsee;
        Currency Base;
        Currency TauxSal;
        Currency TauxPat;
        Currency TauxADecl;
        Currency MontantSal;
        Currency MontantPat;

        void Initialiser() { *this = TDonneesURSSAF(); }
        void ChargerDepuisEnreg(TDataSet& Donnees);
        void SauverVersEnreg(TDataSet& Donnees) const;
        // The month is part of the contract grouping's key: the rates of a
        // contract's lines add up within one month only.
        bool PossedeRuptureSurContrat(TDataSet& Donnees) const;
        bool PossedeRuptureSurEtab(TDataSet& Donnees) const;
        void CumulerDonneesGroupementContrat(TDataSet& Donnees);
        void CumulerDonneesGroupementEtab(TDataSet& Donnees);
    };

    // The values of one output row while they are accumulated.
    class TCumulCharges
    {
    public:
        Currency Base;
        Currency MontantSal;
        Currency MontantPat;
        int NbSal = 0;

        void Initialiser();
        // The amounts and the rates cleared, NbSal kept.
        void RAZMontants();
        bool PossedeValeurs() const;
        // A slip line: base, amounts and its rates.
        void CumulerDepuisEnreg(TDataSet& Donnees);
        // A payslip line of the other bodies' work table: base, amounts and
        // its rates (LB_R_MT_2, LB_R_MT_5).
        void CumulerDepuisLigne(TDataSet& Donnees);
        // The rate shared by every line accumulated, else amount / base ×
        // 100 (0 without base).
        Currency TauxSal() const { return Taux(FTauxSal, MontantSal); }
        Currency TauxPat() const { return Taux(FTauxPat, MontantPat); }

    private:
        struct TTauxCommun
        {
            Currency Valeur;
            bool Vu = false;
            bool Commun = true;
            void Ajouter(Currency V);
        };
        Currency Taux(const TTauxCommun& T, Currency Montant) const;
        TTauxCommun FTauxSal;
        TTauxCommun FTauxPat;
    };

    struct TRecQualifAss
    {
        QString Code;
        QString Libelle;
    };

    // A null parent raises "La classe parente doit être assignée".
    TEditionTabCharges(TFormQRBase* Parent, TTypeEdition TypeEdition);
    ~TEditionTabCharges();
    TEditionTabCharges(const TEditionTabCharges&) = delete;
    TEditionTabCharges& operator=(const TEditionTabCharges&) = delete;

    // Fills the parent's memory table; nothing to print raises
    // ERienAImprimerException.
    void Charger();
    // "<filters> - <sort>".
    QString ObtenirLibFiltreEtTri() const;

    // The columns of the detailed table and the slip (21), of the global
    // table (10).
    static const std::vector<TFormQRBaseEdition::TDefChamp>& DefChampsDetaille();
    static const std::vector<TFormQRBaseEdition::TDefChamp>& DefChampsGlobal();

    // One row per code, qualifier, contract, month, base and commune,
    // rates and amounts added. The table is replaced by the result.
    static void GrouperDonneesURSSAFParContratEtBase(std::unique_ptr<TQELMemTable>& Table);
    // One row per code, qualifier, month, rates and commune, bases and
    // amounts added, the number of contracts in CTT_ID.
    static void GrouperDonneesURSSAFParDateEtTaux(std::unique_ptr<TQELMemTable>& Table);

    static int ObtenirGrpSTotal(int TypeOrg);
    static int ObtenirOrdreAff(int TypeOrg);
    // "Autre ass." for 920, "Ass. plaf." for 921, else empty.
    static QString ObtenirLibQualif(int Qualif);
    static bool EstRubriqueDGFIP(int Rubrique);
    static bool EstRubriqueAgircArrco(int Rubrique);

private:
    TQELMemTable* GetKbmEtab();
    TQELMemTable* GetKbmSal();
    TQELMemTable* GetKbmCtt();
    TQELMemTable* GetKbmCTP();
    TQELMemTable* GetKbmAdh();
    TQELMemTable* GetKbmAdhesionLigne();
    TQELMemTable* GetKbmCttAdhesionLigne();
    QString FiltreContrats() const;

    std::unique_ptr<TQELMemTable> ObtenirDonneesURSSAF(int IdEtab, const TPeriode& Periode);
    std::unique_ptr<TQELMemTable> CalculerBordereauMois(int Annee, int Mois, TQELMemTable* Bull);
    void AgregerEtSauverDonneesURSSAFDet(std::unique_ptr<TQELMemTable>& Donnees);
    void AgregerEtSauverDonneesURSSAFGlob(TQELMemTable& Donnees);
    void AgregerEtSauverDonneesURSSAFBord(TQELMemTable& Donnees);
    // The establishment's one URSSAF body (none: an empty table); more than
    // one raises, naming the aggregation.
    std::unique_ptr<TQELMemTable> OrgURSSAF(const char* Methode);

    std::unique_ptr<TQELMemTable> ObtenirDonneesOrgs(int IdEtab, const TPeriode& Periode);
    void AgregerEtSauverDonneesOrgsDet(TQELMemTable& Donnees);
    void AgregerEtSauverDonneesOrgsGlob(TQELMemTable& Donnees);
    // The "ERREUR" body of memberships missing from adhesion, added once.
    TQELMemTable* OrgErreur();

    void SauverDonneesURSSAF(TQELMemTable& Orgs, const TCumulCharges& Cumul, const QString& Libelle,
                             const QString& Qualif, const QString& CodeCTP);
    void SauverDonneesOrgs(TQELMemTable& Orgs, const TCumulCharges& Cumul, const QString& Libelle,
                           const QString& Reference);
    // The establishment and body columns of a new row.
    void SauverEnteteLigne(TQELMemTable& Orgs, int TypeOrg);
    void SauverMontants(const TCumulCharges& Cumul, int TypeOrg);
    void SauverDiagnostic(TQELMemTable* Table, const QString& Fichier);

    TParamsEdition& Params() const;
    TQELMemTable& Resultat() const;

    std::unique_ptr<TQelModuleInfosVariables> FModuleInfosVariables;
    TTypeEdition FTypeEdition;
    TFormQRBase* FParent;
    std::unique_ptr<TGestionOrgs> FGestOrgs;
    std::unique_ptr<TQELMemTable> FKbmEtab;
    std::unique_ptr<TQELMemTable> FKbmSal;
    std::unique_ptr<TQELMemTable> FKbmCtt;
    std::unique_ptr<TQELMemTable> FKbmCTP;
    std::unique_ptr<TQELMemTable> FKbmAdh;
    std::unique_ptr<TQELMemTable> FKbmAdhesionLigne;
    std::unique_ptr<TQELMemTable> FKbmCttAdhesionLigne;
    int FIdOrgErreur = 0;
};
