#pragma once
// Shapes that only preset their figure (written and read back as plain
// shapes), and the derived line: a bottom line under the last detail
// record that fits on a page, closing a ruled table at the page's foot.

#include "reports/engine/CShape.h"

template <TCShapeType Figure>
class TCFormeDerivee : public TCShape
{
public:
    TCFormeDerivee() { SetShape(Figure); }
};

using TCCercle = TCFormeDerivee<cstEllipse>;
using TCRRect = TCFormeDerivee<cstRoundRect>;
using TCVGLigne = TCFormeDerivee<cstVGLigne>;
using TCVDLigne = TCFormeDerivee<cstVDLigne>;
using TCHHLigne = TCFormeDerivee<cstHHLigne>;
using TCHBLigne = TCFormeDerivee<cstHBLigne>;
using TCGDLigne = TCFormeDerivee<cstGDLigne>;
using TCDGLigne = TCFormeDerivee<cstDGLigne>;
using TCHGArc = TCFormeDerivee<cstHGArc>;
using TCHDArc = TCFormeDerivee<cstHDArc>;
using TCBDArc = TCFormeDerivee<cstBDArc>;
using TCBGArc = TCFormeDerivee<cstBGArc>;
using TCPoints = TCFormeDerivee<cstPoints>;

class TCLigneDer : public TCHBLigne
{
public:
    TTypeEnreg TypeEnreg() const override { return teLigneDer; }

    // The page footer's height (the template's last band), set at load.
    int HauteurBDP() const { return FHauteurBDP; }
    void SetHauteurBDP(int H) { FHauteurBDP = H; }

    // Whether the line prints: in the designer, or in the detail band when
    // another detail band would not fit above the footer of a page of that
    // height.
    bool DoitImprimer(int HauteurPage) const;
    // Prints when DoitImprimer (the engine's page height); else nothing is
    // drawn and R is (0, 0, 0, 0).
    void Imprime(TDestinationImpression D, QRect& R) override;
    // Seen in the designer only.
    void Paint(QPainter& P) const override;

private:
    int FHauteurBDP = 0;
};
