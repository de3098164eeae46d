#pragma once
// Makes a MySQL base from its structure file, or completes one made from an
// older file: the base when missing, every table, column and index the file
// declares and the base lacks. Nothing is ever dropped or changed: a column
// whose type differs from the file stays as it is, so that a newer base
// opened by an older program loses nothing. The same routine serves every
// program that prepares bases (the console's setup, the client-management
// stand-in, the demo generator).
//
// What the file declares becomes, on MySQL:
//   VARCHAR n      VARCHAR(n)              MEMO       LONGTEXT
//   SMALLINT       SMALLINT                INTEGER    INT
//   BIGINT         BIGINT                  AUTOINC    INT AUTO_INCREMENT (BIGINT for size 8)
//   BOOLEAN        TINYINT(1), signed: the program writes -1 for true
//   FLOAT, DOUBLE  DOUBLE                  DECIMAL    DECIMAL(19,4): amounts keep four decimals
//   TIMESTAMP, DATETIME  DATETIME          DATE       DATE
//   BLOB           LONGBLOB
// NULL_INTERDIT "O" gives NOT NULL; DEFAUT gives the default: empty or NULL
// a null default, two double quotes the empty text, VRAI/other words 1/0 for
// Booleans, else the value (a decimal comma read as a point for numbers).
// Index PROP "P" is the primary key whatever its name in the file, "U" a
// unique index, anything else a plain index, under the file's name; a "D"
// flag makes that column descending.

#include "data/database/QELFichierStructure.h"
#include "foundation/runtime/Exception.h"

#include <QString>
#include <QStringList>

class TQELConnexionMySQL;

// A structure file that cannot become a base (unknown type, bad default,
// index on a column the table lacks).
class EQELStructureBase : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EQELStructureBase"); }
};

class QELStructureBase
{
public:
    QELStructureBase() = delete;

    // Makes or completes the base Base (lower-cased, utf8mb4) on the server
    // of the connection from the lines of a structure file. Every line is
    // checked before the first statement is sent. Returns the statements
    // run, in order (empty when the base already held everything).
    static QStringList CreerOuCompleter(TQELConnexionMySQL& Connexion, const QString& Base,
                                        const QStringList& LignesStructure);
    // The same from the file at Chemin.
    static QStringList CreerOuCompleterFichier(TQELConnexionMySQL& Connexion, const QString& Base,
                                               const QString& Chemin);

    // One column's definition: quoted name, type, NOT NULL, default,
    // AUTO_INCREMENT.
    static QString DefinitionColonne(const TEnregStructureChamp& Champ);
    // One index's definition inside CREATE or ALTER TABLE.
    static QString DefinitionIndex(const TEnregStructureIndex& Index);
};
