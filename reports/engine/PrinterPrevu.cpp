/*
 * Records report pages as QPicture objects and replays them on a painter, in SVG files or on the
 * clipboard. A document runs from BeginDoc through NewPage to EndDoc, and FStatus goes from
 * mpReady to mpBusy to mpFinished; calls made in the wrong state are ignored. FPage borrows the
 * page on show, from FMetaList for a recording, or from FMetaFile for a PDF page, which is
 * rendered when chosen. Two process-wide recorders exist, and the hidden one keeps the first page
 * alone.
 */
#include "reports/engine/PrinterPrevu.h"

#include "reports/engine/PeripheriqueNeant.h"

#include "foundation/log/QelMessageDlg.h"
#include "reports/printers/Arrondis.h"
#include "reports/printers/ErreurMoteurImpression.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPdfDocument>
#include <QSaveFile>
#include <QScopeGuard>
#include <QScreen>
#include <QSvgGenerator>

namespace {

// The page body at 96 dpi, portrait.
constexpr int LargeurCorps = 748;
constexpr int HauteurCorps = 1078;

// A page of a PDF is rendered at this many times the screen's resolution,
// so that it stays sharp when zoomed in.
constexpr qreal FinesseRenduPDF = 2.0;

struct TPrevus
{
    std::unique_ptr<TPrinterPrevu> Visible;
    std::unique_ptr<TPrinterPrevu> Cache;
};

TPrevus& Prevus()
{
    static TPrevus prevus;
    return prevus;
}

} // namespace

TPrinterPrevu::TPrinterPrevu()
{
    SetOrientation(QPageLayout::Portrait);
}

TPrinterPrevu::~TPrinterPrevu()
{
    // A recording left open is ended while the device it draws on still exists.
    if (FEnregistreur && FEnregistreur->isActive())
        FEnregistreur->end();
}

qreal TPrinterPrevu::RatioAffichage()
{
    const QScreen* ecran = QGuiApplication::primaryScreen();
    return ecran ? ecran->devicePixelRatio() : 1.0;
}

void TPrinterPrevu::SetOrientation(QPageLayout::Orientation O)
{
    FOrientation = O;
    const bool portrait = O == QPageLayout::Portrait;
    FLargeurPage = portrait ? LargeurCorps : HauteurCorps;
    FHauteurPage = portrait ? HauteurCorps : LargeurCorps;
    // 0.5 cm around the body.
    FLeftWaste = ArrondiPair(FResolution * 5 / 25.4);
    FTopWaste = FLeftWaste;
    FTotalLargeurPage = FLargeurPage + 2 * FLeftWaste;
    FTotalHauteurPage = FHauteurPage + 2 * FTopWaste;
}

void TPrinterPrevu::NouvelleFeuille()
{
    // FMetaList is still empty for the first page, which is therefore recorded. For later ones
    // FMetaFile stays null, and TerminerFeuille then keeps nothing.
    if (FPremierePageSeulement && !FMetaList.empty()) {
        // Closing a recorded page checksums and copies it: a page nobody
        // will look at costs only its drawing calls.
        if (!FNeant)
            FNeant = std::make_unique<TPeripheriqueNeant>();
        FEnregistreur = std::make_unique<QPainter>(FNeant.get());
    } else {
        FMetaFile = std::make_unique<QPicture>();
        FEnregistreur = std::make_unique<QPainter>(FMetaFile.get());
    }
    FCanvas = FEnregistreur.get();
}

void TPrinterPrevu::TerminerFeuille()
{
    FCanvas = nullptr;
    // The painter must end before its picture is stored, since ending it completes the recording.
    if (FEnregistreur) {
        FEnregistreur->end();
        FEnregistreur.reset();
    }
    if (!FMetaFile)
        return;
    // The declared size is the body's in the screen's physical pixels; the
    // drawing itself stays in body units.
    const qreal ratio = RatioAffichage();
    // On a screen with a ratio of 1.5, a body 748 wide is declared 1122 wide.
    FMetaFile->setBoundingRect(QRect(0, 0, qRound(FLargeurPage * ratio), qRound(FHauteurPage * ratio)));
    FMetaList.push_back(std::move(FMetaFile));
}

void TPrinterPrevu::DetacherVisualisateur()
{
    // FPage is dropped only if it is the page rendered from the PDF; a recorded page stays on
    // show.
    if (FVisualisateur && FMetaFile && FPage == FMetaFile.get())
        FPage = nullptr;
    FVisualisateur = nullptr;
}

void TPrinterPrevu::BeginDoc(QPdfDocument* VisualisateurPDF)
{
    // The handler does not outlast a document, so it has to be set after this call.
    SurChangementDePage = nullptr;
    if (FStatus == mpFinished) {
        if (FVisualisateur) {
            FPage = nullptr;
            FMetaFile.reset();
        }
        CleanUp();
    }
    // A document still being recorded is left as it is.
    if (FStatus != mpReady)
        return;
    FCancel = false;
    FMetaList.clear();
    if (VisualisateurPDF) {
        FVisualisateur = VisualisateurPDF;
    } else {
        FVisualisateur = nullptr;
        NouvelleFeuille();
    }
    FStatus = mpBusy;
    FPageNumber = 1;
    // A PDF has all its pages from the start; a recording starts with one and NewPage counts the
    // others.
    FPageCount = VisualisateurPDF ? VisualisateurPDF->pageCount() : 1;
}

void TPrinterPrevu::NewPage()
{
    if (FStatus != mpBusy)
        return;
    if (!FVisualisateur) {
        TerminerFeuille();
        NouvelleFeuille();
    }
    // Pages that were drawn but not kept count too, so FPageCount can exceed the size of
    // FMetaList.
    ++FPageCount;
}

void TPrinterPrevu::EndDoc()
{
    if (FStatus != mpBusy)
        return;
    // No PDF page is rendered here; that waits for SetPageNumber.
    if (!FVisualisateur) {
        TerminerFeuille();
        // The first page is the one shown until another is chosen.
        FPage = FMetaList.empty() ? nullptr : FMetaList.front().get();
    }
    FStatus = mpFinished;
    FPageNumber = 1;
}

void TPrinterPrevu::CleanUp()
{
    if (FStatus != mpFinished)
        return;
    FMetaList.clear();
    FPage = nullptr;
    FMetaFile.reset();
    FStatus = mpReady;
}

void TPrinterPrevu::SetPageNumber(int N)
{
    // Pages count from 1 and FMetaList from 0. In a first-page-only recorder that counted 5 pages,
    // page 1 is shown, while page 3 leaves FPage null and DessinerPage draws nothing.
    if (FStatus == mpFinished && N >= 1 && N <= FPageCount) {
        FPageNumber = N;
        if (FVisualisateur)
            ChargerPageVisualisateur(N);
        else if (N <= static_cast<int>(FMetaList.size()))
            FPage = FMetaList[N - 1].get();
        else if (FPremierePageSeulement)
            FPage = nullptr;
    }
    if (SurChangementDePage)
        AppelerChangementDePage();
}

void TPrinterPrevu::ChargerPageVisualisateur(int N)
{
    // FPage may point into FMetaFile, so it is cleared before the picture is freed.
    FPage = nullptr;
    FMetaFile.reset();
    const QSizeF points = FVisualisateur->pagePointSize(N - 1);
    // The page's own size decides only the orientation: 595 by 842 points is portrait and gets the
    // 748 by 1078 body. A square page counts as landscape.
    SetOrientation(points.width() >= points.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Only this page is kept: an image of it, stretched over the body.
    const qreal finesse = RatioAffichage() * FinesseRenduPDF;
    const QImage rendu =
        FVisualisateur->render(N - 1, QSize(qRound(FLargeurPage * finesse), qRound(FHauteurPage * finesse)));
    FMetaFile = std::make_unique<QPicture>();
    {
        // The block ends the painter, and so the recording, before the picture is used.
        QPainter peintre(FMetaFile.get());
        peintre.setRenderHint(QPainter::SmoothPixmapTransform);
        peintre.drawImage(QRectF(0, 0, FLargeurPage, FHauteurPage), rendu);
    }
    FMetaFile->setBoundingRect(QRect(0, 0, FLargeurPage, FHauteurPage));
    FPage = FMetaFile.get();
}

void TPrinterPrevu::AppelerChangementDePage()
{
    // With no page to draw over, the handler is still told of the change.
    if (!FPage) {
        SurChangementDePage(*this);
        return;
    }
    // The handler draws over the page: a new picture holding the page,
    // then whatever the handler adds, becomes the page.
    QPicture dessus;
    QPainter peintre(&dessus);
    // Opening a painter on a QPicture erases its content, hence the replay into a new one.
    peintre.drawPicture(0, 0, *FPage);
    QPainter* const precedent = FCanvas;
    FCanvas = &peintre;
    // If the handler throws, FCanvas is restored and the page keeps its former content.
    const auto retablir = qScopeGuard([&] {
        FCanvas = precedent;
        if (peintre.isActive())
            peintre.end();
    });
    SurChangementDePage(*this);
    peintre.end();
    // Drawings beyond the edges would enlarge the bounds, so the page's own are put back. The
    // content is then copied into the existing object, which keeps FPage and its owner valid.
    dessus.setBoundingRect(FPage->boundingRect());
    *FPage = dessus;
}

void TPrinterPrevu::DessinerPage(QPainter& Peintre, const QRectF& Cible) const
{
    if (!FPage || FLargeurPage <= 0 || FHauteurPage <= 0)
        return;
    Peintre.save();
    // The page plays from the state its recording began with: drawings made
    // with the recorder's default pen, brush or font would otherwise take
    // whatever the caller left (a white pen hides them on the sheet).
    Peintre.setPen(QPen());
    Peintre.setBrush(Qt::NoBrush);
    Peintre.setFont(QFont());
    // The move comes before the scaling so that the target's corner is not scaled itself. A body
    // 748 wide in a target 374 wide is drawn at one half.
    Peintre.translate(Cible.topLeft());
    Peintre.scale(Cible.width() / FLargeurPage, Cible.height() / FHauteurPage);
    Peintre.drawPicture(0, 0, *FPage);
    Peintre.restore();
}

QByteArray TPrinterPrevu::PageEnSvg(const QPicture& Image) const
{
    QBuffer tampon;
    tampon.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&tampon);
    svg.setSize(QSize(FLargeurPage, FHauteurPage));
    // One SVG unit equals one body unit.
    svg.setViewBox(QRect(0, 0, FLargeurPage, FHauteurPage));
    svg.setResolution(FResolution);
    QPainter peintre(&svg);
    peintre.drawPicture(0, 0, Image);
    // The SVG is complete only once the painter has ended, so the buffer is read after that.
    peintre.end();
    return tampon.data();
}

void TPrinterPrevu::SauverPageEMF(const QString& NomFichier)
{
    if (!FPage)
        return;
    QSaveFile fichier(NomFichier);
    // What is written is SVG, whatever the method's name. QSaveFile replaces the target only on
    // commit, so a failed write leaves an existing file untouched.
    if (!fichier.open(QIODevice::WriteOnly) || fichier.write(PageEnSvg(*FPage)) < 0 || !fichier.commit())
        throw EMoteurImpression(ceEcritureImpossible, NomFichier);
}

void TPrinterPrevu::SauverEtatEMF(const QString& NomFichier)
{
    if (FStatus != mpFinished)
        return;
    // The page number is added to the given name: "etat" gives "etat_pg1.svg", then
    // "etat_pg2.svg".
    const auto nom = [&](int n) -> QString { return NomFichier + QStringLiteral("_pg%1.svg").arg(n); };
    if (!FVisualisateur) {
        // FPage is moved along the list directly, so the page-change handler is not called; the
        // guard restores it even if a write throws.
        QPicture* const courante = FPage;
        const auto retablir = qScopeGuard([&] { FPage = courante; });
        for (int i = 0; i < static_cast<int>(FMetaList.size()); ++i) {
            FPage = FMetaList[i].get();
            SauverPageEMF(nom(i + 1));
        }
        return;
    }
    // PDF pages exist only once rendered, so each goes through SetPageNumber, which also calls the
    // handler if one is set. The guard returns to the page shown before.
    const int courante = FPageNumber;
    const auto retablir = qScopeGuard([&] { SetPageNumber(courante); });
    for (int i = 1; i <= FPageCount; ++i) {
        SetPageNumber(i);
        SauverPageEMF(nom(i));
    }
}

void TPrinterPrevu::CopierPageDansClipBoard()
{
    if (!FPage)
        return;
    // The clipboard gets the page in two forms, SVG and an image of one pixel per body unit, for
    // the pasting program to choose from.
    auto donnees = std::make_unique<QMimeData>();
    donnees->setData(QStringLiteral("image/svg+xml"), PageEnSvg(*FPage));
    QImage image(FLargeurPage, FHauteurPage, QImage::Format_ARGB32_Premultiplied);
    // A new QImage is uninitialised and the page may leave areas undrawn, so the paper is filled
    // first.
    image.fill(Qt::white);
    {
        QPainter peintre(&image);
        peintre.setRenderHint(QPainter::Antialiasing);
        peintre.drawPicture(0, 0, *FPage);
    }
    donnees->setImageData(image);
    // The clipboard takes ownership of the data, hence the release.
    QGuiApplication::clipboard()->setMimeData(donnees.release());
}

void TPrinterPrevu::Preview()
{
    if (OnPreview) {
        OnPreview();
        return;
    }
    AfficherMessageDlg(QStringLiteral("Aucun écran de prévisualisation n'a été défini !"), mtError, mbOK);
}

void TPrinterPrevu::Initialiser()
{
    // A repeated call starts with two new recorders; references obtained before it are no longer
    // valid.
    Finaliser();
    Prevus().Visible = std::make_unique<TPrinterPrevu>();
    Prevus().Cache = std::make_unique<TPrinterPrevu>();
    Prevus().Cache->SetPremierePageSeulement(true);
}

void TPrinterPrevu::Finaliser()
{
    Prevus().Cache.reset();
    Prevus().Visible.reset();
}

TPrinterPrevu& TPrinterPrevu::Visible()
{
    // The recorder is not created on demand: Initialiser must have run, and Finaliser must not
    // have.
    if (!Prevus().Visible)
        throw EMoteurImpression(ceAutreErreur, QStringLiteral("les enregistreurs de pages ne sont pas créés"));
    return *Prevus().Visible;
}

TPrinterPrevu& TPrinterPrevu::Cache()
{
    if (!Prevus().Cache)
        throw EMoteurImpression(ceAutreErreur, QStringLiteral("les enregistreurs de pages ne sont pas créés"));
    return *Prevus().Cache;
}
