#pragma once
// What the Access engine's provider does with a statement of the Jet dialect
// before SQLite runs it on the base file. The engine keeps Jet's syntax and
// meaning; this layer only writes what SQLite spells differently:
// - double-quoted literals become single-quoted ones;
// - SELECT [DISTINCT] TOP n ... becomes SELECT ... LIMIT n (subqueries too),
//   DISTINCTROW becomes DISTINCT;
// - the & operator becomes QEL_CONCAT(a, b, ...) with Jet's precedence
//   (arithmetic binds tighter, comparisons and logic looser);
// - LEFT( and RIGHT( become JET_LEFT( and JET_RIGHT( (SQLite words);
//   DATESERIAL(...) + TIMESERIAL(...) becomes QEL_DATEHEURE(...);
// - DELETE * FROM and DELETE T.* FROM become DELETE FROM;
// - index names are those of their table ("IX" of T is stored as "T_IX",
//   since SQLite's index names are unique in a whole file), in CREATE INDEX,
//   DROP INDEX ... ON ..., ALTER TABLE ... ADD CONSTRAINT ... UNIQUE and
//   ALTER TABLE ... DROP CONSTRAINT; WITH DISALLOW NULL and WITH IGNORE NULL
//   are dropped;
// - the auto-numbered types COUNTER and AUTOINCREMENT are declared COUNTER,
//   and the columns are reported so that the engine numbers them;
// - a primary key added to an existing table (CREATE INDEX ... WITH PRIMARY,
//   ALTER TABLE ... ADD CONSTRAINT ... PRIMARY KEY) is reported, the engine
//   rebuilding the table with it.
// A construct SQLite cannot run (ALTER COLUMN, a foreign key added to an
// existing table, TOP n PERCENT) raises TQELDALException with a French
// message.

#include <QList>
#include <QString>
#include <QStringList>

struct TInstructionJet
{
    enum TGenre
    {
        // Requete is run as it stands.
        Requete,
        // Table gets the primary key NomIndex on Champs (comma text).
        ClePrimaire
    };
    TGenre Genre = Requete;
    QString Texte;
    QString Table;
    QString NomIndex;
    QString Champs;
    // Columns of Table declared COUNTER by this statement.
    QStringList Compteurs;
};

// A key declared in a CREATE TABLE statement.
struct TCleDeclaree
{
    QString Nom;    // the constraint's name; "PrimaryKey" for an unnamed primary key
    QString Prop;   // "P" primary key, "U" unique
    QString Champs; // fields joined by ';'
    QString Ordres; // "C;" or "D;" per field
};

class QELDialecteJet
{
public:
    QELDialecteJet() = delete;

    // The statement as SQLite runs it.
    static TInstructionJet Traduire(const QString& Requete);

    // The name an index of a table has in the file.
    static QString NomIndexStocke(const QString& Table, const QString& Index);
    // The trigger that numbers a COUNTER column (name and statement).
    static QString NomDeclencheurCompteur(const QString& Table, const QString& Colonne);
    static QString DeclencheurCompteur(const QString& Table, const QString& Colonne);
    // A name quoted for SQLite: between double quotes, inner ones doubled.
    static QString Identifiant(const QString& Nom);

    // The primary key and the named unique constraints of a CREATE TABLE
    // statement, declared on the table or on a column, with a name or
    // without, quoted or not.
    static QList<TCleDeclaree> ClesDeclarees(const QString& CreerTable);

    // Whether a column of a CREATE or ALTER statement is declared TEXT
    // without a size (a TEXT word in a type's place, not in a name).
    static bool TexteSansTaille(const QString& Requete);

    // The single rewrites, in the order Traduire runs them.
    static void RemplacerGuillemets(QString& S);
    static void RemplacerDateHeure(QString& S);
    static void RenommerFonctions(QString& S);
    static void RemplacerEsperluette(QString& S);
    static void RemplacerTop(QString& S);
    static void RetirerEtoileDelete(QString& S);
};
