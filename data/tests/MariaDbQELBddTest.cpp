// The procedural interface on the private server: connections, scripts,
// temporary tables, base creation.
#include "BaseMariaDbTest.h"
#include "data/QELBdd.h"
#include "data/QELDataBase.h"
#include "data/QELMoteurMySQL.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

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
    EXPECT_EQ(Erreurs, QStringLiteral("Fichier \"") + Dossier.filePath(QStringLiteral("absent.sql"))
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
        "CREATE TABLE CONTRAT (ID INT PRIMARY KEY, ID_SALARIE INT NOT NULL, LIBELLE VARCHAR(30) DEFAULT 'C:\\\\dossier',"
        " CONSTRAINT FK_SAL FOREIGN KEY (ID_SALARIE) REFERENCES SALARIE (ID) ON DELETE CASCADE) ENGINE=InnoDB;"
        "CREATE TABLE VIDE (X BIGINT UNSIGNED, Y DOUBLE, Z CHAR(3) CHARACTER SET latin1)");
    NouvelleConnexion()->Executer(Definition);

    // The dump, as an administrator would make it; the password goes
    // through an options file, not the command line.
    const QString Options = EcrireFichier(QStringLiteral("client.cnf"),
                                          "[client]\npassword=" + Serveur.Password.toUtf8() + "\n");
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
    const QString Refuses[] = {"SALARIE", "tmp_a", "TMP_A`, `SALARIE", "TMP_A, SALARIE", ""};
    for (const QString& Nom : Refuses) {
        try {
            QELBdd::DetruireTableTemp(Base.get(), Nom);
            if (Nom.startsWith(QLatin1String("TMP_")))
                continue;
            ADD_FAILURE() << Nom.toStdString() << " : accepté";
        } catch (const EDetruireTableTemp& E) {
            EXPECT_EQ(E.Message(), QStringLiteral("Nom de table temporaire incorrect \"") + Nom + QStringLiteral("\" ! "));
        }
    }
    EXPECT_EQ(LireLignes(QStringLiteral("SHOW TABLES")), QStringList{"salarie"});
}

} // namespace
