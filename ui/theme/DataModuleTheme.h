#pragma once
// The one place that knows which look the program wears: the application
// kind, light or dark, the icon set that goes with it, the menus' font, the
// application logo and the user's picture. A process-wide singleton made on
// first use and freed at the end of the program; main thread only.
//
// Applying a theme installs the style's palette and style sheet on the
// program's Fusion-based style, switches the icon set, refills the caption
// image registry and the sort icons, resets the named colours, and the
// first time registers the style hooks. The SVG icons are drawn by Qt Svg,
// so no rendering library is located or loaded.

#include "ui/theme/Couleur.h"
#include "ui/theme/IconesTheme.h"

#include <QFont>
#include <QImage>
#include <QList>

#include <memory>

class QPainter;
class QRect;
class TStyleTheme;

enum TAppStyle
{
    tasBrevane,
    tasDareze,
    tasPaie
};

struct TQELInfosUtilisateur
{
    QString Prenom;
    QString Nom;
    QString Email;
    QString Titre;
    QString Telephone;
    QString CheminImage;
    QString CodeCollaborateur;
    QString LibelleConfigEnCours;
};

class TDataModuleTheme
{
public:
    static TDataModuleTheme* ObtenirInstance();
    static void LibererInstance();

    // The registry key and value of the dark theme, and of the menus' font.
    static inline const QString CleTheme = QStringLiteral("Software\\VORNE-SELKA\\Theme");
    static inline const QString ValeurSombre = QStringLiteral("Sombre");
    static inline const QString ValeurPoliceMenus = QStringLiteral("PoliceMenus");
    static inline const QString PoliceMenusParDefaut = QStringLiteral("DejaVu Sans");

    // A stored "Sombre" value read as a Boolean: an integer (not 0 = dark),
    // "True" or "False" without regard to case; none is light. Valide is
    // false for any other text (which reads as light).
    static bool LireSombre(const QString& Valeur, bool* Valide = nullptr);

    void AppliquerTheme(TAppStyle AppStyle, bool Sombre, bool EnregistrerRegistre);
    // Start-up: the stored choice. A value that is no Boolean starts the
    // light theme with a log line.
    void AppliquerTheme(TAppStyle AppStyle);

    QString ObtenirNomThemeApplication() const;
    const TStyleTheme* StyleEnCours() const { return FStyleEnCours; }
    bool EstThemeSombre() const { return FEstThemeSombre; }
    bool EstThemeActif() const;
    TAppStyle AppStyleEnCours() const { return FAppStyleEnCours; }
    bool StyleHookApplique() const { return FStyleHookApplique; }

    // The current icon set, and both sets.
    const TCollectionIcones& SVGIconImageCollection() const { return FEstThemeSombre ? FSombre : FClair; }
    const TCollectionIcones& SVGIconImageCollectionClair() const { return FClair; }
    const TCollectionIcones& SVGIconImageCollectionSombre() const { return FSombre; }
    // The menus' font (a setting, DejaVu Sans by default).
    QFont PoliceMenus() const;

    // "LogoApp\" + "SOLVARINE" when the command line gives "/UUID", else the
    // application's style name.
    QString NomLogo() const;
    QImage ObtenirImageApplication(int W, int H, TColor CouleurFond) const;
    void DessinerLogoApp(QPainter& Canvas, const QRect& ClientRect, bool Proportionnel, TColor CouleurFond) const;
    // The user's circular picture, or the initials on a disc when there is
    // none or it cannot be read (that case logged).
    QImage ObtenirImageUtilisateur(const TQELInfosUtilisateur& InfosUtil, int W, int H, TColor CouleurRond,
                                   TColor CouleurTexte, TColor CouleurFond, int TailleText) const;
    // The two letters drawn when there is no picture.
    static QString Initiales(const TQELInfosUtilisateur& InfosUtil);

private:
    TDataModuleTheme() = default;
    void ChargerImagesTri();

    TAppStyle FAppStyleEnCours = tasPaie;
    const TStyleTheme* FStyleEnCours = nullptr;
    bool FEstThemeSombre = false;
    bool FStyleHookApplique = false;
    TCollectionIcones FClair{false};
    TCollectionIcones FSombre{true};
};

TDataModuleTheme* ObtenirThemeDataModule();

// The two sort-order icons at 16 x 16: index 0 ascending, 1 descending.
const QList<QImage>& ImagesTri();
