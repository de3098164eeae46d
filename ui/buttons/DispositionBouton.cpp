/*
 * Computes where a glyph and a caption go in a button, without drawing or keeping any state. It
 * works along one axis, horizontal or vertical by layout, centres both parts on the other axis,
 * then shifts the result to the client area's corner. Negative spacing and a margin of -1 are
 * worked out from the free room.
 */
#include "ui/buttons/DispositionBouton.h"

TDispositionBouton CalculerDispositionBouton(const TParametresDisposition& P)
{
    TDispositionBouton r;
    TButtonLayout disposition = P.Disposition;
    // Only left and right swap; top and bottom layouts stay as they are.
    if (P.DroiteAGauche) {
        if (disposition == blGlyphLeft)
            disposition = blGlyphRight;
        else if (disposition == blGlyphRight)
            disposition = blGlyphLeft;
    }
    int espacement = P.Espacement;
    int marge = P.Marge;
    // A caption picture leaves room for its caption: a narrow button gets
    // 2 pixels of spacing and loses its trailing dots.
    if (P.ImageLibelle && P.TailleGlyphe.width() + espacement + P.TailleTexte.width() >= P.LargeurBouton - espacement) {
        // For example a glyph of 16, spacing of 4 and caption of 60 make 80, which reaches 80 - 4
        // = 76 on an 80-pixel button: narrow.
        espacement = 2;
        r.Etroit = true;
    }

    const QSize client = P.Client.size();
    const bool horizontal = disposition == blGlyphLeft || disposition == blGlyphRight;
    QPoint glyphe;
    QPoint texte;
    if (horizontal) {
        glyphe.setY((client.height() - P.TailleGlyphe.height()) / 2);
        texte.setY((client.height() - P.TailleTexte.height()) / 2);
    } else {
        glyphe.setX((client.width() - P.TailleGlyphe.width()) / 2);
        texte.setX((client.width() - P.TailleTexte.width()) / 2);
    }

    const int tailleClient = horizontal ? client.width() : client.height();
    const int tailleGlyphe = horizontal ? P.TailleGlyphe.width() : P.TailleGlyphe.height();
    const int tailleTexte = horizontal ? P.TailleTexte.width() : P.TailleTexte.height();
    // With one part missing there is nothing to space, and the 0 also replaces a negative spacing
    // before the tests below.
    if (P.TailleTexte.width() == 0 || P.TailleGlyphe.width() == 0)
        espacement = 0;
    // With a client of 100, glyph 16 and caption 40: both computed gives 44 / 3 = 14 for margin
    // and spacing; a spacing of 4 gives a margin of 40 / 2 = 20.
    if (marge == -1) {
        if (espacement < 0) {
            marge = (tailleClient - tailleGlyphe - tailleTexte) / 3;
            espacement = marge;
        } else {
            marge = (tailleClient - tailleGlyphe - espacement - tailleTexte) / 2;
        }
    } else if (espacement < 0) {
        espacement = (tailleClient - marge - tailleGlyphe - tailleTexte) / 2;
    }

    // Along the layout axis: glyph first or last; with a caption picture the
    // glyph stands 4 pixels from its edge and the caption is centred in the
    // room left.
    const int reste = tailleClient - 4 - tailleGlyphe - espacement - tailleTexte;
    int posGlyphe;
    int posTexte;
    const bool glypheEnTete = disposition == blGlyphLeft || disposition == blGlyphTop;
    // The margin plays no part with a caption picture. With a client of 100, glyph 16, spacing 4
    // and caption 40, reste is 36, so a caption after its glyph starts at 4 + 16 + 18 = 38.
    if (P.ImageLibelle) {
        posGlyphe = glypheEnTete ? 4 : tailleClient - 4 - tailleGlyphe;
        posTexte = glypheEnTete ? 4 + tailleGlyphe + reste / 2 : reste / 2;
    } else {
        posGlyphe = glypheEnTete ? marge : tailleClient - marge - tailleGlyphe;
        posTexte = glypheEnTete ? marge + tailleGlyphe + espacement : posGlyphe - espacement - tailleTexte;
    }
    if (horizontal) {
        glyphe.setX(posGlyphe);
        texte.setX(posTexte);
    } else {
        glyphe.setY(posGlyphe);
        texte.setY(posTexte);
    }

    r.PositionGlyphe = glyphe + P.Client.topLeft();
    r.RectTexte = QRect(texte + P.Client.topLeft(), P.TailleTexte);
    r.Espacement = espacement;
    return r;
}
