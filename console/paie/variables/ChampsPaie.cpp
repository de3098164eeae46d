/*
 * Reads payroll columns as booleans, amounts or texts without failing on a missing field: Booleen
 * and Montant accept a null pointer, so a FindField result can be passed straight in, while Texte
 * and Renseigne do the lookup themselves.
 */
#include "console/paie/variables/ChampsPaie.h"

#include "foundation/runtime/FieldType.h"

namespace ChampsPaie {

bool Booleen(const TField* Champ)
{
    if (!Champ || Champ->IsNull())
        return false;
    const QVariant v = Champ->Value();
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool();
    case QMetaType::QString: {
        const QString t = Trim(v.toString());
        if (t.isEmpty())
            return false;
        // Numbers are tried before the first letter: "0" gives false and "-1" true, while "Non"
        // falls to the letter test and gives false.
        qint64 n = 0;
        if (TryStrToInt64(t, n))
            return n != 0;
        const QChar c = t.at(0).toUpper();
        return c == u'O' || c == u'V' || c == u'T' || c == u'Y';
    }
    default: return v.toDouble() != 0;
    }
}

Currency Montant(const TField* Champ)
{
    if (!Champ || Champ->IsNull())
        return Currency{};
    return Champ->AsCurrency();
}

QString Texte(const TDataSet& Table, const QString& Champ)
{
    const TField* f = Table.FindField(Champ);
    return f ? f->AsString() : QString();
}

bool Renseigne(const TDataSet& Table, const QString& Champ)
{
    const TField* f = Table.FindField(Champ);
    return f && !f->IsNull();
}

} // namespace ChampsPaie
