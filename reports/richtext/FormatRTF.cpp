/*
 * Keeps the page size and margins as dynamic properties on the QTextDocument itself, where they
 * live as long as it does. A property that was never set reads as 0.
 */
#include "reports/richtext/FormatRTF.h"

#include <QTextDocument>
#include <QVariant>

namespace {
// Same order as the arrays in Page and SetPage, which pair by index.
const char* const Proprietes[] = {"qelPageLargeur",     "qelPageHauteur",   "qelPageMargeGauche",
                                  "qelPageMargeDroite", "qelPageMargeHaut", "qelPageMargeBas"};
}

namespace FormatRTF {

TPageRTF Page(const QTextDocument& Document)
{
    TPageRTF p;
    int* champs[] = {&p.Largeur, &p.Hauteur, &p.MargeGauche, &p.MargeDroite, &p.MargeHaut, &p.MargeBas};
    for (int i = 0; i < 6; ++i)
        *champs[i] = Document.property(Proprietes[i]).toInt();
    return p;
}

void SetPage(QTextDocument& Document, const TPageRTF& Page)
{
    const int valeurs[] = {Page.Largeur,     Page.Hauteur,   Page.MargeGauche,
                           Page.MargeDroite, Page.MargeHaut, Page.MargeBas};
    for (int i = 0; i < 6; ++i)
        Document.setProperty(Proprietes[i], valeurs[i]);
}

} // namespace FormatRTF
