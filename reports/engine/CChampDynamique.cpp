#include "reports/engine/CChampDynamique.h"

TEnregVEQ TCChampDynamique::Copier() const
{
    TEnregChampDyna e(TCLabel::Copier());
    e.SetCode(FCode);
    e.SetTypeChamp(FTypeChamp);
    return e;
}

void TCChampDynamique::Coller(const TEnregVEQ& Enreg)
{
    TCLabel::Coller(Enreg);
    const TEnregChampDyna e(Enreg);
    FCode = e.Code();
    FTypeChamp = static_cast<TTypeChamp>(e.TypeChamp());
}
