// qeldemo: fills the bases of a demo firm on a MariaDB server.
//
//   qeldemo [--serveur server.env] [--graine N] [--dossiers N] [--dossiers-paie N]
//           [--salaries N] [--periodes N] [--periode-ouverte AAAAMM] [--prefixe P]
//           [--structures DOSSIER]
//
// The demo passwords (the collaborators' and the system account's) come from
// the variables QEL_DEMO_MDP_COLLABORATEURS and QEL_DEMO_MDP_SYSTEME when
// set, never from the command line.
//
// Without --dossiers the demo has twelve client files, the first two with a
// payroll base.
//
// The server's address and account come from the address file that
// scripts/mariadb writes (never from the command line, which other users of
// the machine can read).

#include "data/engines/mysql/QELConnexionMySQL.h"
#include "demo/generateur/GenerateurDemo.h"
#include "demo/generateur/PartieAnnuaireDemo.h"
#include "demo/generateur/PartiePaieDemo.h"
#include "foundation/runtime/Exception.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

namespace {

void Ecrire(const QString& Ligne)
{
    std::fprintf(stderr, "%s\n", Ligne.toLocal8Bit().constData());
}

// The address file's values (NAME=value lines).
QHash<QString, QString> LireAdresse(const QString& Chemin)
{
    QFile F(Chemin);
    if (!F.open(QIODevice::ReadOnly | QIODevice::Text))
        throw Exception(QStringLiteral("Fichier d'adresse du serveur illisible : \"%1\"").arg(Chemin));
    QHash<QString, QString> V;
    while (!F.atEnd()) {
        const QString L = QString::fromUtf8(F.readLine()).trimmed();
        const qsizetype p = L.indexOf(u'=');
        if (p > 0)
            V.insert(L.left(p), L.mid(p + 1));
    }
    return V;
}

int Entier(const QCommandLineParser& P, const QString& Nom, int Defaut)
{
    if (!P.isSet(Nom))
        return Defaut;
    bool Ok = false;
    const int N = P.value(Nom).toInt(&Ok);
    if (!Ok)
        throw Exception(QStringLiteral("--%1 attend un nombre entier : \"%2\"").arg(Nom, P.value(Nom)));
    return N;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication App(argc, argv);
    QCommandLineParser P;
    P.setApplicationDescription(QStringLiteral("Remplit les bases d'un cabinet de démonstration."));
    P.addHelpOption();
    const QString DossierServeur =
        qEnvironmentVariable("QEL_MARIADB_DIR", QDir::homePath() + QStringLiteral("/.local/share/qelconsole/mariadb"));
    P.addOptions({
        {"serveur", "Fichier d'adresse du serveur (server.env).", "fichier", DossierServeur + "/server.env"},
        {"graine", "Graine du tirage (défaut 1).", "n"},
        {"dossiers", "Nombre de dossiers (défaut 12).", "n"},
        {"dossiers-paie", "Dossiers ayant une base de paie, les premiers (défaut 2).", "n"},
        {"salaries", "Salariés par dossier (défaut 8).", "n"},
        {"periodes", "Nombre de périodes, la dernière ouverte (défaut 3).", "n"},
        {"periode-ouverte", "Période ouverte AAAAMM (défaut 202403).", "periode"},
        {"prefixe", "Préfixe des noms de base.", "prefixe"},
        {"structures", "Dossier des fichiers de structure.", "dossier",
         QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../Commun/base"))},
    });
    P.process(App);
    try {
        TOptionsDemo O;
        bool Ok = true;
        if (P.isSet("graine"))
            O.Graine = P.value("graine").toULongLong(&Ok);
        if (!Ok)
            throw Exception(QStringLiteral("--graine attend un nombre entier : \"%1\"").arg(P.value("graine")));
        O.NbDossiers = Entier(P, "dossiers", 12);
        O.NbDossiersPaie = Entier(P, "dossiers-paie", 2);
        O.NbSalaries = Entier(P, "salaries", O.NbSalaries);
        O.NbPeriodes = Entier(P, "periodes", O.NbPeriodes);
        if (P.isSet("periode-ouverte"))
            O.PeriodeOuverte = P.value("periode-ouverte");
        O.Prefixe = P.value("prefixe");
        O.DossierStructures = P.value("structures");
        O.MotDePasseCollaborateurs = qEnvironmentVariable("QEL_DEMO_MDP_COLLABORATEURS", O.MotDePasseCollaborateurs);
        O.MotDePasseSysteme = qEnvironmentVariable("QEL_DEMO_MDP_SYSTEME", O.MotDePasseSysteme);

        const QHash<QString, QString> A = LireAdresse(P.value("serveur"));
        TQELConnexionMySQL Cnx;
        Cnx.SetHote(A.value("QEL_MARIADB_HOST"));
        Cnx.SetPort(A.value("QEL_MARIADB_PORT").toInt());
        Cnx.SetUtilisateur(A.value("QEL_MARIADB_USER"));
        Cnx.SetMotDePasse(A.value("QEL_MARIADB_PASSWORD"));
        Cnx.Connecter();

        QElapsedTimer Chrono;
        Chrono.start();
        TGenerateurDemo G(O);
        G.Ajouter(std::make_unique<TPartieAnnuaireDemo>());
        G.Ajouter(std::make_unique<TPartiePaieDemo>());
        G.Executer(Cnx, Ecrire);
        Ecrire(QStringLiteral("Démonstration prête en %1 s.").arg(Chrono.elapsed() / 1000.0, 0, 'f', 1));
        return 0;
    } catch (const Exception& E) {
        Ecrire(E.Message());
    } catch (const std::exception& E) {
        Ecrire(QString::fromLocal8Bit(E.what()));
    }
    return 1;
}
