#pragma once
// The program's printer: a QPrinter (CUPS, or a PDF file where the system
// has no queue) with the rectangle every report prints into, 0.6 cm from
// each edge of the paper whatever the printer's own unprintable margins.
// The painter's origin is the printable area's corner, which is what the
// rectangle is relative to.

#include <QPageLayout>
#include <QString>

#include <memory>

class QPainter;
class QPrinter;

// A rectangle in printer pixels, right and bottom excluded.
struct TRectImp
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const TRectImp&) const = default;
};

struct TInfosMargesImp
{
    TRectImp Page;
    int Largeur = 0;
    int Hauteur = 0;
    bool operator==(const TInfosMargesImp&) const = default;
};

// What the printer says of itself, in its own pixels.
struct TMesuresImprimante
{
    int PixelsPouceX = 0;
    int PixelsPouceY = 0;
    // The printable area's corner from the paper's.
    int DecalageX = 0;
    int DecalageY = 0;
    int LargeurPhysique = 0;
    int HauteurPhysique = 0;
    int LargeurImprimable = 0;
    int HauteurImprimable = 0;
};

// The printable rectangle from the printer's measures (a pure function).
TInfosMargesImp CalculerMargesImp(const TMesuresImprimante& M);

class TImprimante
{
public:
    TImprimante();
    ~TImprimante();
    TImprimante(const TImprimante&) = delete;
    TImprimante& operator=(const TImprimante&) = delete;

    QPrinter& Printer() { return *FPrinter; }

    // A document already running is dropped silently first; the title is
    // the job's name. Raises EMoteurImpression when the printer refuses.
    void BeginDoc(QPageLayout::Orientation OrientationImprimante, const QString& NomSpool);
    void NewPage();
    void EndDoc();
    void Abort();
    bool Printing() const;
    // The painter of the running document, or none.
    QPainter* Canvas() const;

    QPageLayout::Orientation Orientation() const;
    void SetOrientation(QPageLayout::Orientation O);
    int Copies() const;
    void SetCopies(int N);

    // Zero until the first BeginDoc.
    const TInfosMargesImp& InfosMargesImp() const { return FInfosMargesImp; }

    static TMesuresImprimante Mesures(const QPrinter& P);

private:
    std::unique_ptr<QPrinter> FPrinter;
    std::unique_ptr<QPainter> FPainter;
    TInfosMargesImp FInfosMargesImp;
};
