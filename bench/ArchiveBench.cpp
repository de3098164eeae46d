// Archiving and extracting, with and without a password, through QELZip
// beside Info-ZIP's zip -r and unzip at the same (default) compression
// level, on the same folders in the same run: a folder of many small files
// and a folder of one large file. The summary at the end gives each of ours
// over its Info-ZIP twin. Each case makes what it needs (an extraction
// first writes the archive it reads, untimed), so any filter runs alone;
// the scratch folder goes at the end.
#include "foundation/archive/QELZip.h"
#include "foundation/log/QelMessageDlg.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr const char* MotDePasse = "Sauvegarde-2024";

// One folder to archive, the archives written from it and where they are
// extracted.
struct TJeu
{
    QString Source;
    qint64 Octets = 0;
    QString ArchiveQel[2]; // without, with password
    QString ArchiveInfoZip[2];
};

struct TBanc
{
    QTemporaryDir Racine;
    TJeu Jeux[2]; // many small files, one large file
    bool Prepare[2] = {false, false};
};

std::unique_ptr<TBanc>& LeBanc()
{
    static std::unique_ptr<TBanc> banc = std::make_unique<TBanc>();
    return banc;
}

QByteArray TexteDePaie(int Graine, qint64 Taille)
{
    static const char* const libelles[] = {"Salaire de base",
                                           "Heures supplementaires 25%",
                                           "CSG deductible",
                                           "CRDS",
                                           "Retraite complementaire T1",
                                           "Prevoyance cadre",
                                           "Mutuelle obligatoire",
                                           "Indemnite de transport",
                                           "Net a payer"};
    QRandomGenerator alea(static_cast<quint32>(Graine));
    QByteArray b;
    b.reserve(Taille + 200);
    while (b.size() < Taille) {
        b += QByteArray::number(alea.bounded(100000, 999999)) + ';' + libelles[alea.bounded(9)] + ';'
            + QByteArray::number(alea.bounded(0, 500000) / 100.0, 'f', 2) + ';'
            + QByteArray::number(alea.bounded(1, 13)) + "/2024;" + QByteArray::number(alea.bounded(1000)) + "\r\n";
    }
    b.truncate(Taille);
    return b;
}

void Ecrire(const QString& Chemin, const QByteArray& Contenu)
{
    QFile f(Chemin);
    if (!f.open(QIODevice::WriteOnly) || f.write(Contenu) != Contenu.size())
        std::fprintf(stderr, "écriture de %s impossible\n", qPrintable(Chemin));
}

bool Executer(const QString& Programme, const QStringList& Arguments, const QString& Dossier)
{
    QProcess p;
    p.setWorkingDirectory(Dossier);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(Programme, Arguments);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// 0: 2,000 payroll-like text files of 10 KB (20 MB); 1: one text file of
// 200 MB.
TJeu& Jeu(int Numero)
{
    TBanc& banc = *LeBanc();
    TJeu& j = banc.Jeux[Numero];
    if (banc.Prepare[Numero])
        return j;
    banc.Prepare[Numero] = true;
    const QString nom = Numero == 0 ? QStringLiteral("petits") : QStringLiteral("gros");
    j.Source = banc.Racine.filePath(nom);
    QDir().mkpath(j.Source);
    const auto ajouter = [&](const QString& Fichier, const QByteArray& Contenu) {
        Ecrire(j.Source + u'/' + Fichier, Contenu);
        j.Octets += Contenu.size();
    };
    if (Numero == 0)
        for (int i = 0; i < 2000; ++i)
            ajouter(QStringLiteral("bulletin_%1.txt").arg(i), TexteDePaie(2000 + i, 10'000));
    else
        ajouter(QStringLiteral("journal.csv"), TexteDePaie(1, 200'000'000));
    for (int p = 0; p < 2; ++p) {
        j.ArchiveQel[p] = banc.Racine.filePath(QStringLiteral("%1_qel%2.zip").arg(nom).arg(p));
        j.ArchiveInfoZip[p] = banc.Racine.filePath(QStringLiteral("%1_infozip%2.zip").arg(nom).arg(p));
    }
    return j;
}

std::map<std::string, double> Secondes; // mean time of each measure

// The measure's name: operation, folder, password.
std::string NomMesure(const char* Operation, const benchmark::State& State)
{
    return std::string(Operation) + ' ' + std::to_string(State.range(0)) + ' ' + std::to_string(State.range(1));
}

// Times Operation over the iterations, Preparer left out of the time.
void Mesurer(benchmark::State& State, const std::string& Nom, const std::function<void()>& Preparer,
             const std::function<bool()>& Operation)
{
    double total = 0;
    for (auto _ : State) {
        State.PauseTiming();
        Preparer();
        State.ResumeTiming();
        const auto debut = std::chrono::steady_clock::now();
        if (!Operation())
            State.SkipWithError((Nom + " a échoué").c_str());
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    }
    State.SetBytesProcessed(State.iterations() * Jeu(static_cast<int>(State.range(0))).Octets);
    Secondes[Nom] = total / static_cast<double>(State.iterations());
}

QString MotDePasseDe(const benchmark::State& State)
{
    return State.range(1) ? QString::fromLatin1(MotDePasse) : QString();
}

QStringList ArgumentsInfoZip(const benchmark::State& State)
{
    QStringList arguments{QStringLiteral("-q")};
    if (State.range(1))
        arguments << QStringLiteral("-P") << QString::fromLatin1(MotDePasse);
    return arguments;
}

bool ArchiverQel(const TJeu& j, const QString& MotDePasseArchive, qint64 p)
{
    return QELZip::ArchiverFichiers(j.ArchiveQel[p], {j.Source + QStringLiteral("/*.*")}, MotDePasseArchive, QString(),
                                    false);
}

void BM_Archiver_QELZip(benchmark::State& State)
{
    const TJeu& j = Jeu(static_cast<int>(State.range(0)));
    const auto p = State.range(1);
    Mesurer(
        State, NomMesure("archiver", State), [] {}, [&] { return ArchiverQel(j, MotDePasseDe(State), p); });
}

void BM_Archiver_InfoZip(benchmark::State& State)
{
    const TJeu& j = Jeu(static_cast<int>(State.range(0)));
    const auto p = State.range(1);
    const QStringList arguments = ArgumentsInfoZip(State)
        << QStringLiteral("-r") << j.ArchiveInfoZip[p] << QStringLiteral(".");
    Mesurer(
        State, NomMesure("archiver", State) + " infozip",
        [&] { QFile::remove(j.ArchiveInfoZip[p]); }, // zip would update it otherwise
        [&] { return Executer(QStringLiteral("zip"), arguments, j.Source); });
}

// Both extract the archive QELZip wrote, made first when this case runs alone.
void Extraire(benchmark::State& State, const std::string& Nom, const QString& Cible,
              const std::function<bool(const QString& Archive)>& Operation)
{
    const TJeu& j = Jeu(static_cast<int>(State.range(0)));
    const auto p = State.range(1);
    if (!QFile::exists(j.ArchiveQel[p]) && !ArchiverQel(j, MotDePasseDe(State), p)) {
        State.SkipWithError("l'archive à extraire n'a pas pu être écrite");
        return;
    }
    Mesurer(
        State, Nom, [&] { QDir(Cible).removeRecursively(); }, [&] { return Operation(j.ArchiveQel[p]); });
    QDir(Cible).removeRecursively();
}

void BM_Extraire_QELZip(benchmark::State& State)
{
    const QString cible = LeBanc()->Racine.filePath(QStringLiteral("extrait_qel"));
    Extraire(State, NomMesure("extraire", State), cible, [&](const QString& Archive) {
        return QELZip::ExtraireArchive(Archive, cible, MotDePasseDe(State), true);
    });
}

void BM_Extraire_InfoZip(benchmark::State& State)
{
    const QString cible = LeBanc()->Racine.filePath(QStringLiteral("extrait_infozip"));
    Extraire(State, NomMesure("extraire", State) + " infozip", cible, [&](const QString& Archive) {
        return Executer(QStringLiteral("unzip"),
                        ArgumentsInfoZip(State) << QStringLiteral("-o") << Archive << QStringLiteral("-d") << cible,
                        LeBanc()->Racine.path());
    });
}

// Arguments: folder (0 small files, 1 one large file), password (0, 1).
void Cas(benchmark::internal::Benchmark* B)
{
    B->ArgNames({"gros", "mdp"});
    for (int jeu = 0; jeu < 2; ++jeu)
        for (int p = 0; p < 2; ++p)
            B->Args({jeu, p});
    B->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_Archiver_QELZip)->Apply(Cas);
BENCHMARK(BM_Archiver_InfoZip)->Apply(Cas);
BENCHMARK(BM_Extraire_QELZip)->Apply(Cas);
BENCHMARK(BM_Extraire_InfoZip)->Apply(Cas);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n%-52s %10s %10s %8s\n", "", "QELZip s", "Info-ZIP s", "rapport");
    for (const char* operation : {"archiver", "extraire"})
        for (int jeu = 0; jeu < 2; ++jeu)
            for (int p = 0; p < 2; ++p) {
                const std::string nom = std::string(operation) + ' ' + std::to_string(jeu) + ' ' + std::to_string(p);
                if (!Secondes.count(nom) || !Secondes.count(nom + " infozip"))
                    continue;
                const double qel = Secondes[nom], infozip = Secondes[nom + " infozip"];
                const std::string libelle = std::string(operation)
                    + (jeu ? ", un fichier de 200 Mo" : ", 2 000 fichiers de 10 Ko")
                    + (p ? ", avec mot de passe" : ", sans mot de passe");
                std::printf("%-52s %10.3f %10.3f %8.2f\n", libelle.c_str(), qel, infozip, qel / infozip);
            }
    // The scratch folder and everything in it.
    LeBanc().reset();
    return 0;
}
