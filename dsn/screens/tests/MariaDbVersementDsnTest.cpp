// The payment frame on a declaration of the stand-in's builder: the header
// typed in French and read back from VERSEMENT whatever Qt's locale, the
// tabs by nature and the labels by origin, the bonus, gross and net income
// lists (defaults, drafts, the leave check, removal and exclusion, the
// marker), and the tax office's payments asked again after a change,
// their sentinel left alone when nothing changed; the subject bases and
// their contributions by the kind of body they weigh on.
#include "dsn/screens/tests/VersementDsnEssai.h"
#include "testsupport/CapturesFenetres.h"
#include "ui/controls/EditDate.h"
#include "ui/controls/EditMonnaie.h"
#include "ui/stringgrids/FormChoixListe.h"
#include "ui/stringgrids/QELLiveGrid.h"
#include "ui/theme/DataModuleTheme.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <tuple>

namespace {

// Drives the payment frame through its edits, grids and menu actions, then reads the tables by SQL
// to prove what was stored. A test prepares rows with Sql, calls Charger to build the frame over
// them, types or triggers, and compares displays, recorded messages and rows. Frame, Cache and
// Service belong to the fixture and outlive a step, so a test that edits rows behind them resets
// what must be read again and calls Charger once more. Payments to organisms are watched through a
// sentinel amount written before a step: if it survives, nothing was asked. The two derived
// fixtures further down add organisms, links and affiliations, and need their parent's SetUp to
// have run first.
class MariaDbVersementDsn : public qeltest::VersementDsnEssai
{ };

// Types the same French texts under three default locales and compares the stored columns as text,
// so a conversion that followed QLocale's default would show as a wrong value in at least one
// turn. The last part checks that a refused validation leaves the whole row as it was.
TEST_F(MariaDbVersementDsn, HeaderReadsFrenchAmountsWhateverTheLocale)
{
    // One typed edit and the column it must reach. Attendu is compared as text, so an SQL null is
    // expected as the word NULL.
    struct Cas
    {
        const char* Edit;
        const char* Texte;
        const char* Colonne;
        const char* Attendu;
    };
    // An emptied edit has two outcomes here: VER_R_NET_VERSE_SAISI becomes null, while
    // VER_R_MTT_PAS becomes 0. In "1 234,56" the space between thousands must be dropped and the
    // comma turned into a point to give 1234.56.
    const Cas cas[] = {
        {"EditMonnaieFiscal", "1 234,56", "VER_R_NET_FISCAL_SAISI", "1234.56"},
        {"EditMonnaieVerse", "", "VER_R_NET_VERSE_SAISI", "NULL"},
        {"EditMonnaieTauxPas", "7,5", "VER_R_TAUX_PAS", "7.5"},
        {"EditMonnaieMttPas", "", "VER_R_MTT_PAS", "0"},
        {"EditMonnaieMttSoumisPas", "12,3", "VER_R_MTT_SOUMIS_PAS_SAISI", "12.3"},
    };
    // A default-constructed QLocale takes the current default, so this copy has to be made before
    // the loop calls setDefault.
    const QLocale avant;
    // French and German write the decimal mark as a comma, C as a point: "7,5" can't become 7.5 in
    // all three turns if the parse follows the default.
    for (const QLocale& locale : {QLocale(QLocale::French), QLocale(QLocale::C), QLocale(QLocale::German)}) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        // Dropping the frame, the cache and the service makes Charger start from the row as SQL
        // left it, not from the objects of the turn before.
        Frame.reset();
        Cache.reset();
        Service.reset();
        TFrameVersementDsn& f = Charger();
        // The entered amount shows in French, its absence as nothing.
        EXPECT_EQ(f.EditMonnaie(QStringLiteral("EditMonnaieVerse"))->text(), QStringLiteral("1 750,00"));
        // A null entered amount must give an empty edit, not "0,00", otherwise the user couldn't
        // tell a typed zero from no entry.
        EXPECT_TRUE(f.EditMonnaie(QStringLiteral("EditMonnaieFiscal"))->text().isEmpty());
        // All five edits are filled before the single Valider, so one validation has to carry them
        // together.
        for (const Cas& c : cas)
            f.EditMonnaie(QString::fromLatin1(c.Edit))->setText(QString::fromUtf8(c.Texte));
        f.Valider();
        for (const Cas& c : cas)
            EXPECT_EQ(Colonne(QString::fromLatin1(c.Colonne)), QString::fromLatin1(c.Attendu)) << c.Edit;
        // The cleared entered amount: the payment's own is the calculated one.
        EXPECT_EQ(f.Versement()->NetVerse(), 1800);
        // Puts back the values the next turn's first checks assume: 1750 as entered net paid and a
        // null fiscal amount. Without it the second locale would find "1 234,56" in the fiscal
        // edit and an empty one for the net paid.
        Sql(QStringLiteral("UPDATE VERSEMENT SET VER_R_NET_FISCAL_SAISI = NULL, VER_R_NET_VERSE_SAISI = 1750, "
                           "VER_R_TAUX_PAS = 2.5, VER_R_MTT_PAS = 50, VER_R_MTT_SOUMIS_PAS_SAISI = NULL WHERE VER_ID = "
                           "%1")
                .arg(VerId));
    }
    // The default locale is shared by the whole process; left on German it would reach the tests
    // that run afterwards.
    QLocale::setDefault(avant);

    // No date: refused, nothing written.
    Frame.reset();
    // The last UPDATE of the loop went past the loaded objects, so they are dropped before the
    // refusal is tried.
    Cache.reset();
    Service.reset();
    TFrameVersementDsn& f = Charger();
    // Keeps the complete row joined as one text, so that a write to any column, not just the
    // edited ones, breaks the comparison at the end.
    const QString ligne = Sql(QStringLiteral("SELECT * FROM VERSEMENT WHERE VER_ID = %1").arg(VerId)).join(u'\n');
    f.EditDateVersement()->SetText(QString());
    // A valid rate goes with the missing date on purpose: if the header were written field by
    // field before the date was checked, 9 would appear in VER_R_TAUX_PAS.
    f.EditMonnaie(QStringLiteral("EditMonnaieTauxPas"))->setText(QStringLiteral("9"));
    try {
        f.Valider();
        // Reached only when Valider returns normally; without this line an accepted empty date
        // would leave the try block unnoticed.
        ADD_FAILURE() << "sans date accepté";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), TFrameVersementDsn::MessageDate);
    }
    EXPECT_EQ(Sql(QStringLiteral("SELECT * FROM VERSEMENT WHERE VER_ID = %1").arg(VerId)).join(u'\n'), ligne);
}

// Crosses three natures with calculated amounts present or absent. Nature decides the tabs, the
// month list and the number's label; the calculated amounts decide the wording of the labels and
// whether the calculated edits are shown.
TEST_F(MariaDbVersementDsn, TabsFollowTheNatureAndLabelsTheOrigin)
{
    // The order counts twice: the shorter lists below pick from it by index, and the visible tabs
    // are compared with it in sequence.
    const QStringList toutes = {QStringLiteral("Rémunération"),       QStringLiteral("Prime"),
                                QStringLiteral("Revenu Brut"),        QStringLiteral("Revenu Net"),
                                QStringLiteral("Base Assujettie"),    QStringLiteral("Régularisation PAS"),
                                QStringLiteral("Affiliation à tort"), QStringLiteral("Maladie/Vieillesse à tort")};
    struct Cas
    {
        const char* Nature;
        // True when the payment carries calculated amounts. The case is produced in SQL by writing
        // 2000 or 0 in the two calculated net columns.
        bool Production;
        QStringList Onglets;
        const char* Numero;
    };
    // Nature "02" stops at the fourth tab, the net income one.
    const QStringList sansNet = {toutes[0], toutes[1], toutes[2], toutes[3]};
    // Nature "07" also has four tabs, but index 4, the subject bases, replaces index 3, the net
    // income.
    const QStringList fctu = {toutes[0], toutes[1], toutes[2], toutes[4]};
    const Cas cas[] = {
        {"01", true, toutes, "Numéro du versement"},
        {"01", false, toutes, "Numéro du versement"},
        {"02", true, sansNet, "Numéro du versement"},
        {"02", false, sansNet, "Numéro du versement"},
        {"07", true, fctu, "Numéro du versement / Mensuelle de rattach."},
        {"07", false, fctu, "Numéro du versement / Mensuelle de rattach."},
    };
    // Each entered amount's label, by origin; its calculated edit.
    const char* const montants[][4] = {
        {"LabelFiscal", "Rémunération nette fiscale saisie", "Rémunération nette fiscale", "EditMonnaieFiscalCalc"},
        {"LabelVerse", "Rémunération nette versée saisie", "Rémunération nette versée", "EditMonnaieVerseCalc"},
        {"LabelMttNonImposable", "Montant de la part non imposable saisi", "Montant de la part non imposable",
         "EditMonnaieMttNonImposableCalc"},
        {"LabelMttAbattFiscal", "Montant abattement sur base fiscale saisi", "Montant abattement sur base fiscale",
         "EditMonnaieMttAbattFiscalCalc"},
        {"LabelMttSoumisPas", "Montant soumis au PAS saisi", "Montant soumis au PAS", "EditMonnaieMttSoumisPasCalc"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.Nature) + (c.Production ? " production" : " saisi"));
        // The month is emptied in each turn because the nature "07" checks expect "01" to come
        // from an empty column. The marker %3 stands twice and a single arg fills both places, so
        // the fiscal and the paid net become 2000 together or 0 together.
        Sql(QStringLiteral("UPDATE DSN SET DSN_NATURE = '%1' WHERE DSN_ID = %2; UPDATE VERSEMENT SET "
                           "VER_MOIS_RATTACHE_FCTU = '', VER_R_NET_FISCAL_CALC = %3, VER_R_NET_VERSE_CALC = %3, "
                           "VER_R_MTT_NON_IMPOSABLE_CALC = 0, VER_R_MTT_ABATTEMENT_FISCAL_CALC = 0, "
                           "VER_R_MTT_SOUMIS_PAS_CALC = 0 WHERE VER_ID = %4")
                .arg(QString::fromLatin1(c.Nature))
                .arg(DsnId)
                .arg(c.Production ? 2000 : 0)
                .arg(VerId));
        // Nature and amounts were changed by SQL alone, so the frame is rebuilt before its tabs
        // and labels are read.
        Frame.reset();
        Cache.reset();
        Service.reset();
        TFrameVersementDsn& f = Charger();
        QTabWidget& o = *f.PageControlVersement();
        QStringList montres;
        // A hidden tab keeps its index and still counts in count(), so the visible ones have to be
        // picked out with isTabVisible.
        for (int i = 0; i < o.count(); ++i)
            if (o.isTabVisible(i))
                montres << o.tabText(i);
        EXPECT_EQ(montres, c.Onglets);
        EXPECT_EQ(o.currentWidget(), f.Onglet(QStringLiteral("TabSheetRemuneration")));
        const bool nature07 = QLatin1String(c.Nature) == u"07";
        // isVisible also requires the parents to be shown, so for nature "07" this proves the list
        // is really on the screen, not merely unhidden.
        EXPECT_EQ(f.QELEditChoixListeMoisRattacheFCTU()->isVisible(), nature07);
        if (nature07) {
            // The column is still empty in the database at this point: "01" is already proposed at
            // loading, before any validation.
            EXPECT_EQ(f.QELEditChoixListeMoisRattacheFCTU()->Code(), QStringLiteral("01"));
        }
        EXPECT_EQ(f.Libelle(QStringLiteral("LabelNumero"))->text(), QString::fromUtf8(c.Numero));
        for (const auto& m : montants) {
            SCOPED_TRACE(m[0]);
            // Column 1 of the table holds the wording with "saisi", needed when a calculated
            // amount stands beside the entered one; column 2 holds the short wording for an
            // entered amount on its own.
            EXPECT_EQ(f.Libelle(QString::fromLatin1(m[0]))->text(), QString::fromUtf8(m[c.Production ? 1 : 2]));
            EXPECT_EQ(f.EditMonnaie(QString::fromLatin1(m[3]))->isVisible(), c.Production);
            // The calculated amount's label is found by a naming rule, the entered label's name
            // followed by "Calc": LabelFiscal gives LabelFiscalCalc.
            EXPECT_EQ(f.Libelle(QString::fromLatin1(m[0]) + QStringLiteral("Calc"))->isVisible(), c.Production);
        }
    }
    // A nature 07 payment without its month gets "01" on validation.
    Frame->Valider();
    // The frame is still the one of the last case, nature "07" with its month emptied by the
    // UPDATE. Putting another nature last in the table would take the ground from this check.
    EXPECT_EQ(Colonne(QStringLiteral("VER_MOIS_RATTACHE_FCTU")), QStringLiteral("01"));
}

// Compares two views throughout: the adapter, which holds drafts too, and Primes(), the rows
// really stored. Row 0 is a produced bonus with 300 calculated and 350 entered, row 1 one entered
// by hand, and the draft comes at index 2.
TEST_F(MariaDbVersementDsn, ListsKeepDraftsUntilTheirCodeAndExcludeProductionRows)
{
    TFrameVersementDsn& f = Charger();
    TListeVersementDsn& p = f.Primes();
    // The indices used below assume exactly these two bonuses, so the test stops here if the
    // fixture gives another number.
    ASSERT_EQ(p.Adaptateur().Count(), 2);
    const QStringList avant = Primes();

    // A new bonus: the DSN's month and the payment's date, a draft.
    p.Adaptateur().SetItemIndex(1);
    // Later checks compare the whole list of recorded messages, so what came before must be
    // cleared first.
    Messages.Effacer();
    f.findChild<QAction*>(QStringLiteral("MenuItemAjoutPrime"))->trigger();
    ASSERT_EQ(p.Adaptateur().Count(), 3);
    EXPECT_EQ(p.Adaptateur().ItemIndex(), 2);
    // The add action makes its new row current, which is how the draft is reached before it has an
    // id. The cast relies on this list holding TPrime objects.
    const auto& nouvelle = *static_cast<TPrime*>(p.Adaptateur().Courant());
    // The declaration's month, March 2024, gives the first and last day of the period; the origin
    // date is the payment's own, the 28th.
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyymmdd"), nouvelle.DateDebRatt()), QStringLiteral("20240301"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyymmdd"), nouvelle.DateFinRatt()), QStringLiteral("20240331"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyymmdd"), nouvelle.DateVersOrigine()), QStringLiteral("20240328"));
    EXPECT_EQ(Primes(), avant);
    // Posted without its code: still nothing; it may not be left.
    p.Adaptateur().Post();
    EXPECT_EQ(Primes(), avant);
    // SetItemIndex answers false when the current row can't be left. The index staying at 2 shows
    // that the refusal comes before the move and not after it.
    EXPECT_FALSE(p.Adaptateur().SetItemIndex(0));
    EXPECT_EQ(Messages.Messages, QStringList{QStringLiteral("Le type de prime doit être renseigné.")});
    EXPECT_EQ(p.Adaptateur().ItemIndex(), 2);
    // Validation meets the same draft and stops with EAbort, so the header can't be saved around
    // an incomplete bonus.
    EXPECT_THROW(f.Valider(), EAbort);
    EXPECT_EQ(Primes(), avant);
    // With its code: stored once.
    const int fixes = p.Grille().FixedRows();
    // Grid rows count the header rows while adapter indices don't, so the draft at index 2 is row
    // 2 + fixes. Column 0 is the code and column 4 the amount.
    p.Grille().EcrireTexteEdition(0, 2 + fixes, QStringLiteral("027"));
    p.Grille().EcrireTexteEdition(4, 2 + fixes, QStringLiteral("45,5"));
    p.Adaptateur().Post();
    // The fields are code, period start, period end, origin date, calculated amount, entered
    // amount and exclusion. A bonus typed by hand has 0 as calculated amount, and "45,5" arrives
    // as 45.5.
    EXPECT_EQ(Primes().value(2), QStringLiteral("027|20240301|20240331|20240328|0|45.5|0"));
    EXPECT_EQ(Primes().size(), 3);
    // Cache and table must agree on the declaration's number of bonuses: a larger count in the
    // cache would mean the new row was added twice, a smaller one that it was never added.
    EXPECT_EQ(Cache->GetPrimes(DsnId).Count(),
              Valeur(QStringLiteral("SELECT COUNT(*) FROM PRIME p JOIN VERSEMENT v ON v.VER_ID = p.VER_ID WHERE "
                                    "v.DSN_ID = %1")
                         .arg(DsnId))
                  .toInt());

    // The production row: locked code and dates, the marker; excluded, then
    // included again, never deleted.
    EXPECT_TRUE(p.Grille().EstLectureSeule(0, fixes));
    // Production locks what identifies the bonus but leaves its amount open, since an entered
    // amount may override the calculated one.
    EXPECT_FALSE(p.Grille().EstLectureSeule(4, fixes));
    EXPECT_FALSE(p.Grille().EstLectureSeule(0, 1 + fixes));
    // Row 0 is marked because 350 was entered over 300. Row 1 has no calculated amount to return
    // to, hence no marker.
    EXPECT_TRUE(p.Marque(0));
    EXPECT_FALSE(p.Marque(1));
    p.Adaptateur().SetItemIndex(0);
    Messages.Effacer();
    // One action serves for removal, exclusion and inclusion; the current row decides which. On a
    // produced row it flips the exclusion and keeps the row.
    f.findChild<QAction*>(QStringLiteral("MenuItemSupprPrime"))->trigger();
    EXPECT_EQ(Messages.Messages, QStringList{QStringLiteral("Êtes-vous sûr de vouloir exclure la prime ?")});
    // Exclusion moves the last field alone. Both amounts, 300 and 350, stay stored, so that
    // inclusion can bring the bonus back unchanged.
    EXPECT_EQ(Primes().value(0), QStringLiteral("026|20240301|20240331|20240328|300|350|1"));
    EXPECT_TRUE(p.Grille().EstLectureSeule(4, fixes));
    f.findChild<QAction*>(QStringLiteral("MenuItemSupprPrime"))->trigger();
    EXPECT_EQ(Primes().value(0), QStringLiteral("026|20240301|20240331|20240328|300|350|0"));

    // The marker's click gives the calculated amount back.
    Messages.Effacer();
    // Restoring empties the entered amount instead of copying 300 into it. The calculated amount
    // then applies, and with nothing entered the marker goes.
    p.RestaurerMontant();
    EXPECT_EQ(Messages.Messages.size(), 1);
    EXPECT_TRUE(Messages.Messages.value(0).endsWith(QStringLiteral("Montant : 300,00")));
    EXPECT_EQ(Primes().value(0), QStringLiteral("026|20240301|20240331|20240328|300|NULL|0"));
    EXPECT_FALSE(p.Marque(0));

    // The hand row deleted; a draft deleted without a statement.
    p.Adaptateur().SetItemIndex(1);
    // On the row entered by hand the same action really deletes: three stored bonuses become two,
    // the produced one and the one typed above.
    f.findChild<QAction*>(QStringLiteral("MenuItemSupprPrime"))->trigger();
    EXPECT_EQ(Primes().size(), 2);
    f.findChild<QAction*>(QStringLiteral("MenuItemAjoutPrime"))->trigger();
    // Read after the add, so it shows the stored rows while a draft is pending; equality after the
    // removal proves the draft never reached the table.
    const QStringList avecBrouillon = Primes();
    f.findChild<QAction*>(QStringLiteral("MenuItemSupprPrime"))->trigger();
    EXPECT_EQ(Primes(), avecBrouillon);
    EXPECT_EQ(p.Adaptateur().Count(), 2);
}

// Runs one scenario on the gross and net income lists: add, check that nothing is stored, type the
// type, post, and read the newest row.
TEST_F(MariaDbVersementDsn, IncomeListsTakeTheMonthOfTheDeclaration)
{
    TFrameVersementDsn& f = Charger();
    // Liste points into the loaded frame, so these cases are valid only as long as that frame
    // isn't reset.
    struct Cas
    {
        TListeVersementDsn* Liste;
        const char* Action;
        const char* Code;
        const char* Requete;
    };
    // Each query returns the highest id alone, so the new row is found at position 0 however many
    // incomes the fixture already holds.
    const Cas cas[] = {
        {&f.RevenusBruts(), "MenuItemAjoutRevenu", "10",
         "SELECT RB_TYPE_REVENU, RB_DATE_DEB_RATT, RB_DATE_FIN_RATT FROM REVENU_BRUT WHERE VER_ID = %1 ORDER BY RB_ID "
         "DESC LIMIT 1"},
        {&f.RevenusNets(), "MenuItemAjoutEltRevenuNet", "02",
         "SELECT ERN_TYPE_ELT_REVENU_NET, ERN_DATE_DEB, ERN_DATE_FIN FROM ELT_REVENU_NET WHERE VER_ID = %1 ORDER BY "
         "ERN_ID "
         "DESC LIMIT 1"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Action);
        const QString requete = QString::fromLatin1(c.Requete).arg(VerId);
        // The newest stored row before the add. It must still be the newest while the added one
        // has no type.
        const QStringList avant = Sql(requete);
        f.findChild<QAction*>(QString::fromLatin1(c.Action))->trigger();
        // A draft until its type.
        EXPECT_EQ(Sql(requete), avant);
        // The row comes from the adapter's current index, because the two lists may start with
        // different numbers of rows.
        const int ligne = c.Liste->Adaptateur().ItemIndex() + c.Liste->Grille().FixedRows();
        c.Liste->Grille().EcrireTexteEdition(0, ligne, QString::fromLatin1(c.Code));
        c.Liste->Adaptateur().Post();
        // The period was never typed: both dates come from the declaration's month, 1 to 31 March
        // 2024.
        EXPECT_EQ(Sql(requete).value(0), QString::fromLatin1(c.Code) + QStringLiteral("|20240301|20240331"));
    }
}

// Puts the sentinel back before each of six changes and requires it to be replaced by the sum
// computed here in SQL. The scenario runs with the organisms' recompute forbidden, then allowed,
// with the same result expected.
TEST_F(MariaDbVersementDsn, TaxOfficePaymentsAreAskedAgainAfterAChange)
{
    // The declaration's first organism becomes the tax office.
    const QString organisme =
        Valeur(QStringLiteral("SELECT MIN(DC_ID) FROM DECLARATION_CAISSE WHERE DSN_ID = %1").arg(DsnId));
    // Turns an existing organism into the one that Dgfip() reads, so that the declaration is sure
    // to have such a payment to watch.
    Sql(QStringLiteral("UPDATE DECLARATION_CAISSE SET DC_TYPE_CAISSE = '10' WHERE DC_ID = %1").arg(organisme));
    Sentinelle();
    // With no payment row the list would be empty, and the later comparison of Dgfip() with a list
    // of sentinels would compare two empty lists and prove nothing.
    ASSERT_FALSE(Dgfip().isEmpty()) << "pas de versement à l'organisme DGFiP";
    // The stand-in's sum: the withheld amounts and the corrections.
    const auto somme = [this] {
        // Both sums run over all the payments of the declaration, not just the edited one, since
        // the tax office is paid once for them all. COALESCE turns a missing correction into 0;
        // otherwise the whole addition would be null.
        return Valeur(QStringLiteral("SELECT (SELECT SUM(VER_R_MTT_PAS) FROM VERSEMENT WHERE DSN_ID = %1) + (SELECT "
                                     "COALESCE(SUM(r.RP_R_MTT), 0) FROM REGULARISATION_PAS r JOIN VERSEMENT v ON "
                                     "v.VER_ID = r.VER_ID WHERE v.DSN_ID = %1)")
                          .arg(DsnId))
            .toDouble();
    };
    const auto regularisations = [this] {
        return Valeur(QStringLiteral("SELECT COUNT(*) FROM REGULARISATION_PAS WHERE VER_ID = %1").arg(VerId)).toInt();
    };
    const auto saisir = [this](int Colonne, const QString& Texte) {
        // Read from Frame at each call, because the frame is replaced between the two turns and a
        // reference kept outside would dangle.
        TListeVersementDsn& r = Frame->RegularisationsPas();
        r.Grille().EcrireTexteEdition(Colonne, Ligne(r), Texte);
        r.Adaptateur().Post();
    };
    // Each change, then whether it adds or removes a correction.
    const std::pair<const char*, std::function<void()>> etapes[] = {
        {"taux",
         [this] {
             // The rate changes here and the withheld amount is left as it was: the request must
             // follow from the change itself, even if the resulting sum is the same.
             Frame->EditMonnaie(QStringLiteral("EditMonnaieTauxPas"))->setText(QStringLiteral("7,5"));
             Frame->Valider();
         }},
        {"montant retenu",
         [this] {
             Frame->EditMonnaie(QStringLiteral("EditMonnaieMttPas"))->setText(QStringLiteral("61,25"));
             Frame->Valider();
         }},
        {"régularisation ajoutée", [this] { Action("MenuItemAjoutRegPas")->trigger(); }},
        {"régularisation enregistrée", [&saisir] { saisir(6, QStringLiteral("-20,5")); }},
        {"régularisation enregistrée de nouveau", [&saisir] { saisir(2, QStringLiteral("3")); }},
        {"régularisation supprimée", [this] { Action("MenuItemSupprRegPas")->trigger(); }},
    };
    // Forbidding the recompute of the organisms must not stop the tax office's payment from being
    // asked again, so both turns share the same expectations.
    for (const bool calcul : {false, true}) {
        SCOPED_TRACE(calcul ? "calcul des caisses permis" : "calcul des caisses interdit");
        Frame.reset();
        Cache.reset();
        Service.reset();
        // The turn before left 7.5 and 61.25 in the row. Typing them again would then be no
        // change, and the first two steps would find their sentinel untouched.
        Sql(QStringLiteral("UPDATE VERSEMENT SET VER_R_TAUX_PAS = 2.5, VER_R_MTT_PAS = 50 WHERE VER_ID = %1")
                .arg(VerId));
        // Written after the row is reset and before loading, so that loading is covered as well by
        // the check that nothing was asked.
        Sentinelle();
        Charger(calcul);
        // Nothing changed: nothing asked.
        Frame->Valider();
        // Builds a list with as many sentinels as there are payments, so a single recomputed one
        // is enough to fail.
        EXPECT_EQ(Dgfip(), QStringList(Dgfip().size(), QStringLiteral("987654")));
        const int avant = regularisations();
        for (const auto& [nom, etape] : etapes) {
            SCOPED_TRACE(nom);
            // Put back for each step: otherwise the first request would hide a later step that
            // asks for nothing.
            Sentinelle();
            etape();
            // The sentinel must go even after the mere addition of a correction and after a second
            // save of the same one, not just at its first save.
            EXPECT_NE(Dgfip().value(0), QStringLiteral("987654"));
            // Half a cent of tolerance absorbs the binary rounding of the doubles while still
            // telling apart two amounts a cent apart.
            EXPECT_NEAR(Dgfip().value(0).toDouble(), somme(), 0.005);
        }
        // One step adds a correction and the last removes it, so the count must return to where
        // the turn began.
        EXPECT_EQ(regularisations(), avant);
    }
}

TEST_F(MariaDbVersementDsn, AReadOnlyDeclarationEditsNothing)
{
    // State 40 is the one this test uses to have the declaration opened for reading only. It must
    // be set before Charger builds the frame.
    Sql(QStringLiteral("UPDATE DSN SET DSN_I_ETAT = 40 WHERE DSN_ID = %1").arg(DsnId));
    // Reduces the payments' dates, rates and entered nets, with the bonuses' exclusions and
    // entered amounts, to one hash. A change in any of these is seen with one comparison.
    const QString requete =
        QStringLiteral(
            "SELECT MD5(CONCAT_WS('|', (SELECT GROUP_CONCAT(CONCAT_WS(',', VER_ID, VER_DATE, VER_R_TAUX_PAS, "
            "VER_R_NET_VERSE_SAISI)) FROM VERSEMENT WHERE DSN_ID = %1), (SELECT GROUP_CONCAT(CONCAT_WS(',', "
            "PRI_ID, PRI_B_EXCLURE, PRI_R_MONTANT_SAISI)) FROM PRIME WHERE VER_ID = %2)))")
            .arg(DsnId)
            .arg(VerId);
    const QString avant = Valeur(requete);
    TFrameVersementDsn& f = Charger();
    for (TListeVersementDsn* l : {&f.Primes(), &f.RevenusBruts(), &f.RevenusNets(), &f.RegularisationsPas()}) {
        // Checks columns 0 to 5 of the first data row in all four lists, including the amount
        // column that stays open on an editable declaration.
        for (int col = 0; col < 6; ++col)
            EXPECT_TRUE(l->Grille().EstLectureSeule(col, l->Grille().FixedRows())) << col;
        // Bonus row 0 holds 350 over 300 and is marked when the declaration can be edited. Here
        // the marker must be absent, since its click would change the row.
        EXPECT_FALSE(l->Marque(0));
    }
    // Actions are selected by their name prefix, because findChildren goes down into the child
    // widgets and may return actions that don't belong to the frame's menus.
    for (QAction* a : f.findChildren<QAction*>())
        if (a->objectName().startsWith(QStringLiteral("MenuItem"))) {
            EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
            // Triggered although disabled, so that the final hash also covers what the action does
            // and not merely how it looks.
            a->trigger();
        }
    // Goes through the tabs by index to show that displaying them writes nothing either.
    for (int i = 0; i < f.PageControlVersement()->count(); ++i)
        f.PageControlVersement()->setCurrentIndex(i);
    f.EditMonnaie(QStringLiteral("EditMonnaieTauxPas"))->setText(QStringLiteral("9"));
    // Validation must return without an exception and ignore the typed rate: the rate is part of
    // the hash compared next.
    f.Valider();
    EXPECT_EQ(Valeur(requete), avant);
}

// Follows pay lines through their life: produced lines at loading, a line for the service line, a
// contract line with an activity, then deletion, exclusion and restoration.
TEST_F(MariaDbVersementDsn, RemunerationLinesTakeTheirServiceLineAndShowTheirActivity)
{
    const QStringList lignes = Sql(LignesService());
    // The add below takes the service line without asking, which holds only when there is exactly
    // one.
    ASSERT_EQ(lignes.size(), 1);
    // Prepares the produced lines that the checks rely on, so it has to come before the frame is
    // loaded.
    RemunerationsProduites();
    TFrameVersementDsn& f = Charger();
    EXPECT_EQ(f.PageControlVersement()->currentWidget(), f.Onglet(QStringLiteral("TabSheetRemuneration")));
    TListeVersementDsn& r = f.Remunerations();
    ASSERT_EQ(r.Adaptateur().Count(), 2);
    // Column 10 shows the service line. It is visible because the contract has one; another test
    // below finds it hidden when there is none.
    EXPECT_FALSE(r.Grille().isColumnHidden(10));
    // By type: "001" has no activity time, "002" shows its own.
    EXPECT_FALSE(f.PanelActivite()->isVisibleTo(&f));
    EXPECT_TRUE(r.Marque(0));
    EXPECT_FALSE(r.Marque(1));
    // Amounts and hours with their thousands apart.
    EXPECT_EQ(r.Grille().TexteAffiche(4, r.Grille().FixedRows()), QStringLiteral("1 810,00"));
    EXPECT_EQ(r.Grille().TexteAffiche(3, r.Grille().FixedRows()), QStringLiteral("0,00"));
    r.Adaptateur().SetItemIndex(1);
    // isVisibleTo tells whether the panel would be shown if the frame were, so the answer doesn't
    // depend on the window being on the screen.
    EXPECT_TRUE(f.PanelActivite()->isVisibleTo(&f));
    EXPECT_EQ(f.Activites().Adaptateur().Count(), 1);

    // One service line: the line is for it at once; a draft until its type,
    // then kept current until both dates are typed.
    const QStringList avant = Remunerations();
    Messages.Effacer();
    Action("MenuItemAjoutRemLigneService")->trigger();
    ASSERT_EQ(r.Adaptateur().Count(), 3);
    EXPECT_EQ(r.Adaptateur().CourantDe<TRemuneration>()->LigneServiceId(), lignes[0].toLongLong());
    // The service line is shown as its number followed by its dates in brackets, for example "2
    // (15/03/2024-31/03/2024)"; the opening bracket is enough to recognize it.
    EXPECT_TRUE(r.Grille().TexteAffiche(10, Ligne(r)).contains(QStringLiteral(" (")));
    EXPECT_EQ(Remunerations(), avant);
    // The draft can't be left without its type. The refusal gives one message and stores nothing.
    EXPECT_FALSE(r.Adaptateur().SetItemIndex(0));
    EXPECT_EQ(Messages.Messages, QStringList{QStringLiteral("Le type doit être renseigné.")});
    EXPECT_EQ(Remunerations(), avant);
    r.Grille().EcrireTexteEdition(0, Ligne(r), QStringLiteral("003"));
    r.Adaptateur().Post();
    // The type alone is enough to store the line; the missing dates don't stop the save, they only
    // keep the line current.
    EXPECT_EQ(Remunerations().size(), 3);
    // The order is part of the check: the start date is claimed first, and the end date only once
    // the start is there.
    const char* const dates[][2] = {{"Veuillez renseigner la date de début.", "01/03/2024"},
                                    {"Veuillez renseigner la date de fin.", "31/03/2024"}};
    // Each turn tries to leave, reads the one message expected, then fills the date it names:
    // column 1 in the first turn, column 2 in the second.
    for (int i = 0; i < 2; ++i) {
        Messages.Effacer();
        EXPECT_FALSE(r.Adaptateur().SetItemIndex(0));
        EXPECT_EQ(Messages.Messages, QStringList{QString::fromUtf8(dates[i][0])});
        r.Grille().EcrireTexteEdition(1 + i, Ligne(r), QString::fromLatin1(dates[i][1]));
    }
    EXPECT_TRUE(r.Adaptateur().Post());
    // The service line's id was stored with the type. With no amount typed, the calculated one is
    // 0 and the entered one null.
    EXPECT_EQ(Remunerations().value(2), QStringLiteral("003|20240301|20240331|%1|0|NULL|0").arg(lignes[0]));

    // Type "002" is posted at once: its activity times may follow, a draft
    // until their type.
    Action("MenuItemAjoutRemContrat")->trigger();
    // A line for the contract has 0 in place of a service line's id.
    EXPECT_EQ(r.Adaptateur().CourantDe<TRemuneration>()->LigneServiceId(), 0);
    EXPECT_FALSE(f.PanelActivite()->isVisibleTo(&f));
    // No Post follows: writing the type "002" stores the line by itself. Its activities carry the
    // line's REM_ID, so it needs an id before one of them can be stored.
    r.Grille().EcrireTexteEdition(0, Ligne(r), QStringLiteral("002"));
    ASSERT_EQ(Remunerations().size(), 4);
    const qint64 rem = r.Adaptateur().CourantDe<TRemuneration>()->Id();
    EXPECT_NE(rem, 0);
    EXPECT_TRUE(f.PanelActivite()->isVisibleTo(&f));
    TListeVersementDsn& a = f.Activites();
    const QString activites = QStringLiteral("SELECT ACT_TYPE_ACT, ACT_UNITE FROM ACTIVITE WHERE REM_ID = %1").arg(rem);
    Action("MenuItemAjoutAct")->trigger();
    EXPECT_EQ(a.Adaptateur().Count(), 1);
    // The activity is in the list but not in the table until its type is typed and posted.
    EXPECT_TRUE(Sql(activites).isEmpty());
    a.Grille().EcrireTexteEdition(0, Ligne(a), QStringLiteral("02"));
    a.Grille().EcrireTexteEdition(1, Ligne(a), QStringLiteral("21"));
    a.Adaptateur().Post();
    EXPECT_EQ(Sql(activites), QStringList{QStringLiteral("02|21")});

    // The hand line deleted with its activity, in the base and the cache.
    Messages.Effacer();
    // The stored line asks for a confirmation. Deleting it must take its activity along, or the
    // table would keep a row whose REM_ID leads nowhere.
    Action("MenuItemSupprRem")->trigger();
    EXPECT_EQ(Messages.Messages, QStringList{QStringLiteral("Êtes-vous sûr de vouloir supprimer la rémunération ?")});
    EXPECT_EQ(Remunerations().size(), 3);
    EXPECT_TRUE(Sql(activites).isEmpty());
    // The cache is searched by the deleted line's id, since a later reader of the cache would
    // otherwise still find the orphaned activity.
    EXPECT_FALSE(Cache->GetActivites(DsnId).Any([rem](const TActivite& A) { return A.RemunerationId() == rem; }));

    // The produced line: excluded (white on red, said so, its activity
    // hidden), included again; its calculated values back on a click.
    r.Adaptateur().SetItemIndex(0);
    // The line at grid index 0 is read back at position 1 of Remunerations(): the list and the
    // query don't sort the produced lines alike.
    Action("MenuItemSupprRem")->trigger();
    EXPECT_TRUE(Remunerations().value(1).endsWith(QStringLiteral("|1")));
    EXPECT_TRUE(r.Grille().TexteAffiche(0, Ligne(r)).startsWith(QStringLiteral("La ligne ")));
    EXPECT_TRUE(r.Grille().TexteAffiche(0, Ligne(r)).endsWith(QStringLiteral(" est exclue !")));
    // Starts from the ordinary colours, which the handler receives by reference. If it did
    // nothing, window and black would remain and the two checks would fail.
    TColor fond = clWindow, texte = clBlack;
    r.Grille().SurGetCouleursCellule(r.Grille(), 4, Ligne(r), fond, texte);
    EXPECT_EQ(fond, clRed);
    EXPECT_EQ(texte, clWhite);
    EXPECT_TRUE(r.Grille().EstLectureSeule(4, Ligne(r)));
    // An excluded line offers no return to its calculated values; the marker comes back with the
    // inclusion below.
    EXPECT_FALSE(r.Marque(0));
    Action("MenuItemSupprRem")->trigger();
    EXPECT_TRUE(Remunerations().value(1).endsWith(QStringLiteral("|0")));
    EXPECT_FALSE(r.Grille().TexteAffiche(0, Ligne(r)).startsWith(QStringLiteral("La ligne ")));
    EXPECT_TRUE(r.Marque(0));
    Messages.Effacer();
    // Empties the entered amount, which the stored row shows as NULL, and leaves the exclusion at
    // 0.
    r.RestaurerMontant();
    ASSERT_EQ(Messages.Messages.size(), 1);
    EXPECT_TRUE(Messages.Messages[0].contains(QStringLiteral("\nMontant : ")));
    EXPECT_TRUE(Remunerations().value(1).endsWith(QStringLiteral("|NULL|0")));
    EXPECT_FALSE(r.Marque(0));
}

// Covers the two other situations for an added pay line: several service lines, where a dialog
// must ask, and none, where the line goes straight to the contract.
TEST_F(MariaDbVersementDsn, RemunerationAddAsksForTheServiceLineOnlyWhenThereAreSeveral)
{
    const QString premiere = Sql(LignesService()).value(0);
    // Copies DECO_ID from the first line so that the second belongs to the same contract. Its
    // different dates make its text in the dialog recognizable.
    Sql(QStringLiteral("INSERT INTO LIGNE_SERVICE (DECO_ID, LS_NUMERO, LS_DATE_DEBUT, LS_DATE_FIN) SELECT DECO_ID, "
                       "'2', '20240315', '20240331' FROM LIGNE_SERVICE WHERE LS_ID = %1")
            .arg(premiere));
    const QString seconde = Sql(LignesService()).value(1);
    TFrameVersementDsn& f = Charger();
    TListeVersementDsn& r = f.Remunerations();
    QStringList proposees;
    // Must be queued before the action is triggered. The dialog blocks trigger() in its own event
    // loop, and that loop is what runs this callback; placed after the trigger, it would never be
    // reached.
    QTimer::singleShot(0, [&proposees, seconde] {
        auto* choix = qobject_cast<TFormChoixListe*>(QApplication::activeModalWidget());
        ASSERT_NE(choix, nullptr);
        EXPECT_EQ(choix->windowTitle(), QStringLiteral("Choix d'une ligne de service"));
        QAbstractItemModel* m = choix->Grille()->model();
        // Collects the text of all cells to check what was offered, and makes current the row
        // where a cell equals the second line's id, so the choice doesn't depend on the row order.
        for (int l = 0; l < m->rowCount(); ++l)
            for (int c = 0; c < m->columnCount(); ++c) {
                proposees << m->index(l, c).data().toString();
                if (m->index(l, c).data().toString() == seconde)
                    choix->Grille()->setCurrentIndex(m->index(l, 0));
            }
        // Closing the dialog lets the pending trigger() return, after which proposees is complete.
        choix->ButtonOk()->click();
    });
    Action("MenuItemAjoutRemLigneService")->trigger();
    // The number '2' and the stored dates 20240315 and 20240331 must be joined into one readable
    // text.
    EXPECT_TRUE(proposees.contains(QStringLiteral("2 (15/03/2024-31/03/2024)"))) << proposees.join(u',').toStdString();
    ASSERT_EQ(r.Adaptateur().Count(), 3);
    EXPECT_EQ(r.Adaptateur().CourantDe<TRemuneration>()->LigneServiceId(), seconde.toLongLong());
    // The draft goes without a statement.
    const QStringList avant = Remunerations();
    // The line never received a type, so it has no stored row: the list shrinks and the table
    // stays as it was.
    Action("MenuItemSupprRem")->trigger();
    EXPECT_EQ(r.Adaptateur().Count(), 2);
    EXPECT_EQ(Remunerations(), avant);

    // No service line: for the contract at once, the column hidden.
    Sql(QStringLiteral("DELETE FROM LIGNE_SERVICE WHERE LS_ID IN (%1, %2)").arg(premiere, seconde));
    Frame.reset();
    Cache.reset();
    Service.reset();
    TFrameVersementDsn& g = Charger();
    EXPECT_TRUE(g.Remunerations().Grille().isColumnHidden(10));
    // With no service line the plain add is used, not the separate actions for a service line or
    // for the contract, and it must open no dialog, as nobody would answer it here.
    Action("MenuItemAjoutRem")->trigger();
    ASSERT_EQ(g.Remunerations().Adaptateur().Count(), 3);
    EXPECT_EQ(g.Remunerations().Adaptateur().CourantDe<TRemuneration>()->LigneServiceId(), 0);
}

// Checks a two-level list, periods and their bases, where the lower one is usable only while a
// period is current, and the separate list of sickness and old-age bases.
TEST_F(MariaDbVersementDsn, WrongAffiliationPeriodsCarryTheirBases)
{
    // Bases are deleted before periods because they are found by a join on the period; in the
    // other order there would be nothing left to join.
    Sql(QStringLiteral(
            "DELETE b FROM BASE_ASSUJ_RETRAITE_A_TORT b JOIN PER_AFFIL_RETRAITE_A_TORT p ON p.PARAT_ID = "
            "b.PARAT_ID WHERE p.VER_ID = %1; DELETE FROM PER_AFFIL_RETRAITE_A_TORT WHERE VER_ID = %1; DELETE "
            "FROM BASE_ASSUJ_REG_VIEILL_A_TORT WHERE VER_ID = %1")
            .arg(VerId));
    TFrameVersementDsn& f = Charger();
    TListeVersementDsn& p = f.PeriodesRetraiteATort();
    TListeVersementDsn& b = f.BasesRetraiteATort();
    TListeVersementDsn& v = f.BasesRegVieillATort();
    ASSERT_EQ(p.Adaptateur().Count(), 0);
    // With no period there is no parent for a base, so its add action has to be closed.
    EXPECT_FALSE(Action("MenuItemAjoutBaseAssujRetraiteATort")->isEnabled());

    // A period covers the month, stored at once.
    Action("MenuItemAjoutPerAffilRetraiteATort")->trigger();
    const QStringList periodes = Sql(
        QStringLiteral("SELECT PARAT_ID, PARAT_DATE_DEB, PARAT_DATE_FIN FROM PER_AFFIL_RETRAITE_A_TORT WHERE VER_ID "
                       "= %1")
            .arg(VerId));
    ASSERT_EQ(periodes.size(), 1);
    // The text before the first bar is the new period's id, used afterwards to find its bases; the
    // rest holds its two dates.
    const QString periode = periodes[0].section(u'|', 0, 0);
    EXPECT_EQ(periodes[0].section(u'|', 1), QStringLiteral("20240301|20240331"));
    EXPECT_TRUE(Action("MenuItemAjoutBaseAssujRetraiteATort")->isEnabled());

    // Its base: a draft with the period's dates, which Valider refuses
    // without a code on the tab.
    const QString bases = QStringLiteral("SELECT BARAT_CODE, BARAT_DATE_DEB_RATT, BARAT_DATE_FIN_RATT, BARAT_R_MONTANT "
                                         "FROM BASE_ASSUJ_RETRAITE_A_TORT WHERE PARAT_ID = %1")
                              .arg(periode);
    Action("MenuItemAjoutBaseAssujRetraiteATort")->trigger();
    ASSERT_EQ(b.Adaptateur().Count(), 1);
    // Leaves the tab while the base is still a draft, so that the return to it below can come only
    // from Valider.
    f.PageControlVersement()->setCurrentWidget(f.Onglet(QStringLiteral("TabSheetPrime")));
    EXPECT_TRUE(Sql(bases).isEmpty());
    Messages.Effacer();
    // Valider refuses with a message and EAbort, and brings the faulty tab to the front so that
    // the user sees which row is meant.
    EXPECT_THROW(f.Valider(), EAbort);
    EXPECT_EQ(Messages.Messages, QStringList{QStringLiteral("Le code doit être renseigné !")});
    EXPECT_EQ(f.PageControlVersement()->currentWidget(), f.Onglet(QStringLiteral("TabSheetAffiliationATort")));
    b.Grille().EcrireTexteEdition(0, Ligne(b), QStringLiteral("03"));
    b.Grille().EcrireTexteEdition(3, Ligne(b), QStringLiteral("1500,25"));
    b.Adaptateur().Post();
    // The dates were taken from the period and not typed; "1500,25" is stored as 1500.25.
    EXPECT_EQ(Sql(bases), QStringList{QStringLiteral("03|20240301|20240331|1500.25")});

    // A sickness/old-age base: no dates, stored with its code.
    Action("MenuItemAjoutBaseAssujRegVieillATort")->trigger();
    v.Grille().EcrireTexteEdition(0, Ligne(v), QStringLiteral("02"));
    v.Adaptateur().Post();
    // Nothing follows the bar because this kind of base receives no start date, unlike the bases
    // of a period.
    EXPECT_EQ(Sql(QStringLiteral("SELECT BARVAT_CODE, BARVAT_DATE_DEB_RATT FROM BASE_ASSUJ_REG_VIEILL_A_TORT WHERE "
                                 "VER_ID = %1")
                      .arg(VerId)),
              QStringList{QStringLiteral("02|")});

    // The period deleted: its bases go, the base list is empty and closed.
    Messages.Effacer();
    Action("MenuItemSupprPerAffilRetraiteATort")->trigger();
    EXPECT_EQ(Messages.Messages,
              QStringList{QStringLiteral("Voulez-vous supprimer la période d'affiliation à tort ?")});
    EXPECT_EQ(Valeur(QStringLiteral("SELECT COUNT(*) FROM PER_AFFIL_RETRAITE_A_TORT WHERE VER_ID = %1").arg(VerId)),
              QStringLiteral("0"));
    // The same query as before, by the deleted period's id: a remaining base would belong to no
    // period.
    EXPECT_TRUE(Sql(bases).isEmpty());
    EXPECT_EQ(b.Adaptateur().Count(), 0);
    EXPECT_FALSE(Action("MenuItemAjoutBaseAssujRetraiteATort")->isEnabled());
    // Counts the whole declaration's bases in the cache, so it also assumes that its other
    // payments have none.
    EXPECT_TRUE(Cache->GetBaseAssujRetraitesATort(DsnId).Count() == 0);
}

// Checks that the tree and the frame share one payment: typing a date in the frame renames the
// node at once, with no validation in between.
TEST_F(MariaDbVersementDsn, ThePaymentNodeFollowsItsDateEdit)
{
    Ouvrir();
    TNoeudDsn* n = Noeud(GenreNoeudDsn::Versement);
    ASSERT_NE(n, nullptr);
    // Selecting the node is what brings the payment frame into the window, so the frame can be
    // looked up only afterwards.
    Fenetre->TreeViewDecl()->setCurrentItem(n);
    auto* f = Fenetre->findChild<TFrameVersementDsn*>();
    ASSERT_NE(f, nullptr);
    // Compares addresses: the frame must edit the node's own object, for a copy would leave the
    // tree behind.
    ASSERT_EQ(f->Versement(), n->Donnee());
    const QString avant = n->text(0);
    const QString date = FormatDateTime(QStringLiteral("dd/mm/yyyy"), f->Versement()->Date());
    // The later check replaces this date in the old label. If it weren't there, the replacement
    // would change nothing and the expectation would be meaningless.
    ASSERT_TRUE(avant.contains(date));
    f->EditDateVersement()->setText(QStringLiteral("15/02/2024"));
    // Only the date may change, so the expected label is the old one with that part replaced;
    // QString(avant) is a copy, which keeps the original intact.
    EXPECT_EQ(n->text(0), QString(avant).replace(date, QStringLiteral("15/02/2024")));
}

// The payment's contract affiliated to two complementary bodies (one link
// with a reference, one without), an AGIRC-ARRCO body beside them; each
// with one payment whose calculated amount is a sentinel until recomputed.
class MariaDbBasesAssujetties : public MariaDbVersementDsn
{
protected:
    // Builds organisms, links and payments on top of the parent's payment. The index order made
    // here is what the tests use to name a body.
    void SetUp() override
    {
        MariaDbVersementDsn::SetUp();
        // A fatal failure in the parent's SetUp returns from that function alone, so it must be
        // checked here before VerId and DsnId are used.
        if (HasFatalFailure())
            return;
        // Finds the contract as declared in this very declaration: the contract id alone could
        // match its rows in others.
        const QString deco =
            Valeur(QStringLiteral("SELECT d.DECO_ID FROM DECLARATION_CONTRAT d JOIN VERSEMENT v ON v.CON_ID = d.CON_ID "
                                  "AND v.DSN_ID = d.DSN_ID WHERE v.VER_ID = %1 LIMIT 1")
                       .arg(VerId));
        // Contributions and complements go before the bases through which they are joined. Old
        // affiliations are removed too, so the bodies offered are exactly those inserted below.
        Sql(QStringLiteral("DELETE c FROM COTISATION_PROPORTIONNELLE c JOIN BASE_ASSUJETTIE b ON b.BA_ID = c.BA_ID "
                           "WHERE b.VER_ID = %1; DELETE c FROM CPLT_BASE_ASSUJETTIE c JOIN BASE_ASSUJETTIE b ON "
                           "b.BA_ID = c.BA_ID WHERE b.VER_ID = %1; DELETE FROM BASE_ASSUJETTIE WHERE VER_ID = %1; "
                           "DELETE FROM AFFILIATION_PREV WHERE DECO_ID = %2")
                .arg(VerId)
                .arg(deco));
        // The sequence fixes the indices: 0 is AGIRC-ARRCO, 1 the provident body, 2 the health
        // body, which has an empty reference.
        for (const auto& [type, libelle, reference] :
             {std::tuple{"1", "Retraite AGIRC-ARRCO", "AA-2024"},
              std::tuple{"9", "Prévoyance des salariés", "PREV-2024-01"}, std::tuple{"9", "Mutuelle santé", ""}}) {
            Sql(QStringLiteral("INSERT INTO DECLARATION_CAISSE (DSN_ID, DC_TYPE_CAISSE, DC_LIBELLE) VALUES (%1, '%2', "
                               "'%3')")
                    .arg(DsnId)
                    .arg(QLatin1String(type), QString::fromUtf8(libelle)));
            // The highest id is taken as the row just inserted, which holds as long as nothing
            // else writes to this database meanwhile.
            const QString organisme = Valeur(QStringLiteral("SELECT MAX(DC_ID) FROM DECLARATION_CAISSE"));
            Organismes << organisme;
            // The payment starts with 987654 as its calculated amount, so a recompute is visible
            // even when its result is 0.
            Sql(QStringLiteral(
                    "INSERT INTO DECLARATION_CONTRAT_CAISSE (DC_ID, DCC_REFERENCE) VALUES (%1, '%2'); INSERT "
                    "INTO VERSEMENT_OPS (DC_ID, VO_R_MONTANT_CALC) VALUES (%1, 987654)")
                    .arg(organisme, QLatin1String(reference)));
            Liens << Valeur(QStringLiteral("SELECT MAX(DCC_ID) FROM DECLARATION_CONTRAT_CAISSE"));
        }
        // Affiliates bodies 1 and 2 alone, which shifts the indices: Affiliations[0] belongs to
        // Liens[1] and Affiliations[1] to Liens[2].
        for (int i : {1, 2}) {
            Sql(QStringLiteral("INSERT INTO AFFILIATION_PREV (DCC_ID, DECO_ID) VALUES (%1, %2)").arg(Liens[i], deco));
            Affiliations << Valeur(QStringLiteral("SELECT MAX(AP_ID) FROM AFFILIATION_PREV"));
        }
    }

    // Each body's payment as "sentinel" or its amount.
    QStringList Ops()
    {
        QStringList montants;
        for (const QString& o : Organismes) {
            const QString m =
                Valeur(QStringLiteral("SELECT VO_R_MONTANT_CALC FROM VERSEMENT_OPS WHERE DC_ID = %1").arg(o));
            // A recomputed amount stays as SQL returns it, for example "123.45"; results follow
            // the order of Organismes.
            montants << (m == QLatin1String("987654") ? QStringLiteral("sentinelle") : m);
        }
        return montants;
    }
    // Puts all the bodies back to the sentinel. Call it just before the step to observe, since
    // amounts recomputed earlier otherwise remain visible.
    void Sentinelles()
    {
        Sql(QStringLiteral("UPDATE VERSEMENT_OPS SET VO_R_MONTANT_CALC = 987654 WHERE DC_ID IN (%1)")
                .arg(Organismes.join(u',')));
    }
    // The base's or the contribution's row typed: (column, text) pairs.
    static void Saisir(TListeVersementDsn& L, std::initializer_list<std::pair<int, const char*>> Cellules)
    {
        // Writes in the row that is current at each cell, then posts once at the end, so the
        // values of one call are judged together.
        for (const auto& [colonne, texte] : Cellules)
            L.Grille().EcrireTexteEdition(colonne, Ligne(L), QString::fromUtf8(texte));
        L.Adaptateur().Post();
    }

    // Organismes and Liens run in parallel, one entry per body. Affiliations has its own order and
    // must not be read with the same index.
    QStringList Organismes, Liens, Affiliations;
};

// Follows two bases, one tied to a body by its affiliation and one without, and after each save
// compares all the payments, so a request too many fails as much as a missing one.
TEST_F(MariaDbBasesAssujetties, BasesAndContributionsAskTheirOrganismsPaymentsAgain)
{
    const QString s = QStringLiteral("sentinelle");
    TFrameVersementDsn& f = Charger(true);
    TListeVersementDsn& b = f.BasesAssujetties();
    TListeVersementDsn& c = f.CotisationsProportionnelles();
    ASSERT_EQ(b.Adaptateur().Count(), 0);
    // The bodies offered to a base: the contract's affiliations.
    const std::vector<std::pair<qint64, QString>> orgs = f.ObtenirListeOrgsComp();
    // Body 0 has a link but no affiliation, so it isn't among the bodies a base may be bound to.
    ASSERT_EQ(orgs.size(), 2u);
    // A reference is added after a dash; the second body has none and must be shown without a
    // trailing dash.
    EXPECT_EQ(orgs[0],
              std::pair(Affiliations[0].toLongLong(), QStringLiteral("Prévoyance des salariés - PREV-2024-01")));
    EXPECT_EQ(orgs[1], std::pair(Affiliations[1].toLongLong(), QStringLiteral("Mutuelle santé")));

    // A base bound to the provident body's affiliation: stored complete,
    // that body alone asked again.
    Action("MenuItemAjoutBA")->trigger();
    ASSERT_EQ(b.Adaptateur().Count(), 1);
    Saisir(b, {{0, "02"}});
    // The temporary byte array lives until the whole call ends, so the pointer handed to Saisir is
    // valid while it is read.
    Saisir(b, {{1, Affiliations[0].toUtf8().constData()}});
    const QString base = Valeur(QStringLiteral("SELECT BA_ID FROM BASE_ASSUJETTIE WHERE VER_ID = %1 AND AP_ID = %2")
                                    .arg(VerId)
                                    .arg(Affiliations[0]));
    ASSERT_FALSE(base.isEmpty());
    // The provident body was recomputed to 0 because the base has no contribution yet; the two
    // others still hold the sentinel.
    EXPECT_EQ(Ops(), (QStringList{s, QStringLiteral("0"), s}));
    // Its contribution has no body of its own; the base's is asked again
    // with it.
    Sentinelles();
    Action("MenuItemAjoutCotPro")->trigger();
    ASSERT_EQ(c.Adaptateur().Count(), 1);
    // Under an affiliation the body is the base's, so the contribution's own body cell is locked.
    EXPECT_TRUE(c.Grille().EstLectureSeule(1, Ligne(c)));
    Saisir(c, {{0, "045"}, {6, "123,45"}});
    // The 0 in DCC_ID means that the contribution names no link of its own; its body has to be
    // reached through the base's affiliation.
    EXPECT_EQ(Sql(QStringLiteral("SELECT CP_CODE, DCC_ID FROM COTISATION_PROPORTIONNELLE WHERE BA_ID = %1").arg(base)),
              QStringList{QStringLiteral("045|0")});
    EXPECT_EQ(Ops(), (QStringList{s, QStringLiteral("123.45"), s}));

    // A base without affiliation: each contribution asks for its own body;
    // the base asks for the AGIRC-ARRCO ones its contributions name.
    Sentinelles();
    Action("MenuItemAjoutBA")->trigger();
    Saisir(b, {{0, "03"}});
    // A stored base with neither affiliation nor contribution weighs on no body, so no payment is
    // asked.
    EXPECT_EQ(Ops(), (QStringList{s, s, s}));
    Action("MenuItemAjoutCotPro")->trigger();
    // Without its body it stays unstored.
    Saisir(c, {{0, "076"}, {6, "10"}});
    // An id of 0 marks a contribution not stored yet: its code and amount aren't enough when the
    // base brings no body.
    EXPECT_EQ(c.Adaptateur().CourantDe<TCotisationProportionnelle>()->Id(), 0);
    Saisir(c, {{1, Liens[0].toUtf8().constData()}});
    EXPECT_NE(c.Adaptateur().CourantDe<TCotisationProportionnelle>()->Id(), 0);
    // Naming the link completes the contribution: it is stored, and body 0 is recomputed to its
    // 10.
    EXPECT_EQ(Ops(), (QStringList{QStringLiteral("10"), s, s}));
    Action("MenuItemAjoutCotPro")->trigger();
    Saisir(c, {{0, "076"}, {1, Liens[2].toUtf8().constData()}, {6, "5"}});
    // The 10 remains from the step before, as no sentinel was rewritten; the 5 is what this
    // contribution brings to body 2.
    EXPECT_EQ(Ops(), (QStringList{QStringLiteral("10"), s, QStringLiteral("5")}));
    Sentinelles();
    // Column 5 is the base's amount. Both bodies 0 and 2 are named by its contributions, yet
    // saving the base itself asks for the AGIRC-ARRCO one alone.
    Saisir(b, {{5, "1000"}});
    EXPECT_EQ(Ops(), (QStringList{QStringLiteral("10"), s, s}));

    // A contribution without code: Valider refuses it on its tab.
    Action("MenuItemAjoutCotPro")->trigger();
    // Moves away from the bases' tab so that finding it current again proves Valider brought it
    // back.
    f.PageControlVersement()->setCurrentWidget(f.Onglet(QStringLiteral("TabSheetPrime")));
    try {
        f.Valider();
        ADD_FAILURE() << "cotisation sans code acceptée";
    } catch (const Exception& e) {
        // This refusal carries its text in the exception, unlike the refused drafts elsewhere,
        // which give a message and raise EAbort.
        EXPECT_EQ(e.Message(), TFrameVersementDsn::MessageCotisationIncomplete);
    }
    EXPECT_EQ(f.PageControlVersement()->currentWidget(), f.Onglet(QStringLiteral("TabSheetBaseAssujettie")));
    // Takes away the draft that made Valider refuse before the frame is dropped.
    Action("MenuItemSupprCotPro")->trigger();

    // Without the recompute allowed, a deletion asks nothing; the first
    // base deleted takes its contribution with it, here and in the cache.
    Frame.reset();
    // Only the frame is rebuilt here, over the same cache and service, and this time with the
    // recompute forbidden.
    TFrameVersementDsn& g = Charger(false);
    Sentinelles();
    TListeVersementDsn& bg = g.BasesAssujetties();
    ASSERT_EQ(bg.Adaptateur().Count(), 2);
    // The base is found by its id, since its position in the list isn't what matters here.
    ASSERT_TRUE(bg.Adaptateur().Locate(QStringLiteral("Id"), base.toLongLong()));
    Action("MenuItemSupprBA")->trigger();
    EXPECT_EQ(Ops(), (QStringList{s, s, s}));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT COUNT(*) FROM COTISATION_PROPORTIONNELLE WHERE BA_ID = %1").arg(base)),
              QStringLiteral("0"));
    // A contribution still cached under the deleted base would be found by the next reader
    // although its row is gone.
    EXPECT_FALSE(Cache->GetCotisationsProportionnelles(DsnId).Any(
        [&base](const TCotisationProportionnelle& C) { return C.BaseAssujettieId() == base.toLongLong(); }));
}

// The base tab with the bodies: a provident base through its affiliation
// (its contribution has no body of its own), a base whose contributions
// name AGIRC-ARRCO and the other complementary body.
TEST_F(MariaDbBasesAssujetties, Captures)
{
    // The directory and the images in it are removed when the test ends, whatever its outcome.
    QTemporaryDir images;
    // Two bases for two pictures: '02' with an affiliation, '03' with 0 in its place, so that its
    // contributions must name their bodies.
    Sql(QStringLiteral("INSERT INTO BASE_ASSUJETTIE (VER_ID, AP_ID, BA_CODE, BA_DATE_DEB_RATT, BA_DATE_FIN_RATT, "
                       "BA_R_MONTANT_CALC) VALUES (%1, %2, '02', '20240301', '20240331', 2850), (%1, 0, '03', "
                       "'20240301', '20240331', 3120.5)")
            .arg(VerId)
            .arg(Affiliations[0]));
    const QString provident =
        Valeur(QStringLiteral("SELECT BA_ID FROM BASE_ASSUJETTIE WHERE VER_ID = %1 AND BA_CODE = '02'").arg(VerId));
    const QString autre =
        Valeur(QStringLiteral("SELECT BA_ID FROM BASE_ASSUJETTIE WHERE VER_ID = %1 AND BA_CODE = '03'").arg(VerId));
    // The amounts are consistent with the rates: 2850 at 1.5 % gives 42.75 and 3120.5 at 0.8 %
    // gives 24.96. The last row has 25 entered over 24.96, so an overridden amount appears in the
    // picture as well.
    Sql(QStringLiteral("INSERT INTO COTISATION_PROPORTIONNELLE (BA_ID, DCC_ID, CP_CODE, CP_R_ASS_MONTANT_CALC, "
                       "CP_R_TX_COT_CALC, CP_R_COT_MONTANT_CALC, CP_R_COT_MONTANT_SAISI) VALUES (%1, 0, '045', 2850, "
                       "1.5, 42.75, NULL), (%2, %3, '076', 3120.5, 3.15, 98.3, NULL), (%2, %4, '045', 3120.5, 0.8, "
                       "24.96, 25)")
            .arg(provident, autre, Liens[0], Liens[2]));
    for (const bool sombre : {false, true}) {
        // The theme is applied before the frame is created, so the frame is built with its colours
        // from the start.
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, sombre, false);
        const QString theme = sombre ? QStringLiteral("-sombre") : QStringLiteral("-clair");
        Frame.reset();
        TFrameVersementDsn& f = Charger(true);
        f.resize(1000, 720);
        f.PageControlVersement()->setCurrentWidget(f.Onglet(QStringLiteral("TabSheetBaseAssujettie")));
        // A window not yet exposed may not have been painted, and the capture would then show
        // nothing useful.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        for (const auto& [base, nom] : {std::pair{provident, "affiliation"}, std::pair{autre, "organismes"}}) {
            ASSERT_TRUE(f.BasesAssujetties().Adaptateur().Locate(QStringLiteral("Id"), base.toLongLong()));
            qeltest::CapturerFenetre(f, QStringLiteral("dsn-versement-bases-") + QLatin1String(nom) + theme,
                                     images.path());
        }
        // The frame goes before the next theme is applied, so the switch doesn't act on a window
        // about to be discarded.
        Frame.reset();
    }
    // The theme object is shared by the program, so the light theme is put back for whatever runs
    // next.
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
}

// Each kind of body a base's contributions may weigh on: the fixture's
// AGIRC-ARRCO (type 1) and provident (type 9) bodies and an URSSAF one
// (type 14) whose slip owes 77; the contract affiliated to each of them.
class MariaDbBasesParOrganisme : public MariaDbBasesAssujetties
{
protected:
    // Adds the fourth body at index 3, then two affiliations after the parent's two.
    void SetUp() override
    {
        MariaDbBasesAssujetties::SetUp();
        if (HasFatalFailure())
            return;
        Sql(QStringLiteral("INSERT INTO DECLARATION_CAISSE (DSN_ID, DC_TYPE_CAISSE, DC_LIBELLE) VALUES (%1, '14', "
                           "'URSSAF Île-de-France')")
                .arg(DsnId));
        Organismes << Valeur(QStringLiteral("SELECT MAX(DC_ID) FROM DECLARATION_CAISSE"));
        Sql(QStringLiteral("INSERT INTO DECLARATION_CONTRAT_CAISSE (DC_ID, DCC_REFERENCE) VALUES (%1, 'U-75'); "
                           "INSERT INTO VERSEMENT_OPS (DC_ID, VO_R_MONTANT_CALC) VALUES (%1, 987654)")
                .arg(Organismes[3]));
        Liens << Valeur(QStringLiteral("SELECT MAX(DCC_ID) FROM DECLARATION_CONTRAT_CAISSE"));
        // The second statement picks the slip just inserted by its highest id. Its single line of
        // 77 is what makes the URSSAF payment independent of the contributions on the bases.
        Sql(QStringLiteral("INSERT INTO BORDEREAU_COTISATION (DCC_ID, BC_DATE_DEB_RATT, BC_DATE_FIN_RATT) VALUES (%1, "
                           "'20240301', '20240331'); INSERT INTO COTISATION_AGREGEE (BC_ID, COAG_CODE, COAG_ASS_QUAL, "
                           "COAG_R_COT_MONTANT_CALC) SELECT MAX(BC_ID), '100', '920', 77 FROM BORDEREAU_COTISATION")
                .arg(Liens[3]));
        const QString deco =
            Valeur(QStringLiteral("SELECT DECO_ID FROM AFFILIATION_PREV WHERE AP_ID = %1").arg(Affiliations[0]));
        // After this loop Affiliations[2] belongs to Liens[0] and Affiliations[3] to Liens[3],
        // which is the pairing Corps returns.
        for (int lien : {0, 3}) {
            Sql(QStringLiteral("INSERT INTO AFFILIATION_PREV (DCC_ID, DECO_ID) VALUES (%1, %2)")
                    .arg(Liens[lien], deco));
            Affiliations << Valeur(QStringLiteral("SELECT MAX(AP_ID) FROM AFFILIATION_PREV"));
        }
    }

    // The body of a type: its index in Organismes and Liens, its affiliation.
    struct TCorps
    {
        int Indice;
        QString Affiliation;
    };
    // Hides the shifted indices from the test. Index 2, the second type 9 body, is never returned,
    // so its payment must keep the sentinel in all cases.
    TCorps Corps(int Type) const
    {
        switch (Type) {
        case 1: return {0, Affiliations[2]};
        case 9: return {1, Affiliations[0]};
        default: return {3, Affiliations[3]};
        }
    }
    // What the stand-in owes a body, by the test's own sums: the effective
    // amounts of the contributions naming its link, themselves or through
    // their base's affiliation, neither they nor their base excluded; an
    // URSSAF body its slips' total.
    QString Du(int Type)
    {
        const QString lien = Liens[Corps(Type).Indice];
        // An URSSAF body owes its slips' total: it stays 77 whatever contributions are added,
        // excluded or deleted.
        if (Type == 14)
            return Valeur(QStringLiteral("SELECT ROUND(SUM(COALESCE(a.COAG_R_COT_MONTANT_SAISI, "
                                         "a.COAG_R_COT_MONTANT_CALC)), 2) FROM COTISATION_AGREGEE a JOIN "
                                         "BORDEREAU_COTISATION b ON b.BC_ID = a.BC_ID WHERE b.DCC_ID = %1")
                              .arg(lien));
        // An entered amount wins over the calculated one, so 33 entered over 30 counts as 33. The
        // outer COALESCE gives 0 when no contribution is left to sum.
        return Valeur(QStringLiteral("SELECT ROUND(COALESCE(SUM(COALESCE(c.CP_R_COT_MONTANT_SAISI, "
                                     "c.CP_R_COT_MONTANT_CALC)), 0), 2) FROM COTISATION_PROPORTIONNELLE c JOIN "
                                     "BASE_ASSUJETTIE b ON b.BA_ID = c.BA_ID LEFT JOIN AFFILIATION_PREV a ON a.AP_ID = "
                                     "b.AP_ID WHERE c.CP_B_EXCLURE = 0 AND b.BA_B_EXCLURE = 0 AND (c.DCC_ID = %1 OR "
                                     "(c.DCC_ID = 0 AND a.DCC_ID = %1))")
                          .arg(lien));
    }
    // The bodies' payments expected: the given type's recomputed (its sum
    // to the cent), every other one still the sentinel.
    QStringList Attendu(int Type, bool Recalcul)
    {
        // Du reads the rows at the moment of the call, so the expectation must be built after the
        // step it describes.
        QStringList ops(Organismes.size(), QStringLiteral("sentinelle"));
        if (Recalcul)
            ops[Corps(Type).Indice] = Du(Type);
        return ops;
    }
    QStringList OpsAuCentime()
    {
        // Sentinels stay as they are and amounts get exactly two decimals, so 10 is written 10.00
        // and binary noise in a sum doesn't matter.
        QStringList ops = Ops();
        for (QString& o : ops)
            if (o != u"sentinelle")
                o = QString::number(o.toDouble(), 'f', 2);
        return ops;
    }
};

// (base with or without affiliation) × (body of type 1, 9, 14) × (recompute
// allowed or not): a produced base and its produced contribution, each
// entered otherwise, and a base entered by hand with its contribution. A
// contribution typed, excluded, included, restored and deleted; the base
// saved, excluded, included and restored; the hand base deleted. Each step:
// the rows in SQL, the grids and buttons, and which bodies' payments left
// their sentinel.
TEST_F(MariaDbBasesParOrganisme, EachStepStoresShowsAndAsksTheBodiesItWeighsOn)
{
    struct Cas
    {
        bool Affiliation;
        int Type;
        bool Calcul;
    };
    std::vector<Cas> cas;
    // Two by three by two gives twelve cases, all run on the same payment, whose bases are
    // recreated at the start of each.
    for (const bool affiliation : {true, false})
        for (const int type : {1, 9, 14})
            for (const bool calcul : {true, false})
                cas.push_back({affiliation, type, calcul});
    // Indexed like Organismes. Entry 2 is empty because no case looks at that body.
    const QString libelles[] = {QStringLiteral("Retraite AGIRC-ARRCO"), QStringLiteral("Prévoyance des salariés"),
                                QString(), QStringLiteral("URSSAF Île-de-France")};
    for (const Cas& k : cas) {
        SCOPED_TRACE(QStringLiteral("affiliation %1, type %2, calcul %3")
                         .arg(k.Affiliation)
                         .arg(k.Type)
                         .arg(k.Calcul)
                         .toStdString());
        const TCorps corps = Corps(k.Type);
        const QString lien = Liens[corps.Indice];
        // The body is reached by one path only: with an affiliation the base carries it and the
        // contribution holds 0; without one, the reverse.
        const QString ap = k.Affiliation ? corps.Affiliation : QStringLiteral("0");
        const QString dcc = k.Affiliation ? QStringLiteral("0") : lien;
        // Recreates both bases, the old contributions going first because they are found through
        // their base. Base '02' has 3000 calculated and 3100 entered, with a contribution of 30
        // and 33; base '03' has 0 and 500, with 0 and 20. The zero calculated amounts are what
        // make the second pair count as entered by hand.
        Sql(QStringLiteral("DELETE c FROM COTISATION_PROPORTIONNELLE c JOIN BASE_ASSUJETTIE b ON b.BA_ID = c.BA_ID "
                           "WHERE b.VER_ID = %1; DELETE FROM BASE_ASSUJETTIE WHERE VER_ID = %1; INSERT INTO "
                           "BASE_ASSUJETTIE (VER_ID, AP_ID, BA_CODE, BA_DATE_DEB_RATT, BA_DATE_FIN_RATT, "
                           "BA_R_MONTANT_CALC, BA_R_MONTANT_SAISI) VALUES (%1, %2, '02', '20240301', '20240331', "
                           "3000, 3100), (%1, %2, '03', '20240301', '20240331', 0, 500); INSERT INTO "
                           "COTISATION_PROPORTIONNELLE (BA_ID, DCC_ID, CP_CODE, CP_R_ASS_MONTANT_CALC, "
                           "CP_R_TX_COT_CALC, CP_R_COT_MONTANT_CALC, CP_R_COT_MONTANT_SAISI) SELECT BA_ID, %3, "
                           "'045', IF(BA_CODE = '02', 3000, 0), IF(BA_CODE = '02', 1, 0), IF(BA_CODE = '02', 30, 0), "
                           "IF(BA_CODE = '02', 33, 20) FROM BASE_ASSUJETTIE WHERE VER_ID = %1")
                .arg(VerId)
                .arg(ap, dcc));
        const QString produite =
            Valeur(QStringLiteral("SELECT BA_ID FROM BASE_ASSUJETTIE WHERE VER_ID = %1 AND BA_CODE = '02'").arg(VerId));
        const QString manuelle =
            Valeur(QStringLiteral("SELECT BA_ID FROM BASE_ASSUJETTIE WHERE VER_ID = %1 AND BA_CODE = '03'").arg(VerId));
        // Sorted by id, so the produced contribution is always first and the one typed later
        // second.
        const QString cotisations =
            QStringLiteral("SELECT CP_CODE, DCC_ID, CP_R_COT_MONTANT_CALC, COALESCE(CP_R_COT_MONTANT_SAISI, 'NULL'), "
                           "CP_B_EXCLURE <> 0 FROM COTISATION_PROPORTIONNELLE WHERE BA_ID = %1 ORDER BY CP_ID")
                .arg(produite);
        const QString base = QStringLiteral("SELECT BA_R_MONTANT_CALC, COALESCE(BA_R_MONTANT_SAISI, 'NULL'), "
                                            "BA_B_EXCLURE <> 0 FROM BASE_ASSUJETTIE WHERE BA_ID = %1")
                                 .arg(produite);
        // The unchanging start of the produced contribution's row: with an affiliation
        // "045|0|30|", to which the entered amount and the exclusion are added.
        const QString cp = QStringLiteral("045|%1|30|").arg(dcc);
        Frame.reset();
        Cache.reset();
        Service.reset();
        TFrameVersementDsn& f = Charger(k.Calcul);
        f.PageControlVersement()->setCurrentWidget(f.Onglet(QStringLiteral("TabSheetBaseAssujettie")));
        TListeVersementDsn& b = f.BasesAssujetties();
        TListeVersementDsn& c = f.CotisationsProportionnelles();
        auto* panneau = f.findChild<QWidget*>(QStringLiteral("PanelCotPro"));
        ASSERT_NE(panneau, nullptr);
        ASSERT_EQ(b.Adaptateur().Count(), 2);
        ASSERT_TRUE(b.Adaptateur().Locate(QStringLiteral("Id"), produite.toLongLong()));
        ASSERT_EQ(c.Adaptateur().Count(), 1);
        // The produced contribution's body cell, locked as a produced code:
        // the base's own under an affiliation (empty), else its link's body.
        EXPECT_TRUE(c.Grille().EstLectureSeule(1, Ligne(c)));
        EXPECT_EQ(c.Grille().TexteAffiche(1, Ligne(c)), k.Affiliation ? QString() : libelles[corps.Indice]);

        // A contribution typed: stored complete, its body asked.
        Sentinelles();
        Action("MenuItemAjoutCotPro")->trigger();
        ASSERT_EQ(c.Adaptateur().Count(), 2);
        ASSERT_EQ(c.Adaptateur().ItemIndex(), 1);
        // A new contribution may choose its body only when the base has no affiliation to impose
        // one.
        EXPECT_EQ(c.Grille().EstLectureSeule(1, Ligne(c)), k.Affiliation);
        Saisir(c, {{0, "076"}, {6, "12,5"}});
        if (!k.Affiliation) {
            // Without its body it waits, nothing asked.
            EXPECT_EQ(c.Adaptateur().CourantDe<TCotisationProportionnelle>()->Id(), 0);
            // No body is known for the incomplete contribution, so even with the recompute allowed
            // the payments keep their sentinels.
            EXPECT_EQ(Ops(), Attendu(k.Type, false));
            Saisir(c, {{1, lien.toUtf8().constData()}});
        }
        EXPECT_EQ(Sql(cotisations),
                  (QStringList{cp + QStringLiteral("33|0"), QStringLiteral("076|%1|0|12.5|0").arg(dcc)}));
        EXPECT_EQ(c.Grille().TexteAffiche(1, Ligne(c)), k.Affiliation ? QString() : libelles[corps.Indice]);
        EXPECT_TRUE(Action("MenuItemSupprCotPro")->isEnabled());
        // For types 1 and 9 the sum is now 33 + 12.5 + 20 = 65.5, as the hand base weighs on the
        // same body; for type 14 it is 77.
        EXPECT_EQ(OpsAuCentime(), Attendu(k.Type, k.Calcul));

        // The produced contribution excluded: locked, marked in its first
        // cell, out of its body's sum; then included again.
        ASSERT_TRUE(c.Adaptateur().SetItemIndex(0));
        EXPECT_EQ(Action("MenuItemSupprCotPro")->text(), QStringLiteral("Exclure"));
        // Starts with the exclusion, then undoes it. The sum drops from 65.5 to 32.5 and returns
        // to 65.5 when the payment may be recomputed.
        for (const bool exclue : {true, false}) {
            SCOPED_TRACE(exclue ? "exclue" : "incluse");
            Sentinelles();
            Action("MenuItemSupprCotPro")->trigger();
            EXPECT_EQ(Sql(cotisations).value(0), cp + (exclue ? QStringLiteral("33|1") : QStringLiteral("33|0")));
            EXPECT_EQ(c.Grille().TexteAffiche(0, Ligne(c)).endsWith(QStringLiteral(" est exclue !")), exclue);
            EXPECT_EQ(c.Grille().EstLectureSeule(6, Ligne(c)), exclue);
            EXPECT_EQ(Action("MenuItemSupprCotPro")->text(),
                      exclue ? QStringLiteral("Inclure") : QStringLiteral("Exclure"));
            EXPECT_EQ(OpsAuCentime(), Attendu(k.Type, k.Calcul));
        }
        // Its calculated values back: no body asked.
        Sentinelles();
        EXPECT_TRUE(c.Marque(0));
        // Unlike the other changes, restoring leaves the sentinels even where the recompute is
        // allowed. The entered 33 is gone, and later sums count 30.
        c.RestaurerMontant();
        EXPECT_EQ(Sql(cotisations).value(0), cp + QStringLiteral("NULL|0"));
        EXPECT_FALSE(c.Marque(0));
        EXPECT_EQ(Ops(), Attendu(k.Type, false));
        // The typed one deleted: gone here, in SQL and in the cache; its
        // body asked.
        ASSERT_TRUE(c.Adaptateur().SetItemIndex(1));
        // The id is read before the deletion, because the row object can't be asked for it
        // afterwards.
        const qint64 tapee = c.Adaptateur().CourantDe<TCotisationProportionnelle>()->Id();
        EXPECT_EQ(Action("MenuItemSupprCotPro")->text(), QStringLiteral("Supprimer"));
        Action("MenuItemSupprCotPro")->trigger();
        EXPECT_EQ(c.Adaptateur().Count(), 1);
        EXPECT_EQ(Sql(cotisations), QStringList{cp + QStringLiteral("NULL|0")});
        EXPECT_FALSE(Cache->GetCotisationsProportionnelles(DsnId).Any(
            [tapee](const TCotisationProportionnelle& C) { return C.Id() == tapee; }));
        // What remains is 30 from the produced contribution and 20 from the hand base, so 50 for
        // types 1 and 9.
        EXPECT_EQ(OpsAuCentime(), Attendu(k.Type, k.Calcul));

        // The produced base's amount saved: its affiliation's body asked,
        // whatever its type; without one, only an AGIRC-ARRCO body its
        // contributions name.
        Sentinelles();
        Saisir(b, {{5, "3200"}});
        EXPECT_EQ(Sql(base), QStringList{QStringLiteral("3000|3200|0")});
        // Saving the base's amount leaves types 9 and 14 at the sentinel when only contributions
        // name them.
        EXPECT_EQ(OpsAuCentime(), Attendu(k.Type, k.Calcul && (k.Affiliation || k.Type == 1)));
        // Excluded: its panels hidden, its contributions out of every sum
        // they were in; then included again.
        for (const bool exclue : {true, false}) {
            SCOPED_TRACE(exclue ? "base exclue" : "base incluse");
            Sentinelles();
            Action("MenuItemSupprBA")->trigger();
            // Excluding the base keeps both its amounts; only the flag changes, so inclusion
            // restores it as it was.
            EXPECT_EQ(Sql(base), QStringList{QStringLiteral("3000|3200|") + (exclue ? u'1' : u'0')});
            EXPECT_EQ(panneau->isVisible(), !exclue);
            // While the base is excluded, no contribution can be added to it.
            EXPECT_EQ(Action("MenuItemAjoutCotPro")->isEnabled(), !exclue);
            EXPECT_EQ(b.Grille().EstLectureSeule(5, Ligne(b)), exclue);
            // Here the bodies named by the contributions are asked whatever their type, unlike
            // after a mere change of amount: the sum falls to the hand base's 20, then returns to
            // 50.
            EXPECT_EQ(OpsAuCentime(), Attendu(k.Type, k.Calcul));
        }
        // Its calculated amount back: no body asked.
        Sentinelles();
        // 3200 entered over 3000 puts the marker on the base, at its own index since it was found
        // by id.
        EXPECT_TRUE(b.Marque(b.Adaptateur().ItemIndex()));
        b.RestaurerMontant();
        EXPECT_EQ(Sql(base), QStringList{QStringLiteral("3000|NULL|0")});
        EXPECT_EQ(Ops(), Attendu(k.Type, false));

        // The base entered by hand deleted with its contribution, here and
        // in the cache; the bodies they weighed on asked.
        Sentinelles();
        ASSERT_TRUE(b.Adaptateur().Locate(QStringLiteral("Id"), manuelle.toLongLong()));
        // The base has 0 as calculated amount, so the action offers a deletion where the produced
        // base offered an exclusion.
        EXPECT_EQ(Action("MenuItemSupprBA")->text(), QStringLiteral("Supprimer"));
        Action("MenuItemSupprBA")->trigger();
        EXPECT_EQ(b.Adaptateur().Count(), 1);
        EXPECT_EQ(
            Valeur(QStringLiteral("SELECT COUNT(*) FROM COTISATION_PROPORTIONNELLE WHERE BA_ID = %1").arg(manuelle)),
            QStringLiteral("0"));
        EXPECT_FALSE(Cache->GetCotisationsProportionnelles(DsnId).Any([&manuelle](const TCotisationProportionnelle& C) {
            return C.BaseAssujettieId() == manuelle.toLongLong();
        }));
        // With the hand base's 20 gone, 30 is left for types 1 and 9. The body must be asked
        // although the rows that pointed to it no longer exist.
        EXPECT_EQ(OpsAuCentime(), Attendu(k.Type, k.Calcul));
    }
}

// A contribution's rate and amount show three decimals with their thousands
// apart, its base amount two; an entered rate a thousandth off the
// calculated one is marked.
TEST_F(MariaDbBasesAssujetties, ContributionRateAndAmountShowThreeDecimals)
{
    // The first contribution has three significant decimals and no entered rate; the second has
    // 1.001 entered over 1, a gap that two decimals would hide.
    Sql(QStringLiteral("INSERT INTO BASE_ASSUJETTIE (VER_ID, AP_ID, BA_CODE, BA_DATE_DEB_RATT, BA_DATE_FIN_RATT, "
                       "BA_R_MONTANT_CALC) VALUES (%1, %2, '02', '20240301', '20240331', 3120.5); INSERT INTO "
                       "COTISATION_PROPORTIONNELLE (BA_ID, DCC_ID, CP_CODE, CP_R_ASS_MONTANT_CALC, CP_R_TX_COT_CALC, "
                       "CP_R_TX_COT_SAISI, CP_R_COT_MONTANT_CALC) SELECT BA_ID, 0, '045', 1234567.891, 3.125, NULL, "
                       "12345.678 FROM BASE_ASSUJETTIE WHERE VER_ID = %1; INSERT INTO COTISATION_PROPORTIONNELLE "
                       "(BA_ID, DCC_ID, CP_CODE, CP_R_ASS_MONTANT_CALC, CP_R_TX_COT_CALC, CP_R_TX_COT_SAISI, "
                       "CP_R_COT_MONTANT_CALC) SELECT BA_ID, 0, '076', 100, 1, 1.001, 0.5 FROM BASE_ASSUJETTIE WHERE "
                       "VER_ID = %1")
            .arg(VerId)
            .arg(Affiliations[0]));
    TFrameVersementDsn& f = Charger();
    TListeVersementDsn& c = f.CotisationsProportionnelles();
    ASSERT_EQ(c.Adaptateur().Count(), 2);
    // Row r is the first contribution and r + 1 the second, both placed below the header.
    const int r = c.Grille().FixedRows();
    EXPECT_EQ(c.Grille().TexteAffiche(4, r), QStringLiteral("3,125"));
    EXPECT_EQ(c.Grille().TexteAffiche(6, r), QStringLiteral("12 345,678"));
    // 1234567.891 is cut to two decimals and shown without spaces between thousands, unlike
    // 12345.678 in column 6.
    EXPECT_EQ(c.Grille().TexteAffiche(5, r), QStringLiteral("1234567,89"));
    EXPECT_EQ(c.Grille().TexteAffiche(4, r + 1), QStringLiteral("1,001"));
    // Short values are padded: 0.5 is shown with all three decimals.
    EXPECT_EQ(c.Grille().TexteAffiche(6, r + 1), QStringLiteral("0,500"));
    EXPECT_FALSE(c.Marque(0));
    // A comparison rounded to the cent would see 1.00 twice and miss this override, so the marker
    // has to compare more finely.
    EXPECT_TRUE(c.Marque(1));
}

} // namespace
