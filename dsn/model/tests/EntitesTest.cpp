/*
 * Checks how entities store, compare, mark, copy and describe their properties. A table of cases
 * drives the setter rule on the test entity, then a walk over the descriptors fills an entity of
 * each listed class through its accessors and copies it with Assigner. The remaining tests fix
 * labels, masking of secrets, text conversions, and the copy and clone of TDsnDossier. The
 * modified flag and the initialising mode run through most of this: setup that must not mark
 * happens between Initialiser(true) and Initialiser(false), and a test that marks on the way
 * clears the flag before its next check.
 */
#include "dsn/model/entites/TraceEntite.h"
#include "dsn/model/familles/DsnDossier.h"
#include "dsn/model/familles/Familles.h"
#include "dsn/model/familles/Reference.h"
#include "dsn/model/tests/EntiteEssai.h"

#include "foundation/runtime/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Dates are day counts with the time of day as the fraction, so adding Midi, which is 0.5, gives
// noon of the same day. The date cases rely on that sum differing from Jour31 while both give the
// same day text.
const TDateTime Jour31 = EncodeDate(2025, 1, 31);
const TDateTime Midi = EncodeTime(12, 0, 0, 0);

// One row of the setter table: a starting state, a single write, and what must be true afterwards.
struct CasRegle
{
    const char* Nom;
    // Runs in the initialising mode, so it can use the ordinary setters without leaving a mark. An
    // empty lambda keeps the values of a new entity.
    std::function<void(TEntiteEssai&)> Avant;
    std::function<void(TEntiteEssai&)> Ecrire;
    // The flag expected in normal mode. The comparison is between the value given and the value
    // read back from storage, so a write can mark and yet leave the same text. January 15 held as
    // a month reads back as January 1: writing the 15th again marks, writing the 1st does not. In
    // the same way a date given with an hour marks although 20250131 stays as it was.
    bool Marque;
    // Checks the stored value in both modes; nullptr when the flag alone matters.
    std::function<bool(const TEntiteEssai&)> Verifier;
};

} // namespace

// The setter rule over every kind, in the normal mode and in the
// initialising mode (where nothing is ever marked but values are stored).
TEST(EntitesTest, RegleDesSetters)
{
    // The numeric rows sit on the edges of equality. 5 and 5 + 2^32 share their low 32 bits, so a
    // comparison cut to 32 bits would miss the change. -0.0 equals 0.0, so nothing is written and
    // the sign bit stays clear. NaN differs even from itself, so writing it twice marks. For the
    // nullable amount, absent and 0 are two different states, and going from one to the other
    // marks in both directions. Text is compared exactly, with case and trailing blank counting as
    // changes.
    const CasRegle cas[] = {
        {"texte identique", [](auto& e) { e.SetTexte(u"abc"_s); }, [](auto& e) { e.SetTexte(u"abc"_s); }, false,
         [](const auto& e) { return e.Texte() == u"abc"_s; }},
        {"texte dans une autre casse", [](auto& e) { e.SetTexte(u"abc"_s); }, [](auto& e) { e.SetTexte(u"ABC"_s); },
         true, [](const auto& e) { return e.Texte() == u"ABC"_s; }},
        {"texte avec un blanc", [](auto& e) { e.SetTexte(u"abc"_s); }, [](auto& e) { e.SetTexte(u"abc "_s); }, true,
         [](const auto& e) { return e.Texte() == u"abc "_s; }},
        {"texte vide sur vide", [](auto&) {}, [](auto& e) { e.SetTexte(u""_s); }, false, nullptr},
        {"secret changé", [](auto& e) { e.SetSecret(u"x"_s); }, [](auto& e) { e.SetSecret(u"y"_s); }, true,
         [](const auto& e) { return e.Secret() == u"y"_s; }},
        {"entier identique", [](auto& e) { e.SetEntier(7); }, [](auto& e) { e.SetEntier(7); }, false, nullptr},
        {"entier différent", [](auto& e) { e.SetEntier(7); }, [](auto& e) { e.SetEntier(-7); }, true,
         [](const auto& e) { return e.Entier() == -7; }},
        {"Int64 différent dans les 32 bits hauts", [](auto& e) { e.SetGrand(5); },
         [](auto& e) { e.SetGrand(5 + (qint64(1) << 32)); }, true,
         [](const auto& e) { return e.Grand() == 5 + (qint64(1) << 32); }},
        {"Int64 identique", [](auto& e) { e.SetGrand(qint64(1) << 40); }, [](auto& e) { e.SetGrand(qint64(1) << 40); },
         false, nullptr},
        {"Double identique", [](auto& e) { e.SetReel(0.1); }, [](auto& e) { e.SetReel(0.1); }, false, nullptr},
        {"Double 0 puis -0", [](auto&) {}, [](auto& e) { e.SetReel(-0.0); }, false,
         [](const auto& e) { return !std::signbit(e.Reel()); }},
        {"Double NaN sur NaN", [](auto& e) { e.SetReel(NAN); }, [](auto& e) { e.SetReel(NAN); }, true,
         [](const auto& e) { return std::isnan(e.Reel()); }},
        {"Double NaN sur 0", [](auto&) {}, [](auto& e) { e.SetReel(NAN); }, true,
         [](const auto& e) { return std::isnan(e.Reel()); }},
        {"booléen identique", [](auto& e) { e.SetDrapeau(true); }, [](auto& e) { e.SetDrapeau(true); }, false, nullptr},
        {"booléen différent", [](auto&) {}, [](auto& e) { e.SetDrapeau(true); }, true,
         [](const auto& e) { return e.Drapeau(); }},
        {"date identique à minuit", [](auto& e) { e.SetJour(Jour31); }, [](auto& e) { e.SetJour(Jour31); }, false,
         nullptr},
        {"date du même jour avec une heure", [](auto& e) { e.SetJour(Jour31); },
         [](auto& e) { e.SetJour(Jour31 + Midi); }, true,
         [](const auto& e) { return e.TexteJour() == u"20250131"_s && e.Jour() == Jour31; }},
        {"date avec une heure sur texte vide", [](auto&) {}, [](auto& e) { e.SetJour(Jour31 + Midi); }, true,
         [](const auto& e) { return e.Jour() == Jour31; }},
        {"date 0 sur date", [](auto& e) { e.SetJour(Jour31); }, [](auto& e) { e.SetJour(0); }, true,
         [](const auto& e) { return e.TexteJour().isEmpty() && e.Jour() == 0; }},
        {"date 0 sur texte vide", [](auto&) {}, [](auto& e) { e.SetJour(0); }, false, nullptr},
        {"mois du même mois un autre jour", [](auto& e) { e.SetMois(EncodeDate(2025, 1, 1)); },
         [](auto& e) { e.SetMois(EncodeDate(2025, 1, 15)); }, true,
         [](const auto& e) { return e.Mois() == EncodeDate(2025, 1, 1); }},
        {"mois au premier du mois", [](auto& e) { e.SetMois(EncodeDate(2025, 1, 15)); },
         [](auto& e) { e.SetMois(EncodeDate(2025, 1, 1)); }, false, nullptr},
        {"horodatage avec millisecondes", [](auto& e) { e.SetHorodatage(Jour31 + EncodeTime(14, 5, 9, 700)); },
         [](auto& e) { e.SetHorodatage(Jour31 + EncodeTime(14, 5, 9, 700)); }, true,
         [](const auto& e) { return e.TexteHorodatage() == u"20250131140509"_s; }},
        {"horodatage à la seconde", [](auto& e) { e.SetHorodatage(Jour31 + EncodeTime(14, 5, 9, 0)); },
         [](auto& e) { e.SetHorodatage(Jour31 + EncodeTime(14, 5, 9, 0)); }, false, nullptr},
        {"TDateTime identique", [](auto& e) { e.SetInstant(Jour31 + Midi); },
         [](auto& e) { e.SetInstant(Jour31 + Midi); }, false, nullptr},
        {"TDateTime différent d'une milliseconde", [](auto& e) { e.SetInstant(Jour31 + Midi); },
         [](auto& e) { e.SetInstant(Jour31 + Midi + EncodeTime(0, 0, 0, 1)); }, true, nullptr},
        {"montant absent sur absent", [](auto&) {}, [](auto& e) { e.SetSaisi(TDoubleNullable()); }, false, nullptr},
        {"montant 0 sur absent", [](auto&) {}, [](auto& e) { e.SetSaisi(0.0); }, true,
         [](const auto& e) { return e.Saisi() == TDoubleNullable(0.0); }},
        {"montant absent sur 0", [](auto& e) { e.SetSaisi(0.0); }, [](auto& e) { e.SetSaisi(TDoubleNullable()); }, true,
         [](const auto& e) { return !e.Saisi().ContientValeur(); }},
        {"montant identique", [](auto& e) { e.SetSaisi(1234.5); }, [](auto& e) { e.SetSaisi(1234.5); }, false, nullptr},
        {"montant -0 sur 0", [](auto& e) { e.SetSaisi(0.0); }, [](auto& e) { e.SetSaisi(-0.0); }, false, nullptr},
        {"montant NaN", [](auto& e) { e.SetSaisi(NAN); }, [](auto& e) { e.SetSaisi(NAN); }, true, nullptr},
        // Held to 15 digits, compared as given: a third differs from its
        // stored form, as it differed from its stored text.
        {"montant de plus de 15 chiffres", [](auto& e) { e.SetSaisi(1.0 / 3.0); },
         [](auto& e) { e.SetSaisi(1.0 / 3.0); }, true,
         [](const auto& e) { return e.Saisi().Valeur() == 0.333333333333333; }},
        {"nature identique", [](auto& e) { e.SetNature(u'A'); }, [](auto& e) { e.SetNature(u'A'); }, false, nullptr},
        {"nature différente", [](auto& e) { e.SetNature(u'A'); }, [](auto& e) { e.SetNature(u'N'); }, true,
         [](const auto& e) { return e.Nature() == u'N'; }},
        {"énumération identique", [](auto& e) { e.SetCouleur(TCouleurEssai::Vert); },
         [](auto& e) { e.SetCouleur(TCouleurEssai::Vert); }, false, nullptr},
        {"énumération différente", [](auto&) {}, [](auto& e) { e.SetCouleur(TCouleurEssai::Bleu); }, true,
         [](const auto& e) { return e.Couleur() == TCouleurEssai::Bleu; }},
        {"écrit directement", [](auto&) {}, [](auto& e) { e.SetLibre(u"libre"_s); }, false,
         [](const auto& e) { return e.Libre() == u"libre"_s; }},
        {"Tag écrit directement", [](auto&) {}, [](auto& e) { e.SetTag(9); }, false,
         [](const auto& e) { return e.Tag() == 9; }},
        {"Id jamais marqué", [](auto&) {}, [](auto& e) { e.SetId(42); }, false,
         [](const auto& e) { return e.Id() == 42; }},
    };
    for (const CasRegle& c : cas) {
        // Each case runs twice, on a new entity each time, so no value or flag passes from one run
        // to the next.
        for (const bool initialisation : {false, true}) {
            SCOPED_TRACE(std::string(c.Nom) + (initialisation ? " (initialisation)" : ""));
            TEntiteEssai e;
            // Keeps the writes of Avant from marking; otherwise the flag read later could come
            // from the setup rather than from Ecrire.
            e.Initialiser(true);
            c.Avant(e);
            e.Initialiser(false);
            // A mark left by the setup would make the row meaningless, hence an assertion that
            // ends the test.
            ASSERT_FALSE(e.EstModifie());
            if (initialisation)
                e.Initialiser(true);
            c.Ecrire(e);
            // In the initialising mode the expected flag is false whatever the row says, while the
            // value check below still applies.
            EXPECT_EQ(e.EstModifie(), c.Marque && !initialisation);
            // An empty std::function tests as false; calling it would throw
            // std::bad_function_call.
            if (c.Verifier) {
                EXPECT_TRUE(c.Verifier(e));
            }
            // Leaving the mode must not bring out a mark for a value stored during it.
            if (initialisation) {
                e.Initialiser(false);
                EXPECT_FALSE(e.EstModifie());
            }
        }
    }
}

// Follows one entity through the mode changes: entering the mode clears the flag and blocks it,
// leaving it does neither.
TEST(EntitesTest, DrapeauEtModeInitialisation)
{
    TEntiteEssai e;
    EXPECT_FALSE(e.EstModifie());
    EXPECT_EQ(e.Tag(), 0);
    EXPECT_EQ(e.Id(), 0);
    // The default label is made of the class name and the identifier.
    EXPECT_EQ(e.LibAffichage(), u"TEntiteEssai(Id: 0)"_s);

    e.SetTexte(u"x"_s);
    ASSERT_TRUE(e.EstModifie());
    // The mark left by SetTexte is dropped here, on the passage from normal to initialising.
    e.Initialiser(true);
    EXPECT_FALSE(e.EstModifie()) << "Initialiser(True) efface le drapeau";
    e.SetEstModifie(true);
    EXPECT_FALSE(e.EstModifie()) << "écrire le drapeau ne fait rien en initialisation";
    e.Initialiser(false);
    EXPECT_FALSE(e.EstModifie());
    // Marking works again once the mode is off, which shows that the block belonged to the mode
    // and not to the entity.
    e.SetTexte(u"y"_s);
    EXPECT_TRUE(e.EstModifie());
    // The entity is already in normal mode, so this call has nothing to leave and must keep the
    // pending mark.
    e.Initialiser(false);
    EXPECT_TRUE(e.EstModifie()) << "Initialiser(False) ne change jamais le drapeau";
    e.SetEstModifie(false);
    EXPECT_FALSE(e.EstModifie());

    // Already initialising: the flag is not cleared again.
    TEntiteEssai f;
    f.SetTexte(u"x"_s);
    f.Initialiser(true);
    f.Initialiser(true);
    // The mark made by the first setter was lost on entering the mode, and leaving it does not
    // restore it.
    f.Initialiser(false);
    EXPECT_FALSE(f.EstModifie());
}

TEST(EntitesTest, AssignerRefuseNilEtAutreClasse)
{
    TDsnDossier dossier;
    // Values that differ from a new entity's, so that a refused Assigner which had already reset
    // or copied something would show at the end.
    dossier.SetEtat(20);
    dossier.SetId(5);
    // A try block rather than EXPECT_THROW, because the message is checked too; ADD_FAILURE
    // reports the case where nothing is thrown.
    try {
        dossier.Assigner(nullptr);
        ADD_FAILURE() << "pas d'exception";
    } catch (const EArgumentNilException& e) {
        EXPECT_EQ(e.Message(), u"Impossible d'affecter une entité nil !"_s);
    }
    TListeDsn liste;
    liste.SetId(9);
    try {
        dossier.Assigner(&liste);
        ADD_FAILURE() << "pas d'exception";
    } catch (const EArgumentException& e) {
        // The catch clause also accepts derived classes, so the exact class is checked by name.
        EXPECT_EQ(e.ClassName(), u"EArgumentException"_s);
        // The target's class is named first and the source's second.
        EXPECT_EQ(e.Message(), u"Impossible d'afecter TDsnDossier à TListeDsn"_s);
    }
    // Both refusals must come before the first field is touched: the identifier and the state are
    // still those set at the start.
    EXPECT_EQ(dossier.Id(), 5);
    EXPECT_EQ(dossier.Etat(), 20);

    // Neither an ancestor nor a descendant qualifies.
    TEntiteQelPaie base;
    // TEntiteQelPaie is the direct parent of TDsnDossier, so even the closest relation is refused,
    // in both directions.
    EXPECT_THROW(base.Assigner(&dossier), EArgumentException);
    EXPECT_THROW(dossier.Assigner(&base), EArgumentException);
}

namespace {

// A value of each property that differs from a new entity's.
struct ValeurEssai
{
    // A reference to the descriptor entry, which must outlive this object. Remplir uses the object
    // as a temporary within one expression.
    const TDescripteurPropriete& P;
    // Position of the property in its table, from 1. Added to the numbers, it gives neighbours of
    // the same kind different values, so that a copy into the wrong field can be seen.
    int Rang;

    // The property's name is part of the text, so two text properties of a class never receive the
    // same value.
    QString operator()(TAccesseur<QString>) const { return u"valeur "_s + QString::fromLatin1(P.Nom); }
    // Integers, bytes and enumerations share this accessor type, so the genre decides which value
    // fits.
    qint32 operator()(TAccesseur<qint32>) const
    {
        // A title type is read back only as one of its three blocks.
        if (qstrcmp(P.NomGenre, "enumeration TTypeTitre") == 0)
            return 88;
        // 1000 + Rang does not fit in a byte and would not read back, hence 9 there. An
        // enumeration gets 1, and a plain integer in third place gets 1003.
        return P.Genre == TGenre::Enumeration ? 1 : P.Genre == TGenre::Octet ? 9 : 1000 + Rang;
    }
    // Above 32 bits on purpose: a path through a 32-bit integer would keep Rang alone and lose
    // 2^40.
    qint64 operator()(TAccesseur<qint64>) const { return (qint64(1) << 40) + Rang; }
    double operator()(TAccesseur<double>) const
    {
        // A DSN date keeps only what its format holds, so the value must already have that
        // precision to read back equal: the first of the month for a month, whole seconds for a
        // timestamp, midnight for a day. February 29 also takes the conversion through a leap day.
        if (P.Genre == TGenre::DateDsn)
            return P.FormatDsn == FormatDsnMois     ? EncodeDate(2024, 2, 1)
                : P.FormatDsn == FormatDsnDateHeure ? EncodeDate(2024, 2, 29) + EncodeTime(13, 14, 15, 0)
                                                    : EncodeDate(2024, 2, 29);
        // Halves are exact in binary, so the strict equality used afterwards holds.
        return 1234.5 + Rang;
    }
    bool operator()(TAccesseur<bool>) const { return true; }
    // Few enough digits to pass unchanged through the 15 digits at which a nullable amount is
    // held.
    TDoubleNullable operator()(TAccesseur<TDoubleNullable>) const { return 12.25 + Rang; }
    // One of the letters that the conversion of a nature accepts.
    QChar operator()(TAccesseur<QChar>) const { return u'N'; }
};

// Strict equality with no tolerance, for values chosen to survive storage unchanged. A NaN would
// fail here even against itself.
template <class V>
bool Egaux(const V& A, const V& B)
{
    return A == B;
}

// Every writable property of Source set from the descriptor; true when each
// reads back as written.
void Remplir(TEntiteBase& Source, const TDescripteurClasse& Classe)
{
    // Counted before read-only properties are skipped, so a value depends on the position in the
    // table alone. In TEntiteEssai, Reel is fifth and gets 1239.5, and Saisi is eleventh and gets
    // 23.25.
    int rang = 0;
    for (const TDescripteurPropriete& p : Classe.Proprietes) {
        SCOPED_TRACE(p.Nom);
        ++rang;
        if (!p.Ecrivable())
            continue;
        // The variant holds an accessor typed by its value; visiting it selects the matching
        // overload of ValeurEssai, so one loop serves all the kinds.
        std::visit(
            [&](const auto& Acces) {
                const auto valeur = ValeurEssai{p, rang}(Acces);
                Acces.Ecrire(Source, valeur);
                // Read back at once, so that a conversion that loses something is reported under
                // the property's name and not later as a copy error.
                EXPECT_TRUE(Egaux(Acces.Lire(Source), valeur)) << "relu différent";
            },
            p.Accesseurs);
    }
}

// Unlike Remplir, this also reads the read-only properties, which must agree once the values
// behind them are copied.
void Comparer(const TEntiteBase& A, const TEntiteBase& B, const TDescripteurClasse& Classe)
{
    for (const TDescripteurPropriete& p : Classe.Proprietes) {
        SCOPED_TRACE(p.Nom);
        std::visit([&](const auto& Acces) { EXPECT_TRUE(Egaux(Acces.Lire(A), Acces.Lire(B))); }, p.Accesseurs);
    }
}

} // namespace

// Over the descriptors of every class: each writable property set and read
// back, then copied by Assigner with the identifier, the tag, the modified
// flag and the initialising mode.
TEST(EntitesTest, AssignerSurToutesLesClasses)
{
    std::vector<const TDescripteurClasse*> classes = DescripteursEntites();
    // The test entity is added by hand to a local list, so that its full range of kinds goes
    // through Assigner as well.
    classes.push_back(&TEntiteEssai::Descripteur());
    for (const TDescripteurClasse* classe : classes) {
        SCOPED_TRACE(classe->Nom);
        const std::unique_ptr<TEntiteBase> source = classe->Creer();
        // Compared by address: an object must return the very descriptor that created it, since
        // descriptors are matched by identity.
        ASSERT_EQ(&source->DescripteurClasse(), classe);
        // The identifier belongs to TEntiteId and not to the base, whereas the tag and the flag
        // are reached through TEntiteBase. The assertion below guards the later use of the
        // pointer.
        auto* sourceId = dynamic_cast<TEntiteId*>(source.get());
        ASSERT_NE(sourceId, nullptr);
        Remplir(*source, *classe);
        // Holds for a class as long as at least one of its writable properties follows the marking
        // rule.
        EXPECT_TRUE(source->EstModifie()) << "un setter sous la règle marque l'entité";
        sourceId->SetId(42);
        source->SetTag(7);

        const std::unique_ptr<TEntiteBase> copie = classe->Creer();
        copie->Assigner(source.get());
        Comparer(*source, *copie, *classe);
        EXPECT_EQ(dynamic_cast<TEntiteId&>(*copie).Id(), 42);
        EXPECT_EQ(copie->Tag(), 7);
        // A new entity starts unmarked, so this mark can only have come from the source.
        EXPECT_TRUE(copie->EstModifie());
        EXPECT_EQ(copie->LibAffichage(), source->LibAffichage());

        // The mode is copied too: the copy then ignores its flag's writer.
        source->Initialiser(true);
        const std::unique_ptr<TEntiteBase> enInitialisation = classe->Creer();
        // Marked beforehand, so that the false expected after the copy proves that the source's
        // cleared flag overwrote it.
        enInitialisation->SetEstModifie(true);
        enInitialisation->Assigner(source.get());
        EXPECT_FALSE(enInitialisation->EstModifie());
        enInitialisation->SetEstModifie(true);
        EXPECT_FALSE(enInitialisation->EstModifie());
        // Once out of the mode, the flag can be written again; the two refusals above came from
        // the copied mode.
        enInitialisation->Initialiser(false);
        enInitialisation->SetEstModifie(true);
        EXPECT_TRUE(enInitialisation->EstModifie());

        // A copy, not a link: the source changes alone.
        source->Initialiser(false);
        // Assigning a new entity over the source resets it, tag and flag included, while the first
        // copy keeps its identifier 42.
        const std::unique_ptr<TEntiteBase> neuve = classe->Creer();
        source->Assigner(neuve.get());
        EXPECT_EQ(dynamic_cast<TEntiteId&>(*copie).Id(), 42);
        EXPECT_EQ(source->Tag(), 0);
        EXPECT_FALSE(source->EstModifie());
    }
}

// Uses TDsnDossier to check what a table becomes in its descriptor: name, parent, order, rubric,
// date format and lookup by name.
TEST(EntitesTest, DescripteursDesTables)
{
    const TDescripteurClasse& d = TDsnDossier::Descripteur();
    EXPECT_STREQ(d.Nom, "TDsnDossier");
    // The parent is the descriptor object of the base class itself, so addresses are compared.
    EXPECT_EQ(d.Parent, &TEntiteQelPaie::Descripteur());
    // Must change with the table when a property is added or removed. The assertion also protects
    // front() below, which is undefined on an empty list.
    ASSERT_EQ(d.Proprietes.size(), 19u);
    EXPECT_STREQ(d.Proprietes.front().Nom, "Nature");
    EXPECT_STREQ(d.Proprietes.front().Rubrique, "S20.G00.05.001");
    // Lookup returns a pointer, null for an unknown name, so the result is tested before it is
    // used.
    const TDescripteurPropriete* horodatage = d.Propriete(u"DateHeureConst"_s);
    ASSERT_NE(horodatage, nullptr);
    EXPECT_EQ(horodatage->Genre, TGenre::DateDsn);
    EXPECT_EQ(horodatage->FormatDsn, FormatDsnDateHeure);
    EXPECT_EQ(d.Propriete(u"Inconnue"_s), nullptr);
    // A nested enumeration is named with its enclosing class. ValeurEssai compares this same kind
    // of text to recognise a title type.
    EXPECT_STREQ(TCodeTypePers::Descripteur().Propriete(u"Format"_s)->NomGenre,
                 "enumeration TCodeTypePers::TFormatCtp");
    // The label and the messages take the class name from the table.
    TCabinet cabinet;
    EXPECT_EQ(cabinet.NomClasse(), u"TCabinet"_s);
}

// Some classes build their label from two texts joined by a dash; others keep the default of class
// name and identifier.
TEST(EntitesTest, LibellesDesFamilles)
{
    TListeDsn valeur;
    valeur.SetValeur(u"01"_s);
    valeur.SetLib(u"Oui"_s);
    EXPECT_EQ(valeur.LibAffichage(), u"01 - Oui"_s);
    TCodeTypePers ctp;
    ctp.SetCode(u"100"_s);
    ctp.SetLibelle(u"Cas général"_s);
    EXPECT_EQ(ctp.LibAffichage(), u"100 - Cas général"_s);
    TCabinet cabinet;
    cabinet.SetCode(u"CAB1"_s);
    cabinet.SetRs(u"Cabinet Un"_s);
    EXPECT_EQ(cabinet.LibAffichage(), u"CAB1 - Cabinet Un"_s);
    TDsnControle controle;
    controle.SetId(3);
    EXPECT_EQ(controle.LibAffichage(), u"TDsnControle(Id: 3)"_s);
    TDsnDossier dossier;
    // 2^40 checks that the label prints the whole 64-bit identifier.
    dossier.SetId(qint64(1) << 40);
    EXPECT_EQ(dossier.LibAffichage(), u"TDsnDossier(Id: 1099511627776)"_s);

    TCabinet courant;
    // A new cabinet accepts false here without becoming modified.
    courant.SetValidationVersementAuto(false);
    EXPECT_FALSE(courant.EstModifie());
}

// The password stays out of the label and the traces.
TEST(EntitesTest, MotDePasseNullePartAffiche)
{
    TCollaborateur c;
    c.SetCode(u"C1"_s);
    c.SetNomPrenom(u"Durand Anne"_s);
    c.SetMdp(u"S3cr3t!"_s);
    // The getter still returns the real value: masking concerns what is displayed, not what is
    // stored.
    EXPECT_EQ(c.Mdp(), u"S3cr3t!"_s);
    EXPECT_EQ(c.LibAffichage(), u"C1 - Durand Anne"_s);
    const QString trace = TraceEntite(c);
    // Searches for a shortened form of the password, so that a partly printed one is caught too.
    EXPECT_FALSE(trace.contains(u"S3cr3t"_s)) << trace.toStdString();
    EXPECT_TRUE(trace.contains(u"Mdp=****"_s)) << trace.toStdString();
    // An ordinary property still appears in clear, which shows that the mask is applied property
    // by property.
    EXPECT_TRUE(trace.contains(u"NomPrenom=Durand Anne"_s)) << trace.toStdString();
    // The descriptor carries the secrecy of the property, so code that walks descriptors can tell
    // it from the others.
    EXPECT_TRUE(TCollaborateur::Descripteur().Propriete(u"Mdp"_s)->Secret);
}

TEST(EntitesTest, NatureDUneRubrique)
{
    // A new control holds an empty nature. Reading it throws, with the empty text between the
    // quotes, and does not return a default letter.
    TDsnControle controle;
    try {
        (void)controle.Nature();
        ADD_FAILURE() << "pas d'exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"\"\" n'est pas une nature correcte"_s);
    }
    // The first write must succeed although a read at this point would throw, so the setter cannot
    // depend on a valid earlier value.
    controle.SetNature(u'E');
    EXPECT_EQ(controle.Nature(), u'E');
    EXPECT_TRUE(controle.EstModifie());
    EXPECT_EQ(TDsnControle::NatureToString(u'D'), u"D"_s);
    EXPECT_EQ(TDsnControle::StringToNature(u"N"_s), u'N');
    try {
        // A nature is a single letter; a longer text is refused whole, not cut to its first
        // character.
        TDsnControle::StringToNature(u"AB"_s);
        ADD_FAILURE() << "pas d'exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"\"AB\" n'est pas une nature correcte"_s);
    }
}

// Conversion in both directions between a format and its three-letter text; reading is strict
// about length and blanks but not about case.
TEST(EntitesTest, FormatsDesCodesTypePersonnel)
{
    using F = TCodeTypePers::TFormatCtp;
    struct Cas
    {
        const char* Texte;
        F Format;
    };
    // The last two rows differ in case only: "mda" is read like "MDA", and writing always gives
    // capitals, hence toUpper in the expected text.
    for (const Cas& c : {Cas{"DED", F::Reduction}, Cas{"EXO", F::Exoneration}, Cas{"000", F::Cotisation},
                         Cas{"MDA", F::MontantDansAssiette}, Cas{"CLO", F::Cloture}, Cas{"mda", F::MontantDansAssiette},
                         Cas{"Exo", F::Exoneration}}) {
        SCOPED_TRACE(c.Texte);
        EXPECT_EQ(TCodeTypePers::StringToFormatCtp(QString::fromLatin1(c.Texte)), c.Format);
        EXPECT_EQ(TCodeTypePers::FormatCtpToString(c.Format), QString::fromLatin1(c.Texte).toUpper());
    }
    // Writing does not throw for a value outside the enumeration: 9 gives "000", the text of
    // Cotisation.
    EXPECT_EQ(TCodeTypePers::FormatCtpToString(static_cast<F>(9)), u"000"_s);
    // Blanks are not trimmed, and neither the empty text nor a valid code with an extra character
    // is accepted.
    for (const QString& mauvais : {u" DED"_s, u"DED "_s, u""_s, u"ded1"_s}) {
        SCOPED_TRACE(mauvais.toStdString());
        try {
            TCodeTypePers::StringToFormatCtp(mauvais);
            ADD_FAILURE() << "pas d'exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), u"\"%1\" n'est pas un format de code type personnel correct"_s.arg(mauvais));
        }
    }
}

// The same date rules as on the test entity, here on a real class and its generated accessors.
TEST(EntitesTest, EnTeteDsnDates)
{
    TDsnDossier d;
    const TDateTime jour = EncodeDate(2025, 3, 14);
    // The hour is lost in storage, so the getter gives midnight of the same day.
    d.SetDateMois(jour + EncodeTime(15, 30, 0, 0));
    EXPECT_EQ(d.DateMois(), jour);
    // The first write marked the entity; the flag is cleared so that the next check concerns the
    // next write alone.
    d.SetEstModifie(false);
    d.SetDateMois(jour);
    EXPECT_FALSE(d.EstModifie());
    d.SetDateMois(jour + EncodeTime(15, 30, 0, 0));
    EXPECT_TRUE(d.EstModifie()) << "comparé à minuit, le même texte marque";

    // 999 milliseconds are cut off, not rounded: the second stays 10 and does not become 11.
    d.SetDateHeureConst(jour + EncodeTime(8, 9, 10, 999));
    EXPECT_EQ(DateVersChaineDsn(d.DateHeureConst(), FormatDsnDateHeure), u"20250314080910"_s);
    EXPECT_EQ(d.DateHeureConst(), jour + EncodeTime(8, 9, 10, 0));
    // Date 0 stands for no date and must read back as 0.
    d.SetDateGen(0);
    EXPECT_EQ(d.DateGen(), 0);

    TDsnDossier e;
    e.SetEtablissementId(3);
    e.SetEstModifie(false);
    // 3 + 2^32 has the same low 32 bits as 3, so a comparison on 32 bits would leave the entity
    // unmarked.
    e.SetEtablissementId(3 + (qint64(1) << 32));
    EXPECT_TRUE(e.EstModifie());
}

// Sets apart two ways to duplicate a header: the copy constructor makes a new entity without
// identifier, Cloner keeps the identifier. Neither carries over the modified flag, unlike
// Assigner.
TEST(EntitesTest, EnTeteDsnCopieEtClone)
{
    TDsnDossier source;
    source.SetId(42);
    source.SetNature(u"01"_s);
    source.SetTypeDsn(u"02"_s);
    source.SetChamp(u"01"_s);
    source.SetFraction(11);
    source.SetNumOrdre(u"7"_s);
    source.SetIdMetier(u"ID-1"_s);
    source.SetDateMois(EncodeDate(2025, 1, 1));
    source.SetDateConst(EncodeDate(2025, 2, 5));
    source.SetDateHeureConst(EncodeDate(2025, 2, 5) + EncodeTime(10, 11, 12, 0));
    source.SetDateGen(EncodeDate(2025, 2, 6));
    source.SetEtat(20);
    source.SetPhase(4);
    // Beyond 32 bits, so that a narrowing copy would lose it.
    source.SetDsnLieeId(qint64(1) << 35);
    source.SetEtablissementId(77);
    source.SetErreurs(true);
    source.SetDepot(u"NET"_s);
    source.SetAnticipee(true);
    source.SetEvtDeclencheur(u"02"_s);
    source.SetDernierSiretConnu(u"12345678900011"_s);

    // Takes a pointer. The copy is const, so what follows reads the state exactly as the
    // constructor left it.
    const TDsnDossier copie(&source);
    EXPECT_EQ(copie.Id(), 0);
    EXPECT_FALSE(copie.EstModifie());
    EXPECT_EQ(copie.Etat(), 20);
    EXPECT_EQ(copie.Phase(), 4);
    EXPECT_EQ(copie.DateMois(), source.DateMois());
    EXPECT_EQ(copie.DateConst(), source.DateConst());
    EXPECT_EQ(copie.DateHeureConst(), source.DateHeureConst());
    EXPECT_EQ(copie.DateGen(), source.DateGen());
    EXPECT_EQ(copie.Nature(), u"01"_s);
    EXPECT_EQ(copie.TypeDsn(), u"02"_s);
    EXPECT_EQ(copie.Champ(), u"01"_s);
    EXPECT_EQ(copie.Fraction(), 11);
    EXPECT_EQ(copie.NumOrdre(), u"7"_s);
    EXPECT_EQ(copie.IdMetier(), u"ID-1"_s);
    EXPECT_EQ(copie.DsnLieeId(), qint64(1) << 35);
    EXPECT_EQ(copie.EtablissementId(), 77);
    EXPECT_TRUE(copie.Erreurs());
    EXPECT_EQ(copie.Depot(), u"NET"_s);
    // These last three properties were set on the source, yet the constructor leaves them at their
    // defaults. A property added to the class needs the same choice: copied, or left out.
    EXPECT_FALSE(copie.Anticipee());
    EXPECT_EQ(copie.EvtDeclencheur(), u""_s);
    EXPECT_EQ(copie.DernierSiretConnu(), u""_s);

    // A null source is accepted and gives a blank, unmarked entity, where Assigner would throw.
    const TDsnDossier vide(nullptr);
    EXPECT_EQ(vide.Etat(), 0);
    EXPECT_FALSE(vide.EstModifie());

    // The clone keeps identifier 42 but starts unmarked, although the source was written through
    // its setters.
    const std::unique_ptr<TDsnDossier> clone = source.Cloner();
    EXPECT_EQ(clone->Id(), 42);
    EXPECT_FALSE(clone->EstModifie());
    EXPECT_EQ(clone->DateHeureConst(), source.DateHeureConst());
    // The static form passes null through, so a caller need not test its pointer first.
    EXPECT_EQ(TDsnDossier::Cloner(nullptr), nullptr);
}
