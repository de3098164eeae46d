// The twelve lists of the payment frame as one table, each over a payment
// that holds a row of it already (a production row entered otherwise where
// the list knows them): the add and its defaults, the leave check of a draft
// and its removal without any call to the data service, the post, the
// removal of a stored row with its children, the exclusion of a production
// row and its inclusion again, the marker's click. Then a declaration no
// longer editable: nothing editable, nothing marked, nothing written.
#include "bridge/runtime/Right.h"
#include "dsn/screens/tests/VersementDsnEssai.h"
#include "testsupport/CapturesFenetres.h"
#include "ui/controls/EditMonnaie.h"
#include "ui/theme/DataModuleTheme.h"

#include <QHeaderView>
#include <QStyle>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <vector>

namespace {

// Fixture that gives the payment VerId rows in the lists and records the names of the write calls
// made to the data service. Tests that prove nothing was written clear Ecritures after their
// setup, act on the frame, then expect the list to be still empty.
class MariaDbListesVersementDsn : public qeltest::VersementDsnEssai
{
protected:
    void SetUp() override
    {
        VersementDsnEssai::SetUp();
        if (HasFatalFailure())
            return;
        // MIN returns one row even when nothing matches, with a NULL value, so the check below
        // looks for the text NULL as well as for an empty result.
        Lien = Valeur(QStringLiteral("SELECT MIN(l.DCC_ID) FROM DECLARATION_CONTRAT_CAISSE l JOIN DECLARATION_CAISSE c "
                                     "ON c.DC_ID = l.DC_ID WHERE c.DSN_ID = %1")
                          .arg(DsnId));
        ASSERT_FALSE(Lien.isEmpty() || Lien == u"NULL") << "aucun lien contrat-organisme";
        RemunerationsProduites();
        // One row of each list: produced ones entered otherwise, by hand
        // where the list has no production.
        Sql(QStringLiteral(
                "DELETE FROM ELT_REVENU_NET WHERE VER_ID = %1; DELETE FROM REVENU_BRUT WHERE VER_ID = %1; DELETE c "
                "FROM "
                "COTISATION_PROPORTIONNELLE c JOIN BASE_ASSUJETTIE b ON b.BA_ID = c.BA_ID WHERE b.VER_ID = %1; DELETE "
                "c FROM CPLT_BASE_ASSUJETTIE c JOIN BASE_ASSUJETTIE b ON b.BA_ID = c.BA_ID WHERE b.VER_ID = %1; "
                "DELETE FROM BASE_ASSUJETTIE WHERE VER_ID = %1; DELETE FROM REGULARISATION_PAS WHERE VER_ID = %1; "
                "DELETE b FROM BASE_ASSUJ_RETRAITE_A_TORT b JOIN PER_AFFIL_RETRAITE_A_TORT p ON p.PARAT_ID = "
                "b.PARAT_ID WHERE p.VER_ID = %1; DELETE FROM PER_AFFIL_RETRAITE_A_TORT WHERE VER_ID = %1; DELETE FROM "
                "BASE_ASSUJ_REG_VIEILL_A_TORT WHERE VER_ID = %1; "
                "INSERT INTO ELT_REVENU_NET (VER_ID, ERN_TYPE_ELT_REVENU_NET, ERN_DATE_DEB, ERN_DATE_FIN, "
                "ERN_R_MTT_CALC, ERN_R_MTT_SAISI) VALUES (%1, '01', '20240301', '20240331', 50, 60); "
                "INSERT INTO REVENU_BRUT (VER_ID, RB_TYPE_REVENU, RB_DATE_DEB_RATT, RB_DATE_FIN_RATT, "
                "RB_R_MONTANT_CALC, RB_R_MONTANT_SAISI) VALUES (%1, '03', '20240301', '20240331', 70, 75); "
                "INSERT INTO BASE_ASSUJETTIE (VER_ID, BA_CODE, BA_DATE_DEB_RATT, BA_DATE_FIN_RATT, BA_R_MONTANT_CALC, "
                "BA_R_MONTANT_SAISI) VALUES (%1, '02', '20240301', '20240331', 3000, 3100); "
                "INSERT INTO CPLT_BASE_ASSUJETTIE (BA_ID, CBA_TYPE_CBA, CBA_R_MONTANT_CALC, CBA_R_MONTANT_SAISI) "
                "SELECT BA_ID, '01', 100, 120 FROM BASE_ASSUJETTIE WHERE VER_ID = %1; "
                "INSERT INTO COTISATION_PROPORTIONNELLE (BA_ID, CP_CODE, DCC_ID, CP_R_ASS_MONTANT_CALC, "
                "CP_R_ASS_MONTANT_SAISI, CP_R_COT_MONTANT_CALC, CP_R_TX_COT_CALC) SELECT BA_ID, '045', %2, 3000, "
                "3100, 30, 1 FROM BASE_ASSUJETTIE WHERE VER_ID = %1; "
                "INSERT INTO REGULARISATION_PAS (VER_ID, RP_DATE_MOIS, RP_TYPE_REG_PAS, RP_R_MTT) VALUES (%1, "
                "'202401', '01', -10); "
                "INSERT INTO PER_AFFIL_RETRAITE_A_TORT (VER_ID, PARAT_DATE_DEB, PARAT_DATE_FIN) VALUES (%1, "
                "'20240101', '20240131'); "
                "INSERT INTO BASE_ASSUJ_RETRAITE_A_TORT (PARAT_ID, BARAT_CODE, BARAT_R_MONTANT) SELECT PARAT_ID, '02', "
                "10 FROM PER_AFFIL_RETRAITE_A_TORT WHERE VER_ID = %1; "
                "INSERT INTO BASE_ASSUJ_REG_VIEILL_A_TORT (VER_ID, BARVAT_CODE, BARVAT_R_MONTANT) VALUES (%1, '02', "
                "20)")
                .arg(VerId)
                .arg(Lien));
        // The data service's writes, as the bridge routes them.
        TRight::DefinirObservateur([this](const TRight::TAppelRoute& A) {
            // Only calls whose name begins with one of the three write prefixes are kept, so reads
            // made while the frame loads or repaints do not disturb the checks. A new kind of
            // write under another prefix would go unnoticed here.
            if (A.Genre == TRight::TGenreAppel::Appel
                && (A.Membre.startsWith(u"Sauver") || A.Membre.startsWith(u"Ajouter")
                    || A.Membre.startsWith(u"Supprimer")))
                Ecritures << A.Membre;
        });
    }
    void TearDown() override
    {
        // The observer is set on the class TRight, not on an object of this test, and its lambda
        // holds this. It is removed first so that no call made during or after the teardown
        // reaches a fixture that is going away.
        TRight::DefinirObservateur({});
        VersementDsnEssai::TearDown();
    }

    // Fills the markers of a case's text. Text without a marker comes back unchanged, so it can be
    // applied to every typed cell: with link 7, 076|{L}|12.5 becomes 076|7|12.5. Without an id,
    // {I} is replaced by nothing, so a query on children is only usable once the new row's id is
    // known.
    QString Remplacer(const char* Texte, const QString& Id = QString()) const
    {
        return QString::fromUtf8(Texte)
            .replace(QStringLiteral("{V}"), QString::number(VerId))
            .replace(QStringLiteral("{L}"), Lien)
            .replace(QStringLiteral("{I}"), Id);
    }

    // A left click in the middle of a cell (Ligne: the list's row).
    static void Cliquer(TQELLiveGrid& G, int Colonne, int Ligne)
    {
        // Model coordinates, which do not count the grid's fixed rows. Scrolling comes before
        // visualRect() because the click is aimed at the viewport, and a cell out of view has no
        // point there to click on.
        const QModelIndex i = G.model()->index(Ligne, Colonne);
        G.scrollTo(i);
        QTest::mouseClick(G.viewport(), Qt::LeftButton, {}, G.visualRect(i).center());
    }

    // Id of a contract-organism link of this declaration, kept as text because it only goes into
    // SQL and typed cells.
    QString Lien;
    // Names of the write calls in the order they were routed, added to by the observer until a
    // test clears them.
    QStringList Ecritures;
};

using Acces = TListeVersementDsn& (TFrameVersementDsn::*)() const;
using Cellules = std::vector<std::pair<int, const char*>>;

// One list as the tests see it: how to reach it, what to type, what must be stored. The optional
// texts default to an empty string and not to a null pointer, because the tests read their first
// character to know whether the step applies.
struct CasListe
{
    // More than a trace label: KeysInAnEmptyListActOnNoRow looks its list of ignoring grids up by
    // this name, so a renamed case must be renamed there too.
    const char* Nom;
    // Accessor called on the frame of the moment, since the main test builds a new frame for each
    // case and a stored reference would dangle.
    Acces Liste;
    // Object name of the tab page, compared as it stands with the active page's name. Several
    // lists may share a page.
    const char* Onglet;
    // Names of the actions, resolved through Action() on the current frame.
    const char* Ajout;
    const char* Suppr;
    // The payment's rows of the list, id first ({V} the payment).
    const char* Lignes;
    // The row stored at once by the add (empty: a draft until its code).
    const char* Immediat;
    // The leave check's warning of a row without its code.
    const char* Message;
    // Column and text pairs, written from first to last in the form a user types, such as 12,5 or
    // 01/03/2024. Columns not listed keep the defaults given by the add.
    Cellules Saisie;
    // The new row once posted ({L} the contract-organism link).
    const char* Attendu;
    // Exact text of the confirmation, expected as the only message when the stored row is removed.
    const char* Question;
    // A child added under the new row: its add, its list, its code, and
    // the count of the new row's children ({I} its id).
    const char* AjoutEnfant = "";
    // Null when the list has no child; it is called only when AjoutEnfant is not empty, so the two
    // must be filled together.
    Acces ListeEnfant = nullptr;
    const char* CodeEnfant = "";
    const char* Enfants = "";
    // The production row (first row): its exclusion, its marker's column and
    // whether one of its entered values is set.
    const char* Exclusion = "";
    // Below zero when there is no marker to click. Otherwise Saisis must be filled too, with a
    // count that goes from 1 to 0 at the click.
    int ColMarque = -1;
    const char* Saisis = "";
    // Makes the list's parent row current.
    std::function<void(TFrameVersementDsn&)> Avant = {};
};

// The table shared by the tests below, built on the first call and handed out by constant
// reference. Its order is the order in which the lists are exercised.
const std::vector<CasListe>& Cas()
{
    using F = TFrameVersementDsn;
    // The values are positional, so a field inserted in the middle of CasListe shifts every entry.
    // An entry may stop early when the defaults suit: régularisation ends at its question and so
    // has no child, exclusion or marker. Attendu mixes typed text and defaults: revenu net types
    // only 02 and 12,5, and the two dates in 02|20240301|20240331|12.5 come from the add.
    static const std::vector<CasListe> cas = {
        {"rémunération",
         &F::Remunerations,
         "TabSheetRemuneration",
         "MenuItemAjoutRemContrat",
         "MenuItemSupprRem",
         "SELECT REM_ID, REM_TYPE_REM, REM_DATE_DEB, REM_DATE_FIN, LS_ID FROM REMUNERATION WHERE VER_ID = {V} ORDER BY "
         "REM_ID",
         "",
         "Le type doit être renseigné.",
         {{0, "002"}, {1, "01/03/2024"}, {2, "31/03/2024"}},
         "002|20240301|20240331|0",
         "Êtes-vous sûr de vouloir supprimer la rémunération ?",
         "MenuItemAjoutAct",
         &F::Activites,
         "02",
         "SELECT COUNT(*) FROM ACTIVITE WHERE REM_ID = {I}",
         "SELECT REM_B_EXCLURE <> 0 FROM REMUNERATION WHERE VER_ID = {V} AND REM_TYPE_REM = '001'",
         11,
         "SELECT COUNT(*) FROM REMUNERATION WHERE VER_ID = {V} AND REM_TYPE_REM = '001' AND "
         "COALESCE(REM_R_H_SUPP_SAISI, REM_R_MONTANT_SAISI, REM_R_FP_TX_REM_POS_STATUT_SAISI, "
         "REM_R_TX_COND_CENT_NUCL_SAISI, REM_R_TX_MAJ_RESID_SAISI, REM_R_TX_REM_COT_SAISI) IS NOT NULL"},
        {"activité",
         &F::Activites,
         "TabSheetRemuneration",
         "MenuItemAjoutAct",
         "MenuItemSupprAct",
         "SELECT a.ACT_ID, a.ACT_TYPE_ACT, a.ACT_UNITE FROM ACTIVITE a JOIN REMUNERATION r ON r.REM_ID = a.REM_ID "
         "WHERE r.VER_ID = {V} ORDER BY a.ACT_ID",
         "",
         "Le type doit être renseigné.",
         {{0, "02"}, {1, "21"}},
         "02|21",
         "Êtes-vous sûr de vouloir supprimer la ligne de détail de la rémunération ?",
         "",
         nullptr,
         "",
         "",
         "SELECT a.ACT_B_EXCLURE <> 0 FROM ACTIVITE a JOIN REMUNERATION r ON r.REM_ID = a.REM_ID WHERE r.VER_ID = "
         "{V} AND a.ACT_R_MESURE_CALC <> 0",
         -1,
         "",
         // Under the produced line of type "002".
         [](F& f) { f.Remunerations().Adaptateur().SetItemIndex(1); }},
        {"revenu net",
         &F::RevenusNets,
         "TabSheetRevenuNet",
         "MenuItemAjoutEltRevenuNet",
         "MenuItemSupprEltRevenuNet",
         "SELECT ERN_ID, ERN_TYPE_ELT_REVENU_NET, ERN_DATE_DEB, ERN_DATE_FIN, ERN_R_MTT_SAISI FROM ELT_REVENU_NET "
         "WHERE VER_ID = {V} ORDER BY ERN_ID",
         "",
         "Le type doit être renseigné.",
         {{0, "02"}, {3, "12,5"}},
         "02|20240301|20240331|12.5",
         "Êtes-vous sûr de vouloir supprimer la ligne de l'élément de revenu net ?",
         "",
         nullptr,
         "",
         "",
         "SELECT ERN_B_EXCLURE <> 0 FROM ELT_REVENU_NET WHERE VER_ID = {V} AND ERN_R_MTT_CALC <> 0",
         4,
         "SELECT COUNT(*) FROM ELT_REVENU_NET WHERE VER_ID = {V} AND ERN_R_MTT_SAISI IS NOT NULL AND ERN_R_MTT_CALC "
         "<> 0"},
        {"prime",
         &F::Primes,
         "TabSheetPrime",
         "MenuItemAjoutPrime",
         "MenuItemSupprPrime",
         "SELECT PRI_ID, PRI_TYPE_PRIME, PRI_DATE_DEB_RATT, PRI_DATE_FIN_RATT, PRI_DATE_VERS_ORIGINE, "
         "PRI_R_MONTANT_SAISI FROM PRIME WHERE VER_ID = {V} ORDER BY PRI_ID",
         "",
         "Le type de prime doit être renseigné.",
         {{0, "027"}, {4, "45,5"}},
         "027|20240301|20240331|20240328|45.5",
         "Êtes-vous sûr de vouloir supprimer la prime ?",
         "",
         nullptr,
         "",
         "",
         "SELECT PRI_B_EXCLURE <> 0 FROM PRIME WHERE VER_ID = {V} AND PRI_R_MONTANT_CALC <> 0",
         5,
         "SELECT COUNT(*) FROM PRIME WHERE VER_ID = {V} AND PRI_R_MONTANT_SAISI IS NOT NULL AND PRI_R_MONTANT_CALC <> "
         "0"},
        {"revenu brut",
         &F::RevenusBruts,
         "TabSheetRevenuBrut",
         "MenuItemAjoutRevenu",
         "MenuItemSupprRevenu",
         "SELECT RB_ID, RB_TYPE_REVENU, RB_DATE_DEB_RATT, RB_DATE_FIN_RATT, RB_R_MONTANT_SAISI FROM REVENU_BRUT WHERE "
         "VER_ID = {V} ORDER BY RB_ID",
         "",
         "Le type doit être renseigné.",
         {{0, "10"}, {3, "7"}},
         "10|20240301|20240331|7",
         "Êtes-vous sûr de vouloir supprimer la ligne de revenu brut ?",
         "",
         nullptr,
         "",
         "",
         "SELECT RB_B_EXCLURE <> 0 FROM REVENU_BRUT WHERE VER_ID = {V} AND RB_R_MONTANT_CALC <> 0",
         4,
         "SELECT COUNT(*) FROM REVENU_BRUT WHERE VER_ID = {V} AND RB_R_MONTANT_SAISI IS NOT NULL AND RB_R_MONTANT_CALC "
         "<> 0"},
        {"base assujettie",
         &F::BasesAssujetties,
         "TabSheetBaseAssujettie",
         "MenuItemAjoutBA",
         "MenuItemSupprBA",
         "SELECT BA_ID, BA_CODE, BA_DATE_DEB_RATT, BA_DATE_FIN_RATT, BA_R_MONTANT_SAISI FROM BASE_ASSUJETTIE WHERE "
         "VER_ID = {V} ORDER BY BA_ID",
         "",
         "Le type doit être renseigné !",
         {{0, "03"}, {5, "1000"}},
         "03|20240301|20240331|1000",
         "Êtes-vous sûr de vouloir supprimer la base assujettie ?",
         "MenuItemAjoutCpltBA",
         &F::CpltsBasesAssujetties,
         "03",
         "SELECT COUNT(*) FROM CPLT_BASE_ASSUJETTIE WHERE BA_ID = {I}",
         "SELECT BA_B_EXCLURE <> 0 FROM BASE_ASSUJETTIE WHERE VER_ID = {V} AND BA_R_MONTANT_CALC <> 0",
         6,
         "SELECT COUNT(*) FROM BASE_ASSUJETTIE WHERE VER_ID = {V} AND BA_R_MONTANT_SAISI IS NOT NULL AND "
         "BA_R_MONTANT_CALC <> 0"},
        {"composant",
         &F::CpltsBasesAssujetties,
         "TabSheetBaseAssujettie",
         "MenuItemAjoutCpltBA",
         "MenuItemSupprCpltBA",
         "SELECT c.CBA_ID, c.CBA_TYPE_CBA, c.CBA_R_MONTANT_SAISI FROM CPLT_BASE_ASSUJETTIE c JOIN BASE_ASSUJETTIE b ON "
         "b.BA_ID = c.BA_ID WHERE b.VER_ID = {V} ORDER BY c.CBA_ID",
         "",
         "Le type doit être renseigné !",
         {{0, "03"}, {2, "5"}},
         "03|5",
         "Êtes-vous sûr de vouloir supprimer la ligne de composant de base assujettie ?",
         "",
         nullptr,
         "",
         "",
         "SELECT c.CBA_B_EXCLURE <> 0 FROM CPLT_BASE_ASSUJETTIE c JOIN BASE_ASSUJETTIE b ON b.BA_ID = c.BA_ID WHERE "
         "b.VER_ID = {V} AND c.CBA_R_MONTANT_CALC <> 0",
         3,
         "SELECT COUNT(*) FROM CPLT_BASE_ASSUJETTIE c JOIN BASE_ASSUJETTIE b ON b.BA_ID = c.BA_ID WHERE b.VER_ID = {V} "
         "AND c.CBA_R_MONTANT_SAISI IS NOT NULL AND c.CBA_R_MONTANT_CALC <> 0"},
        {"cotisation",
         &F::CotisationsProportionnelles,
         "TabSheetBaseAssujettie",
         "MenuItemAjoutCotPro",
         "MenuItemSupprCotPro",
         "SELECT c.CP_ID, c.CP_CODE, c.DCC_ID, c.CP_R_COT_MONTANT_SAISI FROM COTISATION_PROPORTIONNELLE c JOIN "
         "BASE_ASSUJETTIE b ON b.BA_ID = c.BA_ID WHERE b.VER_ID = {V} ORDER BY c.CP_ID",
         "",
         "Le code doit être renseigné !",
         {{0, "076"}, {1, "{L}"}, {6, "12,5"}},
         "076|{L}|12.5",
         "Êtes-vous sûr de vouloir supprimer la ligne de cotisation individuelle ?",
         "",
         nullptr,
         "",
         "",
         "SELECT c.CP_B_EXCLURE <> 0 FROM COTISATION_PROPORTIONNELLE c JOIN BASE_ASSUJETTIE b ON b.BA_ID = c.BA_ID "
         "WHERE b.VER_ID = {V} AND c.CP_R_ASS_MONTANT_CALC <> 0",
         7,
         "SELECT COUNT(*) FROM COTISATION_PROPORTIONNELLE c JOIN BASE_ASSUJETTIE b ON b.BA_ID = c.BA_ID WHERE "
         "b.VER_ID = {V} AND c.CP_R_ASS_MONTANT_CALC <> 0 AND COALESCE(c.CP_R_ASS_MONTANT_SAISI, "
         "c.CP_R_COT_MONTANT_SAISI, c.CP_R_TX_COT_SAISI) IS NOT NULL"},
        {"régularisation",
         &F::RegularisationsPas,
         "TabSheetRegularisationPas",
         "MenuItemAjoutRegPas",
         "MenuItemSupprRegPas",
         "SELECT RP_ID, RP_DATE_MOIS, RP_TYPE_REG_PAS, RP_R_MTT FROM REGULARISATION_PAS WHERE VER_ID = {V} ORDER BY "
         "RP_ID",
         "||0",
         "",
         {{1, "02"}, {6, "-20,5"}},
         "|02|-20.5",
         "Voulez-vous supprimer cette régularisation ?"},
        {"période à tort",
         &F::PeriodesRetraiteATort,
         "TabSheetAffiliationATort",
         "MenuItemAjoutPerAffilRetraiteATort",
         "MenuItemSupprPerAffilRetraiteATort",
         "SELECT PARAT_ID, PARAT_DATE_DEB, PARAT_DATE_FIN FROM PER_AFFIL_RETRAITE_A_TORT WHERE VER_ID = {V} ORDER BY "
         "PARAT_ID",
         "20240301|20240331",
         "",
         {{1, "15/03/2024"}},
         "20240301|20240315",
         "Voulez-vous supprimer la période d'affiliation à tort ?",
         "MenuItemAjoutBaseAssujRetraiteATort",
         &F::BasesRetraiteATort,
         "03",
         "SELECT COUNT(*) FROM BASE_ASSUJ_RETRAITE_A_TORT WHERE PARAT_ID = {I}"},
        {"base de retraite à tort",
         &F::BasesRetraiteATort,
         "TabSheetAffiliationATort",
         "MenuItemAjoutBaseAssujRetraiteATort",
         "MenuItemSupprBaseAssujRetraiteATort",
         "SELECT b.BARAT_ID, b.BARAT_CODE, b.BARAT_DATE_DEB_RATT, b.BARAT_DATE_FIN_RATT, b.BARAT_R_MONTANT FROM "
         "BASE_ASSUJ_RETRAITE_A_TORT b JOIN PER_AFFIL_RETRAITE_A_TORT p ON p.PARAT_ID = b.PARAT_ID WHERE p.VER_ID = "
         "{V} ORDER BY b.BARAT_ID",
         "",
         "Le code doit être renseigné !",
         {{0, "03"}, {3, "1500,25"}},
         "03|20240101|20240131|1500.25",
         "Voulez-vous supprimer la base assujettie déclarée à tort ?",
         "",
         nullptr,
         "",
         "",
         "",
         -1,
         "",
         [](F& f) { f.PeriodesRetraiteATort().Adaptateur().SetItemIndex(0); }},
        {"base maladie/vieillesse à tort",
         &F::BasesRegVieillATort,
         "TabSheetRegVieillATort",
         "MenuItemAjoutBaseAssujRegVieillATort",
         "MenuItemSupprBaseAssujRegVieillATort",
         "SELECT BARVAT_ID, BARVAT_CODE, BARVAT_DATE_DEB_RATT, BARVAT_R_MONTANT FROM BASE_ASSUJ_REG_VIEILL_A_TORT "
         "WHERE VER_ID = {V} ORDER BY BARVAT_ID",
         "",
         "Le code doit être renseigné !",
         {{0, "03"}, {3, "7"}},
         "03||7",
         "Voulez-vous supprimer la base assujettie déclarée à tort ?"},
    };
    return cas;
}

// Runs one scenario over the whole table: add, refused leave, removal of the draft, second add,
// entry, post, child, removal, then exclusion and marker. The database is not reset between cases,
// which is why each one has to bring its list's rows back to the snapshot before the next begins.
TEST_F(MariaDbListesVersementDsn, EachListAddsChecksStoresRemovesExcludesAndRestores)
{
    for (const CasListe& c : Cas()) {
        SCOPED_TRACE(c.Nom);
        // The frame goes before the cache its rows come from, and the cache before its service.
        // Charger() then reads the state left by the previous case instead of showing kept rows.
        Frame.reset();
        Cache.reset();
        Service.reset();
        TFrameVersementDsn& f = Charger();
        f.resize(1500, 900);
        // The marker is clicked at a position computed from the layout, so the window must really
        // be shown first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        // The tab is chosen before any action, because the grids and buttons of the other tabs are
        // disabled.
        f.PageControlVersement()->setCurrentWidget(f.Onglet(QString::fromLatin1(c.Onglet)));
        // Must come before the list is counted: a child list shows the rows of the current parent,
        // so n depends on it.
        if (c.Avant)
            c.Avant(f);
        TListeVersementDsn& l = (f.*c.Liste)();
        const QString lignes = Remplacer(c.Lignes);
        // Taken over the whole payment, whereas n counts only the rows shown. For a child list the
        // two may differ, so each is compared only with itself.
        const QStringList avant = Sql(lignes);
        const int n = l.Adaptateur().Count();
        // One existing row is needed as the place to move to when the leave check is tried.
        ASSERT_GE(n, 1);

        Action(c.Ajout)->trigger();
        ASSERT_EQ(l.Adaptateur().Count(), n + 1);
        // The new row is added at the end and made current, so its index is the old count.
        EXPECT_EQ(l.Adaptateur().ItemIndex(), n);
        // An empty warning marks the lists whose add stores the row at once, the corrections and
        // the wrongly declared periods; the others start with a draft.
        if (*c.Message) {
            // A draft: nothing stored, and it may not be left without its code.
            EXPECT_EQ(Sql(lignes), avant);
            Messages.Effacer();
            // Moving to the first row triggers the leave check. The refusal has to show in the
            // result, in the single warning and in the unchanged index.
            EXPECT_FALSE(l.Adaptateur().SetItemIndex(0));
            EXPECT_EQ(Messages.Messages, QStringList{QString::fromUtf8(c.Message)});
            EXPECT_EQ(l.Adaptateur().ItemIndex(), n);
            EXPECT_EQ(f.PageControlVersement()->currentWidget(), f.Onglet(QString::fromLatin1(c.Onglet)));
            // Removed, it goes without a word to the data service.
            Ecritures.clear();
            // The draft has no stored counterpart, so removing it must leave both the table and
            // the record of write calls untouched.
            Action(c.Suppr)->trigger();
            EXPECT_EQ(l.Adaptateur().Count(), n);
            EXPECT_EQ(Ecritures, QStringList());
            EXPECT_EQ(Sql(lignes), avant);
            // The first draft is gone, so another is added for the rest of the scenario, which
            // expects a current new row in both branches.
            Action(c.Ajout)->trigger();
            ASSERT_EQ(l.Adaptateur().ItemIndex(), n);
        } else {
            const QStringList ajoutee = Sql(lignes);
            ASSERT_EQ(ajoutee.size(), avant.size() + 1);
            // The section from 1 drops the id, which cannot be known beforehand. For a correction
            // the stored row ends in ||0: empty month, empty type, amount zero.
            EXPECT_EQ(ajoutee.last().section(u'|', 1), QString::fromUtf8(c.Immediat));
        }
        // The row number is asked for again at each cell, and the markers are filled, since the
        // contribution's second cell is the link's id.
        for (const auto& [colonne, texte] : c.Saisie)
            l.Grille().EcrireTexteEdition(colonne, Ligne(l), Remplacer(texte));
        // This is where the typed values reach the table; the cells alone are not expected to be
        // stored.
        EXPECT_TRUE(l.Adaptateur().Post());
        const QStringList apres = Sql(lignes);
        ASSERT_EQ(apres.size(), avant.size() + 1);
        // The queries order by id, so the last entry is the row just added, and its first section
        // is the id that the children's count needs.
        const QString id = apres.last().section(u'|', 0, 0);
        EXPECT_EQ(apres.last().section(u'|', 1), Remplacer(c.Attendu));
        // A second post with nothing typed since must succeed without storing the row again.
        EXPECT_TRUE(l.Adaptateur().Post());
        EXPECT_EQ(Sql(lignes).size(), avant.size() + 1);

        const QString enfants = Remplacer(c.Enfants, id);
        // The child goes under the current row, which is still the new parent. It is posted as
        // well, so that the removal below has a stored child to take away.
        if (*c.AjoutEnfant) {
            Action(c.AjoutEnfant)->trigger();
            TListeVersementDsn& e = (f.*c.ListeEnfant)();
            e.Grille().EcrireTexteEdition(0, Ligne(e), QString::fromLatin1(c.CodeEnfant));
            EXPECT_TRUE(e.Adaptateur().Post());
            EXPECT_EQ(Valeur(enfants), QStringLiteral("1"));
        }
        // The stored row removed with its children.
        ASSERT_EQ(l.Adaptateur().ItemIndex(), n);
        // Emptied so that the confirmation can be compared as the only message.
        Messages.Effacer();
        Action(c.Suppr)->trigger();
        EXPECT_EQ(Messages.Messages, QStringList{QString::fromUtf8(c.Question)});
        // Compares the contents, not just the number of rows, so a removal that hit or altered a
        // neighbour fails here.
        EXPECT_EQ(Sql(lignes), avant);
        EXPECT_EQ(l.Adaptateur().Count(), n);
        if (*c.AjoutEnfant) {
            EXPECT_EQ(Valeur(enfants), QStringLiteral("0"));
        }

        // The production row: excluded, then included, never deleted.
        if (*c.Exclusion) {
            // The queries end in <> 0, so the result is 0 or 1 whatever non-zero value the flag is
            // stored with; the rows inserted by Captures use -1.
            const QString exclusion = Remplacer(c.Exclusion);
            ASSERT_TRUE(l.Adaptateur().SetItemIndex(0));
            ASSERT_EQ(Valeur(exclusion), QStringLiteral("0"));
            // The same removal action does both: the first trigger gives 1, the second gives 0,
            // and the row stays in the list each time.
            for (const char* attendu : {"1", "0"}) {
                Action(c.Suppr)->trigger();
                EXPECT_EQ(Valeur(exclusion), QString::fromLatin1(attendu));
                EXPECT_EQ(l.Adaptateur().Count(), n);
            }
        }
        // The marker's click, answered Yes: the entered values go.
        if (c.ColMarque >= 0) {
            // Counts the production rows that still hold an entered value. It must be 1 before the
            // click, or the 0 expected afterwards would prove nothing.
            const QString saisis = Remplacer(c.Saisis);
            ASSERT_TRUE(l.Adaptateur().SetItemIndex(0));
            ASSERT_EQ(Valeur(saisis), QStringLiteral("1"));
            EXPECT_TRUE(l.Marque(0));
            Messages.Effacer();
            Cliquer(l.Grille(), c.ColMarque, 0);
            EXPECT_EQ(Messages.Messages.size(), 1);
            // value(0) gives an empty text when no message came, so the count above can be a plain
            // expectation without risk of reading past the end.
            EXPECT_TRUE(Messages.Messages.value(0).startsWith(QStringLiteral("Voulez-vous reprendre les valeurs")));
            EXPECT_EQ(Valeur(saisis), QStringLiteral("0"));
            EXPECT_FALSE(l.Marque(0));
        }
    }
}

// Every title of the corrections grid reads whole.
TEST_F(MariaDbListesVersementDsn, RegularisationTitlesReadWhole)
{
    TFrameVersementDsn& f = Charger();
    f.PageControlVersement()->setCurrentWidget(f.Onglet(QStringLiteral("TabSheetRegularisationPas")));
    const TQELLiveGrid& g = f.RegularisationsPas().Grille();
    const QHeaderView& entete = *g.horizontalHeader();
    // The header's margin is counted on both sides of the title; without it a title that fits to
    // the pixel would pass although it is cut on screen.
    const int marges = 2 * entete.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &entete);
    int montrees = 0;
    for (int c = 0; c < g.model()->columnCount(); ++c) {
        // Hidden columns have no width worth comparing, so they are left out of the count as well.
        if (g.isColumnHidden(c))
            continue;
        ++montrees;
        const QString titre = g.model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_GE(g.columnWidth(c), entete.fontMetrics().horizontalAdvance(titre) + marges) << titre.toStdString();
    }
    // Guards the loop itself: with every column hidden, no width would be compared and the test
    // would pass on nothing.
    EXPECT_EQ(montrees, 11);
}

// Only the active tab's grids and button rows take input, from the load on.
TEST_F(MariaDbListesVersementDsn, OnlyTheActiveTabsListsAreEnabled)
{
    TFrameVersementDsn& f = Charger();
    QTabWidget& onglets = *f.PageControlVersement();
    EXPECT_EQ(onglets.currentWidget(), f.Onglet(QStringLiteral("TabSheetRemuneration")));
    // Each tab in turn, then back to the first one.
    std::vector<int> ordre;
    // Only visible tabs are taken, and the current one is left out here because it is pushed last.
    for (int i = 0; i < onglets.count(); ++i)
        if (onglets.isTabVisible(i) && onglets.widget(i) != onglets.currentWidget())
            ordre.push_back(i);
    ordre.push_back(onglets.currentIndex());
    bool premier = true;
    for (const int i : ordre) {
        if (!premier)
            onglets.setCurrentIndex(i);
        const QString actif = premier ? QStringLiteral("TabSheetRemuneration") : onglets.widget(i)->objectName();
        premier = false;
        // The whole table is checked against the active page, so lists sharing it, such as the
        // base, its components and its contributions, must be enabled together while all the
        // others are disabled.
        for (const CasListe& c : Cas()) {
            SCOPED_TRACE(actif.toStdString() + " / " + c.Nom);
            TListeVersementDsn& l = (f.*c.Liste)();
            const bool attendu = actif == QLatin1String(c.Onglet);
            EXPECT_EQ(l.Grille().isEnabled(), attendu);
            // Fatal, because the row of buttons is dereferenced on the next line.
            ASSERT_NE(l.Boutons, nullptr);
            EXPECT_EQ(l.Boutons->isEnabled(), attendu);
        }
    }
}

// A key in a grid whose list has no row acts on no row: nothing added,
// written, asked or opened; the grids that leave such keys alone do not
// even move their cell.
TEST_F(MariaDbListesVersementDsn, KeysInAnEmptyListActOnNoRow)
{
    // Children go before their parents: the activities are found through a join on the
    // remunerations, and would no longer be found once those were deleted.
    Sql(QStringLiteral("DELETE FROM PRIME WHERE VER_ID = %1; DELETE a FROM ACTIVITE a JOIN REMUNERATION r ON r.REM_ID "
                       "= a.REM_ID WHERE r.VER_ID = %1; DELETE FROM REMUNERATION WHERE VER_ID = %1")
            .arg(VerId));
    // These tables carry the payment's id themselves and have no child in the table of cases, so
    // one plain statement serves for each.
    for (const char* table : {"ELT_REVENU_NET", "REVENU_BRUT", "REGULARISATION_PAS", "BASE_ASSUJ_REG_VIEILL_A_TORT"})
        Sql(QStringLiteral("DELETE FROM %1 WHERE VER_ID = %2").arg(QLatin1String(table)).arg(VerId));
    // Same order here: contributions and components before their bases, then the bases of the
    // wrongly declared periods before the periods.
    Sql(QStringLiteral("DELETE c FROM COTISATION_PROPORTIONNELLE c JOIN BASE_ASSUJETTIE b ON b.BA_ID = c.BA_ID WHERE "
                       "b.VER_ID = %1; DELETE c FROM CPLT_BASE_ASSUJETTIE c JOIN BASE_ASSUJETTIE b ON b.BA_ID = "
                       "c.BA_ID WHERE b.VER_ID = %1; DELETE FROM BASE_ASSUJETTIE WHERE VER_ID = %1; DELETE b FROM "
                       "BASE_ASSUJ_RETRAITE_A_TORT b JOIN PER_AFFIL_RETRAITE_A_TORT p ON p.PARAT_ID = b.PARAT_ID "
                       "WHERE p.VER_ID = %1; DELETE FROM PER_AFFIL_RETRAITE_A_TORT WHERE VER_ID = %1")
            .arg(VerId));
    // A key press with its modifiers, named for the failure trace.
    struct Touche
    {
        const char* Nom;
        Qt::Key Cle;
        Qt::KeyboardModifiers Modificateurs;
    };
    // Covers what a grid may take as a command: adding, deleting, opening an editor or a list,
    // typing over a cell, cancelling and moving. Moving down matters as well, since some grids add
    // a row when going past the last one.
    const Touche touches[] = {
        {"Insert", Qt::Key_Insert, Qt::NoModifier},
        {"Delete", Qt::Key_Delete, Qt::NoModifier},
        {"Ctrl+Delete", Qt::Key_Delete, Qt::ControlModifier},
        {"Enter", Qt::Key_Return, Qt::NoModifier},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier},
        {"F2", Qt::Key_F2, Qt::NoModifier},
        {"F4", Qt::Key_F4, Qt::NoModifier},
        {"Alt+Down", Qt::Key_Down, Qt::AltModifier},
        {"Space", Qt::Key_Space, Qt::NoModifier},
        {"a letter", Qt::Key_A, Qt::NoModifier},
        {"a digit", Qt::Key_5, Qt::NoModifier},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier},
        {"Escape", Qt::Key_Escape, Qt::NoModifier},
        {"Down", Qt::Key_Down, Qt::NoModifier},
        {"Page Down", Qt::Key_PageDown, Qt::NoModifier},
        {"Right", Qt::Key_Right, Qt::NoModifier},
        {"End", Qt::Key_End, Qt::NoModifier},
    };
    // The lists whose grid leaves every such key alone.
    const QStringList ignorees = {"rémunération", "activité",        "revenu net", "prime",
                                  "revenu brut",  "base assujettie", "composant",  "cotisation"};
    // Loaded only after the deletions, so every list starts empty. One frame serves all the lists,
    // which means a row added by mistake in one of them would also be there for those that follow.
    TFrameVersementDsn& f = Charger();
    f.resize(1500, 900);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    // setFocus() takes effect at once only in the active window, so the window is activated before
    // the loop.
    QApplication::setActiveWindow(&f);
    // Cleared once, after the load. The checks after the loop therefore cover every key in every
    // list.
    Ecritures.clear();
    Messages.Effacer();
    for (const CasListe& c : Cas()) {
        SCOPED_TRACE(c.Nom);
        TListeVersementDsn& l = (f.*c.Liste)();
        ASSERT_EQ(l.Adaptateur().Count(), 0);
        const QString lignes = Remplacer(c.Lignes);
        // Disabled widgets do not handle key presses, so without the right tab the keys would be
        // ignored for the wrong reason.
        f.PageControlVersement()->setCurrentWidget(f.Onglet(QString::fromLatin1(c.Onglet)));
        TQELLiveGrid& g = l.Grille();
        const bool ignoree = ignorees.contains(QString::fromUtf8(c.Nom));
        for (const Touche& t : touches) {
            SCOPED_TRACE(t.Nom);
            g.setFocus();
            // Back to the first column before each key, so that the column checked below depends
            // on this key alone. The grid's rows include the fixed ones, hence the offset.
            g.SetCelluleCourante(0, g.FixedRows());
            QTest::keyClick(&g, t.Cle, t.Modificateurs);
            // Lets work queued by the key run before the checks, so that an editor or a row
            // created slightly later is still caught.
            QCoreApplication::processEvents();
            EXPECT_EQ(l.Adaptateur().Count(), 0);
            EXPECT_EQ(l.Adaptateur().Courant(), nullptr);
            // An open cell editor is found through indexWidget(), so a null result means that the
            // key opened none.
            EXPECT_EQ(g.indexWidget(g.currentIndex()), nullptr);
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
            if (ignoree) {
                // Right and End are the keys that would show here. The other four lists may move
                // their cell, but the checks above apply to them too.
                EXPECT_EQ(g.Col(), 0);
            }
        }
        EXPECT_EQ(Sql(lignes), QStringList());
    }
    EXPECT_EQ(Ecritures, QStringList());
    EXPECT_EQ(Messages.Messages, QStringList());
}

// Checks the same state from three sides: the grids and actions say they are closed, triggering
// them has no effect, and a value forced into an edit is not saved by Valider().
TEST_F(MariaDbListesVersementDsn, AReadOnlyDeclarationEditsMarksAndWritesNothing)
{
    // Written before Charger(), because the frame must find the declaration in this state when it
    // loads.
    Sql(QStringLiteral("UPDATE DSN SET DSN_I_ETAT = 40 WHERE DSN_ID = %1").arg(DsnId));
    // A checksum per table reveals a change in any column, including those that no list shows,
    // without reading the rows.
    const QString empreinte = QStringLiteral(
        "CHECKSUM TABLE VERSEMENT, REMUNERATION, ACTIVITE, PRIME, REVENU_BRUT, ELT_REVENU_NET, BASE_ASSUJETTIE, "
        "CPLT_BASE_ASSUJETTIE, COTISATION_PROPORTIONNELLE, REGULARISATION_PAS, PER_AFFIL_RETRAITE_A_TORT, "
        "BASE_ASSUJ_RETRAITE_A_TORT, BASE_ASSUJ_REG_VIEILL_A_TORT, VERSEMENT_OPS");
    const QStringList avant = Sql(empreinte);
    TFrameVersementDsn& f = Charger();
    // The activity list follows the current remuneration, and the second one has the activities;
    // without this the count below would be zero for that list.
    f.Remunerations().Adaptateur().SetItemIndex(1);
    for (const CasListe& c : Cas()) {
        SCOPED_TRACE(c.Nom);
        TListeVersementDsn& l = (f.*c.Liste)();
        ASSERT_GE(l.Adaptateur().Count(), 1);
        // Two numberings meet here: Marque() takes the list's row, while EstLectureSeule() takes
        // the grid's, which starts after the fixed rows.
        for (int ligne = 0; ligne < l.Adaptateur().Count(); ++ligne) {
            for (int col = 0; col < static_cast<int>(l.Adaptateur().Colonnes().size()); ++col)
                EXPECT_TRUE(l.Grille().EstLectureSeule(col, ligne + l.Grille().FixedRows())) << col;
            EXPECT_FALSE(l.Marque(ligne));
        }
        EXPECT_FALSE(Action(c.Ajout)->isEnabled());
        EXPECT_FALSE(Action(c.Suppr)->isEnabled());
    }
    // Only what the attempts below write is of interest, not what loading the frame may have
    // called.
    Ecritures.clear();
    for (int i = 0; i < f.PageControlVersement()->count(); ++i) {
        f.PageControlVersement()->setCurrentIndex(i);
        for (QAction* a : f.findChildren<QAction*>())
            if (a->objectName().startsWith(QStringLiteral("MenuItem"))) {
                EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
                // A disabled QAction does not emit triggered, so this shows that no handler can be
                // reached through the menu.
                a->trigger();
            }
    }
    // Setting the text from code gets past any block on typing, so Valider() has to be the one
    // that does not save it.
    f.EditMonnaie(QStringLiteral("EditMonnaieTauxPas"))->setText(QStringLiteral("9"));
    f.Valider();
    EXPECT_EQ(Ecritures, QStringList());
    EXPECT_EQ(Sql(empreinte), avant);
}

// The frame on each of its tabs, for a production payment and one entered
// by hand, light and dark, for whoever looks at them (scripts/screenshots);
// an excluded line in the remuneration and bonus lists.
TEST_F(MariaDbListesVersementDsn, Captures)
{
    // The directory is removed with its contents when the test ends.
    QTemporaryDir images;
    Sql(QStringLiteral("INSERT INTO REMUNERATION (VER_ID, REM_TYPE_REM, REM_DATE_DEB, REM_DATE_FIN, "
                       "REM_R_MONTANT_CALC, REM_B_EXCLURE) VALUES (%1, '003', '20240301', '20240331', 90, -1); INSERT "
                       "INTO PRIME (VER_ID, PRI_TYPE_PRIME, PRI_DATE_DEB_RATT, PRI_DATE_FIN_RATT, "
                       "PRI_DATE_VERS_ORIGINE, PRI_R_MONTANT_CALC, PRI_B_EXCLURE) VALUES (%1, '027', '20240301', "
                       "'20240331', '20240328', 40, -1)")
            .arg(VerId));
    // Every combination of theme and kind of payment is shown, four frames in all, each walked tab
    // by tab.
    for (const bool sombre : {false, true}) {
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, sombre, false);
        const QString theme = sombre ? QStringLiteral("-sombre") : QStringLiteral("-clair");
        for (const bool production : {true, false}) {
            // The four arguments fill six places, since %1 and %3 each serve for two columns. A
            // payment entered by hand is made by setting the calculated amounts to 0.
            Sql(QStringLiteral("UPDATE VERSEMENT SET VER_R_NET_FISCAL_CALC = %1, VER_R_NET_VERSE_CALC = %2, "
                               "VER_R_MTT_NON_IMPOSABLE_CALC = %3, VER_R_MTT_ABATTEMENT_FISCAL_CALC = %3, "
                               "VER_R_MTT_SOUMIS_PAS_CALC = %1, VER_ID_TAUX_PAS = '4521879', VER_TYPE_TAUX_PAS = "
                               "'01' WHERE VER_ID = %4")
                    .arg(production ? 2000 : 0)
                    .arg(production ? 1800 : 0)
                    .arg(production ? 120 : 0)
                    .arg(VerId));
            // The amounts were just changed by SQL, behind the cache's back, so everything is
            // rebuilt to read them.
            Frame.reset();
            Cache.reset();
            Service.reset();
            TFrameVersementDsn& f = Charger();
            f.Remunerations().Adaptateur().SetItemIndex(1);
            f.resize(1100, 760);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
            const QString origine = production ? QStringLiteral("production-") : QStringLiteral("saisi-");
            QTabWidget& onglets = *f.PageControlVersement();
            for (int i = 0; i < onglets.count(); ++i) {
                if (!onglets.isTabVisible(i))
                    continue;
                onglets.setCurrentIndex(i);
                // The first eight letters, TabSheet, are cut from the page's name: TabSheetPrime
                // in the light theme gives dsn-versement-production-prime-clair.
                qeltest::CapturerFenetre(f,
                                         QStringLiteral("dsn-versement-") + origine
                                             + onglets.widget(i)->objectName().mid(8).toLower() + theme,
                                         images.path());
            }
        }
    }
    // The theme belongs to a shared instance, so the light one is put back for the tests that run
    // afterwards.
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
}

} // namespace

// A payment shown again shows its rows as the cache holds them then: a row
// the cache's list gained or lost since, the lists the cache read again
// after a drop, and those of another cache.
TEST_F(MariaDbListesVersementDsn, APaymentShownAgainFollowsTheCacheLists)
{
    // One frame is kept through the whole test, as the point is what it shows when loaded again,
    // not what a new frame would show.
    TFrameVersementDsn& f = Charger();
    // Looks the payment up by id in the given cache each time, since a pointer kept from before
    // may not survive the cache dropping its lists.
    const auto versement = [this](TCacheQelPaie& C, qint64 Id) {
        return C.GetVersements(DsnId).Trouver([Id](const TVersement& V) { return V.Id() == Id; });
    };
    // Reads the types from the adapter in display order, so 026 027 checks both the rows and their
    // order. The cast relies on this list holding only TPrime entities.
    const auto primes = [&f] {
        QStringList types;
        const TAdaptateurListeEntites& a = f.Primes().Adaptateur();
        for (int i = 0; i < a.Count(); ++i)
            types << static_cast<const TPrime*>(a.Element(i))->TypePrime();
        return types.join(u' ');
    };
    // With a single payment in the declaration MIN gives NULL, which converts to 0 and is stopped
    // by the assertion.
    const qint64 autreId = Valeur(QStringLiteral("SELECT MIN(VER_ID) FROM VERSEMENT WHERE DSN_ID = %1 AND VER_ID <> %2")
                                      .arg(DsnId)
                                      .arg(VerId))
                               .toLongLong();
    ASSERT_NE(autreId, 0) << "une seule paie dans la déclaration";
    // Loads the existing frame again with a payment of the given cache. The assertion leaves only
    // this lambda, so after a failure the test goes on with the frame as it was.
    const auto montrer = [&](TCacheQelPaie& C, qint64 Id) {
        TVersement* v = versement(C, Id);
        ASSERT_NE(v, nullptr);
        f.ChargerFrame(C, *v, *Dsn, false);
    };
    EXPECT_EQ(primes(), QStringLiteral("026 027"));

    // This bonus exists in memory only. The modified flag is cleared after the setters, so that
    // whatever they do to it, the row is not left marked as changed.
    auto ajoutee = std::make_shared<TPrime>();
    ajoutee->SetVersementId(VerId);
    ajoutee->SetTypePrime(QStringLiteral("028"));
    ajoutee->SetEstModifie(false);
    // Added straight to the cache without telling the frame, so only a new load can make it
    // appear.
    Cache->GetPrimes(DsnId).Add(ajoutee);
    // Each load below is preceded by Valider(), which ends work on the payment shown before its
    // rows are replaced.
    f.Valider();
    // The added bonus carries the id of the first payment, so the second one must not show it
    // although both share the declaration's list.
    montrer(*Cache, autreId);
    EXPECT_FALSE(primes().contains(QStringLiteral("028"))) << primes().toStdString();
    f.Valider();
    montrer(*Cache, VerId);
    EXPECT_EQ(primes(), QStringLiteral("026 027 028"));

    // Extract() works on the raw pointer, and the test's own shared pointer keeps the entity alive
    // while the frame may still refer to it. This time the same payment is loaded again directly,
    // with no other in between.
    Cache->GetPrimes(DsnId).Extract(ajoutee.get());
    f.Valider();
    montrer(*Cache, VerId);
    EXPECT_EQ(primes(), QStringLiteral("026 027"));

    // Written meanwhile by another session: seen once the cache reads its
    // lists again.
    f.Valider();
    Sql(QStringLiteral("INSERT INTO PRIME (VER_ID, PRI_TYPE_PRIME, PRI_DATE_DEB_RATT, PRI_DATE_FIN_RATT, "
                       "PRI_DATE_VERS_ORIGINE, PRI_R_MONTANT_CALC, PRI_B_EXCLURE) VALUES (%1, '029', '20240301', "
                       "'20240331', '20240328', 0, 0)")
            .arg(VerId));
    // Without this the cache would go on serving the list it has already read, and 029 would stay
    // unseen.
    Cache->InvaliderCache(TNiveauCache::tncDossier);
    montrer(*Cache, VerId);
    EXPECT_EQ(primes(), QStringLiteral("026 027 029"));

    // Another cache of the same bases, after the row went again.
    f.Valider();
    // The first cache is not told of this deletion and still lists 029, so the result expected
    // below can come only from the other cache.
    Sql(QStringLiteral("DELETE FROM PRIME WHERE VER_ID = %1 AND PRI_TYPE_PRIME = '029'").arg(VerId));
    {
        // A second cache over the same service, local to this block, which is why the frame may
        // not keep its rows past the closing brace.
        TCacheQelPaie autre(Service.get(), false);
        montrer(autre, VerId);
        EXPECT_EQ(primes(), QStringLiteral("026 027"));
        // The frame goes before the cache its rows come from.
        Frame.reset();
    }
}
