#pragma once
// The parameters that travel with one run of payroll editions: the client
// file and firm it concerns, the bases it reads, its period, where the result
// goes (preview or CSV files in a folder) and the establishments, job
// categories and services the user selected, with a sort criterion and
// order. The same object answers what the reports ask while they load: the
// SQL filter of the selection and the labels of a category, a service or a
// DSN code. The title masks read it; the edition engine and its dialogs
// fill it.
//
// The bases are the caller's: this object only points at them. Every
// selected value reaches SQL as an integer or through the data layer's
// literal function, whoever filled the selection.

#include "foundation/dates/QELDateHeure.h"
#include "foundation/runtime/Exception.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QListWidget;
class TQELDataBase;
class TQELQuery;

struct TRepsEdition
{
    QString Temp;
    QString Commun;
    QString BaseRef;
};

struct TCabinetEdition
{
    QString Code;
    QString RaisonSociale;
};

struct TDossierEdition
{
    QString Code;
    QString RaisonSociale;
};

struct TInfosEdition
{
    TRepsEdition Reps;
    TCabinetEdition Cabinet;
    TDossierEdition Dossier;

    static TInfosEdition Create(const QString& RepTemp, const QString& RepCommun, const QString& RepBaseRef,
                                const QString& CodeCabinet, const QString& RaisonSocCabinet, const QString& CodeDossier,
                                const QString& RaisonSocDossier)
    {
        return TInfosEdition{
            {RepTemp, RepCommun, RepBaseRef}, {CodeCabinet, RaisonSocCabinet}, {CodeDossier, RaisonSocDossier}};
    }
};

// One bank handed to an edition.
struct TBanqueEdition
{
    QString IBan;
    QString Bic;
    QString Domiciliation;
    qint64 Id = 0;
};
using TBanqueEditions = std::vector<TBanqueEdition>;

// An edition found nothing to print: raised by the reports, handled by the
// edition engine (silent while another edition printed something).
class ERienAImprimerException : public Exception
{
public:
    ERienAImprimerException() : Exception(QString()) { }
    QString ClassName() const override { return QStringLiteral("ERienAImprimerException"); }
};

class TParamsEditionGen
{
public:
    enum TFormat
    {
        fApercuPourImpression,
        fExportCSV
    };
    enum TCritereTri
    {
        ctAucun,
        ctEtab,
        ctCategorie,
        ctService
    };
    enum TOrdreTri
    {
        otCroissant,
        otDecroissant
    };

    // One filter list: the elements as "identifier=label" lines in the
    // order they were loaded, and the identifiers the user selected (in the
    // order of ticking).
    class TElems
    {
    public:
        QStringList Elems;
        QStringList IdsSel;
        bool PossedeFiltre() const { return !IdsSel.isEmpty(); }
        // The label of an identifier; empty when it is not listed.
        QString Libelle(const QString& Id) const;
        // The identifier and the label of line Index.
        QString Identifiant(int Index) const;
        QString LibelleLigne(int Index) const;

        // One item per element, ticked when selected (the list is cleared).
        void ChargerCheckListBox(QListWidget& CheckListBox) const;
        // The ticks back into IdsSel. The list must hold the same labels
        // in the same order, else EQELException (counts checked before any
        // change, labels while walking).
        void SauverCheckListBox(const QListWidget& CheckListBox);
    };

    // Checks the three folders (the first missing one raises), loads the
    // three lists (no establishment in the file raises "Aucun établissement
    // n'est présent dans le dossier") and selects IdEtabCourant unless it is
    // 0. PeriodeDeb becomes the first day of the month of Periode.Deb,
    // PeriodeFin the last day of the month of Periode.Fin.
    TParamsEditionGen(TQELDataBase* BaseDossier, TQELDataBase* BaseCPaie, TQELDataBase* BaseZovivivazud,
                      const QString& RepTemp, const QString& RepCommun, const QString& RepBaseRef,
                      const QString& CodeCabinet, const QString& RaisonSocCabinet, const QString& CodeDossier,
                      const QString& RaisonSocDossier, const TPeriode& Periode, int IdEtabCourant);
    // Without checks nor loading: the caller fills the lists (the title
    // tool, tests of the masks).
    TParamsEditionGen(TQELDataBase* BaseDossier, TQELDataBase* BaseCPaie, TQELDataBase* BaseZovivivazud,
                      const TInfosEdition& Infos, const TPeriode& Periode);
    virtual ~TParamsEditionGen();
    TParamsEditionGen(TParamsEditionGen&&) noexcept;
    TParamsEditionGen(const TParamsEditionGen&) = delete;
    TParamsEditionGen& operator=(const TParamsEditionGen&) = delete;

    virtual QString ClassName() const { return FNomClasse; }

    // ---- The labels of the enumerations, in their order (item index = ordinal) ----
    static const QStringList& LibellesFormats();
    static const QStringList& LibellesCriteresTri();
    static const QStringList& LibellesOrdresTri();
    static void ChargerFormats(QStringList& Liste) { Liste = LibellesFormats(); }
    static void ChargerCriteresTri(QStringList& Liste) { Liste = LibellesCriteresTri(); }
    static void ChargerOrdresTri(QStringList& Liste) { Liste = LibellesOrdresTri(); }

    // ---- Context ----------------------------------------------------------------
    TQELDataBase* BaseDossier() const { return FBaseDossier; }
    TQELDataBase* BaseCPaie() const { return FBaseCPaie; }
    TQELDataBase* BaseZovivivazud() const { return FBaseZovivivazud; }
    const TInfosEdition& Infos() const { return FInfos; }

    const TPeriode& Periode() const { return FPeriode; }
    TDateTime PeriodeDeb() const { return FPeriode.Deb; }
    void SetPeriodeDeb(TDateTime Valeur) { FPeriode.Deb = Valeur; }
    TDateTime PeriodeFin() const { return FPeriode.Fin; }
    void SetPeriodeFin(TDateTime Valeur) { FPeriode.Fin = Valeur; }
    const QString& DateExec() const { return FDateExec; }
    void SetDateExec(const QString& Valeur) { FDateExec = Valeur; }

    TFormat Format() const { return FFormat; }
    void SetFormat(TFormat Valeur) { FFormat = Valeur; }
    const QString& CheminExport() const { return FCheminExport; }
    void SetCheminExport(const QString& Valeur) { FCheminExport = Valeur; }
    TCritereTri CritereTri() const { return FCritereTri; }
    void SetCritereTri(TCritereTri Valeur) { FCritereTri = Valeur; }
    TOrdreTri OrdreTri() const { return FOrdreTri; }
    void SetOrdreTri(TOrdreTri Valeur) { FOrdreTri = Valeur; }

    // ---- Filter lists -----------------------------------------------------------
    TElems& Etabs() { return FEtabs; }
    const TElems& Etabs() const { return FEtabs; }
    TElems& Categories() { return FCategories; }
    const TElems& Categories() const { return FCategories; }
    TElems& ServicesEquipes() { return FServicesEquipes; }
    const TElems& ServicesEquipes() const { return FServicesEquipes; }

    void ChargerEtabs(QListWidget& CheckListBox) const { FEtabs.ChargerCheckListBox(CheckListBox); }
    void ChargerCategories(QListWidget& CheckListBox) const { FCategories.ChargerCheckListBox(CheckListBox); }
    void ChargerServices(QListWidget& CheckListBox) const { FServicesEquipes.ChargerCheckListBox(CheckListBox); }
    void SauverEtabs(const QListWidget& CheckListBox) { FEtabs.SauverCheckListBox(CheckListBox); }
    void SauverCategories(const QListWidget& CheckListBox) { FCategories.SauverCheckListBox(CheckListBox); }
    void SauverServices(const QListWidget& CheckListBox) { FServicesEquipes.SauverCheckListBox(CheckListBox); }

    // The selected services widened to every team of the same service code,
    // ids joined with ","; empty when none is selected.
    QString IdsSelServicesEquipesComplet() const;

    // ---- What the reports ask -------------------------------------------------------
    // The selection as SQL: "ETAB_ID in (…) and CTT_CATEGORIE_QUALIF in
    // ('…') and SER_ID in (…)", the parts present only; followed by a blank,
    // or wrapped as " and (…) " with EstCpltClauseWhere; empty without
    // selection. A selected establishment or service that is not a whole
    // number raises EConvertError.
    QString ObtenirClauseWhereFiltre(bool EstCpltClauseWhere) const;
    // The label of a category code / a service id; empty when unknown.
    QString ObtenirLibCategDepuisCode(const QString& CodeCateg) const;
    QString ObtenirLibServiceDepuisCode(int IdService) const;
    // The label of one value of a DSN segment (highest phase first); an
    // empty code gives "" without any query; an unknown one raises
    // "Le code … du segment … est introuvable". The query is opened once.
    QString ObtenirLibCodeSegDsn(const QString& SegDsn, const QString& Code);

protected:
    // For the descendants: the class name their messages carry.
    TParamsEditionGen(const QString& NomClasse, TQELDataBase* BaseDossier, TQELDataBase* BaseCPaie,
                      TQELDataBase* BaseZovivivazud, const QString& RepTemp, const QString& RepCommun,
                      const QString& RepBaseRef, const QString& CodeCabinet, const QString& RaisonSocCabinet,
                      const QString& CodeDossier, const QString& RaisonSocDossier, const TPeriode& Periode,
                      int IdEtabCourant);

    // The selected establishments as integers joined with ",".
    QString IdsEtabsSel() const;

private:
    void ChargerListe(TQELDataBase* Base, const QString& ChampId, const QString& ChampLib, const QString& Table,
                      TElems& Elems, const QString& IdPreselectionne);
    void ChargerListeEtabs(int IdEtabCourant);
    void ChargerListeCategories();
    void ChargerListeServicesEquipes();

    QString FNomClasse = QStringLiteral("TParamsEditionGen");
    TQELDataBase* FBaseDossier;
    TQELDataBase* FBaseCPaie;
    TQELDataBase* FBaseZovivivazud;
    TInfosEdition FInfos;
    TPeriode FPeriode;
    QString FDateExec;
    TFormat FFormat = fApercuPourImpression;
    QString FCheminExport;
    TCritereTri FCritereTri = ctAucun;
    TOrdreTri FOrdreTri = otCroissant;
    TElems FEtabs;
    TElems FCategories;
    TElems FServicesEquipes;
    std::unique_ptr<TQELQuery> FReqValCodeSegDsn;
};

// The parameters of the ordinary editions.
class TParamsEdition : public TParamsEditionGen
{
public:
    using TParamsEditionGen::TParamsEditionGen;
    TParamsEdition(TQELDataBase* BaseDossier, TQELDataBase* BaseCPaie, TQELDataBase* BaseZovivivazud,
                   const QString& RepTemp, const QString& RepCommun, const QString& RepBaseRef,
                   const QString& CodeCabinet, const QString& RaisonSocCabinet, const QString& CodeDossier,
                   const QString& RaisonSocDossier, const TPeriode& Periode, int IdEtabCourant)
        : TParamsEditionGen(QStringLiteral("TParamsEdition"), BaseDossier, BaseCPaie, BaseZovivivazud, RepTemp,
                            RepCommun, RepBaseRef, CodeCabinet, RaisonSocCabinet, CodeDossier, RaisonSocDossier,
                            Periode, IdEtabCourant)
    { }
};
