// The designer's editing commands: clipboard and one-step undo, deleting,
// stacking order, colours and fonts, toggles, field conversion, searches
// and the band commands.
#include "reports/designer/FormEdition.h"

#include "foundation/log/QelMessageDlg.h"
#include "reports/designer/AssistantsEdition.h"
#include "reports/designer/DialoguesEdition.h"
#include "reports/engine/CBande.h"
#include "reports/engine/CCalcul.h"
#include "reports/engine/CChampDynamique.h"
#include "reports/engine/CChart.h"
#include "reports/engine/CImage.h"
#include "reports/engine/CLabel.h"
#include "reports/engine/COle.h"
#include "reports/engine/CRupture.h"
#include "reports/engine/CShape.h"

#include <QApplication>

#include <algorithm>
#include <cmath>

namespace {

// The list of the band the component lies on.
TListeComposants* ListeDe(const TCComposant& C)
{
    // Null for a component attached to no band, so each caller tests the result before it touches
    // the list.
    return C.BandeMere() ? &C.BandeMere()->ComposantsEnfants() : nullptr;
}

} // namespace

// ---- Clipboard and undo ---------------------------------------------------------------------

void TFormEdition::Copier(TListeCopierColler& Liste)
{
    // The target list is replaced, never extended: copying with nothing selected leaves it empty.
    Liste.ToutEffacer();
    // Each entry pairs the class name with the component's record. RecreerListe needs both: the
    // name to create an object of the right class, the record to fill it.
    for (TCComposant* c : FSelecteurs.Composants())
        Liste.Add({QLatin1String(ClassesComposants::ClasseDe(*c)->Nom), c->Copier()});
    MAJRuban();
}

// The copy has to come first, since EffacerContenus deletes the very components being recorded.
// Passing true then moves the selection to a remaining component of the first band.
void TFormEdition::Couper(TListeCopierColler& Liste)
{
    Copier(Liste);
    EffacerContenus(true);
}

// Common to Coller and Annuler: rebuilds each recorded component, shifts it by Pas in both
// directions and makes the new components the selection. Borner keeps their top-left corners
// within the bands.
void TFormEdition::RecreerListe(const TListeCopierColler& Liste, int Pas, bool Borner)
{
    const TListeBandes& bandes = FondDePage();
    for (int i = 0; i < Liste.Count(); ++i) {
        const TCopierColler e = Liste.LElements(i);
        std::unique_ptr<TCComposant> c = ClassesComposants::Creer(ClassesComposants::Classe(e.Typologie));
        // An entry for which no component can be created is skipped and the rest of the list is
        // still rebuilt.
        if (!c)
            continue;
        c->Coller(e.Enreg);
        int x = c->Left() + Pas, y = c->Top() + Pas;
        if (Borner && bandes.NbComposants() > 0) {
            const TCBande* premiere = bandes.LComposant(1);
            const TCBande* derniere = bandes.LComposant(bandes.NbComposants());
            // Only the corner is bounded, so a wide component may still overhang. With bands at 20
            // and 748 wide the last column is 767: a corner at 765 shifted by 8 gives 773 and
            // comes back to 767. The inner max keeps the upper bound from falling below the lower
            // one, which std::clamp requires.
            x = std::clamp(x, premiere->Left(), std::max(premiere->Left(), derniere->Left() + derniere->Width() - 1));
            y = std::clamp(y, premiere->Top(), std::max(premiere->Top(), derniere->Top() + derniere->Height() - 1));
        }
        c->SetBounds(x, y, c->Width(), c->Height());
        // From here the component is held by plain pointer, and EffacerContenus is what deletes it
        // later. Its bounds are already final when AffilierComposant receives it.
        TCComposant* r = c.release();
        AffilierComposant(r);
        // The first entry replaces the current selection and the following ones are added to it.
        ChangerSelection(r, i > 0);
    }
    Canevas()->update();
}

void TFormEdition::Coller()
{
    // Pasting needs both something on the clipboard and at least one band to receive it.
    if (PressePapiers().Count() == 0 || FondDePage().NbComposants() == 0) {
        QApplication::beep();
        return;
    }
    // A copy: the selection below changes the lists.
    const TListeCopierColler liste = PressePapiers();
    RecreerListe(liste, TailleGrille(), true);
    // The pasted components are now the selection, so the clipboard takes their new positions and
    // repeated pastes step across the sheet: with a grid of 8, an original at 100 gives 108, then
    // 116.
    Copier(PressePapiers());
    FEnregistre = false;
}

// Replaces the current selection with the recorded components. The list is emptied at the end, so
// a second call does nothing until something has filled it again.
void TFormEdition::Annuler()
{
    if (ListeAnnuler().Count() == 0)
        return;
    // Taken before the deletion and the new selections, so that the records stay intact whatever
    // those steps do to the shared list.
    const TListeCopierColler liste = ListeAnnuler();
    EffacerContenus(false);
    // No shift and no bounding: the components return exactly where they were recorded, even
    // outside the bands.
    RecreerListe(liste, 0, false);
    ListeAnnuler().ToutEffacer();
    FEnregistre = false;
    MAJRuban();
}

// Deletes every selected component. The order matters: handles first, then the hook, then the
// removal from the band's list, then the object itself.
void TFormEdition::EffacerContenus(bool Focaliser)
{
    // A copy, because destroying the handles empties the selection this list comes from.
    const std::vector<TCComposant*> liste = FSelecteurs.Composants();
    // The captured handle is about to be destroyed; a pointer kept here would dangle at the next
    // mouse event.
    FCapture = nullptr;
    FSelecteurs.DetruireSelecteurs();
    for (auto it = liste.rbegin(); it != liste.rend(); ++it) {
        TCComposant* c = *it;
        // The hook receives the component itself, so it must run before the deletion.
        if (dynamic_cast<TCChampDynamique*>(c) && CrochetsEdition().ChampDynSupprime)
            CrochetsEdition().ChampDynSupprime(*c);
        // List positions start at 1 and a lower result means not found. Supprime only takes the
        // pointer out of the list; without it the band would keep the address of a deleted
        // component.
        if (TListeComposants* l = ListeDe(*c))
            if (const int i = l->RechercherComposant(c); i >= 1)
                l->Supprime(i);
        delete c;
    }
    // An empty selection leaves the template's saved state alone.
    if (!liste.empty())
        FEnregistre = false;
    // Selects the last component of the first band. If that band is empty nothing is selected,
    // even when other bands have components.
    if (Focaliser && FondDePage().NbComposants() > 0) {
        const TListeComposants& l = FondDePage().LComposant(1)->ComposantsEnfants();
        if (l.NbComposants() > 0)
            ChangerSelection(l.LComposant(l.NbComposants()), false);
    }
    Canevas()->update();
    FCalque->update();
    MAJRuban();
}

// ---- Stacking order -------------------------------------------------------------------------

void TFormEdition::AvantPlan()
{
    // Each component moves to the end of its own band's list, in selection order: with a and b
    // selected, the list a, x, b becomes x, a, b.
    for (TCComposant* c : FSelecteurs.Composants())
        if (TListeComposants* l = ListeDe(*c))
            if (const int i = l->RechercherComposant(c); i >= 1) {
                l->Supprime(i);
                l->Ajoute(c);
            }
    FEnregistre = false;
    Canevas()->update();
}

void TFormEdition::ArrierePlan()
{
    // Each component is put at position 1 in turn, so the selected ones end up in reverse
    // selection order: with a then b selected, x, a, b becomes b, a, x.
    for (TCComposant* c : FSelecteurs.Composants())
        if (TListeComposants* l = ListeDe(*c))
            if (const int i = l->RechercherComposant(c); i >= 1) {
                l->Supprime(i);
                l->Insere(1, c);
            }
    FEnregistre = false;
    Canevas()->update();
}

// ---- Colours, fonts, toggles ----------------------------------------------------------------

void TFormEdition::Couleurs(bool Fonte)
{
    // The principal component decides whether the command applies and which colour the dialog
    // opens on; the chosen colour then goes to the whole selection.
    TCComposant* p = ComposantPrincipal();
    if (!p || dynamic_cast<TCImage*>(p) || dynamic_cast<TCChart*>(p))
        return;
    auto* lp = dynamic_cast<TCLabel*>(p);
    const QColor initiale = Fonte && lp ? lp->FontColor() : p->Color();
    QList<QColor> perso = TOptionsEdition::LireCouleursPerso();
    const std::optional<QColor> choisie = Dialogues().Couleur(this, initiale, perso);
    // Cancelled: nothing changes.
    if (!choisie)
        return;
    // The dialog works on a local list of custom colours, which is stored only once a colour has
    // been accepted.
    TOptionsEdition::EcrireCouleursPerso(perso);
    for (TCComposant* c : FSelecteurs.Composants()) {
        auto* l = dynamic_cast<TCLabel*>(c);
        // The font flag matters only for labels; any other component in the selection gets the
        // colour through SetColor.
        if (Fonte && l)
            l->SetFontColor(*choisie);
        else
            c->SetColor(*choisie);
    }
    FEnregistre = false;
    Canevas()->update();
    FCalque->update();
}

void TFormEdition::CouleurBande()
{
    TCBande* b = BandeActive();
    if (!b)
        return;
    QList<QColor> perso = TOptionsEdition::LireCouleursPerso();
    const std::optional<QColor> choisie = Dialogues().Couleur(this, b->Color(), perso);
    if (!choisie)
        return;
    TOptionsEdition::EcrireCouleursPerso(perso);
    b->SetColor(*choisie);
    FEnregistre = false;
    Canevas()->update();
}

namespace {

// A font of the dialog (in points) as a label's (in design pixels).
QFont EnPixels(QFont F)
{
    // At 96 pixels for 72 points, 12 points give 16 pixels and 10 points give 13.33, rounded to
    // 13. A font already sized in pixels passes through unchanged.
    if (F.pixelSize() <= 0 && F.pointSizeF() > 0)
        F.setPixelSize(static_cast<int>(std::lround(F.pointSizeF() * 96.0 / 72.0)));
    return F;
}

// The inverse of EnPixels, kept fractional so that opening and accepting the dialog does not alter
// the size: 13 pixels become 9.75 points, which convert back to 13.
QFont EnPoints(QFont F)
{
    if (F.pixelSize() > 0)
        F.setPointSizeF(F.pixelSize() * 72.0 / 96.0);
    return F;
}

} // namespace

void TFormEdition::FonteClick()
{
    TCComposant* p = ComposantPrincipal();
    if (!p)
        return;
    auto* lp = dynamic_cast<TCLabel*>(p);
    // When the principal component is not a label the dialog opens on the window's own font, and
    // the answer still goes to the labels in the selection.
    const std::optional<QFont> f = Dialogues().Fonte(this, lp ? EnPoints(lp->Font()) : font());
    if (!f)
        return;
    for (TCComposant* c : FSelecteurs.Composants())
        if (auto* l = dynamic_cast<TCLabel*>(c))
            l->SetFont(EnPixels(*f));
    FEnregistre = false;
    Canevas()->update();
    FCalque->update();
}

void TFormEdition::FonteParDefaut()
{
    // A temporary label converts between the stored font record and a QFont. Only the default
    // record changes: labels on the sheet and the template's saved state are untouched.
    TCLabel modele;
    modele.SetEnregFonte(EnregLabelDefaut().Fonte());
    const std::optional<QFont> f = Dialogues().Fonte(this, EnPoints(modele.Font()));
    if (!f)
        return;
    modele.SetFont(EnPixels(*f));
    EnregLabelDefaut().SetFonte(modele.EnregFonte());
}

void TFormEdition::BasculerTransparent()
{
    auto* p = dynamic_cast<TCLabel*>(ComposantPrincipal());
    if (!p)
        return;
    // The new value is the opposite of the principal label's and is set on all selected labels,
    // not flipped one by one. A mixed selection therefore becomes uniform. The three toggles that
    // follow work the same way.
    const bool v = !p->Transparent();
    for (TCComposant* c : FSelecteurs.Composants())
        if (auto* l = dynamic_cast<TCLabel*>(c))
            l->SetTransparent(v);
    FEnregistre = false;
    Canevas()->update();
}

void TFormEdition::BasculerTailleAutomatique()
{
    auto* p = dynamic_cast<TCLabel*>(ComposantPrincipal());
    if (!p)
        return;
    const bool v = !p->AutoSize();
    for (TCComposant* c : FSelecteurs.Composants())
        if (auto* l = dynamic_cast<TCLabel*>(c))
            l->SetAutoSize(v);
    FEnregistre = false;
    Canevas()->update();
}

void TFormEdition::BasculerTransparence()
{
    auto* p = dynamic_cast<TCImage*>(ComposantPrincipal());
    if (!p)
        return;
    const bool v = !p->Transparence();
    for (TCComposant* c : FSelecteurs.Composants())
        if (auto* i = dynamic_cast<TCImage*>(c))
            i->SetTransparence(v);
    FEnregistre = false;
    Canevas()->update();
}

void TFormEdition::BasculerTailleAutomatiqueOle()
{
    auto* p = dynamic_cast<TCOle*>(ComposantPrincipal());
    if (!p)
        return;
    const bool v = !p->AutoSize();
    for (TCComposant* c : FSelecteurs.Composants())
        if (auto* o = dynamic_cast<TCOle*>(c))
            o->SetAutoSize(v);
    FEnregistre = false;
    Canevas()->update();
}

void TFormEdition::BasculerGrilleCentimetrique()
{
    // The first band carries the grid flag, so without bands there is nothing to toggle.
    if (FondDePage().NbComposants() == 0)
        return;
    TCBande* b = FondDePage().LComposant(1);
    b->SetGrille(!b->Grille());
    Canevas()->update();
}

void TFormEdition::BasculerAlignerGrille()
{
    // The status bar keeps its text.
    FGrilleMagnetiqueActive = !FGrilleMagnetiqueActive;
}

// ---- Field conversion -----------------------------------------------------------------------

void TFormEdition::TransformerChamp()
{
    // Only a TCRubrique or a TCCalculDyna can be converted, each into the other. A missing
    // principal component or another kind of dynamic field ends the command before the question is
    // asked.
    auto* ancien = dynamic_cast<TCChampDynamique*>(ComposantPrincipal());
    const bool rubrique = dynamic_cast<TCRubrique*>(ancien) != nullptr;
    if (!ancien || (!rubrique && !dynamic_cast<TCCalculDyna*>(ancien)))
        return;
    if (QelMessageDlg::Afficher(QStringLiteral("Etes vous sûr ?"), mtWarning, mbYesNo) != mrYes)
        return;
    std::unique_ptr<TCComposant> n =
        ClassesComposants::Creer(ClassesComposants::Classe(rubrique ? QStringLiteral("TCCalculDyna")
                                                                    : QStringLiteral("TCRubrique")));
    // Holds because both classes that can be created here derive from TCChampDynamique.
    auto* champ = static_cast<TCChampDynamique*>(n.get());
    int x = ancien->Left(), y = ancien->Top();
    if (FGrilleMagnetiqueActive)
        AppliquerGrille(x, y);
    champ->SetAutoSize(ancien->AutoSize());
    champ->SetBounds(x, y, ancien->Width(), ancien->Height());
    champ->SetColor(ancien->Color());
    champ->SetFont(ancien->Font());
    champ->SetFontColor(ancien->FontColor());
    // The answer column of a dynamic calculation is its code's first part,
    // as a data field's column is: the code carries both over.
    champ->SetCode(ancien->Code());
    champ->SetTypeChamp(ancien->TypeChamp());
    champ->SetNiveauTab(ancien->NiveauTab());
    champ->SetFormatPerso(ancien->FormatPerso());
    champ->SetAlignment(ancien->Alignment());
    champ->SetTransparent(ancien->Transparent());
    if (auto* c = dynamic_cast<TCCalculDyna*>(champ))
        c->SetChampDeFusion(QStringLiteral("FORMULE"));
    AffilierComposant(n.release());
    // The old field is selected alone so that EffacerContenus deletes it and nothing else, which
    // also calls the deletion hook and marks the template modified. Everything needed from it must
    // be read before this point, as the pointer is dead afterwards.
    ChangerSelection(ancien, false);
    EffacerContenus(false);
    ChangerSelection(champ, false);
    Canevas()->update();
}

// ---- Searches -------------------------------------------------------------------------------

int TFormEdition::RepositionnerComposantsPerdus()
{
    if (FondDePage().NbComposants() == 0)
        return 0;
    const TCBande* premiere = FondDePage().LComposant(1);
    int n = 0;
    PourChaqueComposant([&](TCComposant* C) {
        // A component counts as lost when no band is found for it; the others keep their place.
        if (FondDePage().TrouverBandeMere(C))
            return;
        // The size is kept and every lost component gets the same corner, 20 pixels inside the
        // first band, so several of them end up stacked.
        C->SetBounds(premiere->Left() + 20, premiere->Top() + 20, C->Width(), C->Height());
        ++n;
    });
    if (n > 0) {
        ScrollingXY(0, 0);
        FEnregistre = false;
        FCalque->update();
        Canevas()->update();
    }
    return n;
}

int TFormEdition::SelectionTypeComposant(TCClass Classe)
{
    if (!Classe)
        return 0;
    // For these two classes, components of derived classes are taken as well; any other class
    // relies on EstDeClasse alone.
    const bool formes = QLatin1String(Classe->Nom) == QLatin1String("TCShape");
    const bool calculs = QLatin1String(Classe->Nom) == QLatin1String("TCCalcul");
    std::vector<TCComposant*> pris;
    PourChaqueComposant([&](TCComposant* C) {
        if (ClassesComposants::EstDeClasse(*C, Classe) || (formes && dynamic_cast<TCShape*>(C))
            || (calculs && dynamic_cast<TCCalcul*>(C)))
            pris.push_back(C);
    });
    // Selecting starts once the walk is over, so the walk never runs while the selection changes.
    // The components are added to what was already selected, and the result counts those found,
    // not those newly selected.
    for (TCComposant* c : pris)
        ChangerSelection(c, true);
    return static_cast<int>(pris.size());
}

int TFormEdition::SelectionComposantsStyle()
{
    std::vector<TCComposant*> pris;
    PourChaqueComposant([&](TCComposant* C) {
        if (C->AncreStyle() != esAucun)
            pris.push_back(C);
    });
    for (TCComposant* c : pris)
        ChangerSelection(c, true);
    return static_cast<int>(pris.size());
}

// ---- Bands ----------------------------------------------------------------------------------

void TFormEdition::InsertionBandesDeRuptures()
{
    ViderSelection();
    ScrollingXY(0, 0);
    // Positions start at 1, so a lower result means there is no detail band to surround. The
    // selection has been dropped by then in either case.
    const int detail = FondDePage().RechercherBande(tbDetail, 1);
    if (detail < 1)
        return;
    InsererBande(detail, 96, true, tbDebutRupture, teRupture)->SetWidth(LargeurPage(Orientation()));
    // The first insertion pushes the detail band down by one, hence the 2: with the detail at 3,
    // the opening band takes 3, the detail moves to 4 and the closing band goes in at 5.
    InsererBande(detail + 2, 96, true, tbFinRupture, teRupture)->SetWidth(LargeurPage(Orientation()));
    FEnregistre = false;
    MAJRuban();
}

void TFormEdition::InsertionBandeEnfant()
{
    TCBande* b = BandeActive();
    if (!b)
        return;
    if (b->TypeBande() == tbBasDePage) {
        QelMessageDlg::Afficher(QStringLiteral("Impossible d'insérer une bande enfant sur un bas de page !"),
                                mtWarning, mbOK);
        return;
    }
    // The child band goes directly below the active one and takes the page's width, 748 or 1078
    // pixels according to the orientation.
    InsererBande(FondDePage().RechercherComposant(b) + 1, 64, true, tbEnfant)->SetWidth(LargeurPage(Orientation()));
    FEnregistre = false;
    MAJRuban();
}

void TFormEdition::SuppressionBandesDeRuptures()
{
    TCBande* b = BandeActive();
    if (!b || b->TypeBande() != tbDebutRupture) {
        QelMessageDlg::Afficher(QStringLiteral("Sélectionner la bande de début de la rupture à supprimer."),
                                mtInformation, mbOK);
        return;
    }
    ViderSelection();
    ScrollingXY(0, 0);
    SupprimerBande(FondDePage().RechercherComposant(b), false);
    // Searched for only after the opening band is gone, because that removal shifts the positions:
    // a closing band at 5 is now at 4.
    const int fin = FondDePage().RechercherBande(tbFinRupture, 1);
    if (fin >= 1)
        SupprimerBande(fin, false);
    // The band just removed was the active one, so the first remaining band takes over that role.
    if (FondDePage().NbComposants() > 0)
        SetBandeActive(FondDePage().LComposant(1));
    FEnregistre = false;
    MAJRuban();
}

void TFormEdition::SupprimerBandeActive()
{
    TCBande* b = BandeActive();
    if (!b)
        return;
    // Drops the selection and the undo list before the band goes, so this deletion cannot be
    // undone with Annuler.
    ViderSelection();
    SupprimerBande(FondDePage().RechercherComposant(b), true);
    FEnregistre = false;
    MAJRuban();
}

void TFormEdition::NommerBande()
{
    TCBande* b = BandeActive();
    if (!b)
        return;
    const std::optional<QString> nom = Dialogues().Saisie(this, QStringLiteral("Nom de la bande"),
                                                          QStringLiteral("Saisissez le nom de la bande"), b->Nom(), false);
    // Only an absent answer counts as cancelled; an empty string that comes back is stored and
    // clears the name.
    if (!nom)
        return;
    b->SetNom(*nom);
    FEnregistre = false;
    Canevas()->update();
}
