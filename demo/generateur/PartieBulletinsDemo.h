#pragma once
// What the payslip documents print, on the demo's payslips: the clarified
// payslip's category on every line (the gross, health, retirement,
// unemployment, other employer contributions, CSG, reductions, meal
// vouchers, the bottom of the payslip, one index of no category), the
// pay-evolution line 7030 on every payslip, the employees' name and
// address and the payment date on the payslips; the common base's
// agreements, qualifications and job categories with the contracts
// naming them. On the first client file with payroll, the open period's
// first payslip gets the lines a detailed payslip treats apart (a label
// printed from "#", a long label cut into continuation lines,
// explanations, hours detail lines that take it over one page, the rest
// bonus, exempted overtime over the cap, a second "other contributions"
// rate), one contract its footer text and one employee a seniority date;
// the file prints both kinds of payslip. The second file prints detailed
// payslips only, from its own template. The first file also has its
// establishments' signatories and the letter triggers of event code "4"
// (the first establishment only), and two employees leaving in the open
// month with their exit documents; the common base the receipt's family
// and its own trigger. Runs after the payslip templates.

#include "demo/generateur/GenerateurDemo.h"

#include <QString>

class TQELConnexionMySQL;

class TPartieBulletinsDemo : public TPartieDemo
{
public:
    QString Nom() const override { return QStringLiteral("bulletins"); }
    void Generer(TContexteDemo& Contexte) override;

    // An existing demo's common base and payroll bases (in the order of
    // their files) brought to what the payslips print; run again, it
    // changes nothing.
    static void MettreAJour(TQELConnexionMySQL& Cnx, const TOptionsDemo& O, const QStringList& Bases);
    // One payroll base (Commune: the common payroll base).
    static void CompleterBase(TQELConnexionMySQL& Cnx, const QString& Base);
    static void CompleterCommune(TQELConnexionMySQL& Cnx, const QString& Commune);
    // The first file's own lines and settings.
    static void CompleterPremierDossier(TQELConnexionMySQL& Cnx, const QString& Base);
    static void CompleterSecondDossier(TQELConnexionMySQL& Cnx, const QString& Base);
    // The exit documents' and letters' signatories, the letter triggers
    // and the paid-leave switch month of the letters' payslips.
    static void CompleterSorties(TQELConnexionMySQL& Cnx, const QString& Base);
    // Two employees leaving on the open month's last day: one resigning
    // ("059"), whose last payslip names a provident body and a mutual, and
    // one whose end reason gives no portability ("035"); each once.
    static void AjouterSortants(TQELConnexionMySQL& Cnx, const QString& Base);

    static inline const QString MotifDemission = QStringLiteral("059");
    static inline const QString MotifSansPortabilite = QStringLiteral("035");

    // The first payslip of the open period that CompleterPremierDossier
    // enlarges.
    static int BulletinDetaille(TQELConnexionMySQL& Cnx, const QString& Base);
};
