#pragma once
// The programs this test process starts, seen from outside by
// "strace -f -e trace=execve": what a command line really carried.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace qeltest {

class TraceExecve
{
public:
    // Attaches strace to this process, its output in Dossier; waits (with
    // a deadline) until it follows the process.
    explicit TraceExecve(const QString& Dossier);
    ~TraceExecve();
    TraceExecve(const TraceExecve&) = delete;
    TraceExecve& operator=(const TraceExecve&) = delete;

    // False when strace could not follow this process (missing, or not
    // allowed to trace); Erreur() then says why.
    bool Attache() const { return FAttache; }
    const QString& Erreur() const { return FErreur; }
    // Detaches and returns the execve lines traced since the start.
    QStringList Arreter();

private:
    QProcess FStrace;
    QString FSortie;
    QString FErreur;
    bool FAttache = false;
};

} // namespace qeltest
