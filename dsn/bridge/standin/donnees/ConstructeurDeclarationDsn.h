#pragma once
// Declarations made up from a seed and stored through the stand-in's data
// access, for the tests, the benchmarks and the demo: the reference rows the
// blocks name (establishment, company, work places, organisms and their
// contracts, banks, person-type codes, rubric value lists and definitions),
// the client file's employees with their contracts (some with a work
// stoppage or a suspension), then monthly DSNs in which every block kind
// appears: the DSN's own blocks (organisms with their OPS payments, slips and
// contract links, contacts, recipients, tax blocks, fee beneficiaries,
// control results...) and, for each employee, the declared employee and
// contract with their sub-blocks and a payment with its remunerations,
// bonuses, incomes and bases with their contributions. Some blocks are kept
// for one employee in N, as in a real file.
//
// The same seed and options give the same rows, value for value. Values are
// what the component would accept back: dates as DSN date text in the DSN's
// month, entered amounts as text (or none), codes from the rows seeded.

#include <QMap>
#include <QString>
#include <QList>

class TAccesDonneesDsn;

struct TOptionsDeclarationDsn
{
    quint32 Graine = 1;
    int NombreSalaries = 10;
    // Monthly DSNs of consecutive months from Annee/Mois.
    int NombreDsn = 1;
    int Annee = 2024;
    int Mois = 3;
};

struct TDeclarationDsnConstruite
{
    qint64 EtablissementId = 0;
    QList<qint64> DsnIds;
    // Rows stored by table name.
    QMap<QString, int> Lignes;
};

class TConstructeurDeclarationDsn
{
public:
    TConstructeurDeclarationDsn() = delete;

    // Acces: connected to both bases. Raises the data access's failure; the
    // rows stored until then stay.
    static TDeclarationDsnConstruite Construire(TAccesDonneesDsn& Acces, const TOptionsDeclarationDsn& Options);
};
