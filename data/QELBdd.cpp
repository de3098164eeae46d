#include "data/QELBdd.h"

#include "foundation/SysUtils.h"

QString QELBdd::ExtraireOrdre(const QString& Requete)
{
    qsizetype i = 0;
    while (i < Requete.size() && Requete.at(i).unicode() <= 0x20)
        ++i;
    while (i < Requete.size() && Requete.at(i) == u'(')
        ++i;
    const qsizetype blanc = Requete.indexOf(u' ', i);
    return UpperCase(Requete.mid(i, blanc < 0 ? -1 : blanc - i));
}
