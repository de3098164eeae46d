/*
 * Checks that TConvertirClasseCT carries data between the component's proxies and the model's
 * entities in both directions without loss. The first test is driven by the table of proxy
 * classes: it fills an entity through its property descriptors, sends it to a proxy created by
 * type name, reads it back and compares the properties it filled. The later tests set proxies by
 * hand to pin down what a plain round trip can't show: null input, the modified mark, date forms,
 * typed amounts, codes and refusals. Conversions hand back owned objects, so each result sits in a
 * unique_ptr while the source stays with the test.
 */
#include "dsn/bridge/convertisseurs/ConvertirClasseCT.h"
#include "dsn/bridge/tests/ComposantDsnEssai.h"
#include "dsn/model/familles/Caisses.h"
#include "dsn/model/familles/DsnDossier.h"
#include "dsn/model/familles/Familles.h"
#include "dsn/model/familles/ListeDeclarationModifContrat.h"
#include "dsn/model/familles/Reference.h"
#include "dsn/model/familles/ResultatsEtLignes.h"
#include "dsn/model/familles/Salarie.h"
#include "dsn/model/familles/Versements.h"
#include "dsn/tables/TablesProxies.h"
#include "foundation/runtime/Exception.h"

#include <gtest/gtest.h>

#include <QHash>

#include <cmath>

using namespace NetQelDsn;

namespace {

using TConvertirTest = ComposantDsnTest;

// Climbs from the class to its ancestors, so a property declared on a base entity is found too and
// the most derived declaration wins. Answers null when no class in the chain has it, or when
// Classe is itself null.
const TDescripteurPropriete* ProprieteEntite(const TDescripteurClasse* Classe, const QString& Nom)
{
    for (; Classe; Classe = Classe->Parent)
        if (const TDescripteurPropriete* p = Classe->Propriete(Nom))
            return p;
    return nullptr;
}

// Compares the text of the names, not the pointers, because the name asked for comes from the
// proxy table and the other from the descriptors. Null when no entity bears the name.
const TDescripteurClasse* DescripteurEntite(const char* Nom)
{
    for (const TDescripteurClasse* d : DescripteursEntites())
        if (QLatin1StringView(d->Nom) == QLatin1StringView(Nom))
            return d;
    return nullptr;
}

// A value of its kind for each carried property, each one different, that
// the entity keeps as given (a date of the property's own precision).
void Remplir(TEntiteBase& E, const TDescripteurPropriete& P, int Rang)
{
    // The accessor held by the variant decides the branch at compile time, so each Ecrire receives
    // its own type. The 64-bit value starts above 2^33, which a conversion through 32 bits would
    // damage; nullable amounts are left empty at ranks 3, 6, 9 and so on, so absence makes the
    // trip as well.
    std::visit(
        [&](const auto& A) {
            using A_t = std::decay_t<decltype(A)>;
            if constexpr (std::is_same_v<A_t, TAccesseur<QString>>)
                A.Ecrire(E, QStringLiteral("«%1» n° %2").arg(QLatin1StringView(P.Nom)).arg(Rang));
            else if constexpr (std::is_same_v<A_t, TAccesseur<qint64>>)
                A.Ecrire(E, (Q_INT64_C(1) << 33) + Rang);
            else if constexpr (std::is_same_v<A_t, TAccesseur<qint32>>)
                A.Ecrire(E, P.Genre == TGenre::Enumeration ? 1 : P.Genre == TGenre::Octet ? 14 : 1000 + Rang);
            else if constexpr (std::is_same_v<A_t, TAccesseur<bool>>)
                A.Ecrire(E, Rang % 2 == 0);
            else if constexpr (std::is_same_v<A_t, TAccesseur<QChar>>)
                A.Ecrire(E, QChar(u'D'));
            else if constexpr (std::is_same_v<A_t, TAccesseur<TDoubleNullable>>)
                A.Ecrire(E, Rang % 3 == 0 ? TDoubleNullable() : TDoubleNullable(Rang + 0.25));
            else if (P.Genre == TGenre::DateDsn || P.Genre == TGenre::DateTime) {
                // 15 March 2024 (+ Rang days), 10:30:42 where the form keeps
                // the time; the first of the month for a month.
                const double jour = 45366 + (P.FormatDsn == FormatDsnMois ? -14 : Rang % 10);
                // Day 45366 is 15 March 2024 counted from 30 December 1899, and 14 days less gives
                // 1 March. Adding Rang % 10 stays between 15 and 24 March. The time is added only
                // for the form that carries it, since the others could not give it back.
                A.Ecrire(E, P.FormatDsn == FormatDsnDateHeure ? jour + (10 * 3600 + 30 * 60 + 42) / 86400.0 : jour);
            } else
                A.Ecrire(E, Rang * 1.5 - 7);
        },
        P.Accesseurs);
}

bool Egales(const TEntiteBase& A, const TEntiteBase& B, const TDescripteurPropriete& P)
{
    return std::visit(
        [&](const auto& Acc) {
            using A_t = std::decay_t<decltype(Acc)>;
            // Doubles include dates whose time goes through text and back, so exact equality would
            // fail on rounding. The tolerance of 1e-6 day is about 0.09 second: a date-time one
            // second off (about 1.16e-5 day) still fails.
            if constexpr (std::is_same_v<A_t, TAccesseur<double>>)
                return std::abs(Acc.Lire(A) - Acc.Lire(B)) < 1e-6;
            else
                return Acc.Lire(A) == Acc.Lire(B);
        },
        P.Accesseurs);
}

} // namespace

// Every pair: an entity filled property by property goes to the component
// and comes back equal, unmarked. The bridge refuses a write to a
// read-only property, so none is ever sent.
TEST_F(TConvertirTest, ChaquePaireAllerRetour)
{
    int paires = 0;
    for (const TClasseProxyDsn& c : TablesProxiesDsn::Classes()) {
        // A row with an empty entity name has no entity to convert to, so it isn't counted as a
        // pair.
        if (!*c.Entite)
            continue;
        SCOPED_TRACE(c.Nom);
        // Counted before the skip below, so the pair covered by ListeSansId is part of the total
        // checked at the end.
        ++paires;
        // Written by hand, without descriptor rows: ListeSansId.
        if (QLatin1StringView(c.Nom) == QLatin1StringView("ListeDeclarationModifContrat"))
            continue;
        const TDescripteurClasse* d = DescripteurEntite(c.Entite);
        ASSERT_NE(d, nullptr);
        std::unique_ptr<TEntiteBase> e = d->Creer();
        std::vector<const TDescripteurPropriete*> portees;
        int rang = 0;
        for (const TProprieteProxyDsn& p : c.Proprietes) {
            QString nom = QString::fromLatin1(p.ProprieteEntite);
            // For this one property the name is imposed instead of taken from the table row, so
            // the place of birth is filled and compared like the rest.
            if (QLatin1StringView(c.Nom) == QLatin1StringView("Salarie") && p.Nom() == u"LibNaissance")
                nom = QStringLiteral("LibNaissance");
            // Id is left out here because it is set on its own below, through TEntiteId.
            if (p.LectureSeule() || nom.isEmpty() || nom == u"Id")
                continue;
            const TDescripteurPropriete* dp = ProprieteEntite(d, nom);
            ASSERT_NE(dp, nullptr) << nom.toStdString();
            // The rank rises only for properties really filled, so the first one gets 1. The same
            // descriptor is kept for the comparison, which therefore covers just what was written.
            Remplir(*e, *dp, ++rang);
            portees.push_back(dp);
        }
        // Not all entities have an Id, hence the cast. The value exceeds 32 bits, so a narrowed Id
        // would come back different.
        if (auto* id = dynamic_cast<TEntiteId*>(e.get()))
            id->SetId((Q_INT64_C(1) << 40) + 7);
        TProxyParNom proxy(QString::fromLatin1(c.NomTypeNet));
        TConvertirClasseCT::VersProxy(*e, proxy);
        // Only the proxy is given: the converter has to find the entity class by itself, which the
        // name check below confirms.
        std::unique_ptr<TEntiteBase> retour = TConvertirClasseCT::DepuisProxy(&proxy);
        ASSERT_NE(retour, nullptr);
        EXPECT_STREQ(retour->DescripteurClasse().Nom, c.Entite);
        EXPECT_FALSE(retour->EstModifie());
        for (const TDescripteurPropriete* dp : portees)
            EXPECT_TRUE(Egales(*e, *retour, *dp)) << dp->Nom;
        if (auto* id = dynamic_cast<TEntiteId*>(e.get())) {
            // The cast to a reference throws if the entity that came back has no Id, so a wrong
            // class can't pass unnoticed.
            EXPECT_EQ(dynamic_cast<TEntiteId&>(*retour).Id(), id->Id());
        }
    }
    // Guards against a loop that silently covers less than expected. Adding or removing a pair in
    // the table means changing this number.
    EXPECT_EQ(paires, 66);
}

TEST_F(TConvertirTest, NilDonneNil)
{
    // Null gives null in both directions, for the typed conversions and for the one that finds the
    // class itself.
    EXPECT_EQ(TConvertirClasseCT::FromActiviteCT(nullptr), nullptr);
    EXPECT_EQ(TConvertirClasseCT::ToDsnDossierCT(nullptr), nullptr);
    EXPECT_EQ(TConvertirClasseCT::FromEltRevenuNetCT(nullptr), nullptr);
    EXPECT_EQ(TConvertirClasseCT::DepuisProxy(nullptr), nullptr);
}

// Read from the component, the entity is unmarked; one change marks it.
TEST_F(TConvertirTest, LuSansMarqueUnChangementMarque)
{
    Salarie p;
    p.NomUsage.Set(QStringLiteral("Durand"));
    p.LibNaissance.Set(QStringLiteral("Lyon 3e"));
    std::unique_ptr<TSalarie> s = TConvertirClasseCT::FromSalarieCT(&p);
    EXPECT_FALSE(s->EstModifie());
    EXPECT_EQ(s->LibNaissance(), u"Lyon 3e");
    s->SetNomUsage(QStringLiteral("Durant"));
    EXPECT_TRUE(s->EstModifie());
    // And the place of birth goes back on a save.
    std::unique_ptr<Salarie> retour = TConvertirClasseCT::ToSalarieCT(s.get());
    EXPECT_EQ(retour->LibNaissance(), u"Lyon 3e");
}

TEST_F(TConvertirTest, DatesSelonLeurForme)
{
    // Three forms are covered: date with time (14 digits), date (8) and month (6). An empty text
    // reads as 0.0 and must return as empty, not as a date at day zero.
    Dsn d;
    d.DateheureConst.Set(QStringLiteral("20240315103042"));
    d.DateGen.Set(QStringLiteral("20240316"));
    d.DateMois.Set(QString());
    std::unique_ptr<TDsnDossier> e = TConvertirClasseCT::FromDsnDossierCT(&d);
    EXPECT_EQ(e->DateMois(), 0.0);
    // Adds 18 hours to a property whose form keeps only the day: the text sent back must still be
    // 20240316, neither rounded up to the 17th nor given a time.
    e->SetDateGen(e->DateGen() + 0.75);
    std::unique_ptr<Dsn> retour = TConvertirClasseCT::ToDsnDossierCT(e.get());
    EXPECT_EQ(retour->DateheureConst(), u"20240315103042");
    EXPECT_EQ(retour->DateGen(), u"20240316");
    EXPECT_EQ(retour->DateMois(), QString());

    RegularisationPas r;
    r.DateMois.Set(QStringLiteral("202403"));
    std::unique_ptr<TRegularisationPas> er = TConvertirClasseCT::FromRegularisationPasCT(&r);
    // A month is held as its first day, so 202403 becomes 1 March 2024; formatting with the day
    // shows it, and the return trip drops the day again.
    EXPECT_EQ(DateVersChaineDsn(er->DateMois(), FormatDsnDate), u"20240301");
    EXPECT_EQ(TConvertirClasseCT::ToRegularisationPasCT(er.get())->DateMois(), u"202403");
}

TEST_F(TConvertirTest, MontantsSaisis)
{
    // Retour is the normalised text expected back, not the text typed: "1 234,5" reads as 1234.5
    // and leaves as "1234.5", without separator and with a point. Blanks alone count as no entry.
    const struct
    {
        const char* Nom;
        QString Texte;
        bool Present;
        double Valeur;
        QString Retour;
    } cas[] = {
        {"milliers et virgule", QStringLiteral("1 234,5"), true, 1234.5, QStringLiteral("1234.5")},
        {"insécable et point", QStringLiteral("1\u00a0234.5"), true, 1234.5, QStringLiteral("1234.5")},
        {"vide", QString(), false, 0, QString()},
        {"blancs seuls", QStringLiteral("  "), false, 0, QString()},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        Versement p;
        // The calculated amount differs from the typed ones, so NetVerse shows which was used:
        // 1234.5 when an entry is present, 99 when it is empty or blank. The entry must not
        // overwrite the calculated amount on the way back.
        p.NetVerseCalc.Set(99.0);
        p.NetVerseSaisi.Set(c.Texte);
        std::unique_ptr<TVersement> v = TConvertirClasseCT::FromVersementCT(&p);
        EXPECT_EQ(v->NetVerseSaisi().ContientValeur(), c.Present);
        EXPECT_EQ(v->NetVerse(), c.Present ? c.Valeur : 99.0);
        std::unique_ptr<Versement> retour = TConvertirClasseCT::ToVersementCT(v.get());
        EXPECT_EQ(retour->NetVerseSaisi(), c.Retour);
        EXPECT_EQ(retour->NetVerseCalc(), 99.0);
    }
    Versement p;
    // A trailing letter refuses the whole amount; it must not be read as 12.
    p.NetVerseSaisi.Set(QStringLiteral("12a"));
    EXPECT_THROW(TConvertirClasseCT::FromVersementCT(&p), Exception);
}

// The hand-written codes, and their refusals: nothing built is left behind
// (the fixture counts the component's linked objects).
TEST_F(TConvertirTest, CodesEtLeursRefus)
{
    // Reading accepts lower case, while writing gives the code in capitals.
    CodeTypePers ctp;
    ctp.Format.Set(QStringLiteral("exo"));
    std::unique_ptr<TCodeTypePers> e = TConvertirClasseCT::FromCodeTypePersCT(&ctp);
    EXPECT_EQ(e->Format(), TCodeTypePers::TFormatCtp::Exoneration);
    EXPECT_EQ(TConvertirClasseCT::ToCodeTypePersCT(e.get())->Format(), u"EXO");

    Caisse c;
    // A fund type is brought to two digits: "3" becomes "03" and is sent back so, and an empty one
    // reads as "00".
    c.TypeCaisse.Set(QStringLiteral("3"));
    std::unique_ptr<TCaisse> ec = TConvertirClasseCT::FromCaisseCT(&c);
    EXPECT_EQ(ec->TypeCaisseStr(), u"03");
    EXPECT_EQ(TConvertirClasseCT::ToCaisseCT(ec.get())->TypeCaisse(), u"03");
    c.TypeCaisse.Set(QString());
    EXPECT_EQ(TConvertirClasseCT::FromCaisseCT(&c)->TypeCaisseStr(), u"00");

    ResultatCtrl r;
    r.TypeMsg.Set(2);
    EXPECT_EQ(TConvertirClasseCT::FromResultatCtrlCT(&r)->TypeMsg(), TResultatCtrl::TType::Information);

    DsnControle dc;
    dc.Nature.Set(QString());
    try {
        TConvertirClasseCT::FromDsnControleCT(&dc);
        // Records a failure without throwing, so the catch below sees only what the conversion
        // raises.
        ADD_FAILURE() << "une nature vide se lit";
    } catch (const Exception& x) {
        EXPECT_EQ(x.Message(), u"\"\" n'est pas une nature correcte");
    }
    c.TypeCaisse.Set(QStringLiteral("x"));
    EXPECT_THROW(TConvertirClasseCT::FromCaisseCT(&c), Exception);
    // Part-way through a To: the proxy already made is freed.
    TCaisse mauvaise;
    mauvaise.SetLibelle(QStringLiteral("URSSAF"));
    // The entity takes the unreadable code without complaint; the refusal is expected only when it
    // is converted.
    mauvaise.SetTypeCaisseStr(QStringLiteral("zz"));
    try {
        TConvertirClasseCT::ToCaisseCT(&mauvaise);
        ADD_FAILURE() << "un type de caisse illisible part";
    } catch (const Exception& x) {
        EXPECT_EQ(x.Message(), u"\"zz\" n'est pas un type de caisse valide.");
    }
}

TEST_F(TConvertirTest, ListeSansId)
{
    // This pair has no descriptor rows to drive the general test, so its properties are set and
    // compared one by one here.
    ListeDeclarationModifContrat p;
    p.Rubrique.Set(QStringLiteral("S21.G00.40.007"));
    p.DeclarationContratId.Set(Q_INT64_C(1) << 35);
    p.DateProfondeurRecalcul.Set(QStringLiteral("20240101"));
    std::unique_ptr<TListeDeclarationModifContrat> e = TConvertirClasseCT::FromListeDeclarationModifContratCT(&p);
    EXPECT_EQ(e->Rubrique(), u"S21.G00.40.007");
    EXPECT_EQ(e->DeclarationContratId(), Q_INT64_C(1) << 35);
    EXPECT_EQ(e->DateValeurs(), QString());
    // The entity isn't a TEntiteId, so there is no Id to carry for this pair.
    EXPECT_EQ(dynamic_cast<TEntiteId*>(e.get()), nullptr);
    EXPECT_FALSE(e->EstModifie());
    // Set after the check of the mark, since a change would mark the entity. The value is absent
    // from the source proxy, so finding it in the new one shows that it came from the entity.
    e->SetDateValeurs(QStringLiteral("20240101=A;20240301=B"));
    const std::unique_ptr<ListeDeclarationModifContrat> retour =
        TConvertirClasseCT::ToListeDeclarationModifContratCT(e.get());
    EXPECT_EQ(retour->DateValeurs(), u"20240101=A;20240301=B");
    EXPECT_EQ(retour->DateProfondeurRecalcul(), u"20240101");
    EXPECT_EQ(retour->DeclarationContratId(), Q_INT64_C(1) << 35);
    EXPECT_EQ(retour->Rubrique(), u"S21.G00.40.007");
}
