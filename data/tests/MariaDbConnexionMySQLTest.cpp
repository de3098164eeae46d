// The Connector/C connection layer of the MySQL engine on the private server.
#include "BaseMariaDbTest.h"

#include <QElapsedTimer>

#include <atomic>
#include <thread>

namespace {

using qeltest::BaseMariaDb;

class MariaDbConnexionMySQL : public BaseMariaDb
{ };

TEST(ConnexionMySQL, ModeSQLCompatibleRetireLesModesQuiChangentLeSensDesRequetes)
{
    struct Cas
    {
        const char* Entree;
        const char* Attendu;
    };
    const Cas Table[] = {
        {"", ""},
        {"STRICT_TRANS_TABLES", "STRICT_TRANS_TABLES"},
        {"ONLY_FULL_GROUP_BY,STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO",
         "STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO"},
        {"ANSI_QUOTES", ""},
        {"PIPES_AS_CONCAT,ANSI_QUOTES,IGNORE_SPACE,ANSI", "PIPES_AS_CONCAT,IGNORE_SPACE"},
        {"no_backslash_escapes,NO_ENGINE_SUBSTITUTION", "NO_ENGINE_SUBSTITUTION"},
        {"ONLY_FULL_GROUP_BY", ""},
    };
    for (const Cas& c : Table)
        EXPECT_EQ(TQELConnexionMySQL::ModeSQLCompatible(QString::fromLatin1(c.Entree)), QString::fromLatin1(c.Attendu))
            << c.Entree;
}

TEST(ConnexionMySQL, ChaqueConnexionAUnVerrouTantQuElleExiste)
{
    const int Avant = QELVerrousMySQL::Nombre();
    auto A = std::make_unique<TQELConnexionMySQL>();
    auto B = std::make_unique<TQELConnexionMySQL>();
    EXPECT_EQ(QELVerrousMySQL::Nombre(), Avant + 2);
    EXPECT_NE(&A->Verrou(), &B->Verrou());
    const void* CleA = A.get();
    A.reset();
    EXPECT_EQ(QELVerrousMySQL::Verrou(CleA), nullptr);
    EXPECT_EQ(QELVerrousMySQL::Nombre(), Avant + 1);
}

TEST_F(MariaDbConnexionMySQL, LaSessionLitLesLitterauxEntreGuillemetsEtParleUtf8mb4)
{
    auto C = NouvelleConnexion();
    C->Connecter();
    // A session that inherited the modes the program cannot live with gets
    // them removed again.
    C->Executer(QStringLiteral(
        "SET SESSION sql_mode = 'ANSI_QUOTES,ONLY_FULL_GROUP_BY,NO_BACKSLASH_ESCAPES,STRICT_TRANS_TABLES'"));
    C->AppliquerReglagesSession();
    EXPECT_EQ(C->ModeSQL(), QStringLiteral("STRICT_TRANS_TABLES"));

    C->Executer(QStringLiteral("CREATE TABLE T (ID INT PRIMARY KEY, NOM VARCHAR(20), QTE INT)"));
    C->Executer(QStringLiteral("INSERT INTO T VALUES (1, \"Élodie 😀\", 2), (2, \"a\\\\b\", 3)"));
    // A grouped column outside the aggregate is accepted.
    const auto L = C->Lignes(QStringLiteral("SELECT NOM, SUM(QTE) FROM T GROUP BY ID ORDER BY ID"));
    ASSERT_EQ(L.size(), 2);
    EXPECT_EQ(L.at(0).at(0), QStringLiteral("Élodie 😀"));
    EXPECT_EQ(L.at(1).at(0), QStringLiteral("a\\b"));
    EXPECT_EQ(C->Lignes(QStringLiteral("SELECT @@character_set_connection")).first().first(),
              QStringLiteral("utf8mb4"));
}

TEST_F(MariaDbConnexionMySQL, UnEchangeAPlusieursInstructionsEstConsommeEnEntier)
{
    auto C = NouvelleConnexion();
    C->Executer(QStringLiteral("CREATE TABLE T (ID INT PRIMARY KEY)"));
    // Two result sets and two inserts in one exchange: the next statement
    // must find the connection free.
    const qint64 N = C->Executer(QStringLiteral("INSERT INTO T VALUES (1); SELECT * FROM T; INSERT INTO T VALUES (2);"
                                                "SELECT * FROM T"));
    EXPECT_EQ(N, 2);
    EXPECT_EQ(C->Executer(QStringLiteral("SELECT * FROM T")), 2);

    // A read of the first result only, abandoned, leaves the connection free
    // as well.
    {
        auto L = C->Ouvrir(QStringLiteral("SELECT ID FROM T ORDER BY ID; SELECT 1; SELECT 2"));
        ASSERT_TRUE(L->Suivant());
        EXPECT_EQ(L->Texte(0), QStringLiteral("1"));
    }
    EXPECT_EQ(C->Executer(QStringLiteral("DELETE FROM T")), 2);

    // A read still open when the next statement is sent is dropped first.
    auto L = C->Ouvrir(QStringLiteral("SELECT 1 UNION SELECT 2"));
    ASSERT_TRUE(L->Suivant());
    EXPECT_EQ(C->Executer(QStringLiteral("INSERT INTO T VALUES (7)")), 1);
    EXPECT_FALSE(L->Suivant());
}

TEST_F(MariaDbConnexionMySQL, UneInstructionEnEchecArreteLEchangeEtLaConnexionResteUtilisable)
{
    auto C = NouvelleConnexion();
    C->Executer(QStringLiteral("CREATE TABLE T (ID INT PRIMARY KEY)"));
    try {
        C->Executer(QStringLiteral("INSERT INTO T VALUES (1); INSERT INTO T VALUES (1); INSERT INTO T VALUES (3)"));
        FAIL() << "doublon non signalé";
    } catch (const EMySQLErreur& E) {
        EXPECT_EQ(E.Code(), 1062u);
        EXPECT_TRUE(E.Message().startsWith(
            QStringLiteral("Un enregistrement avec la même clé existe déjà (erreur MySQL 1062)")))
            << E.Message().toStdString();
    }
    // Outside a transaction the first insert stays, the third never ran.
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT ID FROM T ORDER BY ID")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(C->Executer(QStringLiteral("SELECT * FROM T")), 1);
}

TEST_F(MariaDbConnexionMySQL, LesErreursDuServeurSontTraduites)
{
    struct Cas
    {
        const char* Requete;
        unsigned int Code;
        const char* Debut;
    };
    const Cas Table[] = {
        {"SELECT * FROM ABSENTE", 1146, "Table inexistante"},
        {"SELEC 1", 1064, "Erreur de syntaxe dans la requête"},
        {"SELECT NIMPORTE FROM T", 1054, "Champ inconnu"},
        {"INSERT INTO T (ID, NOM) VALUES (1, NULL)", 1048, "Valeur obligatoire manquante"},
        {"INSERT INTO T (ID, NOM) VALUES (2, 'trop long pour le champ')", 1406, "Valeur trop longue pour le champ"},
        {"CREATE TABLE T (X INT)", 1050, "La table existe déjà"},
        {"DO SLEEP(0), FOO()", 1305, "Erreur du serveur de données"},
    };
    auto C = NouvelleConnexion();
    C->Executer(QStringLiteral("CREATE TABLE T (ID INT PRIMARY KEY, NOM VARCHAR(5) NOT NULL)"));
    for (const Cas& c : Table) {
        try {
            C->Executer(QString::fromUtf8(c.Requete));
            ADD_FAILURE() << c.Requete << " : aucune erreur";
        } catch (const EMySQLErreur& E) {
            EXPECT_EQ(E.Code(), c.Code) << c.Requete;
            EXPECT_TRUE(E.Message().startsWith(QString::fromUtf8(c.Debut))) << E.Message().toStdString();
            EXPECT_TRUE(E.Message().contains(E.MessageServeur())) << c.Requete;
        }
    }
}

TEST_F(MariaDbConnexionMySQL, UnMotDePasseRefuseNeParaitPasDansLeMessage)
{
    auto C = NouvelleConnexion();
    C->SetMotDePasse(QStringLiteral("MauvaisSecret42"));
    try {
        C->Connecter();
        FAIL() << "connexion acceptée";
    } catch (const EMySQLErreur& E) {
        EXPECT_EQ(E.Code(), 1045u);
        EXPECT_TRUE(E.Message().startsWith(QStringLiteral("Utilisateur ou mot de passe refusé")))
            << E.Message().toStdString();
        EXPECT_FALSE(E.Message().contains(QStringLiteral("MauvaisSecret42")));
    }
    EXPECT_FALSE(C->Connecte());
}

TEST_F(MariaDbConnexionMySQL, UneConnexionPerdueEstSignaleeEtLaSuivanteRepartDeZero)
{
    auto C = NouvelleConnexion();
    C->Connecter();
    const qint64 Id = C->IdSession();
    NouvelleConnexion()->Executer(QStringLiteral("KILL CONNECTION %1").arg(Id));
    try {
        C->Executer(QStringLiteral("SELECT 1"));
        FAIL() << "connexion tuée non signalée";
    } catch (const EMySQLErreur& E) {
        EXPECT_TRUE(E.Message().startsWith(QStringLiteral("La connexion au serveur de données a été perdue")))
            << E.Message().toStdString();
    }
    EXPECT_FALSE(C->Connecte());
    EXPECT_EQ(C->Executer(QStringLiteral("SELECT 1")), 1);
    EXPECT_NE(C->IdSession(), Id);
}

TEST_F(MariaDbConnexionMySQL, UneTransactionAnnuleeNeLaisseRien)
{
    auto C = NouvelleConnexion();
    C->Executer(QStringLiteral("CREATE TABLE T (ID INT PRIMARY KEY) ENGINE=InnoDB"));
    C->DebutTransaction();
    EXPECT_TRUE(C->EnTransaction());
    C->Executer(QStringLiteral("INSERT INTO T VALUES (1); INSERT INTO T VALUES (2)"));
    EXPECT_THROW(C->Executer(QStringLiteral("INSERT INTO T VALUES (3); INSERT INTO T VALUES (3)")), EMySQLErreur);
    // Not visible to others before the end.
    EXPECT_TRUE(LireLignes(QStringLiteral("SELECT ID FROM T")).isEmpty());
    C->Annuler();
    EXPECT_FALSE(C->EnTransaction());
    EXPECT_TRUE(LireLignes(QStringLiteral("SELECT ID FROM T")).isEmpty());

    C->DebutTransaction();
    C->Executer(QStringLiteral("INSERT INTO T VALUES (4)"));
    C->Valider();
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT ID FROM T")), QStringList{QStringLiteral("4")});
}

TEST_F(MariaDbConnexionMySQL, LeDernierIdEstCeluiDeLaConnexionMalgreUnAutreInserteur)
{
    auto Prep = NouvelleConnexion();
    Prep->Executer(QStringLiteral("CREATE TABLE T (ID INT AUTO_INCREMENT PRIMARY KEY, QUI VARCHAR(10))"));

    auto Autre = NouvelleConnexion();
    Autre->Connecter();
    auto C = NouvelleConnexion();
    VerifierIdsMalgreUnAutreInserteur(
        [&] {
            C->Executer(QStringLiteral("INSERT INTO T (QUI) VALUES ('moi')"));
            return C->DernierIdInsere();
        },
        [&] { Autre->Executer(QStringLiteral("INSERT INTO T (QUI) VALUES ('autre')")); });
}

} // namespace
