#pragma once
// The program's sixteen named colours, each with a light and a dark value.
// The dark column is current only under the two "Dareze_Sombre" styles; the
// table is reset at every theme change.

#include "ui/theme/Couleur.h"

#include <QString>

// The current value of each named colour.
extern TColor Grise_RYX, GRISE_CLAIR_RYX, JAUNE_RYX, ROUGE_RYX, VERT_RYX, BLEU_RYX, VIOLET_RYX, ORANGE_RYX,
    GRIS_LIGNE_RYX, JAUNE_FONCE_LIGNE_RYX, GRIS_SOUS_COL, GRIS_COL, LAVANDE_RYX, PECHE_RYX, ORANGE_FONCE_RYX, BLANC_RYX;

class TGestionCouleur
{
public:
    TGestionCouleur() = delete;

    // The column the active style calls for.
    static void AffecterCouleur();
    // Whether the dark column is current.
    static bool ColonneSombre();
    // A light value becomes its dark value while the dark column is
    // current, a dark value its light one otherwise; other colours stay.
    static TColor AdapterCouleurTheme(TColor CouleurOrigine);
    static bool EstCouleurRYX(TColor CouleurATester);
    // The variable of that exact name (rows 1 to 12), else Grise_RYX.
    static TColor StringToColorRYX(const QString& CouleurATester);
};
