// The payslip preview on the demo's DOS001 (its templates, models and plan
// codes made by the demo's own part): each payslip's explanation against
// the test's own SELECT of its lines, the net rows and blank zeros, the
// totals and paid-leave cells, Valider by the contract's and the payslip's
// states, the contract's comment model edited then removed, filing in the
// stand-in's store (rows read with the mariadb client), the payslips'
// PDFs checked by qpdf.
#include "payroll/payslips/apercu/ApercuBulletins.h"
#include "payroll/payslips/apercu/FormPrevisuBulletin.h"
#include "payroll/payslips/edition/GestionEditionBulletin.h"
#include "payroll/payslips/modeles/GestionVEQBulletin.h"
#include "payroll/payslips/tests/BulletinsDemoMariaDb.h"

#include "console/serveur/ServeurQELPaie.h"
#include "demo/generateur/PartieGedDemo.h"
#include "demo/generateur/PartieBulletinsDemo.h"
#include "demo/generateur/PartieModelesBulletinsDemo.h"
#include "foundation/runtime/Exception.h"
#include "reports/engine/ListeImages.h"
#include "reports/preview/FormChoixEtats.h"
#include "reports/engine/PrinterPrevu.h"
#include "reports/printers/ImprimantesProgramme.h"
#include "console/tests/CapturesFenetres.h"
#include "testsupport/MessagesCaptures.h"
#include "ui/theme/DataModuleTheme.h"
#include "ui/dialogs/FormHintFenetre.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QLineEdit>
#include <QProcess>
#include <QTableView>
#include <QToolButton>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// A text of the grids as a number ("1 234,56" → 1234.56); blank is 0.
double Nombre(QString Texte)
{
    Texte.remove(u' ').remove(QChar(0x00A0)).remove(QChar(0x202F)).replace(u',', u'.');
    return Texte.trimmed().isEmpty() ? 0.0 : Texte.toDouble();
}

// Fixture for the preview tests. SetUp prepares the demo payslips and picks the period, the
// helpers query or change rows by SQL, and Fenetre holds the window under test. Tests change rows
// directly and then reload or redisplay, so the order of those two steps matters throughout.
class MariaDbPrevisuBulletin : public qeltest::BulletinsDemoMariaDb
{
protected:
    void SetUp() override
    {
        BulletinsDemoMariaDb::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone; without this test
        // the preparation below would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        PreparerBulletinsDemo();
        // The latest period is the one every query below filters on. It must be six characters, as
        // in 199001, so an empty BULLETIN table stops the test here.
        Periode = Sql(u"SELECT MAX(BUL_PERIODE) FROM `%1`.BULLETIN"_s.arg(BasePaie())).value(0);
        ASSERT_EQ(Periode.size(), 6);
    }
    void TearDown() override
    {
        // The window goes first, while the printing resources and the databases it was opened on
        // are still there.
        Fenetre.reset();
        LibererImpression();
        BulletinsDemoMariaDb::TearDown();
    }

    // The whole name is lower-cased, prefix included, so the queries do not depend on how the
    // prefix is written.
    QString BaseCommune() const { return (Prefixe + u"c_paieqel"_s).toLower(); }
    TExplicationBulletin Explication(int BulId)
    {
        // Loads the explanation again on each call, which lets a test change rows by SQL and call
        // it once more to see the effect.
        TServeurQELPaie& s = ObtenirServeurQELPaie();
        return TExplicationBulletin::Charger(*s.GetDossier(Dossier), *s.BaseCPaieQEL(), BulId);
    }
    // The payslips of the period: BUL_ID, CTT_ID, ETAB_ID.
    QList<QStringList> Bulletins()
    {
        // Rows come back as tab-separated text, so the fields are b[0], b[1] and b[2] in the order
        // given above. Sorting by BUL_ID makes front() the same payslip in each test that uses it.
        QList<QStringList> r;
        for (const QString& l :
             Sql(u"SELECT B.BUL_ID, B.CTT_ID, C.ETAB_ID FROM `%1`.BULLETIN B JOIN `%1`.CONTRAT C "
                 "ON C.CTT_ID = B.CTT_ID WHERE B.BUL_PERIODE = '%2' ORDER BY B.BUL_ID"_s.arg(BasePaie(), Periode)))
            r << l.split(u'\t');
        return r;
    }
    // Affectation is pasted as it stands after SET, so one call can change several columns. It
    // updates the lines of that rubric on the payslip and adds none when there is no such line.
    void Ligne(int BulId, int RubId, const QString& Affectation)
    {
        Sql(u"UPDATE `%1`.LIGNE_BULLETIN SET %2 WHERE BUL_ID = %3 AND RUB_ID = %4"_s.arg(BasePaie(), Affectation)
                .arg(BulId)
                .arg(RubId));
    }
    // A window of one group per payslip (its contract's), shown.
    TFormPrevisuBulletin& Fenetre1(const QList<QStringList>& Lignes)
    {
        // Replaces the window held by the fixture, so a reference from an earlier call is dead
        // after this one. The returned reference lasts until TearDown at the latest.
        Fenetre = std::make_unique<TFormPrevisuBulletin>(nullptr, Dossier);
        for (const QStringList& b : Lignes) {
            // Groups follow the order of Lignes, one per entry, so the group index in a test
            // equals the index in the list it passed.
            TGroupeBulletin& g = Fenetre->Ajouter(u"Contrat "_s + b[1], b[1].toInt());
            g.Ajouter(u"Bulletin"_s, Modeles.Etats + u"/Bulletin.veq"_s, b[0].toInt(), true, Periode)
                .SetDonnees(TApercuBulletins::DonneesBulletin(Dossier, b[0].toInt()));
        }
        Fenetre->Previsualiser(false);
        return *Fenetre;
    }
    // Adds the final pay receipt to a group after the editions already there, which makes it the
    // group's last tab. The group owns the document; the reference is for tests that look at its
    // model file.
    TDocumentsSorties& Solde(TGroupeBulletin& Groupe)
    {
        TDocumentsSorties& d = Groupe.AjouterDocumentsSorties(
            u"Solde de tout compte"_s, Modeles.Etats + u"/Documents_Contrat.veq"_s,
            TParamDocument::RecupererDocumentSolde(Dossier, Groupe.ContratId()), Periode);
        d.SetTypeDeCMT(TTMonCMT::SoldeToutCompte);
        // This hook is tied to the same file code and contract as the model found above, so a
        // comment saved on the receipt lands on this contract.
        d.AvantSauvegarde = TParamDocument::SurAvantSauvegarde(Dossier, Groupe.ContratId());
        d.SetDonnees(TApercuBulletins::DonneesDocument());
        return d;
    }
    // Filed documents of DOS001 added after the row id Depuis, as "node, tab, name" in filing
    // order. Take Depuis from DernierDocument() just before filing, so that earlier rows stay out
    // of the comparison.
    QStringList Classes(const QString& Depuis)
    {
        return Sql(u"SELECT KEMOGED_ID, DOC_NOM FROM `%1`.GED_DOCUMENT WHERE ADR_CODE = 'DOS001' AND DAA_ID > %2 "
                   "ORDER BY DAA_ID"_s.arg(BaseAnnuaire, Depuis));
    }
    QString DernierDocument()
    {
        // With an empty table MAX is NULL; COALESCE turns it into 0, which is below the ids
        // Classes() then looks for.
        return Sql(u"SELECT COALESCE(MAX(DAA_ID), 0) FROM `%1`.GED_DOCUMENT"_s.arg(BaseAnnuaire)).value(0);
    }

    QString Periode;
    // Owned here rather than in the test body, so that TearDown can destroy it before the
    // databases go.
    std::unique_ptr<TFormPrevisuBulletin> Fenetre;
};

// Compares what Charger computes with values read straight from the tables, payslip by payslip:
// first the lines, then the two rows of totals, then the paid-leave grid.
TEST_F(MariaDbPrevisuBulletin, ExplicationContreLesLignesDeChaqueBulletin)
{
    const QList<QStringList> bulletins = Bulletins();
    ASSERT_GE(bulletins.size(), 4);
    const QString paie = BasePaie(), commune = BaseCommune();
    for (const QStringList& b : bulletins) {
        SCOPED_TRACE(b.join(u' ').toStdString());
        const TExplicationBulletin e = Explication(b[0].toInt());
        // The expected lines restate the display rules in SQL: a printable rubric below 9950, at
        // least one non-zero amount among columns 1, 3 and 6, and 4982 to 4985 when the contract
        // shows that tax. 5105 is left out because it belongs to the net rows, and the base of
        // 2000 is expected blank, hence 0.
        const QStringList attendu = Sql(
            u"SELECT l.RUB_ID, l.LB_LIBELLE, ROUND(l.LB_R_MT_3, 2), IF(l.RUB_ID = 2000, 0, ROUND(l.LB_R_MT_1, 2)) "
            "FROM `%1`.LIGNE_BULLETIN l JOIN `%2`.RUBRIQUE r ON r.RUB_ID = l.RUB_ID JOIN `%1`.BULLETIN b ON "
            "b.BUL_ID = l.BUL_ID JOIN `%1`.CONTRAT c ON c.CTT_ID = b.CTT_ID WHERE l.BUL_ID = %3 AND l.RUB_ID < 9950 "
            "AND l.RUB_ID <> 5105 AND r.RUB_B_IMPRIMER <> 0 AND NOT (l.LB_R_MT_1 = 0 AND l.LB_R_MT_3 = 0 AND "
            "l.LB_R_MT_6 = 0) AND (l.RUB_ID NOT BETWEEN 4982 AND 4985 OR c.CTT_B_TAXE_SAL_VISIBLE_BUL <> 0) "
            "ORDER BY l.RUB_ID, l.LB_ID"_s.arg(paie, commune, b[0]));
        // The net block has a fixed height and closes the list, even when some of its rows are
        // blank. With 12 expected lines and 4 net rows, Rubriques must hold 16 entries, and the
        // loop below reads the first 12.
        ASSERT_EQ(int(e.Rubriques.size()), attendu.size() + TExplicationBulletin::RangeesNet);
        for (int i = 0; i < attendu.size(); ++i) {
            const QStringList a = attendu[i].split(u'\t');
            const TRangeeRubrique& r = e.Rubriques[size_t(i)];
            EXPECT_EQ(r.RubId, a[0].toInt());
            EXPECT_EQ(r.Libelle, a[1]);
            // The displayed text is compared, not the stored amount, so formatting is covered too.
            // A blank cell reads as 0 and therefore matches a zero amount.
            EXPECT_DOUBLE_EQ(Nombre(r.Texte(cmMontantSalarial)), a[2].toDouble()) << r.RubId;
            EXPECT_DOUBLE_EQ(Nombre(r.Texte(cmBase)), a[3].toDouble()) << r.RubId;
        }
        // Totals of the month and of the year.
        for (const auto& [rangee, rub] : {std::pair{0, 9950}, std::pair{1, 9951}}) {
            // Row 0 of Cumuls comes from rubric 9950 and row 1 from 9951; column c holds
            // LB_R_MT_(c+1), so index 2 is LB_R_MT_3. An empty cell counts as 0.
            const QStringList mt = Sql(u"SELECT ROUND(LB_R_MT_1, 4), ROUND(LB_R_MT_2, 4), ROUND(LB_R_MT_3, 4), "
                                       "ROUND(LB_R_MT_4, 4), ROUND(LB_R_MT_5, 4), ROUND(LB_R_MT_6, 4) FROM "
                                       "`%1`.LIGNE_BULLETIN WHERE BUL_ID = %2 AND RUB_ID = %3"_s.arg(paie, b[0])
                                           .arg(rub));
            ASSERT_EQ(mt.size(), 1) << rub;
            const QStringList v = mt[0].split(u'\t');
            for (int c = 0; c < 6; ++c)
                EXPECT_EQ(e.Cumuls[size_t(rangee)][size_t(c)].value_or(Currency{}).ToDouble(), v[c].toDouble())
                    << rub << " colonne " << c;
        }
        // Paid leave: acquired and taken of the current year (9973), N
        // (9953) and N-1 (9963), their balances.
        std::map<int, QStringList> cp;
        // The rubric number is field 0 of each row, so the index used in cp[...] is the number of
        // the LB_R_MT column: cp[9973][2] is LB_R_MT_2.
        for (const QString& l :
             Sql(u"SELECT RUB_ID, ROUND(LB_R_MT_1, 2), ROUND(LB_R_MT_2, 2), ROUND(LB_R_MT_3, 2) "
                 "FROM `%1`.LIGNE_BULLETIN WHERE BUL_ID = %2 AND RUB_ID IN (9953, 9963, 9973)"_s.arg(paie, b[0])))
            cp[l.section(u'\t', 0, 0).toInt()] = l.split(u'\t');
        // In this grid column 0 is what was acquired, column 2 what was taken and column 4 the
        // balance.
        const auto cellule = [&e](int Rangee, int Colonne) { return Nombre(e.CP[size_t(Rangee)][size_t(Colonne)]); };
        // Tested with count() first, because operator[] would insert an empty list for a missing
        // rubric and reading field 1 of it would fail. A payslip without the line skips these
        // checks.
        if (cp.count(9973)) {
            EXPECT_DOUBLE_EQ(cellule(0, 0), cp[9973][1].toDouble());
            EXPECT_DOUBLE_EQ(cellule(0, 2), cp[9973][2].toDouble());
        }
        if (cp.count(9953)) {
            // The current year's balance is not on its own rubric: it is the third amount of 9953,
            // the line that also feeds row 1.
            EXPECT_DOUBLE_EQ(cellule(0, 4), cp[9953][3].toDouble());
            EXPECT_DOUBLE_EQ(cellule(1, 0), cp[9953][1].toDouble());
            // Here the balance is a subtraction: 25 acquired and 10.5 taken must show 14.5.
            EXPECT_DOUBLE_EQ(cellule(1, 4), cp[9953][1].toDouble() - cp[9953][2].toDouble());
        }
        if (cp.count(9963)) {
            EXPECT_DOUBLE_EQ(cellule(2, 4), cp[9963][1].toDouble() - cp[9963][2].toDouble());
        }
    }
}

// Covers the four closing rows of the explanation, first complete, then with lines disabled or
// deleted one after the other, and ends with the rule that blanks zeros elsewhere.
TEST_F(MariaDbPrevisuBulletin, RangeesDeNetEtZerosVisibles)
{
    const int bul = Bulletins().front()[0].toInt();
    const QString paie = BasePaie();
    // The tax line with a rate and a base of 0, so that both show.
    Ligne(bul, 5105, u"LB_R_MT_2 = 2.5, LB_R_MT_1 = 0, LB_R_MT_3 = -42.1"_s);
    // LB_R_MT_8 feeds the net before tax and LB_R_MT_7 the net after it. The first is set to 0 on
    // purpose, to see that a net of zero is still written as 0,00.
    Ligne(bul, 9950, u"LB_R_MT_8 = 0, LB_R_MT_7 = 1811.75"_s);
    const QString pas =
        Sql(u"SELECT LB_LIBELLE FROM `%1`.LIGNE_BULLETIN WHERE BUL_ID = %2 AND RUB_ID = 5105"_s.arg(paie).arg(bul))
            .value(0);
    // An empty label would equal the blank second label of the later cases, and the checks on the
    // tax row would then run where there is no tax row.
    ASSERT_FALSE(pas.isEmpty());
    const QString avant = TExplicationBulletin::LibelleNetAvantPas, apres = TExplicationBulletin::LibelleNetApresPas,
                  social = TExplicationBulletin::LibelleNetSocial;
    // Sql is a template whose %1 is the payroll database and %2 the payslip; empty means the rows
    // are left as they are. Libelles lists the expected net block from top to bottom, blank rows
    // included, and Filet says whether the rule line is expected.
    struct TCas
    {
        const char* Nom;
        QString Sql;
        QStringList Libelles;
        bool Filet;
    };
    // The cases are cumulative and must stay in this order, since nothing is restored between
    // them. A tax without a rate closes up, so the rows below move up and a blank one ends the
    // block; missing net amounts instead leave blanks in place, and the social net stays in third
    // position.
    const TCas cas[] = {
        {"net, impot, net apres, net social", QString(), {avant, pas, apres, social}, true},
        {"impot sans taux: une rangee vide",
         u"UPDATE `%1`.LIGNE_BULLETIN SET LB_R_MT_2 = 0 WHERE BUL_ID = %2 AND "
         "RUB_ID = 5105"_s,
         {avant, apres, social, QString()},
         true},
        {"sans 9950: ni net ni filet",
         u"DELETE FROM `%1`.LIGNE_BULLETIN WHERE BUL_ID = %2 AND RUB_ID = 9950"_s,
         {QString(), QString(), social, QString()},
         false},
        {"sans 9952 non plus: quatre rangees vides",
         u"DELETE FROM `%1`.LIGNE_BULLETIN WHERE BUL_ID = %2 AND RUB_ID = 9952"_s,
         {QString(), QString(), QString(), QString()},
         false},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        if (!c.Sql.isEmpty())
            Sql(c.Sql.arg(paie).arg(bul));
        const TExplicationBulletin e = Explication(bul);
        // Index of the first net row, counted from the end because the number of lines above it
        // varies. With 16 entries and 4 net rows it is 12.
        const size_t fin = e.Rubriques.size() - TExplicationBulletin::RangeesNet;
        QStringList libelles;
        for (size_t i = fin; i < e.Rubriques.size(); ++i)
            libelles << e.Rubriques[i].Libelle;
        EXPECT_EQ(libelles, c.Libelles);
        // The rule is attached to the first net row, and -1 stands for no rule.
        EXPECT_EQ(e.RangeeFiletNet, c.Filet ? int(fin) : -1);
        // True in the first case alone, where the tax row is second in the block.
        if (c.Libelles[1] == pas) {
            // Zeros stay visible on the tax and net rows.
            const TRangeeRubrique& t = e.Rubriques[fin + 1];
            EXPECT_EQ(t.Texte(cmBase), u"0,00"_s);
            EXPECT_EQ(t.Texte(cmTauxSalarial), u"2,5000"_s);
            // The stored amount is -42.1: the tax row shows it without its sign.
            EXPECT_EQ(t.Texte(cmMontantSalarial), u"42,10"_s);
            EXPECT_EQ(t.Texte(cmMontantPatronal), QString());
            EXPECT_EQ(e.Rubriques[fin].Texte(cmMontantSalarial), u"0,00"_s);
            EXPECT_EQ(e.Rubriques[fin + 2].Texte(cmMontantSalarial), u"1 811,75"_s);
        }
    }
    // Elsewhere a zero is blank: the gross pay's base, an employer rate of 0.
    const TExplicationBulletin e = Explication(bul);
    // Runs on the payslip as the last case left it, so the net block is blank and the ordinary
    // lines are what remains to check.
    for (const TRangeeRubrique& r : e.Rubriques) {
        if (r.RubId == TExplicationBulletin::RubriqueBrut) {
            EXPECT_EQ(r.Texte(cmBase), QString());
        }
        // Rows with RubId 0 carry no rubric, and those from 9950 up are not ordinary lines; the
        // blank-zero rule is checked on the rest.
        if (r.RubId != 0 && r.RubId < 9950 && r.Montants[cmTauxPatronal] == Currency{}) {
            EXPECT_EQ(r.Texte(cmTauxPatronal), QString()) << r.RubId;
        }
    }
}

// The same line is shown or hidden by the contract's flag alone; the rubric and the amounts stay
// unchanged between the two passes.
TEST_F(MariaDbPrevisuBulletin, TaxeSurLesSalairesSelonLeContrat)
{
    const QStringList b = Bulletins().front();
    // IGNORE keeps an existing rubric as it is, whatever its print flag, so the update that
    // follows is needed to make it printable in both situations.
    Sql(u"INSERT IGNORE INTO `%1`.RUBRIQUE (RUB_ID, RUB_LIB, RUB_B_IMPRIMER) VALUES (4983, 'Taxe sur les salaires', "
        "-1)"_s.arg(BaseCommune()));
    Sql(u"UPDATE `%1`.RUBRIQUE SET RUB_B_IMPRIMER = -1 WHERE RUB_ID = 4983"_s.arg(BaseCommune()));
    // The amounts must not be zero, or the line would be dropped for being empty and the flag
    // would have no visible effect.
    Sql(u"INSERT INTO `%1`.LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_1, LB_R_MT_6) VALUES (%2, 4983, "
        "'Taxe sur les salaires', 2500, 106.25)"_s.arg(BasePaie(), b[0]));
    for (const bool visible : {false, true}) {
        SCOPED_TRACE(visible);
        // True is written as -1 in these flag columns; the expected-lines query above accepts any
        // value other than 0.
        Sql(u"UPDATE `%1`.CONTRAT SET CTT_B_TAXE_SAL_VISIBLE_BUL = %2 WHERE CTT_ID = %3"_s.arg(BasePaie())
                .arg(visible ? -1 : 0)
                .arg(b[1]));
        const TExplicationBulletin e = Explication(b[0].toInt());
        const bool presente = std::any_of(e.Rubriques.begin(), e.Rubriques.end(),
                                          [](const TRangeeRubrique& r) { return r.RubId == 4983; });
        EXPECT_EQ(presente, visible);
    }
}

// Checks the grids' layout once, then walks the button through pairs of contract and payslip
// states on the same open window.
TEST_F(MariaDbPrevisuBulletin, ValiderSelonLEtatDuContratEtDuBulletin)
{
    const QStringList b = Bulletins().front();
    TFormPrevisuBulletin& f = Fenetre1({b});
    TFramePrevisualisationBulletin& fr = f.Frame();
    // The grid shows the lines and the net rows below its two header rows.
    EXPECT_EQ(fr.ModeleRubriques->rowCount(),
              TModeleRubriques::RangeesEnTete + int(fr.Explication()->Rubriques.size()));
    // The label's header covers both header rows, while the rate's header is stretched over two
    // columns.
    EXPECT_EQ(fr.AdvColumnGridRubriques->rowSpan(0, TModeleRubriques::LIBELLE), 2);
    EXPECT_EQ(fr.AdvColumnGridRubriques->columnSpan(0, TModeleRubriques::TAUX_SALARIAL), 2);
    EXPECT_EQ(fr.AdvColumnGridCP->rowSpan(0, TExplicationBulletin::ColonneDecomptes), 3);
    EXPECT_TRUE(fr.AdvColumnGridRubriques->isColumnHidden(TModeleRubriques::EXPLICATIONS));
    // The two properties vary independently: visibility follows the contract's state (hidden at 10
    // and 39, shown at 40 and 140), and enabling follows the payslip's (off at 5, on at 0 and 4).
    // That is why 10/4 expects a hidden yet enabled button.
    struct
    {
        int EtatContrat, EtatBulletin;
        bool Visible, Actif;
    } const cas[] = {
        {10, 4, false, true}, {39, 5, false, false}, {40, 4, true, true}, {40, 5, true, false}, {140, 0, true, true}};
    for (const auto& c : cas) {
        SCOPED_TRACE(u"%1/%2"_s.arg(c.EtatContrat).arg(c.EtatBulletin).toStdString());
        Sql(u"UPDATE `%1`.CONTRAT SET CTT_I_ETAT = %2 WHERE CTT_ID = %3"_s.arg(BasePaie())
                .arg(c.EtatContrat)
                .arg(b[1]));
        Sql(u"UPDATE `%1`.DONNEES_ZOVIVIVAZUD_BULLETIN SET DSB_I_BUL_ETAT = %2 WHERE BUL_ID = %3"_s.arg(BasePaie())
                .arg(c.EtatBulletin)
                .arg(b[0]));
        // Displays the edition again so that the states just written are read; without it the
        // button would keep those of the previous case.
        f.AfficherEdition(0);
        // isVisibleTo(&f) asks whether the button would show inside the window, whatever the state
        // of the window itself.
        EXPECT_EQ(fr.ToolButtonValider->isVisibleTo(&f), c.Visible);
        EXPECT_EQ(fr.ToolButtonValider->isEnabled(), c.Actif);
        EXPECT_TRUE(fr.PanelGrille->isVisibleTo(&f));
        EXPECT_FALSE(fr.ToolButtonCommentaires->isVisibleTo(&f));
    }
}

// Two groups are enough to see both outcomes of a click: moving on while a group remains, closing
// after the last.
TEST_F(MariaDbPrevisuBulletin, ValiderPasseAuContratSuivantPuisFerme)
{
    const QList<QStringList> b = Bulletins();
    // State 40 with payslip state 4 is the pair that makes the button both visible and enabled.
    // click() does nothing on a disabled button, so both payslips need it before the window opens.
    for (const QStringList& x : {b[0], b[1]}) {
        Sql(u"UPDATE `%1`.CONTRAT SET CTT_I_ETAT = 40 WHERE CTT_ID = %2"_s.arg(BasePaie(), x[1]));
        Sql(u"UPDATE `%1`.DONNEES_ZOVIVIVAZUD_BULLETIN SET DSB_I_BUL_ETAT = 4 WHERE BUL_ID = %2"_s.arg(BasePaie(),
                                                                                                       x[0]));
    }
    TFormPrevisuBulletin& f = Fenetre1({b[0], b[1]});
    int validations = 0;
    // The callback holds a reference to a local variable, while the window lives on until
    // TearDown; the button must not be clicked after this test's body ends.
    f.Frame().SurClickBoutonValider = [&validations] { ++validations; };
    ASSERT_TRUE(f.isVisible());
    f.Frame().ToolButtonValider->click();
    EXPECT_EQ(validations, 1);
    // Group indexes start at 0, so 1 is the second and last group here.
    EXPECT_EQ(f.GroupeCourant(), 1);
    EXPECT_TRUE(f.isVisible());
    f.Frame().ToolButtonValider->click();
    EXPECT_EQ(validations, 2);
    EXPECT_FALSE(f.isVisible());
    // A typed group 0, or past the last, leaves the group shown.
    f.Previsualiser(false);
    f.AllerGroupe(1);
    // The edit box counts from 1 whereas GroupeCourant() counts from 0. With two groups, "0" is
    // before the first and "3" after the last, and the shown index must stay 1.
    for (const char* saisi : {"0", "3", "-1"}) {
        f.Frame().EditGroupe->setText(QString::fromLatin1(saisi));
        f.ValiderGroupe();
        EXPECT_EQ(f.GroupeCourant(), 1) << saisi;
    }
}

// Follows one contract's receipt model through its life: default model, own model once the
// comments are edited, deletion refused, deletion confirmed, default model again.
TEST_F(MariaDbPrevisuBulletin, CommentairePuisSuppressionDuModeleDuContrat)
{
    // The contract has to start without a model of its own: the count must become exactly 1 after
    // the edit, and the delete button is expected disabled before it.
    Reinitialiser();
    const QStringList b = Bulletins().front();
    Fenetre = std::make_unique<TFormPrevisuBulletin>(nullptr, Dossier);
    TGroupeBulletin& g = Fenetre->Ajouter(u"Contrat"_s, b[1].toInt());
    g.Ajouter(u"Bulletin"_s, Modeles.Etats + u"/Bulletin.veq"_s, b[0].toInt(), true, Periode)
        .SetDonnees(TApercuBulletins::DonneesBulletin(Dossier, b[0].toInt()));
    TDocumentsSorties& solde = Solde(g);
    Fenetre->Previsualiser(false);
    TFormPrevisuBulletin& f = *Fenetre;
    TFramePrevisualisationBulletin& fr = f.Frame();
    // Tab 0 is the payslip and tab 1 the receipt, in the order they were added. The switch swaps
    // the tools: grid and validation go, comments appear.
    f.Frame().TabControlEditions->setCurrentIndex(1);
    EXPECT_FALSE(fr.PanelGrille->isVisibleTo(&f));
    EXPECT_FALSE(fr.ToolButtonValider->isVisibleTo(&f));
    EXPECT_TRUE(fr.ToolButtonCommentaires->isVisibleTo(&f));
    EXPECT_FALSE(fr.ToolButtonSuppressionModele->isEnabled());
    EXPECT_FALSE(fr.ContexteSuppression->isVisibleTo(&f));

    // Stands in for the external editor: it changes the file and reports success. It captures
    // nothing, so it may remain installed after this test without pointing at dead variables.
    TParamDocument::DefinirEditeur([](const QString& Chemin) {
        QFile fichier(Chemin);
        fichier.open(QIODevice::Append);
        fichier.write("\n");
        return true;
    });
    fr.ToolButtonCommentaires->click();
    EXPECT_EQ(CompterModelesContrat(b[1].toInt()), 1);
    // The contract's model is recognised by its file name, which ends with the file code and the
    // contract: contract 12 gives _DOS001_12.cmt.
    EXPECT_TRUE(solde.FichierCMT().endsWith(u"_DOS001_%1.cmt"_s.arg(b[1])));
    EXPECT_TRUE(fr.ToolButtonSuppressionModele->isEnabled());
    EXPECT_TRUE(fr.ContexteSuppression->isVisibleTo(&f));

    {
        // Answers No to the question. The inner scope ends this capture before the one answering
        // Yes is created.
        qeltest::MessagesCaptures non(mrNo);
        fr.ToolButtonSuppressionModele->click();
        EXPECT_EQ(non.Messages, QStringList{TFramePrevisualisationBulletin::MessageSuppression});
        EXPECT_EQ(CompterModelesContrat(b[1].toInt()), 1);
    }
    qeltest::MessagesCaptures oui(mrYes);
    fr.ToolButtonSuppressionModele->click();
    EXPECT_EQ(CompterModelesContrat(b[1].toInt()), 0);
    EXPECT_FALSE(fr.ToolButtonSuppressionModele->isEnabled());
    EXPECT_FALSE(fr.ContexteSuppression->isVisibleTo(&f));
    // Back to the default model, copied in the temporary folder.
    EXPECT_EQ(QFileInfo(solde.FichierCMT()).fileName(), u"Modele_Solde_Tout_Compte.cmt"_s);
    // The name alone would not prove the reset, since the edit might have reached the default
    // model; the contents are compared with the untouched template as well.
    EXPECT_EQ(Lire(solde.FichierCMT()), Lire(Modeles.Etats + u"/Modele_Solde_Tout_Compte.cmt"_s));
}

TEST_F(MariaDbPrevisuBulletin, ClassementAutoManuelEtDossierPrive)
{
    const QList<QStringList> b = Bulletins();
    Fenetre = std::make_unique<TFormPrevisuBulletin>(nullptr, Dossier);
    // The slash is deliberate: it cannot appear in a file name, and the expected names show it
    // dropped, "Dupont/Jean" becoming "DupontJean".
    TGroupeBulletin& g = Fenetre->Ajouter(u"Dupont/Jean"_s, b[0][1].toInt());
    // Two editions of one payslip that differ by their label and the clarified flag, so two
    // documents are expected under two names.
    for (const bool clarifie : {true, false})
        g.Ajouter(clarifie ? u"Bulletin"_s : u"Bulletin détaillé"_s, Modeles.Etats + u"/Bulletin.veq"_s,
                  b[0][0].toInt(), clarifie, Periode)
            .SetDonnees(TApercuBulletins::DonneesBulletin(Dossier, b[0][0].toInt()));
    Solde(g);
    TFormPrevisuBulletin& f = *Fenetre;
    const TFormPrevGroupe::TChoix choix = f.Lignes();
    ASSERT_EQ(choix.size(), 3u);
    const QString noeudBul = QString::number(TPartieGedDemo::NoeudBulletins);
    const QString noeudManuel = QString::number(TPartieGedDemo::NoeudEditions);
    struct TCas
    {
        const char* Nom;
        QString Noeud;
        bool SansLignePEBU;
        QStringList Attendu;
        // These also give the expected number of node requests: one per selection message, the
        // final confirmation excepted. Three messages with the confirmation therefore mean two
        // requests.
        QStringList Messages;
    };
    const QString selection = TFormPrevisuBulletin::MessageSelectionPlan;
    // Payslips go to their own node without a question as long as the PEBU plan line exists; exit
    // documents have to ask. The case that deletes the line comes last because it is not put back.
    // In that case one answer serves both payslips.
    const TCas cas[] = {
        {"sorties sans noeud choisi: non classees, pas de message",
         QString(),
         false,
         {noeudBul + u"\tDupont/Jean - Bulletin.pdf"_s.remove(u'/'),
          noeudBul + u"\tDupont/Jean - Bulletin détaillé.pdf"_s.remove(u'/')},
         {selection + u"Documents de fin de contrat"_s}},
        {"sorties au noeud choisi, un message",
         noeudManuel,
         false,
         {noeudBul + u"\tDupontJean - Bulletin.pdf"_s, noeudBul + u"\tDupontJean - Bulletin détaillé.pdf"_s,
          noeudManuel + u"\tDupontJean - Solde de tout compte.pdf"_s},
         {selection + u"Documents de fin de contrat"_s, TFormPrevisuBulletin::MessageClasse}},
        {"PEBU sans ligne: choisi une fois, jamais le noeud 0",
         noeudManuel,
         true,
         {noeudManuel + u"\tDupontJean - Bulletin.pdf"_s, noeudManuel + u"\tDupontJean - Bulletin détaillé.pdf"_s,
          noeudManuel + u"\tDupontJean - Solde de tout compte.pdf"_s},
         {selection + u"Bulletins de salaire"_s, selection + u"Documents de fin de contrat"_s,
          TFormPrevisuBulletin::MessageClasse}},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        if (c.SansLignePEBU)
            Sql(u"DELETE FROM `%1`.PLAN_CLASSEMENT WHERE PLANC_CODE = 'PEBU'"_s.arg(Superviseur()));
        Ged.Noeud = c.Noeud;
        Ged.Demandes.clear();
        Ged.Classes.clear();
        // Must be read before filing: it is the limit that separates this case's rows from the
        // previous ones.
        const QString avant = DernierDocument();
        qeltest::MessagesCaptures messages;
        f.ClasserDansGED(choix, TChoixUtilImpressions{cuiGEDAuto}, false, true);
        EXPECT_EQ(Classes(avant), c.Attendu);
        EXPECT_EQ(messages.Messages, c.Messages);
        // The node asked with the collaborator's password of the moment.
        EXPECT_EQ(Ged.Demandes.size(),
                  c.Messages.size() - (c.Messages.contains(TFormPrevisuBulletin::MessageClasse) ? 1 : 0));
        for (const QString& d : Ged.Demandes)
            EXPECT_EQ(d, u"C1/"_s + MdpCollab);
        // Filed from the window's private folder, emptied after.
        for (const QString& dossier : Ged.Classes)
            EXPECT_EQ(dossier, QFileInfo(f.DossierClassement()).absoluteFilePath());
        // Hidden files are listed too, so that a leftover with a dotted name would also be
        // noticed.
        EXPECT_TRUE(QDir(f.DossierClassement()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
    // A store that fails: the error reaches the caller, nothing stays behind.
    Ged.EchecClassement = true;
    qeltest::MessagesCaptures messages;
    // The last case's settings still apply, so a node is available and the failure comes from the
    // store itself.
    EXPECT_THROW(f.ClasserDansGED(choix, TChoixUtilImpressions{cuiGEDAuto}, false, true), std::exception);
    EXPECT_TRUE(QDir(f.DossierClassement()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// Uses the window as the application builds it for an establishment, with a receipt added, to see
// that the payslips are told apart from the other documents when PDFs are made.
TEST_F(MariaDbPrevisuBulletin, PDFDesBulletinsSeulementEtValides)
{
    const QStringList b = Bulletins().front();
    // The establishment is given and the contract is 0, so the window covers the establishment
    // rather than one contract.
    std::unique_ptr<TFormPrevisuBulletin> f = TApercuBulletins::Creer(Dossier, Periode, b[2].toInt(), 0);
    ASSERT_TRUE(f);
    ASSERT_GE(f->NbGroupes(), 1);
    Solde(f->Groupe(0));
    // The establishment's leavers add their exit documents beside the receipt.
    int documents = 0, bulletins = 0;
    // Counted from the window itself, because the number of exit documents depends on the demo's
    // leavers. The edition's type decides what is a payslip.
    for (int i = 0; i < f->NbGroupes(); ++i)
        for (int j = 0; j < f->Groupe(i).NbEditions(); ++j) {
            ++documents;
            if (dynamic_cast<const TEditionBulletin*>(&f->Groupe(i).Edition(j)))
                ++bulletins;
        }
    // There must be at least one document that is not a payslip, or the checks below could not
    // tell the two apart.
    ASSERT_LT(bulletins, documents);
    QTemporaryDir sortie;
    const std::vector<TFichierPDFBulletin> pdf = f->ImprimerPDFBulletins(sortie.path());
    // The two counts differ on purpose: a file is written for each document, but the returned list
    // describes the payslips alone. With 3 payslips and 1 receipt, 4 files are found and 3 entries
    // returned.
    EXPECT_EQ(int(pdf.size()), bulletins);
    EXPECT_EQ(QDir(sortie.path()).entryList(QDir::Files).size(), documents);
    for (const TFichierPDFBulletin& p : pdf) {
        SCOPED_TRACE(p.Nom.toStdString());
        EXPECT_TRUE(p.Clarifie);
        EXPECT_FALSE(p.Nom.contains(u"Solde"_s));
        QProcess qpdf;
        qpdf.start(u"qpdf"_s, {u"--check"_s, QDir(sortie.path()).filePath(p.Nom)});
        // Also fails when qpdf cannot be started, so the tool has to be installed where the tests
        // run.
        ASSERT_TRUE(qpdf.waitForFinished(60000));
        // qpdf exits with 0 when it finds neither errors nor warnings; its output is shown
        // otherwise.
        EXPECT_EQ(qpdf.exitCode(), 0) << qpdf.readAllStandardOutput().toStdString();
    }
    // The document alone goes to the private temporary folder, named after its label.
    const QString seul = f->ImprimerPDFDocument(f->Groupe(0).Edition(0), f->Groupe(0).Libelle());
    // The expected name begins with a space, followed by the edition's label without slashes. The
    // group's label passed to the call is not part of it.
    EXPECT_EQ(QFileInfo(seul).fileName(), u" "_s + QString(f->Groupe(0).Edition(0).Libelle()).remove(u'/') + u".pdf"_s);
    EXPECT_TRUE(QFileInfo(seul).isFile());
    // This file is outside the test's own temporary directory, so nothing here would remove it
    // automatically.
    QFile::remove(seul);
}

} // namespace

namespace {

// What the demo's part left for the console: plan codes with their nodes
// and labels, a template name at every level of DOS001, its custom
// template, the kinds' settings and the first contract's own receipt.
TEST_F(MariaDbPrevisuBulletin, LaDemoDonneSesModelesEtSesPlans)
{
    // PSTR has -1 where the other three codes have a node. The list is compared in full, so a
    // missing code or a different node fails.
    EXPECT_EQ(Sql(u"SELECT PLANC_CODE, KEMOGED_ID FROM `%1`.PLAN_CLASSEMENT WHERE PLANC_CODE IN ('PEBU', 'PECR', "
                  "'PCDT', 'PSTR') ORDER BY PLANC_CODE"_s.arg(Superviseur())),
              QStringList({u"PCDT\t102"_s, u"PEBU\t101"_s, u"PECR\t102"_s, u"PSTR\t-1"_s}));
    // This label is the text that closes the selection message expected for exit documents in the
    // filing test, so the two must change together.
    EXPECT_EQ(Sql(u"SELECT PLANC_LIBELLE FROM `%1`.PLAN_CLASSEMENT WHERE PLANC_CODE = 'PSTR'"_s.arg(BaseCommune())),
              QStringList{u"Documents de fin de contrat"_s});
    // The file's template and the firm's are two distinct levels; the lookups further down show
    // when the file's one is reached.
    EXPECT_EQ(TGestionVEQBulletin::GetVEQDossier(Dossier), u"-1.veq"_s);
    EXPECT_EQ(TGestionVEQBulletin::GetVEQCabinet(), u"Bulletin.veq"_s);
    // The first payslip names the executive's template; a payslip of
    // another contract and establishment gets the file's custom one.
    const QStringList premier = Sql(u"SELECT B.BUL_ID, B.CTT_ID, C.ETAB_ID FROM `%1`.BULLETIN B JOIN `%1`.CONTRAT C "
                                    "ON C.CTT_ID = B.CTT_ID ORDER BY B.BUL_ID LIMIT 1"_s.arg(BasePaie()))
                                    .value(0)
                                    .split(u'\t');
    // An empty result would split into a single field, so this also guards the indexes used next.
    ASSERT_EQ(premier.size(), 3);
    EXPECT_EQ(QFileInfo(TGestionVEQBulletin::GetFichierVEQ(Dossier, premier[2].toInt(), premier[1].toInt(),
                                                           premier[0].toInt()))
                  .fileName(),
              u"Bulletin_cadre.veq"_s);
    // A blank template on the payslip, the contract and the establishment is what lets the search
    // fall through to the file's level. A row with any of the three set would test something else.
    const QStringList autre = Sql(u"SELECT B.BUL_ID, B.CTT_ID, C.ETAB_ID FROM `%1`.BULLETIN B JOIN `%1`.CONTRAT C "
                                  "ON C.CTT_ID = B.CTT_ID JOIN `%1`.ETABLISSEMENT E ON E.ETAB_ID = C.ETAB_ID WHERE "
                                  "B.BUL_MODELE = '' AND C.CTT_MODELE_BULLETIN = '' AND E.ETAB_MODELE_BULLETIN = '' "
                                  "LIMIT 1"_s.arg(BasePaie()))
                                  .value(0)
                                  .split(u'\t');
    ASSERT_EQ(autre.size(), 3);
    const QString perso =
        TGestionVEQBulletin::GetFichierVEQ(Dossier, autre[2].toInt(), autre[1].toInt(), autre[0].toInt());
    // The custom template must come from somewhere other than the standard folder, and its content
    // must differ from the standard one, so that a mere copy would not pass.
    EXPECT_FALSE(perso.startsWith(Modeles.Etats)) << perso.toStdString();
    EXPECT_NE(Lire(perso), Lire(Modeles.Etats + u"/Bulletin.veq"_s));
    // The kinds spread over their three choices, the firm's over two.
    const QStringList dossier =
        Sql(u"SELECT PD_VALEUR FROM `%1`.PARAM_DOSSIER WHERE PD_CLE LIKE 'TYPE%DOCUMENT%'"_s.arg(BasePaie()));
    // Ten settings are expected, and the loop that follows requires each of the three values at
    // least once among them.
    EXPECT_EQ(dossier.size(), 10);
    for (const char* v : {"0", "1", "2"})
        EXPECT_TRUE(dossier.contains(QString::fromLatin1(v))) << v;
    // The first contract's receipt is its own.
    const int contrat = PremierContrat();
    // The model is RTF text, where è is written \'e8, so the search has to use the escaped form.
    EXPECT_TRUE(Lire(TParamDocument::RecupererDocumentSolde(Dossier, contrat)).contains("mod\\'e8le du contrat"));
    EXPECT_EQ(CompterModelesContrat(contrat), 1);
}

// The window as the console opens it on an establishment of the demo, a
// payslip with its explanation then a final pay receipt whose contract has
// its own model, light and dark, for whoever looks at them.
TEST_F(MariaDbPrevisuBulletin, Captures)
{
    const QStringList b = Bulletins().front();
    TParamDocument::DefinirEditeur([](const QString& Chemin) {
        QFile fichier(Chemin);
        fichier.open(QIODevice::Append);
        fichier.write("\n");
        return true;
    });
    // Light must come first: that pass edits the comments and gives the contract its own model,
    // which the dark pass finds already stored.
    for (const bool sombre : {false, true}) {
        const QString suffixe = sombre ? u"-sombre"_s : QString();
        // The theme first, as the console starts.
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, sombre, false);
        // The payslips as the console generates them.
        const auto edition = TGestionEditionBulletin::GenererBulletins(Dossier, 1, b[2].toInt(), Periode, 0,
                                                                       TOptionsGenerationBulletins());
        // The window belongs to edition, so this pointer is good for the current pass only; the
        // next pass generates another one.
        TFormPrevisuBulletin* f = &edition->Previsualisation();
        TGroupeBulletin& g = f->Groupe(0);
        Solde(g);
        f->resize(1500, 950);
        f->Previsualiser(false);
        f->ZoomLargeur();
        ASSERT_TRUE(f->Frame().PanelGrille->isVisible());
        qeltest::CapturerFenetre(*f, u"bulletins-apercu"_s + suffixe, Travail.path());
        // The receipt is always the last tab, but its index is not fixed, since the group may
        // already hold other exit documents.
        f->Frame().TabControlEditions->setCurrentIndex(g.NbEditions() - 1);
        if (!sombre)
            f->Frame().ToolButtonCommentaires->click();
        // Enabled means that the contract has its own model: just created in the light pass, kept
        // from it in the dark one.
        ASSERT_TRUE(f->Frame().ToolButtonSuppressionModele->isEnabled());
        qeltest::CapturerFenetre(*f, u"bulletins-apercu-solde"_s + suffixe, Travail.path());
    }
    // The theme is shared by the whole process, so the light one is put back for the tests that
    // follow.
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
}

} // namespace

namespace {

// The services before the preview's: what they were asked.
class ServicesBulletinSuivants : public IServicesBulletin
{
public:
    // Calls in the order received. The test compares the full list, so an unexpected call shows up
    // as well as a missing one.
    QStringList Appels;
    std::unique_ptr<IEditionBulletins> GenererBulletins(const QString& CodeDossier, int, int, const QString& Periode,
                                                        int IdContrat, const TOptionsGenerationBulletins&) override
    {
        // The arguments are logged here, unlike in the other methods, to show that they arrive
        // unchanged. The null result is what the caller gets back when a request is passed on.
        Appels << u"GenererBulletins %1 %2 %3"_s.arg(CodeDossier, Periode).arg(IdContrat);
        return nullptr;
    }
    bool BloquerDSNEtab(const QString&, const QString&, int, int) override { return Note(u"BloquerDSNEtab"_s); }
    void ValiderContrat(const QString&, int, int, int, const QString&, bool) override { Note(u"ValiderContrat"_s); }
    void ValiderEtab(const QString&, const QString&, int, int, bool) override { Note(u"ValiderEtab"_s); }
    void DevaliderContrat(const QString&, const QString&, int) override { Note(u"DevaliderContrat"_s); }
    void DevaliderEtab(const QString&, const QString&, int) override { Note(u"DevaliderEtab"_s); }
    void RecalculContrat(const QString&, const QString&, const QList<int>&, int) override
    {
        Note(u"RecalculContrat"_s);
    }
    void RecalculerEtab(const QString&, const QString&, int, int) override { Note(u"RecalculerEtab"_s); }
    void InvaliderContrat(const QString&, const QString&, const QList<int>&) override { Note(u"InvaliderContrat"_s); }
    void InvaliderEtab(const QString&, const QString&, int) override { Note(u"InvaliderEtab"_s); }
    void BulletinVu(const QString&, const QString&, int) override { Note(u"BulletinVu"_s); }
    void BulletinNonVu(const QString&, const QString&, const QString&) override { Note(u"BulletinNonVu"_s); }
    void BulletinEtabVu(const QString&, const QString&, int) override { Note(u"BulletinEtabVu"_s); }
    void BulletinEtabNonVu(const QString&, const QString&, int) override { Note(u"BulletinEtabNonVu"_s); }
    bool EstContratValide(const QString&, int) override { return Note(u"EstContratValide"_s); }
    int VerifierPresenceBulletinPeriodeSuivante(int, const QString&) override
    {
        // Note() returns true, so the answer is 7: a value easy to recognise when the test checks
        // that results travel back through the preview's services.
        return Note(u"VerifierPresenceBulletinPeriodeSuivante"_s) ? 7 : 0;
    }
    bool VerifierPresenceBulletins(TQELPaieDossier&, double) override { return Note(u"VerifierPresenceBulletins"_s); }
    bool VerifierPresenceAcomptes(TQELPaieDossier&, double) override { return Note(u"VerifierPresenceAcomptes"_s); }
    void AfficherGenerationVirements(int, TQELPaieDossier&, int, int, const QString&, int) override
    {
        Note(u"AfficherGenerationVirements"_s);
    }

private:
    // Logs the name and returns true, so that a method with a bool result can record and answer in
    // one expression.
    bool Note(const QString& Appel)
    {
        Appels << Appel;
        return true;
    }
};

// What the console asks of the payslip services: showing payslips opens the
// preview over the period's payslips of the contract or the establishment;
// filing them, and every other operation, goes to the services before.
TEST_F(MariaDbPrevisuBulletin, LaConsoleOuvreLApercuParSesServices)
{
    const QStringList b = Bulletins().front();
    // Declared before apercu, which works on this very object, so that it is destroyed after it.
    ServicesBulletinSuivants suivants;
    TServicesBulletinApercu apercu(suivants);
    TOptionsGenerationBulletins afficher;
    afficher.AfficherDocuments = true;
    // Looks among the application's top-level windows because the window is created inside the
    // service. Hidden previews are ignored.
    const auto fenetres = [] {
        QList<TFormPrevisuBulletin*> l;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TFormPrevisuBulletin*>(w); f && f->isVisible())
                l << f;
        return l;
    };
    // A contract is given and the establishment is 0, hence the single group expected below.
    std::unique_ptr<IEditionBulletins> edition = apercu.GenererBulletins(Dossier, 1, 0, Periode, b[1].toInt(), afficher);
    ASSERT_TRUE(edition);
    ASSERT_EQ(fenetres().size(), 1);
    TFormPrevisuBulletin& f = *fenetres().front();
    EXPECT_EQ(f.windowTitle(), TFormPrevisuBulletin::Titre);
    ASSERT_EQ(f.NbGroupes(), 1);
    EXPECT_EQ(f.Groupe(0).ContratId(), b[1].toInt());
    EXPECT_TRUE(f.Frame().PanelGrille->isVisible());
    // Closed, the window goes; the console's hold on it lets go safely.
    QPointer<TFormPrevisuBulletin> garde(&f);
    f.close();
    // A deletion requested by deleteLater() waits in the event queue, and no event loop runs here,
    // so it is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(garde.isNull());
    // Released after the window has gone: the handle must cope with that and not delete it a
    // second time.
    edition.reset();
    // A period without payslips: a message, no window.
    {
        qeltest::MessagesCaptures messages;
        // No payslip exists for this period, so the handle is null, and the request must not reach
        // the next services either, as the final list confirms.
        EXPECT_FALSE(apercu.GenererBulletins(Dossier, 1, 0, u"199001"_s, b[1].toInt(), afficher));
        EXPECT_EQ(messages.Messages, QStringList{TApercuBulletins::MessageAucun});
        EXPECT_TRUE(fenetres().isEmpty());
    }
    TOptionsGenerationBulletins classer;
    classer.EnvoieGED = true;
    EXPECT_FALSE(apercu.GenererBulletins(Dossier, 1, 0, Periode, b[1].toInt(), classer));
    apercu.ValiderContrat(Dossier, 1, 2, 3, Periode, false);
    EXPECT_EQ(apercu.VerifierPresenceBulletinPeriodeSuivante(1, Periode), 7);
    // The two display requests are absent from this list: the preview handled them itself,
    // including the one that found no payslip.
    EXPECT_EQ(suivants.Appels,
              QStringList({u"GenererBulletins DOS001 %1 %2"_s.arg(Periode, b[1]), u"ValiderContrat"_s,
                           u"VerifierPresenceBulletinPeriodeSuivante"_s}));
}

} // namespace

namespace {

// The preview whose output dialog is answered by the test.
class PrevisuReponse : public TFormPrevisuBulletin
{
public:
    using TFormPrevisuBulletin::TFormPrevisuBulletin;
    std::function<bool(TFormChoixEtats&)> Reponse;

protected:
    // Called in place of showing the dialog, so the test can tick boxes and fill fields on the
    // real form. Without an answer set it returns false.
    bool ExecuterChoix(TFormChoixEtats& Dialogue) override { return Reponse && Reponse(Dialogue); }
};

// PDF and e-mail together: one file, in the window's private folder only,
// handed to the mail client; the dialog's own PDF path stays unwritten.
TEST_F(MariaDbPrevisuBulletin, PDFEtCourrielUnSeulFichierPrive)
{
    const QList<QStringList> b = Bulletins();
    // A local window rather than the fixture's, because the test needs the derived class; it is
    // destroyed when the body ends, before TearDown.
    PrevisuReponse f(nullptr, Dossier);
    for (const QStringList& x : {b[0], b[1]})
        f.Ajouter(u"Contrat "_s + x[1], x[1].toInt())
            .Ajouter(u"Bulletin"_s, Modeles.Etats + u"/Bulletin.veq"_s, x[0].toInt(), true, Periode)
            .SetDonnees(TApercuBulletins::DonneesBulletin(Dossier, x[0].toInt()));
    f.Previsualiser(false);
    QTemporaryDir outils;
    QFile script(outils.filePath(u"xdg-email"_s));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n");
    script.close();
    // The file needs the execute permission, or it could not be run as a command.
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString pdfDialogue = Travail.filePath(u"choisi.pdf"_s);
    f.Reponse = [&](TFormChoixEtats& D) {
        D.findChild<QCheckBox*>(u"CheckBoxPdf"_s)->setChecked(true);
        D.findChild<QCheckBox*>(u"CheckBoxMail"_s)->setChecked(true);
        // A path is entered on purpose: with mail ticked as well, this file must not be created.
        D.findChild<QLineEdit*>(u"EditCheminNomPDF"_s)->setText(pdfDialogue);
        // Rows 0 and 1 are the two payslips; ticking both is what makes the single resulting file
        // meaningful.
        D.SetCoche(0, true);
        D.SetCoche(1, true);
        EXPECT_TRUE(D.Generer());
        return true;
    };
    qeltest::MessagesCaptures messages;
    const QByteArray path = qgetenv("PATH");
    // The script's folder goes in front so that it is found before an installed xdg-email, and the
    // former path stays behind it for everything else.
    qputenv("PATH", outils.path().toUtf8() + ':' + path);
    f.Imprimer();
    // Restored at once, since the environment belongs to the whole process.
    qputenv("PATH", path);
    EXPECT_TRUE(messages.Messages.isEmpty()) << messages.Messages.join(u'|').toStdString();
    EXPECT_FALSE(QFileInfo::exists(pdfDialogue));
    QFile args(outils.filePath(u"xdg-email.args"_s));
    // Read as soon as Imprimer() has returned, so this relies on the mail command having finished
    // by then.
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    QStringList fichiers;
    // The command may receive other arguments, such as options, so the attachments are picked out
    // by their extension.
    for (const QString& a : QString::fromUtf8(args.readAll()).split(u'\n', Qt::SkipEmptyParts))
        if (a.endsWith(u".pdf"_s))
            fichiers << a;
    ASSERT_EQ(fichiers.size(), 1);
    const QFileInfo joint(fichiers.front());
    EXPECT_TRUE(joint.isFile());
    EXPECT_TRUE(joint.absoluteFilePath().startsWith(QFileInfo(RepertoireTemporaire()).absoluteFilePath()))
        << joint.absoluteFilePath().toStdString();
    // The attachment must be alone in its folder, which rules out a second copy or one file per
    // payslip.
    EXPECT_EQ(QDir(joint.absolutePath()).entryList(QDir::Files).size(), 1);
}

} // namespace
