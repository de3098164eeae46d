// Archiving and extracting, with and without a password, through QELZip
// beside Info-ZIP's zip -r and unzip at the same (default) compression
// level and the same encryption, on the same folders: a folder of many
// small files and a folder of one large file. Each iteration runs ours and
// Info-ZIP's back to back, so that both see the same load; the summary at
// the end gives the mean times and each of ours over its Info-ZIP twin, in
// wall time and in CPU time (user and system, Info-ZIP's counted from its
// process). Each case makes what it needs (an extraction first writes the
// archive it reads, untimed), so any filter runs alone; the scratch folder
// goes at the end.
#include "bench/BancUnique.h"
#include "bench/ProcessusBanc.h"
#include "foundation/archive/QELZip.h"
#include "foundation/log/QelMessageDlg.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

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
    // Written to disk now rather than during the first measures.
    sync();
    return j;
}

// Seconds of wall and CPU time (user + system) of one measure.
struct TTemps
{
    double Mur = 0;
    double Cpu = 0;
    TTemps& operator+=(const TTemps& Autre)
    {
        Mur += Autre.Mur;
        Cpu += Autre.Cpu;
        return *this;
    }
};

double SecondesCpu(const rusage& Usage)
{
    const auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return s(Usage.ru_utime) + s(Usage.ru_stime);
}

// Our operation, in this process.
TTemps TempsDe(const std::function<bool()>& Operation, bool& Reussi)
{
    rusage avant{}, apres{};
    getrusage(RUSAGE_SELF, &avant);
    const auto debut = std::chrono::steady_clock::now();
    Reussi = Operation();
    const double mur = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    getrusage(RUSAGE_SELF, &apres);
    return {mur, SecondesCpu(apres) - SecondesCpu(avant)};
}

// An Info-ZIP program run in Dossier, from its start to its end.
TTemps TempsDe(const QStringList& Commande, const QString& Dossier, bool& Reussi)
{
    std::vector<std::string> arguments;
    for (const QString& a : Commande)
        arguments.push_back(a.toLocal8Bit().toStdString());
    const TFinProcessus fin = ExecuterJusquAuBout(arguments, QFile::encodeName(Dossier).toStdString());
    Reussi = fin.Reussi;
    return fin.Reussi ? TTemps{fin.Secondes, SecondesCpu(fin.Usage)} : TTemps{};
}

// Each measure's mean times: ours, then Info-ZIP's.
std::map<std::string, std::pair<TTemps, TTemps>> Totaux;

// The measure's name: operation, folder, password.
std::string NomMesure(const char* Operation, const benchmark::State& State)
{
    return std::string(Operation) + ' ' + std::to_string(State.range(0)) + ' ' + std::to_string(State.range(1));
}

// Each iteration times ours and Info-ZIP's on the same input, one right
// after the other, the first one changing at every iteration: the load of
// a shared machine then weighs on both alike. Preparer (untimed) runs before
// each of them. The benchmark's own time is ours; the counters give
// Info-ZIP's and the ratios of wall and CPU times.
void Comparer(benchmark::State& State, const std::string& Nom, const std::function<void()>& Preparer,
              const std::function<bool()>& Nous, const std::function<TTemps(bool&)>& InfoZip)
{
    TTemps nous, eux;
    bool nousDabord = true;
    for (auto _ : State) {
        bool reussi[2] = {true, true};
        TTemps lesNotres;
        const auto mesurerNous = [&] {
            Preparer();
            lesNotres = TempsDe(Nous, reussi[0]);
        };
        const auto mesurerEux = [&] {
            Preparer();
            eux += InfoZip(reussi[1]);
        };
        if (nousDabord) {
            mesurerNous();
            mesurerEux();
        } else {
            mesurerEux();
            mesurerNous();
        }
        nousDabord = !nousDabord;
        nous += lesNotres;
        State.SetIterationTime(lesNotres.Mur);
        if (!reussi[0] || !reussi[1]) {
            State.SkipWithError((Nom + (reussi[0] ? " (Info-ZIP)" : " (QELZip)") + " a échoué").c_str());
            break;
        }
    }
    if (eux.Mur <= 0)
        return;
    State.counters["infozip_s"] = eux.Mur / static_cast<double>(State.iterations());
    State.counters["rapport"] = nous.Mur / eux.Mur;
    State.counters["rapport_cpu"] = eux.Cpu > 0 ? nous.Cpu / eux.Cpu : 0;
    State.SetBytesProcessed(State.iterations() * Jeu(static_cast<int>(State.range(0))).Octets);
    const auto n = static_cast<double>(State.iterations());
    Totaux[Nom] = {{nous.Mur / n, nous.Cpu / n}, {eux.Mur / n, eux.Cpu / n}};
}

QString MotDePasseDe(const benchmark::State& State)
{
    return State.range(1) ? QString::fromLatin1(MotDePasse) : QString();
}

// zip or unzip, quiet, with the password when the case has one.
QStringList CommandeInfoZip(const char* Programme, const benchmark::State& State)
{
    QStringList commande{QString::fromLatin1(Programme), QStringLiteral("-q")};
    if (State.range(1))
        commande << QStringLiteral("-P") << QString::fromLatin1(MotDePasse);
    return commande;
}

bool ArchiverQel(const TJeu& j, const QString& MotDePasseArchive, qint64 p)
{
    return QELZip::ArchiverFichiers(j.ArchiveQel[p], {j.Source + QStringLiteral("/*.*")}, MotDePasseArchive, QString(),
                                    false);
}

void BM_Archiver(benchmark::State& State)
{
    const TJeu& j = Jeu(static_cast<int>(State.range(0)));
    const auto p = State.range(1);
    const QStringList commande = CommandeInfoZip("zip", State)
        << QStringLiteral("-r") << j.ArchiveInfoZip[p] << QStringLiteral(".");
    Comparer(
        State, NomMesure("archiver", State),
        [&] {
            // Neither replaces an old archive (zip would update it).
            QFile::remove(j.ArchiveQel[p]);
            QFile::remove(j.ArchiveInfoZip[p]);
        },
        [&] { return ArchiverQel(j, MotDePasseDe(State), p); },
        [&](bool& Reussi) { return TempsDe(commande, j.Source, Reussi); });
}

// Both extract the archive QELZip wrote, made first when this case runs
// alone, each into a folder of its own that is emptied before every run.
void BM_Extraire(benchmark::State& State)
{
    const TJeu& j = Jeu(static_cast<int>(State.range(0)));
    const auto p = State.range(1);
    if (!QFile::exists(j.ArchiveQel[p]) && !ArchiverQel(j, MotDePasseDe(State), p)) {
        State.SkipWithError("l'archive à extraire n'a pas pu être écrite");
        return;
    }
    const QString cibleQel = LeBanc()->Racine.filePath(QStringLiteral("extrait_qel"));
    const QString cibleInfoZip = LeBanc()->Racine.filePath(QStringLiteral("extrait_infozip"));
    const QStringList commande = CommandeInfoZip("unzip", State)
        << QStringLiteral("-o") << j.ArchiveQel[p] << QStringLiteral("-d") << cibleInfoZip;
    const auto vider = [&] {
        QDir(cibleQel).removeRecursively();
        QDir(cibleInfoZip).removeRecursively();
    };
    Comparer(
        State, NomMesure("extraire", State), vider,
        [&] { return QELZip::ExtraireArchive(j.ArchiveQel[p], cibleQel, MotDePasseDe(State), true); },
        [&](bool& Reussi) { return TempsDe(commande, LeBanc()->Racine.path(), Reussi); });
    vider();
}

// Arguments: folder (0 small files, 1 one large file), password (0, 1).
// A case on the small files lasts about a second: more iterations keep the
// load of the shared machine from deciding its ratio.
template <int Jeu>
void Cas(benchmark::internal::Benchmark* B)
{
    B->ArgNames({"gros", "mdp"});
    for (int p = 0; p < 2; ++p)
        B->Args({Jeu, p});
    B->Iterations(Jeu == 0 ? 9 : 3)->Unit(benchmark::kMillisecond)->UseManualTime();
}

BENCHMARK(BM_Archiver)->Apply(Cas<0>);
BENCHMARK(BM_Archiver)->Apply(Cas<1>);
BENCHMARK(BM_Extraire)->Apply(Cas<0>);
BENCHMARK(BM_Extraire)->Apply(Cas<1>);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (const int r = LancerBancs(argc, argv))
        return r;
    std::printf("\n%-52s %10s %10s %8s %8s\n", "", "QELZip s", "Info-ZIP s", "rapport", "rap. CPU");
    for (const auto& [nom, temps] : Totaux) {
        const auto& [nous, eux] = temps;
        const char operation = nom.at(0);
        const char jeu = nom.at(nom.size() - 3);
        const char p = nom.at(nom.size() - 1);
        const std::string libelle = std::string(operation == 'a' ? "archiver" : "extraire")
            + (jeu == '1' ? ", un fichier de 200 Mo" : ", 2 000 fichiers de 10 Ko")
            + (p == '1' ? ", avec mot de passe" : ", sans mot de passe");
        std::printf("%-52s %10.3f %10.3f %8.2f %8.2f\n", libelle.c_str(), nous.Mur, eux.Mur, nous.Mur / eux.Mur,
                    nous.Cpu / eux.Cpu);
    }
    // The scratch folder and everything in it.
    LeBanc().reset();
    return 0;
}
