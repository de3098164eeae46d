#pragma once
// A paint device that keeps nothing: a painter on it runs as on a recorded
// page (same resolution and size) but every drawing is dropped. The hidden
// recorder draws the pages it will never show on it.
#include <QPaintDevice>

#include <memory>

class QPaintEngine;

class TPeripheriqueNeant : public QPaintDevice
{
public:
    TPeripheriqueNeant();
    ~TPeripheriqueNeant() override;
    QPaintEngine* paintEngine() const override;

protected:
    int metric(PaintDeviceMetric Mesure) const override;

private:
    std::unique_ptr<QPaintEngine> FMoteur;
};
