#pragma once
// The base of every page component of a band-report template. A component
// is a model object (bounds and properties), not a widget: the design
// surface paints all of them on one canvas through Paint, and the engine
// asks each to print itself on a destination through Imprime. Each one
// reads and writes its own record of the template file; the record read is
// kept, so the bytes a component does not interpret survive a copy.

#include "reports/engine/Destinations.h"
#include "reports/engine/EnregistrementsVEQ.h"
#include "reports/printers/Imprimante.h"

#include <QColor>
#include <QPageLayout>
#include <QRect>
#include <QString>

#include <optional>

class QIODevice;
class QPainter;
class TCBande;
class TWPPDFPrinterOrientable;

// The font a style file gives the comment zones' text.
struct TPoliceZoneCommentaire
{
    QString Nom;
    double Points = 0;
    QColor Couleur;
};

// What a component needs of the engine that prints it.
class IMoteurComposants
{
public:
    virtual ~IMoteurComposants() = default;
    // The engine's own PDF writer, or none (the shared one is then used).
    virtual TWPPDFPrinterOrientable* PDFPropre() const = 0;
    // The style file the engine prints with; empty when none.
    virtual QString FichierStyle() const { return {}; }
    // The comment zones' font, when the engine has one.
    virtual std::optional<TPoliceZoneCommentaire> FontZoneCommentaire() const { return std::nullopt; }
    // The height of the state's page in design pixels (portrait A4 unless
    // the engine says otherwise).
    static constexpr int HauteurPageDefaut = 1078;
    virtual int HauteurPageOrg() const { return HauteurPageDefaut; }
};

// Template colours are stored as 0x00BBGGRR.
QColor CouleurVEQ(qint32 Couleur);
qint32 CouleurEnVEQ(const QColor& Couleur);
// The colour as read (a system colour such as 0xFF00000F included) while
// the colour shown is still the one it gave.
qint32 CouleurEnVEQ(const QColor& Couleur, qint32 Lue);

class TCComposant
{
public:
    TCComposant();
    virtual ~TCComposant();
    TCComposant(const TCComposant&) = delete;
    TCComposant& operator=(const TCComposant&) = delete;

    int Left() const { return FBounds.left(); }
    int Top() const { return FBounds.top(); }
    int Width() const { return FBounds.width(); }
    int Height() const { return FBounds.height(); }
    virtual void SetBounds(int Left, int Top, int Width, int Height);
    void SetLeft(int L) { SetBounds(L, Top(), Width(), Height()); }
    void SetTop(int T) { SetBounds(Left(), T, Width(), Height()); }
    void SetWidth(int W) { SetBounds(Left(), Top(), W, Height()); }
    void SetHeight(int H) { SetBounds(Left(), Top(), Width(), H); }
    QRect BoundsRect() const { return FBounds; }

    virtual QColor Color() const { return FColor; }
    virtual void SetColor(const QColor& C) { FColor = C; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool V) { FVisible = V; }

    TEltStyle AncreStyle() const { return FAncreStyle; }
    void SetAncreStyle(TEltStyle A) { FAncreStyle = A; }
    bool ModeConception() const { return FModeConception; }
    virtual void SetModeConception(bool M) { FModeConception = M; }
    virtual TCBande* BandeMere() const { return FBandeMere; }
    virtual void SetBandeMere(TCBande* B) { FBandeMere = B; }
    IMoteurComposants* ImpressionVEQ() const { return FImpressionVEQ; }
    void SetImpressionVEQ(IMoteurComposants* M) { FImpressionVEQ = M; }
    int NumeroDePageLocal() const { return FNumeroDePageLocal; }
    void SetNumeroDePageLocal(int N) { FNumeroDePageLocal = N; }
    int Tag2() const { return FTag2; }
    void SetTag2(int T) { FTag2 = T; }
    bool ComposantStyle() const { return FComposantStyle; }
    void SetComposantStyle(bool S) { FComposantStyle = S; }

    virtual TTypeEnreg TypeEnreg() const = 0;
    int TailleEnreg() const { return TEnregVEQ::TailleEnreg(TypeEnreg()); }
    // A record of the component's state; the bytes it does not interpret
    // come from the record last pasted, if any.
    virtual TEnregVEQ Copier() const = 0;
    virtual void Coller(const TEnregVEQ& Enreg) = 0;

    // One record after its type byte, in the layout of the file's version
    // (older layouts converted). A version outside 4 to 13 raises
    // EMoteurImpression ceMauvaisFormat without text.
    void Lire(int Version, QIODevice& F);
    // The component as a template's record (current layout) describes it.
    virtual void LireEnreg(const TEnregVEQ& Enreg);
    // The type byte and the record.
    void Ecrire(QIODevice& F) const;

    // R := the bounds mapped to the destination; descendants then draw on
    // CanvasImpression(D).
    virtual void Imprime(TDestinationImpression D, QRect& R);
    // The design painting, at the component's own origin.
    virtual void Paint(QPainter& P) const;

    // The painter to print on: the engine's own PDF writer's for diPDF,
    // else the destination's.
    QPainter* CanvasImpression(TDestinationImpression D) const;

    // The bounds (right and bottom excluded) as the rectangle printed on a
    // destination: printer pixels from the printable rectangle, PDF with the
    // writer's margin added, design pixels elsewhere.
    static QRect RectVersDestination(const QRect& Bounds, TDestinationImpression D, const TInfosMargesImp& Marges,
                                     QPageLayout::Orientation Orientation, int MargePDF);
    // The style tag shown in design mode ("(tx1)", ...); empty for esAucun.
    static QString TagAncre(TEltStyle A);

protected:
    // The style tag in the top right corner, in design mode only.
    void DessinerAncre(QPainter& P) const;
    // The record to fill in Copier: the last pasted one of that type, else
    // a zeroed one.
    TEnregVEQ EnregBase() const;
    void GarderEnreg(const TEnregVEQ& E) { FEnreg = E; }
    static TRectVEQ RectEnVEQ(const QRect& R);
    static QRect VEQEnRect(const TRectVEQ& R);

private:
    QRect FBounds{0, 0, 0, 0};
    QColor FColor = Qt::white;
    bool FVisible = true;
    bool FModeConception = false;
    TEltStyle FAncreStyle = esAucun;
    TCBande* FBandeMere = nullptr;
    IMoteurComposants* FImpressionVEQ = nullptr;
    int FNumeroDePageLocal = 0;
    int FTag2 = 0;
    bool FComposantStyle = false;
    std::optional<TEnregVEQ> FEnreg;
};
