// The contribution slip frame on a declaration of the stand-in's builder,
// one declared contract's slips replaced by the test's own: the amount of a
// contribution from its base and rate (halves away from zero), the slip's
// total against the bases' own sum, an incomplete slip refused by each
// validation route, production rows, a slip deleted with its contributions
// in the bases and in the cache, a service's refusal reported in its own
// words, and a declaration that is not editable.
#include "dsn/screens/frames/FrameBordereauCotisation.h"
#include "dsn/screens/tests/FenetreDsnEssai.h"
#include "ui/stringgrids/QELLiveGrid.h"
#include "testsupport/CapturesFenetres.h"
#include "ui/theme/DataModuleTheme.h"

#include <QGroupBox>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Needs no database. The amount is base times rate over 100, rounded to a whole unit: 250 at 1
// gives 2.5, hence 3, where rounding to even would give 2; -250 gives -3, where rounding halves
// upwards would give -2. 249.99 at 1 is 2.4999 and stays at 2.
TEST(BordereauCotisation, ContributionAmountRoundsHalvesAwayFromZero)
{
    struct Cas
    {
        double Assiette;
        double Taux;
        qint64 Attendu;
    };
    const Cas cas[] = {
        {250, 1, 3}, {-250, 1, -3}, {1000, 7.3, 73}, {1234.56, 13, 160}, {150, 1, 2}, {-150, 1, -2}, {249.99, 1, 2},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(TFrameBordereauCotisation::MontantCotisation(c.Assiette, c.Taux), Currency::FromInt(c.Attendu))
            << c.Assiette << " x " << c.Taux;
}

// Replaces the slips of one declared contract with two known ones and loads the frame on them
// through Charger. Tests edit through Ecrire, which leaves the change pending in the current row
// until a Post or a validation route, then compare the frame, the cache and the tables.
class MariaDbBordereauCotisation : public qeltest::FenetreDsnEssai
{
protected:
    void SetUp() override
    {
        FenetreDsnEssai::SetUp();
        // The base SetUp can fail fatally and still return here, so the test stops before using a
        // declaration that may not exist.
        if (HasFatalFailure())
            return;
        // Gives the code and qualifier columns the values that the seeded and typed rows use.
        DefinirListe(TFrameBordereauCotisation::RubriqueCode, QStringLiteral("DSN_EssaiCodeCotAgr"), {"100", "260"});
        DefinirListe(TFrameBordereauCotisation::RubriqueQualifiant, QStringLiteral("DSN_EssaiQualAss"), {"920", "921"});
        // The lowest contract link of the declaration is chosen, so each run works on the same
        // one.
        Lien = Valeur(QStringLiteral("SELECT MIN(l.DCC_ID) FROM DECLARATION_CONTRAT_CAISSE l JOIN DECLARATION_CAISSE "
                                     "c ON c.DC_ID = l.DC_ID WHERE c.DSN_ID = %1")
                          .arg(DsnId));
        // Contributions are deleted before their slips, as the subselect needs the slips to find
        // them. The March slip is inserted before the February one, so id order and date order
        // differ.
        Sql(QStringLiteral("DELETE FROM COTISATION_AGREGEE WHERE BC_ID IN (SELECT BC_ID FROM BORDEREAU_COTISATION "
                           "WHERE DCC_ID = %1); DELETE FROM BORDEREAU_COTISATION WHERE DCC_ID = %1; INSERT INTO "
                           "BORDEREAU_COTISATION (DCC_ID, BC_DATE_DEB_RATT, BC_DATE_FIN_RATT, BC_ID_CRM_REG) VALUES "
                           "(%1, '20240301', '20240331', 'A'), (%1, '20240201', '20240229', 'B')")
                .arg(Lien));
        // With two slips under this link, the lowest and highest ids name them in insertion order.
        Premier = Valeur(QStringLiteral("SELECT MIN(BC_ID) FROM BORDEREAU_COTISATION WHERE DCC_ID = %1").arg(Lien));
        Second = Valeur(QStringLiteral("SELECT MAX(BC_ID) FROM BORDEREAU_COTISATION WHERE DCC_ID = %1").arg(Lien));
        // The first slip: a production row entered otherwise, a row typed
        // by hand; the second: one row.
        Sql(QStringLiteral("INSERT INTO COTISATION_AGREGEE (BC_ID, COAG_CODE, COAG_ASS_QUAL, COAG_R_ASS_MONTANT_CALC, "
                           "COAG_R_ASS_MONTANT_SAISI, COAG_R_COT_TAUX, COAG_R_COT_MONTANT_CALC, "
                           "COAG_R_COT_MONTANT_SAISI) VALUES (%1, '260', '920', 1000, 1100, 7.3, 73, 80.3), (%1, "
                           "'100', '921', 0, NULL, 0, 0, 1154.7), (%2, '100', '920', 0, NULL, 0, 0, 12)")
                .arg(Premier, Second));
    }
    // The frame was loaded from the base fixture's cache, so it goes before the base takes that
    // down.
    void TearDown() override
    {
        Frame.reset();
        FenetreDsnEssai::TearDown();
    }
    // Calcul is handed to ChargerFrame; the test that looks at the calculated base column passes
    // true. A frame loaded earlier is replaced, so references to it must not be kept across a
    // second call.
    TFrameBordereauCotisation& Charger(bool Calcul = false)
    {
        Connecter();
        Dsn = Service->RecupDsnDossier(DsnId);
        Frame = std::make_unique<TFrameBordereauCotisation>();
        TDeclarationContratCaisse* dcc = Cache->GetDeclarationsContratsCaisses(DsnId).Trouver(Lien.toLongLong());
        EXPECT_NE(dcc, nullptr);
        Frame->ChargerFrame(*Cache, *dcc, *Dsn, Calcul);
        Frame->show();
        return *Frame;
    }
    // Gives the text the user sees: the model's own value first, then the grid's display hook,
    // which may replace it. The model counts rows without the headings and the hook with them,
    // hence the added FixedRows.
    QString Total(int Ligne)
    {
        TQELLiveGrid& g = *Frame->GrilleBordereaux();
        QString texte = g.model()->index(Ligne, TFrameBordereauCotisation::ColTotal).data().toString();
        g.SurGetTexteAffichage(g, TFrameBordereauCotisation::ColTotal, Ligne + g.FixedRows(), texte);
        return texte;
    }
    // Finds an action by its object name, so the frame needs no accessor for each menu entry.
    QAction* Action(const char* Nom) const { return Frame->findChild<QAction*>(QString::fromLatin1(Nom)); }
    // Writes in the adapter's current row as an edit would, without posting it. A failed assertion
    // ends this helper alone and not the calling test.
    void Ecrire(TAdaptateurListeEntites& A, int Col, const QString& Texte)
    {
        ASSERT_TRUE(A.setData(A.index(A.ItemIndex(), Col), Texte, Qt::EditRole));
    }

    // Ids kept as text for the SQL; they are converted where the cache or the frame expects a
    // number.
    QString Lien;
    QString Premier;
    QString Second;
    std::unique_ptr<TFrameBordereauCotisation> Frame;
};

// The effective amount is the entered one if there is one, else the calculated one. The same rule
// is written in SQL and compared with the frame's total for both slips.
TEST_F(MariaDbBordereauCotisation, SlipTotalIsTheSumOfItsContributionsEffectiveAmounts)
{
    TFrameBordereauCotisation& f = Charger();
    ASSERT_EQ(f.AdaptateurBordereaux()->Count(), 2);
    // Multiplied by 10000 because Currency keeps its raw value in ten-thousandths: 1235.00 is
    // 12350000.
    const QString somme = QStringLiteral("SELECT ROUND(SUM(COALESCE(COAG_R_COT_MONTANT_SAISI, "
                                         "COAG_R_COT_MONTANT_CALC)), 2) * 10000 FROM COTISATION_AGREGEE WHERE BC_ID = "
                                         "%1");
    for (const QString& bordereau : {Premier, Second})
        EXPECT_EQ(f.TotalBordereau(bordereau.toLongLong()).Valeur, Valeur(somme.arg(bordereau)).toDouble());
    // 80.30 entered on the production row plus 1154.70 typed by hand; with the calculated 73 in
    // place of 80.30 the total would be 1 227,70.
    EXPECT_EQ(Total(0), QStringLiteral("1 235,00"));
    EXPECT_EQ(Total(1), QStringLiteral("12,00"));
    // The contributions are those of the current slip, by code then
    // qualifier.
    TAdaptateurListeEntites& c = *f.AdaptateurCotisations();
    // The "260" row was inserted first but comes second, which shows the sort by code.
    ASSERT_EQ(c.Count(), 2);
    EXPECT_EQ(c.Valeur(0, TFrameBordereauCotisation::ColCode).toString(), QStringLiteral("100"));
    EXPECT_EQ(c.Valeur(1, TFrameBordereauCotisation::ColCode).toString(), QStringLiteral("260"));
    // A new slip: "0,00".
    Action("MenuItemAjouterBordereau")->trigger();
    EXPECT_EQ(f.AdaptateurBordereaux()->Count(), 3);
    EXPECT_EQ(Total(2), QStringLiteral("0,00"));
}

// Works on the hand-typed row, whose entered 1154.70 must give way to the computed amount once the
// base or the rate changes.
TEST_F(MariaDbBordereauCotisation, BaseOrRateChangeComputesTheAmountAndTheTotalFollows)
{
    struct Cas
    {
        const char* Assiette;
        const char* Taux;
        const char* Attendu;
    };
    // Expected values carry four decimals, as the query rounds to four, though the amounts
    // themselves are whole: 13 % of 1234.56 is 160.4928 and becomes 160.
    const Cas cas[] = {
        {"1000", "7,3", "73.0000"},
        {"1234,56", "13", "160.0000"},
        {"250", "1", "3.0000"},
        {"-250", "1", "-3.0000"},
    };
    TFrameBordereauCotisation& f = Charger();
    TAdaptateurListeEntites& c = *f.AdaptateurCotisations();
    ASSERT_TRUE(c.SetItemIndex(0));
    // The id is taken once, so the later queries stay on this contribution whatever happens to the
    // row order.
    const qint64 id = c.CourantDe<TCotisationAgregee>()->Id();
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.Assiette);
        // Base and rate are two edits of the same row, stored together by the single Post below.
        Ecrire(c, TFrameBordereauCotisation::ColAssMontant, QString::fromLatin1(k.Assiette));
        Ecrire(c, TFrameBordereauCotisation::ColCotTaux, QString::fromLatin1(k.Taux));
        ASSERT_TRUE(c.Post());
        EXPECT_EQ(Valeur(QStringLiteral("SELECT ROUND(COALESCE(COAG_R_COT_MONTANT_SAISI, COAG_R_COT_MONTANT_CALC), 4) "
                                        "FROM COTISATION_AGREGEE WHERE COAG_ID = %1")
                             .arg(id)),
                  QString::fromLatin1(k.Attendu));
        // The other contribution's 80.3 beside it.
        EXPECT_EQ(f.TotalBordereau(Premier.toLongLong()),
                  Currency::FromDouble(QString::fromLatin1(k.Attendu).toDouble()) + Currency::FromRaw(803000));
    }
    // Another column changed alone leaves the amount as it is.
    Ecrire(c, TFrameBordereauCotisation::ColInsee, QStringLiteral("75056"));
    ASSERT_TRUE(c.Post());
    EXPECT_EQ(Valeur(QStringLiteral("SELECT COAG_INSEE, ROUND(COALESCE(COAG_R_COT_MONTANT_SAISI, "
                                    "COAG_R_COT_MONTANT_CALC), 4) FROM COTISATION_AGREGEE WHERE COAG_ID = %1")
                         .arg(id)),
              QStringLiteral("75056|-3.0000"));
}

// A slip without its dates stays a row on the screen. Posting it succeeds without writing, and the
// refusal comes when something needs the slip to exist: validation, adding a contribution, or a
// move to another slip.
TEST_F(MariaDbBordereauCotisation, IncompleteNewSlipIsNotStoredAndEveryValidationRouteRefusesIt)
{
    const QString compter = QStringLiteral("SELECT COUNT(*) FROM BORDEREAU_COTISATION WHERE DCC_ID = %1").arg(Lien);
    TFrameBordereauCotisation& f = Charger();
    TAdaptateurListeEntites& b = *f.AdaptateurBordereaux();
    Action("MenuItemAjouterBordereau")->trigger();
    ASSERT_EQ(b.Count(), 3);
    Ecrire(b, TFrameBordereauCotisation::ColIdCrm, QStringLiteral("C"));
    // The post returns true although the count stays at 2: the row is accepted in the list and
    // held back from the table.
    ASSERT_TRUE(b.Post());
    EXPECT_EQ(Valeur(compter), QStringLiteral("2"));

    // Valider and the contribution "Ajouter" raise.
    for (const auto& route : std::initializer_list<std::pair<const char*, std::function<void()>>>{
             {"Valider", [&] { f.Valider(); }}, {"AjouterCotisation", [&] { f.AjouterCotisation(); }}}) {
        SCOPED_TRACE(route.first);
        try {
            route.second();
            // Reached when the route raised nothing, which would mean the incomplete slip was let
            // through.
            ADD_FAILURE() << "bordereau incomplet accepté";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), TFrameBordereauCotisation::MessageBordereau);
        }
        // The refused slip stays current, so the user can complete it.
        EXPECT_EQ(b.ItemIndex(), 2);
    }
    // A move to another slip shows it and stays.
    Messages.Effacer();
    // Here the refusal is a false return with a message box, and not an exception as on the two
    // routes above.
    EXPECT_FALSE(b.SetItemIndex(0));
    EXPECT_EQ(b.ItemIndex(), 2);
    EXPECT_EQ(Messages.Messages, QStringList{TFrameBordereauCotisation::MessageBordereau});
    EXPECT_EQ(Valeur(compter), QStringLiteral("2"));

    // Its dates given, it is stored and the cache holds it.
    Ecrire(b, TFrameBordereauCotisation::ColDateDeb, QStringLiteral("01/01/2024"));
    Ecrire(b, TFrameBordereauCotisation::ColDateFin, QStringLiteral("31/01/2024"));
    f.Valider();
    EXPECT_EQ(Valeur(compter), QStringLiteral("3"));
    // An id other than 0 shows that the slip was really inserted; the cache must then find it by
    // that id.
    const qint64 nouveau = b.CourantDe<TBordereauCotisation>()->Id();
    EXPECT_NE(nouveau, 0);
    EXPECT_NE(Cache->GetBordereauxCotisations(DsnId).Trouver(nouveau), nullptr);
}

// The typed qualifier makes the row more than an empty one, and the missing code is enough to
// refuse it.
TEST_F(MariaDbBordereauCotisation, ContributionWithoutCodeIsRefused)
{
    TFrameBordereauCotisation& f = Charger();
    TAdaptateurListeEntites& c = *f.AdaptateurCotisations();
    Action("MenuItemAjouterCotisAgregee")->trigger();
    ASSERT_EQ(c.Count(), 3);
    Ecrire(c, TFrameBordereauCotisation::ColAssQual, QStringLiteral("920"));
    try {
        f.Valider();
        ADD_FAILURE() << "cotisation sans code acceptée";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), TFrameBordereauCotisation::MessageCotisation);
    }
    EXPECT_EQ(Valeur(QStringLiteral("SELECT COUNT(*) FROM COTISATION_AGREGEE WHERE BC_ID = %1").arg(Premier)),
              QStringLiteral("2"));
    // The refused row is still current, so adding its code is enough for the next validation to
    // store it.
    Ecrire(c, TFrameBordereauCotisation::ColCode, QStringLiteral("100"));
    f.Valider();
    EXPECT_EQ(Valeur(QStringLiteral("SELECT COUNT(*) FROM COTISATION_AGREGEE WHERE BC_ID = %1").arg(Premier)),
              QStringLiteral("3"));
}

// A complete new slip or contribution that the data service refuses to add
// (its table refusing the insert): each validation route reports the
// service's own message, not the row's "pas correctement renseigné" one,
// and keeps the row, which is stored once the service takes it.
TEST_F(MariaDbBordereauCotisation, ServiceRefusalInAValidationPassShowsTheServicesMessage)
{
    // Written without an apostrophe, because the text is placed inside a single-quoted SQL
    // literal.
    const QString refus = QStringLiteral("Ajout refuse par la base d essai");
    struct Cas
    {
        const char* Nom;
        const char* Table;
        bool Bordereau;
        // Valider, else a move to the other slip.
        bool ParValider;
    };
    const Cas cas[] = {
        {"bordereau, Valider", "BORDEREAU_COTISATION", true, true},
        {"bordereau, autre bordereau", "BORDEREAU_COTISATION", true, false},
        {"cotisation, Valider", "COTISATION_AGREGEE", false, true},
        {"cotisation, autre bordereau", "COTISATION_AGREGEE", false, false},
    };
    // Each pass ends by storing its row, so the tables grow from pass to pass and the counts are
    // compared with a figure read at the start of the pass.
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.Nom);
        const QString compter = k.Bordereau
            ? QStringLiteral("SELECT COUNT(*) FROM BORDEREAU_COTISATION WHERE DCC_ID = %1").arg(Lien)
            : QStringLiteral("SELECT COUNT(*) FROM COTISATION_AGREGEE WHERE BC_ID = %1").arg(Premier);
        const QString avant = Valeur(compter);
        // Dropped in the order of their dependence, the frame before its cache and the cache
        // before its service, so that Charger starts from what the tables now hold.
        Frame.reset();
        Cache.reset();
        Service.reset();
        TFrameBordereauCotisation& f = Charger();
        TAdaptateurListeEntites& b = *f.AdaptateurBordereaux();
        TAdaptateurListeEntites& c = *f.AdaptateurCotisations();
        // Created after the load and before the first insert attempt. SQLSTATE 45000 is the
        // general user-defined error, so each insert in this table fails with the given text until
        // the trigger is dropped.
        Sql(QStringLiteral("CREATE TRIGGER essai_refus BEFORE INSERT ON %1 FOR EACH ROW SIGNAL SQLSTATE '45000' SET "
                           "MESSAGE_TEXT = '%2'")
                .arg(QLatin1String(k.Table), refus));
        int ligne = 0;
        // The two kinds differ in when they are first refused: the complete slip at its own post,
        // the contribution not before the validation route, since its edits are left unposted
        // here.
        if (k.Bordereau) {
            Action("MenuItemAjouterBordereau")->trigger();
            ligne = b.ItemIndex();
            Ecrire(b, TFrameBordereauCotisation::ColDateDeb, QStringLiteral("01/01/2024"));
            Ecrire(b, TFrameBordereauCotisation::ColDateFin, QStringLiteral("31/01/2024"));
            // Complete, it is added at its post: refused there first.
            try {
                b.Post();
                ADD_FAILURE() << "refus du service ignoré";
            } catch (const Exception& e) {
                EXPECT_TRUE(e.Message().contains(refus)) << e.Message().toStdString();
            }
        } else {
            Action("MenuItemAjouterCotisAgregee")->trigger();
            ligne = c.ItemIndex();
            Ecrire(c, TFrameBordereauCotisation::ColCode, QStringLiteral("100"));
            Ecrire(c, TFrameBordereauCotisation::ColAssQual, QStringLiteral("921"));
        }
        // What the screen shows: the route's exception (which the window or
        // the grid shows) or its message box.
        Messages.Effacer();
        QString montre;
        try {
            // The move needs a target other than the current slip: the new slip is left for row 0,
            // while a contribution belongs to slip 0 and is left for row 1.
            if (k.ParValider)
                f.Valider();
            else
                EXPECT_FALSE(b.SetItemIndex(k.Bordereau ? 0 : 1));
        } catch (const Exception& e) {
            montre = e.Message();
        }
        // No exception was caught, so the refusal must have been shown in exactly one message box.
        if (montre.isEmpty()) {
            ASSERT_EQ(Messages.Messages.size(), 1);
            montre = Messages.Messages.value(0);
        }
        EXPECT_TRUE(montre.contains(refus)) << montre.toStdString();
        // The row is complete, so the "incomplete" message would hide the real cause.
        EXPECT_NE(montre,
                  k.Bordereau ? TFrameBordereauCotisation::MessageBordereau
                              : TFrameBordereauCotisation::MessageCotisation);
        EXPECT_EQ(Valeur(compter), avant);
        // The row kept where it was, stored once the service takes it.
        EXPECT_EQ((k.Bordereau ? b : c).ItemIndex(), ligne);
        // With the trigger gone, validating the same row again without retyping adds exactly one
        // record, which proves that the refused input was kept.
        Sql(QStringLiteral("DROP TRIGGER essai_refus"));
        f.Valider();
        EXPECT_EQ(Valeur(compter).toInt(), avant.toInt() + 1);
    }
}

// A production row keeps its code and qualifier locked, while its base can be corrected. Taking
// the calculated values back removes those corrections.
TEST_F(MariaDbBordereauCotisation, ProductionRowLocksItsCodesAndRestoresTheProducedAmounts)
{
    TFrameBordereauCotisation& f = Charger();
    TQELLiveGrid& g = *f.GrilleCotisations();
    TAdaptateurListeEntites& c = *f.AdaptateurCotisations();
    // Row 1 is the production row ("260"), row 0 the hand-typed one.
    struct Cas
    {
        int Ligne;
        int Col;
        bool LectureSeule;
    };
    const Cas cas[] = {
        {1, TFrameBordereauCotisation::ColCode, true},        {1, TFrameBordereauCotisation::ColAssQual, true},
        {1, TFrameBordereauCotisation::ColAssMontant, false}, {1, TFrameBordereauCotisation::ColAssMontantCalc, true},
        {0, TFrameBordereauCotisation::ColCode, false},       {0, TFrameBordereauCotisation::ColCotMontant, false},
    };
    for (const Cas& k : cas) {
        // Starts as false and is passed to the grid's hook, which decides for the given cell; grid
        // rows include the headings.
        bool lectureSeule = false;
        g.SurGetLectureSeule(g, k.Col, k.Ligne + g.FixedRows(), lectureSeule);
        EXPECT_EQ(lectureSeule, k.LectureSeule) << k.Ligne << "," << k.Col;
    }
    const qint64 id = static_cast<TCotisationAgregee*>(c.Element(1))->Id();
    // Both entered amounts become NULL, so the effective ones fall back to the calculated 1000 and
    // 73 in place of 1100 and 80.30.
    f.ReprendreValeursCalculees(1);
    EXPECT_EQ(
        Sql(QStringLiteral("SELECT COALESCE(COAG_R_ASS_MONTANT_SAISI, 'NULL'), COALESCE(COAG_R_COT_MONTANT_SAISI, "
                           "'NULL') FROM COTISATION_AGREGEE WHERE COAG_ID = %1")
                .arg(id)),
        QStringList{QStringLiteral("NULL|NULL")});
    ASSERT_FALSE(Messages.Messages.isEmpty());
    // Only the beginning is compared, as the question goes on after the line break.
    EXPECT_TRUE(
        Messages.Messages.last().startsWith(QStringLiteral("Voulez-vous reprendre les valeurs calculées ?\r\n")));
}

// Deletes the first slip, then the last one left, checking what becomes current and what stays
// available after each.
TEST_F(MariaDbBordereauCotisation, DeletedSlipTakesItsContributionsInTheBasesAndTheCache)
{
    TFrameBordereauCotisation& f = Charger();
    TAdaptateurListeEntites& b = *f.AdaptateurBordereaux();
    // Fatal, because the rest assumes that the first slip is the current one after loading.
    ASSERT_EQ(b.CourantDe<TBordereauCotisation>()->Id(), Premier.toLongLong());
    Action("MenuItemSupprimerBordereau")->trigger();
    // The two counts are added, so 0 proves that neither the slip nor a contribution of it is
    // left.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT (SELECT COUNT(*) FROM BORDEREAU_COTISATION WHERE BC_ID = %1) + (SELECT "
                                    "COUNT(*) FROM COTISATION_AGREGEE WHERE BC_ID = %1)")
                         .arg(Premier)),
              QStringLiteral("0"));
    EXPECT_EQ(Cache->GetBordereauxCotisations(DsnId).Trouver(Premier.toLongLong()), nullptr);
    EXPECT_FALSE(Cache->GetCotisationsAgregees(DsnId).Any(
        [&](const TCotisationAgregee& C) { return C.BordereauCotisationId() == Premier.toLongLong(); }));
    // The other slip and its contribution stay, now current.
    ASSERT_EQ(b.Count(), 1);
    EXPECT_EQ(b.CourantDe<TBordereauCotisation>()->Id(), Second.toLongLong());
    EXPECT_EQ(f.AdaptateurCotisations()->Count(), 1);
    // With no slip left, the contributions are hidden.
    Action("MenuItemSupprimerBordereau")->trigger();
    EXPECT_EQ(b.Count(), 0);
    // A contribution needs a slip to belong to, so without one the group is hidden and its add
    // action disabled.
    EXPECT_TRUE(f.GroupBoxCotisations()->isHidden());
    EXPECT_FALSE(Action("MenuItemAjouterCotisAgregee")->isEnabled());
}

// Runs the same load in an editable state and a locked one, so that the locks are shown to come
// from the state and not from the data.
TEST_F(MariaDbBordereauCotisation, NotEditableDeclarationLocksEverything)
{
    // Fingerprint of the slips and contributions of this contract. NULL is replaced by a letter
    // because CONCAT_WS skips NULL values, which would let a field that became NULL blur with its
    // neighbours. The sorts by id make it repeatable.
    const QString somme =
        QStringLiteral(
            "SELECT MD5(CONCAT_WS('#', (SELECT GROUP_CONCAT(CONCAT_WS(',', BC_ID, BC_DATE_DEB_RATT, "
            "BC_DATE_FIN_RATT, COALESCE(BC_ID_CRM_REG, 'N')) ORDER BY BC_ID) FROM BORDEREAU_COTISATION "
            "WHERE DCC_ID = %1), (SELECT GROUP_CONCAT(CONCAT_WS(',', a.COAG_ID, a.COAG_CODE, "
            "a.COAG_ASS_QUAL, COALESCE(a.COAG_R_ASS_MONTANT_SAISI, 'N'), COALESCE(a.COAG_R_COT_MONTANT_SAISI, "
            "'N'), a.COAG_R_COT_TAUX) ORDER BY a.COAG_ID) FROM COTISATION_AGREGEE a JOIN "
            "BORDEREAU_COTISATION b ON b.BC_ID = a.BC_ID WHERE b.DCC_ID = %1)))")
            .arg(Lien);
    for (const int etat : {10, 40}) {
        SCOPED_TRACE(etat);
        const bool modifiable = etat == 10;
        // The state is changed in the table before the frame, the cache and the service are
        // rebuilt, so the new load reads it.
        Sql(QStringLiteral("UPDATE DSN SET DSN_I_ETAT = %1 WHERE DSN_ID = %2").arg(etat).arg(DsnId));
        Frame.reset();
        Cache.reset();
        Service.reset();
        TFrameBordereauCotisation& f = Charger(true);
        // Row 1 of the first slip: the production row entered otherwise.
        EXPECT_EQ(qeltest::FenetreDsnEssai::ImageDessinee(*f.GrilleCotisations(),
                                                          TFrameBordereauCotisation::ColAssMontantCalc, 1),
                  modifiable);
        EXPECT_EQ(Action("MenuItemAjouterBordereau")->isEnabled(), modifiable);
        // The editable pass stops here; the remaining checks concern the locked state.
        if (modifiable)
            continue;
        const QString avant = Valeur(somme);
        // Goes through each cell of both grids, including those of the hand-typed row, which are
        // open on an editable declaration.
        for (const auto& [g, a] : {std::pair{f.GrilleBordereaux(), f.AdaptateurBordereaux()},
                                   std::pair{f.GrilleCotisations(), f.AdaptateurCotisations()}})
            for (int l = 0; l < a->Count(); ++l)
                for (int col = 0; col < a->columnCount(); ++col)
                    EXPECT_TRUE(g->EstLectureSeule(col, l + g->FixedRows()))
                        << g->objectName().toStdString() << " " << l << "," << col;
        for (const char* panel : {"PanelCommandesBordereau", "PanelCotisAgregees"})
            EXPECT_FALSE(f.findChild<QWidget*>(QString::fromLatin1(panel))->isEnabled()) << panel;
        // Covers the menu actions by their name prefix, so one added later under that prefix is
        // checked as well. Each is also triggered, and the fingerprint below shows whether
        // something was written.
        for (QAction* a : f.findChildren<QAction*>())
            if (a->objectName().startsWith(QStringLiteral("MenuItem"))) {
                EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
                a->trigger();
            }
        // Called directly, past the disabled actions: the two methods must themselves leave a
        // locked declaration untouched.
        f.ReprendreValeursCalculees(1);
        f.Valider();
        EXPECT_EQ(Valeur(somme), avant);
        EXPECT_EQ(f.AdaptateurBordereaux()->Count(), 2);
        EXPECT_EQ(f.AdaptateurCotisations()->Count(), 2);
    }
}

// Draws the frame once per theme. The frame, cache and service are rebuilt each time, after the
// theme is set, so the frame is created under it.
TEST_F(MariaDbBordereauCotisation, Captures)
{
    QTemporaryDir images;
    for (const bool sombre : {false, true}) {
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, sombre, false);
        Frame.reset();
        Cache.reset();
        Service.reset();
        TFrameBordereauCotisation& f = Charger();
        f.resize(1120, 640);
        // Waits until the frame is exposed, as a picture taken earlier could be blank.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        qeltest::CapturerFenetre(f,
                                 QStringLiteral("dsn-bordereau-cotisation")
                                     + (sombre ? QStringLiteral("-sombre") : QStringLiteral("-clair")),
                                 images.path());
    }
    Frame.reset();
    // The theme object is shared, so the light theme is restored for later tests, after the frame
    // is gone.
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
}

} // namespace
