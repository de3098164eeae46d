/*
 * Finds a tag by plain text search and cuts out its value, with 1-based positions over Qt's
 * 0-based indexes.
 */
#include "clientbridge/wrappers/BalisesXml.h"

QString ExtraireValeurBalise(const QString& Tag, const QString& Texte, int& PosFin)
{
    PosFin = 0;
    QString texte = Texte;
    // PosFin counts in this unescaped copy, which is shorter than Texte when it held escapes.
    texte.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    const QString ouvrante = u'<' + Tag + u'>';
    const qsizetype p = texte.indexOf(ouvrante);
    if (p >= 0) {
        // For tag A in "<A>12</A>", debut is 4 and fin is 6, so mid(3, 2) gives "12".
        const int debut = int(p + ouvrante.size()) + 1;
        const int fin = PositionCaractere(texte, debut, u'<');
        PosFin = fin;
        return fin == 0 ? QString() : texte.mid(debut - 1, fin - debut);
    }
    const QString vide = u'<' + Tag + QStringLiteral(" />");
    const qsizetype v = texte.indexOf(vide);
    PosFin = v >= 0 ? int(v + 1 + vide.size()) : int(texte.size());
    return QString();
}

QString ValeurBalise(const QString& Tag, const QString& Texte)
{
    int posFin = 0;
    return ExtraireValeurBalise(Tag, Texte, posFin);
}

int PositionCaractere(const QString& Texte, int Depart, QChar Caractere)
{
    if (Depart < 1)
        Depart = 1;
    const qsizetype p = Texte.indexOf(Caractere, Depart - 1);
    return p < 0 ? 0 : int(p + 1);
}
