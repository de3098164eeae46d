#include "payroll/editions/fiches/MiseEnPageFiche.h"

#include "payroll/editions/communs/ControlesEdition.h"

namespace MiseEnPageFiche {

TColonnes::TColonnes(qreal Largeur) : LargeurMois((Largeur - XTotal - LargeurTotal) / 12)
{ }

QString EnteteMois(int Mois, int Annee)
{
    return QString::asprintf("%02d/%d ", Mois, Annee);
}

void AjouterEntetes(TQRBande& Bande, qreal Y, const TColonnes& Colonnes, std::function<int()> Annee)
{
    EditionsPaie::AjouterLibelle(Bande, QRectF(Colonnes.XTotal, Y, Colonnes.LargeurTotal - 4, 14),
                                  QStringLiteral("Total"), 8, true, Qt::AlignRight);
    for (int m = 1; m <= 12; ++m)
        EditionsPaie::AjouterTexte(
            Bande, QRectF(Colonnes.XMois(m), Y, Colonnes.LargeurMois - 4, 14),
            [m, Annee](TQuickRep&) -> QString { return EnteteMois(m, Annee()); }, 8, true, Qt::AlignRight);
}

std::vector<TQRTexteDonnee*> AjouterMontants(TQRBande& Bande, qreal Hauteur, const TColonnes& Colonnes,
                                             std::function<QString(const QString& Champ)> Texte)
{
    std::vector<TQRTexteDonnee*> montants;
    const auto ajouter = [&](const QString& Champ, qreal X, qreal Largeur) {
        auto& t = EditionsPaie::AjouterTexte(
            Bande, QRectF(X, 1, Largeur - 4, Hauteur - 2),
            [Texte, Champ](TQuickRep&) -> QString { return Texte(Champ); }, 8, false, Qt::AlignRight);
        t.SetNom(QStringLiteral("QRDBText") + Champ);
        montants.push_back(&t);
    };
    ajouter(QStringLiteral("TOTAL"), Colonnes.XTotal, Colonnes.LargeurTotal);
    for (int m = 1; m <= 12; ++m)
        ajouter(QStringLiteral("P%1").arg(m), Colonnes.XMois(m), Colonnes.LargeurMois);
    return montants;
}

} // namespace MiseEnPageFiche
