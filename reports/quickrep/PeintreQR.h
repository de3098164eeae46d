#pragma once
// Drawing on a page being recorded: every text goes through here, so that
// it is drawn and its place kept for the text exports. Fonts are used at
// whole pixel heights of the 96-dpi page (a point size p becomes
// round(p × 96 / 72) pixels), so that measures and drawing agree on every
// device the page is replayed on.

#include "reports/quickrep/PageQR.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPicture>
#include <QRectF>
#include <QString>
#include <QStringList>

class TPeintreQR
{
public:
    // Records on the end of the page (which may hold drawings already).
    explicit TPeintreQR(TPageQR& Page);
    ~TPeintreQR();
    TPeintreQR(const TPeintreQR&) = delete;
    TPeintreQR& operator=(const TPeintreQR&) = delete;

    // For drawings other than texts, in page units: they go into a picture
    // of the page, after the texts drawn so far.
    QPainter& Painter();

    // One line of text in Zone with the horizontal alignment of Alignement
    // (its top at Zone's top), clipped to Zone's width.
    void Texte(const QRectF& Zone, const QFont& Police, const QColor& Couleur, Qt::Alignment Alignement,
               const QString& Texte);

    // Ends the picture being drawn: the page is complete.
    void Terminer();

    // The font as pages draw it.
    static QFont PoliceDessin(const QFont& Police);
    // Texte cut into the lines it takes at that width (on blanks, then
    // anywhere), its own line breaks kept; an empty text is one empty line.
    static QStringList CouperLignes(const QString& Texte, const QFont& Police, qreal Largeur);
    static qreal HauteurLigne(const QFont& Police);
    static qreal Largeur(const QFont& Police, const QString& Texte);

private:
    TPageQR& FPage;
    QPicture FImage;
    QPainter FPainter;
};
