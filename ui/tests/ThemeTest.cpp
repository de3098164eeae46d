/*
 * Exercises the theme module from the stored dark choice to what appears on screen: active style,
 * form hook, widget pixels, icons, window logo, user pictures and menu font. Most tests apply
 * tasPaie, light or dark, and then look at the result through the style manager, the registry, the
 * log or a grabbed image. The module, the active style and the application palette are shared by
 * the whole process, so the fixture resets them around each test. Within a test the order of theme
 * switches matters, since several checks compare the look before and after one.
 */
#include "ui/theme/ReferentielImage.h"
#include "ui/theme/StyleHooks.h"
#include "ui/tests/ThemeFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QVBoxLayout>
#include <QWidget>

namespace {

class Theme : public ThemeFixture
{
protected:
    // Reads the raw stored text rather than the module's own state, so a test can tell what was
    // written from what is in force.
    QString Sombre() const
    {
        return QELRegistre::Lire(HKEY_CURRENT_USER, TDataModuleTheme::CleTheme, TDataModuleTheme::ValeurSombre);
    }
};

TEST_F(Theme, StoredDarkChoiceStartsTheTheme)
{
    struct Cas
    {
        const char* Valeur; // null: no value
        bool Sombre;
        bool LigneJournal;
    };
    // A non-zero number or "true" in either case shown means dark; "0" and "false" mean light.
    // Text that is neither falls back to light and is logged. The row without a value must stay
    // first: each round writes its choice back to the same registry, so later rounds always find
    // one.
    const Cas cas[] = {
        {nullptr, false, false}, {"0", false, false}, {"False", false, false},
        {"false", false, false}, {"-1", true, false}, {"True", true, false},
        {"TRUE", true, false},   {"2", true, false},  {"abc", false, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Valeur ? c.Valeur : "(none)");
        // Frees the module and clears the style, so that this round starts from the stored value
        // and not from the previous round's state.
        Remettre();
        QELLog::CreerFichierLog(Registre.path(), QStringLiteral("theme.rpt"), true);
        if (c.Valeur)
            QELRegistre::Ecrire(HKEY_CURRENT_USER, TDataModuleTheme::CleTheme, TDataModuleTheme::ValeurSombre,
                                c.Valeur);
        // No dark argument is given, which leaves the decision to the stored value.
        ObtenirThemeDataModule()->AppliquerTheme(tasPaie);
        EXPECT_TRUE(ObtenirThemeDataModule()->EstThemeActif());
        EXPECT_EQ(ObtenirThemeDataModule()->EstThemeSombre(), c.Sombre);
        EXPECT_EQ(TStyleManager::ActiveStyle()->Nom, c.Sombre ? "Paie_Sombre" : "Paie");
        // The choice is written back in its canonical form.
        EXPECT_EQ(Sombre(), c.Sombre ? "-1" : "0");
        // Journal leaves out the log's first line, so an empty list means that no message was
        // written.
        const QStringList journal = Journal();
        EXPECT_EQ(journal.size(), c.LigneJournal ? 1 : 0) << journal.join('\n').toStdString();
        // The size check above does not stop the test, so the list is tested again before its
        // first line is read.
        if (c.LigneJournal && !journal.isEmpty()) {
            EXPECT_TRUE(journal[0].contains("\"abc\"")) << journal[0].toStdString();
        }
    }
}

TEST_F(Theme, WithStylesDisabledNothingIsAppliedOrWritten)
{
    // Must come before the theme is applied. The call below asks for the dark theme explicitly,
    // and even so no style may become current.
    TStyleManager::SetEnabled(false);
    ObtenirThemeDataModule()->AppliquerTheme(tasPaie, true, true);
    EXPECT_FALSE(ObtenirThemeDataModule()->EstThemeActif());
    EXPECT_EQ(Sombre(), "");
    EXPECT_EQ(ObtenirThemeDataModule()->StyleEnCours(), nullptr);
}

TEST_F(Theme, StyleNamesAreMatchedWithoutCaseAndUnknownOnesKeepTheStyle)
{
    // An exact count: adding or removing a style means changing it here.
    EXPECT_EQ(TStyleManager::StyleNames().size(), 12);
    // Stops the test on a null style, because the next line dereferences it.
    ASSERT_NE(TStyleManager::Style("dareze_sombre_menu"), nullptr);
    EXPECT_EQ(TStyleManager::Style("dareze_sombre_menu")->Nom, "Dareze_Sombre_Menu");
    ObtenirThemeDataModule()->AppliquerTheme(tasDareze, false, false);
    // A failed change returns false and leaves Dareze active, rather than clearing the style.
    EXPECT_FALSE(TStyleManager::TrySetStyle("Inconnu"));
    EXPECT_EQ(TStyleManager::ActiveStyle()->Nom, "Dareze");
}

TEST_F(Theme, FormHookIsRegisteredOnce)
{
    EXPECT_FALSE(ObtenirThemeDataModule()->StyleHookApplique());
    ObtenirThemeDataModule()->AppliquerTheme(tasPaie, false, false);
    ObtenirThemeDataModule()->AppliquerTheme(tasPaie, true, false);
    EXPECT_TRUE(ObtenirThemeDataModule()->StyleHookApplique());
    EXPECT_TRUE(TQELStyleHooks::Installe());
    // The hook object is a direct child of the application. A second one would appear here if
    // applying the theme again installed it anew.
    EXPECT_EQ(qApp->findChildren<TQELStyleHooks*>(Qt::FindDirectChildrenOnly).size(), 1);
}

TEST_F(Theme, DarkThenLightDrawsTheSamePixels)
{
    QWidget fenetre;
    auto* couche = new QVBoxLayout(&fenetre);
    auto* edit = new QLineEdit("Montant 12,50");
    couche->addWidget(edit);
    auto* propre = new QLineEdit("Couleur propre");
    couche->addWidget(propre);
    // This edit has a colour of its own and the other has none, so the two go through different
    // rules in the same switch.
    TQELStyleHooks::DefinirCouleur(propre, 0xF2F2F2);
    // No text cursor: only the colours may change the pixels.
    edit->setFocusPolicy(Qt::NoFocus);
    propre->setFocusPolicy(Qt::NoFocus);
    fenetre.resize(240, 90);
    ObtenirThemeDataModule()->AppliquerTheme(tasPaie, false, false);
    fenetre.show();
    // The reference image, taken once the light theme is applied and the window shown.
    const QImage avant = fenetre.grab().toImage();
    ObtenirThemeDataModule()->AppliquerTheme(tasPaie, true, false);
    const QImage sombre = fenetre.grab().toImage();
    // Without a visible change in between, the equality checked at the end would prove nothing.
    EXPECT_NE(sombre, avant);
    // The colour of its own stays; the edit left at the window colour takes
    // the style's edit colour.
    EXPECT_EQ(propre->palette().color(QPalette::Base), QColor(0xF2, 0xF2, 0xF2));
    EXPECT_EQ(edit->palette().color(QPalette::Base),
              VersQColor(TStyleManager::Style("Paie_Sombre")->GetStyleColor(scEdit)));
    ObtenirThemeDataModule()->AppliquerTheme(tasPaie, false, false);
    const QImage apres = fenetre.grab().toImage();
    // Equal sizes are required before the loop, which uses the bounds of one image to read both.
    ASSERT_EQ(apres.size(), avant.size());
    for (int y = 0; y < apres.height(); ++y)
        for (int x = 0; x < apres.width(); ++x)
            ASSERT_EQ(apres.pixel(x, y), avant.pixel(x, y)) << x << "," << y;
}

TEST_F(Theme, DarkThenLightGivesBackTheLightIconsAndCaptionImages)
{
    ObtenirThemeDataModule()->AppliquerTheme(tasPaie, false, false);
    // Images are looked up by the caption of the command, mnemonic sign included.
    const QImage clair = ReferentielImage().TrouverImage("&Imprimer");
    const QImage triClair = ImagesTri().at(0);
    ObtenirThemeDataModule()->AppliquerTheme(tasPaie, true, false);
    // Both the caption images and the sort images must differ in the dark theme; otherwise finding
    // the light ones again below would say nothing about the switch back.
    EXPECT_NE(ReferentielImage().TrouverImage("&Imprimer"), clair);
    EXPECT_NE(ImagesTri().at(0), triClair);
    ObtenirThemeDataModule()->AppliquerTheme(tasPaie, false, false);
    EXPECT_EQ(ReferentielImage().TrouverImage("&Imprimer"), clair);
    EXPECT_EQ(ImagesTri().at(0), triClair);
    // Read after three theme changes, so images added by a switch instead of replaced would raise
    // the count.
    EXPECT_EQ(ReferentielImage().Count(), 53);
}

TEST_F(Theme, WindowsWithoutAnIconShowTheLogo)
{
    ObtenirThemeDataModule()->AppliquerTheme(tasPaie, false, false);
    QWidget sansIcone;
    QWidget avecIcone;
    QPixmap rouge(16, 16);
    rouge.fill(Qt::red);
    avecIcone.setWindowIcon(QIcon(rouge));
    // The cache key identifies the icon's contents, so an unchanged key after show means that the
    // window kept its own icon.
    const qint64 cleAvec = avecIcone.windowIcon().cacheKey();
    sansIcone.show();
    avecIcone.show();
    EXPECT_EQ(avecIcone.windowIcon().cacheKey(), cleAvec);
    // Both images are brought to the same pixel format so that their raw pixel values can be
    // compared.
    const QImage logo = sansIcone.windowIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(logo.isNull());
    const QImage attendu =
        ObtenirThemeDataModule()->ObtenirImageApplication(32, 32, clDefault).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(logo.pixel(16, 4), attendu.pixel(16, 4));
}

TEST_F(Theme, UserPictureOrInitials)
{
    struct Cas
    {
        const char* Prenom;
        const char* Nom;
        const char* Initiales;
    };
    // The initials are the first letters of both names in capitals, accents included. Without a
    // first name the surname gives its first two letters, "martin" becoming "MA", and with neither
    // name the result is empty.
    const Cas cas[] = {{"jean", "dupont", "JD"}, {"", "martin", "MA"}, {"élodie", "zola", "ÉZ"}, {"", "", ""}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TQELInfosUtilisateur u;
        u.Prenom = QString::fromUtf8(c.Prenom);
        u.Nom = c.Nom;
        EXPECT_EQ(TDataModuleTheme::Initiales(u), QString::fromUtf8(c.Initiales));
    }

    // A picture that cannot be read: the initials on the disc, and a log line.
    TQELInfosUtilisateur u;
    u.Prenom = "jean";
    u.Nom = "dupont";
    u.CheminImage = Registre.path() + "/absente.png";
    const QImage image = ObtenirThemeDataModule()->ObtenirImageUtilisateur(u, 40, 40, clWhite, clBlue, clBlack, 16);
    // In a 40 by 40 image the disc is centred near (20, 20) with a radius of about 20. The point
    // (20, 2) lies 18 away, inside it and above the letters; the corner (0, 0) lies about 28 away,
    // outside it.
    EXPECT_EQ(image.pixelColor(20, 2), QColor(Qt::white)); // the disc
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black));  // the background
    u.CheminImage.clear();
    // With no path at all the picture must be identical, so an unreadable file leaves no trace in
    // the image itself.
    EXPECT_EQ(image, ObtenirThemeDataModule()->ObtenirImageUtilisateur(u, 40, 40, clWhite, clBlue, clBlack, 16));
    const QStringList journal = Journal();
    // Two images were drawn but only one line is expected: an empty path is not an error and logs
    // nothing.
    ASSERT_EQ(journal.size(), 1);
    EXPECT_TRUE(journal[0].endsWith("Une erreur est survenue lors du chargement de l'image de l'utilisateur : "
                                    + Registre.path() + "/absente.png"));

    // A readable picture fills the disc.
    QImage photo(8, 8, QImage::Format_RGB32);
    // Plain green differs from the disc, letter and background colours passed in, so the centre
    // pixel shows that the photo was drawn. At 8 by 8 it also has to be enlarged to reach across
    // the disc.
    photo.fill(Qt::green);
    ASSERT_TRUE(photo.save(Registre.path() + "/photo.png"));
    u.CheminImage = Registre.path() + "/photo.png";
    const QImage avecPhoto = ObtenirThemeDataModule()->ObtenirImageUtilisateur(u, 40, 40, clWhite, clBlue, clBlack, 16);
    EXPECT_EQ(avecPhoto.pixelColor(20, 20), QColor(Qt::green));
    EXPECT_EQ(avecPhoto.pixelColor(0, 0), QColor(Qt::black));
}

TEST_F(Theme, MenusFontIsASetting)
{
    EXPECT_EQ(ObtenirThemeDataModule()->PoliceMenus().family(), "DejaVu Sans");
    QELRegistre::Ecrire(HKEY_CURRENT_USER, TDataModuleTheme::CleTheme, TDataModuleTheme::ValeurPoliceMenus,
                        "DejaVu Serif");
    // The new family shows at once, without applying a theme again. QFont::family gives the
    // requested name, so this does not depend on the font being installed.
    EXPECT_EQ(ObtenirThemeDataModule()->PoliceMenus().family(), "DejaVu Serif");
}

} // namespace

// Unticked check boxes and radio buttons must stand out from a dark window:
// the frame of the box reaches a clear lightness step from the background.
TEST_F(Theme, UntickedIndicatorsStandOutInTheDarkTheme)
{
    // The light theme is held to the same threshold as the dark one.
    for (bool sombre : {false, true}) {
        ObtenirThemeDataModule()->AppliquerTheme(tasPaie, sombre, false);
        QWidget fenetre;
        auto* couche = new QVBoxLayout(&fenetre);
        auto* caseACocher = new QCheckBox(QStringLiteral("Automatique"));
        auto* radio = new QRadioButton(QStringLiteral("Manuel"));
        couche->addWidget(caseACocher);
        couche->addWidget(radio);
        fenetre.resize(200, 80);
        fenetre.show();
        const QImage image = fenetre.grab().toImage();
        const int fond = fenetre.palette().color(QPalette::Window).lightness();
        for (QAbstractButton* bouton : std::initializer_list<QAbstractButton*>{caseACocher, radio}) {
            QStyleOptionButton option;
            option.initFrom(bouton);
            // The style gives the indicator's rectangle in the button's own coordinates; it is
            // moved into the window's, because the grabbed image covers the whole window.
            const QRect indicateur =
                bouton->style()
                    ->subElementRect(qobject_cast<QCheckBox*>(bouton) ? QStyle::SE_CheckBoxIndicator
                                                                      : QStyle::SE_RadioButtonIndicator,
                                     &option, bouton)
                    .translated(bouton->mapTo(&fenetre, QPoint(0, 0)));
            int ecart = 0;
            // QRect's bottom and right are the last row and column inside the rectangle, hence the
            // inclusive bounds.
            for (int y = indicateur.top(); y <= indicateur.bottom(); ++y)
                for (int x = indicateur.left(); x <= indicateur.right(); ++x)
                    ecart = std::max(ecart, std::abs(QColor(image.pixel(x, y)).lightness() - fond));
            // Lightness runs from 0 to 255 and the largest gap counts, so one clear pixel is
            // enough. On a background of 30, for example, some pixel of the indicator must reach
            // 75.
            EXPECT_GE(ecart, 45) << (sombre ? "sombre " : "clair ") << bouton->text().toStdString();
        }
    }
}
