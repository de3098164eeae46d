#pragma once
// The page view of a fixed-layout report: one recorded page drawn on a
// white sheet at a zoom (per cent of its size at 96 dots per inch) inside a
// scrolling area. The report is not owned. A click on the sheet is handed
// on (the window zooms with it); the scroll steps are the area's own.

#include "reports/quickrep/QuickRep.h"

#include <QPointer>
#include <QScrollArea>

#include <functional>

class TQRPreview : public QScrollArea
{
    Q_OBJECT
public:
    explicit TQRPreview(QWidget* Parent = nullptr);
    ~TQRPreview() override;

    TQuickRep* QRPrinter() const { return FRapport; }
    void SetQRPrinter(TQuickRep* Rapport);
    // From 1; 0 while no page is shown.
    int PageNumber() const { return FPage; }
    void SetPageNumber(int Page);
    int Zoom() const { return FZoom; }
    void SetZoom(int Zoom);
    // The zoom at which the sheet fills the area's width.
    void ZoomToWidth();
    // Draws again what is shown (the page may have been recorded anew).
    void UpdateImage();
    // The page as a picture at 96 dots per inch (null without a page).
    QImage ImagePage() const;

    // Called with the button of a click on the sheet.
    std::function<void(Qt::MouseButton)> SurClic;

    // Scrolling as the keys ask: Pas steps of the bar's single step.
    void Defiler(Qt::Orientation Sens, int Pas);
    void DefilerExtremite(bool Fin);

private:
    class TFeuille;
    QSizeF TaillePage() const;
    void Redimensionner();

    QPointer<TQuickRep> FRapport;
    TFeuille* FFeuille = nullptr;
    int FPage = 0;
    int FZoom = 100;
    // Changes whenever the page must be drawn again.
    int FVersion = 0;
};
