#pragma once
// One page of a fixed-layout report as it was recorded: what was drawn on
// the whole sheet, in drawing order (96 units per inch from the paper's
// top-left corner, so it replays at any resolution), and the texts drawn
// with their places, which the text exports read.
//
// Texts are kept as the calls that draw them rather than inside a picture:
// a picture lays a text out when it records it and again when it replays
// it, and a report is mostly text. What else is drawn (fills, lines,
// frames, images) is recorded in pictures between the texts, so that the
// order of drawing stays.

#include <QColor>
#include <QFont>
#include <QList>
#include <QPageLayout>
#include <QPicture>
#include <QRectF>
#include <QString>

#include <variant>
#include <vector>

class QPainter;

// One text of a page: where its first character stands (left edge, top of
// its line), in page units.
struct TTexteQR
{
    QString Texte;
    double X = 0;
    double Y = 0;
};

// A text as it is drawn: one line in Zone with those alignment flags, in a
// font of whole pixels.
struct TTraceTexteQR
{
    QRectF Zone;
    int Drapeaux = 0;
    QFont Police;
    QColor Couleur;
    QString Texte;
};

using TTraceQR = std::variant<QPicture, TTraceTexteQR>;

struct TPageQR
{
    std::vector<TTraceQR> Traces;
    QList<TTexteQR> Textes;
    QPageLayout Mise;

    // Draws the page with the painter, in page units from its origin.
    void Dessiner(QPainter& Painter) const;
};

// What receives the texts of a report's pages, page after page: Start, then
// for each page NewPage, one TextOut per text in drawing order and EndPage,
// then Finish.
class IFiltreExportQR
{
public:
    virtual ~IFiltreExportQR() = default;
    virtual void Start() = 0;
    virtual void NewPage() = 0;
    virtual void TextOut(double X, double Y, const QString& Texte) = 0;
    virtual void EndPage() = 0;
    virtual void Finish() = 0;
};
