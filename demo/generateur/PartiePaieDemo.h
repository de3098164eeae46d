#pragma once
// The payroll part of the demo: the supervisor and common payroll bases
// with the rows the demo needs, then, for each client file that has one,
// its payroll base with the file's payroll data, and for every file its
// progress rows. Each payroll base is written in transactions of a few
// hundred rows per statement.

#include "demo/generateur/GenerateurDemo.h"

#include <QStringList>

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
    // missing). Answers the payroll bases seen.
    static QStringList MettreAJourBases(TQELConnexionMySQL& Cnx, const TOptionsDemo& Options);

    // Raised whenever the demo's payslip lines, payslip templates or contract data change, so that an existing
    // installation brings its demo up to date.
    static constexpr int VersionDonnees = 17;
};
