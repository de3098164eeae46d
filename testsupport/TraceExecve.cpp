/*
 * Attaches strace to the current process and collects the programs it executes. The constructor
 * returns once strace reports that it is attached, or has failed to; Arreter stops it and reads
 * its output file, while the destructor merely kills one still running.
 */
#include "testsupport/TraceExecve.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <csignal>

namespace qeltest {

TraceExecve::TraceExecve(const QString& Dossier) : FSortie(QDir(Dossier).filePath(QStringLiteral("strace.txt")))
{
    // -f follows child processes, and -s 4096 keeps long arguments that strace would cut at 32
    // characters by default.
    FStrace.start(QStringLiteral("strace"),
                  {QStringLiteral("-f"), QStringLiteral("-e"), QStringLiteral("trace=execve"), QStringLiteral("-s"),
                   QStringLiteral("4096"), QStringLiteral("-o"), FSortie, QStringLiteral("-p"),
                   QString::number(QCoreApplication::applicationPid())});
    if (!FStrace.waitForStarted(30000)) {
        FErreur = FStrace.errorString();
        return;
    }
    FStrace.setReadChannel(QProcess::StandardError);
    QByteArray erreurs;
    const QDeadlineTimer limite(30000);
    // Also ends when strace exits, as it does when tracing is refused; its messages then become
    // the error text.
    while (!erreurs.contains("attached") && !limite.hasExpired() && FStrace.state() == QProcess::Running)
        if (FStrace.waitForReadyRead(1000))
            erreurs += FStrace.readAllStandardError();
    FAttache = erreurs.contains("attached");
    if (!FAttache)
        FErreur = QString::fromUtf8(erreurs);
}

TraceExecve::~TraceExecve()
{
    if (FStrace.state() != QProcess::NotRunning) {
        FStrace.kill();
        FStrace.waitForFinished(30000);
    }
}

QStringList TraceExecve::Arreter()
{
    // SIGINT makes strace detach and finish its file, hence the wait before reading. A second call
    // just reads the file again.
    if (FStrace.state() != QProcess::NotRunning) {
        ::kill(pid_t(FStrace.processId()), SIGINT);
        FStrace.waitForFinished(30000);
    }
    QFile f(FSortie);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(u'\n').filter(QStringLiteral("execve("));
}

} // namespace qeltest
