// DsnTables <table>: prints one of the tables the DSN code is expanded from.
#include "dsn/outils/SousCommandes.h"

#include <QString>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv)
{
    QTextStream sortie(stdout);
    QTextStream erreur(stderr);
    // Anything but exactly one argument leaves the request empty, which matches no table name.
    const QString demande = argc == 2 ? QString::fromLocal8Bit(argv[1]) : QString();
    for (const TSousCommande& c : SousCommandes()) {
        if (demande == QLatin1String(c.Nom)) {
            c.Imprimer(sortie);
            return 0;
        }
    }
    erreur << "Usage : DsnTables <table>\n";
    for (const TSousCommande& c : SousCommandes())
        erreur << "  " << c.Nom << "\t" << QString::fromUtf8(c.Description) << "\n";
    // Exit codes: 0 for a printed table, 1 for an unknown name, 2 for an empty request.
    return demande.isEmpty() ? 2 : 1;
}
