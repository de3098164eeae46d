#pragma once
// The payroll part of the demo: the supervisor and common payroll bases
// with the rows the demo needs, then, for each client file that has one,
// its payroll base with the file's payroll data, and for every file its
// progress rows. Each payroll base is written in transactions of a few
// hundred rows per statement.

#include "demo/generateur/GenerateurDemo.h"
#include "demo/generateur/PaieDossierDemo.h"

#include <QStringList>

#include <map>

class TPartiePaieDemo : public TPartieDemo
{
public:
    QString Nom() const override { return QStringLiteral("paie"); }
    void Generer(TContexteDemo& Contexte) override;

    // Brings the bases of a demo made earlier to the structure files of
    // Options.DossierStructures (missing tables, columns and indexes added,
    // new versions recorded): the common bases and every payroll base under
    // Options.Prefixe; then to the demo's payslip lines (rubrics and lines
    // written again, memberships, payment data and contract profiles where
    // missing), DOS002's base to the charges tables' cases where it has none.
    // Answers the payroll bases seen.
    static QStringList MettreAJourBases(TQELConnexionMySQL& Cnx, const TOptionsDemo& Options);

    // The charges tables' cases (CasChargesDemo) added to a payroll base
    // that has none: a Moselle establishment with its URSSAF membership,
    // the employees and contracts with their memberships, tracking rows,
    // payslips and headcounts over the base's months. Answers what the
    // file's progress counters gain, by period (nothing when the cases are
    // there already).
    static std::map<QString, TAvancementDemo> EcrireCasCharges(TQELConnexionMySQL& Cnx, const QString& Base);

    // Raised whenever the demo's payslip lines, payslip templates or contract data change, so that an existing
    // installation brings its demo up to date.
    static constexpr int VersionDonnees = 21;
};
