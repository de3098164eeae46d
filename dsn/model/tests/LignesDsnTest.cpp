// The lines a DSN declares (payments, contributions, slips, fees, control
// results...): the produced/entered triples and the produced-line flag over
// every class that has them, walked through the descriptors; the restore of
// a remuneration line; type codes, dates and labels.
#include "dsn/model/familles/Familles.h"
#include "dsn/model/familles/HonorairesTitres.h"
#include "dsn/model/familles/ResultatsEtLignes.h"
#include "dsn/model/familles/Versements.h"
#include "dsn/model/familles/VersementsOps.h"

#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Returns null for an unknown name, so callers must test the result before using it.
const TDescripteurClasse* Classe(const std::string& Nom)
{
    for (const TDescripteurClasse* classe : DescripteursEntites())
        if (Nom == classe->Nom)
            return classe;
    return nullptr;
}

template <class V>
const TAccesseur<V>& Acces(const TDescripteurClasse& Classe, const std::string& Propriete)
{
    // Naming the missing property in the exception makes a renamed one easy to find. A property
    // that exists with another type fails in std::get instead. The reference returned points into
    // the descriptor and is valid as long as that is.
    const TDescripteurPropriete* p = Classe.Propriete(QString::fromStdString(Propriete));
    if (p == nullptr)
        throw std::runtime_error(std::string(Classe.Nom) + "." + Propriete + " absente");
    return std::get<TAccesseur<V>>(p->Accesseurs);
}

// Every produced/entered triple of the model, as the documents list them:
// class, visible value, and whether the visible value is read-only.
struct TTripleAttendu
{
    const char* Classe;
    const char* Visible;
    // True for values without a setter, which can only be changed through their entered
    // counterpart.
    bool LectureSeule = false;
};

// Written by hand and not drawn from the descriptors, so that a triple lost from an entity table
// is seen. A new triple must be added here, which also gives it its own run of TripleTest.
const std::vector<TTripleAttendu>& TriplesAttendus()
{
    static const std::vector<TTripleAttendu> triples{
        {"TTempsPartielThera", "Montant"},
        {"TVersement", "NetVerse", true},
        {"TVersement", "NetFiscal", true},
        {"TVersement", "MttNonImposable", true},
        {"TVersement", "MttAbattementFiscal", true},
        {"TVersement", "MttSoumisPas", true},
        {"TRemuneration", "HSupp"},
        {"TRemuneration", "Montant"},
        {"TRemuneration", "FpTxRemPosStatut"},
        {"TRemuneration", "TxCondCentNucl"},
        {"TRemuneration", "TxMajResid"},
        {"TRemuneration", "TxRemCot"},
        {"TActivite", "Mesure"},
        {"TPrime", "Montant"},
        {"TRevenuBrut", "Montant"},
        {"TRevenuNet", "Montant"},
        {"TBaseAssujettie", "Montant"},
        {"TCpltBaseAssujettie", "Montant"},
        {"TCotisationProportionnelle", "AssMontant"},
        {"TCotisationProportionnelle", "CotMontant"},
        {"TCotisationProportionnelle", "TxCot"},
        {"TCotisationAgregee", "AssMontant"},
        {"TCotisationAgregee", "CotMontant"},
        {"TVersementOps", "Montant"},
        {"TComposantVersement", "Montant"},
        {"TCotisationEtablissement", "Montant"},
        {"TAssujettissementFiscal", "Montant"},
    };
    return triples;
}

// The produced values that make a line produced, class by class.
const std::map<std::string, std::set<std::string>>& ComptesProduits()
{
    // Cannot be deduced from the triples: TxRemCotCalc and TxCotCalc belong to triples but do not
    // count, and TComposantVersement has a triple but no flag.
    static const std::map<std::string, std::set<std::string>> comptes{
        {"TTempsPartielThera", {"MontantCalc"}},
        {"TVersement",
         {"NetVerseCalc", "NetFiscalCalc", "MttNonImposableCalc", "MttAbattementFiscalCalc", "MttSoumisPasCalc"}},
        {"TRemuneration", {"HSuppCalc", "MontantCalc", "FpTxRemPosStatutCalc", "TxCondCentNuclCalc", "TxMajResidCalc"}},
        {"TActivite", {"MesureCalc"}},
        {"TPrime", {"MontantCalc"}},
        {"TRevenuBrut", {"MontantCalc"}},
        {"TRevenuNet", {"MontantCalc"}},
        {"TBaseAssujettie", {"MontantCalc"}},
        {"TCpltBaseAssujettie", {"MontantCalc"}},
        {"TCotisationProportionnelle", {"AssMontantCalc", "CotMontantCalc"}},
        {"TCotisationAgregee", {"AssMontantCalc", "CotMontantCalc"}},
        {"TVersementOps", {"MontantCalc"}},
        {"TCotisationEtablissement", {"MontantCalc"}},
        {"TAssujettissementFiscal", {"MontantCalc"}},
    };
    return comptes;
}

// Serves both as a key when comparing sets and as the suffix of a test name, where googletest
// accepts only letters, digits and underscores: TPrime_Montant, for example.
std::string Nom(const TTripleAttendu& T)
{
    return std::string(T.Classe) + "_" + T.Visible;
}

} // namespace

// Every entity class with an identifier of the model is in the tables, once,
// and makes an entity of its own class.
TEST(LignesDsnTest, ToutesLesClasses)
{
    const std::set<std::string> attendues{"TActivite",
                                          "TAffectationFiscale",
                                          "TAffilRetraiteATort",
                                          "TAffiliationPrev",
                                          "TAnciennete",
                                          "TArretTravail",
                                          "TAssujettissementFiscal",
                                          "TBanque",
                                          "TBaseAssujRegVieillATort",
                                          "TBaseAssujRetraiteATort",
                                          "TBaseAssujettie",
                                          "TBeneficiaireHonoraire",
                                          "TBordereauCotisation",
                                          "TCabinet",
                                          "TCaisse",
                                          "TCodeTypePers",
                                          "TCollaborateur",
                                          "TComposantVersement",
                                          "TContactDsn",
                                          "TContrat",
                                          "TContratCaisse",
                                          "TCoordsBancairesSpec",
                                          "TCotisationAgregee",
                                          "TCotisationEtablissement",
                                          "TCotisationProportionnelle",
                                          "TCpltBaseAssujettie",
                                          "TCpltOeth",
                                          "TDeclarationArretTravail",
                                          "TDeclarationCaisse",
                                          "TDeclarationContrat",
                                          "TDeclarationContratCaisse",
                                          "TDeclarationDestinataire",
                                          "TDeclarationModifSalarie",
                                          "TDeclarationSalarie",
                                          "TDeclarationSuspensionTravail",
                                          "TDonneesPreceDecl",
                                          "TDsnControle",
                                          "TDsnDossier",
                                          "TEntreprise",
                                          "TEntrepriseMillesime",
                                          "TEtablissement",
                                          "TEtablissementAdresse",
                                          "TEtablissementMillesime",
                                          "TEtablissementPeriode",
                                          "THonoraire",
                                          "TLieuTravail",
                                          "TLigneService",
                                          "TListeDsn",
                                          "TParametrageOps",
                                          "TPenibilite",
                                          "TPerAffilRetraiteATort",
                                          "TPreavis",
                                          "TPrime",
                                          "TRegularisationPas",
                                          "TRemuneration",
                                          "TResultatCtrl",
                                          "TRevenuBrut",
                                          "TRevenuNet",
                                          "TSalarie",
                                          "TSuspensionTravail",
                                          "TTempsPartielThera",
                                          "TTitre",
                                          "TValidationVersementOps",
                                          "TVersement",
                                          "TVersementOps"};
    // A name typed twice would vanish silently in the set; the count reveals it.
    ASSERT_EQ(attendues.size(), 65u);
    std::set<std::string> classes;
    for (const TDescripteurClasse* classe : DescripteursEntites()) {
        SCOPED_TRACE(classe->Nom);
        // insert reports false in second when the name was already there, which a comparison of
        // the final sets could not show.
        EXPECT_TRUE(classes.insert(classe->Nom).second) << "en double";
        const std::unique_ptr<TEntiteBase> e = classe->Creer();
        // Compares addresses: the entity must point to this very descriptor, not to another one
        // with the same name.
        EXPECT_EQ(&e->DescripteurClasse(), classe);
        EXPECT_NE(dynamic_cast<TEntiteQelPaie*>(e.get()), nullptr);
    }
    EXPECT_EQ(classes, attendues);
}

// The triples the descriptors describe are exactly the expected ones: each
// the visible Double, then its produced Double and its entered value.
TEST(LignesDsnTest, TriplesDesTables)
{
    std::set<std::string> attendus;
    for (const TTripleAttendu& t : TriplesAttendus())
        attendus.insert(Nom(t));
    std::set<std::string> trouves;
    for (const TDescripteurClasse* classe : DescripteursEntites())
        for (size_t i = 0; i < classe->Proprietes.size(); ++i) {
            // An index is used because each triple is read together with its two followers.
            const TDescripteurPropriete& p = classe->Proprietes[i];
            if (p.Ecriture != TEcriture::Triple)
                continue;
            SCOPED_TRACE(std::string(classe->Nom) + "." + p.Nom);
            trouves.insert(std::string(classe->Nom) + "_" + p.Nom);
            // Must stop the test when it fails, since the checks below read positions i + 1 and i
            // + 2.
            ASSERT_LT(i + 2, classe->Proprietes.size());
            EXPECT_EQ(p.Genre, TGenre::Double);
            // The position matters as well as the name: Montant at i needs MontantCalc at i + 1
            // and MontantSaisi at i + 2.
            EXPECT_EQ(std::string(classe->Proprietes[i + 1].Nom), std::string(p.Nom) + "Calc");
            EXPECT_EQ(classe->Proprietes[i + 1].Genre, TGenre::Double);
            EXPECT_TRUE(classe->Proprietes[i + 1].Ecrivable());
            EXPECT_EQ(std::string(classe->Proprietes[i + 2].Nom), std::string(p.Nom) + "Saisi");
            EXPECT_EQ(classe->Proprietes[i + 2].Genre, TGenre::DoubleNullable);
            EXPECT_TRUE(classe->Proprietes[i + 2].Ecrivable());
        }
    // Equality of the sets catches a triple missing from the tables as well as one missing from
    // the expected list.
    EXPECT_EQ(trouves, attendus);
}

using TripleTest = ::testing::TestWithParam<TTripleAttendu>;

// The produced/entered rule of one triple, through the descriptors.
TEST_P(TripleTest, RegleProduitSaisi)
{
    const TTripleAttendu& t = GetParam();
    const TDescripteurClasse* classe = Classe(t.Classe);
    ASSERT_NE(classe, nullptr);
    const std::string n = t.Visible;
    const auto& visible = Acces<double>(*classe, n);
    const auto& calc = Acces<double>(*classe, n + "Calc");
    const auto& saisi = Acces<TDoubleNullable>(*classe, n + "Saisi");
    // A null Ecrire pointer is how a descriptor says that a property is read-only, so it has to
    // agree with the expected list.
    ASSERT_EQ(visible.Ecrire == nullptr, t.LectureSeule);

    // The visible value is set through its setter when it has one; a
    // read-only one is changed by the screens through the entered value.
    const auto ecrireVisible = [&](TEntiteBase& E, double V) {
        // The other two branches reproduce the setter's rule for read-only values. With 250
        // produced, asking for 120 enters 120, while asking for 250 removes the entry.
        if (visible.Ecrire)
            visible.Ecrire(E, V);
        else if (V == calc.Lire(E))
            saisi.Ecrire(E, TDoubleNullable());
        else
            saisi.Ecrire(E, TDoubleNullable(V));
    };

    const std::unique_ptr<TEntiteBase> e = classe->Creer();
    EXPECT_EQ(visible.Lire(*e), 0);
    EXPECT_FALSE(saisi.Lire(*e).ContientValeur());
    e->Initialiser(true);
    // Written while loading, so the flag stays down and the checks that follow start from an
    // unmodified record.
    calc.Ecrire(*e, 250);
    e->Initialiser(false);
    ASSERT_FALSE(e->EstModifie());
    // With no entered value, the visible one is the produced one.
    EXPECT_EQ(visible.Lire(*e), 250);

    if (visible.Ecrire) {
        // Typing the produced value again is not an entry. Storing it would freeze the line at 250
        // even after a new calculation.
        visible.Ecrire(*e, 250);
        EXPECT_FALSE(saisi.Lire(*e).ContientValeur());
        EXPECT_FALSE(e->EstModifie()) << "le produit sans saisie ne marque rien";
    }

    ecrireVisible(*e, 120);
    EXPECT_EQ(saisi.Lire(*e), TDoubleNullable(120.0));
    EXPECT_EQ(visible.Lire(*e), 120);
    // An entry hides the produced value but does not overwrite it, which is what makes restoring
    // possible.
    EXPECT_EQ(calc.Lire(*e), 250);
    EXPECT_TRUE(e->EstModifie());
    // The other triples of the class are independent of this one.
    for (const TDescripteurPropriete& autre : classe->Proprietes)
        if (autre.Ecriture == TEcriture::Triple && n != autre.Nom) {
            SCOPED_TRACE(autre.Nom);
            // These were never written, so anything other than 0 and no entry means two triples
            // share storage.
            EXPECT_EQ(std::get<TAccesseur<double>>(autre.Accesseurs).Lire(*e), 0);
            EXPECT_FALSE(Acces<TDoubleNullable>(*classe, std::string(autre.Nom) + "Saisi").Lire(*e).ContientValeur());
        }

    // The flag stays up once raised, so it is lowered before each step whose own effect is to be
    // checked.
    e->SetEstModifie(false);
    ecrireVisible(*e, 120);
    EXPECT_FALSE(e->EstModifie()) << "la même valeur saisie ne marque rien";
    saisi.Ecrire(*e, TDoubleNullable(120.0));
    EXPECT_FALSE(e->EstModifie()) << "la même saisie ne marque rien";

    // The produced value changes alone: the entered value stays.
    calc.Ecrire(*e, 300);
    EXPECT_TRUE(e->EstModifie());
    // A new calculation marks the record, but 120 remains visible because an entry has priority
    // over the produced value.
    EXPECT_EQ(visible.Lire(*e), 120);
    // Back to 250, since the next steps rely on that value being the produced one.
    calc.Ecrire(*e, 250);

    e->SetEstModifie(false);
    ecrireVisible(*e, 250);
    EXPECT_FALSE(saisi.Lire(*e).ContientValeur()) << "le produit efface la saisie";
    EXPECT_EQ(visible.Lire(*e), 250);
    // Removing the entry of 120 is a real change, unlike the earlier write of 250 when nothing was
    // entered.
    EXPECT_TRUE(e->EstModifie());

    e->SetEstModifie(false);
    saisi.Ecrire(*e, TDoubleNullable());
    EXPECT_FALSE(e->EstModifie()) << "aucune valeur sur aucune valeur ne marque rien";

    // An entered 0 hides a produced 250.
    saisi.Ecrire(*e, TDoubleNullable(0.0));
    EXPECT_TRUE(e->EstModifie());
    // Presence decides, not the number. A rule that treated 0 as "nothing entered" would show 250
    // here.
    EXPECT_EQ(visible.Lire(*e), 0);
    e->SetEstModifie(false);
    saisi.Ecrire(*e, TDoubleNullable(0.0));
    EXPECT_FALSE(e->EstModifie());
    if (visible.Ecrire) {
        // The entry is compared with the value as a present 0. Falling back to a comparison with
        // the produced 250 would be wrong.
        visible.Ecrire(*e, 0);
        EXPECT_FALSE(e->EstModifie()) << "la saisie présente et égale ne change rien";
        EXPECT_EQ(saisi.Lire(*e), TDoubleNullable(0.0));
    }

    // The copy keeps the entered value, present 0 included.
    const std::unique_ptr<TEntiteBase> copie = classe->Creer();
    copie->Assigner(e.get());
    // A copy that kept only entries other than 0 would lose this one and show 250 again.
    EXPECT_EQ(saisi.Lire(*copie), TDoubleNullable(0.0));
    EXPECT_EQ(calc.Lire(*copie), 250);
    EXPECT_EQ(visible.Lire(*copie), 0);
    EXPECT_FALSE(copie->EstModifie());

    // Loading sets the entered value without marking.
    const std::unique_ptr<TEntiteBase> chargee = classe->Creer();
    chargee->Initialiser(true);
    saisi.Ecrire(*chargee, TDoubleNullable(12.5));
    chargee->Initialiser(false);
    EXPECT_FALSE(chargee->EstModifie());
    EXPECT_EQ(visible.Lire(*chargee), 12.5);
}

// Runs the rule once per expected triple, under names such as
// Triples/TripleTest.RegleProduitSaisi/TPrime_Montant, so a failure names its class and value.
INSTANTIATE_TEST_SUITE_P(Triples, TripleTest, ::testing::ValuesIn(TriplesAttendus()),
                         [](const ::testing::TestParamInfo<TTripleAttendu>& Info) { return Nom(Info.param); });

// The produced-line flag, class by class: each counting produced value alone
// not 0 (positive, negative, NaN) makes the line produced; 0 everywhere, the
// other produced values, the plain amounts and the entered values do not.
TEST(LignesDsnTest, OrigineProd)
{
    std::set<std::string> classesAvecDrapeau;
    for (const TDescripteurClasse* classe : DescripteursEntites()) {
        const TDescripteurPropriete* drapeau = classe->Propriete(u"OrigineProd"_s);
        // Classes without the flag are passed over here; the comparison of sets at the end detects
        // one that should have had it.
        if (drapeau == nullptr)
            continue;
        SCOPED_TRACE(classe->Nom);
        classesAvecDrapeau.insert(classe->Nom);
        EXPECT_EQ(drapeau->Ecriture, TEcriture::Prod);
        EXPECT_FALSE(drapeau->Ecrivable());
        const auto& origine = std::get<TAccesseur<bool>>(drapeau->Accesseurs);
        const auto compte = ComptesProduits().find(classe->Nom);
        // Must stop the test, because compte is dereferenced further down and end() may not be.
        ASSERT_NE(compte, ComptesProduits().end());

        // The temporary entity lives until the end of the full expression, long enough for the
        // flag to be read.
        EXPECT_FALSE(origine.Lire(*classe->Creer())) << "une ligne neuve";
        std::set<std::string> vus;
        for (const TDescripteurPropriete& p : classe->Proprietes) {
            // Read-only values cannot be written alone, and other kinds are no amounts; both are
            // left out.
            if (!p.Ecrivable() || (p.Genre != TGenre::Double && p.Genre != TGenre::DoubleNullable))
                continue;
            SCOPED_TRACE(p.Nom);
            const bool compteProduit = compte->second.count(p.Nom) > 0;
            if (compteProduit)
                vus.insert(p.Nom);
            for (const double v : {1.5, -3.0, std::numeric_limits<double>::quiet_NaN(), 0.0}) {
                SCOPED_TRACE(v);
                // A new entity for each value keeps the previous write from influencing the flag.
                const std::unique_ptr<TEntiteBase> e = classe->Creer();
                if (p.Genre == TGenre::Double)
                    std::get<TAccesseur<double>>(p.Accesseurs).Ecrire(*e, v);
                else
                    std::get<TAccesseur<TDoubleNullable>>(p.Accesseurs).Ecrire(*e, TDoubleNullable(v));
                // NaN is equal to nothing, so !(v == 0) holds for it: NaN in MontantCalc makes the
                // line produced, whereas a test for greater or less than 0 would miss it. Writing
                // 1.5 to Montant only creates an entry, so the flag stays False.
                EXPECT_EQ(origine.Lire(*e), compteProduit && !(v == 0));
            }
        }
        // Catches an expected name that no writable amount of the class bears, which the loop
        // alone would never try.
        EXPECT_EQ(vus, compte->second) << "chaque produit compté est une propriété de la classe";
    }
    std::set<std::string> attendues;
    for (const auto& [nom, _] : ComptesProduits())
        attendues.insert(nom);
    // Fails when a class loses its flag or when one listed in ComptesProduits() is not reached.
    EXPECT_EQ(classesAvecDrapeau, attendues);
}

// The payment's own cases: its number marks nothing, and only its five
// produced amounts make it produced (the tax rate and amount do not).
TEST(LignesDsnTest, Versement)
{
    TVersement v;
    // Has to come first: the setters below raise the flag, after which the number's lack of effect
    // could no longer be seen.
    v.SetNumero(3);
    EXPECT_EQ(v.Numero(), 3);
    EXPECT_FALSE(v.EstModifie());
    v.SetTauxPas(12.5);
    v.SetMttPas(40);
    v.SetNetFiscalPotentiel(1000);
    EXPECT_FALSE(v.OrigineProd());
    // The record is modified although the line is not produced; the two flags are independent.
    EXPECT_TRUE(v.EstModifie());
}

// Restoring a remuneration line: every entered value goes, one triple at a
// time and all together; TxExApp, Exclure, dates and type stay.
TEST(LignesDsnTest, RestaurerValsProd)
{
    const TDescripteurClasse& classe = TRemuneration::Descripteur();
    std::vector<std::string> triples;
    for (const TDescripteurPropriete& p : classe.Proprietes)
        if (p.Ecriture == TEcriture::Triple)
            triples.push_back(p.Nom);
    // The values expected below depend on there being six triples, so another count stops the
    // test.
    ASSERT_EQ(triples.size(), 6u);

    const auto ligneChargee = [&] {
        auto r = std::make_unique<TRemuneration>();
        r->Initialiser(true);
        // Gives each triple its own produced value, 10 to 15 in descriptor order: HSupp 10,
        // Montant 11, TxRemCot 15. A restore that mixed up two triples would then show.
        double produit = 10;
        for (const std::string& n : triples)
            Acces<double>(classe, n + "Calc").Ecrire(*r, produit++);
        // These four lie outside the triples and are the witnesses that a restore touches nothing
        // else.
        r->SetTxExApp(1.5);
        r->SetExclure(true);
        r->SetDateDeb(EncodeDate(2024, 3, 1));
        r->SetTypeRem(u"002"_s);
        r->Initialiser(false);
        return r;
    };

    // One entry at a time, so a triple forgotten by the restore is reported by its name.
    for (const std::string& n : triples) {
        SCOPED_TRACE(n);
        auto r = ligneChargee();
        // The entry is made as if loaded, so the flag found afterwards can only come from
        // RestaurerValsProd().
        r->Initialiser(true);
        Acces<TDoubleNullable>(classe, n + "Saisi").Ecrire(*r, TDoubleNullable(99.0));
        r->Initialiser(false);
        r->RestaurerValsProd();
        EXPECT_FALSE(Acces<TDoubleNullable>(classe, n + "Saisi").Lire(*r).ContientValeur());
        EXPECT_EQ(Acces<double>(classe, n).Lire(*r), Acces<double>(classe, n + "Calc").Lire(*r));
        EXPECT_TRUE(r->EstModifie());
    }

    auto r = ligneChargee();
    r->SetHSuppSaisi(TDoubleNullable(7.0));
    // An entry of 0 must also be recognised and removed, or Montant would stay at 0 instead of
    // returning to 11.
    r->SetMontantSaisi(TDoubleNullable(0.0));
    // The two setters above marked the line; without this, the last check would prove nothing
    // about the restore.
    r->SetEstModifie(false);
    r->RestaurerValsProd();
    EXPECT_FALSE(r->HSuppSaisi().ContientValeur());
    EXPECT_FALSE(r->MontantSaisi().ContientValeur());
    EXPECT_EQ(r->HSupp(), 10);
    EXPECT_EQ(r->Montant(), 11);
    EXPECT_EQ(r->TxExApp(), 1.5);
    EXPECT_TRUE(r->Exclure());
    EXPECT_EQ(r->DateDeb(), EncodeDate(2024, 3, 1));
    EXPECT_EQ(r->TypeRem(), u"002"_s);
    EXPECT_TRUE(r->EstModifie());

    auto sansSaisie = ligneChargee();
    sansSaisie->RestaurerValsProd();
    // With nothing to remove, the restore must leave the record unmarked, or it would be taken for
    // changed for no reason.
    EXPECT_FALSE(sansSaisie->EstModifie());
    EXPECT_EQ(sansSaisie->TxRemCot(), 15);
}

namespace {

// The message a call raises, or "" when it raises nothing.
template <class F>
QString MessageLeve(F&& Appel)
{
    // Catches only Exception; another type passes through and makes googletest report the test as
    // failed. Returning the text lets one comparison check both that a call throws and what it
    // says.
    try {
        Appel();
    } catch (const Exception& e) {
        return e.Message();
    }
    return {};
}

} // namespace

// Fee types: read with blanks removed, written on two digits; a text that is
// no number (or none that fits the type) raises a message quoting it.
TEST(LignesDsnTest, TypesHonoraire)
{
    // Blanks go wherever they stand, non-breaking ones included, so "3 3" reads 33. An empty text
    // gives 0 and "99" is accepted: reading checks that the number fits, not that the type is one
    // of those listed. "256" and "-1" do not fit.
    const struct
    {
        const char16_t* Texte;
        int Type; // -1: raises
    } lectures[] = {
        {u"33", 33},  {u"35", 35}, {u"43", 43},  {u" 3 5 ", 35}, {u"\u00A04\u00A03 ", 43},
        {u"", 0},     {u"99", 99}, {u"033", 33}, {u"3x", -1},    {u"trente", -1},
        {u"256", -1}, {u"-1", -1}, {u"3 3", 33},
    };
    for (const auto& l : lectures) {
        const QString texte = QString::fromUtf16(l.Texte);
        SCOPED_TRACE(texte.toStdString());
        if (l.Type < 0)
            EXPECT_EQ(MessageLeve([&] { THonoraire::StringToTypeHonoraire(texte); }),
                      u"\"%1\" n'est pas un type d'honoraire valide."_s.arg(texte));
        else
            EXPECT_EQ(static_cast<int>(THonoraire::StringToTypeHonoraire(texte)), l.Type);
    }

    THonoraire h;
    h.SetTypeHonoraireNum(TTypeHonoraire::AvantagesEnNature);
    EXPECT_EQ(h.TypeHonoraire(), u"33"_s);
    EXPECT_TRUE(h.EstModifie());
    h.SetEstModifie(false);
    // The text is already "33", so setting the same type again changes nothing.
    h.SetTypeHonoraireNum(TTypeHonoraire::AvantagesEnNature);
    EXPECT_FALSE(h.EstModifie());
    h.Initialiser(true);
    // Loaded as spelled: the setter of the text does not normalise it, which the next steps depend
    // on.
    h.SetTypeHonoraire(u" 3 5 "_s);
    h.Initialiser(false);
    EXPECT_EQ(h.TypeHonoraireNum(), TTypeHonoraire::PriseEnChargeIndemnites);
    // The view compares texts: the same type in another spelling is stored.
    h.SetTypeHonoraireNum(TTypeHonoraire::PriseEnChargeIndemnites);
    // The type was already 35, but " 3 5 " differs from "35", so the text is replaced and the
    // record marked.
    EXPECT_EQ(h.TypeHonoraire(), u"35"_s);
    EXPECT_TRUE(h.EstModifie());
    EXPECT_EQ(THonoraire().TypeHonoraireNum(), TTypeHonoraire{0}) << "un texte vide se lit 0";
    // One digit is padded with a zero, so 5 gives "05".
    EXPECT_EQ(THonoraire::TypeHonoraireToString(TTypeHonoraire{5}), u"05"_s);

    h.Initialiser(true);
    h.SetTypeHonoraire(u"x"_s);
    h.Initialiser(false);
    // The text was stored without complaint; only the typed reading fails, and it leaves text and
    // flag as they were.
    EXPECT_EQ(MessageLeve([&] { h.TypeHonoraireNum(); }), u"\"x\" n'est pas un type d'honoraire valide."_s);
    EXPECT_EQ(h.TypeHonoraire(), u"x"_s);
    EXPECT_FALSE(h.EstModifie());

    // The typed view lists the three fee blocks, each with its label.
    std::vector<int> types;
    for (const TTypeHonoraire t : THonoraire::TypesHonoraire) {
        types.push_back(static_cast<int>(t));
        // Each listed type must survive the way to text and back, or a record written by the typed
        // setter could not be read again.
        EXPECT_EQ(THonoraire::StringToTypeHonoraire(THonoraire::TypeHonoraireToString(t)), t);
    }
    EXPECT_EQ(types, (std::vector<int>{33, 35, 43}));
    EXPECT_EQ(THonoraire::TypeHonoraireToLibelle(TTypeHonoraire::AvantagesEnNature), u"Avantages en nature"_s);
    EXPECT_EQ(THonoraire::TypeHonoraireToLibelle(TTypeHonoraire::PriseEnChargeIndemnites),
              u"Prise en charge des indemnités"_s);
    EXPECT_EQ(THonoraire::TypeHonoraireToLibelle(TTypeHonoraire::Remunerations), u"Rémunérations"_s);
    // A type outside the list has an empty label and raises nothing, so a display can ask for one
    // freely.
    EXPECT_EQ(THonoraire::TypeHonoraireToLibelle(TTypeHonoraire{88}), QString());
}

// Title types: exactly "87", "88" or "89".
TEST(LignesDsnTest, TypesTitre)
{
    // Unlike fee types, nothing is trimmed or converted: "088" and " 88 " are refused although
    // they contain 88, and so are an empty text and numbers outside 87 to 89.
    for (const char16_t* texte : {u"088", u" 88 ", u"88 ", u"", u"8 8", u"33", u"90", u"\u00A088"}) {
        const QString t = QString::fromUtf16(texte);
        SCOPED_TRACE(t.toStdString());
        EXPECT_EQ(MessageLeve([&] { TTitre::StringToTypeTitre(t); }),
                  u"\"%1\" n'est pas un type de titre valide"_s.arg(t));
    }
    // Spells the message out in full, so its wording is checked without relying on arg() to build
    // it.
    EXPECT_EQ(MessageLeve([] { TTitre::StringToTypeTitre(u"088"_s); }), u"\"088\" n'est pas un type de titre valide"_s);

    std::vector<int> types;
    for (const TTypeTitre t : TTitre::TypesTitre) {
        types.push_back(static_cast<int>(t));
        EXPECT_EQ(TTitre::StringToTypeTitre(TTitre::TypeTitreToString(t)), t);
    }
    EXPECT_EQ(types, (std::vector<int>{87, 88, 89}));
    EXPECT_EQ(TTitre::TypeTitreToLibelle(TTypeTitre::ActionsGratuites), u"Actions gratuites"_s);
    EXPECT_EQ(TTitre::TypeTitreToLibelle(TTypeTitre::StockOptions), u"Stock options"_s);
    EXPECT_EQ(TTitre::TypeTitreToLibelle(TTypeTitre::BonsCreateurEntreprise),
              u"Bons de souscription de parts de créateur d'entreprise"_s);
    // As with fees, an unlisted type has an empty label, even though reading it from text would
    // raise.
    EXPECT_EQ(TTitre::TypeTitreToLibelle(TTypeTitre{33}), QString());

    TTitre titre;
    // A new fee reads as type 0, whereas a new title raises: its type must be set before it is
    // read.
    EXPECT_EQ(MessageLeve([&] { titre.TypeTitre(); }), u"\"\" n'est pas un type de titre valide"_s)
        << "un titre neuf n'a pas de type";
    titre.SetTypeTitre(TTypeTitre::StockOptions);
    EXPECT_EQ(titre.TypeTitreStr(), u"88"_s);
    EXPECT_EQ(titre.TypeTitre(), TTypeTitre::StockOptions);
    EXPECT_TRUE(titre.EstModifie());
    titre.SetEstModifie(false);
    titre.SetTypeTitre(TTypeTitre::StockOptions);
    EXPECT_FALSE(titre.EstModifie()) << "le même type deux fois ne marque qu'une fois";

    for (const char16_t* stocke : {u"088", u" 88 "}) {
        const QString t = QString::fromUtf16(stocke);
        SCOPED_TRACE(t.toStdString());
        TTitre charge;
        charge.Initialiser(true);
        // Loading accepts a spelling that the typed view refuses. The stored text has to remain
        // visible and untouched, so that it can still be shown or corrected.
        charge.SetTypeTitreStr(t);
        charge.Initialiser(false);
        EXPECT_EQ(MessageLeve([&] { charge.TypeTitre(); }), u"\"%1\" n'est pas un type de titre valide"_s.arg(t));
        EXPECT_EQ(charge.TypeTitreStr(), t);
        EXPECT_FALSE(charge.EstModifie());
    }
}

// Dates held as a month keep the month only; the validation's time stamp
// keeps its time of day.
TEST(LignesDsnTest, Dates)
{
    const TDateTime quinzeMars = EncodeDate(2024, 3, 15);
    TRegularisationPas regularisation;
    regularisation.SetDateMois(quinzeMars);
    // The day is dropped when the value is set: 15 March becomes 1 March.
    EXPECT_EQ(regularisation.DateMois(), EncodeDate(2024, 3, 1));
    EXPECT_TRUE(regularisation.EstModifie());
    TRegularisationPas copieRegularisation;
    copieRegularisation.Assigner(&regularisation);
    EXPECT_EQ(copieRegularisation.DateMois(), EncodeDate(2024, 3, 1));
    regularisation.SetDateMois(0);
    // 0 stands for no date and is kept apart from the rounding; the first of its month, 1 December
    // 1899, would read as -29.
    EXPECT_EQ(regularisation.DateMois(), 0);

    TValidationVersementOps validation;
    validation.SetMoisPrincipal(quinzeMars);
    EXPECT_EQ(validation.MoisPrincipal(), EncodeDate(2024, 3, 1));
    EXPECT_TRUE(validation.EstModifie());
    // Another day of the same month: the text stays, yet the day differs from
    // the first of the month read back, so the record is marked again.
    validation.SetEstModifie(false);
    // The setter compares 20 March with the 1 March it reads back, finds a difference and marks,
    // although the month is the same.
    validation.SetMoisPrincipal(EncodeDate(2024, 3, 20));
    EXPECT_TRUE(validation.EstModifie());
    EXPECT_EQ(validation.MoisPrincipal(), EncodeDate(2024, 3, 1));
    validation.SetEstModifie(false);
    // The first of the month equals the value read back, so this is the one day that leaves the
    // record unmarked.
    validation.SetMoisPrincipal(EncodeDate(2024, 3, 1));
    EXPECT_FALSE(validation.EstModifie());

    // A TDateTime counts days, with the time as a fraction: 17:42:09 is 63729 seconds out of
    // 86400, about 0.7376. The comparisons are exact, so neither setter nor copy may round it.
    const TDateTime horodatage = EncodeDate(2024, 3, 15) + EncodeTime(17, 42, 9, 0);
    validation.SetDateheureValidation(horodatage);
    EXPECT_EQ(validation.DateheureValidation(), horodatage);
    TValidationVersementOps copie;
    copie.Assigner(&validation);
    EXPECT_EQ(copie.DateheureValidation(), horodatage);
    EXPECT_EQ(copie.MoisPrincipal(), EncodeDate(2024, 3, 1));

    // A day date drops a time of day; 0 reads back as 0.
    TVersementOps paiement;
    paiement.SetDatePaiment(horodatage);
    // The same time stamp loses its fraction here, because a payment date holds a day only.
    EXPECT_EQ(paiement.DatePaiment(), quinzeMars);
    paiement.SetDatePaiment(0);
    EXPECT_EQ(paiement.DatePaiment(), 0);
}

// A control result's kind and its ordinal.
TEST(LignesDsnTest, ResultatCtrl)
{
    TResultatCtrl r;
    // A new result is an error by default, which is ordinal 0.
    EXPECT_EQ(r.TypeMsg(), TResultatCtrl::TType::Erreur);
    EXPECT_EQ(r.TypeMsgInt(), 0);
    r.SetTypeMsg(TResultatCtrl::TType::Avertissement);
    // The ordinals 0, 1 and 2 are checked as numbers, so reordering the kinds would be noticed.
    EXPECT_EQ(r.TypeMsgInt(), 1);
    EXPECT_TRUE(r.EstModifie());
    r.SetEstModifie(false);
    r.SetTypeMsg(TResultatCtrl::TType::Avertissement);
    EXPECT_FALSE(r.EstModifie());
    r.SetTypeMsg(TResultatCtrl::TType::Information);
    EXPECT_EQ(r.TypeMsgInt(), 2);
    const TDescripteurPropriete* ordinal = TResultatCtrl::Descripteur().Propriete(u"TypeMsgInt"_s);
    ASSERT_NE(ordinal, nullptr);
    // The ordinal follows from the kind, so it can be read through the descriptor but is changed
    // only through SetTypeMsg().
    EXPECT_FALSE(ordinal->Ecrivable());
    EXPECT_EQ(std::get<TAccesseur<qint32>>(ordinal->Accesseurs).Lire(r), 2);
}

// Labels (the process's date settings are French, fixed).
TEST(LignesDsnTest, Libelles)
{
    const struct
    {
        const char* Nom;
        // A function, not a ready value, so the entity is built inside the loop, under the trace
        // that names the case.
        std::function<QString()> Libelle;
        QString Attendu;
    } cas[] = {
        {"versement numéroté",
         [] {
             TVersement v;
             v.SetDate(EncodeDate(2024, 3, 5));
             // A number other than 0 is added in brackets after the date.
             v.SetNumero(2);
             return v.LibAffichage();
         },
         u"Versement du 05/03/2024 (2)"_s},
        {"versement sans numéro",
         [] {
             TVersement v;
             v.SetDate(EncodeDate(2024, 3, 5));
             // The number is still 0 here, and the brackets disappear with it.
             return v.LibAffichage();
         },
         u"Versement du 05/03/2024"_s},
        {"versement numéro négatif",
         [] {
             TVersement v;
             v.SetDate(EncodeDate(2024, 3, 5));
             // Shows that the label tests for 0, not for a positive number.
             v.SetNumero(-1);
             return v.LibAffichage();
         },
         u"Versement du 05/03/2024 (-1)"_s},
        {"versement daté 0", [] { return TVersement().LibAffichage(); }, u"Versement du 30/12/1899"_s},
        {"rémunération", [] { return TRemuneration().LibAffichage(); }, u"TRemuneration(Id: 0)"_s},
        {"bénéficiaire société",
         [] {
             TBeneficiaireHonoraire b;
             // With a company name, the label joins SIREN and NIC into 14 digits and ignores the
             // person's name, even when it is filled in.
             b.SetRaisonSociale(u"Conseil Éole"_s);
             b.SetSiren(u"123456789"_s);
             b.SetNic(u"00012"_s);
             b.SetNom(u"Durand"_s);
             b.SetPrenom(u"Anne"_s);
             return b.LibAffichage();
         },
         u"Conseil Éole - 12345678900012"_s},
        {"bénéficiaire personne",
         [] {
             TBeneficiaireHonoraire b;
             // With no company data, the surname is put in capitals and the first name left as
             // typed.
             b.SetNom(u"Durand"_s);
             b.SetPrenom(u"Anne"_s);
             return b.LibAffichage();
         },
         u"DURAND Anne"_s},
        {"bénéficiaire, NIC seul",
         [] {
             TBeneficiaireHonoraire b;
             // A NIC alone is enough to choose the company form: the company name stays empty
             // before the dash and Durand is not shown.
             b.SetNic(u"00012"_s);
             b.SetNom(u"Durand"_s);
             return b.LibAffichage();
         },
         u" - 00012"_s},
        {"bénéficiaire vide", [] { return TBeneficiaireHonoraire().LibAffichage(); }, u" "_s},
        {"honoraire", [] { return THonoraire().LibAffichage(); }, u"THonoraire(Id: 0)"_s},
        {"ligne de service",
         [] {
             TLigneService l;
             l.SetNumero(u"2"_s);
             l.SetDateDebut(EncodeDate(2024, 1, 1));
             // Both ends of the period are printed after the number.
             l.SetDateFin(EncodeDate(2024, 6, 30));
             return l.LibAffichage();
         },
         u"2 (01/01/2024 - 30/06/2024)"_s},
        {"ligne de service sans fin",
         [] {
             TLigneService l;
             l.SetNumero(u"3"_s);
             // No end date is set, so it is 0 and prints as 30/12/1899, day zero of TDateTime; the
             // label has no special form for an open period.
             l.SetDateDebut(EncodeDate(2024, 7, 1));
             return l.LibAffichage();
         },
         u"3 (01/07/2024 - 30/12/1899)"_s},
        {"résultat de contrôle", [] { return TResultatCtrl().LibAffichage(); }, u"TResultatCtrl(Id: 0)"_s},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        // The label is computed here, so an exception while building one would also be reported
        // under its case.
        EXPECT_EQ(c.Libelle(), c.Attendu);
    }
}
