// The console's start-up on the demo firm, in-process: the launch keys
// decide the login, the firm and the window; the firm choice; a whole
// program run under /TRACER that leaves no password in any file it writes;
// and the program's window on an X server of the test's own, ended by a
// termination signal (status 0, the window's settings written) and by the
// loss of the display (a clear status and message, no crash).
#include "console/demarrage/ArretConsole.h"
#include "console/demarrage/DemarrageConsole.h"
#include "console/demarrage/FormChoixCabinet.h"
#include "console/gestion/GestionPeriode.h"
#include "console/tests/services/DemoConsoleMariaDb.h"
#include "testsupport/MessagesCaptures.h"
#include "testsupport/RepertoireSource.h"
#include "foundation/process/QELParametre.h"
#include "foundation/runtime/QELException.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const QString TexteRefus = u"Connexion impossible avec les identifiants renseignés."_s;

// Runs Action on the first top-level window titled Titre as soon as one
// shows, while a modal loop runs; records the titles it met.
class Fenetres : public QObject
{
public:
    void Quand(const QString& Titre, std::function<void(QWidget*)> Action)
    {
        FActions.insert(Titre, std::move(Action));
        if (!FMinuterie.isActive()) {
            connect(&FMinuterie, &QTimer::timeout, this, [this] { Examiner(); });
            FMinuterie.start(20);
        }
    }
    QStringList Vues;

private:
    void Examiner()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || !FActions.contains(w->windowTitle()))
                continue;
            Vues << w->windowTitle();
            const auto action = FActions.value(w->windowTitle());
            QTimer::singleShot(0, w, [w, action] { action(w); });
            return;
        }
    }
    QHash<QString, std::function<void(QWidget*)>> FActions;
    QTimer FMinuterie;
};

void Cliquer(QWidget* Fenetre, const QString& Texte)
{
    for (QPushButton* b : Fenetre->findChildren<QPushButton*>())
        if (b->text().remove(u'&') == Texte) {
            b->click();
            return;
        }
    ADD_FAILURE() << "bouton absent : " << Texte.toStdString();
}

class MariaDbDemarrage : public qeltest::DemoConsoleMariaDb
{
protected:
    void SetUp() override
    {
        DemoConsoleMariaDb::SetUp();
        Generer(true);
        TDemarrageConsole::EnregistrerFenetreCabinet([this]() -> std::unique_ptr<QWidget> {
            ++FenetresCreees;
            return nullptr;
        });
    }
    void TearDown() override
    {
        TDemarrageConsole::EnregistrerFenetreCabinet({});
        QELParametre::Finaliser();
        DemoConsoleMariaDb::TearDown();
    }
    int Demarrer(const QStringList& Cles)
    {
        QStringList arguments{u"qelconsole"_s, u"SERVEUR="_s + AdresseServeur, u"BASE="_s + BaseAnnuaire};
        QELParametre::Initialiser(arguments + Cles);
        return TDemarrageConsole::Executer();
    }
    QString Cabinet() { return Facade().CodeCabinetEnCours(); }
    // Connections the server holds on the demo's client-file bases.
    int ConnexionsDossiers()
    {
        return Sql(u"SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB LIKE '%1paie\\_dos%'"_s.arg(
                       Prefixe.toLower()))
            .value(0)
            .toInt();
    }

    int FenetresCreees = 0;
};

TEST_F(MariaDbDemarrage, ClesDeLancementEtIssue)
{
    const struct
    {
        const char* Nom;
        QStringList Cles;
        // Filled in the login dialog, or cancelled when empty.
        QString MdpDialogue;
        // Cancels the firm dialog when it shows.
        bool Dialogue;
        QStringList Fenetres;
        QStringList Messages;
        QString Cabinet;
        int Fenetre;
    } cas[] = {
        {"connexion silencieuse",
         {u"COLLAB=C1"_s, u"MDP="_s + MdpCollab, u"CABINET=CAB1"_s},
         {},
         false,
         {},
         {},
         u"CAB1"_s,
         1},
        {"clés en minuscules",
         {u"collab=C1"_s, u"mdp="_s + MdpCollab, u"cabinet=CAB2"_s},
         {},
         false,
         {},
         {},
         u"CAB2"_s,
         1},
        {"mauvais mot de passe puis dialogue",
         {u"COLLAB=C1"_s, u"MDP=faux"_s, u"CABINET=CAB1"_s},
         MdpCollab,
         false,
         {u"Choix collaborateur"_s},
         {TexteRefus},
         u"CAB1"_s,
         1},
        {"mauvais mot de passe puis abandon",
         {u"COLLAB=C1"_s, u"MDP=faux"_s, u"CABINET=CAB1"_s},
         {},
         false,
         {u"Choix collaborateur"_s},
         {TexteRefus},
         {},
         0},
        {"collaborateur seul",
         {u"COLLAB=C2"_s, u"CABINET=CAB1"_s},
         MdpCollab,
         false,
         {u"Choix collaborateur"_s},
         {},
         u"CAB1"_s,
         1},
        {"le dossier l'emporte sur le cabinet",
         {u"COLLAB=C1"_s, u"MDP="_s + MdpCollab, u"CABINET=CAB1"_s, u"DOSSIER=DOS002"_s},
         {},
         false,
         {},
         {},
         u"CAB2"_s,
         1},
        {"dossier inconnu",
         {u"COLLAB=C1"_s, u"MDP="_s + MdpCollab, u"CABINET=CAB1"_s, u"DOSSIER=DOS999"_s},
         {},
         true,
         {u"Choix cabinet"_s},
         {},
         {},
         0},
        {"cabinet inconnu",
         {u"COLLAB=C1"_s, u"MDP="_s + MdpCollab, u"CABINET=CAB9"_s},
         {},
         true,
         {u"Choix cabinet"_s},
         {},
         u"CAB9"_s,
         0},
        {"cabinet d'un autre",
         {u"COLLAB=C2"_s, u"MDP="_s + MdpCollab, u"CABINET=CAB2"_s},
         {},
         false,
         {},
         {},
         u"CAB1"_s,
         1},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.Nom);
        TServeurQELPaie::Liberer();
        ObtenirServeurQELPaie().SetPrefixeBases(Prefixe);
        ObtenirServeurQELPaie().SetDllOrsa(std::make_unique<TOrsaClientZovivivazud>());
        FenetresCreees = 0;
        qeltest::MessagesCaptures messages;
        Fenetres fenetres;
        fenetres.Quand(u"Choix collaborateur"_s, [&](QWidget* w) {
            if (c.MdpDialogue.isEmpty())
                return Cliquer(w, u"Annuler"_s);
            w->findChild<QLineEdit*>(u"EditMotDePasse"_s)->setText(c.MdpDialogue);
            Cliquer(w, u"OK"_s);
        });
        fenetres.Quand(u"Choix cabinet"_s, [&](QWidget* w) { Cliquer(w, u"Annuler"_s); });
        EXPECT_EQ(Demarrer(c.Cles), 0);
        EXPECT_EQ(fenetres.Vues, c.Fenetres);
        EXPECT_EQ(messages.Messages, c.Messages);
        EXPECT_EQ(Cabinet(), c.Cabinet);
        EXPECT_EQ(FenetresCreees, c.Fenetre);
        // The shared bases are open exactly when the window was made.
        EXPECT_EQ(ObtenirServeurQELPaie().BaseCZovivivazud() != nullptr, c.Fenetre == 1);
        EXPECT_EQ(TDemarrageConsole::MotDePasseLancement().isEmpty(),
                  !c.Cles.join(u' ').contains(u"MDP="_s, Qt::CaseInsensitive));
        TDemarrageConsole::Terminer();
        EXPECT_TRUE(TDemarrageConsole::MotDePasseLancement().isEmpty());
    }
}

TEST_F(MariaDbDemarrage, VersionDiscordanteSansFenetreNiBaseDeDossier)
{
    qeltest::ExecuterClientMariaDb(Serveur, u"mariadb"_s,
                                   {u"--database="_s + Prefixe.toLower() + u"c_paieqel"_s,
                                    u"--execute=UPDATE PARAMETRE SET PAR_VAL = '99' WHERE PAR_SECTION = 'VERSION'"_s});
    qeltest::MessagesCaptures messages;
    EXPECT_EQ(Demarrer({u"COLLAB=C1"_s, u"MDP="_s + MdpCollab, u"DOSSIER=DOS001"_s}),
              TDemarrageConsole::SortieVersions);
    ASSERT_EQ(messages.Messages.size(), 1);
    EXPECT_TRUE(messages.Messages.first().contains(u"(Non concordance des versions de la base c_paieqel)"_s))
        << messages.Messages.first().toStdString();
    EXPECT_EQ(FenetresCreees, 0);
    EXPECT_EQ(ConnexionsDossiers(), 0);
}

TEST_F(MariaDbDemarrage, ErreurEchappeeMontreeEtSortieEnErreur)
{
    QTemporaryDir dossier;
    QFile config(dossier.filePath(u"incomplet.config"_s));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("REPBMP=/tmp\nREPETAT=/tmp\n");
    config.close();
    qeltest::MessagesCaptures messages;
    EXPECT_EQ(
        Demarrer({u"COLLAB=C1"_s, u"MDP="_s + MdpCollab, u"CABINET=CAB1"_s, u"FICHIER_CONFIG="_s + config.fileName()}),
        TDemarrageConsole::SortieErreur);
    ASSERT_EQ(messages.Messages.size(), 1);
    EXPECT_TRUE(messages.Messages.first().startsWith(u"Erreur lors de la connexion aux bases"_s))
        << messages.Messages.first().toStdString();
    EXPECT_TRUE(messages.Messages.first().contains(u"  - REPCOMMUN"_s));
    EXPECT_EQ(FenetresCreees, 0);
}

TEST_F(MariaDbDemarrage, ChoixDuCabinet)
{
    // C2 works for CAB1 alone: taken without a window.
    ASSERT_TRUE(Facade().Connecter(u"C2"_s, MdpCollab, AdresseServeur, BaseAnnuaire));
    Fenetres fenetres;
    fenetres.Quand(u"Choix cabinet"_s, [&](QWidget* w) { Cliquer(w, u"Annuler"_s); });
    {
        TFormChoixCabinet form;
        EXPECT_EQ(form.ChoisirCabinet(), TFormChoixCabinet::CabinetChoisi);
        EXPECT_EQ(Cabinet(), u"CAB1"_s);
    }
    // C1: the dialog; the second line picked.
    ASSERT_TRUE(Facade().Connecter(u"C1"_s, MdpCollab, AdresseServeur, BaseAnnuaire));
    fenetres.Quand(u"Choix cabinet"_s, [&](QWidget* w) {
        auto* liste = w->findChild<QComboBox*>(u"cbbCabinet"_s);
        EXPECT_EQ(liste->count(), 2);
        EXPECT_EQ(liste->currentIndex(), 0);
        EXPECT_TRUE(liste->itemText(1).startsWith(u"CAB2"_s));
        liste->setCurrentIndex(1);
        Cliquer(w, u"OK"_s);
    });
    {
        TFormChoixCabinet form;
        EXPECT_EQ(form.ChoisirCabinet(), TFormChoixCabinet::CabinetChoisi);
        EXPECT_EQ(Cabinet(), u"CAB2"_s);
    }
    // Cancelled: the firm stays as it was.
    fenetres.Quand(u"Choix cabinet"_s, [&](QWidget* w) { Cliquer(w, u"Annuler"_s); });
    {
        TFormChoixCabinet form;
        EXPECT_EQ(form.ChoisirCabinet(), TFormChoixCabinet::ChoixAnnule);
        EXPECT_EQ(Cabinet(), u"CAB2"_s);
    }
    EXPECT_EQ(fenetres.Vues, (QStringList{u"Choix cabinet"_s, u"Choix cabinet"_s}));
    // A collaborator attached to no firm: 0, nothing shown.
    qeltest::ExecuterClientMariaDb(
        Serveur, u"mariadb"_s,
        {u"--database="_s + BaseAnnuaire, u"--execute=DELETE FROM COLLAB_CABINET WHERE COL_CODE = 'C2'"_s});
    ASSERT_TRUE(Facade().Connecter(u"C2"_s, MdpCollab, AdresseServeur, BaseAnnuaire));
    {
        TFormChoixCabinet form;
        EXPECT_EQ(form.ChoisirCabinet(), TFormChoixCabinet::AucunCabinet);
    }
    EXPECT_EQ(fenetres.Vues.size(), 2);
}

TEST_F(MariaDbDemarrage, PeriodeEnCoursParLeCodeDuDossier)
{
    ASSERT_TRUE(Facade().Connecter(u"C1"_s, MdpCollab, AdresseServeur, BaseAnnuaire));
    Facade().SetCodeCabinetEnCours(u"CAB1"_s);
    ASSERT_EQ(ObtenirServeurQELPaie().ControlerBaseApresConnexion(), TServeurQELPaie::ecSucces);
    const QString adrId = Sql(u"SELECT adrid FROM `%1`.DOSSIER WHERE code = 'DOS001'"_s.arg(BaseAnnuaire)).value(0);
    const QString attendu = Sql(u"SELECT AD_PERIODE FROM `%1c_zovivivazud_paie`.AVANCEMENT_DOSSIER WHERE ADR_ID = %2 "
                                "AND AD_B_EN_COURS = 1 ORDER BY AD_PERIODE DESC"_s.arg(Prefixe.toLower(), adrId))
                                .value(0);
    ASSERT_FALSE(attendu.isEmpty());
    EXPECT_EQ(TGestionAD::PeriodeEnCoursDossier(u"DOS001"_s), attendu);
    EXPECT_EQ(TGestionAD::PeriodeEnCoursDossier(u"dos001"_s), attendu);
    try {
        TGestionAD::PeriodeEnCoursDossier(u"DOS999"_s);
        FAIL() << "pas d'exception";
    } catch (const EQELException& e) {
        EXPECT_TRUE(e.Message().contains(u"Le dossier DOS999 est inconnu de l'annuaire."_s))
            << e.Message().toStdString();
    }
}

// The whole program under /TRACER, on the demo's own base names (the
// program puts no prefix), its settings, temporary folder and log in
// folders of the test's own: no file it writes holds the collaborator's
// password, the system account's or the server account's; the designer's
// plug-in library named by "/DLL:" lives as long as the program.
class MariaDbTraceConsole : public qeltest::DemoConsoleMariaDb
{
protected:
    void FinsSansFenetreFermee();
    void TearDown() override
    {
        if (Serveur.Valid())
            EffacerDemo();
        DemoConsoleMariaDb::TearDown();
    }
    // Also what an interrupted run may have left.
    void EffacerDemo()
    {
        for (const QString& base : {u"orsa_demo"_s, u"c_zovivivazud_paie"_s, u"c_paieqel"_s, u"paie_dos001"_s,
                                    u"paie_dos002"_s, u"dsn_dos001"_s, u"dsn_dos002"_s})
            Serveur.DropDatabase(base);
        Cnx.Executer(u"DROP USER IF EXISTS 'qelsys'@'%'"_s);
    }
};

TEST_F(MariaDbTraceConsole, TraceSansMotDePasse)
{
    EffacerDemo();
    Generer(true, 4, true);
    QTemporaryDir config;
    QTemporaryDir temporaire;
    const QString registre = config.filePath(u"qel/registre"_s);
    QDir().mkpath(registre);
    QELRegistre::DefinirRepertoire(registre);
    ReglerAnnuaire(ReglagesAnnuaire::ValeurUtilisateur, Serveur.User);
    ReglerAnnuaire(ReglagesAnnuaire::ValeurMotDePasse, Serveur.Password);
    ReglerAnnuaire(ReglagesAnnuaire::ValeurIterations, u"10000"_s);
    QProcess console;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"XDG_CONFIG_HOME"_s, config.path());
    env.insert(u"TMPDIR"_s, temporaire.path());
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    // The designer's test plug-in records its calls.
    const QString appels = config.filePath(u"appels.txt"_s);
    env.insert(u"VEQDEMO_JOURNAL"_s, appels);
    console.setProcessEnvironment(env);
    console.start(QCoreApplication::applicationDirPath() + u"/qelconsole"_s,
                  {u"/TRACER"_s, u"/ONESHOT"_s, u"/QUITTER"_s, u"SERVEUR="_s + AdresseServeur, u"BASE=orsa_demo"_s,
                   u"COLLAB=C1"_s, u"MDP="_s + MdpCollab, u"CABINET=CAB1"_s,
                   u"/dll:"_s + QDir(qeltest::RepertoireConstruction()).filePath(u"reports/libveqdemo.so"_s)});
    if (!console.waitForFinished(180000)) {
        console.kill();
        console.waitForFinished();
        FAIL() << "la console ne s'est pas terminée";
    }
    EXPECT_EQ(console.exitCode(), 0) << console.readAllStandardError().toStdString();
    // The plug-in was initialised at start-up and finalised at the end,
    // once each.
    {
        QFile f(appels);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("InitialiserDLL\nTerminerDLL\n"));
    }
    QStringList fichiers;
    QByteArray tout;
    // The registry holds the stand-in's own server account by design: only
    // what the run wrote is read.
    {
        QDirIterator it(temporaire.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
            const QByteArray contenu = f.readAll();
            fichiers << QFileInfo(f).fileName();
            tout += contenu;
            for (const QString& secret : {MdpCollab, MdpSysteme, Serveur.Password})
                EXPECT_FALSE(contenu.contains(secret.toUtf8())) << f.fileName().toStdString();
        }
    }
    // The run was traced: the login and the system account asked of the
    // component, the shared bases opened.
    EXPECT_TRUE(fichiers.contains(u"QELOrsaClientCOM.rpt"_s)) << fichiers.join(u' ').toStdString();
    EXPECT_TRUE(tout.contains("getCompteQELSys(****)"));
    EXPECT_TRUE(tout.contains("RecupererParametres"));

    // The same demo (the program's base names are fixed, so in this one
    // test): the program with its window on a display of the test's own,
    // ended by a termination signal, then by the loss of its display.
    FinsSansFenetreFermee();
}

// An X server of the test's own: its display number comes back on its
// standard output (-displayfd), its socket is local only.
class ServeurX
{
public:
    ServeurX()
    {
        FProcessus.start(u"Xvfb"_s,
                         {u"-displayfd"_s, u"1"_s, u"-nolisten"_s, u"tcp"_s, u"-screen"_s, u"0"_s, u"1600x1000x24"_s});
        FProcessus.waitForStarted(30000);
        const QDeadlineTimer limite(30000);
        while (!FProcessus.canReadLine() && FProcessus.state() == QProcess::Running && !limite.hasExpired())
            FProcessus.waitForReadyRead(100);
        const QString numero = QString::fromLatin1(FProcessus.readLine()).trimmed();
        if (numero.isEmpty())
            return;
        Affichage = u":"_s + numero;
        // Taken as ready once the server's own client tool reaches it.
        const bool pret = QTest::qWaitFor(
            [&] {
                QProcess racine;
                racine.start(u"xwininfo"_s, {u"-display"_s, Affichage, u"-root"_s});
                return racine.waitForFinished(10000) && racine.exitStatus() == QProcess::NormalExit
                    && racine.exitCode() == 0;
            },
            10000);
        if (!pret)
            Affichage.clear();
    }
    ~ServeurX() { Arreter(); }
    void Arreter()
    {
        if (FProcessus.state() == QProcess::NotRunning)
            return;
        FProcessus.terminate();
        if (!FProcessus.waitForFinished(10000)) {
            FProcessus.kill();
            FProcessus.waitForFinished();
        }
    }
    // Whether a top-level window whose name holds Titre is mapped, as the
    // X server's own client tool lists them.
    bool FenetreVisible(const QString& Titre) const
    {
        QProcess liste;
        liste.start(u"xwininfo"_s, {u"-display"_s, Affichage, u"-root"_s, u"-tree"_s});
        liste.waitForFinished(10000);
        return QString::fromUtf8(liste.readAllStandardOutput()).contains(Titre);
    }
    QString Affichage;

private:
    QProcess FProcessus;
};

void MariaDbTraceConsole::FinsSansFenetreFermee()
{
    const auto lancer = [&](QProcess& Console, const ServeurX& X, const QTemporaryDir& Config) {
        const QString registre = Config.filePath(u"qel/registre"_s);
        QDir().mkpath(registre);
        QELRegistre::DefinirRepertoire(registre);
        ReglerAnnuaire(ReglagesAnnuaire::ValeurUtilisateur, Serveur.User);
        ReglerAnnuaire(ReglagesAnnuaire::ValeurMotDePasse, Serveur.Password);
        ReglerAnnuaire(ReglagesAnnuaire::ValeurIterations, u"10000"_s);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"XDG_CONFIG_HOME"_s, Config.path());
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        env.insert(u"DISPLAY"_s, X.Affichage);
        env.remove(u"XAUTHORITY"_s);
        Console.setProcessEnvironment(env);
        Console.start(QCoreApplication::applicationDirPath() + u"/qelconsole"_s,
                      {u"/ONESHOT"_s, u"SERVEUR="_s + AdresseServeur, u"BASE=orsa_demo"_s, u"COLLAB=C1"_s,
                       u"MDP="_s + MdpCollab, u"CABINET=CAB1"_s});
        if (!Console.waitForStarted(30000))
            return false;
        return QTest::qWaitFor([&] { return Console.state() != QProcess::Running || X.FenetreVisible(u"QEL Paie"_s); },
                               120000)
            && Console.state() == QProcess::Running;
    };
    const auto attendreFin = [](QProcess& Console) {
        if (!Console.waitForFinished(180000)) {
            // QEL_DEBUG_PILE=1: the stuck program's threads, to see where it waits.
            if (qEnvironmentVariableIsSet("QEL_DEBUG_PILE")) {
                QProcess gdb;
                gdb.start(u"gdb"_s,
                          {u"-p"_s, QString::number(Console.processId()), u"-batch"_s, u"-ex"_s,
                           u"thread apply all bt 25"_s});
                gdb.waitForFinished(120000);
                std::fprintf(stderr, "%s\n%s\n", gdb.readAllStandardOutput().constData(),
                             Console.readAllStandardError().constData());
            }
            Console.kill();
            Console.waitForFinished();
            return false;
        }
        return true;
    };

    {
        SCOPED_TRACE("signal de fin");
        ServeurX x;
        ASSERT_FALSE(x.Affichage.isEmpty()) << "Xvfb n'a pas démarré";
        QTemporaryDir config;
        QProcess console;
        ASSERT_TRUE(lancer(console, x, config)) << console.readAllStandardError().toStdString();
        ::kill(static_cast<pid_t>(console.processId()), SIGTERM);
        ASSERT_TRUE(attendreFin(console)) << "la console ne s'est pas terminée";
        const QString erreurs = QString::fromUtf8(console.readAllStandardError());
        EXPECT_EQ(console.exitStatus(), QProcess::NormalExit) << erreurs.toStdString();
        EXPECT_EQ(console.exitCode(), 0) << erreurs.toStdString();
        // The window closed its own way: its settings are in the registry file.
        QFile registre(config.filePath(u"qel/registre/HKEY_CURRENT_USER.reg"_s));
        ASSERT_TRUE(registre.open(QIODevice::ReadOnly | QIODevice::Text));
        const QString texte = QString::fromUtf8(registre.readAll());
        EXPECT_TRUE(texte.contains(u"FormZovivivazudCabinet]"_s, Qt::CaseInsensitive)) << texte.toStdString();
        EXPECT_TRUE(texte.contains(u"IntervalleRafraichir"_s, Qt::CaseInsensitive)) << texte.toStdString();
    }
    {
        SCOPED_TRACE("affichage perdu");
        ServeurX x;
        ASSERT_FALSE(x.Affichage.isEmpty()) << "Xvfb n'a pas démarré";
        QTemporaryDir config;
        QProcess console;
        ASSERT_TRUE(lancer(console, x, config)) << console.readAllStandardError().toStdString();
        x.Arreter();
        ASSERT_TRUE(attendreFin(console)) << "la console ne s'est pas terminée";
        const QString erreurs = QString::fromUtf8(console.readAllStandardError());
        EXPECT_EQ(console.exitStatus(), QProcess::NormalExit) << erreurs.toStdString();
        EXPECT_EQ(console.exitCode(), TArretConsole::StatutSortieImprevue) << erreurs.toStdString();
        EXPECT_TRUE(erreurs.contains(QString::fromUtf8(TArretConsole::MessageSortieImprevue).trimmed()))
            << erreurs.toStdString();
        EXPECT_FALSE(erreurs.contains(u"malloc"_s)) << erreurs.toStdString();
    }
}

} // namespace
