#include "reports/quickrep/PageQR.h"

#include <QPainter>

void TPageQR::Dessiner(QPainter& Painter) const
{
    Painter.save();
    Painter.setRenderHint(QPainter::TextAntialiasing);
    // A picture replays within a saved state: the font and pen set here for
    // the texts hold across pictures.
    bool premier = true;
    for (const TTraceQR& trace : Traces) {
        if (const auto* image = std::get_if<QPicture>(&trace)) {
            Painter.drawPicture(0, 0, *image);
            continue;
        }
        const auto& texte = std::get<TTraceTexteQR>(trace);
        if (premier || Painter.font() != texte.Police)
            Painter.setFont(texte.Police);
        if (premier || Painter.pen().color() != texte.Couleur)
            Painter.setPen(texte.Couleur);
        premier = false;
        Painter.drawText(texte.Zone, texte.Drapeaux, texte.Texte);
    }
    Painter.restore();
}
