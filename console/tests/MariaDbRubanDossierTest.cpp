// The ribbon of a client file's view on a small file of the test's own: the
// restore lock on each menu button, each edition reaching the engine with
// the file's bases, the period shown and the establishment its menu gives,
// the web payroll access, the annual remuneration, the transfers, the DSN
// identity import and a restore that brings the view to the open period.
// The grouped editions dialog: its boxes, its buttons and its run.
#include "console/fenetres/FormEditionGroupee.h"
#include "console/fenetres/FrameZovivivazudDossier.h"
#include "console/fenetres/MenuSalaries.h"
#include "console/fenetres/ModeleGrilleSalaries.h"
#include "console/fenetres/RubanDossier.h"
#include "console/fenetres/TelechargementQuenby.h"
#include "console/gestion/BasesGestion.h"
#include "dsn/bridge/facade/GestionDsnCom.h"
#include "console/gestion/ServicesBulletin.h"
#include "console/orsa/EcransDsn.h"
#include "console/tests/DossierEssaiMariaDb.h"
#include "console/tests/FenetresConsoleMariaDb.h"
#include "console/tests/services/GestionDsnComEssai.h"
#include "console/tests/MoteurEditionEssai.h"
#include "foundation/log/QELLog.h"
#include "foundation/runtime/SysUtils.h"
#include "testsupport/MessagesCaptures.h"
#include "ui/menus/QELMenuBouton.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

using M = TModeleGrilleSalaries;
using E = TMoteurEditions::TEdition;

// The item at the end of a path of captions ("Exonérations/LODEOM/Globale...").
QAction* Item(QMenu* Menu, const QString& Chemin)
{
    // "ZRR / ZRD / ZFU" is one caption: only a "/" between two words parts them.
    static const QRegularExpression separateur(u"(?<! )/(?! )"_s);
    // The lookarounds refuse a "/" with a space on either side. "Exonérations/ZRR / ZRD /
    // ZFU/Globale..." therefore gives three steps, "Exonérations", "ZRR / ZRD / ZFU" and
    // "Globale...", and the slash right after ZFU still parts two of them.
    const QStringList etapes = Chemin.split(separateur);
    for (qsizetype i = 0; i < etapes.size(); ++i) {
        QAction* trouve = nullptr;
        // The loop has no break, so of two items with the same caption the last one wins. Captions
        // are compared after SansLettre, so the paths in the tests are written in that form.
        for (QAction* a : Menu->actions())
            if (qeltest::SansLettre(a->text()) == etapes[i])
                trouve = a;
        // A missing caption gives null rather than a failure here, which lets each test decide how
        // to report it, mostly with ASSERT_NE before the trigger.
        if (!trouve)
            return nullptr;
        if (i == etapes.size() - 1)
            return trouve;
        // A step that is not the last must open a submenu. A path that goes on below a plain
        // command is answered with null, like an unknown caption.
        if (!trouve->menu())
            return nullptr;
        Menu = trouve->menu();
    }
    return nullptr;
}

// Stands in for the DSN facade and writes each annual remuneration request as one line of text, so
// a test compares the whole call, arguments and order included, with a single string.
class TDsnRuban : public qeltest::TGestionDsnComEssai
{
public:
    void AfficherRemunerationAnnuelle(const QString& Schema, const QString& Code, const QString& Periode, int AdrId,
                                      int Annee) override
    {
        // The three texts are replaced in one arg call, which fills %1 to %3 together. The two
        // numbers then take the lowest markers left, %4 and %5.
        Appels << u"AfficherRemunerationAnnuelle %1 %2 %3 %4 %5"_s.arg(Schema, Code, Periode).arg(AdrId).arg(Annee);
    }
    QStringList Appels;
};

// Stands in for the DSN screens: no window opens, the import is noted in Appels and answered with
// Reponse. The sending state still comes from the real TEcransDsn::EtatEnvoi.
class TEcransDsnEssai : public IEcransDsn
{
public:
    TEtatEnvoiDeclaration RecupererEtatEnvoi(const QString& Cle) override { return TEcransDsn::EtatEnvoi(Cle); }
    TTypeCR RecupererTypeCRNature(const QString&) override { return TTypeCR::tcrAucun; }
    void AfficherLectureCRMs(QWidget*, const QString&, qint64, const QString&) override { }
    int AfficherImportDSN(qint64 AdrId, TQELPaieDossier* Dossier, const QString& Periode, const QString& SiegeNic,
                          const QString& SiegeCode, const QString& SiegeRs) override
    {
        // A null file is written "-" instead of being dereferenced, so a missing file shows up as
        // a text difference in the test. An empty argument leaves two spaces in a row in the line.
        Appels << u"AfficherImportDSN %1 %2 %3 %4 %5 %6"_s.arg(AdrId).arg(Dossier ? Dossier->Code() : u"-"_s, Periode,
                                                                          SiegeNic, SiegeCode, SiegeRs);
        return Reponse;
    }
    QStringList Appels;
    // What the import screen returns to the ribbon: 1 stands for a confirmed import, after which
    // the grid is expected to reload. A test sets 0 for one that was not confirmed.
    int Reponse = 1;
};

// Sets up client file DOS001, address 1001, with three months of 2024 and registers the fakes for
// the DSN facade and screens. The registrations are global, so TearDown withdraws them before the
// members they point to are destroyed.
class MariaDbRubanDossier : public qeltest::FenetresConsoleMariaDb
{
protected:
    static inline const QString Racine = u"Software\\Essai\\Fenetres"_s;

    void SetUp() override
    {
        FenetresConsoleMariaDb::SetUp();
        // A fatal assertion only leaves the function it stands in. Without this check, and the one
        // after Installer, the set-up would go on with bases that were not created.
        if (HasFatalFailure())
            return;
        Installer({u"DOS001"_s});
        if (HasFatalFailure())
            return;
        // January and February are the months already behind. They give the tests somewhere to
        // move to, so that the period shown and the open period can differ.
        for (const char* p : {"202401", "202402"})
            Avancement(1001, QLatin1String(p), false, 3, 3, 3, 3, 3, 3, 1, 1);
        // March is the open month, marked by the true. The view starts on it, which is why the
        // first calls expected from the engine carry 202403.
        Avancement(1001, u"202403"_s, true, 5, 5, 3, 1, 5, 1, 0, 0);
        qeltest::RemplirPaieEssai([this](const QString& R) { Paie(R); }, 1001);
        // An empty report handler takes the place of the real one for the length of the test.
        // TearDown registers an empty function again.
        TFrameZovivivazudDossier::EnregistrerRapportProduction([](const QString&, const QString&) {});
        TGestionDsnCom::Enregistrer(&Dsn);
        TEcransDsn::Enregistrer(&Ecrans);
    }
    void TearDown() override
    {
        // The restore handlers of the tests capture local variables by reference. Those are gone
        // once the test body ends, so the handler must not stay registered for the next test.
        TRubanDossier::EnregistrerRestauration({});
        TFrameZovivivazudDossier::EnregistrerRapportProduction({});
        TGestionDsnCom::Enregistrer(nullptr);
        TEcransDsn::Enregistrer(nullptr);
        FenetresConsoleMariaDb::TearDown();
    }

    // Runs a statement straight on the payroll base of DOS001, behind the view's back. The tests
    // use it to change data after the view has loaded.
    QStringList Paie(const QString& Requete) { return Client(Nom(u"paie_dos001"_s), Requete); }

    // The caller owns the view. As a local of the test body it is destroyed before TearDown takes
    // the fakes away.
    std::unique_ptr<TFrameZovivivazudDossier> Ouvrir()
    {
        return std::unique_ptr<TFrameZovivivazudDossier>(
            static_cast<TFrameZovivivazudDossier*>(TFrameZovivivazudDossier::Creer(u"DOS001"_s, Racine)));
    }

    // The grid's current row put on the row of that establishment (its
    // establishment row).
    static void AllerSurEtablissement(TFrameZovivivazudDossier& V, int EtabId)
    {
        // Employee rows carry an establishment's id too, so the id alone is not enough: the row
        // must also be flagged as an establishment row.
        for (int l = 0; l < V.ModeleSalaries()->rowCount(); ++l)
            if (V.ModeleSalaries()->Ligne(l).Etablissement && V.ModeleSalaries()->Ligne(l).EtabId == EtabId) {
                V.GrilleSalaries()->setCurrentIndex(V.ModeleSalaries()->index(l, M::ColMATRICULE));
                return;
            }
        // This failure is not fatal: the test is marked as failed but carries on with whatever row
        // was current before.
        ADD_FAILURE() << "établissement " << EtabId << " absent de la grille";
    }

    TDsnRuban Dsn;
    TEcransDsnEssai Ecrans;
};

TEST_F(MariaDbRubanDossier, TheRestoreLockKeepsEachOfTheFiveMenusShut)
{
    auto vue = Ouvrir();
    TRubanDossier& r = *vue->RubanDossier();
    QMenu rafraichissement;
    rafraichissement.addAction(u"Toutes les minutes"_s);
    vue->DefinirMenuRafraichissement(&rafraichissement);
    // The menus are noted here while they are at hand, because a locked click takes the menu off
    // its button. The second half compares each button's menu with this table.
    const struct
    {
        const char* Nom;
        TQELMenuBouton* Bouton;
        QMenu* Menu;
    } Boutons[] = {
        {"Éditions", r.BoutonEditions(), r.MenuEditions()},
        {"Paramètres", r.BoutonParametres(), r.MenuParam()},
        {"Actualisation automatique", r.BoutonRafraichir(), &rafraichissement},
        {"Exportation", r.BoutonExportation(), r.MenuExportation()},
        {"Importation", r.BoutonImportation(), r.MenuImportation()},
    };
    vue->show();
    // The mouse clicks and the isVisible checks on the menus need a window really on screen, hence
    // the wait before the first click.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(vue.get()));

    // The lock is written after the view was opened, so the test passes only if the buttons read
    // it at the time of the click and not once at opening.
    Paie(u"INSERT INTO PARAM_DOSSIER (PD_CLE, PD_VALEUR) VALUES ('BLOQUE_ACCES_RESTAU', '1')"_s);
    for (const auto& b : Boutons) {
        SCOPED_TRACE(b.Nom);
        EXPECT_EQ(qeltest::SansLettre(b.Bouton->text()), QString::fromUtf8(b.Nom));
        qeltest::MessagesCaptures messages;
        QTest::mouseClick(b.Bouton, Qt::LeftButton);
        EXPECT_EQ(messages.Messages, QStringList{TRubanDossier::MessageRestaurationEnCours});
        // Being refused is more than a message: the button has lost its menu, so the same click
        // cannot drop it down afterwards.
        EXPECT_EQ(b.Bouton->DropDownMenu(), nullptr);
        EXPECT_FALSE(b.Menu->isVisible());
    }

    // The lock given back: each button gets its menu again and opens it.
    Paie(u"UPDATE PARAM_DOSSIER SET PD_VALEUR = '0' WHERE PD_CLE = 'BLOQUE_ACCES_RESTAU'"_s);
    // The row stays in the table with the value 0, so it is the value that locks and not the mere
    // presence of the key.
    for (const auto& b : Boutons) {
        SCOPED_TRACE(b.Nom);
        qeltest::MessagesCaptures messages;
        QTest::mouseClick(b.Bouton, Qt::LeftButton);
        EXPECT_TRUE(messages.Messages.isEmpty());
        // The button must get back the very menu it had before the lock, not a new one. For
        // automatic refresh that is the test's own menu.
        EXPECT_EQ(b.Bouton->DropDownMenu(), b.Menu);
        EXPECT_TRUE(b.Menu->isVisible());
        b.Menu->close();
        // A second click, the menu already in place, opens it once more
        // (not taken for the click that closed it).
        b.Bouton->TickOuvertureMenu = 0;
        QTest::mouseClick(b.Bouton, Qt::LeftButton);
        EXPECT_TRUE(b.Menu->isVisible());
        b.Menu->close();
        b.Bouton->TickOuvertureMenu = 0;
    }
}

TEST_F(MariaDbRubanDossier, EachEditionReachesItsEntryPointWithItsEstablishment)
{
    // Building this object is enough to make it the current edition engine. It is declared before
    // the view and so outlives it.
    qeltest::TMoteurEditionEssai moteur;
    auto vue = Ouvrir();
    TRubanDossier& r = *vue->RubanDossier();
    AllerSurEtablissement(*vue, 2);
    // The grid menu's "Editions sur l'établissement".
    QMenu* etab = vue->MenuSalaries()->MenuEditionsEtablissement();
    ASSERT_NE(etab, nullptr);
    // The last number of the call is the establishment, 0 meaning the whole file; the paid leave
    // editions add the address 1001 after it. With the current row on establishment 2, the ribbon
    // gives 0 for most editions, but 2 for the paid leave ones and for the global home help,
    // LODEOM and ZRR / ZRD / ZFU ones. The grid's menu gives 2 for each edition listed.
    const struct
    {
        QMenu* Menu;
        const char* Chemin;
        const char* Appel;
    } Cas[] = {
        {r.MenuEditions(), "Tableau des charges/Détaillé...", "AppelEditionTabChargesDetaille DOS001 202403 0"},
        {r.MenuEditions(), "Tableau des charges/Global...", "AppelEditionTabChargesGlobal DOS001 202403 0"},
        {r.MenuEditions(), "Tableau des charges/Bordereau...", "AppelEditionTabChargesBordereau DOS001 202403 0"},
        {r.MenuEditions(), "Réduction générale/Détaillée...", "AppelEditionReducGeneDetaillee DOS001 202403 0"},
        {r.MenuEditions(), "Réduction générale/Globale...", "AppelEditionReducGeneGlobale DOS001 202403 0"},
        {r.MenuEditions(), "Exonération aide à domicile/Détaillée...", "AppelEditionExoADFDetaillee DOS001 202403 0"},
        {r.MenuEditions(), "Exonération aide à domicile/Globale...", "AppelEditionExoADFGlobale DOS001 202403 2"},
        {r.MenuEditions(), "Exonérations/ACCRE/Détaillée...", "AppelEditionEtatExoAcreDetaillee DOS001 202403 0"},
        {r.MenuEditions(), "Exonérations/ACCRE/Globale...", "AppelEditionEtatExoAcreGlobale DOS001 202403 0"},
        {r.MenuEditions(), "Exonérations/LODEOM/Détaillée...", "AppelEditionExoLODEOMDetaillee DOS001 202403 0"},
        {r.MenuEditions(), "Exonérations/LODEOM/Globale...", "AppelEditionExoLODEOMGlobale DOS001 202403 2"},
        {r.MenuEditions(), "Exonérations/ZRR / ZRD / ZFU/Détaillée...",
         "AppelEditionExoZrrZrdZfuDetaillee DOS001 202403 0"},
        {r.MenuEditions(), "Exonérations/ZRR / ZRD / ZFU/Globale...",
         "AppelEditionExoZrrZrdZfuGlobale DOS001 202403 2"},
        {r.MenuEditions(), "Congés payés/Jours de congés payés ...", "AppelEditionJoursDeCp DOS001 202403 2 1001"},
        {r.MenuEditions(), "Congés payés/Valorisation des jours de congés payés...",
         "AppelEditionValorisationCp DOS001 202403 2 1001"},
        {r.MenuEditions(), "Congés payés/Provisions de congés payés", "AppelEditionProvisionCp DOS001 202403 2 1001"},
        {r.MenuEditions(), "Registre unique du personnel...", "AppelEditionRegistreUniquePer DOS001 202403 0"},
        {r.MenuEditions(), "Fiche individuelle...", "AppelEditionFicheIndividuelle DOS001 202403 0"},
        {r.MenuEditions(), "Etat des paiements...", "AppelEditionEtatPaiements DOS001 202403 0"},
        {r.MenuEditions(), "Coût moyen main d'oeuvre...", "AppelEditionCoutMoyenMainOeuvre DOS001 202403 0"},
        {r.MenuEditions(), "Fiche fiscale...", "AppelEditionFicheFiscale DOS001 202403 0"},
        {r.MenuEditions(), "Journal des salaires...", "AppelEditionJournalSalaire DOS001 202403 0"},
        {etab, "Tableau des charges/Détaillé...", "AppelEditionTabChargesDetaille DOS001 202403 2"},
        {etab, "Tableau des charges/Global...", "AppelEditionTabChargesGlobal DOS001 202403 2"},
        {etab, "Tableau des charges/Bordereau...", "AppelEditionTabChargesBordereau DOS001 202403 2"},
        {etab, "Réduction générale/Détaillée...", "AppelEditionReducGeneDetaillee DOS001 202403 2"},
        {etab, "Réduction générale/Globale...", "AppelEditionReducGeneGlobale DOS001 202403 2"},
        {etab, "Registre unique du personnel...", "AppelEditionRegistreUniquePer DOS001 202403 2"},
        {etab, "Fiche individuelle...", "AppelEditionFicheIndividuelle DOS001 202403 2"},
        {etab, "Etat des paiements...", "AppelEditionEtatPaiements DOS001 202403 2"},
        {etab, "Coût moyen main d'oeuvre...", "AppelEditionCoutMoyenMainOeuvre DOS001 202403 2"},
        {etab, "Fiche fiscale...", "AppelEditionFicheFiscale DOS001 202403 2"},
        {etab, "Journal des salaires...", "AppelEditionJournalSalaire DOS001 202403 2"},
    };
    // The bases are compared by address: an edition must hand over the file's own base and the
    // server's common base, not other objects opened on the same data.
    const TQELPaieDatabase* dossier = &qelgestion::BaseDossier(u"DOS001"_s);
    const TQELPaieDatabase* commune = ObtenirServeurQELPaie().BaseCPaieQEL();
    for (const auto& c : Cas) {
        SCOPED_TRACE(c.Chemin);
        QAction* a = Item(c.Menu, QString::fromUtf8(c.Chemin));
        ASSERT_NE(a, nullptr);
        // The three lists are emptied before each trigger, so the comparison with a one-item list
        // also proves that the command calls the engine once and no more.
        moteur.Appels.clear();
        moteur.BasesDossier.clear();
        moteur.BasesCPaie.clear();
        a->trigger();
        EXPECT_EQ(moteur.Appels, QStringList{QString::fromUtf8(c.Appel)});
        EXPECT_EQ(moteur.BasesDossier, QList<const TQELPaieDatabase*>{dossier});
        EXPECT_EQ(moteur.BasesCPaie, QList<const TQELPaieDatabase*>{commune});
    }
    // The payroll book is shown without a command.
    moteur.Appels.clear();
    Item(etab, u"Livre de paie/Détaillé..."_s)->trigger();
    Item(etab, u"Livre de paie/Global..."_s)->trigger();
    EXPECT_TRUE(moteur.Appels.isEmpty());

    // Another period and no current row: the whole file, that period.
    vue->XPBitBtnPrecedentClick();
    // This same command gave establishment 2 in the table above. Without a current row it falls
    // back to 0, and the step to the previous month turns 202403 into 202402.
    vue->GrilleSalaries()->setCurrentIndex({});
    moteur.Appels.clear();
    Item(r.MenuEditions(), u"Exonérations/LODEOM/Globale..."_s)->trigger();
    EXPECT_EQ(moteur.Appels, QStringList{u"AppelEditionExoLODEOMGlobale DOS001 202402 0"_s});
}

TEST_F(MariaDbRubanDossier, GroupedEditionsFromBothMenusTakeTheCurrentEstablishment)
{
    qeltest::TMoteurEditionEssai moteur;
    // The parameters screen answers as if cancelled. The calls therefore stop at
    // AfficherParamsEdition, and no AppelerEditions is expected in this test.
    moteur.ReponseParams = false;
    auto vue = Ouvrir();
    TRubanDossier& r = *vue->RubanDossier();
    AllerSurEtablissement(*vue, 1);
    QMenu* etab = vue->MenuSalaries()->MenuEditionsEtablissement();
    // The two menus write the caption differently, "Édition groupées..." in the ribbon and
    // "Editions groupées..." in the grid's menu. Both must lead to the same dialog and the same
    // calls.
    for (QAction* a : {Item(r.MenuEditions(), u"Édition groupées..."_s), Item(etab, u"Editions groupées..."_s)}) {
        ASSERT_NE(a, nullptr);
        moteur.Appels.clear();
        QString titre;
        // The dialog is modal: ticked and confirmed from inside its loop.
        QTimer::singleShot(0, [&] {
            auto* f = qobject_cast<TFormEditionGroupee*>(QApplication::activeModalWidget());
            // Inside the lambda a failed assertion leaves only the lambda. The title then stays
            // empty, and the comparison after the trigger fails as well.
            ASSERT_NE(f, nullptr);
            titre = f->windowTitle();
            f->ButtonToutCocher()->click();
            f->ButtonValider()->click();
        });
        a->trigger();
        EXPECT_EQ(titre, u"Édition groupées"_s);
        // Establishment 1 is the current row's. The ribbon's entry takes it too, unlike most of
        // the single editions of that menu, which ask for the whole file.
        EXPECT_EQ(moteur.Appels,
                  QStringList({u"RecupererParamsPourEtab DOS001 1"_s, u"AfficherParamsEdition 0,1,2,3,4"_s}));
        // The last pass's parameters are read after the loop, so a null pointer has to stop the
        // test here.
        ASSERT_NE(moteur.DerniersParams, nullptr);
    }
    // The period handed over is the month shown.
    EXPECT_EQ(moteur.DerniersParams->Periode.Deb, EncodeDate(2024, 3, 1));
    EXPECT_EQ(moteur.DerniersParams->Periode.Fin, EncodeDate(2024, 3, 31));
}

TEST_F(MariaDbRubanDossier, WebPayrollAccessOpensTheFilesUrlOrSaysWhereToSetIt)
{
    auto vue = Ouvrir();
    qeltest::TUrls urls;
    // While this handler is set, Qt passes each https address to the Ouvrir slot of urls and no
    // browser is started.
    QDesktopServices::setUrlHandler(u"https"_s, &urls, "Ouvrir");
    // The guard is declared after urls and so runs before urls is destroyed: Qt never keeps a
    // handler whose object is gone.
    const auto rendre = qScopeGuard([] { QDesktopServices::unsetUrlHandler(u"https"_s); });
    Cabinet->UrlDossier = u"https://paie.example.test/dossier?code=DOS001"_s;
    {
        qeltest::MessagesCaptures messages;
        vue->RubanDossier()->ActionVeronde()->trigger();
        EXPECT_TRUE(messages.Messages.isEmpty());
    }
    EXPECT_EQ(urls.Ouvertes, QList<QUrl>{QUrl(u"https://paie.example.test/dossier?code=DOS001"_s)});
    EXPECT_EQ(qeltest::SansLettre(vue->RubanDossier()->BoutonVoirDossier()->text()), u"Veronde"_s);
    EXPECT_EQ(vue->RubanDossier()->ActionVeronde()->text(), u"Accès Veronde"_s);

    Cabinet->UrlDossier.clear();
    qeltest::MessagesCaptures messages;
    vue->RubanDossier()->ActionVeronde()->trigger();
    ASSERT_EQ(messages.Messages.size(), 1);
    EXPECT_TRUE(messages.Messages[0].contains(TRubanDossier::MessageUrlAbsente)) << messages.Messages[0].toStdString();
    // The count is still the one from the first click: an empty address gives the message and
    // opens nothing.
    EXPECT_EQ(urls.Ouvertes.size(), 1);
    // The address was asked for twice, once per click. It is not remembered from the first, so a
    // change made while the view is open takes effect at the next click.
    EXPECT_EQ(Cabinet->UrlsDemandees, QStringList({u"DOS001"_s, u"DOS001"_s}));
}

TEST_F(MariaDbRubanDossier, AnnualRemunerationTransfersAndTheIdentityImport)
{
    auto vue = Ouvrir();
    TRubanDossier& r = *vue->RubanDossier();
    // Shown: February; open: March.
    vue->XPBitBtnPrecedentClick();
    Item(r.MenuEditions(), u"Remuneration Annuelle..."_s)->trigger();
    // The annual remuneration takes the open period, 202403, although February is on screen. The
    // identity import below does the opposite and gets 202402, so the two must not be made to
    // share one period.
    EXPECT_EQ(Dsn.Appels,
              QStringList{u"AfficherRemunerationAnnuelle %1 DOS001 202403 1001 2024"_s.arg(
                  ObtenirServeurQELPaie().GetSchemaDsn(u"DOS001"_s))});

    // The head office's NIC goes to the import, True written -1 as the
    // program writes it or 1 as other writers do; a confirmed import reloads.
    QAction* import = Item(r.MenuImportation(), u"Import signalétique DSN"_s);
    ASSERT_NE(import, nullptr);
    for (const char* vrai : {"-1", "1"}) {
        SCOPED_TRACE(vrai);
        // Establishment 2 becomes the head office, which is why the import line below carries its
        // NIC, 00022.
        Paie(u"UPDATE ETABLISSEMENT SET ETAB_B_ENTREPRISE = %1 WHERE ETAB_ID = 2"_s.arg(QLatin1String(vrai)));
        // The name changes in the base only, so the grid can show it only after a reload. Each
        // pass writes its own name, "Martine-1" then "Martine1", so the second cannot pass on what
        // the first one loaded.
        Paie(u"UPDATE SALARIE SET SAL_NOM_NAISSANCE = 'Martine%1' WHERE SAL_ID = 1"_s.arg(QLatin1String(vrai)));
        Ecrans.Appels.clear();
        import->trigger();
        EXPECT_EQ(Ecrans.Appels, QStringList{u"AfficherImportDSN 1001 DOS001 202402 00022 DOS001 Nom DOS001"_s});
        // The employee's row number is not assumed: the name may appear in any row, and one match
        // is enough.
        bool recharge = false;
        for (int l = 0; l < vue->ModeleSalaries()->rowCount(); ++l)
            recharge =
                recharge || vue->ModeleSalaries()->Texte(l, M::ColSALARIE).contains(u"Martine"_s + QLatin1String(vrai));
        EXPECT_TRUE(recharge);
    }
    // Without a head office the NIC is empty.
    Paie(u"UPDATE ETABLISSEMENT SET ETAB_B_ENTREPRISE = 0"_s);
    Ecrans.Appels.clear();
    Ecrans.Reponse = 0;
    import->trigger();
    // The two spaces after 202402 are the empty NIC. The code and name of the file are still
    // passed, so a missing head office does not stop the import.
    EXPECT_EQ(Ecrans.Appels, QStringList{u"AfficherImportDSN 1001 DOS001 202402  DOS001 Nom DOS001"_s});
}

TEST_F(MariaDbRubanDossier, ARestoreBringsTheViewToTheOpenPeriodAndSaysSo)
{
    auto vue = Ouvrir();
    // Moving to January first puts the view away from the open month; otherwise the return to the
    // open period could not be told from standing still.
    vue->XPBitBtnPremierClick();
    ASSERT_EQ(vue->PeriodeAfficheeZovivivazud(), u"202401"_s);
    int changements = 0;
    // The counter is attached after the move to January, so that only a change of period caused by
    // the restore is counted.
    vue->SurChangementPeriode = [&] { ++changements; };
    QString adresse;
    // Refused: nothing moves.
    TRubanDossier::EnregistrerRestauration([&](QWidget*, const QString& A) {
        adresse = A;
        return int(QDialog::Rejected);
    });
    Item(vue->RubanDossier()->MenuImportation(), u"Restauration dossier"_s)->trigger();
    // The restore receives the file's address number as text, not its code DOS001.
    EXPECT_EQ(adresse, u"1001"_s);
    EXPECT_EQ(vue->PeriodeAfficheeZovivivazud(), u"202401"_s);
    EXPECT_EQ(changements, 0);

    // The restored file has April open.
    TRubanDossier::EnregistrerRestauration([&](QWidget*, const QString&) {
        // The handler plays the restore itself: it closes the months of address 1001, adds April
        // as the open one, and only then answers Accepted. The view must read the periods again
        // after the answer to find April.
        Sup(u"UPDATE AVANCEMENT_DOSSIER SET AD_B_EN_COURS = 0 WHERE ADR_ID = 1001"_s);
        Avancement(1001, u"202404"_s, true, 1, 1, 0, 0, 0, 0, 0, 0);
        return int(QDialog::Accepted);
    });
    Item(vue->RubanDossier()->MenuImportation(), u"Restauration dossier"_s)->trigger();
    EXPECT_EQ(vue->PeriodeAfficheeZovivivazud(), u"202404"_s);
    // The three months of the set-up plus April. The list was rebuilt, not just the period shown.
    EXPECT_EQ(vue->ListePeriode().size(), 4);
    EXPECT_EQ(changements, 1);
}

TEST_F(MariaDbRubanDossier, DocumentModelsFollowTheEngineAndTransfersTakeTheRowsNic)
{
    auto vue = Ouvrir();
    TRubanDossier& r = *vue->RubanDossier();
    QAction* documents = Item(r.MenuParam(), u"Paramètrage documents..."_s);
    ASSERT_NE(documents, nullptr);
    // The signal is sent by hand because the entry's state is worked out when the menu is about to
    // show. No engine is registered yet, so the entry is off.
    emit r.MenuParam()->aboutToShow();
    EXPECT_FALSE(documents->isEnabled());
    qeltest::TMoteurEditionEssai moteur;
    // The engine has just been registered, but the entry keeps its old state until the menu is
    // about to show again.
    emit r.MenuParam()->aboutToShow();
    // Triggering a disabled action does nothing, so this has to hold before the next step can mean
    // anything.
    ASSERT_TRUE(documents->isEnabled());
    documents->trigger();
    EXPECT_EQ(moteur.Appels, QStringList{u"AfficherPersonnalisationDocumentsDossier DOS001"_s});

    // The transfers: the NIC in front of the establishment row's label, the
    // month and year shown, the row's establishment.
    qeltest::MessagesCaptures messages;
    AllerSurEtablissement(*vue, 1);
    // A marker in the log separates what this test writes from what came before it, as the call to
    // the transfers is checked through its trace.
    QELLog::Ecrire(u"MariaDbRubanDossier.Marque"_s);
    r.GenererVirements(1);
    QStringList traces;
    QELLog::RetournerFinTracer(traces, 1000);
    // A list searched with a regular expression must match the whole line, hence the ".*" on both
    // sides. Keeping what follows the last marker leaves older traces of the same call out of the
    // count.
    traces = traces.mid(traces.lastIndexOf(QRegularExpression(u".*MariaDbRubanDossier.Marque.*"_s)));
    EXPECT_EQ(traces.filter(u"IServicesBulletin.AfficherGenerationVirements -> 1 3 2024 00011 1"_s).size(), 1)
        << traces.join(u'\n').toStdString();
    EXPECT_EQ(messages.Messages, QStringList{IServicesBulletin::MessageIndisponible});
    // Without a current row there is no establishment to pay.
    vue->GrilleSalaries()->setCurrentIndex({});
    // The command is given up with EAbort before any transfer is asked for, rather than running
    // with an establishment number of 0.
    EXPECT_THROW(r.GenererVirements(0), EAbort);
}

TEST_F(MariaDbRubanDossier, TheImportMenuFetchesTheTickedEstablishmentsOutsideDocuments)
{
    auto vue = Ouvrir();
    // The classification row supplies the path "Plan/Quenby", which comes back below as the text
    // of the middle node of the report.
    Sup(u"INSERT INTO plan_classement (PLANC_CODE, KEMOGED_ID, KEMOGED_CH) VALUES ('PCDT', 77, 'Plan/Quenby')"_s);
    QList<int> proposes;
    QList<TNoeudArborescence> arbre;
    QString titre;
    // This replaces the choice window. It notes which establishments are offered and answers as if
    // only number 2 had been ticked, in the form "2;", each number being followed by a semicolon.
    TTelechargementQuenby::EnregistrerChoix([&](const QList<TEtablissementQuenby>& Etablissements) {
        for (const TEtablissementQuenby& e : Etablissements)
            proposes << e.Id;
        return std::optional<QString>(u"2;"_s);
    });
    TTelechargementQuenby::EnregistrerAffichage([&](const QList<TNoeudArborescence>& Noeuds, const QString& Titre) {
        arbre = Noeuds;
        titre = Titre;
    });
    // Both handlers write to locals of this test, and the fixture's TearDown does not withdraw
    // them. The guard does so before those locals are destroyed, even when an assertion ends the
    // test early.
    const auto rendre = qScopeGuard([] {
        TTelechargementQuenby::EnregistrerChoix({});
        TTelechargementQuenby::EnregistrerAffichage({});
    });
    qeltest::MessagesCaptures messages;
    QAction* quenby = Item(vue->RubanDossier()->MenuImportation(), u"Documents Quenby..."_s);
    ASSERT_NE(quenby, nullptr);
    quenby->trigger();
    // Both establishments of the file are offered, in this order, though only one is then ticked.
    EXPECT_EQ(proposes, (QList<int>{1, 2}));
    // The windows' facade reaches no outside service: reported in the tree
    // under the ticked establishment, nothing in a box.
    EXPECT_EQ(titre, TTelechargementQuenby::TitreCompteRendu);
    // One root, for the one ticked establishment. The tree is then followed level by level:
    // establishment, classification path, error text. Each size is asserted before the next index
    // is used.
    ASSERT_EQ(arbre.size(), 1);
    EXPECT_TRUE(arbre[0].Texte.startsWith(u"Etablissement "_s)) << arbre[0].Texte.toStdString();
    ASSERT_EQ(arbre[0].Enfants.size(), 1);
    EXPECT_EQ(arbre[0].Enfants[0].Texte, u"Plan/Quenby"_s);
    ASSERT_EQ(arbre[0].Enfants[0].Enfants.size(), 1);
    EXPECT_EQ(arbre[0].Enfants[0].Enfants[0].Texte, TTelechargementQuenby::ErreurRecuperation);
    EXPECT_TRUE(messages.Messages.isEmpty());
}

// The grouped editions dialog ------------------------------------------------

class MariaDbEditionGroupee : public qeltest::BasesConsoleMariaDb
{
protected:
    void SetUp() override
    {
        BasesConsoleMariaDb::SetUp();
        if (HasFatalFailure())
            return;
        InstallerBases({u"DOS001"_s});
        // Commune() dereferences the server's common base, so the test must not start if this
        // check of the connection fails.
        ASSERT_EQ(ObtenirServeurQELPaie().ControlerBaseApresConnexion(), TServeurQELPaie::ecSucces);
    }
    TQELPaieDossier& Dossier() { return qelgestion::BaseDossier(u"DOS001"_s); }
    TQELPaieDatabase& Commune() { return *ObtenirServeurQELPaie().BaseCPaieQEL(); }
};

TEST_F(MariaDbEditionGroupee, ClicksSetTheMasterBoxesAndValider)
{
    qeltest::TMoteurEditionEssai moteur;
    TFormEditionGroupee f;
    // The two buttons are found by the names used in the table, the boxes by their object name. A
    // misspelt box name gives null, which the assertion in the loop reports with the name.
    const auto boite = [&](const QString& Nom) -> QAbstractButton* {
        if (Nom == u"Tout cocher")
            return f.ButtonToutCocher();
        if (Nom == u"Tout décocher")
            return f.ButtonToutDecocher();
        return f.findChild<QCheckBox*>(Nom);
    };
    // Boxes: charges master, detailed, global, slip; reduction master,
    // detailed, global.
    const struct
    {
        const char* Nom;
        QStringList Clics;
        const char* Cochees;
        bool Valider;
    } Cas[] = {
        {"nothing", {}, "0000000", false},
        {"slip alone", {u"CheckBoxTabChargesBordereau"_s}, "1001000", true},
        {"slip twice", {u"CheckBoxTabChargesBordereau"_s, u"CheckBoxTabChargesBordereau"_s}, "0000000", false},
        {"charges master", {u"CheckBoxTabCharges"_s}, "1111000", true},
        {"master then one off", {u"CheckBoxTabCharges"_s, u"CheckBoxTabChargesGlobal"_s}, "1101000", true},
        {"master twice", {u"CheckBoxTabCharges"_s, u"CheckBoxTabCharges"_s}, "0000000", false},
        {"reduction global", {u"CheckBoxReducGeneGlobal"_s}, "0000101", true},
        {"reduction both then master off",
         {u"CheckBoxReducGeneGlobal"_s, u"CheckBoxReducGeneDetaille"_s, u"CheckBoxReducGene"_s},
         "0000000",
         false},
        {"all", {u"Tout cocher"_s}, "1111111", true},
        {"all then none", {u"Tout cocher"_s, u"Tout décocher"_s}, "0000000", false},
        {"all then charges master off", {u"Tout cocher"_s, u"CheckBoxTabCharges"_s}, "0000111", true},
    };
    // This order gives the digits of Cochees their meaning, so the list and the strings of the
    // table must change together.
    const QList<QCheckBox*> ordre{f.CheckBoxTabCharges(),       f.CheckBoxChargesDetaille(), f.CheckBoxChargesGlobal(),
                                  f.CheckBoxChargesBordereau(), f.CheckBoxReducGene(),       f.CheckBoxReducDetaille(),
                                  f.CheckBoxReducGlobal()};
    for (const auto& c : Cas) {
        SCOPED_TRACE(c.Nom);
        // The same dialog serves each case, so Preparer has to clear the ticks of the one before.
        // The empty period and establishment 0 do not matter to the boxes.
        f.Preparer(Dossier(), Commune(), TPeriode{}, 0);
        EXPECT_FALSE(f.ButtonValider()->isEnabled());
        for (const QString& clic : c.Clics) {
            QAbstractButton* b = boite(clic);
            ASSERT_NE(b, nullptr) << clic.toStdString();
            b->click();
        }
        QString cochees;
        for (QCheckBox* b : ordre)
            cochees += b->isChecked() ? u'1' : u'0';
        EXPECT_EQ(cochees, QLatin1String(c.Cochees));
        EXPECT_EQ(f.ButtonValider()->isEnabled(), c.Valider);
    }
}

TEST_F(MariaDbEditionGroupee, AllTickedRunsTheFiveEditionsInOrder)
{
    qeltest::TMoteurEditionEssai moteur;
    TFormEditionGroupee f;
    const TPeriode mars = moteur.ObtenirPeriode(u"202403"_s);
    f.Preparer(Dossier(), Commune(), mars, 2);
    // Ticked in another order than the engine's.
    f.CheckBoxReducGlobal()->click();
    f.ButtonToutCocher()->click();
    bool actifPendantParams = false;
    // The hook runs while the parameters are being asked for and notes the button's state at that
    // moment. It shows that the controls go off only once the run itself begins.
    moteur.PendantParams = [&] { actifPendantParams = f.ButtonValider()->isEnabled(); };
    f.ButtonValider()->click();
    // The parameters are fetched once, when the dialog is prepared, then shown, then used for the
    // run. The ticked list is the same at both later steps.
    EXPECT_EQ(moteur.Appels,
              QStringList({u"RecupererParamsPourEtab DOS001 2"_s, u"AfficherParamsEdition 0,1,2,3,4"_s,
                           u"AppelerEditions 0,1,2,3,4"_s}));
    ASSERT_EQ(moteur.EditionsLancees.size(), 1);
    EXPECT_EQ(std::vector<E>(moteur.EditionsLancees[0].begin(), moteur.EditionsLancees[0].end()),
              std::vector<E>({E::eTabChargesDetaille, E::eTabChargesGlobal, E::eTabchargesBordereau,
                              E::eReducGeneraleDetaillee, E::eReducGeneraleGlobale}));
    // The run used the dialog's own parameters, for establishment 2 in March.
    EXPECT_EQ(moteur.DerniersParams, f.Params());
    EXPECT_EQ(f.Params()->IdEtab, 2);
    EXPECT_EQ(f.Params()->Periode.Deb, mars.Deb);
    EXPECT_EQ(f.Params()->Periode.Fin, mars.Fin);
    EXPECT_TRUE(actifPendantParams);
    // Everything is off while the run goes, and the dialog closed with OK.
    EXPECT_FALSE(f.ButtonValider()->isEnabled());
    EXPECT_FALSE(f.ButtonAnnuler()->isEnabled());
    EXPECT_FALSE(f.ButtonToutCocher()->isEnabled());
    EXPECT_FALSE(f.CheckBoxTabCharges()->isEnabled());
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // Shown again, it starts afresh.
    f.Preparer(Dossier(), Commune(), mars, 0);
    EXPECT_TRUE(f.ButtonAnnuler()->isEnabled());
    EXPECT_FALSE(f.CheckBoxTabCharges()->isChecked());
}

TEST_F(MariaDbEditionGroupee, CancelledParametersPrintNothingAndClose)
{
    qeltest::TMoteurEditionEssai moteur;
    moteur.ReponseParams = false;
    TFormEditionGroupee f;
    // AfficherFeuille blocks until the dialog closes, so the clicks are queued beforehand and
    // happen inside its loop.
    QTimer::singleShot(0, [&] {
        f.CheckBoxChargesGlobal()->click();
        f.ButtonValider()->click();
    });
    // The return value tells that Valider was used, not that anything was printed: it is true here
    // although the parameters were cancelled, and false below after "&Annuler".
    EXPECT_TRUE(f.AfficherFeuille(Dossier(), Commune(), TPeriode{}, 0));
    EXPECT_FALSE(f.isVisible());
    // The global charges box alone gives the list "1". No AppelerEditions follows, since the
    // parameters were refused.
    EXPECT_EQ(moteur.Appels, QStringList({u"RecupererParamsPourEtab DOS001 0"_s, u"AfficherParamsEdition 1"_s}));
    EXPECT_TRUE(moteur.EditionsLancees.isEmpty());

    // "&Annuler" asks nothing.
    moteur.Appels.clear();
    QTimer::singleShot(0, [&] {
        f.ButtonToutCocher()->click();
        f.ButtonAnnuler()->click();
    });
    EXPECT_FALSE(f.AfficherFeuille(Dossier(), Commune(), TPeriode{}, 0));
    // The one call left is made while the dialog is being prepared, before any click. Ticking the
    // boxes and leaving adds nothing to it.
    EXPECT_EQ(moteur.Appels, QStringList{u"RecupererParamsPourEtab DOS001 0"_s});
}

} // namespace
