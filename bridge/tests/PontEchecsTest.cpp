// Failure paths leave nothing behind: no linked object, no component object.
// The same executable runs these cases under valgrind (see CMakeLists.txt),
// which also finds any argument writer or result holder left unfreed.
#include "bridge/tests/ComposantEcho.h"

using namespace Qt::StringLiterals;

// Runs each kind of failure against one living proxy, and checks after each that the counts of
// linked and live objects are back where they started.
TEST_F(PontTest, EchecsSansReste)
{
    struct Cas
    {
        const char* Nom;
        std::function<void(Echo&)> Appel;
    };
    const Cas cas[] = {
        {"membre qui lève", [](Echo& E) { E.Lever(); }},
        {"membre qui lève sans détail", [](Echo& E) { E.LeverSansDetail(); }},
        {"lecture d'un autre type", [](Echo& E) { E.EntierLuCommeChaine(7); }},
        {"membre inconnu", [](Echo& E) { E.Absent(); }},
        {"création qui échoue", [](Echo&) { Fragile f; }},
        {"création d'un type inconnu",
         [](Echo&) {
             // Calls the bridge directly, as no proxy class names this type. The writer is moved
             // into the call, so its release no longer depends on this lambda.
             auto f = std::make_unique<TCTStreamWriter>();
             f->Write(u"argument"_s);
             TCTObject o;
             TRight::ObjectCreate(&o, u"Type.Absent"_s, 1, std::move(f));
         }},
        {"tableau hors bornes", [](Echo&) { StringArray(2).Get(5); }},
    };
    Echo echo;
    // Taken once echo exists, so the expected counts include it and are not zero.
    const int lies = TRight::NombreObjetsLies();
    const int vivants = TEchoNet::Vivants;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.Nom);
        EXPECT_THROW(c.Appel(echo), ECTRightException);
        // By now the exception has unwound the case's own objects, such as the StringArray of 2,
        // so a difference here is a leftover.
        EXPECT_EQ(TRight::NombreObjetsLies(), lies);
        EXPECT_EQ(TEchoNet::Vivants, vivants);
    }
    // The failures must not have damaged the proxy they went through.
    EXPECT_EQ(echo.EchoChaine(u"encore"_s), u"encore"_s);
}

TEST_F(PontTest, CreationEchoueeNeLieRien)
{
    const int lies = TRight::NombreObjetsLies();
    try {
        // The constructor throws, so f never exists and its destructor does not run. Whatever was
        // linked on the way must be undone by the failing creation itself.
        Fragile f;
        FAIL();
    } catch (const ECTRightException& e) {
        EXPECT_EQ(e.Message(), u"Initialisation impossible"_s);
        EXPECT_EQ(e.ClasseNet(), u"System.TypeInitializationException"_s);
    }
    EXPECT_EQ(TRight::NombreObjetsLies(), lies);
}
