#pragma once
// The form of a fixed-layout payroll report: no window, only its report
// and the in-memory table the report runs through, whose columns a table
// of field definitions declares. A report form derives from TFormQRBase
// (ordinary editions) or TFormQRBaseCP (paid-leave editions), gives its name
// (static GetNom) and fills its table in Charger, raising
// ERienAImprimerException when there is nothing to print.
//
// Columns: each definition's label heads the column in the report and in
// CSV exports; technical columns are hidden in the report but exported; a
// float column shows its FormatNum ("#,##0.00" by default) in the report,
// never in CSV files.

#include "data/datasets/QELMemTable.h"
#include "foundation/runtime/FieldType.h"
#include "reports/editions/ParamsEditionCp.h"
#include "reports/editions/ParamsEditionGen.h"
#include "reports/quickrep/QuickRep.h"

#include <QString>

#include <vector>

class TFormQRBaseEdition
{
public:
    struct TDefChamp
    {
        QString Nom;
        TFieldType TypeChamp = ftString;
        int Taille = 0;
        bool Requis = false;
        QString Libelle;
        QString FormatNum;
        bool DonneeTechnique = false;
    };
    static inline const QString FormatNumParDefaut = QStringLiteral("#,##0.00");
    static inline const QString MessageASurcharger =
        QStringLiteral("Cette méthode doit être surchargée par la classe de l'édition");

    TFormQRBaseEdition() = default;
    virtual ~TFormQRBaseEdition() = default;
    TFormQRBaseEdition(const TFormQRBaseEdition&) = delete;
    TFormQRBaseEdition& operator=(const TFormQRBaseEdition&) = delete;

    virtual QString ClassName() const { return QStringLiteral("TFormQRBaseGen"); }

    // The edition's name; every report form hides it with its own.
    static QString GetNom();
    // The name the report prints as its title (given by its registration).
    const QString& NomEdition() const { return FNomEdition; }
    void SetNomEdition(const QString& Nom) { FNomEdition = Nom; }

    // Keeps the parameters (not owned) and a copy of the banks; a given
    // table is copied into GetKbmMemTable with its structure and records.
    void Initialiser(TParamsEditionGen* Params, const TBanqueEditions& Banques, TQELMemTable* PKbmMemTable);
    TParamsEditionGen* ParamsGen() const { return FParamsGen; }
    const TBanqueEditions& Banques() const { return FBanques; }
    // "<firm> - <client file>".
    virtual QString Libelle() const;

    // The generic form raises MessageASurcharger for both.
    virtual TQELMemTable* GetKbmMemTable();
    virtual void Charger();
    // The report, none in the generic form.
    virtual TQuickRep* QuickRep() { return nullptr; }

    // The table closed, its definitions replaced by these rows, opened
    // empty; then labels, visibility and float display formats.
    static void ChargerStructure(TQELMemTable& Table, const std::vector<TDefChamp>& DefTable);
    void ChargerStructure(const std::vector<TDefChamp>& DefTable);

protected:
    [[noreturn]] void ASurcharger(const char* Methode) const;

    TParamsEditionGen* FParamsGen = nullptr;
    TBanqueEditions FBanques;
    QString FNomEdition;
};

template <class P>
class TFormQRBaseGen : public TFormQRBaseEdition
{
public:
    P* Params() const { return dynamic_cast<P*>(FParamsGen); }
};

// A form with its report over its table: the report's title is the
// edition's name when it prints.
template <class P>
class TFormQRBaseRapport : public TFormQRBaseGen<P>
{
public:
    TFormQRBaseRapport()
    {
        FQuickRep.SetDataSet(&FKbmMemTable);
        FQuickRep.BeforePrint = [this](TQuickRep& Rapport, bool& Imprimer) { QuickRepBeforePrint(Rapport, Imprimer); };
    }

    TQuickRep* QuickRep() override { return &FQuickRep; }
    TQELMemTable* GetKbmMemTable() override { return &FKbmMemTable; }
    TQuickRep& Rapport() { return FQuickRep; }
    TQELMemTable& KbmMemTable() { return FKbmMemTable; }

    virtual void QuickRepBeforePrint(TQuickRep& Rapport, bool& /*Imprimer*/)
    {
        Rapport.SetTitre(this->NomEdition().isEmpty() ? this->GetNom() : this->NomEdition());
    }

private:
    // The report reads the table: the table goes last.
    TQELMemTable FKbmMemTable;
    TQuickRep FQuickRep;
};

class TFormQRBase : public TFormQRBaseRapport<TParamsEdition>
{
public:
    static inline const QString Caption = QStringLiteral("Base Edition QuickReport");
    QString ClassName() const override { return QStringLiteral("TFormQRBase"); }
};

class TFormQRBaseCP : public TFormQRBaseRapport<TParamsEditionCp>
{
public:
    static inline const QString Caption = QStringLiteral("Base Edition CP QuickReport");
    QString ClassName() const override { return QStringLiteral("TFormQRBaseCP"); }
};
