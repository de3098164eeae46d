#pragma once
// Which commands the DSN grid's context menu offers on a tracking row, and
// which of them may run: a table over the row's state and DSN, whether it
// was seen, its nature, whether the period shown is the file's current one,
// whether the file is connected to tele-declaration and whether a later DSN
// replaces this one. No window and no base here: the view gathers the
// facts, the tests drive the table directly.

#include <array>

struct TFaitsMenuDSN
{
    int Etat = 0;
    int DsnId = 0;
    // TGestionDSD::EstVisualisee of the row.
    bool Visualisee = false;
    // The nature's number as the row's nature label writes it (8: data
    // seeding).
    int Nature = 0;
    bool PeriodeCourante = false;
    bool Teledeclaration = false;
    bool DsnLieePosterieure = false;
};

class TMenuDSN
{
public:
    // The commands, in menu order.
    enum TCommande
    {
        Ouvrir,
        Valider,
        AnnulerValidation,
        ModifierEtat,
        LectureCRMs,
        Enregistrer,
        Supprimer,
        AnnulerDeclaration,
        NbCommandes
    };
    struct TEtatCommande
    {
        bool Visible = false;
        bool Actif = false;
        bool operator==(const TEtatCommande&) const = default;
    };
    using TEtats = std::array<TEtatCommande, NbCommandes>;

    TMenuDSN() = delete;

    static TEtats Etats(const TFaitsMenuDSN& Faits);
    // Only "Modifier l'état" reads the last three facts, and only from
    // this state on: below it the view need not ask the facade.
    static constexpr int EtatMinModification = 80;
};
