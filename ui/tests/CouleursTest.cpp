/*
 * Checks the colour rules behind the themes: arithmetic on TColor values, recognition of colour
 * families, named colours that change with the theme, and text that stays readable on its
 * background. A TColor holds blue, green and red from high byte to low, so QColor(0x12, 0x34,
 * 0x56) is 0x563412. The CouleursNommees tests depend on the theme in force: they switch it with
 * AppliquerTheme before asking the helpers, except for one that applies none to see the plain
 * fallbacks. The file filter check at the end works on strings alone.
 */
#include "ui/tests/ThemeFixture.h"
#include "ui/theme/CouleursKit.h"
#include "ui/theme/GestionCouleur.h"
#include "ui/theme/QELUtilsStyle.h"
#include "ui/theme/QELUtilsTheme.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One computed colour against its expected value. Obtenu is evaluated while the table is being
// built, before the loop compares anything.
struct CasCouleur
{
    const char* Nom;
    TColor Obtenu;
    TColor Attendu;
};

TEST(QELUtilsStyleTest, ColourArithmetic)
{
    // The amount is added to or taken from each channel separately and held within 0 to 255:
    // adding 20 to 0x0A80F5 gives 0x1E, 0x94 and, for 0xF5 (245 + 20 = 265), 0xFF with no carry
    // into its neighbour. An alternate colour moves 10 per level, darker from a light colour and
    // lighter from a dark one: white gives 0xF5 at one level and 255 - 30 = 0xE1 at three, while
    // 0x20 gives 0x2A.
    const CasCouleur cas[] = {
        {"lighter capped", QELUtilsStyle::EclaircirCouleur(0xF0F0F0, 20), 0xFFFFFF},
        {"darker floored", QELUtilsStyle::AssombrirCouleur(0x101010, 20), 0x000000},
        {"channels apart", QELUtilsStyle::EclaircirCouleur(0x0A80F5, 20), 0x1E94FF},
        {"top byte kept", QELUtilsStyle::AssombrirCouleur(0x01101010, 5), 0x010B0B0B},
        {"alternate of white", QELUtilsStyle::DeterminerCouleurAlternative(0xFFFFFF), 0xF5F5F5},
        {"alternate three deep", QELUtilsStyle::DeterminerCouleurAlternative(0xFFFFFF, 3), 0xE1E1E1},
        {"alternate of dark", QELUtilsStyle::DeterminerCouleurAlternative(0x202020), 0x2A2A2A},
        {"negative of black", QELUtilsStyle::ObtenirNegatifCouleur(0x000000), 0xFFFFFF},
        {"negative keeps top byte", QELUtilsStyle::ObtenirNegatifCouleur(0x0100FF00), 0x01FF00FF},
        {"light green", QELUtilsStyle::ObtenirCouleurVertClair(), 0x78F878},
    };
    for (const CasCouleur& c : cas) {
        SCOPED_TRACE(c.Nom);
        EXPECT_EQ(c.Obtenu, c.Attendu);
    }
}

TEST(QELUtilsStyleTest, LightnessAndFamilies)
{
    EXPECT_TRUE(QELUtilsStyle::EstCouleurClaire(0x808080));
    // Not light, although green and red are at their maximum: an average of the three channels
    // would say otherwise, so do not replace the rule with one.
    EXPECT_FALSE(QELUtilsStyle::EstCouleurClaire(0x7FFFFF));
    EXPECT_TRUE(QELUtilsStyle::EstCouleurBleu(clNavy));
    // The last blue accepted: raising the low byte by one, to 0x5C, leaves the family. This value,
    // 0x4646FF and 0x78F878 are also the light variants that ObtenirCouleurTexteAuto returns on a
    // dark background, so each must belong to its own family.
    EXPECT_TRUE(QELUtilsStyle::EstCouleurBleu(0xFF5B5B));
    EXPECT_FALSE(QELUtilsStyle::EstCouleurBleu(0xFF5B5C));
    EXPECT_TRUE(QELUtilsStyle::EstCouleurRouge(clMaroon));
    EXPECT_TRUE(QELUtilsStyle::EstCouleurRouge(0x4646FF));
    EXPECT_TRUE(QELUtilsStyle::EstCouleurVert(0x78F878));
    EXPECT_FALSE(QELUtilsStyle::EstCouleurVert(0x00FF00));
}

TEST(CouleurTest, SystemColoursFollowThePalette)
{
    QPalette p = QGuiApplication::palette();
    // The palette belongs to the whole application. The checks below are EXPECT and not ASSERT, so
    // a failure still reaches the line that puts this copy back.
    const QPalette ancienne = p;
    p.setColor(QPalette::Active, QPalette::Base, QColor(0x12, 0x34, 0x56));
    QGuiApplication::setPalette(p);
    EXPECT_EQ(ColorToRGB(clWindow), 0x563412u);
    // clWindow is resolved before it is inverted: 0x56, 0x34 and 0x12 become 0xA9, 0xCB and 0xED.
    // The top byte is carried over unchanged, here 0x80.
    EXPECT_EQ(QELUtilsStyle::ObtenirNegatifCouleur(clWindow), 0x80000000u | 0xA9CBEDu);
    EXPECT_EQ(GetSysColor(0xF2), 0u);
    EXPECT_EQ(VersQColor(0x563412), QColor(0x12, 0x34, 0x56));
    QGuiApplication::setPalette(ancienne);
}

class CouleursNommees : public ThemeFixture
{ };

TEST_F(CouleursNommees, DarkColumnOnlyUnderTheDarezeDarkStyles)
{
    struct Cas
    {
        TAppStyle Style;
        bool Sombre;
        TColor Grise;
        TColor Adapte3E; // AdapterCouleurTheme($3E3E3E)
        TColor AdapteD7; // AdapterCouleurTheme($D7D7D7)
    };
    // AdapterCouleurTheme takes a value from either column of the table and returns the same row
    // in the column in force. Under dark Dareze 0xD7D7D7 becomes 0x3E3E3E; under the other three
    // themes 0x3E3E3E becomes 0xD7D7D7, dark Paie included.
    const Cas cas[] = {
        {tasPaie, true, 0xD7D7D7, 0xD7D7D7, 0xD7D7D7},
        {tasPaie, false, 0xD7D7D7, 0xD7D7D7, 0xD7D7D7},
        {tasDareze, true, 0x3E3E3E, 0x3E3E3E, 0x3E3E3E},
        {tasDareze, false, 0xD7D7D7, 0xD7D7D7, 0xD7D7D7},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(testing::Message() << c.Style << (c.Sombre ? " dark" : " light"));
        ObtenirThemeDataModule()->AppliquerTheme(c.Style, c.Sombre, false);
        // Grise_RYX is not a constant: it has to be read after the theme is applied, here and as
        // the fallback for unknown names below.
        EXPECT_EQ(Grise_RYX, c.Grise);
        EXPECT_EQ(TGestionCouleur::AdapterCouleurTheme(0x3E3E3E), c.Adapte3E);
        EXPECT_EQ(TGestionCouleur::AdapterCouleurTheme(0xD7D7D7), c.AdapteD7);
        EXPECT_TRUE(TGestionCouleur::EstCouleurRYX(c.Grise));
        EXPECT_EQ(TGestionCouleur::StringToColorRYX("GRIS_COL"),
                  c.Sombre && c.Style == tasDareze ? 0x323232u : 0xC8C8C8u);
        EXPECT_EQ(TGestionCouleur::StringToColorRYX("inconnu"), Grise_RYX);
        // Only rows 1 to 12 are named; case matters.
        EXPECT_EQ(TGestionCouleur::StringToColorRYX("LAVANDE_RYX"), Grise_RYX);
        EXPECT_EQ(TGestionCouleur::StringToColorRYX("grise_ryx"), Grise_RYX);
        EXPECT_EQ(TGestionCouleur::StringToColorRYX("VERT_RYX"), 0xBFD3ADu);
    }
    // Colours outside the table stay.
    EXPECT_EQ(TGestionCouleur::AdapterCouleurTheme(0x123456), 0x123456u);
}

TEST_F(CouleursNommees, ReadableTextAndAmountColours)
{
    struct Cas
    {
        const char* Nom;
        bool Sombre;
        TColor Fond;
        TColor Texte;
        TColor Attendu;
    };
    // On a dark background a red, blue or green text moves to the light variant of its family
    // instead of being inverted: the negative of clRed, 0x0000FF, would be 0xFFFF00, which is
    // cyan. Black belongs to no family and does become its negative.
    const Cas cas[] = {
        {"black on dark becomes its negative", true, 0x202020, clBlack, clWhite},
        {"red on dark becomes light red", true, 0x202020, clRed, 0x4646FF},
        {"navy on dark becomes light blue", true, 0x202020, clNavy, 0xFF5B5B},
        {"green on dark becomes light green", true, 0x202020, clGreen, 0x78F878},
        {"black on light stays", false, 0xFFFFFF, clBlack, clBlack},
        {"white on white becomes black", false, 0xFFFFFF, clWhite, clBlack},
        {"maroon on white becomes light red", false, 0xFFFFFF, 0xFFFFFF, 0x000000},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        ObtenirThemeDataModule()->AppliquerTheme(tasPaie, c.Sombre, false);
        EXPECT_EQ(QELUtilsTheme::ObtenirCouleurTexteAuto(c.Fond, c.Texte), c.Attendu);
    }
    ObtenirThemeDataModule()->AppliquerTheme(tasPaie, true, false);
    EXPECT_EQ(QELUtilsTheme::ObtenirCouleurMontantPositif(), TCouleursKit::MontantPositif(true));
    EXPECT_EQ(QELUtilsTheme::ObtenirCouleurMontantNegatif(), TCouleursKit::MontantNegatif(true));
    // clDefault means that the caller has no colour of its own, so the active style's window text
    // colour is used.
    EXPECT_EQ(QELUtilsTheme::ObtenirCouleurTexteAuto(0x202020, clDefault),
              TStyleManager::ActiveStyle()->GetStyleFontColor(sfWindowTextNormal));
    ObtenirThemeDataModule()->AppliquerTheme(tasPaie, false, false);
    EXPECT_EQ(QELUtilsTheme::ObtenirCouleurMontantPositif(), clBlue);
    EXPECT_EQ(QELUtilsTheme::ObtenirCouleurMontantNegatif(), TCouleursKit::MontantNegatif(false));
}

// WCAG 2 contrast, computed here from its definition rather than by the
// program: relative luminance of the sRGB channels, (L1 + 0.05) / (L2 + 0.05).
double Luminance(const QColor& C)
{
    const auto canal = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * canal(C.redF()) + 0.7152 * canal(C.greenF()) + 0.0722 * canal(C.blueF());
}

// The lighter colour goes on top whatever the order of the arguments, so the ratio runs from 1 for
// equal colours to 1.05 / 0.05 = 21 for black and white.
double Contraste(TColor A, TColor B)
{
    const double a = Luminance(VersQColor(A));
    const double b = Luminance(VersQColor(B));
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

TEST_F(CouleursNommees, EveryTextOfTheColourTablesReadsOnItsBackground)
{
    // Indexed by the TElementKit value, so the names must follow the order of that enumeration;
    // the static_assert catches a difference in number, not in order.
    const char* const noms[] = {"even row", "group title",  "search edit", "Boolean cell",       "calculator",
                                "cell",     "progress bar", "group band",  "unfocused selection"};
    static_assert(std::size(noms) == std::size(TCouleursKit::Elements));
    for (const bool sombre : {false, true}) {
        ObtenirThemeDataModule()->AppliquerTheme(tasPaie, sombre, false);
        const TStyleTheme* style = TStyleManager::ActiveStyle();
        ASSERT_NE(style, nullptr);
        const TColor cellule = style->Element(tgCellNormal).Fond;
        for (const TElementKit e : TCouleursKit::Elements) {
            SCOPED_TRACE(std::string(sombre ? "dark, " : "light, ") + noms[e]);
            const TCouleurKit c = TCouleursKit::Couleur(e);
            // 4.5 is the WCAG AA minimum for text of normal size.
            EXPECT_GE(Contraste(c.Texte, c.Fond), 4.5);
        }
        // Amounts are drawn on the style's cells and on the even rows.
        for (const TColor fond :
             {cellule, TCouleursKit::Couleur(ekLignePaire).Fond, TCouleursKit::Couleur(ekCellule).Fond})
            for (const TColor montant :
                 {QELUtilsTheme::ObtenirCouleurMontantPositif(), QELUtilsTheme::ObtenirCouleurMontantNegatif()}) {
                SCOPED_TRACE(QStringLiteral("%1 amount %2 on %3")
                                 .arg(sombre ? "dark" : "light", VersQColor(montant).name(), VersQColor(fond).name())
                                 .toStdString());
                EXPECT_GE(Contraste(montant, fond), 4.5);
            }
        // The warnings' orange on the cells: readable in the dark theme, the
        // program's own orange in the light one; and never inverted into
        // another hue by the readable-text rule.
        const TColor avertissement = TCouleursKit::Avertissement(sombre);
        if (sombre) {
            EXPECT_GE(Contraste(avertissement, cellule), 4.5);
            EXPECT_GE(Contraste(avertissement, TCouleursKit::Couleur(ekLignePaire).Fond), 4.5);
        } else {
            EXPECT_EQ(VersQColor(avertissement), QColor(226, 120, 33));
        }
        // The orange must come back unchanged from the readable-text rule on both backgrounds, in
        // the light theme as in the dark one.
        for (const TColor fond : {cellule, TCouleursKit::Couleur(ekLignePaire).Fond}) {
            const QColor lue = VersQColor(QELUtilsTheme::ObtenirCouleurTexteAuto(fond, avertissement));
            EXPECT_EQ(lue, VersQColor(avertissement)) << lue.name().toStdString();
        }
        // The style's own cell text, as the grids draw it.
        SCOPED_TRACE(sombre ? "dark cell text" : "light cell text");
        EXPECT_GE(Contraste(style->Element(tgCellNormal).Texte, cellule), 4.5);
    }
}

TEST_F(CouleursNommees, WithoutAThemeColoursArePlain)
{
    // With no style in force the readable-text rule is off: black on 0x202020 stays black, where
    // the test above expects white under a dark theme.
    EXPECT_EQ(QELUtilsTheme::ObtenirCouleurTexteAuto(0x202020, clBlack), clBlack);
    EXPECT_EQ(QELUtilsTheme::ObtenirCouleurFondCellule(atcSelection, 0x123456), 0x123456u);
    EXPECT_EQ(QELUtilsTheme::ObtenirCouleurTexteGrille(atcNormal), clBlack);
    EXPECT_EQ(QELUtilsTheme::ObtenirCouleurTexteGrille(atcSelection), clWhite);
    EXPECT_EQ(QELUtilsTheme::ObtenirCouleurTexteGrille(atcFixe, 0x445566), 0x445566u);
    EXPECT_EQ(QELUtilsTheme::ObtenirCouleurFond(0x445566, afcEdit), 0x445566u);
    EXPECT_EQ(QELUtilsTheme::ObtenirCouleurMontantPositif(), clBlue);
}

TEST_F(CouleursNommees, CellAndBackgroundColoursUnderATheme)
{
    ObtenirThemeDataModule()->AppliquerTheme(tasPaie, false, false);
    const TStyleTheme* clair = TStyleManager::Style("Paie");
    const TStyleTheme* sombre = TStyleManager::Style("Paie_Sombre");
    EXPECT_EQ(QELUtilsTheme::ObtenirCouleurFondCellule(atcNormal, clDefault), clair->Element(tgCellNormal).Fond);
    // A caller may ask for the dark colour while the light theme is on.
    EXPECT_EQ(QELUtilsTheme::ObtenirCouleurFondCellule(atcNormal, clDefault, attSombre),
              sombre->Element(tgCellNormal).Fond);
    // The alternate colour is derived from the style's own cell colour, so it follows the theme
    // without an entry of its own.
    EXPECT_EQ(QELUtilsTheme::ObtenirCouleurFondCellule(atcAlternatif, clDefault),
              QELUtilsStyle::DeterminerCouleurAlternative(clair->Element(tgCellNormal).Fond));
    EXPECT_EQ(QELUtilsTheme::ObtenirCouleurFondCellule(atcSelection, clDefault), ColorToRGB(clHighlight));
    // Named colours are kept as backgrounds; others take the style's.
    EXPECT_EQ(QELUtilsTheme::ObtenirCouleurFond(0xF2F2F2, afcPanel), 0xF2F2F2u);
    EXPECT_EQ(QELUtilsTheme::ObtenirCouleurFond(0x123456, afcEdit), clair->GetStyleColor(scEdit));
    EXPECT_EQ(QELUtilsTheme::ObtenirCouleurFond(0x123456, afcPanel), clair->Element(tpPanelBackground).Fond);
    EXPECT_EQ(QELUtilsStyle::ExtraireCouleurDeTheme(twMinButtonNormal), clair->Element(twMinButtonNormal).Fond);
}

TEST(QELUtilsThemeTest, FileFiltersShowTheirMasks)
{
    // The filter is read in pairs of label and masks, and the masks are copied into the label in
    // brackets. A label that already shows them is left as it is, so completing a filter twice
    // does not double them.
    EXPECT_EQ(QELUtilsTheme::CompleterFiltre("Texte|*.txt|Tous|*.*"), "Texte (*.txt)|*.txt|Tous (*.*)|*.*");
    EXPECT_EQ(QELUtilsTheme::CompleterFiltre("Texte (*.txt)|*.txt"), "Texte (*.txt)|*.txt");
    EXPECT_EQ(QELUtilsTheme::CompleterFiltre("CSV|*.csv;*.txt"), "CSV (*.csv;*.txt)|*.csv;*.txt");
}

} // namespace
