#pragma once
// The one place where a base's referential-integrity rules are declared:
// each line names a table, its key fields and, for a table that refers to
// another, that table and the names its own columns give to that table's
// key. Applied to an open database, the declaration is checked against the
// base's structure (tables, fields, key types) and against cycles before any
// rule exists, then becomes the database's rules (TIntegritesBase).

#include <QList>
#include <QString>

class TIntegritesBase;
class TQELDataBase;

struct TRegleIntegriteDeclaree
{
    QString Table;
    // The table's key fields, ';'-separated.
    QString ChampsCle;
    // The table this one refers to; empty for a table that refers to none.
    QString TableReferencee;
    // The names in Table of the columns holding the referenced key
    // (';'-separated, in key order); empty: the same names as that key.
    QString ChampsRenommes;
};

class TDeclarationIntegrite
{
public:
    TDeclarationIntegrite& Ajouter(const QString& Table, const QString& ChampsCle,
                                   const QString& TableReferencee = QString(),
                                   const QString& ChampsRenommes = QString());
    const QList<TRegleIntegriteDeclaree>& Regles() const { return FRegles; }

    // Becomes the rules of Base (open): one rule per line, each knowing the
    // rules of the tables that refer to its table. Raises TQELDALException
    // naming the faulty rule, before any rule is made, for an unknown table
    // or field, a referenced table no line declares, columns that do not
    // match the referenced key in number or type, a table declared twice
    // with the same reference, and a cycle of references.
    TIntegritesBase* Appliquer(TQELDataBase* Base) const;

private:
    QList<TRegleIntegriteDeclaree> FRegles;
};
