// What the report engine does through the console on the demo firm: an
// edition filed in the stand-in's document store under its plan's node (or
// by hand in the component's window without one), a preview of filed
// reports storing each state's own PDF, the classification plans editor
// asking the document program's stand-in for a node, and the firm window's
// entries.
#include "clientbridge/standin/dialogues/DialogueClassementGed.h"
#include "clientbridge/standin/securite/ReglagesAnnuaire.h"
#include "console/fenetres/FormZovivivazudCabinet.h"
#include "console/fenetres/FormesEditionCabinetRapports.h"
#include "console/gestion/ServicesGedConsole.h"
#include "console/tests/CapturesFenetres.h"
#include "console/tests/services/DemoConsoleMariaDb.h"
#include "console/tests/ProgrammeDocumentaireEssai.h"
#include "console/tests/FenetresConsoleMariaDb.h"
#include "foundation/platform/QELRegistre.h"
#include "reports/engine/IQRDemo.h"
#include "reports/engine/IntegrationQR.h"
#include "reports/engine/ListeImages.h"
#include "reports/engine/PrinterPrevu.h"
#include "reports/output/AppelGedEdition.h"
#include "reports/output/FormChoixMasqueDocument.h"
#include "reports/output/FormParamPlanClassementFonction.h"
#include "reports/preview/FormChoixEtats.h"
#include "reports/preview/QelPrevisualisation.h"
#include "reports/printers/ImprimantesProgramme.h"
#include "testsupport/MessagesCaptures.h"
#include "testsupport/RepertoireSource.h"
#include "ui/dialogs/FormErreurs.h"
#include "ui/forms/CreerFiches.h"
#include "ui/theme/DataModuleTheme.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// Each test starts from the demo firm with the filing service registered and one small source file
// on disk. The service and the temporary directory are members, so they outlive the test body and
// are destroyed only after TearDown has run.
class MariaDbEditionsGed : public qeltest::DemoCabinetGedMariaDb
{
protected:
    void SetUp() override
    {
        DemoCabinetGedMariaDb::SetUp();
        // A fatal assertion in the base SetUp only returns from that function. Without this check
        // the lines below would go on with a firm that was not set up.
        if (HasFatalFailure())
            return;
        // The address of a fixture member is handed over, which is why TearDown has to register
        // nullptr before the fixture is destroyed.
        TServicesGedEdition::Enregistrer(&Services);
        Source = Travail.filePath(u"journal.pdf"_s);
        QFile f(Source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Only the PDF signature and a line of text are written, which is enough where the filing
        // test never renders the file. The QFile closes when SetUp returns, so the content is on
        // disk before the test body reads it.
        f.write("%PDF-1.4 journal de mars\n");
    }
    void TearDown() override
    {
        // The service is withdrawn before the base class takes the demo firm down, the reverse of
        // SetUp.
        TServicesGedEdition::Enregistrer(nullptr);
        // Environment variables belong to the process, so a value left here would reach the next
        // test. Unsetting one that the test never set does no harm.
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("ZOVOZIVU_NOEUD");
        DemoCabinetGedMariaDb::TearDown();
    }
    // USE comes first so that Requete can name its tables without a database prefix. Both
    // arguments are replaced in a single pass, so a %1 inside Requete is left as it is.
    void Sup(const QString& Requete) { Sql(u"USE `%1`; %2"_s.arg(Superviseur(), Requete)); }
    // The store's documents of the file filed from editions: name, node,
    // exercise code.
    QStringList Classes()
    {
        // A row comes back as one string such as "Journal mars|1234". The filter on the name keeps
        // other payroll documents of the firm out of the list, and ordering by DAA_ID gives the
        // expectations a stable order.
        return Sql(u"SELECT CONCAT(DOC_NOM, '|', KEMOGED_ID) FROM `%1`.GED_DOCUMENT WHERE ADR_CODE = 'DOS001' AND "
                   "ORIGINE = 'PAIE' AND DOC_NOM LIKE 'Journal%' ORDER BY DAA_ID"_s.arg(BaseAnnuaire));
    }

    TServicesGedConsole Services;
    QTemporaryDir Configuration;
    QString Source;
};

} // namespace

TEST_F(MariaDbEditionsGed, ClasseeSousLeNoeudDuPlanSinonALaMain)
{
    Sql(u"INSERT INTO `%1`.GED_NOEUD (KEMOGED_ID, SOC_CODE, PARENT, LIBELLE, DEFAUT, SPECIAL) "
        "VALUES (1234, 'CAB1', 101, 'Editions', 0, 0)"_s.arg(BaseAnnuaire));
    // This row is what sends the first call straight to node 1234: it ties the code JNL to the
    // node inserted just above.
    Sup(u"INSERT INTO PLAN_CLASSEMENT (PLANC_CODE, PLANC_LIBELLE, PLANC_MASQUE, KEMOGED_ID, KEMOGED_CH) "
        "VALUES ('JNL', '', '', 1234, 'Plan/Editions')"_s);
    qeltest::MessagesCaptures messages;
    TAppelGedEdition appel(nullptr, u"DOS001"_s, u"JNL"_s, u"20250315"_s, QString());
    const QString id = appel.AjouterDocumentManuelTest(u"DOS001"_s, Source, u"JNL"_s, u"Journal mars"_s, u"PAIE"_s,
                                                       u"20250315"_s, u"TYPEDOC=JOURNAL"_s);
    EXPECT_NE(id, u"0"_s);
    EXPECT_EQ(Classes(), QStringList({u"Journal mars|1234"_s}));
    EXPECT_EQ(messages.Messages, QStringList({TAppelGedEdition::MessageEnvoi}));

    // No row for the code: the component's filing window, where the user
    // picks the node.
    messages.Effacer();
    // The filing window holds up the call that opens it, so the user's part is played by a timer
    // that ticks while the window waits. It has to be started before that call.
    QTimer pilote;
    bool vue = false;
    QObject::connect(&pilote, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TDialogueClassementGed*>(w); f && f->isVisible()) {
                // Stopped before the click, so that a later tick cannot find the window still
                // visible and press the button again.
                pilote.stop();
                vue = true;
                auto* arbre = f->findChild<QTreeWidget*>(u"ArbreNoeuds"_s);
                // The node sits below node 101, so the search has to go down the tree. Were it not
                // found, the selection would stay as it was and the check on node 1234 below would
                // tell.
                const auto trouves = arbre->findItems(u"Editions"_s, Qt::MatchRecursive);
                if (!trouves.isEmpty())
                    arbre->setCurrentItem(trouves.first());
                QTest::mouseClick(f->findChild<QPushButton*>(u"BoutonOK"_s), Qt::LeftButton);
            }
    });
    pilote.start(5);
    appel.AjouterDocumentManuelTest(u"DOS001"_s, Source, u"AUTRE"_s, u"Journal avril"_s, u"PAIE"_s, u"202504"_s,
                                    QString());
    pilote.stop();
    // Shows that the second document went through the window; the stored rows alone would not tell
    // the two routes apart.
    EXPECT_TRUE(vue);
    EXPECT_EQ(Classes(), QStringList({u"Journal mars|1234"_s, u"Journal avril|1234"_s}));
    // Once, not twice.
    EXPECT_EQ(messages.Messages, QStringList({TAppelGedEdition::MessageEnvoi}));
}

TEST_F(MariaDbEditionsGed, LEditeurDemandeLeNoeudAuProgrammeDocumentaire)
{
    qeltest::InstallerProgrammeDocumentaire(Registre, Configuration);
    // InstallerProgrammeDocumentaire reports failures through assertions, and a fatal one there
    // does not stop this test by itself.
    ASSERT_FALSE(HasFatalFailure());

    TFormParamPlanClassementFonction fiche;
    fiche.Charger();
    const int rangee = fiche.RangeeDe(u"BUL"_s);
    // Stops here if the code has no row, since the row number is used below to index the grid.
    ASSERT_GE(rangee, 0);
    fiche.Grille->setCurrentCell(rangee, TFormParamPlanClassementFonction::colFonction);
    qputenv("ZOVOZIVU_NOEUD", "104");
    fiche.ActionAjouter->trigger();
    const auto cellule = [&](int Colonne) { return fiche.Grille->item(rangee, Colonne)->text(); };
    EXPECT_EQ(cellule(TFormParamPlanClassementFonction::colKemogedId), u"104"_s);
    EXPECT_FALSE(cellule(TFormParamPlanClassementFonction::colPlanClassement).isEmpty());
    // The path is taken from the grid rather than written out here, then compared with what the
    // database holds once the editor has closed.
    const QString chemin = cellule(TFormParamPlanClassementFonction::colPlanClassement);

    // Nothing chosen: the plan is cleared.
    fiche.Grille->setCurrentCell(fiche.RangeeDe(u"CTT"_s), TFormParamPlanClassementFonction::colFonction);
    qputenv("ZOVOZIVU_NOEUD", "ANNULE");
    fiche.ActionAjouter->trigger();
    EXPECT_EQ(fiche.Grille->item(fiche.RangeeDe(u"CTT"_s), TFormParamPlanClassementFonction::colKemogedId)->text(),
              u"-1"_s);
    fiche.done(QDialog::Accepted);
    // The query asks for both codes but expects BUL alone: a plan whose node is -1 leaves no row.
    // The columns are separated by tabs, and the trailing tab stands before an empty label.
    EXPECT_EQ(Sql(u"SELECT PLANC_CODE, KEMOGED_ID, KEMOGED_CH, PLANC_LIBELLE FROM `%1`.PLAN_CLASSEMENT WHERE "
                  "PLANC_CODE IN ('BUL', 'CTT') ORDER BY PLANC_CODE"_s.arg(Superviseur())),
              QStringList({u"BUL\t104\t%1\t"_s.arg(chemin)}));
}

TEST_F(MariaDbEditionsGed, LaFenetreCabinetOuvreLEditeurDesPlans)
{
    TFormesEditionCabinetRapports formes;
    TFormesEditionCabinet::Enregistrer(&formes);
    // Declared after the factory and before the window, so at the end of the test the window goes
    // first, then this guard runs, and the factory it unregisters is still alive.
    const auto retour = qScopeGuard([] {
        TFormesEditionCabinet::Enregistrer(nullptr);
        // The editor the factory made is freed while the application lives,
        // as the kit's stop does.
        LibererCreateurFiches();
        qeltest::AttendreFinVerification();
    });
    TFormZovivivazudCabinet f;
    QAction* plan = f.findChild<QAction*>(u"PlanClassementGED"_s);
    QAction* documents = f.findChild<QAction*>(u"PersonnalisationDesDocuments"_s);
    ASSERT_TRUE(plan && documents);
    EXPECT_TRUE(plan->isEnabled());
    EXPECT_TRUE(documents->isEnabled());
    QStringList fonctions;
    // Queued before the trigger, because trigger() does not return while the editor is modal. The
    // lambda runs inside the editor's own event loop.
    QTimer::singleShot(0, [&] {
        auto* editeur = qobject_cast<TFormParamPlanClassementFonction*>(QApplication::activeModalWidget());
        ASSERT_NE(editeur, nullptr);
        EXPECT_EQ(editeur->windowTitle(), TFormParamPlanClassementFonction::Titre);
        // The rows are copied while the editor is open and compared after it has closed.
        for (int r = 0; r < editeur->Grille->rowCount(); ++r)
            fonctions << editeur->Grille->item(r, TFormParamPlanClassementFonction::colFonction)->text() + u'|'
                    + editeur->Grille->item(r, TFormParamPlanClassementFonction::colPlanClassement)->text();
        // This click ends the modal loop and lets trigger() return.
        editeur->BoutonFermer->click();
    });
    plan->trigger();
    // The demo's reference functions, with the firm's nodes; the payroll
    // editions' codes under the editions' node.
    QStringList attendues{u"BUL|Paie\\Bulletins de paie"_s, u"CTT|Paie\\Contrats de travail"_s,
                          u"DSN|Paie\\Déclarations sociales"_s, u"EDI|Paie\\Éditions de paie"_s, u"JNL|"_s};
    // Row order counts in the comparison: the five codes above come first, JNL with an empty path,
    // then these fifteen, for twenty rows in all.
    for (const char* code : {"PEAD", "PEAG", "PECB", "PECD", "PECG", "PECP", "PEEP", "PEJS", "PEMO", "PERD", "PERG",
                             "PFFI", "PFID", "PRUP", "PVIR"})
        attendues << QString::fromLatin1(code) + u"|Paie\\Éditions de paie"_s;
    EXPECT_EQ(fonctions, attendues);
    f.close();
}

// A preview of filed reports over three fixed-layout states of one edition
// type, its document dialog driven as a user does, each state filed on its
// own in the stand-in's store.
TEST_F(MariaDbEditionsGed, LaPrevisualisationClasseChaqueEtatSousSonNoeud)
{
    Sql(u"INSERT INTO `%1`.GED_NOEUD (KEMOGED_ID, SOC_CODE, PARENT, LIBELLE, DEFAUT, SPECIAL) "
        "VALUES (1234, 'CAB1', 101, 'Editions', 0, 0)"_s.arg(BaseAnnuaire));
    QELImprimantes::Initialiser();
    TPrinterPrevu::Initialiser();
    TListeImages::Initialiser();
    // Registered under its class name so that the states below can refer to it as "*TIQRDemo|2".
    TClassesIQR::Enregistrer<TIQRDemo>(TIQRDemo::NomClasse);
    // Undoes the set-up in reverse order. The preview is declared after this guard and is
    // therefore destroyed before the engine's parts are finalised.
    const auto arret = qScopeGuard([] {
        TClassesIQR::Retirer(TIQRDemo::NomClasse);
        TListeImages::Finaliser();
        TPrinterPrevu::Finaliser();
        QELImprimantes::Finaliser();
    });
    TQelPrevisualisation prev;
    prev.SetAfficherProgression(false);
    prev.SetCleRegistre(u"Software\\Telmaro\\Global\\Fenetres\\ChoixEtats"_s);
    // The three states share the type 5, which is what makes a single node request enough for the
    // whole run. They differ by the number after the bar and by their ETAB criterion.
    prev.AjouterEtat(u"Journal A"_s, u"*TIQRDemo|2"_s, 5, u"ETAB=1"_s);
    prev.AjouterEtat(u"Journal B"_s, u"*TIQRDemo|3"_s, 5, u"ETAB=2"_s);
    prev.AjouterEtat(u"Journal C"_s, u"*TIQRDemo|1"_s, 5, u"ETAB=3"_s);

    int demandes = 0;
    QString noeud = u"1234"_s;
    QStringList fichiers;
    const TSurAutoriserGed autoriser = [](bool& Automatique, bool&) { Automatique = true; };
    // The variable noeud is captured by reference, so changing it between two runs changes the
    // answer without building a new callback.
    const TSurRecupKemoGedId recuperer = [&](int, bool, QString& Noeud) {
        ++demandes;
        Noeud = noeud;
    };
    // Checks that the file exists and starts with the PDF signature at the moment it is handed
    // over, then files it for real. A refusal is reported through Erreur.
    const TSurArchivageGED archiver = [&](const QString& Noeud, const QString& Fichier, const QString& Libelle,
                                          bool, const QString& Criteres, QString& Erreur) {
        QFile f(Fichier);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << Fichier.toStdString();
        EXPECT_TRUE(f.read(5) == "%PDF-") << Fichier.toStdString();
        fichiers << QFileInfo(Fichier).fileName();
        if (Services.FichierDansGED(u"DOS001"_s, Fichier, Noeud, Libelle, TUtilitaireGed::OriginePaie, u"202503"_s,
                                    Criteres)
            == TServicesGedEdition::AucunDocument)
            Erreur = u"Non classé"_s;
    };
    // The outputs of a run, the dialog set by Choisir once it shows; the
    // check-list window, when one shows, is noted and closed.
    bool listeErreurs = false;
    // The callbacks are taken by value and moved on, so the caller's own copies remain usable for
    // the next run.
    const auto executer = [&](TSurArchivageGED A, TSurRecupKemoGedId R, TSurAutoriserGed Au,
                              const std::function<void(TFormChoixEtats&)>& Choisir) {
        listeErreurs = false;
        bool vu = false;
        QTimer pilote;
        QObject::connect(&pilote, &QTimer::timeout, [&] {
            TFormChoixEtats& d = prev.Moniteur().FormChoixEtats();
            // The timer keeps ticking for the whole run because the check-list may show late, so
            // vu makes sure that Choisir acts only once.
            if (!vu && d.isVisible()) {
                vu = true;
                Choisir(d);
            }
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* f = qobject_cast<TFormErreurs*>(w); f && f->isVisible()) {
                    listeErreurs = true;
                    // Closing the check-list keeps it from holding up the run; the flag set above
                    // lets the test tell that it appeared.
                    f->reject();
                }
        });
        pilote.start(5);
        EXPECT_TRUE(prev.Executer(false, true, std::move(A), std::move(R), std::move(Au)));
        EXPECT_TRUE(vu);
    };
    const auto classerSansC = [](TFormChoixEtats& D) {
        // Indexes start at 0, so 2 is the third state, Journal C.
        D.SetCoche(2, false);
        auto* ged = D.findChild<QCheckBox*>(u"CheckBoxGed"_s);
        EXPECT_TRUE(ged->isEnabled());
        ged->setChecked(true);
        D.findChild<QPushButton*>(u"ButtonGenerer"_s)->click();
    };

    // Two states of the type filed each in its own PDF, the node asked once;
    // the unticked state neither written nor filed.
    executer(archiver, recuperer, autoriser, classerSansC);
    // Two states were filed but the node was asked for once, as they have the same type.
    EXPECT_EQ(demandes, 1);
    EXPECT_EQ(fichiers, QStringList({u"1-Journal A.pdf"_s, u"2-Journal B.pdf"_s}));
    EXPECT_EQ(QDir(prev.Moniteur().RepertoireSortie() + u"ExportPDF"_s).entryList(QDir::Files, QDir::Name),
              QStringList({u"1-Journal A.pdf"_s, u"2-Journal B.pdf"_s}));
    EXPECT_EQ(Classes(), QStringList({u"Journal A|1234"_s, u"Journal B|1234"_s}));
    // Two distinct stored files show that the documents do not share one PDF.
    EXPECT_EQ(Sql(u"SELECT COUNT(DISTINCT FICHIER) FROM `%1`.GED_DOCUMENT WHERE DOC_NOM LIKE 'Journal%'"_s.arg(
                  BaseAnnuaire)),
              QStringList({u"2"_s}));
    EXPECT_FALSE(listeErreurs);

    // A node of 0 files nothing and says nothing.
    noeud = u"0"_s;
    // The list accumulates over runs, so it is emptied to show that the second run never calls the
    // filing callback. The two documents counted below come from the first run.
    fichiers.clear();
    executer(archiver, recuperer, autoriser, classerSansC);
    EXPECT_TRUE(fichiers.isEmpty());
    EXPECT_EQ(Classes().size(), 2);
    EXPECT_FALSE(listeErreurs);

    // Without the callbacks filing is not offered.
    executer({}, {}, {}, [](TFormChoixEtats& D) {
        EXPECT_FALSE(D.findChild<QCheckBox*>(u"CheckBoxGed"_s)->isEnabled());
        D.Annuler();
    });
}

// The editor and its mask dialog on the demo firm, light and dark, for
// scripts/screenshots.
using MariaDbCapturesPlanClassement = MariaDbEditionsGed;

TEST_F(MariaDbCapturesPlanClassement, EditeurEtMasqueClairEtSombre)
{
    QTemporaryDir images;
    for (const bool sombre : {false, true}) {
        const QString theme = sombre ? u"-sombre"_s : u"-clair"_s;
        // The theme is applied before the two windows are built, and both are created afresh on
        // each pass. The suffix keeps the light and dark images under separate names.
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, sombre, false);
        TFormParamPlanClassementFonction fiche;
        fiche.Charger();
        fiche.Grille->setCurrentCell(fiche.RangeeDe(u"BUL"_s), TFormParamPlanClassementFonction::colFonction);
        fiche.show();
        qeltest::CapturerFenetre(fiche, u"console-plan-classement"_s + theme, images.path());
        TFormChoixMasqueDocument masque;
        masque.SetFctCode(u"JNL"_s);
        masque.SetMasque(u"Journal [DATE_DEB] - [DATE_FIN] [ETAB_FOURCHETTE]"_s);
        masque.show();
        qeltest::CapturerFenetre(masque, u"console-masque-document"_s + theme, images.path());
        fiche.hide();
    }
    // The theme object is shared by the process, so the light theme is put back for whatever runs
    // next.
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
}
