// The fees frame on a declaration of the stand-in's builder, through the
// bridge data service: a beneficiary stored only once its identity is
// complete, the inclusion of the file's other beneficiaries by key, the
// fees added and deleted, a beneficiary's deletion taking its fees from the
// base and the cache, the amounts read in French, a read-only declaration.
// Stored rows are read with the mariadb client.
#include "dsn/screens/frames/FrameHonoraires.h"
#include "dsn/screens/tests/FenetreDsnEssai.h"
#include "testsupport/CapturesFenetres.h"
#include "ui/controls/EditMonnaie.h"
#include "ui/stringgrids/FormChoixListe.h"
#include "ui/stringgrids/QELLiveGrid.h"
#include "ui/theme/DataModuleTheme.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// A test first changes rows with SQL, then calls Charger, so that the frame loads what was just
// written. It then acts on the frame's own edits, grids and actions and reads the result back with
// SQL, which shows what reached the base and not only the cache.
class MariaDbHonoraires : public qeltest::FenetreDsnEssai
{
public:
    void SetUp() override
    {
        FenetreDsnEssai::SetUp();
        // An ASSERT that fails in the base SetUp only leaves that function. Without this test the
        // statements below would run on a declaration that was not built.
        if (HasFatalFailure())
            return;
        DefinirListePhases(QStringLiteral("S89.G00.32.015"), {"01", "02"});
        DefinirListePhases(QStringLiteral("S89.G00.32.013"), {"BE", "FR"});
        DefinirListePhases(QStringLiteral("S89.G00.43.001"), {"01", "02", "03"});
        DefinirListePhases(QStringLiteral("S89.G00.33.001"), {"01", "02"});
        DefinirListePhases(QStringLiteral("S89.G00.35.001"), {"01", "02"});
        // Under state 10 the frame allows editing. The read-only test changes this one column to
        // 40 before its own Charger and finds the actions disabled.
        Sql(QStringLiteral("UPDATE DSN SET DSN_I_PHASE = 3, DSN_I_ETAT = 10 WHERE DSN_ID = %1").arg(DsnId));
        // The builder's made-up codes are longer than their edits take: a
        // visit would cut them, and the next validation store them cut.
        Sql(QStringLiteral("UPDATE BENEFICIAIRE_HONORAIRE SET BH_NIC = LPAD(BH_ID, 5, '0'), BH_CODE_POSTAL = '75001', "
                           "BH_INSEE = '75101'"));
    }
    void TearDown() override
    {
        // The frame was loaded with references to the cache and the declaration, so it goes before
        // the base fixture takes its own state down.
        Frame.reset();
        FenetreDsnEssai::TearDown();
    }

    // Rebuilds the connection, the cache and the frame from what the base holds now. The reference
    // returned is good until the next Charger or TearDown, which destroy the frame behind it.
    TFrameHonoraires& Charger()
    {
        // Same order as in TearDown: the frame first, since it was given the cache by reference.
        // Connecter must come before RecupDsnDossier, as the service has just been reset.
        Frame.reset();
        Cache.reset();
        Service.reset();
        Connecter();
        Dsn = Service->RecupDsnDossier(DsnId);
        Frame = std::make_unique<TFrameHonoraires>();
        Frame->ChargerFrame(*Cache, *Dsn);
        Frame->resize(1000, 900);
        // Shown because the tests click in its edits, and the pictures wait for it to be exposed.
        Frame->show();
        return *Frame;
    }
    // Looks the edit up by its object name and gives null when none has it. The callers use the
    // result directly, so the name must be one of the frame's.
    QLineEdit* Edit(const char* Nom) const { return Frame->findChild<QLineEdit*>(QLatin1String(Nom)); }
    void Remplir(std::initializer_list<std::pair<const char*, const char*>> Valeurs)
    {
        // Setting a text stores nothing by itself: the row is written by the click in an edit or
        // the Valider that follows.
        for (const auto& [nom, valeur] : Valeurs)
            Edit(nom)->setText(QString::fromUtf8(valeur));
    }
    QStringList Beneficiaires()
    {
        // CONCAT_WS skips a NULL together with its separator, which would shift the columns. With
        // COALESCE each row keeps its four bars, as in "Nouveau|Paul|||" for a person without
        // company, SIREN or NIC.
        return Sql(QStringLiteral("SELECT CONCAT_WS('|', COALESCE(BH_NOM, ''), COALESCE(BH_PRENOM, ''), "
                                  "COALESCE(BH_RAISON_SOCIALE, ''), COALESCE(BH_SIREN, ''), COALESCE(BH_NIC, '')) FROM "
                                  "BENEFICIAIRE_HONORAIRE WHERE DSN_ID = %1 ORDER BY BH_ID")
                       .arg(DsnId));
    }
    QString DernierBeneficiaire()
    {
        // The highest id stands for the latest row, so this is to be read after the new
        // beneficiary is stored and before another one is.
        return Valeur(QStringLiteral("SELECT MAX(BH_ID) FROM BENEFICIAIRE_HONORAIRE WHERE DSN_ID = %1").arg(DsnId));
    }
    QStringList Honoraires(const QString& Beneficiaire)
    {
        // In the order of HON_ID, on which the expected lists rely. A fee just added, without code
        // or amount, reads "43||0".
        return Sql(QStringLiteral("SELECT CONCAT_WS('|', HON_TYPE_HONORAIRE, COALESCE(HON_CODE, ''), "
                                  "COALESCE(HON_R_MONTANT, 0)) FROM HONORAIRE WHERE BH_ID = %1 ORDER BY HON_ID")
                       .arg(Beneficiaire));
    }
    // Adds a beneficiary of that identity in the other declaration.
    void BeneficiaireAutreDsn(const QString& Nom, const QString& Prenom, const QString& Siren, const QString& Nic)
    {
        // The declaration's id is filled in first, then the four texts in one pass. They go
        // between the quotes as they are, so they must hold no quote or backslash. A null QString
        // gives an empty string in the base, not NULL.
        Sql(QStringLiteral("INSERT INTO BENEFICIAIRE_HONORAIRE (DSN_ID, BH_NOM, BH_PRENOM, BH_SIREN, BH_NIC, "
                           "BH_RAISON_SOCIALE) VALUES (%1, '%2', '%3', '%4', '%5', '')")
                .arg(AutreDsnId)
                .arg(Nom, Prenom, Siren, Nic));
    }

    // Null until a test calls Charger, which Edit and Remplir therefore need first.
    std::unique_ptr<TFrameHonoraires> Frame;
};

// Two identities are complete: a name with a first name, or a company name with both SIREN and
// NIC. Blanks do not count as a name. Each case adds a beneficiary in a fresh frame, fills it and
// clicks in an edit.
TEST_F(MariaDbHonoraires, ANewBeneficiaryIsStoredOnceItsIdentityIsComplete)
{
    struct TCas
    {
        const char* Nom;
        // Pairs of an edit's object name and the text to type. The list does not own its pairs:
        // they live as long as the array of cases because they are written in place in its
        // initialiser.
        std::initializer_list<std::pair<const char*, const char*>> Valeurs;
        bool Stocke;
        // Expected first column of the beneficiaries' list, looked at only when the case is
        // stored. The surname appears in capitals there, and a company's SIREN and NIC are joined:
        // 123456789 and 00012 give 12345678900012.
        const char* Libelle;
    };
    const TCas cas[] = {
        {"nom seul", {{"EditNom", "Durand"}}, false, ""},
        {"nom et prénom", {{"EditNom", "Durand"}, {"EditPrenom", "Anne"}}, true, "DURAND Anne"},
        {"société complète",
         {{"EditRaisonSociale", "Conseil SA"}, {"EditSIREN", "123456789"}, {"EditNIC", "00012"}},
         true,
         "Conseil SA - 12345678900012"},
        {"société sans NIC", {{"EditRaisonSociale", "Conseil SA"}, {"EditSIREN", "123456789"}}, false, ""},
        {"blancs seuls", {{"EditNom", "  "}, {"EditPrenom", " "}}, false, ""},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TFrameHonoraires& f = Charger();
        // Read anew in each turn, because the rows stored by the earlier cases stay in the base.
        const QStringList avant = Beneficiaires();
        f.ActionAjouter()->trigger();
        ASSERT_TRUE(f.GroupBoxBeneficiaire()->isEnabled());
        Remplir(c.Valeurs);
        // The fee buttons wait for a stored beneficiary.
        EXPECT_FALSE(f.ActionAjouterHonoraire(TFrameHonoraires::Remunerations)->isEnabled());
        // The click, not the typing, has the identity examined and the row stored. That is why the
        // fee button is checked both before and after it.
        QTest::mouseClick(Edit("EditNom"), Qt::LeftButton);
        EXPECT_EQ(Beneficiaires().size(), avant.size() + (c.Stocke ? 1 : 0));
        EXPECT_EQ(f.ActionAjouterHonoraire(TFrameHonoraires::Remunerations)->isEnabled(), c.Stocke);
        if (c.Stocke) {
            const int ligne = f.AdaptateurBeneficiaires()->ItemIndex();
            EXPECT_EQ(f.AdaptateurBeneficiaires()->Valeur(ligne, 0).toString(), QString::fromUtf8(c.Libelle));
        } else {
            // Incomplete, it cannot be left: the frame's validation refuses.
            Messages.Effacer();
            try {
                f.Valider();
                // ADD_FAILURE and not FAIL, which would leave the test and skip the remaining
                // cases.
                ADD_FAILURE() << "Valider aurait dû refuser";
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message(), TFrameHonoraires::MessageIdentite);
            }
            // The whole list is compared and not its size, so a change to a row that was already
            // there would show too.
            EXPECT_EQ(Beneficiaires(), avant);
        }
    }
}

TEST_F(MariaDbHonoraires, AmountAndVintageAreReadInFrenchAndAWrongOneStoresNothing)
{
    TFrameHonoraires& f = Charger();
    ASSERT_GT(f.AdaptateurBeneficiaires()->Count(), 0);
    // The test relies on the adapter's first row, selected just below, being the one with the
    // lowest id.
    const QString id =
        Valeur(QStringLiteral("SELECT MIN(BH_ID) FROM BENEFICIAIRE_HONORAIRE WHERE DSN_ID = %1").arg(DsnId));
    f.AdaptateurBeneficiaires()->First();
    Remplir({{"EditNom", "Martin"}, {"EditPrenom", "Luc"}, {"EditMillesime", "2023"}});
    auto* tva = f.findChild<TEditMonnaie*>(QStringLiteral("EditMonnaieTva"));
    // A blank between the thousands and a decimal comma: the base must end up with 1234.5.
    tva->setText(QStringLiteral("1 234,50"));
    f.Valider();
    // Queries the base at each call, so the same helper serves after the accepted values and after
    // each refused one.
    const auto colonnes = [&] {
        return Valeur(QStringLiteral("SELECT CONCAT_WS('|', BH_NOM, BH_R_TVA_DROIT_AUTEUR, BH_I_MILLESIME) FROM "
                                     "BENEFICIAIRE_HONORAIRE WHERE BH_ID = %1")
                          .arg(id));
    };
    EXPECT_EQ(colonnes(), QStringLiteral("Martin|1234.5|2023"));
    EXPECT_TRUE(f.RefreshBeneficiaireNecessaire());

    // An empty vintage or an amount that is no number: the parser's French
    // message, nothing copied.
    for (const auto& [millesime, montant, message] :
         {std::tuple{"", "10,00", "'' n'est pas une valeur entière correcte"},
          std::tuple{"2024", "dix", "'dix' n'est pas une valeur à virgule flottante correcte"}}) {
        // The new name is valid and only one of the two other values is wrong in each turn.
        // Finding "Martin" still in the base shows that one bad field holds back the whole row,
        // not just its own column.
        Remplir({{"EditNom", "Autre"}, {"EditMillesime", millesime}});
        tva->setText(QString::fromUtf8(montant));
        try {
            f.Valider();
            ADD_FAILURE() << "Valider aurait dû refuser";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(message));
        }
        EXPECT_EQ(colonnes(), QStringLiteral("Martin|1234.5|2023"));
    }
}

// Two rows go into the other declaration. The one that repeats a key of the open declaration must
// not be offered, and the other must be offered once.
TEST_F(MariaDbHonoraires, InclusionOffersTheFilesOtherBeneficiariesByKey)
{
    // One the open declaration lacks, one whose key differs only by case and
    // blanks from a beneficiary of the open declaration.
    Sql(QStringLiteral("DELETE h FROM HONORAIRE h JOIN BENEFICIAIRE_HONORAIRE b ON b.BH_ID = h.BH_ID WHERE "
                       "b.DSN_ID = %1; DELETE FROM BENEFICIAIRE_HONORAIRE WHERE DSN_ID = %1")
            .arg(AutreDsnId));
    const QStringList ouverts =
        Sql(QStringLiteral("SELECT CONCAT_WS('|', COALESCE(BH_NOM, ''), COALESCE(BH_PRENOM, ''), COALESCE(BH_SIREN, "
                           "''), COALESCE(BH_NIC, '')) FROM BENEFICIAIRE_HONORAIRE WHERE DSN_ID = %1 ORDER BY BH_ID")
                .arg(DsnId));
    ASSERT_FALSE(ouverts.isEmpty());
    // Four parts come out even when some are empty, thanks to the COALESCE above, so cle[0] to
    // cle[3] can be read.
    const QStringList cle = ouverts.first().split(u'|');
    BeneficiaireAutreDsn(QStringLiteral("  ") + cle[0].toUpper() + QStringLiteral(" "), cle[1].toLower(), cle[2],
                         cle[3] + QStringLiteral(" "));
    BeneficiaireAutreDsn(QStringLiteral("Nouveau"), QStringLiteral("Paul"), QString(), QString());

    TFrameHonoraires& f = Charger();
    const int avant = f.AdaptateurBeneficiaires()->Count();
    QStringList proposes;
    // Set before the trigger, because the trigger returns only once the modal list is closed. The
    // timer fires inside the list's own event loop and plays the user there.
    QTimer::singleShot(0, [&] {
        auto* choix = qobject_cast<TFormChoixListe*>(QApplication::activeModalWidget());
        ASSERT_NE(choix, nullptr);
        EXPECT_EQ(choix->windowTitle(), QStringLiteral("Sélectionner"));
        const auto* m = choix->Grille()->model();
        // Collected before the search narrows the list, so that a beneficiary offered wrongly
        // would be seen.
        for (int r = 0; r < m->rowCount(); ++r)
            proposes << m->index(r, m->columnCount() - 1).data().toString();
        // The filter is applied by the direct call, so that row 0 is the searched beneficiary when
        // it is selected.
        choix->EditRecherche()->setText(QStringLiteral("NOUVEAU"));
        choix->EditRechercheChange();
        choix->Grille()->setCurrentIndex(choix->Grille()->model()->index(0, 0));
        choix->ButtonOk()->click();
    });
    f.ActionInclure()->trigger();
    EXPECT_EQ(proposes, QStringList{QStringLiteral("NOUVEAU Paul")});
    // Included and stored at once (its identity is complete).
    EXPECT_EQ(f.AdaptateurBeneficiaires()->Count(), avant + 1);
    EXPECT_EQ(Beneficiaires().last(), QStringLiteral("Nouveau|Paul|||"));

    // Offered once: nothing left after it but the open declaration's own.
    Messages.Effacer();
    // No list is expected this time. Should one open, the timer closes it, and the test fails on
    // the message below instead of waiting for a user.
    QTimer::singleShot(0, [&] {
        if (auto* choix = qobject_cast<TFormChoixListe*>(QApplication::activeModalWidget()))
            choix->reject();
    });
    f.ActionInclure()->trigger();
    EXPECT_EQ(Messages.Messages, QStringList{TFrameHonoraires::MessageAucunExistant});
}

TEST_F(MariaDbHonoraires, FeesAreAddedAndDeletedAndGoWithTheirBeneficiary)
{
    TFrameHonoraires& f = Charger();
    f.ActionAjouter()->trigger();
    Remplir({{"EditNom", "Leroy"}, {"EditPrenom", "Marc"}});
    // This click stores the beneficiary. Its id can be read only afterwards, and the fee actions
    // are enabled only from then on.
    QTest::mouseClick(Edit("EditPrenom"), Qt::LeftButton);
    const QString bh = DernierBeneficiaire();
    ASSERT_TRUE(f.ActionAjouterHonoraire(TFrameHonoraires::Remunerations)->isEnabled());

    // One fee of each group, stored at once with its group's type.
    for (auto g : {TFrameHonoraires::Remunerations, TFrameHonoraires::Avantages, TFrameHonoraires::Indemnites})
        f.ActionAjouterHonoraire(g)->trigger();
    // The types follow the order of the loop: 43 for Remunerations, 33 for Avantages and 35 for
    // Indemnites.
    EXPECT_EQ(Honoraires(bh), (QStringList{"43||0", "33||0", "35||0"}));
    TQELLiveGrid* g = f.Grille(TFrameHonoraires::Avantages);
    ASSERT_EQ(f.Adaptateur(TFrameHonoraires::Avantages)->Count(), 1);
    // Column 0 takes the code and column 1 the amount. FixedRows() is the index of the first row
    // below the headings.
    g->EcrireTexteEdition(0, g->FixedRows(), QStringLiteral("02"));
    g->EcrireTexteEdition(1, g->FixedRows(), QStringLiteral("150,25"));
    f.Valider();
    EXPECT_EQ(Honoraires(bh), (QStringList{"43||0", "33|02|150.25", "35||0"}));
    // This counts the fees of the whole declaration, other beneficiaries' included, so the
    // deletion is checked as one less and not against a fixed number.
    const int enCache = Cache->GetHonoraires(DsnId).Count();

    // The benefit deleted: gone from the base and the cache.
    Messages.Effacer();
    f.ActionSupprimerHonoraire(TFrameHonoraires::Avantages)->trigger();
    EXPECT_EQ(Messages.Messages, QStringList{QStringLiteral("Voulez-vous supprimer cet avantage en nature ?")});
    EXPECT_EQ(Honoraires(bh), (QStringList{"43||0", "35||0"}));
    EXPECT_EQ(Cache->GetHonoraires(DsnId).Count(), enCache - 1);
    // It was the only benefit, so there is nothing left to delete in that group.
    EXPECT_FALSE(f.ActionSupprimerHonoraire(TFrameHonoraires::Avantages)->isEnabled());

    // The beneficiary deleted: its fees go with it, in the base and the cache.
    Messages.Effacer();
    f.ActionSupprimer()->trigger();
    EXPECT_EQ(Messages.Messages, QStringList{TFrameHonoraires::QuestionSuppressionBeneficiaire});
    EXPECT_EQ(Valeur(QStringLiteral("SELECT COUNT(*) FROM BENEFICIAIRE_HONORAIRE WHERE BH_ID = %1").arg(bh)),
              QStringLiteral("0"));
    EXPECT_TRUE(Honoraires(bh).isEmpty());
    for (const auto& h : Cache->GetHonoraires(DsnId))
        EXPECT_NE(h->BeneficiaireHonoraireId(), bh.toLongLong());
}

TEST_F(MariaDbHonoraires, AReadOnlyDeclarationOffersNothingAndStoresNothing)
{
    // Written before Charger, since the frame takes the declaration's state when it is loaded.
    Sql(QStringLiteral("UPDATE DSN SET DSN_I_ETAT = 40 WHERE DSN_ID = %1").arg(DsnId));
    const QStringList avant = Beneficiaires();
    TFrameHonoraires& f = Charger();
    // With beneficiaries in the list, the disabled actions below cannot be put down to an empty
    // one.
    ASSERT_GT(f.AdaptateurBeneficiaires()->Count(), 0);
    EXPECT_FALSE(f.GroupBoxBeneficiaire()->isEnabled());
    EXPECT_FALSE(f.ActionAjouter()->isEnabled());
    EXPECT_FALSE(f.ActionInclure()->isEnabled());
    EXPECT_FALSE(f.ActionSupprimer()->isEnabled());
    for (auto g : {TFrameHonoraires::Remunerations, TFrameHonoraires::Avantages, TFrameHonoraires::Indemnites}) {
        EXPECT_FALSE(f.ActionAjouterHonoraire(g)->isEnabled());
        TQELLiveGrid& grille = *f.Grille(g);
        bool lectureSeule = false;
        // Asks the grid's handler directly about its first data cell. The flag starts at false, so
        // only the handler can have turned it to true.
        grille.SurGetLectureSeule(grille, 0, grille.FixedRows(), lectureSeule);
        EXPECT_TRUE(lectureSeule);
    }
    // setText works even on a disabled edit. Valider thus meets a changed text, and must neither
    // throw nor store it.
    Edit("EditNom")->setText(QStringLiteral("Jamais"));
    f.Valider();
    EXPECT_EQ(Beneficiaires(), avant);
}

TEST_F(MariaDbHonoraires, Captures)
{
    // A beneficiary with one fee in each group.
    const QString bh =
        Valeur(QStringLiteral("SELECT MIN(BH_ID) FROM BENEFICIAIRE_HONORAIRE WHERE DSN_ID = %1").arg(DsnId));
    ASSERT_FALSE(bh.isEmpty());
    // The fees are deleted before the insertion, so the pictures show these four whatever the
    // builder had made. The company fields are emptied to leave a person's identity alone.
    Sql(QStringLiteral("UPDATE BENEFICIAIRE_HONORAIRE SET BH_NOM = 'Durand', BH_PRENOM = 'Anne', BH_RAISON_SOCIALE "
                       "= '', BH_SIREN = '', BH_NIC = '', BH_CODE_TAUX = '01', BH_PAYS = 'FR', BH_R_TVA_DROIT_AUTEUR "
                       "= 1234.5, BH_I_MILLESIME = 2023 WHERE BH_ID = %1; DELETE FROM HONORAIRE WHERE BH_ID = %1; "
                       "INSERT INTO HONORAIRE (BH_ID, HON_TYPE_HONORAIRE, HON_CODE, HON_R_MONTANT) VALUES (%1, "
                       "'43', '01', 2500), (%1, '43', '06', 800), (%1, '33', '02', 150.25), (%1, '35', '01', 320)")
            .arg(bh));
    QTemporaryDir images;
    for (const bool sombre : {false, true}) {
        // The theme is applied before Charger, so the frame is built under it.
        TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, sombre, false);
        TFrameHonoraires& f = Charger();
        f.AdaptateurBeneficiaires()->Locate(QStringLiteral("Id"), bh.toLongLong());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        qeltest::CapturerFenetre(
            f, QStringLiteral("dsn-honoraires") + (sombre ? QStringLiteral("-sombre") : QStringLiteral("-clair")),
            images.path());
    }
    // The theme belongs to an instance shared by the whole process, so the light one is put back
    // for the tests that follow.
    TDataModuleTheme::ObtenirInstance()->AppliquerTheme(tasPaie, false, false);
}

} // namespace
