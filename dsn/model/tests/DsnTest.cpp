// The DSN routines: nature and type codes, technical identifiers over the
// in-memory service through the cache, chains of linked declarations.
#include "dsn/model/cache/Dsn.h"
#include "dsn/model/tests/ReferencesEssai.h"

namespace {

// Checks that nature and type codes convert both ways where allowed, and that a refused text is
// quoted unchanged in the message.
TEST(DsnTest, CodesDesNaturesEtDesTypes)
{
    // 3 is left out because "03" is not a nature, as the table below checks. A nature's code is
    // its own number on two digits.
    for (const qint32 n : {1, 2, 4, 5, 6, 7, 8}) {
        SCOPED_TRACE(n);
        const QString code = NatureDsnVersCode(static_cast<TNatureDsn>(n));
        EXPECT_EQ(code, QStringLiteral("0%1").arg(n));
        EXPECT_EQ(static_cast<qint32>(CodeVersNatureDsn(code)), n);
    }
    // Type codes run one ahead of the enumeration: "01" gives 0 and "05" gives 4.
    for (qint32 t = 0; t < 5; ++t)
        EXPECT_EQ(static_cast<qint32>(CodeVersTypeDsn(QStringLiteral("0%1").arg(t + 1))), t);
    struct Cas
    {
        const char* Texte;
        bool NatureRefusee;
        bool TypeRefuse;
    };
    // "03" is a type but no nature, and "06" a nature but no type, so the two checks can't share
    // one range. The others show that the match is exact: no trimming, no missing zero.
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
                // The text is quoted as received, so " 01" keeps its blank and the empty text
                // leaves a message that begins with a space.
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
    // The service gives the header its id when it is added, so Id() is read after that call.
    auto nouvelleDsn = [&service] {
        TDsnDossier d;
        service.AjouterDsnDossier(d);
        return d.Id();
    };
    const qint64 dsn = nouvelleDsn();
    const qint64 autre = nouvelleDsn();
    // Identifiers that fit in 32 bits would let a narrowed id pass unnoticed, so the test stops
    // here if the service hands out small ones.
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
    // "09" marks a complementary body and "01" one that is not; the third belongs to the other
    // DSN.
    const qint64 compl9 = caisse(dsn, "09");
    const qint64 urssaf = caisse(dsn, "01");
    const qint64 autre9 = caisse(autre, "09");
    const qint64 a1 = adhesion(compl9, "1");
    adhesion(compl9, "2");
    adhesion(compl9, "4");
    adhesion(urssaf, "5");
    adhesion(autre9, "5");
    TCacheQelPaie cache(&service, false);
    // The expected numbers fit a search that starts at the count plus one and moves past those
    // taken. With 1, 2 and 4 the count gives 4, which is taken, so 5. The gap at 3 is not filled.
    EXPECT_EQ(IdentifiantTechniqueAdhesion(cache, dsn), QStringLiteral("5"));
    // The one adhesion here is numbered 5, yet the answer is 2: one adhesion plus one, and 2 is
    // free. Taking the highest number plus one would give 6.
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
    // Above 32 bits as well: cut to 32 bits, this employee id would be 7.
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
    // The first cache has already read the service, so a new one is used to be sure that the rows
    // added since are seen.
    TCacheQelPaie cache2(&service, false);
    // Numbers 1 and 3 make a count of two; 3 is taken, so the next is 4.
    EXPECT_EQ(IdentifiantTechniqueAffiliation(cache2, dsn, sal), QStringLiteral("4"));
    // This employee has a single affiliation, numbered 3, so the answer is 2; counting the first
    // employee's rows too would give 4.
    EXPECT_EQ(IdentifiantTechniqueAffiliation(cache2, dsn, sal + 1), QStringLiteral("2"));
    // An employee with no contract in the DSN starts at 1.
    EXPECT_EQ(IdentifiantTechniqueAffiliation(cache2, dsn, sal + 2), QStringLiteral("1"));
}

// Checks how the period follows from the nature: the whole month for some, the work stop's date
// for 04 and 05, an exception for the rest.
TEST(DsnTest, PeriodeDeclaration)
{
    TServiceQelPaieMemoire service;
    // Returns a copy of the header, already carrying the id given by the service, so that work
    // stops can be attached to it later.
    auto dsn = [&service](const char* Nature) {
        TDsnDossier d;
        d.SetNature(QString::fromLatin1(Nature));
        d.SetDateMois(EncodeDate(2024, 3, 15));
        service.AjouterDsnDossier(d);
        return d;
    };
    TCacheQelPaie cache(&service, false);
    // These natures ignore the day of the month date: 15 March gives 1 to 31 March.
    for (const char* nature : {"01", "02", "07", "08"}) {
        SCOPED_TRACE(nature);
        const TPeriode p = PeriodeDeclaration(cache, dsn(nature));
        EXPECT_EQ(p.Deb, EncodeDate(2024, 3, 1));
        EXPECT_EQ(p.Fin, EncodeDate(2024, 3, 31));
    }
    const TDsnDossier d4 = dsn("04");
    const TDsnDossier d5 = dsn("05");
    // No work stop exists yet for these two headers, so there is no date to build a period from
    // and the call must raise.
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
    // The failed calls above may have left the absence of work stops in the cache; without this
    // the new rows could stay unseen.
    cache.InvaliderCache(TNiveauCache::tncDossier);
    // For nature 04 the stop's date serves as both ends, so the period is the single day of 10
    // March.
    TPeriode p = PeriodeDeclaration(cache, d4);
    EXPECT_EQ(p.Deb, EncodeDate(2024, 3, 10));
    EXPECT_EQ(p.Fin, EncodeDate(2024, 3, 10));
    // Nature 05 starts on the same date but ends on 0, as the stop was given no other date.
    // LibelleDeclaration shows that end as 00/00/0000.
    p = PeriodeDeclaration(cache, d5);
    EXPECT_EQ(p.Deb, EncodeDate(2024, 3, 10));
    EXPECT_EQ(p.Fin, 0);
    // "06" is a valid nature code, so it passes the conversion and fails later, for want of a
    // period rule.
    try {
        PeriodeDeclaration(cache, dsn("06"));
        ADD_FAILURE() << "pas d'exception";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Nature de déclaration inconnue."));
    }
    EXPECT_THROW(PeriodeDeclaration(cache, dsn("03")), Exception);
}

// The label of a DSN by nature and phase, its codes' labels read in the
// DSN's phase.
TEST(DsnTest, LibelleDeclaration)
{
    TServiceQelPaieMemoire service;
    using qeltest::SemerControle;
    using qeltest::SemerValeur;
    // The controls link a field to its list of values for one phase. Nature and type exist in both
    // phases, so a label read in the wrong phase shows up as a different text.
    for (const qint32 phase : {2, 3}) {
        SemerControle(service, QStringLiteral("S20.G00.05.001"), phase, QStringLiteral("DSN_Nature"));
        SemerControle(service, QStringLiteral("S20.G00.05.002"), phase, QStringLiteral("DSN_Type"));
    }
    // Field and event are seeded for phase 3 alone, which makes the phase 2 monthly label contain
    // "Segment non trouvé".
    SemerControle(service, QStringLiteral("S20.G00.05.008"), 3, QStringLiteral("DSN_Champ"));
    SemerControle(service, QStringLiteral("S20.G00.05.011"), 3, QStringLiteral("DSN_Evt"));
    SemerValeur(service, QStringLiteral("DSN_Type"), 3, QStringLiteral("01"), QStringLiteral("déclaration normale"));
    SemerValeur(service, QStringLiteral("DSN_Type"), 2, QStringLiteral("01"), QStringLiteral("normale (phase 2)"));
    const std::vector<std::pair<const char*, const char*>> natures{{"01", "DSN mensuelle"},
                                                                   {"02", "Fin du contrat de travail"},
                                                                   {"04", "Arrêt de travail"},
                                                                   {"05", "Reprise suite à arrêt de travail"},
                                                                   {"06", "Nature six"},
                                                                   {"07", "Fin de contrat unique"},
                                                                   {"08", "Amorçage des données variables"}};
    for (const auto& [code, lib] : natures)
        SemerValeur(service, QStringLiteral("DSN_Nature"), 3, QString::fromLatin1(code), QString::fromUtf8(lib));
    SemerValeur(service, QStringLiteral("DSN_Nature"), 2, QStringLiteral("02"), QStringLiteral("Fin (phase 2)"));
    SemerValeur(service, QStringLiteral("DSN_Champ"), 3, QStringLiteral("01"),
                QStringLiteral("déclaration de l'établissement"));
    // Long enough to be shortened: the expected label stops after the whole word "par" and adds
    // three dots.
    SemerValeur(
        service, QStringLiteral("DSN_Evt"), 3, QStringLiteral("01"),
        QStringLiteral("Changement du taux de cotisation accidents du travail notifié par la caisse régionale"));

    struct Cas
    {
        const char* Nom;
        const char* Nature;
        qint32 Phase;
        bool Anticipee;
        qint32 Fraction;
        QString Attendu;
    };
    // The fraction is read as two digits, so 52 shows as [5/2]. Natures 02, 04, 05 and 07 end with
    // the period's last day: 31/03/2024 for the month, 10/03/2024 for a stop, 00/00/0000 for an
    // open end. Nature 06 is labelled like a monthly declaration, so its seeded "Nature six" does
    // not appear.
    const std::vector<Cas> cas{
        {"mensuelle", "01", 3, false, 11, "01 - déclaration normale - 01 - déclaration de l'établissement [1/1]"},
        {"mensuelle anticipée", "01", 3, true, 52,
         "01 - déclaration normale anticipée - 01 - déclaration de l'établissement [5/2]"},
        {"nature 06", "06", 3, false, 11, "01 - déclaration normale - 01 - déclaration de l'établissement [1/1]"},
        {"mensuelle en phase 2", "01", 2, false, 11,
         "01 - normale (phase 2) - 01 - Segment non trouvé (S20.G00.05.008) [1/1] (Phase 2)"},
        {"événement raccourci", "08", 3, false, 11,
         "01 - déclaration normale - 08 - Amorçage des données variables - "
         "01 - Changement du taux de cotisation accidents du travail notifié par..."},
        {"fin de contrat", "02", 3, false, 11,
         "01 - déclaration normale - 02 - Fin du contrat de travail - 31/03/2024"},
        {"fin de contrat en phase 2", "02", 2, false, 11,
         "01 - normale (phase 2) - 02 - Fin (phase 2) - 31/03/2024 (Phase 2)"},
        {"fin de contrat unique", "07", 3, false, 11,
         "01 - déclaration normale - 07 - Fin de contrat unique - 31/03/2024"},
        {"arrêt", "04", 3, false, 11, "01 - déclaration normale - 04 - Arrêt de travail - 10/03/2024"},
        {"reprise sans fin", "05", 3, false, 11,
         "01 - déclaration normale - 05 - Reprise suite à arrêt de travail - 00/00/0000"},
    };
    TCacheQelPaie cache(&service, false);
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        TDsnDossier d;
        d.SetNature(QString::fromLatin1(c.Nature));
        d.SetTypeDsn(QStringLiteral("01"));
        d.SetChamp(QStringLiteral("01"));
        d.SetEvtDeclencheur(QStringLiteral("01"));
        d.SetFraction(c.Fraction);
        d.SetAnticipee(c.Anticipee);
        d.SetPhase(c.Phase);
        d.SetDateMois(EncodeDate(2024, 3, 15));
        service.AjouterDsnDossier(d);
        // A work stop is attached whatever the nature. Natures 04 and 05 need it, and the others
        // show that its date does not leak into their label. It is added before the label is asked
        // for, so the cache has no earlier absence to remember.
        TDeclarationArretTravail a;
        a.SetDsnId(d.Id());
        a.SetDateDjtp(EncodeDate(2024, 3, 10));
        service.AjouterDeclarationArret(a);
        EXPECT_EQ(LibelleDeclaration(cache, d), c.Attendu);
    }

    // What the nature and the period raise passes on.
    TDsnDossier d;
    // This header is not in the service: the nature 03 is enough to make the call raise.
    d.SetNature(QStringLiteral("03"));
    EXPECT_THROW(LibelleDeclaration(cache, d), Exception);
    // The same header now has a valid nature and is stored, but without a work stop, so the error
    // comes from the period.
    d.SetNature(QStringLiteral("04"));
    service.AjouterDsnDossier(d);
    try {
        LibelleDeclaration(cache, d);
        ADD_FAILURE() << "pas d'exception";
    } catch (const Exception& E) {
        EXPECT_TRUE(E.Message().contains(QStringLiteral("aucun arrêt de travail déclaré")));
    }
}

// Links point backwards, from a later header to the one it follows. The search must therefore look
// for the header that names the current one, and remember those passed so that a cycle ends.
TEST(DsnTest, DerniereDeclarationLiee)
{
    // The list owns its headers; the lambda below hands out plain pointers that stay valid while
    // the list lives.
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
    // No starting header gives no result, even with a filled list.
    EXPECT_EQ(TrouverDerniereDeclLiee(nullptr, liste), nullptr);
    // From 1 the search finds 2, which names 1, then 3, which names 2; nothing names 3, so it
    // stops there.
    EXPECT_EQ(TrouverDerniereDeclLiee(dsn(1), liste), dsn(3));
    EXPECT_EQ(TrouverDerniereDeclLiee(dsn(3), liste), dsn(3));
    // A two-header cycle ends on the last header not yet passed.
    EXPECT_EQ(TrouverDerniereDeclLiee(dsn(4), liste), dsn(5));
    // From 5 it goes to 4, which names 5; the header naming 4 is 5 again, already passed, so 4 is
    // the answer.
    EXPECT_EQ(TrouverDerniereDeclLiee(dsn(5), liste), dsn(4));
    // A header linked to itself ends at once.
    TListeEntiteQelPaie<TDsnDossier> seule(true);
    auto d = std::make_unique<TDsnDossier>();
    d->SetId(9);
    d->SetDsnLieeId(9);
    // The pointer is taken before the move empties d; the header itself stays where it is, now
    // owned by the list.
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
    // The view holds pointers to the list's own objects, so the list must outlive it.
    auto vue = FiltrerListeEntites<TDeclarationCaisse>(
        liste, [](const TDeclarationCaisse& C) { return C.TypeCaisseStr() == u"09"; });
    // Stops the test before Items(1) is read from a view that is too short.
    ASSERT_EQ(vue->Count(), 2);
    EXPECT_FALSE(vue->OwnsObjects());
    EXPECT_EQ(vue->Items(0), liste.Items(0));
    // The match at index 2 of the list comes second in the view: the order is kept and the objects
    // are shared, not copied.
    EXPECT_EQ(vue->Items(1), liste.Items(2));
    // The view goes first, while the list is still in use; had it owned its items, the list would
    // free two of them a second time.
    vue.reset();
    EXPECT_EQ(liste.Count(), 3);
}

} // namespace
