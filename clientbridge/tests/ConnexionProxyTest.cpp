// The connection service and directory proxies against a small fake
// directory: product codes as Integers, cursors, objects answered or not,
// 64-bit identifiers and every read-only property type.
#include "bridge/runtime/DeclarationTypeNet.h"
#include "clientbridge/tests/ChargerComposant.h"
#include "clientbridge/proxies/QELOrsaClientCOM.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Passes values through the generated proxies and back, using a fake directory made of property
// bags. TObjetAnnuaire keeps values by property name and takes its .NET type name as a template
// argument, so each alias is a distinct C++ type. Annuaire declares the members the proxies call
// by name, and the fixture loads that component before each test. Creating a QELConnexion then
// builds a fresh fake connection with two offices, so nothing carries over between tests.
template <const char16_t* Type>
class TObjetAnnuaire : public TObjetNet
{
public:
    QString NomTypeNet() const override { return QString::fromUtf16(Type); }
    QHash<QString, QVariant> Valeurs;
    QString Texte(const QString& Nom) const { return Valeurs.value(Nom).toString(); }
};

// Named constexpr arrays are needed here because a string literal cannot be a template argument.
constexpr char16_t TypeSociete[] = u"QELOrsaClientCOM.Connexion.Societe";
constexpr char16_t TypeBanque[] = u"QELOrsaClientCOM.Connexion.Banque";
constexpr char16_t TypeSysteme[] = u"QELOrsaClientCOM.Connexion.ConnexionSysteme";
constexpr char16_t TypeConnexion[] = u"QELOrsaClientCOM.Connexion.QELConnexion";
using TSocieteNet = TObjetAnnuaire<TypeSociete>;
using TBanqueNet = TObjetAnnuaire<TypeBanque>;
using TSystemeNet = TObjetAnnuaire<TypeSysteme>;

class TConnexionNet : public TObjetAnnuaire<TypeConnexion>
{
public:
    // Product codes as they arrived, in call order, so a test can check the number that crossed
    // the bridge and not just the answer.
    QList<qint32> ProduitsRecus;
    // Rows behind the office cursor: getNbCabinetsAutorises gives their count and
    // getCabinetAutorises reads one by index.
    QList<std::shared_ptr<TSocieteNet>> Cabinets;
};

std::shared_ptr<TComposantNet> Annuaire()
{
    auto c = std::make_shared<TComposantNet>(u"Test.Annuaire"_s);
    using Cnx = TConnexionNet;
    // A temporary object supplies the type name, so the declared name and the one reported by the
    // instances cannot differ.
    TDeclarationTypeNet<Cnx>(c->AjouterType(Cnx().NomTypeNet()))
        .Constructeur([] {
            auto cnx = std::make_shared<Cnx>();
            for (const char* code : {"CAB1", "CAB2"}) {
                auto s = std::make_shared<TSocieteNet>();
                s->Valeurs = {{u"code"_s, QString::fromLatin1(code)},
                              {u"nom"_s, QString(u"Cabinet "_s + QLatin1String(code))}};
                cnx->Cabinets << s;
            }
            return cnx;
        })
        .Fonction<qint32(TCodeProduitOrsa, QString)>(u"getNbDossierAutorisesProduction"_s,
                                                     [](Cnx& O, TCodeProduitOrsa P, const QString& Societe) {
                                                         O.ProduitsRecus << qint32(P);
                                                         // Only "CAB1" has files, so a nonzero answer also
                                                         // proves that the second argument arrived.
                                                         return Societe == u"CAB1" ? 3 : 0;
                                                     })
        .Fonction<QString(TCodeProduitOrsa)>(u"getVersionProduit"_s,
                                             [](Cnx& O, TCodeProduitOrsa P) {
                                                 O.ProduitsRecus << qint32(P);
                                                 return u"5.2.1"_s;
                                             })
        .Fonction<qint32()>(u"getNbCabinetsAutorises"_s, [](Cnx& O) { return qint32(O.Cabinets.size()); })
        .Fonction<std::shared_ptr<TSocieteNet>(qint32)>(u"getCabinetAutorises"_s,
                                                        [](Cnx& O, qint32 I) { return O.Cabinets.value(I); })
        .Fonction<std::shared_ptr<TSystemeNet>(QString)>(
            u"getCompteQELSys"_s,
            [](Cnx&, const QString& Phrase) -> std::shared_ptr<TSystemeNet> {
                // Any other phrase gives a null pointer, the case in which the proxy must return
                // no object.
                if (Phrase != u"phrase")
                    return nullptr;
                auto s = std::make_shared<TSystemeNet>();
                s->Valeurs = {{u"login"_s, u"qelsys"_s}, {u"password"_s, u"mdp"_s}};
                return s;
            })
        .Fonction<std::shared_ptr<TBanqueNet>(QString)>(u"banqueEssai"_s, [](Cnx&, const QString&) {
            auto b = std::make_shared<TBanqueNet>();
            // 1 shifted by 33 is 8589934592, beyond 32 bits: an identifier cut to 32 bits on the
            // way would come back as 0. IBAN holds a null string to cover a text property without
            // a value.
            b->Valeurs = {{u"relationId"_s, qint64(1) << 33}, {u"isDefaut"_s, true}, {u"IBAN"_s, QString()}};
            return b;
        });
    // Returns a getter for the named property. Its auto parameter lets the same helper serve
    // companies, system accounts and banks, and the name is stored in the lambda as its own
    // QString.
    auto texte = [](const char* Nom) { return [n = QString::fromLatin1(Nom)](auto& O) { return O.Texte(n); }; };
    TDeclarationTypeNet<TSocieteNet>(c->AjouterType(TSocieteNet().NomTypeNet()))
        .Propriete<QString>(u"code"_s, texte("code"))
        .Propriete<QString>(u"nom"_s, texte("nom"));
    TDeclarationTypeNet<TSystemeNet>(c->AjouterType(TSystemeNet().NomTypeNet()))
        .Propriete<QString>(u"login"_s, texte("login"))
        .Propriete<QString>(u"password"_s, texte("password"));
    // Number and flag are declared with their own types instead of going through texte, so the
    // proxy has to convert a 64-bit integer and a boolean as well as text.
    TDeclarationTypeNet<TBanqueNet>(c->AjouterType(TBanqueNet().NomTypeNet()))
        .Propriete<qint64>(u"relationId"_s, [](TBanqueNet& O) { return O.Valeurs.value(u"relationId"_s).toLongLong(); })
        .Propriete<bool>(u"isDefaut"_s, [](TBanqueNet& O) { return O.Valeurs.value(u"isDefaut"_s).toBool(); })
        .Propriete<QString>(u"IBAN"_s, texte("IBAN"));
    return c;
}

class ConnexionProxyTest : public ::testing::Test
{
protected:
    void SetUp() override { ChargerComposant(Annuaire(), FDossier); }
    void TearDown() override { TMiddle::Reinitialiser(); }

    QTemporaryDir FDossier;
};

} // namespace

TEST_F(ConnexionProxyTest, CodeProduitPasseCommeEntier)
{
    QELConnexion cnx;
    EXPECT_EQ(cnx.getNbDossierAutorisesProduction(TCodeProduitOrsa(4), u"CAB1"_s), 3);
    EXPECT_EQ(cnx.getNbDossierAutorisesProduction(TCodeProduitOrsa(4), u"CAB9"_s), 0);
    EXPECT_EQ(cnx.getVersionProduit(TCodeProduitOrsa(5)), u"5.2.1"_s);
    // Reaches the fake object behind the proxy to read what it recorded. The cast gives null if
    // the proxy is bound to another type, which the next line catches before the pointer is used.
    const auto net = std::dynamic_pointer_cast<TConnexionNet>(TRight::ObjetNetLie(cnx));
    ASSERT_TRUE(net);
    // Two calls with 4, then one with 5: both methods write to the same list, so order is checked
    // too.
    EXPECT_EQ(net->ProduitsRecus, (QList<qint32>{4, 4, 5}));
}

TEST_F(ConnexionProxyTest, CurseurDesCabinets)
{
    QELConnexion cnx;
    QStringList lus;
    const qint32 n = cnx.getNbCabinetsAutorises();
    for (qint32 i = 0; i < n; ++i) {
        // The proxy hands over ownership, so each office is released at the end of its turn.
        std::unique_ptr<Societe> s = cnx.getCabinetAutorises(i);
        ASSERT_TRUE(s);
        lus << s->code() + u" - "_s + s->nom();
    }
    EXPECT_EQ(lus, (QStringList{u"CAB1 - Cabinet CAB1"_s, u"CAB2 - Cabinet CAB2"_s}));
    // Past the end: no object.
    EXPECT_EQ(cnx.getCabinetAutorises(n), nullptr);
}

TEST_F(ConnexionProxyTest, CompteSystemeOuAucunObjet)
{
    QELConnexion cnx;
    std::unique_ptr<ConnexionSysteme> compte = cnx.getCompteQELSys(u"phrase"_s);
    ASSERT_TRUE(compte);
    EXPECT_EQ(compte->login(), u"qelsys"_s);
    EXPECT_EQ(compte->password(), u"mdp"_s);
    // An unknown phrase yields no object, so callers must test the result before reading the
    // login.
    EXPECT_EQ(cnx.getCompteQELSys(u"autre"_s), nullptr);
}

TEST_F(ConnexionProxyTest, ProprietesDeTypesDivers)
{
    // A bank read through a member of the fake, as a client file's bank is.
    QELConnexion cnx;
    // Calls the member by name with an explicit signature. The signature says Banque*, but the
    // call returns an owning pointer. The fake ignores the argument.
    std::unique_ptr<Banque> banque = TMethodeCT<Banque*(QString)>(&cnx, u"banqueEssai")(u"DOS001"_s);
    ASSERT_TRUE(banque);
    EXPECT_EQ(banque->relationId(), qint64(1) << 33);
    EXPECT_TRUE(banque->isDefaut());
    // Null and empty strings compare equal in Qt, so this accepts either one.
    EXPECT_EQ(banque->IBAN(), QString());
}
