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

// Gives each test a temporary folder and ways to reach the server: Connexion and BasePaie return
// logical databases for the functions under test, while separate connections prepare the tables
// and check the outcome independently.
class MariaDbQELBdd : public BaseMariaDb
{
protected:
    void SetUp() override
    {
        BaseMariaDb::SetUp();
        // Needed before Connexion is called, as it builds a database whose engine is of this
        // class.
        TQELMoteurMySQL::EnregistrerClasse();
        ASSERT_TRUE(Dossier.isValid());
    }

    // With Connecter false the database is returned unopened, either to be renamed before Open or
    // because its base does not exist on the server yet. The structure folder is the temporary
    // one, where BasePaie puts its file.
    std::unique_ptr<TQELDataBase> Connexion(const QString& NomBase, bool Connecter = true) const
    {
        return QELBdd::CreerConnexionMariaDB(NomBase, Serveur.Host, QString::number(Serveur.Port), Serveur.User,
                                             Serveur.Password, Dossier.path(), QString(), Connecter);
    }

    // Returns the full path of the file. The content is on disk by then, because f closes when it
    // goes out of scope, so the path can be handed to another process at once.
    QString EcrireFichier(const QString& Nom, const QByteArray& Contenu) const
    {
        const QString chemin = Dossier.filePath(Nom);
        QFile f(chemin);
        // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function that
        // returns nothing.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Contenu);
        return chemin;
    }

    // The tables of a base with their full definition, in name order.
    QStringList Schema(const QString& NomBase) const
    {
        // SHOW CREATE TABLE returns the table's name and then its definition, hence value(1). The
        // definitions start with CREATE TABLE and the name, so sorting them puts them in name
        // order and two bases can be compared list against list.
        auto c = NouvelleConnexion(NomBase);
        QStringList resultat;
        for (const QStringList& t : c->Lignes(QStringLiteral("SHOW TABLES")))
            resultat.append(c->Lignes(QStringLiteral("SHOW CREATE TABLE `") + t.first() + u'`').first().value(1));
        resultat.sort();
        return resultat;
    }

    // A database registered under the name PAIE_QELBDD, open, with a few
    // rows holding the characters that matter to a statement.
    std::unique_ptr<TQELDataBase> BasePaie()
    {
        // The name has to follow the pattern that the connection gives its structure file, "DB_" +
        // base + ".STRUCT", which the first test checks.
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
        // Left closed so that the name is set before Open. The by-name functions look the database
        // up as PAIE_QELBDD, so a test must keep the returned pointer for as long as it calls
        // them.
        auto b = Connexion(this->Base, false);
        b->SetDatabaseName(QStringLiteral("PAIE_QELBDD"));
        b->Open();
        NouvelleConnexion()->Executer(QStringLiteral(
            "CREATE TABLE SALARIE (ID INT AUTO_INCREMENT PRIMARY KEY, NOM VARCHAR(40), SALAIRE DECIMAL(12,4),"
            " CADRE VARCHAR(5), CODE VARCHAR(10), KEY IX_NOM_SALAIRE (NOM, SALAIRE), UNIQUE KEY UK_CODE (CODE));"
            "INSERT INTO SALARIE (NOM, SALAIRE, CADRE, CODE) VALUES"
            " ('d''Artagnan', 2500.5, 'vrai', '12'), ('C:\\\\temp\\\\', 1800, 'FAUX', 'abc'), ('\"guillemets\"', NULL, "
            "NULL, NULL)"));
        return b;
    }

    // Receives the structure files, scripts, options file and dump; QTemporaryDir deletes them
    // with the fixture.
    QTemporaryDir Dossier;
};

TEST_F(MariaDbQELBdd, UneConnexionMariaDBEstPreteAServir)
{
    auto base = Connexion(this->Base);
    EXPECT_TRUE(base->Connected());
    EXPECT_EQ(base->NomFichierStruct(), QStringLiteral("DB_") + this->Base + QStringLiteral(".STRUCT"));
    // Fatal, because the rest of the test has no meaning on another engine.
    ASSERT_NE(dynamic_cast<TQELMoteurMySQL*>(base->Moteur()), nullptr);
    QELBdd::ExecuterSQL(base.get(), QStringLiteral("CREATE TABLE T (ID INT)"));
    QELBdd::ExecuterSQL(base.get(), QStringLiteral("INSERT INTO T VALUES (1)"));
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT ID FROM T")), QStringList{"1"});

    // The port holds a letter o instead of a zero. As Connecter is false, the error comes from
    // converting the text and not from a connection attempt.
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
    // Not connected on purpose: the check on Connected() after the call shows that
    // ExecuterRequeteFichier opens the connection itself.
    auto base = Connexion(this->Base, false);
    const QString script = EcrireFichier(QStringLiteral("script.sql"),
                                         "-- trois instructions, la deuxieme en echec\n"
                                         "CREATE TABLE T (\n"
                                         "  ID INT PRIMARY KEY,\n"
                                         "  NOM VARCHAR(10)\n"
                                         ");\n"
                                         "\n"
                                         "INSERT INTO ABSENTE VALUES (1);\n"
                                         "INSERT INTO T VALUES (1, \"un\");\n"
                                         "INSERT INTO T VALUES (2, 'deux')\n");
    // Filled beforehand to show that the call replaces the text rather than adding to it: the
    // result must start with the server's error.
    QString erreurs = QStringLiteral("ancien");
    QELBdd::ExecuterRequeteFichier(base.get(), script, erreurs);
    EXPECT_TRUE(base->Connected());
    EXPECT_TRUE(erreurs.startsWith(QStringLiteral("Table inexistante"))) << erreurs.toStdString();
    // One failing statement gives exactly one error, so the comment line, the blank line and the
    // CREATE TABLE spread over several lines have not been taken for faulty statements.
    EXPECT_EQ(erreurs.count(QStringLiteral("(erreur MySQL")), 1) << erreurs.toStdString();
    // The statement after the failure ran, and so did the last one, which
    // has no semicolon.
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT ID, NOM FROM T ORDER BY ID")), (QStringList{"1|un", "2|deux"}));

    // A missing file is reported through erreurs, without an exception, whereas the null database
    // below throws.
    QELBdd::ExecuterRequeteFichier(base.get(), Dossier.filePath(QStringLiteral("absent.sql")), erreurs);
    EXPECT_EQ(erreurs,
              QStringLiteral("Fichier \"") + Dossier.filePath(QStringLiteral("absent.sql"))
                  + QStringLiteral("\" non trouvé !"));
    EXPECT_THROW(QELBdd::ExecuterRequeteFichier(nullptr, script, erreurs), Exception);
}

TEST_F(MariaDbQELBdd, UnSchemaExporteParMariadbDumpEstReproduitParCreerBase)
{
    // Both roles appear here: the source is connected, since its base exists, while the
    // destination further down stays closed until CreerBase has made its base.
    auto source = Connexion(this->Base);
    const QString definition = QStringLiteral(
        "CREATE TABLE SALARIE (ID INT AUTO_INCREMENT PRIMARY KEY, MATRICULE VARCHAR(10) NOT NULL DEFAULT '',"
        " NOM VARCHAR(60) COMMENT 'nom d''usage', SALAIRE DECIMAL(12,4) DEFAULT 0, ENTREE DATE,"
        " MAJ TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP, ACTIF TINYINT(1) DEFAULT 1,"
        " NOTE TEXT, PHOTO BLOB, UNIQUE KEY UK_MAT (MATRICULE), KEY IX_NOM (NOM, ENTREE DESC)) ENGINE=InnoDB;"
        "CREATE TABLE CONTRAT (ID INT PRIMARY KEY, ID_SALARIE INT NOT NULL, LIBELLE VARCHAR(30) DEFAULT "
        "'C:\\\\dossier',"
        " CONSTRAINT FK_SAL FOREIGN KEY (ID_SALARIE) REFERENCES SALARIE (ID) ON DELETE CASCADE) ENGINE=InnoDB;"
        "CREATE TABLE VIDE (X BIGINT UNSIGNED, Y DOUBLE, Z CHAR(3) CHARACTER SET latin1)");
    NouvelleConnexion()->Executer(definition);

    // The dump, as an administrator would make it; the password goes
    // through an options file, not the command line.
    const QString options =
        EcrireFichier(QStringLiteral("client.cnf"), "[client]\npassword=" + Serveur.Password.toUtf8() + "\n");
    // Keeps the password readable by the owner alone. The MariaDB clients also ignore an options
    // file that everyone may write to.
    QFile::setPermissions(options, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString dump = Dossier.filePath(QStringLiteral("schema.sql"));
    QProcess p;
    // Sends the dump straight to the file, which leaves the error output free to explain a failure
    // below.
    p.setStandardOutputFile(dump);
    // The client tools accept --defaults-file only as the first option, so it must stay at the
    // head of the list. The arguments go as a list, with no shell to split a path that holds
    // spaces.
    p.start(QStringLiteral("mariadb-dump"),
            {QStringLiteral("--defaults-file=") + options, QStringLiteral("--no-data"), QStringLiteral("-h"),
             Serveur.Host, QStringLiteral("-P"), QString::number(Serveur.Port), QStringLiteral("-u"), Serveur.User,
             this->Base});
    // False if the tool could not be started or is still running after 60 seconds; the exit code
    // means something only once this has succeeded.
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

    const QString copie = this->Base + QStringLiteral("_copie");
    auto destination = Connexion(copie, false);
    // Errors come back as text, and an empty text means that the base was made and the whole dump
    // went through.
    const QString erreurs = QELBdd::CreerBase(source.get(), destination.get(), copie, dump);
    EXPECT_TRUE(erreurs.isEmpty()) << erreurs.toStdString();
    const QStringList attendu = Schema(this->Base);
    // Checks that CONTRAT, SALARIE and VIDE were all read, since two empty lists would also be
    // equal.
    EXPECT_EQ(attendu.size(), 3);
    EXPECT_EQ(Schema(copie), attendu);
    // The character set belongs to the base itself and does not appear in the table definitions,
    // so it is read separately.
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT DEFAULT_CHARACTER_SET_NAME FROM INFORMATION_SCHEMA.SCHEMATA WHERE "
                                        "SCHEMA_NAME = '")
                         + copie + u'\''),
              QStringList{"utf8mb4"});
    // The copy is not the fixture's own base, so the test closes its connection and drops it
    // itself.
    destination->Close();
    Serveur.DropDatabase(copie);
}

TEST_F(MariaDbQELBdd, CreerBaseNePeutPasExecuterCeQueLeNomContient)
{
    auto source = Connexion(this->Base);
    // Set between plain backquotes, this name would close the quoting after the q and go on with a
    // second statement dropping the fixture's base. Quoted properly, with its backquotes doubled,
    // it is one long name.
    const QString nom = QStringLiteral("q`; DROP DATABASE `") + this->Base;
    // With no destination and no script, CreerBase just makes the base through the source
    // connection.
    EXPECT_TRUE(QELBdd::CreerBase(source.get(), nullptr, nom, QString()).isEmpty());
    // The base still exists, and one with the whole odd name was made.
    EXPECT_TRUE(dynamic_cast<TQELMoteurMySQL*>(source->Moteur())->BaseDeDonneesExiste(this->Base));
    // The base is looked up in lower case, the form in which it was created.
    EXPECT_TRUE(dynamic_cast<TQELMoteurMySQL*>(source->Moteur())->BaseDeDonneesExiste(nom.toLower()));
    // The name holds backquotes itself, so the clean-up needs NomQuote as well.
    NouvelleConnexion()->Executer(QStringLiteral("DROP DATABASE ") + TQELMoteurMySQL::NomQuote(nom.toLower()));
}

TEST_F(MariaDbQELBdd, SeulesLesTablesTemporairesSontDetruites)
{
    auto base = Connexion(this->Base);
    NouvelleConnexion()->Executer(QStringLiteral("CREATE TABLE TMP_A (X INT); CREATE TABLE SALARIE (X INT)"));
    QELBdd::DetruireTableTemp(base.get(), QStringLiteral("TMP_A"));
    // Absent: nothing happens.
    QELBdd::DetruireTableTemp(base.get(), QStringLiteral("TMP_A"));
    // The names vary the case of the prefix, the separators and the control characters. The one
    // with a zero character is joined from pieces, because a C string literal would end at that
    // character.
    const QString refuses[] = {"SALARIE",        "tmp_a",    "TMP_A`, `SALARIE",
                               "TMP_A, SALARIE", "",         QStringLiteral("TMP_A") + QChar(0) + "X",
                               "TMP_A\nX",       "TMP_A\tX", "TMP_A\x7F"};
    for (const QString& nom : refuses) {
        try {
            QELBdd::DetruireTableTemp(base.get(), nom);
            // A name that starts with TMP_ may be either refused or taken as a single quoted name
            // for which no table exists; both are accepted here. The others must throw. What
            // counts in either case is checked after the loop: SALARIE is still there.
            if (nom.startsWith(QLatin1String("TMP_")))
                continue;
            ADD_FAILURE() << nom.toStdString() << " : accepté";
        } catch (const EDetruireTableTemp& e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Nom de table temporaire incorrect \"") + nom + QStringLiteral("\" ! "));
        }
    }
    // The table was created as SALARIE and this server lists it in lower case.
    EXPECT_EQ(LireLignes(QStringLiteral("SHOW TABLES")), QStringList{"salarie"});
}

TEST_F(MariaDbQELBdd, LesTestsDExistenceLisentLesValeursSansQuEllesChangentLaRequete)
{
    auto b = BasePaie();
    struct Cas
    {
        QString Champ;
        QString Valeur;
        bool Existe;
    };
    const Cas table[] = {
        {"NOM", "d'Artagnan", true}, {"NOM", "C:\\temp\\", true},          {"NOM", "\"guillemets\"", true},
        {"nom", "D'ARTAGNAN", true}, {"NOM", "x\") OR (\"1\"=\"1", false}, {"NOM", "x') OR ('1'='1", false},
        {"NOM", "\\", false},        {"NOM", "C:\\temp\\\\", false},       {"NOM", "", false},
    };
    for (const Cas& c : table) {
        // Each case runs through both forms, by pointer and by database name, which must agree.
        EXPECT_EQ(QELBdd::ExisteValeur(b.get(), QStringLiteral("SALARIE"), c.Champ, c.Valeur), c.Existe)
            << c.Valeur.toStdString();
        EXPECT_EQ(QELBdd::ExisteValeur(QStringLiteral("PAIE_QELBDD"), QStringLiteral("SALARIE"), c.Champ, c.Valeur),
                  c.Existe)
            << c.Valeur.toStdString();
    }
    EXPECT_TRUE(QELBdd::ExisteValeur(b.get(), QStringLiteral("SALARIE"), QStringLiteral("ID"), 2));
    EXPECT_FALSE(
        QELBdd::ExisteValeur(QStringLiteral("PAIE_QELBDD"), QStringLiteral("SALARIE"), QStringLiteral("ID"), 9));

    // Names are quoted: one made to carry SQL is refused, or names no
    // column or table at all; its SQL never runs (it would find a row).
    const QString nomsPieges[] = {"NOM`) OR (1=1) OR (`NOM", "NOM) OR (1=1", "NOM\" OR \"1\"=\"1",
                                  "SALARIE; DROP",           "[NOM]",        ""};
    // Each name is tried first as a column and then as a table, since the two take different
    // places in the statement.
    for (const QString& nom : nomsPieges) {
        EXPECT_THROW(QELBdd::ExisteValeur(b.get(), QStringLiteral("SALARIE"), nom, QStringLiteral("x")), Exception)
            << nom.toStdString();
        EXPECT_THROW(QELBdd::ExisteValeur(b.get(), nom, QStringLiteral("NOM"), 1), Exception) << nom.toStdString();
    }
    EXPECT_THROW(QELBdd::ExisteValeur(b.get(), QStringLiteral("SALARIE"), QStringLiteral("NOM`) OR (1=1) OR (`NOM"),
                                      QStringLiteral("x")),
                 TQELDALException);
    // A quoted name may hold blanks and a reserved word.
    NouvelleConnexion()->Executer(
        QStringLiteral("CREATE TABLE `MA TABLE` (`ORDER` INT); INSERT INTO `MA TABLE` VALUES (4)"));
    // ORDER is a reserved word and MA TABLE holds a blank, so this statement is valid only with
    // both names quoted.
    EXPECT_TRUE(QELBdd::ExisteValeur(b.get(), QStringLiteral("MA TABLE"), QStringLiteral("ORDER"), 4));
    // A dot separates base and table, so this reads as the table SALARIE of that base and not as
    // one name with a dot in it.
    EXPECT_TRUE(QELBdd::ExisteValeur(b.get(), this->Base + QStringLiteral(".SALARIE"), QStringLiteral("ID"), 1));

    EXPECT_TRUE(QELBdd::ExisteTable(b.get(), QStringLiteral("SALARIE")));
    EXPECT_FALSE(QELBdd::ExisteTable(b.get(), QStringLiteral("ABSENTE")));
    EXPECT_FALSE(QELBdd::ExisteTable(b.get(), QStringLiteral("x' OR '1'='1")));
    EXPECT_TRUE(QELBdd::ExisteTable(QStringLiteral("PAIE_QELBDD"), QStringLiteral("SALARIE")));
    EXPECT_FALSE(QELBdd::ExisteTable(QStringLiteral("PAIE_QELBDD"), QStringLiteral("ABSENTE")));
    EXPECT_FALSE(QELBdd::ExisteTable(QStringLiteral("PAIE_QELBDD"), QStringLiteral("SALARIE; DROP TABLE SALARIE")));
    // An unknown database name gives false here, whereas CompterNbEnregTable throws for the same
    // name.
    EXPECT_FALSE(QELBdd::ExisteTable(QStringLiteral("BASE_INCONNUE"), QStringLiteral("SALARIE")));
    EXPECT_TRUE(QELBdd::ExisteChamp(b.get(), QStringLiteral("SALARIE"), QStringLiteral("SALAIRE")));
    EXPECT_FALSE(QELBdd::ExisteChamp(b.get(), QStringLiteral("SALARIE"), QStringLiteral("PRENOM")));
    // Names are compared exactly, never read as patterns.
    NouvelleConnexion()->Executer(QStringLiteral("CREATE TABLE TMPXA (AXB INT)"));
    // TMPXA and AXB are chosen so that TMP_A and A_B would match them in a LIKE, where the
    // underscore stands for any one character. They must be found under their exact names and
    // missed under the patterns below.
    EXPECT_TRUE(QELBdd::ExisteTable(b.get(), QStringLiteral("TMPXA")));
    EXPECT_TRUE(QELBdd::ExisteChamp(b.get(), QStringLiteral("TMPXA"), QStringLiteral("AXB")));
    EXPECT_TRUE(QELBdd::ExisteChamp(b.get(), this->Base + QStringLiteral(".TMPXA"), QStringLiteral("AXB")));
    for (const QString& motif : {QStringLiteral("TMP_A"), QStringLiteral("%"), QStringLiteral("?"), QStringLiteral("*"),
                                 QStringLiteral("TMP%"), QStringLiteral("TMP\\_A")}) {
        EXPECT_FALSE(QELBdd::ExisteTable(b.get(), motif)) << motif.toStdString();
        EXPECT_FALSE(QELBdd::ExisteTable(QStringLiteral("PAIE_QELBDD"), motif)) << motif.toStdString();
    }
    for (const QString& motif : {QStringLiteral("A_B"), QStringLiteral("%"), QStringLiteral("?"), QStringLiteral("A*")})
        EXPECT_FALSE(QELBdd::ExisteChamp(b.get(), QStringLiteral("TMPXA"), motif)) << motif.toStdString();
    // An index on two columns exists as much as the primary key.
    EXPECT_TRUE(QELBdd::ExisteIndex(b.get(), QStringLiteral("SALARIE"), QStringLiteral("IX_NOM_SALAIRE")));
    // PRIMARY is the name the server itself gives to a primary key, whatever the CREATE TABLE
    // said.
    EXPECT_TRUE(QELBdd::ExisteIndex(b.get(), QStringLiteral("SALARIE"), QStringLiteral("PRIMARY")));
    EXPECT_FALSE(QELBdd::ExisteIndex(b.get(), QStringLiteral("SALARIE"), QStringLiteral("IX_ABSENT")));
    // The clause is complete SQL text, WHERE included. Row 1 earns 2500.5, so it passes 2000 but
    // not 3000; the null salary of row 3 satisfies neither comparison.
    EXPECT_TRUE(QELBdd::ExisteClause(b.get(), QStringLiteral("SALARIE"), QStringLiteral("WHERE SALAIRE > 2000")));
    EXPECT_FALSE(QELBdd::ExisteClause(QStringLiteral("PAIE_QELBDD"), QStringLiteral("SALARIE"),
                                      QStringLiteral("WHERE SALAIRE > 3000")));
    // The three starting rows are still there after all the odd names and values tried above.
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT COUNT(*) FROM SALARIE")), QStringList{"3"});
}

TEST_F(MariaDbQELBdd, CompteursEtValeursDeChamps)
{
    auto b = BasePaie();
    EXPECT_EQ(QELBdd::CompterNbEnregTable(b.get(), QStringLiteral("SALARIE")), 3);
    EXPECT_EQ(QELBdd::CompterNbEnregTable(QStringLiteral("PAIE_QELBDD"), QStringLiteral("SALARIE")), 3);
    EXPECT_EQ(QELBdd::CompterNbEnregRequete(b.get(), QStringLiteral("SELECT * FROM SALARIE WHERE ID < 3")), 2);
    // A query without rows counts as 0, not as an error.
    EXPECT_EQ(QELBdd::CompterNbEnregRequete(QStringLiteral("PAIE_QELBDD"),
                                            QStringLiteral("SELECT * FROM SALARIE WHERE 1 = 0")),
              0);
    // A count has no value to stand for "no such database", so this one throws.
    EXPECT_THROW(QELBdd::CompterNbEnregTable(QStringLiteral("BASE_INCONNUE"), QStringLiteral("SALARIE")),
                 TQELDALException);

    const QString p = QStringLiteral("PAIE_QELBDD"), t = QStringLiteral("SALARIE");
    // The arguments are the table, the field searched, the value sought and the field returned:
    // the row whose NOM is d'Artagnan has CODE "12".
    EXPECT_EQ(QELBdd::RecupererValeurChampStr(b.get(), t, QStringLiteral("NOM"), QStringLiteral("d'Artagnan"),
                                              QStringLiteral("CODE")),
              QStringLiteral("12"));
    EXPECT_EQ(QELBdd::RecupererValeurChampStr(p, t, QStringLiteral("ID"), 2, QStringLiteral("NOM")),
              QStringLiteral("C:\\temp\\"));
    // No row matches, and the text form answers with an empty string.
    EXPECT_EQ(QELBdd::RecupererValeurChampStr(p, t, QStringLiteral("NOM"), QStringLiteral("x\") OR (\"1\"=\"1"),
                                              QStringLiteral("CODE")),
              QString());
    // Currency keeps four decimals in an integer scaled by 10000, so 2500.5 is 25005000 in raw
    // form.
    EXPECT_EQ(
        QELBdd::RecupererValeurChampCurr(p, t, QStringLiteral("CODE"), QStringLiteral("12"), QStringLiteral("SALAIRE")),
        Currency::FromRaw(25005000));
    // Row 3 exists but its SALAIRE is null, which reads as zero.
    EXPECT_EQ(
        QELBdd::RecupererValeurChampCurr(p, t, QStringLiteral("ID"), QStringLiteral("3"), QStringLiteral("SALAIRE")),
        Currency());
    EXPECT_EQ(
        QELBdd::RecupererValeurChampInteger(p, t, QStringLiteral("ID"), QStringLiteral("1"), QStringLiteral("CODE")),
        12);
    // No row has id 9, so the result is 0; a caller cannot tell this from a stored 0. A row whose
    // text is not a number, like "abc" in row 2 below, throws instead.
    EXPECT_EQ(
        QELBdd::RecupererValeurChampInteger(p, t, QStringLiteral("ID"), QStringLiteral("9"), QStringLiteral("CODE")),
        0);
    EXPECT_THROW(
        QELBdd::RecupererValeurChampInteger(p, t, QStringLiteral("ID"), QStringLiteral("2"), QStringLiteral("CODE")),
        EConvertError);
    // The field is text: "vrai" is true, "FAUX" is false, and the null of row 3 counts as false.
    EXPECT_TRUE(QELBdd::ValeurEstChampBoolean(p, t, QStringLiteral("ID"), 1, QStringLiteral("CADRE")));
    EXPECT_FALSE(QELBdd::ValeurEstChampBoolean(p, t, QStringLiteral("ID"), 2, QStringLiteral("CADRE")));
    EXPECT_FALSE(QELBdd::ValeurEstChampBoolean(p, t, QStringLiteral("NOM"), QStringLiteral("\"guillemets\""),
                                               QStringLiteral("CADRE")));
}

TEST_F(MariaDbQELBdd, ExecuterSQLInsertParLeNomDeLaBase)
{
    auto b = BasePaie();
    const QString p = QStringLiteral("PAIE_QELBDD");
    // Written in the program's dialect: double-quoted texts, brackets.
    EXPECT_EQ(QELBdd::ExecuterSQLInsert(p, QStringLiteral(" insert into [SALARIE] (NOM) VALUES (\"C:\\x\")"), true), 4);
    // With false the call returns -1 in place of the new id, yet the row is inserted, as the
    // reading below shows. The call before it, with true, returned the id 4 and took a leading
    // blank and a lower-case verb.
    EXPECT_EQ(QELBdd::ExecuterSQLInsert(p, QStringLiteral("INSERT INTO SALARIE (NOM) VALUES ('cinq')"), false), -1);
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT NOM FROM SALARIE WHERE ID >= 4 ORDER BY ID")),
              (QStringList{"C:\\x", "cinq"}));
    // The verb must be a whole word followed by something: INSERT alone and INSERTINTO are both
    // refused, as are other statements and an empty text.
    const QString refusees[] = {"INSERT", "INSERTINTO SALARIE (NOM) VALUES ('x')", "UPDATE SALARIE SET NOM = 'x'",
                                "SELECT 1", ""};
    for (const QString& r : refusees) {
        try {
            QELBdd::ExecuterSQLInsert(p, r, true);
            ADD_FAILURE() << r.toStdString() << " : accepté";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("ExecuterSQLInsert: Requête ne correspond pas à une requête d'insertion !"));
        }
    }
    // The 3 starting rows and the 2 accepted insertions; the refused statements have added
    // nothing.
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT COUNT(*) FROM SALARIE")), QStringList{"5"});
}

TEST_F(MariaDbQELBdd, DetruireTableTempParLeNomDeLaBase)
{
    auto b = BasePaie();
    NouvelleConnexion()->Executer(QStringLiteral("CREATE TABLE TMP_B (X INT)"));
    // The form by database name tells whether a table was dropped: true the first time, false once
    // it is gone.
    EXPECT_TRUE(QELBdd::DetruireTableTemp(QStringLiteral("PAIE_QELBDD"), QStringLiteral("TMP_B")));
    EXPECT_FALSE(QELBdd::DetruireTableTemp(QStringLiteral("PAIE_QELBDD"), QStringLiteral("TMP_B")));
    for (const QString& nom : {QStringLiteral("tmp_b"), QStringLiteral("SALARIE"), QStringLiteral("TMP_B`, `SALARIE")})
        EXPECT_THROW(QELBdd::DetruireTableTemp(QStringLiteral("PAIE_QELBDD"), nom), EDetruireTableTemp)
            << nom.toStdString();
    EXPECT_EQ(LireLignes(QStringLiteral("SHOW TABLES")), QStringList{"salarie"});
}

TEST_F(MariaDbQELBdd, UnAutreUtilisateurAuTravailSurLaBaseEstVu)
{
    // Left closed so that the name can be set before Open.
    auto b = Connexion(this->Base, false);
    // The connections are counted by the base's name on the server.
    b->SetDatabaseName(this->Base);
    b->Open();
    // This connection alone (the counting statement is its own work).
    EXPECT_EQ(QELBdd::CompterNbUtilisateurConnecteDossierWeb(b.get()), 1);
    EXPECT_FALSE(QELBdd::UtilisateurEstConnecteWeb(b.get()));
    // An idle connection on the base does not count.
    auto oisive = NouvelleConnexion();
    // Connecter makes the session exist on the server, so the check that follows is about a real
    // idle connection.
    oisive->Connecter();
    EXPECT_FALSE(QELBdd::UtilisateurEstConnecteWeb(b.get()));

    // A connection running a long statement on the base does.
    auto occupee = NouvelleConnexion();
    occupee->Connecter();
    // Read before the thread starts, because from then on the connection is busy with its
    // statement and belongs to that thread.
    const qint64 id = occupee->IdSession();
    // An exception leaving a thread function would end the whole program. The KILL below may make
    // Executer throw, so it is caught here and ignored.
    std::thread fil([&] {
        try {
            occupee->Executer(QStringLiteral("SELECT SLEEP(60)"));
        } catch (const std::exception&) { }
    });
    // The thread may not have sent its statement yet, so the check is repeated until it succeeds.
    // The 20-second limit stays below the 60 seconds of SLEEP, so the statement is still running
    // while the loop looks for it.
    QElapsedTimer chrono;
    chrono.start();
    bool vu = false;
    while (!vu && chrono.elapsed() < 20000)
        vu = QELBdd::UtilisateurEstConnecteWeb(b.get());
    // Ends the statement but not its connection. Without it, join would wait for the rest of the
    // 60 seconds. The result is checked only after join, once the thread is finished.
    NouvelleConnexion()->Executer(QStringLiteral("KILL QUERY %1").arg(id));
    fil.join();
    EXPECT_TRUE(vu);
}

// The error lines the data layer writes while it lives.
class ErreursJournal
{
public:
    // The receiver is shared by the whole data layer, so one such object should live at a time.
    // The function keeps a pointer to this object, which therefore must not be moved or copied.
    ErreursJournal()
    {
        QELDALJournal::SetRecepteur([this](bool Erreur, const QString&, const QString& Texte) {
            if (Erreur)
                Lignes.append(Texte);
        });
    }
    // Without this the journal would go on calling a function that points to a destroyed object.
    // It leaves no receiver at all, not the one set before.
    ~ErreursJournal() { QELDALJournal::SetRecepteur({}); }
    // The texts in the order they were written; lines that are not errors are passed over.
    QStringList Lignes;
};

TEST_F(MariaDbQELBdd, LesRequetesDuProgrammeSOuvrentEtSExecutentParLeNomDeLaBase)
{
    auto b = BasePaie();
    const QString p = QStringLiteral("PAIE_QELBDD");
    auto q = QELBdd::CreerRequete(p, QStringLiteral("SELECT NOM FROM [SALARIE] WHERE ID = 1"), true);
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName(QStringLiteral("NOM"))->AsString(), QStringLiteral("d'Artagnan"));
    EXPECT_EQ(QELBdd::CreerRequete(b.get(), QStringLiteral("SELECT * FROM SALARIE"), true)->RecordCount(), 3);
    // Not opened: the escapes of the SET part are undone, nothing is sent.
    auto u = QELBdd::CreerRequete(p, QStringLiteral("UPDATE SALARIE SET CODE = '[*]' WHERE NOM LIKE '[*]x'"), false);
    // The last argument of CreerRequete was false, so the query holds its text without having been
    // run.
    EXPECT_FALSE(u->Active());
    EXPECT_EQ(u->SQL(), QStringList{"UPDATE SALARIE SET CODE = '*' WHERE NOM LIKE '[*]x'"});

    {
        ErreursJournal journal;
        EXPECT_THROW(QELBdd::CreerRequete(p, QStringLiteral("SELECT * FROM ABSENTE"), true), Exception);
        // Two lines for one failure: first the database name with the statement, then the server's
        // message. The count is fatal because both are read by position.
        ASSERT_EQ(journal.Lignes.size(), 2) << journal.Lignes.join(u'\n').toStdString();
        EXPECT_EQ(journal.Lignes.at(0), QStringLiteral("PAIE_QELBDD SELECT * FROM ABSENTE"));
        EXPECT_TRUE(journal.Lignes.at(1).startsWith(QStringLiteral("Table inexistante")))
            << journal.Lignes.at(1).toStdString();
    }

    // Read again, back on the same record; a row added meanwhile is there.
    auto r = QELBdd::CreerRequete(p, QStringLiteral("SELECT ID, NOM FROM SALARIE ORDER BY ID"), true);
    ASSERT_TRUE(r->Locate(QStringLiteral("ID"), 2));
    // Goes through another connection, so the open query cannot know of the fourth row until it is
    // read again.
    NouvelleConnexion()->Executer(QStringLiteral("INSERT INTO SALARIE (NOM) VALUES ('Ailleurs')"));
    // The field named here is used to find the current record again: the query was on ID 2 and is
    // on ID 2 afterwards, among 4 rows.
    QELBdd::RafraichirRequete(r.get(), QStringLiteral("ID"));
    EXPECT_EQ(r->RecordCount(), 4);
    EXPECT_EQ(r->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
    r->Last();
    // With no key field there is nothing to search by, so the query goes from the last record back
    // to the first.
    QELBdd::RafraichirRequete(r.get(), QString());
    EXPECT_EQ(r->RecNo(), 1);
    // Bound to a database, closed; opened again by the refresh.
    QELBdd::AssignerDataBase(b.get(), {r.get()});
    EXPECT_FALSE(r->Active());
    EXPECT_EQ(r->DataBase(), b.get());
    QELBdd::RafraichirDataSets({r.get()});
    EXPECT_EQ(r->RecordCount(), 4);
    // Removes the added row so that the final reading depends on the two statements below alone.
    NouvelleConnexion()->Executer(QStringLiteral("DELETE FROM SALARIE WHERE NOM = 'Ailleurs'"));

    // Statements by name are rewritten: brackets, double quotes, backslash.
    QELBdd::Executer(p, QStringLiteral("UPDATE [SALARIE] SET CODE = \"x\\y\" WHERE ID = 3"));
    // The star after DELETE belongs to the program's dialect and must be gone before the statement
    // reaches the server. With row 2 deleted, ids 1 and 3 remain.
    QELBdd::ExecuterSQL(p, QStringLiteral("DELETE * FROM SALARIE WHERE ID = 2"), false);
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT ID, CODE FROM SALARIE ORDER BY ID")), (QStringList{"1|12", "3|x\\y"}));
}

TEST_F(MariaDbQELBdd, UneTableSeCreeSeRemplitSeValideEtSeVide)
{
    auto b = BasePaie();
    const QString p = QStringLiteral("PAIE_QELBDD");
    auto t = QELBdd::CreerTable(p, QStringLiteral("SALARIE"), QString(), true, mcComplet);
    EXPECT_EQ(QELBdd::CompterNbEnregTable(t.get()), 3);
    EXPECT_FALSE(QELBdd::EstTableVide(t.get()));

    // Only opens a new record in the table; the server receives it with ValiderEnreg, as the
    // reading after that call confirms.
    QELBdd::AjouterEnreg(t.get());
    EXPECT_EQ(t->State(), dsInsert);
    t->FieldByName(QStringLiteral("NOM"))->SetAsString(QStringLiteral("Nouveau"));
    t->FieldByName(QStringLiteral("CODE"))->SetAsString(QStringLiteral("N4"));
    QELBdd::ValiderEnreg(t.get());
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT NOM FROM SALARIE WHERE CODE = 'N4'")), QStringList{"Nouveau"});

    // A post the server refuses is logged with the table's name and raised.
    QELBdd::AjouterEnreg(t.get());
    // CODE "12" already belongs to d'Artagnan and UK_CODE allows no duplicate, so the server
    // rejects the row.
    t->FieldByName(QStringLiteral("CODE"))->SetAsString(QStringLiteral("12"));
    {
        ErreursJournal journal;
        EXPECT_THROW(QELBdd::ValiderEnreg(t.get()), Exception);
        ASSERT_GE(journal.Lignes.size(), 2) << journal.Lignes.join(u'\n').toStdString();
        EXPECT_TRUE(journal.Lignes.contains(QStringLiteral("ValiderEnreg | SALARIE")))
            << journal.Lignes.join(u'\n').toStdString();
    }
    // The record being inserted is dropped, not deleted on the server.
    QELBdd::SupprimerEnreg(t.get());
    // The refused post had left the table in insertion; leaving it that way would hinder the
    // refresh that follows. The 4 rows are the 3 starting ones and N4.
    EXPECT_EQ(t->State(), dsBrowse);
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT COUNT(*) FROM SALARIE")), QStringList{"4"});

    // A row added elsewhere shows after the refresh.
    NouvelleConnexion()->Executer(QStringLiteral("INSERT INTO SALARIE (NOM, CODE) VALUES ('Ailleurs', 'A5')"));
    QELBdd::RafraichirTables({t.get()});
    EXPECT_EQ(t->RecordCount(), 5);
    QELBdd::AllerDernierEnreg(t.get());
    EXPECT_EQ(t->RecNo(), 5);

    // Empties the table on the server as well as in the dataset, and leaves it open for the checks
    // below.
    QELBdd::ViderTable(t.get());
    EXPECT_TRUE(t->Active());
    EXPECT_TRUE(QELBdd::EstTableVide(t.get()));
    EXPECT_EQ(LireLignes(QStringLiteral("SELECT COUNT(*) FROM SALARIE")), QStringList{"0"});

    // Only the fields asked for, in that order.
    auto c = QELBdd::CreerTable(p, QStringLiteral("SALARIE"), QString(), {QStringLiteral("CODE"), QStringLiteral("ID")},
                                true, mcComplet);
    // Fatal, since Fields(0) is read next. In the table CODE comes after ID, so finding it first
    // shows that the requested order was followed.
    ASSERT_EQ(c->FieldCount(), 2);
    EXPECT_EQ(c->Fields(0)->FieldName(), QStringLiteral("CODE"));
}

} // namespace
