// The text helpers of the procedural interface and the connection record.
#include "data/bdd/QELBdd.h"
#include "data/bdd/QELBddConnexion.h"
#include "data/database/QELDataSet.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <atomic>
#include <thread>

namespace {

// Each case pairs a statement with its expected text. [#], [?] and [*] lose their brackets in the
// values of INSERT and UPDATE, while a WHERE pattern must keep them: there '[*]x' means a literal
// star, and '*x' would become a wildcard.
TEST(QELBdd, DesEchapperJokers)
{
    struct Cas
    {
        QString Requete;
        QString Attendu;
    };
    const Cas table[] = {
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
    for (const Cas& c : table)
        EXPECT_EQ(QELBdd::DesEchapperJokers(c.Requete), c.Attendu) << c.Requete.toStdString();
}

// Lines are trimmed and joined with one space until one ends with a semicolon; blank and comment
// lines are dropped. The five lines from CREATE TABLE to the closing bracket therefore give one
// statement, and the indentation of ID INT shrinks to a single space.
TEST(QELBdd, DecouperScript)
{
    const QStringList lignes = {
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
    const QStringList attendu = {
        "CREATE TABLE T ( ID INT, NOM VARCHAR(10) );",
        "INSERT INTO T VALUES (1, 'a');",
        // The last statement has no semicolon: it is run all the same.
        "INSERT INTO T VALUES (2, 'b')",
    };
    EXPECT_EQ(QELBdd::DecouperScript(lignes), attendu);
    // A script with nothing to run gives an empty list, not a list holding an empty statement.
    EXPECT_TRUE(QELBdd::DecouperScript({"", "-- rien", "   "}).isEmpty());
}

TEST(QELBdd, TDateTimeToStr)
{
    // Adding 0.5 to the date means noon; the time is dropped. Month and day are written without
    // leading zeros.
    EXPECT_EQ(QELBdd::TDateTimeToStr(EncodeDate(2024, 1, 5) + 0.5), QStringLiteral("DATE('2024-1-5')"));
    EXPECT_EQ(QELBdd::TDateTimeToStr(EncodeDate(1999, 12, 31)), QStringLiteral("DATE('1999-12-31')"));
}

// A record that stays locked for a number of attempts of Edit.
TEST(QELBdd, EditerEnregAvecEssais)
{
    struct Cas
    {
        int NbEssais;
        int Refus;      // attempts of Edit refused before one succeeds
        bool Edition;   // the record ends up being edited
        bool Exception; // the giving up is raised
        int Tentatives;
    };
    // With 3 attempts, 2 refusals end in success on the third, while 3 refusals use them all up
    // and the last error is raised. Zero or a negative number makes no attempt and raises nothing,
    // so the caller must check the state to know that the record is not being edited.
    const Cas table[] = {
        {3, 0, true, false, 1}, {3, 2, true, false, 3},  {3, 3, false, true, 3},
        {1, 1, false, true, 1}, {0, 0, false, false, 0}, {-1, 0, false, false, 0},
    };
    constexpr int delai = 15;
    for (const Cas& c : table) {
        TQELDataSet d;
        d.AjouterChamp(ftInteger, QStringLiteral("ID"));
        d.Open();
        d.AppendRecord({1});
        int tentatives = 0;
        // BeforeEdit runs inside Edit, so throwing from it imitates a locked record and keeps the
        // dataset out of dsEdit. The counter goes up before the comparison, so refused attempts
        // are counted too.
        d.BeforeEdit = [&](TDataSet&) {
            if (++tentatives <= c.Refus)
                throw EDatabaseError(QStringLiteral("Enregistrement verrouillé par un autre utilisateur"));
        };
        QElapsedTimer chrono;
        chrono.start();
        bool leve = false;
        try {
            QELBdd::EditerEnreg(&d, c.NbEssais, delai);
        } catch (const EDatabaseError& e) {
            leve = true;
            EXPECT_EQ(e.Message(), QStringLiteral("Enregistrement verrouillé par un autre utilisateur"));
        }
        const QString nom = QStringLiteral("%1 essais, %2 refus").arg(c.NbEssais).arg(c.Refus);
        EXPECT_EQ(leve, c.Exception) << nom.toStdString();
        EXPECT_EQ(d.State() == dsEdit, c.Edition) << nom.toStdString();
        EXPECT_EQ(tentatives, c.Tentatives) << nom.toStdString();
        // A pause between two attempts, none after the last.
        const int pauses = std::max(0, std::min(c.Refus, c.NbEssais - 1));
        // Only a lower bound is checked, because a busy machine can make the pauses longer.
        EXPECT_GE(chrono.elapsed(), pauses * delai) << nom.toStdString();
    }

    // A record being edited already is left as it is.
    TQELDataSet d;
    d.AjouterChamp(ftInteger, QStringLiteral("ID"));
    d.Open();
    d.Append();
    QELBdd::EditerEnreg(&d, 3, delai);
    EXPECT_EQ(d.State(), dsInsert);
}

// True when Condition holds before the deadline.
template <class TCondition>
bool Attendre(TCondition Condition, int Ms)
{
    QElapsedTimer chrono;
    chrono.start();
    // The condition is tested before the clock, so one that already holds succeeds whatever the
    // delay. The loop spins without sleeping.
    while (!Condition())
        if (chrono.elapsed() > Ms)
            return false;
    return true;
}

TEST(QELBdd, BloquerTablesAttendLaNavigationEtNeLaisseQuUnBloqueur)
{
    TQELMemTable T;
    T.AjouterChamp(ftInteger, QStringLiteral("ID"));
    T.Open();
    T.AppendRecord({1});
    // The table is left in edit by the main thread, which is what the first blocker has to wait
    // for.
    T.Edit();
    // These flags are written in one thread and read in another, hence atomics.
    std::atomic<bool> aBloque{false}, ALibere{false}, bBloque{false};
    std::thread a([&] {
        QELBdd::BloquerTables({&T});
        aBloque = true;
        // Keeps the tables blocked until the main thread allows the release. The limit of 20
        // seconds stops this wait from hanging the test.
        Attendre([&] { return ALibere.load(); }, 20000);
        QELBdd::DebloquerTables({&T});
    });
    // Not while the record is being edited.
    EXPECT_FALSE(Attendre([&] { return aBloque.load(); }, 200));
    // Post ends the edit, which lets thread a obtain its lock.
    T.Post();
    EXPECT_TRUE(Attendre([&] { return aBloque.load(); }, 20000));
    // A second caller waits for the first to unlock.
    std::thread b([&] {
        QELBdd::BloquerTables({&T});
        bBloque = true;
        QELBdd::DebloquerTables({&T});
    });
    // Shows that nothing happens, so it costs the full 200 ms; the positive waits return as soon
    // as their flag is set.
    EXPECT_FALSE(Attendre([&] { return bBloque.load(); }, 200));
    ALibere = true;
    EXPECT_TRUE(Attendre([&] { return bBloque.load(); }, 20000));
    // Both threads use T and the flags by reference, so they must end before these go out of
    // scope. The checks above are EXPECT, not ASSERT, so that a failure still reaches the joins;
    // destroying a joinable thread would end the program.
    a.join();
    b.join();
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
    // A port that is missing after the colon, not numeric or followed by more text is refused, yet
    // the host before the first colon and the default port are still returned. An empty address is
    // accepted and gives an empty host.
    const Cas table[] = {
        {"srvmysql", true, "srvmysql", 3306},         {"srvmysql:3307", true, "srvmysql", 3307},
        {"srvmysql:abc", false, "srvmysql", 3306},    {"srvmysql:", false, "srvmysql", 3306},
        {"10.0.0.1:3308:x", false, "10.0.0.1", 3306}, {"", true, "", 3306},
    };
    for (const Cas& c : table) {
        QString hote;
        // Starting from -1 shows that the port is written even when the address is refused.
        int port = -1;
        EXPECT_EQ(TQELBddConnexion::ExtraireHotePortDepuisAdresse(c.Adresse, hote, port, 3306), c.Resultat)
            << c.Adresse.toStdString();
        EXPECT_EQ(hote, c.Hote) << c.Adresse.toStdString();
        EXPECT_EQ(port, c.Port) << c.Adresse.toStdString();
    }
    const auto c = TQELBddConnexion::CreateDepuisAdresse(QStringLiteral("srv:3310"), QStringLiteral("u"),
                                                         QStringLiteral("p"), 3306);
    EXPECT_EQ(c.GetAdresse(), QStringLiteral("srv:3310"));
    EXPECT_EQ(c.Utilisateur, QStringLiteral("u"));
    EXPECT_EQ(c.MotDePasse, QStringLiteral("p"));
    EXPECT_EQ(TQELBddConnexion::CreateDepuisHotePort(QStringLiteral("h"), 42).GetAdresse(), QStringLiteral("h:42"));
}

} // namespace
