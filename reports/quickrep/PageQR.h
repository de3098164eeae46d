#pragma once
// One page of a fixed-layout report as it was recorded: a picture of the
// whole sheet (96 units per inch from the paper's top-left corner, so it
// replays at any resolution) with the texts drawn on it and their places,
// which the text exports read instead of the picture.

#include <QList>
#include <QPageLayout>
#include <QPicture>
#include <QString>

// One text of a page: where its first character stands (left edge, top of
// its line), in page units.
struct TTexteQR
{
    QString Texte;
    double X = 0;
    double Y = 0;
};

struct TPageQR
{
    QPicture Image;
    QList<TTexteQR> Textes;
    QPageLayout Mise;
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
