// Pictures of the console's windows on a small firm, light and dark, for
// whoever looks at them (scripts/screenshots sets QEL_CAPTURES to its
// folder; otherwise they go to a folder of the test's own). Each picture
// must hold more than one colour.
#include "console/fenetres/FormAProposZovivivazud.h"
#include "console/fenetres/FormChoixPeriode.h"
#include "console/fenetres/FormEditionGroupee.h"
#include "console/fenetres/FormModifEtatDecl.h"
#include "console/fenetres/FormOutilsQELPaie.h"
#include "console/fenetres/FormRestaure.h"
#include "console/fenetres/FormSauvegarde.h"
#include "console/fenetres/FormZovivivazudCabinet.h"
#include "console/fenetres/FormZovivivazudDevalidation.h"
#include "console/fenetres/FrameZovivivazudDossier.h"
#include "console/fenetres/MenuSalaries.h"
#include "console/fenetres/ModeleGrilleSalaries.h"
#include "console/fenetres/PopupEtatServiceCalcul.h"
#include "console/tests/CapturesFenetres.h"
#include "console/fenetres/RubanDossier.h"
#include "console/gestion/BasesGestion.h"
#include "console/tests/DossierEssaiMariaDb.h"
#include "console/tests/FenetresConsoleMariaDb.h"
#include "console/tests/MoteurEditionEssai.h"
#include "ui/menus/QELMenuBouton.h"
#include "ui/theme/DataModuleTheme.h"
#include "ui/theme/QELUtilsTheme.h"

#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>
#include <QLineEdit>
#include <QSet>
#include <QTableView>

namespace {

// Fills a small firm's bases, opens the real windows on it and hands each one to the capture
// helpers once in light and once in dark. A pass waits for the calculation-service checks to end
// before it takes pictures, so that the windows have settled. The theme and the view factory are
// shared by the whole process, so each test restores the ones it changes. Menus are windows of
// their own and need a composed picture, which the fixture builds.
class MariaDbCapturesFenetres : public qeltest::FenetresConsoleMariaDb
{
protected:
    void Capturer(QWidget& Fenetre, const QString& Nom) { qeltest::CapturerFenetre(Fenetre, Nom, Images.path()); }
    // The window with its open menus drawn where they pop up.
    void CapturerAvecMenus(QWidget& Fenetre, std::initializer_list<QMenu*> Menus, const QString& Nom)
    {
        // Pending show and layout events are handled first, so that the positions read below are
        // the final ones.
        QCoreApplication::processEvents();
        const QPoint origine = Fenetre.mapToGlobal(QPoint(0, 0));
        // Everything is measured in screen coordinates, because an open menu's geometry is given
        // that way and may extend beyond the window.
        QRect total(origine, Fenetre.size());
        // Null entries are skipped, so callers can pass a submenu that was not found or does not
        // apply.
        for (QMenu* m : Menus)
            if (m) {
                EXPECT_TRUE(m->isVisible()) << Nom.toStdString();
                total |= m->geometry();
            }
        QImage image(total.size(), QImage::Format_RGB32);
        // Parts of the picture covered by neither the window nor a menu would otherwise hold
        // undefined pixels.
        image.fill(Fenetre.palette().color(QPalette::Window));
        QPainter p(&image);
        // Subtracting the corner of the total area turns screen positions into picture positions.
        // With the window at x = 100 and a menu at x = 80, the total starts at 80 and the window
        // is drawn at x = 20.
        p.drawPixmap(origine - total.topLeft(), Fenetre.grab());
        // Menus are painted in the order given, so a submenu must come after its parent to lie on
        // top where they overlap.
        for (QMenu* m : Menus)
            if (m)
                p.drawPixmap(m->geometry().topLeft() - total.topLeft(), m->grab());
        // The painter is closed before the image is handed over, since an image should not be used
        // elsewhere while it is being painted on.
        p.end();
        qeltest::CapturerImage(image, Images.path(), Nom);
    }
    QTemporaryDir Images;
};

TEST_F(MariaDbCapturesFenetres, FirmWindowTabsPopUpAboutAndMemoLightAndDark)
{
    // Installer numbers the files from 1001 in this order, which is why the progress rows below
    // use 1001 + i.
    Installer({"DOS001", "DOS002", "DOS003", "DOS004", "DOS005"});
    const char* noms[] = {"Boulangerie du Port", "Garage Martin & Fils", "Cabinet Dentaire Lefèvre",
                          "Transports Rapides de l'Ouest", "Fleurs et Jardins"};
    for (int i = 0; i < 5; ++i) {
        // The two lists hold separate copies of each file, so the name has to be changed in both.
        Cabinet->Autorises[i].Nom = QString::fromUtf8(noms[i]);
        Cabinet->Portefeuille[i].Nom = QString::fromUtf8(noms[i]);
        Avancement(1001 + i, "202402", false, 6 + i, 6 + i, 6 + i, 6 + i, 6 + i, 6 + i, 1, 1);
        // The open month is partly done, to a different degree per file. For i = 3 there are 9
        // payslips, 6 calculated, 3 validated and 1 transferred, with its DSN accepted; for i = 4
        // the DSN is not. Only the second file has a comment, which the memo picture uses.
        Avancement(1001 + i, "202403", true, 6 + i, 6 + i, i * 2, i, 6 + i, i / 2, 1, i % 2,
                   i == 1 ? QStringLiteral("Attestation employeur à envoyer") : QString());
    }
    Cabinet->VTovela = QStringLiteral("5.2.1");
    Cabinet->VService = QStringLiteral("3.4.0");
    Cabinet->VParam = QStringLiteral("2024.03");
    QELRegistre::Ecrire(HKEY_CURRENT_USER, TReglagesEditeur::Cle, QStringLiteral("SiteWeb"),
                        QStringLiteral("https://www.exemple.fr"));
    QELRegistre::Ecrire(HKEY_CURRENT_USER, TReglagesEditeur::Cle, QStringLiteral("Telephone"),
                        QStringLiteral("01 23 45 67 89"));

    for (const bool sombre : {false, true}) {
        SCOPED_TRACE(sombre);
        const QString theme = sombre ? QStringLiteral("-sombre") : QStringLiteral("-clair");
        TFormZovivivazudCabinet f;
        // The theme is applied after the window is built, because building it starts on the light
        // theme. The grids are then initialised again to take the new colours.
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, sombre, false);
        QELUtilsTheme::InitialiserGrille(f.GrilleDossiers());
        QELUtilsTheme::InitialiserGrille(f.GrillePeriodes());
        f.show();
        f.resize(1400, 860);
        // No check started by the window may still be running when the states are set by hand
        // below, or its own result could replace them.
        qeltest::AttendreFinVerification();
        f.AppliquerEtatServiceCalcul({{1, {}}, {}, {1, {}}, {0, QStringLiteral("Taux 2024 à charger")}});
        f.GrilleDossiers()->selectRow(1);
        Capturer(f, QStringLiteral("console-cabinet") + theme);

        // A communication failure in the first state makes the window open the state pop-up, which
        // is then reached through Courant().
        f.AppliquerEtatServiceCalcul({{0, TServiceCalculQELPaie::MessageEchecCommunication}, {}, {1, {}}, {1, {}}});
        TFormPopupEtatServiceCalcul* popup = TFormPopupEtatServiceCalcul::Courant();
        ASSERT_NE(popup, nullptr);
        Capturer(*popup, QStringLiteral("console-popup-service") + theme);
        // The pop-up is freed at once instead of waiting for its timer, so it is gone before the
        // next windows open.
        delete popup;

        // Row 1 is DOS002, the file given a comment above.
        f.AdvColumnGridDossierButtonClick(1);
        QWidget* memo = f.ListeMemo().Fiche(QStringLiteral("DOS002"));
        ASSERT_NE(memo, nullptr);
        Capturer(*memo, QStringLiteral("console-memo") + theme);
        memo->close();

        f.OuvrirVueDossier(QStringLiteral("DOS002"));
        f.OuvrirVueDossier(QStringLiteral("DOS003"));
        Capturer(f, QStringLiteral("console-onglet-dossier") + theme);

        TFormAProposZovivivazud apropos;
        apropos.show();
        Capturer(apropos, QStringLiteral("console-apropos") + theme);

        // This window and the ones after it receive f and are declared later in the same scope, so
        // they are destroyed before it; f has to outlive them.
        TFormOutilsQELPaie outils(&f, QStringLiteral("DOS002"));
        outils.show();
        Capturer(outils, QStringLiteral("console-outils") + theme);

        TFormZovivivazudDevalidation devalidation(&f, QStringLiteral("DOS002"), 1002, QStringLiteral("202403"));
        devalidation.show();
        Capturer(devalidation, QStringLiteral("console-reinitialisation") + theme);
        // This dialog belongs to the reset window, so it is used here without being created or
        // freed.
        TFormChoixPeriode* choix = devalidation.FormChoixPeriode();
        choix->DefinirDossier(QStringLiteral("DOS002"), 1002);
        choix->MaskEditPeriode()->setText(QStringLiteral("2024/06"));
        choix->show();
        Capturer(*choix, QStringLiteral("console-choix-periode") + theme);
        TFormModifEtatDecl etat(&f);
        etat.Preselectionner(90);
        etat.show();
        Capturer(etat, QStringLiteral("console-etat-declaration") + theme);
        TFormSauvegarde sauvegarde(&f);
        sauvegarde.Preparer(QStringLiteral("DOS002"), QStringLiteral("202403"), 1002);
        // The values in this window and in the restore window are only typed in for the picture.
        // The test presses no button, so it starts no backup or restore.
        sauvegarde.EditNomSvg()->setText(QStringLiteral("AVANT_CLOTURE"));
        sauvegarde.show();
        Capturer(sauvegarde, QStringLiteral("console-sauvegarde") + theme);
        TFormRestaure restauration(&f);
        restauration.Preparer(QString());
        restauration.EditCheminFichierSauvegarde()->setText(QStringLiteral("/home/paie/Sauvegardes/DOS002.aps"));
        restauration.show();
        Capturer(restauration, QStringLiteral("console-restauration") + theme);
        f.close();
    }
    // The theme manager is a singleton, and a dark theme left in place would carry over into later
    // tests.
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
}

// The client file's view in its tab, light then dark: the dark one through
// the user menu's theme change, which colours the view's grid again.
TEST_F(MariaDbCapturesFenetres, ClientFileViewLightAndDark)
{
    Installer({"DOS001"});
    Cabinet->Autorises[0].Nom = QStringLiteral("Boulangerie du Port");
    Cabinet->Portefeuille[0].Nom = Cabinet->Autorises[0].Nom;
    for (const char* p : {"202401", "202402"})
        Avancement(1001, QLatin1String(p), false, 3, 3, 3, 3, 3, 3, 1, 1);
    // The open month shows 5 payslips, 3 calculated, 1 validated, 5 to transfer and 1 transferred,
    // with no DSN yet.
    Avancement(1001, QStringLiteral("202403"), true, 5, 5, 3, 1, 5, 1, 0, 0);
    qeltest::RemplirPaieEssai([this](const QString& R) { Client(Nom(QStringLiteral("paie_dos001")), R); }, 1001);
    // The factory must be registered before the window is built, since the constructor is given a
    // file code and opens that file's view in tab 1.
    TFabriqueVueDossier::Enregistrer(&TFrameZovivivazudDossier::Creer);
    // The guard also runs when an ASSERT leaves the test early. Being declared before the window,
    // it acts after the window is destroyed, so the factory and theme stay valid as long as the
    // view exists.
    const auto fin = qScopeGuard([] {
        TFabriqueVueDossier::Enregistrer({});
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
    });
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
    TFormZovivivazudCabinet f(QStringLiteral("DOS001"));
    auto* vue = qobject_cast<TFrameZovivivazudDossier*>(f.Vue(1));
    ASSERT_NE(vue, nullptr);
    f.show();
    f.resize(1400, 860);
    qeltest::AttendreFinVerification();
    // The light colour is kept as the reference for the check made after the theme change.
    const QColor claire = vue->GrilleSalaries()->palette().color(QPalette::Base);
    Capturer(f, QStringLiteral("console-vue-dossier-clair"));

    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, true, false);
    // Applying the theme alone does not go through the window; this handler is what the user menu
    // would trigger, and it passes the change on to the view's grid.
    f.QELMenuPopUpUtilisateurSurApresChangerTheme();
    EXPECT_NE(vue->GrilleSalaries()->palette().color(QPalette::Base), claire);
    Capturer(f, QStringLiteral("console-vue-dossier-sombre"));
    f.close();
}

// The view's ribbon menus, one picture each with the menu and its open
// submenus drawn where they pop up, and the grouped editions dialog, light
// and dark.
TEST_F(MariaDbCapturesFenetres, RibbonMenusAndGroupedEditionsLightAndDark)
{
    Installer({"DOS001"});
    Cabinet->Autorises[0].Nom = QStringLiteral("Boulangerie du Port");
    Cabinet->Portefeuille[0].Nom = Cabinet->Autorises[0].Nom;
    Avancement(1001, QStringLiteral("202402"), false, 3, 3, 3, 3, 3, 3, 1, 1);
    Avancement(1001, QStringLiteral("202403"), true, 5, 5, 3, 1, 5, 1, 0, 0);
    qeltest::RemplirPaieEssai([this](const QString& R) { Client(Nom(QStringLiteral("paie_dos001")), R); }, 1001);
    TFabriqueVueDossier::Enregistrer(&TFrameZovivivazudDossier::Creer);
    // Declared before the window and the edition engine below, so the factory and theme are reset
    // only after both are gone.
    const auto fin = qScopeGuard([] {
        TFabriqueVueDossier::Enregistrer({});
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
    });
    // The document-model entry enabled, as with the report engine.
    qeltest::TMoteurEditionEssai moteur;
    for (const bool sombre : {false, true}) {
        SCOPED_TRACE(sombre);
        const QString theme = sombre ? QStringLiteral("-sombre") : QStringLiteral("-clair");
        TFormZovivivazudCabinet f(QStringLiteral("DOS001"));
        auto* vue = qobject_cast<TFrameZovivivazudDossier*>(f.Vue(1));
        ASSERT_NE(vue, nullptr);
        // The window starts on the light theme: the dark one is the user
        // menu's change, which colours the view again.
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, sombre, false);
        f.QELMenuPopUpUtilisateurSurApresChangerTheme();
        f.show();
        f.resize(1400, 860);
        qeltest::AttendreFinVerification();
        TRubanDossier& r = *vue->RubanDossier();
        // popup() returns at once, where exec() would block the test until the menu closed. The
        // events processed next let the menu appear under its button.
        const auto ouvrir = [](TQELMenuBouton* Bouton, QMenu* Menu) {
            Menu->popup(Bouton->mapToGlobal(QPoint(0, Bouton->height())));
            QCoreApplication::processEvents();
        };
        // A submenu opened beside its item.
        const auto sousMenu = [](QMenu* Menu, const QString& Texte) -> QMenu* {
            // The text is compared without its Alt marker, and the item must have a submenu, so a
            // plain entry with the same caption does not match.
            for (QAction* a : Menu->actions())
                if (qeltest::SansLettre(a->text()) == Texte && a->menu()) {
                    // Highlights the parent item, as it would be if the user had opened the
                    // submenu from it.
                    Menu->setActiveAction(a);
                    // The item's rectangle is relative to the menu, hence the mapping to the
                    // screen before the submenu is placed at its right edge.
                    const QRect item = Menu->actionGeometry(a);
                    a->menu()->popup(Menu->mapToGlobal(item.topRight()));
                    QCoreApplication::processEvents();
                    return a->menu();
                }
            // A missing item marks the test as failed but lets it go on; the null result is
            // accepted by the callers and by CapturerAvecMenus.
            ADD_FAILURE() << Texte.toStdString();
            return nullptr;
        };

        ouvrir(r.BoutonEditions(), r.MenuEditions());
        QMenu* exo = sousMenu(r.MenuEditions(), QStringLiteral("Exonérations"));
        QMenu* lodeom = exo ? sousMenu(exo, QStringLiteral("LODEOM")) : nullptr;
        CapturerAvecMenus(f, {r.MenuEditions(), exo, lodeom}, QStringLiteral("console-ruban-editions") + theme);
        // Menus are closed from the innermost outwards, and the lookups that failed are passed
        // over.
        for (QMenu* m : {lodeom, exo, r.MenuEditions()})
            if (m)
                m->close();
        ouvrir(r.BoutonParametres(), r.MenuParam());
        CapturerAvecMenus(f, {r.MenuParam()}, QStringLiteral("console-ruban-parametres") + theme);
        r.MenuParam()->close();
        ouvrir(r.BoutonExportation(), r.MenuExportation());
        CapturerAvecMenus(f, {r.MenuExportation()}, QStringLiteral("console-ruban-exportation") + theme);
        r.MenuExportation()->close();
        ouvrir(r.BoutonImportation(), r.MenuImportation());
        CapturerAvecMenus(f, {r.MenuImportation()}, QStringLiteral("console-ruban-importation") + theme);
        r.MenuImportation()->close();

        TFormEditionGroupee groupee(&f);
        // The dialog needs the file's own payroll base, the shared one and an open period before
        // it can be shown.
        groupee.Preparer(qelgestion::BaseDossier(QStringLiteral("DOS001")), *ObtenirServeurQELPaie().BaseCPaieQEL(),
                         moteur.ObtenirPeriode(QStringLiteral("202403")), 1);
        // click() acts as a user would and emits the clicked signal, which setChecked() does not.
        groupee.CheckBoxChargesBordereau()->click();
        groupee.CheckBoxReducGene()->click();
        groupee.show();
        Capturer(groupee, QStringLiteral("console-editions-groupees") + theme);
        groupee.close();
        f.close();
    }
}

// The employees grid's context menu on an establishment row and on a
// contract row, drawn over the view where it pops up, light and dark.
TEST_F(MariaDbCapturesFenetres, EmployeesContextMenuLightAndDark)
{
    Installer({"DOS001"});
    Cabinet->Autorises[0].Nom = QStringLiteral("Boulangerie du Port");
    Cabinet->Portefeuille[0].Nom = Cabinet->Autorises[0].Nom;
    for (const char* p : {"202401", "202402"})
        Avancement(1001, QLatin1String(p), false, 3, 3, 3, 3, 3, 3, 1, 1);
    Avancement(1001, QStringLiteral("202403"), true, 5, 5, 3, 1, 5, 1, 0, 0);
    qeltest::RemplirPaieEssai([this](const QString& R) { Client(Nom(QStringLiteral("paie_dos001")), R); }, 1001);
    const auto fin = qScopeGuard([] { TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false); });
    for (const bool sombre : {false, true}) {
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, sombre, false);
        // The view is created directly, without the firm window or the registered factory, and is
        // owned by this pointer for one pass of the loop. Creer returns the general view type,
        // hence the cast below.
        std::unique_ptr<TVueDossier> v(TFrameZovivivazudDossier::Creer(QStringLiteral("DOS001"), QStringLiteral("Software\\Essai\\Captures")));
        auto& vue = static_cast<TFrameZovivivazudDossier&>(*v);
        // No window is there to pass the theme on, so the view is told to apply it.
        vue.AppliquerTheme();
        vue.resize(1200, 640);
        vue.show();
        // In the test's data, row 0 is an establishment and row 3 a contract, the two kinds of row
        // whose menus differ.
        for (const int ligne : {0, 3}) {
            TMenuSalaries& menu = *vue.MenuSalaries();
            // visualRect answers in the coordinates of the grid's viewport, so the cell's centre
            // goes through the view and then to the screen before the menu is opened there.
            const QRect cellule = vue.GrilleSalaries()->visualRect(vue.ModeleSalaries()->index(ligne, 2));
            const QPoint ici = vue.GrilleSalaries()->viewport()->mapTo(&vue, cellule.center());
            menu.AfficherMenu(ligne, vue.mapToGlobal(ici));
            QCoreApplication::processEvents();
            // On an establishment row, its editions open beside their item.
            QMenu* editions = nullptr;
            // On a contract row the pointer stays null, and CapturerAvecMenus leaves it out of the
            // picture.
            if (ligne == 0) {
                editions = menu.MenuEditionsEtablissement();
                // The submenu's own action is its entry in the context menu, which gives the place
                // to open it without a search by caption.
                QAction* item = editions->menuAction();
                menu.Menu()->setActiveAction(item);
                editions->popup(menu.Menu()->mapToGlobal(menu.Menu()->actionGeometry(item).topRight()));
            }
            const QString nom = QStringLiteral("console-menu-salaries-%1-%2")
                                    .arg(ligne == 0 ? QStringLiteral("etablissement") : QStringLiteral("contrat"),
                                         sombre ? QStringLiteral("sombre") : QStringLiteral("clair"));
            CapturerAvecMenus(vue, {menu.Menu(), editions}, nom);
            // The submenu is hidden before its parent. Both belong to the view's menu object,
            // which serves again for the next row, so nothing is deleted.
            if (editions)
                editions->hide();
            menu.Menu()->hide();
        }
        vue.close();
    }
}

} // namespace
