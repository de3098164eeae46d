/*
 * Copies a break band to and from its record: the base class handles the common part first, then
 * the three break settings follow.
 */
#include "reports/engine/CRupture.h"

TCRupture::TCRupture()
{
    SetTypeBande(tbDebutRupture);
}

TEnregVEQ TCRupture::Copier() const
{
    TEnregBande e(TCBande::Copier());
    e.SetNouvellePage(FNouvellePage);
    e.SetLectureAvance(FLecture);
    e.SetChampRupture(FChamp);
    return e;
}

void TCRupture::Coller(const TEnregVEQ& Enreg)
{
    TCBande::Coller(Enreg);
    const TEnregBande e(Enreg);
    FNouvellePage = e.NouvellePage();
    FLecture = e.LectureAvance();
    FChamp = e.ChampRupture();
}
