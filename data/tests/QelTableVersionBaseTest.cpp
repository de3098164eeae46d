/*
 * Checks how the structures stored in a version table become files on disk. The first test needs
 * no server: it covers the name built for each database type and the folder the reader prepares.
 * The fixture fills a scratch MariaDB database over Connexion, then opens a logical database,
 * Base, whose queries a provider function answers by running them on that same connection. The
 * remaining tests give Base to a TQelTableVersionBase, ask it for version numbers and files, and
 * compare the results with the inserted rows.
 */
#include "data/tests/OutilsDonnees.h"

#include "data/database/QelTableVersionBase.h"
#include "testsupport/MariaDbTestServer.h"
#include "testsupport/data/ResultatMariaDb.h"

using namespace qeltest;

namespace {

TEST(TableVersionBase, NomsDesFichiersEtDossier)
{
    // The name is a stem chosen by the type followed by the given extension. tbInconnu has an
    // empty stem, so only ".SQL" is left.
    const std::pair<TypeBdd, const char*> cas[] = {{tbPaie, "DB_PAIE.SQL"},
                                                   {tbDsn, "DSN.SQL"},
                                                   {tbCPaieQel, "DB_C_PAIEQEL.SQL"},
                                                   {tbZovivivazud, "DB_C_ZOVIVIVAZUD_PAIE.SQL"},
                                                   {tbInconnu, ".SQL"}};
    for (const auto& [type, nom] : cas)
        EXPECT_EQ(TQelTableVersionBase::GetNomFichier(type, QStringLiteral(".SQL")), QString::fromUtf8(nom));

    TQELDataBase base;
    QTemporaryDir dossier;
    // Nothing creates this path, so the constructor has to refuse it, and its message must quote
    // the path as given.
    const QString absent = dossier.filePath(QStringLiteral("absent"));
    EXPECT_EQ(MessageDe([&] { TQelTableVersionBase(&base, absent); }),
              QStringLiteral("Le répertoire \"") + absent + QStringLiteral("\" n'existe pas"));
    // The temporary folder starts empty, so the Struct directory found below can only come from
    // this constructor.
    TQelTableVersionBase lecteur(&base, dossier.path());
    EXPECT_EQ(lecteur.RepFichiers(), dossier.path() + QStringLiteral("/Struct/"));
    EXPECT_TRUE(QDir(dossier.filePath(QStringLiteral("Struct"))).exists());
}

// The version table of a real MariaDB base, read through a logical database.
class MariaDbVersionBase : public TestAvecMoteursFactices
{
protected:
    void SetUp() override
    {
        TestAvecMoteursFactices::SetUp();
        Serveur = MariaDbServer::FromEnvironment();
        // A failed ASSERT leaves SetUp at once and the test body is skipped, but GoogleTest still
        // calls TearDown, which must cope with a fixture that is only partly filled.
        ASSERT_TRUE(Serveur.Valid()) << "serveur MariaDB de test absent";
        NomBase = Serveur.CreateScratchDatabase(QStringLiteral("versions"));
        Connexion.SetHote(Serveur.Host);
        Connexion.SetPort(Serveur.Port);
        Connexion.SetUtilisateur(Serveur.User);
        Connexion.SetMotDePasse(Serveur.Password);
        Connexion.SetBaseDeDonnees(NomBase);
        Connexion.Connecter();
        Connexion.Executer(QStringLiteral(
            "CREATE TABLE VERSION_BASE (VB_I_TYPE INT NOT NULL, VB_I_VERSION INT NOT NULL, VB_BLOB_INI LONGTEXT, "
            "VB_BLOB_STRUCT LONGTEXT, VB_BLOB_STRUCT_DAL LONGTEXT, PRIMARY KEY (VB_I_TYPE, VB_I_VERSION))"));
        Connexion.Executer(QStringLiteral(
            "CREATE TABLE PARAMETRE (PAR_SECTION VARCHAR(30), PAR_ENTREE VARCHAR(30), PAR_VAL VARCHAR(255))"));
        // Both rows have the same entry name and differ only by section. Reading 58 and not 3
        // shows that the section takes part in the lookup.
        Connexion.Executer(QStringLiteral(
            "INSERT INTO PARAMETRE VALUES ('VERSION', 'VERSION_BASE', '58'), ('AUTRE', 'VERSION_BASE', '3')"));
        const QString structure5 = QStringLiteral("#STRUCTURE - VERSION:5\r\nSALARIES;CODE;VARCHAR;10;N;O;\r\n");
        const QString structure7 =
            QStringLiteral("#STRUCTURE - VERSION:7\r\nSALARIES;CODE;VARCHAR;10;N;O;\r\nSALARIES;NOM;VARCHAR;30;O;N;Clé"
                           "\r\n#INDEX\r\nSALARIES;PK;P;CODE;A\r\n#TABLES\r\nSALARIES\r\n");
        // Type 2 gets versions 5 and 7, type 1 gets version 3 and type 4 gets no row. The doubled
        // backslashes reach MariaDB as SQL escapes, so it is the server that makes the line breaks
        // and the NUL character.
        Connexion.Executer(
            QStringLiteral("INSERT INTO VERSION_BASE VALUES (2, 5, 'ini5', 'sql5', '%1'), "
                           "(2, 7, '[BASE]\\r\\nVERSION=7', 'CREATE TABLE SALARIES (CODE VARCHAR(10));', "
                           "'%2'), (1, 3, 'ini-dsn', 'sql-dsn', 'struct-dsn\\0')")
                .arg(structure5, structure7));
        Structure7 = structure7;

        Base = NouvelleBase(QStringLiteral("c_paieqel"));
        // The provider is set before Open so that a query issued while opening already has an
        // answer. It reads through the fixture's Connexion, so it is usable only until TearDown
        // disconnects.
        Factice(*Base)->Fournisseur = [this](const QString& Requete) -> std::optional<TResultatFactice> {
            return LireMariaDb(Connexion, Requete);
        };
        Base->Open();
    }
    void TearDown() override
    {
        Connexion.Deconnecter();
        // NomBase is still empty when SetUp stopped before creating the scratch database, and then
        // there is nothing to drop.
        if (!NomBase.isEmpty())
            Serveur.DropDatabase(NomBase);
        TestAvecMoteursFactices::TearDown();
    }

    MariaDbServer Serveur;
    QString NomBase;
    TQELConnexionMySQL Connexion;
    std::unique_ptr<TQELDataBase> Base;
    // Kept to compare the written file with the exact text that was inserted.
    QString Structure7;
};

TEST_F(MariaDbVersionBase, VersionsParType)
{
    TQelTableVersionBase lecteur(Base.get(), Dossier.path());
    // Versions 5 and 7 both exist for this type, and the highest one is returned.
    EXPECT_EQ(lecteur.GetVersionBase(tbPaie), 7);
    EXPECT_EQ(lecteur.GetVersionBase(tbDsn), 3);
    // No VERSION_BASE row holds 58: for this type the number comes from the PARAMETRE table.
    EXPECT_EQ(lecteur.GetVersionBase(tbCPaieQel), 58);
    // A type without any row is no version 0.
    EXPECT_EQ(MessageDe([&] { lecteur.GetVersionBase(tbZovivivazud); }),
              QStringLiteral("Structure de base de données de type 4 introuvable"));
}

TEST_F(MariaDbVersionBase, FichiersDeLaDerniereStructure)
{
    TQelTableVersionBase lecteur(Base.get(), Dossier.path());
    const QString chemin = lecteur.GetFichierStructureDal(tbPaie);
    EXPECT_EQ(chemin, Dossier.path() + QStringLiteral("/Struct/DB_PAIE.STRUCT"));
    // The é of "Clé" is the only non-ASCII character of the structure, so comparing bytes checks
    // the encoding of the file as well as its text.
    EXPECT_EQ(LireOctets(chemin), AnsiEncoder(Structure7));

    // The file written is the structure of a database of that type.
    TQELDataBase paie;
    paie.SetDatabaseName(QStringLiteral("paie"));
    // The folder has to be known before ChargerStructure looks for the file. The 7 expected next
    // is the number in the "#STRUCTURE - VERSION:7" line, and CODE is the field of the
    // "SALARIES;PK;P;CODE;A" index line.
    paie.SetRepertoireStructure(lecteur.RepFichiers());
    paie.ChargerStructure();
    EXPECT_EQ(paie.NumVersionFichierStruct(), 7);
    EXPECT_EQ(paie.ObtenirChampsClePrimaire(QStringLiteral("SALARIES")), QStringLiteral("CODE"));

    // These receive the paths of the two files written, not their contents.
    QString ini, sql;
    lecteur.GetFichierStructureQelSql(tbPaie, ini, sql);
    EXPECT_EQ(LireOctets(ini), QByteArray("[BASE]\r\nVERSION=7"));
    EXPECT_EQ(LireOctets(sql), QByteArray("CREATE TABLE SALARIES (CODE VARCHAR(10));"));
    // One trailing NUL character is dropped.
    EXPECT_EQ(LireOctets(lecteur.GetFichierStructureDal(tbDsn)), QByteArray("struct-dsn"));
    EXPECT_EQ(MessageDe([&] { lecteur.GetFichierStructureDal(tbZovivivazud); }),
              QStringLiteral("Structure de base de données de type 4 introuvable"));
}

} // namespace
