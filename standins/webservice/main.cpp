// The stand-in SQL web service: serves the web-service engine's actions on
// a MariaDB server, on loopback.
//   ServiceSQLWeb --config FICHIER [--port N] [--certificat PEM --cle PEM]
// Port 0 (the default) takes a free one; the port is printed as
// "Port: N" once the service listens. Pass phrases and the database account
// come from the configuration file alone (never from the command line).

#include "standins/commun/EcouteLocale.h"
#include "standins/webservice/ServeurSQLWeb.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#ifdef __GLIBC__
#include <malloc.h>
#endif

int main(int argc, char* argv[])
{
    // Qt's own event loop rather than GLib's: the GLib one wakes itself
    // through its event descriptor each time a socket's write watch is armed
    // or disarmed, two more system calls per answer on the service's only
    // thread.
    qputenv("QT_NO_GLIB", "1");
#ifdef __GLIBC__
    // A block's post is a large body, read, decoded and freed at each
    // request: the heap is kept between requests instead of being given back
    // to the system and faulted in again.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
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
        EcouterEnLocal(serveur,
                       {static_cast<quint16>(options.value(QStringLiteral("port")).toUInt()), config.Certificat,
                        config.CleTLS, config.PhraseCleTLS});
        return app.exec();
    } catch (const std::exception& e) {
        erreur << QString::fromUtf8(e.what()) << Qt::endl;
        return 2;
    }
}
