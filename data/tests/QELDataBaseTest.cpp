/*
 * Exercises the life of a TQELDataBase and its engine, from picking an engine class out of a
 * connection setting to configuring, linking, opening and closing it, then running transactional
 * and synchronisation blocks. Most tests put TQELMoteurFactice in place of a real engine: its
 * Journal and Validees show what the database asked for and what was committed, and its failure
 * settings provoke errors at a chosen moment. The other tests cover the registry of databases, the
 * state and SQL adaptations common to engines, and a few small lists. Refusals are compared by
 * exact message text through MessageDe, so rewording a message breaks the matching test.
 */
#include "data/tests/OutilsDonnees.h"

#include "data/database/DeclarationIntegrite.h"
#include "data/database/TableIntegrite.h"

using namespace qeltest;

namespace {

// ---- Engine choice -----------------------------------------------------------------

struct CasChoix
{
    const char* Chaine;
    TGenreMoteur Attendu;
};

// Readable test names: the setting and the engine expected.
void PrintTo(const CasChoix& Cas, std::ostream* Flux)
{
    *Flux << '"' << Cas.Chaine << "\" " << static_cast<int>(Cas.Attendu);
}

// Each CasChoix listed in the instantiation below runs as a separate test.
class ChoixMoteur : public ::testing::TestWithParam<CasChoix>
{ };

TEST_P(ChoixMoteur, SuitLaSyntaxeDeLaChaine)
{
    EXPECT_EQ(ChoisirGenreMoteur(QString::fromUtf8(GetParam().Chaine)), GetParam().Attendu);
}

INSTANTIATE_TEST_SUITE_P(
    Chaines, ChoixMoteur,
    ::testing::Values(CasChoix{"", gmJet}, CasChoix{"   ", gmJet}, CasChoix{"C:\\Base\\PAIE.MDB", gmJet},
                      // An unreachable folder keeps the path a path.
                      CasChoix{"D:\\Absent\\PAIE.MDB", gmJet}, CasChoix{"C:\\Base\\CACHE.db", gmSQLite},
                      CasChoix{"/srv/absent/cache.DB", gmSQLite}, CasChoix{"\\\\serveur\\partage\\paie.mdb", gmJet},
                      CasChoix{"bases/paie.accdb", gmJet}, CasChoix{"srv", gmMySQL}, CasChoix{"srvmysql:3307", gmMySQL},
                      CasChoix{"192.168.1.10:3306", gmMySQL}, CasChoix{"localhost", gmMySQL},
                      CasChoix{"http://serveur/ws", gmWebService}, CasChoix{"HtTpS://serveur:8443/sql", gmWebService},
                      CasChoix{"  https://serveur  ", gmWebService}));

TEST(ChoixMoteurClasse, DonneLaClasseDuGenre)
{
    // Removes the fake engines that other tests may have registered, so that the creation
    // attempted at the end finds no engine of the requested kind.
    TQELMoteurFactice::RetirerTous();
    EXPECT_EQ(ChoisirClasseMoteur(QStringLiteral("srv:3306"))->NomClasse(), QStringLiteral("TQELMoteurMySQL"));
    EXPECT_EQ(ChoisirClasseMoteur(QString())->NomClasse(), QStringLiteral("TQELMoteurJet"));
    EXPECT_EQ(ChoisirClasseMoteur(QStringLiteral("x/y.db"))->NomClasse(), QStringLiteral("TQELMoteurSQLite"));
    EXPECT_EQ(ChoisirClasseMoteur(QStringLiteral("http://a"))->NomClasse(), QStringLiteral("TQELMoteurWebService"));
    // No engine of that kind: a clear refusal.
    TQELDataBase base;
    // Choosing a class still succeeds when its engine is unavailable; the refusal comes from
    // CreerMoteur, and the database is left without an engine.
    EXPECT_EQ(MessageDe([&] { base.CreerMoteur(ChoisirClasseMoteur(QStringLiteral("srv"))); }),
              QStringLiteral("Le moteur \"TQELMoteurMySQL\" n'est pas disponible !"));
    EXPECT_EQ(base.Moteur(), nullptr);
}

// ---- Engine creation and configuration ------------------------------------------------

class MoteurBase : public TestAvecMoteursFactices
{ };

// The first three fields are what the test hands to CreerMoteur, and the others are the
// configuration expected from it. An empty expected string means that setting must stay empty for
// that kind of engine.
struct CasConfiguration
{
    TGenreMoteur Genre;
    const char* CheminBase;
    const char* NomBase;
    const char* Hote;
    int Port; // -1: left to the engine
    const char* NomBaseAttendu;
    const char* Source;
    const char* Url;
};

TEST_F(MoteurBase, CreerMoteurConfigureSelonLeGenre)
{
    // The same path argument lands in a different setting for each kind: host and port for MySQL,
    // Source for Jet and SQLite, Url for the web service. The database name loses its folder and
    // extension, so C:\X\paie_001.sql becomes paie_001, and Jet leaves it empty. With srvsql:abc
    // the host is kept, and the port is left to the engine because abc is not a number.
    const CasConfiguration cas[] = {
        {gmMySQL, "srvsql", "", "srvsql", -1, "", "", ""},
        {gmMySQL, "srvsql:3307", "C:\\X\\paie_001.sql", "srvsql", 3307, "paie_001", "", ""},
        {gmMySQL, "srvsql:abc", "paie", "srvsql", -1, "paie", "", ""},
        {gmJet, "C:\\Base\\PAIE.MDB", "PAIE", "", -1, "", "C:\\Base\\PAIE.MDB", ""},
        {gmSQLite, "C:\\Base\\CACHE.db", "C:\\Base\\cache_01.db", "", -1, "cache_01", "C:\\Base\\CACHE.db", ""},
        {gmSQLite, "C:\\Base\\CACHE.db", "", "", -1, "", "C:\\Base\\CACHE.db", ""},
        {gmWebService, "https://srv/ws", "paie_002.sql", "", -1, "paie_002", "", "https://srv/ws"},
    };
    for (const CasConfiguration& c : cas) {
        SCOPED_TRACE(c.CheminBase);
        TQELDataBase base;
        base.SetPassword(QStringLiteral("secret"));
        base.CreerMoteur(QELClassesMoteur::Classe(c.Genre), QString::fromUtf8(c.CheminBase), QString(),
                         QString::fromUtf8(c.NomBase), QStringLiteral("REF"), QStringLiteral("qelsys"));
        // An assertion rather than an expectation, because the following lines dereference the
        // engine.
        ASSERT_NE(base.Moteur(), nullptr);
        const TConfigurationMoteur& conf = base.Moteur()->Configuration();
        EXPECT_EQ(base.Moteur()->Genre(), c.Genre);
        EXPECT_EQ(conf.Hote, QString::fromUtf8(c.Hote));
        // Port is optional, and -1 stands for an absent value so that both cases fit in one
        // comparison.
        EXPECT_EQ(conf.Port.value_or(-1), c.Port);
        EXPECT_EQ(conf.NomBaseDeDonnees, QString::fromUtf8(c.NomBaseAttendu));
        EXPECT_EQ(conf.Source, QString::fromUtf8(c.Source));
        EXPECT_EQ(conf.Url, QString::fromUtf8(c.Url));
        // An empty password takes the database's.
        EXPECT_EQ(conf.MotDePasse, QStringLiteral("secret"));
        // The user and the reference are passed for every case, but only MySQL keeps the user and
        // only the web service keeps the reference.
        EXPECT_EQ(conf.Utilisateur, c.Genre == gmMySQL ? QStringLiteral("qelsys") : QString());
        EXPECT_EQ(conf.BaseReference, c.Genre == gmWebService ? QStringLiteral("REF") : QString());
        // Despite its name, this call does not remove the engine: the next line still reaches it
        // and finds it linked. It answers true for an engine made by CreerMoteur and false for one
        // supplied through SetMoteur, as a later test shows.
        EXPECT_TRUE(base.DetruireMoteur());
        EXPECT_EQ(base.Moteur()->QELDataBaseReliee(), &base);
    }
}

TEST_F(MoteurBase, SansClasseLeMoteurEstJet)
{
    TQELDataBase base;
    // A null class falls back to Jet, and a password given here is used as it is.
    base.CreerMoteur(nullptr, QStringLiteral("C:\\PAIE.MDB"), QStringLiteral("mdp"));
    EXPECT_EQ(base.Moteur()->Genre(), gmJet);
    EXPECT_EQ(base.Moteur()->Configuration().MotDePasse, QStringLiteral("mdp"));
}

TEST_F(MoteurBase, LeMoteurCreeRemplaceLePrecedentQuiEstLibere)
{
    TQELDataBase base;
    base.CreerMoteur(QELClassesMoteur::Classe(gmMySQL), QStringLiteral("a"));
    // A QPointer turns null when its object is destroyed, so it proves the first engine was freed
    // and not merely replaced.
    QPointer<TQELDAL> premier = base.Moteur();
    base.CreerMoteur(QELClassesMoteur::Classe(gmMySQL), QStringLiteral("b"));
    EXPECT_TRUE(premier.isNull());
    EXPECT_EQ(base.Moteur()->Configuration().Hote, QStringLiteral("b"));
}

TEST_F(MoteurBase, UnMoteurQuiNeLuiAppartientPasNestPasLibere)
{
    // This engine lives on the stack, so the database must not delete it. Declared first, it also
    // outlives the database that refers to it.
    TQELMoteurFactice externe;
    TQELDataBase base;
    base.SetMoteur(&externe);
    EXPECT_FALSE(base.DetruireMoteur());
    base.CreerMoteur(QELClassesMoteur::Classe(gmMySQL));
    // Still alive, and no longer linked.
    EXPECT_EQ(externe.QELDataBaseReliee(), nullptr);
    EXPECT_NE(base.Moteur(), &externe);
}

TEST_F(MoteurBase, RelierUnMoteur)
{
    TQELMoteurFactice moteur;
    moteur.SetName(QStringLiteral("MoteurPaie"));
    TQELDataBase a, b, c;
    // Whether an engine that is already linked can be shared depends on the database name, so a
    // and b match while c does not.
    a.SetDatabaseName(QStringLiteral("PAIE"));
    b.SetDatabaseName(QStringLiteral("PAIE"));
    c.SetDatabaseName(QStringLiteral("AUTRE"));
    a.SetMoteur(&moteur);
    EXPECT_EQ(moteur.QELDataBaseReliee(), &a);
    // Same name: accepted (the engine stays linked to the first).
    b.SetMoteur(&moteur);
    EXPECT_EQ(b.Moteur(), &moteur);
    EXPECT_EQ(moteur.QELDataBaseReliee(), &a);
    // Another name: refused.
    EXPECT_EQ(MessageDe([&] { c.SetMoteur(&moteur); }),
              QStringLiteral("Le moteur \"MoteurPaie\" a déjà une base de données reliée !"));
    EXPECT_EQ(c.Moteur(), nullptr);
    // None unlinks.
    a.SetMoteur(nullptr);
    EXPECT_EQ(moteur.QELDataBaseReliee(), nullptr);
    // b was never detached, yet c is accepted under another name: what counts is the engine's own
    // link, which a has just cleared.
    c.SetMoteur(&moteur);
    EXPECT_EQ(moteur.QELDataBaseReliee(), &c);
}

TEST_F(MoteurBase, LaBaseOublieUnMoteurDetruit)
{
    TQELDataBase base;
    {
        // The inner scope destroys the engine before the database, which must then drop its
        // pointer instead of keeping a dangling one.
        TQELMoteurFactice moteur;
        base.SetMoteur(&moteur);
        EXPECT_EQ(base.Moteur(), &moteur);
    }
    EXPECT_EQ(base.Moteur(), nullptr);
}

TEST_F(MoteurBase, MoteurDeReferenceWebServiceOuConnexionPartagee)
{
    auto reference = NouvelleBase(QStringLiteral("REFWS"), gmWebService);
    // The lambda is called on the spot to build a configuration where only the database name is
    // set. That name is what the copy must receive as its BaseReference.
    reference->Moteur()->Configurer([] {
        TConfigurationMoteur c;
        c.NomBaseDeDonnees = QStringLiteral("paie_ref");
        return c;
    }());
    reference->Open();
    TQELDataBase copie;
    copie.CreerMoteurReference(QELClassesMoteur::Classe(gmWebService), reference.get(), true);
    EXPECT_EQ(copie.Moteur()->Configuration().BaseReference, QStringLiteral("paie_ref"));

    auto mysql = NouvelleBase(QStringLiteral("REFMY"), gmMySQL);
    mysql->Open();
    TQELDataBase partage;
    partage.CreerMoteurReference(QELClassesMoteur::Classe(gmMySQL), mysql.get(), true);
    // For MySQL the last argument decides: true makes the new engine use the connection of the
    // reference's engine, false leaves it with none to share.
    EXPECT_EQ(Factice(partage)->ConnexionPartagee(), mysql->Moteur());
    TQELDataBase separe;
    separe.CreerMoteurReference(QELClassesMoteur::Classe(gmMySQL), mysql.get(), false);
    EXPECT_EQ(Factice(separe)->ConnexionPartagee(), nullptr);
}

// ---- Registry ----------------------------------------------------------------------------

TEST(RegistreBases, TrouverBaseParNomSansCasseEtLaPremiereCreee)
{
    // Declaration order matters: premiere and seconde have the same name apart from case, and the
    // search must return the one created first. The _REGISTRE suffix keeps these names distinct
    // from those used in the other tests, as the list of databases is global.
    TQELDataBase premiere, seconde, autre;
    premiere.SetDatabaseName(QStringLiteral("PAIE_REGISTRE"));
    seconde.SetDatabaseName(QStringLiteral("paie_registre"));
    autre.SetDatabaseName(QStringLiteral("AUTRE_REGISTRE"));
    EXPECT_EQ(TrouverBaseParNom(QStringLiteral("Paie_Registre")), &premiere);
    EXPECT_EQ(TrouverBaseParNom(QStringLiteral("autre_registre")), &autre);
    EXPECT_EQ(TrouverBaseParNom(QStringLiteral("absente_registre")), nullptr);
    {
        TQELDataBase passagere;
        passagere.SetDatabaseName(QStringLiteral("PASSAGERE_REGISTRE"));
        EXPECT_TRUE(ListeQELDataBase().contains(&passagere));
    }
    // Destroying a database takes it out of the list, so a search by its name cannot return a dead
    // object.
    EXPECT_EQ(TrouverBaseParNom(QStringLiteral("PASSAGERE_REGISTRE")), nullptr);
}

// ---- Open and close ------------------------------------------------------------------------

TEST_F(MoteurBase, OuvrirSansMoteurEchoue)
{
    TQELDataBase base;
    base.SetName(QStringLiteral("BasePaie"));
    // The message identifies the database by its component name, whereas the errors for blocks
    // without an engine use DatabaseName.
    EXPECT_EQ(MessageDe([&] { base.Open(); }), QStringLiteral("Aucun moteur d'attribué pour BasePaie !"));
    EXPECT_FALSE(base.Connected());
}

TEST_F(MoteurBase, UneConnexionRateeLaisseLaBaseFermee)
{
    TCaptureJournal journal;
    auto base = NouvelleBase(QStringLiteral("PAIE"));
    // Makes the fake engine fail on connection. The error must reach the caller and the trace,
    // prefixed by the method name, and leave the database closed.
    Factice(*base)->ErreurConnexion = QStringLiteral("Serveur injoignable");
    EXPECT_EQ(MessageDe([&] { base->SetConnected(true); }), QStringLiteral("Serveur injoignable"));
    EXPECT_FALSE(base->Connected());
    EXPECT_TRUE(journal.Traces.contains(QStringLiteral("TQELDataBase.Open|Serveur injoignable")));
    // Once the cause is gone the same database must open normally, so the failed attempt may not
    // leave any state that blocks a retry.
    Factice(*base)->ErreurConnexion.clear();
    base->SetConnected(true);
    EXPECT_TRUE(base->Connected());
    // Connecte belongs to the fake engine, so this checks that the request really reached it and
    // not just that the database reports itself open.
    EXPECT_TRUE(Factice(*base)->Connecte);
    base->SetConnected(false);
    EXPECT_FALSE(Factice(*base)->Connecte);
}

TEST_F(MoteurBase, LeNomNeChangePasBaseOuverte)
{
    auto base = NouvelleBase(QStringLiteral("PAIE"));
    base->Open();
    EXPECT_EQ(MessageDe([&] { base->SetDatabaseName(QStringLiteral("AUTRE")); }),
              QStringLiteral("Impossible de modifier le nom de la base de données si celle-ci est ouverte !"));
    base->SetDatabaseName(QStringLiteral("PAIE")); // unchanged: accepted
    base->Close();
    // Closing lifts the restriction, so the name refused a moment ago is now accepted.
    base->SetDatabaseName(QStringLiteral("AUTRE"));
    EXPECT_EQ(base->DatabaseName(), QStringLiteral("AUTRE"));
}

TEST_F(MoteurBase, ChargementDiffereLOuverture)
{
    auto base = NouvelleBase(QStringLiteral("PAIE"));
    base->DebutChargement();
    // While loading is in progress the request is only remembered, and the engine stays
    // disconnected until Loaded applies it. The counter then confirms a single connection.
    base->SetConnected(true);
    EXPECT_FALSE(Factice(*base)->Connecte);
    base->Loaded();
    EXPECT_TRUE(Factice(*base)->Connecte);
    EXPECT_EQ(Factice(*base)->NbConnexions, 1);
}

// ---- Transactional blocks ---------------------------------------------------------------------

TEST_F(MoteurBase, BlocsSuccessifsValidentChacunLeurTravail)
{
    auto base = NouvelleBase(QStringLiteral("PAIE"));
    TQELMoteurFactice* m = Factice(*base);
    // A closed database is opened by the first block.
    base->DebutBlocTransactionnel(true);
    EXPECT_TRUE(base->Connected());
    // The argument true of DebutBlocTransactionnel shows up in the engine as ChampAutoAIgnorer,
    // and ending the block must put it back to false.
    EXPECT_TRUE(m->ChampAutoAIgnorer);
    m->EnvoyerRequete(QStringLiteral("UPDATE A SET X=1"));
    // Validees lists committed requests only, so a request that was sent but not yet committed
    // does not appear there.
    EXPECT_TRUE(m->Validees.isEmpty());
    base->FinBlocTransactionnel();
    EXPECT_FALSE(m->ChampAutoAIgnorer);
    EXPECT_EQ(m->Validees, QStringList{QStringLiteral("UPDATE A SET X=1")});

    // This form starts the block, runs the function and commits when it returns. Validees keeps
    // growing from block to block, hence the two entries expected.
    base->BlocTransactionnel([&] { m->EnvoyerRequete(QStringLiteral("UPDATE B SET X=2")); });
    EXPECT_EQ(m->Validees, (QStringList{QStringLiteral("UPDATE A SET X=1"), QStringLiteral("UPDATE B SET X=2")}));
    EXPECT_FALSE(base->BlocTransactionnelActif());
}

TEST_F(MoteurBase, UnBlocDansUnBlocEstRefuseSansToucherAuPremier)
{
    auto base = NouvelleBase(QStringLiteral("PAIE"));
    TQELMoteurFactice* m = Factice(*base);
    base->DebutBlocTransactionnel(true);
    m->EnvoyerRequete(QStringLiteral("DELETE FROM A"));
    // The refused call passes false on purpose: ChampAutoAIgnorer must still be true afterwards,
    // which shows the refusal comes before the running block's setting is touched.
    EXPECT_EQ(MessageDe([&] { base->DebutBlocTransactionnel(false); }),
              QStringLiteral("Bloc transactionnel est déjà actif !"));
    // The open block keeps its setting and its work.
    EXPECT_TRUE(base->BlocTransactionnelActif());
    EXPECT_TRUE(m->ChampAutoAIgnorer);
    base->FinBlocTransactionnel();
    EXPECT_EQ(m->Validees, QStringList{QStringLiteral("DELETE FROM A")});

    // The same through the guarded form: the inner refusal undoes everything.
    EXPECT_EQ(MessageDe([&] {
                  base->BlocTransactionnel([&] {
                      m->EnvoyerRequete(QStringLiteral("DELETE FROM B"));
                      base->BlocTransactionnel([] {});
                  });
              }),
              QStringLiteral("Bloc transactionnel est déjà actif !"));
    EXPECT_FALSE(base->BlocTransactionnelActif());
    // The only entry is the one from the first block; DELETE FROM B was sent but its block was
    // cancelled when the inner error passed through.
    EXPECT_EQ(m->Validees, QStringList{QStringLiteral("DELETE FROM A")});
}

TEST_F(MoteurBase, UneErreurDansLeBlocAnnuleTout)
{
    auto base = NouvelleBase(QStringLiteral("PAIE"));
    TQELMoteurFactice* m = Factice(*base);
    // The fake engine fails on the request that mentions TABLE_B. By then the insert into TABLE_A
    // has already been sent, so an empty Validees shows that the earlier work was undone too.
    m->EchouerSur(QStringLiteral("TABLE_B"), QStringLiteral("Violation de clé"));
    EXPECT_EQ(MessageDe([&] {
                  base->BlocTransactionnel([&] {
                      m->EnvoyerRequete(QStringLiteral("INSERT INTO TABLE_A VALUES (1)"));
                      m->EnvoyerRequete(QStringLiteral("INSERT INTO TABLE_B VALUES (1)"));
                  });
              }),
              QStringLiteral("Violation de clé"));
    EXPECT_TRUE(m->Validees.isEmpty());
    EXPECT_FALSE(base->BlocTransactionnelActif());
    EXPECT_FALSE(m->ChampAutoAIgnorer);
    EXPECT_TRUE(m->Journal.contains(QStringLiteral("AnnulerBlocTransactionnel")));
}

TEST_F(MoteurBase, UneValidationRateeNeLaissePasDeBlocOuvert)
{
    auto base = NouvelleBase(QStringLiteral("PAIE"));
    TQELMoteurFactice* m = Factice(*base);
    base->DebutBlocTransactionnel(true);
    m->EnvoyerRequete(QStringLiteral("UPDATE A SET X=1"));
    // The failure now comes at commit time, after the request itself succeeded. The block must
    // still end and its setting be reset, otherwise the next block would be refused as already
    // active.
    m->EchouerAuValidation = true;
    EXPECT_EQ(MessageDe([&] { base->FinBlocTransactionnel(); }), QStringLiteral("Échec simulé de la validation"));
    EXPECT_FALSE(base->BlocTransactionnelActif());
    EXPECT_FALSE(m->ChampAutoAIgnorer);
    EXPECT_TRUE(m->Validees.isEmpty());
    // A new block can start.
    base->BlocTransactionnel([&] { m->EnvoyerRequete(QStringLiteral("UPDATE A SET X=2")); });
    // Only the second update is committed; the work of the failed block is lost. The test does not
    // reset EchouerAuValidation, so the fake engine applies it to one commit only.
    EXPECT_EQ(m->Validees, QStringList{QStringLiteral("UPDATE A SET X=2")});
}

TEST_F(MoteurBase, FermerLaBaseAnnuleLeBlocOuvert)
{
    auto base = NouvelleBase(QStringLiteral("PAIE"));
    TQELMoteurFactice* m = Factice(*base);
    base->DebutBlocTransactionnel();
    m->EnvoyerRequete(QStringLiteral("UPDATE A SET X=1"));
    base->Close();
    EXPECT_FALSE(m->BlocTransactionnelActif());
    EXPECT_TRUE(m->Validees.isEmpty());
    // The last two journal entries check the order as well: the block has to be cancelled while
    // the connection still exists, and the connection closed after that.
    EXPECT_EQ(m->Journal.mid(m->Journal.size() - 2),
              (QStringList{QStringLiteral("AnnulerBlocTransactionnel"), QStringLiteral("FermerConnexion")}));
}

TEST_F(MoteurBase, BlocSansMoteur)
{
    TQELDataBase base;
    base.SetDatabaseName(QStringLiteral("PAIE"));
    // Starting and ending a block share this message, while Executer reports the missing engine in
    // different words.
    const QString attendu = QStringLiteral("Aucun moteur est relié à la base de données \"PAIE\" !");
    EXPECT_EQ(MessageDe([&] { base.DebutBlocTransactionnel(); }), attendu);
    EXPECT_EQ(MessageDe([&] { base.FinBlocTransactionnel(); }), attendu);
    EXPECT_EQ(MessageDe([&] { base.Executer(QStringLiteral("SELECT 1")); }),
              QStringLiteral("Aucun moteur d'assigné pour la base de données \"PAIE\" !"));
}

// ---- Synchronisation blocks ----------------------------------------------------------------------

TEST_F(MoteurBase, SynchronisationSurUnFichierAbsentNeFaitRien)
{
    auto base = NouvelleBase(QStringLiteral("PAIE"));
    // A missing file is not an error: no second database is created and no block becomes active.
    // Ending the block anyway must be harmless, so callers need not test whether it started.
    base->DebutBlocSynchronisation(Dossier.filePath(QStringLiteral("absent.mdb")), QString(), QString(), QString());
    EXPECT_EQ(base->BaseSynchronisation(), nullptr);
    EXPECT_FALSE(base->Moteur()->BlocSynchronisationActif());
    EXPECT_NO_THROW(base->FinBlocSynchronisation());
}

TEST_F(MoteurBase, SynchronisationOuvreUneSecondeBaseEnTransaction)
{
    auto base = NouvelleBase(QStringLiteral("PAIE"));
    const QString fichier = Dossier.filePath(QStringLiteral("paie.synchro.mdb"));
    // The file has to exist for the block to start, as the previous test shows, but its content
    // does not matter because a fake engine opens it.
    EcrireOctets(fichier, "x");
    base->DebutBlocSynchronisation(fichier, QStringLiteral("mdp"), Dossier.path(), QString());
    TQELDataBase* synchro = base->BaseSynchronisation();
    ASSERT_NE(synchro, nullptr);
    // The name is built from the file, paie.synchro.mdb, and not from the main database, which is
    // called PAIE in capitals.
    EXPECT_EQ(synchro->DatabaseName(), QStringLiteral("paie_SYNCHRO"));
    EXPECT_TRUE(synchro->Connected());
    EXPECT_EQ(synchro->Moteur()->Genre(), gmJet);
    EXPECT_EQ(synchro->Moteur()->Configuration().Source, fichier);
    // The second database is handed over already open and inside its own transactional block, and
    // the main engine refers to it for as long as the synchronisation block lasts.
    EXPECT_TRUE(synchro->BlocTransactionnelActif());
    EXPECT_EQ(base->Moteur()->QELDatabaseSynchro(), synchro);
    EXPECT_TRUE(base->Moteur()->BlocSynchronisationActif());

    EXPECT_EQ(MessageDe([&] { base->DebutBlocSynchronisation(fichier, QString(), QString(), QString()); }),
              QStringLiteral("Le bloc de synchronisation est déjà actif !"));
    // The refused second start must leave the first synchronisation database in place.
    EXPECT_EQ(base->BaseSynchronisation(), synchro);

    // Taken before the block ends, because FinBlocSynchronisation destroys the second database.
    // After that call the raw pointer synchro is dangling, and only this guard can be checked.
    QPointer<TQELDataBase> garde(synchro);
    QPointer<TQELDAL> moteurSynchro(synchro->Moteur());
    auto* factice = static_cast<TQELMoteurFactice*>(synchro->Moteur());
    factice->EnvoyerRequete(QStringLiteral("UPDATE A SET X=1"));
    const QStringList avant = factice->Validees;
    EXPECT_TRUE(avant.isEmpty());
    base->FinBlocSynchronisation();
    EXPECT_TRUE(garde.isNull());
    EXPECT_FALSE(base->Moteur()->BlocSynchronisationActif());
    EXPECT_EQ(base->Moteur()->QELDatabaseSynchro(), nullptr);
}

// ---- Engine state shared by every engine ------------------------------------------------------------

TEST(ContratMoteur, TimeOutNAppliqueQueLesChangements)
{
    TQELMoteurFactice m;
    // tmCourt is already the initial value, so nothing is sent to the engine. Of the four calls
    // only two change the setting, tmLong and tmTresLong, and they give the two journal entries of
    // 60000 and 90000 ms.
    m.SetTimeOut(tmCourt);
    EXPECT_TRUE(m.Journal.isEmpty());
    m.SetTimeOut(tmLong);
    m.SetTimeOut(tmLong);
    m.SetTimeOut(tmTresLong);
    EXPECT_EQ(m.Journal, (QStringList{QStringLiteral("SetTimeOutMs|60000"), QStringLiteral("SetTimeOutMs|90000")}));
    EXPECT_EQ(m.TimeOut(), tmTresLong);
}

TEST(ContratMoteur, EtatInitial)
{
    // Pins the values an engine has before any configuration; the time-out test above relies on
    // tmCourt being one of them.
    TQELMoteurFactice m;
    EXPECT_EQ(m.NbEnregLecture(), 50);
    EXPECT_EQ(m.TimeOut(), tmCourt);
    EXPECT_TRUE(m.GestionCaractereEchappement());
    EXPECT_FALSE(m.BlocTransactionnelActif());
    EXPECT_FALSE(m.BlocSynchronisationActif());
    EXPECT_FALSE(m.ChampAutoAIgnorer);
    EXPECT_FALSE(m.RequeteDejaAdaptee());
}

TEST(ContratMoteur, DeuxiemeBlocRefuseSurChaqueGenre)
{
    // The engines are called directly, with no database around them, so the refusal must come from
    // the engine itself and for each of the four kinds.
    for (TGenreMoteur g : {gmJet, gmMySQL, gmSQLite, gmWebService}) {
        TQELMoteurFactice m(g);
        m.DebutBlocTransactionnel();
        EXPECT_EQ(MessageDe([&] { m.DebutBlocTransactionnel(); }),
                  QStringLiteral("Bloc transactionnel est déjà actif !"));
    }
}

TEST(ContratMoteur, GuillemetsDesNoms)
{
    struct Cas
    {
        TGenreMoteur Genre;
        bool SurMySQL;
        bool Connecte;
        const char* Table;
        const char* Champ;
    };
    // MySQL takes back-quotes even when not connected, and Jet and SQLite take brackets. The web
    // service depends on the server behind it: SurBaseMySQL is enough to switch table names, but
    // field names also need a connection.
    const Cas cas[] = {
        {gmMySQL, false, false, "`T`", "`C`"},
        {gmJet, false, true, "[T]", "[C]"},
        {gmSQLite, false, true, "[T]", "[C]"},
        {gmWebService, false, true, "[T]", "[C]"},
        {gmWebService, true, true, "`T`", "`C`"},
        // Not connected: only the table name takes back-quotes.
        {gmWebService, true, false, "`T`", "[C]"},
    };
    for (const Cas& c : cas) {
        TQELMoteurFactice m(c.Genre);
        m.SurBaseMySQL = c.SurMySQL;
        m.Connecte = c.Connecte;
        EXPECT_EQ(m.NomTableMotReserve(QStringLiteral("T")), QString::fromUtf8(c.Table));
        EXPECT_EQ(m.NomChampMotReserve(QStringLiteral("C")), QString::fromUtf8(c.Champ));
    }
}

TEST(ExceptionDonnees, EcritSonMessageDansLeJournalDesSaCreation)
{
    TCaptureJournal journal;
    {
        // The exception is built but not thrown, so the log entry can only come from its
        // construction. The %s is replaced by the item in the list.
        TQELDALException e(QStringLiteral("Table \"%s\" inexistante dans la base de données !"),
                           {QStringLiteral("SALARIES")});
        EXPECT_EQ(e.ClassName(), QStringLiteral("TQELDALException"));
    }
    // A message made only of blanks and line breaks is not logged, which is why a single entry is
    // expected in the journal.
    TQELDALException blanc(QStringLiteral(" \r\n\t"));
    EXPECT_EQ(journal.Erreurs, QStringList{QStringLiteral("Table \"SALARIES\" inexistante dans la base de données !")});
}

// ---- Small lists of the database ----------------------------------------------------------------------

TEST(ListesBase, CacheEtInstanciations)
{
    TQELDataBase base;
    EXPECT_TRUE(base.AutoriserCache(QStringLiteral("SALARIES")));
    // The list holds tables to keep out of the cache, compared without regard to case. The entry *
    // covers every table, so CONTRATS, allowed just before, becomes refused.
    base.SetTablesPasMettreEnCache({QStringLiteral("salaries")});
    EXPECT_FALSE(base.AutoriserCache(QStringLiteral("SALARIES")));
    EXPECT_TRUE(base.AutoriserCache(QStringLiteral("CONTRATS")));
    base.SetTablesPasMettreEnCache({QStringLiteral("*")});
    EXPECT_FALSE(base.AutoriserCache(QStringLiteral("CONTRATS")));

    base.InterdireInstanciationTable(QStringLiteral("salaries"));
    // Adding the same table again in another case must not count twice, since one removal is
    // expected to lift the ban.
    base.InterdireInstanciationTable(QStringLiteral("SALARIES"));
    EXPECT_TRUE(base.InstanciationInterdite(QStringLiteral("Salaries")));
    base.RetirerInterdireInstanciationTable(QStringLiteral("SALARIES"));
    EXPECT_FALSE(base.InstanciationInterdite(QStringLiteral("salaries")));
}

TEST_F(MoteurBase, ReglesDIntegriteSurUneBaseOuverteSeulement)
{
    auto base = NouvelleBase(QStringLiteral("PAIE"));
    // Applying the rules and allowing the relations both require an open database, and each is
    // refused with the same message.
    EXPECT_EQ(MessageDe([&] { TDeclarationIntegrite().Appliquer(base.get()); }),
              QStringLiteral("La base de données n'est pas connectée !"));
    EXPECT_EQ(MessageDe([&] { base->AutoriserGestionRelations(); }),
              QStringLiteral("La base de données n'est pas connectée !"));
    base->Open();
    EXPECT_TRUE(base->AutoriserGestionRelations());
    // The declaration is a temporary, yet the rules it returns stay reachable through the
    // database. An empty declaration still gives a rules object, with no tables in it.
    TIntegritesBase* regles = TDeclarationIntegrite().Appliquer(base.get());
    EXPECT_EQ(base->RelationsIntegrites(), regles);
    EXPECT_TRUE(regles->ListeTablesIntegrite().isEmpty());
    base->Close();
    // Closing the database drops its rules, so the pointer regles must not be used from here on.
    EXPECT_EQ(base->RelationsIntegrites(), nullptr);
}

} // namespace

namespace {

TEST(ContratMoteur, AdaptationsCommunes)
{
    struct Cas
    {
        TGenreMoteur Genre;
        const char* Avant;
        const char* Apres;
    };
    // Comparing with = NULL is never true in SQL, so it is rewritten as IS NULL. The two spaces in
    // the result are normal: the one before the equals sign is kept and the replacement brings its
    // own. In the MySQL case the text 'x = NULL' is a quoted value and must come through
    // unchanged.
    const Cas cas[] = {
        {gmJet, "sELECT * FROM [T] WHERE [A] = NULL", "sELECT * FROM [T] WHERE [A]  IS NULL"},
        {gmMySQL, "sELECT * FROM `T` WHERE `A` = NULL AND B = 'x = NULL'",
         "sELECT * FROM `T` WHERE `A`  IS NULL AND B = 'x = NULL'"},
    };
    for (const Cas& c : cas) {
        qeltest::TQELMoteurFactice m(c.Genre);
        QString s = QString::fromUtf8(c.Avant);
        m.AdapterCondition(s);
        EXPECT_EQ(s, QString::fromUtf8(c.Apres));
    }
    qeltest::TQELMoteurFactice mysql(gmMySQL);
    // The two columns have names that differ only in case once the table is left out. Each one
    // therefore gets its full qualified text as alias, A.X and B.x, which keeps them apart in the
    // result.
    QString s = QStringLiteral("SELECT A.X, B.x FROM A, B");
    mysql.AdapterRequeteMySQL(s, false);
    EXPECT_EQ(s, QStringLiteral("SELECT A.X AS 'A.X', B.x AS 'B.x' FROM A, B"));
}

} // namespace
