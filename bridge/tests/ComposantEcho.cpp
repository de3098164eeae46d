/*
 * Gives the bridge tests a component written in C++ and loads it around each test. The component
 * declares Test.Echo, whose members return their arguments, hand out objects or throw, and
 * Test.Fragile, whose constructor always throws. SetUp registers the component and then adds a
 * manifest file naming it; both steps are needed before a proxy can create an object. TearDown
 * removes the call observer and resets the registry, so that no test sees what another one loaded.
 */
#include "bridge/tests/ComposantEcho.h"

#include "bridge/runtime/DeclarationTypeNet.h"
#include "bridge/runtime/Middle.h"
#include "bridge/runtime/TypesSysteme.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

std::shared_ptr<TComposantNet> CreerComposant(const QString& Nom)
{
    auto composant = std::make_shared<TComposantNet>(Nom);
    using O = TEchoNet;
    using Ptr = std::shared_ptr<TEchoNet>;
    // A member is found by its name and the types of its arguments in order, not by its result.
    // That is why Joindre can be declared twice, once for (QString, bool) and once for (bool,
    // QString).
    TDeclarationTypeNet<O>(composant->AjouterType(TEchoNet::Type))
        .Constructeur([] { return std::make_shared<O>(); })
        .Constructeur<QString>([](const QString& Nom) {
            auto o = std::make_shared<O>();
            o->Nom = Nom;
            return o;
        })
        .Fonction<QString(QString)>(u"EchoChaine"_s, [](O&, const QString& V) { return V; })
        .Fonction<qint32(qint32)>(u"EchoEntier"_s, [](O&, qint32 V) { return V; })
        .Fonction<qint64(qint64)>(u"EchoInt64"_s, [](O&, qint64 V) { return V; })
        .Fonction<bool(bool)>(u"EchoBooleen"_s, [](O&, bool V) { return V; })
        .Fonction<double(double)>(u"EchoDouble"_s, [](O&, double V) { return V; })
        .Fonction<long double(long double)>(u"EchoDecimal"_s, [](O&, long double V) { return V; })
        .Fonction<qint32(TCodeProduitEcho)>(u"EchoProduit"_s, [](O&, TCodeProduitEcho V) { return qint32(V); })
        .Fonction<QString(QString, bool)>(
            u"Joindre"_s, [](O&, const QString& T, bool B) -> QString { return T + (B ? u"+vrai"_s : u"+faux"_s); })
        .Fonction<QString(bool, QString)>(
            u"Joindre"_s, [](O&, bool B, const QString& T) -> QString { return (B ? u"vrai+"_s : u"faux+"_s) + T; })
        .Fonction<QString()>(u"ChaineNulle"_s, [](O&) { return QString(); })
        .Fonction<Ptr()>(u"AucunObjet"_s, [](O&) { return Ptr(); })
        .Fonction<Ptr()>(u"Nouveau"_s, [](O&) { return std::make_shared<O>(); })
        .Fonction<Ptr()>(u"Commun"_s,
                         [](O& Moi) {
                             // Created at the first call and then kept, so later calls answer the
                             // same object. The parent's own reference keeps it alive after the
                             // proxies to it are gone.
                             if (!Moi.Partage)
                                 Moi.Partage = std::make_shared<O>();
                             return Moi.Partage;
                         })
        .Fonction<bool(Ptr)>(u"EstMoiMeme"_s, [](O& Moi, const Ptr& Autre) { return Autre.get() == &Moi; })
        .Fonction<bool(Ptr)>(u"EstNul"_s, [](O&, const Ptr& Autre) { return !Autre; })
        .Fonction<void()>(u"Lever"_s,
                          [](O&) {
                              // An exception with an inner one: the caller is expected to see both
                              // messages, joined by a line break, under the outer class.
                              throw EExceptionNet(
                                  u"System.InvalidOperationException"_s, u"Connexion refusée"_s,
                                  EExceptionNet(u"MySql.Data.MySqlException"_s, u"Access denied for user 'c1'"_s));
                          })
        .Fonction<void()>(u"LeverEnveloppe"_s,
                          [](O&) {
                              // The outer class marks a mere wrapper, so the caller is expected to
                              // see the inner message and class alone.
                              throw EExceptionNet(ECTRightException::ClasseEnveloppe, u"Enveloppe"_s,
                                                  EExceptionNet(u"System.IO.IOException"_s, u"Disque plein"_s));
                          })
        .Fonction<void()>(u"LeverSansDetail"_s, [](O&) { throw 42; })
        .Fonction<void()>(u"LeverStd"_s, [](O&) { throw std::runtime_error("plus de mémoire"); })
        .Fonction<std::shared_ptr<TTableauInt64Net>(std::shared_ptr<TTableauChainesNet>)>(
            u"Longueurs"_s,
            [](O&, const std::shared_ptr<TTableauChainesNet>& Textes) {
                auto longueurs = std::make_shared<TTableauInt64Net>();
                // Lengths count UTF-16 units, as .NET does: "Hélène" gives 6 and a musical clef
                // outside the basic plane gives 2.
                for (const QString& t : Textes->Valeurs())
                    longueurs->Valeurs() << t.size();
                return longueurs;
            })
        .Propriete<QString>(u"Nom"_s, &O::Nom, [](O& Moi, const QString& V) { Moi.Nom = V; })
        .Propriete<std::shared_ptr<TObjetNet>>(u"Enfant"_s, &O::Enfant,
                                               [](O& Moi, std::shared_ptr<TObjetNet> V) { Moi.Enfant = std::move(V); })
        .Propriete<qint32>(u"Vivants"_s, [](const O&) { return qint32(TEchoNet::Vivants); });
    // Declared without TDeclarationTypeNet, as no native class lies behind it. Signature 0 is that
    // of a constructor without arguments. The lambda spells out its result type because a body
    // that only throws would be deduced as void.
    composant->AjouterType(u"Test.Fragile"_s)
        .AjouterConstructeur(0, [](TCTStreamReader*) -> std::shared_ptr<TObjetNet> {
            throw EExceptionNet(u"System.TypeInitializationException"_s, u"Initialisation impossible"_s);
        });
    return composant;
}

} // namespace

void PontTest::SetUp()
{
    // A fatal failure here makes GoogleTest skip the test body, which could not work without the
    // folder.
    ASSERT_TRUE(FDossier.isValid());
    // Registration comes first: AddAssembly refuses a manifest whose component is not registered.
    TMiddle::EnregistrerComposant(CreerComposant(NomComposant));
    TMiddle::AddAssembly(EcrireManifeste(u"QELTest.dll"_s, NomComposant));
}

void PontTest::TearDown()
{
    // An observer may capture a test's local variables by reference. If the test stopped before
    // removing it, those variables are gone by now, so it must not be called again.
    TRight::DefinirObservateur(nullptr);
    TMiddle::Reinitialiser();
}

QString PontTest::EcrireManifeste(const QString& Nom, const QString& Composant)
{
    const QString chemin = FDossier.filePath(Nom);
    QFile f(chemin);
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a QString.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // The file is flushed and closed when f goes out of scope, so it is complete by the time the
    // caller uses the path.
    f.write(QStringLiteral("# Assembly de test\n%1=%2\n").arg(TMiddle::CleComposant, Composant).toUtf8());
    return chemin;
}
