// qeldemo: fills the bases of a demo firm on a MariaDB server.
//
//   qeldemo [--serveur server.env] [--graine N] [--dossiers N] [--dossiers-paie N]
//           [--salaries N] [--periodes N] [--periode-ouverte AAAAMM] [--prefixe P]
//           [--structures DOSSIER] [--ged DOSSIER] [--etats DOSSIER] [--dsn-dossiers N]
//   qeldemo --mettre-a-jour [--serveur server.env] [--prefixe P] [--structures DOSSIER] [--etats DOSSIER] [--ged DOSSIER]
//   qeldemo --modeles-etats [--etats DOSSIER]
//
// --mettre-a-jour brings the bases of a demo made earlier to the structure
// files (tables, columns and indexes added, versions recorded) and to the
// demo's payslip lines: what a new version of the program needs of an
// existing demo, and the report folder's payslip templates and document
// models when they are missing. --version-donnees prints the version of those lines, which
// scripts/run compares to decide on an update.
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

#include "console/base/InstallationBases.h"
#include "data/engines/mysql/QELConnexionMySQL.h"
#include "demo/generateur/DeclarationsDsnDemo.h"
#include "demo/generateur/GenerateurDemo.h"
#include "demo/generateur/MiseAJourDemo.h"
#include "demo/generateur/InsertionsDemo.h"
#include "demo/generateur/PartieAnnuaireDemo.h"
#include "demo/generateur/PartieDsnDemo.h"
#include "demo/generateur/HonorairesEcransDsnDemo.h"
#include "demo/generateur/PartieEcransDsnDemo.h"
#include "demo/generateur/PartieExonerationsDemo.h"
#include "demo/generateur/PartieSuiviDsnDemo.h"
#include "demo/generateur/PartieGedDemo.h"
#include "demo/generateur/PartieImportDsnDemo.h"
#include "demo/generateur/PartieContratsDemo.h"
#include "demo/generateur/PartieBulletinsDemo.h"
#include "demo/generateur/PartieModelesBulletinsDemo.h"
#include "demo/generateur/PartiePaieDemo.h"
#include "demo/generateur/PartieActivitePartielleDemo.h"
#include "demo/generateur/PartieRegroupementsDemo.h"
#include "demo/generateur/PartieReinitialisationDemo.h"
#include "foundation/runtime/Exception.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>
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
    QFile f(Chemin);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw Exception(QStringLiteral("Fichier d'adresse du serveur illisible : \"%1\"").arg(Chemin));
    QHash<QString, QString> v;
    while (!f.atEnd()) {
        const QString l = QString::fromUtf8(f.readLine()).trimmed();
        const qsizetype p = l.indexOf(u'=');
        if (p > 0)
            v.insert(l.left(p), l.mid(p + 1));
    }
    return v;
}

int Entier(const QCommandLineParser& P, const QString& Nom, int Defaut)
{
    if (!P.isSet(Nom))
        return Defaut;
    bool ok = false;
    const int n = P.value(Nom).toInt(&ok);
    if (!ok)
        throw Exception(QStringLiteral("--%1 attend un nombre entier : \"%2\"").arg(Nom, P.value(Nom)));
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    // The templates and models are laid out with fonts: a GUI application,
    // without a screen unless one is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Remplit les bases d'un cabinet de démonstration."));
    p.addHelpOption();
    const QString dossierServeur =
        qEnvironmentVariable("QEL_MARIADB_DIR", QDir::homePath() + QStringLiteral("/.local/share/qelconsole/mariadb"));
    p.addOptions({
        {"serveur", "Fichier d'adresse du serveur (server.env).", "fichier", dossierServeur + "/server.env"},
        {"graine", "Graine du tirage (défaut 1).", "n"},
        {"dossiers", "Nombre de dossiers (défaut 12).", "n"},
        {"dossiers-paie", "Dossiers ayant une base de paie, les premiers (défaut 2).", "n"},
        {"salaries", "Salariés par dossier (défaut 8).", "n"},
        {"dsn-dossiers", "Dossiers de paie ayant leurs déclarations DSN en plus du premier, les suivants (défaut 0).",
         "n"},
        {"periodes", "Nombre de périodes, la dernière ouverte (défaut 3).", "n"},
        {"periode-ouverte", "Période ouverte AAAAMM (défaut 202403).", "periode"},
        {"prefixe", "Préfixe des noms de base.", "prefixe"},
        {"structures", "Dossier des fichiers de structure.", "dossier",
         QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../Commun/base"))},
        {"ged", "Dossier des fichiers de la GED (réglage DossierGed du composant).", "dossier",
         QDir::cleanPath(dossierServeur + QStringLiteral("/../ged"))},
        {"etats", "Dossier des états que lit la console (modèles de bulletin et de documents).", "dossier",
         QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../Etats/Paie"))},
        {"mettre-a-jour",
         "Met les bases d'une démonstration existante à jour des fichiers de structure et des lignes "
         "de bulletin de la démonstration."},
        {"modeles-etats",
         "Écrit dans le dossier des états les modèles de bulletin et de documents qui y manquent, "
         "sans toucher aux bases, et s'arrête."},
        {"version-donnees", "Affiche la version des données de démonstration et s'arrête."},
    });
    p.process(app);
    if (p.isSet("version-donnees")) {
        std::printf("%d\n", TPartiePaieDemo::VersionDonnees);
        return 0;
    }
    try {
        if (p.isSet("modeles-etats")) {
            const QString etats = QDir::cleanPath(p.value("etats"));
            const QStringList fichiers = TPartieModelesBulletinsDemo::EcrireFichiersEtats(etats, true);
            if (!fichiers.isEmpty())
                Ecrire(QStringLiteral("Modèles ajoutés dans %1 : %2").arg(etats, fichiers.join(u", ")));
            return 0;
        }
        TOptionsDemo o;
        bool ok = true;
        if (p.isSet("graine"))
            o.Graine = p.value("graine").toULongLong(&ok);
        if (!ok)
            throw Exception(QStringLiteral("--graine attend un nombre entier : \"%1\"").arg(p.value("graine")));
        o.NbDossiers = Entier(p, "dossiers", 12);
        o.NbDossiersPaie = Entier(p, "dossiers-paie", 2);
        o.NbSalaries = Entier(p, "salaries", o.NbSalaries);
        o.NbDossiersDsn = Entier(p, "dsn-dossiers", o.NbDossiersDsn);
        o.NbPeriodes = Entier(p, "periodes", o.NbPeriodes);
        if (p.isSet("periode-ouverte"))
            o.PeriodeOuverte = p.value("periode-ouverte");
        o.Prefixe = p.value("prefixe");
        o.DossierStructures = p.value("structures");
        o.DossierGed = p.value("ged");
        o.DossierEtats = QDir::cleanPath(p.value("etats"));
        o.MotDePasseCollaborateurs = qEnvironmentVariable("QEL_DEMO_MDP_COLLABORATEURS", o.MotDePasseCollaborateurs);
        o.MotDePasseSysteme = qEnvironmentVariable("QEL_DEMO_MDP_SYSTEME", o.MotDePasseSysteme);

        const QHash<QString, QString> a = LireAdresse(p.value("serveur"));
        TQELConnexionMySQL cnx;
        cnx.SetHote(a.value("QEL_MARIADB_HOST"));
        cnx.SetPort(a.value("QEL_MARIADB_PORT").toInt());
        cnx.SetUtilisateur(a.value("QEL_MARIADB_USER"));
        cnx.SetMotDePasse(a.value("QEL_MARIADB_PASSWORD"));
        cnx.Connecter();

        QElapsedTimer chrono;
        chrono.start();
        if (p.isSet("mettre-a-jour")) {
            const QStringList bases = TPartiePaieDemo::MettreAJourBases(cnx, o);
            // Establishments an older generator gave the file's address id.
            const int etablissements = MiseAJourDemo::SeparerEtablissements(cnx, o, bases);
            if (etablissements > 0)
                Ecrire(QStringLiteral("%1 établissement(s) rétabli(s) dans leur propre identité.").arg(etablissements));
            // The first client file's contracts get what their documents print.
            const QString premiere =
                (o.Prefixe + TInstallationBases::NomBaseDossier(QStringLiteral("DOS001"))).toLower();
            if (bases.contains(premiere)) {
                TPartieContratsDemo::Ecrire(cnx, (o.Prefixe + TInstallationBases::NomBaseCPaieQel()).toLower(),
                                            premiere);
                // Its reductions and exemptions, over the payslip lines just written again.
                TTransactionDemo t(cnx);
                TPartieExonerationsDemo::Ecrire(cnx, premiere);
                t.Valider();
            }
            // The payslips' lines and templates carry what the payslips print.
            TPartieBulletinsDemo::MettreAJour(cnx, o, bases);
            TPartieModelesBulletinsDemo::MettreAJourBulletins(cnx, o);
            // Titles of types the securities frame knows.
            if (const int titres = TPartieEcransDsnDemo::MettreAJourTitres(cnx, o); titres > 0)
                Ecrire(QStringLiteral("%1 titre(s) de salarié rétabli(s) dans les DSN.").arg(titres));
            // The contract sub-blocks and the protection bodies' rows of
            // DOS001's open declaration.
            if (TPartieEcransDsnDemo::MettreAJour(cnx, o) > 0)
                Ecrire(
                    QStringLiteral("Sous-blocs du contrat et organismes ajoutés à la DSN ouverte du dossier DOS001."));
            // Fees of the types the fees frame shows, and the results and
            // beneficiaries of DOS001's open declaration.
            if (const int honoraires = THonorairesEcransDsnDemo::MettreAJour(cnx, o); honoraires > 0)
                Ecrire(QStringLiteral("%1 honoraire(s), résultat(s) de contrôle et bénéficiaire(s) mis à jour dans les "
                                      "DSN.")
                           .arg(honoraires));
            // The bodies' identifiers and links, the reference rubrics' types.
            if (const int organismes = TDeclarationsDsnDemo::MettreAJour(cnx, o); organismes > 0)
                Ecrire(QStringLiteral("%1 organisme(s), lien(s) ou définition(s) de rubrique mis à jour dans les DSN.")
                           .arg(organismes));
            const QStringList fichiers = TPartieModelesBulletinsDemo::EcrireFichiersEtats(o.DossierEtats, true);
            if (!fichiers.isEmpty())
                Ecrire(QStringLiteral("Modèles ajoutés dans %1 : %2").arg(o.DossierEtats, fichiers.join(u", ")));
            Ecrire(QStringLiteral("Bases communes et %1 base(s) de paie à jour en %2 s.")
                       .arg(bases.size())
                       .arg(chrono.elapsed() / 1000.0, 0, 'f', 1));
            return 0;
        }
        TGenerateurDemo g(o);
        g.Ajouter(std::make_unique<TPartieAnnuaireDemo>());
        g.Ajouter(std::make_unique<TPartiePaieDemo>());
        g.Ajouter(std::make_unique<TPartieGedDemo>());
        g.Ajouter(std::make_unique<TPartieRegroupementsDemo>());
        g.Ajouter(std::make_unique<TPartieActivitePartielleDemo>());
        g.Ajouter(std::make_unique<TPartieDsnDemo>());
        g.Ajouter(std::make_unique<TPartieSuiviDsnDemo>());
        g.Ajouter(std::make_unique<TPartieEcransDsnDemo>());
        g.Ajouter(std::make_unique<TPartieReinitialisationDemo>());
        g.Ajouter(std::make_unique<TPartieImportDsnDemo>());
        g.Ajouter(std::make_unique<TPartieModelesBulletinsDemo>());
        g.Ajouter(std::make_unique<TPartieContratsDemo>());
        g.Ajouter(std::make_unique<TPartieBulletinsDemo>());
        g.Ajouter(std::make_unique<TPartieExonerationsDemo>());
        g.Executer(cnx, Ecrire);
        Ecrire(QStringLiteral("Démonstration prête en %1 s.").arg(chrono.elapsed() / 1000.0, 0, 'f', 1));
        return 0;
    } catch (const Exception& e) {
        Ecrire(e.Message());
    } catch (const std::exception& e) {
        Ecrire(QString::fromLocal8Bit(e.what()));
    }
    return 1;
}
