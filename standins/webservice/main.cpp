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
    QCoreApplication App(argc, argv);
    QCommandLineParser Options;
    Options.addOptions(
        {{QStringLiteral("config"), QStringLiteral("Fichier de configuration (0600)."), QStringLiteral("fichier")},
         {QStringLiteral("port"), QStringLiteral("Port d'écoute (0 : un port libre)."), QStringLiteral("port"),
          QStringLiteral("0")},
         {QStringLiteral("certificat"), QStringLiteral("Certificat PEM (HTTPS)."), QStringLiteral("fichier")},
         {QStringLiteral("cle"), QStringLiteral("Clé privée PEM (HTTPS)."), QStringLiteral("fichier")}});
    Options.addHelpOption();
    Options.process(App);
    QTextStream Erreur(stderr);
    try {
        TConfigServeurSQLWeb Config = TConfigServeurSQLWeb::Lire(Options.value(QStringLiteral("config")));
        if (Options.isSet(QStringLiteral("certificat")))
            Config.Certificat = Options.value(QStringLiteral("certificat"));
        if (Options.isSet(QStringLiteral("cle")))
            Config.CleTLS = Options.value(QStringLiteral("cle"));
        TServeurSQLWeb Serveur(Config);
        if (!Config.Certificat.isEmpty()) {
            QFile FC(Config.Certificat), FK(Config.CleTLS);
            if (!FC.open(QIODevice::ReadOnly) || !FK.open(QIODevice::ReadOnly))
                throw std::runtime_error("Certificat ou clé TLS illisible.");
            const QSslCertificate Certificat(&FC, QSsl::Pem);
            const QSslKey Cle(&FK, QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey, Config.PhraseCleTLS.toUtf8());
            if (Certificat.isNull() || Cle.isNull())
                throw std::runtime_error("Certificat ou clé TLS invalide.");
            Serveur.sslSetup(Certificat, Cle, QSsl::TlsV1_2OrLater);
        }
        const quint16 Port = Serveur.listen(QHostAddress::LocalHost,
                                            static_cast<quint16>(Options.value(QStringLiteral("port")).toUInt()));
        if (Port == 0)
            throw std::runtime_error("Impossible d'écouter sur le port demandé.");
        std::printf("Port: %u\n", static_cast<unsigned>(Port));
        std::fflush(stdout);
        return App.exec();
    } catch (const std::exception& E) {
        Erreur << QString::fromUtf8(E.what()) << Qt::endl;
        return 2;
    }
}
