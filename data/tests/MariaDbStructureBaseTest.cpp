// Bases made and completed from structure files on the private server,
// checked through information_schema on a connection of the test's own.
#include "data/engines/mysql/QELStructureBase.h"
#include "data/tests/BaseMariaDbTest.h"
#include "testsupport/data/StructureMariaDb.h"

#include <gtest/gtest.h>

namespace {

// Every kind of field, default and index a structure file may declare.
const QStringList StructureComplete = {
    QStringLiteral("#STRUCTURE - VERSION:3"),
    QStringLiteral("SALARIE;SAL_ID;AUTOINC;4;N;O;"),
    QStringLiteral("SALARIE;SAL_NOM;VARCHAR;40;O;O;\"\""),
    QStringLiteral("SALARIE;SAL_VILLE;VARCHAR;60;O;O;L'Haÿ-les-Roses"),
    QStringLiteral("SALARIE;SAL_CHEMIN;VARCHAR;60;O;O;C:\\Paie\\"),
    QStringLiteral("SALARIE;SAL_MEMO;MEMO;0;O;O;\"\""),
    QStringLiteral("SALARIE;SAL_B_ACTIF;BOOLEAN;1;N;O;VRAI"),
    QStringLiteral("SALARIE;SAL_B_SORTI;BOOLEAN;1;N;O;FAUX"),
    QStringLiteral("SALARIE;SAL_I_AGE;SMALLINT;2;N;O;0"),
    QStringLiteral("SALARIE;SAL_I_NB;INTEGER;4;N;O;-1"),
    QStringLiteral("SALARIE;SAL_GRAND;BIGINT;8;N;N;"),
    QStringLiteral("SALARIE;SAL_R_TAUX;DECIMAL;8;N;O;0,5"),
    QStringLiteral("SALARIE;SAL_COEF;DOUBLE;8;N;O;1,25"),
    QStringLiteral("SALARIE;SAL_HORO;TIMESTAMP;8;N;N;NULL"),
    QStringLiteral("SALARIE;SAL_JOUR;DATE;8;N;N;"),
    QStringLiteral("SALARIE;SAL_PHOTO;BLOB;0;N;N;"),
    QStringLiteral("PARAM;PD_CLE;VARCHAR;50;N;O;\"\""),
    QStringLiteral("PARAM;PD_VALEUR;VARCHAR;255;O;O;\"\""),
    QStringLiteral("#INDEX"),
    QStringLiteral("SALARIE;PrimaryKey;P;SAL_ID;A"),
    QStringLiteral("SALARIE;NOM_VILLE;I;SAL_NOM;A;SAL_VILLE;D"),
    QStringLiteral("SALARIE;CleUnique;U;SAL_NOM;A;SAL_I_AGE;A"),
    QStringLiteral("PARAM;PRIMARY;P;PD_CLE;A"),
};

class MariaDbStructureBase : public qeltest::BaseMariaDb
{
protected:
    void SetUp() override
    {
        BaseMariaDb::SetUp();
        Cnx = NouvelleConnexion(QString());
        // A base name of the test's own that does not exist yet.
        Nouvelle = Base + QStringLiteral("_n");
    }
    void TearDown() override
    {
        Serveur.DropDatabase(Nouvelle);
        BaseMariaDb::TearDown();
    }
    std::unique_ptr<TQELConnexionMySQL> Cnx;
    QString Nouvelle;
};

} // namespace

// A missing base is made with every table, column and index of its file,
// and a second run finds nothing left to do.
TEST_F(MariaDbStructureBase, BaseAbsenteFaiteCommeLeFichierPuisRienARefaire)
{
    const QStringList faites = QELStructureBase::CreerOuCompleter(*Cnx, Nouvelle, StructureComplete);
    EXPECT_EQ(faites.size(), 3) << faites.join(u'\n').toStdString();
    EXPECT_EQ(qeltest::EcartsStructure(Serveur, Nouvelle, StructureComplete), QStringList());
    EXPECT_EQ(QELStructureBase::CreerOuCompleter(*Cnx, Nouvelle, StructureComplete), QStringList());

    // An insert naming one column gets every default, the id from the server.
    Cnx->Executer(QStringLiteral("INSERT INTO `%1`.SALARIE (SAL_NOM) VALUES ('Dupont')").arg(Nouvelle));
    const QList<QStringList> l = Cnx->Lignes(
        QStringLiteral(
            "SELECT SAL_ID, SAL_VILLE, SAL_CHEMIN, SAL_MEMO, SAL_B_ACTIF, SAL_B_SORTI, SAL_I_NB, SAL_R_TAUX, "
            "SAL_COEF FROM `%1`.SALARIE")
            .arg(Nouvelle));
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(l[0], (QStringList{"1", "L'Haÿ-les-Roses", "C:\\Paie\\", "", "1", "0", "-1", "0.5000", "1.25"}));
    // Booleans are signed: the program writes -1 for true.
    Cnx->Executer(QStringLiteral("UPDATE `%1`.SALARIE SET SAL_B_SORTI = -1").arg(Nouvelle));
    EXPECT_EQ(Cnx->Lignes(QStringLiteral("SELECT SAL_B_SORTI FROM `%1`.SALARIE").arg(Nouvelle))[0][0], "-1");
}

// An older base gets the new tables, columns and indexes; its rows, its
// own columns and tables and a column whose type differs stay as they were.
TEST_F(MariaDbStructureBase, BaseAncienneCompleteeSansRienPerdre)
{
    Cnx->Executer(QStringLiteral("CREATE DATABASE `%1`").arg(Nouvelle));
    Cnx->Executer(QStringLiteral("CREATE TABLE `%1`.salarie (SAL_NOM VARCHAR(10) NOT NULL, SAL_PERSO INT, "
                                 "KEY NOM_VILLE (SAL_NOM))")
                      .arg(Nouvelle));
    Cnx->Executer(QStringLiteral("CREATE TABLE `%1`.A_MOI (X INT)").arg(Nouvelle));
    Cnx->Executer(QStringLiteral("INSERT INTO `%1`.salarie VALUES ('Durand', 7), ('Martin', 8)").arg(Nouvelle));

    const QStringList faites = QELStructureBase::CreerOuCompleter(*Cnx, Nouvelle, StructureComplete);
    // One ALTER for SALARIE (the new auto-increment column with its key),
    // one CREATE for PARAM.
    ASSERT_EQ(faites.size(), 2) << faites.join(u'\n').toStdString();
    EXPECT_TRUE(faites[0].startsWith(u"ALTER TABLE")) << faites[0].toStdString();

    // Everything the file declares is there, except what the base already
    // had in another form: its own SAL_NOM and its own index NOM_VILLE.
    QStringList ecarts = qeltest::EcartsStructure(Serveur, Nouvelle, StructureComplete, false);
    EXPECT_EQ(ecarts.size(), 2) << ecarts.join(u'\n').toStdString();
    EXPECT_TRUE(ecarts.filter(u"SAL_NOM|varchar(40)").size() == 1) << ecarts.join(u'\n').toStdString();
    EXPECT_TRUE(ecarts.filter(u"index SALARIE.NOM_VILLE").size() == 1) << ecarts.join(u'\n').toStdString();

    EXPECT_EQ(
        LireLignes(QStringLiteral("SELECT SAL_ID, SAL_NOM, SAL_PERSO, SAL_B_ACTIF FROM `%1`.SALARIE ORDER BY SAL_ID")
                       .arg(Nouvelle)),
        (QStringList{"1|Durand|7|1", "2|Martin|8|1"}));
    EXPECT_EQ(
        LireLignes(
            QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%1'").arg(Nouvelle)),
        QStringList{"3"});
}

// A bad line stops everything before the first statement: no base made.
TEST_F(MariaDbStructureBase, FichierIncorrectNeFaitRien)
{
    const struct
    {
        const char* Nom;
        QString Ligne;
        QString Message;
    } cas[] = {
        {"type inconnu", "T;A;MONNAIE;8;N;O;0", "Type \"MONNAIE\" inconnu pour le champ A de la table T"},
        {"nom qui sort de ses quotes", "T;A`;INTEGER;4;N;O;0", "Nom incorrect dans la structure : \"A`\""},
        {"défaut non numérique", "T;A;INTEGER;4;N;O;abc",
         "Valeur par défaut \"abc\" incorrecte pour le champ A de la table T"},
        {"texte sans taille", "T;A;VARCHAR;;N;O;\"\"", "Taille incorrecte pour le champ A de la table T"},
        {"index sur un champ inconnu", "#INDEX\nT;PRIMARY;P;B;A", "Index PRIMARY de la table T sur le champ inconnu B"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        QStringList lignes = {QStringLiteral("#STRUCTURE - VERSION:1"), QStringLiteral("T;OK;INTEGER;4;N;O;0")};
        lignes += c.Ligne.split(u'\n');
        EXPECT_EQ(qeltest::MessageDe([&] { QELStructureBase::CreerOuCompleter(*Cnx, Nouvelle, lignes); }), c.Message);
        EXPECT_TRUE(
            Cnx->Lignes(
                   QStringLiteral("SELECT 1 FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '%1'").arg(Nouvelle))
                .isEmpty());
    }
}
