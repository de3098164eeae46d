// Declarations of the stand-in's builder written to files by the stand-in's
// own generation, then read by the importer and written into a payroll base
// made from the program's structure file. The files themselves are the
// oracle, read by iconv and awk; the base is read by the mariadb client.
#include "data/bdd/QELBdd.h"
#include "data/database/QELDataBase.h"
#include "data/engines/mysql/QELMoteurMySQL.h"
#include "dsn/bridge/standin/fichier/GenerateurFichierDsn.h"
#include "dsn/screens/import/EcritureImportDSN.h"
#include "testsupport/dsn/ServiceCTEssai.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Names the builder does not write: a quote, an apostrophe, a backslash and
// an accented letter.
const QString NomDifficile = u"D'AR\"TA\\GNAN é"_s;

// The output lines of a shell pipeline over the two files ($1 and $2).
QStringList Shell(const QString& Script, const QStringList& Fichiers)
{
    QProcess p;
    p.start(u"sh"_s, QStringList{u"-c"_s, Script, u"sh"_s} + Fichiers);
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// Each line of both files in UTF-8 as "rubric<TAB>value".
const QString Lignes = u"export LC_ALL=C; iconv -f ISO-8859-1 -t UTF-8 \"$1\" \"$2\" | awk '{ sub(/\\r$/, \"\"); "
                       "r = substr($0, 1, 14); v = substr($0, 17); sub(/'\"'\"'$/, \"\", v); print r \"\\t\" v }' "_s;

class MariaDbAllerRetourImportDSN : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TBasesServiceCT::EnregistrerComposant();
        ASSERT_TRUE(Bases.Preparer()) << "serveur MariaDB privé absent (QEL_MARIADB_ENV)";
        TQELMoteurMySQL::EnregistrerClasse();
        const QString baseDsn = Bases.NouvelleBaseDsn();
        Acces.ConnecterCommun(Bases.Adresse(), Bases.Commune, Bases.Serveur.User, Bases.Serveur.Password);
        Acces.ConnecterDossier(Bases.Adresse(), baseDsn, Bases.Serveur.User, Bases.Serveur.Password,
                               Bases.Ini.fileName(), TBasesServiceCT::FichierBase("DSN.STRUCT"));
        TOptionsDeclarationDsn o;
        o.Graine = 11;
        o.NombreSalaries = 8;
        o.NombreDsn = 2;
        const TDeclarationDsnConstruite d = TConstructeurDeclarationDsn::Construire(Acces, o);
        ASSERT_EQ(d.DsnIds.size(), 2);
        // One employee takes the difficult name in both months.
        const QString nir =
            Bases.Sql(baseDsn, u"SELECT DS_NIR FROM DECLARATION_SALARIE ORDER BY DS_ID LIMIT 1"_s).value(0);
        ASSERT_FALSE(nir.isEmpty());
        Bases.Sql(baseDsn,
                  u"UPDATE DECLARATION_SALARIE SET DS_NOM_FAM = 'D''AR\"TA\\\\GNAN é' WHERE DS_NIR = '%1'"_s.arg(nir));
        // The builder's made-up remuneration types become the norm's codes.
        Bases.Sql(baseDsn,
                  u"UPDATE REMUNERATION SET REM_TYPE_REM = IF(REM_ID % 3 = 0, '001', IF(REM_ID % 3 = 1, "
                  "'002', '010'))"_s);
        for (qint64 id : d.DsnIds) {
            const TAccesDonneesDsn::TEntite dsn = Acces.Recup(*TablesBaseDsn::Table(u"Dsn"), id);
            Fichiers << TGenerateurFichierDsn(Acces).Generer(*dsn, Dossier.filePath(u"dsn"_s), false);
        }
        SiegeNic = Bases.Sql(baseDsn, u"SELECT ETA_NIC FROM ETABLISSEMENT ORDER BY ETA_ID LIMIT 1"_s).value(0);
        Acces.Deconnecter();

        Paie = Bases.Serveur.CreateScratchDatabase(u"paie_retour"_s);
        QELStructureBase::CreerOuCompleterFichier(Bases.Cnx, Paie, TBasesServiceCT::FichierBase("DB_PAIE.STRUCT"));
        Base = QELBdd::CreerConnexionMariaDB(
            Paie, Bases.Serveur.Host, QString::number(Bases.Serveur.Port), Bases.Serveur.User, Bases.Serveur.Password,
            qeltest::RepertoireSource() + u"/console/base"_s, u"DB_PAIE.STRUCT"_s, false);
        Base->SetDatabaseName(Paie);
        Base->SetConnected(true);
    }
    void TearDown() override
    {
        Base.reset();
        if (!Paie.isEmpty())
            Bases.Serveur.DropDatabase(Paie);
        TBasesServiceCT::OublierComposant();
    }

    // Both files read in order, every establishment ticked, then written.
    void Importer()
    {
        TImportFichierDSN import;
        for (const QString& f : Fichiers)
            import.ImporterFichier(f, 45000);
        TTableImportDSN& e = import.TableKbmETABLISSEMENT();
        for (int l = 0; l < e.NbLignes(); ++l) {
            e.SetValeur(l, u"ETA_IMPORTER", true);
            const bool siege = e.Texte(l, u"ETA_NIC") == SiegeNic;
            e.SetValeur(l, u"ETA_CODE", siege ? u"S1"_s : u"E%1"_s.arg(l));
            e.SetValeur(l, u"ETA_RS", siege ? u"Siège"_s : u"Etablissement %1"_s.arg(l));
        }
        TEcritureImportDSN(*Base, import.Tables(), {1234, SiegeNic, u"S1"_s, u"Siège"_s}).Ecrire();
    }

    QStringList Sql(const QString& Requete) { return Bases.Sql(Paie, Requete); }
    QStringList Etat()
    {
        return Sql(u"SELECT 'E', ETAB_ID FROM ETABLISSEMENT UNION ALL SELECT 'L', LT_ID FROM LIEU_TRAVAIL "
                   "UNION ALL SELECT 'S', SAL_ID FROM SALARIE UNION ALL SELECT 'C', CTT_ID FROM CONTRAT "
                   "UNION ALL SELECT 'B', SDB_ID FROM SALAIRE_DE_BASE ORDER BY 1, 2"_s);
    }

    TBasesServiceCT Bases;
    TAccesDonneesDsn Acces;
    QTemporaryDir Dossier;
    QStringList Fichiers;
    QString SiegeNic;
    QString Paie;
    std::unique_ptr<TQELDataBase> Base;
};

TEST_F(MariaDbAllerRetourImportDSN, LesFichiersDuGenerateurDansUneBaseNeuve)
{
    ASSERT_EQ(Fichiers.size(), 2);
    Importer();

    // Employees: the distinct NIR (else NTT) of the files, with their names
    // byte for byte.
    const QStringList salaries =
        Shell(Lignes
                  + u"| awk -F'\\t' '$1 == \"S21.G00.30.001\" { nir = $2; vide = ($2 == \"\") } "
                    "$1 == \"S21.G00.30.002\" { nom = $2 } "
                    "$1 == \"S21.G00.30.020\" && vide { nir = $2 } "
                    "$1 == \"S21.G00.40.001\" && nom != \"\" { print nir \"|\" nom; nom = \"\" }' | sort -u"_s,
              Fichiers);
    ASSERT_GE(salaries.size(), 8);
    QStringList attendus;
    bool difficile = false;
    for (const QString& s : salaries) {
        const QString nom = s.section(u'|', 1);
        difficile = difficile || nom == NomDifficile;
        attendus << s.section(u'|', 0, 0) + u'|' + QString::fromLatin1(nom.toUtf8().toHex().toUpper());
    }
    EXPECT_TRUE(difficile);
    EXPECT_EQ(Sql(u"SELECT SAL_NIR, HEX(SAL_NOM_NAISSANCE) FROM SALARIE ORDER BY SAL_NIR"_s), attendus);

    // Contracts: by employee and start, counted per employee.
    const QStringList contrats =
        Shell(Lignes
                  + u"| awk -F'\\t' '$1 == \"S21.G00.30.001\" { nir = $2 } "
                    "$1 == \"S21.G00.40.001\" { print nir \"|\" $2 }' | sort -u "
                    "| awk -F'|' '{ n[$1]++ } END { for (k in n) print k \"|\" n[k] }' | sort"_s,
              Fichiers);
    EXPECT_EQ(Sql(u"SELECT s.SAL_NIR, COUNT(*) FROM CONTRAT c JOIN SALARIE s ON s.SAL_ID = c.SAL_ID "
                  "GROUP BY s.SAL_NIR ORDER BY s.SAL_NIR"_s),
              contrats);
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM CONTRAT WHERE SAL_ID = 0 OR ETAB_ID = 0"_s), QStringList{u"0"_s});

    // Base-salary lines: each under a contract of its own employee that
    // bears its number; one per employee, number, dates and type.
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM SALAIRE_DE_BASE b LEFT JOIN CONTRAT c ON c.CTT_ID = b.CTT_ID "
                  "WHERE c.CTT_ID IS NULL"_s),
              QStringList{u"0"_s});
    EXPECT_EQ(Sql(u"SELECT DISTINCT CONCAT(s.SAL_NIR, '|', c.CTT_NUM_CONTRAT) FROM SALAIRE_DE_BASE b "
                  "JOIN CONTRAT c ON c.CTT_ID = b.CTT_ID JOIN SALARIE s ON s.SAL_ID = c.SAL_ID ORDER BY 1"_s),
              Shell(Lignes
                        + u"| awk -F'\\t' '$1 == \"S21.G00.30.001\" { nir = $2 } "
                          "$1 == \"S21.G00.51.010\" { print nir \"|\" $2 }' | sort -u"_s,
                    Fichiers));
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM SALAIRE_DE_BASE"_s),
              Shell(Lignes
                        + u"| awk -F'\\t' '$1 == \"S21.G00.30.001\" { nir = $2 } "
                          "$1 ~ /^S21.G00.51.0(01|02|10)$/ { k = k \"|\" $2 } "
                          "$1 == \"S21.G00.51.011\" { print nir k \"|\" $2; k = \"\" }' | sort -u | wc -l "
                          "| tr -d ' '"_s,
                    Fichiers));

    // Work places: the distinct SIRETs.
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM LIEU_TRAVAIL"_s),
              Shell(Lignes + u"| awk -F'\\t' '$1 == \"S21.G00.85.001\" { print $2 }' | sort -u | wc -l | tr -d ' '"_s,
                    Fichiers));
    // The head office, with the client file's address.
    EXPECT_EQ(
        Sql(u"SELECT ETAB_B_ENTREPRISE, ADR_ID, ETAB_NOM FROM ETABLISSEMENT WHERE ETAB_NIC = '%1'"_s.arg(SiegeNic)),
        QStringList{u"-1|1234|S1"_s});

    // Read and written again: the same rows, the same ids.
    const QStringList etat = Etat();
    Importer();
    EXPECT_EQ(Etat(), etat);
}

} // namespace
