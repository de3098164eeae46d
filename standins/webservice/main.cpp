// The stand-in SQL web service: serves the web-service engine's actions on
// a MariaDB server, on loopback.
//   ServiceSQLWeb --config FICHIER [--port N] [--certificat PEM --cle PEM]
// Port 0 (the default) takes a free one; the port is printed as
// "Port: N" once the service listens. Pass phrases and the database account
// come from the configuration file alone (never from the command line).

#include "standins/webservice/ServeurSQLWeb.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslKey>
#include <QTextStream>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser options;
    options.addOptions(
        {{QStringLiteral("config"), QStringLiteral("Fichier de configuration (0600)."), QStringLiteral("fichier")},
         {QStringLiteral("port"), QStringLiteral("Port d'écoute (0 : un port libre)."), QStringLiteral("port"),
          QStringLiteral("0")},
         {QStringLiteral("certificat"), QStringLiteral("Certificat PEM (HTTPS)."), QStringLiteral("fichier")},
         {QStringLiteral("cle"), QStringLiteral("Clé privée PEM (HTTPS)."), QStringLiteral("fichier")}});
    options.addHelpOption();
    options.process(app);
    QTextStream erreur(stderr);
    try {
        TConfigServeurSQLWeb config = TConfigServeurSQLWeb::Lire(options.value(QStringLiteral("config")));
        if (options.isSet(QStringLiteral("certificat")))
            config.Certificat = options.value(QStringLiteral("certificat"));
        if (options.isSet(QStringLiteral("cle")))
            config.CleTLS = options.value(QStringLiteral("cle"));
        TServeurSQLWeb serveur(config);
        if (!config.Certificat.isEmpty()) {
            QFile fc(config.Certificat), fk(config.CleTLS);
            if (!fc.open(QIODevice::ReadOnly) || !fk.open(QIODevice::ReadOnly))
                throw std::runtime_error("Certificat ou clé TLS illisible.");
            const QSslCertificate certificat(&fc, QSsl::Pem);
            const QSslKey cle(&fk, QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey, config.PhraseCleTLS.toUtf8());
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
        return app.exec();
    } catch (const std::exception& e) {
        erreur << QString::fromUtf8(e.what()) << Qt::endl;
        return 2;
    }
}
