/*
 * Applies a theme and supplies what depends on it: icon set, sort icons, logo and user picture.
 * The start-up AppliquerTheme reads the stored choice and passes it to the full one, which sets
 * the style, then the dark flag, then refills whatever is derived from them. That order matters,
 * because the later steps read the active style or the flag instead of taking them as arguments.
 * The sort icons live outside the module, so they can be read before it exists.
 */
#include "ui/theme/DataModuleTheme.h"

#include "foundation/log/QELLog.h"
#include "foundation/process/QELParametre.h"
#include "foundation/platform/QELRegistre.h"
#include "ui/theme/GestionCouleur.h"
#include "ui/theme/QELProxyStyle.h"
#include "ui/theme/ReferentielImage.h"
#include "ui/theme/StyleHooks.h"
#include "ui/theme/StyleTheme.h"

#include <QApplication>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

namespace {

std::unique_ptr<TDataModuleTheme> Instance;

// The first call fills the list with light icons through a local set, without making the theme
// module. Later theme changes alter this same list, so a reference from ImagesTri stays valid,
// though its images are replaced.
QList<QImage>& ImagesTriModifiables()
{
    static QList<QImage> images = [] {
        // Before any theme: the light icons.
        const TCollectionIcones clair(false);
        return QList<QImage>{clair.Image(QStringLiteral("Commun\\Tri_par_ordre_alphabetique"), 16, 16),
                             clair.Image(QStringLiteral("Commun\\Tri_par_ordre_alphabetique_inverse"), 16, 16)};
    }();
    return images;
}

} // namespace

TDataModuleTheme* TDataModuleTheme::ObtenirInstance()
{
    if (!Instance)
        Instance.reset(new TDataModuleTheme());
    return Instance.get();
}

void TDataModuleTheme::LibererInstance()
{
    Instance.reset();
}

TDataModuleTheme* ObtenirThemeDataModule()
{
    return TDataModuleTheme::ObtenirInstance();
}

const QList<QImage>& ImagesTri()
{
    return ImagesTriModifiables();
}

// Blank text counts as a valid "light". Examples: "-1" gives true, " 0 " gives false, and "oui"
// gives false with Valide set to false. A number too large for 64 bits fails the conversion and is
// treated as invalid text too.
bool TDataModuleTheme::LireSombre(const QString& Valeur, bool* Valide)
{
    if (Valide)
        *Valide = true;
    const QString v = Valeur.trimmed();
    if (v.isEmpty() || v.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    if (v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    bool entier = false;
    const qlonglong n = v.toLongLong(&entier);
    if (entier)
        return n != 0;
    if (Valide)
        *Valide = false;
    return false;
}

// The result is both the stem of the style name and the code of the logo, so a change here must be
// matched in the style names and in the icon table.
QString TDataModuleTheme::ObtenirNomThemeApplication() const
{
    switch (FAppStyleEnCours) {
    case tasDareze: return QStringLiteral("DAREZE");
    case tasPaie: return QStringLiteral("PAIE");
    default: return QStringLiteral("BREVANE");
    }
}

bool TDataModuleTheme::EstThemeActif() const
{
    return TStyleManager::Enabled() && FStyleEnCours != nullptr;
}

void TDataModuleTheme::AppliquerTheme(TAppStyle AppStyle)
{
    const QString valeur = QELRegistre::Lire(HKEY_CURRENT_USER, CleTheme, ValeurSombre);
    bool valide = true;
    const bool sombre = LireSombre(valeur, &valide);
    if (!valide)
        QELLog::Signaler(QStringLiteral("Valeur \"%1\" du registre \"%2\" invalide : thème clair appliqué")
                             .arg(valeur, ValeurSombre));
    // Passing true writes the choice back in its normal form, so a stored "True" becomes "-1" and
    // invalid text becomes "0".
    AppliquerTheme(AppStyle, sombre, true);
}

// Does nothing at all while the style manager is disabled: neither the members nor the registry
// change.
void TDataModuleTheme::AppliquerTheme(TAppStyle AppStyle, bool Sombre, bool EnregistrerRegistre)
{
    if (!TStyleManager::Enabled())
        return;
    // Must come before the style name is built, since ObtenirNomThemeApplication reads this
    // member. With tasPaie and Sombre the name is "PAIE_SOMBRE".
    FAppStyleEnCours = AppStyle;
    // Null when there is no application object or it is not a QApplication; the widget style and
    // the hooks are then skipped, while icons and colours are still set. QApplication takes
    // ownership of the style given to setStyle.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app && !qobject_cast<TQELProxyStyle*>(QApplication::style()))
        QApplication::setStyle(new TQELProxyStyle());
    const QString nom = ObtenirNomThemeApplication() + (Sombre ? QStringLiteral("_SOMBRE") : QString());
    TStyleManager::TrySetStyle(nom);
    if (EnregistrerRegistre)
        QELRegistre::Ecrire(HKEY_CURRENT_USER, CleTheme, ValeurSombre,
                            Sombre ? QStringLiteral("-1") : QStringLiteral("0"));
    // Read back from the manager, so the member holds the style really active whatever TrySetStyle
    // did.
    FStyleEnCours = TStyleManager::ActiveStyle();
    // Has to be set before the next two calls: SVGIconImageCollection chooses between the light
    // and dark sets by this flag.
    FEstThemeSombre = Sombre;
    ReferentielImage().Charger(SVGIconImageCollection());
    ChargerImagesTri();
    // Relies on the style chosen above, because the colour column is picked from the active style.
    TGestionCouleur::AffecterCouleur();
    if (app) {
        // Installation happens once for this module, while the refresh below runs at each theme
        // change.
        if (!FStyleHookApplique) {
            TQELStyleHooks::Installer();
            FStyleHookApplique = true;
        }
        TQELStyleHooks::Actualiser();
    }
}

void TDataModuleTheme::ChargerImagesTri()
{
    QList<QImage>& images = ImagesTriModifiables();
    images.clear();
    images << SVGIconImageCollection().Image(QStringLiteral("Commun\\Tri_par_ordre_alphabetique"), 16, 16)
           << SVGIconImageCollection().Image(QStringLiteral("Commun\\Tri_par_ordre_alphabetique_inverse"), 16, 16);
}

QFont TDataModuleTheme::PoliceMenus() const
{
    QString famille = QELRegistre::Lire(HKEY_CURRENT_USER, CleTheme, ValeurPoliceMenus);
    // A missing or blank setting falls back to the default family; the trim serves the test alone.
    if (famille.trimmed().isEmpty())
        famille = PoliceMenusParDefaut;
    return QFont(famille);
}

// Before any theme is applied the style member is tasPaie, so without "/UUID" the name is
// "LogoApp\PAIE".
QString TDataModuleTheme::NomLogo() const
{
    const QString code = QELParametre::Lire(QStringLiteral("/UUID"), u'=', u' ').isEmpty()
        ? ObtenirNomThemeApplication()
        : QStringLiteral("SOLVARINE");
    return QStringLiteral("LogoApp\\") + code;
}

QImage TDataModuleTheme::ObtenirImageApplication(int W, int H, TColor CouleurFond) const
{
    QImage image(W, H, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be filled even when the background is to be
    // transparent.
    image.fill(CouleurFond == clDefault ? QColor(Qt::transparent) : VersQColor(CouleurFond));
    QPainter p(&image);
    p.drawImage(0, 0, SVGIconImageCollection().Image(NomLogo(), W, H));
    return image;
}

void TDataModuleTheme::DessinerLogoApp(QPainter& Canvas, const QRect& ClientRect, bool Proportionnel,
                                       TColor CouleurFond) const
{
    // The logo is drawn in the largest centred square: a 100 x 40 area at the origin gives a side
    // of 40 starting at x = 30. An empty area draws nothing.
    const int cote = qMin(ClientRect.width(), ClientRect.height());
    if (cote <= 0)
        return;
    const QRect cible(ClientRect.x() + (ClientRect.width() - cote) / 2,
                      ClientRect.y() + (ClientRect.height() - cote) / 2, cote, cote);
    Canvas.drawImage(cible, SVGIconImageCollection().Image(NomLogo(), cote, cote));
}

QString TDataModuleTheme::Initiales(const TQELInfosUtilisateur& InfosUtil)
{
    // "Ana" and "Bel" give "AB"; "Bel" without a first name gives "BE". A shorter name gives what
    // letters it has, and two empty names give an empty string.
    const QString initiales =
        InfosUtil.Prenom.isEmpty() ? InfosUtil.Nom.left(2) : InfosUtil.Prenom.left(1) + InfosUtil.Nom.left(1);
    return initiales.toUpper();
}

QImage TDataModuleTheme::ObtenirImageUtilisateur(const TQELInfosUtilisateur& InfosUtil, int W, int H,
                                                 TColor CouleurRond, TColor CouleurTexte, TColor CouleurFond,
                                                 int TailleText) const
{
    QImage image(W, H, QImage::Format_ARGB32_Premultiplied);
    image.fill(VersQColor(CouleurFond));
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    if (!InfosUtil.CheminImage.isEmpty()) {
        QImageReader lecteur(InfosUtil.CheminImage);
        const QImage photo = lecteur.read();
        // A null image covers both a missing file and an unreadable format. The clip is set only
        // inside this branch, so the fallback disc below is drawn unclipped.
        if (!photo.isNull()) {
            QPainterPath disque;
            disque.addEllipse(QRectF(0, 0, W, H));
            p.setClipPath(disque);
            p.drawImage(QRect(0, 0, W, H),
                        photo.scaled(W, H, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
            return image;
        }
        QELLog::Signaler(QStringLiteral("Une erreur est survenue lors du chargement de l'image de l'utilisateur : ")
                         + InfosUtil.CheminImage);
    }
    // The disc is drawn without a pen to have no outline; the pen is set again afterwards because
    // text takes its colour from it.
    p.setPen(Qt::NoPen);
    p.setBrush(VersQColor(CouleurRond));
    p.drawEllipse(QRectF(0, 0, W, H));
    QFont police = p.font();
    police.setBold(true);
    // QFont refuses a pixel size of zero or less, hence the floor of 1.
    police.setPixelSize(qMax(1, TailleText));
    p.setFont(police);
    p.setPen(VersQColor(CouleurTexte));
    p.drawText(QRect(0, 0, W, H), Qt::AlignCenter | Qt::TextSingleLine, Initiales(InfosUtil));
    return image;
}
