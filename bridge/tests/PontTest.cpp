// The bridge against a component registered by the test: every carried
// type, nulls, objects and their ownership, exceptions, unknown members.
#include "bridge/runtime/DeclarationTypeNet.h"
#include "bridge/runtime/Middle.h"
#include "bridge/tests/ComposantEcho.h"
#include "foundation/log/QELLog.h"

#include <QStringList>

#include <clocale>
#include <cmath>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

TEST_F(PontTest, ChainesAllerRetour)
{
    Echo echo;
    // The cases cover empty, accented and surrogate-pair text, a NUL at the start, which would cut
    // a C string to nothing, and a text of 100000 characters.
    const QString cas[] = {u""_s, u"abc"_s, u"L'Haÿ-les-Roses éàçÉ"_s, u"clef 𝄞 et 😀"_s,
                           QString(1, QChar(0)) + u"après nul"_s,
                           // A lone half of a pair crosses as it is, not replaced.
                           u"demi "_s + QChar(0xD800) + u" paire"_s, QString(100000, u'x')};
    for (const QString& texte : cas) {
        // Cut to 40 characters so that a failure does not print the longest text whole.
        SCOPED_TRACE(texte.left(40).toStdString());
        const QString retour = echo.EchoChaine(texte);
        EXPECT_EQ(retour, texte);
        EXPECT_EQ(retour.size(), texte.size());
    }
    // A null text comes back empty, not null, as a .NET string does.
    const QString nul = echo.EchoChaine(QString());
    EXPECT_TRUE(nul.isEmpty());
    // Needed beside isEmpty, because QString treats a null and an empty text as equal.
    EXPECT_FALSE(nul.isNull());
}

TEST_F(PontTest, EntiersEtBooleensAllerRetour)
{
    Echo echo;
    for (qint32 v : {0, 1, -1, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()})
        EXPECT_EQ(echo.EchoEntier(v), v);
    // 1 << 31 is 2147483648, one above the largest qint32, and -3000000000 lies below the
    // smallest. A passage through 32 bits anywhere would change them.
    for (qint64 v : {qint64(0), qint64(1) << 31, (qint64(1) << 31) + 7, qint64(-3000000000LL),
                     std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()})
        EXPECT_EQ(echo.EchoInt64(v), v);
    EXPECT_TRUE(echo.EchoBooleen(true));
    EXPECT_FALSE(echo.EchoBooleen(false));
}

TEST_F(PontTest, CodeProduitEtenduDepuisUnOctet)
{
    Echo echo;
    EXPECT_EQ(echo.EchoProduit(TCodeProduitEcho::Aucun), 0);
    EXPECT_EQ(echo.EchoProduit(TCodeProduitEcho::Paie), 5);
    // Zero-extended: 255 stays 255, never -1.
    EXPECT_EQ(echo.EchoProduit(TCodeProduitEcho::Max), 255);
}

namespace {

// Makes a locale compiled by the build (the system has only C.UTF-8) the
// process's locale for the scope.
class LocaleProcessus
{
public:
    explicit LocaleProcessus(const char* Nom)
    {
#ifdef QEL_TESTS_LOCPATH
        // Must be set before setlocale, which reads LOCPATH when it looks for the locale's files.
        qputenv("LOCPATH", QEL_TESTS_LOCPATH);
#endif
        // setlocale answers null when the locale cannot be loaded and leaves the current one in
        // place, so the caller must check Active before relying on it.
        FActive = std::setlocale(LC_ALL, Nom) != nullptr;
    }
    ~LocaleProcessus()
    {
        // Goes back to the "C" locale whatever was active before, so these scopes are not meant to
        // be nested. The locale belongs to the whole process, and a test that kept it would change
        // the number formatting of the next ones.
        std::setlocale(LC_ALL, "C");
        qunsetenv("LOCPATH");
    }
    bool Active() const
    {
        return FActive;
    }

private:
    bool FActive = false;
};

} // namespace

TEST_F(PontTest, DoubleEtDecimalIndependantsDeLaLocale)
{
    // Values that a careless text form would lose: 0.1 and 1/3 have no exact binary value and need
    // up to 17 digits, 1e308 and 4.9e-324 lie near the ends of the range, and -0.0 has only its
    // sign to show.
    const double doubles[] = {0.1, -2.5, 1.0 / 3.0, 1e308, 4.9e-324, 123456789.125, -0.0};
    // The L suffix matters: without it the literals would be rounded to double before the test
    // starts.
    const long double decimaux[] = {0.1L, 12345678901234.5678L, -1.0L / 3.0L, 1e-20L};
    for (const char* nom : {"fr_FR.UTF-8", "de_DE.UTF-8"}) {
        SCOPED_TRACE(nom);
        LocaleProcessus locale(nom);
        ASSERT_TRUE(locale.Active()) << "locale " << nom << " indisponible";
        char tampon[16];
        std::snprintf(tampon, sizeof tampon, "%.1f", 0.5);
        // Proves that the locale is really in force. With a decimal point here, the checks below
        // would pass without testing anything.
        ASSERT_STREQ(tampon, "0,5") << "la locale doit écrire une virgule décimale";

        TCTStreamWriter flux;
        flux.Write(0.5);
        // Looks at the written bytes themselves, since a writer and a reader that both used the
        // comma would still agree with each other.
        EXPECT_TRUE(flux.Donnees().contains("0.5")) << "le texte sur le pont garde le point décimal";

        Echo echo;
        for (double v : doubles) {
            EXPECT_EQ(echo.EchoDouble(v), v);
            // -0.0 and 0.0 compare equal, so the sign needs its own check.
            EXPECT_EQ(std::signbit(echo.EchoDouble(v)), std::signbit(v));
        }
        for (long double v : decimaux)
            EXPECT_EQ(echo.EchoDecimal(v), v);
        // NaN differs from itself, so it cannot go through the EXPECT_EQ loop.
        EXPECT_TRUE(std::isnan(echo.EchoDouble(std::nan(""))));
    }
}

TEST_F(PontTest, NullNetDonneChaineVideEtAucunObjet)
{
    Echo echo;
    const QString texte = echo.ChaineNulle();
    EXPECT_TRUE(texte.isEmpty());
    EXPECT_FALSE(texte.isNull());
    EXPECT_EQ(echo.AucunObjet(), nullptr);
    // No object passed gives the component a .NET null.
    EXPECT_TRUE(echo.EstNul(nullptr));
    // The proxy passed as an argument must reach the component as the very object the call is made
    // on, since EstMoiMeme compares addresses.
    EXPECT_TRUE(echo.EstMoiMeme(&echo));
}

TEST_F(PontTest, MemesTypesDansUnAutreOrdreAutreMembre)
{
    Echo echo;
    // Both proxy methods call "Joindre" on the component. The order of the argument types alone
    // picks the overload, and the side on which the word is added shows which one ran.
    EXPECT_EQ(echo.Joindre(u"a"_s, true), u"a+vrai"_s);
    EXPECT_EQ(echo.JoindreInverse(false, u"b"_s), u"faux+b"_s);
}

TEST_F(PontTest, ConstructeurAvecParametres)
{
    // Takes the constructor that carries one text, chosen by IdSignatureCT<QString>, and not the
    // one without arguments.
    Echo echo(u"créé"_s);
    EXPECT_EQ(echo.Nom(), u"créé"_s);
}

TEST_F(PontTest, TypeDifferentDuTypeDeclare)
{
    Echo echo;
    try {
        // The result type is not part of the member's identifier, so the call does reach
        // EchoEntier; it fails when the integer answered is read as a text.
        echo.EntierLuCommeChaine(12);
        FAIL() << "lecture d'un entier comme texte acceptée";
    } catch (const ECTRightException& e) {
        EXPECT_EQ(e.Message(), u"DataType mismatch. Expected: 18, found: 9"_s);
        EXPECT_EQ(e.Statut(), TStatutCT::TypeDonnee);
    }
}

TEST_F(PontTest, ObjetLuDeuxFoisLibereDansLesDeuxOrdres)
{
    // Commun answers the same component object twice, through two proxies. Each proxy must give up
    // its own link alone, whichever goes first.
    for (bool premierDabord : {true, false}) {
        SCOPED_TRACE(premierDabord ? "premier libéré d'abord" : "second libéré d'abord");
        const int liesAvant = TRight::NombreObjetsLies();
        auto parent = std::make_unique<Echo>();
        std::unique_ptr<Echo> a = parent->Commun();
        std::unique_ptr<Echo> b = parent->Commun();
        ASSERT_TRUE(a && b);
        EXPECT_NE(a.get(), b.get());
        EXPECT_TRUE(a->EstMoiMeme(b.get())) << "les deux proxies désignent un seul objet";
        // Three links for two component objects: the parent, a and b.
        EXPECT_EQ(TRight::NombreObjetsLies(), liesAvant + 3);
        a->Nom.Set(u"partagé"_s);
        (premierDabord ? a : b).reset();
        // The other proxy still reaches the object.
        const std::unique_ptr<Echo>& reste = premierDabord ? b : a;
        EXPECT_EQ(reste->Nom(), u"partagé"_s);
        (premierDabord ? b : a).reset();
        // Both proxies are gone and only the parent is still linked.
        EXPECT_EQ(TRight::NombreObjetsLies(), liesAvant + 1);
        // Still counts the shared object, which the parent's Partage field keeps alive without any
        // proxy.
        const int vivants = TEchoNet::Vivants;
        parent.reset();
        // The parent held the shared object: both go with it.
        EXPECT_EQ(TEchoNet::Vivants, vivants - 2);
        EXPECT_EQ(TRight::NombreObjetsLies(), liesAvant);
    }
}

TEST_F(PontTest, ProxyNonLieRefuseSansRienLier)
{
    const int liesAvant = TRight::NombreObjetsLies();
    Echo echo;
    {
        // Built from TCTLien, this proxy has no component object behind it, so creating it adds no
        // link.
        Echo nonLie{TCTLien()};
        EXPECT_FALSE(nonLie.EstLie());
        // Passes only if the call throws with this status and message. The type name in the
        // message is that of the unlinked proxy, even when another object's method is called.
        const auto refuse = [](const auto& Appel) {
            try {
                Appel();
                ADD_FAILURE() << "appel sur un proxy non lié accepté";
            } catch (const ECTRightException& e) {
                EXPECT_EQ(e.Statut(), TStatutCT::ObjetNonLie);
                EXPECT_EQ(e.Message(), u"Objet non lié au pont .NET (Test.Echo)"_s);
            }
        };
        // Called, read, or given to another object's call.
        refuse([&] { nonLie.EchoEntier(1); });
        refuse([&] { nonLie.Nom(); });
        // A null pointer is a valid argument and reaches the component as null, but a proxy
        // without an object is refused.
        refuse([&] { echo.EstNul(&nonLie); });
        EXPECT_EQ(TRight::NombreObjetsLies(), liesAvant + 1);
    }
    // Destroying the unlinked proxy must not take away a link it never had.
    EXPECT_EQ(TRight::NombreObjetsLies(), liesAvant + 1);
    EXPECT_TRUE(echo.EstLie());
    EXPECT_EQ(echo.EchoEntier(7), 7);
}

TEST_F(PontTest, ProprietesParValeurEtParObjet)
{
    Echo echo;
    echo.Nom.Set(u"Zoé"_s);
    EXPECT_EQ(echo.Nom(), u"Zoé"_s);
    // A property that holds no object reads as a null proxy.
    EXPECT_EQ(echo.Enfant(), nullptr);
    {
        // The inner block ends the child's proxy before the property is read again, so the reading
        // below depends on the component's own reference.
        Echo enfant(u"enfant"_s);
        echo.Enfant.Set(&enfant);
        // An object value stays its owner's proxy.
        EXPECT_TRUE(enfant.EstLie());
    }
    // The component keeps its reference after the proxy is gone.
    std::unique_ptr<Echo> relu = echo.Enfant();
    ASSERT_TRUE(relu);
    EXPECT_EQ(relu->Nom(), u"enfant"_s);
    // At least echo's object and the child; a lower bound is enough here.
    EXPECT_GE(echo.Vivants(), 2);
}

TEST_F(PontTest, TableauxDuPont)
{
    Echo echo;
    const QStringList textes{u"a"_s, u""_s, u"Hélène"_s, u"𝄞"_s};
    std::unique_ptr<StringArray> tableau = StringArray::Depuis(textes);
    EXPECT_EQ(tableau->GetLength(0), 4);
    EXPECT_EQ(tableau->Valeurs(), textes);
    std::unique_ptr<Int64Array> longueurs = echo.Longueurs(tableau.get());
    ASSERT_TRUE(longueurs);
    // One length for each text, in order: "a" 1, the empty text 0, "Hélène" 6, and the clef 2, as
    // it takes two UTF-16 units.
    EXPECT_EQ(longueurs->Valeurs(), (QList<qint64>{1, 0, 6, 2}));
    // The array has 4 elements, so 4 is the first index out of range.
    EXPECT_THROW(tableau->Get(4), ECTRightException);
}

TEST_F(PontTest, MembresDeBaseDeTousLesObjets)
{
    Echo echo;
    // Test.Echo declares none of the members used in this test; System.Object's answer for it,
    // with the name taken from the object.
    EXPECT_EQ(echo.ToString(), u"Test.Echo"_s);
    std::unique_ptr<TypeNET> type = echo.GetType();
    ASSERT_TRUE(type);
    EXPECT_EQ(type->FullName(), u"Test.Echo"_s);
    TCTObject objet;
    EXPECT_FALSE(echo.Equals(&objet));
    EXPECT_TRUE(objet.Equals(&objet));
    // The value comes from the object's address and differs from run to run, so the test can only
    // ask that two calls agree.
    EXPECT_EQ(echo.GetHashCode(), echo.GetHashCode());
}

TEST_F(PontTest, ChainesDExceptions)
{
    Echo echo;
    struct Cas
    {
        const char* Nom;
        std::function<void()> Appel;
        QString Message;
        QString Classe;
    };
    // Covers an exception with an inner one, a wrapper that is dropped, a thrown int, which
    // carries neither message nor class, and a std::exception, whose text is kept under the class
    // System.Exception.
    const Cas cas[] = {
        {"chaîne de deux", [&] { echo.Lever(); }, u"Connexion refusée\nAccess denied for user 'c1'"_s,
         u"System.InvalidOperationException"_s},
        {"enveloppe laissée de côté", [&] { echo.LeverEnveloppe(); }, u"Disque plein"_s, u"System.IO.IOException"_s},
        {"sans détail", [&] { echo.LeverSansDetail(); }, u"Unknown Error"_s, QString()},
        {"exception C++", [&] { echo.LeverStd(); }, u"plus de mémoire"_s, u"System.Exception"_s},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        try {
            c.Appel();
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "aucune exception";
        } catch (const ECTRightException& e) {
            EXPECT_EQ(e.Message(), c.Message);
            EXPECT_EQ(e.ClasseNet(), c.Classe);
            EXPECT_EQ(e.Statut(), TStatutCT::ExceptionComposant);
        }
    }
    // The proxy works on after a failed call.
    EXPECT_EQ(echo.EchoEntier(3), 3);
}

TEST_F(PontTest, TypeOuMembreInconnu)
{
    Echo echo;
    try {
        // The proxy declares this member but the component does not, so it compiles and fails when
        // called.
        echo.Absent();
        FAIL();
    } catch (const ECTRightException& e) {
        EXPECT_EQ(e.Statut(), TStatutCT::MembreInconnu);
        EXPECT_TRUE(e.Message().contains(u"Absent"_s)) << e.Message().toStdString();
    }
    // Removing the component's assembly: its type no longer answers.
    TMiddle::Reinitialiser();
    try {
        Echo inconnu;
        FAIL();
    } catch (const ECTRightException& e) {
        EXPECT_EQ(e.Statut(), TStatutCT::TypeInconnu);
        EXPECT_EQ(e.Message(), u"Type .NET inconnu du pont : Test.Echo"_s);
    }
}

// A live object answers with the members its type has now: once the
// registry forgets the type, then once another component brings it back.
TEST_F(PontTest, UnObjetVivantSuitLeTypeQueLeRegistreDonne)
{
    // These first calls matter: if the bridge remembered the members they found, the calls made
    // after the reset would wrongly succeed.
    Echo echo;
    EXPECT_EQ(echo.EchoEntier(3), 3);
    echo.Nom.Set(u"avant"_s);
    EXPECT_EQ(echo.Nom(), u"avant"_s);

    // Drops the type from the registry while echo's object stays alive and linked.
    TMiddle::Reinitialiser();
    // The bridge's status of the call's failure; none when it answers.
    const auto statut = [](const auto& Appel) -> std::optional<TStatutCT> {
        try {
            Appel();
        } catch (const ECTRightException& e) {
            return e.Statut();
        }
        // No value means the call went through, which keeps success distinct from every status.
        return std::nullopt;
    };
    // The failure is an unknown member and not an unknown type, since the object already exists
    // and is not being created.
    EXPECT_EQ(statut([&] { echo.EchoEntier(3); }), TStatutCT::MembreInconnu);
    EXPECT_EQ(statut([&] { echo.Nom(); }), TStatutCT::MembreInconnu);
    // The members every object carries still answer.
    EXPECT_EQ(echo.ToString(), u"Test.Echo"_s);

    auto autre = std::make_shared<TComposantNet>(u"Test.Remplacant"_s);
    // Binds the same type name to the same C++ class, which it must, because the living object is
    // still a TEchoNet. Only the members differ.
    TDeclarationTypeNet<TEchoNet>(autre->AjouterType(TEchoNet::Type))
        .Fonction<qint32(qint32)>(u"EchoEntier"_s, [](TEchoNet&, qint32 V) { return V * 10; })
        .Propriete<QString>(u"Nom"_s, [](const TEchoNet& O) { return u"remplacé "_s + O.Nom; });
    TMiddle::EnregistrerComposant(autre);
    TMiddle::AddAssembly(EcrireManifeste(u"Remplacant.dll"_s, u"Test.Remplacant"_s));
    // 30 is 3 times 10, so the replacement's method answered and not the first component's, which
    // would give 3.
    EXPECT_EQ(echo.EchoEntier(3), 30);
    // The prefix comes from the new getter and "avant" from the old object, whose state was not
    // touched.
    EXPECT_EQ(echo.Nom(), u"remplacé avant"_s);
}

TEST_F(PontTest, VersionDuPont)
{
    // The versions on either side of the limit: 2.0.31 is accepted, and 2.0.30 is refused with a
    // message that names it.
    EXPECT_NO_THROW(TRight::CheckVersion(u"NET.QELOrsaClientCOM"_s, u"2.0.31"_s));
    try {
        TRight::CheckVersion(u"NET.QELOrsaClientCOM"_s, u"2.0.30"_s);
        FAIL();
    } catch (const ECTRightException& e) {
        EXPECT_EQ(e.Statut(), TStatutCT::Version);
        EXPECT_TRUE(e.Message().contains(u"2.0.30"_s));
    }
}

TEST_F(PontTest, AssemblyNommantUnComposant)
{
    // A component registered but not loaded does not answer.
    auto autre = std::make_shared<TComposantNet>(u"Test.Autre"_s);
    // The constructor is never run here; the test only asks whether the type can be found.
    autre->AjouterType(u"Test.Autre.Objet"_s).AjouterConstructeur(0, [](TCTStreamReader*) {
        return std::make_shared<TEchoNet>();
    });
    TMiddle::EnregistrerComposant(autre);
    // Registering makes a component available, but its types answer only after a manifest naming
    // it has been added.
    EXPECT_EQ(TMiddle::TrouverType(u"Test.Autre.Objet"_s), nullptr);

    QStringList trace;
    const QString chemin = EcrireManifeste(u"Autre.dll"_s, u"Test.Autre"_s);
    TMiddle::AddAssembly(chemin);
    // Read straight after AddAssembly, so that its line is still near the end of the trace.
    QELLog::RetournerFinTracer(trace, 5);
    EXPECT_NE(TMiddle::TrouverType(u"Test.Autre.Objet"_s), nullptr);
    EXPECT_TRUE(TMiddle::Assemblies().contains(chemin));
    EXPECT_TRUE(trace.join(u'\n').contains(u"TMiddle.AddAssembly -> "_s + chemin)) << trace.join(u'\n').toStdString();

    struct Cas
    {
        const char* Nom;
        QString Chemin;
    };
    // Two different refusals: the first path leads to no file, while the second file exists but
    // names a component nobody registered.
    const Cas refus[] = {
        {"fichier absent", FDossier.filePath(u"absent.dll"_s)},
        {"composant non enregistré", EcrireManifeste(u"Inconnu.dll"_s, u"Test.Inconnu"_s)},
    };
    for (const Cas& c : refus) {
        SCOPED_TRACE(c.Nom);
        try {
            TMiddle::AddAssembly(c.Chemin);
            ADD_FAILURE();
        } catch (const ECTRightException& e) {
            EXPECT_EQ(e.Statut(), TStatutCT::Assembly);
        }
        // A refused file must not stay in the list of loaded assemblies.
        EXPECT_FALSE(TMiddle::Assemblies().contains(c.Chemin));
    }
}

TEST_F(PontTest, AppelsRoutesEnregistrables)
{
    QList<TRight::TAppelRoute> appels;
    // The observer writes into a local list, so it has to be removed before that list is
    // destroyed.
    TRight::DefinirObservateur([&](const TRight::TAppelRoute& A) { appels << A; });
    {
        // The block ends the proxy while the observer is still in place, so its destruction is
        // recorded as the fourth call.
        Echo echo;
        echo.Joindre(u"x"_s, true);
        echo.Nom();
    }
    TRight::DefinirObservateur(nullptr);
    // ASSERT, because the lines below index the list and must not run if it is shorter.
    ASSERT_EQ(appels.size(), 4);
    EXPECT_EQ(appels[0].Genre, TRight::TGenreAppel::Creation);
    EXPECT_EQ(appels[0].Type, u"Test.Echo"_s);
    // A constructor without arguments has the identifier 0.
    EXPECT_EQ(appels[0].Identifiant, 0u);
    EXPECT_EQ(appels[1].Genre, TRight::TGenreAppel::Appel);
    EXPECT_EQ(appels[1].Membre, u"Joindre"_s);
    // Built from the argument types alone; the QString that Joindre answers plays no part in it.
    EXPECT_EQ(appels[1].Identifiant, (IdSignatureCT<QString, bool>));
    EXPECT_EQ(appels[2].Genre, TRight::TGenreAppel::LecturePropriete);
    EXPECT_EQ(appels[3].Genre, TRight::TGenreAppel::Destruction);
}
