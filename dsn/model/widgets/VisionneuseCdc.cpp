/*
 * Shows one PDF at a time in a window that a static guarded pointer tracks. Ouvrir loads a
 * document, swaps it into the view and sets the page limits before moving to the page asked for.
 * The spin box and the view's navigator follow each other, with signals blocked on the way back so
 * that a move does not echo.
 */
#include "dsn/model/widgets/VisionneuseCdc.h"

#include "foundation/runtime/SysUtils.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPointer>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// QPointer turns null when the window is destroyed, so Instance() can tell a closed window from an
// open one.
QPointer<TVisionneuseCdc>& Ouverte()
{
    static QPointer<TVisionneuseCdc> visionneuse;
    return visionneuse;
}

} // namespace

TVisionneuseCdc::TVisionneuseCdc(QWidget* Parent)
    : QWidget(Parent, Qt::Window), FDocument(new QPdfDocument(this)), FVue(new QPdfView(this)),
      FPage(new QSpinBox(this)), FNombrePages(new QLabel(this))
{
    // Closing destroys the window, so a reference from Instance() must not be kept past that
    // point.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Cahier technique DSN"));
    resize(900, 1000);
    FVue->setPageMode(QPdfView::PageMode::SinglePage);
    FVue->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    FVue->setDocument(FDocument);
    FPage->setAccessibleName(QStringLiteral("Page"));
    FPage->setPrefix(QStringLiteral("Page "));
    FPage->setMinimum(1);

    auto* barre = new QHBoxLayout;
    barre->addWidget(FPage);
    barre->addWidget(FNombrePages);
    barre->addStretch();
    auto* disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(4, 4, 4, 4);
    disposition->addLayout(barre);
    disposition->addWidget(FVue, 1);

    connect(FPage, &QSpinBox::valueChanged, this, [this](int Page) {
        if (Page != PageAffichee())
            AllerALaPage(Page);
    });
    connect(FVue->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this, [this](int Index) {
        // The navigator counts from 0 and the spin box from 1: index 11 shows as page 12.
        const QSignalBlocker bloque(FPage);
        FPage->setValue(Index + 1);
    });
}

TVisionneuseCdc::~TVisionneuseCdc() = default;

TVisionneuseCdc& TVisionneuseCdc::Instance()
{
    if (!Ouverte())
        Ouverte() = new TVisionneuseCdc;
    return *Ouverte();
}

TVisionneuseCdc* TVisionneuseCdc::InstanceOuverte()
{
    return Ouverte().data();
}

bool TVisionneuseCdc::Ouvrir(const QString& Fichier, int Page)
{
    // A regular file only: the loader would read a device or a pipe too.
    const QFileInfo info(PathToNative(Fichier));
    if (!info.isFile())
        return false;
    // Loaded beside the one shown, which stays when the new one fails.
    auto* document = new QPdfDocument(this);
    if (document->load(info.absoluteFilePath()) != QPdfDocument::Error::None || document->pageCount() <= 0) {
        delete document;
        return false;
    }
    // The view moves to the new document before the old one is deleted, so it is not left on a
    // freed object.
    FVue->setDocument(document);
    delete FDocument;
    FDocument = document;
    FFichier = Fichier;
    setWindowTitle(QStringLiteral("Cahier technique DSN - %1").arg(info.fileName()));
    // Must precede AllerALaPage: under QSpinBox's default maximum of 99, page 120 would show as
    // 99.
    FPage->setMaximum(FDocument->pageCount());
    FNombrePages->setText(QStringLiteral("/ %1").arg(FDocument->pageCount()));
    AllerALaPage(Page);
    return true;
}

int TVisionneuseCdc::PageAffichee() const
{
    return FDocument->pageCount() > 0 ? FVue->pageNavigator()->currentPage() + 1 : 0;
}

void TVisionneuseCdc::AllerALaPage(int Page)
{
    // With 10 pages, 0 gives index 0 and 12 gives index 9. The inner max keeps the upper bound at
    // 1 without pages, as std::clamp needs ordered bounds.
    const int index = std::clamp(Page, 1, std::max(FDocument->pageCount(), 1)) - 1;
    FVue->pageNavigator()->jump(index, QPointF());
    const QSignalBlocker bloque(FPage);
    FPage->setValue(index + 1);
}
