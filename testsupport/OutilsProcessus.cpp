/*
 * Runs external programs for the tests, either to completion or as a server that lives as long as
 * its object. The CSV reader and the certificate maker both rely on ExecuterCommande, which turns
 * a failed start, a timeout or a bad exit into an exception, so they do no checking of their own.
 * A server counts as started once a line of its output matches the expected pattern. The last
 * class reserves a loopback port without listening on it.
 */
#include "testsupport/OutilsProcessus.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace qeltest {

QByteArray ExecuterCommande(const QString& Programme, const QStringList& Arguments, const QByteArray& Entree)
{
    QProcess p;
    p.start(Programme, Arguments);
    if (!p.waitForStarted(30000))
        throw std::runtime_error("cannot start " + Programme.toStdString());
    p.write(Entree);
    // Signals the end of input once the data is written; a program that reads to the end would
    // otherwise wait until the deadline.
    p.closeWriteChannel();
    // A deadline, not a wait: a script that builds large archives takes
    // over 30 s on a loaded machine.
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished(5000);
        throw std::runtime_error(Programme.toStdString() + " did not finish");
    }
    // The exit code means something only after a normal exit, so a crash is tested first.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error(Programme.toStdString() + " " + Arguments.join(u' ').toStdString()
                                 + " failed: " + p.readAllStandardError().toStdString());
    return p.readAllStandardOutput();
}

QList<QStringList> LireCSVAvecPython(const QString& Fichier)
{
    // The raw string hands the backslashes to Python untouched. Line ends are kept so that a break
    // inside a quoted cell survives, and json.dumps writes plain ASCII, whatever the locale. A
    // failed assert exits with a non-zero code and so reaches the caller as an exception; it looks
    // at the last two bytes of the file.
    const char* script = R"(
import csv, json, sys
data = open(sys.argv[1], 'rb').read()
enc = 'utf-8-sig' if data.startswith(b'\xef\xbb\xbf') else 'cp1252'
rows = list(csv.reader(data.decode(enc).splitlines(keepends=True), delimiter=';'))
assert data.endswith(b'\r\n') or not data
print(json.dumps(rows))
)";
    const QByteArray sortie =
        ExecuterCommande(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(script), Fichier});
    QList<QStringList> lignes;
    for (const QJsonValue& l : QJsonDocument::fromJson(sortie).array()) {
        QStringList cellules;
        for (const QJsonValue& c : l.toArray())
            cellules << c.toString();
        lignes << cellules;
    }
    return lignes;
}

CertificatTest CreerCertificatAutoSigne(const QString& Dossier)
{
    const CertificatTest fichiers{Dossier + QStringLiteral("/cert.pem"), Dossier + QStringLiteral("/cle.pem")};
    // -nodes leaves the key without a passphrase, so nothing prompts for one. The address is
    // repeated in subjectAltName because clients match an IP address there rather than in the CN.
    // The certificate lasts two days.
    ExecuterCommande(QStringLiteral("openssl"),
                     {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                      QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), fichiers.Cle,
                      QStringLiteral("-out"), fichiers.Certificat, QStringLiteral("-days"), QStringLiteral("2"),
                      QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                      QStringLiteral("subjectAltName=IP:127.0.0.1")});
    return fichiers;
}

ProcessusServeur::ProcessusServeur(const QString& Programme, const QStringList& Arguments,
                                   const QRegularExpression& Pret, const QString& Dossier)
{
    if (!Dossier.isEmpty())
        FProcessus.setWorkingDirectory(Dossier);
    FProcessus.start(Programme, Arguments);
    if (!FProcessus.waitForStarted(30000))
        throw std::runtime_error("cannot start " + Programme.toStdString());
    const QDeadlineTimer delai(30000);
    QByteArray lu;
    while (!delai.hasExpired()) {
        // Empties the lines already buffered before waiting again, since waitForReadyRead reports
        // only new data.
        while (FProcessus.canReadLine()) {
            const QString ligne = QString::fromUtf8(FProcessus.readLine()).trimmed();
            const auto m = Pret.match(ligne);
            if (m.hasMatch()) {
                // Empty when the pattern has no group.
                FCapture = m.captured(1);
                return;
            }
            // Lines that do not match are kept for the error message.
            lu += ligne.toUtf8() + '\n';
        }
        // A process that has ended will print nothing more, so the failure is reported without
        // using up the 30 s.
        if (FProcessus.state() != QProcess::Running)
            break;
        // Waits for the time left, and at least 1 ms if the deadline passes just after the loop's
        // test.
        FProcessus.waitForReadyRead(static_cast<int>(std::max<qint64>(1, delai.remainingTime())));
    }
    // The destructor does not run when the constructor throws, so the process is ended here.
    FProcessus.kill();
    FProcessus.waitForFinished(5000);
    throw std::runtime_error(Programme.toStdString() + " not ready: " + lu.toStdString()
                             + FProcessus.readAllStandardError().toStdString());
}

ProcessusServeur::~ProcessusServeur()
{
    FProcessus.kill();
    FProcessus.waitForFinished(5000);
}

PortFerme::PortFerme()
{
    FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed structure leaves the port at 0, which asks the system to choose a free one;
    // getsockname then reads back its number.
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t taille = sizeof adresse;
    if (FSocket < 0 || ::bind(FSocket, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0
        || ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&adresse), &taille) != 0)
        throw std::runtime_error("cannot bind a loopback port");
    // The port comes back in network byte order.
    FPort = ntohs(adresse.sin_port);
}

PortFerme::~PortFerme()
{
    // Closing gives the port back, and another program may then listen on it.
    if (FSocket >= 0)
        ::close(FSocket);
}

} // namespace qeltest
