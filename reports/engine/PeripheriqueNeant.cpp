/*
 * Provides a paint device whose engine accepts drawing calls and discards them, so that drawing
 * code runs unchanged and leaves no output. The device takes its measurements from an empty
 * QPicture, which keeps text and layout computed on it the same as on a recorded page.
 */
#include "reports/engine/PeripheriqueNeant.h"

#include <QPaintEngine>
#include <QPicture>

namespace {

class TMoteurNeant : public QPaintEngine
{
public:
    // Claiming every feature keeps QPainter from emulating missing ones, work that would be wasted
    // here.
    TMoteurNeant() : QPaintEngine(QPaintEngine::AllFeatures) { }
    // A false result would make QPainter refuse to start on the device.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override { }
    // The integer and floating-point forms are both overridden, because the base class would
    // otherwise convert the integer shapes and forward them.
    void drawRects(const QRect*, int) override { }
    void drawRects(const QRectF*, int) override { }
    void drawLines(const QLine*, int) override { }
    void drawLines(const QLineF*, int) override { }
    void drawEllipse(const QRectF&) override { }
    void drawEllipse(const QRect&) override { }
    void drawPath(const QPainterPath&) override { }
    void drawPoints(const QPointF*, int) override { }
    void drawPoints(const QPoint*, int) override { }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { }
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override { }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
    void drawTextItem(const QPointF&, const QTextItem&) override { }
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override { }
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { }
    Type type() const override { return QPaintEngine::User; }
};

} // namespace

TPeripheriqueNeant::TPeripheriqueNeant() : FMoteur(std::make_unique<TMoteurNeant>()) { }

TPeripheriqueNeant::~TPeripheriqueNeant() = default;

QPaintEngine* TPeripheriqueNeant::paintEngine() const
{
    // The device keeps ownership, so a painter must end before the device is destroyed.
    return FMoteur.get();
}

int TPeripheriqueNeant::metric(PaintDeviceMetric Mesure) const
{
    // The metrics of a recorded page, so that fonts and sizes come out alike.
    const QPicture page;
    switch (Mesure) {
    case PdmWidth: return page.width();
    case PdmHeight: return page.height();
    case PdmWidthMM: return page.widthMM();
    case PdmHeightMM: return page.heightMM();
    case PdmNumColors: return page.colorCount();
    case PdmDepth: return page.depth();
    case PdmDpiX: return page.logicalDpiX();
    case PdmDpiY: return page.logicalDpiY();
    case PdmPhysicalDpiX: return page.physicalDpiX();
    case PdmPhysicalDpiY: return page.physicalDpiY();
    case PdmDevicePixelRatio: return 1;
    // Qt divides this metric by the same scale, so returning the scale itself means a ratio of
    // 1.0, in agreement with the case above.
    case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
    }
    return 0;
}
