#include "foundation/checks/CleLuhn.h"

int TCleLuhn::Somme(const QString& Chiffres)
{
    int somme = 0;
    for (qsizetype i = 0; i < Chiffres.size(); ++i) {
        int c = Chiffres[Chiffres.size() - 1 - i].unicode() - u'0';
        if (i % 2 == 1) {
            c *= 2;
            if (c > 9)
                c -= 9;
        }
        somme += c;
    }
    return somme;
}

QString TCleLuhn::AvecCle(const QString& Chiffres)
{
    // The key digit sits in an odd place from the right: it counts as it is,
    // and every other digit moves one place left.
    const int somme = Somme(Chiffres + u'0');
    return Chiffres + QChar(u'0' + (10 - somme % 10) % 10);
}
