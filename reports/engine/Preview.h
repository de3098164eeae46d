#pragma once
// The page view: a scroll area showing the current page of a recorder (the
// visible one unless told otherwise) at a zoom, through its page control, a
// white sheet with the page body in its margins, a frame and a shadow. The
// zoom is kept when the view is resized, or fitted again to the whole page
// or to its width when that is what the user chose.

#include <QScrollArea>
#include <QWidget>

#include <functional>

class TPrinterPrevu;

enum TZoomState : quint8
{
    zsZoomToFit,
    zsZoomToWidth,
    zsZoomOther
};

// The zooms of the view's two fitting commands (pure functions).
int ZoomAjuste(int LargeurVue, int HauteurVue, int TotalLargeurPage, int TotalHauteurPage);
int ZoomLargeur(int LargeurVue, int TotalLargeurPage);

class TPageZoom : public QWidget
{
    Q_OBJECT
public:
    explicit TPageZoom(TPrinterPrevu& Prevu, QWidget* Parent = nullptr);

    int Zoom() const { return FZoom; }
    void SetZoom(int Z);

    std::function<void(QMouseEvent*)> OnMouseDown;

protected:
    void paintEvent(QPaintEvent* Evenement) override;
    void mousePressEvent(QMouseEvent* Evenement) override;

private:
    TPrinterPrevu& FPrevu;
    int FZoom = 100;
};

class TPreview : public QScrollArea
{
    Q_OBJECT
public:
    // Without a recorder, the process-wide visible one.
    explicit TPreview(QWidget* Parent = nullptr, TPrinterPrevu* Prevu = nullptr);

    TPageZoom& PageZoom() { return *FPageZoom; }
    int PageNumber() const { return FPageNumber; }
    void SetPageNumber(int N);
    int Zoom() const { return FZoom; }
    void SetZoom(int Z);
    TZoomState ZoomState() const { return FZoomState; }
    void ZoomToFit();
    void ZoomToWidth();
    void Repaint();
    void SetOnMouseDown(std::function<void(QMouseEvent*)> Gestionnaire);

protected:
    void resizeEvent(QResizeEvent* Evenement) override;

private:
    void Rafraichir();
    QSize VueDisponible(int Largeur, int Hauteur) const;
    void SurRedimensionner();

    TPrinterPrevu& FPrevu;
    QWidget* FFond;
    TPageZoom* FPageZoom;
    int FPageNumber = 1;
    int FZoom = 100;
    TZoomState FZoomState = zsZoomToFit;
};
