#pragma once
// An angled label (its text turned by an angle, counter-clockwise, with an
// optional grey relief one pixel right and down) and the watermark built
// on it. The label takes the size of its turned text.

#include "reports/engine/CLabel.h"

#include <QSize>
#include <QSizeF>

class TCXLabel : public TCLabel
{
public:
    TCXLabel();

    TTypeEnreg TypeEnreg() const override { return teXLabel; }
    TEnregVEQ Copier() const override;
    void Coller(const TEnregVEQ& Enreg) override;

    int Angle() const { return FAngle; }
    // Stored between -179 and 180.
    void SetAngle(int A);
    bool Relief() const { return FRelief; }
    void SetRelief(bool R);
    void SetCaption(const QString& C) override;
    // The label takes the size of its turned text.
    void AjusterTaille();

    void Imprime(TDestinationImpression D, QRect& R) override;
    void Paint(QPainter& P) const override;
    // Draws the turned caption with its box's corner at (X0, Y0), in design
    // pixels of C.
    void DessinerTexteIncline(QPainter& C, int X0, int Y0) const;
    // The box of the turned caption (empty for an empty caption).
    QSize Boite() const;

    static int NormaliserAngle(int A);
    // The box of a text of that extent turned by the angle.
    static QSize TailleTournee(int Angle, const QSizeF& Texte, bool Relief);
    // Where the text's own corner stands in that box.
    static QPoint OrigineTexte(int Angle, const QSizeF& Texte, const QSize& Boite);

private:
    int FAngle = 0;
    bool FRelief = false;
};

// A watermark: an angled label, possibly made for one run only.
class TCTampon : public TCXLabel
{
public:
    bool Temporaire() const { return FTemporaire; }
    void SetTemporaire(bool T) { FTemporaire = T; }

private:
    bool FTemporaire = false;
};
