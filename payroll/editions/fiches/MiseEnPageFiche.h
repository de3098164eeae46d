#pragma once
// What the individual and fiscal sheets lay out alike: a caption column,
// the total, then one column per month, headed "mm/yyyy "; the detail's
// thirteen amounts named after their fields (TOTAL, P1 … P12); the colours
// the sheets print their "NET A PAYER" row and their headings in.

#include "reports/quickrep/QRBande.h"

#include <QColor>
#include <QString>

#include <functional>
#include <vector>

namespace MiseEnPageFiche {

inline const QColor BleuTexte = QColor(0x20, 0x78, 0xAC);
inline const QColor BleuFond = QColor(0xF4, 0xF9, 0xFD);
inline const QColor ArdoiseTexte = QColor(0x33, 0x43, 0x58);

struct TColonnes
{
    explicit TColonnes(qreal Largeur);
    qreal LargeurLibelle = 150;
    qreal XTotal = 150;
    qreal LargeurTotal = 82;
    qreal LargeurMois = 0;
    qreal XMois(int Mois) const { return XTotal + LargeurTotal + (Mois - 1) * LargeurMois; }
};

// "01/2024 " for January 2024.
QString EnteteMois(int Mois, int Annee);
// The heads "Total" and the twelve months of the year Annee() gives.
void AjouterEntetes(TQRBande& Bande, qreal Y, const TColonnes& Colonnes, std::function<int()> Annee);
// The total then the months; Texte gives the text of a field of the row.
std::vector<TQRTexteDonnee*> AjouterMontants(TQRBande& Bande, qreal Hauteur, const TColonnes& Colonnes,
                                             std::function<QString(const QString& Champ)> Texte);

} // namespace MiseEnPageFiche
