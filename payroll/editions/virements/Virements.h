#pragma once
// The transfers list ("Virements", plan "PVIR"): the transfers just sent
// to the bank, one line each (employee, account, amount), then the total
// and the number of transfers. It reads no base: the transfer dialog hands
// the engine its transfer table, which the list copies, and the header
// values of the SEPA file as a TEnteteVirements it publishes just before
// (the list lives below the payslips and knows nothing of their settings).
//
// Amounts are printed to the cent (halves away from zero) and the total is
// the sum of the cents printed, in the fixed French format.

#include "reports/editions/FormQRBase.h"
#include "reports/editions/GenererEditionQRBase.h"
#include "reports/editions/IntegQRBase.h"

// What the list's page header shows of the SEPA file.
struct TEnteteVirements
{
    QString LibBanque;    // the issuing bank's label
    QString IbanSwift;    // its IBAN and BIC
    QString FormatSepa;   // the variant code
    QString TypeVirement; // the variant's caption
};

class TFormVirements : public TFormQRBase
{
public:
    static QString GetNom() { return QStringLiteral("Virements"); }
    QString ClassName() const override { return QStringLiteral("TFormVirements"); }

    TFormVirements();
    ~TFormVirements() override;

    // The header of the lists printed from now on; the transfer dialog sets
    // it from the last conversion before it has the list printed.
    static void SetEntete(const TEnteteVirements& Entete);
    static TEnteteVirements Entete();

    // The transfer columns the list reads, for a list given no table.
    static const std::vector<TDefChamp>& DefTable();
    // The table arrives copied; without one the list prints empty.
    void Charger() override;
    void QuickRepBeforePrint(TQuickRep& Rapport, bool& Imprimer) override;

    // The amount a line prints (to the cent) and its text ("4 480,50").
    static Currency MontantLigne(Currency Montant);
    static QString TexteMontant(Currency Montant);
    // Over the table's rows: the sum of the amounts printed, their number.
    Currency Total();
    int Nombre();

private:
    void ConstruireRapport();
    QString Champ(const char* Nom);

    TEnteteVirements FEntete;
    Currency FTotal;
    int FNombre = 0;
};

class TIQRVirements : public TIntegQRBase<TFormVirements>
{
public:
    QString ClassName() const override { return QStringLiteral("TIQRVirements"); }
};

class TGenererEditionVirements : public TGenererEditionQRBase<TFormVirements, TIQRVirements>
{
public:
    QString GetPlanClassCode() const override { return QStringLiteral("PVIR"); }
};
