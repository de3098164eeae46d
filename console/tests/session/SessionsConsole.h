#pragma once
// Many collaborators' sessions on one firm, each a process of its own
// (SessionConsoleEssai) with its own connections: all are started, each
// opens its bases, then all are released together and run to their end.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace qeltest {

struct TReglagesSession
{
    QString Programme; // SessionConsoleEssai's path
    QString Hote;
    int Port = 0;
    QString Utilisateur;
    QString MotDePasse;
    QString Prefixe;
};

struct TFinSession
{
    bool Reussie = false; // ran its operations and ended with status 0
    QStringList Lignes;   // what it wrote once released
    QString Erreur;       // why it did not run, when it did not
};

// Operations: one list of operations per session. Each session gets its
// settings on its standard input. Waits at most DelaiMs for all to be
// ready, then as long again for all to end. Secondes, when given, receives
// the time from the release to the end of the last session; SurDepart, when
// given, runs once all are released (from the calling thread).
inline std::vector<TFinSession> LancerSessions(const TReglagesSession& R, const std::vector<QStringList>& Operations,
                                               int DelaiMs = 120000, double* Secondes = nullptr,
                                               const std::function<void()>& SurDepart = nullptr)
{
    std::vector<std::unique_ptr<QProcess>> processus;
    std::vector<QByteArray> sorties(Operations.size());
    std::vector<TFinSession> fins(Operations.size());
    const QByteArray reglages = QJsonDocument(QJsonObject{{QStringLiteral("hote"), R.Hote},
                                                          {QStringLiteral("port"), R.Port},
                                                          {QStringLiteral("utilisateur"), R.Utilisateur},
                                                          {QStringLiteral("motDePasse"), R.MotDePasse},
                                                          {QStringLiteral("prefixe"), R.Prefixe}})
                                    .toJson(QJsonDocument::Compact)
        + '\n';
    for (const QStringList& ops : Operations) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(R.Programme, ops);
        p->write(reglages);
        processus.push_back(std::move(p));
    }
    const auto lire = [&](size_t i) { sorties[i] += processus[i]->readAllStandardOutput(); };
    QDeadlineTimer prets(DelaiMs);
    for (size_t i = 0; i < processus.size(); ++i) {
        QProcess& p = *processus[i];
        while (!sorties[i].contains("PRET\n") && p.state() != QProcess::NotRunning && !prets.hasExpired()) {
            p.waitForReadyRead(100);
            lire(i);
        }
        lire(i);
    }
    QElapsedTimer chrono;
    chrono.start();
    // QProcess buffers what it is given to write: each release is pushed
    // into its pipe at once, else a session would start only when the loop
    // below came to wait for it, one after the other.
    for (auto& p : processus)
        p->write("GO\n");
    for (auto& p : processus) {
        p->waitForBytesWritten(static_cast<int>(DelaiMs));
        p->closeWriteChannel();
    }
    if (SurDepart)
        SurDepart();
    QDeadlineTimer fin(DelaiMs);
    for (size_t i = 0; i < processus.size(); ++i) {
        QProcess& p = *processus[i];
        if (!p.waitForFinished(static_cast<int>(std::max<qint64>(fin.remainingTime(), 1)))) {
            p.kill();
            p.waitForFinished(5000);
            fins[i].Erreur = QStringLiteral("pas finie à temps");
        }
        lire(i);
        if (Secondes && i + 1 == processus.size())
            *Secondes = static_cast<double>(chrono.nsecsElapsed()) / 1e9;
        const QString texte = QString::fromUtf8(sorties[i]);
        const qsizetype debut = texte.indexOf(QStringLiteral("PRET\n"));
        if (debut < 0) {
            if (fins[i].Erreur.isEmpty())
                fins[i].Erreur = texte.trimmed();
            continue;
        }
        fins[i].Lignes = texte.mid(debut + 5).split(u'\n', Qt::SkipEmptyParts);
        fins[i].Reussie = fins[i].Erreur.isEmpty() && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    return fins;
}

} // namespace qeltest
