#pragma once
// A program a benchmark runs as its baseline (or as a fresh process of its
// own), from its start to its end: spawned without a shell, its wall time
// taken around the spawn and the wait, its CPU time read from the wait.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

struct TFinProcessus
{
    bool Reussi = false; // started and exited with status 0
    double Secondes = 0;
    rusage Usage{};
};

// Arguments[0] is looked up in PATH. Dossier: the working folder, when not
// empty. SortieNulle: the program's standard output goes to /dev/null.
inline TFinProcessus ExecuterJusquAuBout(const std::vector<std::string>& Arguments,
                                         const std::string& Dossier = std::string(), bool SortieNulle = false)
{
    std::vector<char*> argv;
    for (const std::string& a : Arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!Dossier.empty())
        posix_spawn_file_actions_addchdir_np(&actions, Dossier.c_str());
    if (SortieNulle)
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    TFinProcessus fin;
    const auto debut = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int erreur = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int statut = 0;
    if (erreur != 0 || wait4(pid, &statut, 0, &fin.Usage) != pid)
        return fin;
    fin.Secondes = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    fin.Reussi = WIFEXITED(statut) && WEXITSTATUS(statut) == 0;
    return fin;
}
