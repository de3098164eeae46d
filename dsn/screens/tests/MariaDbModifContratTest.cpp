// The contract changes frame on a declared contract of the stand-in's
// builder, through the bridge data service: the rubrics offered from the
// definitions of the declaration's phase, the dated values in the order of
// their text, what Valider sends (rows read with the mariadb client), the
// cancel that brings back the rows of loading, the dates of 41.021, the two
// move warnings, and a read-only declaration.
#include "dsn/model/valeurs/DatesDsn.h"
#include "dsn/screens/fenetre/FormGestionLieuxTravail.h"
#include "dsn/screens/frames/FrameLieuTravail.h"
#include "dsn/screens/frames/FrameModifContratDSN.h"
#include "dsn/screens/tests/FenetreDsnEssai.h"
#include "testsupport/CapturesFenetres.h"
#include "ui/controls/EditDate.h"
#include "ui/stringgrids/QELLiveGrid.h"
#include "ui/theme/DataModuleTheme.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

namespace {

// Runs TFrameModifContratDSN against a real MariaDB schema and checks both what the frame displays
// and what ends up in LISTE_DECLARATION_MODIF_CONTRAT. SetUp fixes the declaration's phase and
// state, replaces the rubric definitions and empties the histories, so that a test starts from
// known rows. A test then inserts its rows with Historique, builds the frame with Charger, edits
// through Choisir, Saisir or the actions, and compares Lignes with the expected text. Rows must be
// inserted before Charger, because the frame works from what was read at loading.
class MariaDbModifContrat : public qeltest::FenetreDsnEssai
{
public:
    void SetUp() override
    {
        // The base must run first: DsnId, D and the SQL helpers used below come from it.
        FenetreDsnEssai::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it has to be
        // tested here before going on with a half-built fixture.
        if (HasFatalFailure())
            return;
        // Phase 3 decides which definitions below are offered. State 10 leaves the declaration
        // editable; the read-only test replaces it with 20.
        Sql(QStringLiteral("UPDATE DSN SET DSN_I_PHASE = 3, DSN_I_ETAT = 10 WHERE DSN_ID = %1").arg(DsnId));
        // The block's definitions: two never offered, one of phase 2 only.
        const QString commune = D.Bases.Commune;
        // Definitions already present in the shared base would add entries to the list, and the
        // tests compare that list exactly.
        D.Bases.Sql(commune, QStringLiteral("DELETE FROM DSN_CONTROLE WHERE DC_SEGMENT LIKE 'S21.G00.41%'"));
        // Columns are rubric, label, nature and phase. The order of the rows matters: the list box
        // is expected to offer the rubrics in this order.
        const char* definitions[][4] = {
            {"S21.G00.41.001", "Date de la modification", "D", "3"},
            {"S21.G00.41.012", "Code statut catégoriel", "A", "3"},
            {"S21.G00.41.013", "Lieu de travail", "X", "3"},
            {"S21.G00.41.016", "Quotité de travail", "N", "3"},
            {"S21.G00.41.021", "Date de fin de période d'essai", "D", "3"},
            {"S21.G00.41.025", "Modalité d'exercice", "E", "3"},
            {"S21.G00.41.028", "Date de profondeur", "D", "3"},
            {"S21.G00.41.030", "Rubrique de phase 2", "A", "2"},
        };
        // Labels are placed inside SQL quotes, so an apostrophe is doubled: "période d'essai" is
        // sent as "période d''essai".
        for (const auto& d : definitions)
            D.Bases.Sql(commune,
                        QStringLiteral("INSERT INTO DSN_CONTROLE (DC_SEGMENT, DC_LIB, DC_NATURE, DC_DATATYPE, "
                                       "DC_I_PHASE, DC_I_LG_MAX) VALUES ('%1', '%2', '%3', 'DSN_EssaiModif', "
                                       "%4, 80)")
                            .arg(QLatin1String(d[0]), QString::fromUtf8(d[1]).replace(u'\'', QStringLiteral("''")),
                                 QLatin1String(d[2]), QLatin1String(d[3])));
        // MIN gives the same contract on each call for the same data, so inserts, reads and the
        // loaded frame all concern one contract.
        Contrat = Valeur(QStringLiteral("SELECT MIN(DECO_ID) FROM DECLARATION_CONTRAT WHERE DSN_ID = %1").arg(DsnId));
        ASSERT_FALSE(Contrat.isEmpty());
        // Clears the histories of all the declaration's contracts, not just the one under test,
        // because some tests query the table without filtering on DECO_ID.
        Sql(QStringLiteral("DELETE FROM LISTE_DECLARATION_MODIF_CONTRAT WHERE DECO_ID IN (SELECT DECO_ID FROM "
                           "DECLARATION_CONTRAT WHERE DSN_ID = %1)")
                .arg(DsnId));
    }
    void TearDown() override
    {
        // The frame was loaded with references to the cache and the declaration held by the base,
        // so it is destroyed before the base tears them down.
        Frame.reset();
        FenetreDsnEssai::TearDown();
    }

    // Inserts one history row as it would be stored. Valeurs is a list of yyyymmdd=value pairs
    // separated by semicolons, for example "20240315=B;20240101=A". The arguments go into the SQL
    // text unescaped, so they must hold no apostrophe. Without Profondeur the depth is inserted as
    // an empty string, not as NULL.
    void Historique(const QString& Rubrique, const QString& Valeurs, const QString& Profondeur = QString())
    {
        Sql(QStringLiteral("INSERT INTO LISTE_DECLARATION_MODIF_CONTRAT (DECO_ID, LDMC_RUBRIQUE, LDMC_DATE_VALEURS, "
                           "LDMC_DATE_PROFONDEUR_RECALCUL) VALUES (%1, '%2', '%3', '%4')")
                .arg(Contrat, Rubrique, Valeurs, Profondeur));
    }
    // The stored rows of the contract: rubric, values, depth.
    QStringList Lignes()
    {
        // Each row comes back as one string with its fields joined by "|", so a rubric without
        // depth ends with a bare "|", as in "S21.G00.41.012|20240315=B;20240101=A|". The ORDER BY
        // makes comparison of whole lists possible.
        return Sql(QStringLiteral("SELECT LDMC_RUBRIQUE, LDMC_DATE_VALEURS, LDMC_DATE_PROFONDEUR_RECALCUL FROM "
                                  "LISTE_DECLARATION_MODIF_CONTRAT WHERE DECO_ID = %1 ORDER BY LDMC_RUBRIQUE")
                       .arg(Contrat));
    }
    // Each (contract, rubric) at most once.
    void UneLigneParRubrique()
    {
        // The inner query keeps the pairs found more than once and the outer one counts them, over
        // the whole table: two rows for the same contract and rubric give "1" and fail.
        EXPECT_EQ(Valeur(QStringLiteral("SELECT COUNT(*) FROM (SELECT DECO_ID, LDMC_RUBRIQUE FROM "
                                        "LISTE_DECLARATION_MODIF_CONTRAT GROUP BY DECO_ID, LDMC_RUBRIQUE HAVING "
                                        "COUNT(*) > 1) x")),
                  QStringLiteral("0"));
    }

    // Rebuilds the service, the cache and the frame so that rows written directly in SQL are read
    // afresh. The previous frame is destroyed, so a reference returned by an earlier call must no
    // longer be used.
    TFrameModifContratDSN& Charger()
    {
        // The frame goes before the cache and the service it was loaded from; Connecter then sets
        // up new ones.
        Frame.reset();
        Cache.reset();
        Service.reset();
        Connecter();
        Dsn = Service->RecupDsnDossier(DsnId);
        Frame = std::make_unique<TFrameModifContratDSN>();
        TDeclarationContrat* dc = Cache->GetDeclarationsContrats(DsnId).Trouver(Contrat.toLongLong());
        EXPECT_NE(dc, nullptr);
        Frame->ChargerFrame(*Cache, *dc, *Dsn);
        Frame->resize(900, 500);
        Frame->show();
        return *Frame;
    }
    // Selects the entry of the rubric's label.
    void Choisir(TFrameModifContratDSN& F, const QString& Libelle)
    {
        // An entry is the label followed by its number of values, as in "Lieu de travail [0]".
        // Matching up to " [" ignores that number and keeps a label from matching a longer one
        // that starts the same way.
        for (int i = 0; i < F.ListBoxRubriques()->count(); ++i)
            if (F.ListBoxRubriques()->item(i)->text().startsWith(Libelle + u" ["))
                F.ListBoxRubriques()->setCurrentRow(i);
        ASSERT_TRUE(F.ListBoxRubriques()->currentItem()->text().startsWith(Libelle));
    }
    // Types Texte into the editor of the current row's cell, as a user
    // would (a date column's mask takes the digits), and enters it; the
    // text the cell shows afterwards.
    QString Saisir(TFrameModifContratDSN& F, int Colonne, const QString& Texte)
    {
        TQELLiveGrid* g = F.Grille();
        // The model counts data rows from 0, whereas TexteAffiche counts grid rows, header
        // included; hence the FixedRows() added when the text is read back.
        const QModelIndex i = g->model()->index(F.Adaptateur()->ItemIndex(), Colonne);
        g->setFocus();
        g->setCurrentIndex(i);
        g->edit(i);
        // Without a line editor on the cell, the text returned matches no expected value, so the
        // caller's comparison fails and shows why.
        auto* edit = qobject_cast<QLineEdit*>(g->indexWidget(i));
        if (!edit)
            return QStringLiteral("<pas d'éditeur>");
        // The old content is cleared and the cursor sent to the start, because a masked field
        // keeps its separators and takes digits from the cursor's position: "01032024" then fills
        // 01/03/2024.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClick(edit, Qt::Key_Home);
        QTest::keyClicks(edit, Texte);
        QTest::keyClick(edit, Qt::Key_Return);
        // The delegate commits the editor through the event loop.
        QCoreApplication::processEvents();
        // Read from the grid rather than from the editor, so a refused entry shows as the value
        // the row went back to.
        return g->TexteAffiche(Colonne, g->FixedRows() + F.Adaptateur()->ItemIndex());
    }
    QStringList Entrees(TFrameModifContratDSN& F)
    {
        QStringList e;
        for (int i = 0; i < F.ListBoxRubriques()->count(); ++i)
            e << F.ListBoxRubriques()->item(i)->text();
        return e;
    }

    // DECO_ID of the contract under test, kept as text for the SQL and converted to a number for
    // the cache lookup.
    QString Contrat;
    // Null until Charger is called.
    std::unique_ptr<TFrameModifContratDSN> Frame;
};

TEST_F(MariaDbModifContrat, RubricsValuesAndPanelsFollowTheDefinitionsAndTheText)
{
    Historique(QStringLiteral("S21.G00.41.012"), QStringLiteral("20240315=B;20240101=A"));
    TFrameModifContratDSN& f = Charger();
    // Phase 3 only, neither 41.001 nor 41.028, in the definitions' order.
    EXPECT_EQ(Entrees(f),
              (QStringList{"Code statut catégoriel [2]", "Lieu de travail [0]", "Quotité de travail [0]",
                           "Date de fin de période d'essai [0]", "Modalité d'exercice [0]"}));
    // The later date first, as the text has it.
    ASSERT_EQ(f.Adaptateur()->Count(), 2);
    const int fixes = f.Grille()->FixedRows();
    EXPECT_EQ(f.Grille()->TexteAffiche(TFrameModifContratDSN::ColDate, fixes), QStringLiteral("15/03/2024"));
    EXPECT_EQ(f.Grille()->TexteAffiche(TFrameModifContratDSN::ColValeur, fixes), QStringLiteral("B"));
    EXPECT_EQ(f.Grille()->TexteAffiche(TFrameModifContratDSN::ColDate, fixes + 1), QStringLiteral("01/01/2024"));
    // isHidden looks at the panel's own state; isVisible would also be false whenever a parent is
    // not shown.
    EXPECT_TRUE(f.PanelProfondeur()->isHidden());
    EXPECT_FALSE(f.ActionLieuxTravail()->isVisible());
    // The count in the entry goes from 2 to 3 as soon as the row is added, before it has a date
    // and before any save.
    f.ActionAjouter()->trigger();
    EXPECT_EQ(f.ListBoxRubriques()->currentItem()->text(), QStringLiteral("Code statut catégoriel [3]"));

    // Depth panel and work-place button by rubric.
    struct Cas
    {
        const char* Libelle;
        bool Profondeur;
        bool Lieux;
    };
    // Drops the undated row just added, since an incomplete row stays current and would get in the
    // way of changing rubric. The count is back to 2 in the filtered list checked below.
    f.Adaptateur()->Cancel();
    for (const Cas& c : {Cas{"Lieu de travail", true, true}, Cas{"Quotité de travail", true, false},
                         Cas{"Date de fin de période d'essai", false, false}}) {
        SCOPED_TRACE(c.Libelle);
        Choisir(f, QString::fromUtf8(c.Libelle));
        EXPECT_EQ(!f.PanelProfondeur()->isHidden(), c.Profondeur);
        EXPECT_EQ(f.ActionLieuxTravail()->isVisible(), c.Lieux);
    }

    // Only the rubrics holding values; with none, the label.
    f.CheckBoxAffichage()->setChecked(true);
    EXPECT_EQ(Entrees(f), QStringList{"Code statut catégoriel [2]"});
    // From the next Charger on, the frame behind f no longer exists; only g is used.
    Sql(QStringLiteral("DELETE FROM LISTE_DECLARATION_MODIF_CONTRAT"));
    TFrameModifContratDSN& g = Charger();
    g.CheckBoxAffichage()->setChecked(true);
    EXPECT_EQ(g.ListBoxRubriques()->count(), 0);
    EXPECT_FALSE(g.LabelPasDeDetail()->isHidden());
    EXPECT_EQ(g.LabelPasDeDetail()->text(), TFrameModifContratDSN::MessagePasDeDetail);
}

TEST_F(MariaDbModifContrat, ValiderSendsWhatChangedAndRemovesEmptiedRubrics)
{
    // Rows in the form returned by Lignes. The second one carries a depth, which must survive when
    // only the other rubric is edited.
    const QStringList depart = {"S21.G00.41.012|20240315=B;20240101=A|", "S21.G00.41.016|20240201=80|20240101"};
    struct Cas
    {
        const char* Nom;
        std::function<void(MariaDbModifContrat&, TFrameModifContratDSN&)> Edition;
        QStringList Attendu;
    };
    // Empties a rubric the way a user would, going back to the first row before each deletion so
    // that a row is current whatever the previous deletion left selected.
    const auto vider = [](MariaDbModifContrat& T, TFrameModifContratDSN& F, const char* Libelle) {
        T.Choisir(F, QString::fromUtf8(Libelle));
        while (F.Adaptateur()->Count() > 0) {
            F.Adaptateur()->First();
            F.ActionSupprimer()->trigger();
        }
    };
    // Each case gives an edit and the rows expected after saving. An added value goes to the end
    // of the text whatever its date: 20240320=C follows 20240101=A. A rubric left without values
    // loses its row altogether, rather than keeping one with an empty text.
    const Cas cas[] = {
        {"rien", [](auto&, auto&) {}, depart},
        {"valeur-ajoutee",
         [](auto& T, auto& F) {
             T.Choisir(F, QStringLiteral("Code statut catégoriel"));
             F.ActionAjouter()->trigger();
             // F is an auto parameter, so the template keyword is needed for the compiler to read
             // CourantDe<TDateValeur> as a template call.
             auto* v = F.Adaptateur()->template CourantDe<TDateValeur>();
             // The date is set before the value, because the entity refuses a value that has no
             // date yet.
             v->SetDate(ChaineDsnVersDate(QStringLiteral("20240320")));
             v->SetValeur(QStringLiteral("C"));
         },
         QStringList{"S21.G00.41.012|20240315=B;20240101=A;20240320=C|", depart[1]}},
        {"une-rubrique-videe", [&](auto& T, auto& F) { vider(T, F, "Quotité de travail"); }, QStringList{depart[0]}},
        {"tout-vide",
         [&](auto& T, auto& F) {
             vider(T, F, "Quotité de travail");
             vider(T, F, "Code statut catégoriel");
         },
         QStringList()},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // The cases share one database, so each one puts the starting rows back, undoing what the
        // previous case saved.
        Sql(QStringLiteral("DELETE FROM LISTE_DECLARATION_MODIF_CONTRAT WHERE DECO_ID = %1").arg(Contrat));
        Historique(QStringLiteral("S21.G00.41.012"), QStringLiteral("20240315=B;20240101=A"));
        Historique(QStringLiteral("S21.G00.41.016"), QStringLiteral("20240201=80"), QStringLiteral("20240101"));
        // The row ids are kept because a delete followed by an identical insert would leave the
        // same text under new ids; comparing Lignes alone would not show it.
        const QString avant =
            Valeur(QStringLiteral("SELECT GROUP_CONCAT(LDMC_ID) FROM LISTE_DECLARATION_MODIF_CONTRAT"));
        TFrameModifContratDSN& f = Charger();
        Messages.Effacer();
        c.Edition(*this, f);
        f.Valider();
        EXPECT_EQ(Lignes(), c.Attendu);
        UneLigneParRubrique();
        if (QLatin1StringView(c.Nom) == "rien") {
            // Nothing sent: the very rows of loading.
            EXPECT_EQ(Valeur(QStringLiteral("SELECT GROUP_CONCAT(LDMC_ID) FROM LISTE_DECLARATION_MODIF_CONTRAT")),
                      avant);
        }
        // A second save in a row changes nothing.
        f.Valider();
        EXPECT_EQ(Lignes(), c.Attendu);
        UneLigneParRubrique();
    }
}

TEST_F(MariaDbModifContrat, CancelBringsBackTheRowsOfLoading)
{
    Historique(QStringLiteral("S21.G00.41.012"), QStringLiteral("20240315=B;20240101=A"));
    Historique(QStringLiteral("S21.G00.41.021"), QStringLiteral("20240101=20231231"));
    // Read from the table after the inserts, so the cancel is compared with the rows as stored
    // before the frame was loaded.
    const QStringList depart = Lignes();
    TFrameModifContratDSN& f = Charger();
    // 41.021's value: a date shown dd/mm/yyyy, stored back as a DSN date.
    Choisir(f, QStringLiteral("Date de fin de période d'essai"));
    EXPECT_EQ(f.Grille()->TexteAffiche(TFrameModifContratDSN::ColValeur, f.Grille()->FixedRows()),
              QStringLiteral("31/12/2023"));
    // Values added to an empty rubric, one removed from another, saved.
    Choisir(f, QStringLiteral("Quotité de travail"));
    f.ActionAjouter()->trigger();
    auto* v = f.Adaptateur()->CourantDe<TDateValeur>();
    v->SetDate(ChaineDsnVersDate(QStringLiteral("20240301")));
    v->SetValeur(QStringLiteral("50"));
    // This save and the next one both reach the table before the cancel, so the cancel has to undo
    // rows already written and not just pending edits: the 41.016 row created here must go, and
    // the value removed from 41.012 must come back.
    f.Valider();
    Choisir(f, QStringLiteral("Code statut catégoriel"));
    f.Adaptateur()->First();
    f.ActionSupprimer()->trigger();
    f.Valider();
    EXPECT_NE(Lignes(), depart);
    // Leaves a rubric other than the first selected, to check that the cancel's reload keeps the
    // selection.
    Choisir(f, QStringLiteral("Quotité de travail"));
    const int index = f.ListBoxRubriques()->currentRow();
    // No Valider follows: the cancel itself must write the rows of loading back to the table.
    f.AnnulerModifications();
    EXPECT_EQ(Lignes(), depart);
    UneLigneParRubrique();
    EXPECT_EQ(f.ListBoxRubriques()->currentRow(), index);
}

TEST_F(MariaDbModifContrat, IncompleteRowsStayCurrentAndOtherDeclarationsAreRefused)
{
    TFrameModifContratDSN& f = Charger();
    Choisir(f, QStringLiteral("Code statut catégoriel"));
    f.ActionAjouter()->trigger();
    Messages.Effacer();
    // No date: neither another row nor validation leaves it.
    f.ActionAjouter()->trigger();
    // The second add was refused: the undated row is still the only one.
    EXPECT_EQ(f.Adaptateur()->Count(), 1);
    EXPECT_EQ(Messages.Messages, QStringList{TFrameModifContratDSN::MessageDateVide});
    auto* v = f.Adaptateur()->CourantDe<TDateValeur>();
    // With the date filled in, the same action is now refused for the missing value, which shows
    // that the two checks are made one after the other.
    v->SetDate(ChaineDsnVersDate(QStringLiteral("20240301")));
    Messages.Effacer();
    f.ActionAjouter()->trigger();
    EXPECT_EQ(f.Adaptateur()->Count(), 1);
    EXPECT_EQ(Messages.Messages, QStringList{TFrameModifContratDSN::MessageValeurVide});
    // A value without a date is refused by the entity itself.
    f.ActionSupprimer()->trigger();
    // Nothing was validated in this test, so the rows added and removed in the grid must have left
    // no trace in the table.
    EXPECT_TRUE(Lignes().isEmpty());

    // A declared contract of another declaration.
    const QString autre =
        Valeur(QStringLiteral("SELECT MIN(DECO_ID) FROM DECLARATION_CONTRAT WHERE DSN_ID = %1").arg(AutreDsnId));
    // Looked up in the cache Charger built, so the contract is a genuine one; only its declaration
    // differs from the *Dsn passed with it.
    TDeclarationContrat* dc = Cache->GetDeclarationsContrats(AutreDsnId).Trouver(autre.toLongLong());
    ASSERT_NE(dc, nullptr);
    try {
        f.ChargerFrame(*Cache, *dc, *Dsn);
        // Reached only if ChargerFrame did not throw. ADD_FAILURE records the failure without
        // throwing, so the handler below sees only the frame's own exception.
        ADD_FAILURE() << "contrat d'une autre déclaration accepté";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), TFrameModifContratDSN::MessageDsnIncoherente);
    }
}

TEST_F(MariaDbModifContrat, AReadOnlyDeclarationSendsNothing)
{
    Historique(QStringLiteral("S21.G00.41.012"), QStringLiteral("20240315=B;20240101=A"));
    // Done before Charger, which reads the declaration's state along with the rest.
    Sql(QStringLiteral("UPDATE DSN SET DSN_I_ETAT = 20 WHERE DSN_ID = %1").arg(DsnId));
    const QStringList depart = Lignes();
    TFrameModifContratDSN& f = Charger();
    EXPECT_FALSE(f.ActionAjouter()->isEnabled());
    EXPECT_FALSE(f.ActionSupprimer()->isEnabled());
    EXPECT_FALSE(f.EditDateProfondeur()->isEnabled());
    for (int col = 0; col < 2; ++col)
        EXPECT_TRUE(f.Grille()->EstLectureSeule(col, f.Grille()->FixedRows())) << col;
    // Both methods are called directly, past the disabled actions, so they must themselves leave
    // the table as it was.
    f.Valider();
    f.AnnulerModifications();
    EXPECT_EQ(Lignes(), depart);
}

TEST_F(MariaDbModifContrat, TypedValuesTheHistoryRefusesAreShownAndUndone)
{
    TFrameModifContratDSN& f = Charger();
    Choisir(f, QStringLiteral("Code statut catégoriel"));
    f.ActionAjouter()->trigger();
    Messages.Effacer();
    // A value before its date, then one holding the separator: each shown,
    // the cell back to what the row holds.
    EXPECT_EQ(Saisir(f, TFrameModifContratDSN::ColValeur, QStringLiteral("B")), QString());
    EXPECT_EQ(Messages.Messages, QStringList{QStringLiteral("La valeur \"B\" doit avoir une date de début.")});
    EXPECT_EQ(Saisir(f, TFrameModifContratDSN::ColDate, QStringLiteral("01032024")), QStringLiteral("01/03/2024"));
    Messages.Effacer();
    // The semicolon separates the dated values in the stored text: "20240301=A;B" would read back
    // as two entries, so the value is refused.
    EXPECT_EQ(Saisir(f, TFrameModifContratDSN::ColValeur, QStringLiteral("A;B")), QString());
    ASSERT_EQ(Messages.Messages.size(), 1);
    EXPECT_TRUE(Messages.Messages[0].contains(QStringLiteral("« ; »"))) << Messages.Messages[0].toStdString();
    // The dated row without its value is all the history holds.
    EXPECT_EQ(f.HistoriqueCourant()->DateValeurs(), QStringLiteral("20240301"));
    Messages.Effacer();
    EXPECT_EQ(Saisir(f, TFrameModifContratDSN::ColValeur, QStringLiteral("B")), QStringLiteral("B"));
    EXPECT_TRUE(Messages.Messages.isEmpty()) << Messages.Messages.join(u'|').toStdString();
    f.Valider();
    EXPECT_EQ(Lignes(), QStringList{"S21.G00.41.012|20240301=B|"});
}

TEST_F(MariaDbModifContrat, TrialEndDatesShowInTheProgramsFormatAndAreStoredAsDsnDates)
{
    // Whatever the host's locale (the suite also runs under de_DE).
    Historique(QStringLiteral("S21.G00.41.021"), QStringLiteral("20240101=20231231"));
    TFrameModifContratDSN& f = Charger();
    Choisir(f, QStringLiteral("Date de fin de période d'essai"));
    const int fixes = f.Grille()->FixedRows();
    EXPECT_EQ(f.Grille()->TexteAffiche(TFrameModifContratDSN::ColValeur, fixes), QStringLiteral("31/12/2023"));
    // Another date of change: the value goes back as it was stored.
    EXPECT_EQ(Saisir(f, TFrameModifContratDSN::ColDate, QStringLiteral("01022024")), QStringLiteral("01/02/2024"));
    f.Valider();
    EXPECT_EQ(Lignes(), QStringList{"S21.G00.41.021|20240201=20231231|"});
    // A date typed as the value.
    Choisir(f, QStringLiteral("Date de fin de période d'essai"));
    // Saisir types into the current row, so one is made current again after the save.
    f.Adaptateur()->First();
    EXPECT_EQ(Saisir(f, TFrameModifContratDSN::ColValeur, QStringLiteral("15012024")), QStringLiteral("15/01/2024"));
    f.Valider();
    EXPECT_EQ(Lignes(), QStringList{"S21.G00.41.021|20240201=20240115|"});
    UneLigneParRubrique();
}

TEST_F(MariaDbModifContrat, TheWorkPlaceDialogOpensAndItsNewPlacesAreOfferedAtOnce)
{
    // Gives the list at least one place to offer before the dialog is opened.
    Sql(QStringLiteral("INSERT INTO LIEU_TRAVAIL (LT_CODE, LT_LIB_VOIE) VALUES ('L1', '1 rue Haute')"));
    // The declaration window gives the frame its dialog.
    Fenetre = std::make_unique<TFormDetailDsn>();
    TFrameModifContratDSN& f = Charger();
    Choisir(f, QStringLiteral("Lieu de travail"));
    // Reads the column's list at each call, so the same lambda gives the offers before and after
    // the dialog.
    const auto offerts = [&f] { return f.Grille()->Colonne(TFrameModifContratDSN::ColValeur)->ListeValeurs; };
    const QStringList avant = offerts();
    ASSERT_FALSE(avant.isEmpty());
    QString ouvert;
    // Set before the action is triggered, because the modal dialog holds trigger() until it
    // closes; the timer fires inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        QWidget* modale = QApplication::activeModalWidget();
        if (auto* d = qobject_cast<TFormGestionLieuxTravail*>(modale)) {
            ouvert = d->windowTitle();
            d->ActionAjouter()->trigger();
            d->Frame()->EditCode()->setText(QStringLiteral("NOUVEAU"));
            d->Frame()->EditVoie()->setText(QStringLiteral("3 place du Marché"));
        }
        // Closes whatever modal window is open, even one of another type, otherwise trigger()
        // would never return. In that case ouvert stays empty and the check below reports it.
        if (modale)
            modale->close();
    });
    f.ActionLieuxTravail()->trigger();
    EXPECT_FALSE(ouvert.isEmpty()) << "dialogue des lieux de travail non ouvert";
    // The place was typed but never explicitly validated: closing the dialog is expected to store
    // it.
    const QString id = Valeur(QStringLiteral("SELECT LT_ID FROM LIEU_TRAVAIL WHERE LT_CODE = 'NOUVEAU'"));
    ASSERT_FALSE(id.isEmpty());
    // The frame is not reloaded in between. The new offer has the form id=code - street, built
    // from the id the database gave the place.
    EXPECT_EQ(offerts().size(), avant.size() + 1);
    EXPECT_TRUE(offerts().contains(id + QStringLiteral("=NOUVEAU - 3 place du Marché")))
        << offerts().join(u'|').toStdString();
}

// Pictures of the frame, light and dark, for whoever looks at them
// (scripts/screenshots).
TEST_F(MariaDbModifContrat, Captures)
{
    Historique(QStringLiteral("S21.G00.41.016"), QStringLiteral("20240315=80;20240101=100"),
               QStringLiteral("20240101"));
    // The directory and its content are removed when the test ends.
    QTemporaryDir images;
    for (const bool sombre : {false, true}) {
        // Applied before Charger, so the frame is built under the theme being pictured.
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, sombre, false);
        TFrameModifContratDSN& f = Charger();
        Choisir(f, QStringLiteral("Quotité de travail"));
        // Showing a window is asynchronous; a picture taken before it is exposed could be blank or
        // incomplete.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        qeltest::CapturerFenetre(
            f, QStringLiteral("dsn-modif-contrat") + (sombre ? QStringLiteral("-sombre") : QStringLiteral("-clair")),
            images.path());
    }
    // The theme belongs to a single shared instance, so the light one is put back for the tests
    // that follow in the same process.
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
}

} // namespace
