// The demo's files to import: DOS001's monthly declarations of the two last
// periods written beside the document store's folder, read in the order of
// their names and written into DOS002's payroll base, as a collaborator
// would through "Import signalétique DSN".
#include "demo/generateur/PartieDsnDemo.h"
#include "demo/generateur/PartieImportDsnDemo.h"
#include "demo/tests/DemoMariaDb.h"
#include "dsn/screens/import/EcritureImportDSN.h"
#include "data/bdd/QELBdd.h"
#include "data/database/QELDataBase.h"
#include "data/engines/mysql/QELMoteurMySQL.h"

#include <QDir>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Carries declarations from one demo client file to another through real files on disk. The
// generator writes them, a single import object reads them all into its in-memory tables, the test
// fills in the establishments as a user would, and the writer then stores the tables in the other
// payroll base. The checks compare row counts in that base with the sizes of the in-memory tables.
class MariaDbDemoImportDSN : public qeltest::DemoMariaDb
{ };

TEST_F(MariaDbDemoImportDSN, LesFichiersDeDOS001DansDOS002)
{
    QTemporaryDir dossier;
    TOptionsDemo o;
    o.Graine = 3;
    // Two client files are needed: DOS001 supplies the declarations and DOS002 receives them.
    o.NbDossiers = 2;
    o.NbDossiersPaie = 2;
    o.NbSalaries = 6;
    o.NbPeriodes = 3;
    // The import folder is derived from this path as its sibling: x/ged gives x/dsn-import, still
    // inside the temporary directory.
    o.DossierGed = dossier.filePath(u"ged"_s);
    std::vector<std::unique_ptr<TPartieDemo>> parties;
    parties.push_back(std::make_unique<TPartieDsnDemo>());
    parties.push_back(std::make_unique<TPartieImportDsnDemo>());
    const QString prefixe = Banc.Generer(o, u'i', std::move(parties));

    const QDir fichiers(TPartieImportDsnDemo::Dossier(o.DossierGed));
    EXPECT_EQ(fichiers.absolutePath(), dossier.filePath(u"dsn-import"_s));
    const QStringList noms = fichiers.entryList({u"*.dsn"_s}, QDir::Files, QDir::Name);
    // Each establishment with a monthly declaration, in each of the two months.
    const QString dsn = TDemoBanc::Base(prefixe, u"dsn_dos001"_s);
    const std::vector<QString> periodes = PeriodesDemo(o);
    // Counts distinct pairs of establishment and month, so several declarations for one pair stand
    // for one file: one establishment over two months gives 2.
    EXPECT_EQ(QString::number(noms.size()),
              Valeur(u"SELECT COUNT(DISTINCT ETA_ID, LEFT(DSN_DATE_MOIS, 6)) FROM `%1`.DSN WHERE DSN_NATURE = '01' "
                     "AND LEFT(DSN_DATE_MOIS, 6) IN ('%2', '%3')"_s.arg(dsn, periodes.at(periodes.size() - 2),
                                                                        periodes.back())));
    ASSERT_GE(noms.size(), 2);

    TImportFichierDSN import;
    for (const QString& n : noms)
        ASSERT_NO_THROW(import.ImporterFichier(fichiers.filePath(n), 45000)) << n.toStdString();
    // A reference into the import's own tables, so the values set below are part of what Tables()
    // hands to the writer.
    TTableImportDSN& e = import.TableKbmETABLISSEMENT();
    ASSERT_GE(e.NbLignes(), 1);
    for (int l = 0; l < e.NbLignes(); ++l) {
        e.SetValeur(l, u"ETA_IMPORTER", true);
        // Codes run DOS001-0, DOS001-1 and so on; the queries below find the imported
        // establishments by this prefix in ETAB_NOM.
        e.SetValeur(l, u"ETA_CODE", u"DOS001-%1"_s.arg(l));
        e.SetValeur(l, u"ETA_RS", u"Etablissement %1 de DOS001"_s.arg(l));
    }
    const QString paie = TDemoBanc::Base(prefixe, u"paie_dos002"_s);
    TQELMoteurMySQL::EnregistrerClasse();
    auto base = QELBdd::CreerConnexionMariaDB(
        paie, Banc.Serveur.Host, QString::number(Banc.Serveur.Port), Banc.Serveur.User, Banc.Serveur.Password,
        qeltest::RepertoireSource() + u"/console/base"_s, u"DB_PAIE.STRUCT"_s, false);
    base->SetDatabaseName(paie);
    base->SetConnected(true);
    // Taken before writing, because DOS002 may already hold employees of its own; only the
    // increase is compared.
    const int avant = Valeur(u"SELECT COUNT(*) FROM `%1`.SALARIE"_s.arg(paie)).toInt();
    TEcritureImportDSN(*base, import.Tables(), {}).Ecrire();
    EXPECT_EQ(Valeur(u"SELECT COUNT(*) FROM `%1`.SALARIE"_s.arg(paie)).toInt(),
              avant + import.TableKbmSALARIE().NbLignes());
    EXPECT_EQ(Valeur(u"SELECT COUNT(*) FROM `%1`.ETABLISSEMENT WHERE ETAB_NOM LIKE 'DOS001-%'"_s.arg(paie)),
              QString::number(e.NbLignes()));
    // Going through the contract to the establishment leaves out base salaries that DOS002 had
    // before the import.
    EXPECT_EQ(Valeur(u"SELECT COUNT(*) FROM `%1`.SALAIRE_DE_BASE b JOIN `%1`.CONTRAT c ON c.CTT_ID = b.CTT_ID "
                     "JOIN `%1`.ETABLISSEMENT e ON e.ETAB_ID = c.ETAB_ID WHERE e.ETAB_NOM LIKE 'DOS001-%'"_s.arg(paie))
                  .toInt(),
              import.TableKbmREMUNERATION().NbLignes());
}

} // namespace
