#pragma once
// What a period's closing check and a period reset have to work on, added to
// the payroll part's rows (run after it) on the first client file, in its
// open period and the calendar year up to it:
// - one JEI contract (exemption type 57) in the first establishment and one
//   JEU contract (58) in the second, the first contract of each with a
//   payslip in the open period, with exemption lines on their payslips: the
//   first establishment's year goes over five annual Social Security
//   ceilings, the second stays under;
// - two salary advances: one refunded by two lines of the open period's
//   payslips, one that no line names;
// - effective hours of the open period, one day changed by hand, one not.
// The second file with payroll keeps only its open period in the progress
// table: a file with a single period.

#include "demo/generateur/GenerateurDemo.h"

class TPartieReinitialisationDemo : public TPartieDemo
{
public:
    QString Nom() const override { return QStringLiteral("réinitialisation"); }
    void Generer(TContexteDemo& Contexte) override;

    // The advances' amounts already refunded, in euros.
    static constexpr int RembourseAvanceLignes = 150;
    static constexpr int RembourseAvanceSeule = 300;
    // The two refund lines of the open period, in euros.
    static constexpr int RemboursementLigne1 = 100;
    static constexpr int RemboursementLigne2 = 50;
};
