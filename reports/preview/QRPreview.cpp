/*
 * Shows one page of a report as a white sheet in a scroll area. The setters for report, page and
 * zoom store their value, resize the sheet, then call UpdateImage, which raises FVersion and
 * schedules a repaint. When it paints, the sheet reads that state back from the view and plays the
 * page again only if its cached image no longer matches.
 */
#include "reports/preview/QRPreview.h"

#include "reports/quickrep/QuickRep.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

// The sheet: the page's picture scaled to the zoom.
class TQRPreview::TFeuille : public QWidget
{
public:
    explicit TFeuille(TQRPreview& Vue) : QWidget(&Vue), FVue(Vue)
    {
        setObjectName(QStringLiteral("FeuilleApercu"));
        // Qt no longer erases the background, so paintEvent must cover the whole sheet itself;
        // hence the white fill ahead of its early return.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        TQuickRep* rapport = FVue.FRapport;
        if (rapport == nullptr || FVue.FPage < 1 || FVue.FPage > rapport->NbPages())
            return;
        // The page is played on an image first: played straight on the
        // window, a recorded page lost some of its texts (a title).
        const qreal ratio = devicePixelRatioF();
        const QSize taille = (QSizeF(size()) * ratio).toSize();
        // FVersion stands in for the zoom and for a page recorded anew, which may leave size, page
        // number and report pointer unchanged.
        if (FImage.size() != taille || FImagePage != FVue.FPage || FImageRapport != rapport
            || FImageVersion != FVue.FVersion) {
            FImage = QImage(taille, QImage::Format_RGB32);
            FImage.fill(Qt::white);
            QPainter image(&FImage);
            image.setRenderHint(QPainter::Antialiasing);
            image.setRenderHint(QPainter::TextAntialiasing);
            const qreal echelle = FVue.FZoom / 100.0 * ratio;
            image.scale(echelle, echelle);
            rapport->Page(FVue.FPage - 1).Dessiner(image);
            image.end();
            // Set only after the drawing: echelle already includes the ratio (zoom 150 at ratio 2
            // gives 3), and a painter on an image with a ratio would apply it a second time.
            FImage.setDevicePixelRatio(ratio);
            FImagePage = FVue.FPage;
            FImageRapport = rapport;
            FImageVersion = FVue.FVersion;
        }
        p.drawImage(0, 0, FImage);
    }
    void mousePressEvent(QMouseEvent* Event) override
    {
        if (FVue.SurClic)
            FVue.SurClic(Event->button());
    }

private:
    TQRPreview& FVue;
    QImage FImage;
    int FImagePage = 0;
    const TQuickRep* FImageRapport = nullptr;
    int FImageVersion = -1;
};

TQRPreview::TQRPreview(QWidget* Parent) : QScrollArea(Parent)
{
    setObjectName(QStringLiteral("QRPreview"));
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setBackgroundRole(QPalette::Dark);
    FFeuille = new TFeuille(*this);
    setWidget(FFeuille);
    setWidgetResizable(false);
    Redimensionner();
}

TQRPreview::~TQRPreview() = default;

void TQRPreview::SetQRPrinter(TQuickRep* Rapport)
{
    FRapport = Rapport;
    Redimensionner();
    UpdateImage();
}

void TQRPreview::SetPageNumber(int Page)
{
    FPage = Page;
    Redimensionner();
    UpdateImage();
}

void TQRPreview::SetZoom(int Zoom)
{
    FZoom = Zoom;
    Redimensionner();
    UpdateImage();
}

QSizeF TQRPreview::TaillePage() const
{
    // Points to pixels: a width of 595 points becomes about 793. Without a valid page the report's
    // own sheet size serves.
    if (FRapport && FPage >= 1 && FPage <= FRapport->NbPages())
        return FRapport->Page(FPage - 1).Mise.fullRect(QPageLayout::Point).size() * (96.0 / 72.0);
    if (FRapport)
        return FRapport->Feuille().size();
    // A4 at 96 dots per inch while nothing is shown.
    return QSizeF(794, 1123);
}

void TQRPreview::ZoomToWidth()
{
    const int largeur = viewport()->width() - 2 * 8;
    // Rounded down so that the sheet stays within the width: 984 pixels for a 794-pixel page give
    // 123.9, hence zoom 123 and a sheet of 977.
    SetZoom(std::max(1, int(std::floor(largeur * 100.0 / TaillePage().width()))));
}

void TQRPreview::Redimensionner()
{
    const QSizeF t = TaillePage() * (FZoom / 100.0);
    FFeuille->resize(std::max(1, int(std::ceil(t.width()))), std::max(1, int(std::ceil(t.height()))));
}

void TQRPreview::UpdateImage()
{
    // The page may have been recorded anew.
    ++FVersion;
    FFeuille->update();
}

QImage TQRPreview::ImagePage() const
{
    if (!FRapport || FPage < 1 || FPage > FRapport->NbPages())
        return QImage();
    // Neither the zoom nor the screen's ratio counts here: the page is drawn unscaled, as the
    // sheet does at zoom 100 and ratio 1.
    const QSizeF t = TaillePage();
    QImage image(t.toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    FRapport->Page(FPage - 1).Dessiner(p);
    return image;
}

void TQRPreview::Defiler(Qt::Orientation Sens, int Pas)
{
    QScrollBar* barre = Sens == Qt::Vertical ? verticalScrollBar() : horizontalScrollBar();
    // The bar clamps the value to its range; a negative Pas goes up or left.
    barre->setValue(barre->value() + Pas * barre->singleStep());
}

void TQRPreview::DefilerExtremite(bool Fin)
{
    verticalScrollBar()->setValue(Fin ? verticalScrollBar()->maximum() : verticalScrollBar()->minimum());
}
