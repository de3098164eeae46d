// The contract frame's sub-block grids on a declared contract of the
// stand-in's builder, through the bridge data service: the organisms and
// links of the declaration are the test's own, every stored row is read
// with the mariadb client.
#include "dsn/model/widgets/AdaptateurListeEntites.h"
#include "dsn/screens/tests/ContratEssai.h"
#include "foundation/runtime/Exception.h"
#include "testsupport/CapturesFenetres.h"
#include "ui/theme/DataModuleTheme.h"
#include "ui/stringgrids/FormChoixListe.h"
#include "ui/stringgrids/QELLiveGrid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

// The declaration's organisms: id, type code, label; each has one link
// (id + 100) with a reference.
struct Organisme
{
    int Id;
    const char* Type;
    const char* Libelle;
};
// Types 01 and 12 both serve the RETA and RUAA codes, 11 serves IRCANTEC, 07 serves CRPCEN and 09
// the provident grid; none serves CNBF, whose expected list is therefore empty. Changing a type
// here changes the lists the tests expect.
const Organisme Organismes[] = {
    {9001, "01", "Agirc-Arrco Essai"}, {9002, "12", "MSA Essai"},    {9003, "11", "Ircantec Essai"},
    {9004, "09", "Prévoyance Essai"},  {9005, "07", "CRPCEN Essai"},
};
// The result is a DCC_ID, the key that an affiliation stores: organism 9004 has link 9104. Several
// tests write these ids as literals, so the offset cannot change alone.
qint64 Lien(int Organisme)
{
    return Organisme + 100;
}

// Each test prepares its rows in SQL first and then calls Charger(), since the frame works on what
// was loaded; rows changed behind its back show only after another Charger(). Adapter counts tell
// what the grids hold, SQL counts what is really stored, and many tests rest on the difference
// between the two.
class MariaDbContratSousBlocs : public qeltest::ContratEssai
{
public:
    void SetUp() override
    {
        ContratEssai::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so it has to be looked
        // for here before any SQL runs on a half-prepared contract.
        if (HasFatalFailure())
            return;
        // The lists must be in place before a test loads the frame. The pension rubric has eight
        // codes with 90000 first; the menu test counts on that number and on their order.
        Listes({{"S21.G00.71.002", {"90000", "RETA", "RETC", "RUAA", "CNBF", "CRPCEN", "CRPNPAC", "IRCANTEC"}},
                {"S21.G00.65.001", {"01", "02"}},
                {"S21.G00.65.004", {"01", "02"}},
                {"S21.G00.63.001", {"10", "60", "90"}},
                {"S21.G00.86.001", {"01", "02"}},
                {"S21.G00.86.002", {"01", "02"}},
                {"S21.G00.34.001", {"01", "02"}},
                {"S21.G00.40.056", {"01", "02"}},
                {"S21.G00.40.067", {"01", "02"}}});
        // The tables are emptied whole, not just for this contract, which lets the tests count
        // rows and read ids without a filter. Affiliations go before the links they point to, and
        // links before their organisms.
        QString lots = QStringLiteral(
            "DELETE FROM AFFILIATION_PREV; DELETE FROM AFFIL_RETRAITE_A_TORT; DELETE FROM PREAVIS; DELETE FROM "
            "ANCIENNETE; DELETE FROM PENIBILITE; DELETE FROM LIGNE_SERVICE; DELETE FROM "
            "DECLARATION_SUSPENSION_TRAVAIL; DELETE FROM DECLARATION_CONTRAT_CAISSE; DELETE FROM DECLARATION_CAISSE;");
        // The markers are filled from the lowest number up, and a repeated one is filled
        // everywhere at once. For 9001, %1 gives the organism's id, its link's parent and the
        // reference REF-9001, while %5 gives the link's id 9101.
        for (const Organisme& o : Organismes)
            lots += QStringLiteral("INSERT INTO DECLARATION_CAISSE (DC_ID, DSN_ID, DC_TYPE_CAISSE, DC_LIBELLE) VALUES "
                                   "(%1, %2, '%3', '%4'); INSERT INTO DECLARATION_CONTRAT_CAISSE (DCC_ID, DC_ID, "
                                   "DCC_REFERENCE) VALUES (%5, %1, 'REF-%1');")
                        .arg(o.Id)
                        .arg(DsnId)
                        .arg(QLatin1String(o.Type), QString::fromUtf8(o.Libelle))
                        .arg(Lien(o.Id));
        Sql(lots);
        // Suspension and notice rows hang on CON_ID, the other sub-blocks on DECO_ID. Contrat
        // holds the second, so the first is read here once for all the tests.
        ContratId = Valeur(QStringLiteral("SELECT CON_ID FROM DECLARATION_CONTRAT WHERE DECO_ID = %1").arg(Contrat));
    }

    // Rubrics with their values in phases 2 and 3, in one batch.
    void Listes(const std::vector<std::pair<const char*, QStringList>>& Rubriques)
    {
        QString lots;
        for (const auto& [r, valeurs] : Rubriques) {
            const QString rubrique = QLatin1String(r);
            // Each rubric gets a data type of its own, so replacing one list leaves the others
            // alone: S21.G00.71.002 becomes DSN_Essai_S21G0071002.
            const QString type = QStringLiteral("DSN_Essai_") + QString(rubrique).remove(u'.');
            // Older rows are removed first, otherwise each SetUp would add the same values again
            // and the lists would hold duplicates.
            lots += QStringLiteral("DELETE FROM DSN_CONTROLE WHERE DC_SEGMENT = '%1'; DELETE FROM LISTE_DSN WHERE "
                                   "LD_DATATYPE = '%2';")
                        .arg(rubrique, type);
            for (int phase : {2, 3}) {
                lots += QStringLiteral("INSERT INTO DSN_CONTROLE (DC_SEGMENT, DC_DATATYPE, DC_I_PHASE, DC_LIB, "
                                       "DC_NATURE, DC_I_LG_MAX) VALUES ('%1', '%2', %3, '%1', 'X', 80);")
                            .arg(rubrique, type)
                            .arg(phase);
                // Inserted in order: the list keeps it.
                for (const QString& v : valeurs)
                    lots += QStringLiteral("INSERT INTO LISTE_DSN (LD_DATATYPE, LD_I_PHASE, LD_VALEUR, LD_LIB) "
                                           "VALUES ('%1', %2, '%3', 'Libellé %3');")
                                .arg(type)
                                .arg(phase)
                                .arg(v);
            }
        }
        // The lists belong to the common base, so the batch names that base instead of going
        // through the Sql() used for the declaration's tables.
        D.Bases.Sql(D.Bases.Commune, lots);
    }

    // An affiliation of the contract to a link; its id.
    QString Affiliation(qint64 LienId, const QString& Option, const QString& IdTech = QString())
    {
        // An empty Option is stored as empty text, not NULL, and gives a provident affiliation in
        // these tests; a code such as RETA gives a pension one. Both kinds share this table.
        Sql(QStringLiteral("INSERT INTO AFFILIATION_PREV (DECO_ID, DCC_ID, AP_OPTION, AP_ID_TECH) VALUES (%1, %2, "
                           "'%3', '%4')")
                .arg(Contrat)
                .arg(LienId)
                .arg(Option, IdTech));
        // The highest id is that of the row just inserted, as long as the server hands out growing
        // ids and nothing else writes to the table meanwhile.
        return Valeur(QStringLiteral("SELECT MAX(AP_ID) FROM AFFILIATION_PREV"));
    }

    TAdaptateurListeEntites& Adaptateur(const char* Nom)
    {
        // Both the object name and the class have to match, or findChild() gives null. The tests
        // ask again after a new Charger() instead of keeping a reference from the load before.
        auto* a = Frame->findChild<TAdaptateurListeEntites*>(QLatin1String(Nom));
        EXPECT_NE(a, nullptr) << Nom;
        return *a;
    }
    TQELLiveGrid& Grille(const char* Nom)
    {
        auto* g = Frame->findChild<TQELLiveGrid*>(QLatin1String(Nom));
        EXPECT_NE(g, nullptr) << Nom;
        return *g;
    }
    QAction& Action(const char* Nom)
    {
        auto* a = Frame->findChild<QAction*>(QLatin1String(Nom));
        EXPECT_NE(a, nullptr) << Nom;
        return *a;
    }
    // Writes a cell of the adapter's current row as the grid would.
    static void Ecrire(TAdaptateurListeEntites& A, const QString& Membre, const QString& Texte)
    {
        // An assertion that fails here leaves only this helper; the calling test goes on to its
        // own checks.
        ASSERT_GE(A.ItemIndex(), 0);
        // The column is found by its member name, so the tests do not depend on the order of
        // columns. setData() changes the adapter's row only; storing it takes a Post(), a change
        // of row or a validation.
        ASSERT_TRUE(A.setData(A.index(A.ItemIndex(), A.IndexColonne(Membre)), Texte));
    }
    int Nombre(const QString& Table, const QString& Condition = QStringLiteral("1 = 1"))
    {
        // Counts what is stored, whatever the adapter holds: a row added but not yet posted counts
        // in Count() and not here.
        return Valeur(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(Table, Condition)).toInt();
    }

    // Runs Action, the choice form answered by choosing the entry of code
    // Code (none: cancelled); the entries it listed.
    QStringList AvecChoix(const std::function<void()>& Action, const QString& Code)
    {
        QStringList listees;
        // The timer has to be armed before Action runs, because the choice form blocks in an event
        // loop of its own. The zero delay makes the answer run inside that loop, once the form is
        // the active modal widget.
        QTimer::singleShot(0, [&] {
            auto* f = qobject_cast<TFormChoixListe*>(QApplication::activeModalWidget());
            if (!f)
                return;
            QAbstractItemModel* m = f->Grille()->model();
            for (int r = 0; r < m->rowCount(); ++r) {
                // Entries are written as code=label, the form CreerListeRechercheCaisse() also
                // returns. The loop goes on after a match so that the whole list is reported.
                listees << m->index(r, 0).data().toString() + u'=' + m->index(r, 1).data().toString();
                if (m->index(r, 0).data().toString() == Code)
                    f->Grille()->selectRow(r);
            }
            // An empty Code closes the form as a cancel would. Otherwise the OK button gets a real
            // click, so the form's own acceptance code runs on the selected row.
            if (Code.isEmpty())
                f->reject();
            else
                QTest::mouseClick(f->ButtonOk(), Qt::LeftButton);
        });
        Action();
        return listees;
    }

    QString ContratId;
};

// Organisms of four other types keep their links, so the refusal comes from the missing type 09
// and not from a contract without any link.
TEST_F(MariaDbContratSousBlocs, ProvidentAffiliationNeedsALinkToAComplementaryOrganism)
{
    Sql(QStringLiteral("DELETE FROM DECLARATION_CAISSE WHERE DC_TYPE_CAISSE = '09'"));
    Charger();
    Messages.Effacer();
    // The trigger is not wrapped in AvecChoix() because no choice form may open: the command has
    // to stop at its message.
    Action("ActionAjouterPrev").trigger();
    EXPECT_EQ(Messages.Messages, QStringList{TFrameContrat::MessageAucuneAffiliation});
    EXPECT_EQ(Nombre(QStringLiteral("AFFILIATION_PREV")), 0);
}

TEST_F(MariaDbContratSousBlocs, ProvidentAffiliationTakesTheChosenLinkAndTheNextFreeTechnicalId)
{
    // One affiliation already holds "2": the first free after one row is 3.
    Affiliation(Lien(9004), QString(), QStringLiteral("2"));
    TFrameContrat& f = Charger();
    // Types are passed as numbers: 9 finds the organism stored with the code 09.
    const QStringList entrees = f.CreerListeRechercheCaisse({9});
    // A complementary organism's entry carries its link's reference.
    EXPECT_EQ(entrees, QStringList{QStringLiteral("9104=Prévoyance Essai REF-9004")});
    AvecChoix([&] { Action("ActionAjouterPrev").trigger(); }, QStringLiteral("9104"));
    // Sql() gives one text per row with the columns joined by a bar, so the empty option shows as
    // a trailing bar. Id 1 is free and still not taken.
    EXPECT_EQ(Sql(QStringLiteral("SELECT DCC_ID, AP_ID_TECH, AP_OPTION FROM AFFILIATION_PREV WHERE DECO_ID = %1 "
                                 "ORDER BY AP_ID")
                      .arg(Contrat)),
              QStringList({QStringLiteral("9104|2|"), QStringLiteral("9104|3|")}));
    // No reload took place: the command itself put the new row into the grid's adapter beside the
    // loaded one.
    EXPECT_EQ(Adaptateur("AdapterBindSourcePrev").Count(), 2);

    // Cancelled: nothing more.
    AvecChoix([&] { Action("ActionAjouterPrev").trigger(); }, QString());
    EXPECT_EQ(Nombre(QStringLiteral("AFFILIATION_PREV")), 2);
}

TEST_F(MariaDbContratSousBlocs, AProvidentAffiliationIsDeletedAfterTheQuestion)
{
    Affiliation(Lien(9004), QString(), QStringLiteral("1"));
    const QString retraite = Affiliation(Lien(9001), QStringLiteral("RETA"));
    TFrameContrat& f = Charger();
    // The table holds two affiliations, but the provident adapter must leave out the one whose
    // option is a pension code.
    ASSERT_EQ(Adaptateur("AdapterBindSourcePrev").Count(), 1);
    Messages.Effacer();
    // The answer is set before the command runs, since the question is asked and answered within
    // trigger(). After a no, both rows must still be there.
    Messages.Repondre(mrNo);
    Action("ActionSupprIp").trigger();
    EXPECT_EQ(Nombre(QStringLiteral("AFFILIATION_PREV")), 2);
    Messages.Repondre(mrYes);
    Action("ActionSupprIp").trigger();
    EXPECT_EQ(Messages.Details.size(), 2);
    EXPECT_EQ(Messages.Details.value(0).Type, mtConfirmation);
    // The pension affiliation stays; the label stands for the empty grid.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT AP_ID FROM AFFILIATION_PREV")), retraite);
    EXPECT_EQ(Adaptateur("AdapterBindSourcePrev").Count(), 0);
    // isHidden() tells whether the widget itself was hidden. isVisible() would not do, as it is
    // also false for a widget on a tab that is not the current one.
    EXPECT_FALSE(f.LabelSansPrevoyance()->isHidden());
    EXPECT_TRUE(Grille("QELLiveGridPrev").isHidden());
}

TEST_F(MariaDbContratSousBlocs, PensionCodesOfferTheLinksOfTheirOrganismTypes)
{
    TFrameContrat& f = Charger();
    struct Cas
    {
        const char* Code;
        QStringList Liens;
    };
    // The lists follow the organisms' types. RETA and RUAA take types 01 and 12, hence two links
    // each; CNBF is a known code that gives an empty list here, not an error.
    const Cas cas[] = {
        {"RETA", {"9101=Agirc-Arrco Essai", "9102=MSA Essai"}},
        {"RUAA", {"9101=Agirc-Arrco Essai", "9102=MSA Essai"}},
        {"IRCANTEC", {"9103=Ircantec Essai"}},
        {"CRPCEN", {"9105=CRPCEN Essai"}},
        {"CNBF", {}},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(f.CreerListeRechercheCaisse(TFrameContrat::TypesRetraiteComp(QLatin1String(c.Code), QString())),
                  c.Liens)
            << c.Code;
    // Written as try and catch because the message matters too: it must quote the menu's text, the
    // second argument, and not the bare code.
    try {
        TFrameContrat::TypesRetraiteComp(QStringLiteral("90000"), QStringLiteral("90000 - Libellé 90000"));
        ADD_FAILURE() << "code inconnu accepté";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Le menu \"90000 - Libellé 90000\" est inconnu"));
    }

    // Chosen in the menu: a row of that code on the chosen link.
    QMenu* menu = f.MenuRetraiteComp();
    QAction* ircantec = nullptr;
    // The action is found by the code in its data, which does not depend on its place in the menu
    // or on the text it shows.
    for (QAction* a : menu->actions())
        if (a->data().toString() == u"IRCANTEC")
            ircantec = a;
    ASSERT_NE(ircantec, nullptr);
    AvecChoix([&] { ircantec->trigger(); }, QStringLiteral("9103"));
    EXPECT_EQ(Sql(QStringLiteral("SELECT DCC_ID, AP_OPTION FROM AFFILIATION_PREV WHERE DECO_ID = %1").arg(Contrat)),
              QStringList{QStringLiteral("9103|IRCANTEC")});
    EXPECT_EQ(Adaptateur("AdapterBindSourceRetraiteComp").Count(), 1);
}

// ListeCodesRetraiteComp() is static and works on the list alone, so this test needs neither the
// fixture nor the base.
TEST(ContratRetraiteComp, OnlyTheFirst90000LeavesTheCodes)
{
    struct Cas
    {
        QStringList Codes;
        QStringList Menu;
    };
    // The second case is the one that counts: of the two 90000 the first goes, the other keeps its
    // place between IRCANTEC and CNBF. A list without 90000 and an empty one come back unchanged.
    const Cas cas[] = {
        {{"90000", "RETA", "IRCANTEC"}, {"RETA", "IRCANTEC"}},
        {{"RETA", "90000", "IRCANTEC", "90000", "CNBF"}, {"RETA", "IRCANTEC", "90000", "CNBF"}},
        {{"RETA", "CNBF"}, {"RETA", "CNBF"}},
        {{}, {}},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(TFrameContrat::ListeCodesRetraiteComp(c.Codes), c.Menu) << c.Codes.join(u',').toStdString();
}

TEST_F(MariaDbContratSousBlocs, TheCodeMenuListsTheCodesBackwardsOnce)
{
    TFrameContrat& f = Charger();
    const QStringList codes = TFrameContrat::CodesRubriqueRetraiteComp(*Cache, 3);
    ASSERT_EQ(codes.size(), 8);
    QStringList attendu = TFrameContrat::ListeCodesRetraiteComp(codes);
    // Once 90000 is dropped, RETA leads the list and IRCANTEC ends it; the menu shows them the
    // other way round, with IRCANTEC first.
    std::reverse(attendu.begin(), attendu.end());
    QStringList menu;
    for (QAction* a : f.MenuRetraiteComp()->actions())
        menu << a->toolTip();
    EXPECT_EQ(menu, attendu);
    EXPECT_FALSE(menu.contains(QStringLiteral("90000")));
    // Built once: a second load adds nothing.
    Frame->ChargerFrame(*Cache, Dsn.get(), ContratCache(), {});
    // Eight codes less 90000 make seven actions. A menu filled again at each load would have
    // fourteen.
    EXPECT_EQ(f.MenuRetraiteComp()->actions().size(), 7);
}

TEST_F(MariaDbContratSousBlocs, TheNoAffiliationLabelStandsForTheProvidentGrid)
{
    // The first pass loads a contract with no affiliation. The pension row it adds at its end is
    // in the base when the second pass loads, so the grid then has to pick the provident row out
    // of two kinds.
    for (const bool avecLigne : {false, true}) {
        if (avecLigne)
            Affiliation(Lien(9004), QString(), QStringLiteral("1"));
        TFrameContrat& f = Charger();
        // Label on one side, grid and button panel on the other: exactly one side is hidden, so
        // the two expectations are opposite in both passes.
        EXPECT_EQ(f.LabelSansPrevoyance()->isHidden(), avecLigne);
        EXPECT_EQ(Grille("QELLiveGridPrev").isHidden(), !avecLigne);
        EXPECT_EQ(f.findChild<QWidget*>(QStringLiteral("PanelBtnPrev"))->isHidden(), !avecLigne);
        // A pension affiliation is no provident one.
        Affiliation(Lien(9001), QStringLiteral("RETA"));
    }
    // The arguments are column then row, and data rows start at 1. The cell holds the link's id,
    // while TexteAffiche() gives the organism's label and the link's reference.
    EXPECT_EQ(Grille("QELLiveGridPrev").Cells(0, 1), QStringLiteral("9104"));
    EXPECT_EQ(Grille("QELLiveGridPrev").TexteAffiche(0, 1), QStringLiteral("Prévoyance Essai - REF-9004"));
}

TEST_F(MariaDbContratSousBlocs, WrongfulAffiliationsFollowThePensionRow)
{
    const QString reta = Affiliation(Lien(9001), QStringLiteral("RETA"));
    const QString ircantec = Affiliation(Lien(9003), QStringLiteral("IRCANTEC"));
    Sql(QStringLiteral("INSERT INTO AFFIL_RETRAITE_A_TORT (AP_ID, ARAT_OPTION) VALUES (%1, 'RETC'), (%2, 'CNBF'), "
                       "(%2, 'CRPCEN')")
            .arg(reta, ircantec));
    Charger();
    TAdaptateurListeEntites& retraites = Adaptateur("AdapterBindSourceRetraiteComp");
    TAdaptateurListeEntites& aTort = Adaptateur("AdapterBindSourceAffilRetraiteATort");
    // A lambda and not a list, because the adapter's content changes with the current pension row
    // and has to be read again after each move.
    const auto codes = [&aTort] {
        QStringList l;
        for (int i = 0; i < aTort.Count(); ++i)
            l << aTort.Valeur(i, 0).toString();
        return l;
    };
    ASSERT_EQ(retraites.Count(), 2);
    EXPECT_EQ(codes(), QStringList{QStringLiteral("RETC")});
    EXPECT_TRUE(Action("ActionAjouterAffilRetraiteATort").isEnabled());
    // The second pension row becomes current, and its two codes must replace the single one of the
    // first row without a reload.
    ASSERT_TRUE(retraites.SetItemIndex(1));
    EXPECT_EQ(codes(), QStringList({QStringLiteral("CNBF"), QStringLiteral("CRPCEN")}));

    // Without a pension row there is none, and none can be added.
    Sql(QStringLiteral("DELETE FROM AFFILIATION_PREV"));
    Charger();
    EXPECT_EQ(Adaptateur("AdapterBindSourceAffilRetraiteATort").Count(), 0);
    EXPECT_FALSE(Action("ActionAjouterAffilRetraiteATort").isEnabled());
}

TEST_F(MariaDbContratSousBlocs, TheEmployerReferenceColumnDependsOnTheYearAndTheCode)
{
    const QString reta = Affiliation(Lien(9001), QStringLiteral("RETA"));
    // Insertion order decides the grid rows checked below: IRCANTEC is row 1 and RETC row 2.
    Sql(QStringLiteral("INSERT INTO AFFIL_RETRAITE_A_TORT (AP_ID, ARAT_OPTION) VALUES (%1, 'IRCANTEC'), (%1, 'RETC')")
            .arg(reta));
    struct Cas
    {
        const char* Mois;
        bool Montree;
        // Column 1 editable on the IRCANTEC row, on the other one.
        bool EditableIrcantec;
        bool EditableAutre;
    };
    // The month decides only whether the column shows: it does for December 2024 and no longer for
    // January 2025. The code decides whether its cell can be edited, and that answer is the same
    // in both months.
    const Cas cas[] = {
        {"20241201", true, true, false},
        {"20250101", false, true, false},
    };
    for (const Cas& c : cas) {
        Sql(QStringLiteral("UPDATE DSN SET DSN_DATE_MOIS = '%1' WHERE DSN_ID = %2")
                .arg(QLatin1String(c.Mois))
                .arg(DsnId));
        Charger();
        TQELLiveGrid& g = Grille("QELLiveGridAffilRetraiteATort");
        ASSERT_EQ(Adaptateur("AdapterBindSourceAffilRetraiteATort").Count(), 2);
        EXPECT_EQ(!g.isColumnHidden(1), c.Montree) << c.Mois;
        EXPECT_EQ(!g.EstLectureSeule(1, 1), c.EditableIrcantec) << c.Mois;
        EXPECT_EQ(!g.EstLectureSeule(1, 2), c.EditableAutre) << c.Mois;
        // The code's own cell stays editable on the RETC row, so only the reference is locked
        // there, not the whole row.
        EXPECT_FALSE(g.EstLectureSeule(0, 2)) << c.Mois;
    }
}

TEST_F(MariaDbContratSousBlocs, AWrongfulAffiliationIsStoredOnlyWithItsCode)
{
    const QString reta = Affiliation(Lien(9001), QStringLiteral("RETA"));
    // A second pension row that must survive: it shows that the delete command at the end removes
    // the current row only.
    const QString autre = Affiliation(Lien(9002), QStringLiteral("RETC"));
    TFrameContrat& f = Charger();
    TAdaptateurListeEntites& aTort = Adaptateur("AdapterBindSourceAffilRetraiteATort");
    const QString table = QStringLiteral("AFFIL_RETRAITE_A_TORT");

    // Added and left empty: gone, without a word.
    Action("ActionAjouterAffilRetraiteATort").trigger();
    EXPECT_EQ(aTort.Count(), 1);
    Messages.Effacer();
    // PosChanging() stands for leaving the row. An empty row is dropped at that moment, which is
    // why the next add gives a count of 1 again and not 2.
    aTort.PosChanging();
    EXPECT_EQ(Nombre(table), 0);
    Action("ActionAjouterAffilRetraiteATort").trigger();
    EXPECT_EQ(aTort.Count(), 1);
    EXPECT_TRUE(Messages.Messages.isEmpty());

    // Something but no code: the move is refused on the code's cell.
    Ecrire(aTort, QStringLiteral("RefAdheEmployeur"), QStringLiteral("ADH-1"));
    aTort.PosChanging();
    EXPECT_EQ(Nombre(table), 0);
    // Another tab is shown on purpose: the refused add must bring the organisms tab back, which
    // could not be seen if it were already current.
    f.PageControlContrat()->setCurrentIndex(0);
    Action("ActionAjouterAffilRetraiteATort").trigger();
    EXPECT_EQ(Messages.Messages, QStringList{TFrameContrat::MessageCodeATort});
    EXPECT_EQ(f.PageControlContrat()->currentWidget(), f.Onglet(QStringLiteral("TabSheetOrganisme")));
    // The count stays at 1: the unfinished row is kept for correction and the requested new one is
    // not added. The cursor waits in column 0, that of the code.
    EXPECT_EQ(aTort.Count(), 1);
    EXPECT_EQ(Grille("QELLiveGridAffilRetraiteATort").Col(), 0);

    // The code in: one row, on the current pension row.
    Ecrire(aTort, QStringLiteral("Option"), QStringLiteral("IRCANTEC"));
    ASSERT_TRUE(aTort.Post());
    EXPECT_EQ(Sql(QStringLiteral("SELECT AP_ID, ARAT_OPTION, ARAT_REF_ADHE_EMPLOYEUR FROM AFFIL_RETRAITE_A_TORT")),
              QStringList{reta + QStringLiteral("|IRCANTEC|ADH-1")});

    // Deleting the pension row takes its wrongful affiliation along.
    Messages.Repondre(mrYes);
    // The delete command works on the current row, so the RETA row is made current first. Its
    // wrongful affiliation has to go with it, while the RETC row stays.
    ASSERT_TRUE(Adaptateur("AdapterBindSourceRetraiteComp").Locate(QStringLiteral("Option"), QStringLiteral("RETA")));
    Action("ActionSupprRetraiteComp").trigger();
    EXPECT_EQ(Nombre(QStringLiteral("AFFILIATION_PREV")), 1);
    EXPECT_EQ(Valeur(QStringLiteral("SELECT AP_ID FROM AFFILIATION_PREV")), autre);
    EXPECT_EQ(Nombre(table), 0);
}

// One grid: its add and delete commands, the adapter, a member written and
// the stored column that must show it.
struct CasGrille
{
    const char* Ajout;
    const char* Suppression;
    const char* Adaptateur;
    const char* Membre;
    const char* Saisie;
    const char* Table;
    const char* Colonne;
    const char* Stocke;
    // The parent column and whether it is the contract's own id (else its
    // contract id).
    const char* Parent;
    // Chooses the id expected in the Parent column: Contrat when true, ContratId when false.
    bool DecoId;
};

TEST_F(MariaDbContratSousBlocs, EachGridStoresAndDeletesItsRows)
{
    const CasGrille cas[] = {
        {"ActionAjoutSusp", "ActionSupprSusp", "AdapterBindSourceSuspension", "Motif", "02",
         "DECLARATION_SUSPENSION_TRAVAIL", "DST_MOTIF", "02", "CON_ID", false},
        {"ActionAjoutPreavis", "ActionSupprPreavis", "AdapterBindSourcePreavis", "TypePreavis", "10", "PREAVIS",
         "PRE_TYPE_PREAVIS", "10", "CON_ID", false},
        {"ActionAjoutAnc", "ActionSupprAnc", "AdapterBindSourceAnciennete", "TypeAnc", "01", "ANCIENNETE",
         "ANC_TYPE_ANC", "01", "DECO_ID", true},
        {"ActionAjouterLigneService", "ActionSupprimerLigneService", "AdapterBindSourceLigneService", "LibEmploi",
         "Matelot", "LIGNE_SERVICE", "LS_LIB_EMPLOI", "Matelot", "DECO_ID", true},
        {"ActionAjoutPenibilite", "ActionSupprPenibilite", "AdapterBindSourcePenibilite", "Facteur", "02", "PENIBILITE",
         "PEN_FACTEUR", "02", "DECO_ID", true},
    };
    // Every case uses a table of its own and ends with it empty, so the cases do not disturb each
    // other.
    for (const CasGrille& c : cas) {
        SCOPED_TRACE(c.Adaptateur);
        TFrameContrat& f = Charger();
        const QString table = QLatin1String(c.Table);
        TAdaptateurListeEntites& a = Adaptateur(c.Adaptateur);
        ASSERT_TRUE(Action(c.Ajout).isEnabled());
        Action(c.Ajout).trigger();
        ASSERT_EQ(a.Count(), 1);
        Ecrire(a, QLatin1String(c.Membre), QLatin1String(c.Saisie));
        // For the other grids Post() writes the row to the base at once, so the check below can
        // read it without a validation.
        ASSERT_TRUE(a.Post());
        if (table == u"PENIBILITE") {
            // Hardship rows wait for the contract's validation.
            EXPECT_EQ(Nombre(table), 0);
            f.Valider();
        }
        // Both the value and its parent are checked. The suspension case expects 02 and the
        // CON_ID, the seniority case 01 and the DECO_ID.
        EXPECT_EQ(
            Sql(QStringLiteral("SELECT %1, %2 FROM %3").arg(QLatin1String(c.Colonne), QLatin1String(c.Parent), table)),
            QStringList{QString(QLatin1String(c.Stocke)) + u'|' + (c.DecoId ? Contrat : ContratId)});

        // Shown again from a fresh cache, then deleted after the question.
        Charger();
        TAdaptateurListeEntites& relue = Adaptateur(c.Adaptateur);
        ASSERT_EQ(relue.Count(), 1);
        Messages.Effacer();
        Messages.Repondre(mrNo);
        Action(c.Suppression).trigger();
        EXPECT_EQ(Nombre(table), 1);
        Messages.Repondre(mrYes);
        Action(c.Suppression).trigger();
        EXPECT_EQ(Messages.Details.size(), 2);
        EXPECT_EQ(Messages.Details.value(0).Type, mtConfirmation);
        EXPECT_EQ(Nombre(table), 0);
        EXPECT_EQ(relue.Count(), 0);
        // With its last row gone the grid has nothing to delete, so the command must switch itself
        // off.
        EXPECT_FALSE(Action(c.Suppression).isEnabled());
    }
}

TEST_F(MariaDbContratSousBlocs, ASeniorityRowWithoutTypeIsNeverStored)
{
    TFrameContrat& f = Charger();
    TAdaptateurListeEntites& a = Adaptateur("AdapterBindSourceAnciennete");
    Action("ActionAjoutAnc").trigger();
    Ecrire(a, QStringLiteral("Valeur"), QStringLiteral("12"));
    // Post() succeeds although nothing reaches the base: the row lives on in the adapter with its
    // value until a type is given.
    ASSERT_TRUE(a.Post());
    EXPECT_EQ(Nombre(QStringLiteral("ANCIENNETE")), 0);
    Messages.Effacer();
    // Leaving it warns and keeps it; so does validating the contract.
    f.PageControlContrat()->setCurrentIndex(0);
    // The add has to leave the current row first, and that is refused: the count stays at 1 and
    // the seniority tab comes back to the front.
    Action("ActionAjoutAnc").trigger();
    EXPECT_EQ(a.Count(), 1);
    EXPECT_EQ(Messages.Messages, QStringList{TFrameContrat::MessageTypeAnciennete});
    EXPECT_EQ(f.PageControlContrat()->currentWidget(), f.Onglet(QStringLiteral("TabSheetAnciennete")));
    Messages.Effacer();
    // Validation stops with EAbort after the same message, before the row without a type is
    // written.
    EXPECT_THROW(f.Valider(), EAbort);
    EXPECT_EQ(Messages.Messages, QStringList{TFrameContrat::MessageTypeAnciennete});
    EXPECT_EQ(Nombre(QStringLiteral("ANCIENNETE")), 0);
    Ecrire(a, QStringLiteral("TypeAnc"), QStringLiteral("02"));
    // The kept row needed only its type: the 12 entered at the start is stored with it.
    f.Valider();
    EXPECT_EQ(Sql(QStringLiteral("SELECT ANC_TYPE_ANC, ANC_I_VALEUR FROM ANCIENNETE")),
              QStringList{QStringLiteral("02|12")});
}

TEST_F(MariaDbContratSousBlocs, HardshipRowsAreStoredByTheContractsValidationOnly)
{
    TFrameContrat& f = Charger();
    TAdaptateurListeEntites& a = Adaptateur("AdapterBindSourcePenibilite");
    Action("ActionAjoutPenibilite").trigger();
    Ecrire(a, QStringLiteral("Facteur"), QStringLiteral("01"));
    Ecrire(a, QStringLiteral("AnneeRatt"), QStringLiteral("2023"));
    // Another row added posts this one: still nothing stored.
    Action("ActionAjoutPenibilite").trigger();
    EXPECT_EQ(a.Count(), 2);
    EXPECT_EQ(Nombre(QStringLiteral("PENIBILITE")), 0);
    // The empty one is no row.
    f.Valider();
    // Two rows were in the adapter and one is stored: validation drops the row left empty, and the
    // adapter's count falls to 1 as well.
    EXPECT_EQ(Sql(QStringLiteral("SELECT PEN_FACTEUR, PEN_I_ANNEE_RATT, DECO_ID FROM PENIBILITE")),
              QStringList{QStringLiteral("01|2023|") + Contrat});
    EXPECT_EQ(a.Count(), 1);
    // A stored row is saved again at each validation, changed or not.
    Sql(QStringLiteral("UPDATE PENIBILITE SET PEN_I_ANNEE_RATT = 1999"));
    // The adapter still holds 2023 from the entry, so saving the unchanged row overwrites the 1999
    // put into the base behind its back.
    f.Valider();
    EXPECT_EQ(Valeur(QStringLiteral("SELECT PEN_I_ANNEE_RATT FROM PENIBILITE")), QStringLiteral("2023"));
}

TEST_F(MariaDbContratSousBlocs, ANoticeTurnedTo60Or90LosesItsDates)
{
    struct Cas
    {
        const char* Type;
        const char* Dates;
    };
    // A lone bar means that both dates are stored as empty text. CONCAT gives NULL as soon as one
    // part is NULL, so a NULL date would not pass for an empty one.
    const Cas cas[] = {
        {"90", "|"},
        {"60", "|"},
        // Unchanged: the dates as entered.
        {"10", "20240301|20240330"},
    };
    for (const Cas& c : cas) {
        Sql(QStringLiteral("DELETE FROM PREAVIS; INSERT INTO PREAVIS (CON_ID, DSN_ID, PRE_TYPE_PREAVIS, "
                           "PRE_DATE_DEB, PRE_DATE_FIN) VALUES (%1, %2, '10', '20240301', '20240331')")
                .arg(ContratId)
                .arg(DsnId));
        Charger();
        TAdaptateurListeEntites& a = Adaptateur("AdapterBindSourcePreavis");
        ASSERT_EQ(a.Count(), 1);
        ASSERT_TRUE(a.SetItemIndex(0));
        // The end date is entered before the type, so that the change to 90 or 60 has to clear a
        // date just typed as well as the loaded one. With type 10 the entry stays and is stored as
        // 20240330.
        Ecrire(a, QStringLiteral("DateFin"), QStringLiteral("30/03/2024"));
        Ecrire(a, QStringLiteral("TypePreavis"), QLatin1String(c.Type));
        ASSERT_TRUE(a.Post());
        EXPECT_EQ(Valeur(QStringLiteral("SELECT CONCAT(PRE_DATE_DEB, '|', PRE_DATE_FIN) FROM PREAVIS")),
                  QString::fromLatin1(c.Dates))
            << c.Type;
    }
}

TEST_F(MariaDbContratSousBlocs, ANewNoticeStartsNotBeforeTheContract)
{
    struct Cas
    {
        const char* DebutContrat;
        const char* Debut;
    };
    // The start is the later of the contract's start and 1 March 2024. A contract begun on 15
    // March gives 20240315, one begun in 2023 gives 20240301; the end is 31 March in both cases.
    const Cas cas[] = {
        {"20240315", "20240315"},
        {"20230101", "20240301"},
    };
    for (const Cas& c : cas) {
        Sql(QStringLiteral("UPDATE DECLARATION_CONTRAT SET DECO_DATE_DEB = '%1' WHERE DECO_ID = %2")
                .arg(QLatin1String(c.DebutContrat), Contrat));
        Sql(QStringLiteral("DELETE FROM PREAVIS"));
        Charger();
        TAdaptateurListeEntites& a = Adaptateur("AdapterBindSourcePreavis");
        Action("ActionAjoutPreavis").trigger();
        // Nothing is typed in: the values the add command fills in are enough for the new notice
        // to be stored.
        ASSERT_TRUE(a.Post());
        EXPECT_EQ(Sql(QStringLiteral("SELECT PRE_DATE_DEB, PRE_DATE_FIN, DSN_ID FROM PREAVIS")),
                  QStringList{QString::fromLatin1(c.Debut) + QStringLiteral("|20240331|") + QString::number(DsnId)})
            << c.DebutContrat;
    }
}

TEST_F(MariaDbContratSousBlocs, AReadOnlyDeclarationOffersNoCommandAndNoCell)
{
    // The grids need a row each, since the read-only checks below look at cells of row 1.
    Affiliation(Lien(9004), QString(), QStringLiteral("1"));
    Sql(QStringLiteral("INSERT INTO ANCIENNETE (DECO_ID, ANC_TYPE_ANC) VALUES (%1, '01')").arg(Contrat));
    // Set before Charger(), because the commands and cells take their state from the declaration
    // when the frame is loaded.
    Declaration(QStringLiteral("01"), 3, 11);
    Charger();
    for (const char* a : {"ActionAjouterPrev", "ActionSupprIp", "ActionAjouterRetraiteComp",
                          "ActionAjouterAffilRetraiteATort", "ActionAjoutSusp", "ActionAjoutPreavis", "ActionAjoutAnc",
                          "ActionSupprAnc", "ActionAjoutPenibilite", "ActionAjouterLigneService"})
        EXPECT_FALSE(Action(a).isEnabled()) << a;
    EXPECT_TRUE(Grille("QELLiveGridPrev").EstLectureSeule(1, 1));
    EXPECT_TRUE(Grille("QELLiveGridAnc").EstLectureSeule(0, 1));
    // Nothing moves in the base either.
    Messages.Repondre(mrYes);
    // QAction::trigger() does nothing on a disabled action. The yes set beforehand makes sure that
    // the row is not spared merely for want of an answer.
    Action("ActionSupprAnc").trigger();
    EXPECT_EQ(Nombre(QStringLiteral("ANCIENNETE")), 1);
}

TEST_F(MariaDbContratSousBlocs, TheServiceLinesOfferTheWorkPlaces)
{
    // The second work place is used and not the first, so a grid that simply showed the first
    // entry of its list would fail.
    Sql(QStringLiteral("INSERT INTO LIGNE_SERVICE (DECO_ID, LT_ID, LS_LIB_EMPLOI) VALUES (%1, %2, 'Mousse')")
            .arg(Contrat, Lieux[1]));
    Charger();
    TQELLiveGrid& g = Grille("QELLiveGridLigneService");
    // Column 12 is the work place. Its list holds one id=label entry per place, in the order of
    // Lieux, and its cell shows the label alone.
    const QStringList lieux = g.Colonnes()[12].ListeValeurs;
    ASSERT_EQ(lieux.size(), Lieux.size());
    EXPECT_TRUE(lieux.value(1).startsWith(Lieux[1] + u'=')) << lieux.value(1).toStdString();
    // The expected text comes from the cached work place itself, so the test does not repeat how
    // that label is put together.
    const QString attendu = Cache->LieuxTravail()
                                .Trouver([this](const TLieuTravail& L) { return L.Id() == Lieux[1].toLongLong(); })
                                ->LibAffichage();
    EXPECT_EQ(g.TexteAffiche(12, 1), attendu);
}

// Pictures of the tabs holding the sub-block grids, each with rows, light
// and dark (scripts/screenshots): the organisms tab's pension, wrongful and
// provident grids, the hardship grid of the miscellaneous tab, and the
// suspension, notice, seniority and service-line tabs.
TEST_F(MariaDbContratSousBlocs, Captures)
{
    Affiliation(Lien(9004), QStringLiteral("OPT1"), QStringLiteral("1"));
    const QString reta = Affiliation(Lien(9001), QStringLiteral("RETA"));
    Affiliation(Lien(9003), QStringLiteral("IRCANTEC"));
    Sql(QStringLiteral("INSERT INTO AFFIL_RETRAITE_A_TORT (AP_ID, ARAT_OPTION, ARAT_REF_ADHE_EMPLOYEUR) VALUES (%1, "
                       "'IRCANTEC', 'ADH-001'), (%1, 'RETC', '')")
            .arg(reta));
    Sql(QStringLiteral("INSERT INTO DECLARATION_SUSPENSION_TRAVAIL (CON_ID, DSN_ID, DST_MOTIF, DST_DATE_DEB, "
                       "DST_DATE_FIN, DST_R_NB_JOUR_SUS_FRAC) VALUES (%1, %2, '01', '20240318', '20240319', 1.5); "
                       "INSERT INTO PREAVIS (CON_ID, DSN_ID, PRE_TYPE_PREAVIS, PRE_DATE_DEB, PRE_DATE_FIN) VALUES (%1, "
                       "%2, '10', '20240301', '20240328')")
            .arg(ContratId)
            .arg(DsnId));
    // The apostrophe in the job title is doubled because the text stands inside an SQL literal.
    Sql(QStringLiteral("INSERT INTO ANCIENNETE (DECO_ID, ANC_TYPE_ANC, ANC_UNITE, ANC_I_VALEUR) VALUES (%1, '01', "
                       "'02', 27); INSERT INTO PENIBILITE (DECO_ID, PEN_FACTEUR, PEN_I_ANNEE_RATT) VALUES (%1, '02', "
                       "2024); INSERT INTO LIGNE_SERVICE (DECO_ID, LT_ID, LS_NUMERO, LS_DATE_DEBUT, LS_DATE_FIN, "
                       "LS_LIB_EMPLOI, LS_CAT_SERVICE, LS_GENRE_NAVIGATION, LS_R_TPS_TVL, LS_R_TPS_TVL_REF) VALUES "
                       "(%1, %2, '3', '20240301', '20240328', 'Agent d''accueil', '01', '02', 151.67, 151.67)")
            .arg(Contrat, Lieux[0]));
    QTemporaryDir images;
    for (const bool sombre : {false, true}) {
        // The theme is applied before the frame is loaded and shown, so that each picture is taken
        // wholly in one theme.
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, sombre, false);
        const QString theme = sombre ? QStringLiteral("-sombre") : QStringLiteral("-clair");
        // The notices show in an end-of-contract declaration only.
        const std::pair<const char*, std::vector<const char*>> natures[] = {
            {"01",
             {"TabSheetOrganisme", "TabSheetSuspension", "TabSheetDivers", "TabSheetAnciennete",
              "TabSheetLigneService"}},
            {"07", {"TabSheetPreavis"}},
        };
        for (const auto& [nature, onglets] : natures) {
            // The declaration's nature decides which tabs exist to be shown, so it is changed and
            // the frame loaded again for each group of tabs.
            Declaration(QLatin1String(nature), 3, 10);
            TFrameContrat& f = Charger();
            // Tall enough for the organisms tab's three grids.
            f.resize(1280, 1150);
            // A window that is not yet exposed may not have been painted, so the capture waits for
            // it.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
            for (const char* onglet : onglets) {
                QWidget* page = f.Onglet(QLatin1String(onglet));
                ASSERT_NE(page, nullptr) << onglet;
                f.PageControlContrat()->setCurrentWidget(page);
                ASSERT_EQ(f.PageControlContrat()->currentWidget(), page) << onglet;
                // mid(8) cuts the TabSheet prefix: TabSheetOrganisme in the light theme gives
                // dsn-contrat-sous-blocs-organisme-clair.
                qeltest::CapturerFenetre(
                    f, QStringLiteral("dsn-contrat-sous-blocs-") + QString::fromLatin1(onglet).mid(8).toLower() + theme,
                    images.path());
            }
        }
    }
    // The theme object is shared by the whole process, so the light theme is put back for whatever
    // runs afterwards.
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
}

} // namespace
