// The demo edition's CSV export over 100,000 contracts of an SQLite client
// file (parameters made once; the generator loads its table through the data
// layer, then writes the file through the program's CSV writer), beside the
// sqlite3 command-line client writing the same file: the same rows, columns
// and header, each cell quoted only when it holds ";", a quote or a line
// break, CR LF after each line, through iconv into Windows-1252, under a
// temporary name then renamed (both processes' start included), in
// alternating rounds. The baseline's file must be byte for byte the
// edition's ("identique" 1).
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

#include <iterator>
#include <memory>
#include <utility>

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

// The edition's columns, in its order, with its labels (the hidden
// technical columns under their field names), then the edition's sort.
const std::pair<const char*, const char*> Colonnes[] = {
    {"E.ETAB_MATRICULE", "Établissement"},
    {"S.SAL_MATRICULE", "Matricule"},
    {"COALESCE(NULLIF(TRIM(S.SAL_NOM), ''), S.SAL_NOM_NAISSANCE)", "Nom"},
    {"S.SAL_PRENOM", "Prénom"},
    {"CE.CE_LIBELLE", "Catégorie"},
    {"SE.SER_CODE_SERV || CASE WHEN SE.SER_CODE_EQUIPE = '' THEN '' ELSE ' - ' || SE.SER_CODE_EQUIPE END", "Service"},
    {"substr(C.CTT_DATE_ENTREE, 7, 2) || '/' || substr(C.CTT_DATE_ENTREE, 5, 2) || '/' || "
     "substr(C.CTT_DATE_ENTREE, 1, 4)",
     "Entrée"},
    {"CASE WHEN C.CTT_DATE_SORTIE = '' THEN '' ELSE substr(C.CTT_DATE_SORTIE, 7, 2) || '/' || "
     "substr(C.CTT_DATE_SORTIE, 5, 2) || '/' || substr(C.CTT_DATE_SORTIE, 1, 4) END",
     "Sortie"},
    {"replace(C.CTT_R_NB_HEURES, '.', ',')", "Heures"},
    {"C.CTT_ID", "CTT_ID"},
    {"C.ETAB_ID", "ETAB_ID"},
};

const char* const SourceClient =
    "FROM CONTRAT AS C INNER JOIN SALARIE AS S ON C.SAL_ID = S.SAL_ID LEFT JOIN ETABLISSEMENT AS E ON E.ETAB_ID = "
    "C.ETAB_ID LEFT JOIN CATEG_EMPLOI AS CE ON CE.CE_CODE = C.CTT_CATEGORIE_QUALIF LEFT JOIN SERVICE AS SE ON "
    "SE.SER_ID = C.SER_ID WHERE C.CTT_DATE_ENTREE < '20260101' AND (C.CTT_DATE_SORTIE IS NULL OR C.CTT_DATE_SORTIE "
    "= '' OR C.CTT_DATE_SORTIE >= '20250101')";

// The edition's file as one statement: every cell checked and quoted as the
// program's CSV writer does, under the edition's header.
QString RequeteClient()
{
    QStringList interieur, exterieur;
    for (size_t i = 0; i < std::size(Colonnes); ++i) {
        const QString c = QStringLiteral("c%1").arg(i);
        interieur << QString::fromUtf8(Colonnes[i].first) + QStringLiteral(" AS ") + c;
        exterieur << QStringLiteral("CASE WHEN instr(%1, ';') OR instr(%1, '\"') OR instr(%1, char(10)) OR "
                                    "instr(%1, char(13)) THEN '\"' || replace(%1, '\"', '\"\"') || '\"' ELSE %1 "
                                    "END AS \"%2\"")
                         .arg(c, QString::fromUtf8(Colonnes[i].second));
    }
    return QStringLiteral("SELECT %1 FROM (SELECT %2, S.SAL_MATRICULE AS cle, C.CTT_ID AS id %3) ORDER BY cle, id")
        .arg(exterieur.join(QStringLiteral(", ")), interieur.join(QStringLiteral(", ")),
             QString::fromLatin1(SourceClient));
}

struct Banc
{
    std::unique_ptr<QApplication> App = qelbench::DemarrerMoteurEtats("EditionCSVBench");
    QTemporaryDir Dossier;
    QString Fichier;
    QString Erreur;
    std::unique_ptr<TQELDataBase> Base;
    std::unique_ptr<TParamsEdition> Params;
    qint64 Octets = 0;

    // The edition's last file.
    QString Edition() const { return Dossier.filePath(QStringLiteral("client/edition.csv")); }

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
        // Kept for the baseline's comparison; the next export takes its name again.
        QFile::remove(b.Edition());
        QFile::rename(fichier, b.Edition());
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
    const QString temporaire = sortie + QStringLiteral(".tmp");
    const QString requete = RequeteClient();
    for (auto _ : Etat) {
        QProcess client, codage;
        client.setStandardOutputProcess(&codage);
        codage.setStandardOutputFile(temporaire);
        client.start(QStringLiteral("sqlite3"),
                     {QStringLiteral("-list"), QStringLiteral("-header"), QStringLiteral("-separator"),
                      QStringLiteral(";"), QStringLiteral("-newline"), QStringLiteral("\r\n"), b.Fichier, requete});
        codage.start(QStringLiteral("iconv"),
                     {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"), QStringLiteral("CP1252")});
        if (!client.waitForFinished(120000) || client.exitCode() != 0 || !codage.waitForFinished(120000)
            || codage.exitCode() != 0) {
            Etat.SkipWithError("sqlite3 | iconv a échoué");
            return;
        }
        QFile::remove(sortie);
        QFile::rename(temporaire, sortie);
    }
    QFile client(sortie), edition(b.Edition());
    const bool lus = client.open(QIODevice::ReadOnly) && edition.open(QIODevice::ReadOnly);
    Etat.counters["octets"] = double(client.size());
    Etat.counters["identique"] = lus && client.readAll() == edition.readAll() ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    EnregistrerAlternes("ExportCSVEdition", ExportCSVEdition, "ClientSqlite3", ClientSqlite3, 3);
    return ExecuterBancs<Banc>(argc, argv);
}
