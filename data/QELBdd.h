#pragma once
// Procedural helpers over the program's logical databases.

#include <QString>

class QELBdd
{
public:
    QELBdd() = delete;

    // The order word of a statement: leading blanks and control characters
    // removed, then each leading "(", then the text up to the first blank,
    // upper-cased (a to z). An empty statement gives an empty word.
    static QString ExtraireOrdre(const QString& Requete);
};
