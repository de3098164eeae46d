#include "dsn/screens/frames/GrilleBrouillons.h"

#include "foundation/log/QelMessageDlg.h"

TGrilleBrouillons::TGrilleBrouillons(TFrameBlocDsn& Frame, TAdaptateurListeEntites& Adaptateur, TOperations Operations)
    : FFrame(Frame), FAdaptateur(Adaptateur), FOperations(std::move(Operations))
{
    FAdaptateur.SurApresPost = [this](TAdaptateurListeEntites&) {
        Sauver();
        Changement();
    };
    FAdaptateur.SurAvantDefilement = [this](TAdaptateurListeEntites&) { OterBrouillonVide(); };
    FAdaptateur.SurApresDefilement = [this](TAdaptateurListeEntites&) { Changement(); };
    FAdaptateur.SurApresRafraichir = [this](TAdaptateurListeEntites&) { Changement(); };
}

void TGrilleBrouillons::Changement() const
{
    if (SurChangement)
        SurChangement();
}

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

void TGrilleBrouillons::Sauver()
{
    auto* ligne = static_cast<TEntiteId*>(FAdaptateur.Courant());
    if (!ligne || FFrame.LectureSeule() || !ligne->EstModifie())
        return;
    if (ligne->Id() != 0) {
        FOperations.Sauver(*ligne);
    } else {
        // A draft stays one until something is typed in it.
        if (!TientUneValeur(*ligne))
            return;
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

bool TGrilleBrouillons::Ajouter(const std::function<void(TEntiteBase&)>& Defauts)
{
    if (FFrame.LectureSeule() || !FAdaptateur.PosChanging() || !FAdaptateur.Append())
        return false;
    if (Defauts)
        Defauts(*FAdaptateur.Courant());
    FAdaptateur.LigneChangee();
    Changement();
    return true;
}

void TGrilleBrouillons::Supprimer(const QString& Question)
{
    const auto* ligne = static_cast<const TEntiteId*>(FAdaptateur.Courant());
    if (!ligne || FFrame.LectureSeule())
        return;
    if (QelMessageDlg::Afficher(Question, mtConfirmation, mbYesNo, 0, 0, &FFrame) != mrYes)
        return;
    if (ligne->Id() != 0)
        FOperations.Supprimer(*ligne);
    // Kept alive until the grid has let the row go.
    const std::shared_ptr<void> retenue = FOperations.RetirerDuCache(*ligne);
    FAdaptateur.Delete();
    Changement();
}

void TGrilleBrouillons::Valider()
{
    FAdaptateur.PosChanging();
    if (!FFrame.LectureSeule())
        OterBrouillonVide();
}
