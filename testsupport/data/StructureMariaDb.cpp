/*
 * Reduces both the server's base and the structure lines to maps of plain text, then lists where
 * the texts differ. The server's side comes from two information_schema queries, the expected side
 * from the parsed lines through TypeAttendu, NonNull and DefautAttendu. Both sides must build
 * their keys and texts in exactly the same format, since they are compared as strings: a change to
 * one needs the same change to the other.
 */
#include "testsupport/data/StructureMariaDb.h"

#include "data/database/QELFichierStructure.h"

#include <QMap>

#include <mysql.h>

namespace qeltest {

namespace {

// Rows of a statement, SQL null as a null QString.
QList<QStringList> Lignes(MYSQL* m, const QString& Sql)
{
    QList<QStringList> r;
    const QByteArray s = Sql.toUtf8();
    // A failed statement gives an empty list, just as one without rows does; the caller would then
    // report each expected table as absent.
    if (mysql_query(m, s.constData()) != 0)
        return r;
    // The whole result is copied to the client and has to be freed below. A null pointer means an
    // error or a statement that returns no rows.
    MYSQL_RES* res = mysql_store_result(m);
    if (!res)
        return r;
    const unsigned n = mysql_num_fields(res);
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
        QStringList l;
        for (unsigned i = 0; i < n; ++i)
            l << (row[i] ? QString::fromUtf8(row[i]) : QString());
        r << l;
    }
    mysql_free_result(res);
    return r;
}

// What information_schema shows for a field of the file, written here from
// the server's own notation rather than from the routine that makes bases.
QString TypeAttendu(const TEnregStructureChamp& c)
{
    static const QMap<QString, QString> types = {
        {"MEMO", "longtext"},      {"SMALLINT", "smallint(6)"}, {"INTEGER", "int(11)"}, {"BIGINT", "bigint(20)"},
        {"BOOLEAN", "tinyint(1)"}, {"FLOAT", "double"},         {"DOUBLE", "double"},   {"DECIMAL", "decimal(19,4)"},
        {"TIMESTAMP", "datetime"}, {"DATETIME", "datetime"},    {"DATE", "date"},       {"BLOB", "longblob"},
    };
    if (c.Type == u"VARCHAR")
        return QStringLiteral("varchar(%1)").arg(c.Taille.toInt());
    // An auto-increment field of size 8 is a bigint, of any other size an int.
    if (c.Type == u"AUTOINC")
        return c.Taille.toInt() == 8 ? QStringLiteral("bigint(20)") : QStringLiteral("int(11)");
    // A type missing from the map comes out as "?" and its name, which matches no server type and
    // so shows up as a difference.
    return types.value(c.Type, QStringLiteral("?") + c.Type);
}

bool NonNull(const TEnregStructureChamp& c)
{
    // An auto-increment column counts as not null even when the file does not say so.
    return c.NullInterdit.toUpper() == u"O" || c.Type == u"AUTOINC";
}

// COLUMN_DEFAULT as MariaDB shows it: a null QString when the column has
// no default at all, "NULL" for a null default.
QString DefautAttendu(const TEnregStructureChamp& c)
{
    const QString d = c.Defaut;
    // Without a default, a nullable column shows "NULL" and a not-null one shows nothing at all.
    if (c.Type == u"AUTOINC" || d.isEmpty() || d.toUpper() == u"NULL")
        return NonNull(c) ? QString() : QStringLiteral("NULL");
    // Two double quotes in the file stand for an empty text. Tested before the VARCHAR case, which
    // would quote the two marks themselves.
    if (d == u"\"\"")
        return QStringLiteral("''");
    if (c.Type == u"BOOLEAN")
        return d.toUpper() == u"VRAI" ? QStringLiteral("1") : QStringLiteral("0");
    QString n = d;
    // The file may write a decimal comma: "12,5" becomes 12.5000 for DECIMAL and 12.5 for DOUBLE.
    n.replace(u',', u'.');
    if (c.Type == u"DECIMAL")
        return QString::number(n.toDouble(), 'f', 4);
    // Starts again from d, not n, so that commas inside a text are kept. The text l'an gives
    // 'l''an'.
    if (c.Type == u"VARCHAR" || c.Type == u"MEMO")
        // Shown as a literal: quotes doubled, backslashes escaped.
        return u'\'' + QString(d).replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("''")) + u'\'';
    return n;
}

} // namespace

QStringList EcartsStructure(const MariaDbServer& Serveur, const QString& Base, const QStringList& LignesStructure,
                            bool Exacte)
{
    QStringList ecarts;
    TTableStructure st;
    TTableIndexStructure si;
    QStringList noms;
    QELFichierStructure::Lire(LignesStructure, st, si, noms);

    QString err;
    // No base is selected on the connection; the queries filter on the schema name instead.
    MYSQL* m = Serveur.Connect(QString(), &err);
    if (!m)
        return {QStringLiteral("connexion impossible : ") + err};
    const QString schema = u'\'' + Base.toLower() + u'\'';

    // TABLE -> columns in order: name|type|nullable|default|extra
    QMap<QString, QStringList> colonnes;
    // The order by position matters: with Exacte the column lists are compared in sequence.
    for (const QStringList& l :
         Lignes(m,
                "SELECT TABLE_NAME, COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, COLUMN_DEFAULT, EXTRA "
                "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                    + schema + " ORDER BY TABLE_NAME, ORDINAL_POSITION"))
        colonnes[l[0].toUpper()] << (l[1].toUpper() + u'|' + l[2] + u'|' + l[3] + u'|'
                                     + (l[4].isNull() ? QStringLiteral("(aucun)") : l[4]) + u'|' + l[5]);
    // TABLE.INDEX -> unique flag then each column with its order
    QMap<QString, QString> index;
    for (const QStringList& l : Lignes(m,
                                       "SELECT TABLE_NAME, INDEX_NAME, NON_UNIQUE, COLUMN_NAME, COLLATION "
                                       "FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = "
                                           + schema + " ORDER BY TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX")) {
        // Each row of an index adds one column to the same text, so the sort on SEQ_IN_INDEX fixes
        // the column order. A unique index on A and descending B ends as "unique A B desc".
        QString& v = index[l[0].toUpper() + u'.' + l[1].toUpper()];
        // The text is empty only on the first row of an index, which is where the flag goes.
        if (v.isEmpty())
            v = l[2] == u"0" ? QStringLiteral("unique") : QStringLiteral("simple");
        v += u' ' + l[3].toUpper() + (l[4] == u"D" ? QStringLiteral(" desc") : QString());
    }
    mysql_close(m);

    QMap<QString, QStringList> colonnesAttendues;
    for (const TEnregStructureChamp& c : st.Enregistrements())
        colonnesAttendues[c.Table] << (c.Champ + u'|' + TypeAttendu(c) + u'|' + (NonNull(c) ? "NO" : "YES") + u'|'
                                       + (DefautAttendu(c).isNull() ? QStringLiteral("(aucun)") : DefautAttendu(c))
                                       + u'|' + (c.Type == u"AUTOINC" ? "auto_increment" : ""));
    QMap<QString, QString> indexAttendus;
    for (const TEnregStructureIndex& i : si.Enregistrements()) {
        // The server names the index of a primary key PRIMARY, so the name in the file is ignored
        // for that one.
        const bool p = i.Prop == u"P";
        QString v = p || i.Prop == u"U" ? QStringLiteral("unique") : QStringLiteral("simple");
        const QStringList champs = i.Champs.split(u';', Qt::SkipEmptyParts);
        // Empty parts are kept so that each order stays at its column's rank: "A;B" with ";D"
        // gives A ascending and B descending. A rank beyond the list reads as ascending.
        const QStringList tri = i.Tri.split(u';');
        for (qsizetype k = 0; k < champs.size(); ++k)
            v += u' ' + champs[k].toUpper() + (tri.value(k).toUpper() == u"D" ? QStringLiteral(" desc") : QString());
        indexAttendus[i.Table.toUpper() + u'.' + (p ? QStringLiteral("PRIMARY") : i.Index.toUpper())] = v;
    }

    for (auto it = colonnesAttendues.cbegin(); it != colonnesAttendues.cend(); ++it) {
        const QStringList vues = colonnes.value(it.key());
        if (vues.isEmpty()) {
            ecarts << QStringLiteral("table absente : ") + it.key();
            continue;
        }
        // With Exacte, an extra column or another order makes the lists differ and gives a single
        // line for the table. Otherwise each expected column is looked up at any position.
        if (Exacte && vues != it.value()) {
            ecarts << QStringLiteral("%1 : colonnes [%2] au lieu de [%3]")
                          .arg(it.key(), vues.join(QStringLiteral(", ")), it.value().join(QStringLiteral(", ")));
            continue;
        }
        for (const QString& c : it.value())
            if (!vues.contains(c))
                ecarts << QStringLiteral("%1 : colonne %2 absente ou différente").arg(it.key(), c);
    }
    // An index the server lacks reads as an empty text, so absence and difference share one
    // message.
    for (auto it = indexAttendus.cbegin(); it != indexAttendus.cend(); ++it)
        if (index.value(it.key()) != it.value())
            ecarts << QStringLiteral("index %1 : \"%2\" au lieu de \"%3\"")
                          .arg(it.key(), index.value(it.key()), it.value());
    if (Exacte) {
        for (auto it = colonnes.cbegin(); it != colonnes.cend(); ++it)
            if (!colonnesAttendues.contains(it.key()))
                ecarts << QStringLiteral("table en trop : ") + it.key();
        for (auto it = index.cbegin(); it != index.cend(); ++it)
            if (!indexAttendus.contains(it.key()))
                ecarts << QStringLiteral("index en trop : ") + it.key();
    }
    return ecarts;
}

} // namespace qeltest
