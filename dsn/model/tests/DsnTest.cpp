// The DSN routines: nature and type codes, technical identifiers over the
// in-memory service through the cache, chains of linked declarations.
#include "dsn/model/cache/Dsn.h"
#include "testsupport/dsn/ServiceQelPaieMemoire.h"

namespace {

TEST(DsnTest, CodesDesNaturesEtDesTypes)
{
    for (const qint32 n : {1, 2, 4, 5, 6, 7, 8}) {
        SCOPED_TRACE(n);
        const QString code = NatureDsnVersCode(static_cast<TNatureDsn>(n));
        EXPECT_EQ(code, QStringLiteral("0%1").arg(n));
        EXPECT_EQ(static_cast<qint32>(CodeVersNatureDsn(code)), n);
    }
    for (qint32 t = 0; t < 5; ++t)
        EXPECT_EQ(static_cast<qint32>(CodeVersTypeDsn(QStringLiteral("0%1").arg(t + 1))), t);
    struct Cas
    {
        const char* Texte;
        bool NatureRefusee;
        bool TypeRefuse;
    };
    const std::vector<Cas> cas{{"03", true, false}, {"1", true, true},  {" 01", true, true}, {"01 ", true, true},
                               {"", true, true},    {"09", true, true}, {"06", false, true}, {"0x1", true, true}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Texte);
        const QString texte = QString::fromLatin1(c.Texte);
        if (c.NatureRefusee) {
            try {
                CodeVersNatureDsn(texte);
                ADD_FAILURE() << "nature acceptée";
            } catch (const Exception& E) {
                EXPECT_EQ(E.Message(), texte + QStringLiteral(" n'est pas une nature de DSN correcte."));
            }
        }
        if (c.TypeRefuse) {
            try {
                CodeVersTypeDsn(texte);
                ADD_FAILURE() << "type accepté";
            } catch (const Exception& E) {
                EXPECT_EQ(E.Message(), texte + QStringLiteral(" n'est pas un type de DSN correct."));
            }
        }
    }
}

// Adhesions to complementary bodies numbered 1, 2 and 4 (and others on a
// non-complementary body, and in another DSN): the next is 5; a DSN id above
// 32 bits is used whole.
TEST(DsnTest, IdentifiantsTechniques)
{
    TServiceQelPaieMemoire service;
    auto nouvelleDsn = [&service] {
        TDsnDossier d;
        service.AjouterDsnDossier(d);
        return d.Id();
    };
    const qint64 dsn = nouvelleDsn();
    const qint64 autre = nouvelleDsn();
    ASSERT_GT(dsn, qint64(1) << 32);
    auto caisse = [&service](qint64 Dsn, const char* Type) {
        TDeclarationCaisse c;
        c.SetDsnId(Dsn);
        c.SetTypeCaisseStr(QString::fromLatin1(Type));
        service.AjouterDeclarationCaisse(c);
        return c.Id();
    };
    auto adhesion = [&service](qint64 Caisse, const char* IdTech) {
        TDeclarationContratCaisse a;
        a.SetDeclarationCaisseId(Caisse);
        a.SetIdTech(QString::fromLatin1(IdTech));
        service.AjouterDeclarationContratCaisse(a);
        return a.Id();
    };
    const qint64 compl9 = caisse(dsn, "09");
    const qint64 urssaf = caisse(dsn, "01");
    const qint64 autre9 = caisse(autre, "09");
    const qint64 a1 = adhesion(compl9, "1");
    adhesion(compl9, "2");
    adhesion(compl9, "4");
    adhesion(urssaf, "5");
    adhesion(autre9, "5");
    TCacheQelPaie cache(&service, false);
    EXPECT_EQ(IdentifiantTechniqueAdhesion(cache, dsn), QStringLiteral("5"));
    EXPECT_EQ(IdentifiantTechniqueAdhesion(cache, autre), QStringLiteral("2"));

    // Affiliations of one employee on complementary adhesions, numbered 1 and
    // 3; another employee's and one on a non-complementary adhesion are
    // ignored.
    auto contrat = [&service, dsn](qint64 Sal) {
        TDeclarationContrat c;
        c.SetDsnId(dsn);
        c.SetSalarieId(Sal);
        service.AjouterDeclarationContrat(c);
        return c.Id();
    };
    const qint64 sal = (qint64(1) << 33) + 7;
    const qint64 dc = contrat(sal);
    const qint64 dcAutre = contrat(sal + 1);
    const qint64 aUrssaf = adhesion(urssaf, "9");
    auto affiliation = [&service](qint64 Adhesion, qint64 Dc, const char* IdTech) {
        TAffiliationPrev a;
        a.SetDeclarationContratCaisseId(Adhesion);
        a.SetDeclarationContratId(Dc);
        a.SetIdTech(QString::fromLatin1(IdTech));
        service.AjouterAffiliationPrev(a);
    };
    affiliation(a1, dc, "1");
    affiliation(a1, dc, "3");
    affiliation(a1, dcAutre, "3");
    affiliation(aUrssaf, dc, "3");
    TCacheQelPaie cache2(&service, false);
    EXPECT_EQ(IdentifiantTechniqueAffiliation(cache2, dsn, sal), QStringLiteral("4"));
    EXPECT_EQ(IdentifiantTechniqueAffiliation(cache2, dsn, sal + 1), QStringLiteral("2"));
    EXPECT_EQ(IdentifiantTechniqueAffiliation(cache2, dsn, sal + 2), QStringLiteral("1"));
}

TEST(DsnTest, PeriodeDeclaration)
{
    TServiceQelPaieMemoire service;
    auto dsn = [&service](const char* Nature) {
        TDsnDossier d;
        d.SetNature(QString::fromLatin1(Nature));
        d.SetDateMois(EncodeDate(2024, 3, 15));
        service.AjouterDsnDossier(d);
        return d;
    };
    TCacheQelPaie cache(&service, false);
    for (const char* nature : {"01", "02", "07", "08"}) {
        SCOPED_TRACE(nature);
        const TPeriode p = PeriodeDeclaration(cache, dsn(nature));
        EXPECT_EQ(p.Deb, EncodeDate(2024, 3, 1));
        EXPECT_EQ(p.Fin, EncodeDate(2024, 3, 31));
    }
    const TDsnDossier d4 = dsn("04");
    const TDsnDossier d5 = dsn("05");
    for (const TDsnDossier* d : {&d4, &d5}) {
        SCOPED_TRACE(d->Nature().toStdString());
        try {
            PeriodeDeclaration(cache, *d);
            ADD_FAILURE() << "pas d'exception";
        } catch (const Exception& E) {
            EXPECT_TRUE(E.Message().contains(QStringLiteral("aucun arrêt de travail déclaré")));
        }
    }
    for (const TDsnDossier* d : {&d4, &d5}) {
        TDeclarationArretTravail a;
        a.SetDsnId(d->Id());
        a.SetDateDjtp(EncodeDate(2024, 3, 10));
        service.AjouterDeclarationArret(a);
    }
    cache.InvaliderCache(TNiveauCache::tncDossier);
    TPeriode p = PeriodeDeclaration(cache, d4);
    EXPECT_EQ(p.Deb, EncodeDate(2024, 3, 10));
    EXPECT_EQ(p.Fin, EncodeDate(2024, 3, 10));
    p = PeriodeDeclaration(cache, d5);
    EXPECT_EQ(p.Deb, EncodeDate(2024, 3, 10));
    EXPECT_EQ(p.Fin, 0);
    try {
        PeriodeDeclaration(cache, dsn("06"));
        ADD_FAILURE() << "pas d'exception";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Nature de déclaration inconnue."));
    }
    EXPECT_THROW(PeriodeDeclaration(cache, dsn("03")), Exception);
}

TEST(DsnTest, DerniereDeclarationLiee)
{
    TListeEntiteQelPaie<TDsnDossier> liste(true);
    for (qint64 id = 1; id <= 5; ++id) {
        auto d = std::make_unique<TDsnDossier>();
        d->SetId(id);
        liste.Add(std::move(d));
    }
    auto dsn = [&liste](qint64 Id) { return liste.Trouver(Id); };
    // 1 <- 2 <- 3; 4 and 5 link to each other.
    dsn(2)->SetDsnLieeId(1);
    dsn(3)->SetDsnLieeId(2);
    dsn(4)->SetDsnLieeId(5);
    dsn(5)->SetDsnLieeId(4);
    EXPECT_EQ(TrouverDerniereDeclLiee(nullptr, liste), nullptr);
    EXPECT_EQ(TrouverDerniereDeclLiee(dsn(1), liste), dsn(3));
    EXPECT_EQ(TrouverDerniereDeclLiee(dsn(3), liste), dsn(3));
    // A two-header cycle ends on the last header not yet passed.
    EXPECT_EQ(TrouverDerniereDeclLiee(dsn(4), liste), dsn(5));
    EXPECT_EQ(TrouverDerniereDeclLiee(dsn(5), liste), dsn(4));
    // A header linked to itself ends at once.
    TListeEntiteQelPaie<TDsnDossier> seule(true);
    auto d = std::make_unique<TDsnDossier>();
    d->SetId(9);
    d->SetDsnLieeId(9);
    TDsnDossier* p = d.get();
    seule.Add(std::move(d));
    EXPECT_EQ(TrouverDerniereDeclLiee(p, seule), p);
}

TEST(DsnTest, FiltrerListeEntitesSansPropriete)
{
    TListeEntiteQelPaie<TDeclarationCaisse> liste(true);
    for (const char* type : {"09", "01", "09"}) {
        auto c = std::make_unique<TDeclarationCaisse>();
        c->SetTypeCaisseStr(QString::fromLatin1(type));
        liste.Add(std::move(c));
    }
    auto vue = FiltrerListeEntites<TDeclarationCaisse>(
        liste, [](const TDeclarationCaisse& C) { return C.TypeCaisseStr() == u"09"; });
    ASSERT_EQ(vue->Count(), 2);
    EXPECT_FALSE(vue->OwnsObjects());
    EXPECT_EQ(vue->Items(0), liste.Items(0));
    EXPECT_EQ(vue->Items(1), liste.Items(2));
    vue.reset();
    EXPECT_EQ(liste.Count(), 3);
}

} // namespace
