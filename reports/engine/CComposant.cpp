/*
 * Gives page components their record reading and writing, their mapping from design pixels to a
 * destination, and the style tag shown in design mode. Reading brings each supported layout to the
 * current record and hands it to the descendant's Coller; writing takes the record from its
 * Copier, so the two must agree on what they store. For printing, Imprime computes the rectangle
 * and CanvasImpression the painter, both looking to the engine for a PDF writer, so the engine has
 * to be set first.
 */
#include "reports/engine/CComposant.h"

#include "reports/printers/Arrondis.h"
#include "reports/printers/ErreurMoteurImpression.h"
#include "reports/printers/ImprimantesProgramme.h"
#include "reports/printers/PDFPrinterOrientable.h"
#include "reports/engine/FichierVEQ.h"

#include <QFont>
#include <QFontMetrics>
#include <QIODevice>
#include <QPainter>

#include <array>

QColor CouleurVEQ(qint32 Couleur)
{
    // Red is in the low byte: 0x000080FF gives red 255, green 128, blue 0. The top byte is
    // dropped.
    const auto c = static_cast<quint32>(Couleur);
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

qint32 CouleurEnVEQ(const QColor& Couleur)
{
    return static_cast<qint32>(static_cast<quint32>(Couleur.red()) | (static_cast<quint32>(Couleur.green()) << 8)
                               | (static_cast<quint32>(Couleur.blue()) << 16));
}

qint32 CouleurEnVEQ(const QColor& Couleur, qint32 Lue)
{
    // 0xFF00000F shows as red 15. If that colour is unchanged the full value is written back,
    // where a plain conversion would give 0x0000000F and lose the top byte.
    return CouleurVEQ(Lue) == Couleur ? Lue : CouleurEnVEQ(Couleur);
}

TCComposant::TCComposant() = default;
TCComposant::~TCComposant() = default;

void TCComposant::SetBounds(int Left, int Top, int Width, int Height)
{
    FBounds = QRect(Left, Top, Width, Height);
}

void TCComposant::Lire(int Version, QIODevice& F)
{
    // Checked before anything is read, so a refused version leaves the stream where it was.
    if (Version < 4 || Version > 13)
        throw EMoteurImpression(ceMauvaisFormat, QString());
    // The older layouts are converted to the current record on the way in.
    LireEnreg(LireEnregVEQ(Version, F, TypeEnreg()));
}

void TCComposant::LireEnreg(const TEnregVEQ& Enreg)
{
    Coller(Enreg);
    // Too small to be grabbed in the designer otherwise.
    SetBounds(Left(), Top(), std::max(Width(), 5), std::max(Height(), 5));
}

void TCComposant::Ecrire(QIODevice& F) const
{
    EcrireEnregVEQ(F, Copier());
}

QRect TCComposant::RectVersDestination(const QRect& Bounds, TDestinationImpression D, const TInfosMargesImp& Marges,
                                       QPageLayout::Orientation Orientation, int MargePDF)
{
    // Right and bottom are turned into the last pixel covered: left 10 and width 30 give 39.
    int l = Bounds.left(), t = Bounds.top(), r = Bounds.left() + Bounds.width() - 1,
        b = Bounds.top() + Bounds.height() - 1;
    if (D == diImprimante) {
        const bool portrait = Orientation != QPageLayout::Landscape;
        // The design page is 748 by 1078 pixels, swapped in landscape. With a printable width of
        // 4488 in portrait, a left of 100 becomes 100 * 4488 / 748 = 600, plus the page's left
        // offset.
        const int divH = portrait ? 1078 : 748, divL = portrait ? 748 : 1078;
        t = MulDiv(t, Marges.Hauteur, divH) + Marges.Page.Top;
        b = MulDiv(b, Marges.Hauteur, divH) + Marges.Page.Top;
        l = MulDiv(l, Marges.Largeur, divL) + Marges.Page.Left;
        r = MulDiv(r, Marges.Largeur, divL) + Marges.Page.Left;
    } else if (D == diPDF) {
        l += MargePDF;
        t += MargePDF;
        r += MargePDF;
        b += MargePDF;
    }
    // QRect's right and bottom are inclusive: R.Right - R.Left is width - 1.
    return QRect(QPoint(l, t), QPoint(r, b));
}

void TCComposant::Imprime(TDestinationImpression D, QRect& R)
{
    int margePDF = 0;
    if (D == diPDF) {
        // The margin comes from the PDF writer, which is found through the engine, so a component
        // without an engine cannot be mapped to PDF and raises an error.
        if (!FImpressionVEQ)
            throw EMoteurImpression(ceAutreErreur, QStringLiteral("\"ImpressionVEQ\" non assigné !"));
        TWPPDFPrinterOrientable* pdf = FImpressionVEQ->PDFPropre();
        margePDF = pdf ? pdf->Marge() : QELImprimantes::PDFPartage().Marge();
    }
    if (D == diImprimante) {
        TImprimante& imp = QELImprimantes::Imprimante();
        // The other destinations ignore the margins and the orientation, hence the neutral values
        // in the else branch.
        R = RectVersDestination(FBounds, D, imp.InfosMargesImp(), imp.Orientation(), 0);
    } else
        R = RectVersDestination(FBounds, D, TInfosMargesImp{}, QPageLayout::Portrait, margePDF);
}

void TCComposant::Paint(QPainter& P) const
{
    DessinerAncre(P);
}

QPainter* TCComposant::CanvasImpression(TDestinationImpression D) const
{
    // The same choice of writer as in Imprime, so that the margin and the canvas belong to one
    // PDF.
    if (D == diPDF && FImpressionVEQ && FImpressionVEQ->PDFPropre())
        return FImpressionVEQ->PDFPropre()->Canvas();
    return CanvasDestination(D);
}

QString TCComposant::TagAncre(TEltStyle A)
{
    // Indexed by the value of TEltStyle, so the order must follow that type; a value past the end
    // gives an empty tag.
    static const std::array<const char*, 24> tags = {
        "",      "(fdp)", "(t)",  "(t1)", "(t2)", "(t3)", "(t4)", "(t5)", "(tx1)", "(tx2)", "(tx3)", "(tx4)",
        "(tx5)", "(n1)",  "(n2)", "(n3)", "(n4)", "(n5)", "(f1)", "(f2)", "(f3)",  "(f4)",  "(f5)",  "(comm)"};
    return A < tags.size() ? QString::fromLatin1(tags[A]) : QString();
}

void TCComposant::DessinerAncre(QPainter& P) const
{
    if (!FModeConception || FAncreStyle == esAucun)
        return;
    const QString tag = TagAncre(FAncreStyle);
    P.save();
    QFont f(QStringLiteral("Verdana"));
    f.setPixelSize(8); // 6 points at 96 dpi
    P.setFont(f);
    P.setPen(QColor(0, 128, 0));
    const QFontMetrics m(f);
    // drawText takes the baseline, so the ascent is added to leave 2 pixels above the text as
    // there are at its right.
    P.drawText(Width() - m.horizontalAdvance(tag) - 2, 2 + m.ascent(), tag);
    P.restore();
}

TEnregVEQ TCComposant::EnregBase() const
{
    // A record kept from another type is not reused, since its bytes would be laid out
    // differently.
    if (FEnreg && FEnreg->Type() == TypeEnreg())
        return *FEnreg;
    return TEnregVEQ(TypeEnreg());
}

TRectVEQ TCComposant::RectEnVEQ(const QRect& R)
{
    // The record's right and bottom are excluded: left 10 and width 30 give 40, not QRect's 39.
    // VEQEnRect is the exact inverse.
    return {R.left(), R.top(), R.left() + R.width(), R.top() + R.height()};
}

QRect TCComposant::VEQEnRect(const TRectVEQ& R)
{
    return QRect(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);
}
