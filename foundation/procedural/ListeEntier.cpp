/*
 * Writes a list of integers as decimal texts, with the separator only between them.
 */
#include "foundation/procedural/ListeEntier.h"

#include <QStringList>

QString TListeEntier::EnChaine(QChar Separateur) const
{
    QStringList textes;
    textes.reserve(FElements.size());
    for (qint32 e : FElements)
        textes.append(QString::number(e));
    return textes.join(Separateur);
}
