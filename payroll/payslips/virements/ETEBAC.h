#pragma once
// Salary transfers: the transfer table of the employees ticked in the
// transfer dialog, and one fixed-width bank transfer file per
// establishment (a "0302" header of 240 characters, one "0602" record of
// 226 characters per beneficiary, a "0802" total of 160 characters; the
// French 160-character layout extended with the IBAN and BIC zones),
// CP1252, CR LF after every line.
//
// Amounts are exact: each one is rounded to the cent (halves away from
// zero) and written as digits, and the total is the sum of the cents
// written, so the file always adds up. A negative amount has no place in a
// record that carries no sign: it is refused before any file is written.
//
// Writing the files changes nothing in the base: they may never reach a
// bank. The payslips they pay are stamped by MarquerDateVirement once the
// transfer is really filed.

#include "foundation/runtime/SysUtils.h"

#include <QList>
#include <QString>

#include <memory>

class TQELMemTable;
class TQELPaieDatabase;
struct TypeBanque;

enum TModeGenerationVirements
{
    tmgvSalaires, // the net to pay of the period's payslips
    tmgvAcomptes  // the advances recorded for the period
};

// One bank file written, with the payslips it pays (none in advances mode).
struct TFichierETEBAC
{
    QString Fichier;
    QList<int> Bulletins;
};

class TETEBAC
{
public:
    TETEBAC() = delete;

    static constexpr int RefAcompte = 141;
    static constexpr int RubNetAPayer = 9950;
    static constexpr int LongueurEmetteur = 240;
    static constexpr int LongueurDestinataire = 226;
    static constexpr int LongueurTotal = 160;
    static inline const QString Extension = QStringLiteral(".ETEBAC");

    // The transfer table: sal_id, bul_id (0 for advances), sal_nom (usage
    // name, else birth name), sal_prenom, etab_id, montant (Currency),
    // etab_libelle, etab_siret, sal_iban, sal_bic; by establishment.
    // KbmSal: the dialog's employees (SAL_ID, SAL_B_SEL = 1 when ticked);
    // DateBul: its first six characters are the period "YYYYMM". None
    // when nobody is ticked. Employees without IBAN or BIC are left out.
    static std::unique_ptr<TQELMemTable> CreerKbmETEBAC(TQELMemTable& KbmSal, TQELPaieDatabase& Dossier,
                                                        const QString& DateBul, TModeGenerationVirements ModeGen);

    // An empty transfer table (open), with the columns above.
    static std::unique_ptr<TQELMemTable> NouvelleTable();

    // One file per establishment, named CheminFichier + its number (from
    // 1) + ".ETEBAC", in the table's order. DateVirETEBAC: the execution
    // date "DDMMY". Every amount is checked before the first file is
    // written; a folder that cannot be written gives a French message that
    // names it and leaves no file. Nothing for an empty table.
    static QList<TFichierETEBAC> GenererFichierETEBAC(const QString& CheminFichier, TQELMemTable& KbmETEBAC,
                                                      const QString& DateVirETEBAC, const QString& LibVirement,
                                                      const TypeBanque& Banque);

    // Stamps the transfer date "YYYYMMDD" on those payslips, in one statement.
    static void MarquerDateVirement(TQELPaieDatabase& Dossier, const QList<int>& Bulletins, const QString& DateVirDSB);

    // DatePeriode: "YYYYMM".
    static bool VerifierPresenceAcomptes(TQELPaieDatabase& BaseDossier, const QString& DatePeriode);
    static bool VerifierPresenceBulletins(TQELPaieDatabase& BaseDossier, const QString& DatePeriode);

    // The record zones, for those that read the files back.
    static QString FormaterMontantETEBAC(Currency Montant);
    // The amount a record carries: rounded to the cent, halves away from zero.
    static Currency MontantVire(Currency Montant);
    static QString EnregistrementEmetteur(const QString& Emetteur, const QString& DateVirETEBAC, const QString& Libelle,
                                          const QString& Siret, const TypeBanque& Banque);
    static QString EnregistrementDestinataire(const QString& Emetteur, const QString& Reference,
                                              const QString& NomPrenom, Currency Montant, const QString& LibVirement,
                                              const QString& Iban, const QString& Bic);
    static QString EnregistrementTotal(const QString& Emetteur, Currency Total);
    // Establishment id right-aligned on 4, employee id on 6, the month of
    // the execution date; the whole cut to 12.
    static QString Reference(int EtabId, int SalId, const QString& DateVirETEBAC);
};
