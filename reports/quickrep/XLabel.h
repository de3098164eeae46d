#pragma once
// A label drawn at any angle (degrees, counter-clockwise, kept within
// -180..180), optionally in relief (a grey shadow one pixel down and right);
// its size follows the turned text. In the dark theme the text takes the
// negative of its colour. The watermark settings show their sample with it.

#include <QWidget>

// Which of its sides the label's size follows (the control's docking):
// none, top and bottom fix the height; none, left and right the width.
enum TAlignXLabel
{
    axAucun,
    axHaut,
    axBas,
    axGauche,
    axDroite,
    axClient
};

class TXLabel : public QWidget
{
    Q_OBJECT

public:
    explicit TXLabel(QWidget* Parent = nullptr);

    int Angle() const { return FAngle; }
    void SetAngle(int Valeur);
    bool Relief() const { return FRelief; }
    void SetRelief(bool Valeur);
    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& Valeur);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Valeur);
    TAlignXLabel Align() const { return FAlign; }
    void SetAlign(TAlignXLabel Valeur);
    // Background (white at creation) and text colours.
    QColor Couleur() const { return FCouleur; }
    void SetCouleur(const QColor& Valeur);
    QColor CouleurTexte() const { return FCouleurTexte; }
    void SetCouleurTexte(const QColor& Valeur);

    // The angle as the label keeps it: the remainder by 360, then brought
    // into -180..180.
    static int NormaliserAngle(int Valeur);
    // Where the text's top-left corner stands in a label of that size.
    static QPoint OrigineTexte(int Angle, QSizeF Texte, QSize Label);
    // The label's size for a text of that size.
    static QSize TailleTournee(int Angle, QSizeF Texte, bool Relief);

protected:
    void paintEvent(QPaintEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    void Ajuster();
    QSizeF TailleTexte() const;

    int FAngle = 0;
    bool FRelief = false;
    bool FTransparent = false;
    TAlignXLabel FAlign = axAucun;
    QString FCaption;
    QColor FCouleur = Qt::white;
    QColor FCouleurTexte = Qt::black;
};
