/*
 * A widget that sizes itself to its turned caption and paints it. Setters that change the text's
 * extent go through Ajuster, which fixes the size from TailleTournee; paintEvent then asks
 * OrigineTexte where to start drawing within that size. Both geometry functions are static and
 * work from the same angle and unturned text size, so they must stay in agreement or the text is
 * clipped.
 */
#include "reports/quickrep/XLabel.h"

#include "ui/theme/DataModuleTheme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>
#include <numbers>

namespace {

double Radians(int Angle)
{
    return Angle * std::numbers::pi / 180.0;
}

// Drops the sign, since offsets inside the label are counted from its edges: cos(120°) × 100 = -50
// gives 50.
int Arrondi(double Valeur)
{
    return int(std::lround(std::abs(Valeur)));
}

// Without a theme object the label paints as in the light theme.
bool ThemeSombre()
{
    const TDataModuleTheme* theme = ObtenirThemeDataModule();
    return theme != nullptr && theme->EstThemeSombre();
}

} // namespace

TXLabel::TXLabel(QWidget* Parent) : QWidget(Parent)
{
    QFont police = font();
    police.setFamilies({QStringLiteral("Arial")});
    setFont(police);
    Ajuster();
}

int TXLabel::NormaliserAngle(int Valeur)
{
    // The remainder keeps the sign of Valeur, so one turn is enough to correct it: 270 becomes -90
    // and -270 becomes 90. Both 180 and -180 stay as they are.
    int angle = Valeur % 360;
    if (angle > 180)
        angle -= 360;
    else if (angle < -180)
        angle += 360;
    return angle;
}

void TXLabel::SetAngle(int Valeur)
{
    FAngle = NormaliserAngle(Valeur);
    Ajuster();
    update();
}

void TXLabel::SetRelief(bool Valeur)
{
    FRelief = Valeur;
    Ajuster();
    update();
}

void TXLabel::SetCaption(const QString& Valeur)
{
    FCaption = Valeur;
    Ajuster();
    update();
}

void TXLabel::SetTransparent(bool Valeur)
{
    FTransparent = Valeur;
    update();
}

void TXLabel::SetAlign(TAlignXLabel Valeur)
{
    FAlign = Valeur;
    Ajuster();
}

void TXLabel::SetCouleur(const QColor& Valeur)
{
    FCouleur = Valeur;
    update();
}

void TXLabel::SetCouleurTexte(const QColor& Valeur)
{
    FCouleurTexte = Valeur;
    update();
}

QSizeF TXLabel::TailleTexte() const
{
    const QFontMetricsF mesure(font());
    return QSizeF(mesure.horizontalAdvance(FCaption), mesure.height());
}

// The bounding box of the turned rectangle, plus one pixel each way for the shadow. A 100 × 20
// text at 30° gives 97 × 67, or 98 × 68 in relief.
QSize TXLabel::TailleTournee(int Angle, QSizeF Texte, bool Relief)
{
    const double a = Radians(Angle);
    const int relief = Relief ? 1 : 0;
    const int largeur =
        int(std::lround(std::abs(std::cos(a)) * Texte.width() + std::abs(std::sin(a)) * Texte.height())) + relief;
    const int hauteur =
        int(std::lround(std::abs(std::sin(a)) * Texte.width() + std::abs(std::cos(a)) * Texte.height())) + relief;
    return QSize(largeur, hauteur);
}

QPoint TXLabel::OrigineTexte(int Angle, QSizeF Texte, QSize Label)
{
    const double a = Radians(Angle);
    // The corner slides along a different edge in each quadrant. For a 100 × 20 text: at 30° it is
    // on the left edge, 50 down; at -30° on the top edge, 10 in; at 120° on the bottom edge, 50
    // in; at -120° on the right edge, 10 down. Angle must already be normalised, as the last case
    // takes whatever is below -90.
    if (Angle >= 0 && Angle <= 90)
        return QPoint(0, Arrondi(std::sin(a) * Texte.width()));
    if (Angle >= -90 && Angle < 0)
        return QPoint(Arrondi(std::sin(a) * Texte.height()), 0);
    if (Angle > 90)
        return QPoint(Arrondi(std::cos(a) * Texte.width()), Label.height());
    return QPoint(Label.width(), Arrondi(std::cos(a) * Texte.height()));
}

void TXLabel::Ajuster()
{
    const QSize taille = TailleTournee(FAngle, TailleTexte(), FRelief);
    // A docked label keeps free the dimension its layout stretches; axClient fixes neither.
    if (FAlign == axAucun || FAlign == axHaut || FAlign == axBas)
        setFixedHeight(taille.height());
    if (FAlign == axAucun || FAlign == axGauche || FAlign == axDroite)
        setFixedWidth(taille.width());
}

void TXLabel::changeEvent(QEvent* Event)
{
    // A new font changes the text's measures without passing through a setter.
    if (Event->type() == QEvent::FontChange)
        Ajuster();
    QWidget::changeEvent(Event);
}

void TXLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (!FTransparent)
        p.fillRect(rect(), FCouleur);
    const QSizeF texte = TailleTexte();
    const QPoint origine = OrigineTexte(FAngle, texte, size());
    const qreal ascent = QFontMetricsF(font()).ascent();
    // The text's top-left corner at the origin, turned counter-clockwise.
    auto dessiner = [&](QPoint Ou, const QColor& Couleur) {
        p.save();
        p.translate(Ou);
        // QPainter turns clockwise for positive angles, hence the minus sign.
        p.rotate(-FAngle);
        p.setPen(Couleur);
        // drawText places the baseline, so the text goes down by the ascent to put its top at the
        // origin.
        p.drawText(QPointF(0, ascent), FCaption);
        p.restore();
    };
    // The shadow goes first so that the text covers it.
    if (FRelief)
        dessiner(origine + QPoint(1, 1), QColor(128, 128, 128));
    QColor couleur = FCouleurTexte;
    if (ThemeSombre())
        couleur = QColor(255 - couleur.red(), 255 - couleur.green(), 255 - couleur.blue());
    dessiner(origine, couleur);
}
