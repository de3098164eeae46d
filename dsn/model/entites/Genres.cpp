/*
 * Converts nature codes between QChar and one-character text; a text of any other length, empty
 * included, raises.
 */
#include "dsn/model/entites/Genres.h"

#include "foundation/runtime/Exception.h"

QChar TexteVersNature(const QString& Texte)
{
    if (Texte.size() != 1)
        throw Exception(QStringLiteral("\"%1\" n'est pas une nature correcte").arg(Texte));
    return Texte.at(0);
}

QString NatureVersTexte(QChar Nature)
{
    return QString(Nature);
}
