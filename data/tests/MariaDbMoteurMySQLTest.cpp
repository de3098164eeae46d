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
    // The destructor installs an empty receiver and puts no earlier one back, so two of these
    // counters must not overlap.
    explicit CompteurTraces(QString Methode) : FMethode(std::move(Methode))
    {
        // The receiver keeps the address of this object. Only the method name is compared,
        // exactly; the text of the trace plays no part in the count.
        QELDALJournal::SetRecepteur([this](bool, const QString& M, const QString&) {
            if (M == FMethode)
                FNombre.fetch_add(1);
        });
    }
    // The receiver must go before the members it reads, or a late trace would reach a destroyed
    // object.
    ~CompteurTraces() { QELDALJournal::SetRecepteur({}); }
    int Nombre() const { return FNombre.load(); }

private:
    QString FMethode;
    // Atomic so that a trace may come from a thread other than the one that reads the count.
    std::atomic<int> FNombre{0};
};

// Each test drives an engine of its own and checks the result through LireLignes and Compter,
// which see the base as another client does. That is why they can tell committed rows from rows
// still inside a block.
class MariaDbMoteurMySQL : public BaseMariaDb
{
protected:
    // Only fills in the settings. The tests send statements straight away, so the first statement
    // is what opens the connection; OuvrirConnexion is for a test that wants it open earlier.
    std::unique_ptr<TQELMoteurMySQL> NouveauMoteur(const QString& NomBase) const
    {
        auto m = std::make_unique<TQELMoteurMySQL>();
        m->SetHost(Serveur.Host);
        m->SetPort(Serveur.Port);
        m->SetNomUtilisateur(Serveur.User);
        m->SetMotDePasse(Serveur.Password);
        m->SetNomBaseDeDonnees(NomBase);
        return m;
    }
    std::unique_ptr<TQELMoteurMySQL> NouveauMoteur() const { return NouveauMoteur(Base); }

    // The count comes as text. A read that gave no row would also yield 0, because value(0) is
    // then an empty string.
    int Compter(const QString& Table) const
    {
        return LireLignes(QStringLiteral("SELECT COUNT(*) FROM ") + Table).value(0).toInt();
    }

    // 650 inserts, some already ending with their semicolon.
    static QStringList Bloc650(int DoublonA = -1)
    {
        // DoublonA is a statement's rank, counted from 1. The default -1 matches no rank, so the
        // keys are then 1 to 650 without a repeat.
        QStringList l;
        for (int i = 1; i <= 650; ++i) {
            // With DoublonA = 640, the statement at index 639 inserts key 1 again and key 640 is
            // not inserted at all.
            const int id = i == DoublonA ? 1 : i;
            // The single arg fills both %1 places, so row 12 reads "ligne 12". Ranks 7, 14 up to
            // 644 get a semicolon, 92 in all, so joining the statements into a batch must cope
            // with both endings.
            l.append(QStringLiteral("INSERT INTO T (ID, NOM) VALUES (%1, \"ligne %1\")").arg(id)
                     + (i % 7 == 0 ? QStringLiteral(";") : QString()));
        }
        return l;
    }
};

TEST_F(MariaDbMoteurMySQL, UnBlocDe650RequetesPartEnTroisEchangesDansUneSeuleTransaction)
{
    auto m = NouveauMoteur();
    m->EnvoyerRequete(QStringLiteral("CREATE TABLE T (ID INT PRIMARY KEY, NOM VARCHAR(20))"));
    // One trace under this name stands for one exchange of a block, so the count is the number of
    // batches sent.
    CompteurTraces echanges(QStringLiteral("TQELMoteurMySQL.EnvoyerBloc"));
    m->DebutBlocTransactionnel();
    const QStringList requetes = Bloc650();
    for (const QString& r : requetes)
        m->EnvoyerRequete(r);
    // Two batches of 300 went out and 50 statements wait, yet nobody else
    // sees a row before the end of the block.
    EXPECT_EQ(echanges.Nombre(), 2);
    // 650 less two batches of 300.
    EXPECT_EQ(m->NbRequetesEnAttente(), 50);
    // 600 rows are already on the server here, but inside an open transaction, so another
    // connection counts none.
    EXPECT_EQ(Compter(QStringLiteral("T")), 0);
    // Sends the 50 that wait and commits in that same exchange: the count goes from 2 to 3, not to
    // 4.
    m->FinBlocTransactionnel();
    EXPECT_EQ(echanges.Nombre(), 3);
    EXPECT_FALSE(m->BlocTransactionnelActif());
    EXPECT_EQ(Compter(QStringLiteral("T")), 650);
    // The last row came with the short batch and has kept its text.
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT NOM FROM T WHERE ID = 650")), QStringList{"ligne 650"});
}

TEST_F(MariaDbMoteurMySQL, UnEchecDansLeDernierEnvoiNeLaisseAucuneLigneDuBloc)
{
    auto m = NouveauMoteur();
    m->EnvoyerRequete(QStringLiteral("CREATE TABLE T (ID INT PRIMARY KEY, NOM VARCHAR(20))"));
    m->DebutBlocTransactionnel();
    // Statement 640 repeats key 1: it fails in the third exchange.
    for (const QString& r : Bloc650(640))
        m->EnvoyerRequete(r);
    try {
        // Statements 601 to 650 are still waiting here. The first two batches were accepted, so
        // the rollback has to remove 600 good inserts as well as the failed batch.
        m->FinBlocTransactionnel();
        FAIL() << "doublon non signalé";
    } catch (const EMySQLErreur& e) {
        // 1062 is the server's code for a duplicate key: the error keeps the server's own number
        // and is not replaced by a general one.
        EXPECT_EQ(e.Code(), 1062u);
    }
    // A failed end still ends the block, so the caller has nothing to cancel.
    EXPECT_FALSE(m->BlocTransactionnelActif());
    EXPECT_EQ(m->NbRequetesEnAttente(), 0);
    EXPECT_EQ(Compter(QStringLiteral("T")), 0);
    // The engine goes on working, outside any block.
    m->EnvoyerRequete(QStringLiteral("INSERT INTO T VALUES (1, 'seule')"));
    // Key 1 is free again only because the block was rolled back, and the row is visible from
    // outside because this insert commits by itself.
    EXPECT_EQ(Compter(QStringLiteral("T")), 1);
}

TEST_F(MariaDbMoteurMySQL, UnEchecEnCoursDeBlocAnnuleToutLeBlocEtSaFinLeSignale)
{
    auto m = NouveauMoteur();
    m->EnvoyerRequete(QStringLiteral("CREATE TABLE T (ID INT PRIMARY KEY, NOM VARCHAR(20))"));
    m->DebutBlocTransactionnel();
    // The repeat is at rank 20, well inside the first batch, while the statement that triggers the
    // sending is a valid one.
    const QStringList requetes = Bloc650(20);
    int i = 0;
    // The 300th statement sends the first batch, which fails.
    for (; i < 299; ++i)
        m->EnvoyerRequete(requetes.at(i));
    // The argument is evaluated before the call throws, so i is 300 afterwards and the next line
    // sends a statement not yet used. The error comes from an earlier statement than the one
    // passed here.
    EXPECT_THROW(m->EnvoyerRequete(requetes.at(i++)), EMySQLErreur);
    // What the caller sends afterwards is refused, and the end of the block
    // does not commit anything.
    EXPECT_THROW(m->EnvoyerRequete(requetes.at(i)), TQELDALException);
    try {
        // The server's error was already raised when the batch failed. The end of the block raises
        // a different one, so that a caller who swallowed the first cannot believe the block was
        // committed.
        m->FinBlocTransactionnel();
        FAIL() << "fin de bloc acceptée";
    } catch (const TQELDALException& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Le bloc transactionnel a été annulé après une erreur")))
            << e.Message().toStdString();
    }
    // As with a failure at the end itself, the block is closed once its end has been refused.
    EXPECT_FALSE(m->BlocTransactionnelActif());
    EXPECT_EQ(Compter(QStringLiteral("T")), 0);
}

TEST_F(MariaDbMoteurMySQL, UnBlocAnnuleNeLaisseRien)
{
    auto m = NouveauMoteur();
    m->EnvoyerRequete(QStringLiteral("CREATE TABLE T (ID INT PRIMARY KEY, NOM VARCHAR(20))"));
    m->DebutBlocTransactionnel();
    // Blocks do not nest. The refusal leaves the first block open, and the inserts below belong to
    // it.
    EXPECT_THROW(m->DebutBlocTransactionnel(), TQELDALException);
    for (const QString& r : Bloc650())
        m->EnvoyerRequete(r);
    // There are 600 rows in the open transaction and 50 statements in the queue: the cancel has to
    // undo the former and drop the latter.
    m->AnnulerBlocTransactionnel();
    EXPECT_FALSE(m->BlocTransactionnelActif());
    EXPECT_EQ(Compter(QStringLiteral("T")), 0);
}

TEST_F(MariaDbMoteurMySQL, FermerAvecDesRequetesEnAttenteLeSignaleAvecLaBaseEtLeNombre)
{
    // Gives the logical name that the message quotes, which differs from the name of the base on
    // the server.
    TQELDataBase base;
    base.SetDatabaseName(QStringLiteral("PAIE_TEST"));
    auto m = NouveauMoteur();
    base.SetMoteur(m.get());
    m->EnvoyerRequete(QStringLiteral("CREATE TABLE T (ID INT PRIMARY KEY, NOM VARCHAR(20))"));
    m->DebutBlocTransactionnel();
    // Far below the batch size of 300, so all three stay in the queue and the server has seen none
    // of them.
    for (int i = 1; i <= 3; ++i)
        m->EnvoyerRequete(QStringLiteral("INSERT INTO T VALUES (%1, 'x')").arg(i));
    try {
        m->FermerConnexion();
        FAIL() << "fermeture acceptée";
    } catch (const TQELDALException& e) {
        // The message says transactions, but the number is that of the waiting statements.
        EXPECT_EQ(e.Message(),
                  QStringLiteral("PAIE_TEST - 3 transactions n'ont pas été envoyées au serveur de données !"));
    }
    // A refused closing loses nothing: the caller can still end the block or cancel it.
    EXPECT_EQ(m->NbRequetesEnAttente(), 3);
    // Empties the queue, so the engine does not reach its destruction with statements waiting.
    m->AnnulerBlocTransactionnel();
    // The engine is declared after the base and so is destroyed first; the base must let go of it
    // before that.
    base.SetMoteur(nullptr);
}

TEST_F(MariaDbMoteurMySQL, ExecuterSQLInsertRenvoieLIdDeSaPropreInsertion)
{
    auto m = NouveauMoteur();
    m->EnvoyerRequete(QStringLiteral("CREATE TABLE T (ID INT AUTO_INCREMENT PRIMARY KEY, QUI VARCHAR(10))"));
    auto autre = NouveauMoteur();
    // Opened beforehand, so that the other client is already connected when the two begin to
    // insert in turn.
    autre->OuvrirConnexion();
    // A fatal failure inside a helper leaves only that helper. This wrapper also stops the test,
    // so the check below does not run on a spoilt table.
    ASSERT_NO_FATAL_FAILURE(VerifierIdsMalgreUnAutreInserteur(
        [&] { return m->ExecuterSQLInsert(nullptr, QStringLiteral("INSERT INTO T (QUI) VALUES (\"moi\")"), true); },
        [&] { autre->ExecuterSQLInsert(nullptr, QStringLiteral("INSERT INTO T (QUI) VALUES (\"autre\")"), true); }));

    // Without asking for it: -1.
    EXPECT_EQ(m->ExecuterSQLInsert(nullptr, QStringLiteral("INSERT INTO T (QUI) VALUES ('x')"), false), -1);
}

TEST_F(MariaDbMoteurMySQL, DansUnBlocLInsertionDontOnVeutLIdPartAussitotDansSaTransaction)
{
    auto m = NouveauMoteur();
    m->EnvoyerRequete(QStringLiteral("CREATE TABLE T (ID INT AUTO_INCREMENT PRIMARY KEY, QUI VARCHAR(10))"));
    // Outside a block this is committed at once: it is the one row that others see during both
    // passes, and it takes key 1.
    m->ExecuterSQLInsert(nullptr, QStringLiteral("INSERT INTO T (QUI) VALUES ('avant')"), true);
    // The cancelled pass comes first. Were it second, the rows of the validated pass would break
    // the counts expected below.
    for (bool valider : {false, true}) {
        SCOPED_TRACE(valider ? "validé" : "annulé");
        m->DebutBlocTransactionnel();
        m->EnvoyerRequete(QStringLiteral("INSERT INTO T (QUI) VALUES ('file')"));
        // The queued insert goes first, then this one, whose id is its own.
        const qint64 id = m->ExecuterSQLInsert(nullptr, QStringLiteral("INSERT INTO T (QUI) VALUES ('id')"), true);
        // Asking for an id empties the queue without ending the block.
        EXPECT_EQ(m->NbRequetesEnAttente(), 0);
        // The id is usable before the commit. This update joins the queue again and leaves with
        // the end of the block.
        m->EnvoyerRequete(QStringLiteral("UPDATE T SET QUI = 'change' WHERE ID = %1").arg(id));
        // Nobody else sees it before the end.
        EXPECT_EQ(Compter(QStringLiteral("T")), 1);
        if (valider)
            m->FinBlocTransactionnel();
        else
            m->AnnulerBlocTransactionnel();
        EXPECT_EQ(LireLignes(QStringLiteral("SELECT QUI FROM T ORDER BY ID")),
                  valider ? QStringList({"avant", "file", "change"}) : QStringList({"avant"}));
        // The id is compared with the table and not with a fixed number, because the server does
        // not give back the auto-increment values used by the pass that was rolled back.
        if (valider) {
            EXPECT_EQ(LireLignes(QStringLiteral("SELECT ID FROM T WHERE QUI = 'change'")),
                      QStringList{QString::number(id)});
        }
    }
    // A failing insert rolls the whole block back.
    m->DebutBlocTransactionnel();
    m->EnvoyerRequete(QStringLiteral("INSERT INTO T (QUI) VALUES ('perdu')"));
    // Key 1 belongs to the row 'avant'. This insert is sent at once with 'perdu' before it, so
    // both fall together.
    EXPECT_THROW(m->ExecuterSQLInsert(nullptr, QStringLiteral("INSERT INTO T (ID, QUI) VALUES (1, 'double')"), true),
                 EMySQLErreur);
    EXPECT_THROW(m->FinBlocTransactionnel(), TQELDALException);
    // The three rows left by the validated pass: 'avant', 'file' and 'change'.
    EXPECT_EQ(Compter(QStringLiteral("T")), 3);
}

TEST_F(MariaDbMoteurMySQL, ExecuterSQLReconnaitSesOrdresEtDetruitLaTableNommee)
{
    auto m = NouveauMoteur();
    m->EnvoyerRequete(QStringLiteral("CREATE TABLE X (ID INT)"));
    m->EnvoyerRequete(QStringLiteral("CREATE TABLE Y (ID INT)"));
    try {
        // EnvoyerRequete took the same kind of statement just above. ExecuterSQL picks its
        // treatment from the first words, and CREATE is not among those it knows.
        m->ExecuterSQL(nullptr, QStringLiteral("CREATE TABLE Z (ID INT)"), {});
        FAIL() << "CREATE accepté";
    } catch (const TQELDALException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Ordre SQL non reconnu !"));
    }
    m->ExecuterSQL(nullptr, QStringLiteral("INSERT INTO X VALUES (1)"), {});
    m->ExecuterSQL(nullptr, QStringLiteral("UPDATE X SET ID = 2"), {});
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT ID FROM X")), QStringList{"2"});
    m->ExecuterSQL(nullptr, QStringLiteral("DROP TABLE X"), {});
    QStringList tables;
    m->ObtenirListeTables(tables);
    // X is gone and its neighbour is untouched. The list gives the name in lower case although the
    // table was created as Y.
    EXPECT_EQ(tables, QStringList{"y"});
}

TEST_F(MariaDbMoteurMySQL, LesLecturesAuNiveauDuServeur)
{
    auto m = NouveauMoteur();
    m->EnvoyerRequete(QStringLiteral("CREATE TABLE T (A VARCHAR(5), B VARCHAR(5), C INT)"));
    // Row 1 gives three texts and two separators. In row 2 the empty A adds nothing, so the line
    // begins with b. In row 3 both nulls vanish and only 3 is left. Null and empty text therefore
    // look alike in these lines.
    m->EnvoyerRequete(QStringLiteral("INSERT INTO T VALUES ('a', 'b', 1), ('', 'b', 2), (NULL, NULL, 3)"));
    QStringList liste;
    // The base is named in the statement, so the read does not depend on a current base.
    const QString select = QStringLiteral("SELECT A, B, C FROM ") + Base + QStringLiteral(".T ORDER BY C");
    EXPECT_EQ(m->Executer(select, liste), 3);
    // The separator goes before a text only once the line holds something.
    EXPECT_EQ(liste, (QStringList{"a£¤b£¤1", "b£¤2", "3"}));
    EXPECT_EQ(m->Executer(select), 3);

    EXPECT_TRUE(m->BaseDeDonneesExiste(Base));
    EXPECT_FALSE(m->BaseDeDonneesExiste(QStringLiteral("absente_") + Base));
    // A name that holds quotes is a value, not a piece of the statement.
    EXPECT_FALSE(m->BaseDeDonneesExiste(QStringLiteral("x\" OR \"1\"=\"1")));
    // A final backslash would swallow the closing quote if the name were pasted into the statement
    // as it is.
    EXPECT_FALSE(m->BaseDeDonneesExiste(QStringLiteral("x\\")));

    // A base that does not exist is no obstacle to server-level reads.
    auto sansBase = NouveauMoteur(QStringLiteral("absente_") + Base);
    EXPECT_TRUE(sansBase->BaseDeDonneesExiste(Base));
}

// A statement after which the server has committed (DDL, LOCK...) would
// split a block in two: it rolls the whole block back, is refused with the
// block's error, and the later statements of the block are refused too.
TEST_F(MariaDbMoteurMySQL, UneInstructionQuiValideImplicitementAnnuleLeBloc)
{
    // The cases vary the letter case, put the committing statement second, hide a semicolon inside
    // a literal and separate the two with line ends and a tab. A test of the first word alone
    // would miss several of them.
    const QString validantes[] = {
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
    auto m = NouveauMoteur();
    m->EnvoyerRequete(QStringLiteral("CREATE TABLE T (ID INT PRIMARY KEY, NOM VARCHAR(20))"));
    m->EnvoyerRequete(QStringLiteral("CREATE TABLE TMP_A (X INT)"));
    const QStringList requetes = Bloc650();
    for (const QString& validante : validantes) {
        SCOPED_TRACE(validante.toStdString());
        m->DebutBlocTransactionnel();
        // Exactly one full batch: the rows are already on the server, where an implicit commit
        // would make them permanent.
        for (int i = 0; i < 300; ++i)
            m->EnvoyerRequete(requetes.at(i));
        try {
            m->EnvoyerRequete(validante);
            // Unlike FAIL, this does not leave the test, so the remaining statements are still
            // tried.
            ADD_FAILURE() << "acceptée";
        } catch (const TQELDALException& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("valide implicitement la transaction")))
                << e.Message().toStdString();
        }
        EXPECT_THROW(m->EnvoyerRequete(requetes.at(300)), TQELDALException);
        EXPECT_THROW(m->FinBlocTransactionnel(), TQELDALException);
        EXPECT_FALSE(m->BlocTransactionnelActif());
        EXPECT_EQ(Compter(QStringLiteral("T")), 0);
        // The server cannot roll back a DROP or a CREATE, so finding the same two tables shows
        // that the refused statement was not run. It also leaves the tables ready for the next
        // pass.
        EXPECT_EQ(LireLignes(QStringLiteral("SHOW TABLES")), (QStringList{"t", "tmp_a"}));
    }
    // The same through a block that is cancelled, as a caller would do.
    m->DebutBlocTransactionnel();
    for (int i = 0; i < 300; ++i)
        m->EnvoyerRequete(requetes.at(i));
    EXPECT_THROW(m->EnvoyerRequete(QStringLiteral("DROP TABLE IF EXISTS TMP_A")), TQELDALException);
    EXPECT_THROW(m->EnvoyerRequete(requetes.at(300)), TQELDALException);
    // A cancel is accepted after the error, whereas FinBlocTransactionnel throws in the same
    // state.
    m->AnnulerBlocTransactionnel();
    EXPECT_EQ(Compter(QStringLiteral("T")), 0);
    // Temporary tables do not commit: a block may use them.
    m->DebutBlocTransactionnel();
    m->EnvoyerRequete(QStringLiteral("CREATE TEMPORARY TABLE TT (X INT)"));
    m->EnvoyerRequete(requetes.at(0));
    m->EnvoyerRequete(QStringLiteral("DROP TEMPORARY TABLE TT"));
    m->FinBlocTransactionnel();
    EXPECT_EQ(Compter(QStringLiteral("T")), 1);
}

// A literal stays a literal: one made to close the DATEVALUE call is refused
// before anything reaches the server.
TEST_F(MariaDbMoteurMySQL, UneDateLitteraleNeChangePasLaRequete)
{
    auto m = NouveauMoteur();
    m->EnvoyerRequete(QStringLiteral("CREATE TABLE T (ID INT, D DATE)"));
    m->EnvoyerRequete(QStringLiteral("CREATE TABLE X (ID INT)"));
    m->EnvoyerRequete(QStringLiteral("INSERT INTO T VALUES (1, '2020-01-01'), (2, '2021-06-15'), (3, '2022-12-31')"));
    // Each value tries another way out of the literal: a double quote, a single quote, a comma, a
    // backslash before the quote. The second also aims at table X.
    const QString pieges[] = {
        QStringLiteral("1/1/2020\") OR 1=1 -- "),   QStringLiteral("1/1/2020\"); DROP TABLE X; -- "),
        QStringLiteral("1/1/2020') OR ('1'='1"),    QStringLiteral("1/1/2020, 1) OR (1"),
        QStringLiteral("1/1/2020\\\") OR 1=1 -- "),
    };
    for (const QString& v : pieges) {
        const QString requete = QStringLiteral("DELETE FROM T WHERE D = DATEVALUE(") + QELValSQLJet::Texte(v) + u')';
        EXPECT_THROW(m->EnvoyerRequete(requete), Exception) << requete.toStdString();
        // Still three rows: no condition was widened to OR 1=1.
        EXPECT_EQ(Compter(QStringLiteral("T")), 3) << requete.toStdString();
        EXPECT_EQ(LireLignes(QStringLiteral("SHOW TABLES")), (QStringList{"t", "x"}));
    }
    // The day comes first: 15/6/2021 matches 2021-06-15, the row with ID 2, which leaves 1 and 3.
    m->EnvoyerRequete(QStringLiteral("DELETE FROM T WHERE D = DATEVALUE(")
                      + QELValSQLJet::Texte(QStringLiteral("15/6/2021")) + u')');
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT ID FROM T ORDER BY ID")), (QStringList{"1", "3"}));
}

TEST_F(MariaDbMoteurMySQL, LesRequetesDuDialecteDuProgrammeSontReecrites)
{
    auto m = NouveauMoteur();
    m->EnvoyerRequete(QStringLiteral("CREATE TABLE T (ID INT, NOM VARCHAR(20), D DATETIME)"));
    // Brackets go, and DATESERIAL(2024, 3, 5) becomes a date. The backslashes must be kept as
    // text: sent unchanged, the server would read the \t of the path as a tab.
    m->EnvoyerRequete(
        QStringLiteral("INSERT INTO [T] (ID, NOM, D) VALUES (1, \"C:\\temp\\x\", DATESERIAL(2024, 3, 5))"));
    m->EnvoyerRequete(QStringLiteral("INSERT INTO T (ID, NOM) VALUES (2, \"l'apostrophe\")"));
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT ID, NOM, D FROM T ORDER BY ID")),
              (QStringList{"1|C:\\temp\\x|2024-03-05 00:00:00", "2|l'apostrophe|"}));
    // In the server's SQL a comparison with NULL is not true for any row. Row 2 goes only because
    // the condition is rewritten into a null test, and because the star after DELETE is dropped.
    m->EnvoyerRequete(QStringLiteral("DELETE * FROM T WHERE D = NULL"));
    EXPECT_EQ(Compter(QStringLiteral("T")), 1);
    m->ViderTable(QStringLiteral("T"));
    EXPECT_EQ(Compter(QStringLiteral("T")), 0);
}

TEST_F(MariaDbMoteurMySQL, LesCommandesParametreesLientChaqueParametreASaValeur)
{
    auto m = NouveauMoteur();
    m->EnvoyerRequete(QStringLiteral("CREATE TABLE T (ID INT, NOM VARCHAR(30), D DATE, M DOUBLE, B BLOB)"));
    TQELQueryInfos infos;
    infos.Chaine = QStringLiteral("INSERT INTO T (ID, NOM, D, M, B) VALUES (:ID, :NOM, :D, :M, :B)");
    // The text holds both kinds of quotes and a backslash, and the bytes begin with a zero, hence
    // the explicit length of 3. None of it could be pasted into the statement without care.
    infos.ChampsValeurs = {{"ID", "ID", 1},
                           {"NOM", "NOM", QStringLiteral("d'Artagnan \"\\\"")},
                           {"D", "D", QDate(2024, 2, 29)},
                           {"M", "M", 12.5},
                           {"B", "B", QByteArray("\0\1\2", 3)}};
    m->EnvoyerRequeteParametree(infos);
    // Same statement, entries in another order, a null value.
    infos.ChampsValeurs = {{"M", "M", QVariant()},
                           {"B", "B", QVariant()},
                           {"D", "D", QVariant()},
                           {"NOM", "NOM", QStringLiteral("deux")},
                           {"ID", "ID", 2}};
    m->EnvoyerRequeteParametree(infos);
    // HEX turns the bytes into comparable text. The second row shows that values follow their
    // names and not their position, and its three nulls read as empty.
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT ID, NOM, D, M, HEX(B) FROM T ORDER BY ID")),
              (QStringList{"1|d'Artagnan \"\\\"|2024-02-29|12.5|000102", "2|deux|||"}));

    // ID stands last in the second list, so it is the parameter left without a value.
    infos.ChampsValeurs.removeLast();
    try {
        m->EnvoyerRequeteParametree(infos);
        FAIL() << "paramètre sans valeur accepté";
    } catch (const TQELDALException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Le paramètre \"ID\" n'a pas de valeur !"));
    }
}

TEST_F(MariaDbMoteurMySQL, DesMoteursPartagentUneConnexion)
{
    auto a = NouveauMoteur();
    a->EnvoyerRequete(QStringLiteral("CREATE TABLE T (ID INT)"));
    TQELMoteurMySQL b;
    // b gets no host, user or base of its own: they all come with the shared connection.
    b.PartagerConnexion(a.get());
    EXPECT_EQ(b.MySQLDataBase(), a->MySQLDataBase());
    EXPECT_EQ(b.NomBaseDeDonnees(), Base);
    // A block of A is a transaction of the shared connection.
    a->DebutBlocTransactionnel();
    a->EnvoyerRequete(QStringLiteral("INSERT INTO T VALUES (1)"));
    a->FinBlocTransactionnel();
    // Closing one sharer must not cut the other off: b sends its insert after this.
    a->FermerConnexion();
    b.EnvoyerRequete(QStringLiteral("INSERT INTO T VALUES (2)"));
    EXPECT_EQ(Compter(QStringLiteral("T")), 2);
}

// A synchronisation base whose engine refuses every statement at once.
class MoteurSynchroEnEchec : public qeltest::TQELMoteurFactice
{
public:
    // The kind given to the base class is gmJet, so the two engines here are of different kinds.
    MoteurSynchroEnEchec() : TQELMoteurFactice(gmJet) { }
    void EnvoyerRequete(const QString&) override
    {
        throw TQELDALException(QStringLiteral("base de synchronisation en lecture seule"));
    }
};

TEST_F(MariaDbMoteurMySQL, UnEchecDeLaBaseDeSynchronisationEstSignaleEtRienNEstFait)
{
    auto m = NouveauMoteur();
    m->EnvoyerRequete(QStringLiteral("CREATE TABLE T (ID INT)"));
    TQELDataBase synchro;
    synchro.SetDatabaseName(QStringLiteral("SYNCHRO"));
    MoteurSynchroEnEchec moteurSynchro;
    synchro.SetMoteur(&moteurSynchro);
    m->SetQELDatabaseSynchro(&synchro);
    // From here on each write goes to the synchronisation base too. The CREATE above came before,
    // otherwise it would have failed as well.
    m->ActiverBlocSynchronisation();
    try {
        m->EnvoyerRequete(QStringLiteral("INSERT INTO T VALUES (1)"));
        FAIL() << "échec de synchronisation ignoré";
    } catch (const TQELDALException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Erreur de synchronisation : base de synchronisation en lecture seule"));
    }
    // The other way of writing passes through the same synchronisation.
    EXPECT_THROW(m->ExecuterSQL(nullptr, QStringLiteral("DELETE FROM T"), {}), TQELDALException);
    // The synchronisation comes before the write itself, so its failure leaves the table as it
    // was.
    EXPECT_EQ(Compter(QStringLiteral("T")), 0);
    // Reads are not synchronised.
    EXPECT_EQ(m->Executer(QStringLiteral("SELECT 1")), 1);
    m->DesactiverBlocSynchronisation();
    // The synchronisation engine is declared after its base and is destroyed first, so the base
    // must drop its pointer now.
    synchro.SetMoteur(nullptr);
}

} // namespace
