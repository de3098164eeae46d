/*
 * Checks how the style hooks choose colours for edits, memos, list views and static text, and
 * where a group box caption stands. The colour rules are first called as plain functions of the
 * control's own colours, its state and a style; live widgets then show that a theme switch carries
 * the same rules into their palettes. Expected values are mostly read from the active style, so a
 * theme must be applied before they are built. The fixture drops the theme between tests, so each
 * test applies the one it needs.
 */
#include "ui/theme/CouleursKit.h"
#include "ui/theme/QELUtilsTheme.h"
#include "ui/theme/StyleHooks.h"
#include "ui/tests/ThemeFixture.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

namespace {

class StyleHooks : public ThemeFixture
{
protected:
    // The returned style is the source of the expected colours. A later call changes the active
    // style, so a pointer kept from an earlier call then stands for the previous look.
    const TStyleTheme* Appliquer(bool Sombre)
    {
        ObtenirThemeDataModule()->AppliquerTheme(tasPaie, Sombre, false);
        return TStyleManager::ActiveStyle();
    }
};

TEST_F(StyleHooks, EditColours)
{
    const TStyleTheme* s = Appliquer(true);
    struct Cas
    {
        const char* Nom;
        TColor Couleur;
        TColor Police;
        bool Actif;
        // True for an amount edit, whose font colour carries meaning and is expected back even
        // when the edit is disabled.
        bool Monnaie;
        TCouleursHook Attendu;
    };
    // Built after the theme is applied, because several rows read their expected colours from s.
    // Values are 0x00BBGGRR: 0x80FF00 is red 0, green 255, blue 128, and has no system colour bit,
    // so it must come back untouched.
    const Cas cas[] = {
        {"a colour of its own stays", 0xF2F2F2, clBlack, true, false, {0xF2F2F2, clBlack}},
        // Plain RGB colours with little red once read as system colours.
        {"a green of its own stays", 0x80FF00, clBlack, true, false, {0x80FF00, clBlack}},
        {"the calculator's green on an amount edit", 0x80FF00, clRed, true, true, {0x80FF00, clRed}},
        {"a blue of its own stays", 0xFF0000, clWhite, true, false, {0xFF0000, clWhite}},
        {"window colour takes the style's",
         clWindow,
         clWindowText,
         true,
         false,
         {s->GetStyleColor(scEdit), s->GetStyleFontColor(sfEditBoxTextNormal)}},
        {"disabled",
         clWindow,
         clWindowText,
         false,
         false,
         {s->GetStyleColor(scEditDisabled), s->GetStyleFontColor(sfEditBoxTextDisabled)}},
        {"money edit keeps its amount colour", clWindow, clRed, true, true, {s->GetStyleColor(scEdit), clRed}},
        {"money edit disabled", clWindow, clBlue, false, true, {s->GetStyleColor(scEditDisabled), clBlue}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        EXPECT_EQ(QELStyleHooks::CouleursEdit(c.Couleur, c.Police, c.Actif, c.Monnaie, s), c.Attendu);
    }
    // Without a style the control's own colours.
    EXPECT_EQ(QELStyleHooks::CouleursEdit(clWindow, clWindowText, true, false, nullptr),
              (TCouleursHook{clWindow, clWindowText}));
    // The final adaptation to the named colours: under the Dareze dark style
    // a light named colour of its own becomes its dark value.
    ObtenirThemeDataModule()->AppliquerTheme(tasDareze, true, false);
    // The active style is read again here because s was taken under tasPaie, where the first row
    // of the table expects this same 0xF2F2F2 to stay.
    EXPECT_EQ(QELStyleHooks::CouleursEdit(0xF2F2F2, clBlack, true, false, TStyleManager::ActiveStyle()).Fond,
              0x535353u);
    // A memo skips that last adaptation: the same input under the same style keeps its light
    // background.
    EXPECT_EQ(QELStyleHooks::CouleursMemo(0xF2F2F2, clBlack, true, TStyleManager::ActiveStyle()).Fond, 0xF2F2F2u);
}

TEST_F(StyleHooks, ListViewAndStaticTextColours)
{
    const TStyleTheme* s = Appliquer(true);
    // Black text on the dark edit colour turns white.
    EXPECT_EQ(QELStyleHooks::CouleursListView(clWindow, clBlack, true, s),
              (TCouleursHook{s->GetStyleColor(scEdit), clWhite}));
    // Disabled wins over the black-to-white rule: the text takes the style's disabled colour.
    EXPECT_EQ(QELStyleHooks::CouleursListView(clWindow, clBlack, false, s),
              (TCouleursHook{s->GetStyleColor(scEditDisabled), s->GetStyleFontColor(sfEditBoxTextDisabled)}));
    // A background of its own stays while pure red is lightened to 0x4646FF, that is RGB(255, 70,
    // 70). This is not the amount red used for static text below, 0x8080FF.
    EXPECT_EQ(QELStyleHooks::CouleursListView(0x202020, clRed, true, s), (TCouleursHook{0x202020, 0x4646FF}));
    // Red font under the dark theme is painted light red; a transparent one
    // on the style's window colour.
    EXPECT_EQ(QELStyleHooks::CouleursTexteStatique(0x202020, clRed, false, true, s),
              (TCouleursHook{0x202020, TCouleursKit::MontantNegatif(true)}));
    // The third argument marks the text as transparent, so 0x202020 is dropped for the window
    // colour. Blue becomes the dark theme's positive amount colour, 0xFFA08C or RGB(140, 160,
    // 255).
    EXPECT_EQ(QELStyleHooks::CouleursTexteStatique(0x202020, clBlue, true, true, s),
              (TCouleursHook{s->GetStyleColor(scWindow), TCouleursKit::MontantPositif(true)}));
    // With the fourth argument false the red font is left alone, even though s is still the dark
    // style.
    EXPECT_EQ(QELStyleHooks::CouleursTexteStatique(0x202020, clRed, false, false, s), (TCouleursHook{0x202020, clRed}));
    // Kept for the end, since it replaces the dark theme the checks above ran under. In the light
    // theme red still changes, to the darker 0x0000C8.
    const TStyleTheme* clair = Appliquer(false);
    EXPECT_EQ(QELStyleHooks::CouleursTexteStatique(0xFFFFFF, clRed, false, true, clair),
              (TCouleursHook{0xFFFFFF, TCouleursKit::MontantNegatif(false)}));
}

TEST_F(StyleHooks, WidgetsFollowTheHooks)
{
    QLineEdit edit;
    QListWidget liste;
    QLabel rouge("Négatif");
    rouge.setAutoFillBackground(true);
    // The colours are set before any theme is applied, so the switch has to start from what the
    // widgets already carry.
    TQELStyleHooks::DefinirCouleur(&rouge, 0x202020);
    TQELStyleHooks::DefinirCouleurPolice(&rouge, clRed);
    TQELStyleHooks::DefinirCouleurPolice(&liste, clBlack);
    const TStyleTheme* s = Appliquer(true);
    EXPECT_EQ(edit.palette().color(QPalette::Base), VersQColor(s->GetStyleColor(scEdit)));
    EXPECT_EQ(liste.palette().color(QPalette::Text), QColor(Qt::white));
    EXPECT_EQ(rouge.palette().color(QPalette::WindowText), VersQColor(TCouleursKit::MontantNegatif(true)));
    // Disabling an edit gives it the disabled colours at once.
    edit.setEnabled(false);
    // Qt delivers the enabled change synchronously, so the palette can be read without running the
    // event loop.
    EXPECT_EQ(edit.palette().color(QPalette::Base), VersQColor(s->GetStyleColor(scEditDisabled)));
    EXPECT_FALSE(QELStyleHooks::EstThemeXPActif());
}

// A list or a memo shown under one theme takes the next one's colours on
// the surface it paints, its viewport, and not only on itself.
TEST_F(StyleHooks, ScrollAreasShownBeforeASwitchTakeTheNewColours)
{
    Appliquer(false);
    QWidget fenetre;
    auto* liste = new QListWidget(&fenetre);
    auto* memo = new QPlainTextEdit(&fenetre);
    liste->addItem(QStringLiteral("EMPLOYEUR"));
    // Showing the window first polishes its children under the light theme; the switch then has to
    // replace palettes already in use.
    fenetre.show();
    const TStyleTheme* s = Appliquer(true);
    for (QAbstractScrollArea* zone :
         {static_cast<QAbstractScrollArea*>(liste), static_cast<QAbstractScrollArea*>(memo)}) {
        SCOPED_TRACE(zone->metaObject()->className());
        EXPECT_EQ(zone->palette().color(QPalette::Base), VersQColor(s->GetStyleColor(scEdit)));
        // The viewport is a child widget with a palette of its own, so a correct palette on the
        // list or memo does not prove this one.
        EXPECT_EQ(zone->viewport()->palette().color(QPalette::Base), VersQColor(s->GetStyleColor(scEdit)));
    }
}

TEST_F(StyleHooks, GroupBoxCaptionStandsNinePixelsFromTheEdge)
{
    EXPECT_EQ(QELStyleHooks::RectangleTitreGroupBox(50, 14, 200, false), QRect(9, 0, 50, 14));
    // Mirrored, the nine pixels count from the right edge: 200 - 9 - 50 = 141.
    EXPECT_EQ(QELStyleHooks::RectangleTitreGroupBox(50, 14, 200, true), QRect(141, 0, 50, 14));
    Appliquer(false);
    QGroupBox boite("Période");
    boite.resize(200, 80);
    QStyleOptionGroupBox option;
    option.initFrom(&boite);
    option.text = boite.title();
    // initFrom copies only the general widget state, so the title and the parts to lay out are
    // filled in by hand before the style is asked.
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    const QRect r = boite.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &boite);
    EXPECT_EQ(r.left(), 9);
    EXPECT_EQ(r.top(), 0);
}

} // namespace
