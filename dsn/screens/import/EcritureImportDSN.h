#pragma once
// Writes the establishments the collaborator chose (ETA_IMPORTER) from the
// importer's tables into the client file's payroll base, each with its work
// places, employees, contracts and base-salary lines, and finds the rows
// already there so that a second import updates them instead of adding
// them again.
//
// - All of it is one transaction block: a failure leaves the base as it was.
// - Every value is bound, typed for its column; new ids are the engine's
//   own for each insert.
// - Existing rows: an establishment by its NIC, a work place by its SIRET,
//   an employee by the NIR written (else the NTT) and names, a contract by
//   its employee, establishment and start, a base-salary line by its
//   contract, dates and type.
// - The chosen establishments first, then the work places they or their
//   contracts name (a work place hangs under the declaration, whatever
//   establishment it was read after), then each one's employees, contracts
//   and base-salary lines.
// - A contract's employee is the one of its key; a base-salary line's
//   contract is the contract of that number of the same employee.
// - The trace gets each row's table and id, never its values.

#include "dsn/screens/import/ImportFichierDSN.h"

#include <QHash>
#include <QList>
#include <QPair>

#include <functional>

class TQELDataBase;

struct TSiegeImportDSN
{
    // The client file's address id, given to the head office.
    qint64 AdrId = 0;
    QString Nic;
    QString Code;
    QString Rs;
};

class TEcritureImportDSN
{
public:
    TEcritureImportDSN(TQELDataBase& Base, const TImportFichierDSN::TTables& Tables, const TSiegeImportDSN& Siege);

    // Progression: called after each establishment row with the number of
    // rows done. Raises "Erreur d'enregistrement sur la table %s, Id %s" and
    // the engine's message; nothing is written then.
    void Ecrire(const std::function<void(int)>& Progression = {});

    // The ids written, by import number (valid after Ecrire).
    const QHash<int, qint64>& TableauCorrespEtab() const { return FCorrespEtab; }
    const QHash<int, qint64>& TableauCorrespSal() const { return FCorrespSal; }
    const QHash<int, qint64>& TableauCorrespAct() const { return FCorrespAct; }
    const QHash<int, qint64>& TableauCorrespLt() const { return FCorrespLt; }
    const QHash<int, qint64>& TableauCorrespRem() const { return FCorrespRem; }

    // "YYYYMMDD", empty for no date.
    static QString TexteDate(TDateTime Date);

private:
    using TValeurs = QList<QPair<QString, QVariant>>;

    void EcrireEtablissement(int Ligne);
    void EcrireLieuTravail(int Ligne);
    void EcrireSalarie(int Ligne);
    void EcrireContrat(int Ligne);
    void EcrireSalaireDeBase(int Ligne);

    // The first value of a SELECT of one id column; -1 when no row.
    qint64 Chercher(const QString& Requete, const TValeurs& Parametres);
    // Insert (Id < 0) or update of the row; the row's id.
    qint64 EnregistrerLigne(const QString& Table, const QString& ChampId, const TValeurs& Valeurs, qint64 Id);
    static void Enregistrer(QHash<int, qint64>& Tableau, int Numero, qint64 Id);
    // The id written for the first row of Table whose Colonne equals Valeur.
    static qint64 Correspondance(const TTableImportDSN& Table, QStringView Colonne, const QString& Valeur,
                                 const QHash<int, qint64>& Tableau);

    TQELDataBase& FBase;
    const TImportFichierDSN::TTables& T;
    TSiegeImportDSN FSiege;
    QHash<int, qint64> FCorrespEtab, FCorrespSal, FCorrespAct, FCorrespLt, FCorrespRem;
};
