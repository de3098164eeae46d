// The employees grid's commands on the view of a small file of the test's
// own: the context menu of each row of March (items and captions), a past
// period whose next one is calculated, the restore lock that blocks the
// menu only; each command's call to the payslip services' double with its
// arguments, its confirmation and the reload; the devalidation deleting the
// contract's or establishment's DSN rows; the web pages; the contracts of a
// kind; the stored contract documents.
#include "console/base/InstallationBases.h"
#include "console/fenetres/FrameZovivivazudDossier.h"
#include "console/fenetres/MenuSalaries.h"
#include "console/fenetres/ModeleGrilleSalaries.h"
#include "console/serveur/VerrouRestauration.h"
#include "dsn/bridge/facade/GestionDsnCom.h"
#include "console/tests/DossierEssaiMariaDb.h"
#include "console/tests/FenetresConsoleMariaDb.h"
#include "console/tests/services/GestionDsnComEssai.h"
#include "console/tests/MoteurEditionEssai.h"
#include "console/tests/ServicesBulletinEssai.h"
#include "testsupport/MessagesCaptures.h"

#include <QAction>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMenu>
#include <QTableView>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

using M = TModeleGrilleSalaries;
using R = TReglesMenuSalaries;

// The DSN facade's double: the deletions it was asked.
class TDsnMenu : public qeltest::TGestionDsnComEssai
{
public:
    TDsnMenu() { DsnAtCorrecte = true; }
    // The double keeps only the last argument, the DSN's identifier, in call order. It deletes no
    // row itself, so a test can check the calls here and the table's rows separately.
    void SupprimerDsn(const QString&, const QString&, const QString&, qint64, qint64 DsnId) override
    {
        Supprimees << DsnId;
    }
    // Grows over the whole test and is not cleared between commands, so an expected list holds the
    // earlier deletions too.
    QList<qint64> Supprimees;
};

// The fixture installs one client file, DOS001, with three periods of 2024, and hands each test a
// view opened on March. The two doubles, Dsn and Bulletins, record what the commands ask; the
// payroll tables are read and changed beside the view through Paie().
class MariaDbMenuSalaries : public qeltest::FenetresConsoleMariaDb
{
protected:
    // The settings root passed to each view that Ouvrir() creates.
    static inline const QString Racine = u"Software\\Essai\\Fenetres"_s;

    void SetUp() override
    {
        FenetresConsoleMariaDb::SetUp();
        // A fatal assertion only leaves the function it stands in. Without this check, and the
        // same one after Installer(), the set-up would go on over a database that is not there.
        if (HasFatalFailure())
            return;
        Installer({u"DOS001"_s});
        if (HasFatalFailure())
            return;
        TInstallationBases::InstallerBaseDsn(Cnx, DossierStructures(), u"DOS001"_s, Prefixe);
        // January and February get the same figures and a false flag. March, just below, gets true
        // and figures of its own, and is the period the view opens on: the commands run without
        // any navigation send 202403.
        for (const char* p : {"202401", "202402"})
            Avancement(1001, QLatin1String(p), false, 3, 3, 3, 3, 3, 3, 1, 1);
        Avancement(1001, u"202403"_s, true, 5, 5, 3, 1, 5, 1, 0, 0);
        // The lambda's parameter R hides the alias R of the menu rules inside its body, so
        // R::Something cannot be used there.
        qeltest::RemplirPaieEssai([this](const QString& R) { Paie(R); }, 1001);
        // A report callback that does nothing stands in during the tests; TearDown() puts an empty
        // function back, as the registration is static and outlives the fixture.
        TFrameZovivivazudDossier::EnregistrerRapportProduction([](const QString&, const QString&) {});
        // Registers the address of a member of this fixture, so TearDown() has to withdraw it
        // before the fixture is destroyed.
        TGestionDsnCom::Enregistrer(&Dsn);
        Bulletins.PresenceBulletins = true;
    }
    void TearDown() override
    {
        // Only the restore lock test registers an establishment choice, but it is cleared after
        // each test: the registration is static and would otherwise reach the next one.
        TMenuSalaries::EnregistrerChoixEtablissement({});
        TFrameZovivivazudDossier::EnregistrerRapportProduction({});
        TGestionDsnCom::Enregistrer(nullptr);
        // The base comes last, the reverse of SetUp(), once the static registrations made on top
        // of it are withdrawn.
        FenetresConsoleMariaDb::TearDown();
    }

    // Runs a query on the client file's payroll database through the client and returns its output
    // lines. The view knows nothing of such a change until it loads its grids again.
    QStringList Paie(const QString& Requete) { return Client(Nom(u"paie_dos001"_s), Requete); }

    std::unique_ptr<TFrameZovivivazudDossier> Ouvrir()
    {
        // The cast is unchecked: it relies on Creer() building this very class. The caller owns
        // the view, which is destroyed at the end of the test.
        return std::unique_ptr<TFrameZovivivazudDossier>(
            static_cast<TFrameZovivivazudDossier*>(TFrameZovivivazudDossier::Creer(u"DOS001"_s, Racine)));
    }

    // The items the menu shows on a row, "-" for the separator.
    static QString Visibles(TFrameZovivivazudDossier& V, int Ligne)
    {
        // Opening the menu is what computes the items of the row. Hiding it at once keeps a popup
        // from staying open, and does not alter the actions' own visible flags read below.
        TMenuSalaries& m = *V.MenuSalaries();
        m.AfficherMenu(Ligne, QPoint(10, 10));
        m.Menu()->hide();
        QStringList items;
        // Goes through the enumeration by number, so its values must run without a gap from 0 to
        // NbElements - 1. The items come out in that order, which the expected strings therefore
        // fix as well.
        for (int e = 0; e < R::NbElements; ++e) {
            QAction* a = m.Action(static_cast<R::TElement>(e));
            if (a->isVisible())
                items << (a->isSeparator() ? u"-"_s : qeltest::SansLettre(a->text()));
        }
        return items.join(u'|');
    }
    // A comment written behind the grid's back: seen only after a reload.
    void Marquer() { Paie(u"UPDATE DONNEES_ZOVIVIVAZUD_BULLETIN SET DSB_MEMO_COMMENTAIRE = 'Relu' WHERE DSB_ID = 2"_s); }
    // Tells whether the loaded rows hold the text that Marquer() wrote. The row is found by
    // contract 11 and not by its position; if that contract is not in the grid the answer is
    // false. It reads the model only and triggers no load.
    static bool Recharge(TFrameZovivivazudDossier& V)
    {
        const TModeleGrilleSalaries& m = *V.ModeleSalaries();
        for (int r = 0; r < m.rowCount(); ++r)
            if (m.Ligne(r).CttId == 11)
                return m.Texte(r, M::ColINFOS).contains(u"Relu"_s);
        return false;
    }
    void Deverrouiller() { Paie(u"DELETE FROM PARAM_DOSSIER WHERE PD_CLE = 'BLOQUE_ACCES_RESTAU'"_s); }

    TDsnMenu Dsn;
    qeltest::TServicesBulletinEssai Bulletins;
};

// The expected menus are put together from these pieces with '|' between items, so a missing,
// extra or misplaced item makes the whole comparison fail. These five open the menu of each
// contract row in the tests.
const QString FichesContrat = u"Fiche contrat|Fiche salarié|Variables contrat|Contrats de travail|Supprimer contrat"_s;
// The items of a payslip still to be validated, shown together or, when the next period is already
// calculated, cut down to the validation alone.
const QString AValider = u"Recalculer bulletin|Valider bulletin|Rouvrir la saisie"_s;
// The end shared by both establishment rows; the "-" is the separator as Visibles() writes it.
const QString FinEtab = u"Contrats de travail|-|Editions sur l'établissement"_s;

// Checks the menu row by row, then what changes it: a calculated next period and the restore lock.
// Under the lock the shortcuts and clicks must still reach the services, while the reload that
// follows each of them is refused.
TEST_F(MariaDbMenuSalaries, MenuDeChaqueLigneEtVerrouDeRestauration)
{
    auto vue = Ouvrir();
    // The expected list below is indexed by row, so the row count is settled first: an
    // establishment, its four contracts, then a second establishment.
    ASSERT_EQ(vue->ModeleSalaries()->rowCount(), 6);
    qeltest::MessagesCaptures messages;
    // One entry a row, in grid order. Row 1 offers "Bulletin non vu" and rows 3 and 4 "Bulletin
    // vu"; row 2 has neither, nor a payslip to view.
    const QStringList attendus{
        u"Fiche établissement|Visualiser bulletin|Recalculer bulletins|Valider bulletins|Dévalider bulletins|"
        "Rouvrir la saisie|Calculer la DSN|Virement de salaires|"_s
            + FinEtab,
        FichesContrat + u"|Visualiser bulletin|Bulletin non vu|Dévalider bulletin"_s,
        FichesContrat + u'|' + AValider,
        // Leaving in March.
        FichesContrat + u"|Visualiser bulletin|Bulletin vu|"_s + AValider + u"|Calculer la DSN fin de contrat unique"_s,
        FichesContrat + u"|Visualiser bulletin|Bulletin vu|"_s + AValider,
        // No contract row under it.
        u"Fiche établissement|Calculer la DSN|Virement de salaires|"_s + FinEtab,
    };
    for (int l = 0; l < 6; ++l) {
        SCOPED_TRACE(l);
        EXPECT_EQ(Visibles(*vue, l), attendus[l]);
        // Showing the menu must also make its row the current one, since the commands take their
        // contract or establishment from the current row.
        EXPECT_EQ(vue->GrilleSalaries()->currentIndex().row(), l);
    }
    EXPECT_TRUE(messages.Messages.isEmpty());

    // Outside the rows: nothing, the current row kept.
    vue->MenuSalaries()->AfficherMenu(-1, QPoint());
    EXPECT_FALSE(vue->MenuSalaries()->Menu()->isVisible());
    // Row 5 is where the loop above stopped, so an index of -1 has not moved the selection.
    EXPECT_EQ(vue->GrilleSalaries()->currentIndex().row(), 5);

    // February, whose next period holds calculated payslips: nothing to
    // recalculate or reopen.
    Bulletins.PeriodesSuivantesCalculees = {u"202403"_s};
    // Periods are numbered from 0 for January: 1 is February, and 2, further down, is March. The
    // grids are loaded explicitly after the change of period.
    vue->NaviguerPeriode(1);
    vue->ChargerGrilles();
    EXPECT_EQ(Visibles(*vue, 1), FichesContrat + u"|Valider bulletin"_s);
    // The grids are not loaded again here, yet the next menu differs. The question about the
    // following period is thus put to the services each time the menu is shown, not kept from the
    // load.
    Bulletins.PeriodesSuivantesCalculees.clear();
    EXPECT_EQ(Visibles(*vue, 1), FichesContrat + u'|' + AValider);

    // The restore lock: the menu does not open, the keys and clicks still
    // run their commands.
    vue->NaviguerPeriode(2);
    // March has to be loaded before the lock is written, because a load under the lock is refused,
    // as the messages at the end of this test show.
    vue->ChargerGrilles();
    Paie(u"INSERT INTO PARAM_DOSSIER (PD_CLE, PD_VALEUR) VALUES ('BLOQUE_ACCES_RESTAU', '1')"_s);
    vue->MenuSalaries()->AfficherMenu(4, QPoint());
    EXPECT_EQ(messages.Messages, QStringList{TMenuSalaries::MessageRestauration});
    EXPECT_FALSE(vue->MenuSalaries()->Menu()->isVisible());

    // Drops the lock's message, so that the list compared at the end holds only what the keys and
    // clicks produced.
    messages.Effacer();
    // The validation's question is accepted with mrOk and the devalidation's with mrYes, hence the
    // answer changed before each command.
    messages.Repondre(mrOk);
    vue->GrilleSalaries()->setCurrentIndex(vue->ModeleSalaries()->index(4, M::ColMATRICULE));
    QTest::keyClick(vue->GrilleSalaries(), Qt::Key_V, Qt::AltModifier);
    messages.Repondre(mrYes);
    vue->GrilleSalaries()->setCurrentIndex(vue->ModeleSalaries()->index(1, M::ColMATRICULE));
    QTest::keyClick(vue->GrilleSalaries(), Qt::Key_D, Qt::AltModifier);
    messages.Repondre(mrOk);
    // Emits the grid's own signal in place of a mouse click: the validation column on row 0
    // validates the whole establishment.
    emit vue->GrilleSalaries()->clicked(vue->ModeleSalaries()->index(0, M::ColVALID_BUL));
    // The chooser answers establishment 2 for DOS001, so the shortcut below works on 2 although
    // row 0, establishment 1, is the current one.
    TMenuSalaries::EnregistrerChoixEtablissement([](const QString& Code) { return Code == u"DOS001"_s ? 2 : 0; });
    QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::ControlModifier | Qt::AltModifier);
    // A QKeyEvent is created accepted. Without this line isAccepted() would be true even if the
    // view had left the key alone.
    f3.ignore();
    vue->ToucheAppuyee(&f3);
    EXPECT_TRUE(f3.isAccepted());
    // Each validation first calls BloquerDSNEtab, for a contract as for an establishment; the
    // devalidation has no such call before it. Four commands therefore give seven calls, the last
    // two of them on establishment 2.
    EXPECT_EQ(Bulletins.Appels,
              (QStringList{u"BloquerDSNEtab DOS001 202403 1001 1"_s, u"ValiderContrat DOS001 1001 1 14 202403 1"_s,
                           u"DevaliderContrat DOS001 202403 10"_s, u"BloquerDSNEtab DOS001 202403 1001 1"_s,
                           u"ValiderEtab DOS001 202403 1 1001 1"_s, u"BloquerDSNEtab DOS001 202403 1001 2"_s,
                           u"ValiderEtab DOS001 202403 2 1001 1"_s}));
    // Each command asks, runs, then its reload is refused with the lock's
    // own message, once.
    const QString etab =
        u"Voulez-vous valider les bulletins de l'établissement 00011-(E01) Siège ?\r\nLes bulletins vont être "
        "générés dans la GED et la DSN va se calculer.\r\nCette opération peut prendre quelques minutes."_s;
    // Seven messages for four commands: three ask and are then refused their reload. The shortcut
    // with the chosen establishment asks nothing, which leaves two refusals in a row at the end.
    EXPECT_EQ(
        messages.Messages,
        (QStringList{u"Voulez-vous valider le bulletin du salarié Roux Denis ?"_s, TVerrouRestauration::MessageRefus,
                     u"Êtes-vous sûr de vouloir dévalider ?"_s, TVerrouRestauration::MessageRefus, etab,
                     TVerrouRestauration::MessageRefus, TVerrouRestauration::MessageRefus}));
}

// Runs a table of commands, each from a freshly loaded grid, and compares the services' calls, the
// reload and the first message. The preview's callback and the window's own action are checked
// after the table.
TEST_F(MariaDbMenuSalaries, ChaqueCommandeAppelleLesServicesPuisRecharge)
{
    auto vue = Ouvrir();
    // One command and its expected outcome. The row is made current by showing its menu before
    // Commande runs.
    struct Cas
    {
        const char* Nom;
        int Ligne;
        std::function<void(TMenuSalaries&)> Commande;
        // Given to each question the command asks. Validations go on with mrOk, recalculation and
        // reopening with mrYes.
        int Reponse;
        // The full list of calls in order; an empty list requires that the command reached no
        // service.
        QStringList Appels;
        // Whether the grid must have been loaded again once the command returns.
        bool Recharge;
        // Compared with the first message only. An empty text means that the case does not check
        // messages.
        QString Message;
    };
    // Makes a command that triggers the item's action directly. The table also triggers items that
    // the row's menu does not list, such as the seen and not seen ones on establishment row 0.
    const auto menu = [](R::TElement E) {
        return [E](TMenuSalaries& m) { m.Action(E)->trigger(); };
    };
    const QString valider = u"Voulez-vous valider le bulletin du salarié Roux Denis ?"_s;
    // A contract row sends its contract's identifier, an establishment row the establishment's.
    // Viewing payslips uses one call for both: row 4 sends "1 202403 14", row 0 sends "1 202403
    // 0", where 0 in the contract's place means the whole establishment. For transfers the first
    // figure is 0 for salaries and 1 for advances, then come month 3 and year 2024.
    const QList<Cas> cas{
        {"valider un bulletin non calculé", 3, menu(R::Validation), mrOk, {}, false, TMenuSalaries::MessageCalculer},
        {"valider un bulletin non calculé (aucun bulletin)", 2, menu(R::Validation), mrOk, {}, false,
         TMenuSalaries::MessageCalculer},
        {"valider un bulletin, annulé", 4, menu(R::Validation), mrCancel, {}, false, valider},
        {"valider un bulletin", 4, menu(R::Validation), mrOk,
         {u"BloquerDSNEtab DOS001 202403 1001 1"_s, u"ValiderContrat DOS001 1001 1 14 202403 1"_s}, true, valider},
        {"valider les bulletins d'un établissement, annulé", 0, menu(R::Validation), mrCancel, {}, false, {}},
        {"recalculer, non", 4, menu(R::RecalculerBulletin), mrNo, {}, false,
         u"Êtes-vous sûr de vouloir recalculer ?"_s},
        {"recalculer un contrat", 4, menu(R::RecalculerBulletin), mrYes, {u"RecalculContrat DOS001 202403 14 1001"_s},
         true, u"Êtes-vous sûr de vouloir recalculer ?"_s},
        {"recalculer un établissement", 0, menu(R::RecalculerBulletin), mrYes,
         {u"RecalculerEtab DOS001 202403 1 1001"_s}, true, {}},
        {"rouvrir, non", 4, menu(R::RouvrirSaisie), mrNo, {}, false, u"Êtes-vous sûr de vouloir rouvrir la saisie ?"_s},
        {"rouvrir un contrat", 4, menu(R::RouvrirSaisie), mrYes, {u"InvaliderContrat DOS001 202403 14"_s}, true, {}},
        {"bulletin vu", 3, menu(R::BulletinVu), mrOk, {u"BulletinVu DOS001 202403 13"_s}, true, {}},
        {"bulletin non vu", 1, menu(R::BulletinNonVu), mrOk, {u"BulletinNonVu DOS001 202403 10"_s}, true, {}},
        {"bulletins vus", 0, menu(R::BulletinVu), mrOk, {u"BulletinEtabVu DOS001 202403 1"_s}, true, {}},
        {"bulletins non vus", 0, menu(R::BulletinNonVu), mrOk, {u"BulletinEtabNonVu DOS001 202403 1"_s}, true, {}},
        {"visualiser un bulletin", 4, menu(R::VisualiserBulletin), mrOk,
         {u"GenererBulletins DOS001 1001 1 202403 14 0 1 0"_s, u"BulletinVu DOS001 202403 14"_s}, true, {}},
        {"visualiser les bulletins de l'établissement", 0, menu(R::VisualiserBulletin), mrOk,
         {u"GenererBulletins DOS001 1001 1 202403 0 0 1 0"_s, u"BulletinEtabVu DOS001 202403 1"_s}, true, {}},
        {"clic sur l'aperçu", 4, [](TMenuSalaries& m) { m.CliquerCellule(4, M::ColVOIR_BUL); }, mrOk,
         {u"GenererBulletins DOS001 1001 1 202403 14 0 1 0"_s, u"BulletinVu DOS001 202403 14"_s}, true, {}},
        {"double clic sur l'aperçu: pas de rechargement", 4,
         [](TMenuSalaries& m) { m.DoubleCliquerCellule(4, M::ColVOIR_BUL); }, mrOk,
         {u"GenererBulletins DOS001 1001 1 202403 14 0 1 0"_s, u"BulletinVu DOS001 202403 14"_s}, false, {}},
        {"clic sans image", 2, [](TMenuSalaries& m) { m.CliquerCellule(2, M::ColVOIR_BUL); }, mrOk, {}, false, {}},
        {"virement de salaires", 0, menu(R::VirementSalaires), mrOk,
         {u"AfficherGenerationVirements 0 3 2024 00011 1"_s}, false, {}},
        {"virement des acomptes", 0, menu(R::VirementAcomptes), mrOk,
         {u"AfficherGenerationVirements 1 3 2024 00011 1"_s}, false, {}},
        {"double clic sur le virement", 0, [](TMenuSalaries& m) { m.DoubleCliquerCellule(0, M::ColGENER_VIR); }, mrOk,
         {u"AfficherGenerationVirements 0 3 2024 00011 1"_s}, false, {}},
    };
    qeltest::MessagesCaptures messages;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        vue->ChargerGrilles();
        Paie(u"UPDATE DONNEES_ZOVIVIVAZUD_BULLETIN SET DSB_MEMO_COMMENTAIRE = '' WHERE DSB_ID = 2"_s);
        // Brings the emptied comment into the model. Otherwise the "Relu" shown by an earlier case
        // that reloaded would pass for a reload of this one.
        vue->ChargerGrilles();
        // Stops the test if the mark is still visible, as the reload check would then prove
        // nothing.
        ASSERT_FALSE(Recharge(*vue));
        Bulletins.Appels.clear();
        messages.Effacer();
        messages.Repondre(c.Reponse);
        vue->MenuSalaries()->AfficherMenu(c.Ligne, QPoint());
        vue->MenuSalaries()->Menu()->hide();
        // Written after the last load and just before the command, so only a load made by the
        // command itself can show it.
        Marquer();
        c.Commande(*vue->MenuSalaries());
        EXPECT_EQ(Bulletins.Appels, c.Appels);
        EXPECT_EQ(Recharge(*vue), c.Recharge);
        if (!c.Message.isEmpty()) {
            // value(0) gives an empty text when there was no message, so a missing question shows
            // as a failed comparison and not as an access out of range.
            EXPECT_EQ(messages.Messages.value(0), c.Message);
        }
    }
    // The window's "Rouvrir la saisie" on an establishment row.
    Bulletins.Appels.clear();
    messages.Repondre(mrYes);
    vue->GrilleSalaries()->setCurrentIndex(vue->ModeleSalaries()->index(0, M::ColMATRICULE));
    // This entry point takes the current row, like the menu: row 0 leads to the establishment's
    // call with identifier 1, not to a contract's.
    vue->ActionRouvrirSaisie();
    EXPECT_EQ(Bulletins.Appels, QStringList{u"InvaliderEtab DOS001 202403 1"_s});
    // The preview's validation reloads the view.
    Marquer();
    // The callback was left in the double by an earlier preview. Its presence is asserted first
    // because it is called on the next line.
    ASSERT_TRUE(Bulletins.SurValidation);
    Bulletins.SurValidation();
    EXPECT_TRUE(Recharge(*vue));
    EXPECT_EQ(vue->MenuSalaries()->ListeEdition().size(), 4u);
}

// Follows a devalidation from its question to the DSN rows: refused, then accepted for one
// contract, then for its establishment. The calls to the services, the rows left and the
// identifiers sent to the DSN facade must agree at each step.
TEST_F(MariaDbMenuSalaries, DevalidationPuisLignesDsnSupprimees)
{
    // Six rows that differ in one respect each. Contract 10 owns 1 and 2, the latter in state 120;
    // 3 belongs to contract 14; 4 has contract 0, the establishment's own; 5 is establishment 2's;
    // 6 is February's. The DSN identifiers 201 to 206 follow the row numbers.
    Paie(u"INSERT INTO donnees_zovivivazud_dsn (DSD_ID, DSD_PERIODE, ETAB_ID, CTT_ID, EVTS_ID, DSN_ID, DSD_I_ETAT, "
         "DSD_NATURE, DSD_CHAMP, DSD_TYPE) VALUES "
         "(1, '202403', 1, 10, 0, 201, 40, '07', '01', '01'), (2, '202403', 1, 10, 0, 202, 120, '02', '01', '01'), "
         "(3, '202403', 1, 14, 0, 203, 40, '07', '01', '01'), (4, '202403', 1, 0, 0, 204, 50, '01', '01', '01'), "
         "(5, '202403', 2, 0, 0, 205, 50, '01', '01', '01'), (6, '202402', 1, 10, 0, 206, 40, '07', '01', '01')"_s);
    // The labels the DSN grid shows.
    const auto commune = [&](const QString& R) { Client(Nom(u"c_paieqel"_s), R); };
    // Links the three data types to their segments. The natures, type and field labelled in the
    // next statement are the codes used by the six rows above.
    commune(u"INSERT INTO DSN_CONTROLE (DC_DATATYPE, DC_I_PHASE, DC_SEGMENT) VALUES ('NAT', 3, 'S20.G00.05.001'), "
            "('TYP', 3, 'S20.G00.05.002'), ('CHP', 3, 'S20.G00.05.008')"_s);
    commune(u"INSERT INTO LISTE_DSN (LD_DATATYPE, LD_I_PHASE, LD_VALEUR, LD_LIB) VALUES ('NAT', 3, '01', 'DSN "
            "mensuelle'), ('NAT', 3, '02', 'Fin du contrat'), ('NAT', 3, '07', 'FCTU'), ('TYP', 3, '01', 'Normale'), "
            "('CHP', 3, '01', 'Totale')"_s);
    // Queries the table anew at each call, in a fixed order, so the lists can be compared
    // directly.
    const auto lignes = [&] { return Paie(u"SELECT DSD_ID FROM donnees_zovivivazud_dsn ORDER BY DSD_ID"_s); };
    auto vue = Ouvrir();
    qeltest::MessagesCaptures messages(mrNo);
    vue->MenuSalaries()->AfficherMenu(1, QPoint());
    vue->MenuSalaries()->Menu()->hide();
    vue->MenuSalaries()->Action(R::DevaliderBulletin)->trigger();
    // The controls' question answered No: nothing.
    EXPECT_FALSE(messages.Messages.isEmpty());
    // The refusal must stop the command before the services, and so before any DSN row is touched.
    EXPECT_TRUE(Bulletins.Appels.isEmpty());
    EXPECT_EQ(lignes(), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s}));

    // The contract's rows of the period and its establishment's own, but
    // the accepted one; the contract's first.
    messages.Repondre(mrYes);
    // Triggered again without showing the menu: row 1 is still the current one.
    vue->MenuSalaries()->Action(R::DevaliderBulletin)->trigger();
    EXPECT_EQ(Bulletins.Appels, QStringList{u"DevaliderContrat DOS001 202403 10"_s});
    // Rows 1 and 4 are gone. Row 2 stays for its state, 3 for its contract, 5 for its
    // establishment and 6 for its period.
    EXPECT_EQ(lignes(), (QStringList{u"2"_s, u"3"_s, u"5"_s, u"6"_s}));
    EXPECT_EQ(Dsn.Supprimees, (QList<qint64>{201, 204}));

    // The establishment's: every contract's, not the other
    // establishment's nor February's.
    Bulletins.Appels.clear();
    vue->MenuSalaries()->AfficherMenu(0, QPoint());
    vue->MenuSalaries()->Menu()->hide();
    // The answer is still the Yes given before the contract's devalidation.
    vue->MenuSalaries()->Action(R::DevaliderBulletin)->trigger();
    EXPECT_EQ(Bulletins.Appels, QStringList{u"DevaliderEtab DOS001 202403 1"_s});
    EXPECT_EQ(lignes(), (QStringList{u"2"_s, u"5"_s, u"6"_s}));
    // Row 4 went with the contract, so only contract 14's row 3 was left to delete, and its 203 is
    // added to the two earlier identifiers.
    EXPECT_EQ(Dsn.Supprimees, (QList<qint64>{201, 204, 203}));
}

// Checks which address each command opens, with its parameters, without starting a browser, then
// what happens when there is no base address.
TEST_F(MariaDbMenuSalaries, PagesWeb)
{
    Cabinet->UrlPages = u"https://paie.essai/"_s;
    qeltest::TUrls urls;
    // Qt hands each https address to the "Ouvrir" method of this object, looked up by name,
    // instead of the system's browser.
    QDesktopServices::setUrlHandler(u"https"_s, &urls, "Ouvrir");
    auto vue = Ouvrir();
    qeltest::MessagesCaptures messages;
    const auto ouvrir = [&](int Ligne, R::TElement E) {
        vue->MenuSalaries()->AfficherMenu(Ligne, QPoint());
        vue->MenuSalaries()->Menu()->hide();
        vue->MenuSalaries()->Action(E)->trigger();
    };
    ouvrir(0, R::FicheEtablissement);
    ouvrir(1, R::FicheSalarie);
    ouvrir(3, R::FicheContrat);
    ouvrir(4, R::VariablesContrat);
    // The window's action: nothing on an establishment row.
    vue->GrilleSalaries()->setCurrentIndex(vue->ModeleSalaries()->index(5, M::ColMATRICULE));
    // The row is an establishment, so no address may come of this call; the same action on row 1
    // gives the fifth and last one.
    vue->ActionOuvrirVariablesContrat();
    vue->GrilleSalaries()->setCurrentIndex(vue->ModeleSalaries()->index(1, M::ColMATRICULE));
    vue->ActionOuvrirVariablesContrat();
    // The handler is registered for the whole process and points to a local object, so it must be
    // removed before that object goes.
    QDesktopServices::unsetUrlHandler(u"https"_s);
    QStringList ouvertes;
    for (const QUrl& u : urls.Ouvertes)
        ouvertes << u.toString();
    // The identifiers come from the row: row 3 is contract 13 of employee 3, which gives ID=13,
    // IDSALARIE=3 and IDCONTRAT=13.
    EXPECT_EQ(ouvertes,
              (QStringList{u"https://paie.essai/etablissement?DOSSIER=DOS001&ID=1&IDETABLISSEMENT=1&NIVEAU=FICHE-ETAB"_s,
                           u"https://paie.essai/salarie?DOSSIER=DOS001&ID=1&IDSALARIE=1&NIVEAU=FICHE-SALARIE"_s,
                           u"https://paie.essai/contrat?DOSSIER=DOS001&ID=13&IDSALARIE=3&IDCONTRAT=13&NIVEAU=FICHE-CONTRAT"_s,
                           u"https://paie.essai/variables?DOSSIER=DOS001&ID=14&IDCONTRAT=14&NIVEAU=VAR-CTT"_s,
                           u"https://paie.essai/variables?DOSSIER=DOS001&ID=10&IDCONTRAT=10&NIVEAU=VAR-CTT"_s}));
    EXPECT_TRUE(messages.Messages.isEmpty());

    // No address from the component: said, nothing opened.
    Cabinet->UrlPages.clear();
    ouvrir(1, R::FicheSalarie);
    EXPECT_EQ(messages.Messages.size(), 1);
}

// Each entry of the work contracts submenu must send the establishment's contracts of its own kind
// to the editing engine, in a single call.
TEST_F(MariaDbMenuSalaries, ContratsDeTravailParType)
{
    // ELT picks the text at the given position: contract 10 takes the first of each list, '01' and
    // '10', contract 14 the fifth, '91' and '42'. Outside 1 to 5 it gives NULL, so this runs
    // before contracts 20 to 22 are added.
    Paie(u"UPDATE CONTRAT SET CTT_NATURE_CONTRAT = ELT(CTT_ID - 9, '01', '02', '07', '10', '91'), "
         "CTT_MODALITE_EXERCICE = ELT(CTT_ID - 9, '10', '20', '99', '41', '42')"_s);
    // Contract 20 fits the first kind but belongs to establishment 2; 21 is the one that fills the
    // third kind; 22 has nature '03', which is in neither list of natures. Only 21 may be printed.
    Paie(u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_NATURE_CONTRAT, CTT_MODALITE_EXERCICE) VALUES "
         "(20, 1, 2, '01', '10'), (21, 2, 1, '60', '99'), (22, 3, 1, '03', '10')"_s);
    qeltest::TMoteurEditionEssai moteur;
    auto vue = Ouvrir();
    qeltest::MessagesCaptures messages;
    // In the order of the submenu's entries, as the loop uses one index for both: two groups of
    // natures, each with two groups of working time.
    const struct
    {
        const char* Natures;
        const char* Modalites;
    } types[] = {{"'01','07','09','82','91'", "'10','99'"},
                 {"'01','07','09','82','91'", "'20','41','42'"},
                 {"'02','10','60','92'", "'10','99'"},
                 {"'02','10','60','92'", "'20','41','42'"}};
    for (int t = 0; t < R::NbTypesContrat; ++t) {
        SCOPED_TRACE(t);
        moteur.Appels.clear();
        vue->MenuSalaries()->AfficherMenu(0, QPoint());
        vue->MenuSalaries()->Menu()->hide();
        vue->MenuSalaries()->MenuContratsTravail()->actions().at(t)->trigger();
        // The expected contracts are read from the table with the kind's own criteria, so they
        // follow the test data.
        const QStringList attendus =
            Paie(u"SELECT CTT_ID FROM CONTRAT WHERE ETAB_ID = 1 AND CTT_NATURE_CONTRAT IN (%1) AND "
                 "CTT_MODALITE_EXERCICE IN (%2) ORDER BY CTT_ID"_s.arg(QLatin1String(types[t].Natures),
                                                                      QLatin1String(types[t].Modalites)));
        // A kind without any contract would only bring a message, and the check of the call below
        // would have nothing to compare.
        ASSERT_FALSE(attendus.isEmpty());
        ASSERT_EQ(moteur.Appels.size(), 1);
        EXPECT_TRUE(moteur.Appels.first().startsWith(u"AppelEditionContrat DOS001 "_s));
        // The recorded call reads "AppelEditionContrat DOS001 id,id": skipping two words leaves
        // the identifiers. They are sorted as numbers, as the query sorts them, so the order of
        // the call does not matter.
        QStringList ids = moteur.Appels.first().section(u' ', 2).split(u',');
        std::sort(ids.begin(), ids.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
        EXPECT_EQ(ids, attendus);
    }
    // One contract's documents.
    moteur.Appels.clear();
    vue->MenuSalaries()->AfficherMenu(4, QPoint());
    vue->MenuSalaries()->Menu()->hide();
    vue->MenuSalaries()->Action(R::ContratDeTravailSal)->trigger();
    EXPECT_EQ(moteur.Appels, QStringList{u"AppelEditionContrat DOS001 14"_s});
    // The second establishment has no contract of a kind: said.
    moteur.Appels.clear();
    vue->MenuSalaries()->AfficherMenu(5, QPoint());
    vue->MenuSalaries()->Menu()->hide();
    // The second kind is asked for because contract 20 gives this establishment one of the first.
    vue->MenuSalaries()->MenuContratsTravail()->actions().at(1)->trigger();
    EXPECT_TRUE(moteur.Appels.isEmpty());
    // The captured messages are not cleared in this test, so a count of one also shows that the
    // earlier prints said nothing.
    EXPECT_EQ(messages.Messages.size(), 1);
}

// Deletes a contract's stored documents in three situations: none stored, refused, accepted. The
// grid may be loaded again only in the last.
TEST_F(MariaDbMenuSalaries, SuppressionDesDocumentsDeContrat)
{
    Cabinet->DocumentsContrat.insert(14, {u"501"_s, u"502"_s});
    // Contract 13's document is there to show that deleting those of contract 14 leaves it in
    // place.
    Cabinet->DocumentsContrat.insert(13, {u"503"_s});
    auto vue = Ouvrir();
    qeltest::MessagesCaptures messages(mrNo);
    // The mark is written between the menu and the command, so Recharge() afterwards reports on
    // this command alone.
    const auto supprimer = [&](int Ligne) {
        vue->MenuSalaries()->AfficherMenu(Ligne, QPoint());
        vue->MenuSalaries()->Menu()->hide();
        Marquer();
        vue->MenuSalaries()->Action(R::SuppContratSal)->trigger();
    };
    supprimer(1);
    // Contract 10 has no document: the user is told so, and the question of confirmation is not
    // put.
    EXPECT_EQ(messages.Messages, QStringList{TMenuSalaries::MessageAucunContrat});
    EXPECT_FALSE(Recharge(*vue));
    messages.Effacer();
    supprimer(4);
    EXPECT_EQ(messages.Messages, QStringList{u"Confirmez-vous la suppression ?"_s});
    EXPECT_TRUE(Cabinet->DocumentsSupprimes.isEmpty());
    EXPECT_FALSE(Recharge(*vue));
    messages.Repondre(mrYes);
    supprimer(4);
    // Both documents are deleted one by one, each with the client file's code, in the order
    // stored.
    EXPECT_EQ(Cabinet->DocumentsSupprimes, (QStringList{u"501 DOS001"_s, u"502 DOS001"_s}));
    EXPECT_TRUE(Cabinet->DocumentsContrat.value(14).isEmpty());
    EXPECT_EQ(Cabinet->DocumentsContrat.value(13), QStringList{u"503"_s});
    EXPECT_TRUE(Recharge(*vue));
}

} // namespace
