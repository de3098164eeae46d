// The snapshot and copy constructors of the declared entities, driven by the
// descriptors and by the copy tables beside the entity tables.
#include "dsn/model/familles/DeclarationContrat.h"
#include "dsn/model/familles/DeclarationsIndividu.h"

#include "foundation/runtime/Exception.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// Applied to a copy table, turns each property into a quoted name and a comma, which fills a TNoms
// initialiser; the trailing comma is legal there.
#define QEL_NOM(N) #N,
// The property tables have six columns per row; only the second, the name, is kept.
#define QEL_NOM_LIGNE(C, N, G, A, R, E) #N,

using TNoms = std::set<std::string>;

// A value per property, other than a new entity's and other from one
// property to the next.
struct ValeurEssai
{
    // A reference is enough because Remplir uses the object within one expression, while the
    // descriptor lives on.
    const TDescripteurPropriete& P;
    int Rang;

    // The accessor's type selects the overload, so the value always has the type the property
    // stores. Rank 3 of a property Grade gives "v3 Grade".
    QString operator()(TAccesseur<QString>) const { return u"v%1 "_s.arg(Rang) + QString::fromLatin1(P.Nom); }
    qint32 operator()(TAccesseur<qint32>) const { return 1000 + Rang; }
    qint64 operator()(TAccesseur<qint64>) const { return (qint64(1) << 40) + Rang; }
    // Rank 2 gives 3 January 2024 for a day date and 2.5 for another Double.
    double operator()(TAccesseur<double>) const
    {
        // Dates get a day (a time would be dropped), other Doubles a fraction.
        return P.Genre == TGenre::DateDsn ? EncodeDate(2024, 1, 1) + Rang : 0.5 + Rang;
    }
    // A bool cannot vary with the rank, so a property only counts as filled if a new entity holds
    // false.
    bool operator()(TAccesseur<bool>) const { return true; }
    TDoubleNullable operator()(TAccesseur<TDoubleNullable>) const { return 0.25 + Rang; }
    QChar operator()(TAccesseur<QChar>) const { return u'N'; }
};

// Decalage shifts the values, so two entities filled with different offsets do not agree by
// chance.
void Remplir(TEntiteBase& Entite, int Decalage)
{
    int rang = Decalage;
    for (const TDescripteurPropriete& p : Entite.DescripteurClasse().Proprietes) {
        // Read-only properties take a rank too, so a value depends on the position in the
        // descriptor alone.
        ++rang;
        if (p.Ecrivable())
            std::visit([&](const auto& Acces) { Acces.Ecrire(Entite, ValeurEssai{p, rang}(Acces)); }, p.Accesseurs);
    }
}

// The property Nom of A and of B (classes may differ) hold the same value.
bool MemeValeur(const TEntiteBase& A, const TEntiteBase& B, const std::string& Nom)
{
    const TDescripteurPropriete* pa = A.DescripteurClasse().Propriete(QString::fromStdString(Nom));
    const TDescripteurPropriete* pb = B.DescripteurClasse().Propriete(QString::fromStdString(Nom));
    // An absent property, or one of another type or kind, counts as different. The index check
    // also protects std::get below, which throws when the variant holds another type.
    if (!pa || !pb || pa->Accesseurs.index() != pb->Accesseurs.index() || pa->Genre != pb->Genre)
        return false;
    return std::visit(
        [&](const auto& Acces) {
            using TA = std::decay_t<decltype(Acces)>;
            return Acces.Lire(A) == std::get<TA>(pb->Accesseurs).Lire(B);
        },
        pa->Accesseurs);
}

TNoms NomsDe(const TEntiteBase& Entite)
{
    TNoms noms;
    for (const TDescripteurPropriete& p : Entite.DescripteurClasse().Proprietes)
        noms.insert(p.Nom);
    return noms;
}

// Each property of Cible: taken from Source when in Copies, a new entity's
// value when in Defauts; Autres are checked by the caller. Every property
// falls in exactly one of the three.
void Verifier(const TEntiteBase& Cible, const TEntiteBase& Source, const TNoms& Copies, const TNoms& Defauts,
              const TNoms& Autres)
{
    // Gives the default values to compare with, so they need not be listed by hand.
    const std::unique_ptr<TEntiteBase> neuve = Cible.DescripteurClasse().Creer();
    for (const std::string& nom : NomsDe(Cible)) {
        SCOPED_TRACE(nom);
        // A sum of 0 means a property was added to the class but to no table; 2 means two tables
        // claim it.
        const int places = int(Copies.count(nom)) + int(Defauts.count(nom)) + int(Autres.count(nom));
        EXPECT_EQ(places, 1) << "une propriété dans une seule table";
        if (Copies.count(nom)) {
            EXPECT_TRUE(MemeValeur(Cible, Source, nom)) << "copiée";
            // Without this, a source that happened to hold the default would let the copy check
            // pass even if nothing was copied.
            EXPECT_FALSE(MemeValeur(Cible, *neuve, nom)) << "la source en a une autre que le défaut";
        }
        if (Defauts.count(nom)) {
            EXPECT_TRUE(MemeValeur(Cible, *neuve, nom)) << "laissée au défaut";
            EXPECT_FALSE(MemeValeur(Source, *neuve, nom)) << "la source en a une autre";
        }
    }
    // The loop above starts from the class; this one starts from the tables and catches names the
    // class does not have.
    for (const std::string& nom : Copies)
        EXPECT_TRUE(NomsDe(Cible).count(nom)) << nom;
    for (const std::string& nom : Defauts)
        EXPECT_TRUE(NomsDe(Cible).count(nom)) << nom;
    // The copy is a new record: it takes neither the source's identifier nor its modified flag.
    EXPECT_EQ(dynamic_cast<const TEntiteId&>(Cible).Id(), 0);
    EXPECT_FALSE(Cible.EstModifie());
}

TDsnDossier Dossier()
{
    TDsnDossier dsn;
    dsn.SetId(5);
    return dsn;
}

} // namespace

TEST(InstantanesTest, ContratDeclare)
{
    const TNoms copies{QEL_COPIES_CONTRAT_VERS_DECLARATION(QEL_NOM)};
    const TNoms nonCopies{QEL_NON_COPIES_CONTRAT_VERS_DECLARATION(QEL_NOM)};
    const TNoms copiesDeCopie{QEL_COPIES_COPIE_DECLARATION(QEL_NOM)};
    // With the three names handled apart, 69 and 28 account for 100 properties. Adding one to the
    // class means updating a table and its count here.
    EXPECT_EQ(copies.size(), 69u);
    EXPECT_EQ(nonCopies.size(), 28u);
    const TDsnDossier dsn = Dossier();

    TContrat contrat;
    Remplir(contrat, 0);
    contrat.SetId(77);
    // Marks the source on purpose, so an unmarked snapshot proves the flag was not copied.
    contrat.SetEstModifie(true);
    const TDeclarationContrat instantane(&contrat, &dsn);
    // These three do not come from a contract property of the same name: DsnId is the file's
    // identifier, ContratId the contract's, and Inclure starts True.
    Verifier(instantane, contrat, copies, nonCopies, {"DsnId", "ContratId", "Inclure"});
    EXPECT_EQ(instantane.DsnId(), 5);
    EXPECT_EQ(instantane.ContratId(), 77);
    EXPECT_TRUE(instantane.Inclure());
    EXPECT_NE(contrat.LieuTravailId(), 0);
    EXPECT_EQ(instantane.LieuTravailId(), 0);

    // A copy: those taken from the contract but six, DsnId and ContratId;
    // Inclure True whatever the source holds.
    TDeclarationContrat source;
    Remplir(source, 3);
    // Undoes the True set by Remplir; otherwise a plain copy of Inclure would pass as well.
    source.SetInclure(false);
    source.SetId(9);
    TNoms defauts = nonCopies;
    for (const std::string& nom : copies)
        if (!copiesDeCopie.count(nom))
            defauts.insert(nom);
    // The copy therefore takes 63 contract values plus two identifiers, leaves 34 at their default
    // and sets Inclure: 100 again.
    EXPECT_EQ(defauts.size(), 28u + 6u);
    for (const char* six :
         {"NbMoisPreavisPap", "SoldeCongesAcqNonPris", "MoisDsnDerElemsDeclFctu", "FinessGeo", "Grade", "FpIndiceCti"})
        EXPECT_TRUE(defauts.count(six)) << six;
    TNoms copiees = copiesDeCopie;
    copiees.insert({"DsnId", "ContratId"});
    const TDeclarationContrat copie(&source);
    Verifier(copie, source, copiees, defauts, {"Inclure"});
    EXPECT_TRUE(copie.Inclure());
    EXPECT_TRUE(copie.Grade().isEmpty());

    // The cast selects the constructor that copies a declaration. A null source gives a plain new
    // entity, where Inclure is False, unlike a copy of a real one.
    const TDeclarationContrat vide(static_cast<const TDeclarationContrat*>(nullptr));
    EXPECT_EQ(vide.ContratId(), 0);
    EXPECT_FALSE(vide.Inclure());
    EXPECT_FALSE(vide.EstModifie());
    // The two-argument constructor refuses a null on either side, since it needs both identifiers.
    EXPECT_THROW(TDeclarationContrat(nullptr, &dsn), EArgumentNilException);
    EXPECT_THROW(TDeclarationContrat(&contrat, nullptr), EArgumentNilException);
}

TEST(InstantanesTest, SalarieArretSuspensionDeclares)
{
    const TDsnDossier dsn = Dossier();

    TSalarie salarie;
    Remplir(salarie, 0);
    salarie.SetId(31);
    const TDeclarationSalarie declare(&salarie, &dsn);
    // The empty set states that no property of the declared employee is left at its default.
    Verifier(declare, salarie, {QEL_COPIES_SALARIE_VERS_DECLARATION(QEL_NOM)}, {}, {"SalarieId", "DsnId"});
    EXPECT_EQ(declare.SalarieId(), 31);
    EXPECT_EQ(declare.DsnId(), 5);
    TDeclarationSalarie relu(&salarie, &dsn);
    // Writing back the value just read must not count as a change, so the date has to survive its
    // stored form exactly.
    relu.SetNaissanceDate(relu.NaissanceDate());
    EXPECT_FALSE(relu.EstModifie());

    TDeclarationSalarie salarieSource;
    Remplir(salarieSource, 2);
    salarieSource.SetId(4);
    // The whole property table serves as the copy list here, so SalarieId and DsnId must also
    // follow the source.
    Verifier(TDeclarationSalarie(&salarieSource), salarieSource, {QEL_PROPRIETES_TDeclarationSalarie(QEL_NOM_LIGNE)},
             {}, {});

    TArretTravail arret;
    Remplir(arret, 0);
    arret.SetId(12);
    const TDeclarationArretTravail arretDeclare(&arret, &dsn);
    Verifier(arretDeclare, arret, {QEL_COPIES_ARRET_VERS_DECLARATION(QEL_NOM)}, {}, {"DsnId", "ArretTravailId"});
    EXPECT_EQ(arretDeclare.ArretTravailId(), 12);
    EXPECT_EQ(arretDeclare.DsnId(), 5);

    TDeclarationArretTravail arretSource;
    Remplir(arretSource, 1);
    // Not 0, so the 0 found in the copy can only mean that BanqueId was left out.
    arretSource.SetBanqueId(12);
    TNoms copiees{QEL_PROPRIETES_TDeclarationArretTravail(QEL_NOM_LIGNE)};
    // BanqueId moves to the defaults given by its own table; leaving it in both would break the
    // one-table rule.
    copiees.erase("BanqueId");
    const TDeclarationArretTravail arretCopie(&arretSource);
    Verifier(arretCopie, arretSource, copiees, {QEL_NON_COPIES_COPIE_DECLARATION_ARRET(QEL_NOM)}, {});
    EXPECT_EQ(arretCopie.BanqueId(), 0);
    EXPECT_EQ(arretCopie.ArretTravailId(), arretSource.ArretTravailId());

    TDeclarationSuspensionTravail suspension;
    Remplir(suspension, 4);
    suspension.SetId(8);
    // The suspension has no exception: each property is copied, and only the identifier 8 stays
    // behind.
    Verifier(TDeclarationSuspensionTravail(&suspension), suspension,
             {QEL_PROPRIETES_TDeclarationSuspensionTravail(QEL_NOM_LIGNE)}, {}, {});

    EXPECT_THROW(TDeclarationSalarie(&salarie, nullptr), EArgumentNilException);
    EXPECT_THROW(TDeclarationArretTravail(nullptr, &dsn), EArgumentNilException);
    // Copying from null is accepted, while building from a null employee, stoppage or file is not.
    EXPECT_FALSE(
        TDeclarationSuspensionTravail(static_cast<const TDeclarationSuspensionTravail*>(nullptr)).EstModifie());
    EXPECT_TRUE(TDeclarationArretTravail(static_cast<const TDeclarationArretTravail*>(nullptr)).MotifDeb().isEmpty());
}
