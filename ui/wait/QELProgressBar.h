#pragma once
// The program's progress bar: the theme's track and chunk, and a centred
// text (the percentage, or a text of its own) drawn character by character,
// white over the filled part and in the grid's text colour elsewhere, so
// that it stays readable wherever the bar stands.

#include "ui/theme/Couleur.h"

#include <QWidget>

class TQELProgressBar : public QWidget
{
    Q_OBJECT
public:
    explicit TQELProgressBar(QWidget* Parent = nullptr);

    int Min() const { return FMin; }
    void SetMin(int Valeur);
    int Max() const { return FMax; }
    void SetMax(int Valeur);
    int Position() const { return FPosition; }
    // Outside Min..Max the value is brought back to the nearest bound.
    void SetPosition(int Valeur);
    bool Smooth() const { return FSmooth; }
    void SetSmooth(bool Valeur) { FSmooth = Valeur; }
    // clDefault: the theme's colours.
    TColor BarColor() const { return FBarColor; }
    void SetBarColor(TColor Valeur);
    TColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TColor Valeur);
    bool AfficherPourcentage() const { return FAfficherPourcentage; }
    void SetAfficherPourcentage(bool Valeur);
    // Shown in place of the percentage when not empty.
    QString Texte() const { return FTexte; }
    void SetTexte(const QString& Valeur);

    // Position + 1, or back to 0 once at Max.
    void StepUp();
    // Position - 1 while above Min.
    void StepDown();

    // The filled share, 0 to 1: 0 when Min is negative, when the position is
    // out of bounds or when Min = Max.
    double Fraction() const;
    // What the bar writes: Texte, else the rounded percentage and "%", else
    // nothing.
    QString TexteAffiche() const;

    // One character of the text as painted: its left edge and whether it
    // lies (by its middle) over the filled part.
    struct TCaractere
    {
        QString Texte;
        int X = 0;
        bool Blanc = false;
    };
    QList<TCaractere> DisposerTexte(const QRect& Zone, int FinRemplie) const;

    QSize sizeHint() const override { return {128, 18}; }

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    void CalculerIncrement();

    int FMax = 100;
    int FMin = 0;
    int FPosition = 0;
    int FMaxIncrement = 1;
    int FOldBlockPos = 0;
    int FOldPos = 0;
    bool FAfficherPourcentage = true;
    bool FSmooth = false;
    QString FTexte;
    TColor FBarColor = clDefault;
    TColor FBackgroundColor = clDefault;
};
