// The value lists of the DSN rubrics and the labels of their codes, from the
// reference lists of the session cache over the in-memory service.
#include "dsn/model/cache/ValeursDsn.h"
#include "dsn/model/tests/ReferencesEssai.h"

using namespace qeltest;

namespace {

// Runs the look-ups that turn a rubric, a phase and a code into a label, a list of rows or sorted
// "code=label" strings. A rubric's definition for the phase names a value list, in which the code
// is then sought; CodeCotisation leads to the personnel type codes instead. SetUp fills the
// in-memory service and the tests read it through caches built over it. Rows are read once and
// shared between caches, so a test stores its own rows before the first look-up, or drops the
// cache afterwards.
class ValeursDsnTest : public ::testing::Test
{
protected:
    void SetUp() override { SemerReferences(Service); }

    // Must outlive the caches, which are locals of the tests and hold its address.
    TServiceQelPaieMemoire Service;
};

TEST_F(ValeursDsnTest, LibellesDesCodes)
{
    TCacheQelPaie cache(&Service, false);
    struct Cas
    {
        const char* Nom;
        QString Segment;
        QString Valeur;
        qint32 Phase;
        // Longest label allowed, counting the code, the separator and the dots; zero or less sets
        // no limit.
        qint32 TailleMax;
        QString Attendu;
    };
    // The rubric is checked before the code. An empty code therefore gives an empty label only
    // when the rubric is defined for the phase; otherwise the "Segment non trouvé" text comes back
    // with nothing in front of the dash.
    const std::vector<Cas> cas{
        {"code de phase 3", NatureContrat, "01", 3, 0, "01 - Contrat à durée indéterminée de droit privé"},
        {"le même code en phase 2", NatureContrat, "01", 2, 0, "01 - CDI (phase 2)"},
        {"rubrique absente de la phase", MotifRecours, "01", 2, 0, "01 - Segment non trouvé (S21.G00.40.021)"},
        {"rubrique absente, code vide", MotifRecours, "", 2, 0, " - Segment non trouvé (S21.G00.40.021)"},
        {"chemin comparé exactement", "s21.g00.40.007", "01", 3, 0, "01 - Segment non trouvé (s21.g00.40.007)"},
        {"code vide", NatureContrat, "", 3, 0, ""},
        {"code absent de la liste", NatureContrat, "99", 3, 0, "99 - Valeur DSN incorrecte"},
        {"code d'une autre phase", NatureContrat, "90", 3, 0, "90 - Valeur DSN incorrecte"},
        {"code comparé exactement", NatureContrat, "1", 3, 0, "1 - Valeur DSN incorrecte"},
        {"première ligne du code", NatureContrat, "02", 3, 0, "02 - Contrat à durée déterminée de droit privé"},
        {"première définition de la rubrique", NatureContrat, "77", 3, 0, "77 - Valeur DSN incorrecte"},
        {"code type de personnel", CodeCotisation, "027", 3, 0, "027 - Contribution au dialogue social"},
        {"premier code type de personnel", CodeCotisation, "100", 3, 0, "100 - Cas général"},
        {"code type de personnel absent", CodeCotisation, "999", 3, 0, "999 - Valeur DSN incorrecte"},
        {"code type de personnel, rubrique hors phase", CodeCotisation, "027", 2, 0,
         "027 - Segment non trouvé (S21.G00.81.001)"},
        {"court, non raccourci", NatureContrat, "10", 3, 75, "10 - Contrat de mission"},
        {"juste à la limite", NatureContrat, "10", 3, 23, "10 - Contrat de mission"},
        {"raccourci au mot", NatureContrat, "03", 3, 75,
         "03 - Contrat de travail temporaire conclu pour le remplacement d'un..."},
        {"limite de 0: entier", NatureContrat, "03", 3, 0, "03 - " + LibelleLong},
        {"limite négative: entier", NatureContrat, "03", 3, -1, "03 - " + LibelleLong},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        const QString libelle = LibelleDsnSegment(cache, c.Segment, c.Valeur, c.Phase, c.TailleMax);
        EXPECT_EQ(libelle, c.Attendu);
        // Label 03 is 5 + 90 = 95 characters with its code, over the limit of 75. It is cut after
        // a whole word and the dots are added, which gives 70 characters, so the result may be
        // shorter than the limit but not longer. "10 - Contrat de mission" is exactly 23
        // characters and stays whole at a limit of 23.
        if (c.TailleMax > 0) {
            EXPECT_LE(libelle.size(), c.TailleMax);
        }
    }
    // The long label of the fixture is the 90 characters the shortening is
    // meant for.
    EXPECT_EQ(LibelleLong.size(), 90);
}

TEST_F(ValeursDsnTest, ListeDesValeursDuneRubrique)
{
    TCacheQelPaie cache(&Service, false);
    // Flattens the rows to strings so that one comparison covers order, duplicates and labels.
    auto valeurs = [](const TQelListeAbstraite<TListeDsn>& L) {
        QStringList codes;
        for (const auto& l : L)
            codes << l->Valeur() + QLatin1Char('=') + l->Lib();
        return codes;
    };
    const auto phase3 = ListeValeurDSN(cache, NatureContrat, 3);
    // A missing definition gives a null pointer, so the test must stop here rather than
    // dereference it below.
    ASSERT_TRUE(phase3);
    // The reference list's order, duplicates and second rows kept.
    EXPECT_EQ(valeurs(*phase3),
              QStringList({"10=Contrat de mission", "01=Contrat à durée indéterminée de droit privé",
                           "02=Contrat à durée déterminée de droit privé", "10=Contrat de mission",
                           "02=Second libellé de 02", "03=" + LibelleLong}));
    // The result must not own its rows, because the cache's list holds the same ones.
    EXPECT_FALSE(phase3->OwnsObjects());
    // The cache's very rows.
    EXPECT_EQ(phase3->Partage(1), cache.ListeDsns().Partage(1));
    const auto phase2 = ListeValeurDSN(cache, NatureContrat, 2);
    ASSERT_TRUE(phase2);
    EXPECT_EQ(valeurs(*phase2), QStringList({"01=CDI (phase 2)", "90=Autre contrat (phase 2)"}));
    // Null, not an empty list, is the answer both for a rubric without a definition in this phase
    // and for an unknown one. Callers have to test the pointer before walking the list.
    EXPECT_EQ(ListeValeurDSN(cache, MotifRecours, 2), nullptr);
    EXPECT_EQ(ListeValeurDSN(cache, QStringLiteral("S99.G00.00.001"), 3), nullptr);

    // Takes no phase, unlike ListeValeurDSN: the rows stand at the same positions as in the
    // cache's own list.
    const auto codes = ListeCodeTypePers(cache);
    ASSERT_EQ(codes->Count(), 3);
    EXPECT_FALSE(codes->OwnsObjects());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(codes->Partage(i), cache.CodesTypePers().Partage(i));
}

TEST_F(ValeursDsnTest, ListeDeChaines)
{
    TCacheQelPaie cache(&Service, false);
    struct Cas
    {
        const char* Nom;
        QString Rubrique;
        qint32 Phase;
        QStringList Attendu;
    };
    // The whole "code=label" string decides what is a duplicate: the two identical rows of code 10
    // become one entry, while the two labels of 02 both stay. The sort follows French collation,
    // where an ordinal one would give E, F, a, b, é. The phase does not matter for CodeCotisation
    // here, although LibelleDsnSegment answers "Segment non trouvé" for the same rubric in phase
    // 2.
    const std::vector<Cas> cas{
        {"phase 3, doublon retiré",
         NatureContrat,
         3,
         {"01=Contrat à durée indéterminée de droit privé", "02=Contrat à durée déterminée de droit privé",
          "02=Second libellé de 02", "03=" + LibelleLong, "10=Contrat de mission"}},
        {"phase 2", NatureContrat, 2, {"01=CDI (phase 2)", "90=Autre contrat (phase 2)"}},
        {"collation française sans casse",
         ModeExercice,
         3,
         {"a=Mode a", "b=Mode b", "E=Mode E", "é=Mode é", "F=Mode F"}},
        {"codes types de personnel, toute phase",
         CodeCotisation,
         2,
         {"027=Contribution au dialogue social", "100=Cas général", "100=Doublon de 100"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        EXPECT_EQ(StringListeValeurDSN(cache, c.Rubrique, c.Phase), c.Attendu);
        EXPECT_EQ(TrouverStringListeValeurDSN(cache, c.Rubrique, c.Phase), c.Attendu);
    }

    struct Erreur
    {
        const char* Nom;
        QString Rubrique;
        qint32 Phase;
        QString Message;
        // True when the exception must be an EListError: the rubric is valid but has no values in
        // this phase. A rubric that is unknown, or written in another case, must raise some other
        // type.
        bool ErreurDeListe;
    };
    const std::vector<Erreur> erreurs{
        {"rubrique inconnue", "S99.G00.00.001", 3, "\"S99.G00.00.001\" n'est pas une rubrique DSN valide.", false},
        {"rubrique de casse différente", "s21.g00.40.007", 3, "\"s21.g00.40.007\" n'est pas une rubrique DSN valide.",
         false},
        {"rubrique hors phase", MotifRecours, 2, "Les valeurs de la rubrique \"S21.G00.40.021\" sont introuvables",
         true},
    };
    for (const Erreur& e : erreurs) {
        SCOPED_TRACE(e.Nom);
        // The look-up that does not raise answers nothing where the other
        // raises.
        EXPECT_EQ(TrouverStringListeValeurDSN(cache, e.Rubrique, e.Phase), std::nullopt);
        try {
            StringListeValeurDSN(cache, e.Rubrique, e.Phase);
            ADD_FAILURE() << "aucune erreur";
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message(), e.Message);
            // The catch by reference keeps the real type, and a pointer cast gives null instead of
            // throwing, so the check fails both when EListError is missing and when it is not
            // expected.
            EXPECT_EQ(dynamic_cast<const EListError*>(&E) != nullptr, e.ErreurDeListe);
        }
    }
}

// Two values that differ only by case: the sorted list keeps one, the first
// in the ordinal order of codes.
TEST_F(ValeursDsnTest, EntreesEgalesSansCasse)
{
    SemerControle(Service, QStringLiteral("S21.G00.40.099"), 3, QStringLiteral("DSN_Casse"));
    SemerValeur(Service, QStringLiteral("DSN_Casse"), 3, QStringLiteral("a"), QStringLiteral("x"));
    // Stored after "a" on purpose: A (65) comes before a (97) in ordinal order, so keeping "A=X"
    // shows that the order of storage does not decide.
    SemerValeur(Service, QStringLiteral("DSN_Casse"), 3, QStringLiteral("A"), QStringLiteral("X"));
    TCacheQelPaie cache(&Service, false);
    EXPECT_EQ(StringListeValeurDSN(cache, QStringLiteral("S21.G00.40.099"), 3), QStringList{"A=X"});
}

// The look-ups are shared by the caches like their lists, and dropped with
// them: a row stored behind the caches appears only after the drop.
TEST_F(ValeursDsnTest, IndexPartagesEtAbandonnes)
{
    TCacheQelPaie premier(&Service, false);
    TCacheQelPaie second(&Service, false);
    // Equal addresses show that the second cache took the existing index instead of building its
    // own.
    EXPECT_EQ(premier.IndexListeDsns().get(), second.IndexListeDsns().get());
    EXPECT_EQ(premier.IndexDsnControles().get(), second.IndexDsnControles().get());
    EXPECT_EQ(premier.IndexListeDsns()->Liste(), &premier.ListeDsns());
    EXPECT_EQ(premier.IndexCodesTypePers().get(), second.IndexCodesTypePers().get());

    // The lists and indexes have been read by now, so these three rows reach only the service.
    // Stored before the first reads above, they would be found at once and the checks before the
    // drop would fail.
    SemerValeur(Service, QStringLiteral("DSN_Nature_Contrat"), 3, QStringLiteral("55"), QStringLiteral("Nouveau"));
    SemerControle(Service, QStringLiteral("S21.G00.40.098"), 3, QStringLiteral("DSN_Nature_Contrat"));
    SemerCodeTypePers(Service, QStringLiteral("555"), QStringLiteral("Nouveau code"));
    EXPECT_EQ(LibelleDsnSegment(second, NatureContrat, QStringLiteral("55"), 3), "55 - Valeur DSN incorrecte");
    EXPECT_EQ(LibelleDsnSegment(second, CodeCotisation, QStringLiteral("555"), 3), "555 - Valeur DSN incorrecte");
    EXPECT_EQ(ListeValeurDSN(second, QStringLiteral("S21.G00.40.098"), 3), nullptr);

    // This copy shares ownership of the old index and keeps it alive through the drop. Its address
    // then cannot be reused, which makes the later comparison with the new index meaningful.
    const auto ancien = premier.IndexListeDsns();
    // Dropped through one cache, read again through the other: the label, the personnel code and
    // the new rubric must all appear in "second".
    premier.InvaliderCache(TNiveauCache::tncCommunStd);
    EXPECT_EQ(LibelleDsnSegment(second, NatureContrat, QStringLiteral("55"), 3), "55 - Nouveau");
    EXPECT_EQ(LibelleDsnSegment(second, CodeCotisation, QStringLiteral("555"), 3), "555 - Nouveau code");
    ASSERT_NE(ListeValeurDSN(second, QStringLiteral("S21.G00.40.098"), 3), nullptr);
    EXPECT_NE(second.IndexListeDsns().get(), ancien.get());
    EXPECT_EQ(second.IndexListeDsns()->Liste(), &second.ListeDsns());
    // The old index still answers from its own list.
    EXPECT_EQ(ancien->Trouver(QStringLiteral("DSN_Nature_Contrat"), QStringLiteral("55"), 3), nullptr);
    // Finding 01 shows that the null for 55 comes from old content, not from an index that was
    // emptied.
    EXPECT_NE(ancien->Trouver(QStringLiteral("DSN_Nature_Contrat"), QStringLiteral("01"), 3), nullptr);
}

} // namespace
