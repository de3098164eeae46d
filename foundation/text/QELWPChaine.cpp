#include "foundation/text/QELWPChaine.h"

#include "foundation/runtime/SysUtils.h"

QByteArray TQELWPChaine::ConvertirEnShortString(const QString& Chaine)
{
    if (Chaine.size() > TailleMaxShortString)
        throw EQELWPTailleChaineException(
            QStringLiteral("La chaine ne peut pas être convertie car elle dépasse les 255 caractères."));
    // The length byte counts the bytes that follow: a character outside the
    // BMP is two UTF-16 units but one ANSI byte.
    const QByteArray octets = AnsiEncoder(Chaine);
    QByteArray r;
    r.reserve(octets.size() + 1);
    r.append(static_cast<char>(octets.size()));
    r.append(octets);
    return r;
}
