/*
 * Derives an employee's sex from the number's first character, falling back on the civility code.
 */
#include "payroll/editions/communs/GenreSalarie.h"

TGenreSalarie GenreSalarie(const QString& Nir, const QString& Titre)
{
    const QString nir = Nir.trimmed();
    if (!nir.isEmpty()) {
        switch (nir.front().unicode()) {
        case u'1':
        case u'3':
        case u'5':
        case u'7': return TGenreSalarie::Homme;
        case u'2':
        case u'4':
        case u'6':
        case u'8': return TGenreSalarie::Femme;
        default: break;
        }
    }
    const QString titre = Titre.trimmed();
    // The code must match in full once trimmed: with an empty number, "01" gives Homme but "1"
    // gives Inconnu.
    if (titre == u"01")
        return TGenreSalarie::Homme;
    if (titre == u"02")
        return TGenreSalarie::Femme;
    return TGenreSalarie::Inconnu;
}
