// The connection wrapper's operations that the stand-in does not serve,
// against a fake component: the lists it builds, the order of its channel
// checks, the records it fills and the ones it leaves empty.
#include "bridge/runtime/DeclarationTypeNet.h"
#include "clientbridge/tests/ChargerComposant.h"
#include "clientbridge/wrappers/ConnexionBase.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Runs TIConnexionBase against a fake component whose connection object writes down the calls it
// receives. Composant declares the fake types and their members, and the fixture loads them before
// each test. Building a TIConnexionBase creates the fake connection and stores it in Net, so a
// test must build the wrapper before it touches Net. Tests then compare both the wrapper's results
// and the Appels log, which shows the calls made, their arguments and their order.
const QString TypeConnexion = u"QELOrsaClientCOM.Connexion.QELConnexion"_s;

// A record whose .NET type name and property values are given at run time, so one class serves for
// collaborators, companies and environments. A property missing from Valeurs reads as an empty
// string.
class TValeursNet : public TObjetNet
{
public:
    // Inside the parentheses Valeurs is the parameter, which hides the field of the same name;
    // FType and the field are initialised in declaration order.
    TValeursNet(QString Type, QHash<QString, QString> Valeurs) : FType(std::move(Type)), Valeurs(std::move(Valeurs)) { }
    QString NomTypeNet() const override { return FType; }
    QString FType;
    QHash<QString, QString> Valeurs;
};
using PV = std::shared_ptr<TValeursNet>;

class TConnexionNet : public TObjetNet
{
public:
    QString NomTypeNet() const override { return TypeConnexion; }
    // Calls in the order received, with their arguments. Tests clear it between steps when they
    // need to see one step alone.
    QStringList Appels;
    bool QVZ = false;
    bool NetEntreprise = false;
    // Result of the last list call, read back by index. The collaborator and company lists share
    // it, so a new list call replaces the previous rows; an index outside it gives a null pointer.
    QList<PV> Cursor;
};

// Adds the common prefix, so callers give the rest of the type name, such as "Connexion.Societe".
// The result must be one of the types declared in Composant for its properties to be readable.
PV Valeurs(const QString& Type, QHash<QString, QString> V)
{
    return std::make_shared<TValeursNet>(u"QELOrsaClientCOM."_s + Type, std::move(V));
}

// Derniere is captured by reference and set each time a connection is constructed, so the caller's
// pointer must outlive the use of the component. The fixture passes its own member for this
// reason.
std::shared_ptr<TComposantNet> Composant(std::shared_ptr<TConnexionNet>& Derniere)
{
    auto c = std::make_shared<TComposantNet>(u"Test.Connexion"_s);
    using C = TConnexionNet;
    // Texts go through fromUtf8 because one of the names has an accent.
    auto collab = [](const char* Code, const char* Nom, const char* Prenom) {
        return Valeurs(u"Connexion.Collaborateur"_s,
                       {{u"Code"_s, QString::fromUtf8(Code)},
                        {u"Nom"_s, QString::fromUtf8(Nom)},
                        {u"Prenom"_s, QString::fromUtf8(Prenom)}});
    };
    TDeclarationTypeNet<C>(c->AjouterType(TypeConnexion))
        .Constructeur([&Derniere] { return Derniere = std::make_shared<C>(); })
        .Fonction<QString(QString, bool)>(u"RecupererTerminologie"_s,
                                          [](C& O, const QString& Code, bool Pluriel) -> QString {
                                              // The suffix records the Pluriel flag: "COLLAB_N1-"
                                              // is a singular request, "COLLAB_N1+" would be a
                                              // plural one.
                                              O.Appels << Code + (Pluriel ? u"+"_s : u"-"_s);
                                              // The last character of the code ends up in the
                                              // answer, so "COLLAB_N3" gives "Terme 3" and a
                                              // swapped order would show in the list.
                                              return u"Terme "_s + Code.right(1);
                                          })
        .Fonction<qint32(qint32, QString)>(
            u"RecupererListeCollabAvecNiveauCodeProdGI"_s,
            [=](C& O, qint32 Niveau, const QString& Gi) {
                O.Appels << u"Liste %1 %2"_s.arg(Niveau).arg(Gi);
                O.Cursor = {collab("C1", "Durand", "Claire"), collab("C2", "Léa", "Roy")};
                // The count tells the caller how far to go; rows are then fetched one at a time by
                // the indexed function declared next.
                return qint32(O.Cursor.size());
            })
        .Fonction<PV(qint32)>(u"RecupererCollabAvecNiveauCodeProdGI"_s,
                              [](C& O, qint32 I) { return O.Cursor.value(I); })
        .Fonction<qint32(QString)>(
            u"RecupererListeSocieteAutorisesCollab"_s,
            [](C& O, const QString& Collab) {
                O.Appels << u"Societes "_s + Collab;
                O.Cursor = {Valeurs(u"Connexion.Societe"_s, {{u"code"_s, u"CAB1"_s}, {u"nom"_s, u"Cabinet Un"_s}})};
                return qint32(O.Cursor.size());
            })
        .Fonction<PV(qint32)>(u"RecupererCabinietAurorise"_s, [](C& O, qint32 I) { return O.Cursor.value(I); })
        .Fonction<bool(QString)>(u"isDossierQVZ"_s,
                                 [](C& O, const QString& A) {
                                     // Logged before answering, so a test can tell a channel that
                                     // said no from one that was not asked.
                                     O.Appels << u"QVZ "_s + A;
                                     return O.QVZ;
                                 })
        .Fonction<bool(QString)>(u"isDossierNetEntreprise"_s,
                                 [](C& O, const QString& A) {
                                     O.Appels << u"NET "_s + A;
                                     return O.NetEntreprise;
                                 })
        .Propriete<qint32>(u"NbListeActivites"_s, [](C&) { return 0; })
        .Fonction<PV(QString)>(u"RecupererEnvironnementParSociete"_s,
                               [](C&, const QString& Societe) -> PV {
                                   // Any other company gets a null object, which lets a test check
                                   // what the wrapper returns when there is no environment.
                                   if (Societe != u"CAB1")
                                       return nullptr;
                                   return Valeurs(u"Production.QELEnvironnement"_s,
                                                  {{u"code"_s, u"7"_s},
                                                   {u"libelle"_s, u"Production"_s},
                                                   {u"srvCommun"_s, u"srv-c"_s},
                                                   {u"srvData"_s, u"srv-d"_s},
                                                   {u"codeCabinetDareze"_s, u"D1"_s},
                                                   {u"codeCabinetPaie"_s, u"P1"_s},
                                                   {u"cheminEnvOrsaPaie"_s, u"/env"_s}});
                               })
        .Fonction<void()>(u"Deconnect"_s, [](C& O) { O.Appels << u"Deconnect"_s; })
        .Fonction<void()>(u"SupprimerConnexionsEnAttente"_s, [](C& O) { O.Appels << u"Attente"_s; })
        .Fonction<void()>(u"SupprimerConnexionOrsaEnAttente"_s, [](C& O) { O.Appels << u"Orsa"_s; })
        .Fonction<void()>(u"DeconnectMaintenance"_s, [](C& O) { O.Appels << u"Maintenance"_s; })
        .Fonction<void()>(u"SupprimerConnexionSystemeEnAttente"_s, [](C& O) { O.Appels << u"Systeme"_s; });
    // Declares string properties that read Valeurs under their own name. The name is copied into
    // the lambda because the lambda is called long after the loop variable is gone.
    auto proprietes = [&](const QString& Type, const QStringList& Noms) {
        TDeclarationTypeNet<TValeursNet> d(c->AjouterType(u"QELOrsaClientCOM."_s + Type));
        for (const QString& nom : Noms)
            d.Propriete<QString>(nom, [nom](TValeursNet& O) { return O.Valeurs.value(nom); });
    };
    // Names here must match the keys of the records exactly, case included: a collaborator has
    // "Code" but a company has "code".
    proprietes(u"Connexion.Collaborateur"_s, {u"Code"_s, u"Nom"_s, u"Prenom"_s});
    proprietes(u"Connexion.Societe"_s, {u"code"_s, u"nom"_s});
    proprietes(u"Production.QELEnvironnement"_s,
               {u"code"_s, u"libelle"_s, u"srvCommun"_s, u"srvData"_s, u"codeCabinetDareze"_s, u"codeCabinetPaie"_s,
                u"cheminEnvOrsaPaie"_s});
    return c;
}

class ConnexionBaseTest : public ::testing::Test
{
protected:
    void SetUp() override { ChargerComposant(Composant(Net), FDossier); }
    void TearDown() override { TMiddle::Reinitialiser(); }

    QTemporaryDir FDossier;
    // Most recent fake connection, null until a wrapper is built. Holding it here keeps its log
    // readable after the wrapper is destroyed.
    std::shared_ptr<TConnexionNet> Net;
};

} // namespace

TEST_F(ConnexionBaseTest, TerminologieEtCollaborateursParNiveau)
{
    TIConnexionBase connexion;
    QStringList termes{u"ancien"_s};
    connexion.RecupererTerminologieCollaborateur(termes);
    // The old entry is gone: this call replaces the list. "Aucune sélection" takes index 0, so the
    // term of level n sits at index n.
    EXPECT_EQ(termes, (QStringList{u"Aucune sélection"_s, u"Terme 1"_s, u"Terme 2"_s, u"Terme 3"_s, u"Terme 4"_s}));
    EXPECT_EQ(Net->Appels, (QStringList{u"COLLAB_N1-"_s, u"COLLAB_N2-"_s, u"COLLAB_N3-"_s, u"COLLAB_N4-"_s}));

    Net->Appels.clear();
    QStringList collabs{u"déjà là"_s};
    // Level 0 adds nothing and asks the component nothing.
    connexion.RecupererCollaborateursParSocGIEtNiveau(0, u"GI"_s, collabs);
    EXPECT_EQ(collabs, QStringList{u"déjà là"_s});
    EXPECT_TRUE(Net->Appels.isEmpty());
    connexion.RecupererCollaborateursParSocGIEtNiveau(2, u"GI"_s, collabs);
    // Unlike the terms, collaborators are appended: the entry already present stays first. Each
    // row is joined as code, name and first name with hyphens.
    EXPECT_EQ(collabs, (QStringList{u"déjà là"_s, u"C1-Durand-Claire"_s, u"C2-Léa-Roy"_s}));
    EXPECT_EQ(Net->Appels, QStringList{u"Liste 2 GI"_s});
}

TEST_F(ConnexionBaseTest, ListesDeCabinets)
{
    TIConnexionBase connexion;
    QStringList codesNoms{u"x"_s}, codes{u"y"_s};
    // An empty collaborator code still clears both lists, but no request is sent.
    connexion.RecupererListeSocieteAutorisesCollab(QString(), codesNoms, codes);
    EXPECT_TRUE(codesNoms.isEmpty() && codes.isEmpty());
    EXPECT_TRUE(Net->Appels.isEmpty());
    connexion.RecupererListeSocieteAutorisesCollab(u"C1"_s, codesNoms, codes);
    EXPECT_EQ(codesNoms, QStringList{u"CAB1-Cabinet Un"_s});
    EXPECT_EQ(codes, QStringList{u"CAB1"_s});

    QStringList rattaches{u"z"_s};
    connexion.RecupererCabinetsRattacherCollaborateur(u"C1"_s, rattaches);
    // This list is also replaced, and it opens with the entry that stands for all the attached
    // offices, ahead of the rows from the component.
    EXPECT_EQ(rattaches, (QStringList{u"Tous les cabinets rattachés"_s, u"CAB1-Cabinet Un"_s}));
}

TEST_F(ConnexionBaseTest, TeledeclarationDemandeLeSecondCanalSeulementSiBesoin)
{
    // The first channel's yes settles the answer, so "NET 12" must be missing from the first row.
    // When it says no, the second is asked and decides, which the last two rows show with both
    // outcomes.
    const struct
    {
        bool QVZ, Net, Attendu;
        QStringList Appels;
    } cas[] = {
        {true, false, true, {u"QVZ 12"_s}},
        {false, true, true, {u"QVZ 12"_s, u"NET 12"_s}},
        {false, false, false, {u"QVZ 12"_s, u"NET 12"_s}},
    };
    TIConnexionBase connexion;
    for (const auto& c : cas) {
        Net->Appels.clear();
        Net->QVZ = c.QVZ;
        Net->NetEntreprise = c.Net;
        EXPECT_EQ(connexion.isConnecterTeledeclaration(u"12"_s), c.Attendu);
        EXPECT_EQ(Net->Appels, c.Appels);
    }
}

TEST_F(ConnexionBaseTest, EnvironnementEtActivitesVides)
{
    TIConnexionBase connexion;
    const TQELEnvironnement e = connexion.RecupererEnvironnementParSociete(u"CAB1"_s);
    EXPECT_EQ(e.Numero, u"7"_s);
    EXPECT_EQ(e.SrvSQLCommuns, u"srv-c"_s);
    EXPECT_EQ(e.SrvSQLDossiers, u"srv-d"_s);
    EXPECT_EQ(e.CodeCabDareze, u"D1"_s);
    EXPECT_EQ(e.CodeCabPaie, u"P1"_s);
    EXPECT_EQ(e.OrsaPaieCheminEnv, u"/env"_s);
    // The fake environment declares no property for these two fields, and they must come back
    // empty instead of failing the call.
    EXPECT_TRUE(e.JsonConfig.isEmpty() && e.SrvSQLCommunsPaie.isEmpty());
    // A null environment becomes an empty record, so callers get a usable value and can test
    // Numero.
    EXPECT_TRUE(connexion.RecupererEnvironnementParSociete(u"CAB9"_s).Numero.isEmpty());
    // The fake reports zero activities, so no row is read; it declares no function to read one.
    EXPECT_TRUE(connexion.RecupererListeActivites().isEmpty());
}

TEST_F(ConnexionBaseTest, LeDestructeurFermeChaqueConnexionDansLOrdre)
{
    auto connexion = std::make_unique<TIConnexionBase>();
    // A second owner of the fake, so the calls made during destruction can be read after the
    // reset.
    const std::shared_ptr<TConnexionNet> net = Net;
    connexion.reset();
    // The exact sequence counts: a call that is missing, repeated or moved in the destructor fails
    // here.
    EXPECT_EQ(net->Appels, (QStringList{u"Deconnect"_s, u"Attente"_s, u"Orsa"_s, u"Maintenance"_s, u"Systeme"_s}));
}

TEST(TypeIDossier, LibererUnEnregistrementDejaLibereNeFaitRien)
{
    TypeIDossier d;
    d.OptionTovela = {u"PAIE"_s};
    TIConnexionBase::LibererTypeIDossier(d);
    // The second call meets a record the first has already emptied and must leave it as it is.
    TIConnexionBase::LibererTypeIDossier(d);
    EXPECT_TRUE(d.OptionTovela.isEmpty());
    EXPECT_FALSE(d.Societe);
    // No component is loaded in this test, so both forms of Create must work without one; a null
    // source gives the same document as no source.
    EXPECT_EQ(TQELDocument::Create(nullptr), TQELDocument::Create());
    EXPECT_FALSE(TQELDocument::Create().Diffusable);
}
