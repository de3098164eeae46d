/*
 * Hashes a text with MD5 through Qt, keeping no state.
 */
#include "foundation/text/QELHachage.h"

#include <QCryptographicHash>

QString QELHachage::MD5(const QString& Chaine)
{
    return QString::fromLatin1(QCryptographicHash::hash(Chaine.toUtf8(), QCryptographicHash::Md5).toHex());
}
