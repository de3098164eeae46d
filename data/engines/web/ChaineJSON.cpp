#include "data/engines/web/ChaineJSON.h"

namespace QELJSON {

void AjouterChaine(QString& Sortie, QStringView Texte)
{
    static constexpr char Hex[] = "0123456789abcdef";
    Sortie.reserve(Sortie.size() + Texte.size() + 2);
    Sortie += u'"';
    const qsizetype n = Texte.size();
    // Runs of characters written as they are go in one append.
    qsizetype debut = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = Texte[i].unicode();
        if (u >= 0x20 && u != u'"' && u != u'\\' && !QChar::isSurrogate(u))
            continue;
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(Texte[i + 1].unicode())) {
            ++i;
            continue;
        }
        Sortie += Texte.mid(debut, i - debut);
        debut = i + 1;
        switch (u) {
        case u'"': Sortie += QLatin1StringView("\\\""); break;
        case u'\\': Sortie += QLatin1StringView("\\\\"); break;
        case 0x8: Sortie += QLatin1StringView("\\b"); break;
        case 0xc: Sortie += QLatin1StringView("\\f"); break;
        case 0xa: Sortie += QLatin1StringView("\\n"); break;
        case 0xd: Sortie += QLatin1StringView("\\r"); break;
        case 0x9: Sortie += QLatin1StringView("\\t"); break;
        default:
            // Other controls, and a lone surrogate, which has no UTF-8.
            Sortie += QLatin1StringView("\\u");
            for (int decalage = 12; decalage >= 0; decalage -= 4)
                Sortie += QLatin1Char(Hex[(u >> decalage) & 0xf]);
        }
    }
    Sortie += Texte.mid(debut);
    Sortie += u'"';
}

QString Chaine(QStringView Texte)
{
    QString s;
    AjouterChaine(s, Texte);
    return s;
}

} // namespace QELJSON
