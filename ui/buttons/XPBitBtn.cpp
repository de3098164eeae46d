/*
 * Paints the dialog button and the flat tool button with their own glyph and caption placement,
 * leaving only the frame to the Qt style. Both measure their parts, pass them to
 * CalculerDispositionBouton, then draw the caption and hand the picture to DessinerGlyphe.
 * TXPBitBtn works out its picture and layout afresh on each call, so its setters only store a
 * value and ask for a repaint, and for a new size where the picture changes. Its sizing, painting
 * and LibelleAffiche thus follow the same rules.
 */
#include "ui/buttons/XPBitBtn.h"

#include "ui/theme/DataModuleTheme.h"
#include "ui/theme/ReferentielImage.h"
#include "ui/theme/StyleTheme.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

QString SansMnemonique(QString Texte)
{
    // "&&" is a literal ampersand, a lone "&" marks the mnemonic.
    Texte.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    // The literal pairs are set aside as \x01 first, or this would remove them too: "Sel &&
    // &Poivre" becomes "Sel & Poivre".
    Texte.remove(u'&');
    Texte.replace(u'\x01', u'&');
    return Texte;
}

QString SansPointsFinaux(const QString& Texte)
{
    // Three separate dots are meant; a single ellipsis character is left in place.
    return Texte.endsWith(QLatin1String("...")) ? Texte.chopped(3) : Texte;
}

} // namespace

QImage CopieGrise(const QImage& Image)
{
    // In this format each pixel is one QRgb with plain, not premultiplied, colours, which the cast
    // and the mean below rely on. The caller's image is not changed.
    QImage gris = Image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < gris.height(); ++y) {
        auto* ligne = reinterpret_cast<QRgb*>(gris.scanLine(y));
        for (int x = 0; x < gris.width(); ++x) {
            const QRgb p = ligne[x];
            const int m = (qRed(p) + qGreen(p) + qBlue(p)) / 3;
            ligne[x] = qRgba(m, m, m, qAlpha(p));
        }
    }
    return gris;
}

void DessinerGlyphe(QPainter& Canvas, const QImage& Glyphe, const QPoint& Position, int NbGlyphes, int Etat, bool Actif)
{
    if (Glyphe.isNull())
        return;
    // Keeps the division below away from zero.
    NbGlyphes = qMax(1, NbGlyphes);
    const int largeur = Glyphe.width() / NbGlyphes;
    // A strip of several cells is not greyed, even for a disabled button; it goes through the cell
    // choice below.
    if (!Actif && NbGlyphes == 1) {
        Canvas.drawImage(Position, CopieGrise(Glyphe));
        return;
    }
    int cellule = (Etat >= 2 && Etat <= 4) ? Etat : 1;
    // A state the strip has no cell for falls back to the first: state 4 on a two-cell strip draws
    // cell 1.
    if (cellule > NbGlyphes)
        cellule = 1;
    Canvas.drawImage(Position, Glyphe, QRect((cellule - 1) * largeur, 0, largeur, Glyphe.height()));
}

// ---- TXPBitBtn -------------------------------------------------------------

TXPBitBtn::TXPBitBtn(QWidget* Parent) : QPushButton(Parent)
{ }

TXPBitBtn::TXPBitBtn(const QString& Caption, QWidget* Parent) : QPushButton(Caption, Parent)
{ }

void TXPBitBtn::SetImageAuto(bool Auto)
{
    FImageAuto = Auto;
    update();
}

void TXPBitBtn::SetGlyph(const QImage& Glyphe, int NumGlyphs)
{
    FGlyphe = Glyphe;
    FNbGlyphes = qMax(1, NumGlyphs);
    // sizeHint counts the picture's width and height, so the parent layout has to ask for it
    // again.
    updateGeometry();
    update();
}

void TXPBitBtn::SetImages(const QList<QImage>* Images, int ImageIndex)
{
    // Only the pointer is kept: the list must outlive its use here, or be replaced by nullptr
    // first. While it is set it takes precedence over the glyph.
    FImages = Images;
    FImageIndex = ImageIndex;
    updateGeometry();
    update();
}

void TXPBitBtn::SetLayout(TButtonLayout Disposition)
{
    FDisposition = Disposition;
    update();
}

void TXPBitBtn::SetMargin(int Marge)
{
    // -1 lets the layout work the margin out, which centres glyph and caption as a group.
    FMarge = Marge;
    update();
}

void TXPBitBtn::SetSpacing(int Espacement)
{
    FEspacement = Espacement;
    update();
}

bool TXPBitBtn::ImageDuLibelle() const
{
    // Tells that the caption decides the picture, not that one was found; callers that need a
    // picture test Image() as well.
    return FImageAuto && !FImages && FGlyphe.isNull();
}

QImage TXPBitBtn::Image() const
{
    if (ImageDuLibelle())
        return ReferentielImage().TrouverImage(text());
    // An index outside the list gives a null image, which is laid out and drawn as no picture.
    if (FImages)
        return FImageIndex >= 0 && FImageIndex < FImages->size() ? FImages->at(FImageIndex) : QImage();
    return FGlyphe;
}

TDispositionBouton TXPBitBtn::Disposition() const
{
    const QImage image = Image();
    const bool imageLibelle = ImageDuLibelle() && !image.isNull();
    // The cell count belongs to the glyph strip; a caption picture or a list image is one whole
    // cell.
    const int cellules = imageLibelle || FImages ? 1 : FNbGlyphes;
    TParametresDisposition p;
    p.Client = rect();
    p.TailleGlyphe = image.isNull() ? QSize(0, 0) : QSize(image.width() / cellules, image.height());
    p.TailleTexte = fontMetrics().size(Qt::TextSingleLine, SansMnemonique(text()));
    // A zero size, whatever the font metrics give for empty text, makes the layout drop the
    // spacing.
    if (text().isEmpty())
        p.TailleTexte = QSize(0, 0);
    p.Disposition = FDisposition;
    p.Marge = FMarge;
    p.Espacement = FEspacement;
    p.DroiteAGauche = layoutDirection() == Qt::RightToLeft;
    p.ImageLibelle = imageLibelle;
    p.LargeurBouton = width();
    TDispositionBouton d = CalculerDispositionBouton(p);
    if (d.Etroit && text().endsWith(QLatin1String("..."))) {
        // The caption shown is shorter: place it again.
        p.Espacement = d.Espacement;
        // The second pass measures the caption without its dots. The huge width keeps the narrow
        // rule from applying again, and only the positions are copied back, so d.Etroit stays true
        // for the callers.
        p.TailleTexte = fontMetrics().size(Qt::TextSingleLine, SansMnemonique(SansPointsFinaux(text())));
        p.LargeurBouton = 1 << 20;
        const TDispositionBouton etroit = CalculerDispositionBouton(p);
        d.PositionGlyphe = etroit.PositionGlyphe;
        d.RectTexte = etroit.RectTexte;
    }
    return d;
}

QString TXPBitBtn::LibelleAffiche() const
{
    const TDispositionBouton d = Disposition();
    return SansMnemonique(d.Etroit ? SansPointsFinaux(text()) : text());
}

QSize TXPBitBtn::sizeHint() const
{
    QSize s = QPushButton::sizeHint();
    const QImage image = Image();
    // The picture's cell and the spacing widen the style's own size; the height leaves at least 6
    // pixels beyond the picture.
    if (!image.isNull())
        s = QSize(s.width() + image.width() / (FImages || ImageDuLibelle() ? 1 : FNbGlyphes) + FEspacement,
                  qMax(s.height(), image.height() + 6));
    return s;
}

int TXPBitBtn::EtatGlyphe() const
{
    // The order sets the priority: disabled beats pressed, and pressed beats hot.
    if (!isEnabled())
        return 4;
    if (isDown())
        return 3;
    if (underMouse())
        return 2;
    return 1;
}

void TXPBitBtn::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Text and icon are emptied so that the style draws the frame alone; both are drawn below at
    // the computed places.
    option.text.clear();
    option.icon = QIcon();
    p.drawControl(QStyle::CE_PushButtonBevel, option);

    const TDispositionBouton d = Disposition();
    // The caption takes the style's text colour for the button's state.
    QColor couleur = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
    if (const TStyleTheme* style =
            ObtenirThemeDataModule()->EstThemeActif() ? ObtenirThemeDataModule()->StyleEnCours() : nullptr) {
        // The first match wins, so a focused button under the mouse counts as hot, not as
        // defaulted.
        const TThemedElement element = !isEnabled() ? tbPushButtonDisabled
            : isDown()                              ? tbPushButtonPressed
            : underMouse()                          ? tbPushButtonHot
            : (hasFocus() || isDefault())           ? tbPushButtonDefaulted
                                                    : tbPushButtonNormal;
        // clDefault means the theme sets no colour for this state, and the palette's colour stays.
        if (style->Element(element).Texte != clDefault)
            couleur = VersQColor(style->Element(element).Texte);
    }
    // The "&" stays in, since TextShowMnemonic turns it into the underline; the measuring had left
    // it out.
    const QString libelle = d.Etroit ? SansPointsFinaux(text()) : text();
    p.setPen(couleur);
    // One more pixel on each side, with centring and no clipping, keeps edge strokes from being
    // cut without moving the caption.
    p.drawText(d.RectTexte.adjusted(-1, 0, 1, 0), Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextDontClip, libelle);

    const QImage image = Image();
    const bool uneCellule = FImages || ImageDuLibelle();
    DessinerGlyphe(p, image, d.PositionGlyphe, uneCellule ? 1 : FNbGlyphes, EtatGlyphe(), isEnabled());
}

// ---- TXPSpeedButton ----------------------------------------------------------

TXPSpeedButton::TXPSpeedButton(QWidget* Parent) : QToolButton(Parent)
{
    // The same size as sizeHint, for a button placed without a layout.
    resize(50, 25);
    setAutoRaise(true);
}

void TXPSpeedButton::SetGlyph(const QImage& Glyphe, int NumGlyphs)
{
    FGlyphe = Glyphe;
    FNbGlyphes = qMax(1, NumGlyphs);
    // No updateGeometry here: sizeHint is fixed, whatever the glyph.
    update();
}

void TXPSpeedButton::SetLayout(TButtonLayout Disposition)
{
    FDisposition = Disposition;
    update();
}

void TXPSpeedButton::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    p.drawComplexControl(QStyle::CC_ToolButton, option);

    // Margin and spacing keep their defaults, -1 and 4, and ImageLibelle stays false, so the
    // narrow-button rule never applies here.
    TParametresDisposition param;
    param.Client = rect();
    param.TailleGlyphe = FGlyphe.isNull() ? QSize(0, 0) : QSize(FGlyphe.width() / FNbGlyphes, FGlyphe.height());
    param.TailleTexte = text().isEmpty() ? QSize(0, 0) : fontMetrics().size(Qt::TextSingleLine, SansMnemonique(text()));
    param.Disposition = FDisposition;
    param.DroiteAGauche = layoutDirection() == Qt::RightToLeft;
    param.LargeurBouton = width();
    const TDispositionBouton d = CalculerDispositionBouton(param);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    p.drawText(d.RectTexte.adjusted(-1, 0, 1, 0), Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextDontClip, text());
    // The same priority as TXPBitBtn::EtatGlyphe.
    const int etat = !isEnabled() ? 4 : isDown() ? 3 : underMouse() ? 2 : 1;
    DessinerGlyphe(p, FGlyphe, d.PositionGlyphe, FNbGlyphes, etat, isEnabled());
}
