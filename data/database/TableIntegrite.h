#pragma once
// Referential integrity: a rule names a table, its key fields and the rules
// of the tables that refer to it. A database keeps its rules in
// TIntegritesBase and calls them from its cascading update and delete.

#include "foundation/runtime/FieldType.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TQELDataBase;

// Key values travel as texts: one key is the texts of its fields joined by
// this separator, in key-field order.
inline const QString SeparateurCle = QStringLiteral("£¤");

// Rules are made only by a base's declaration (TDeclarationIntegrite), which
// checks them against the base's structure first.
class TTableIntegrite
{
public:
    const QString& NomBase() const { return FNomBase; }
    const QString& NomTable() const { return FNomTable; }
    const QString& IndexTable() const { return FIndexTable; }
    const QString& ChampRenommeDetail() const { return FChampRenommeDetail; }
    const std::vector<TFieldType>& TypeChamps() const { return FTypeChamps; }
    const QList<TTableIntegrite*>& ListeTablesReliees() const { return FListeTablesReliees; }

    // Deletes the rows of these keys and, depth first, every row that refers
    // to them.
    void Supprimer(const QStringList& ValeursASupp, TTableIntegrite* Parent = nullptr);
    // Changes a key and every column that refers to it: the tables below
    // follow at every level where their own keys hold the changed columns.
    void Modifier(const QString& ValeurOrigine, const QString& NouvelleValeur, TTableIntegrite* Parent = nullptr);

private:
    friend class TDeclarationIntegrite;
    // ChampRenommeDetail: when this rule refers to a parent, the names in
    // this table of the columns holding the parent's key (';'-separated;
    // empty: the parent's names). TablesTR: the rules referring to this one,
    // in order (not owned).
    TTableIntegrite(const QString& NomBaseDeDonnees, const QString& NomTableTR, const QString& IndexTR,
                    const QString& ChampRenommeDetailTR, const std::vector<TFieldType>& TypeChampsTR,
                    const QList<TTableIntegrite*>& TablesTR);

    QString ConstruireCondition(const QStringList& Cles, TTableIntegrite* Parent) const;
    void ExecuterSQL(const QString& Requete) const;
    QList<QStringList> LireCles(const QString& Requete) const;

    QString FNomBase;
    QString FNomTable;
    QString FIndexTable;
    QString FChampRenommeDetail;
    std::vector<TFieldType> FTypeChamps;
    QList<TTableIntegrite*> FListeTablesReliees;
};

// The rules of one database: the first rule of a table under its upper-cased
// name, further ones under the name, "__" and their number (2, 3 ...).
class TIntegritesBase
{
public:
    ~TIntegritesBase();

    TQELDataBase* DataBase() const { return FDataBase; }
    // The rule under this key, or none.
    TTableIntegrite* Regle(const QString& Cle) const;
    QStringList ListeTablesIntegrite() const { return FListeTablesIntegrite.keys(); }

private:
    friend class TDeclarationIntegrite;
    explicit TIntegritesBase(TQELDataBase* QELDataBase) : FDataBase(QELDataBase) { }
    // Raises "La base de données n'est pas connectée !" when the database
    // is closed; else becomes the database's rules (it owns them and frees
    // them when it closes).
    static TIntegritesBase* Create(TQELDataBase* QELDataBase);
    // Registers a rule (owned) under the next free key of its table.
    void Ajouter(std::unique_ptr<TTableIntegrite> Regle);

    TQELDataBase* FDataBase;
    QMap<QString, TTableIntegrite*> FListeTablesIntegrite;
    std::vector<std::unique_ptr<TTableIntegrite>> FRegles;
};
