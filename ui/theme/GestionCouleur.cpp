/*
 * Keeps the named colours as global variables and switches them between a light and a dark column
 * held in one table. AffecterCouleur copies the column chosen by ColonneSombre into the variables,
 * so it must run after the active style has changed. The other methods search the same table, some
 * by its fixed columns and some by the current values.
 */
#include "ui/theme/GestionCouleur.h"

#include "ui/theme/StyleTheme.h"

// These start with the light column's values, so they can be read before any theme is applied;
// keep them equal to the Claire values below.
TColor Grise_RYX = 0xD7D7D7, GRISE_CLAIR_RYX = 0xF2F2F2, JAUNE_RYX = 0x80FFFF, ROUGE_RYX = 0x8080FF,
       VERT_RYX = 0xBFD3AD, BLEU_RYX = 0xFFD3AD, VIOLET_RYX = 0xFFCCE3, ORANGE_RYX = 0x80AAFF,
       GRIS_LIGNE_RYX = 0xF6F6F6, JAUNE_FONCE_LIGNE_RYX = 0x84F2FB, GRIS_SOUS_COL = 0xE8E8E8, GRIS_COL = 0xC8C8C8,
       LAVANDE_RYX = 0xEADFDF, PECHE_RYX = 0xCBECFE, ORANGE_FONCE_RYX = 0x0079FE, BLANC_RYX = 0xFBF9F9;

namespace {

struct TCouleurNommee
{
    const char* Nom;
    TColor* Variable;
    TColor Claire;
    TColor Sombre;
};

// Searched in this order: where a colour stands in two rows the first wins.
TCouleurNommee Table[] = {
    {"Grise_RYX", &Grise_RYX, 0xD7D7D7, 0x3E3E3E},
    {"GRISE_CLAIR_RYX", &GRISE_CLAIR_RYX, 0xF2F2F2, 0x535353},
    {"JAUNE_RYX", &JAUNE_RYX, 0x80FFFF, 0xFFDCB9},
    {"ROUGE_RYX", &ROUGE_RYX, 0x8080FF, 0x8D80E4},
    {"VERT_RYX", &VERT_RYX, 0xBFD3AD, 0xBFD3AD},
    {"BLEU_RYX", &BLEU_RYX, 0xFFD3AD, 0xFFD3AD},
    {"VIOLET_RYX", &VIOLET_RYX, 0xFFCCE3, 0xFFCCE3},
    {"ORANGE_RYX", &ORANGE_RYX, 0x80AAFF, 0x80AAFF},
    {"GRIS_LIGNE_RYX", &GRIS_LIGNE_RYX, 0xF6F6F6, 0x575757},
    {"JAUNE_FONCE_LIGNE_RYX", &JAUNE_FONCE_LIGNE_RYX, 0x84F2FB, 0x84F2FB},
    {"GRIS_SOUS_COL", &GRIS_SOUS_COL, 0xE8E8E8, 0x4B4B4B},
    {"GRIS_COL", &GRIS_COL, 0xC8C8C8, 0x323232},
    {"LAVANDE_RYX", &LAVANDE_RYX, 0xEADFDF, 0x464033},
    {"PECHE_RYX", &PECHE_RYX, 0xCBECFE, 0xCBECFE},
    {"ORANGE_FONCE_RYX", &ORANGE_FONCE_RYX, 0x0079FE, 0x0079FE},
    {"BLANC_RYX", &BLANC_RYX, 0xFBF9F9, 0x2E0100},
};
// Only the first twelve rows can be named by StringToColorRYX.
constexpr int NbNommables = 12;

} // namespace

// With no active style the light column is used.
bool TGestionCouleur::ColonneSombre()
{
    const TStyleTheme* style = TStyleManager::ActiveStyle();
    return style && (style->Nom == QLatin1String("Dareze_Sombre") || style->Nom == QLatin1String("Dareze_Sombre_Menu"));
}

void TGestionCouleur::AffecterCouleur()
{
    const bool sombre = ColonneSombre();
    for (TCouleurNommee& c : Table)
        *c.Variable = sombre ? c.Sombre : c.Claire;
}

// In the dark column 0xD7D7D7 becomes 0x3E3E3E, and in the light one the reverse. The first match
// returns at once, so a value is not converted twice.
TColor TGestionCouleur::AdapterCouleurTheme(TColor CouleurOrigine)
{
    const bool sombre = ColonneSombre();
    for (const TCouleurNommee& c : Table) {
        if (sombre && CouleurOrigine == c.Claire)
            return c.Sombre;
        if (!sombre && CouleurOrigine == c.Sombre)
            return c.Claire;
    }
    return CouleurOrigine;
}

// Compares with the current values: 0xF2F2F2 is recognised under the light column but not under
// the dark one.
bool TGestionCouleur::EstCouleurRYX(TColor CouleurATester)
{
    for (const TCouleurNommee& c : Table)
        if (*c.Variable == CouleurATester)
            return true;
    return false;
}

// Case matters, and the row's position decides: "LAVANDE_RYX" stands in row 13, so it gives
// Grise_RYX like an unknown name.
TColor TGestionCouleur::StringToColorRYX(const QString& CouleurATester)
{
    for (int i = 0; i < NbNommables; ++i)
        if (CouleurATester == QLatin1String(Table[i].Nom))
            return *Table[i].Variable;
    return Grise_RYX;
}
