/*
 * Records drawing into a TPageQR as an ordered series of pictures and texts. Painter opens a
 * picture on demand, and Texte closes it before adding a text, which keeps the drawing order. The
 * last picture reaches the page through Terminer or the destructor, so the page must outlive this
 * object. Measuring and recording share the same cached pixel fonts.
 */
#include "reports/quickrep/PeintreQR.h"

#include <QFontMetricsF>
#include <QHash>
#include <QTextLayout>

#include <cmath>
#include <memory>

namespace {

QFont VersPixels(const QFont& Police)
{
    // A font set in pixels has a point size of -1 and is kept as it is.
    if (Police.pointSizeF() <= 0)
        return Police;
    QFont police(Police);
    // 8 points become 10.67, rounded to 11 pixels; the minimum of 1 keeps tiny fonts valid.
    police.setPixelSize(std::max(1, int(std::lround(Police.pointSizeF() * 96.0 / 72.0))));
    return police;
}

// A font as pages draw it, with its metrics.
struct TPoliceMesuree
{
    // Mesures is built from Dessin, so Dessin must stay declared first.
    explicit TPoliceMesuree(const QFont& Police) : Dessin(VersPixels(Police)), Mesures(Dessin) { }
    QFont Dessin;
    QFontMetricsF Mesures;
};

// A report draws thousands of texts in a handful of fonts: each font is
// turned to pixels and measured once (per thread, as fonts are), not once a
// text.
std::shared_ptr<const TPoliceMesuree> Mesuree(const QFont& Police)
{
    // Shared pointers let a caller keep its font when the cache is cleared.
    thread_local QHash<QFont, std::shared_ptr<const TPoliceMesuree>> polices;
    if (const auto trouvee = polices.constFind(Police); trouvee != polices.cend())
        return *trouvee;
    // A bound against programs that make fonts without end.
    if (polices.size() >= 256)
        polices.clear();
    return *polices.insert(Police, std::make_shared<const TPoliceMesuree>(Police));
}

} // namespace

QFont TPeintreQR::PoliceDessin(const QFont& Police)
{
    return Mesuree(Police)->Dessin;
}

qreal TPeintreQR::HauteurLigne(const QFont& Police)
{
    return Mesuree(Police)->Mesures.height();
}

qreal TPeintreQR::Largeur(const QFont& Police, const QString& Texte)
{
    return Mesuree(Police)->Mesures.horizontalAdvance(Texte);
}

QStringList TPeintreQR::CouperLignes(const QString& Texte, const QFont& Police, qreal Largeur)
{
    QStringList lignes;
    // Held for the whole method, as the reference below points into it.
    const auto mesuree = Mesuree(Police);
    const QFont& police = mesuree->Dessin;
    QTextOption option;
    // A word wider than the line is cut inside rather than overflowing.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // "a\r\n\r\nb" gives "a", "" and "b"; an empty text gives one empty line.
    const QStringList paragraphes = QString(Texte).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    for (const QString& paragraphe : paragraphes) {
        if (paragraphe.isEmpty()) {
            lignes.append(QString());
            continue;
        }
        QTextLayout mise(paragraphe, police);
        mise.setTextOption(option);
        mise.beginLayout();
        for (QTextLine l = mise.createLine(); l.isValid(); l = mise.createLine()) {
            // The width decides where the line breaks, so it is set before the length is read.
            l.setLineWidth(Largeur);
            // Drops the space left at a break, and also any indentation of the paragraph.
            lignes.append(paragraphe.mid(l.textStart(), l.textLength()).trimmed());
        }
        mise.endLayout();
    }
    return lignes;
}

TPeintreQR::TPeintreQR(TPageQR& Page) : FPage(Page)
{ }

TPeintreQR::~TPeintreQR()
{
    Terminer();
}

QPainter& TPeintreQR::Painter()
{
    if (!FPainter.isActive()) {
        // A fresh picture, as the previous one is already on the page.
        FImage = QPicture();
        FPainter.begin(&FImage);
        FPainter.setRenderHint(QPainter::TextAntialiasing);
    }
    return FPainter;
}

void TPeintreQR::Terminer()
{
    if (!FPainter.isActive())
        return;
    // The recording is complete once the painter ends, so the copy is taken afterwards.
    FPainter.end();
    FPage.Traces.emplace_back(FImage);
}

void TPeintreQR::Texte(const QRectF& Zone, const QFont& Police, const QColor& Couleur, Qt::Alignment Alignement,
                       const QString& Texte)
{
    if (Texte.isEmpty())
        return;
    // After what was drawn before it.
    Terminer();
    const auto police = Mesuree(Police);
    qreal x = Zone.left();
    // This position serves the text list alone; the drawn trace keeps the zone and its flags. A
    // text 50 wide in a zone from 0 to 200 stands at 150 on the right, 75 when centred.
    if (Alignement & (Qt::AlignRight | Qt::AlignHCenter)) {
        const qreal largeur = police->Mesures.horizontalAdvance(Texte);
        if (Alignement & Qt::AlignRight)
            x = Zone.right() - largeur;
        else
            x = Zone.left() + (Zone.width() - largeur) / 2;
    }
    FPage.Traces.emplace_back(
        TTraceTexteQR{Zone, int(Alignement & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextSingleLine,
                      police->Dessin, Couleur, Texte});
    // A text wider than its zone would start before it: centred, 140 in 100 gives -20, brought
    // back to the left edge.
    FPage.Textes.append({Texte, std::max(x, Zone.left()), Zone.top()});
}
