#pragma once
// What the contract documents of the demo's first client file print: base
// salaries (monthly and hourly, dated, one contract without any), weekly
// hours (one contract with half hours of its own, the others the
// establishments'), natures and working times covering every kind of
// contract model with one contract of no kind, the recourse motives and
// their DSN labels, job categories, qualifications and collective
// agreements, the establishments' civility, the employees' titles and
// birthplaces, and the memberships' social bodies (provident insurance,
// pension, URSSAF with its address; one contract with two URSSAF-type
// bodies). Runs after the payslip models' part.

#include "demo/generateur/GenerateurDemo.h"

class TQELConnexionMySQL;

#include <QString>

class TPartieContratsDemo : public TPartieDemo
{
public:
    // The nature of the contract that no model fits.
    static inline const QString NatureSansModele = QStringLiteral("03");

    QString Nom() const override { return QStringLiteral("contrats"); }
    void Generer(TContexteDemo& Contexte) override;
    // The same on the payroll base Paie and the common base; run again, it
    // gives the same data (a demo brought up to date).
    static void Ecrire(TQELConnexionMySQL& Cnx, const QString& Commune, const QString& Paie);
};
