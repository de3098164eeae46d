#pragma once
// The baseline of the console's benches: the statements an action sends to
// the server, taken from the server's general log with the base each
// connection was on, then replayed over one mariadb client connection that
// stays open (a "USE" where the statements change base).

#include "data/engines/mysql/QELConnexionMySQL.h"
#include "testsupport/JournalGeneralMariaDb.h"
#include "testsupport/MariaDbTestServer.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>

#include <functional>
#include <stdexcept>

struct TInstructionRejeu
{
    QString Base;
    QString Texte;
};

class TRejeuBanc
{
public:
    // Dossier: a folder of the bench's own, for the client's options.
    TRejeuBanc(const qeltest::MariaDbServer& Serveur, TQELConnexionMySQL& Cnx, const QString& Dossier)
        : FServeur(Serveur), FCnx(Cnx), FDossier(Dossier)
    { }

    // The client's options in a 0600 file of the bench's own.
    QString OptionsClient() const
    {
        const QString chemin = QDir(FDossier).filePath(QStringLiteral("client.cnf"));
        if (!QFile::exists(chemin)) {
            QFile f(chemin);
            if (!f.open(QIODevice::WriteOnly))
                throw std::runtime_error("options du client mariadb");
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            f.write(QStringLiteral("[client]\nhost=%1\nport=%2\nuser=%3\npassword=%4\ndefault-character-set=utf8mb4\n")
                        .arg(FServeur.Host)
                        .arg(FServeur.Port)
                        .arg(FServeur.User, FServeur.Password)
                        .toUtf8());
        }
        return chemin;
    }

    // What Action sends to the server, with each connection's base. Fermer
    // closes the connections Action uses and Ouvrir opens them again while
    // the log runs, so that each one's base is in the log; what Ouvrir
    // sends is not taken. Only the connections opened since the log went on
    // are taken: a client already on the server (a test beside the bench)
    // is not replayed.
    QList<TInstructionRejeu> Capturer(const std::function<void()>& Fermer, const std::function<void()>& Ouvrir,
                                      const std::function<void()>& Action)
    {
        Fermer();
        const qeltest::JournalGeneralMariaDb journal(FServeur);
        Ouvrir();
        FCnx.Executer(QStringLiteral("SELECT 'DEBUT_DE_LA_CAPTURE'"));
        Action();
        const QString moi = FCnx.Lignes(QStringLiteral("SELECT CONNECTION_ID()")).value(0).value(0);
        const QList<QStringList> lignes =
            journal.Lignes(QStringLiteral("SELECT thread_id, command_type, CONVERT(argument USING utf8mb4) FROM "
                                          "mysql.general_log WHERE event_time >= '%1'")
                               .arg(journal.Debut()));
        QHash<QString, QString> bases;
        static const QRegularExpression sur(QStringLiteral(" on (\\S+)"));
        QList<TInstructionRejeu> r;
        bool debut = false;
        for (const QStringList& l : lignes) {
            const QString& fil = l[0];
            const QString& genre = l[1];
            if (genre == QLatin1String("Connect")) {
                const QRegularExpressionMatch m = sur.match(l[2]);
                bases[fil] = m.hasMatch() ? m.captured(1) : QString();
            } else if (genre == QLatin1String("Init DB")) {
                if (bases.contains(fil))
                    bases[fil] = l[2];
            } else if (genre == QLatin1String("Query") || genre == QLatin1String("Execute")) {
                // A bound statement is logged at its execution with its
                // values in place: replayed as text, the same work.
                if (fil == moi) {
                    debut = debut || l[2].contains(QLatin1String("DEBUT_DE_LA_CAPTURE"));
                    continue;
                }
                if (debut && bases.contains(fil))
                    r.append({bases.value(fil), l[2]});
            }
        }
        if (r.isEmpty())
            throw std::runtime_error("aucune instruction capturée");
        return r;
    }

    // The statements written for the client: a "USE" where the base
    // changes, then an end marker.
    static QByteArray Lot(const QList<TInstructionRejeu>& Instructions)
    {
        QByteArray lot;
        QString base;
        for (const TInstructionRejeu& i : Instructions) {
            if (!i.Base.isEmpty() && i.Base != base) {
                base = i.Base;
                lot += "USE `" + base.toUtf8() + "`;\n";
            }
            QString t = i.Texte.trimmed();
            if (!t.endsWith(u';'))
                t += u';';
            lot += t.toUtf8() + '\n';
        }
        lot += "SELECT 'FIN_DU_REJEU';\n";
        return lot;
    }

private:
    const qeltest::MariaDbServer& FServeur;
    TQELConnexionMySQL& FCnx;
    QString FDossier;
};

// One mariadb client connection that stays open; each run waits for the
// client's last line.
class TClientRejeu
{
public:
    explicit TClientRejeu(const TRejeuBanc& Rejeu)
    {
        FProcessus.start(QStringLiteral("mariadb"),
                         {QStringLiteral("--defaults-extra-file=") + Rejeu.OptionsClient(), QStringLiteral("--batch"),
                          QStringLiteral("--skip-column-names"), QStringLiteral("--unbuffered")});
        if (!FProcessus.waitForStarted())
            throw std::runtime_error("mariadb introuvable");
    }
    ~TClientRejeu()
    {
        FProcessus.closeWriteChannel();
        FProcessus.waitForFinished();
    }
    TClientRejeu(const TClientRejeu&) = delete;
    TClientRejeu& operator=(const TClientRejeu&) = delete;

    void Executer(const QByteArray& Lot)
    {
        FProcessus.write(Lot);
        QByteArray lu;
        while (!lu.endsWith("FIN_DU_REJEU\n")) {
            if (!FProcessus.waitForReadyRead(120000))
                throw std::runtime_error("le client mariadb ne répond plus : "
                                         + FProcessus.readAllStandardError().toStdString());
            lu += FProcessus.readAllStandardOutput();
        }
    }

private:
    QProcess FProcessus;
};

// The baseline's measure: the statements replayed over one client
// connection, taken first by Capturer when there are none yet. Avant, when
// given, runs outside the timing before each replay.
inline void MesurerRejeu(benchmark::State& Etat, TRejeuBanc& Rejeu, QList<TInstructionRejeu>& Instructions,
                         const std::function<QList<TInstructionRejeu>()>& Capturer,
                         const std::function<void()>& Avant = {})
{
    try {
        if (Instructions.isEmpty())
            Instructions = Capturer();
        const QByteArray lot = TRejeuBanc::Lot(Instructions);
        TClientRejeu client(Rejeu);
        for (auto _ : Etat) {
            if (Avant) {
                Etat.PauseTiming();
                Avant();
                Etat.ResumeTiming();
            }
            client.Executer(lot);
        }
    } catch (const std::exception& e) {
        Etat.SkipWithError(e.what());
        return;
    }
    Etat.counters["instructions"] = double(Instructions.size());
}
