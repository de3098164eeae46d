/*
 * Gives a test a fresh pair of databases and removes them afterwards. SetUp finds the server,
 * registers the MySQL engine and writes one structure file per logical name; after that Ouvrir
 * creates a database with its table and opens a data-layer object on it. Tests write rows with
 * Ligne or Sql and read them with Lignes, outside the data layer. NomSuperviseur and NomCommuns
 * carry the physical names from Ouvrir to the tests and to TearDown, which closes the objects
 * before it drops the databases.
 */
#pragma once
// Two scratch bases on the private MariaDB server, each with the table
// PLAN_CLASSEMENT: the supervisor base (the firm's overrides) and the
// common payroll base (the reference rows), open through the data layer and
// read back with the real mariadb client.

#include "data/database/QELDataBase.h"
#include "data/engines/mysql/QELMoteurMySQL.h"
#include "testsupport/ClientMariaDb.h"
#include "testsupport/MariaDbTestServer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace qeltest {

class BasesPlanClassement : public ::testing::Test
{
protected:
    // Describes the same five columns, in the same order, as the CREATE TABLE in Ouvrir. A column
    // changed in one has to be changed in the other.
    static inline const QByteArray Structure = "#STRUCTURE - VERSION:1\n"
                                               "PLAN_CLASSEMENT;PLANC_CODE;VARCHAR;100;O;O;\"\"\n"
                                               "PLAN_CLASSEMENT;KEMOGED_CH;VARCHAR;255;O;N;\"\"\n"
                                               "PLAN_CLASSEMENT;KEMOGED_ID;INTEGER;4;N;N;0\n"
                                               "PLAN_CLASSEMENT;PLANC_LIBELLE;VARCHAR;255;O;N;\"\"\n"
                                               "PLAN_CLASSEMENT;PLANC_MASQUE;VARCHAR;255;O;N;\"\"\n"
                                               "#INDEX\n"
                                               "PLAN_CLASSEMENT;PRIMARY;P;PLANC_CODE;A\n"
                                               "#TABLES\n"
                                               "PLAN_CLASSEMENT\n";

    void SetUp() override
    {
        Serveur = MariaDbServer::FromEnvironment();
        ASSERT_TRUE(Serveur.Valid()) << "serveur MariaDB privé absent (QEL_MARIADB_ENV)";
        TQELMoteurMySQL::EnregistrerClasse();
        ASSERT_TRUE(Dossier.isValid());
        // The logical names must match those given to Ouvrir below, since the file name
        // DB_<name>.STRUCT is built from them.
        for (const char* nom : {"SUPERVISEUR_PLANS", "COMMUNS_PLANS"}) {
            QFile f(Dossier.filePath(QStringLiteral("DB_%1.STRUCT").arg(QLatin1String(nom))));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(Structure);
        }
        Superviseur = Ouvrir(QStringLiteral("SUPERVISEUR_PLANS"), NomSuperviseur);
        Communs = Ouvrir(QStringLiteral("COMMUNS_PLANS"), NomCommuns);
    }

    void TearDown() override
    {
        Superviseur.reset();
        Communs.reset();
        // GoogleTest runs TearDown even when a fatal assertion ended SetUp early; a name is then
        // still empty and there is nothing to drop.
        for (const QString& nom : {NomSuperviseur, NomCommuns})
            if (!nom.isEmpty())
                Serveur.DropDatabase(nom);
    }

    // A statement run by the mariadb client on one of the two bases.
    void Sql(const QString& Base, const QString& Requete)
    {
        SortieClientMariaDb(Serveur, Base, {QStringLiteral("-e"), Requete});
    }
    QStringList Lignes(const QString& Base, const QString& Requete) { return LignesSqlMariaDb(Serveur, Base, Requete); }
    // A row (code, label, mask, node, path) in one of the bases.
    void Ligne(const QString& Base, const QString& Code, const QString& Libelle, const QString& Masque,
               int KemogedId = -1, const QString& KemogedCh = QString())
    {
        // This form of arg replaces the five markers in one pass, so a label or mask that itself
        // holds "%1" stays intact. It takes strings, hence QString::number for the node.
        Sql(Base,
            QStringLiteral("INSERT INTO PLAN_CLASSEMENT (PLANC_CODE, PLANC_LIBELLE, PLANC_MASQUE, KEMOGED_ID, "
                           "KEMOGED_CH) VALUES ('%1', '%2', '%3', %4, '%5')")
                .arg(Echapper(Code), Echapper(Libelle), Echapper(Masque), QString::number(KemogedId),
                     Echapper(KemogedCh)));
    }
    static QString Echapper(QString Texte)
    {
        // Quotes are doubled for the SQL literal and backslashes because MariaDB reads them as
        // escapes by default: A'B\C becomes A''B\\C.
        return Texte.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("''"));
    }

    MariaDbServer Serveur;
    QTemporaryDir Dossier;
    QString NomSuperviseur;
    QString NomCommuns;
    std::unique_ptr<TQELDataBase> Superviseur;
    std::unique_ptr<TQELDataBase> Communs;

private:
    std::unique_ptr<TQELDataBase> Ouvrir(const QString& Logique, QString& Nom)
    {
        // The physical name is handed out first, so TearDown can drop the database even if a later
        // step here fails.
        Nom = Serveur.CreateScratchDatabase(Logique.toLower());
        Sql(Nom,
            QStringLiteral("CREATE TABLE PLAN_CLASSEMENT (PLANC_CODE VARCHAR(100) NOT NULL PRIMARY KEY, "
                           "KEMOGED_CH VARCHAR(255) DEFAULT '', KEMOGED_ID INT NOT NULL DEFAULT 0, "
                           "PLANC_LIBELLE VARCHAR(255) DEFAULT '', PLANC_MASQUE VARCHAR(255) DEFAULT '')"));
        auto base = std::make_unique<TQELDataBase>();
        base->SetDatabaseName(Logique);
        base->SetRepertoireStructure(Dossier.path());
        // The engine connects to the scratch name in Nom, while the base object keeps the logical
        // name.
        base->CreerMoteur(QELClassesMoteur::Classe(gmMySQL), Serveur.Host + u':' + QString::number(Serveur.Port),
                          Serveur.Password, Nom, QString(), Serveur.User);
        base->Open();
        return base;
    }
};

} // namespace qeltest
