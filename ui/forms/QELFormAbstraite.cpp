/*
 * Rescales a dialog and its child widgets from a remembered design. Showing the window or changing
 * its screen calls ScaleForPPI, which computes a target density, has MemoriserDesign record any
 * widget not yet known, then has AppliquerFacteur size everything from those records. The records
 * are dynamic properties on the widgets, and FPPIActuel says which density the present geometry
 * corresponds to; it may change only after both steps.
 */
#include "ui/forms/QELFormAbstraite.h"

#include "foundation/runtime/Exception.h"
#include "ui/forms/QELZoom.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWindow>

#include <cmath>
#include <limits>

namespace {

// The design of each widget is kept on the widget itself, so that it goes
// with it.
const char* const GeometrieDesign = "qelGeometrieDesign";
// Present only on widgets whose size was fixed when they were recorded.
const char* const TailleFixeDesign = "qelTailleFixeDesign";
// A widget carries either this property or PixelsDesign, never both, depending on how its font was
// sized.
const char* const PoliceDesign = "qelPoliceDesign";
const char* const PixelsDesign = "qelPixelsDesign";

// Rounds to the nearest integer, halves away from zero: 75 at 106/96 gives 82.81, so 83.
int Echelle(int Valeur, double Facteur)
{
    return static_cast<int>(std::lround(Valeur * Facteur));
}

QSize Echelle(QSize Taille, double Facteur)
{
    return {Echelle(Taille.width(), Facteur), Echelle(Taille.height(), Facteur)};
}

// A widget met after the first scaling is taken back to its design size.
void Memoriser(QWidget* W, double FacteurActuel)
{
    // The first record stands; taking it again from a scaled geometry would let rounding errors
    // build up.
    if (W->property(GeometrieDesign).isValid())
        return;
    // At a density of 120 the factor is 1.25, so a widget added then with a width of 100 is
    // recorded as 80.
    const double inverse = 1.0 / FacteurActuel;
    const QRect g = W->geometry();
    W->setProperty(GeometrieDesign,
                   QRect(Echelle(g.x(), inverse), Echelle(g.y(), inverse), Echelle(g.width(), inverse),
                         Echelle(g.height(), inverse)));
    // Equal limits mean a fixed size, which has to be scaled separately because it would block any
    // other size.
    if (!W->isWindow() && W->minimumSize() == W->maximumSize())
        W->setProperty(TailleFixeDesign, Echelle(W->minimumSize(), inverse));
    const QFont police = W->font();
    // Qt reports a point size of -1 for a font set in pixels.
    if (police.pointSizeF() > 0)
        W->setProperty(PoliceDesign, police.pointSizeF() * inverse);
    else
        W->setProperty(PixelsDesign, police.pixelSize() * inverse);
}

void Appliquer(QWidget* W, double Facteur, bool Fenetre)
{
    // Fonts: the window's own, and those set on a child by hand (the others
    // follow the window's).
    if (Fenetre || W->testAttribute(Qt::WA_SetFont)) {
        QFont police = W->font();
        // The pixel size is kept at 1 or more, as Qt refuses zero.
        if (const QVariant points = W->property(PoliceDesign); points.isValid())
            police.setPointSizeF(points.toDouble() * Facteur);
        else
            police.setPixelSize(std::max(1, Echelle(W->property(PixelsDesign).toInt(), Facteur)));
        W->setFont(police);
    }
    // The new limits must be in place before the geometry is set below, which Qt bounds by them.
    if (const QVariant fixe = W->property(TailleFixeDesign); fixe.isValid())
        W->setFixedSize(Echelle(fixe.toSize(), Facteur));
    const QRect d = W->property(GeometrieDesign).toRect();
    if (Fenetre) {
        // A maximized or full-screen window keeps its size while its contents are still scaled.
        // The window's position is never changed here.
        if (!W->isMaximized() && !W->isFullScreen())
            W->resize(Echelle(d.size(), Facteur));
        return;
    }
    // Children placed by a layout follow it; the others are placed by hand.
    const QWidget* parent = W->parentWidget();
    if (parent != nullptr && parent->layout() == nullptr)
        W->setGeometry(Echelle(d.x(), Facteur), Echelle(d.y(), Facteur), Echelle(d.width(), Facteur),
                       Echelle(d.height(), Facteur));
}

} // namespace

TQELFormAbstraite::TQELFormAbstraite(QWidget* Parent) : QDialog(Parent)
{ }

int TQELFormAbstraite::PPIEcran()
{
    const QScreen* ecran = QGuiApplication::primaryScreen();
    return ecran != nullptr ? static_cast<int>(std::lround(ecran->logicalDotsPerInch())) : 96;
}

void TQELFormAbstraite::ScaleForPPI(int NewPPI)
{
    // A zoom of 106 on a 144-PPI screen gives 159, hence a factor of 159/96.
    const double exacte = ObtenirZoomEnCours() * NewPPI / 96.0;
    // Written as a negation so that NaN raises too.
    if (!(std::fabs(exacte) <= std::numeric_limits<int>::max()))
        throw ERangeError(QStringLiteral("Erreur de vérification d'étendue"));
    const int cible = static_cast<int>(std::nearbyint(exacte)); // halves to even
    // A zoom of 0 ends here, before any design is recorded.
    if (cible < 96)
        return;
    // Must run while FPPIActuel still holds the old density, which it uses to convert new widgets
    // back.
    MemoriserDesign();
    AppliquerFacteur(cible / 96.0);
    FPPIActuel = cible;
}

void TQELFormAbstraite::MemoriserDesign()
{
    const double facteurActuel = FPPIActuel / 96.0;
    Memoriser(this, facteurActuel);
    // Child windows, such as dialogs owned by this one, are left out.
    for (QWidget* enfant : findChildren<QWidget*>())
        if (!enfant->isWindow())
            Memoriser(enfant, facteurActuel);
}

void TQELFormAbstraite::RetenirTailleDesign()
{
    // Before the first scaling, the design is taken from the window then.
    if (!property(GeometrieDesign).isValid())
        return;
    // Only the window's own record is replaced: 1000 wide at density 120 becomes 800. Children and
    // fonts keep theirs.
    const double inverse = 96.0 / FPPIActuel;
    const QRect g = geometry();
    setProperty(GeometrieDesign,
                QRect(Echelle(g.x(), inverse), Echelle(g.y(), inverse), Echelle(g.width(), inverse),
                      Echelle(g.height(), inverse)));
}

void TQELFormAbstraite::AppliquerFacteur(double Facteur)
{
    for (QWidget* enfant : findChildren<QWidget*>())
        if (!enfant->isWindow())
            Appliquer(enfant, Facteur, false);
    // The window comes last, once its children have their new fonts and fixed sizes.
    Appliquer(this, Facteur, true);
}

void TQELFormAbstraite::showEvent(QShowEvent* Event)
{
    // The native window exists by the time of the show event. The flag keeps later shows from
    // connecting again, which would rescale several times per change.
    if (!FEcranSuivi) {
        FEcranSuivi = true;
        // A change of screen density rescales the window again.
        if (QWindow* fenetre = windowHandle())
            connect(fenetre, &QWindow::screenChanged, this, [this](QScreen* Ecran) {
                if (Ecran != nullptr)
                    ScaleForPPI(static_cast<int>(std::lround(Ecran->logicalDotsPerInch())));
            });
    }
    ScaleForPPI(PPIEcran());
    QDialog::showEvent(Event);
}

double TQELForm::ZoomDeClasse()
{
    return QELZoom::ObtenirZoomEnCours().Valeur;
}
