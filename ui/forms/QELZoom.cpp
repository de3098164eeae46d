/*
 * Moves the stored zoom along the table of levels and rescales the given window. Each operation
 * finds the present index in the registry, writes the neighbouring level, then calls ScaleForPPI.
 */
#include "ui/forms/QELZoom.h"

#include "foundation/platform/QELRegistre.h"
#include "ui/forms/QELFormAbstraite.h"

namespace {
const QString Cle = QStringLiteral("Software\\VORNE-SELKA\\Global");
const QString Valeur = QStringLiteral("ZoomAppli");

int IndexEnCours()
{
    // Absent, unreadable or of another type: the first level.
    QString texte;
    try {
        texte = QELRegistre::Lire(HKEY_CURRENT_USER, Cle, Valeur);
    } catch (const ERegistryException&) {
        return 0;
    }
    // The comparison is exact: "110" gives index 1, while "110%" falls back to 0.
    for (std::size_t i = 0; i < QELZoom::Niveaux.size(); ++i)
        if (texte == QString::fromUtf16(QELZoom::Niveaux[i].Texte))
            return static_cast<int>(i);
    return 0;
}
} // namespace

TValeurZoom QELZoom::ObtenirZoomEnCours()
{
    return Niveaux[IndexEnCours()];
}

void QELZoom::Zoomer(TQELFormAbstraite* Form)
{
    const int i = IndexEnCours();
    if (i + 1 >= static_cast<int>(Niveaux.size()))
        return;
    // Written before the rescaling, because a TQELForm reads the level back from the registry
    // while it scales.
    Ecrire(Niveaux[i + 1]);
    Redimensionner(Form);
}

void QELZoom::DeZoomer(TQELFormAbstraite* Form)
{
    const int i = IndexEnCours();
    // An unknown stored text also counts as the first level, so it is left in place here.
    if (i == 0)
        return;
    Ecrire(Niveaux[i - 1]);
    Redimensionner(Form);
}

void QELZoom::Reinitialiser(TQELFormAbstraite* Form)
{
    Ecrire(Niveaux[0]);
    Redimensionner(Form);
}

void QELZoom::Ecrire(const TValeurZoom& Niveau)
{
    QELRegistre::Ecrire(HKEY_CURRENT_USER, Cle, Valeur, QString::fromUtf16(Niveau.Texte));
}

void QELZoom::Redimensionner(TQELFormAbstraite* Form)
{
    // Only this window is rescaled now.
    if (Form != nullptr)
        Form->ScaleForPPI(TQELFormAbstraite::PPIEcran());
}
