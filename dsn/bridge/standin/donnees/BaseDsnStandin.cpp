/*
 * Brings a client file's MySQL base up to the version of its structure file. The recorded version
 * is compared first, and a base already at or above the file's version is left alone. Otherwise
 * the structure is created or completed, then existing columns are compared with
 * information_schema and altered where type, nullability or order differ. The new version is
 * written last, so a step that throws leaves the old one and the next call starts again.
 */
#include "dsn/bridge/standin/donnees/BaseDsnStandin.h"

#include "data/database/QELFichierStructure.h"
#include "data/engines/mysql/QELConnexionMySQL.h"
#include "data/engines/mysql/QELStructureBase.h"

#include <QHash>

namespace {

// Quotes an identifier for MySQL, doubling any backtick inside it, since names cannot be bound as
// values.
QString Nom(const QString& Identifiant)
{
    QString n = Identifiant;
    return u'`' + n.replace(u'`', QStringLiteral("``")) + u'`';
}

// The column type information_schema shows for a field of the file, for the
// types the DSN base uses.
QString TypeServeur(const TEnregStructureChamp& C)
{
    // Only an AUTOINC of size 4 is an int; an AUTOINC of another size and every BIGINT give
    // bigint.
    if (C.Type == u"AUTOINC" || C.Type == u"BIGINT")
        return C.Taille.toInt() == 4 && C.Type == u"AUTOINC" ? QStringLiteral("int") : QStringLiteral("bigint");
    if (C.Type == u"DOUBLE" || C.Type == u"FLOAT")
        return QStringLiteral("double");
    if (C.Type == u"MEMO")
        return QStringLiteral("longtext");
    // An empty answer means the type is not compared: such a column is restated only when its
    // whole table is reordered.
    return {};
}

// Columns of the file whose type or nullability the base holds otherwise,
// for the kinds a newer file widens (ids, amounts, texts become MEMO); and
// the columns of an older table put back in the file's order (the columns
// added by the completion came last).
void Elargir(TQELConnexionMySQL& Cnx, const QString& Base, const TTableStructure& Struct)
{
    QHash<QString, std::pair<QString, bool>> existantes;
    QHash<QString, QStringList> ordre;
    for (const QStringList& l :
         Cnx.LignesParametrees(QStringLiteral("SELECT UPPER(TABLE_NAME), UPPER(COLUMN_NAME), COLUMN_TYPE, IS_NULLABLE "
                                              "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = ? ORDER BY "
                                              "TABLE_NAME, ORDINAL_POSITION"),
                               {Base})) {
        // Integer types lose their display width, so "int(11)" compares as "int"; other types keep
        // their full text, so "decimal(15,2)" differs from "double".
        const QString type = l.value(2).section(u'(', 0, 0);
        existantes.insert(l.value(0) + u'.' + l.value(1),
                          {type == u"int" || type == u"bigint" ? type : l.value(2), l.value(3) == u"YES"});
        ordre[l.value(0)].append(l.value(1));
    }
    QHash<QString, std::vector<const TEnregStructureChamp*>> champs;
    for (const TEnregStructureChamp& c : Struct.Enregistrements())
        champs[c.Table.toUpper()].push_back(&c);
    for (auto it = champs.constBegin(); it != champs.constEnd(); ++it) {
        QStringList attendu;
        for (const TEnregStructureChamp* c : it.value())
            attendu.append(c->Champ.toUpper());
        const QStringList present = ordre.value(it.key());
        // With A, B, C, D in the file and A, B, D, C in the base, the leading columns differ and
        // the table is reordered. A table with fewer columns than the file is not, as MODIFY fails
        // on an absent column.
        const bool reordonner = present.mid(0, attendu.size()) != attendu && present.size() >= attendu.size();
        QStringList modifs;
        QString precedent;
        for (const TEnregStructureChamp* c : it.value()) {
            const QString type = TypeServeur(*c);
            const auto e = existantes.constFind(it.key() + u'.' + c->Champ.toUpper());
            const bool nullable = c->NullInterdit.compare(u"O", Qt::CaseInsensitive) != 0 && c->Type != u"AUTOINC";
            const bool differe =
                e != existantes.constEnd() && !type.isEmpty() && (e->first != type || e->second != nullable);
            // MODIFY replaces the whole definition, so type, nullability and position are restated
            // together.
            if (reordonner || differe)
                modifs.append(
                    QStringLiteral("MODIFY COLUMN ") + QELStructureBase::DefinitionColonne(*c)
                    + (precedent.isEmpty() ? QStringLiteral(" FIRST") : QStringLiteral(" AFTER ") + Nom(precedent)));
            // Advances past unmodified columns too, so that AFTER names the file's true
            // predecessor.
            precedent = c->Champ;
        }
        if (!modifs.isEmpty())
            Cnx.Executer(QStringLiteral("ALTER TABLE ") + Nom(Base) + u'.' + Nom(it.key().toLower()) + u' '
                         + modifs.join(QStringLiteral(", ")));
    }
}

} // namespace

int BaseDsnStandin::VersionEnregistree(TQELConnexionMySQL& Cnx, const QString& Base)
{
    const QString base = Base.toLower();
    // Looked up first because selecting from an absent table would raise an error.
    if (Cnx.LignesParametrees(QStringLiteral("SELECT 1 FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? AND "
                                             "TABLE_NAME = 'parametre'"),
                              {base})
            .isEmpty())
        return -1;
    const QList<QStringList> l =
        Cnx.Lignes(QStringLiteral("SELECT PAR_VAL FROM ") + Nom(base)
                   + QStringLiteral(".PARAMETRE WHERE PAR_SECTION = 'VERSION' AND PAR_ENTREE = 'VERSION_BASE'"));
    bool ok = false;
    // No row gives an empty text, which fails the conversion just as a non-numeric value does, and
    // both answer -1.
    const int v = l.value(0).value(0).toInt(&ok);
    return ok ? v : -1;
}

bool BaseDsnStandin::Preparer(TQELConnexionMySQL& Cnx, const QString& Base, const QStringList& LignesStructure)
{
    const int version = QELFichierStructure::VersionDeLigne(LignesStructure.value(0));
    const QString base = Base.toLower();
    if (VersionEnregistree(Cnx, base) >= version)
        return false;
    // Must come before Elargir, which only alters columns the base already has.
    QELStructureBase::CreerOuCompleter(Cnx, base, LignesStructure);
    TTableStructure champs;
    TTableIndexStructure index;
    QStringList tables;
    QELFichierStructure::Lire(LignesStructure, champs, index, tables);
    Elargir(Cnx, base, champs);
    // The version is bound twice, once for the insert and once for the update of an existing row.
    Cnx.ExecuterParametree(QStringLiteral("INSERT INTO ") + Nom(base)
                               + QStringLiteral(".PARAMETRE (PAR_SECTION, PAR_ENTREE, PAR_VAL) VALUES ('VERSION', "
                                                "'VERSION_BASE', ?) ON DUPLICATE KEY UPDATE PAR_VAL = ?"),
                           {QString::number(version), QString::number(version)});
    return true;
}
