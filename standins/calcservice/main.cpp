// The payroll calculation service's stand-in, on loopback.
//   ServiceCalculPaie [--port N] [--certificat PEM --cle PEM] [--panne MOT]
// Port 0 (the default) takes a free one, printed as "Port: N" once the
// service listens. With a certificate and its key, it answers over HTTPS.

#include "standins/calcservice/ServeurCalculPaie.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslKey>
#include <QTextStream>

#include <cstdio>
#include <stdexcept>

namespace {

QByteArray LireFichier(const QString& Chemin)
{
    QFile fichier(Chemin);
    if (!fichier.open(QIODevice::ReadOnly))
        throw std::runtime_error("Fichier illisible : " + Chemin.toStdString());
    return fichier.readAll();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser options;
    options.addOptions(
        {{QStringLiteral("port"), QStringLiteral("Port d'écoute (0 : un port libre)."), QStringLiteral("port"),
          QStringLiteral("0")},
         {QStringLiteral("certificat"), QStringLiteral("Certificat PEM (HTTPS)."), QStringLiteral("fichier")},
         {QStringLiteral("cle"), QStringLiteral("Clé privée PEM sans phrase (HTTPS)."), QStringLiteral("fichier")},
         {QStringLiteral("panne"), QStringLiteral("Panne au démarrage : 500, pasjson, clemanquante, lent."),
          QStringLiteral("mot")}});
    options.addHelpOption();
    options.process(application);
    QTextStream erreur(stderr);
    try {
        TServeurCalculPaie serveur;
        if (options.isSet(QStringLiteral("panne"))) {
            TServeurCalculPaie::TPanne panne;
            if (!TServeurCalculPaie::LirePanne(options.value(QStringLiteral("panne")), panne))
                throw std::runtime_error("Panne inconnue.");
            serveur.DefinirPanne(panne);
        }
        if (options.isSet(QStringLiteral("certificat"))) {
            const QSslCertificate certificat(LireFichier(options.value(QStringLiteral("certificat"))), QSsl::Pem);
            const QSslKey cle(LireFichier(options.value(QStringLiteral("cle"))), QSsl::Rsa, QSsl::Pem,
                              QSsl::PrivateKey);
            if (certificat.isNull() || cle.isNull())
                throw std::runtime_error("Certificat ou clé TLS invalide.");
            serveur.sslSetup(certificat, cle, QSsl::TlsV1_2OrLater);
        }
        const quint16 port = serveur.listen(QHostAddress::LocalHost,
                                            static_cast<quint16>(options.value(QStringLiteral("port")).toUInt()));
        if (port == 0)
            throw std::runtime_error("Impossible d'écouter sur le port demandé.");
        std::printf("Port: %u\n", static_cast<unsigned>(port));
        std::fflush(stdout);
        return application.exec();
    } catch (const std::exception& e) {
        erreur << QString::fromUtf8(e.what()) << Qt::endl;
        return 2;
    }
}
