/*
 * Derives each command's visible and active flags from one row's facts, mostly by ranges of the
 * state number.
 */
#include "console/gestion/MenuDSN.h"

TMenuDSN::TEtats TMenuDSN::Etats(const TFaitsMenuDSN& F)
{
    const int s = F.Etat;
    TEtats e;
    e[Ouvrir] = {true, s >= 30 && s <= 120 && F.DsnId != 0};
    e[Valider].Visible = e[Ouvrir].Actif && s >= 30 && s <= 50;
    // At state 40 a DSN not yet seen leaves the command visible but inactive; states 30 and 50 do
    // not require it seen.
    e[Valider].Actif = e[Valider].Visible && (F.Visualisee || s == 30 || s == 50);
    e[AnnulerValidation] = {s == 60, true};
    e[ModifierEtat].Visible = s >= 30;
    e[ModifierEtat].Actif = e[ModifierEtat].Visible && s >= EtatMinModification && s <= 120 && !F.Teledeclaration
        && !F.DsnLieePosterieure && F.PeriodeCourante;
    e[AnnulerDeclaration].Visible = s >= 30 && F.Nature == 8;
    e[AnnulerDeclaration].Actif = e[AnnulerDeclaration].Visible && s >= 60 && s <= 120;
    e[Enregistrer] = {s >= 30, s >= 90};
    e[LectureCRMs] = {true, s >= 90};
    e[Supprimer] = {true, true};
    return e;
}
