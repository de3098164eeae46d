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
const char* const TailleFixeDesign = "qelTailleFixeDesign";
const char* const PoliceDesign = "qelPoliceDesign";
const char* const PixelsDesign = "qelPixelsDesign";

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
    if (W->property(GeometrieDesign).isValid())
        return;
    const double Inverse = 1.0 / FacteurActuel;
    const QRect G = W->geometry();
    W->setProperty(GeometrieDesign,
                   QRect(Echelle(G.x(), Inverse), Echelle(G.y(), Inverse), Echelle(G.width(), Inverse),
                         Echelle(G.height(), Inverse)));
    if (!W->isWindow() && W->minimumSize() == W->maximumSize())
        W->setProperty(TailleFixeDesign, Echelle(W->minimumSize(), Inverse));
    const QFont Police = W->font();
    if (Police.pointSizeF() > 0)
        W->setProperty(PoliceDesign, Police.pointSizeF() * Inverse);
    else
        W->setProperty(PixelsDesign, Police.pixelSize() * Inverse);
}

void Appliquer(QWidget* W, double Facteur, bool Fenetre)
{
    // Fonts: the window's own, and those set on a child by hand (the others
    // follow the window's).
    if (Fenetre || W->testAttribute(Qt::WA_SetFont)) {
        QFont Police = W->font();
        if (const QVariant Points = W->property(PoliceDesign); Points.isValid())
            Police.setPointSizeF(Points.toDouble() * Facteur);
        else
            Police.setPixelSize(std::max(1, Echelle(W->property(PixelsDesign).toInt(), Facteur)));
        W->setFont(Police);
    }
    if (const QVariant Fixe = W->property(TailleFixeDesign); Fixe.isValid())
        W->setFixedSize(Echelle(Fixe.toSize(), Facteur));
    const QRect D = W->property(GeometrieDesign).toRect();
    if (Fenetre) {
        if (!W->isMaximized() && !W->isFullScreen())
            W->resize(Echelle(D.size(), Facteur));
        return;
    }
    // Children placed by a layout follow it; the others are placed by hand.
    const QWidget* Parent = W->parentWidget();
    if (Parent != nullptr && Parent->layout() == nullptr)
        W->setGeometry(Echelle(D.x(), Facteur), Echelle(D.y(), Facteur), Echelle(D.width(), Facteur),
                       Echelle(D.height(), Facteur));
}

} // namespace

TQELFormAbstraite::TQELFormAbstraite(QWidget* Parent) : QDialog(Parent)
{ }

int TQELFormAbstraite::PPIEcran()
{
    const QScreen* Ecran = QGuiApplication::primaryScreen();
    return Ecran != nullptr ? static_cast<int>(std::lround(Ecran->logicalDotsPerInch())) : 96;
}

void TQELFormAbstraite::ScaleForPPI(int NewPPI)
{
    const double Exacte = ObtenirZoomEnCours() * NewPPI / 96.0;
    if (!(std::fabs(Exacte) <= std::numeric_limits<int>::max()))
        throw ERangeError(QStringLiteral("Erreur de vérification d'étendue"));
    const int Cible = static_cast<int>(std::nearbyint(Exacte)); // halves to even
    if (Cible < 96)
        return;
    MemoriserDesign();
    AppliquerFacteur(Cible / 96.0);
    FPPIActuel = Cible;
}

void TQELFormAbstraite::MemoriserDesign()
{
    const double FacteurActuel = FPPIActuel / 96.0;
    Memoriser(this, FacteurActuel);
    for (QWidget* Enfant : findChildren<QWidget*>())
        if (!Enfant->isWindow())
            Memoriser(Enfant, FacteurActuel);
}

void TQELFormAbstraite::AppliquerFacteur(double Facteur)
{
    for (QWidget* Enfant : findChildren<QWidget*>())
        if (!Enfant->isWindow())
            Appliquer(Enfant, Facteur, false);
    Appliquer(this, Facteur, true);
}

void TQELFormAbstraite::showEvent(QShowEvent* Event)
{
    if (!FEcranSuivi) {
        FEcranSuivi = true;
        // A change of screen density rescales the window again.
        if (QWindow* Fenetre = windowHandle())
            connect(Fenetre, &QWindow::screenChanged, this, [this](QScreen* Ecran) {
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
