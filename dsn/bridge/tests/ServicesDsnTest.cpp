#include "dsn/bridge/proxies/ServicesDsn.h"
#include "dsn/bridge/tests/ComposantDsnEssai.h"
#include "dsn/bridge/tests/ComposantEnregistreur.h"

#include <gtest/gtest.h>

#include <tuple>
#include <utility>

using namespace NetQelDsn;

namespace {

// An argument of the declared type P, with the text the component should
// read for it.
template <class P>
struct TArgument;

template <>
struct TArgument<QString>
{
    QString V;
    // Every third position gets an empty text, so empty strings are passed as arguments too;
    // position 1 gives "Ça 𝄞 1".
    explicit TArgument(int Rang) : V(Rang % 3 == 0 ? QString() : QStringLiteral("Ça 𝄞 ") + QString::number(Rang)) { }
    const QString& Valeur() const { return V; }
    QString Texte() const { return V; }
};
template <>
struct TArgument<qint64>
{
    qint64 V;
    // Above 32 bits on purpose: position 1 gives 1099511627777, which a narrower passage would
    // cut.
    explicit TArgument(int Rang) : V((Q_INT64_C(1) << 40) + Rang) { }
    qint64 Valeur() const { return V; }
    QString Texte() const { return QString::number(V); }
};
template <>
struct TArgument<qint32>
{
    qint32 V;
    // Negative, so that a lost sign shows: position 1 gives -1001.
    explicit TArgument(int Rang) : V(-1000 - Rang) { }
    qint32 Valeur() const { return V; }
    QString Texte() const { return QString::number(V); }
};
template <>
struct TArgument<bool>
{
    bool V;
    explicit TArgument(int Rang) : V(Rang % 2 == 1) { }
    bool Valeur() const { return V; }
    // The .NET spelling of a Boolean, with its capital.
    QString Texte() const { return V ? QStringLiteral("True") : QStringLiteral("False"); }
};
// An object argument: a proxy made for the call, the caller's.
template <class T>
struct TArgument<T*>
{
    // Owns the proxy while Valeur lends a plain pointer, so this argument must outlive the call
    // that uses it.
    std::unique_ptr<T> V;
    explicit TArgument(int)
    {
        if constexpr (std::is_same_v<T, StringArray>)
            V = std::make_unique<T>(2);
        else
            V = std::make_unique<T>();
    }
    const T* Valeur() const { return V.get(); }
    // An object is compared by its .NET type name, not by its content.
    QString Texte() const { return T::NomTypeNet(); }
};

// What the operation list says of one member. Resultat is not the value itself: the recorder's
// Texte turns it into the text to compare with.
struct TAttendu
{
    QString Service;
    QString Nom;
    quint32 Id;
    QString Resultat;
};

// Calls the member once with an argument of each declared type and checks
// what the component recorded and what the proxy answered.
template <class R, class... P>
void Appeler(const TMethodeCT<R(P...)>& Membre, const TAttendu& Attendu, TComposantEnregistreur& Composant)
{
    SCOPED_TRACE(QString(Attendu.Service + u'.' + Attendu.Nom).toStdString());
    // Builds one argument per declared type, numbered from 1 by position. For a member taking
    // (QString, bool) that gives "Ça 𝄞 1" and false, recorded as "False". Values that depend on
    // position make swapped arguments visible.
    std::tuple<TArgument<P>...> arguments = []<std::size_t... I>(std::index_sequence<I...>)
    {
        return std::tuple<TArgument<P>...>{TArgument<P>(static_cast<int>(I) + 1)...};
    }
    (std::index_sequence_for<P...>{});
    QStringList textes;
    std::apply([&](const auto&... A) { ((textes << A.Texte()), ...); }, arguments);
    // The recorder keeps its calls across operations, so the check is on the growth of the list
    // and not on its size.
    const qsizetype avant = Composant.Appels.size();
    // A void member has no answer to check, so it is judged by the record alone. Otherwise an
    // object is checked by class, a bool must be true, and texts and numbers are compared as text.
    if constexpr (std::is_void_v<R>) {
        std::apply([&](const auto&... A) { Membre(A.Valeur()...); }, arguments);
    } else {
        const auto resultat = std::apply([&](const auto&... A) { return Membre(A.Valeur()...); }, arguments);
        if constexpr (std::is_pointer_v<R>) {
            ASSERT_NE(resultat, nullptr);
            EXPECT_EQ(resultat->TypeNetClasse(), std::remove_pointer_t<R>::NomTypeNet());
        } else if constexpr (std::is_same_v<R, bool>) {
            EXPECT_TRUE(resultat);
        } else if constexpr (std::is_same_v<R, QString>) {
            EXPECT_EQ(resultat, TComposantEnregistreur::Texte(Attendu.Resultat));
        } else {
            EXPECT_EQ(QString::number(resultat), TComposantEnregistreur::Texte(Attendu.Resultat));
        }
    }
    // Must be an assertion that stops here: last() on an empty list is not allowed, and after a
    // missing call it would describe the previous operation.
    ASSERT_EQ(Composant.Appels.size(), avant + 1) << "one call per operation";
    const TComposantEnregistreur::TAppel& appel = Composant.Appels.last();
    EXPECT_EQ(appel.Service, Attendu.Service);
    EXPECT_EQ(appel.Nom, Attendu.Nom);
    EXPECT_EQ(appel.Id, Attendu.Id);
    EXPECT_EQ(appel.Arguments, textes);
    // An empty argument list and no arguments at all look the same in Arguments, hence the
    // separate flag.
    EXPECT_EQ(appel.ArgumentsVides, sizeof...(P) == 0);
}

class ServicesDsnTest : public ComposantDsnTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first; the recorder is loaded on top of it, from FDossier.
        ComposantDsnTest::SetUp();
        FEnregistreur.Charger(FDossier);
    }

    TComposantEnregistreur FEnregistreur;
};

// The # operator turns the service and result tokens of the list into text, and the trailing dots
// absorb the parameter columns, which Appeler deduces from the member's type instead. It relies on
// service, FEnregistreur and operations being in scope.
#define QEL_APPELER_OPERATION(Service, Membre, NomNet, Id, Appel, Resultat, Noms, ...)                                 \
    Appeler(service.Membre, {QStringLiteral(#Service), QStringLiteral(NomNet), Id, QStringLiteral(#Resultat)},         \
            FEnregistreur);                                                                                            \
    ++operations;
// The braces give each service its own variable named service, so the expansions can follow one
// another in one function.
#define QEL_APPELER_SERVICE(Service, NomType)                                                                          \
    {                                                                                                                  \
        Service service;                                                                                               \
        QEL_OPERATIONS_##Service(QEL_APPELER_OPERATION)                                                                \
    }

} // namespace

// Every operation of the three services called once through its proxy.
TEST_F(ServicesDsnTest, ChaqueOperationUneFois)
{
    int operations = 0;
    QEL_SERVICES_DSN(QEL_APPELER_SERVICE)
    EXPECT_EQ(operations, 568 + 15 + 16);
    // Equal counts also show that building the three service proxies is not itself recorded as an
    // operation.
    EXPECT_EQ(FEnregistreur.Appels.size(), operations);
}

TEST_F(ServicesDsnTest, ExempleEtSurcharges)
{
    MetierPaieAccesDonneesCT acces;
    const auto cplt = acces.RecupCpltBaseAssujettieParIndex(QStringLiteral("X"), 42, QString());
    ASSERT_NE(cplt, nullptr);
    EXPECT_EQ(cplt->TypeNetClasse(), u"QelDsn.Entites.Dossier.CpltBaseAssujettie");
    ASSERT_EQ(FEnregistreur.Appels.size(), 1);
    EXPECT_EQ(FEnregistreur.Appels[0].Nom, u"RecupCpltBaseAssujettieParIndex");
    EXPECT_EQ(FEnregistreur.Appels[0].Id, 3722489425u);
    EXPECT_EQ(FEnregistreur.Appels[0].Arguments, QStringList({QStringLiteral("X"), QStringLiteral("42"), QString()}));

    (void)acces.RecupListeDsn(5);
    // C++ members with distinct names share one .NET name here: the three RecupListeDsn variants
    // are told apart by id alone.
    acces.RecupListeDsnDataType(QStringLiteral("A"));
    (void)acces.RecupListeDsnDataTypeValeur(QStringLiteral("A"), QStringLiteral("B"));
    (void)acces.RecupDsnControle(6);
    (void)acces.RecupDsnControleSegment(QStringLiteral("S21.G00.30"));
    QList<std::pair<QString, quint32>> surcharges;
    // Starts at 1 to skip the call already checked above. An id identifies an overload only within
    // its name: 101365639 appears under both RecupListeDsn and RecupDsnControle.
    for (qsizetype i = 1; i < FEnregistreur.Appels.size(); ++i)
        surcharges << std::pair(FEnregistreur.Appels[i].Nom, FEnregistreur.Appels[i].Id);
    EXPECT_EQ(surcharges,
              (QList<std::pair<QString, quint32>>{{QStringLiteral("RecupListeDsn"), 101365639u},
                                                  {QStringLiteral("RecupListeDsn"), 1948756573u},
                                                  {QStringLiteral("RecupListeDsn"), 421450877u},
                                                  {QStringLiteral("RecupDsnControle"), 101365639u},
                                                  {QStringLiteral("RecupDsnControle"), 1948756573u}}));

    // An id above 2^31 keeps its 32 bits; a parameterless call goes with 0
    // and no argument; the one exception passes 0 with its argument.
    EtablissementAdresse adresse;
    (void)acces.SauverEtablissementAdresse(&adresse);
    EXPECT_EQ(FEnregistreur.Appels.last().Id, 4278084950u);
    // The same 32 bits read as signed: 4278084950 - 4294967296 = -16882346.
    EXPECT_EQ(static_cast<qint32>(FEnregistreur.Appels.last().Id), -16882346);
    EXPECT_EQ(acces.CompterDsns(), -7);
    EXPECT_EQ(FEnregistreur.Appels.last().Id, 0u);
    EXPECT_TRUE(FEnregistreur.Appels.last().ArgumentsVides);
    EXPECT_TRUE(acces.PresenceDsnFinContratGeneree(77));
    EXPECT_EQ(FEnregistreur.Appels.last().Id, 0u);
    EXPECT_EQ(FEnregistreur.Appels.last().Arguments, QStringList{QStringLiteral("77")});
    // A null entity argument passes a .NET null.
    (void)acces.SauverDsn(nullptr);
    EXPECT_EQ(FEnregistreur.Appels.last().Arguments, QStringList{QStringLiteral("null")});
}

TEST_F(ServicesDsnTest, NullExceptionEtClasseVerifiee)
{
    MetierPaieAccesDonneesCT acces;
    // A null answer is a valid result and gives a null pointer, not an exception.
    FEnregistreur.Reponse = TComposantEnregistreur::TReponse::Null;
    EXPECT_EQ(acces.RecupDsn(1), nullptr);
    EXPECT_EQ(acces.RecupSalarieParIndex(QStringLiteral("S1")), nullptr);

    FEnregistreur.Reponse = TComposantEnregistreur::TReponse::Exception;
    // Taken before both failing cases and compared after them, so a link left behind by either one
    // shows.
    const int liesAvant = TRight::NombreObjetsLies();
    try {
        (void)acces.RecupDsn(1);
        FAIL() << "the component's exception must reach the caller";
    } catch (const ECTRightException& e) {
        EXPECT_EQ(e.Message(), TComposantEnregistreur::MessageException);
        EXPECT_EQ(e.ClasseNet(), u"System.InvalidOperationException");
    }
    // A void member must raise as well, though it has no result to convert.
    EXPECT_THROW(acces.Deconnecter(), ECTRightException);

    // The recorder now answers with a Salarie where a Dsn is declared; the message must name the
    // class actually received.
    FEnregistreur.Reponse = TComposantEnregistreur::TReponse::AutreClasse;
    try {
        (void)acces.RecupDsn(1);
        FAIL() << "a Salarie read as a Dsn must be refused";
    } catch (const ECTRightException& e) {
        EXPECT_EQ(e.ClasseNet(), u"System.InvalidCastException");
        EXPECT_TRUE(e.Message().contains(u"QelDsn.Entites.Dossier.Salarie")) << e.Message().toStdString();
    }
    EXPECT_EQ(TRight::NombreObjetsLies(), liesAvant) << "nothing linked for a refused object";

    // The members of every object: Equals with the component's id.
    FEnregistreur.Reponse = TComposantEnregistreur::TReponse::Valeur;
    QStringList routes;
    TRight::DefinirObservateur([&](const TRight::TAppelRoute& A) {
        // Records the id with the name, since Equals travels with an id of its own while ToString
        // and GetType go with 0. Reading FullName on the returned type adds no entry to the
        // expected list.
        if (A.Genre == TRight::TGenreAppel::Appel)
            routes << A.Membre + u'/' + QString::number(A.Identifiant);
    });
    TCTObject autre;
    EXPECT_FALSE(acces.Equals(&autre));
    EXPECT_FALSE(acces.ToString().isEmpty());
    EXPECT_EQ(acces.GetType()->FullName(), MetierPaieAccesDonneesCT::NomTypeNet());
    TRight::DefinirObservateur({});
    EXPECT_EQ(
        routes,
        QStringList({QStringLiteral("Equals/1923550299"), QStringLiteral("ToString/0"), QStringLiteral("GetType/0")}));
}

TEST_F(ComposantDsnTest, ProprietesDesServices)
{
    MetierPaieAccesDonneesCT acces;
    Cabinet cabinet;
    cabinet.Rs.Set(QStringLiteral("Cabinet Éloïse"));
    acces.CabinetEnCours.Set(&cabinet);
    // An empty text must come back empty, not be refused.
    acces.CodeDossierEnCours.Set(QString());
    EXPECT_EQ(acces.CodeDossierEnCours(), QString());
    // Reads the object back through the service and checks its content, showing that the cabinet
    // given above is the one held.
    const auto lu = acces.CabinetEnCours();
    ASSERT_NE(lu, nullptr);
    EXPECT_EQ(lu->Rs(), u"Cabinet Éloïse");
    MetierDSNCT metier;
    metier.ProgAppelant.Set(QStringLiteral("QELCONSOLE"));
    EXPECT_EQ(metier.ProgAppelant(), u"QELCONSOLE");
}

// The stand-in's services answer every member of their tables by name and
// id. The data-access service serves every member the program calls (here,
// without a connection, they fail otherwise); the business and report
// services serve their set-up and the work plugged in, and say "Membre
// inconnu" for the members the program never calls.
TEST_F(ComposantDsnTest, ServicesDuComposantNonServis)
{
    int operations = 0;
    // Members the program calls that answer as unknown: nonServis for the data-access service,
    // enAttente for the other two.
    QStringList nonServis;
    QStringList enAttente;
    for (const TServiceDsn& s : TablesOperationsDsn::Services()) {
        const bool acces = QLatin1StringView(s.Nom) == QLatin1StringView("MetierPaieAccesDonneesCT");
        for (const TOperationServiceDsn& o : s.Operations) {
            const QString nom = QString::fromLatin1(o.NomNet);
            // These members common to all objects are left out of the count, which must match the
            // 599 operations called in ChaqueOperationUneFois.
            if (nom == u"Create" || nom == u"Equals" || nom == u"GetHashCode" || nom == u"GetType"
                || nom == u"ToString")
                continue;
            SCOPED_TRACE(nom.toStdString());
            // A new service for each operation, so that nothing left by one call affects the next.
            TProxyParNom service(QString::fromLatin1(s.NomTypeNet));
            bool inconnu = false;
            try {
                // No arguments are given, so a served member may well fail. Only
                // System.NotImplementedException means unknown; any other .NET error shows that
                // the member was found.
                TRight::MethodCall(&service, QString(), nom, o.Id, nullptr);
            } catch (const ECTRightException& e) {
                inconnu = e.ClasseNet() == u"System.NotImplementedException";
                if (inconnu && !acces) {
                    EXPECT_EQ(e.Message(), u"Membre inconnu : " + QString::fromLatin1(s.Nom) + u'.' + nom);
                }
            }
            // For the data-access service, an unknown member matters only if the program calls it.
            // For the others both directions are checked: members not called must be unknown, and
            // called ones must be served.
            if (acces) {
                if (inconnu && o.Appelee)
                    nonServis.append(nom);
            } else if (!o.Appelee) {
                EXPECT_TRUE(inconnu) << "served though the program never calls it";
            } else if (inconnu) {
                enAttente.append(QString::fromLatin1(s.Nom) + u'.' + nom);
            }
            ++operations;
        }
    }
    // The Access files' variant, which the program never starts.
    EXPECT_EQ(nonServis,
              (QStringList{QStringLiteral("CreerConnexionJetCommunStd"), QStringLiteral("CreerConnexionJetDossier")}));
    // Every member the program calls is served.
    EXPECT_EQ(enAttente, QStringList());
    EXPECT_EQ(operations, 568 + 15 + 16);
}
