#pragma once
// How a stand-in service starts listening: on loopback only, on the given
// port (0: a free one), over HTTPS when a certificate and its key are
// given, and "Port: N" printed once it listens so that the process that
// started it learns where to connect.

#include <QString>

class QAbstractHttpServer;

struct TOptionsEcoute
{
    quint16 Port = 0;
    // PEM files; no HTTPS when Certificat is empty.
    QString Certificat;
    QString Cle;
    QString PhraseCle;
};

// Raises std::runtime_error with a French message.
void EcouterEnLocal(QAbstractHttpServer& Serveur, const TOptionsEcoute& Options);
