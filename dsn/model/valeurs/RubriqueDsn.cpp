/*
 * Validates a path before storing it; each level needs the one above, so S21.G00 passes and S21.40
 * is refused.
 */
#include "dsn/model/valeurs/RubriqueDsn.h"

#include "foundation/runtime/Exception.h"

#include <QRegularExpression>

TRubriqueDsn::TRubriqueDsn(const QString& Rubrique)
{
    // Unlike $, \z also refuses a trailing line feed.
    static const QRegularExpression forme(QStringLiteral("\\AS[0-9]{2}(\\.G[0-9]{2}(\\.[0-9]{2}(\\.[0-9]{3})?)?)?\\z"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (Rubrique.size() > 14 || !forme.match(Rubrique).hasMatch())
        throw EArgumentException(QStringLiteral("\"%1\" n'est pas une rubrique DSN correcte.").arg(Rubrique));
    FRubrique = Rubrique;
}
