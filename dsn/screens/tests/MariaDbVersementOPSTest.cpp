// The OPS payments frame on a declaration of the stand-in's builder, its
// organisms and payments replaced by the test's own: the cells each
// organism type leaves open, a complementary payment's amount read from its
// components, the defaults of a new payment by organism type, and a hand
// payment deleted with its components in the bases and in the cache, a
// production payment excluded, included again and its amount restored, and
// a declaration that is not editable.
#include "dsn/screens/frames/FrameVersementOPS.h"
#include "dsn/screens/tests/FenetreDsnEssai.h"
#include "ui/stringgrids/FormChoixListe.h"
#include "ui/stringgrids/QELLiveGrid.h"
#include "testsupport/CapturesFenetres.h"
#include "ui/theme/DataModuleTheme.h"

#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Organism types seeded by SetUp, one organism and one payment each. The tests find their rows by
// these codes, so a type used in a case table or passed to Versement has to be listed here.
const char* const Types[] = {"01", "06", "09", "10", "11", "14", "99"};

// SetUp writes the rows, a test alters them with Sql, Charger opens a frame on what the base then
// holds, and Ligne turns a payment's id into its row. Payments are looked up by organism type
// because their ids are given by the base at insertion.
class MariaDbVersementOPS : public qeltest::FenetreDsnEssai
{
protected:
    void SetUp() override
    {
        FenetreDsnEssai::SetUp();
        // An ASSERT that fails in the base SetUp only leaves that function, so without this check
        // the SQL below would run on a declaration that was not set up.
        if (HasFatalFailure())
            return;
        // A leap February: the new payment of type 14 is expected to run from 20240201 to
        // 20240229, which follows from this month.
        Sql(QStringLiteral("UPDATE DSN SET DSN_DATE_MOIS = '20240201' WHERE DSN_ID = %1").arg(DsnId));
        // Children go before parents: components, payments, contract links, then organisms. The
        // first three statements find their rows through DECLARATION_CAISSE, so deleting that
        // table's rows first would leave them nothing to match.
        Sql(QStringLiteral(
                "DELETE FROM COMPOSANT_VERSEMENT WHERE VO_ID IN (SELECT o.VO_ID FROM VERSEMENT_OPS o JOIN "
                "DECLARATION_CAISSE c ON c.DC_ID = o.DC_ID WHERE c.DSN_ID = %1); DELETE o FROM VERSEMENT_OPS "
                "o JOIN DECLARATION_CAISSE c ON c.DC_ID = o.DC_ID WHERE c.DSN_ID = %1; DELETE l FROM "
                "DECLARATION_CONTRAT_CAISSE l JOIN DECLARATION_CAISSE c ON c.DC_ID = l.DC_ID WHERE "
                "c.DSN_ID = %1; DELETE FROM DECLARATION_CAISSE WHERE DSN_ID = %1")
                .arg(DsnId));
        // One organism of each type, each with a hand payment.
        for (const char* type : Types)
            Sql(QStringLiteral("INSERT INTO DECLARATION_CAISSE (DSN_ID, DC_LIBELLE, DC_TYPE_CAISSE) VALUES (%1, "
                               "'Type %2', '%2'); INSERT INTO VERSEMENT_OPS (DC_ID, VO_R_MONTANT_CALC, "
                               "VO_R_MONTANT_SAISI, VO_B_EXCLURE) SELECT DC_ID, 0, 25, 0 FROM DECLARATION_CAISSE "
                               "WHERE DSN_ID = %1 AND DC_TYPE_CAISSE = '%2'")
                    .arg(DsnId)
                    .arg(QString::fromLatin1(type)));
    }
    void TearDown() override
    {
        // The frame was loaded from *Cache and *Dsn, so it is destroyed before the base class
        // tears down its own state.
        Frame.reset();
        FenetreDsnEssai::TearDown();
    }
    // MIN gives a single value even when the organism has several payments, the lowest id being
    // taken; with no payment at all the query yields NULL.
    QString Versement(const char* Type)
    {
        return Valeur(QStringLiteral("SELECT MIN(o.VO_ID) FROM VERSEMENT_OPS o JOIN DECLARATION_CAISSE c ON c.DC_ID = "
                                     "o.DC_ID WHERE c.DSN_ID = %1 AND c.DC_TYPE_CAISSE = '%2'")
                          .arg(DsnId)
                          .arg(QString::fromLatin1(Type)));
    }
    // Sql writes behind the cache's back, so each change of the rows needs another call here
    // before the frame can show it. The call destroys the former frame: references, entities and
    // actions taken from it must be fetched again.
    TFrameVersementOPS& Charger()
    {
        // Dropped from the user to the used: the frame, then the cache, then the service.
        // Connecter has to come next, since Service and Cache are both dereferenced after it.
        Frame.reset();
        Cache.reset();
        Service.reset();
        Connecter();
        // Read again on each load, so that an UPDATE of the DSN row itself, such as its
        // DSN_I_ETAT, reaches the frame.
        Dsn = Service->RecupDsnDossier(DsnId);
        Frame = std::make_unique<TFrameVersementOPS>();
        Frame->ChargerFrame(*Cache, *Dsn);
        Frame->show();
        return *Frame;
    }
    // Gives a row of the adapter, counted from 0 without the grid's header; calls that address the
    // grid itself add FixedRows(). A payment that is not listed gives -1, which the deletion test
    // expects and other tests assert against.
    int Ligne(const QString& VersementId) const
    {
        const TAdaptateurListeEntites& a = *Frame->AdaptateurVersements();
        for (int l = 0; l < a.Count(); ++l)
            if (static_cast<const TVersementOps*>(a.Element(l))->Id() == VersementId.toLongLong())
                return l;
        return -1;
    }
    // Looks up by object name. findChild returns null for an unknown name and the callers use the
    // result directly, so the names passed must match those set in the frame.
    QAction* Action(const char* Nom) const { return Frame->findChild<QAction*>(QString::fromLatin1(Nom)); }

    std::unique_ptr<TFrameVersementOPS> Frame;
};

TEST_F(MariaDbVersementOPS, CellsOpenByOrganismTypeProductionAndExclusion)
{
    // Columns 0 to 8, W editable, R read-only; 9 and beyond never.
    struct Cas
    {
        const char* Type;
        // Expected cells of a hand payment, whose calculated amount is 0.
        const char* Main;
        // Expected cells of a payment with a calculated amount. An excluded payment needs no
        // pattern of its own, as its nine cells are all read-only.
        const char* Production;
    };
    // A calculated amount closes columns 1 and 2 besides column 0: type 01 goes from RWWWWWRWW to
    // RRRWWWRWW. Type 09 has the same pattern in both states, those columns being closed already.
    // The column closed among 6 and 7 varies by type: 6 for 01, 7 for 11, both for 14, neither for
    // 99.
    const Cas cas[] = {
        {"01", "RWWWWWRWW", "RRRWWWRWW"}, {"06", "RWWWWWRWW", "RRRWWWRWW"}, {"09", "RRRWWRWWW", "RRRWWRWWW"},
        {"10", "RWWWWWRWW", "RRRWWWRWW"}, {"11", "RWWWWWWRW", "RRRWWWWRW"}, {"14", "RWWWWWRRW", "RRRWWWRRW"},
        {"99", "RWWWWWWWW", "RRRWWWWWW"},
    };
    for (const char* etat : {"main", "production", "exclu"}) {
        // True for "exclu" as well: the excluded payments also carry a calculated amount of 100,
        // so they are production payments with the flag added.
        const bool production = QLatin1String(etat) != QLatin1String("main");
        const bool exclu = QLatin1String(etat) == QLatin1String("exclu");
        Sql(QStringLiteral("UPDATE VERSEMENT_OPS o JOIN DECLARATION_CAISSE c ON c.DC_ID = o.DC_ID SET "
                           "o.VO_R_MONTANT_CALC = %2, o.VO_B_EXCLURE = %3 WHERE c.DSN_ID = %1")
                .arg(DsnId)
                .arg(production ? 100 : 0)
                .arg(exclu ? -1 : 0));
        TFrameVersementOPS& f = Charger();
        for (const Cas& c : cas) {
            const int ligne = Ligne(Versement(c.Type));
            // Fatal, because the row is used as an index just below and -1 is no row.
            ASSERT_GE(ligne, 0) << c.Type;
            const QString attendu = QString::fromLatin1(exclu ? "RRRRRRRRR" : production ? c.Production : c.Main);
            QString lu;
            // Runs past the nine characters of the pattern up to ColExclure: the first columns
            // build the string read, and those from 9 on must be closed whatever the type or
            // state.
            for (int col = 0; col <= TFrameVersementOPS::ColExclure; ++col) {
                const bool ouverte = f.CelluleVersementModifiable(col, ligne);
                if (col < attendu.size())
                    lu += ouverte ? u'W' : u'R';
                else
                    EXPECT_FALSE(ouverte) << c.Type << " " << col;
            }
            // Compared as one string, so a failure shows the whole row's pattern and not just one
            // cell.
            EXPECT_EQ(lu, attendu) << etat << " " << c.Type;
        }
    }
}

TEST_F(MariaDbVersementOPS, ComplementaryAmountIsTheSumOfItsComponents)
{
    const QString versement = Versement("09");
    struct Cas
    {
        const char* Montants;
        const char* Attendu;
    };
    // The first sum is 1234.56. The second is -10 and shows as 0,00: the total is floored at zero,
    // since dropping only the negative component would give 5,00. The third checks that 0.1 + 0.2
    // is shown to two decimals.
    const Cas cas[] = {
        {"(%1, 1000.25), (%1, 234.31)", "1 234,56"},
        {"(%1, 5), (%1, -15)", "0,00"},
        {"(%1, 0.1), (%1, 0.2)", "0,30"},
    };
    for (const Cas& c : cas) {
        // The previous case's components are deleted first, or they would add to this sum. The two
        // strings are filled separately, and arg replaces both %1 of the value list at once.
        Sql(QStringLiteral("DELETE FROM COMPOSANT_VERSEMENT WHERE VO_ID = %1; INSERT INTO COMPOSANT_VERSEMENT (VO_ID, "
                           "CV_R_MONTANT_CALC) VALUES ")
                .arg(versement)
            + QString::fromLatin1(c.Montants).arg(versement));
        TFrameVersementOPS& f = Charger();
        const auto* v = static_cast<const TVersementOps*>(f.AdaptateurVersements()->Element(Ligne(versement)));
        EXPECT_EQ(f.TexteMontant(*v), QString::fromUtf8(c.Attendu)) << c.Montants;
    }
    // Another organism's payment shows its own amount.
    TFrameVersementOPS& f = *Frame;
    // Uses the frame left by the last case. Type 06 has no components, so its text comes from the
    // 25 entered by SetUp.
    const auto* v = static_cast<const TVersementOps*>(f.AdaptateurVersements()->Element(Ligne(Versement("06"))));
    EXPECT_EQ(f.TexteMontant(*v), QStringLiteral("25,00"));
    // The components show for a complementary organism's payment only.
    ASSERT_TRUE(f.AdaptateurVersements()->SetItemIndex(Ligne(versement)));
    // isHidden tells whether the box itself was hidden, independently of whether the window is on
    // screen.
    EXPECT_FALSE(f.GroupBoxComposants()->isHidden());
    // The two components inserted by the last case.
    EXPECT_EQ(f.AdaptateurComposants()->Count(), 2);
    ASSERT_TRUE(f.AdaptateurVersements()->SetItemIndex(Ligne(Versement("06"))));
    EXPECT_TRUE(f.GroupBoxComposants()->isHidden());
}

TEST_F(MariaDbVersementOPS, NewPaymentTakesItsOrganismTypesDefaults)
{
    struct Cas
    {
        const char* Type;
        // Start date, end date and VO_ENTITE, separated by bars, with nothing between them where
        // the column is NULL.
        const char* Attendu;
    };
    // Type 14 takes the first and last day of the declaration's month, type 10 gets no dates but
    // an entity, and type 09 gets the same fixed date twice, whatever the month.
    const Cas cas[] = {
        {"14", "20240201|20240229|"},
        {"10", "||DGFIP_PAS"},
        {"09", "20000101|20000101|"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Type);
        TFrameVersementOPS& f = Charger();
        const QString libelle = QStringLiteral("Type ") + QString::fromLatin1(c.Type);
        // Queued before the trigger because the choice list is modal: trigger() does not return
        // until it closes, and the timer fires inside its event loop. Queued afterwards, it would
        // never get to press OK.
        QTimer::singleShot(0, [libelle] {
            auto* choix = qobject_cast<TFormChoixListe*>(QApplication::activeModalWidget());
            // An ASSERT in the lambda leaves only the lambda; the test itself goes on and is
            // stopped by its own check of the count.
            ASSERT_NE(choix, nullptr);
            QAbstractItemModel* m = choix->Grille()->model();
            for (int l = 0; l < m->rowCount(); ++l)
                if (m->index(l, 1).data().toString() == libelle)
                    choix->Grille()->setCurrentIndex(m->index(l, 1));
            choix->ButtonOk()->click();
        });
        const int avant = f.AdaptateurVersements()->Count();
        Action("MenuItemAjouterVersementOPS")->trigger();
        ASSERT_EQ(f.AdaptateurVersements()->Count(), avant + 1);
        // The payment just added is expected to be the current one, and a non-zero id shows that
        // it was given one by the base.
        const qint64 id = f.AdaptateurVersements()->CourantDe<TVersementOps>()->Id();
        ASSERT_NE(id, 0);
        // CONCAT_WS skips NULL arguments along with their separator. Without COALESCE, type 10
        // would read DGFIP_PAS instead of ||DGFIP_PAS and the position of the value would be lost.
        EXPECT_EQ(Valeur(QStringLiteral("SELECT CONCAT_WS('|', COALESCE(VO_DATE_DEB, ''), COALESCE(VO_DATE_FIN, ''), "
                                        "COALESCE(VO_ENTITE, '')) FROM VERSEMENT_OPS WHERE VO_ID = %1")
                             .arg(id)),
                  QString::fromLatin1(c.Attendu));
        EXPECT_NE(Cache->GetVersementsOps(DsnId).Trouver(id), nullptr);
        // Removes the row from the base only; the cache that still holds it is discarded by the
        // next Charger.
        Sql(QStringLiteral("DELETE FROM VERSEMENT_OPS WHERE VO_ID = %1").arg(id));
    }
}

// The payment keeps the calculated amount of 0 from SetUp, which makes it a hand payment: the
// action then deletes it, where on a production payment it excludes.
TEST_F(MariaDbVersementOPS, DeletedHandPaymentTakesItsComponents)
{
    const QString versement = Versement("09");
    Sql(QStringLiteral("INSERT INTO COMPOSANT_VERSEMENT (VO_ID, CV_R_MONTANT_CALC) VALUES (%1, 3), (%1, 4)")
            .arg(versement));
    TFrameVersementOPS& f = Charger();
    // Loads the components into the cache before the deletion, so that the later check bears on
    // entries the deletion had to remove and not on a first read of an already emptied table.
    Cache->GetComposantsVersements(DsnId);
    ASSERT_TRUE(f.AdaptateurVersements()->SetItemIndex(Ligne(versement)));
    Messages.Effacer();
    Action("MenuItemSupprimerVersementOPS")->trigger();
    EXPECT_EQ(Messages.Messages.value(0), QStringLiteral("Voulez-vous supprimer le versement ?"));
    // The two counts are added: the sum is 0 only when both the payment and its components are
    // gone.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT (SELECT COUNT(*) FROM VERSEMENT_OPS WHERE VO_ID = %1) + (SELECT COUNT(*) "
                                    "FROM COMPOSANT_VERSEMENT WHERE VO_ID = %1)")
                         .arg(versement)),
              QStringLiteral("0"));
    EXPECT_EQ(Cache->GetVersementsOps(DsnId).Trouver(versement.toLongLong()), nullptr);
    EXPECT_FALSE(Cache->GetComposantsVersements(DsnId).Any(
        [&](const TComposantVersement& C) { return C.VersementOpsId() == versement.toLongLong(); }));
    EXPECT_EQ(Ligne(versement), -1);
}

TEST_F(MariaDbVersementOPS, ProductionPaymentIsExcludedIncludedAndRestored)
{
    // Turns the seven payments into production ones. The 25 entered by SetUp stays, so each has an
    // entered amount that differs from the calculated one.
    Sql(QStringLiteral(
            "UPDATE VERSEMENT_OPS o JOIN DECLARATION_CAISSE c ON c.DC_ID = o.DC_ID SET o.VO_R_MONTANT_CALC = "
            "100 WHERE c.DSN_ID = %1")
            .arg(DsnId));
    Sql(QStringLiteral("INSERT INTO COMPOSANT_VERSEMENT (VO_ID, CV_R_MONTANT_CALC) VALUES (%1, 60), (%1, 40)")
            .arg(Versement("09")));
    // Reads excluded|calculated|entered. The <> 0 turns the stored -1 into 1, and the word NULL
    // keeps a missing entered amount visible, as CONCAT_WS would skip it. The %1 is left open and
    // filled at each use.
    const QString lire = QStringLiteral("SELECT CONCAT_WS('|', VO_B_EXCLURE <> 0, ROUND(VO_R_MONTANT_CALC, 2), "
                                        "COALESCE(ROUND(VO_R_MONTANT_SAISI, 2), 'NULL')) FROM VERSEMENT_OPS WHERE "
                                        "VO_ID = %1");
    for (const char* type : {"06", "09"}) {
        SCOPED_TRACE(type);
        const bool complementaire = QLatin1String(type) == QLatin1String("09");
        const QString versement = Versement(type);
        TFrameVersementOPS& f = Charger();
        TQELLiveGrid& g = *f.GrilleVersements();
        // One action serves both ways; its text follows the state of the selected payment. It
        // belongs to the frame, hence the lookup after each Charger.
        QAction* suppr = Action("MenuItemSupprimerVersementOPS");
        ASSERT_TRUE(f.AdaptateurVersements()->SetItemIndex(Ligne(versement)));
        EXPECT_EQ(suppr->text(), QStringLiteral("Exclure"));
        EXPECT_EQ(f.GroupBoxComposants()->isHidden(), !complementaire);

        // Answered no: nothing changes.
        Messages.Repondre(mrNo);
        suppr->trigger();
        EXPECT_EQ(Valeur(lire.arg(versement)), QStringLiteral("0|100.00|25.00"));

        Messages.Repondre(mrYes);
        // Drops the question recorded by the refused attempt, so that the list compared below
        // holds only the new one.
        Messages.Effacer();
        suppr->trigger();
        EXPECT_EQ(Messages.Messages, QStringList{QStringLiteral("Voulez-vous exclure le versement ?")});
        EXPECT_EQ(Valeur(lire.arg(versement)), QStringLiteral("1|100.00|25.00"));
        // Still listed, white on red, closed, its components hidden.
        const int ligne = Ligne(versement);
        ASSERT_GE(ligne, 0);
        EXPECT_EQ(f.AdaptateurVersements()->ItemIndex(), ligne);
        EXPECT_EQ(suppr->text(), QStringLiteral("Inclure"));
        EXPECT_TRUE(f.GroupBoxComposants()->isHidden());
        for (int col = 0; col < TFrameVersementOPS::ColMontantCalc; ++col) {
            // Declared inside the loop so that each column starts from the window colours; red
            // left by one column cannot pass for the next one's.
            TColor fond = clWindow, texte = clWindowText;
            // The grid counts its header rows, the adapter does not: FixedRows() is added here,
            // while CelluleVersementModifiable takes the bare row.
            g.SurGetCouleursCellule(g, col, ligne + g.FixedRows(), fond, texte);
            EXPECT_EQ(fond, clRed) << col;
            EXPECT_EQ(texte, clWhite) << col;
            EXPECT_FALSE(f.CelluleVersementModifiable(col, ligne)) << col;
        }
        // Excluded, the payment shows no marker even though 25 still differs from 100.
        EXPECT_FALSE(qeltest::FenetreDsnEssai::ImageDessinee(g, TFrameVersementOPS::ColMontantCalc, ligne));

        Messages.Effacer();
        suppr->trigger();
        EXPECT_EQ(Messages.Messages, QStringList{QStringLiteral("Voulez-vous inclure le versement ?")});
        // Both amounts come back as they were: excluding and including touch the flag alone.
        EXPECT_EQ(Valeur(lire.arg(versement)), QStringLiteral("0|100.00|25.00"));
        EXPECT_EQ(suppr->text(), QStringLiteral("Exclure"));
        EXPECT_EQ(f.GroupBoxComposants()->isHidden(), !complementaire);
        TColor fond = clWindow, texte = clWindowText;
        g.SurGetCouleursCellule(g, TFrameVersementOPS::ColCaisse, ligne + g.FixedRows(), fond, texte);
        // Only checks that the red has gone, leaving the ordinary background open.
        EXPECT_NE(fond, clRed);
    }

    // The entered amount shows the marker (never on a complementary
    // payment, whose amount is its components'); a click puts the
    // calculated one back.
    TFrameVersementOPS& f = *Frame;
    TQELLiveGrid& g = *f.GrilleVersements();
    EXPECT_FALSE(
        qeltest::FenetreDsnEssai::ImageDessinee(g, TFrameVersementOPS::ColMontantCalc, Ligne(Versement("09"))));
    const QString versement = Versement("06");
    const int ligne = Ligne(versement);
    ASSERT_TRUE(f.AdaptateurVersements()->SetItemIndex(ligne));
    // Included again, type 06 has 25 entered against 100 calculated, which brings the marker back.
    EXPECT_TRUE(qeltest::FenetreDsnEssai::ImageDessinee(g, TFrameVersementOPS::ColMontantCalc, ligne));
    Messages.Effacer();
    Messages.Repondre(mrNo);
    f.ReprendreMontantCalcule(ligne);
    EXPECT_EQ(Valeur(lire.arg(versement)), QStringLiteral("0|100.00|25.00"));
    Messages.Repondre(mrYes);
    f.ReprendreMontantCalcule(ligne);
    // The refused attempt and the accepted one both asked since the messages were cleared;
    // value(0) is the first of the two questions.
    EXPECT_EQ(Messages.Messages.value(0),
              QStringLiteral("Voulez-vous reprendre les valeurs calculées ?\r\nMontant : "
                             "100,00"));
    // Restoring empties the entered amount and does not copy 100 into it; the displayed text then
    // falls back on the calculated amount.
    EXPECT_EQ(Valeur(lire.arg(versement)), QStringLiteral("0|100.00|NULL"));
    EXPECT_EQ(f.TexteMontant(*f.AdaptateurVersements()->CourantDe<TVersementOps>()), QStringLiteral("100,00"));
    EXPECT_FALSE(qeltest::FenetreDsnEssai::ImageDessinee(g, TFrameVersementOPS::ColMontantCalc, ligne));
}

TEST_F(MariaDbVersementOPS, NotEditableDeclarationLocksEverything)
{
    // Production payments entered otherwise, a component under the
    // complementary one.
    Sql(QStringLiteral(
            "UPDATE VERSEMENT_OPS o JOIN DECLARATION_CAISSE c ON c.DC_ID = o.DC_ID SET o.VO_R_MONTANT_CALC = "
            "100 WHERE c.DSN_ID = %1")
            .arg(DsnId));
    const QString complementaire = Versement("09");
    Sql(QStringLiteral("INSERT INTO COMPOSANT_VERSEMENT (VO_ID, CV_R_MONTANT_CALC) VALUES (%1, 3)")
            .arg(complementaire));
    // A fingerprint of the declaration's payments and components, taken before and after the
    // attempts. Rows are ordered by id so that equal data gives an equal digest, and 'N' stands
    // for NULL, so that an amount cleared or filled changes the result.
    const QString somme =
        QStringLiteral(
            "SELECT MD5(CONCAT_WS('#', (SELECT GROUP_CONCAT(CONCAT_WS(',', o.VO_ID, o.VO_R_MONTANT_CALC, "
            "COALESCE(o.VO_R_MONTANT_SAISI, 'N'), o.VO_B_EXCLURE, COALESCE(o.VO_DATE_DEB, 'N'), o.BAN_ID, "
            "COALESCE(o.VO_ID_CRM_REG, 'N')) ORDER BY o.VO_ID) FROM VERSEMENT_OPS o JOIN DECLARATION_CAISSE c "
            "ON c.DC_ID = o.DC_ID WHERE c.DSN_ID = %1), (SELECT GROUP_CONCAT(CONCAT_WS(',', v.CV_ID, "
            "v.CV_R_MONTANT_CALC, COALESCE(v.CV_R_MONTANT_SAISI, 'N')) ORDER BY v.CV_ID) FROM COMPOSANT_VERSEMENT v "
            "JOIN VERSEMENT_OPS o ON o.VO_ID = v.VO_ID JOIN DECLARATION_CAISSE c ON c.DC_ID = o.DC_ID WHERE "
            "c.DSN_ID = %1)))")
            .arg(DsnId);
    // State 10 is the control: on the same rows the marker is drawn and the add action is enabled,
    // so their absence at 40 comes from the state and not from the data.
    for (const int etat : {10, 40}) {
        SCOPED_TRACE(etat);
        const bool modifiable = etat == 10;
        Sql(QStringLiteral("UPDATE DSN SET DSN_I_ETAT = %1 WHERE DSN_ID = %2").arg(etat).arg(DsnId));
        TFrameVersementOPS& f = Charger();
        TQELLiveGrid& g = *f.GrilleVersements();
        const int ligne = Ligne(Versement("06"));
        EXPECT_EQ(qeltest::FenetreDsnEssai::ImageDessinee(g, TFrameVersementOPS::ColMontantCalc, ligne), modifiable);
        EXPECT_EQ(Action("MenuItemAjouterVersementOPS")->isEnabled(), modifiable);
        if (modifiable)
            continue;
        const QString avant = Valeur(somme);
        for (int l = 0; l < f.AdaptateurVersements()->Count(); ++l)
            for (int col = 0; col <= TFrameVersementOPS::ColExclure; ++col)
                EXPECT_FALSE(f.CelluleVersementModifiable(col, l)) << l << " " << col;
        // Selecting the complementary payment displays its component, without which the component
        // grid would have no row to test.
        ASSERT_TRUE(f.AdaptateurVersements()->SetItemIndex(Ligne(complementaire)));
        ASSERT_FALSE(f.GroupBoxComposants()->isHidden());
        ASSERT_EQ(f.AdaptateurComposants()->Count(), 1);
        // EstLectureSeule takes a grid row, so the first data row is FixedRows().
        for (int col = 0; col <= TFrameVersementOPS::ColMontantCalcComposant; ++col)
            EXPECT_TRUE(f.GrilleComposants()->EstLectureSeule(col, f.GrilleComposants()->FixedRows())) << col;
        for (const char* panel : {"PanelBoutonsVersementOPS", "PanelBoutonsComposantsVersement"})
            EXPECT_FALSE(f.findChild<QWidget*>(QString::fromLatin1(panel))->isEnabled()) << panel;
        // Keeps to the frame's own menu actions by their name prefix. Each is triggered even
        // though disabled, so that the fingerprint would reveal a handler that ran and wrote.
        for (QAction* a : f.findChildren<QAction*>())
            if (a->objectName().startsWith(QStringLiteral("MenuItem"))) {
                EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
                a->trigger();
            }
        ASSERT_TRUE(f.AdaptateurVersements()->SetItemIndex(ligne));
        // Called directly on a payment with 25 entered and 100 calculated, a case where an
        // editable declaration would offer to restore; here the call itself must leave the rows
        // alone.
        f.ReprendreMontantCalcule(ligne);
        f.Valider();
        EXPECT_EQ(Valeur(somme), avant);
    }
}

TEST_F(MariaDbVersementOPS, Captures)
{
    QTemporaryDir images;
    // Gives the payment mode its list of values, among them the '05' written to the payments
    // below.
    DefinirListe(TFrameVersementOPS::RubriqueModePaiement, QStringLiteral("DSN_EssaiModePaiement"), {"05", "06"});
    // Bodies named as a firm's, produced payments paid from the file's
    // active bank: URSSAF's amount entered otherwise (the marker), the other
    // provident body's excluded, the complementary body's two components.
    Sql(QStringLiteral("UPDATE BANQUE SET BAN_B_ACTIVE = -1, BAN_LIB = 'Compte courant' ORDER BY BAN_ID LIMIT 1"));
    // ELT and FIELD turn the position of the type into a label. Adding DC_ID gives each payment a
    // different amount, and the comparison times -1 yields -1 for type 06 and 0 for the others.
    Sql(QStringLiteral(
            "UPDATE DECLARATION_CAISSE SET DC_LIBELLE = ELT(FIELD(DC_TYPE_CAISSE, '01', '06', '09', '10', '11', '14', "
            "'99'), 'AGIRC-ARRCO', 'Prévoyance Centre', 'Prévoyance des salariés', 'DGFiP', 'Caisse des cadres', "
            "'URSSAF Centre-Val de Loire', 'Caisse de congés payés') WHERE DSN_ID = %1; UPDATE VERSEMENT_OPS o JOIN "
            "DECLARATION_CAISSE c ON c.DC_ID = o.DC_ID SET o.VO_R_MONTANT_CALC = 1234.56 + c.DC_ID, "
            "o.VO_R_MONTANT_SAISI = IF(c.DC_TYPE_CAISSE = '14', 1300, NULL), o.VO_B_EXCLURE = (c.DC_TYPE_CAISSE = "
            "'06') * -1, o.VO_DATE_DEB = IF(c.DC_TYPE_CAISSE IN ('09', '10'), NULL, '20240201'), o.VO_DATE_FIN = "
            "IF(c.DC_TYPE_CAISSE IN ('09', '10'), NULL, '20240229'), o.VO_DATE_PAIMENT = '20240315', "
            "o.VO_MODE_PAIMENT = '05', o.BAN_ID = (SELECT MIN(BAN_ID) FROM BANQUE WHERE BAN_B_ACTIVE <> 0), "
            "o.VO_SIRET_PAYEUR = '55210055400013' WHERE c.DSN_ID = %1")
            .arg(DsnId));
    const QString complementaire = Versement("09");
    // 740.74 + 493.82 = 1234.56, the amount shown for this payment in place of its own calculated
    // one.
    Sql(QStringLiteral("INSERT INTO COMPOSANT_VERSEMENT (VO_ID, CV_TYPE_POP, CV_CODE_AFF, CV_PER_AFFECTATION, "
                       "CV_R_MONTANT_CALC) VALUES (%1, '01', 'A1', '202402', 740.74), (%1, '02', 'A2', '202402', "
                       "493.82)")
            .arg(complementaire));
    for (const bool sombre : {false, true}) {
        // Applied before Charger, so that the frame is built under the theme being captured.
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, sombre, false);
        TFrameVersementOPS& f = Charger();
        ASSERT_TRUE(f.AdaptateurVersements()->SetItemIndex(Ligne(complementaire)));
        f.resize(1560, 760);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        qeltest::CapturerFenetre(
            f, QStringLiteral("dsn-versements-ops") + (sombre ? QStringLiteral("-sombre") : QStringLiteral("-clair")),
            images.path());
        // Destroyed here so that no frame is open when the next theme is applied.
        Frame.reset();
    }
    // The theme object is a shared instance that outlives the test, so the light theme is put back
    // for whatever runs next.
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
}

} // namespace
