// The text helpers of the procedural interface and the connection record.
#include "data/QELBdd.h"
#include "data/QELBddConnexion.h"

#include <gtest/gtest.h>

namespace {

TEST(QELBdd, DesEchapperJokers)
{
    struct Cas
    {
        QString Requete;
        QString Attendu;
    };
    const Cas Table[] = {
        {"INSERT INTO T (A) VALUES ('[#]1[?]2[*]')", "INSERT INTO T (A) VALUES ('#1?2*')"},
        {"insert into T (A) VALUES ('[*]') ", "insert into T (A) VALUES ('*') "},
        // The part from WHERE on keeps its escapes.
        {"UPDATE T SET A = '[*]' WHERE B LIKE '[*]x'", "UPDATE T SET A = '*' WHERE B LIKE '[*]x'"},
        {"UPDATE T SET A = '[?]'", "UPDATE T SET A = '?'"},
        // Two WHERE: nothing is undone.
        {"UPDATE T SET A = '[*]' WHERE B IN (SELECT B FROM U WHERE C = 1)",
         "UPDATE T SET A = '[*]' WHERE B IN (SELECT B FROM U WHERE C = 1)"},
        // Only statements that begin with the word.
        {" INSERT INTO T (A) VALUES ('[*]')", " INSERT INTO T (A) VALUES ('[*]')"},
        {"SELECT * FROM T WHERE A LIKE '[*]'", "SELECT * FROM T WHERE A LIKE '[*]'"},
        {"DELETE FROM T WHERE A = '[#]'", "DELETE FROM T WHERE A = '[#]'"},
        {"INSERT INTO T (A) VALUES ('[x]')", "INSERT INTO T (A) VALUES ('[x]')"},
    };
    for (const Cas& c : Table)
        EXPECT_EQ(QELBdd::DesEchapperJokers(c.Requete), c.Attendu) << c.Requete.toStdString();
}

TEST(QELBdd, DecouperScript)
{
    const QStringList Lignes = {
        "-- commentaire",
        "CREATE TABLE T (",
        "   ID INT,",
        "",
        "   NOM VARCHAR(10)",
        ");",
        "  INSERT INTO T VALUES (1, 'a');  ",
        "\t--autre commentaire",
        "INSERT INTO T",
        "VALUES (2, 'b')",
    };
    const QStringList Attendu = {
        "CREATE TABLE T ( ID INT, NOM VARCHAR(10) );",
        "INSERT INTO T VALUES (1, 'a');",
        // The last statement has no semicolon: it is run all the same.
        "INSERT INTO T VALUES (2, 'b')",
    };
    EXPECT_EQ(QELBdd::DecouperScript(Lignes), Attendu);
    EXPECT_TRUE(QELBdd::DecouperScript({"", "-- rien", "   "}).isEmpty());
}

TEST(QELBdd, TDateTimeToStr)
{
    EXPECT_EQ(QELBdd::TDateTimeToStr(EncodeDate(2024, 1, 5) + 0.5), QStringLiteral("DATE('2024-1-5')"));
    EXPECT_EQ(QELBdd::TDateTimeToStr(EncodeDate(1999, 12, 31)), QStringLiteral("DATE('1999-12-31')"));
}

TEST(QELBddConnexion, Adresses)
{
    struct Cas
    {
        QString Adresse;
        bool Resultat;
        QString Hote;
        int Port;
    };
    const Cas Table[] = {
        {"srvmysql", true, "srvmysql", 3306},
        {"srvmysql:3307", true, "srvmysql", 3307},
        {"srvmysql:abc", false, "srvmysql", 3306},
        {"srvmysql:", false, "srvmysql", 3306},
        {"10.0.0.1:3308:x", false, "10.0.0.1", 3306},
        {"", true, "", 3306},
    };
    for (const Cas& c : Table) {
        QString Hote;
        int Port = -1;
        EXPECT_EQ(TQELBddConnexion::ExtraireHotePortDepuisAdresse(c.Adresse, Hote, Port, 3306), c.Resultat)
            << c.Adresse.toStdString();
        EXPECT_EQ(Hote, c.Hote) << c.Adresse.toStdString();
        EXPECT_EQ(Port, c.Port) << c.Adresse.toStdString();
    }
    const auto C = TQELBddConnexion::CreateDepuisAdresse(QStringLiteral("srv:3310"), QStringLiteral("u"),
                                                         QStringLiteral("p"), 3306);
    EXPECT_EQ(C.GetAdresse(), QStringLiteral("srv:3310"));
    EXPECT_EQ(C.Utilisateur, QStringLiteral("u"));
    EXPECT_EQ(C.MotDePasse, QStringLiteral("p"));
    EXPECT_EQ(TQELBddConnexion::CreateDepuisHotePort(QStringLiteral("h"), 42).GetAdresse(), QStringLiteral("h:42"));
}

} // namespace
