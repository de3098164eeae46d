#pragma once
// The three bases an edition reads, made on the private MariaDB server from
// the program's own structure files (only the tables the editions read):
// a client file's payroll base, the common payroll base and the supervisor
// base, open through the data layer, with three empty folders for the
// edition parameters. Rows are written with the real mariadb client.

#include "data/database/QELClassesMoteur.h"
#include "data/database/QELDataBase.h"
#include "data/engines/mysql/QELConnexionMySQL.h"
#include "data/engines/mysql/QELMoteurMySQL.h"
#include "data/engines/mysql/QELStructureBase.h"
#include "reports/editions/ParamsEditionGen.h"
#include "testsupport/ClientMariaDb.h"
#include "testsupport/MariaDbTestServer.h"
#include "testsupport/RepertoireSource.h"
#include "testsupport/data/ConnexionMariaDb.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <memory>

namespace qeltest {

class BasesEditionMariaDb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Serveur = MariaDbServer::FromEnvironment();
        ASSERT_TRUE(Serveur.Valid()) << "serveur MariaDB privé absent (QEL_MARIADB_ENV)";
        TQELMoteurMySQL::EnregistrerClasse();
        ASSERT_TRUE(Repertoires.isValid());
        for (const char* sous : {"temp", "commun", "baseref", "export"})
            ASSERT_TRUE(QDir(Repertoires.path()).mkpath(QLatin1String(sous)));
        ReglerConnexion(Cnx, Serveur);
        BaseDossier = Ouvrir(QStringLiteral("PAIE_EDITION"),
                             {{"DB_PAIE.STRUCT", {"ETABLISSEMENT", "SERVICE", "PARAM_EVENEMENT", "CONTRAT", "SALARIE"}}},
                             NomDossier);
        BaseCPaie = Ouvrir(QStringLiteral("CPAIE_EDITION"),
                           {{"DB_C_PAIEQEL.STRUCT", {"CATEG_EMPLOI", "LISTE_DSN", "DSN_CONTROLE", "PLAN_CLASSEMENT"}}},
                           NomCPaie);
        // The firm's title masks are in the supervisor base too.
        BaseSuperviseur = Ouvrir(QStringLiteral("SUPERVISEUR_EDITION"),
                                 {{"DB_C_ZOVIVIVAZUD_PAIE.STRUCT", {"AVANCEMENT_DOSSIER"}},
                                  {"DB_C_PAIEQEL.STRUCT", {"PLAN_CLASSEMENT"}}},
                                 NomSuperviseur);
    }

    void TearDown() override
    {
        BaseDossier.reset();
        BaseCPaie.reset();
        BaseSuperviseur.reset();
        for (const QString& nom : {NomDossier, NomCPaie, NomSuperviseur})
            if (!nom.isEmpty())
                Serveur.DropDatabase(nom);
    }

    QString Rep(const char* Sous) const { return Repertoires.filePath(QLatin1String(Sous)); }

    // Parameters of client file "D1" of firm "C1" on the three bases.
    template <class P = TParamsEdition>
    std::unique_ptr<P> Params(const TPeriode& Periode, int IdEtabCourant = 0)
    {
        return std::make_unique<P>(BaseDossier.get(), BaseCPaie.get(), BaseSuperviseur.get(), Rep("temp"),
                                   Rep("commun"), Rep("baseref"), QStringLiteral("C1"), QStringLiteral("Cabinet Un"),
                                   QStringLiteral("D1"), QStringLiteral("Dossier Un"), Periode, IdEtabCourant);
    }

    // Statements run by the mariadb client on one of the bases.
    void Sql(const QString& Base, const QString& Requete)
    {
        SortieClientMariaDb(Serveur, Base, {QStringLiteral("-e"), Requete});
    }
    QStringList Lignes(const QString& Base, const QString& Requete) { return LignesSqlMariaDb(Serveur, Base, Requete); }

    // Establishments 1 "E01", 2 "E02", 3 "E03".
    void TroisEtablissements()
    {
        Sql(NomDossier,
            QStringLiteral("INSERT INTO ETABLISSEMENT (ETAB_ID, ETAB_MATRICULE) VALUES (1, 'E01'), "
                           "(2, 'E02'), (3, 'E03')"));
    }

    // A small client file: the three establishments; services S1 (whole,
    // team EQ1) and S2; categories "A'B" and "NC"; four employees, one with
    // a separator, quotes and a line break in his name; contracts 11 (E01,
    // S1 - EQ1, A'B, from 2020), 12 (E02, S2, March to April 2025), 13 (E01,
    // S1, from 2024, exit date NULL) and 14 (E03, left in February 2025).
    void ContratsEssai()
    {
        TroisEtablissements();
        Sql(NomDossier,
            QStringLiteral("INSERT INTO SERVICE (SER_ID, SER_CODE_SERV, SER_CODE_EQUIPE) VALUES "
                           "(1, 'S1', ''), (2, 'S1', 'EQ1'), (3, 'S2', '')"));
        Sql(NomCPaie,
            QStringLiteral("INSERT INTO CATEG_EMPLOI (CE_CODE, CE_LIBELLE) VALUES ('A''B', 'Cadre A''B'), "
                           "('NC', 'Non cadre')"));
        Sql(NomDossier,
            QStringLiteral("INSERT INTO SALARIE (SAL_ID, SAL_MATRICULE, SAL_NOM, SAL_NOM_NAISSANCE, SAL_PRENOM) VALUES "
                           "(1, '0001', 'Martin', 'Martin', 'Anne'), (2, '0002', '', 'Durand', 'Paul'), "
                           "(3, '0003', 'Petit;\"Grand\"\\nJr', '', 'Léa'), (4, '0004', 'Sorti', '', 'Avant')"));
        Sql(NomDossier,
            QStringLiteral("INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, SER_ID, CTT_CATEGORIE_QUALIF, "
                           "CTT_DATE_ENTREE, CTT_DATE_SORTIE, CTT_R_NB_HEURES) VALUES "
                           "(11, 1, 1, 2, 'A''B', '20200115', '', 151.67), "
                           "(12, 2, 2, 3, 'NC', '20250310', '20250420', 35), "
                           "(13, 3, 1, 1, 'NC', '20240101', NULL, 1607), "
                           "(14, 4, 3, 3, 'NC', '20190101', '20250228', 10)"));
    }

    MariaDbServer Serveur;
    TQELConnexionMySQL Cnx;
    QTemporaryDir Repertoires;
    QString NomDossier;
    QString NomCPaie;
    QString NomSuperviseur;
    std::unique_ptr<TQELDataBase> BaseDossier;
    std::unique_ptr<TQELDataBase> BaseCPaie;
    std::unique_ptr<TQELDataBase> BaseSuperviseur;

private:
    // A structure file and the tables taken from it.
    struct TSource
    {
        const char* Fichier;
        std::initializer_list<const char*> Tables;
    };

    // The lines that describe the tables, each section of the files joined
    // under one header: columns, then "#INDEX", then "#TABLES".
    static QStringList LignesStructure(std::initializer_list<TSource> Sources)
    {
        QStringList sections[3];
        for (const TSource& source : Sources) {
            QSet<QString> tables;
            for (const char* t : source.Tables)
                tables << QLatin1String(t);
            QFile f(RepertoireSource() + QStringLiteral("/console/base/") + QLatin1String(source.Fichier));
            if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
                continue;
            int section = 0;
            QTextStream flux(&f);
            while (!flux.atEnd()) {
                const QString ligne = flux.readLine();
                if (ligne.startsWith(QStringLiteral("#INDEX")))
                    section = 1;
                else if (ligne.startsWith(QStringLiteral("#TABLES")))
                    section = 2;
                else if (!ligne.startsWith(u'#') && tables.contains(ligne.section(u';', 0, 0).trimmed().toUpper()))
                    sections[section] << ligne;
            }
        }
        return QStringList{QStringLiteral("#STRUCTURE - VERSION:1")} + sections[0] + QStringList{"#INDEX"} + sections[1]
            + QStringList{"#TABLES"} + sections[2];
    }

    std::unique_ptr<TQELDataBase> Ouvrir(const QString& Logique, std::initializer_list<TSource> Sources, QString& Nom)
    {
        const QStringList lignes = LignesStructure(Sources);
        Nom = Serveur.CreateScratchDatabase(Logique.toLower());
        QELStructureBase::CreerOuCompleter(Cnx, Nom, lignes);
        {
            QFile structure(Repertoires.filePath(QStringLiteral("DB_%1.STRUCT").arg(Logique)));
            if (structure.open(QIODevice::WriteOnly | QIODevice::Text))
                structure.write(lignes.join(u'\n').toUtf8() + '\n');
        }
        auto base = std::make_unique<TQELDataBase>();
        base->SetDatabaseName(Logique);
        base->SetRepertoireStructure(Repertoires.path());
        base->SetNomFichierStruct(QStringLiteral("DB_%1.STRUCT").arg(Logique));
        base->CreerMoteur(QELClassesMoteur::Classe(gmMySQL), Serveur.Host + u':' + QString::number(Serveur.Port),
                          Serveur.Password, Nom, QString(), Serveur.User);
        base->Open();
        return base;
    }
};

} // namespace qeltest
