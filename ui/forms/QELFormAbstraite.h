#pragma once
// The base form chain every window of the program derives from:
//   TQELFormAbstraite  applies the zoom of its class when shown and when its
//                      screen's density changes;
//   TQELForm           follows the application zoom (QELZoom);
//   TFicheQel          (FicheQel.h) keeps its own geometry: its zoom is 0, so
//                      it is never rescaled.
// Scaling always starts again from the design (the geometry and fonts the
// window had before it was first scaled), so that stepping the zoom up and
// down never compounds rounding.

#include <QDialog>

class TQELFormAbstraite : public QDialog
{
    Q_OBJECT
public:
    explicit TQELFormAbstraite(QWidget* Parent = nullptr);

    // The density this class of window is laid out for on a 96-PPI screen.
    virtual double ObtenirZoomEnCours() const = 0;
    // Rescales to the zoom of the class × NewPPI / 96 (rounded, halves to
    // even); a target under 96 leaves the window as it is.
    virtual void ScaleForPPI(int NewPPI);

    // The zoom of a class of window as a factor: its zoom × the screen's
    // density / 96 / 100 (0.96 for a TQELForm at "100" on a 96-PPI screen).
    template <class TForme>
    static double RecupererZoom()
    {
        return TForme::ZoomDeClasse() * PPIEcran() / 96.0 / 100.0;
    }
    // The logical density of the primary screen.
    static int PPIEcran();
    // The density the window is scaled for now (96 before any scaling).
    int PPIActuel() const { return FPPIActuel; }

protected:
    void showEvent(QShowEvent* Event) override;
    // The window's present geometry becomes its design (a size restored
    // from the registry), once the window has been scaled.
    void RetenirTailleDesign();

private:
    void MemoriserDesign();
    void AppliquerFacteur(double Facteur);

    int FPPIActuel = 96;
    bool FEcranSuivi = false;
};

class TQELForm : public TQELFormAbstraite
{
    Q_OBJECT
public:
    using TQELFormAbstraite::TQELFormAbstraite;
    // The Valeur of the application zoom (96, 106, 115 or 120).
    static double ZoomDeClasse();
    double ObtenirZoomEnCours() const override { return ZoomDeClasse(); }
};

// The persisted-geometry form, reached through this header as well.
#include "ui/forms/FicheQel.h"
