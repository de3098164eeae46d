#include "ui/theme/QELProxyStyle.h"

#include "ui/theme/StyleHooks.h"

#include <QAbstractItemView>
#include <QStyleFactory>
#include <QStyleOptionGroupBox>

TQELProxyStyle::TQELProxyStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{ }

void TQELProxyStyle::drawPrimitive(PrimitiveElement Element, const QStyleOption* Option, QPainter* Painter,
                                   const QWidget* Widget) const
{
    // Grids draw no focus rectangle on the focused cell.
    if (Element == PE_FrameFocusRect && qobject_cast<const QAbstractItemView*>(Widget))
        return;
    QProxyStyle::drawPrimitive(Element, Option, Painter, Widget);
}

QRect TQELProxyStyle::subControlRect(ComplexControl Controle, const QStyleOptionComplex* Option, SubControl Sous,
                                     const QWidget* Widget) const
{
    if (Controle == CC_GroupBox && Sous == SC_GroupBoxLabel) {
        if (const auto* g = qstyleoption_cast<const QStyleOptionGroupBox*>(Option)) {
            if (!(g->subControls & SC_GroupBoxCheckBox) && !g->text.isEmpty()) {
                const QFontMetrics fm(g->fontMetrics);
                return QELStyleHooks::RectangleTitreGroupBox(fm.horizontalAdvance(g->text) + 2, fm.height(),
                                                             g->rect.width(), g->direction == Qt::RightToLeft)
                    .translated(g->rect.topLeft());
            }
        }
    }
    return QProxyStyle::subControlRect(Controle, Option, Sous, Widget);
}
