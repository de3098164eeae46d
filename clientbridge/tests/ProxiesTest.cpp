// The proxy classes against a fake component that answers every .NET type
// name: each class creates its own type (constructor 0), answers the .NET
// base members, and the service classes reach their common members with the
// signatures of their parameter lists.
#include "bridge/runtime/DeclarationTypeNet.h"
#include "clientbridge/tests/ChargerComposant.h"
#include "clientbridge/proxies/QELOrsaClientCOM.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Checks the proxy classes through the real bridge, with one fake object class standing behind the
// type names. SetUp declares that class once per name in the two proxy lists, loads the component
// and installs an observer that copies the routed calls into FAppels. The templates then walk the
// lists at compile time: the first list is created directly, the second is obtained through
// Rendeur. Fake objects note their calls by name, and a test reads them back through the errmsg
// property.
class TObjetFactice : public TObjetNet
{
public:
    explicit TObjetFactice(const QString& Type) : FType(Type) { }
    QString NomTypeNet() const override { return FType; }
    QStringList Appels;

private:
    QString FType;
};

// Carries the proxy types in its parameter pack and holds no data, so an instance serves as a tag
// from which templates deduce the list.
template <class... Proxies>
struct ListeProxies
{ };

using Crees =
    ListeProxies<QELConnexion, QELAvancement, QELAvancementSuivi, QELAvancementFiltreSuivi, AvancementCode,
                 AvancementCodeFamille, AvancementValeur, QELGed, QELCritere, QELDocumentStockage, QELFiltreCritere,
                 QELEnvironnement, QELFiltreRestauration, QELFiltreSauvegarde, QELTovela, QELOutilsSql,
                 QELPaieParametres, QELAvancementFiltre, QELFiltreDossier, OrsaQELPaie, QELERP, QELZendesk>;
using Rendus =
    ListeProxies<QELDocument, Banque, Collaborateur, Correpondant, Exercice, Societe, ConnexionSysteme, Dossier,
                 Securite, QELRelationCorrespondant, QELRelationDossier, Activite, QELChaineCnxAES128>;

template <class... P>
QStringList Noms(ListeProxies<P...>)
{
    // Expands in list order and calls the static name of each class, so no proxy is created here.
    return {P::NomTypeNet()...};
}

class ProxiesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto composant = std::make_shared<TComposantNet>(u"Test.Factice"_s);
        for (const QString& type : Noms(Crees()) + Noms(Rendus())) {
            TDeclarationTypeNet<TObjetFactice> d(composant->AjouterType(type));
            // Captures the name by value: the lambda runs when a proxy is created, long after the
            // loop variable is gone.
            d.Constructeur([type] { return std::make_shared<TObjetFactice>(type); });
            // The common service members, recorded by name.
            auto noter = [](const QString& Membre) {
                // Accepts whatever arguments follow the object, so one recorder serves members
                // with different parameter lists; the arguments themselves are not recorded.
                return [Membre](TObjetFactice& O, auto&&...) { O.Appels << Membre; };
            };
            d.Fonction<bool(QString, QString, QString, QString)>(u"Connect"_s, [](TObjetFactice& O, auto&&...) {
                O.Appels << u"Connect"_s;
                return true;
            });
            d.Fonction<void(QString)>(u"SetHandleFenetreParent"_s, noter(u"SetHandleFenetreParent"_s));
            d.Fonction<void()>(u"Deconnect"_s, noter(u"Deconnect"_s));
            d.Fonction<bool(std::shared_ptr<TObjetFactice>)>(u"ConnectCnx"_s, [](TObjetFactice& O, auto Cnx) {
                // A null connection is written as "null", which tells a null that came through
                // from a call that never arrived.
                O.Appels << u"ConnectCnx "_s + (Cnx ? Cnx->NomTypeNet() : u"null"_s);
                return true;
            });
            d.Fonction<bool(QString, bool)>(u"setLog"_s, [](TObjetFactice& O, const QString& F, bool R) {
                O.Appels << u"setLog %1 %2"_s.arg(F).arg(R);
                // Answers the flag it received, so a true result at the caller also shows that the
                // flag crossed the bridge.
                return R;
            });
            // The object returned takes the requested name as its type, which lets this single
            // member produce a result for whichever proxy class is asked.
            d.Fonction<std::shared_ptr<TObjetFactice>(QString)>(
                u"Rendre"_s, [](TObjetFactice&, const QString& T) { return std::make_shared<TObjetFactice>(T); });
            d.Propriete<QString>(u"errmsg"_s, [](TObjetFactice& O) { return O.Appels.join(u'|'); });
        }
        ChargerComposant(composant, FDossier);
        TRight::DefinirObservateur([this](const TRight::TAppelRoute& A) { FAppels << A; });
    }
    void TearDown() override
    {
        // The observer holds the fixture's address, so it goes before the fixture does, and before
        // the reset, whose own calls are then not recorded.
        TRight::DefinirObservateur(nullptr);
        TMiddle::Reinitialiser();
    }

    QTemporaryDir FDossier;
    QList<TRight::TAppelRoute> FAppels;
};

// A proxy of a class the program never creates, read from a member's result.
class Rendeur : public TProxyNet
{
    CT_PROXY(Rendeur, TProxyNet, "QELOrsaClientCOM.Connexion.QELConnexion")
    CT_CREATION(Rendeur)
    template <class T>
    std::unique_ptr<T> Rendre()
    {
        // The proxy class supplies the type name to ask for, and the caller owns the proxy bound
        // to the result.
        return TMethodeCT<T*(QString)>(this, u"Rendre")(T::NomTypeNet());
    }
};

template <class P>
void VerifierCree(QList<TRight::TAppelRoute>& Appels)
{
    SCOPED_TRACE(P::NomTypeNet().toStdString());
    // Clears the previous class's calls, so that the first entry is this proxy's creation.
    Appels.clear();
    const int lies = TRight::NombreObjetsLies();
    {
        // The inner block ends the proxy's life before the checks below, which expect a
        // destruction as the last call and the count of bound objects back at its starting value.
        P proxy;
        EXPECT_TRUE(proxy.EstLie());
        EXPECT_EQ(proxy.TypeNetClasse(), P::NomTypeNet());
        EXPECT_EQ(proxy.ToString(), P::NomTypeNet());
        EXPECT_EQ(proxy.GetType()->FullName(), P::NomTypeNet());
    }
    // Guards first() and last() against an empty list. A failure leaves this function only, and
    // the next class is still checked.
    ASSERT_FALSE(Appels.isEmpty());
    EXPECT_EQ(Appels.first().Genre, TRight::TGenreAppel::Creation);
    EXPECT_EQ(Appels.first().Type, P::NomTypeNet());
    EXPECT_EQ(Appels.first().Identifiant, 0u);
    EXPECT_EQ(Appels.last().Genre, TRight::TGenreAppel::Destruction);
    EXPECT_EQ(TRight::NombreObjetsLies(), lies);
}

template <class P>
void VerifierRendu(Rendeur& R)
{
    SCOPED_TRACE(P::NomTypeNet().toStdString());
    std::unique_ptr<P> proxy = R.Rendre<P>();
    ASSERT_TRUE(proxy);
    EXPECT_EQ(proxy->ToString(), P::NomTypeNet());
}

} // namespace

TEST_F(ProxiesTest, ChaqueClasseCreeeSousSonNomDeType)
{
    // The fold over the comma operator runs the check for one class after another, in list order.
    [this]<class... P>(ListeProxies<P...>) { (VerifierCree<P>(FAppels), ...); }(Crees());
}

TEST_F(ProxiesTest, ClassesSeulementRenduesLieesAuResultat)
{
    Rendeur r;
    [&r]<class... P>(ListeProxies<P...>) { (VerifierRendu<P>(r), ...); }(Rendus());
}

TEST_F(ProxiesTest, NomsDeTypeDistinctsDansLeurEspace)
{
    const QStringList noms = Noms(Crees()) + Noms(Rendus());
    // A set drops duplicates, so two classes sharing a type name would make it smaller than the
    // list.
    EXPECT_EQ(QSet<QString>(noms.begin(), noms.end()).size(), noms.size());
    for (const QString& nom : noms)
        EXPECT_TRUE(nom.startsWith(u"QELOrsaClientCOM."_s)) << nom.toStdString();
}

TEST_F(ProxiesTest, MembresCommunsDesServices)
{
    EXPECT_EQ(decltype(QELConnexion::Connect)::Signature, decltype(QELConnexion::ConnectService)::Signature);
    EXPECT_EQ(decltype(QELConnexion::Deconnect)::Signature, 0u);
    EXPECT_NE(decltype(QELConnexion::setLog)::Signature, decltype(QELConnexion::isMySQLAccessible)::Signature);

    QELGed ged;
    QELConnexion cnx;
    EXPECT_TRUE(ged.Connect(u"c1"_s, u"secret"_s, u"127.0.0.1"_s, u"orsa"_s));
    ged.SetHandleFenetreParent(u"0"_s);
    EXPECT_TRUE(ged.ConnectCnx(&cnx));
    EXPECT_TRUE(ged.ConnectCnx(nullptr));
    EXPECT_TRUE(ged.setLog(u"/tmp/QELOrsaClientCOM.rpt"_s, true));
    ged.Deconnect();
    // One text checks the members reached, their order and the arguments recorded. The trailing 1
    // is the true flag given to setLog.
    EXPECT_EQ(ged.errmsg(),
              u"Connect|SetHandleFenetreParent|ConnectCnx QELOrsaClientCOM.Connexion.QELConnexion|"
              u"ConnectCnx null|setLog /tmp/QELOrsaClientCOM.rpt 1|Deconnect"_s);
    // A member the component does not serve.
    EXPECT_THROW(ged.isMySQLAccessible(u"serveur"_s), ECTRightException);
}
