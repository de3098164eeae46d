/*
 * Defines the DSN header entity and duplicates it, either as a new header with Id 0 or as a clone
 * that keeps the Id. The properties are copied one by one, so a new one reaches neither kind of
 * copy until a line is added for it.
 */
#include "dsn/model/familles/DsnDossier.h"

QEL_ENTITES_DSNDOSSIER(QEL_DEFINIR_ENTITE)

TDsnDossier::TDsnDossier(const TDsnDossier* ACopier)
{
    if (!ACopier)
        return;
    Initialiser(true);
    SetId(0);
    // The dates as their stored texts, unchanged.
    FChamp = ACopier->FChamp;
    FDateMois = ACopier->FDateMois;
    FDateConst = ACopier->FDateConst;
    FDateHeureConst = ACopier->FDateHeureConst;
    SetTypeDsn(ACopier->TypeDsn());
    SetNature(ACopier->Nature());
    FDateGen = ACopier->FDateGen;
    SetNumOrdre(ACopier->NumOrdre());
    SetIdMetier(ACopier->IdMetier());
    SetFraction(ACopier->Fraction());
    SetEtat(ACopier->Etat());
    SetDsnLieeId(ACopier->DsnLieeId());
    SetEtablissementId(ACopier->EtablissementId());
    SetErreurs(ACopier->Erreurs());
    SetPhase(ACopier->Phase());
    SetDepot(ACopier->Depot());
    Initialiser(false);
}

std::unique_ptr<TDsnDossier> TDsnDossier::Cloner(const TDsnDossier* Dossier)
{
    if (!Dossier)
        return nullptr;
    // The copy constructor does the work, so a clone leaves out the same properties.
    auto clone = std::make_unique<TDsnDossier>(Dossier);
    clone->SetId(Dossier->Id());
    return clone;
}
