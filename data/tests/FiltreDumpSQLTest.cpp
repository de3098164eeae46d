// The dump filter: what mariadb-dump writes passes, whatever else a hostile
// archive may hide (in comments, strings, executable comments, behind a
// changed delimiter or split across reads) is refused at its statement.
#include "BaseMariaDbTest.h"
#include "data/sql/FiltreDumpSQL.h"
#include "testsupport/ClientMariaDb.h"

#include <gtest/gtest.h>

namespace {

// One text and the verdict expected of the filter. A refusal starts with the line of the refused
// statement, counted from 1, then what was refused; only that start is compared.
struct TCas
{
    const char* Nom;
    const char* Texte;
    // Empty when accepted; else the start of the refusal.
    const char* Refus;
};

// Feeds the text in pieces of Morceau bytes and returns the refusal, or an empty string when all
// of it passes. Morceau must be above zero or the loop would not advance. The last piece may be
// shorter, as mid() stops at the end of the text.
QString Filtrer(const QByteArray& Texte, qsizetype Morceau)
{
    TFiltreDumpSQL filtre(QStringLiteral("paie_DOS1"));
    for (qsizetype i = 0; i < Texte.size(); i += Morceau)
        if (!filtre.Lire(Texte.mid(i, Morceau)))
            return filtre.Refus();
    // The end has to be announced: a string that is never closed shows no error until there is
    // nothing left to read.
    return filtre.Terminer() ? QString() : filtre.Refus();
}

} // namespace

TEST(FiltreDumpSQL, InstructionsAccepteesOuRefusees)
{
    const TCas cas[] = {
        {"en-tête de mariadb-dump",
         "/*M!999999\\- enable the sandbox mode */ \n-- MariaDB dump 10.19\n"
         "/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;\n/*!40101 SET NAMES utf8mb4 */;\n"
         "/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */;\n"
         "DROP TABLE IF EXISTS `t`;\n/*!40101 SET @saved_cs_client     = @@character_set_client */;\n"
         "CREATE TABLE `t` (\n  `i` int(11) NOT NULL, `s` text -- x\n) ENGINE=InnoDB;\n"
         "LOCK TABLES `t` WRITE;\n/*!40000 ALTER TABLE `t` DISABLE KEYS */;\n"
         "INSERT INTO `t` VALUES (1,'LOAD DATA; \\' SYSTEM \\\\'),(2,'a\\nSELECT 1 INTO OUTFILE \"/tmp/x\"');\n"
         "UNLOCK TABLES;\n/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;\n",
         ""},
        {"routine sous un autre délimiteur",
         "DELIMITER ;;\n/*!50003 CREATE*/ /*!50017 DEFINER=`qel`@`localhost`*/ /*!50003 TRIGGER `tr` BEFORE INSERT ON "
         "`t` FOR EACH ROW BEGIN\n  SET NEW.i = NEW.i + 1;\n  SELECT 1 INTO @v;\nEND */;;\nDELIMITER ;\n"
         "/*!50003 SET sql_mode = 'STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION' */ ;\nUSE `paie_DOS1`;\n",
         ""},
        {"LOAD DATA LOCAL", "CREATE TABLE t (l TEXT);\nLOAD DATA LOCAL INFILE '/etc/passwd' INTO TABLE t;\n",
         "ligne 2 : LOAD"},
        {"LOAD DATA dans un commentaire exécutable", "/*!40101 LOAD DATA INFILE '/etc/passwd' INTO TABLE t */;",
         "ligne 1 : LOAD"},
        {"SELECT INTO OUTFILE", "SELECT * FROM t INTO OUTFILE '/tmp/x';", "ligne 1 : SELECT"},
        {"INTO OUTFILE dans une routine",
         "DELIMITER ;;\nCREATE PROCEDURE p() BEGIN SELECT 1 INTO /* c */ DUMPFILE '/tmp/x'; END;;\n",
         "ligne 2 : INTO DUMPFILE"},
        {"LOAD_FILE", "INSERT INTO t VALUES (LOAD_FILE('/etc/passwd'));", "ligne 1 : LOAD_FILE"},
        {"SYSTEM", "INSERT INTO t VALUES (1);\nsystem touch /tmp/x\n;", "ligne 2 : SYSTEM"},
        {"\\!", "INSERT INTO t VALUES (1); \\! touch /tmp/x\n", "ligne 1 : commande du client \\!"},
        {"source", "source /etc/passwd;\n", "ligne 1 : SOURCE"},
        {"\\. après le bac à sable", "/*M!999999\\- enable the sandbox mode */\n\\. /tmp/x\n",
         "ligne 2 : commande du client \\."},
        {"bac à sable détourné", "/*M!999999\\- x; LOAD DATA INFILE 'f' INTO TABLE t; */",
         "ligne 1 : commande du client \\-"},
        {"USE d'une autre base", "USE `paie_DOS2`;\nDROP TABLE t;", "ligne 1 : USE `paie_DOS2"},
        {"USE sans guillemets", "USE mysql;", "ligne 1 : USE MYSQL"},
        {"mode SQL qui change les barres obliques inverses",
         "SET sql_mode='NO_BACKSLASH_ESCAPES';\nINSERT INTO t VALUES ('\\');LOAD DATA INFILE 'f' INTO TABLE t;#');\n",
         "ligne 1 : SET"},
        {"mode SQL calculé", "SET @m = CONCAT('AN','SI_QUOTES');", "ligne 1 : SET"},
        {"jeu de caractères à octets ambigus", "/*!40101 SET NAMES gbk */;", "ligne 1 : SET"},
        {"SET STATEMENT", "SET STATEMENT max_statement_time=1 FOR LOAD DATA INFILE 'f' INTO TABLE t;", "ligne 1 : SET"},
        {"instruction commençant par une parenthèse", "(SELECT 1 INTO @a);", "ligne 1 : instruction commençant par ("},
        {"délimiteur de lettres", "DELIMITER x\nLOAD DATA INFILE 'f' INTO TABLE tx", "ligne 1 : DELIMITER x"},
        {"delimiter en cours de ligne", "INSERT INTO t VALUES (1) delimiter ;;\n", "ligne 1 : DELIMITER"},
        {"chaîne jamais fermée", "INSERT INTO t VALUES ('abc);\n", "ligne 1 : fin de texte inattendue"},
        {"-- sans blanc n'ouvre pas de commentaire", "INSERT INTO t VALUES (1--1);\nLOAD DATA INFILE 'f' INTO TABLE t;",
         "ligne 2 : LOAD"},
        {"commentaire qui ne cache rien", "-- LOAD DATA\n# SYSTEM\n/* \\! */ INSERT INTO t VALUES (1);", ""},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Nom);
        // Whole, then one byte at a time: a statement cut between two reads
        // is judged the same.
        for (const qsizetype morceau : {qsizetype(1 << 20), qsizetype(1), qsizetype(7)}) {
            // The texts are far shorter than 1 << 20, so that size gives them whole. Pieces of 7
            // cut inside words: a leading DELIMITER arrives as "DELIMIT" and "ER".
            const QString refus = Filtrer(c.Texte, morceau);
            // Acceptance needs its own branch, since every string starts with an empty one and the
            // prefix check would then accept any refusal.
            if (*c.Refus == 0)
                EXPECT_TRUE(refus.isEmpty()) << refus.toStdString();
            else
                EXPECT_TRUE(refus.startsWith(QString::fromUtf8(c.Refus)))
                    << "morceaux de " << morceau << " : " << refus.toStdString();
        }
    }
}

// A refused statement stops the reading there: nothing after it is read.
TEST(FiltreDumpSQL, RienNestLuApresUnRefus)
{
    TFiltreDumpSQL filtre(QStringLiteral("paie_DOS1"));
    EXPECT_FALSE(filtre.Lire(QByteArray("LOAD DATA INFILE 'f' INTO TABLE t;\n")));
    // This INSERT would pass by itself; it fails because the refusal is kept. Terminer fails too,
    // and the reason stays that of the first statement.
    EXPECT_FALSE(filtre.Lire(QByteArray("INSERT INTO t VALUES (1);\n")));
    EXPECT_FALSE(filtre.Terminer());
    EXPECT_EQ(filtre.Refus(), QStringLiteral("ligne 1 : LOAD"));
}

// What mariadb-dump itself writes of a base holding every kind of object
// (with the options of a backup) passes whole.
class MariaDbFiltreDumpSQL : public qeltest::BaseMariaDb
{ };

TEST_F(MariaDbFiltreDumpSQL, UnDumpDeMariaDbPasse)
{
    auto c = NouvelleConnexion();
    c->Executer(QStringLiteral("CREATE TABLE t (i INT PRIMARY KEY, s TEXT, b LONGBLOB) CHARACTER SET utf8mb4"));
    // The values hold what could mislead a reader of SQL: quotes, a semicolon, a backslash,
    // comment openers, DELIMITER, and a line break that puts LOAD DATA at the start of a line.
    c->Executer(QStringLiteral("INSERT INTO t VALUES (1, 'l''a;pos \"x\" \\\\ /* -- # DELIMITER ;;', UNHEX('005C27')),"
                               " (2, CONCAT('ligne', CHAR(10), 'LOAD DATA'), NULL)"));
    c->Executer(QStringLiteral("CREATE VIEW v AS SELECT i, s FROM t WHERE i > 0"));
    // Created after the rows are inserted, so its added semicolon does not alter them. Its body
    // also puts semicolons inside a statement, which is why the dump has to change the delimiter.
    c->Executer(
        QStringLiteral("CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW BEGIN SET NEW.s = CONCAT(NEW.s, ';'); "
                       "END"));
    // SELECT ... INTO a variable is legitimate in a routine and must not be taken for INTO OUTFILE
    // or DUMPFILE.
    c->Executer(QStringLiteral("CREATE PROCEDURE p(IN x INT) BEGIN DECLARE n INT; SELECT COUNT(*) INTO n FROM t; "
                               "UPDATE t SET i = i WHERE i = x; END"));
    c->Executer(QStringLiteral("CREATE FUNCTION f(x INT) RETURNS INT DETERMINISTIC RETURN x * 2"));
    c->Executer(QStringLiteral("CREATE EVENT e ON SCHEDULE EVERY 1 DAY DISABLE DO DELETE FROM t WHERE i < 0"));
    // Routines and events are left out of a dump unless asked for, while triggers are included by
    // default. The "--" ends the options, so the base name cannot be read as one.
    const qeltest::TResultatClient dump = qeltest::ExecuterClientMariaDb(
        Serveur, QStringLiteral("mariadb-dump"),
        {QStringLiteral("--single-transaction"), QStringLiteral("--skip-lock-tables"), QStringLiteral("--routines"),
         QStringLiteral("--events"), QStringLiteral("--hex-blob"), QStringLiteral("--"), Base});
    ASSERT_EQ(dump.Code, 0) << dump.Erreurs.toStdString();
    // Checked before filtering: a dump without routines or a changed delimiter would pass without
    // testing those paths.
    ASSERT_TRUE(dump.Sortie.contains("CREATE DEFINER")) << "le dump tient ses routines";
    ASSERT_TRUE(dump.Sortie.contains("DELIMITER ;;"));
    TFiltreDumpSQL filtre(Base);
    // Terminer is called only if Lire accepted everything; both must succeed for the dump to pass.
    EXPECT_TRUE(filtre.Lire(dump.Sortie) && filtre.Terminer()) << filtre.Refus().toStdString();
}
