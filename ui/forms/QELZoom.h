#pragma once
// The application-wide zoom: four levels chosen by the user, kept as the
// text "ZoomAppli" under "Software\VORNE-SELKA\Global" of the current user
// and read back each time (no cached copy). A window takes the level when it
// is shown or when its screen's density changes.

#include <QString>

#include <array>

class TQELFormAbstraite;

struct TValeurZoom
{
    // The density the window is laid out for on a 96-PPI screen.
    int Valeur;
    // The percentage shown to the user and stored.
    const char16_t* Texte;
};

class QELZoom
{
public:
    QELZoom() = delete;

    static constexpr std::array<TValeurZoom, 4> Niveaux = {{{96, u"100"}, {106, u"110"}, {115, u"120"}, {120, u"125"}}};

    // The stored level; any text that is not exactly one of the levels'
    // (or none) reads as "100".
    static TValeurZoom ObtenirZoomEnCours();
    // One level up or down (nothing at the ends), then Form rescaled when
    // given. A registry write that fails raises, the level unchanged.
    static void Zoomer(TQELFormAbstraite* Form);
    static void DeZoomer(TQELFormAbstraite* Form);
    // Back to "100", then Form rescaled when given.
    static void Reinitialiser(TQELFormAbstraite* Form);

private:
    static void Ecrire(const TValeurZoom& Niveau);
    static void Redimensionner(TQELFormAbstraite* Form);
};
