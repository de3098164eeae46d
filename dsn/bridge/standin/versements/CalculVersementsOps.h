#pragma once
// The payments a DSN owes one declared social protection body
// (MetierDSNCT.CalculerVersementsOpsDeclarationCaisse), computed from the
// stored declaration and stored as the body's calculated amounts:
// - DGFiP (type 10): the income tax withheld on the DSN's payments to
//   individuals (S21.G00.50.009) with the amounts of their corrections
//   (S21.G00.56.006);
// - a complementary body (type 9): one component per contract link of the
//   body that individual contributions name (a contribution naming none
//   takes the link of its base's affiliation), the sum of those
//   contributions (neither they nor their base excluded), keyed on the
//   link's population type, its reference as allocation code and the DSN's
//   month "YYYYMM" as period; the payment is the sum of its components;
// - AGIRC-ARRCO (type 1): the same sum of the contributions of its links,
//   without components;
// - any other body (URSSAF and the rest): the total of the slips of its
//   contract links, each slip the sum of its aggregated contributions.
// Amounts are the effective ones (entered, else calculated).
//
// The body's computed payment is its first payment (by id); a body without
// one gets a new payment when something is owed, dated as the payments
// frame dates a new one (type 9 the 1st of January 2000, type 10 none and
// the entity "DGFIP_PAS", the others the DSN's month) and paid by the bank
// and mode of the establishment's OPS settings for that body. Only
// calculated amounts change: entered amounts, exclusions, banks, dates and
// the body's other payments stay as they are. A component whose key is no
// longer computed is deleted unless the user entered its amount, which
// keeps it with a calculated amount of 0. All of it is one transaction.

#include <QtGlobal>

class TAccesDonneesDsn;

class TCalculVersementsOps
{
public:
    explicit TCalculVersementsOps(TAccesDonneesDsn& Acces) : FAcces(Acces) { }

    // Raises System.ArgumentException for a declared body that is not
    // stored, System.FormatException for a type that is not a number.
    void Calculer(qint64 DeclarationCaisseId);

private:
    TAccesDonneesDsn& FAcces;
};
