#pragma once
// The payroll part of the demo: the supervisor and common payroll bases
// with the rows the demo needs, then, for each client file that has one,
// its payroll base with the file's payroll data, and for every file its
// progress rows. Each payroll base is written in transactions of a few
// hundred rows per statement.

#include "demo/generateur/GenerateurDemo.h"

class TPartiePaieDemo : public TPartieDemo
{
public:
    QString Nom() const override { return QStringLiteral("paie"); }
    void Generer(TContexteDemo& Contexte) override;
};
