#pragma once
// A table of the DSN bases under an alias in the reports' queries, its
// columns named by property after the naming rule of dsn/tables/BaseDsn.h,
// so that no report spells a column by hand:
//
//     const TAliasSqlDsn cp(u"CotisationProportionnelle", u"cp");
//     cp.De()             // "`COTISATION_PROPORTIONNELLE` cp"
//     cp[u"Code"]         // "cp.`CP_CODE`"
//     cp.Visible(u"CotMontant")  // the entered amount when there is one, else the produced one

#include "dsn/tables/BaseDsn.h"

#include <QString>

class TAliasSqlDsn
{
public:
    // Raises std::logic_error for a class that is not stored.
    TAliasSqlDsn(QStringView Classe, QStringView Alias);

    const TTableDsn& Table() const { return FTable; }
    QString De() const;
    // Raises std::logic_error for a property that is not stored ("Id" is).
    QString operator[](QStringView Propriete) const;
    QString Visible(QStringView Propriete) const;
    // A Boolean column read as false.
    QString Faux(QStringView Propriete) const;
    // On a payment (Versement): its contract is one its DSN declares (a
    // declared contract not included leaves its payments out, as the file
    // does).
    QString ContratInclus() const;

private:
    const TTableDsn& FTable;
    QString FAlias;
};
