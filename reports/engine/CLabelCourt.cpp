/*
 * Stores a label in the short record and reads it back, cutting the texts to the record's lengths.
 * The two font functions convert between a QFont with its colour and the stored form, and are
 * usable without a label. Copier and Coller rely on them in place of the base label's own font
 * conversion.
 */
#include "reports/engine/CLabelCourt.h"

#include "reports/printers/Arrondis.h"

TEnregFonte FonteVersEnreg(const QFont& Police, const QColor& Couleur)
{
    TEnregFonte f;
    f.Name = Police.family().left(32);
    // pixelSize() is -1 for a font set in points, so points become pixels first: 12 points give 16
    // pixels, stored as 12.
    f.Size = MulDiv(Police.pixelSize() > 0 ? Police.pixelSize() : qRound(Police.pointSizeF() * 96 / 72), 72, 96);
    f.Color = CouleurEnVEQ(Couleur);
    f.Style =
        static_cast<TFontStyles>((Police.bold() ? fsBold : 0) | (Police.italic() ? fsItalic : 0)
                                 | (Police.underline() ? fsUnderline : 0) | (Police.strikeOut() ? fsStrikeOut : 0));
    return f;
}

void EnregVersFonte(const TEnregFonte& Enreg, QFont& Police, QColor& Couleur)
{
    Police.setFamily(Enreg.Name);
    // A stored size of 0 still gives a font of one pixel.
    Police.setPixelSize(std::max(1, MulDiv(Enreg.Size, 96, 72)));
    Police.setBold(Enreg.Style & fsBold);
    Police.setItalic(Enreg.Style & fsItalic);
    Police.setUnderline(Enreg.Style & fsUnderline);
    Police.setStrikeOut(Enreg.Style & fsStrikeOut);
    Couleur = CouleurVEQ(Enreg.Color);
}

TEnregVEQ TCLabelCourt::Copier() const
{
    TEnregLabelCourt e(EnregBase());
    e.SetBoundsRect(RectEnVEQ(BoundsRect()));
    // Only the record is cut; the label itself keeps its full caption.
    e.SetCaption(Caption().left(64));
    e.SetTransparent(Transparent());
    e.SetAutoSize(AutoSize());
    e.SetColor(CouleurEnVEQ(Color(), e.Color()));
    e.SetFonte(FonteVersEnreg(Font(), FontColor()));
    e.SetAlignment(Alignment());
    e.SetAncreStyle(AncreStyle());
    return e;
}

void TCLabelCourt::Coller(const TEnregVEQ& Enreg)
{
    GarderEnreg(Enreg);
    const TEnregLabelCourt e(Enreg);
    const QRect r = VEQEnRect(e.BoundsRect());
    SetBounds(r.x(), r.y(), r.width(), r.height());
    SetCaption(e.Caption());
    SetTransparent(e.Transparent());
    SetAutoSize(e.AutoSize());
    SetColor(CouleurVEQ(e.Color()));
    QFont police;
    QColor couleur;
    EnregVersFonte(e.Fonte(), police, couleur);
    SetFont(police);
    SetFontColor(couleur);
    SetAlignment(e.Alignment());
    SetAncreStyle(e.AncreStyle());
}
