/*
 * Builds the style tables from three accent families and puts the chosen one on the application.
 * Styles() calls Construire() for each mix of family, light or dark, and menu or not, the first
 * time a style is asked for, and keeps the result for the rest of the run. Style() looks a name up
 * in that list; TrySetStyle() stores the pointer in StyleActif, then installs what Palette() and
 * FeuilleDeStyle() derive from the table. StyleActif and StylesActifs are plain globals without a
 * lock, and ActiveStyle() combines the two.
 */
#include "ui/theme/StyleTheme.h"

#include "foundation/log/QelMessageDlg.h"

#include <QApplication>

#include <vector>

namespace {

// Splits 0xRRGGBB into its three bytes: 0x13866F gives red 0x13, green 0x86 and blue 0x6F. The
// tables can so be written in web order whatever byte order TColor uses.
constexpr TColor Hex(std::uint32_t Rgb)
{
    return RGBCouleur(static_cast<int>((Rgb >> 16) & 0xFF), static_cast<int>((Rgb >> 8) & 0xFF),
                      static_cast<int>(Rgb & 0xFF));
}

// What sets one family apart: its accent (title bar, selection, menus).
struct TFamille
{
    const char* Nom;
    // Used by the light styles, where it also fills the whole background of the menu variant.
    TColor Accent;
    // A lighter tone for the dark styles; it marks selections there but does not fill the menu
    // background.
    TColor AccentSombre;
};

constexpr TFamille Familles[] = {
    {"Dareze", Hex(0x13866F), Hex(0x2FA88E)},
    {"Paie", Hex(0x1D6FB8), Hex(0x3D8ED6)},
    {"Brevane", Hex(0x7B3FA0), Hex(0x9A62C0)},
};

TStyleTheme Construire(const TFamille& F, bool Sombre, bool Menu)
{
    // Every entry of the three arrays is assigned below. A new enum value needs its line here too,
    // or it keeps its default initial value in all styles.
    TStyleTheme s;
    // The suffixes have a fixed order: the dark menu style of Paie is "Paie_Sombre_Menu", and a
    // lookup needs that spelling, apart from case.
    s.Nom = QString::fromLatin1(F.Nom) + (Sombre ? QStringLiteral("_Sombre") : QString())
        + (Menu ? QStringLiteral("_Menu") : QString());
    s.Sombre = Sombre;
    s.Menu = Menu;
    const TColor accent = Sombre ? F.AccentSombre : F.Accent;
    const TColor texte = Sombre ? Hex(0xE8E8E8) : Hex(0x1E1E1E);
    const TColor texteInactif = Sombre ? Hex(0x7A7A7A) : Hex(0x8A8A8A);
    const TColor panneau = Sombre ? Hex(0x2B2B2B) : Hex(0xF3F3F3);
    const TColor saisie = Sombre ? Hex(0x1F1F1F) : Hex(0xFFFFFF);
    const TColor grille = Sombre ? Hex(0x232323) : Hex(0xFFFFFF);
    const TColor fixe = Sombre ? Hex(0x383838) : Hex(0xE6E6E6);
    const TColor bouton = Sombre ? Hex(0x3A3A3A) : Hex(0xE9E9E9);
    const TColor boutonSurvol = Sombre ? Hex(0x474747) : Hex(0xDCDCDC);
    const TColor boutonEnfonce = Sombre ? Hex(0x525252) : Hex(0xCFCFCF);
    // Menus wear the accent (dark: a deep shade of it) with white text.
    const TColor fondMenu = Sombre ? Hex(0x1E2A36) : accent;
    // The menu flag changes the background, the text on it and scButtonHot; edits, grids and push
    // buttons match the sibling style. Paie gets 0xF3F3F3 under 0x1E1E1E text, Paie_Menu gets
    // 0x1D6FB8 under white.
    const TColor fond = Menu ? fondMenu : panneau;
    const TColor texteFond = Menu ? clWhite : texte;

    s.Couleurs[scBorder] = Sombre ? Hex(0x4A4A4A) : Hex(0xC8C8C8);
    s.Couleurs[scButtonHot] = Menu ? (Sombre ? Hex(0x2C3E50) : Hex(0x3F8BD0)) : boutonSurvol;
    s.Couleurs[scButtonNormal] = bouton;
    s.Couleurs[scEdit] = saisie;
    s.Couleurs[scEditDisabled] = Sombre ? Hex(0x333333) : Hex(0xECECEC);
    s.Couleurs[scGrid] = grille;
    s.Couleurs[scPanel] = fond;
    s.Couleurs[scWindow] = fond;

    s.Polices[sfButtonTextNormal] = texte;
    s.Polices[sfButtonTextDisabled] = texteInactif;
    s.Polices[sfEditBoxTextNormal] = texte;
    s.Polices[sfEditBoxTextDisabled] = texteInactif;
    s.Polices[sfGridItemNormal] = texte;
    s.Polices[sfGridItemSelected] = clWhite;
    s.Polices[sfWindowTextNormal] = texteFond;

    s.Elements[tbPushButtonNormal] = {bouton, texte};
    s.Elements[tbPushButtonHot] = {boutonSurvol, texte};
    s.Elements[tbPushButtonPressed] = {boutonEnfonce, texte};
    s.Elements[tbPushButtonDisabled] = {bouton, texteInactif};
    s.Elements[tbPushButtonDefaulted] = {bouton, texte};
    s.Elements[tgCellNormal] = {grille, texte};
    s.Elements[tgFixedCellNormal] = {fixe, texte};
    s.Elements[tgCellSelected] = {accent, clWhite};
    s.Elements[tpPanelBackground] = {fond, texteFond};
    s.Elements[twMinButtonNormal] = {Sombre ? Hex(0x1E2A36) : F.Accent, clWhite};
    s.Elements[ttPane] = {fond, texteFond};
    s.Elements[tcbBackground] = {fond, texteFond};
    s.Elements[tcbButtonNormal] = {fond, texteFond};
    // Reads scButtonHot back, so the colour table must be filled before this line.
    s.Elements[tcbButtonHot] = {s.Couleurs[scButtonHot], texteFond};
    s.Elements[tcbButtonSelected] = {Sombre ? accent : Hex(0x15548C), clWhite};
    s.Surbrillance = accent;
    s.TexteSurbrillance = clWhite;
    return s;
}

const std::vector<TStyleTheme>& Styles()
{
    // Built once and const from then on. The vector does not grow again, so pointers into it, such
    // as StyleActif, stay valid while the program runs.
    static const std::vector<TStyleTheme> styles = [] {
        std::vector<TStyleTheme> v;
        // Within a family the order is light, light menu, dark, dark menu; StyleNames() returns
        // the names in this order.
        for (const TFamille& f : Familles)
            for (bool sombre : {false, true})
                for (bool menu : {false, true})
                    v.push_back(Construire(f, sombre, menu));
        return v;
    }();
    return styles;
}

const TStyleTheme* StyleActif = nullptr;
bool StylesActifs = true;

} // namespace

QPalette TStyleTheme::Palette() const
{
    const auto q = [](TColor c) { return VersQColor(c); };
    const TColor texte = Polices[sfWindowTextNormal];
    QPalette p;
    p.setColor(QPalette::Window, q(Couleurs[scPanel]));
    p.setColor(QPalette::WindowText, q(texte));
    p.setColor(QPalette::Base, q(Couleurs[scEdit]));
    p.setColor(QPalette::AlternateBase, q(Elements[tgFixedCellNormal].Fond));
    p.setColor(QPalette::Text, q(Polices[sfEditBoxTextNormal]));
    p.setColor(QPalette::PlaceholderText, q(Polices[sfEditBoxTextDisabled]));
    p.setColor(QPalette::Button, q(Couleurs[scButtonNormal]));
    p.setColor(QPalette::ButtonText, q(Polices[sfButtonTextNormal]));
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, q(Surbrillance));
    p.setColor(QPalette::HighlightedText, q(TexteSurbrillance));
    p.setColor(QPalette::ToolTipBase, q(Couleurs[scEdit]));
    p.setColor(QPalette::ToolTipText, q(Polices[sfEditBoxTextNormal]));
    p.setColor(QPalette::Link, q(Surbrillance));
    const QColor bord = q(Couleurs[scBorder]);
    p.setColor(QPalette::Mid, bord);
    // The bevel shades come from the border colour. QColor's factors are percentages: the light
    // border 0xC8 is 200, so darker(130) gives about 153 and darker(200) gives 100.
    p.setColor(QPalette::Dark, Sombre ? bord.darker(150) : bord.darker(130));
    p.setColor(QPalette::Shadow, Sombre ? QColor(0, 0, 0) : bord.darker(200));
    p.setColor(QPalette::Light, Sombre ? bord.lighter(130) : QColor(255, 255, 255));
    p.setColor(QPalette::Midlight, Sombre ? bord : bord.lighter(115));
    // setColor() without a group writes all groups, so the disabled colours must come after the
    // general ones or they would be overwritten.
    for (QPalette::ColorRole r : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, r, q(Polices[sfEditBoxTextDisabled]));
    p.setColor(QPalette::Disabled, QPalette::Base, q(Couleurs[scEditDisabled]));
    return p;
}

QString TStyleTheme::FeuilleDeStyle() const
{
    const auto nom = [](TColor c) { return VersQColor(c).name(); };
    return QStringLiteral("QToolTip { color: %1; background-color: %2; border: 1px solid %3; }")
        .arg(nom(Polices[sfEditBoxTextNormal]), nom(Couleurs[scEdit]), nom(Couleurs[scBorder]));
}

QStringList TStyleManager::StyleNames()
{
    QStringList noms;
    for (const TStyleTheme& s : Styles())
        noms << s.Nom;
    return noms;
}

const TStyleTheme* TStyleManager::Style(const QString& Nom)
{
    for (const TStyleTheme& s : Styles())
        if (s.Nom.compare(Nom, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const TStyleTheme* TStyleManager::ActiveStyle()
{
    // Disabling hides the style without forgetting it: StyleActif keeps its pointer, and enabling
    // again brings it back here.
    return StylesActifs ? StyleActif : nullptr;
}

bool TStyleManager::Enabled()
{
    return StylesActifs;
}

void TStyleManager::SetEnabled(bool Actif)
{
    StylesActifs = Actif;
}

bool TStyleManager::TrySetStyle(const QString& Nom)
{
    const TStyleTheme* style = Style(Nom);
    if (!style) {
        QelMessageDlg::Afficher(QStringLiteral("Style '%1' non trouvé").arg(Nom), mtError, mbOK, 0, 0, nullptr);
        return false;
    }
    // Set before the palette and the sheet, because installing them sends change events, and
    // handlers that ask for the active style must already get the new one.
    StyleActif = style;
    // The cast gives null without an application object or with a plain QCoreApplication. The
    // style is active all the same and the result is still true.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        app->setPalette(style->Palette());
        app->setStyleSheet(style->FeuilleDeStyle());
    }
    return true;
}

void TStyleManager::Reinitialiser()
{
    StyleActif = nullptr;
    StylesActifs = true;
}
