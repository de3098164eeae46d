#pragma once
// The parameters that travel with one run of payroll editions: the client
// file and firm it concerns, the bases it reads, its period and the
// establishments, job categories and services the user selected. The title
// masks read them; the edition engine and its dialogs fill them.
//
// The bases are the caller's: this object only points at them.

#include "foundation/dates/QELDateHeure.h"

#include <QString>
#include <QStringList>

class TQELDataBase;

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
};

class TParamsEditionGen
{
public:
    // One filter list: the elements as "identifier=label" lines in the
    // order they were loaded, and the identifiers the user selected.
    class TElems
    {
    public:
        QStringList Elems;
        QStringList IdsSel;
        bool PossedeFiltre() const { return !IdsSel.isEmpty(); }
        // The label of an identifier; empty when it is not listed.
        QString Libelle(const QString& Id) const;
    };

    // PeriodeDeb becomes the first day of the month of Periode.Deb,
    // PeriodeFin the last day of the month of Periode.Fin.
    TParamsEditionGen(TQELDataBase* BaseDossier, TQELDataBase* BaseCPaie, TQELDataBase* BaseZovivivazud,
                      const TInfosEdition& Infos, const TPeriode& Periode);
    virtual ~TParamsEditionGen() = default;

    TQELDataBase* BaseDossier() const { return FBaseDossier; }
    TQELDataBase* BaseCPaie() const { return FBaseCPaie; }
    TQELDataBase* BaseZovivivazud() const { return FBaseZovivivazud; }
    const TInfosEdition& Infos() const { return FInfos; }

    const TPeriode& Periode() const { return FPeriode; }
    TDateTime PeriodeDeb() const { return FPeriode.Deb; }
    void SetPeriodeDeb(TDateTime Valeur) { FPeriode.Deb = Valeur; }
    TDateTime PeriodeFin() const { return FPeriode.Fin; }
    void SetPeriodeFin(TDateTime Valeur) { FPeriode.Fin = Valeur; }

    TElems& Etabs() { return FEtabs; }
    const TElems& Etabs() const { return FEtabs; }
    TElems& Categories() { return FCategories; }
    const TElems& Categories() const { return FCategories; }
    TElems& ServicesEquipes() { return FServicesEquipes; }
    const TElems& ServicesEquipes() const { return FServicesEquipes; }

private:
    TQELDataBase* FBaseDossier;
    TQELDataBase* FBaseCPaie;
    TQELDataBase* FBaseZovivivazud;
    TInfosEdition FInfos;
    TPeriode FPeriode;
    TElems FEtabs;
    TElems FCategories;
    TElems FServicesEquipes;
};
