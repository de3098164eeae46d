// The payroll calculation service's stand-in, on loopback.
//   ServiceCalculPaie [--port N] [--certificat PEM --cle PEM] [--panne MOT]
// The port is 8089 by default, where the client-management stand-in's web
// suite sends the console's state requests (its setting "UrlSuiteWeb");
// port 0 takes a free one. The port is printed as "Port: N" once the
// service listens. With a certificate and its key, it answers over HTTPS.

#include "standins/calcservice/ServeurCalculPaie.h"
#include "standins/commun/EcouteLocale.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <stdexcept>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser options;
    options.addOptions(
        {{QStringLiteral("port"), QStringLiteral("Port d'écoute (0 : un port libre)."), QStringLiteral("port"),
          QStringLiteral("8089")},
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
        EcouterEnLocal(serveur,
                       {static_cast<quint16>(options.value(QStringLiteral("port")).toUInt()),
                        options.value(QStringLiteral("certificat")), options.value(QStringLiteral("cle")), QString()});
        return application.exec();
    } catch (const std::exception& e) {
        erreur << QString::fromUtf8(e.what()) << Qt::endl;
        return 2;
    }
}
