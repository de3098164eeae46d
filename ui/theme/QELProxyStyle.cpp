/*
 * Lets Fusion do the drawing and layout, and steps in at three points. Focus rectangles of item
 * views are dropped before Fusion sees them, tick box and radio outlines are drawn over Fusion's
 * result on dark windows, and plain group box captions are placed by the formula of the hooks.
 * Other requests go to the base style unchanged.
 */
#include "ui/theme/QELProxyStyle.h"

#include "ui/theme/StyleHooks.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionGroupBox>

// The proxy takes ownership of the Fusion style, so nothing else may delete it.
TQELProxyStyle::TQELProxyStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{ }

void TQELProxyStyle::drawPrimitive(PrimitiveElement Element, const QStyleOption* Option, QPainter* Painter,
                                   const QWidget* Widget) const
{
    // Grids draw no focus rectangle on the focused cell.
    if (Element == PE_FrameFocusRect && qobject_cast<const QAbstractItemView*>(Widget))
        return;
    QProxyStyle::drawPrimitive(Element, Option, Painter, Widget);
    // On a dark window Fusion outlines an unticked box in a colour darker
    // than the window, which the eye cannot find: draw the outline halfway
    // between the window and its text.
    if ((Element == PE_IndicatorCheckBox || Element == PE_IndicatorRadioButton) && Option &&
        Option->palette.color(QPalette::Window).lightness() < 128) {
        const QColor fond = Option->palette.color(QPalette::Window);
        const QColor texte = Option->palette.color(QPalette::WindowText);
        // Midpoint of each channel: a window at 40 and text at 240 give an outline at 140.
        const QColor trait((fond.red() + texte.red()) / 2, (fond.green() + texte.green()) / 2,
                           (fond.blue() + texte.blue()) / 2);
        Painter->save();
        Painter->setRenderHint(QPainter::Antialiasing, Element == PE_IndicatorRadioButton);
        Painter->setPen(trait);
        Painter->setBrush(Qt::NoBrush);
        // A one-pixel pen also draws on the far edges, so without the -1 the right and bottom
        // lines would fall outside the box.
        if (Element == PE_IndicatorCheckBox)
            Painter->drawRect(Option->rect.adjusted(0, 0, -1, -1));
        else
            Painter->drawEllipse(QRectF(Option->rect).adjusted(1, 1, -1, -1));
        Painter->restore();
    }
}

QRect TQELProxyStyle::subControlRect(ComplexControl Controle, const QStyleOptionComplex* Option, SubControl Sous,
                                     const QWidget* Widget) const
{
    if (Controle == CC_GroupBox && Sous == SC_GroupBoxLabel) {
        if (const auto* g = qstyleoption_cast<const QStyleOptionGroupBox*>(Option)) {
            // Captions with a tick box, and empty ones, keep Fusion's layout.
            if (!(g->subControls & SC_GroupBoxCheckBox) && !g->text.isEmpty()) {
                const QFontMetrics fm(g->fontMetrics);
                // The formula counts from the group box's own corner, hence the shift to the
                // option's rectangle.
                return QELStyleHooks::RectangleTitreGroupBox(fm.horizontalAdvance(g->text) + 2, fm.height(),
                                                             g->rect.width(), g->direction == Qt::RightToLeft)
                    .translated(g->rect.topLeft());
            }
        }
    }
    return QProxyStyle::subControlRect(Controle, Option, Sous, Widget);
}
