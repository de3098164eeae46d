// The text helpers of the procedural interface and the connection record.
#include "data/bdd/QELBdd.h"
#include "data/bdd/QELBddConnexion.h"
#include "data/database/QELDataSet.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <atomic>
#include <thread>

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
    const Cas Table[] = {
        {3, 0, true, false, 1}, {3, 2, true, false, 3},  {3, 3, false, true, 3},
        {1, 1, false, true, 1}, {0, 0, false, false, 0}, {-1, 0, false, false, 0},
    };
    constexpr int Delai = 15;
    for (const Cas& c : Table) {
        TQELDataSet D;
        D.AjouterChamp(ftInteger, QStringLiteral("ID"));
        D.Open();
        D.AppendRecord({1});
        int Tentatives = 0;
        D.BeforeEdit = [&](TDataSet&) {
            if (++Tentatives <= c.Refus)
                throw EDatabaseError(QStringLiteral("Enregistrement verrouillé par un autre utilisateur"));
        };
        QElapsedTimer Chrono;
        Chrono.start();
        bool Leve = false;
        try {
            QELBdd::EditerEnreg(&D, c.NbEssais, Delai);
        } catch (const EDatabaseError& E) {
            Leve = true;
            EXPECT_EQ(E.Message(), QStringLiteral("Enregistrement verrouillé par un autre utilisateur"));
        }
        const QString Nom = QStringLiteral("%1 essais, %2 refus").arg(c.NbEssais).arg(c.Refus);
        EXPECT_EQ(Leve, c.Exception) << Nom.toStdString();
        EXPECT_EQ(D.State() == dsEdit, c.Edition) << Nom.toStdString();
        EXPECT_EQ(Tentatives, c.Tentatives) << Nom.toStdString();
        // A pause between two attempts, none after the last.
        const int Pauses = std::max(0, std::min(c.Refus, c.NbEssais - 1));
        EXPECT_GE(Chrono.elapsed(), Pauses * Delai) << Nom.toStdString();
    }

    // A record being edited already is left as it is.
    TQELDataSet D;
    D.AjouterChamp(ftInteger, QStringLiteral("ID"));
    D.Open();
    D.Append();
    QELBdd::EditerEnreg(&D, 3, Delai);
    EXPECT_EQ(D.State(), dsInsert);
}

// True when Condition holds before the deadline.
template <class TCondition>
bool Attendre(TCondition Condition, int Ms)
{
    QElapsedTimer Chrono;
    Chrono.start();
    while (!Condition())
        if (Chrono.elapsed() > Ms)
            return false;
    return true;
}

TEST(QELBdd, BloquerTablesAttendLaNavigationEtNeLaisseQuUnBloqueur)
{
    TQELMemTable T;
    T.AjouterChamp(ftInteger, QStringLiteral("ID"));
    T.Open();
    T.AppendRecord({1});
    T.Edit();
    std::atomic<bool> ABloque{false}, ALibere{false}, BBloque{false};
    std::thread A([&] {
        QELBdd::BloquerTables({&T});
        ABloque = true;
        Attendre([&] { return ALibere.load(); }, 20000);
        QELBdd::DebloquerTables({&T});
    });
    // Not while the record is being edited.
    EXPECT_FALSE(Attendre([&] { return ABloque.load(); }, 200));
    T.Post();
    EXPECT_TRUE(Attendre([&] { return ABloque.load(); }, 20000));
    // A second caller waits for the first to unlock.
    std::thread B([&] {
        QELBdd::BloquerTables({&T});
        BBloque = true;
        QELBdd::DebloquerTables({&T});
    });
    EXPECT_FALSE(Attendre([&] { return BBloque.load(); }, 200));
    ALibere = true;
    EXPECT_TRUE(Attendre([&] { return BBloque.load(); }, 20000));
    A.join();
    B.join();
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
        {"srvmysql", true, "srvmysql", 3306},         {"srvmysql:3307", true, "srvmysql", 3307},
        {"srvmysql:abc", false, "srvmysql", 3306},    {"srvmysql:", false, "srvmysql", 3306},
        {"10.0.0.1:3308:x", false, "10.0.0.1", 3306}, {"", true, "", 3306},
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
