/*
 * Overrides read numbers and dates out of text that SQLite columns hold loosely. The memo getters
 * test AsString first, so empty text gives 0 instead of reaching a conversion, and integer and
 * currency then defer to TWideMemoField.
 */
#include "data/datasets/FieldSQLite.h"

#include "foundation/runtime/Exception.h"

#include <QLocale>

int TWideMemoFieldSQLite::GetAsInteger() const
{
    if (AsString().isEmpty())
        return 0;
    return TWideMemoField::GetAsInteger();
}

::Currency TWideMemoFieldSQLite::GetAsCurrency() const
{
    if (AsString().isEmpty())
        return ::Currency{};
    return TWideMemoField::GetAsCurrency();
}

double TWideMemoFieldSQLite::GetAsFloat() const
{
    const QString texte = AsString();
    if (texte.isEmpty())
        return 0;
    bool ok = false;
    // The C locale keeps "3.5" readable whatever the system settings, and text that is no number
    // raises with its original content.
    const double valeur = QLocale::c().toDouble(Trim(texte), &ok);
    if (!ok)
        throw Exception(QStringLiteral("Erreur lors de la conversion de la valeur FLOAT : %1").arg(texte));
    return valeur;
}

TDateTime TWideMemoFieldSQLite::GetAsDateTime() const
{
    const QString texte = AsString();
    const qsizetype tiret1 = texte.indexOf(u'-');
    const qsizetype tiret2 = tiret1 < 0 ? -1 : texte.indexOf(u'-', tiret1 + 1);
    qsizetype blanc = tiret2 < 0 ? -1 : texte.indexOf(u' ', tiret2 + 1);
    if (blanc < 0)
        blanc = texte.size();
    const QString annee = tiret1 < 0 ? texte : texte.left(tiret1);
    // "2024-03-05 10:20" has dashes at 4 and 7 and a blank at 10, giving "2024", "03" and "05";
    // the time is dropped.
    const QString mois =
        tiret1 < 0 ? QString() : texte.mid(tiret1 + 1, (tiret2 < 0 ? texte.size() : tiret2) - tiret1 - 1);
    const QString jour = tiret2 < 0 ? QString() : texte.mid(tiret2 + 1, blanc - tiret2 - 1);
    return EncodeDate(StrToInt(annee), StrToInt(mois), StrToInt(jour));
}

TDateTime TIntegerFieldSQLite::GetAsDateTime() const
{
    if (AsString() == u"0")
        return 0;
    throw Exception(QStringLiteral("Impossible de lire un champ Integer au format Date"));
}
