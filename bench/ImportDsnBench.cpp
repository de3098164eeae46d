// The DSN file import of a 2,000-employee declaration, in the same run,
// alternating:
// - reading: the file into its block tree and the importer's six tables,
//   beside a plain loop that splits the same file's lines into a vector of
//   codes and a vector of values;
// - writing: the tables into an empty payroll base (one transaction),
//   beside the same statements taken from the server's general log and
//   replayed in one transaction over one mariadb client connection.
// The file is made here, block by block as the norm nests them. Server from
// QEL_MARIADB_ENV, as for the tests (the reading runs without one):
//   bash scripts/mariadb start --dir build/mariadb
//   QEL_MARIADB_ENV=build/mariadb/server.env build/bench/ImportDsnBench
#include "bench/BancUnique.h"
#include "bench/RejeuBanc.h"
#include "data/bdd/QELBdd.h"
#include "data/database/QELDataBase.h"
#include "data/engines/mysql/QELMoteurMySQL.h"
#include "data/engines/mysql/QELStructureBase.h"
#include "dsn/screens/import/BlocDSN.h"
#include "dsn/screens/import/EcritureImportDSN.h"
#include "testsupport/RepertoireSource.h"
#include "testsupport/data/ConnexionMariaDb.h"

#include <QTemporaryDir>

namespace {

constexpr int NombreSalaries = 2000;

// Appends one line of the file: L(f, "S10.G00.00.001", "Banc") writes S10.G00.00.001,'Banc' and a
// CR LF. Values are not escaped, so one may hold an apostrophe, as the street does;
// LectureBoucleSimple relies on this exact layout.
void L(QByteArray& F, const char* Rubrique, const QByteArray& Valeur)
{
    F += Rubrique;
    F += ",'";
    F += Valeur;
    F += "'\r\n";
}

// A monthly declaration: two establishments sharing the employees, each
// employee with a contract, a payment of three remunerations, a base and
// two contributions.
QByteArray Fichier()
{
    QByteArray f;
    L(f, "S10.G00.00.001", "Banc");
    L(f, "S10.G00.00.002", "Editeur");
    L(f, "S20.G00.05.001", "01");
    L(f, "S20.G00.05.002", "11");
    L(f, "S20.G00.05.003", "11");
    L(f, "S20.G00.05.004", "1");
    L(f, "S20.G00.05.005", "01032024");
    L(f, "S20.G00.05.007", "05042024");
    L(f, "S21.G00.06.001", "123456782");
    L(f, "S21.G00.06.002", "00011");
    for (int e = 0; e < 2; ++e) {
        const QByteArray nic = e == 0 ? "00011" : "00022";
        L(f, "S21.G00.11.001", nic);
        L(f, "S21.G00.11.002", "6201Z");
        L(f, "S21.G00.11.003", "3 rue de l'Eglise");
        L(f, "S21.G00.11.004", "37000");
        L(f, "S21.G00.11.005", "TOURS");
        L(f, "S21.G00.11.008", "1000.00");
        // Even numbers go to the first establishment and odd ones to the second, 1,000 each, so no
        // employee appears twice.
        for (int s = e; s < NombreSalaries; s += 2) {
            // Padded to six digits, 42 becomes 000042; this makes the 13-character number
            // 1800175000042 and the distinct names M000042 and C000042.
            const QByteArray n = QByteArray::number(s).rightJustified(6, '0');
            L(f, "S21.G00.30.001", "1800175" + n);
            L(f, "S21.G00.30.002", "NOM" + n);
            L(f, "S21.G00.30.004", "Prénom " + n);
            L(f, "S21.G00.30.006", "01011980");
            L(f, "S21.G00.30.008", n + " avenue de la République");
            L(f, "S21.G00.30.009", "37000");
            L(f, "S21.G00.30.010", "TOURS");
            L(f, "S21.G00.30.019", "M" + n);
            L(f, "S21.G00.40.001", "01012020");
            L(f, "S21.G00.40.002", "04");
            L(f, "S21.G00.40.004", "389a");
            L(f, "S21.G00.40.006", "Technicien");
            L(f, "S21.G00.40.007", "01");
            L(f, "S21.G00.40.009", "C" + n);
            L(f, "S21.G00.40.011", "10");
            L(f, "S21.G00.40.013", "151.67");
            // Contracts of both establishments carry the same identifier, the one written once at
            // the end under S21.G00.85.001.
            L(f, "S21.G00.40.019", "12345678200011");
            L(f, "S21.G00.40.023", "0");
            L(f, "S21.G00.50.001", "31032024");
            L(f, "S21.G00.50.002", "2450.00");
            // Three groups for each employee, so 6,000 in the file.
            for (const char* type : {"001", "002", "010"}) {
                L(f, "S21.G00.51.001", "01032024");
                L(f, "S21.G00.51.002", "31032024");
                // Repeats the number given in S21.G00.40.009, which ties the remuneration to its
                // contract.
                L(f, "S21.G00.51.010", "C" + n);
                L(f, "S21.G00.51.011", type);
                L(f, "S21.G00.51.012", "151.67");
                L(f, "S21.G00.51.013", "2500.00");
            }
            L(f, "S21.G00.78.001", "02");
            L(f, "S21.G00.78.002", "01032024");
            L(f, "S21.G00.78.003", "31032024");
            L(f, "S21.G00.78.004", "2500.00");
            L(f, "S21.G00.81.001", "076");
            L(f, "S21.G00.81.004", "175.00");
            // The same code coming back starts a second contribution under the same base.
            L(f, "S21.G00.81.001", "100");
            L(f, "S21.G00.81.004", "210.00");
        }
    }
    L(f, "S21.G00.85.001", "12345678200011");
    L(f, "S21.G00.85.005", "TOURS");
    L(f, "S90.G00.90.001", "1");
    L(f, "S90.G00.90.002", "1");
    return f;
}

// State shared by the four benchmarks. The constructor prepares what reading needs, the file and
// its imported tables; the payroll base waits for BasePrete, called only by the two writing
// benchmarks.
struct Banc
{
    // Failures are kept here as text instead of leaving as exceptions, so a benchmark can report
    // them through SkipWithError.
    QString Erreur;
    QTemporaryDir Dossier;
    QString Chemin;
    QByteArray Octets;
    qeltest::MariaDbServer Serveur = qeltest::MariaDbServer::FromEnvironment();
    TQELConnexionMySQL Cnx;
    // Built from Serveur, Cnx and Dossier, so it must stay declared after them.
    TRejeuBanc Rejeu{Serveur, Cnx, Dossier.path()};
    // Empty until the scratch database is created; the destructor uses this to know whether there
    // is one to drop.
    QString Base;
    std::unique_ptr<TQELDataBase> Paie;
    TImportFichierDSN Import;
    QList<TInstructionRejeu> Instructions;

    Banc()
    {
        try {
            Octets = Fichier();
            Chemin = Dossier.filePath(QStringLiteral("banc.dsn"));
            QFile f(Chemin);
            if (!f.open(QIODevice::WriteOnly) || f.write(Octets) != Octets.size())
                throw std::runtime_error("écriture du fichier de banc");
            // Closed before the import, so that the buffered bytes are on disk when the file is
            // read by its path.
            f.close();
            Import.ImporterFichier(Chemin, 45000);
            TTableImportDSN& e = Import.TableKbmETABLISSEMENT();
            // Marks each establishment for import and gives it a code and a name: E0 and E1 for
            // the two in the file. The writing benchmarks use these same tables.
            for (int l = 0; l < e.NbLignes(); ++l) {
                e.SetValeur(l, u"ETA_IMPORTER", true);
                e.SetValeur(l, u"ETA_CODE", QStringLiteral("E%1").arg(l));
                e.SetValeur(l, u"ETA_RS", QStringLiteral("Etablissement %1").arg(l));
            }
        } catch (const std::exception& e) {
            Erreur = MessageDe(e);
        }
    }
    ~Banc()
    {
        // The connection is closed before its database is dropped.
        Paie.reset();
        if (!Base.isEmpty())
            Serveur.DropDatabase(Base);
    }

    // The payroll base, made on first need; Erreur says why not.
    bool BasePrete()
    {
        if (Paie)
            return true;
        try {
            if (!Serveur.Valid())
                throw std::runtime_error("serveur MariaDB privé absent : définir QEL_MARIADB_ENV");
            TQELMoteurMySQL::EnregistrerClasse();
            // Cnx is a second connection beside Paie: it creates the structure and empties the
            // tables, leaving Paie for the import itself.
            qeltest::ReglerConnexion(Cnx, Serveur);
            Base = Serveur.CreateScratchDatabase(QStringLiteral("paie_banc"));
            const QString structures = qeltest::RepertoireSource() + QStringLiteral("/console/base");
            QELStructureBase::CreerOuCompleterFichier(Cnx, Base, structures + QStringLiteral("/DB_PAIE.STRUCT"));
            Ouvrir();
            // The three functions close the connection, open it again, and run the import whose
            // statements are recorded.
            Instructions = Rejeu.Capturer([this] { Paie.reset(); }, [this] { Ouvrir(); }, [this] { Ecrire(); });
            // Without this frame each replayed statement would be committed on its own under
            // autocommit, and the replay would pay for many commits instead of one.
            Instructions.prepend({Base, QStringLiteral("START TRANSACTION")});
            Instructions.append({Base, QStringLiteral("COMMIT")});
        } catch (const std::exception& e) {
            Erreur = MessageDe(e);
            return false;
        }
        return true;
    }
    void Ouvrir()
    {
        Paie = QELBdd::CreerConnexionMariaDB(
            Base, Serveur.Host, QString::number(Serveur.Port), Serveur.User, Serveur.Password,
            qeltest::RepertoireSource() + QStringLiteral("/console/base"), QStringLiteral("DB_PAIE.STRUCT"), false);
        Paie->SetDatabaseName(Base);
        Paie->SetConnected(true);
    }
    // Empties the tables through Cnx, so the import's own connection takes no part in it.
    void Vider()
    {
        for (const char* t : {"ETABLISSEMENT", "LIEU_TRAVAIL", "SALARIE", "CONTRAT", "SALAIRE_DE_BASE"})
            Cnx.Executer(QStringLiteral("DELETE FROM `%1`.%2").arg(Base, QLatin1StringView(t)));
    }
    // The import as recorded for the replay. Its arguments must stay equal to those in
    // EcritureDansLaBase, or the replay would no longer stand for the same work.
    void Ecrire()
    {
        Vider();
        TEcritureImportDSN(*Paie, Import.Tables(),
                           {1, QStringLiteral("00011"), QStringLiteral("S1"), QStringLiteral("Siège")})
            .Ecrire();
    }
};

using LeBanc = TBancUnique<Banc>;

void LectureArbreEtTables(benchmark::State& Etat)
{
    if (!LeBanc::Pret(Etat))
        return;
    Banc& b = LeBanc::Obtenir();
    int lignes = 0;
    for (auto _ : Etat) {
        // A new importer for each pass, so nothing from the last reading is reused and its
        // construction and destruction are timed too.
        TImportFichierDSN import;
        import.ImporterFichier(b.Chemin, 45000);
        lignes = import.TableKbmREMUNERATION().NbLignes();
    }
    Etat.counters["remunerations"] = double(lignes);
    Etat.counters["octets"] = double(b.Octets.size());
}

void LectureBoucleSimple(benchmark::State& Etat)
{
    if (!LeBanc::Pret(Etat))
        return;
    Banc& b = LeBanc::Obtenir();
    size_t lignes = 0;
    for (auto _ : Etat) {
        QFile f(b.Chemin);
        if (!f.open(QIODevice::ReadOnly)) {
            Etat.SkipWithError("lecture du fichier");
            return;
        }
        // Latin-1 gives one character per byte, so the fixed positions below hold whatever the
        // value contains.
        const QString texte = QString::fromLatin1(f.readAll());
        std::vector<QString> codes, valeurs;
        for (QStringView l : QStringView(texte).split(u'\n', Qt::SkipEmptyParts)) {
            // The CR must go before the value is cut, since its length is counted from the end of
            // the line.
            if (l.endsWith(u'\r'))
                l.chop(1);
            codes.push_back(l.first(14).toString());
            // The value lies between 14 characters of code, a comma and a quote, and the closing
            // quote. S10.G00.00.001,'Banc' has 21 characters, so 4 are taken from position 16. A
            // line needs at least 17.
            valeurs.push_back(l.sliced(16, l.size() - 17).toString());
        }
        lignes = codes.size();
        benchmark::DoNotOptimize(valeurs.data());
    }
    // Each employee has 46 lines, so 92,000 for 2,000 employees; with 10 at the head, 6 for each
    // establishment and 4 at the end, the count is 92,026.
    Etat.counters["lignes"] = double(lignes);
}

void EcritureDansLaBase(benchmark::State& Etat)
{
    if (!LeBanc::Pret(Etat))
        return;
    Banc& b = LeBanc::Obtenir();
    // The first benchmark to get here creates the base and records the statements, before its
    // timed loop begins.
    if (!b.BasePrete()) {
        Etat.SkipWithError(b.Erreur.toStdString().c_str());
        return;
    }
    for (auto _ : Etat) {
        // The rows of the pass before are deleted with the clock stopped, so each import writes
        // into empty tables and only the writing is timed.
        Etat.PauseTiming();
        b.Vider();
        Etat.ResumeTiming();
        TEcritureImportDSN(*b.Paie, b.Import.Tables(),
                           {1, QStringLiteral("00011"), QStringLiteral("S1"), QStringLiteral("Siège")})
            .Ecrire();
    }
}

void EcritureRejouee(benchmark::State& Etat)
{
    if (!LeBanc::Pret(Etat))
        return;
    Banc& b = LeBanc::Obtenir();
    if (!b.BasePrete()) {
        Etat.SkipWithError(b.Erreur.toStdString().c_str());
        return;
    }
    // The statements were already recorded by BasePrete, so no capture function is given; the last
    // argument empties the tables, as EcritureDansLaBase does.
    MesurerRejeu(Etat, b.Rejeu, b.Instructions, {}, [&b] { b.Vider(); });
}

} // namespace

int main(int argc, char** argv)
{
    // The reading pair needs no database; only the pair registered next calls BasePrete.
    EnregistrerAlternes("LectureArbreEtTables", LectureArbreEtTables, "LectureBoucleSimple", LectureBoucleSimple, 5);
    EnregistrerEnTours({{"EcritureDansLaBase", EcritureDansLaBase},
                        {"EcritureRejouee", EcritureRejouee, benchmark::kMillisecond, true}},
                       3);
    return ExecuterBancs<Banc>(argc, argv);
}
