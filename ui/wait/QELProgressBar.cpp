/*
 * Keeps a position between two bounds and paints it as a filled share of a groove with text on
 * top. Changes of bounds, colour or text only schedule a paint, while SetPosition paints at once
 * and skips moves that would not show. Painting derives everything from Fraction(): the width of
 * the fill, the percentage and, through the fill's edge, the colour of each character.
 */
#include "ui/wait/QELProgressBar.h"

#include "ui/theme/QELUtilsTheme.h"

#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <QStyleOptionProgressBar>

#include <cmath>

TQELProgressBar::TQELProgressBar(QWidget* Parent) : QWidget(Parent)
{
    resize(128, 18);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(18);
}

void TQELProgressBar::CalculerIncrement()
{
    // Integer division: 0..1000 gives blocks of 10, and 0..50 gives 0, which SetPosition must test
    // before dividing. The position is not clamped again here, so it can lie outside new bounds
    // until the next SetPosition.
    FMaxIncrement = (FMax - FMin) / 100;
    update();
}

void TQELProgressBar::SetMin(int Valeur)
{
    FMin = Valeur;
    CalculerIncrement();
}

void TQELProgressBar::SetMax(int Valeur)
{
    FMax = Valeur;
    CalculerIncrement();
}

void TQELProgressBar::SetPosition(int Valeur)
{
    // std::clamp needs its bounds in order, and Min can exceed Max while they are being set one
    // after the other.
    FPosition = std::clamp(Valeur, std::min(FMin, FMax), std::max(FMin, FMax));
    const int pourcent =
        FMax == FMin ? 0 : static_cast<int>(std::lround(double(FPosition - FMin) / (FMax - FMin) * 100.0));
    // Painting costs: only when the percentage or the block moved.
    const int bloc = FMaxIncrement == 0 ? FPosition : FPosition / FMaxIncrement;
    // With 0..1000, going from 121 to 122 paints nothing (block 12, 12%), but 124 to 125 does, as
    // the percentage rounds to 13. repaint() draws immediately, so a busy loop still shows its
    // progress.
    if (FMaxIncrement == 0 || FPosition % FMaxIncrement == 0 || bloc != FOldBlockPos || pourcent != FOldPos)
        repaint();
    FOldPos = pourcent;
    FOldBlockPos = bloc;
}

void TQELProgressBar::SetBarColor(TColor Valeur)
{
    FBarColor = Valeur;
    update();
}

void TQELProgressBar::SetBackgroundColor(TColor Valeur)
{
    FBackgroundColor = Valeur;
    update();
}

void TQELProgressBar::SetAfficherPourcentage(bool Valeur)
{
    FAfficherPourcentage = Valeur;
    update();
}

void TQELProgressBar::SetTexte(const QString& Valeur)
{
    FTexte = Valeur;
    update();
}

void TQELProgressBar::StepUp()
{
    // The 0 passes through the clamp: with bounds 10..20, a step from 20 lands on 10.
    SetPosition(FPosition == FMax ? 0 : FPosition + 1);
}

void TQELProgressBar::StepDown()
{
    if (FPosition > FMin)
        SetPosition(FPosition - 1);
}

double TQELProgressBar::Fraction() const
{
    // Reversed bounds also end here, since no position can satisfy both comparisons.
    if (FMin < 0 || FPosition < FMin || FPosition > FMax || FMin == FMax)
        return 0.0;
    return double(FPosition - FMin) / (FMax - FMin);
}

QString TQELProgressBar::TexteAffiche() const
{
    if (!FTexte.isEmpty())
        return FTexte;
    if (FAfficherPourcentage)
        return QString::number(std::lround(Fraction() * 100.0)) + u'%';
    return {};
}

QList<TQELProgressBar::TCaractere> TQELProgressBar::DisposerTexte(const QRect& Zone, int FinRemplie) const
{
    const QString texte = TexteAffiche();
    const QFontMetrics mesures(font());
    QList<TCaractere> caracteres;
    int x = Zone.left() + (Zone.width() - mesures.horizontalAdvance(texte)) / 2;
    for (qsizetype i = 0; i < texte.size(); ++i) {
        // A character outside the basic plane is two code units, painted once.
        const qsizetype longueur = texte[i].isHighSurrogate() && i + 1 < texte.size() ? 2 : 1;
        const QString caractere = texte.mid(i, longueur);
        const int largeur = mesures.horizontalAdvance(caractere);
        // The middle decides: a character at 60, 8 wide, is white when the fill ends at 65 but not
        // at 64.
        caracteres.append({caractere, x, x + largeur / 2 < FinRemplie});
        x += largeur;
        // The loop adds the last unit itself, so a surrogate pair advances by two in all.
        i += longueur - 1;
    }
    return caracteres;
}

void TQELProgressBar::paintEvent(QPaintEvent*)
{
    QPainter peintre(this);
    QStyleOptionProgressBar option;
    option.initFrom(this);
    option.minimum = 0;
    option.maximum = 100;
    option.progress = 0;
    if (FBackgroundColor != clDefault)
        option.palette.setColor(QPalette::Base, VersQColor(FBackgroundColor));
    style()->drawControl(QStyle::CE_ProgressBarGroove, &option, &peintre, this);

    const QRect interieur = rect().adjusted(1, 1, -1, -1);
    QRect remplie = interieur;
    // At half way, a widget 128 wide has an interior of 126 and a fill of 63.
    remplie.setWidth(static_cast<int>(std::lround(Fraction() * interieur.width())));
    if (remplie.width() > 0)
        peintre.fillRect(remplie,
                         FBarColor != clDefault ? VersQColor(FBarColor) : palette().color(QPalette::Highlight));

    const QColor normale = VersQColor(QELUtilsTheme::ObtenirCouleurTexteGrille(atcNormal));
    // QRect::right() is the last pixel inside, so adding 1 gives the first one past the fill.
    for (const TCaractere& c : DisposerTexte(interieur, remplie.right() + 1)) {
        peintre.setPen(c.Blanc ? QColor(Qt::white) : normale);
        // The rectangle keeps the full interior width so that a glyph is not cut at its measured
        // advance.
        peintre.drawText(QRect(c.X, interieur.top(), interieur.width(), interieur.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, c.Texte);
    }
}
