#pragma once
// Questions about the running process and the machine.

#include <QString>
#include <QStringList>

class QELSysteme
{
public:
    QELSysteme() = delete;

    // The running program's file name without folder, lower-cased.
    static QString ObtenirNomExecutable();
    // The same rule applied to a given path ("C:\Dossier\Console.EXE" gives
    // "console.exe"; double quotes are removed).
    static QString NomExecutableDepuisChemin(const QString& Chemin);
    // The full path of the running program.
    static QString CheminExecutable();
    // The machine's name (15 characters at most), "?" when it has none.
    static QString ObtenirNomOrdinateur();
    // The logged-on user's name; empty when it cannot be found.
    static QString ObtenirNomUtilisateur();
    // Clears Strings and adds the executable file name of every running
    // process that can be seen.
    static void ObtenirListeProcessus(QStringList& Strings);
    // A running process has exactly that file name, case ignored.
    static bool EstProcessusActif(const QString& NomProcessus);
    // Development switch: with false, whether a debugger is attached to this
    // process; with true, whether a development environment is running.
    static bool EstTorvaneEnExecution(bool ToutesInstances);
    // A packaged installation: the machine's registry says "OUI" under
    // "SOFTWARE\Brevane", value "MSIX".
    static bool EstExecutionMSIX();
};
