#pragma once
// A text label of the template, and its white-on-black variant. Every cut,
// wrap and font fit is decided on the font's unhinted metrics in design
// pixels (96 per inch), then drawn scaled to the destination, so a label
// breaks alike on screen, on the recorders, in a PDF and on the printer.

#include "reports/engine/CComposant.h"

#include <QFont>
#include <QHash>
#include <QStringList>

#include <vector>

// The record new labels take their caption, size, transparency, alignment,
// anchor, colour and font from (the designer may change it).
TEnregLabel& EnregLabelDefaut();

class TCLabel : public TCComposant
{
public:
    TCLabel();

    TTypeEnreg TypeEnreg() const override { return teLabel; }
    TEnregVEQ Copier() const override;
    void Coller(const TEnregVEQ& Enreg) override;

    QString Caption() const { return FCaption; }
    virtual void SetCaption(const QString& C) { FCaption = C; }
    // The font in design pixels (its pixel size is the font's height).
    QFont Font() const { return FFont; }
    void SetFont(const QFont& F);
    QColor FontColor() const { return FFontColor; }
    void SetFontColor(const QColor& C) { FFontColor = C; }
    // The font as stored (points at 96 dpi) and back.
    TEnregFonte EnregFonte() const;
    void SetEnregFonte(const TEnregFonte& F);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment A) { FAlignment = A; }
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool A) { FAutoSize = A; }
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool T) { FTransparent = T; }
    bool RetourALaLigne() const { return FRetourALaLigne; }
    void SetRetourALaLigne(bool R) { FRetourALaLigne = R; }
    // The text cannot be seen: its colour is the background's.
    bool Invisible() const { return FFontColor == Color(); }

    void Imprime(TDestinationImpression D, QRect& R) override;
    void Paint(QPainter& P) const override;

    // The printing on a painter given: R as mapped, (Sx, Sy) the
    // destination's pixels per design pixel.
    void ImprimerSur(QPainter& C, const QRect& R, TDestinationImpression D, double Sx, double Sy);
    // The lines printed in a width of W design pixels (wrapped and cut).
    QStringList LignesImprimees(int W) const;
    // The caption with line breaks inserted after blanks so that the lines
    // hold about as many characters as W design pixels take.
    QString CouperEnLignes(int W, const QString& T) const;
    // Fits the longest line of an auto-sized caption to W + 2 pixels by
    // changing the font height one pixel at a time.
    void AjusterPolice(int W);

protected:
    // A line as printed, with its width when it was measured (-1 if not).
    struct TLigneImprimee
    {
        QString Texte;
        double Largeur = -1;
    };
    // LignesImprimees with the widths measured on the way (each line is
    // shaped once for its cut, not again for its alignment).
    std::vector<TLigneImprimee> LignesMesurees(int W) const;

    bool FDessinerTexte = true;
    // Width in design pixels of a text in the label's font.
    double LargeurTexte(const QString& T) const;

private:
    QString FCaption;
    QFont FFont;
    // The widths measured in FPoliceLargeurs: a column's captions and codes
    // come back line after line, each shaped once.
    mutable QHash<QString, double> FLargeurs;
    mutable QFont FPoliceLargeurs;
    QColor FFontColor = Qt::black;
    TAlignment FAlignment = taLeftJustify;
    bool FAutoSize = false;
    bool FTransparent = true;
    bool FRetourALaLigne = false;
};

class TCLabelReverse : public TCLabel
{
public:
    TCLabelReverse();
};

// Design pixels per destination pixel of a printed rectangle: the
// printer's scale on diImprimante, 1 elsewhere.
void EchelleDestination(TDestinationImpression D, double& Sx, double& Sy);
