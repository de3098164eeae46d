/*
 * Filters the events of one widget and passes the vertical part of each wheel turn to a callback.
 */
#include "reports/engine/MSWheel.h"

#include <QWheelEvent>
#include <QWidget>

TMSWheel::TMSWheel(QWidget& Cible, QObject* Parent) : QObject(Parent), FCible(Cible)
{
    FCible.installEventFilter(this);
}

TMSWheel::~TMSWheel()
{
    FCible.removeEventFilter(this);
}

bool TMSWheel::eventFilter(QObject* Objet, QEvent* Evenement)
{
    if (Objet != &FCible || Evenement->type() != QEvent::Wheel)
        return false;
    const int delta = static_cast<QWheelEvent*>(Evenement)->angleDelta().y();
    // A purely horizontal turn has no vertical part and goes on to the widget.
    if (delta == 0)
        return false;
    if (SurMolette)
        SurMolette(delta);
    return true;
}
