#pragma once
// The mouse-wheel component a data-entry page (and the designer) holds: it
// watches one widget, and the children the wheel reaches it through, and
// hands every turn of the wheel to SurMolette as a vertical delta (120 a
// notch, positive away from the user). What the wheel does is the
// holder's: the event goes no further.

#include <QObject>

#include <functional>

class QWidget;

class TMSWheel : public QObject
{
public:
    // Watches Cible from now on, until it is destroyed.
    explicit TMSWheel(QWidget& Cible, QObject* Parent = nullptr);
    ~TMSWheel() override;
    TMSWheel(const TMSWheel&) = delete;
    TMSWheel& operator=(const TMSWheel&) = delete;

    std::function<void(int Delta)> SurMolette;

protected:
    bool eventFilter(QObject* Objet, QEvent* Evenement) override;

private:
    QWidget& FCible;
};
