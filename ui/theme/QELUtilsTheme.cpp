/*
 * Chooses colours for cells, amounts, text and backgrounds from the style in force, and applies
 * them to grids, labels and file dialogs. StyleActif is the gate for these choices and is asked
 * again on each call, so a theme change counts from the next call on; when it answers null, the
 * caller's colour or a fixed or system one is used. What was written to a palette stays until the
 * component is adapted again.
 */
#include "ui/theme/QELUtilsTheme.h"

#include "ui/theme/CouleursKit.h"
#include "ui/theme/DataModuleTheme.h"
#include "ui/theme/GestionCouleur.h"
#include "ui/theme/QELUtilsStyle.h"

#include <QFileDialog>
#include <QLabel>
#include <QPainter>
#include <QTableView>
#include <QVariant>

const TStyleTheme* QELUtilsTheme::StyleActif()
{
    TDataModuleTheme* m = ObtenirThemeDataModule();
    return m->EstThemeActif() ? m->StyleEnCours() : nullptr;
}

bool QELUtilsTheme::ThemeSombreActif()
{
    return StyleActif() && ObtenirThemeDataModule()->EstThemeSombre();
}

TColor QELUtilsTheme::ObtenirCouleurMontantPositif()
{
    return TCouleursKit::MontantPositif(ThemeSombreActif());
}

TColor QELUtilsTheme::CouleurMontantInactif()
{
    const TStyleTheme* style = StyleActif();
    return style != nullptr ? style->GetStyleFontColor(sfEditBoxTextDisabled) : ColorToRGB(clInactiveCaption);
}

TColor QELUtilsTheme::ObtenirCouleurMontantNegatif()
{
    return TCouleursKit::MontantNegatif(ThemeSombreActif());
}

TColor QELUtilsTheme::ObtenirCouleurTexteGrille(TQELTypeCellule TypeCellule, TColor CouleurDefaut)
{
    // An explicit colour wins over the theme here, unlike in ObtenirCouleurFondCellule, where an
    // active style wins.
    if (CouleurDefaut != clDefault)
        return CouleurDefaut;
    if (const TStyleTheme* s = StyleActif()) {
        switch (TypeCellule) {
        case atcFixe: return s->Element(tgFixedCellNormal).Texte;
        case atcSelection: return s->Element(tgCellSelected).Texte;
        default: return s->Element(tgCellNormal).Texte;
        }
    }
    return TypeCellule == atcSelection ? clWhite : clBlack;
}

TColor QELUtilsTheme::ObtenirCouleurFondCellule(TQELTypeCellule TypeCellule, TColor CouleurDefaut, TQELTypeTheme Theme)
{
    const TStyleTheme* s = StyleActif();
    if (!s)
        return CouleurDefaut;
    if (Theme != attDefaut) {
        const QString nom = ObtenirThemeDataModule()->ObtenirNomThemeApplication();
        // The light style bears the bare theme name, the dark one adds _SOMBRE. When the requested
        // style is not found, the active one stays in use.
        if (const TStyleTheme* demande =
                TStyleManager::Style(Theme == attSombre ? nom + QStringLiteral("_SOMBRE") : nom))
            s = demande;
    }
    switch (TypeCellule) {
    case atcAlternatif: return QELUtilsStyle::DeterminerCouleurAlternative(s->Element(tgCellNormal).Fond);
    case atcFixe: return s->Element(tgFixedCellNormal).Fond;
    // The selection takes the system highlight, so the requested Theme has no effect on it.
    case atcSelection: return ColorToRGB(clHighlight);
    default: return s->Element(tgCellNormal).Fond;
    }
}

TColor QELUtilsTheme::ObtenirCouleurTexteAuto(TColor CouleurDuFond, TColor CouleurDuTexte)
{
    const TStyleTheme* s = StyleActif();
    if (!s)
        return CouleurDuTexte;
    if (CouleurDuTexte == clDefault)
        CouleurDuTexte = s->GetStyleFontColor(sfWindowTextNormal);
    // One light and one dark colour are taken as readable together. Past this test, text and
    // background are both light or both dark.
    if (QELUtilsStyle::EstCouleurClaire(CouleurDuFond) != QELUtilsStyle::EstCouleurClaire(CouleurDuTexte))
        return CouleurDuTexte;
    // The families come before the inversion so that they keep their hue: pure red on black
    // becomes light red, where the negative would be cyan.
    if (QELUtilsStyle::EstCouleurRouge(CouleurDuTexte))
        return QELUtilsStyle::ObtenirCouleurRougeClair();
    if (QELUtilsStyle::EstCouleurBleu(CouleurDuTexte))
        return QELUtilsStyle::ObtenirCouleurBleuClair();
    if (QELUtilsStyle::EstCouleurVert(CouleurDuTexte))
        return QELUtilsStyle::ObtenirCouleurVertClair();
    // A text grey of 40 on black becomes 215, and 200 on white becomes 55.
    return QELUtilsStyle::ObtenirNegatifCouleur(CouleurDuTexte);
}

TColor QELUtilsTheme::ObtenirCouleurFond(TColor Couleur, TQELFondComposant ComposantFond)
{
    const TStyleTheme* s = StyleActif();
    if (!s || TGestionCouleur::EstCouleurRYX(Couleur))
        return Couleur;
    return ComposantFond == afcEdit ? s->GetStyleColor(scEdit) : s->Element(tpPanelBackground).Fond;
}

TColor QELUtilsTheme::ObtenirCouleurPourAcrylic(TColor Couleur)
{
    // The shift is smaller under a dark theme: channel 50 falls to 15 there, and to the floor of 0
    // otherwise.
    return QELUtilsStyle::AssombrirCouleur(Couleur, ThemeSombreActif() ? 35 : 60);
}

void QELUtilsTheme::DessinerElementAcrylic(QPainter& Canvas, TColor Couleur, const QRect& Rectangle)
{
    Canvas.fillRect(QRect(0, 0, Rectangle.width(), Rectangle.height()), VersQColor(ObtenirCouleurPourAcrylic(Couleur)));
}

void QELUtilsTheme::InitialiserGrille(QTableView* Grille)
{
    if (!Grille)
        return;
    const TStyleTheme* s = StyleActif();
    QPalette p = Grille->palette();
    const TColor bande = s ? s->GetStyleColor(scGrid) : ColorToRGB(clWindow);
    p.setColor(QPalette::Text, VersQColor(ObtenirCouleurTexteGrille(atcNormal)));
    p.setColor(QPalette::Base, VersQColor(bande));
    p.setColor(QPalette::AlternateBase, VersQColor(QELUtilsStyle::DeterminerCouleurAlternative(bande)));
    Grille->setPalette(p);
    // The view uses the AlternateBase colour set above only while this is on.
    Grille->setAlternatingRowColors(true);
}

QString QELUtilsTheme::CompleterFiltre(const QString& Filtre)
{
    // This test also leaves an already completed filter unchanged on a second pass.
    if (Filtre.contains(u'('))
        return Filtre;
    const QStringList morceaux = Filtre.split(u'|');
    QString resultat = morceaux.value(0);
    // Odd pieces are masks, even ones descriptions: "*.txt" at 1 adds " (*.txt)|*.txt", then
    // "Tous" at 2 adds "|Tous". The result still alternates description and mask, which
    // AdapterComposantsAuTheme relies on.
    for (int i = 1; i < morceaux.size(); ++i)
        resultat += (i % 2 == 1) ? QString(QStringLiteral(" (") + morceaux[i] + QStringLiteral(")|") + morceaux[i])
                                 : QString(u'|' + morceaux[i]);
    return resultat;
}

void QELUtilsTheme::AdapterComposantsAuTheme(QObject* Composant)
{
    if (auto* label = qobject_cast<QLabel*>(Composant)) {
        // The property is read but not rewritten here, so a later theme still starts from the
        // label's own colour and not from the one painted last.
        const QVariant police = label->property("CouleurPolice");
        if (!police.isValid())
            return;
        const TColor c = police.toUInt();
        TColor nouvelle = c;
        if (QELUtilsStyle::EstCouleurRouge(c))
            nouvelle = ObtenirCouleurMontantNegatif();
        else if (QELUtilsStyle::EstCouleurBleu(c))
            nouvelle = ObtenirCouleurMontantPositif();
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, VersQColor(nouvelle));
        label->setPalette(p);
    } else if (auto* dialogue = qobject_cast<QFileDialog*>(Composant)) {
        const QString filtre = dialogue->property("Filtre").toString();
        if (filtre.isEmpty())
            return;
        const QString complet = CompleterFiltre(filtre);
        dialogue->setProperty("Filtre", complet);
        // Qt shows "description (masks)" entries, one per pair.
        const QStringList morceaux = complet.split(u'|');
        QStringList filtres;
        // Takes pieces 0, 2, 4 and so on, and leaves out a last description that has no mask.
        for (int i = 0; i + 1 < morceaux.size(); i += 2)
            filtres << morceaux[i];
        dialogue->setNameFilters(filtres);
    }
}
