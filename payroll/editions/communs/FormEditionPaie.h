#pragma once
// What the landscape payroll reports built on their table share: the text
// of a column of the current row, the report set up once (A4 landscape,
// nothing printed without rows), the page header's title block (the title
// centred, a sub-title on the left and the client file's caption on the
// right, then a rule) and the page footer with the firm's name.

#include "reports/editions/FormQRBase.h"

#include <functional>

class TFormEditionPaie : public TFormQRBase
{
protected:
    // The display text of a column of the current row.
    QString Champ(const char* Nom);
    // Sets the report up and gives the body's width; 0 when it was set up
    // already (a form is loaded once, its bands built once).
    qreal PreparerPaysage();
    // The page header, Hauteur high, with the title block on its top 46
    // units; each text is read when a page prints.
    TQRBande& AjouterEntetePage(qreal Largeur, qreal Hauteur, std::function<QString()> Titre,
                                std::function<QString()> SousTitre, std::function<QString()> Dossier);
    TQRBande& AjouterPiedPage(qreal Largeur);
};
