// Copying 100,000 rows of 12 columns from an SQLite file into MariaDB by the
// batch copy (batAppend, one transactional block), beside the same rows
// turned into INSERT statements by sqlite3 (.mode insert) and piped to the
// mariadb client in one transaction under NO_BACKSLASH_ESCAPES (sqlite3
// only doubles quotes), in the same run; row counts checked after each.
//   bash scripts/mariadb start --dir build/mariadb
//   QEL_MARIADB_ENV=build/mariadb/server.env build/bench/BatchMoveBench
#include "bench/BancUnique.h"
#include "data/database/QELClassesMoteur.h"
#include "data/database/QELDataBase.h"
#include "data/engines/mysql/QELMoteurMySQL.h"
#include "data/engines/sqlite/QELMoteurSQLite.h"
#include "data/tables/QELBatchMove.h"
#include "data/tables/QELTable.h"
#include "testsupport/ClientMariaDb.h"
#include "testsupport/MariaDbTestServer.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

namespace {

// The same number sets how many rows sqlite3 generates, the count VerifierNombre expects and the
// items each iteration reports, so the three cannot drift apart.
constexpr int NbLignes = 100'000;

// One column list creates both SRC in SQLite and DST in MariaDB, so its types must suit the two.
// The structure lines written in Banc repeat the same twelve names in the same order and have to
// change with it.
const char* const Colonnes = "CODE VARCHAR(12) PRIMARY KEY, NOM VARCHAR(40), PRENOM VARCHAR(40), ADRESSE VARCHAR(80),"
                             " VILLE VARCHAR(40), SALAIRE DOUBLE, PRIME DOUBLE, HEURES INTEGER, ACTIF BOOLEAN,"
                             " ENTREE DATETIME, NAISSANCE DATETIME, NOTE TEXT";

// Owns the scratch base, the files and the two open databases that both measures share. Without a
// server, Erreur is set, the database pointers stay null and Base stays empty, which ~Banc relies
// on.
struct Banc
{
    qeltest::MariaDbServer Serveur;
    QString Base;
    QTemporaryDir Dossier;
    QString Fichier;
    QString Options;
    std::unique_ptr<TQELDataBase> Source;
    std::unique_ptr<TQELDataBase> Destination;
    QString Erreur;

    Banc()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
        Serveur = qeltest::MariaDbServer::FromEnvironment();
        if (!Serveur.Valid()) {
            Erreur = QStringLiteral(
                "serveur MariaDB privé absent : lancer scripts/mariadb start et définir QEL_MARIADB_ENV");
            return;
        }
        Base = Serveur.CreateScratchDatabase(QStringLiteral("qelcopiebench"));
        qeltest::SortieClientMariaDb(Serveur, Base,
                                     {QStringLiteral("-e"), QStringLiteral("CREATE TABLE DST (%1)").arg(Colonnes)});
        // Quotes, accents and backslashes in the texts, floats of many digits.
        Fichier = Dossier.filePath(QStringLiteral("source.db"));
        // Row I = 1 becomes code C000000001, SALAIRE 1/7, PRIME 0.37, ENTREE 2020-01-02 08:30:00
        // and NAISSANCE 1980-05-11. The remainders keep the days within 1 to 9 and 10 to 19, so
        // the dates are valid. QString::arg sees printf's %09d as marker 9: it survives because
        // the two calls fill the lowest markers, %1 then %2, and a third call would overwrite it.
        Executer(QStringLiteral("sqlite3"),
                 {Fichier,
                  QStringLiteral("CREATE TABLE SRC (%1);"
                                 "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < %2)"
                                 " INSERT INTO SRC SELECT printf('C%09d', I), 'Nom d''' || I, 'Prénom ' || I,"
                                 " I || ' rue de l''Église, C:\\bât. ' || (I % 7), 'Ville ' || (I % 500), I * 1.0 / 7,"
                                 " ROUND(I * 0.37, 2), I % 160, I % 2, '2020-01-0' || (1 + I % 9) || ' 08:30:00',"
                                 " '1980-05-1' || (I % 10) || ' 00:00:00', 'Note ' || I FROM N")
                      .arg(Colonnes)
                      .arg(NbLignes)});
        // The structure files: each table and its fields.
        QByteArray structure = "#STRUCTURE - VERSION:1\n";
        // %T holds the place of the table name until the files are written: the first field gives
        // SRC;CODE;VARCHAR;12;N;O; in one file and DST;CODE;VARCHAR;12;N;O; in the other.
        for (const char* champ :
             {"CODE;VARCHAR;12;N;O", "NOM;VARCHAR;40;O;N", "PRENOM;VARCHAR;40;O;N", "ADRESSE;VARCHAR;80;O;N",
              "VILLE;VARCHAR;40;O;N", "SALAIRE;DOUBLE;8;O;N", "PRIME;DOUBLE;8;O;N", "HEURES;INTEGER;4;O;N",
              "ACTIF;BOOLEAN;1;O;N", "ENTREE;DATETIME;8;O;N", "NAISSANCE;DATETIME;8;O;N", "NOTE;MEMO;0;O;N"})
            structure += "%T;" + QByteArray(champ) + ";\n";
        structure += "#INDEX\n%T;PK_%T;P;CODE;A\n#TABLES\n%T\n";
        // replace works on a copy, so structure keeps its %T for the second file. The names given
        // here are the ones passed to SetDatabaseName below.
        EcrireStructure(QStringLiteral("COPIE_SRC"), QByteArray(structure).replace("%T", "SRC"));
        EcrireStructure(QStringLiteral("COPIE_DST"), QByteArray(structure).replace("%T", "DST"));

        // Both engine classes are registered before they are looked up, one from the file through
        // ChoisirClasseMoteur, the other by gmMySQL.
        TQELMoteurSQLite::EnregistrerClasse();
        TQELMoteurMySQL::EnregistrerClasse();
        Source = std::make_unique<TQELDataBase>();
        Source->SetDatabaseName(QStringLiteral("COPIE_SRC"));
        Source->SetRepertoireStructure(Dossier.path());
        Source->CreerMoteur(ChoisirClasseMoteur(Fichier), Fichier);
        Source->Open();
        Destination = std::make_unique<TQELDataBase>();
        Destination->SetDatabaseName(QStringLiteral("COPIE_DST"));
        Destination->SetRepertoireStructure(Dossier.path());
        Destination->CreerMoteur(QELClassesMoteur::Classe(gmMySQL), Serveur.Host + u':' + QString::number(Serveur.Port),
                                 Serveur.Password, Base, QString(), Serveur.User);
        Destination->Open();

        // The client's password for the piped baseline, never on its line.
        Options = Dossier.filePath(QStringLiteral("client.cnf"));
        QFile options(Options);
        options.open(QIODevice::WriteOnly);
        // Access is narrowed while the file is still empty, so the password is not written to one
        // that others can read. The local QFile flushes and closes when the constructor ends,
        // before a measure hands the path to the client.
        options.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        options.write("[client]\npassword=" + Serveur.Password.toUtf8() + "\n");
    }
    ~Banc()
    {
        // The connection to the scratch base closes before that base is dropped.
        Destination.reset();
        Source.reset();
        if (!Base.isEmpty())
            Serveur.DropDatabase(Base);
    }

    void EcrireStructure(const QString& Nom, const QByteArray& Texte) const
    {
        QFile fichier(Dossier.filePath(QStringLiteral("DB_") + Nom + QStringLiteral(".STRUCT")));
        fichier.open(QIODevice::WriteOnly);
        fichier.write(Texte);
    }
    static void Executer(const QString& Programme, const QStringList& Arguments)
    {
        QProcess processus;
        processus.start(Programme, Arguments);
        // waitForFinished returns false after ten minutes and also when the program could not
        // start, so a missing sqlite3 throws here too, out of Banc's constructor.
        if (!processus.waitForFinished(600000) || processus.exitCode() != 0)
            throw std::runtime_error(processus.readAllStandardError().toStdString());
    }
    // CODE is a primary key, so both measures empty DST before each copy; the rows of the previous
    // one would otherwise collide with the new ones.
    void Vider() const
    {
        qeltest::SortieClientMariaDb(Serveur, Base, {QStringLiteral("-e"), QStringLiteral("TRUNCATE TABLE DST")});
    }
    // -N leaves the column heading out, so the output is the number and a newline. Text that is
    // not a number gives 0, which VerifierNombre then reports as a wrong count.
    int NbLignesDestination() const
    {
        return qeltest::SortieClientMariaDb(
                   Serveur, Base,
                   {QStringLiteral("-N"), QStringLiteral("-e"), QStringLiteral("SELECT COUNT(*) FROM DST")})
            .trimmed()
            .toInt();
    }
};

// Built by the first call, which Pret makes before the timed loop starts; the same object serves
// both measures and is destroyed at program exit, after main.
Banc& LeBanc()
{
    static Banc b;
    return b;
}

bool Pret(benchmark::State& State)
{
    if (!LeBanc().Erreur.isEmpty()) {
        State.SkipWithError(LeBanc().Erreur.toStdString().c_str());
        return false;
    }
    return true;
}

void VerifierNombre(benchmark::State& State)
{
    if (LeBanc().NbLignesDestination() != NbLignes)
        State.SkipWithError("nombre de lignes copiées incorrect");
}

// Emptying DST, tying the tables to their databases and counting the rows stay outside the clock.
// The two table objects are new at each iteration, while the databases behind them stay open from
// one to the next.
void BM_BatchMoveAjout(benchmark::State& State)
{
    if (!Pret(State))
        return;
    Banc& banc = LeBanc();
    for (auto _ : State) {
        State.PauseTiming();
        banc.Vider();
        TQELTable source;
        source.SetDataBase(banc.Source.get());
        source.SetTableName(QStringLiteral("SRC"));
        TQELTable destination;
        destination.SetDataBase(banc.Destination.get());
        destination.SetTableName(QStringLiteral("DST"));
        State.ResumeTiming();
        // An empty list means the copy reported no error; otherwise its first message alone is
        // passed on.
        const QStringList erreurs = destination.BatchMove(&source, batAppend);
        State.PauseTiming();
        if (!erreurs.isEmpty())
            State.SkipWithError(erreurs.first().toStdString().c_str());
        VerifierNombre(State);
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * NbLignes);
}

void BM_Sqlite3InsertVersMariadb(benchmark::State& State)
{
    if (!Pret(State))
        return;
    Banc& banc = LeBanc();
    for (auto _ : State) {
        State.PauseTiming();
        banc.Vider();
        State.ResumeTiming();
        // The two programs joined by a pipe, as a user would type them.
        QProcess tuyau;
        // After its script, bash takes copie as $0 and the rest as $1 to $7, so paths and names
        // need no escaping inside the script. pipefail makes a failing sqlite3 count even when
        // mariadb ends well. The SQL mode matters for ADRESSE: without it, MariaDB would read the
        // \b of C:\bât as a backspace. --defaults-file has to be the client's first option.
        tuyau.start(
            QStringLiteral("bash"),
            {QStringLiteral("-c"),
             QStringLiteral("set -o pipefail; sqlite3 \"$1\" \"$2\" \".print 'START TRANSACTION;'\""
                            " '.mode insert DST' 'SELECT * FROM SRC' \".print 'COMMIT;'\""
                            " | mariadb --defaults-file=\"$3\" --protocol=TCP -h \"$4\" -P \"$5\" -u \"$6\" \"$7\""),
             QStringLiteral("copie"), banc.Fichier,
             QStringLiteral(".print \"SET sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES');\""), banc.Options,
             banc.Serveur.Host, QString::number(banc.Serveur.Port), banc.Serveur.User, banc.Base});
        const bool fini = tuyau.waitForFinished(600000);
        State.PauseTiming();
        if (!fini || tuyau.exitCode() != 0)
            State.SkipWithError(tuyau.readAllStandardError().toStdString().c_str());
        VerifierNombre(State);
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * NbLignes);
}

} // namespace

// The copy and its baseline in three rounds, each going first in turn.
int main(int argc, char** argv)
{
    // One iteration in each of the three default rounds gives six runs: copy, INSERT, INSERT,
    // copy, copy, INSERT. The last true selects wall-clock time, since sqlite3, mariadb and the
    // server work in other processes, whose CPU time would not be counted.
    EnregistrerEnTours({{"BM_BatchMoveAjout", BM_BatchMoveAjout, benchmark::kMillisecond, true},
                        {"BM_Sqlite3InsertVersMariadb", BM_Sqlite3InsertVersMariadb, benchmark::kMillisecond, true}},
                       1);
    return LancerBancs(argc, argv);
}
