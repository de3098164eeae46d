// Declarations made up from a seed by the stand-in, read back through the
// bridge data service and a session cache.
#include "dsn/bridge/standin/donnees/AccesDonneesDsn.h"
#include "dsn/bridge/standin/donnees/ConstructeurDeclarationDsn.h"
#include "testsupport/dsn/ServiceCTEssai.h"
#include "dsn/model/cache/CacheQelPaie.h"

namespace {

class MariaDbConstructeurDeclaration : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TBasesServiceCT::EnregistrerComposant();
        ASSERT_TRUE(Bases.Preparer()) << "serveur MariaDB privé absent (QEL_MARIADB_ENV)";
    }
    void TearDown() override { TBasesServiceCT::OublierComposant(); }

    TDeclarationDsnConstruite Construire(const QString& Base, const TOptionsDeclarationDsn& Options)
    {
        return Bases.Construire(Base, Options);
    }

    // Each table of the DSN base with its checksum, ids included.
    QStringList Sommes(const QString& Base)
    {
        const QStringList tables =
            Bases.Sql(Base,
                      QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = DATABASE() "
                                     "AND table_name <> 'parametre' ORDER BY table_name"));
        return Bases.Sql(Base, QStringLiteral("CHECKSUM TABLE ") + tables.join(QStringLiteral(", ")));
    }

    TBasesServiceCT Bases;
};

} // namespace

// Every list of a DSN holds rows, read through the cache without a failed
// conversion; a block kept for one employee in N is there for the first.
TEST_F(MariaDbConstructeurDeclaration, ChaqueListeDeLaDsnARemplie)
{
    const QString base = Bases.NouvelleBaseDsn();
    TOptionsDeclarationDsn o;
    o.Graine = 7;
    o.NombreSalaries = 6;
    o.NombreDsn = 2;
    const TDeclarationDsnConstruite d = Construire(base, o);
    ASSERT_EQ(d.DsnIds.size(), 2);
    EXPECT_EQ(d.Lignes.value(QStringLiteral("DECLARATION_SALARIE")), 12);
    EXPECT_EQ(d.Lignes.value(QStringLiteral("REMUNERATION")), 24);
    EXPECT_EQ(d.Lignes.value(QStringLiteral("TITRE")), 2);
    EXPECT_EQ(d.Lignes.value(QStringLiteral("PENIBILITE")), 4);
    EXPECT_EQ(d.Lignes.value(QStringLiteral("SALARIE")), 6);

    auto service = Bases.Creer(base);
    TCacheQelPaie cache(service.get(), false);
    TCacheDsnDossier& dsn = cache.TrouverCacheDsn(d.DsnIds[1]);
    for (const TListeCacheDsn& l : TCacheDsnDossier::Listes()) {
        SCOPED_TRACE(l.Operation);
        ASSERT_NO_THROW(l.Lire(dsn));
    }
    EXPECT_EQ(dsn.Versements().Count(), 6);
    EXPECT_EQ(dsn.DeclarationsCaisses().Count(), 4);
#define QEL_ESSAI_NON_VIDE(Propriete, Classe, Operation) EXPECT_GT(dsn.Propriete().Count(), 0) << #Operation;
    QEL_LISTES_CACHE_DSN(QEL_ESSAI_NON_VIDE)
#undef QEL_ESSAI_NON_VIDE
    // The employees' codes, found by code.
    EXPECT_EQ(service->RecupSalarie(QStringLiteral("S00003"))->Code(), QStringLiteral("S00003"));
}

// The same seed gives the same rows; another seed other values.
TEST_F(MariaDbConstructeurDeclaration, LaGraineFaitLesLignes)
{
    TOptionsDeclarationDsn o;
    o.Graine = 11;
    o.NombreSalaries = 3;
    const QString a = Bases.NouvelleBaseDsn(), b = Bases.NouvelleBaseDsn(), c = Bases.NouvelleBaseDsn();
    const TDeclarationDsnConstruite da = Construire(a, o);
    const TDeclarationDsnConstruite db = Construire(b, o);
    o.Graine = 12;
    Construire(c, o);
    EXPECT_EQ(da.Lignes, db.Lignes);
    const QStringList sa = Sommes(a), sb = Sommes(b), sc = Sommes(c);
    ASSERT_FALSE(sa.isEmpty());
    for (int i = 0; i < sa.size(); ++i) {
        EXPECT_EQ(sa[i].section(u'|', 1), sb.value(i).section(u'|', 1)) << sa[i].toStdString();
    }
    EXPECT_NE(sa, sc);
}
