/*
 * Prints the line only on a page that has no room left for one more detail band, and shows it in
 * the designer.
 */
#include "reports/engine/CFormesDerivees.h"

#include "reports/engine/CBande.h"

bool TCLigneDer::DoitImprimer(int HauteurPage) const
{
    if (ModeConception())
        return true;
    const TCBande* bande = BandeMere();
    // With line bottom 930, band 30 and footer 50, 1010 exceeds a page of 1000: it prints.
    return bande && bande->TypeBande() == tbDetail && Top() + Height() + bande->Height() + FHauteurBDP > HauteurPage;
}

void TCLigneDer::Imprime(TDestinationImpression D, QRect& R)
{
    const int hauteurPage = ImpressionVEQ() ? ImpressionVEQ()->HauteurPageOrg() : IMoteurComposants::HauteurPageDefaut;
    if (!DoitImprimer(hauteurPage)) {
        R = QRect(QPoint(0, 0), QPoint(0, 0));
        return;
    }
    TCHBLigne::Imprime(D, R);
}

void TCLigneDer::Paint(QPainter& P) const
{
    if (ModeConception())
        TCHBLigne::Paint(P);
}
