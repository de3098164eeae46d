#pragma once
// The page recorder: a printer that keeps each page as a picture (vector,
// 96 units per inch from the page body's corner) to be shown at any zoom,
// printed or written as PDF. In front of a PDF document it records nothing:
// it hands out that document's pages, rendering only the page shown and
// keeping only that one. Each time the current page is set, the page-change
// handler may draw over it (stamps over the pages of a PDF state).
//
// Two recorders live for the whole run: the visible one (previews) and the
// hidden one (pagination, label pictures), made and freed from main.

#include <QPageLayout>
#include <QPicture>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPaintDevice;
class QPainter;
class QPdfDocument;
class QRectF;

enum TPrinterPrevuStatus : quint8
{
    mpReady,
    mpBusy,
    mpFinished
};

class TPrinterPrevu
{
public:
    TPrinterPrevu();
    ~TPrinterPrevu();
    TPrinterPrevu(const TPrinterPrevu&) = delete;
    TPrinterPrevu& operator=(const TPrinterPrevu&) = delete;

    // Starts a document; with a PDF document (not owned) its pages are shown
    // instead of recorded ones. While a document runs this does nothing.
    void BeginDoc(QPdfDocument* VisualisateurPDF = nullptr);
    void NewPage();
    void EndDoc();
    void CleanUp();
    void Cancel() { FCancel = true; }

    int PageNumber() const { return FPageNumber; }
    void SetPageNumber(int N);
    QPageLayout::Orientation Orientation() const { return FOrientation; }
    void SetOrientation(QPageLayout::Orientation O);

    bool Canceled() const { return FCancel; }
    void SetCanceled(bool Valeur) { FCancel = Valeur; }
    int LeftWaste() const { return FLeftWaste; }
    void SetLeftWaste(int Valeur) { FLeftWaste = Valeur; }
    int TopWaste() const { return FTopWaste; }
    void SetTopWaste(int Valeur) { FTopWaste = Valeur; }
    int TotalLargeurPage() const { return FTotalLargeurPage; }
    void SetTotalLargeurPage(int Valeur) { FTotalLargeurPage = Valeur; }
    int TotalHauteurPage() const { return FTotalHauteurPage; }
    void SetTotalHauteurPage(int Valeur) { FTotalHauteurPage = Valeur; }

    // The painter of the page being recorded (or of the page shown, while
    // the page-change handler runs); none otherwise.
    QPainter* Canvas() const { return FCanvas; }
    // The current page, or none.
    const QPicture* Page() const { return FPage; }
    int HauteurPage() const { return FHauteurPage; }
    int LargeurPage() const { return FLargeurPage; }
    int PageCount() const { return FPageCount; }
    void SetPageCount(int N) { FPageCount = N; }
    TPrinterPrevuStatus Status() const { return FStatus; }
    int Resolution() const { return FResolution; }
    QPdfDocument* Visualisateur() const { return FVisualisateur; }
    void DetacherVisualisateur();

    // Draws the current page stretched into Cible (page body units).
    void DessinerPage(QPainter& Peintre, const QRectF& Cible) const;

    // The current page as an SVG file (in place of a Windows metafile).
    void SauverPageEMF(const QString& NomFichier);
    // Every page as NomFichier + "_pg" + n + ".svg"; the current page stays.
    void SauverEtatEMF(const QString& NomFichier);
    // The current page on the clipboard, as SVG and as a picture.
    void CopierPageDansClipBoard();
    // Shows the document through OnPreview, or says that nothing can show it.
    void Preview();

    std::function<void()> OnPreview;
    std::function<void(TPrinterPrevu&)> SurChangementDePage;

    // The screen's ratio of physical to logical pixels (1 without a screen).
    static qreal RatioAffichage();

    // Keeps only the first page of each document: the later ones are drawn
    // on nothing. Their count is kept (the hidden recorder counts pages and
    // shows only the first one, on the label picture).
    void SetPremierePageSeulement(bool Valeur) { FPremierePageSeulement = Valeur; }
    bool PremierePageSeulement() const { return FPremierePageSeulement; }

    // The two process-wide recorders.
    static void Initialiser();
    static void Finaliser();
    static TPrinterPrevu& Visible();
    static TPrinterPrevu& Cache();

private:
    void NouvelleFeuille();
    void TerminerFeuille();
    void ChargerPageVisualisateur(int N);
    void AppelerChangementDePage();
    QByteArray PageEnSvg(const QPicture& Image) const;

    std::unique_ptr<QPainter> FEnregistreur;
    std::unique_ptr<QPaintDevice> FNeant;
    bool FPremierePageSeulement = false;
    QPainter* FCanvas = nullptr;
    int FLeftWaste = 0;
    int FTopWaste = 0;
    int FTotalLargeurPage = 0;
    int FTotalHauteurPage = 0;
    int FPageCount = 0;
    int FHauteurPage = 0;
    int FPageNumber = 0;
    int FLargeurPage = 0;
    int FResolution = 96;
    QPicture* FPage = nullptr;
    std::unique_ptr<QPicture> FMetaFile;
    bool FCancel = false;
    TPrinterPrevuStatus FStatus = mpReady;
    QPageLayout::Orientation FOrientation = QPageLayout::Portrait;
    std::vector<std::unique_ptr<QPicture>> FMetaList;
    QPdfDocument* FVisualisateur = nullptr;
};
