#pragma once
// Running the command-line peers the tests compare with or talk to
// (openssl, python3).

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace qeltest {

// Runs Programme to its end (30 s at most) with Entree on its standard
// input and returns its standard output; raises std::runtime_error when
// it cannot start, times out or exits with a non-zero code.
QByteArray ExecuterCommande(const QString& Programme, const QStringList& Arguments, const QByteArray& Entree = {});

// A ";" CSV file read back by Python's own csv module, cell by cell: the
// code page comes from its mark (UTF-8 with one, else Windows-1252), as a
// spreadsheet program decides it; every line must end with CR LF.
QList<QStringList> LireCSVAvecPython(const QString& Fichier);

// A self-signed certificate for 127.0.0.1 and its RSA key, made in Dossier
// by the openssl command line as "cert.pem" and "cle.pem": its own CA is
// itself, so a client trusts it only when told to.
struct CertificatTest
{
    QString Certificat;
    QString Cle;
};
CertificatTest CreerCertificatAutoSigne(const QString& Dossier);

// A server process started for one test: the constructor waits (with a
// deadline) for a line of its standard output that matches Pret, whose
// first captured group is kept as Capture(); the destructor kills it.
class ProcessusServeur
{
public:
    ProcessusServeur(const QString& Programme, const QStringList& Arguments, const QRegularExpression& Pret,
                     const QString& Dossier = {});
    ~ProcessusServeur();
    ProcessusServeur(const ProcessusServeur&) = delete;
    ProcessusServeur& operator=(const ProcessusServeur&) = delete;

    QString Capture() const { return FCapture; }
    qint64 Pid() const { return FProcessus.processId(); }

private:
    QProcess FProcessus;
    QString FCapture;
};

// A loopback port on which nothing listens: bound, never listening, so a
// connection to it is refused. Kept bound for the object's lifetime.
class PortFerme
{
public:
    PortFerme();
    ~PortFerme();
    PortFerme(const PortFerme&) = delete;
    PortFerme& operator=(const PortFerme&) = delete;
    int Port() const { return FPort; }

private:
    int FSocket = -1;
    int FPort = 0;
};

} // namespace qeltest
