/*
 * Checks, as tables of cases, how a free component name is chosen within a form's QObject tree and
 * which window zone a point of a frameless window falls in.
 */
#include "ui/menus/QELMenuUtil.h"
#include "ui/menus/ZoneFenetre.h"

#include <QObject>
#include <gtest/gtest.h>

namespace {

TEST(MenuUtil, NamesTakeTheFirstFreeNumber)
{
    QObject form;
    for (const char* nom : {"QELMenuBoutonImprimer", "qelmenuboutonimprimer1", "QELMenuSeparateur"}) {
        auto* o = new QObject(&form);
        o->setObjectName(nom);
    }
    // A name held by a grandchild counts too: the form owns it.
    auto* page = new QObject(&form);
    auto* conteneur = new QObject(page);
    conteneur->setObjectName("QELMenuConteneurVertical");
    struct Cas
    {
        QString Obtenu;
        const char* Attendu;
    };
    // A free base name is returned bare, a taken one gets the first free number from 1. Case is
    // ignored, both for names taken and for the prefix removed: "qelmenuboutonimprimer1" blocks
    // number 1, so the result ends in 2. The horizontal container takes its number from the caller
    // instead.
    const Cas cas[] = {
        {TQELMenuUtil::ObtenirNomBouton(&form, "ActionQELBoutonImprimer"), "QELMenuBoutonImprimer2"},
        {TQELMenuUtil::ObtenirNomBouton(&form, "actionqelboutonFermer"), "QELMenuBoutonFermer"},
        {TQELMenuUtil::ObtenirNomBouton(&form, "ActionQELBoutonActionQELBoutonX"), "QELMenuBoutonX"},
        {TQELMenuUtil::ObtenirNomSeparateur(&form), "QELMenuSeparateur1"},
        {TQELMenuUtil::ObtenirNomConteneurV(&form), "QELMenuConteneurVertical1"},
        {TQELMenuUtil::ObtenirNomConteneurH(3), "QELMenuConteneurHorizontal3"},
        {TQELMenuUtil::ObtenirNom(nullptr, "Libre"), "Libre"},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(c.Obtenu, c.Attendu);
}

TEST(MenuUtil, WindowZonesOfAFramelessWindow)
{
    const QSize taille(200, 100);
    struct Cas
    {
        QPoint Point;
        TZoneFenetre Zone;
    };
    // Borders are 6 pixels deep: x from 0 to 5 on the left and from 194 to 199 on the right. The
    // bottom edge gives zfAucune except in its two corners.
    const Cas cas[] = {
        {{0, 0}, zfHautGauche}, {{5, 5}, zfHautGauche}, {{199, 0}, zfHautDroite}, {{194, 5}, zfHautDroite},
        {{0, 99}, zfBasGauche}, {{5, 94}, zfBasGauche}, {{199, 99}, zfBasDroite}, {{194, 94}, zfBasDroite},
        {{100, 0}, zfHaut},     {{100, 5}, zfHaut},     {{100, 6}, zfAucune},     {{0, 50}, zfGauche},
        {{6, 50}, zfAucune},    {{199, 50}, zfDroite},  {{193, 50}, zfAucune},    {{100, 99}, zfAucune},
        {{100, 94}, zfAucune},  {{6, 99}, zfAucune},    {{193, 99}, zfAucune},    {{100, 50}, zfAucune},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(TesterZoneFenetre(taille, c.Point), c.Zone) << c.Point.x() << "," << c.Point.y();
}

} // namespace
