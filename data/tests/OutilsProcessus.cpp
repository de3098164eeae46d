/*
 * Starts a program, feeds it one block of input and blocks the calling thread until it ends.
 */
#include "OutilsProcessus.h"

#include <QProcess>

#include <stdexcept>

namespace qeltest {

QByteArray ExecuterCommande(const QString& Programme, const QStringList& Arguments, const QByteArray& Entree)
{
    QProcess p;
    p.start(Programme, Arguments);
    if (!p.waitForStarted(30000))
        throw std::runtime_error("cannot start " + Programme.toStdString());
    p.write(Entree);
    // Closing the write side marks the end of input; a program that reads its input to the end
    // would otherwise wait until the time limit.
    p.closeWriteChannel();
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(5000);
        throw std::runtime_error(Programme.toStdString() + " did not finish");
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error(Programme.toStdString() + " " + Arguments.join(u' ').toStdString()
                                 + " failed: " + p.readAllStandardError().toStdString());
    return p.readAllStandardOutput();
}

} // namespace qeltest
