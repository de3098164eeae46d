// The demo edition's CSV export over 100,000 contracts of an SQLite client
// file (parameters made once; the generator loads its table through the data
// layer, then writes the file through the program's CSV writer), beside the
// sqlite3 command-line client writing the same rows and columns with
// -csv -separator ';' (process start included), in alternating rounds.
//   build/bench/EditionCSVBench
#include "bench/BancUnique.h"
#include "bench/MoteurEtatsBanc.h"
#include "data/bdd/QELBdd.h"
#include "data/database/QELDataBase.h"
#include "data/engines/sqlite/QELMoteurSQLite.h"
#include "foundation/runtime/SysUtils.h"
#include "reports/editions/GenererEditionDemo.h"
#include "reports/engine/IntegrationQR.h"
#include "testsupport/OutilsProcessus.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int NombreContrats = 100000;

// The tables the demo edition reads, with every contract present in 2025.
const char* const ScriptBase = R"(
CREATE TABLE ETABLISSEMENT (ETAB_ID INTEGER PRIMARY KEY, ETAB_MATRICULE VARCHAR(100));
CREATE TABLE SERVICE (SER_ID INTEGER PRIMARY KEY, SER_CODE_SERV VARCHAR(100), SER_CODE_EQUIPE VARCHAR(100));
CREATE TABLE CATEG_EMPLOI (CE_CODE VARCHAR(100) PRIMARY KEY, CE_LIBELLE VARCHAR(255));
CREATE TABLE SALARIE (SAL_ID INTEGER PRIMARY KEY, SAL_MATRICULE VARCHAR(100), SAL_NOM VARCHAR(100),
  SAL_NOM_NAISSANCE VARCHAR(100), SAL_PRENOM VARCHAR(100));
CREATE TABLE CONTRAT (CTT_ID INTEGER PRIMARY KEY, SAL_ID INTEGER, ETAB_ID INTEGER, SER_ID INTEGER,
  CTT_CATEGORIE_QUALIF VARCHAR(100), CTT_DATE_ENTREE VARCHAR(14), CTT_DATE_SORTIE VARCHAR(14), CTT_R_NB_HEURES DOUBLE);
INSERT INTO ETABLISSEMENT VALUES (1, 'E01'), (2, 'E02'), (3, 'E03'), (4, 'E04'), (5, 'E05');
INSERT INTO SERVICE VALUES (1, 'ADM', ''), (2, 'ADM', 'COMPTA'), (3, 'PROD', ''), (4, 'PROD', 'NUIT');
INSERT INTO CATEG_EMPLOI VALUES ('01', 'Cadre'), ('02', 'Employé'), ('03', 'Ouvrier');
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < NOMBRE)
INSERT INTO SALARIE SELECT i, printf('%06d', i), 'Nom ' || i, 'Naissance ' || i, 'Prénom ' || i FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < NOMBRE)
INSERT INTO CONTRAT SELECT i, i, 1 + i % 5, 1 + i % 4, printf('%02d', 1 + i % 3),
  printf('20%02d%02d01', 10 + i % 15, 1 + i % 12), CASE WHEN i % 7 = 0 THEN '20261231' ELSE '' END,
  151.67 + i % 20 FROM n;
)";

// The same rows and columns as the edition's file, in its order.
const char* const RequeteClient =
    "SELECT E.ETAB_MATRICULE, S.SAL_MATRICULE, COALESCE(NULLIF(TRIM(S.SAL_NOM), ''), S.SAL_NOM_NAISSANCE), "
    "S.SAL_PRENOM, CE.CE_LIBELLE, SE.SER_CODE_SERV || CASE WHEN SE.SER_CODE_EQUIPE = '' THEN '' ELSE ' - ' || "
    "SE.SER_CODE_EQUIPE END, substr(C.CTT_DATE_ENTREE, 7, 2) || '/' || substr(C.CTT_DATE_ENTREE, 5, 2) || '/' || "
    "substr(C.CTT_DATE_ENTREE, 1, 4), CASE WHEN C.CTT_DATE_SORTIE = '' THEN '' ELSE substr(C.CTT_DATE_SORTIE, 7, 2) "
    "|| '/' || substr(C.CTT_DATE_SORTIE, 5, 2) || '/' || substr(C.CTT_DATE_SORTIE, 1, 4) END, "
    "replace(C.CTT_R_NB_HEURES, '.', ','), C.CTT_ID, C.ETAB_ID FROM CONTRAT AS C INNER JOIN SALARIE AS S ON "
    "C.SAL_ID = S.SAL_ID LEFT JOIN ETABLISSEMENT AS E ON E.ETAB_ID = C.ETAB_ID LEFT JOIN CATEG_EMPLOI AS CE ON "
    "CE.CE_CODE = C.CTT_CATEGORIE_QUALIF LEFT JOIN SERVICE AS SE ON SE.SER_ID = C.SER_ID WHERE C.CTT_DATE_ENTREE "
    "< '20260101' AND (C.CTT_DATE_SORTIE IS NULL OR C.CTT_DATE_SORTIE = '' OR C.CTT_DATE_SORTIE >= '20250101') "
    "ORDER BY S.SAL_MATRICULE, C.CTT_ID";

struct Banc
{
    std::unique_ptr<QApplication> App = qelbench::DemarrerMoteurEtats("EditionCSVBench");
    QTemporaryDir Dossier;
    QString Fichier;
    QString Erreur;
    std::unique_ptr<TQELDataBase> Base;
    std::unique_ptr<TParamsEdition> Params;
    qint64 Octets = 0;

    Banc()
    {
        Fichier = Dossier.filePath(QStringLiteral("dossier.db"));
        try {
            qeltest::ExecuterCommande(QStringLiteral("sqlite3"), {Fichier},
                                      QString::fromUtf8(ScriptBase)
                                          .replace(QStringLiteral("NOMBRE"), QString::number(NombreContrats))
                                          .toUtf8());
            TQELMoteurSQLite::EnregistrerClasse();
            Base = QELBdd::CreerConnexion(Fichier, QStringLiteral("DOSSIER_BANC"), true);
            for (const char* sous : {"temp", "export", "client"})
                QDir(Dossier.path()).mkpath(QLatin1String(sous));
            const QString temp = Dossier.filePath(QStringLiteral("temp"));
            // One file serves as the client file's and the common base.
            Params = std::make_unique<TParamsEdition>(Base.get(), Base.get(), nullptr, temp, temp, temp,
                                                      QStringLiteral("C1"), QStringLiteral("Cabinet"),
                                                      QStringLiteral("D1"), QStringLiteral("Dossier"),
                                                      TPeriode{EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31)}, 0);
            Params->SetFormat(TParamsEditionGen::fExportCSV);
            Params->SetCheminExport(Dossier.filePath(QStringLiteral("export")));
            TListeIntegrationQR::Initialiser();
        } catch (const std::exception& e) {
            Erreur = QString::fromUtf8(e.what());
        }
    }
    ~Banc()
    {
        TListeIntegrationQR::Finaliser();
        Params.reset();
        Base.reset();
        qelbench::ArreterMoteurEtats();
    }
};

using LeBanc = TBancUnique<Banc>;

void ExportCSVEdition(benchmark::State& Etat)
{
    if (!LeBanc::Pret(Etat))
        return;
    Banc& b = LeBanc::Obtenir();
    int lignes = 0;
    for (auto _ : Etat) {
        TGenererEditionDemo g;
        g.Charger(b.Params.get(), {}, nullptr);
        const QString fichier = g.ExporterCSV();
        Etat.PauseTiming();
        lignes = g.SourceDonnees()->RecordCount();
        b.Octets = QFile(fichier).size();
        QFile::remove(fichier);
        TListeIntegrationQR::Finaliser();
        TListeIntegrationQR::Initialiser();
        Etat.ResumeTiming();
    }
    Etat.counters["lignes"] = lignes;
    Etat.counters["octets"] = double(b.Octets);
}

void ClientSqlite3(benchmark::State& Etat)
{
    if (!LeBanc::Pret(Etat))
        return;
    Banc& b = LeBanc::Obtenir();
    const QString sortie = b.Dossier.filePath(QStringLiteral("client/sqlite3.csv"));
    qint64 octets = 0;
    for (auto _ : Etat) {
        QProcess p;
        p.setStandardOutputFile(sortie);
        p.start(QStringLiteral("sqlite3"),
                {QStringLiteral("-csv"), QStringLiteral("-header"), QStringLiteral("-separator"), QStringLiteral(";"),
                 b.Fichier, QString::fromLatin1(RequeteClient)});
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            Etat.SkipWithError("sqlite3 a échoué");
            return;
        }
        octets = QFile(sortie).size();
    }
    Etat.counters["octets"] = double(octets);
}

} // namespace

int main(int argc, char** argv)
{
    EnregistrerAlternes("ExportCSVEdition", ExportCSVEdition, "ClientSqlite3", ClientSqlite3, 3);
    return ExecuterBancs<Banc>(argc, argv);
}
