#pragma once
// The reductions and exemptions the first client file's reports show, over
// its payslips: every payslip gets its minimum wage and wages (7561, 7562),
// the general reduction its coefficient and three more rubrics (2577, 2563,
// 2573, whose employer amount is negative too); among the contracts with
// payslips and no exemption of their own, the one hired in the middle of
// the year is exempted in an urban free zone ("27"; without one, the last
// contract left after the three below), and from the last
// ones, one is ACRE ("17": ceiling in column 8 of 2200, 2270), one overseas
// ("40": 2460 to 2471, coefficients 7463 and 7464) and one in a rural zone
// ("19"); the first ordinary one has home-help lines (2556 to 2559, 7560).
// Runs after the payroll part and the reset part (whose exemptions it
// leaves alone).

#include "demo/generateur/GenerateurDemo.h"

#include <QList>
#include <QString>

class TQELConnexionMySQL;

class TPartieExonerationsDemo : public TPartieDemo
{
public:
    QString Nom() const override { return QStringLiteral("exonérations"); }
    void Generer(TContexteDemo& Contexte) override;
    // The same on the payroll base Paie; run again, it gives the same data
    // (a demo brought up to date).
    static void Ecrire(TQELConnexionMySQL& Cnx, const QString& Paie);
    // The rubrics whose lines this part writes (2200 and 2561 are the
    // payroll part's: only their columns 8 are written here).
    static const QList<int>& Rubriques();
};
