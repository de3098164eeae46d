// Archiving a folder of 200 MB of mixed files (payroll-like text and data
// that is already compressed) and extracting it, with and without a
// password, through QELZip beside Info-ZIP's zip -r and unzip at the same
// (default) compression level, on the same folder in the same run. The
// summary at the end gives each of ours over its Info-ZIP twin.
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
#include <functional>
#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr const char* MotDePasse = "Sauvegarde-2024";

struct TJeu
{
    QTemporaryDir Racine;
    QString Source;
    qint64 Octets = 0;
    QString ArchiveQel[2]; // without, with password
    QString ArchiveInfoZip[2];
};

QByteArray TexteDePaie(int Graine, qint64 Taille)
{
    static const char* const Libelles[] = {"Salaire de base",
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
        b += QByteArray::number(alea.bounded(100000, 999999)) + ';' + Libelles[alea.bounded(9)] + ';'
            + QByteArray::number(alea.bounded(0, 500000) / 100.0, 'f', 2) + ';'
            + QByteArray::number(alea.bounded(1, 13)) + "/2024;" + QByteArray::number(alea.bounded(1000)) + "\r\n";
    }
    b.truncate(Taille);
    return b;
}

QByteArray Aleatoire(int Graine, qint64 Taille)
{
    QByteArray b(Taille, Qt::Uninitialized);
    QRandomGenerator alea(static_cast<quint32>(Graine));
    alea.fillRange(reinterpret_cast<quint32*>(b.data()), Taille / 4);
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

// 40 text files of 2.5 MB, 20 compressed-like files of 4.5 MB, 500 small
// text files of 20 KB: 200 MB.
TJeu& Jeu()
{
    static TJeu* jeu = [] {
        auto* j = new TJeu;
        j->Source = j->Racine.filePath(QStringLiteral("source"));
        QDir().mkpath(j->Source);
        const auto ajouter = [&](const QString& Nom, const QByteArray& Contenu) {
            Ecrire(j->Source + u'/' + Nom, Contenu);
            j->Octets += Contenu.size();
        };
        for (int i = 0; i < 40; ++i)
            ajouter(QStringLiteral("journal_%1.csv").arg(i), TexteDePaie(i, 2'500'000));
        for (int i = 0; i < 20; ++i)
            ajouter(QStringLiteral("scan_%1.jpg").arg(i), Aleatoire(1000 + i, 4'500'000));
        for (int i = 0; i < 500; ++i)
            ajouter(QStringLiteral("bulletin_%1.txt").arg(i), TexteDePaie(2000 + i, 20'000));
        for (int p = 0; p < 2; ++p) {
            j->ArchiveQel[p] = j->Racine.filePath(QStringLiteral("qel%1.zip").arg(p));
            j->ArchiveInfoZip[p] = j->Racine.filePath(QStringLiteral("infozip%1.zip").arg(p));
        }
        return j;
    }();
    return *jeu;
}

std::map<std::string, double> Secondes; // mean time of each measure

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
    State.SetBytesProcessed(State.iterations() * Jeu().Octets);
    Secondes[Nom] = total / static_cast<double>(State.iterations());
}

QString MotDePasseDe(const benchmark::State& State)
{
    return State.range(0) ? QString::fromLatin1(MotDePasse) : QString();
}

QStringList ArgumentsInfoZip(const benchmark::State& State)
{
    QStringList arguments{QStringLiteral("-q")};
    if (State.range(0))
        arguments << QStringLiteral("-P") << QString::fromLatin1(MotDePasse);
    return arguments;
}

void BM_Archiver_QELZip(benchmark::State& State)
{
    TJeu& j = Jeu();
    const auto p = State.range(0);
    Mesurer(
        State, "archiver " + std::to_string(p), [] {},
        [&] {
            return QELZip::ArchiverFichiers(j.ArchiveQel[p], {j.Source + QStringLiteral("/*.*")}, MotDePasseDe(State),
                                            QString(), false);
        });
}

void BM_Archiver_InfoZip(benchmark::State& State)
{
    TJeu& j = Jeu();
    const auto p = State.range(0);
    const QStringList arguments = ArgumentsInfoZip(State)
        << QStringLiteral("-r") << j.ArchiveInfoZip[p] << QStringLiteral(".");
    Mesurer(
        State, "archiver " + std::to_string(p) + " infozip",
        [&] { QFile::remove(j.ArchiveInfoZip[p]); }, // zip would update it otherwise
        [&] { return Executer(QStringLiteral("zip"), arguments, j.Source); });
}

// Both extract the archive QELZip wrote.
void BM_Extraire_QELZip(benchmark::State& State)
{
    TJeu& j = Jeu();
    const auto p = State.range(0);
    const QString cible = j.Racine.filePath(QStringLiteral("extrait_qel"));
    Mesurer(
        State, "extraire " + std::to_string(p), [&] { QDir(cible).removeRecursively(); },
        [&] { return QELZip::ExtraireArchive(j.ArchiveQel[p], cible, MotDePasseDe(State), true); });
}

void BM_Extraire_InfoZip(benchmark::State& State)
{
    TJeu& j = Jeu();
    const auto p = State.range(0);
    const QString cible = j.Racine.filePath(QStringLiteral("extrait_infozip"));
    const QStringList arguments = ArgumentsInfoZip(State)
        << QStringLiteral("-o") << j.ArchiveQel[p] << QStringLiteral("-d") << cible;
    Mesurer(
        State, "extraire " + std::to_string(p) + " infozip", [&] { QDir(cible).removeRecursively(); },
        [&] { return Executer(QStringLiteral("unzip"), arguments, j.Racine.path()); });
}

BENCHMARK(BM_Archiver_QELZip)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Archiver_InfoZip)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Extraire_QELZip)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Extraire_InfoZip)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::printf("Dossier de %.1f Mo (texte et données déjà compressées)\n", Jeu().Octets / 1e6);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n%-32s %10s %10s %8s\n", "", "QELZip s", "Info-ZIP s", "rapport");
    for (const char* operation : {"archiver", "extraire"}) {
        for (int p = 0; p < 2; ++p) {
            const std::string nom = std::string(operation) + ' ' + std::to_string(p);
            if (!Secondes.count(nom) || !Secondes.count(nom + " infozip"))
                continue;
            const double qel = Secondes[nom], infozip = Secondes[nom + " infozip"];
            std::printf("%-32s %10.3f %10.3f %8.2f\n",
                        (std::string(operation) + (p ? " avec mot de passe" : " sans mot de passe")).c_str(), qel,
                        infozip, qel / infozip);
        }
    }
    return 0;
}
