// The Connector/C connection layer of the MySQL engine on the private server.
#include "BaseMariaDbTest.h"

#include <QElapsedTimer>

#include <atomic>
#include <thread>

namespace {

using qeltest::BaseMariaDb;

// Gives the tests that need the private server a suite of their own, with nothing added to
// BaseMariaDb. The two tests declared with plain TEST run without a server. The others take
// connections from NouvelleConnexion, act through them, and where visibility matters read the
// result back with LireLignes.
class MariaDbConnexionMySQL : public BaseMariaDb
{ };

TEST(ConnexionMySQL, ModeSQLCompatibleRetireLesModesQuiChangentLeSensDesRequetes)
{
    struct Cas
    {
        const char* Entree;
        const char* Attendu;
    };
    // Names are recognised in either case, and the modes that stay keep their order without a
    // stray comma. ANSI goes as well as ANSI_QUOTES because it includes it, while PIPES_AS_CONCAT
    // and IGNORE_SPACE stay when named on their own. A list with nothing left gives an empty text.
    const Cas table[] = {
        {"", ""},
        {"STRICT_TRANS_TABLES", "STRICT_TRANS_TABLES"},
        {"ONLY_FULL_GROUP_BY,STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO",
         "STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO"},
        {"ANSI_QUOTES", ""},
        {"PIPES_AS_CONCAT,ANSI_QUOTES,IGNORE_SPACE,ANSI", "PIPES_AS_CONCAT,IGNORE_SPACE"},
        {"no_backslash_escapes,NO_ENGINE_SUBSTITUTION", "NO_ENGINE_SUBSTITUTION"},
        {"ONLY_FULL_GROUP_BY", ""},
    };
    for (const Cas& c : table)
        EXPECT_EQ(TQELConnexionMySQL::ModeSQLCompatible(QString::fromLatin1(c.Entree)), QString::fromLatin1(c.Attendu))
            << c.Entree;
}

TEST(ConnexionMySQL, ChaqueConnexionAUnVerrouTantQuElleExiste)
{
    // Compared by difference, since other connections in the process may already have their locks.
    const int avant = QELVerrousMySQL::Nombre();
    auto a = std::make_unique<TQELConnexionMySQL>();
    auto b = std::make_unique<TQELConnexionMySQL>();
    EXPECT_EQ(QELVerrousMySQL::Nombre(), avant + 2);
    EXPECT_NE(&a->Verrou(), &b->Verrou());
    // Kept as a number: once the connection is gone its address is only a key.
    const volatile quintptr cleA = reinterpret_cast<quintptr>(a.get());
    a.reset();
    // Looking up a destroyed connection gives null and must not create a lock: the count just
    // below falls back to the one that b holds.
    EXPECT_EQ(QELVerrousMySQL::Verrou(reinterpret_cast<const void*>(cleA)), nullptr);
    EXPECT_EQ(QELVerrousMySQL::Nombre(), avant + 1);
}

TEST_F(MariaDbConnexionMySQL, LaSessionLitLesLitterauxEntreGuillemetsEtParleUtf8mb4)
{
    auto c = NouvelleConnexion();
    c->Connecter();
    // A session that inherited the modes the program cannot live with gets
    // them removed again.
    c->Executer(QStringLiteral(
        "SET SESSION sql_mode = 'ANSI_QUOTES,ONLY_FULL_GROUP_BY,NO_BACKSLASH_ESCAPES,STRICT_TRANS_TABLES'"));
    // The session's modes were changed behind the connection's back, so the settings must be
    // applied again; of the four modes, only the strict one may remain.
    c->AppliquerReglagesSession();
    EXPECT_EQ(c->ModeSQL(), QStringLiteral("STRICT_TRANS_TABLES"));

    c->Executer(QStringLiteral("CREATE TABLE T (ID INT PRIMARY KEY, NOM VARCHAR(20), QTE INT)"));
    // Under ANSI_QUOTES these double-quoted texts would be read as column names. The C++ source
    // sends two backslashes, which the server stores as one, unless NO_BACKSLASH_ESCAPES is on.
    // The emoji takes four bytes in UTF-8 and needs utf8mb4.
    c->Executer(QStringLiteral("INSERT INTO T VALUES (1, \"Élodie 😀\", 2), (2, \"a\\\\b\", 3)"));
    // A grouped column outside the aggregate is accepted.
    const auto l = c->Lignes(QStringLiteral("SELECT NOM, SUM(QTE) FROM T GROUP BY ID ORDER BY ID"));
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l.at(0).at(0), QStringLiteral("Élodie 😀"));
    EXPECT_EQ(l.at(1).at(0), QStringLiteral("a\\b"));
    EXPECT_EQ(c->Lignes(QStringLiteral("SELECT @@character_set_connection")).first().first(),
              QStringLiteral("utf8mb4"));
}

TEST_F(MariaDbConnexionMySQL, UnEchangeAPlusieursInstructionsEstConsommeEnEntier)
{
    auto c = NouvelleConnexion();
    c->Executer(QStringLiteral("CREATE TABLE T (ID INT PRIMARY KEY)"));
    // Two result sets and two inserts in one exchange: the next statement
    // must find the connection free.
    const qint64 n = c->Executer(QStringLiteral("INSERT INTO T VALUES (1); SELECT * FROM T; INSERT INTO T VALUES (2);"
                                                "SELECT * FROM T"));
    EXPECT_EQ(n, 2);
    // For a read, the value returned is the number of rows. The server refuses a new statement
    // while results of the previous exchange are unread, so this also shows that they were
    // drained.
    EXPECT_EQ(c->Executer(QStringLiteral("SELECT * FROM T")), 2);

    // A read of the first result only, abandoned, leaves the connection free
    // as well.
    {
        // The reader is destroyed at the end of this block with one row read and two further
        // results pending; its destruction has to clear them for the DELETE below to pass.
        auto l = c->Ouvrir(QStringLiteral("SELECT ID FROM T ORDER BY ID; SELECT 1; SELECT 2"));
        ASSERT_TRUE(l->Suivant());
        EXPECT_EQ(l->Texte(0), QStringLiteral("1"));
    }
    EXPECT_EQ(c->Executer(QStringLiteral("DELETE FROM T")), 2);

    // A read still open when the next statement is sent is dropped first.
    auto l = c->Ouvrir(QStringLiteral("SELECT 1 UNION SELECT 2"));
    ASSERT_TRUE(l->Suivant());
    EXPECT_EQ(c->Executer(QStringLiteral("INSERT INTO T VALUES (7)")), 1);
    // The reader outlives its result: although the second row of the UNION was never fetched, it
    // reports the end instead of touching results that are gone.
    EXPECT_FALSE(l->Suivant());
}

TEST_F(MariaDbConnexionMySQL, UneInstructionEnEchecArreteLEchangeEtLaConnexionResteUtilisable)
{
    auto c = NouvelleConnexion();
    c->Executer(QStringLiteral("CREATE TABLE T (ID INT PRIMARY KEY)"));
    try {
        // The second insert repeats key 1 and fails. The server stops a multiple statement at the
        // first error, so key 3 is not inserted.
        c->Executer(QStringLiteral("INSERT INTO T VALUES (1); INSERT INTO T VALUES (1); INSERT INTO T VALUES (3)"));
        FAIL() << "doublon non signalé";
    } catch (const EMySQLErreur& e) {
        EXPECT_EQ(e.Code(), 1062u);
        EXPECT_TRUE(e.Message().startsWith(
            QStringLiteral("Un enregistrement avec la même clé existe déjà (erreur MySQL 1062)")))
            << e.Message().toStdString();
    }
    // Outside a transaction the first insert stays, the third never ran.
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT ID FROM T ORDER BY ID")), QStringList{QStringLiteral("1")});
    // The connection serves again without being reopened by the caller, and finds the single row
    // that was kept.
    EXPECT_EQ(c->Executer(QStringLiteral("SELECT * FROM T")), 1);
}

// Each statement of one exchange tells its own count and insert id, and a
// failure tells which statement failed by those that ran before it.
TEST_F(MariaDbConnexionMySQL, ChaqueInstructionDUnEchangeDonneSonResultat)
{
    auto c = NouvelleConnexion();
    c->Executer(QStringLiteral("CREATE TABLE A (ID INT AUTO_INCREMENT PRIMARY KEY, NOM VARCHAR(10) UNIQUE)"));
    std::vector<TQELConnexionMySQL::TResultat> r;
    // The results come in the order of the statements, with one entry for the SELECT too, whose
    // count is its number of rows.
    c->ExecuterChaque(QStringLiteral("INSERT INTO A (NOM) VALUES ('a'), ('b'); SELECT * FROM A;"
                                     "UPDATE A SET NOM = CONCAT(NOM, 'x'); INSERT INTO A (ID, NOM) VALUES (40, 'c')"),
                      r);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].Nombre, 2);
    EXPECT_EQ(r[0].IdInsere, 1); // the first row's
    EXPECT_EQ(r[1].Nombre, 2);
    EXPECT_EQ(r[2].Nombre, 2);
    // An UPDATE generates no id and must report 0, not the id left by the INSERT before it.
    EXPECT_EQ(r[2].IdInsere, 0);
    // An id supplied by the statement is reported like a generated one, and moves the table's
    // counter on: the next generated id will be 41.
    EXPECT_EQ(r[3].IdInsere, 40);
    try {
        // The vector from the first exchange is passed again on purpose: its four entries must not
        // survive into this one.
        c->ExecuterChaque(QStringLiteral("INSERT INTO A (NOM) VALUES ('d'); INSERT INTO A (NOM) VALUES ('d');"
                                         "INSERT INTO A (NOM) VALUES ('e')"),
                          r);
        FAIL() << "doublon non signalé";
    } catch (const EMySQLErreur& e) {
        EXPECT_EQ(e.Code(), 1062u);
    }
    // The number of results is the index of the statement that failed: one entry, so the second
    // statement. The catch block alone could not tell that.
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].IdInsere, 41);
    // Rows ax, bx, c and d remain. The second d was refused and e was never sent to the table.
    EXPECT_EQ(c->Executer(QStringLiteral("SELECT * FROM A")), 4);
}

TEST_F(MariaDbConnexionMySQL, LesErreursDuServeurSontTraduites)
{
    struct Cas
    {
        const char* Requete;
        unsigned int Code;
        const char* Debut;
    };
    // Each statement is paired with the server's error number and the start of the translated
    // message. The last case has no translation of its own and must fall back on the general text.
    // Error 1406 supposes a strict mode; otherwise the server would cut the text and merely warn.
    const Cas table[] = {
        {"SELECT * FROM ABSENTE", 1146, "Table inexistante"},
        {"SELEC 1", 1064, "Erreur de syntaxe dans la requête"},
        {"SELECT NIMPORTE FROM T", 1054, "Champ inconnu"},
        {"INSERT INTO T (ID, NOM) VALUES (1, NULL)", 1048, "Valeur obligatoire manquante"},
        {"INSERT INTO T (ID, NOM) VALUES (2, 'trop long pour le champ')", 1406, "Valeur trop longue pour le champ"},
        {"CREATE TABLE T (X INT)", 1050, "La table existe déjà"},
        {"DO SLEEP(0), FOO()", 1305, "Erreur du serveur de données"},
    };
    auto c = NouvelleConnexion();
    // T must exist before the loop: its NOT NULL and its five characters provoke two of the
    // errors, and its existence a third.
    c->Executer(QStringLiteral("CREATE TABLE T (ID INT PRIMARY KEY, NOM VARCHAR(5) NOT NULL)"));
    for (const Cas& attendu : table) {
        try {
            c->Executer(QString::fromUtf8(attendu.Requete));
            // ADD_FAILURE records the failure and lets the loop go on to the other cases, where
            // FAIL would leave the test.
            ADD_FAILURE() << attendu.Requete << " : aucune erreur";
        } catch (const EMySQLErreur& e) {
            EXPECT_EQ(e.Code(), attendu.Code) << attendu.Requete;
            EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(attendu.Debut))) << e.Message().toStdString();
            // The server's own wording must stay in the message, since the translation alone does
            // not name the table or field concerned.
            EXPECT_TRUE(e.Message().contains(e.MessageServeur())) << attendu.Requete;
        }
    }
}

TEST_F(MariaDbConnexionMySQL, UnMotDePasseRefuseNeParaitPasDansLeMessage)
{
    auto c = NouvelleConnexion();
    // A distinctive text, so that finding it in the message could not be a coincidence.
    c->SetMotDePasse(QStringLiteral("MauvaisSecret42"));
    try {
        c->Connecter();
        FAIL() << "connexion acceptée";
    } catch (const EMySQLErreur& e) {
        EXPECT_EQ(e.Code(), 1045u);
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Utilisateur ou mot de passe refusé")))
            << e.Message().toStdString();
        EXPECT_FALSE(e.Message().contains(QStringLiteral("MauvaisSecret42")));
    }
    EXPECT_FALSE(c->Connecte());
}

TEST_F(MariaDbConnexionMySQL, UneConnexionPerdueEstSignaleeEtLaSuivanteRepartDeZero)
{
    auto c = NouvelleConnexion();
    c->Connecter();
    // The id exists only for an open session, hence the explicit Connecter before it.
    const qint64 id = c->IdSession();
    // The session is ended from a second, temporary connection, so c learns of it only when it
    // sends its next statement.
    NouvelleConnexion()->Executer(QStringLiteral("KILL CONNECTION %1").arg(id));
    try {
        // The loss must be raised rather than hidden by a silent reconnection: whatever the
        // session held, such as an open transaction, went with it.
        c->Executer(QStringLiteral("SELECT 1"));
        FAIL() << "connexion tuée non signalée";
    } catch (const EMySQLErreur& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("La connexion au serveur de données a été perdue")))
            << e.Message().toStdString();
    }
    EXPECT_FALSE(c->Connecte());
    // The next statement reconnects by itself, and the different id below proves that it runs in a
    // new session.
    EXPECT_EQ(c->Executer(QStringLiteral("SELECT 1")), 1);
    EXPECT_NE(c->IdSession(), id);
}

TEST_F(MariaDbConnexionMySQL, UneTransactionAnnuleeNeLaisseRien)
{
    auto c = NouvelleConnexion();
    // The engine is named because a table without transactions would keep its rows after the
    // rollback.
    c->Executer(QStringLiteral("CREATE TABLE T (ID INT PRIMARY KEY) ENGINE=InnoDB"));
    c->DebutTransaction();
    EXPECT_TRUE(c->EnTransaction());
    c->Executer(QStringLiteral("INSERT INTO T VALUES (1); INSERT INTO T VALUES (2)"));
    // A duplicate key undoes its own statement but not the transaction: rows 1, 2 and the first 3
    // are still pending, and Annuler has to remove them.
    EXPECT_THROW(c->Executer(QStringLiteral("INSERT INTO T VALUES (3); INSERT INTO T VALUES (3)")), EMySQLErreur);
    // Not visible to others before the end.
    EXPECT_TRUE(LireLignes(QStringLiteral("SELECT ID FROM T")).isEmpty());
    c->Annuler();
    EXPECT_FALSE(c->EnTransaction());
    EXPECT_TRUE(LireLignes(QStringLiteral("SELECT ID FROM T")).isEmpty());

    // The same connection starts a second transaction after the rollback. Only key 4 may appear,
    // so nothing of the first one was carried over into the commit.
    c->DebutTransaction();
    c->Executer(QStringLiteral("INSERT INTO T VALUES (4)"));
    c->Valider();
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT ID FROM T")), QStringList{QStringLiteral("4")});
}

TEST_F(MariaDbConnexionMySQL, LeDernierIdEstCeluiDeLaConnexionMalgreUnAutreInserteur)
{
    auto prep = NouvelleConnexion();
    prep->Executer(QStringLiteral("CREATE TABLE T (ID INT AUTO_INCREMENT PRIMARY KEY, QUI VARCHAR(10))"));

    auto autre = NouvelleConnexion();
    autre->Connecter();
    auto c = NouvelleConnexion();
    // Passes two insertions to the shared check: one that returns the id c believes it obtained,
    // and one made by a rival session on the same table. The server keeps the last id per session,
    // so the rival's must never be taken for ours.
    VerifierIdsMalgreUnAutreInserteur(
        [&] {
            c->Executer(QStringLiteral("INSERT INTO T (QUI) VALUES ('moi')"));
            // Must follow the insert on the same connection, with no other statement between them.
            return c->DernierIdInsere();
        },
        [&] { autre->Executer(QStringLiteral("INSERT INTO T (QUI) VALUES ('autre')")); });
}

} // namespace

// A bound read gives each column the text a plain read gives it (numbers,
// dates and times in the server's form, long texts whole, nulls told), and
// a value holding quotes or backslashes is only ever data.
TEST_F(MariaDbConnexionMySQL, UneLectureLieeDonneLesTextesDUneLectureSimple)
{
    auto c = NouvelleConnexion();
    c->Executer(QStringLiteral(
        "CREATE TABLE T (CLE VARCHAR(40) PRIMARY KEY, N INT, G BIGINT UNSIGNED, R DOUBLE, F FLOAT, M DECIMAL(12,2), "
        "D DATE, DT DATETIME, DT3 DATETIME(3), H TIME, L LONGTEXT, B LONGBLOB, Y YEAR)"));
    // 5001 characters, which make 10001 bytes in UTF-8. The final x is there to show whether the
    // end was cut off.
    const QString longue = QString(5000, u'é') + u'x';
    // The values sit at the edges of their types: the largest unsigned 64-bit integer, which a
    // signed one cannot hold, and the lowest TIME, passed as text because QTime stops at one day.
    // The byte array is given its length, as it holds a zero byte.
    c->ExecuterParametree(QStringLiteral("INSERT INTO T VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                          {QStringLiteral("O'Brien \\ \"1\""), -42, QVariant::fromValue(18446744073709551615ULL), 0.1,
                           1.5, QStringLiteral("-1234.50"), QDate(2024, 2, 29),
                           QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58)),
                           QDateTime(QDate(2024, 3, 1), QTime(8, 5, 3, 120)), QStringLiteral("-838:59:59"), longue,
                           QByteArray("a\0b", 3), 2024});
    // Columns not named here stay NULL, so these rows exercise the null flags. The floats test
    // formatting: 16777217 is 2 to the power 24 plus 1, which a FLOAT cannot hold exactly, and
    // 123456789012345678 exceeds the 53 bits of a DOUBLE. The key written with four backslashes in
    // C++ is stored as one.
    c->Executer(QStringLiteral("INSERT INTO T (CLE, R, F) VALUES ('vide', 1e300, 3.4e38), ('\\\\', -2.5e-7, 0.1), "
                               "('grand', 123456789012345678, -1e-30), ('fin', 0.30000000000000004, 16777217)"));

    // The last two keys must match nothing. The first of them would select the whole table if it
    // were pasted into the statement as SQL, and the other has two backslashes where the stored
    // key has one.
    const struct
    {
        QString Cle;
        int Lignes;
    } cas[] = {
        {QStringLiteral("O'Brien \\ \"1\""), 1},
        {QStringLiteral("vide"), 1},
        {QStringLiteral("\\"), 1},
        {QStringLiteral("grand"), 1},
        {QStringLiteral("fin"), 1},
        {QStringLiteral("' OR '1'='1"), 0},
        {QStringLiteral("O'Brien \\\\ \"1\""), 0},
    };
    for (const auto& k : cas) {
        // The flags are collected separately because a NULL and an empty text may look alike in
        // the lists of texts.
        QList<QList<bool>> nullsLies;
        QList<QList<bool>> nullsSimples;
        const QList<QStringList> liees =
            c->LignesParametrees(QStringLiteral("SELECT * FROM T WHERE CLE = ?"), {k.Cle}, &nullsLies);
        // The plain read needs Litteral to quote and escape the key; the bound read above gets it
        // as it is.
        const QList<QStringList> simples =
            c->Lignes(QStringLiteral("SELECT * FROM T WHERE CLE = ") + c->Litteral(k.Cle), &nullsSimples);
        // The row count is checked first, because two empty lists would pass the comparisons that
        // follow.
        ASSERT_EQ(liees.size(), k.Lignes) << k.Cle.toStdString();
        EXPECT_EQ(liees, simples) << k.Cle.toStdString();
        EXPECT_EQ(nullsLies, nullsSimples) << k.Cle.toStdString();
    }
    // value(0) gives an empty list when no row matches, and the size check below then ends the
    // test before the values are indexed.
    const QStringList l =
        c->LignesParametrees(QStringLiteral("SELECT L, H, DT3, G FROM T WHERE N = ?"), {-42}).value(0);
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(l[0], longue);
    EXPECT_EQ(l[1], QStringLiteral("-838:59:59"));
    EXPECT_EQ(l[2], QStringLiteral("2024-03-01 08:05:03.120"));
    EXPECT_EQ(l[3], QStringLiteral("18446744073709551615"));
}

// A wrong number of values and a failing statement raise, and the next
// read on the connection still answers; a read kept prepared follows a
// change of database.
TEST_F(MariaDbConnexionMySQL, UneLectureLieeEnEchecLaisseLaConnexionUtilisable)
{
    auto c = NouvelleConnexion();
    c->Executer(QStringLiteral("CREATE TABLE T (ID INT PRIMARY KEY, NOM VARCHAR(10))"));
    c->Executer(QStringLiteral("INSERT INTO T VALUES (1, 'un'), (2, 'deux')"));
    const QString requete = QStringLiteral("SELECT NOM FROM T WHERE ID = ?");
    // The statement has one placeholder and receives two values, which must raise before a result
    // is read.
    EXPECT_THROW(c->LignesParametrees(requete, {1, 2}), EMySQLErreur);
    EXPECT_THROW(c->LignesParametrees(QStringLiteral("SELECT NOM FROM ABSENTE WHERE ID = ?"), {1}), EMySQLErreur);
    // The same text as the read that failed on its number of values, so a statement left half
    // bound by that failure would show here.
    EXPECT_EQ(c->LignesParametrees(requete, {2}), (QList<QStringList>{{QStringLiteral("deux")}}));

    // A second database with a table of the same name, where ID 2 has another text, so that the
    // answer tells which database was read.
    const QString autre = Serveur.CreateScratchDatabase(QStringLiteral("qelautre"));
    ASSERT_FALSE(autre.isEmpty());
    {
        auto a = NouvelleConnexion(autre);
        a->Executer(QStringLiteral("CREATE TABLE T (ID INT PRIMARY KEY, NOM VARCHAR(10))"));
        a->Executer(QStringLiteral("INSERT INTO T VALUES (2, 'autre')"));
    }
    // A statement prepared earlier stays tied to the tables of the former database and would still
    // answer deux. The change must therefore cause the same text to be prepared anew.
    c->SetBaseDeDonnees(autre);
    EXPECT_EQ(c->LignesParametrees(requete, {2}), (QList<QStringList>{{QStringLiteral("autre")}}));
    // Created by this test beside the fixture's own base, so this test also drops it.
    Serveur.DropDatabase(autre);
}
