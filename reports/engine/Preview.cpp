/*
 * Shows one page of a recorder at a zoom inside a scroll area. TPreview chooses the page and zoom
 * and sizes the background FFond; TPageZoom then sizes and centres the sheet on it, and has the
 * recorder draw the page when painting. Changes of page or zoom end in Rafraichir. FZoomState
 * remembers how the zoom was chosen, so that a resize can fit it again.
 */
#include "reports/engine/Preview.h"

#include "reports/engine/PrinterPrevu.h"
#include "reports/printers/Arrondis.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

int ZoomAjuste(int LargeurVue, int HauteurVue, int TotalLargeurPage, int TotalHauteurPage)
{
    // A page without a size would cause a division by zero.
    if (TotalLargeurPage <= 0 || TotalHauteurPage <= 0)
        return 100;
    // Each side is fitted to 95% of the view and the smaller zoom wins: a view of 800 by 600 and a
    // page of 800 by 1000 give 95 and 57, so 57.
    const int enLargeur = ArrondiPair(static_cast<double>(LargeurVue) / TotalLargeurPage * 95);
    const int enHauteur = ArrondiPair(static_cast<double>(HauteurVue) / TotalHauteurPage * 95);
    return std::min(enLargeur, enHauteur);
}

int ZoomLargeur(int LargeurVue, int TotalLargeurPage)
{
    // The page takes 92% of the view's width: a view 400 wide and a page 800 wide give 46.
    return MulDiv(LargeurVue, 92, TotalLargeurPage);
}

TPageZoom::TPageZoom(TPrinterPrevu& Prevu, QWidget* Parent) : QWidget(Parent), FPrevu(Prevu)
{
    resize(100, 50);
}

void TPageZoom::SetZoom(int Z)
{
    FZoom = Z;
    // The 4 extra pixels hold the frame and the shadow, and paintEvent takes them off again: a
    // page 800 wide at 50% makes a control 404 wide.
    const int largeur = MulDiv(FPrevu.TotalLargeurPage(), Z, 100) + 4;
    const int hauteur = MulDiv(FPrevu.TotalHauteurPage(), Z, 100) + 4;
    resize(std::max(largeur, 0), std::max(hauteur, 0));
    const QWidget* parent = parentWidget();
    // A sheet is centred only along a side where the parent has room, such as 404 in 1000, which
    // starts at 298. Otherwise it starts at 0 so that scrolling reaches its edge.
    const int gauche = parent && largeur < parent->width() ? (parent->width() - largeur) / 2 : 0;
    const int haut = parent && hauteur < parent->height() ? (parent->height() - hauteur) / 2 : 0;
    move(gauche, haut);
    update();
}

void TPageZoom::paintEvent(QPaintEvent*)
{
    const int w = width();
    const int h = height();
    QPainter peintre(this);
    peintre.setPen(Qt::white);
    peintre.setBrush(Qt::white);
    peintre.drawRect(0, 0, w - 4, h - 4);
    // Until the recording is finished, the sheet is shown blank with its frame and shadow.
    if (FPrevu.Status() == mpFinished) {
        const int a = MulDiv(FPrevu.LeftWaste(), FZoom, 100);
        const int b = MulDiv(FPrevu.TopWaste(), FZoom, 100);
        peintre.setRenderHint(QPainter::Antialiasing);
        peintre.setRenderHint(QPainter::SmoothPixmapTransform);
        // The scaled margins place the body. For a page 800 wide with margins of 20 at 50%, w is
        // 404 and a is 10, so the body runs from 11 to 391: 380 pixels, half of its 760 units.
        FPrevu.DessinerPage(peintre, QRectF(QPointF(1 + a, 1 + b), QPointF(w - 3 - a, h - 3 - b)));
        // The one-pixel frame and the shadow stay sharp without smoothing.
        peintre.setRenderHint(QPainter::Antialiasing, false);
    }
    // The frame, then the shadow below and to the right.
    peintre.setBrush(Qt::NoBrush);
    peintre.setPen(QPen(Qt::black, 1));
    const QPoint cadre[] = {{0, 0}, {0, h - 3}, {w - 3, h - 3}, {w - 3, 0}, {0, 0}};
    peintre.drawPolyline(cadre, 5);
    peintre.setPen(Qt::NoPen);
    peintre.setBrush(Qt::black);
    peintre.drawRect(QRect(QPoint(w - 2, 2), QPoint(w - 1, h - 1)));
    peintre.drawRect(QRect(QPoint(2, h - 2), QPoint(w - 1, h - 1)));
}

void TPageZoom::mousePressEvent(QMouseEvent* Evenement)
{
    if (OnMouseDown)
        OnMouseDown(Evenement);
    QWidget::mousePressEvent(Evenement);
}

TPreview::TPreview(QWidget* Parent, TPrinterPrevu* Prevu)
    : QScrollArea(Parent), FPrevu(Prevu ? *Prevu : TPrinterPrevu::Visible()), FFond(new QWidget),
      FPageZoom(new TPageZoom(FPrevu, FFond))
{
    // The scroll area takes ownership of FFond, and FFond owns the page control, so neither
    // pointer is deleted here.
    setWidget(FFond);
    setWidgetResizable(false);
    setBackgroundRole(QPalette::Dark);
    FPageZoom->move(0, 0);
    FPrevu.DetacherVisualisateur();
    // The handler is cleared first, since SetPageNumber on the recorder would call it.
    FPrevu.SurChangementDePage = nullptr;
    FPrevu.SetPageCount(0);
    FPrevu.SetPageNumber(1);
    resize(250, 250);
}

void TPreview::SetPageNumber(int N)
{
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    // A number out of range or already current does not reach the recorder, though the view still
    // returns to the top and refreshes.
    if (N != FPageNumber && N > 0 && N <= FPrevu.PageCount()) {
        FPrevu.SetPageNumber(N);
        FPageNumber = N;
    }
    Rafraichir();
}

void TPreview::SetZoom(int Z)
{
    if (Z == FZoom)
        return;
    // The fitting commands call this method too, then set their own state over this one.
    FZoomState = zsZoomOther;
    FZoom = Z;
    Rafraichir();
}

void TPreview::Rafraichir()
{
    // The scroll positions are put back at the end, where the bars limit them to their new range.
    const int x = horizontalScrollBar()->value();
    const int y = verticalScrollBar()->value();
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    // The sheet lies on a background at least as large as the view, so
    // that a smaller sheet is centred.
    const int largeur = MulDiv(FPrevu.TotalLargeurPage(), FZoom, 100) + 4;
    const int hauteur = MulDiv(FPrevu.TotalHauteurPage(), FZoom, 100) + 4;
    const QSize vue = VueDisponible(largeur, hauteur);
    // The background must have its new size before the sheet is centred on it.
    FFond->resize(std::max(vue.width(), largeur), std::max(vue.height(), hauteur));
    FPageZoom->SetZoom(FZoom);
    horizontalScrollBar()->setValue(x);
    verticalScrollBar()->setValue(y);
}

QSize TPreview::VueDisponible(int Largeur, int Hauteur) const
{
    // The view as it will be once the sheet's scroll bars show: a background
    // sized on the view before its vertical bar appeared would be wider than
    // the view and bring a horizontal bar of its own.
    QSize vue = maximumViewportSize();
    const int epaisseurV = verticalScrollBar()->sizeHint().width();
    const int epaisseurH = horizontalScrollBar()->sizeHint().height();
    bool barreV = verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn
                  || (verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded && Hauteur > vue.height());
    bool barreH = horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn
                  || (horizontalScrollBarPolicy() == Qt::ScrollBarAsNeeded && Largeur > vue.width());
    // A bar in one direction takes room from the other and may bring the second bar. With a view
    // of 500 by 400, bars 15 thick and a sheet of 490 by 600, the vertical bar leaves 485 for 490,
    // so both show and 485 by 385 remains.
    if (barreV && !barreH && horizontalScrollBarPolicy() == Qt::ScrollBarAsNeeded)
        barreH = Largeur > vue.width() - epaisseurV;
    if (barreH && !barreV && verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded)
        barreV = Hauteur > vue.height() - epaisseurH;
    if (barreV)
        vue.setWidth(vue.width() - epaisseurV);
    if (barreH)
        vue.setHeight(vue.height() - epaisseurH);
    return vue;
}

void TPreview::ZoomToFit()
{
    SetZoom(ZoomAjuste(width(), height(), FPrevu.TotalLargeurPage(), FPrevu.TotalHauteurPage()));
    // Set after SetZoom, which marks the zoom as free; it also applies when the zoom was already
    // right and SetZoom returned early.
    FZoomState = zsZoomToFit;
}

void TPreview::ZoomToWidth()
{
    SetZoom(ZoomLargeur(width(), FPrevu.TotalLargeurPage()));
    FZoomState = zsZoomToWidth;
}

void TPreview::Repaint()
{
    FPageZoom->update();
}

void TPreview::SetOnMouseDown(std::function<void(QMouseEvent*)> Gestionnaire)
{
    FPageZoom->OnMouseDown = std::move(Gestionnaire);
}

void TPreview::resizeEvent(QResizeEvent* Evenement)
{
    QScrollArea::resizeEvent(Evenement);
    SurRedimensionner();
}

void TPreview::SurRedimensionner()
{
    // The state starts at zsZoomToFit, so a new view fits the whole page until another zoom is
    // chosen.
    switch (FZoomState) {
    case zsZoomToFit: ZoomToFit(); break;
    case zsZoomToWidth: ZoomToWidth(); break;
    case zsZoomOther: Rafraichir(); break;
    }
}
