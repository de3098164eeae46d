#pragma once
// The controls the payroll reports lay out again and again: a text computed
// when its band prints, a fixed caption, both in Arial; the page footer with
// the firm's name, the date, the time and the page number.

#include "reports/quickrep/QRBande.h"
#include "reports/quickrep/QRControles.h"

#include <QString>

#include <functional>

class TQuickRep;

namespace EditionsPaie {

TQRTexteDonnee& AjouterTexte(TQRBande& Bande, const QRectF& Zone, std::function<QString(TQuickRep&)> Valeur, int Points,
                             bool Gras = false, Qt::Alignment Alignement = Qt::AlignLeft);
TQRLibelle& AjouterLibelle(TQRBande& Bande, const QRectF& Zone, const QString& Caption, int Points, bool Gras = false,
                           Qt::Alignment Alignement = Qt::AlignLeft);
// A rule at the top of the page footer, then the firm, "dd/mm/yyyy", "- hh:nn"
// and "Page - n".
TQRBande& AjouterPiedPage(TQuickRep& Rapport, qreal Largeur, std::function<QString()> Cabinet);

} // namespace EditionsPaie
