/*
 * Loads the TLS certificate and key if a certificate is named, starts the server on the loopback
 * address and prints the port it got; a failure on the way is thrown before anything is printed.
 */
#include "standins/commun/EcouteLocale.h"

#include <QAbstractHttpServer>
#include <QFile>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslKey>

#include <cstdio>
#include <stdexcept>

void EcouterEnLocal(QAbstractHttpServer& Serveur, const TOptionsEcoute& Options)
{
    if (!Options.Certificat.isEmpty()) {
        QFile fichierCertificat(Options.Certificat), fichierCle(Options.Cle);
        if (!fichierCertificat.open(QIODevice::ReadOnly) || !fichierCle.open(QIODevice::ReadOnly))
            throw std::runtime_error("Certificat ou clé TLS illisible.");
        const QSslCertificate certificat(&fichierCertificat, QSsl::Pem);
        const QSslKey cle(&fichierCle, QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey, Options.PhraseCle.toUtf8());
        if (certificat.isNull() || cle.isNull())
            throw std::runtime_error("Certificat ou clé TLS invalide.");
        // Set up before listening, so that connections use TLS from the first one.
        Serveur.sslSetup(certificat, cle, QSsl::TlsV1_2OrLater);
    }
    const quint16 port = Serveur.listen(QHostAddress::LocalHost, Options.Port);
    if (port == 0)
        throw std::runtime_error("Impossible d'écouter sur le port demandé.");
    std::printf("Port: %u\n", static_cast<unsigned>(port));
    // Standard output is normally buffered when it goes to a pipe; without the flush the starting
    // process could wait indefinitely for the line.
    std::fflush(stdout);
}
