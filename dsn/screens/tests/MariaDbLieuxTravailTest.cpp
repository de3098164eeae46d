// The work-places dialog on a declaration of the stand-in's builder: the
// uses that refuse a deletion (the declaration's declared contracts, the
// file's contracts, a work-place change naming the id among its dated
// values; another declaration's contracts and the service lines, which the
// service refuses) against the test's own rows, adding then cancelling or closing,
// and the country and nature rules of the frame.
#include "dsn/screens/fenetre/FormGestionLieuxTravail.h"
#include "dsn/screens/frames/FrameLieuTravail.h"
#include "dsn/screens/tests/FenetreDsnEssai.h"
#include "ui/stringgrids/FormChoixListe.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// Fixture that holds one dialog at a time. SetUp leaves work places 123 and 12 with no row naming
// them; a test then writes its own uses with Sql() and calls Dialogue() afterwards, so that the
// dialog reads them from a fresh cache.
class MariaDbLieuxTravail : public qeltest::FenetreDsnEssai
{
protected:
    void SetUp() override
    {
        // A fatal assertion in the base's SetUp only leaves that function, so the failure is
        // checked here before any statement runs on a fixture that is not ready.
        FenetreDsnEssai::SetUp();
        if (HasFatalFailure())
            return;
        // CountryAndNatureRules counts on exactly these two natures, index 1 of the combo box
        // being stored as 02, and on the countries below.
        DefinirListe(QStringLiteral("S21.G00.85.010"), QStringLiteral("DSN_EssaiNatureLieu"), {"01", "02"});
        DefinirListe(QStringLiteral("S21.G00.85.006"), QStringLiteral("DSN_EssaiPays"), {"BE", "FR", "RE"});
        // Two work places of known ids, nothing naming them yet.
        Sql(QStringLiteral("INSERT INTO LIEU_TRAVAIL (LT_ID, LT_CODE, LT_LIB_VOIE, LT_LOCALITE) VALUES (123, "
                           "'L123', '1 rue Haute', 'Bourges'), (12, 'L12', '2 rue Basse', 'Vierzon')"));
        // Clears every reference at once, since a contract already pointing at 123 would make a
        // deletion fail for a reason the test did not set up.
        Sql(QStringLiteral(
            "UPDATE CONTRAT SET LT_ID = 0, CON_ETABLISSEMENT_UTIL_ID = 0; UPDATE DECLARATION_CONTRAT "
            "SET LT_ID = 0, DECO_ETABLISSEMENT_UTIL_ID = 0; UPDATE LIGNE_SERVICE SET LT_ID = 0; DELETE FROM "
            "LISTE_DECLARATION_MODIF_CONTRAT"));
    }

    // A new dialog on a new cache (the statements of the test seen).
    TFormGestionLieuxTravail& Dialogue()
    {
        // Released from the dependent to what it depends on: the dialog was prepared on the cache,
        // and the cache reads through the service. Connecter() then sets up new ones.
        Form.reset();
        Cache.reset();
        Service.reset();
        Connecter();
        // The declaration is fetched again too, because Preparer() receives it beside the cache
        // and the old one dates from before the test's statements.
        Dsn = Service->RecupDsnDossier(DsnId);
        Form = std::make_unique<TFormGestionLieuxTravail>();
        Form->Preparer(*Cache, *Dsn);
        return *Form;
    }

    // Each row comes back as its columns joined by a bar, such as 123|L123. The order by id lets
    // two snapshots be compared whole.
    QStringList Lieux() { return Sql(QStringLiteral("SELECT LT_ID, LT_CODE FROM LIEU_TRAVAIL ORDER BY LT_ID")); }

    void TearDown() override
    {
        // Left to the destructor, the dialog would outlive the base's teardown, so it goes before
        // the objects it was prepared on.
        Form.reset();
        FenetreDsnEssai::TearDown();
    }

    std::unique_ptr<TFormGestionLieuxTravail> Form;
};

TEST_F(MariaDbLieuxTravail, AUsedWorkPlaceIsNotDeleted)
{
    const QString contratDecl =
        Valeur(QStringLiteral("SELECT MIN(DECO_ID) FROM DECLARATION_CONTRAT WHERE DSN_ID = %1").arg(DsnId));
    const struct
    {
        const char* Nom;
        QString Usage; // the statement that makes the use
        qint64 Lieu;   // the work place deleted
        // ParLeService is tested first and settles the expected messages by itself; Refuse only
        // tells apart the two other outcomes.
        bool Refuse;
        // The refusal comes from the service (a use the dialog cannot
        // see), after the question.
        bool ParLeService = false;
    } cas[] = {
        {"contrat déclaré, lieu",
         QStringLiteral("UPDATE DECLARATION_CONTRAT SET LT_ID = 123 WHERE DECO_ID = %1").arg(contratDecl), 123, true},
        {"contrat déclaré, établissement utilisateur",
         QStringLiteral("UPDATE DECLARATION_CONTRAT SET DECO_ETABLISSEMENT_UTIL_ID = 123 WHERE DECO_ID = %1")
             .arg(contratDecl),
         123, true},
        {"contrat du dossier, lieu", QStringLiteral("UPDATE CONTRAT SET LT_ID = 123 LIMIT 1"), 123, true},
        {"contrat du dossier, établissement utilisateur",
         QStringLiteral("UPDATE CONTRAT SET CON_ETABLISSEMENT_UTIL_ID = 123 LIMIT 1"), 123, true},
        {"historique du lieu 123",
         QStringLiteral("INSERT INTO LISTE_DECLARATION_MODIF_CONTRAT (DECO_ID, LDMC_RUBRIQUE, LDMC_DATE_VALEURS) "
                        "VALUES (%1, 'S21.G00.41.013', '20240301=123')")
             .arg(contratDecl),
         123, true},
        {"contrat déclaré d'une autre déclaration",
         QStringLiteral("UPDATE DECLARATION_CONTRAT SET LT_ID = 123 WHERE DSN_ID = %1 LIMIT 1").arg(AutreDsnId), 123,
         true, true},
        {"ligne de service", QStringLiteral("UPDATE LIGNE_SERVICE SET LT_ID = 123 LIMIT 1"), 123, true, true},
        {"historique d'une autre rubrique",
         QStringLiteral("INSERT INTO LISTE_DECLARATION_MODIF_CONTRAT (DECO_ID, LDMC_RUBRIQUE, LDMC_DATE_VALEURS) "
                        "VALUES (%1, 'S21.G00.41.016', '20240301=123')")
             .arg(contratDecl),
         123, false},
        {"historique du lieu 123, lieu 12 supprimé",
         QStringLiteral("INSERT INTO LISTE_DECLARATION_MODIF_CONTRAT (DECO_ID, LDMC_RUBRIQUE, LDMC_DATE_VALEURS) "
                        "VALUES (%1, 'S21.G00.41.013', '20240301=123')")
             .arg(contratDecl),
         12, false},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        // The cases share one database, so each starts by putting back a work place that the case
        // before may have deleted. IGNORE skips the ids still there.
        Sql(QStringLiteral("INSERT IGNORE INTO LIEU_TRAVAIL (LT_ID, LT_CODE) VALUES (123, 'L123'), (12, 'L12')"));
        Sql(QStringLiteral(
            "UPDATE CONTRAT SET LT_ID = 0, CON_ETABLISSEMENT_UTIL_ID = 0; UPDATE DECLARATION_CONTRAT "
            "SET LT_ID = 0, DECO_ETABLISSEMENT_UTIL_ID = 0; UPDATE LIGNE_SERVICE SET LT_ID = 0; DELETE FROM "
            "LISTE_DECLARATION_MODIF_CONTRAT"));
        Sql(c.Usage);
        TFormGestionLieuxTravail& f = Dialogue();
        // The deletion acts on the current row, so a failed search must stop the test before
        // another work place is deleted instead.
        ASSERT_TRUE(f.Adaptateur()->Locate(QStringLiteral("Id"), QVariant::fromValue(c.Lieu)));
        Messages.Effacer();
        f.ActionSupprimer()->trigger();
        const QString id = QString::number(c.Lieu);
        // Whole entries are compared: for id 12 the text is 12|L12, which the remaining 123|L123
        // cannot satisfy.
        const bool present = Lieux().contains(id + QStringLiteral("|L") + id);
        if (c.ParLeService) {
            // Fatal, because both entries are indexed just below. The question comes first as the
            // dialog saw no use; the refusal follows once the service was asked.
            ASSERT_EQ(Messages.Messages.size(), 2) << Messages.Messages.join(u'|').toStdString();
            EXPECT_EQ(Messages.Messages[0], TFormGestionLieuxTravail::QuestionSuppression);
            EXPECT_TRUE(Messages.Messages[1].contains(TFormGestionLieuxTravail::MessageUtilise))
                << Messages.Messages[1].toStdString();
            EXPECT_TRUE(present);
        } else if (c.Refuse) {
            // A use the dialog finds by itself gives the refusal alone, with no question before
            // it.
            EXPECT_EQ(Messages.Messages, QStringList{TFormGestionLieuxTravail::MessageUtilise});
            EXPECT_TRUE(present);
        } else {
            // Two cases end here. A value 123 dated under another rubric is not a work place, and
            // 20240301=123 must not count as a use of 12, as a plain search for the text 12 would
            // have it.
            EXPECT_EQ(Messages.Messages, QStringList{TFormGestionLieuxTravail::QuestionSuppression});
            EXPECT_FALSE(present);
            // The entity must have left the cache as well as the table.
            EXPECT_FALSE(Cache->LieuxTravail().Trouver([&](const TLieuTravail& l) { return l.Id() == c.Lieu; }));
        }
    }
}

TEST_F(MariaDbLieuxTravail, AddThenCancelOrClose)
{
    const QStringList avant = Lieux();
    TFormGestionLieuxTravail& f = Dialogue();
    const int n = f.Adaptateur()->Count();
    f.ActionAjouter()->trigger();
    ASSERT_TRUE(f.ModeEdition()) << Messages.Messages.join(u'|').toStdString();
    EXPECT_EQ(f.Adaptateur()->Count(), n + 1);
    f.Frame()->EditCode()->setText(QStringLiteral("PERDU"));
    // Cancelling has to undo the add in three places: the adapter's row, the cache's entity and
    // the table, checked against the snapshot.
    f.Annuler();
    EXPECT_FALSE(f.ModeEdition());
    EXPECT_EQ(f.Adaptateur()->Count(), n);
    EXPECT_EQ(Cache->LieuxTravail().Count(), n);
    EXPECT_EQ(Lieux(), avant);

    Messages.Effacer();
    f.ActionAjouter()->trigger();
    ASSERT_TRUE(f.ModeEdition()) << Messages.Messages.join(u'|').toStdString();
    f.Frame()->EditCode()->setText(QStringLiteral("NOUVEAU"));
    f.Frame()->EditVoie()->setText(QStringLiteral("3 place du Marché"));
    // Closing during an entry stores it, unlike Annuler().
    f.close();
    EXPECT_FALSE(f.ModeEdition());
    // The snapshot's entries are cut at the first bar, 123|L123 giving 123, then joined with
    // commas, so the query returns only rows added since. SetUp inserts two work places, which
    // keeps the NOT IN list from being empty.
    EXPECT_EQ(Sql(QStringLiteral("SELECT LT_CODE, LT_LIB_VOIE FROM LIEU_TRAVAIL WHERE LT_ID NOT IN (%1)")
                      .arg(QStringList(avant)
                               .replaceInStrings(QRegularExpression(QStringLiteral("\\|.*")), QString())
                               .join(u','))),
              QStringList{QStringLiteral("NOUVEAU|3 place du Marché")});
    EXPECT_EQ(Cache->LieuxTravail().Count(), n + 1);
}

TEST_F(MariaDbLieuxTravail, CountryAndNatureRules)
{
    TFormGestionLieuxTravail& f = Dialogue();
    ASSERT_TRUE(f.Adaptateur()->Locate(QStringLiteral("Id"), QVariant::fromValue(qint64(123))));
    Messages.Effacer();
    f.ActionModifier()->trigger();
    ASSERT_TRUE(f.ModeEdition()) << Messages.Messages.join(u'|').toStdString();
    TFrameLieuTravail& fr = *f.Frame();
    // An empty country counts as France, and so does RE. BE comes back last because the stored row
    // checked at the end must be a foreign one.
    const struct
    {
        const char* Pays;
        bool France;
    } pays[] = {{"BE", false}, {"FR", true}, {"", true}, {"RE", true}, {"BE", false}};
    for (const auto& p : pays) {
        SCOPED_TRACE(p.Pays);
        fr.EditCP()->setText(QStringLiteral("18000"));
        fr.EditDistributionEtranger()->setText(QStringLiteral("B-1000"));
        // Through the previous country first, so that the change is seen.
        fr.Pays()->SetCode(QStringLiteral("XX"));
        // The switch to XX may itself empty a field, so both are filled again before the country
        // under test. With FR, 18000 stays and B-1000 is cleared; with BE it is the reverse.
        fr.EditCP()->setText(QStringLiteral("18000"));
        fr.EditDistributionEtranger()->setText(QStringLiteral("B-1000"));
        fr.Pays()->SetCode(QString::fromLatin1(p.Pays));
        EXPECT_EQ(fr.EditCP()->isEnabled(), p.France);
        EXPECT_EQ(fr.EditDistributionEtranger()->isEnabled(), !p.France);
        EXPECT_EQ(fr.EditCP()->text(), p.France ? QStringLiteral("18000") : QString());
        EXPECT_EQ(fr.EditDistributionEtranger()->text(), p.France ? QString() : QStringLiteral("B-1000"));
    }
    // The code's label follows the nature chosen.
    ASSERT_EQ(fr.ComboBoxNature()->count(), 2);
    // Going 1, 0, 1 makes the label change in both directions, rather than match a text it already
    // had.
    for (const auto& [index, libelle] : {std::pair{1, "Code"}, {0, "SIRET"}, {1, "Code"}}) {
        fr.ComboBoxNature()->setCurrentIndex(index);
        EXPECT_EQ(fr.LabelCode()->text(), QString::fromLatin1(libelle)) << index;
    }
    // Ok stores what was typed.
    f.Ok();
    // BE and index 1 were the last choices. CONCAT gives NULL as soon as one part is NULL, so this
    // match also shows that the cleared postal code is stored as an empty text.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT CONCAT(LT_PAYS, '|', LT_CODE_DISTRIB, '|', LT_CODE_POSTAL, '|', "
                                    "LT_NATURE) FROM LIEU_TRAVAIL WHERE LT_ID = 123")),
              QStringLiteral("BE|B-1000||02"));
}

} // namespace
