// The client file's editions through the report engine's edition engine on
// the demo firm, as main registers it: an "Éditions" entry of DOS001's tab
// opens the parameters dialog, then the engine says that the edition has
// no generator; with the demo generator registered, the preview is titled
// from the firm's title mask and reads its watermarks from the file's
// payroll base.
#include "console/base/InstallationBases.h"
#include "console/fenetres/FormZovivivazudCabinet.h"
#include "console/fenetres/FrameZovivivazudDossier.h"
#include "console/fenetres/MoteurEditionRapports.h"
#include "console/fenetres/RubanDossier.h"
#include "console/tests/services/DemoConsoleMariaDb.h"
#include "console/tests/FenetresConsoleMariaDb.h"
#include "demo/generateur/InsertionsDemo.h"
#include "demo/generateur/PartieExonerationsDemo.h"
#include "payroll/editions/catalogue/CatalogueEditions.h"
#include "payroll/slips/charges/FormTabCharges.h"
#include "reports/editions/FormParamsEdition.h"
#include "reports/editions/FormParamsEditionCP.h"
#include "reports/editions/GroupeRadio.h"
#include "reports/editions/GenererEditionDemo.h"
#include "reports/editions/MoteurEditions.h"
#include "reports/engine/CXLabel.h"
#include "reports/engine/ImpressionVEQ.h"
#include "reports/engine/IntegrationQR.h"
#include "reports/engine/PrinterPrevu.h"
#include "reports/preview/Previsualisation.h"
#include "reports/printers/ImprimantesProgramme.h"
#include "testsupport/MessagesCaptures.h"

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The fixture opens the firm on a temporary document folder and registers in process-wide
// registries what the tested path goes through. Each test then opens the firm window on DOS001,
// drives a menu entry, and observes the result through the captured messages or the
// SurPrevisualiser hook. Because those registries outlive a test, TearDown has to undo what SetUp
// and the test body put in them.
class MariaDbMoteurEditionRapports : public qeltest::DemoConsoleMariaDb
{
protected:
    void SetUp() override
    {
        DemoConsoleMariaDb::SetUp();
        // A fatal assertion only leaves the function it stands in, so a failure inside the base
        // SetUp comes back here as a normal return. Without this test the set-up would go on with
        // no usable demo; the same holds after OuvrirCabinetAvecGed.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(Ged.isValid());
        OuvrirCabinetAvecGed(Ged.path());
        if (HasFatalFailure())
            return;
        QELImprimantes::Initialiser();
        TPrinterPrevu::Initialiser();
        TListeIntegrationQR::Initialiser();
        // The registry receives the address of the fixture's own member, so the engine must be
        // unregistered before the fixture is destroyed; TearDown does it by registering nullptr.
        IMoteurEdition::Enregistrer(&Moteur);
        // This factory makes the file views of the firm window; Lancer and the paid-leave test
        // cast view 1 to TFrameZovivivazudDossier and depend on it.
        TFabriqueVueDossier::Enregistrer(&TFrameZovivivazudDossier::Creer);
        TFrameZovivivazudDossier::EnregistrerRapportProduction([](const QString&, const QString&) {});
    }
    void TearDown() override
    {
        // The wait comes first, so that the verification has ended before the factory, the engine
        // and the lists are taken away below.
        qeltest::AttendreFinVerification();
        TFabriqueVueDossier::Enregistrer({});
        TFrameZovivivazudDossier::EnregistrerRapportProduction({});
        IMoteurEdition::Enregistrer(nullptr);
        // The tests' hooks capture local variables by reference. Those variables are gone by the
        // time TearDown runs, so the hook must not survive into another test.
        TMoteurEditions::SurPrevisualiser = {};
        // Generators registered by one test must not reach the next: SansGenerateurLEditionLeDit
        // expects to find none for its edition.
        TMoteurEditions::ViderRegistres();
        // The three finalisers run in the reverse order of their initialisers in SetUp, and before
        // the base fixture is torn down.
        TListeIntegrationQR::Finaliser();
        TPrinterPrevu::Finaliser();
        QELImprimantes::Finaliser();
        DemoConsoleMariaDb::TearDown();
    }

    // The entry of the tab's "Éditions" menu, its parameters dialog
    // answered with "&Valider"; the dialog's caption.
    QString Lancer(TFormZovivivazudCabinet& F, const QString& Entree)
    {
        auto* vue = qobject_cast<TFrameZovivivazudDossier*>(F.Vue(1));
        // ASSERT macros need a function returning void, so this helper records the failure with
        // EXPECT and then returns an empty caption itself.
        EXPECT_NE(vue, nullptr);
        if (!vue)
            return {};
        // "Menu/Entrée" names an entry of a sub-menu ("ZRR / ZRD / ZFU" is one menu).
        QAction* action = nullptr;
        QMenu* menu = vue->RubanDossier()->MenuEditions();
        // Only a slash with no space on either side separates levels. "Exonérations/ZRR / ZRD /
        // ZFU/Globale..." therefore gives three parts: "Exonérations", "ZRR / ZRD / ZFU" and
        // "Globale...".
        const QStringList chemin = Entree.split(QRegularExpression(u"(?<! )/(?! )"_s));
        // Each part but the last must lead to a sub-menu. An unknown part, or one without a
        // sub-menu, makes menu null and ends the loop with action still null, which the check
        // below reports with the full path.
        for (qsizetype i = 0; i < chemin.size() && menu; ++i) {
            QAction* trouvee = nullptr;
            for (QAction* a : menu->actions())
                if (a->text().remove(u'&') == chemin[i])
                    trouvee = a;
            if (i + 1 < chemin.size())
                menu = trouvee ? trouvee->menu() : nullptr;
            else
                action = trouvee;
        }
        EXPECT_NE(action, nullptr) << qPrintable(Entree);
        if (!action)
            return {};
        QString titre;
        // The timer is armed before trigger() because the modal dialog holds control until it is
        // answered; the zero delay lets the lambda run inside the dialog's own event loop. The
        // reference to titre stays valid as long as trigger() has not returned.
        QTimer::singleShot(0, [&titre] {
            auto* d = qobject_cast<TFormParamsEdition*>(QApplication::activeModalWidget());
            // When the active window is not a parameters dialog nothing is clicked and the
            // returned caption stays empty.
            if (!d)
                return;
            titre = d->windowTitle();
            d->ButtonValider()->click();
        });
        action->trigger();
        return titre;
    }

    QTemporaryDir Ged;
    TMoteurEditionRapports Moteur;
};

TEST_F(MariaDbMoteurEditionRapports, SansGenerateurLEditionLeDit)
{
    TFormZovivivazudCabinet f(u"DOS001"_s);
    ASSERT_EQ(f.NbVues(), 2);
    qeltest::MessagesCaptures messages;
    // The caption proves that the dialog was opened and answered before the engine looked at the
    // generator: the absence is reported after validation, not instead of the dialog.
    EXPECT_EQ(Lancer(f, u"Fiche individuelle..."_s), u"Fiche Individuelle"_s);
    // The count is a fatal check because the next line reads Messages[0].
    ASSERT_EQ(messages.Messages.size(), 1);
    EXPECT_TRUE(messages.Messages[0].contains(u"L'édition eFicheIndiv n'a pas de classe associée !"_s))
        << qPrintable(messages.Messages[0]);
    f.close();
}

// The three charges editions as main registers them: each entry reaches
// the preview with its report, no message.
TEST_F(MariaDbMoteurEditionRapports, LesTableauxDesChargesVontALApercu)
{
    EnregistrerEditionsTabCharges();
    QStringList etats;
    // The hook appends instead of assigning, so one list collects the three previews and the
    // comparison below also checks their order.
    TMoteurEditions::SurPrevisualiser = [&](TPrevisualisationGenerique& P) { etats << P.ListeEtats(); };
    TFormZovivivazudCabinet f(u"DOS001"_s);
    ASSERT_EQ(f.NbVues(), 2);
    qeltest::MessagesCaptures messages;
    for (const QString& entree :
         {u"Tableau des charges/Détaillé..."_s, u"Tableau des charges/Global..."_s, u"Tableau des charges/Bordereau..."_s})
        Lancer(f, entree);
    EXPECT_TRUE(messages.Messages.isEmpty()) << qPrintable(messages.Messages.join(u'\n'));
    EXPECT_EQ(etats, (QStringList{u"*TIQRTabChargesDetaille"_s, u"*TIQRTabChargesGlobal"_s,
                                  u"*TIQRTabChargesBordereau"_s}));
    f.close();
}

TEST_F(MariaDbMoteurEditionRapports, AvecLeGenerateurDemoLApercuPrendLeTitreDuMasque)
{
    // The mask is written before the edition is launched. With the demo edition's title in [TITRE]
    // and the file's code in [CODE_DOSSIER], it gives "Contrats et établissements du dossier
    // DOS001", the title expected below.
    Sql(u"INSERT INTO `%1`.PLAN_CLASSEMENT (PLANC_CODE, PLANC_LIBELLE, PLANC_MASQUE) VALUES ('EDITION_DEMO', "
        "'Démo', '[TITRE] du dossier [CODE_DOSSIER]')"_s.arg((Prefixe + u"c_zovivivazud_paie"_s).toLower()));
    // The demo generator takes the place of the payroll journal, so the ordinary "Journal des
    // salaires..." entry and its "Journal Salaire" dialog lead to the demo report.
    TMoteurEditions::Enregistrer(TMoteurEditions::TEdition::eJournalSalaire,
                                 [] { return std::make_unique<TGenererEditionDemo>(); });
    QString titre;
    QStringList etats;
    TMoteurEditions::SurPrevisualiser = [&](TPrevisualisationGenerique& P) {
        titre = P.TitreEtat();
        etats = P.ListeEtats();
    };
    TFormZovivivazudCabinet f(u"DOS001"_s);
    ASSERT_EQ(f.NbVues(), 2);
    qeltest::MessagesCaptures messages;
    EXPECT_EQ(Lancer(f, u"Journal des salaires..."_s), u"Journal Salaire"_s);
    EXPECT_TRUE(messages.Messages.isEmpty()) << qPrintable(messages.Messages.join(u'\n'));
    EXPECT_EQ(titre, u"Contrats et établissements du dossier DOS001"_s);
    EXPECT_EQ(etats, QStringList{u"*TIQREditionDemo"_s});
    f.close();
}

TEST_F(MariaDbMoteurEditionRapports, LesEditionsDuCatalogueVontJusquALApercu)
{
    // As main registers the catalogue: each edition's own generator, titled
    // by the firm's mask of its plan code, its pages laid out.
    TCatalogueEditions::Enregistrer();
    const struct
    {
        // The path of the entry as Lancer splits it, one part for each menu level.
        const char* Entree;
        // Only the beginning of the title, up to the space after the file's code; what follows it
        // is not checked.
        const char* Titre;
        // The name as the preview lists it, with a leading star that must be dropped to find the
        // report in TListeIntegrationQR.
        const char* Etat;
    } cas[] = {
        {"Fiche individuelle...", "Fiche individuelle DOS001 ", "*TIQRFicheIndividuelle"},
        {"Fiche fiscale...", "Fiche fiscale DOS001 ", "*TIQRFicheFiscale"},
        {"Etat des paiements...", "Etat des paiements DOS001 ", "*TIQREtatPaiements"},
        {"Coût moyen main d'oeuvre...", "Coût moyen de la main d'oeuvre DOS001 ", "*TIQRCoutMoyenMainOeuvre"},
        {"Journal des salaires...", "Journal des salaires DOS001 ", "*TIQRJournalSalaire"},
        // The plan code of the reductions and exemptions titles them.
        {"Réduction générale/Globale...", "Réductions et exonérations globales DOS001 ", "*TIQRReducGeneGlobale"},
        {"Réduction générale/Détaillée...", "Réductions et exonérations détaillées DOS001 ", "*TIQRReducGeneDetaillee"},
        {"Exonération aide à domicile/Globale...", "Réductions et exonérations globales DOS001 ", "*TIQRExoADFGlobale"},
        {"Exonération aide à domicile/Détaillée...", "Réductions et exonérations détaillées DOS001 ",
         "*TIQRExoADFDetaillee"},
        {"Exonérations/ACCRE/Globale...", "Etat exonération ACRE globale DOS001 ", "*TIQREtatExoAcreGlobale"},
        {"Exonérations/ACCRE/Détaillée...", "Etat exonération ACRE détaillée DOS001 ", "*TIQREtatExoAcreDetaillee"},
        {"Exonérations/LODEOM/Globale...", "Réductions et exonérations globales DOS001 ", "*TIQRExoLODEOMGlobale"},
        {"Exonérations/LODEOM/Détaillée...", "Réductions et exonérations détaillées DOS001 ",
         "*TIQRExoLODEOMDetaillee"},
        {"Exonérations/ZRR / ZRD / ZFU/Globale...", "Réductions et exonérations globales DOS001 ",
         "*TIQRExoZrrZrdZfuGlobale"},
        {"Exonérations/ZRR / ZRD / ZFU/Détaillée...", "Réductions et exonérations détaillées DOS001 ",
         "*TIQRExoZrrZrdZfuDetaillee"},
    };
    // The demo's reductions and exemptions on DOS001.
    {
        // The block closes the transaction, committed by Valider, before the first window is
        // opened on the file.
        TTransactionDemo t(Cnx);
        TPartieExonerationsDemo::Ecrire(Cnx, (Prefixe + TInstallationBases::NomBaseDossier(u"DOS001"_s)).toLower());
        t.Valider();
    }
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Entree);
        const QString etat = QString::fromUtf8(c.Etat);
        QString titre;
        QStringList etats;
        int pages = 0;
        // The hook is set again on each turn because it refers to this turn's variables, which end
        // with the turn.
        TMoteurEditions::SurPrevisualiser = [&](TPrevisualisationGenerique& P) {
            titre = P.TitreEtat();
            etats = P.ListeEtats();
            // mid(1) drops the star: "*TIQRFicheFiscale" is looked up as "TIQRFicheFiscale". If
            // the report is not found, pages stays 0 and the final check on it fails.
            if (TIntegrationQR* iqr = TListeIntegrationQR::Instance().TrouverIQR(etat.mid(1))) {
                // The pages are counted after Preparer, which lays the report out.
                iqr->QuickRep()->Preparer();
                pages = iqr->QuickRep()->NbPages();
            }
        };
        TFormZovivivazudCabinet f(u"DOS001"_s);
        ASSERT_EQ(f.NbVues(), 2);
        qeltest::MessagesCaptures messages;
        // The captions differ from case to case, so only their presence is checked; an empty one
        // means that the entry was not found or the dialog not answered.
        EXPECT_FALSE(Lancer(f, QString::fromUtf8(c.Entree)).isEmpty());
        EXPECT_TRUE(messages.Messages.isEmpty()) << qPrintable(messages.Messages.join(u'\n'));
        EXPECT_TRUE(titre.startsWith(QString::fromUtf8(c.Titre))) << qPrintable(titre);
        EXPECT_EQ(etats, QStringList{etat});
        EXPECT_GE(pages, 1);
        f.close();
    }
}

// The three paid-leave editions of the catalogue from the tab's menu: the
// dialog set to the demo's open month (March) in the detailed mode, each
// reaches the preview with its pages laid out.
TEST_F(MariaDbMoteurEditionRapports, LesEditionsDeCongesPayesVontALApercu)
{
    TCatalogueEditions::Enregistrer();
    QStringList etats;
    QStringList titres;
    int pages = 0;
    TMoteurEditions::SurPrevisualiser = [&](TPrevisualisationGenerique& P) {
        etats << P.ListeEtats();
        if (TIntegrationQR* iqr = TListeIntegrationQR::Instance().TrouverIQR(u"TIQRCongesPayes"_s)) {
            TQuickRep& r = *iqr->QuickRep();
            r.Preparer();
            // This counts the previews that have at least one page, not their pages, hence the
            // exact 3 expected below whatever the length of each edition.
            pages += r.NbPages() > 0 ? 1 : 0;
            titres << r.Titre();
        }
    };
    TFormZovivivazudCabinet f(u"DOS001"_s);
    ASSERT_EQ(f.NbVues(), 2);
    auto* vue = qobject_cast<TFrameZovivivazudDossier*>(f.Vue(1));
    ASSERT_NE(vue, nullptr);
    QMenu* cp = nullptr;
    // The sub-menu is walked directly instead of through Lancer, which validates the dialog as it
    // stands, while this one needs its month and mode set first.
    for (QAction* a : vue->RubanDossier()->MenuEditions()->actions())
        if (a->text().remove(u'&') == u"Congés payés"_s)
            cp = a->menu();
    ASSERT_NE(cp, nullptr);
    qeltest::MessagesCaptures messages;
    for (QAction* entree : cp->actions()) {
        // One timer is armed for each entry, since each trigger opens its own dialog.
        QTimer::singleShot(0, [] {
            auto* d = qobject_cast<TFormParamsEditionCP*>(QApplication::activeModalWidget());
            if (!d)
                return;
            // The index starts at 0, so 2 is the third month, March. The month and the mode are
            // set before the click, which validates what the dialog then holds.
            d->ComboBoxMois()->setCurrentIndex(2);
            d->RadioGroupDetail()->SetItemIndex(TParamsEditionCp::teCmDetail);
            d->ButtonValider()->click();
        });
        entree->trigger();
    }
    EXPECT_TRUE(messages.Messages.isEmpty()) << qPrintable(messages.Messages.join(u'\n'));
    // The three entries share one report class, so its name cannot tell them apart; the list of
    // titles below does, in menu order.
    EXPECT_EQ(etats, QStringList(3, u"*TIQRCongesPayes"_s));
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(titres,
              (QStringList{u"Edition détaillée des jours de congés payés"_s,
                           u"Valorisation détaillée des jours de congés payés"_s,
                           u"Edition détaillée des provisions de congés payés"_s}));
    f.close();
}

TEST_F(MariaDbMoteurEditionRapports, LApercuPrendSesFiligranesDansLaBaseDuDossier)
{
    // A watermark only DOS001's payroll base holds: the supervisor and the
    // common bases have none of that code.
    const QString paie = (Prefixe + TInstallationBases::NomBaseDossier(u"DOS001"_s)).toLower();
    // The code 'COPIE' and the label 'Copie du dossier' differ on purpose of the check: the
    // watermark is dropped by its code and recognised by its label, which can only come from this
    // row.
    Sql(u"INSERT INTO `%1`.TAMPON (TAM_CODE, TAM_LIB, TAM_ANGLE, TAM_FONTE, TAM_COULEUR, TAM_STYLE, TAM_TAILLE, "
        "TAM_HG, TAM_HD, TAM_BG, TAM_BD, TAM_MILIEU, TAM_RELIEF, TAM_ARR_PLAN) VALUES ('COPIE', 'Copie du dossier', "
        "'45', 'Arial', '255', 'B', '40', '0', '0', '0', '0', '1', '0', '0')"_s.arg(paie));
    TMoteurEditions::Enregistrer(TMoteurEditions::TEdition::eJournalSalaire,
                                 [] { return std::make_unique<TGenererEditionDemo>(); });
    QStringList tampons;
    TMoteurEditions::SurPrevisualiser = [&](TPrevisualisationGenerique& P) {
        // The reports are loaded before LDescEtats(0) is used. A failure here leaves only the
        // lambda, so tampons stays empty and the comparison at the end of the test fails too.
        ASSERT_TRUE(P.ChargerLesEtats());
        P.Moniteur().DeposerTampon(0, u"COPIE"_s, true);
        TListeComposants& composants = P.LDescEtats(0).Composants();
        // The components are numbered from 1 to NbComposants() inclusive, unlike the reports,
        // whose first index is 0.
        for (int i = 1; i <= composants.NbComposants(); ++i)
            if (auto* t = dynamic_cast<TCTampon*>(composants.LComposant(i)))
                tampons << t->Caption();
    };
    TFormZovivivazudCabinet f(u"DOS001"_s);
    ASSERT_EQ(f.NbVues(), 2);
    qeltest::MessagesCaptures messages;
    EXPECT_EQ(Lancer(f, u"Journal des salaires..."_s), u"Journal Salaire"_s);
    EXPECT_TRUE(messages.Messages.isEmpty()) << qPrintable(messages.Messages.join(u'\n'));
    // The list must match exactly, so a missing watermark and a second one on the report both
    // fail.
    EXPECT_EQ(tampons, QStringList{u"Copie du dossier"_s});
    f.close();
}

} // namespace
