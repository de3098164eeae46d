#pragma once
// Where a button draws its glyph and its caption, shared by the bitmap and
// speed buttons.

#include <QPoint>
#include <QRect>
#include <QSize>

enum TButtonLayout
{
    blGlyphLeft,
    blGlyphRight,
    blGlyphTop,
    blGlyphBottom
};

struct TParametresDisposition
{
    QRect Client;
    QSize TailleTexte;  // the caption measured on one line
    QSize TailleGlyphe; // one glyph cell
    TButtonLayout Disposition = blGlyphLeft;
    int Marge = -1;     // -1: computed
    int Espacement = 4; // -1: computed
    bool DroiteAGauche = false;
    // The picture comes from the caption image registry.
    bool ImageLibelle = false;
    // Width of the whole button (for the narrow-button rule).
    int LargeurBouton = 0;
};

struct TDispositionBouton
{
    QPoint PositionGlyphe;
    QRect RectTexte;
    int Espacement = 0;
    // The caption is too wide next to its picture: shown without a
    // trailing "...".
    bool Etroit = false;
};

TDispositionBouton CalculerDispositionBouton(const TParametresDisposition& P);
