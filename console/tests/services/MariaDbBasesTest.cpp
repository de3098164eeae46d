// The program's bases made from their structure files on the private server.
#include "console/base/InstallationBases.h"
#include "testsupport/RepertoireSource.h"
#include "data/database/QELFichierStructure.h"
#include "data/database/QelTableVersionBase.h"
#include "data/engines/mysql/QELConnexionMySQL.h"
#include "data/engines/mysql/QELMoteurMySQL.h"
#include "testsupport/data/ConnexionMariaDb.h"
#include "testsupport/data/StructureMariaDb.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

// Checks that the databases the console installs are the ones its structure files describe, and
// that the version on a file's first line is the one recorded in the database. Structure loads one
// file as a list of lines and serves as the reference on both sides of the comparisons. The plain
// tests need only text and files. Those on the fixture need the private server: before each one
// the common bases, then the payroll and DSN bases of DOS001, are installed under a random prefix,
// and they are dropped after it. NomBase... functions give names without that prefix, so each use
// has to add it.
QString DossierStructures()
{
    return qeltest::RepertoireSource() + QStringLiteral("/console/base");
}

QStringList Structure(TypeBdd T)
{
    return QELFichierStructure::ChargerFichier(TInstallationBases::FichierStructure(DossierStructures(), T));
}

// The three bases under a prefix of the test's own, dropped at the end.
class MariaDbBases : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Serveur = qeltest::MariaDbServer::FromEnvironment();
        ASSERT_TRUE(Serveur.Valid()) << "serveur MariaDB privé absent (QEL_MARIADB_ENV)";
        // Id128 gives 32 hexadecimal digits without dashes, of which ten are kept, so a prefix
        // looks like "t3f9a0c21b7_", twelve characters long. Runs sharing the server therefore do
        // not meet on the same base names.
        Prefixe = QStringLiteral("t") + QUuid::createUuid().toString(QUuid::Id128).left(10) + u'_';
        qeltest::ReglerConnexion(Cnx, Serveur);
        TInstallationBases::InstallerBasesCommunes(Cnx, DossierStructures(), Prefixe);
        TInstallationBases::InstallerBaseDossier(Cnx, DossierStructures(), QStringLiteral("DOS001"), Prefixe);
        TInstallationBases::InstallerBaseDsn(Cnx, DossierStructures(), QStringLiteral("DOS001"), Prefixe);
    }
    void TearDown() override
    {
        // The list has to follow what SetUp installs: a base added there and not here would stay
        // on the server after each test.
        for (const QString& B : {TInstallationBases::NomBaseZovivivazud(), TInstallationBases::NomBaseCPaieQel(),
                                 TInstallationBases::NomBaseDossier(QStringLiteral("DOS001")),
                                 TInstallationBases::NomBaseDsn(QStringLiteral("DOS001"))})
            Serveur.DropDatabase(Prefixe + B);
    }

    qeltest::MariaDbServer Serveur;
    QString Prefixe;
    TQELConnexionMySQL Cnx;
};

} // namespace

TEST(Bases, VersionLueSurLaPremiereLigne)
{
    // The marker counts only at the very start of the text. With it on the second line the result
    // is -1, the same as for no marker or an empty text, while the first case stops at the line
    // end and gives 12.
    const struct
    {
        const char* Nom;
        QString Texte;
        int Version;
    } Cas[] = {
        {"fichier du programme", "#STRUCTURE - VERSION:12\r\nT;A;INTEGER;4;N;O;0\r\n", 12},
        {"marqueur absent", "#STRUCTURE\r\nT;A;INTEGER;4;N;O;0", -1},
        {"marqueur sur une autre ligne", "T;A;INTEGER;4;N;O;0\n#STRUCTURE - VERSION:3", -1},
        {"texte vide", "", -1},
    };
    for (const auto& C : Cas) {
        SCOPED_TRACE(C.Nom);
        EXPECT_EQ(TInstallationBases::ExtraireVersionStruct(C.Texte), C.Version);
    }
    // A marker followed by something other than a number throws instead of giving -1, so a damaged
    // version is told apart from a missing one.
    EXPECT_THROW(TInstallationBases::ExtraireVersionStruct(QStringLiteral("#STRUCTURE - VERSION:1a")), EConvertError);
}

// Each file starts with its version line, the one line the console reads.
TEST(Bases, ChaqueFichierPorteSaVersion)
{
    for (TypeBdd T : {tbZovivivazud, tbCPaieQel, tbPaie, tbDsn}) {
        const QStringList L = Structure(T);
        // Stops the test on an empty file, since L[0] below needs at least one line.
        ASSERT_FALSE(L.isEmpty());
        // Anchored at both ends: a space or a carriage return left after the digits would fail the
        // match too.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^#STRUCTURE - VERSION:[0-9]+$")).match(L[0]).hasMatch())
            << L[0].toStdString();
    }
}

TEST_F(MariaDbBases, ChaqueBaseEstCelleDeSonFichier)
{
    const struct
    {
        QString Base;
        TypeBdd Type;
    } Cas[] = {
        {TInstallationBases::NomBaseZovivivazud(), tbZovivivazud},
        {TInstallationBases::NomBaseCPaieQel(), tbCPaieQel},
        {TInstallationBases::NomBaseDossier(QStringLiteral("DOS001")), tbPaie},
        {TInstallationBases::NomBaseDsn(QStringLiteral("DOS001")), tbDsn},
    };
    for (const auto& C : Cas) {
        SCOPED_TRACE(C.Base.toStdString());
        // An empty list means that the server's base and the file agree. Otherwise the differences
        // are joined into the failure message, one to a line.
        const QStringList Ecarts = qeltest::EcartsStructure(Serveur, Prefixe + C.Base, Structure(C.Type));
        EXPECT_TRUE(Ecarts.isEmpty()) << Ecarts.join(u'\n').toStdString();
    }
}

// The versions recorded are those of the files, as the console compares
// them at start-up; installing again records nothing twice.
TEST_F(MariaDbBases, VersionsEnregistreesCommeLesFichiers)
{
    // The engine class is registered before Versions is built, because Versions is given an
    // address, a base name and credentials, not the open connection Cnx.
    TQELMoteurMySQL::EnregistrerClasse();
    QTemporaryDir Dossier;
    TQelTableVersionBase Versions(Serveur.Host + u':' + QString::number(Serveur.Port),
                                  Prefixe + TInstallationBases::NomBaseCPaieQel(), Serveur.Password, Serveur.User,
                                  Dossier.path());
    for (TypeBdd T : {tbZovivivazud, tbCPaieQel, tbPaie, tbDsn}) {
        SCOPED_TRACE(static_cast<int>(T));
        // value(0) gives an empty string for an empty file, which the extraction turns into -1
        // instead of stopping on a bad index.
        EXPECT_EQ(Versions.GetVersionBase(T), TInstallationBases::ExtraireVersionStruct(Structure(T).value(0)));
    }
    // The structure text kept for the client-file bases is the file itself.
    EXPECT_EQ(QELFichierStructure::ChargerFichier(Versions.GetFichierStructureDal(tbPaie)), Structure(tbPaie));

    // Runs on bases that already exist under the same prefix, so it takes the path of a second
    // installation.
    TInstallationBases::InstallerBasesCommunes(Cnx, DossierStructures(), Prefixe);
    // A second row for a type would turn its count into 2. The ORDER BY fixes the row order, which
    // the literal list relies on.
    EXPECT_EQ(Cnx.Lignes(QStringLiteral("SELECT VB_I_TYPE, COUNT(*) FROM `%1`.VERSION_BASE GROUP BY VB_I_TYPE "
                                        "ORDER BY VB_I_TYPE")
                             .arg(Prefixe + TInstallationBases::NomBaseCPaieQel())),
              (QList<QStringList>{{"1", "1"}, {"2", "1"}, {"4", "1"}}));
}

// The DSN base's row: its version as the description, the file's text as
// the script, both written where the DSN component is told to read them.
TEST_F(MariaDbBases, LaStructureDsnEstEnregistreePourLeComposant)
{
    TQELMoteurMySQL::EnregistrerClasse();
    QTemporaryDir Dossier;
    TQelTableVersionBase Versions(Serveur.Host + u':' + QString::number(Serveur.Port),
                                  Prefixe + TInstallationBases::NomBaseCPaieQel(), Serveur.Password, Serveur.User,
                                  Dossier.path());
    const int version = TInstallationBases::ExtraireVersionStruct(Structure(tbDsn).value(0));
    EXPECT_EQ(Versions.GetVersionBase(tbDsn), version);
    QString ini, sql;
    // Fills ini and sql with the paths of two files, which are loaded below to compare their
    // contents.
    Versions.GetFichierStructureQelSql(tbDsn, ini, sql);
    // The whole list is compared, so the file must hold the version in decimal and no other line.
    EXPECT_EQ(QELFichierStructure::ChargerFichier(ini), QStringList{QString::number(version)});
    EXPECT_EQ(QELFichierStructure::ChargerFichier(sql), Structure(tbDsn));
    EXPECT_EQ(QELFichierStructure::ChargerFichier(Versions.GetFichierStructureDal(tbDsn)), Structure(tbDsn));
}

// Tables and columns the payslip and transfer code reads, with statements
// as that code writes them: the server itself says they hold.
TEST_F(MariaDbBases, LesTablesLuesParLesEditionsEtLesVirementsExistent)
{
    const QString paie = Prefixe + TInstallationBases::NomBaseDossier(QStringLiteral("DOS001"));
    // Each list is complete and in alphabetical order, as GROUP_CONCAT returns it. A column added
    // to one of these tables in the structure file has to be added here, at its sorted place.
    const struct
    {
        const char* Table;
        const char* Colonnes;
    } Colonnes[] = {
        {"PIED_BULLETIN", "CTT_ID,PB_DATE_PERIODE,PB_ID,PB_MEMO_COMMENTAIRE"},
        {"BANQUE_ETABLISSEMENT", "BQ_CLT_ID,ETAB_ID"},
    };
    for (const auto& C : Colonnes) {
        SCOPED_TRACE(C.Table);
        EXPECT_EQ(Cnx.Lignes(QStringLiteral("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY COLUMN_NAME) FROM "
                                            "information_schema.COLUMNS WHERE TABLE_SCHEMA = '%1' AND TABLE_NAME = "
                                            "'%2'")
                                 .arg(paie.toLower(), QString::fromLatin1(C.Table).toLower())),
                  QList<QStringList>{{QString::fromLatin1(C.Colonnes)}});
    }
    // Run as written, with PIED_BULLETIN in capitals and banque_etablissement in small letters, so
    // they also depend on the server ignoring case in table names.
    const char* Requetes[] = {
        "SELECT * FROM PIED_BULLETIN WHERE PB_DATE_PERIODE LIKE '202403%' AND CTT_ID IN (1, 2)",
        "SELECT ETAB_ID FROM banque_etablissement WHERE BQ_CLT_ID = 7",
        "SELECT b.ETAB_ID, e.ETAB_NIC, e.ETAB_I_JOUR_REGLEMENT, e.ETAB_LIBELLE_VIREMENT FROM banque_etablissement b "
        "JOIN etablissement e ON e.ETAB_ID = b.ETAB_ID",
    };
    for (const char* R : Requetes) {
        SCOPED_TRACE(R);
        // The statements name their tables without a base, so the base is selected first on the
        // same connection. Empty tables are enough: the test is that the server accepts the names.
        Cnx.Executer(QStringLiteral("USE `%1`").arg(paie));
        EXPECT_NO_THROW(Cnx.Lignes(QString::fromLatin1(R)));
    }
    // One link per bank and establishment.
    Cnx.Executer(QStringLiteral("INSERT INTO `%1`.BANQUE_ETABLISSEMENT (BQ_CLT_ID, ETAB_ID) VALUES (7, 1)").arg(paie));
    // The same values as the insert just accepted, so what the server refuses here is the repeated
    // pair.
    EXPECT_ANY_THROW(Cnx.Executer(
        QStringLiteral("INSERT INTO `%1`.BANQUE_ETABLISSEMENT (BQ_CLT_ID, ETAB_ID) VALUES (7, 1)").arg(paie)));
}
