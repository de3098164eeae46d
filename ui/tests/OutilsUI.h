#pragma once
// Fixtures of the kit's tests: a private temporary folder and registry for
// the test process (tests run in parallel, and the macro control file, the
// reports and the zoom live there), messages captured instead of shown, and
// waiting on a condition with a deadline.

#include "foundation/process/QELParametre.h"
#include "foundation/platform/QELRegistre.h"
#include "foundation/files/QelGestionFichier.h"
#include "foundation/log/QelMessageDlg.h"
#include "testsupport/MessagesCaptures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace qeltest {

// The process's own temporary folder and registry, set before anything
// reads them.
inline const QString& DossierProcessus()
{
    static QTemporaryDir dossier;
    static const bool pret = [] {
        qputenv("TMPDIR", QFile::encodeName(dossier.path()));
        QELRegistre::DefinirRepertoire(dossier.filePath(QStringLiteral("registre")));
        InitialiserRepertoiresDivers(QCoreApplication::arguments());
        return true;
    }();
    Q_UNUSED(pret);
    static const QString chemin = dossier.path();
    return chemin;
}

// Starts the command line anew with these arguments.
inline void LigneDeCommande(const QStringList& Arguments)
{
    QELParametre::Initialiser(QStringList{QStringLiteral("qel_ui_tests")} + Arguments);
}

// Waits until Condition holds, processing events, for at most DelaiMs.
inline bool Attendre(const std::function<bool()>& Condition, int DelaiMs = 5000)
{
    QElapsedTimer chrono;
    chrono.start();
    while (!Condition()) {
        if (chrono.elapsed() > DelaiMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Runs the tests Filtre of this executable again in a process of its own
// whose screens are scaled by Echelle (QT_SCALE_FACTOR is read once, at the
// application's start). True when they ran and passed; Sortie gets what
// the process wrote.
inline bool RelancerAEchelle(const QString& Filtre, const QString& Echelle, QString& Sortie)
{
    QProcess processus;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), Echelle);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    processus.setProcessEnvironment(env);
    processus.setProcessChannelMode(QProcess::MergedChannels);
    processus.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + Filtre});
    const bool fini = processus.waitForFinished(120000);
    Sortie = QString::fromLocal8Bit(processus.readAll());
    if (!fini) {
        processus.kill();
        processus.waitForFinished();
        return false;
    }
    return processus.exitStatus() == QProcess::NormalExit && processus.exitCode() == 0
        && Sortie.contains(QStringLiteral("[  PASSED  ]")) && !Sortie.contains(QStringLiteral("[  SKIPPED ]"))
        && !Sortie.contains(QStringLiteral("0 tests"));
}

} // namespace qeltest
