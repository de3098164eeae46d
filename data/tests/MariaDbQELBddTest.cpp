// The procedural interface on the private server: connections, scripts,
// temporary tables, base creation.
#include "BaseMariaDbTest.h"
#include "data/bdd/QELBdd.h"
#include "data/journal/QELDALJournal.h"
#include "data/tables/QELQuery.h"
#include "data/datasets/Field.h"
#include "data/database/QELDataBase.h"
#include "data/engines/mysql/QELMoteurMySQL.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <thread>

namespace {

using qeltest::BaseMariaDb;

class MariaDbQELBdd : public BaseMariaDb
{
protected:
    void SetUp() override
    {
        BaseMariaDb::SetUp();
        TQELMoteurMySQL::EnregistrerClasse();
        ASSERT_TRUE(Dossier.isValid());
    }

    std::unique_ptr<TQELDataBase> Connexion(const QString& NomBase, bool Connecter = true) const
    {
        return QELBdd::CreerConnexionMariaDB(NomBase, Serveur.Host, QString::number(Serveur.Port), Serveur.User,
                                             Serveur.Password, Dossier.path(), QString(), Connecter);
    }

    QString EcrireFichier(const QString& Nom, const QByteArray& Contenu) const
    {
        const QString Chemin = Dossier.filePath(Nom);
        QFile F(Chemin);
        EXPECT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Contenu);
        return Chemin;
    }

    // The tables of a base with their full definition, in name order.
    QStringList Schema(const QString& NomBase) const
    {
        auto C = NouvelleConnexion(NomBase);
        QStringList Resultat;
        for (const QStringList& T : C->Lignes(QStringLiteral("SHOW TABLES")))
            Resultat.append(C->Lignes(QStringLiteral("SHOW CREATE TABLE `") + T.first() + u'`').first().value(1));
        Resultat.sort();
        return Resultat;
    }

    // A database registered under the name PAIE_QELBDD, open, with a few
    // rows holding the characters that matter to a statement.
    std::unique_ptr<TQELDataBase> BasePaie()
    {
        EcrireFichier(QStringLiteral("DB_") + this->Base + QStringLiteral(".STRUCT"),
                      "#STRUCTURE - VERSION:1\n"
                      "SALARIE;ID;AUTOINC;4;N;O;\n"
                      "SALARIE;NOM;VARCHAR;40;O;N;\n"
                      "SALARIE;SALAIRE;DECIMAL;8;O;N;\n"
                      "SALARIE;CADRE;VARCHAR;5;O;N;\n"
                      "SALARIE;CODE;VARCHAR;10;O;N;\n"
                      "#INDEX\n"
                      "SALARIE;PK_SALARIE;P;ID;A\n"
                      "#TABLES\n"
                      "SALARIE\n");
        auto B = Connexion(this->Base, false);
        B->SetDatabaseName(QStringLiteral("PAIE_QELBDD"));
        B->Open();
        NouvelleConnexion()->Executer(QStringLiteral(
            "CREATE TABLE SALARIE (ID INT AUTO_INCREMENT PRIMARY KEY, NOM VARCHAR(40), SALAIRE DECIMAL(12,4),"
            " CADRE VARCHAR(5), CODE VARCHAR(10), KEY IX_NOM_SALAIRE (NOM, SALAIRE), UNIQUE KEY UK_CODE (CODE));"
            "INSERT INTO SALARIE (NOM, SALAIRE, CADRE, CODE) VALUES"
            " ('d''Artagnan', 2500.5, 'vrai', '12'), ('C:\\\\temp\\\\', 1800, 'FAUX', 'abc'), ('\"guillemets\"', NULL, "
            "NULL, NULL)"));
        return B;
    }

    QTemporaryDir Dossier;
};

TEST_F(MariaDbQELBdd, UneConnexionMariaDBEstPreteAServir)
{
    auto Base = Connexion(this->Base);
    EXPECT_TRUE(Base->Connected());
    EXPECT_EQ(Base->NomFichierStruct(), QStringLiteral("DB_") + this->Base + QStringLiteral(".STRUCT"));
    ASSERT_NE(dynamic_cast<TQELMoteurMySQL*>(Base->Moteur()), nullptr);
    QELBdd::ExecuterSQL(Base.get(), QStringLiteral("CREATE TABLE T (ID INT)"));
    QELBdd::ExecuterSQL(Base.get(), QStringLiteral("INSERT INTO T VALUES (1)"));
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT ID FROM T")), QStringList{"1"});

    EXPECT_THROW(QELBdd::CreerConnexionMariaDB(this->Base, Serveur.Host, QStringLiteral("33o6"), Serveur.User,
                                               Serveur.Password, QString(), QString(), false),
                 EConvertError);
    // A refused password surfaces when connecting.
    EXPECT_THROW(QELBdd::CreerConnexionMariaDB(this->Base, Serveur.Host, QString::number(Serveur.Port), Serveur.User,
                                               QStringLiteral("faux"), QString(), QString(), true),
                 EMySQLErreur);
}

TEST_F(MariaDbQELBdd, UnScriptVaJusquAuBoutEtRecueilleSesErreurs)
{
    auto Base = Connexion(this->Base, false);
    const QString Script = EcrireFichier(QStringLiteral("script.sql"),
                                         "-- trois instructions, la deuxieme en echec\n"
                                         "CREATE TABLE T (\n"
                                         "  ID INT PRIMARY KEY,\n"
                                         "  NOM VARCHAR(10)\n"
                                         ");\n"
                                         "\n"
                                         "INSERT INTO ABSENTE VALUES (1);\n"
                                         "INSERT INTO T VALUES (1, \"un\");\n"
                                         "INSERT INTO T VALUES (2, 'deux')\n");
    QString Erreurs = QStringLiteral("ancien");
    QELBdd::ExecuterRequeteFichier(Base.get(), Script, Erreurs);
    EXPECT_TRUE(Base->Connected());
    EXPECT_TRUE(Erreurs.startsWith(QStringLiteral("Table inexistante"))) << Erreurs.toStdString();
    EXPECT_EQ(Erreurs.count(QStringLiteral("(erreur MySQL")), 1) << Erreurs.toStdString();
    // The statement after the failure ran, and so did the last one, which
    // has no semicolon.
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT ID, NOM FROM T ORDER BY ID")), (QStringList{"1|un", "2|deux"}));

    QELBdd::ExecuterRequeteFichier(Base.get(), Dossier.filePath(QStringLiteral("absent.sql")), Erreurs);
    EXPECT_EQ(Erreurs,
              QStringLiteral("Fichier \"") + Dossier.filePath(QStringLiteral("absent.sql"))
                  + QStringLiteral("\" non trouvé !"));
    EXPECT_THROW(QELBdd::ExecuterRequeteFichier(nullptr, Script, Erreurs), Exception);
}

TEST_F(MariaDbQELBdd, UnSchemaExporteParMariadbDumpEstReproduitParCreerBase)
{
    auto Source = Connexion(this->Base);
    const QString Definition = QStringLiteral(
        "CREATE TABLE SALARIE (ID INT AUTO_INCREMENT PRIMARY KEY, MATRICULE VARCHAR(10) NOT NULL DEFAULT '',"
        " NOM VARCHAR(60) COMMENT 'nom d''usage', SALAIRE DECIMAL(12,4) DEFAULT 0, ENTREE DATE,"
        " MAJ TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP, ACTIF TINYINT(1) DEFAULT 1,"
        " NOTE TEXT, PHOTO BLOB, UNIQUE KEY UK_MAT (MATRICULE), KEY IX_NOM (NOM, ENTREE DESC)) ENGINE=InnoDB;"
        "CREATE TABLE CONTRAT (ID INT PRIMARY KEY, ID_SALARIE INT NOT NULL, LIBELLE VARCHAR(30) DEFAULT "
        "'C:\\\\dossier',"
        " CONSTRAINT FK_SAL FOREIGN KEY (ID_SALARIE) REFERENCES SALARIE (ID) ON DELETE CASCADE) ENGINE=InnoDB;"
        "CREATE TABLE VIDE (X BIGINT UNSIGNED, Y DOUBLE, Z CHAR(3) CHARACTER SET latin1)");
    NouvelleConnexion()->Executer(Definition);

    // The dump, as an administrator would make it; the password goes
    // through an options file, not the command line.
    const QString Options =
        EcrireFichier(QStringLiteral("client.cnf"), "[client]\npassword=" + Serveur.Password.toUtf8() + "\n");
    QFile::setPermissions(Options, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString Dump = Dossier.filePath(QStringLiteral("schema.sql"));
    QProcess P;
    P.setStandardOutputFile(Dump);
    P.start(QStringLiteral("mariadb-dump"),
            {QStringLiteral("--defaults-file=") + Options, QStringLiteral("--no-data"), QStringLiteral("-h"),
             Serveur.Host, QStringLiteral("-P"), QString::number(Serveur.Port), QStringLiteral("-u"), Serveur.User,
             this->Base});
    ASSERT_TRUE(P.waitForFinished(60000));
    ASSERT_EQ(P.exitCode(), 0) << P.readAllStandardError().toStdString();

    const QString Copie = this->Base + QStringLiteral("_copie");
    auto Destination = Connexion(Copie, false);
    const QString Erreurs = QELBdd::CreerBase(Source.get(), Destination.get(), Copie, Dump);
    EXPECT_TRUE(Erreurs.isEmpty()) << Erreurs.toStdString();
    const QStringList Attendu = Schema(this->Base);
    EXPECT_EQ(Attendu.size(), 3);
    EXPECT_EQ(Schema(Copie), Attendu);
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT DEFAULT_CHARACTER_SET_NAME FROM INFORMATION_SCHEMA.SCHEMATA WHERE "
                                        "SCHEMA_NAME = '")
                         + Copie + u'\''),
              QStringList{"utf8mb4"});
    Destination->Close();
    Serveur.DropDatabase(Copie);
}

TEST_F(MariaDbQELBdd, CreerBaseNePeutPasExecuterCeQueLeNomContient)
{
    auto Source = Connexion(this->Base);
    const QString Nom = QStringLiteral("q`; DROP DATABASE `") + this->Base;
    EXPECT_TRUE(QELBdd::CreerBase(Source.get(), nullptr, Nom, QString()).isEmpty());
    // The base still exists, and one with the whole odd name was made.
    EXPECT_TRUE(dynamic_cast<TQELMoteurMySQL*>(Source->Moteur())->BaseDeDonneesExiste(this->Base));
    EXPECT_TRUE(dynamic_cast<TQELMoteurMySQL*>(Source->Moteur())->BaseDeDonneesExiste(Nom.toLower()));
    NouvelleConnexion()->Executer(QStringLiteral("DROP DATABASE ") + TQELMoteurMySQL::NomQuote(Nom.toLower()));
}

TEST_F(MariaDbQELBdd, SeulesLesTablesTemporairesSontDetruites)
{
    auto Base = Connexion(this->Base);
    NouvelleConnexion()->Executer(QStringLiteral("CREATE TABLE TMP_A (X INT); CREATE TABLE SALARIE (X INT)"));
    QELBdd::DetruireTableTemp(Base.get(), QStringLiteral("TMP_A"));
    // Absent: nothing happens.
    QELBdd::DetruireTableTemp(Base.get(), QStringLiteral("TMP_A"));
    const QString Refuses[] = {"SALARIE",        "tmp_a",    "TMP_A`, `SALARIE",
                               "TMP_A, SALARIE", "",         QStringLiteral("TMP_A") + QChar(0) + "X",
                               "TMP_A\nX",       "TMP_A\tX", "TMP_A\x7F"};
    for (const QString& Nom : Refuses) {
        try {
            QELBdd::DetruireTableTemp(Base.get(), Nom);
            if (Nom.startsWith(QLatin1String("TMP_")))
                continue;
            ADD_FAILURE() << Nom.toStdString() << " : accepté";
        } catch (const EDetruireTableTemp& E) {
            EXPECT_EQ(E.Message(),
                      QStringLiteral("Nom de table temporaire incorrect \"") + Nom + QStringLiteral("\" ! "));
        }
    }
    EXPECT_EQ(LireLignes(QStringLiteral("SHOW TABLES")), QStringList{"salarie"});
}

TEST_F(MariaDbQELBdd, LesTestsDExistenceLisentLesValeursSansQuEllesChangentLaRequete)
{
    auto B = BasePaie();
    struct Cas
    {
        QString Champ;
        QString Valeur;
        bool Existe;
    };
    const Cas Table[] = {
        {"NOM", "d'Artagnan", true}, {"NOM", "C:\\temp\\", true},          {"NOM", "\"guillemets\"", true},
        {"nom", "D'ARTAGNAN", true}, {"NOM", "x\") OR (\"1\"=\"1", false}, {"NOM", "x') OR ('1'='1", false},
        {"NOM", "\\", false},        {"NOM", "C:\\temp\\\\", false},       {"NOM", "", false},
    };
    for (const Cas& c : Table) {
        EXPECT_EQ(QELBdd::ExisteValeur(B.get(), QStringLiteral("SALARIE"), c.Champ, c.Valeur), c.Existe)
            << c.Valeur.toStdString();
        EXPECT_EQ(QELBdd::ExisteValeur(QStringLiteral("PAIE_QELBDD"), QStringLiteral("SALARIE"), c.Champ, c.Valeur),
                  c.Existe)
            << c.Valeur.toStdString();
    }
    EXPECT_TRUE(QELBdd::ExisteValeur(B.get(), QStringLiteral("SALARIE"), QStringLiteral("ID"), 2));
    EXPECT_FALSE(
        QELBdd::ExisteValeur(QStringLiteral("PAIE_QELBDD"), QStringLiteral("SALARIE"), QStringLiteral("ID"), 9));

    // Names are quoted: one made to carry SQL is refused, or names no
    // column or table at all; its SQL never runs (it would find a row).
    const QString NomsPieges[] = {"NOM`) OR (1=1) OR (`NOM", "NOM) OR (1=1", "NOM\" OR \"1\"=\"1",
                                  "SALARIE; DROP",           "[NOM]",        ""};
    for (const QString& Nom : NomsPieges) {
        EXPECT_THROW(QELBdd::ExisteValeur(B.get(), QStringLiteral("SALARIE"), Nom, QStringLiteral("x")), Exception)
            << Nom.toStdString();
        EXPECT_THROW(QELBdd::ExisteValeur(B.get(), Nom, QStringLiteral("NOM"), 1), Exception) << Nom.toStdString();
    }
    EXPECT_THROW(QELBdd::ExisteValeur(B.get(), QStringLiteral("SALARIE"), QStringLiteral("NOM`) OR (1=1) OR (`NOM"),
                                      QStringLiteral("x")),
                 TQELDALException);
    // A quoted name may hold blanks and a reserved word.
    NouvelleConnexion()->Executer(
        QStringLiteral("CREATE TABLE `MA TABLE` (`ORDER` INT); INSERT INTO `MA TABLE` VALUES (4)"));
    EXPECT_TRUE(QELBdd::ExisteValeur(B.get(), QStringLiteral("MA TABLE"), QStringLiteral("ORDER"), 4));
    EXPECT_TRUE(QELBdd::ExisteValeur(B.get(), this->Base + QStringLiteral(".SALARIE"), QStringLiteral("ID"), 1));

    EXPECT_TRUE(QELBdd::ExisteTable(B.get(), QStringLiteral("SALARIE")));
    EXPECT_FALSE(QELBdd::ExisteTable(B.get(), QStringLiteral("ABSENTE")));
    EXPECT_FALSE(QELBdd::ExisteTable(B.get(), QStringLiteral("x' OR '1'='1")));
    EXPECT_TRUE(QELBdd::ExisteTable(QStringLiteral("PAIE_QELBDD"), QStringLiteral("SALARIE")));
    EXPECT_FALSE(QELBdd::ExisteTable(QStringLiteral("PAIE_QELBDD"), QStringLiteral("ABSENTE")));
    EXPECT_FALSE(QELBdd::ExisteTable(QStringLiteral("PAIE_QELBDD"), QStringLiteral("SALARIE; DROP TABLE SALARIE")));
    EXPECT_FALSE(QELBdd::ExisteTable(QStringLiteral("BASE_INCONNUE"), QStringLiteral("SALARIE")));
    EXPECT_TRUE(QELBdd::ExisteChamp(B.get(), QStringLiteral("SALARIE"), QStringLiteral("SALAIRE")));
    EXPECT_FALSE(QELBdd::ExisteChamp(B.get(), QStringLiteral("SALARIE"), QStringLiteral("PRENOM")));
    // Names are compared exactly, never read as patterns.
    NouvelleConnexion()->Executer(QStringLiteral("CREATE TABLE TMPXA (AXB INT)"));
    EXPECT_TRUE(QELBdd::ExisteTable(B.get(), QStringLiteral("TMPXA")));
    EXPECT_TRUE(QELBdd::ExisteChamp(B.get(), QStringLiteral("TMPXA"), QStringLiteral("AXB")));
    EXPECT_TRUE(QELBdd::ExisteChamp(B.get(), this->Base + QStringLiteral(".TMPXA"), QStringLiteral("AXB")));
    for (const QString& Motif : {QStringLiteral("TMP_A"), QStringLiteral("%"), QStringLiteral("?"), QStringLiteral("*"),
                                 QStringLiteral("TMP%"), QStringLiteral("TMP\\_A")}) {
        EXPECT_FALSE(QELBdd::ExisteTable(B.get(), Motif)) << Motif.toStdString();
        EXPECT_FALSE(QELBdd::ExisteTable(QStringLiteral("PAIE_QELBDD"), Motif)) << Motif.toStdString();
    }
    for (const QString& Motif : {QStringLiteral("A_B"), QStringLiteral("%"), QStringLiteral("?"), QStringLiteral("A*")})
        EXPECT_FALSE(QELBdd::ExisteChamp(B.get(), QStringLiteral("TMPXA"), Motif)) << Motif.toStdString();
    // An index on two columns exists as much as the primary key.
    EXPECT_TRUE(QELBdd::ExisteIndex(B.get(), QStringLiteral("SALARIE"), QStringLiteral("IX_NOM_SALAIRE")));
    EXPECT_TRUE(QELBdd::ExisteIndex(B.get(), QStringLiteral("SALARIE"), QStringLiteral("PRIMARY")));
    EXPECT_FALSE(QELBdd::ExisteIndex(B.get(), QStringLiteral("SALARIE"), QStringLiteral("IX_ABSENT")));
    EXPECT_TRUE(QELBdd::ExisteClause(B.get(), QStringLiteral("SALARIE"), QStringLiteral("WHERE SALAIRE > 2000")));
    EXPECT_FALSE(QELBdd::ExisteClause(QStringLiteral("PAIE_QELBDD"), QStringLiteral("SALARIE"),
                                      QStringLiteral("WHERE SALAIRE > 3000")));
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT COUNT(*) FROM SALARIE")), QStringList{"3"});
}

TEST_F(MariaDbQELBdd, CompteursEtValeursDeChamps)
{
    auto B = BasePaie();
    EXPECT_EQ(QELBdd::CompterNbEnregTable(B.get(), QStringLiteral("SALARIE")), 3);
    EXPECT_EQ(QELBdd::CompterNbEnregTable(QStringLiteral("PAIE_QELBDD"), QStringLiteral("SALARIE")), 3);
    EXPECT_EQ(QELBdd::CompterNbEnregRequete(B.get(), QStringLiteral("SELECT * FROM SALARIE WHERE ID < 3")), 2);
    EXPECT_EQ(QELBdd::CompterNbEnregRequete(QStringLiteral("PAIE_QELBDD"),
                                            QStringLiteral("SELECT * FROM SALARIE WHERE 1 = 0")),
              0);
    EXPECT_THROW(QELBdd::CompterNbEnregTable(QStringLiteral("BASE_INCONNUE"), QStringLiteral("SALARIE")),
                 TQELDALException);

    const QString P = QStringLiteral("PAIE_QELBDD"), T = QStringLiteral("SALARIE");
    EXPECT_EQ(QELBdd::RecupererValeurChampStr(B.get(), T, QStringLiteral("NOM"), QStringLiteral("d'Artagnan"),
                                              QStringLiteral("CODE")),
              QStringLiteral("12"));
    EXPECT_EQ(QELBdd::RecupererValeurChampStr(P, T, QStringLiteral("ID"), 2, QStringLiteral("NOM")),
              QStringLiteral("C:\\temp\\"));
    EXPECT_EQ(QELBdd::RecupererValeurChampStr(P, T, QStringLiteral("NOM"), QStringLiteral("x\") OR (\"1\"=\"1"),
                                              QStringLiteral("CODE")),
              QString());
    EXPECT_EQ(
        QELBdd::RecupererValeurChampCurr(P, T, QStringLiteral("CODE"), QStringLiteral("12"), QStringLiteral("SALAIRE")),
        Currency::FromRaw(25005000));
    EXPECT_EQ(
        QELBdd::RecupererValeurChampCurr(P, T, QStringLiteral("ID"), QStringLiteral("3"), QStringLiteral("SALAIRE")),
        Currency());
    EXPECT_EQ(
        QELBdd::RecupererValeurChampInteger(P, T, QStringLiteral("ID"), QStringLiteral("1"), QStringLiteral("CODE")),
        12);
    EXPECT_EQ(
        QELBdd::RecupererValeurChampInteger(P, T, QStringLiteral("ID"), QStringLiteral("9"), QStringLiteral("CODE")),
        0);
    EXPECT_THROW(
        QELBdd::RecupererValeurChampInteger(P, T, QStringLiteral("ID"), QStringLiteral("2"), QStringLiteral("CODE")),
        EConvertError);
    EXPECT_TRUE(QELBdd::ValeurEstChampBoolean(P, T, QStringLiteral("ID"), 1, QStringLiteral("CADRE")));
    EXPECT_FALSE(QELBdd::ValeurEstChampBoolean(P, T, QStringLiteral("ID"), 2, QStringLiteral("CADRE")));
    EXPECT_FALSE(QELBdd::ValeurEstChampBoolean(P, T, QStringLiteral("NOM"), QStringLiteral("\"guillemets\""),
                                               QStringLiteral("CADRE")));
}

TEST_F(MariaDbQELBdd, ExecuterSQLInsertParLeNomDeLaBase)
{
    auto B = BasePaie();
    const QString P = QStringLiteral("PAIE_QELBDD");
    // Written in the program's dialect: double-quoted texts, brackets.
    EXPECT_EQ(QELBdd::ExecuterSQLInsert(P, QStringLiteral(" insert into [SALARIE] (NOM) VALUES (\"C:\\x\")"), true), 4);
    EXPECT_EQ(QELBdd::ExecuterSQLInsert(P, QStringLiteral("INSERT INTO SALARIE (NOM) VALUES ('cinq')"), false), -1);
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT NOM FROM SALARIE WHERE ID >= 4 ORDER BY ID")),
              (QStringList{"C:\\x", "cinq"}));
    const QString Refusees[] = {"INSERT", "INSERTINTO SALARIE (NOM) VALUES ('x')", "UPDATE SALARIE SET NOM = 'x'",
                                "SELECT 1", ""};
    for (const QString& R : Refusees) {
        try {
            QELBdd::ExecuterSQLInsert(P, R, true);
            ADD_FAILURE() << R.toStdString() << " : accepté";
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message(),
                      QStringLiteral("ExecuterSQLInsert: Requête ne correspond pas à une requête d'insertion !"));
        }
    }
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT COUNT(*) FROM SALARIE")), QStringList{"5"});
}

TEST_F(MariaDbQELBdd, DetruireTableTempParLeNomDeLaBase)
{
    auto B = BasePaie();
    NouvelleConnexion()->Executer(QStringLiteral("CREATE TABLE TMP_B (X INT)"));
    EXPECT_TRUE(QELBdd::DetruireTableTemp(QStringLiteral("PAIE_QELBDD"), QStringLiteral("TMP_B")));
    EXPECT_FALSE(QELBdd::DetruireTableTemp(QStringLiteral("PAIE_QELBDD"), QStringLiteral("TMP_B")));
    for (const QString& Nom : {QStringLiteral("tmp_b"), QStringLiteral("SALARIE"), QStringLiteral("TMP_B`, `SALARIE")})
        EXPECT_THROW(QELBdd::DetruireTableTemp(QStringLiteral("PAIE_QELBDD"), Nom), EDetruireTableTemp)
            << Nom.toStdString();
    EXPECT_EQ(LireLignes(QStringLiteral("SHOW TABLES")), QStringList{"salarie"});
}

TEST_F(MariaDbQELBdd, UnAutreUtilisateurAuTravailSurLaBaseEstVu)
{
    auto B = Connexion(this->Base, false);
    // The connections are counted by the base's name on the server.
    B->SetDatabaseName(this->Base);
    B->Open();
    // This connection alone (the counting statement is its own work).
    EXPECT_EQ(QELBdd::CompterNbUtilisateurConnecteDossierWeb(B.get()), 1);
    EXPECT_FALSE(QELBdd::UtilisateurEstConnecteWeb(B.get()));
    // An idle connection on the base does not count.
    auto Oisive = NouvelleConnexion();
    Oisive->Connecter();
    EXPECT_FALSE(QELBdd::UtilisateurEstConnecteWeb(B.get()));

    // A connection running a long statement on the base does.
    auto Occupee = NouvelleConnexion();
    Occupee->Connecter();
    const qint64 Id = Occupee->IdSession();
    std::thread Fil([&] {
        try {
            Occupee->Executer(QStringLiteral("SELECT SLEEP(60)"));
        } catch (const std::exception&) { }
    });
    QElapsedTimer Chrono;
    Chrono.start();
    bool Vu = false;
    while (!Vu && Chrono.elapsed() < 20000)
        Vu = QELBdd::UtilisateurEstConnecteWeb(B.get());
    NouvelleConnexion()->Executer(QStringLiteral("KILL QUERY %1").arg(Id));
    Fil.join();
    EXPECT_TRUE(Vu);
}

// The error lines the data layer writes while it lives.
class ErreursJournal
{
public:
    ErreursJournal()
    {
        QELDALJournal::SetRecepteur([this](bool Erreur, const QString&, const QString& Texte) {
            if (Erreur)
                Lignes.append(Texte);
        });
    }
    ~ErreursJournal() { QELDALJournal::SetRecepteur({}); }
    QStringList Lignes;
};

TEST_F(MariaDbQELBdd, LesRequetesDuProgrammeSOuvrentEtSExecutentParLeNomDeLaBase)
{
    auto B = BasePaie();
    const QString P = QStringLiteral("PAIE_QELBDD");
    auto Q = QELBdd::CreerRequete(P, QStringLiteral("SELECT NOM FROM [SALARIE] WHERE ID = 1"), true);
    ASSERT_EQ(Q->RecordCount(), 1);
    EXPECT_EQ(Q->FieldByName(QStringLiteral("NOM"))->AsString(), QStringLiteral("d'Artagnan"));
    EXPECT_EQ(QELBdd::CreerRequete(B.get(), QStringLiteral("SELECT * FROM SALARIE"), true)->RecordCount(), 3);
    // Not opened: the escapes of the SET part are undone, nothing is sent.
    auto U = QELBdd::CreerRequete(P, QStringLiteral("UPDATE SALARIE SET CODE = '[*]' WHERE NOM LIKE '[*]x'"), false);
    EXPECT_FALSE(U->Active());
    EXPECT_EQ(U->SQL(), QStringList{"UPDATE SALARIE SET CODE = '*' WHERE NOM LIKE '[*]x'"});

    {
        ErreursJournal Journal;
        EXPECT_THROW(QELBdd::CreerRequete(P, QStringLiteral("SELECT * FROM ABSENTE"), true), Exception);
        ASSERT_EQ(Journal.Lignes.size(), 2) << Journal.Lignes.join(u'\n').toStdString();
        EXPECT_EQ(Journal.Lignes.at(0), QStringLiteral("PAIE_QELBDD SELECT * FROM ABSENTE"));
        EXPECT_TRUE(Journal.Lignes.at(1).startsWith(QStringLiteral("Table inexistante")))
            << Journal.Lignes.at(1).toStdString();
    }

    // Read again, back on the same record; a row added meanwhile is there.
    auto R = QELBdd::CreerRequete(P, QStringLiteral("SELECT ID, NOM FROM SALARIE ORDER BY ID"), true);
    ASSERT_TRUE(R->Locate(QStringLiteral("ID"), 2));
    NouvelleConnexion()->Executer(QStringLiteral("INSERT INTO SALARIE (NOM) VALUES ('Ailleurs')"));
    QELBdd::RafraichirRequete(R.get(), QStringLiteral("ID"));
    EXPECT_EQ(R->RecordCount(), 4);
    EXPECT_EQ(R->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
    R->Last();
    QELBdd::RafraichirRequete(R.get(), QString());
    EXPECT_EQ(R->RecNo(), 1);
    // Bound to a database, closed; opened again by the refresh.
    QELBdd::AssignerDataBase(B.get(), {R.get()});
    EXPECT_FALSE(R->Active());
    EXPECT_EQ(R->DataBase(), B.get());
    QELBdd::RafraichirDataSets({R.get()});
    EXPECT_EQ(R->RecordCount(), 4);
    NouvelleConnexion()->Executer(QStringLiteral("DELETE FROM SALARIE WHERE NOM = 'Ailleurs'"));

    // Statements by name are rewritten: brackets, double quotes, backslash.
    QELBdd::Executer(P, QStringLiteral("UPDATE [SALARIE] SET CODE = \"x\\y\" WHERE ID = 3"));
    QELBdd::ExecuterSQL(P, QStringLiteral("DELETE * FROM SALARIE WHERE ID = 2"), false);
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT ID, CODE FROM SALARIE ORDER BY ID")), (QStringList{"1|12", "3|x\\y"}));
}

TEST_F(MariaDbQELBdd, UneTableSeCreeSeRemplitSeValideEtSeVide)
{
    auto B = BasePaie();
    const QString P = QStringLiteral("PAIE_QELBDD");
    auto T = QELBdd::CreerTable(P, QStringLiteral("SALARIE"), QString(), true, mcComplet);
    EXPECT_EQ(QELBdd::CompterNbEnregTable(T.get()), 3);
    EXPECT_FALSE(QELBdd::EstTableVide(T.get()));

    QELBdd::AjouterEnreg(T.get());
    EXPECT_EQ(T->State(), dsInsert);
    T->FieldByName(QStringLiteral("NOM"))->SetAsString(QStringLiteral("Nouveau"));
    T->FieldByName(QStringLiteral("CODE"))->SetAsString(QStringLiteral("N4"));
    QELBdd::ValiderEnreg(T.get());
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT NOM FROM SALARIE WHERE CODE = 'N4'")), QStringList{"Nouveau"});

    // A post the server refuses is logged with the table's name and raised.
    QELBdd::AjouterEnreg(T.get());
    T->FieldByName(QStringLiteral("CODE"))->SetAsString(QStringLiteral("12"));
    {
        ErreursJournal Journal;
        EXPECT_THROW(QELBdd::ValiderEnreg(T.get()), Exception);
        ASSERT_GE(Journal.Lignes.size(), 2) << Journal.Lignes.join(u'\n').toStdString();
        EXPECT_TRUE(Journal.Lignes.contains(QStringLiteral("ValiderEnreg | SALARIE")))
            << Journal.Lignes.join(u'\n').toStdString();
    }
    // The record being inserted is dropped, not deleted on the server.
    QELBdd::SupprimerEnreg(T.get());
    EXPECT_EQ(T->State(), dsBrowse);
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT COUNT(*) FROM SALARIE")), QStringList{"4"});

    // A row added elsewhere shows after the refresh.
    NouvelleConnexion()->Executer(QStringLiteral("INSERT INTO SALARIE (NOM, CODE) VALUES ('Ailleurs', 'A5')"));
    QELBdd::RafraichirTables({T.get()});
    EXPECT_EQ(T->RecordCount(), 5);
    QELBdd::AllerDernierEnreg(T.get());
    EXPECT_EQ(T->RecNo(), 5);

    QELBdd::ViderTable(T.get());
    EXPECT_TRUE(T->Active());
    EXPECT_TRUE(QELBdd::EstTableVide(T.get()));
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT COUNT(*) FROM SALARIE")), QStringList{"0"});

    // Only the fields asked for, in that order.
    auto C = QELBdd::CreerTable(P, QStringLiteral("SALARIE"), QString(), {QStringLiteral("CODE"), QStringLiteral("ID")},
                                true, mcComplet);
    ASSERT_EQ(C->FieldCount(), 2);
    EXPECT_EQ(C->Fields(0)->FieldName(), QStringLiteral("CODE"));
}

} // namespace
