#pragma once
// Where the DSN component stores each entity class: one table per stored
// class, named and laid out from the proxy table by one rule, so that the
// structure file, the stand-in component's statements and the console's own
// reads of the DSN base all agree on a name without a list typed by hand.
//
// The rule:
// - the table is the class name in upper snake case, a word starting at each
//   capital ("AffilRetraiteATort" gives AFFIL_RETRAITE_A_TORT);
// - its prefix is the initials of those words, or the first three letters of
//   a one-word name; when a class earlier in alphabetical order of the same
//   base already has it, the first two letters of each word (four letters of
//   a one-word name) are taken instead;
// - the id is PREFIX_ID, a 64-bit auto-increment and the primary key; a
//   class without Id gets one all the same;
// - every property the component lets the program write is a column: the
//   prefix, a kind mark (R_ Double, I_ Int32, B_ Boolean, none otherwise)
//   and the property in upper snake case; an entered amount (its text on the
//   bridge) is an R_ column DOUBLE NULL, NULL meaning no value; a property
//   XxxId naming another stored class of the same base is that class's id
//   column, indexed;
// - read-only properties are computed by the component and never stored.
// Dates are VARCHAR(14) in their DSN text. Other texts are MEMO in the DSN
// base, where a block holds up to a hundred of them (as VARCHAR(255) in
// utf8mb4 they would pass the server's row size), and VARCHAR(255) in the
// common base but for a whole message or list.

#include "dsn/tables/TablesProxies.h"

#include <QString>
#include <QStringList>

#include <span>
#include <vector>

enum class TBaseDsnStockage : quint8
{
    // The common payroll base (value lists, rubric definitions, person types).
    Commune,
    // The client file's DSN base, dsn_<code>.
    Dossier
};

struct TColonneDsn
{
    // Null for the id of a class that has none.
    const TProprieteProxyDsn* Propriete = nullptr;
    QString Nom;
    // The structure file's type, size, NULL_INTERDIT and default.
    QString Type;
    int Taille = 0;
    bool Nullable = false;
    QString Defaut;
    // The table's own id.
    bool Cle = false;
    // The id of another stored class (a parent).
    bool Reference = false;

    // An entered amount: NULL for no value.
    bool Saisi() const { return Propriete && Propriete->Conversion == TConversionDsn::Saisi; }
    // The structure file's line for this column of Table.
    QString LigneStructure(const QString& Table) const;
};

struct TTableDsn
{
    const TClasseProxyDsn* Classe = nullptr;
    TBaseDsnStockage Base = TBaseDsnStockage::Dossier;
    QString Nom;
    QString Prefixe;
    // The id first, then the stored properties in the proxy table's order.
    std::vector<TColonneDsn> Colonnes;

    const TColonneDsn& Id() const { return Colonnes.front(); }
    // The column of a property by its name on the bridge; null when the
    // property is not stored.
    const TColonneDsn* Colonne(QStringView NomNet) const;
    // The column of a stored parent class's id, or null.
    const TColonneDsn* ReferenceVers(const TTableDsn& Parent) const;
};

namespace TablesBaseDsn {

// The version of console/base/DSN.STRUCT, which DsnTables structure prints
// from this rule: raised with every change of the rule or of the proxy table.
inline constexpr int VersionStructureDossier = 2;

QString MajusculesSoulignees(QStringView Nom);

// Every stored class, in the proxy table's order.
std::span<const TTableDsn> Tables();
// By proxy class name; null for a class that is not stored.
const TTableDsn* Table(QStringView Classe);

// The DSN base's structure file for that version (the lines of DSN.STRUCT):
// PARAMETRE, then every table of the client file's base.
QStringList LignesStructureDossier(int Version);

} // namespace TablesBaseDsn
