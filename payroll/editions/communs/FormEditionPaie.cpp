/*
 * Gives the landscape reports their common frame: paper, header, footer and access to the current
 * row. PreparerPaysage comes first, since the width it returns sizes the bands.
 */
#include "payroll/editions/communs/FormEditionPaie.h"

#include "data/datasets/Field.h"
#include "payroll/editions/communs/ControlesEdition.h"

// The field is used at once, so Nom must be a column of the table.
QString TFormEditionPaie::Champ(const char* Nom)
{
    return KbmMemTable().FieldByName(QLatin1String(Nom))->AsString();
}

// An earlier set-up is recognised by the report's groups alone; on 0 the caller must add no bands.
qreal TFormEditionPaie::PreparerPaysage()
{
    TQuickRep& r = Rapport();
    if (!r.Groupes().empty())
        return 0;
    r.SetPapier(QPageSize::A4, QPageLayout::Landscape);
    r.ImprimerSiVide = false;
    // Read after the paper is set, so that it is the landscape width.
    return r.Corps().width();
}

TQRBande& TFormEditionPaie::AjouterEntetePage(qreal Largeur, qreal Hauteur, std::function<QString()> Titre,
                                              std::function<QString()> SousTitre, std::function<QString()> Dossier)
{
    TQRBande& entete = Rapport().AjouterBande(rbEntetePage, Hauteur);
    EditionsPaie::AjouterTexte(
        entete, QRectF(0, 0, Largeur, 22), [Titre](TQuickRep&) -> QString { return Titre(); }, 14, true,
        Qt::AlignHCenter);
    EditionsPaie::AjouterTexte(
        entete, QRectF(0, 24, Largeur / 2, 16), [SousTitre](TQuickRep&) -> QString { return SousTitre(); }, 10, true);
    EditionsPaie::AjouterTexte(
        entete, QRectF(Largeur / 2, 24, Largeur / 2, 16), [Dossier](TQuickRep&) -> QString { return Dossier(); }, 9,
        false, Qt::AlignRight);
    entete.Ajouter<TQRForme>(QRectF(0, 44, Largeur, 2), fqLigneHorizontale);
    return entete;
}

TQRBande& TFormEditionPaie::AjouterPiedPage(qreal Largeur)
{
    // The lambda holds this: the form must live as long as its report prints.
    return EditionsPaie::AjouterPiedPage(Rapport(), Largeur,
                                         [this]() -> QString { return ParamsGen()->Infos().Cabinet.RaisonSociale; });
}
