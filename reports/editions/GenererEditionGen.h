#pragma once
// The generator of one payroll edition: it knows the edition's name and its
// document-management plan code, loads itself from the edition parameters,
// then either adds itself to the preview or exports its data as a CSV file.
// The edition engine makes one per edition of a run through its registry,
// uses it once and frees it.
//
// Two families share these bases: the ordinary editions (TParamsEdition)
// and the paid-leave ones (TParamsEditionCp). Charger hands the parameters
// on only when they are of the generator's family; with the other kind it
// does nothing, and the generator stays unloaded.
//
// CSV files go through the program's CSV writer (";" between cells, a cell
// holding ";", a quote or a line break quoted, Windows-1252, written under a
// temporary name and renamed) and never replace an earlier file: a second
// export of the same name takes "_1" before the extension, then "_2"…

#include "reports/editions/ParamsEditionGen.h"

#include <QList>
#include <QString>
#include <QStringList>

class TCustomPrevisualisation;
class TDataSet;
class TQELMemTable;

class TGenererEditionGen
{
public:
    TGenererEditionGen() = default;
    virtual ~TGenererEditionGen() = default;
    TGenererEditionGen(const TGenererEditionGen&) = delete;
    TGenererEditionGen& operator=(const TGenererEditionGen&) = delete;

    // ---- What an edition says of itself ---------------------------------------
    // The dataset exported (opened when closed); none before loading.
    virtual TDataSet* GetSourceDonnees() = 0;
    // The full path of the CSV file, before it is made unique.
    virtual QString GetNomFicExport() const = 0;
    virtual QString GetNom() const = 0;
    virtual QString GetPlanClassCode() const = 0;
    TDataSet* SourceDonnees() { return GetSourceDonnees(); }
    QString NomFicExport() const { return GetNomFicExport(); }
    QString PlanClassCode() const { return GetPlanClassCode(); }

    // ---- Use ---------------------------------------------------------------------
    // Params and the in-memory table stay the caller's; the banks are copied.
    // The table, when given, is the data the edition starts from.
    virtual void Charger(TParamsEditionGen* Params, const TBanqueEditions& Banques, TQELMemTable* KbmMemTable) = 0;
    virtual void AjouterEditionDansPrevisu(TCustomPrevisualisation& Prev) = 0;
    // Writes the CSV file under NomFicExport (made unique); returns the
    // path written. Write failures raise Exception "Impossible d'écrire le
    // fichier …".
    QString ExporterCSV() { return ExporterCSV(NomFicExport()); }
    virtual QString ExporterCSV(const QString& NomFichier);
    // The header then one line per record of SourceDonnees.
    virtual void ObtenirLignesCSV(QList<QStringList>& Lignes);

    const TBanqueEditions& Banques() const { return FBanques; }

    // ---- Helpers -----------------------------------------------------------------
    // NomFic, or the first of NomFic with "_1", "_2"… before the extension
    // that names no existing file.
    static QString ObtenirNomUnique(const QString& NomFic);
    // From the first record: the display labels of every field (hidden
    // ones too; the field name when a label is empty), then the values as
    // plain text (no display format; null gives an empty cell).
    static void EcrireDataSetEnCSV(TDataSet& DataSet, QList<QStringList>& Lignes);
    // "03.2025" for one month, "01-03.2025" within a year, "11.2024-02.2025"
    // across years.
    static QString TextePeriode(TDateTime PeriodeDeb, TDateTime PeriodeFin);
    // Folder CheminExport, the name with its first letter upper-cased, then
    // " (" + Suffixe + ")" when Suffixe is not empty, and ".csv"; the
    // characters a file name cannot hold are removed from name and suffix.
    static QString ConstruireNomFicExport(const QString& CheminExport, const QString& Nom, const QString& Suffixe);

protected:
    TBanqueEditions FBanques;
};

// A generator of one family: P is TParamsEdition or TParamsEditionCp.
template <class P>
class TGenererEditionGenP : public TGenererEditionGen
{
public:
    void Charger(TParamsEditionGen* Params, const TBanqueEditions& Banques, TQELMemTable* KbmMemTable) override
    {
        if (P* p = dynamic_cast<P*>(Params))
            ChargerParam(p, Banques, KbmMemTable);
    }
    // Keeps the parameters (not owned) and a copy of the banks.
    virtual void ChargerParam(P* Params, const TBanqueEditions& Banques, TQELMemTable* /*KbmMemTable*/)
    {
        FParams = Params;
        FBanques = Banques;
    }
    P* Params() const { return FParams; }

protected:
    P* FParams = nullptr;
};

// The ordinary editions that are not fixed-layout reports (the staff
// register, which only exports).
using TGenererEdition = TGenererEditionGenP<TParamsEdition>;
