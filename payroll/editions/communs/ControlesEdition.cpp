/*
 * Builds the text controls and the page footer shared by the payroll reports. The two text helpers
 * place a control on a band, set its font and alignment, and return it for further settings; the
 * footer adds its own band and fills it.
 */
#include "payroll/editions/communs/ControlesEdition.h"

#include "reports/quickrep/QuickRep.h"

namespace EditionsPaie {

TQRTexteDonnee& AjouterTexte(TQRBande& Bande, const QRectF& Zone, std::function<QString(TQuickRep&)> Valeur, int Points,
                             bool Gras, Qt::Alignment Alignement)
{
    auto& t = Bande.Ajouter<TQRTexteDonnee>(Zone, std::move(Valeur));
    t.Police = PoliceArial(Points, Gras);
    t.Alignement = Alignement;
    return t;
}

TQRLibelle& AjouterLibelle(TQRBande& Bande, const QRectF& Zone, const QString& Caption, int Points, bool Gras,
                           Qt::Alignment Alignement)
{
    auto& t = Bande.Ajouter<TQRLibelle>(Zone, Caption);
    t.Police = PoliceArial(Points, Gras);
    t.Alignement = Alignement;
    return t;
}

// Across a Largeur of 600, the firm takes 0 to 200, the date ends at 300 and the time starts at
// 304, so the two read as one; the page number ends at 600.
TQRBande& AjouterPiedPage(TQuickRep& Rapport, qreal Largeur, std::function<QString()> Cabinet)
{
    TQRBande& pied = Rapport.AjouterBande(rbPiedPage, 18);
    pied.Ajouter<TQRForme>(QRectF(0, 0, Largeur, 2), fqLigneHorizontale);
    // Cabinet is captured by copy because the text is computed when the band prints, after this
    // function has returned.
    AjouterTexte(
        pied, QRectF(0, 3, Largeur / 3, 14), [Cabinet](TQuickRep&) { return Cabinet(); }, 7);
    auto& date = pied.Ajouter<TQRDonneeSysteme>(QRectF(Largeur / 3, 3, Largeur / 6, 14), dsDate);
    date.Police = PoliceArial(7);
    date.Alignement = Qt::AlignRight;
    auto& heure =
        pied.Ajouter<TQRDonneeSysteme>(QRectF(Largeur / 2 + 4, 3, Largeur / 6, 14), dsHeure, QStringLiteral("- "));
    heure.Police = PoliceArial(7);
    auto& page = pied.Ajouter<TQRDonneeSysteme>(QRectF(Largeur * 2 / 3, 3, Largeur / 3, 14), dsNumeroPage,
                                                QStringLiteral("Page - "));
    page.Police = PoliceArial(7);
    page.Alignement = Qt::AlignRight;
    return pied;
}

} // namespace EditionsPaie
