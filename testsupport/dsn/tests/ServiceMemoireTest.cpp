// The in-memory data service: the conformance suite, then what is its own
// (identifiers above 32 bits, insertion order, removal of a DSN with its
// rows).
#include "testsupport/dsn/ConformiteServiceQelPaie.h"
#include "testsupport/dsn/ServiceQelPaieMemoire.h"

namespace {

// The type parameter of the conformance suites: Creer gives them a new service, and Semer places a
// row through the concrete class, since they otherwise know only the abstract one.
struct TFabriqueMemoire
{
    static std::unique_ptr<TServiceQelPaieAbstrait> Creer() { return std::make_unique<TServiceQelPaieMemoire>(); }
    template <class C>
    static void Semer(TServiceQelPaieAbstrait& S, C& E)
    {
        // A cast to a reference throws std::bad_cast if the service is of another class, so only
        // services made by Creer belong here.
        dynamic_cast<TServiceQelPaieMemoire&>(S).Semer(E);
    }
};

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Memoire, ConformiteGrille, TTypesConformiteGrille<TFabriqueMemoire>,
                               TNomsConformiteGrille);
INSTANTIATE_TYPED_TEST_SUITE_P(Memoire, ConformiteService, ::testing::Types<TFabriqueMemoire>);

TEST(ServiceMemoireTest, IdsAuDelaDe32BitsEtOrdreDInsertion)
{
    TServiceQelPaieMemoire s;
    std::vector<qint64> ids;
    // Neither ascending nor descending, so a list sorted by label would not pass for insertion
    // order.
    for (const char* code : {"C", "A", "B"}) {
        TCaisse caisse;
        caisse.SetLibelle(QString::fromLatin1(code));
        s.AjouterCaisse(caisse);
        // Read after the addition, which writes the new identifier into the object passed.
        ids.push_back(caisse.Id());
    }
    // The first is 4294967297; kept in 32 bits it would come back as 1.
    EXPECT_EQ(ids, (std::vector<qint64>{(qint64(1) << 32) + 1, (qint64(1) << 32) + 2, (qint64(1) << 32) + 3}));
    const auto caisses = s.RecupCaisses();
    EXPECT_EQ(conformite::Ids(*caisses), ids);
    EXPECT_EQ(caisses->Items(0)->Libelle(), QStringLiteral("C"));
}

// A DSN taken away takes its rows, direct (declared contract) and through
// parents (payment, remuneration line, activity), and leaves the other
// DSN's rows.
TEST(ServiceMemoireTest, SupprimerDsnRetireSesLignes)
{
    TServiceQelPaieMemoire s;
    const qint64 a = conformite::NouvelleDsn(s);
    const qint64 b = conformite::NouvelleDsn(s);
    std::map<qint64, qint64> activites;
    for (const qint64 dsn : {a, b}) {
        TActivite activite;
        // Gives the activity its parents under this DSN; the activity itself carries no DsnId. The
        // counts below rest on one payment and one remuneration for each DSN: two of each before
        // the removal, one after.
        conformite::Attacher(s, activite, dsn);
        s.AjouterActivite(activite);
        activites[dsn] = activite.Id();
        TDeclarationContrat dc;
        dc.SetDsnId(dsn);
        s.AjouterDeclarationContrat(dc);
    }
    ASSERT_EQ(s.RecupActivitesParDsnId(a)->Count(), 1);
    // Fetched before the removal, as the same call throws once the DSN is gone.
    const auto dsnA = s.RecupDsnDossier(a);
    s.SupprimerDsn(*dsnA);
    EXPECT_FALSE(s.PresenceDsn(a));
    EXPECT_TRUE(s.PresenceDsn(b));
    // Comparing the identifiers, not just the count, shows that the surviving activity is the one
    // of b.
    EXPECT_EQ(conformite::Ids(*s.RecupActivites()), std::vector<qint64>{activites[b]});
    EXPECT_EQ(s.RecupVersements()->Count(), 1);
    EXPECT_EQ(s.RecupRemunerations()->Count(), 1);
    EXPECT_EQ(s.RecupDeclarationContrats()->Count(), 1);
    EXPECT_EQ(s.RecupActivitesParDsnId(b)->Count(), 1);
    try {
        s.RecupDsnDossier(a);
        ADD_FAILURE() << "pas d'exception";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Aucune dsn existant avec l'id %1").arg(a));
    }
}
