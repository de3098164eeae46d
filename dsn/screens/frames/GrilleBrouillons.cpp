/*
 * Ties a list adapter to a set of storage operations so that a new row lives as a draft,
 * recognised by Id 0, until it has content worth storing. The constructor hooks the adapter's
 * events: a post leads to Sauver, which inserts or updates the current row, and leaving a row
 * leads to Quitter, which drops an empty draft and then checks the code. Ajouter, Supprimer,
 * Valider and StockerLignes drive the same adapter, so the hooks must be in place before they are
 * called. Under a read-only frame nothing is written.
 */
#include "dsn/screens/frames/GrilleBrouillons.h"

#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "ui/stringgrids/QELLiveGrid.h"

TGrilleBrouillons::TGrilleBrouillons(TFrameBlocDsn& Frame, TAdaptateurListeEntites& Adaptateur, TOperations Operations)
    : FFrame(Frame), FAdaptateur(Adaptateur), FOperations(std::move(Operations))
{
    FAdaptateur.SurApresPost = [this](TAdaptateurListeEntites&) {
        if (SauverAuPost)
            Sauver();
        Changement();
    };
    FAdaptateur.SurAvantDefilement = [this](TAdaptateurListeEntites&) { Quitter(); };
    FAdaptateur.SurApresDefilement = [this](TAdaptateurListeEntites&) { Changement(); };
    FAdaptateur.SurApresRafraichir = [this](TAdaptateurListeEntites&) { Changement(); };
}

void TGrilleBrouillons::Changement() const
{
    if (SurChangement)
        SurChangement();
}

// Compares the row, column by column, with a freshly created entity, so a default that the class
// itself sets does not count as typed. Id is skipped. Without a factory there is nothing to
// compare with, and one bound column other than Id is enough to answer true.
bool TGrilleBrouillons::TientUneValeur(const TEntiteBase& Ligne) const
{
    const std::unique_ptr<TEntiteBase> vierge = FAdaptateur.Classe().Creer ? FAdaptateur.Classe().Creer() : nullptr;
    for (const TAdaptateurListeEntites::TColonne& c : FAdaptateur.Colonnes())
        if (c.Propriete && c.Propriete->Nom != std::string_view("Id")
            && (!vierge
                || TAdaptateurListeEntites::LireTexte(Ligne, *c.Propriete)
                    != TAdaptateurListeEntites::LireTexte(*vierge, *c.Propriete)))
            return true;
    return false;
}

bool TGrilleBrouillons::CodeRenseigne(const TEntiteBase& Ligne) const
{
    if (FCode.Propriete.isEmpty())
        return true;
    const TDescripteurPropriete* p =
        TAdaptateurListeEntites::TrouverPropriete(Ligne.DescripteurClasse(), FCode.Propriete);
    return p && !TAdaptateurListeEntites::LireTexte(Ligne, *p).toString().trimmed().isEmpty();
}

// Works on the current row and leaves an unmodified one alone. An incomplete draft keeps its
// modified flag, so a later post tries it again.
void TGrilleBrouillons::Sauver()
{
    auto* ligne = static_cast<TEntiteId*>(FAdaptateur.Courant());
    if (!ligne || FFrame.LectureSeule() || !ligne->EstModifie())
        return;
    if (ligne->Id() != 0) {
        FOperations.Sauver(*ligne);
    } else {
        // A draft stays one until something is typed in it, and its code.
        if (!TientUneValeur(*ligne) || !CodeRenseigne(*ligne))
            return;
        // The insert comes first because it gives the row its id; the cache's list then receives a
        // row that is already stored.
        FOperations.Ajouter(*ligne);
        FOperations.AjouterAuCache(*ligne);
    }
    ligne->SetEstModifie(false);
}

void TGrilleBrouillons::OterBrouillonVide()
{
    const auto* ligne = static_cast<const TEntiteId*>(FAdaptateur.Courant());
    if (!ligne || ligne->Id() != 0 || TientUneValeur(*ligne))
        return;
    // Only the copy holds a draft: nothing to tell the base or the cache.
    FAdaptateur.Delete();
}

// The empty draft must go before the code is checked: it has no code either, and the check would
// otherwise hold the user on a row with nothing in it.
void TGrilleBrouillons::Quitter()
{
    if (FFrame.LectureSeule())
        return;
    OterBrouillonVide();
    ControlerCode();
}

void TGrilleBrouillons::ControlerCode()
{
    const TEntiteBase* ligne = FAdaptateur.Courant();
    if (!ligne || CodeRenseigne(*ligne))
        return;
    // The page is shown before the warning and the focus, since a grid on a hidden tab cannot take
    // the cursor.
    if (FCode.Montrer)
        FCode.Montrer();
    QelMessageDlg::Afficher(FCode.Message, mtWarning, mbOK, 0, 0, &FFrame);
    if (FCode.Grille) {
        const int colonne = qMax(0, FAdaptateur.IndexColonne(FCode.Propriete));
        FCode.Grille->setFocus();
        FCode.Grille->SetCelluleCourante(colonne, FAdaptateur.ItemIndex() + FCode.Grille->FixedRows());
    }
    // Raised inside the before-scroll hook, the exception is what prevents the move; the user has
    // already seen the warning.
    throw EAbort();
}

bool TGrilleBrouillons::Ajouter(const std::function<void(TEntiteBase&)>& Defauts)
{
    // The order matters: the pending row is left first, and a refusal there means no row is
    // appended.
    if (FFrame.LectureSeule() || !FAdaptateur.PosChanging() || !FAdaptateur.Append())
        return false;
    if (Defauts)
        Defauts(*FAdaptateur.Courant());
    FAdaptateur.LigneChangee();
    Changement();
    return true;
}

bool TGrilleBrouillons::Supprimer(const QString& Question)
{
    const auto* ligne = static_cast<const TEntiteId*>(FAdaptateur.Courant());
    if (!ligne || FFrame.LectureSeule())
        return false;
    if (QelMessageDlg::Afficher(Question, mtConfirmation, mbYesNo, 0, 0, &FFrame) != mrYes)
        return false;
    if (SurAvantSuppression)
        SurAvantSuppression(*ligne);
    // A draft has no record in the base, so it skips this step and just leaves the grid.
    if (ligne->Id() != 0)
        FOperations.Supprimer(*ligne);
    // Kept alive until the grid has let the row go.
    const std::shared_ptr<void> retenue = FOperations.RetirerDuCache(*ligne);
    FAdaptateur.Delete();
    Changement();
    return true;
}

void TGrilleBrouillons::Valider()
{
    FAdaptateur.PosChanging();
    if (!FFrame.LectureSeule())
        Quitter();
}

void TGrilleBrouillons::StockerLignes()
{
    FAdaptateur.PosChanging();
    if (FFrame.LectureSeule())
        return;
    // Unlike Valider, this does not call ControlerCode: a draft with content but no code is passed
    // over in the loop without a warning and remains a draft.
    OterBrouillonVide();
    for (int i = 0; i < FAdaptateur.Count(); ++i) {
        auto& ligne = static_cast<TEntiteId&>(*FAdaptateur.Element(i));
        if (ligne.Id() != 0) {
            FOperations.Sauver(ligne);
        } else {
            // A draft emptied again is no row.
            if (!TientUneValeur(ligne) || !CodeRenseigne(ligne))
                continue;
            FOperations.Ajouter(ligne);
            FOperations.AjouterAuCache(ligne);
        }
        ligne.SetEstModifie(false);
    }
}
