#pragma once
// Procedural helpers over the program's logical databases.

#include "foundation/SysUtils.h"

#include <QString>
#include <QStringList>

class QELBdd
{
public:
    QELBdd() = delete;

    // The order word of a statement: leading blanks and control characters
    // removed, then each leading "(", then the text up to the first blank,
    // upper-cased (a to z). An empty statement gives an empty word.
    static QString ExtraireOrdre(const QString& Requete);

    // The wildcard escapes "[#]", "[?]" and "[*]" of an INSERT or UPDATE
    // undone (the statement must begin with the word, no blank before):
    // everywhere in an INSERT; in an UPDATE only before its WHERE, in the
    // whole statement when it has none, nowhere when it has several. Such a
    // statement loses its leading blanks; any other comes back unchanged.
    static QString DesEchapperJokers(const QString& Requete);

    // The statements of a script, one per ";" that ends a line: lines are
    // trimmed, empty lines and lines starting with "--" skipped, the others
    // joined by one blank. A last statement without its ";" is kept too.
    static QStringList DecouperScript(const QStringList& Lignes);

    // "DATE('y-m-d')" without leading zeros.
    static QString TDateTimeToStr(TDateTime D);
};
