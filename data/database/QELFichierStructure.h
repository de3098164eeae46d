#pragma once
// The structure of a base as its structure file gives it: one table of
// fields (TableStruct) and one of indexes (TableIndex), plus the table names
// of the file's "#TABLES" section; and the structure file format itself,
// read and written.
//
// A structure file is a text of lines; each line is trimmed of blanks and
// control characters and empty lines are skipped:
//   #STRUCTURE - VERSION:12           starts the fields (the version follows "VERSION:")
//   TABLE;CHAMP;TYPE;TAILLE;VIDE_AUTORISE;NULL_INTERDIT;DEFAUT
//   #INDEX                            starts the indexes
//   TABLE;INDEX;PROP;CHAMP1;TRI1;CHAMP2;TRI2...
//   #TABLES                           starts the table names
//   TABLE
// Lines before the first header are field lines.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

// One field of the base. The texts keep the widths of the structure table:
// TABLE, CHAMP and TYPE 50 characters, TAILLE 3, VIDE_AUTORISE and
// NULL_INTERDIT 1, DEFAUT 255.
struct TEnregStructureChamp
{
    QString Table;
    QString Champ;
    QString Type;
    QString Taille;
    QString VideAutorise;
    QString NullInterdit;
    QString Defaut;
    int Ordre = 0; // file order, from 1
};

// One index: PROP "P" for the primary key, "U" for a unique index; CHAMPS
// the fields joined by ';' (200 characters), TRI each field's flag followed
// by ';' (10 characters), "D" meaning descending.
struct TEnregStructureIndex
{
    QString Table;
    QString Index;
    QString Prop;
    QString Tri;
    QString Champs;
};

// The field-structure table. Closed (not active) until the structure is
// loaded; records are kept in file order.
class TTableStructure
{
public:
    bool Active() const { return FActive; }
    void Ouvrir() { FActive = true; }
    // Closes and empties.
    void Fermer();
    void Vider();

    // Appends a record: texts cut to their widths, the next ORDRE given.
    void Ajouter(TEnregStructureChamp Enreg);
    const std::vector<TEnregStructureChamp>& Enregistrements() const { return FEnregs; }
    int Nombre() const { return static_cast<int>(FEnregs.size()); }

    // Lookups on names already upper-cased (the way they are stored).
    const TEnregStructureChamp* Trouver(const QString& Table, const QString& Champ) const;
    bool TableExiste(const QString& Table) const;
    // The table's fields in file order.
    std::vector<const TEnregStructureChamp*> ChampsDeTable(const QString& Table) const;
    // The first field of the table with this type, or none.
    const TEnregStructureChamp* PremierDeType(const QString& Table, const QString& Type) const;
    // Every record of this field name, whatever the table.
    std::vector<const TEnregStructureChamp*> ParNomDeChamp(const QString& Champ) const;
    // Deletes the table's records; returns how many.
    int SupprimerTable(const QString& Table);

private:
    void Reindexer() const;

    bool FActive = false;
    std::vector<TEnregStructureChamp> FEnregs;
    int FOrdre = 0;
    // TABLE + '\x1F' + CHAMP -> first record; rebuilt after deletions.
    mutable QHash<QString, int> FParCle;
    mutable bool FIndexValide = true;
};

// The index-structure table.
class TTableIndexStructure
{
public:
    bool Active() const { return FActive; }
    void Ouvrir() { FActive = true; }
    void Fermer();
    void Vider() { FEnregs.clear(); }

    // Appends a record (texts cut to their widths).
    void Ajouter(TEnregStructureIndex Enreg);
    const std::vector<TEnregStructureIndex>& Enregistrements() const { return FEnregs; }
    int Nombre() const { return static_cast<int>(FEnregs.size()); }

    // The table's indexes in file order (Table already upper-cased).
    std::vector<const TEnregStructureIndex*> IndexDeTable(const QString& Table) const;
    // The first index of the table with this PROP, or none.
    const TEnregStructureIndex* PremierDeProp(const QString& Table, const QString& Prop) const;
    int SupprimerTable(const QString& Table);

private:
    bool FActive = false;
    std::vector<TEnregStructureIndex> FEnregs;
};

class QELFichierStructure
{
public:
    QELFichierStructure() = delete;

    // Parses the lines into the tables (appending) and the table names;
    // returns the version (-1 without a "#STRUCTURE" line).
    static int Lire(const QStringList& Lignes, TTableStructure& TableStruct, TTableIndexStructure& TableIndex,
                    QStringList& ListeTables);
    // The version of a "#STRUCTURE" line: the text after "VERSION:", 0 when
    // the line has none or nothing follows it, -1 when it is not an integer.
    static int VersionDeLigne(const QString& Ligne);

    // The lines of a structure file holding these tables and names, in the
    // form Lire reads back to the same content; no "#STRUCTURE" line for the
    // version -1. Raises EConvertError, before anything is written, when a
    // record's line would read back as a section marker.
    static QStringList Ecrire(const TTableStructure& TableStruct, const TTableIndexStructure& TableIndex,
                              const QStringList& ListeTables, int Version);

    // File text: the ANSI code page without byte-order mark, CR LF after
    // every line. Reading also accepts UTF-8 text that starts with its mark.
    static QStringList DecoderTexte(const QByteArray& Octets);
    static QByteArray EncoderTexte(const QStringList& Lignes);

    // Reads a whole file into lines; raises EInOutError when it cannot be read.
    static QStringList ChargerFichier(const QString& Chemin);
    // Writes through a temporary file renamed when complete.
    static void SauverFichier(const QString& Chemin, const QStringList& Lignes);

    // The file at Chemin, its name compared without regard to case inside
    // its folder; empty when there is none.
    static QString TrouverFichier(const QString& Chemin);
};
