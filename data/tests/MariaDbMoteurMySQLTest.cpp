// The MySQL engine on the private server: blocks, statements, server-level
// reads, parameterised commands, synchronisation.
#include "BaseMariaDbTest.h"
#include "data/journal/QELDALJournal.h"
#include "data/database/QELDataBase.h"
#include "data/engines/mysql/QELMoteurMySQL.h"
#include "foundation/text/QELValSQL.h"
#include "testsupport/data/MoteurFactice.h"

#include <QElapsedTimer>

#include <atomic>
#include <thread>

namespace {

using qeltest::BaseMariaDb;

// Counts the trace lines of one operation while it lives.
class CompteurTraces
{
public:
    explicit CompteurTraces(QString Methode) : FMethode(std::move(Methode))
    {
        QELDALJournal::SetRecepteur([this](bool, const QString& M, const QString&) {
            if (M == FMethode)
                FNombre.fetch_add(1);
        });
    }
    ~CompteurTraces() { QELDALJournal::SetRecepteur({}); }
    int Nombre() const { return FNombre.load(); }

private:
    QString FMethode;
    std::atomic<int> FNombre{0};
};

class MariaDbMoteurMySQL : public BaseMariaDb
{
protected:
    std::unique_ptr<TQELMoteurMySQL> NouveauMoteur(const QString& NomBase) const
    {
        auto M = std::make_unique<TQELMoteurMySQL>();
        M->SetHost(Serveur.Host);
        M->SetPort(Serveur.Port);
        M->SetNomUtilisateur(Serveur.User);
        M->SetMotDePasse(Serveur.Password);
        M->SetNomBaseDeDonnees(NomBase);
        return M;
    }
    std::unique_ptr<TQELMoteurMySQL> NouveauMoteur() const { return NouveauMoteur(Base); }

    int Compter(const QString& Table) const
    {
        return LireLignes(QStringLiteral("SELECT COUNT(*) FROM ") + Table).value(0).toInt();
    }

    // 650 inserts, some already ending with their semicolon.
    static QStringList Bloc650(int DoublonA = -1)
    {
        QStringList L;
        for (int i = 1; i <= 650; ++i) {
            const int Id = i == DoublonA ? 1 : i;
            L.append(QStringLiteral("INSERT INTO T (ID, NOM) VALUES (%1, \"ligne %1\")").arg(Id)
                     + (i % 7 == 0 ? QStringLiteral(";") : QString()));
        }
        return L;
    }
};

TEST_F(MariaDbMoteurMySQL, UnBlocDe650RequetesPartEnTroisEchangesDansUneSeuleTransaction)
{
    auto M = NouveauMoteur();
    M->EnvoyerRequete(QStringLiteral("CREATE TABLE T (ID INT PRIMARY KEY, NOM VARCHAR(20))"));
    CompteurTraces Echanges(QStringLiteral("TQELMoteurMySQL.EnvoyerBloc"));
    M->DebutBlocTransactionnel();
    const QStringList Requetes = Bloc650();
    for (const QString& R : Requetes)
        M->EnvoyerRequete(R);
    // Two batches of 300 went out and 50 statements wait, yet nobody else
    // sees a row before the end of the block.
    EXPECT_EQ(Echanges.Nombre(), 2);
    EXPECT_EQ(M->NbRequetesEnAttente(), 50);
    EXPECT_EQ(Compter(QStringLiteral("T")), 0);
    M->FinBlocTransactionnel();
    EXPECT_EQ(Echanges.Nombre(), 3);
    EXPECT_FALSE(M->BlocTransactionnelActif());
    EXPECT_EQ(Compter(QStringLiteral("T")), 650);
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT NOM FROM T WHERE ID = 650")), QStringList{"ligne 650"});
}

TEST_F(MariaDbMoteurMySQL, UnEchecDansLeDernierEnvoiNeLaisseAucuneLigneDuBloc)
{
    auto M = NouveauMoteur();
    M->EnvoyerRequete(QStringLiteral("CREATE TABLE T (ID INT PRIMARY KEY, NOM VARCHAR(20))"));
    M->DebutBlocTransactionnel();
    // Statement 640 repeats key 1: it fails in the third exchange.
    for (const QString& R : Bloc650(640))
        M->EnvoyerRequete(R);
    try {
        M->FinBlocTransactionnel();
        FAIL() << "doublon non signalé";
    } catch (const EMySQLErreur& E) {
        EXPECT_EQ(E.Code(), 1062u);
    }
    EXPECT_FALSE(M->BlocTransactionnelActif());
    EXPECT_EQ(M->NbRequetesEnAttente(), 0);
    EXPECT_EQ(Compter(QStringLiteral("T")), 0);
    // The engine goes on working, outside any block.
    M->EnvoyerRequete(QStringLiteral("INSERT INTO T VALUES (1, 'seule')"));
    EXPECT_EQ(Compter(QStringLiteral("T")), 1);
}

TEST_F(MariaDbMoteurMySQL, UnEchecEnCoursDeBlocAnnuleToutLeBlocEtSaFinLeSignale)
{
    auto M = NouveauMoteur();
    M->EnvoyerRequete(QStringLiteral("CREATE TABLE T (ID INT PRIMARY KEY, NOM VARCHAR(20))"));
    M->DebutBlocTransactionnel();
    const QStringList Requetes = Bloc650(20);
    int i = 0;
    // The 300th statement sends the first batch, which fails.
    for (; i < 299; ++i)
        M->EnvoyerRequete(Requetes.at(i));
    EXPECT_THROW(M->EnvoyerRequete(Requetes.at(i++)), EMySQLErreur);
    // What the caller sends afterwards is refused, and the end of the block
    // does not commit anything.
    EXPECT_THROW(M->EnvoyerRequete(Requetes.at(i)), TQELDALException);
    try {
        M->FinBlocTransactionnel();
        FAIL() << "fin de bloc acceptée";
    } catch (const TQELDALException& E) {
        EXPECT_TRUE(E.Message().startsWith(QStringLiteral("Le bloc transactionnel a été annulé après une erreur")))
            << E.Message().toStdString();
    }
    EXPECT_FALSE(M->BlocTransactionnelActif());
    EXPECT_EQ(Compter(QStringLiteral("T")), 0);
}

TEST_F(MariaDbMoteurMySQL, UnBlocAnnuleNeLaisseRien)
{
    auto M = NouveauMoteur();
    M->EnvoyerRequete(QStringLiteral("CREATE TABLE T (ID INT PRIMARY KEY, NOM VARCHAR(20))"));
    M->DebutBlocTransactionnel();
    EXPECT_THROW(M->DebutBlocTransactionnel(), TQELDALException);
    for (const QString& R : Bloc650())
        M->EnvoyerRequete(R);
    M->AnnulerBlocTransactionnel();
    EXPECT_FALSE(M->BlocTransactionnelActif());
    EXPECT_EQ(Compter(QStringLiteral("T")), 0);
}

TEST_F(MariaDbMoteurMySQL, FermerAvecDesRequetesEnAttenteLeSignaleAvecLaBaseEtLeNombre)
{
    TQELDataBase Base;
    Base.SetDatabaseName(QStringLiteral("PAIE_TEST"));
    auto M = NouveauMoteur();
    Base.SetMoteur(M.get());
    M->EnvoyerRequete(QStringLiteral("CREATE TABLE T (ID INT PRIMARY KEY, NOM VARCHAR(20))"));
    M->DebutBlocTransactionnel();
    for (int i = 1; i <= 3; ++i)
        M->EnvoyerRequete(QStringLiteral("INSERT INTO T VALUES (%1, 'x')").arg(i));
    try {
        M->FermerConnexion();
        FAIL() << "fermeture acceptée";
    } catch (const TQELDALException& E) {
        EXPECT_EQ(E.Message(),
                  QStringLiteral("PAIE_TEST - 3 transactions n'ont pas été envoyées au serveur de données !"));
    }
    EXPECT_EQ(M->NbRequetesEnAttente(), 3);
    M->AnnulerBlocTransactionnel();
    Base.SetMoteur(nullptr);
}

TEST_F(MariaDbMoteurMySQL, ExecuterSQLInsertRenvoieLIdDeSaPropreInsertion)
{
    auto M = NouveauMoteur();
    M->EnvoyerRequete(QStringLiteral("CREATE TABLE T (ID INT AUTO_INCREMENT PRIMARY KEY, QUI VARCHAR(10))"));
    auto Autre = NouveauMoteur();
    Autre->OuvrirConnexion();
    ASSERT_NO_FATAL_FAILURE(VerifierIdsMalgreUnAutreInserteur(
        [&] { return M->ExecuterSQLInsert(nullptr, QStringLiteral("INSERT INTO T (QUI) VALUES (\"moi\")"), true); },
        [&] { Autre->ExecuterSQLInsert(nullptr, QStringLiteral("INSERT INTO T (QUI) VALUES (\"autre\")"), true); }));

    // Without asking for it: -1. During a block: refused.
    EXPECT_EQ(M->ExecuterSQLInsert(nullptr, QStringLiteral("INSERT INTO T (QUI) VALUES ('x')"), false), -1);
    M->DebutBlocTransactionnel();
    EXPECT_THROW(M->ExecuterSQLInsert(nullptr, QStringLiteral("INSERT INTO T (QUI) VALUES ('y')"), true),
                 TQELDALException);
    M->AnnulerBlocTransactionnel();
}

TEST_F(MariaDbMoteurMySQL, ExecuterSQLReconnaitSesOrdresEtDetruitLaTableNommee)
{
    auto M = NouveauMoteur();
    M->EnvoyerRequete(QStringLiteral("CREATE TABLE X (ID INT)"));
    M->EnvoyerRequete(QStringLiteral("CREATE TABLE Y (ID INT)"));
    try {
        M->ExecuterSQL(nullptr, QStringLiteral("CREATE TABLE Z (ID INT)"), false, false, false, false);
        FAIL() << "CREATE accepté";
    } catch (const TQELDALException& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Ordre SQL non reconnu !"));
    }
    M->ExecuterSQL(nullptr, QStringLiteral("INSERT INTO X VALUES (1)"), false, false, false, false);
    M->ExecuterSQL(nullptr, QStringLiteral("UPDATE X SET ID = 2"), false, false, false, false);
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT ID FROM X")), QStringList{"2"});
    M->ExecuterSQL(nullptr, QStringLiteral("DROP TABLE X"), false, false, false, false);
    QStringList Tables;
    M->ObtenirListeTables(Tables);
    EXPECT_EQ(Tables, QStringList{"y"});
}

TEST_F(MariaDbMoteurMySQL, LesLecturesAuNiveauDuServeur)
{
    auto M = NouveauMoteur();
    M->EnvoyerRequete(QStringLiteral("CREATE TABLE T (A VARCHAR(5), B VARCHAR(5), C INT)"));
    M->EnvoyerRequete(QStringLiteral("INSERT INTO T VALUES ('a', 'b', 1), ('', 'b', 2), (NULL, NULL, 3)"));
    QStringList Liste;
    const QString Select = QStringLiteral("SELECT A, B, C FROM ") + Base + QStringLiteral(".T ORDER BY C");
    EXPECT_EQ(M->Executer(Select, Liste), 3);
    // The separator goes before a text only once the line holds something.
    EXPECT_EQ(Liste, (QStringList{"a£¤b£¤1", "b£¤2", "3"}));
    EXPECT_EQ(M->Executer(Select), 3);

    EXPECT_TRUE(M->BaseDeDonneesExiste(Base));
    EXPECT_FALSE(M->BaseDeDonneesExiste(QStringLiteral("absente_") + Base));
    // A name that holds quotes is a value, not a piece of the statement.
    EXPECT_FALSE(M->BaseDeDonneesExiste(QStringLiteral("x\" OR \"1\"=\"1")));
    EXPECT_FALSE(M->BaseDeDonneesExiste(QStringLiteral("x\\")));

    // A base that does not exist is no obstacle to server-level reads.
    auto SansBase = NouveauMoteur(QStringLiteral("absente_") + Base);
    EXPECT_TRUE(SansBase->BaseDeDonneesExiste(Base));
}

// A statement after which the server has committed (DDL, LOCK...) would
// split a block in two: it rolls the whole block back, is refused with the
// block's error, and the later statements of the block are refused too.
TEST_F(MariaDbMoteurMySQL, UneInstructionQuiValideImplicitementAnnuleLeBloc)
{
    const QString Validantes[] = {
        QStringLiteral("DROP TABLE IF EXISTS TMP_A"),
        QStringLiteral("drop table TMP_A"),
        QStringLiteral("CREATE TABLE TMP_B (X INT)"),
        QStringLiteral("INSERT INTO T VALUES (9000, 'a'); DROP TABLE TMP_A"),
        QStringLiteral("INSERT INTO T VALUES (9000, 'a;'); \r\n\tALTER TABLE TMP_A ADD Y INT"),
        QStringLiteral("TRUNCATE TABLE TMP_A"),
        QStringLiteral("LOCK TABLES T WRITE"),
        QStringLiteral("COMMIT"),
        QStringLiteral("SET autocommit = 1"),
    };
    auto M = NouveauMoteur();
    M->EnvoyerRequete(QStringLiteral("CREATE TABLE T (ID INT PRIMARY KEY, NOM VARCHAR(20))"));
    M->EnvoyerRequete(QStringLiteral("CREATE TABLE TMP_A (X INT)"));
    const QStringList Requetes = Bloc650();
    for (const QString& Validante : Validantes) {
        SCOPED_TRACE(Validante.toStdString());
        M->DebutBlocTransactionnel();
        for (int i = 0; i < 300; ++i)
            M->EnvoyerRequete(Requetes.at(i));
        try {
            M->EnvoyerRequete(Validante);
            ADD_FAILURE() << "acceptée";
        } catch (const TQELDALException& E) {
            EXPECT_TRUE(E.Message().contains(QStringLiteral("valide implicitement la transaction")))
                << E.Message().toStdString();
        }
        EXPECT_THROW(M->EnvoyerRequete(Requetes.at(300)), TQELDALException);
        EXPECT_THROW(M->FinBlocTransactionnel(), TQELDALException);
        EXPECT_FALSE(M->BlocTransactionnelActif());
        EXPECT_EQ(Compter(QStringLiteral("T")), 0);
        EXPECT_EQ(LireLignes(QStringLiteral("SHOW TABLES")), (QStringList{"t", "tmp_a"}));
    }
    // The same through a block that is cancelled, as a caller would do.
    M->DebutBlocTransactionnel();
    for (int i = 0; i < 300; ++i)
        M->EnvoyerRequete(Requetes.at(i));
    EXPECT_THROW(M->EnvoyerRequete(QStringLiteral("DROP TABLE IF EXISTS TMP_A")), TQELDALException);
    EXPECT_THROW(M->EnvoyerRequete(Requetes.at(300)), TQELDALException);
    M->AnnulerBlocTransactionnel();
    EXPECT_EQ(Compter(QStringLiteral("T")), 0);
    // Temporary tables do not commit: a block may use them.
    M->DebutBlocTransactionnel();
    M->EnvoyerRequete(QStringLiteral("CREATE TEMPORARY TABLE TT (X INT)"));
    M->EnvoyerRequete(Requetes.at(0));
    M->EnvoyerRequete(QStringLiteral("DROP TEMPORARY TABLE TT"));
    M->FinBlocTransactionnel();
    EXPECT_EQ(Compter(QStringLiteral("T")), 1);
}

// A literal stays a literal: one made to close the DATEVALUE call is refused
// before anything reaches the server.
TEST_F(MariaDbMoteurMySQL, UneDateLitteraleNeChangePasLaRequete)
{
    auto M = NouveauMoteur();
    M->EnvoyerRequete(QStringLiteral("CREATE TABLE T (ID INT, D DATE)"));
    M->EnvoyerRequete(QStringLiteral("CREATE TABLE X (ID INT)"));
    M->EnvoyerRequete(QStringLiteral("INSERT INTO T VALUES (1, '2020-01-01'), (2, '2021-06-15'), (3, '2022-12-31')"));
    const QString Pieges[] = {
        QStringLiteral("1/1/2020\") OR 1=1 -- "),   QStringLiteral("1/1/2020\"); DROP TABLE X; -- "),
        QStringLiteral("1/1/2020') OR ('1'='1"),    QStringLiteral("1/1/2020, 1) OR (1"),
        QStringLiteral("1/1/2020\\\") OR 1=1 -- "),
    };
    for (const QString& V : Pieges) {
        const QString Requete = QStringLiteral("DELETE FROM T WHERE D = DATEVALUE(") + QELValSQLJet::Texte(V) + u')';
        EXPECT_THROW(M->EnvoyerRequete(Requete), Exception) << Requete.toStdString();
        EXPECT_EQ(Compter(QStringLiteral("T")), 3) << Requete.toStdString();
        EXPECT_EQ(LireLignes(QStringLiteral("SHOW TABLES")), (QStringList{"t", "x"}));
    }
    M->EnvoyerRequete(QStringLiteral("DELETE FROM T WHERE D = DATEVALUE(")
                      + QELValSQLJet::Texte(QStringLiteral("15/6/2021")) + u')');
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT ID FROM T ORDER BY ID")), (QStringList{"1", "3"}));
}

TEST_F(MariaDbMoteurMySQL, LesRequetesDuDialecteDuProgrammeSontReecrites)
{
    auto M = NouveauMoteur();
    M->EnvoyerRequete(QStringLiteral("CREATE TABLE T (ID INT, NOM VARCHAR(20), D DATETIME)"));
    M->EnvoyerRequete(
        QStringLiteral("INSERT INTO [T] (ID, NOM, D) VALUES (1, \"C:\\temp\\x\", DATESERIAL(2024, 3, 5))"));
    M->EnvoyerRequete(QStringLiteral("INSERT INTO T (ID, NOM) VALUES (2, \"l'apostrophe\")"));
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT ID, NOM, D FROM T ORDER BY ID")),
              (QStringList{"1|C:\\temp\\x|2024-03-05 00:00:00", "2|l'apostrophe|"}));
    M->EnvoyerRequete(QStringLiteral("DELETE * FROM T WHERE D = NULL"));
    EXPECT_EQ(Compter(QStringLiteral("T")), 1);
    M->ViderTable(QStringLiteral("T"));
    EXPECT_EQ(Compter(QStringLiteral("T")), 0);
}

TEST_F(MariaDbMoteurMySQL, LesCommandesParametreesLientChaqueParametreASaValeur)
{
    auto M = NouveauMoteur();
    M->EnvoyerRequete(QStringLiteral("CREATE TABLE T (ID INT, NOM VARCHAR(30), D DATE, M DOUBLE, B BLOB)"));
    TQELQueryInfos Infos;
    Infos.Chaine = QStringLiteral("INSERT INTO T (ID, NOM, D, M, B) VALUES (:ID, :NOM, :D, :M, :B)");
    Infos.ChampsValeurs = {{"ID", "ID", 1},
                           {"NOM", "NOM", QStringLiteral("d'Artagnan \"\\\"")},
                           {"D", "D", QDate(2024, 2, 29)},
                           {"M", "M", 12.5},
                           {"B", "B", QByteArray("\0\1\2", 3)}};
    M->EnvoyerRequeteParametree(Infos);
    // Same statement, entries in another order, a null value.
    Infos.ChampsValeurs = {{"M", "M", QVariant()},
                           {"B", "B", QVariant()},
                           {"D", "D", QVariant()},
                           {"NOM", "NOM", QStringLiteral("deux")},
                           {"ID", "ID", 2}};
    M->EnvoyerRequeteParametree(Infos);
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT ID, NOM, D, M, HEX(B) FROM T ORDER BY ID")),
              (QStringList{"1|d'Artagnan \"\\\"|2024-02-29|12.5|000102", "2|deux|||"}));

    Infos.ChampsValeurs.removeLast();
    try {
        M->EnvoyerRequeteParametree(Infos);
        FAIL() << "paramètre sans valeur accepté";
    } catch (const TQELDALException& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Le paramètre \"ID\" n'a pas de valeur !"));
    }
}

TEST_F(MariaDbMoteurMySQL, DesMoteursPartagentUneConnexion)
{
    auto A = NouveauMoteur();
    A->EnvoyerRequete(QStringLiteral("CREATE TABLE T (ID INT)"));
    TQELMoteurMySQL B;
    B.PartagerConnexion(A.get());
    EXPECT_EQ(B.MySQLDataBase(), A->MySQLDataBase());
    EXPECT_EQ(B.NomBaseDeDonnees(), Base);
    // A block of A is a transaction of the shared connection.
    A->DebutBlocTransactionnel();
    A->EnvoyerRequete(QStringLiteral("INSERT INTO T VALUES (1)"));
    A->FinBlocTransactionnel();
    A->FermerConnexion();
    B.EnvoyerRequete(QStringLiteral("INSERT INTO T VALUES (2)"));
    EXPECT_EQ(Compter(QStringLiteral("T")), 2);
}

// A synchronisation base whose engine refuses every statement at once.
class MoteurSynchroEnEchec : public qeltest::TQELMoteurFactice
{
public:
    MoteurSynchroEnEchec() : TQELMoteurFactice(gmJet) { }
    void EnvoyerRequete(const QString&) override
    {
        throw TQELDALException(QStringLiteral("base de synchronisation en lecture seule"));
    }
};

TEST_F(MariaDbMoteurMySQL, UnEchecDeLaBaseDeSynchronisationEstSignaleEtRienNEstFait)
{
    auto M = NouveauMoteur();
    M->EnvoyerRequete(QStringLiteral("CREATE TABLE T (ID INT)"));
    TQELDataBase Synchro;
    Synchro.SetDatabaseName(QStringLiteral("SYNCHRO"));
    MoteurSynchroEnEchec MoteurSynchro;
    Synchro.SetMoteur(&MoteurSynchro);
    M->SetQELDatabaseSynchro(&Synchro);
    M->ActiverBlocSynchronisation();
    try {
        M->EnvoyerRequete(QStringLiteral("INSERT INTO T VALUES (1)"));
        FAIL() << "échec de synchronisation ignoré";
    } catch (const TQELDALException& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Erreur de synchronisation : base de synchronisation en lecture seule"));
    }
    EXPECT_THROW(M->ExecuterSQL(nullptr, QStringLiteral("DELETE FROM T"), false, false, false, false),
                 TQELDALException);
    EXPECT_EQ(Compter(QStringLiteral("T")), 0);
    // Reads are not synchronised.
    EXPECT_EQ(M->Executer(QStringLiteral("SELECT 1")), 1);
    M->DesactiverBlocSynchronisation();
    Synchro.SetMoteur(nullptr);
}

} // namespace
