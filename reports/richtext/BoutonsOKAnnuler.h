#pragma once
// The editor's small dialogs end on one row: "&OK" (the default button) and
// "A&nnuler" at its right, "A&nnuler" closing the dialog as cancelled. What
// "&OK" does is each dialog's own.

class QBoxLayout;
class TFicheBDD;
class TXPBitBtn;

struct TBoutonsOKAnnuler
{
    TXPBitBtn* OK;
    TXPBitBtn* Annuler;

    // Adds the row at the end of Colonne, the buttons made in Fiche.
    static TBoutonsOKAnnuler Ajouter(TFicheBDD& Fiche, QBoxLayout& Colonne);
};
