/*
 * Turns the field and index records of a structure file into MySQL statements and runs only those
 * the server still needs. CreerOuCompleter parses the lines, then Tables groups the records by
 * table and builds each definition once as a check, before the server is asked anything.
 * LireExistant takes a snapshot of the base from information_schema, and the main loop compares
 * each table with it to choose between one CREATE TABLE, one ALTER TABLE or nothing. These
 * comparisons are exact matches on upper-case names, so the parsed table and field names must
 * already be in upper case.
 */
#include "data/engines/mysql/QELStructureBase.h"

#include "data/engines/mysql/QELConnexionMySQL.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <map>

namespace {

// Names come from our own files, but they are checked all the same: a name
// is letters, digits and "_" only, so that quoting it cannot be undone.
QString Nom(const QString& N)
{
    // MySQL limits identifiers to 64 characters. The pattern is static so that it is compiled
    // once, on the first call.
    static const QRegularExpression valide(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    if (!valide.match(N).hasMatch())
        throw EQELStructureBase(QStringLiteral("Nom incorrect dans la structure : \"%1\"").arg(N));
    return u'`' + N + u'`';
}

QString TexteSQL(QString T)
{
    // In its default mode MySQL reads a backslash inside a literal as an escape, so it is doubled
    // just as the quote is: l'eau becomes 'l''eau' and a\b becomes 'a\\b'.
    T.replace(u'\\', QStringLiteral("\\\\"));
    T.replace(u'\'', QStringLiteral("''"));
    return u'\'' + T + u'\'';
}

QString TypeSQL(const TEnregStructureChamp& C)
{
    const QString& t = C.Type;
    // Text that is not a whole number gives 0, which VARCHAR refuses just below. The other types
    // ignore the size, except AUTOINC, where 8 selects BIGINT.
    const int taille = C.Taille.trimmed().toInt();
    if (t == u"VARCHAR") {
        if (taille <= 0)
            throw EQELStructureBase(
                QStringLiteral("Taille incorrecte pour le champ %1 de la table %2").arg(C.Champ, C.Table));
        return QStringLiteral("VARCHAR(%1)").arg(taille);
    }
    static const QHash<QString, QString> types = {
        {QStringLiteral("MEMO"), QStringLiteral("LONGTEXT")},
        {QStringLiteral("SMALLINT"), QStringLiteral("SMALLINT")},
        {QStringLiteral("INTEGER"), QStringLiteral("INT")},
        {QStringLiteral("BIGINT"), QStringLiteral("BIGINT")},
        {QStringLiteral("BOOLEAN"), QStringLiteral("TINYINT(1)")},
        {QStringLiteral("FLOAT"), QStringLiteral("DOUBLE")},
        {QStringLiteral("DOUBLE"), QStringLiteral("DOUBLE")},
        {QStringLiteral("DECIMAL"), QStringLiteral("DECIMAL(19,4)")},
        {QStringLiteral("TIMESTAMP"), QStringLiteral("DATETIME")},
        {QStringLiteral("DATETIME"), QStringLiteral("DATETIME")},
        {QStringLiteral("DATE"), QStringLiteral("DATE")},
        {QStringLiteral("BLOB"), QStringLiteral("LONGBLOB")},
    };
    // Kept out of the table above because its result depends on the size.
    if (t == u"AUTOINC")
        return taille == 8 ? QStringLiteral("BIGINT") : QStringLiteral("INT");
    const auto it = types.constFind(t);
    if (it == types.constEnd())
        throw EQELStructureBase(
            QStringLiteral("Type \"%1\" inconnu pour le champ %2 de la table %3").arg(t, C.Champ, C.Table));
    return *it;
}

bool EstTexte(const QString& Type)
{
    return Type == u"VARCHAR" || Type == u"MEMO";
}

bool EstNombre(const QString& Type)
{
    return Type == u"SMALLINT" || Type == u"INTEGER" || Type == u"BIGINT" || Type == u"FLOAT" || Type == u"DOUBLE"
        || Type == u"DECIMAL";
}

// The DEFAULT clause, empty for a null default.
QString Defaut(const TEnregStructureChamp& C)
{
    const QString d = C.Defaut;
    // MySQL refuses a DEFAULT on an AUTO_INCREMENT column, so whatever default the file gives an
    // AUTOINC field is dropped.
    if (C.Type == u"AUTOINC" || d.isEmpty() || d.compare(u"NULL", Qt::CaseInsensitive) == 0)
        return {};
    // Two double quotes ask for the empty text, since an empty entry already means no default.
    if (d == u"\"\"") {
        if (!EstTexte(C.Type))
            throw EQELStructureBase(QStringLiteral("Valeur par défaut \"\" impossible pour le champ %1 de la table %2")
                                        .arg(C.Champ, C.Table));
        return QStringLiteral(" DEFAULT ''");
    }
    if (C.Type == u"BOOLEAN")
        return d.compare(u"VRAI", Qt::CaseInsensitive) == 0 ? QStringLiteral(" DEFAULT 1")
                                                            : QStringLiteral(" DEFAULT 0");
    if (EstNombre(C.Type)) {
        bool ok = false;
        QString n = d.trimmed();
        n.replace(u',', u'.');
        n.toDouble(&ok);
        if (!ok)
            throw EQELStructureBase(
                QStringLiteral("Valeur par défaut \"%1\" incorrecte pour le champ %2 de la table %3")
                    .arg(d, C.Champ, C.Table));
        return QStringLiteral(" DEFAULT ") + n;
    }
    if (C.Type == u"BLOB")
        throw EQELStructureBase(
            QStringLiteral("Valeur par défaut impossible pour le champ %1 de la table %2").arg(C.Champ, C.Table));
    return QStringLiteral(" DEFAULT ") + TexteSQL(d);
}

// One table's share of the file. The pointers are not owned: they refer to the records that Tables
// walks through, which must stay alive and in place as long as this is used.
struct TTable
{
    std::vector<const TEnregStructureChamp*> Champs;
    std::vector<const TEnregStructureIndex*> Index;
};

// What the base already holds, names upper-cased.
struct TExistant
{
    QSet<QString> Tables;
    QSet<QString> Colonnes; // TABLE.COLONNE
    QSet<QString> Index;    // TABLE.INDEX, the primary key as TABLE.PRIMARY
};

// Fills the three sets from information_schema. A base that does not exist yet gives no rows,
// hence empty sets, and CreerOuCompleter then takes the CREATE TABLE path throughout.
TExistant LireExistant(TQELConnexionMySQL& Cnx, const QString& Base)
{
    TExistant e;
    const QString schema = Cnx.Litteral(Base);
    for (const QStringList& l :
         Cnx.Lignes(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = ") + schema))
        e.Tables.insert(l.value(0).toUpper());
    for (const QStringList& l : Cnx.Lignes(
             QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = ")
             + schema))
        e.Colonnes.insert(l.value(0).toUpper() + u'.' + l.value(1).toUpper());
    // STATISTICS has one row per column of an index, so DISTINCT brings a three-column index back
    // to a single row.
    for (const QStringList& l :
         Cnx.Lignes(QStringLiteral("SELECT DISTINCT TABLE_NAME, INDEX_NAME FROM information_schema.STATISTICS "
                                   "WHERE TABLE_SCHEMA = ")
                    + schema))
        e.Index.insert(l.value(0).toUpper() + u'.' + l.value(1).toUpper());
    return e;
}

// Builds the key under which LireExistant stores the same index. MySQL names a primary key PRIMARY
// whatever was asked, so index CLE of table CLIENT with Prop "P" is looked up as CLIENT.PRIMARY.
QString CleIndex(const TEnregStructureIndex& I)
{
    return I.Table.toUpper() + u'.' + (I.Prop == u"P" ? QStringLiteral("PRIMARY") : I.Index.toUpper());
}

// The file's tables in file order, each with its fields and indexes; every
// definition is built once here so that a bad line stops everything before
// the first statement.
std::vector<std::pair<QString, TTable>> Tables(const TTableStructure& Struct, const TTableIndexStructure& Index)
{
    std::vector<std::pair<QString, TTable>> resultat;
    // Maps a table name to its position in resultat, which keeps the file order. A position stays
    // valid when the vector grows, where a pointer to the element would not.
    std::map<QString, size_t> Position;
    auto tableDe = [&](const QString& Nom) -> TTable& {
        const auto [It, Nouveau] = Position.try_emplace(Nom, resultat.size());
        if (Nouveau)
            resultat.emplace_back(Nom, TTable{});
        return resultat[It->second].second;
    };
    for (const TEnregStructureChamp& c : Struct.Enregistrements()) {
        QELStructureBase::DefinitionColonne(c);
        tableDe(c.Table).Champs.push_back(&c);
    }
    // Fields are handled first because an index is accepted only on a table and columns already
    // known. Names are upper-cased for the lookup, so the index records may be written in another
    // case.
    for (const TEnregStructureIndex& i : Index.Enregistrements()) {
        const QString table = i.Table.toUpper();
        if (!Position.count(table))
            throw EQELStructureBase(
                QStringLiteral("Index %1 sur la table %2 qui n'a aucun champ").arg(i.Index, i.Table));
        for (const QString& champ : i.Champs.split(u';', Qt::SkipEmptyParts))
            if (!Struct.Trouver(table, champ.toUpper()))
                throw EQELStructureBase(
                    QStringLiteral("Index %1 de la table %2 sur le champ inconnu %3").arg(i.Index, i.Table, champ));
        QELStructureBase::DefinitionIndex(i);
        tableDe(table).Index.push_back(&i);
    }
    return resultat;
}

} // namespace

// An AUTOINC column is NOT NULL whatever NullInterdit says. As an example, a VARCHAR field NOM of
// size 30 with NullInterdit "O" and default 0 gives `NOM` VARCHAR(30) NOT NULL DEFAULT '0'.
QString QELStructureBase::DefinitionColonne(const TEnregStructureChamp& C)
{
    QString d = Nom(C.Champ) + u' ' + TypeSQL(C);
    if (C.NullInterdit.compare(u"O", Qt::CaseInsensitive) == 0 || C.Type == u"AUTOINC")
        d += QStringLiteral(" NOT NULL");
    d += Defaut(C);
    if (C.Type == u"AUTOINC")
        d += QStringLiteral(" AUTO_INCREMENT");
    return d;
}

// Pairs each column with the flag at the same position in Tri; value() gives an empty text past
// the end of the list, so a missing flag means ascending. Champs "CODE;JOUR" with Tri ";D" on a
// plain index IX gives KEY `IX` (`CODE`, `JOUR` DESC).
QString QELStructureBase::DefinitionIndex(const TEnregStructureIndex& I)
{
    const QStringList champs = I.Champs.split(u';', Qt::SkipEmptyParts);
    const QStringList tri = I.Tri.split(u';');
    if (champs.isEmpty())
        throw EQELStructureBase(QStringLiteral("Index %1 de la table %2 sans champ").arg(I.Index, I.Table));
    QStringList colonnes;
    for (qsizetype i = 0; i < champs.size(); ++i)
        colonnes.append(Nom(champs[i])
                        + (tri.value(i).compare(u"D", Qt::CaseInsensitive) == 0 ? QStringLiteral(" DESC") : QString()));
    const QString liste = u'(' + colonnes.join(QStringLiteral(", ")) + u')';
    if (I.Prop == u"P")
        return QStringLiteral("PRIMARY KEY ") + liste;
    return (I.Prop == u"U" ? QStringLiteral("UNIQUE KEY ") : QStringLiteral("KEY ")) + Nom(I.Index) + u' ' + liste;
}

QStringList QELStructureBase::CreerOuCompleter(TQELConnexionMySQL& Connexion, const QString& BaseDonnee,
                                               const QStringList& LignesStructure)
{
    // Struct and index hold the records that liste points to, so they must live until the loop
    // below has ended.
    TTableStructure Struct;
    TTableIndexStructure index;
    QStringList listeTables;
    QELFichierStructure::Lire(LignesStructure, Struct, index, listeTables);
    const auto liste = Tables(Struct, index);

    const QString base = BaseDonnee.toLower();
    // A malformed base name throws here, before the first query.
    const QString baseQ = Nom(base);
    QStringList faites;
    // MySQL commits each of these statements on its own, so a failure midway leaves the earlier
    // ones applied. A new run reads the base again and adds what is still missing.
    auto executer = [&](const QString& Requete) {
        Connexion.Executer(Requete);
        faites.append(Requete);
    };

    // The snapshot is not refreshed by the statements run below. That is enough because liste
    // holds each table once.
    const TExistant existant = LireExistant(Connexion, base);
    if (Connexion
            .Lignes(QStringLiteral("SELECT 1 FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ")
                    + Connexion.Litteral(base))
            .isEmpty())
        executer(QStringLiteral("CREATE DATABASE ") + baseQ + QStringLiteral(" CHARACTER SET utf8mb4"));

    for (const auto& [Table, T] : liste) {
        const QString tableQ = baseQ + u'.' + Nom(Table);
        QStringList parties;
        if (!existant.Tables.contains(Table)) {
            for (const TEnregStructureChamp* c : T.Champs)
                parties.append(DefinitionColonne(*c));
            for (const TEnregStructureIndex* i : T.Index)
                parties.append(DefinitionIndex(*i));
            executer(QStringLiteral("CREATE TABLE ") + tableQ + QStringLiteral(" (")
                     + parties.join(QStringLiteral(", ")) + QStringLiteral(") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"));
            continue;
        }
        // One ALTER per table: a new auto-increment column must arrive with
        // the key that holds it.
        for (const TEnregStructureChamp* c : T.Champs)
            if (!existant.Colonnes.contains(Table + u'.' + c->Champ))
                parties.append(QStringLiteral("ADD COLUMN ") + DefinitionColonne(*c));
        // An index is matched by its key alone: one that already exists under that name but on
        // other columns is left as it is.
        for (const TEnregStructureIndex* i : T.Index)
            if (!existant.Index.contains(CleIndex(*i)))
                parties.append(QStringLiteral("ADD ") + DefinitionIndex(*i));
        if (!parties.isEmpty())
            executer(QStringLiteral("ALTER TABLE ") + tableQ + u' ' + parties.join(QStringLiteral(", ")));
    }
    return faites;
}

QStringList QELStructureBase::CreerOuCompleterFichier(TQELConnexionMySQL& Connexion, const QString& Base,
                                                      const QString& Chemin)
{
    // The file is loaded before CreerOuCompleter starts, so an exception while reading it leaves
    // the server untouched.
    return CreerOuCompleter(Connexion, Base, QELFichierStructure::ChargerFichier(Chemin));
}
