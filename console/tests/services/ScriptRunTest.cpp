// scripts/run on a fresh installation: it makes this installation's own
// keys (random, in the 0600 registry file, never printed), and the console
// it starts holds on its command line neither the collaborator's password
// nor anything that decrypts to it: only the name of a one-use launch-string
// file, which the console has removed once read. Seen from outside, through
// /proc, as another local user would with ps.
#include "clientbridge/standin/securite/ReglagesAnnuaire.h"
#include "data/bdd/ReglagesComposantClient.h"
#include "testsupport/RepertoireSource.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

const QString MotDePasseDemo = u"Pw-Run-Essai-7q"_s;

QByteArray Lire(const QString& Chemin)
{
    QFile f(Chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The build type the test's own build folder was configured with: the
// script must not reconfigure it with another.
QString TypeConstruction()
{
    const QRegularExpression type(u"^CMAKE_BUILD_TYPE:STRING=(.*)$"_s, QRegularExpression::MultilineOption);
    return type.match(QString::fromUtf8(Lire(qeltest::RepertoireConstruction() + u"/CMakeCache.txt"_s))).captured(1);
}

// The pids of the processes whose parent is Parent.
QList<qint64> Enfants(qint64 Parent)
{
    QList<qint64> enfants;
    for (const QString& nom : QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 pid = nom.toLongLong(&ok);
        if (!ok)
            continue;
        // "pid (comm) state ppid ...": the name may hold blanks and brackets.
        const QByteArray stat = Lire(u"/proc/%1/stat"_s.arg(pid));
        const QList<QByteArray> champs = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (champs.value(1).toLongLong() == Parent)
            enfants << pid;
    }
    return enfants;
}

QStringList LigneDeCommande(qint64 Pid)
{
    QStringList arguments;
    for (const QByteArray& a : Lire(u"/proc/%1/cmdline"_s.arg(Pid)).split('\0'))
        if (!a.isEmpty())
            arguments << QString::fromUtf8(a);
    return arguments;
}

TEST(ScriptRun, NiSecretNiChaineDechiffrableSurLaLigneDeCommande)
{
    const QString type = TypeConstruction();
    ASSERT_FALSE(type.isEmpty());
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString runDir = dossier.filePath(u"run"_s);
    const QString config = dossier.filePath(u"config"_s);
    QProcess script;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QEL_RUN_DIR"_s, runDir);
    env.insert(u"QEL_BUILD_DIR"_s, qeltest::RepertoireConstruction());
    env.insert(u"QEL_BUILD_TYPE"_s, type);
    env.insert(u"XDG_CONFIG_HOME"_s, config);
    env.insert(u"QEL_DEMO_MDP_COLLABORATEURS"_s, MotDePasseDemo);
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.remove(u"QEL_MARIADB_ENV"_s);
    script.setProcessEnvironment(env);
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(u"/bin/bash"_s, {qeltest::RepertoireSource() + u"/scripts/run"_s});
    ASSERT_TRUE(script.waitForStarted());
    const auto arreter = [&] {
        for (const qint64 pid : Enfants(script.processId()))
            if (Lire(u"/proc/%1/comm"_s.arg(pid)).trimmed() == "qelconsole")
                ::kill(static_cast<pid_t>(pid), SIGTERM);
        script.waitForFinished(60000);
        QProcess::execute(
            u"/bin/bash"_s,
            {qeltest::RepertoireSource() + u"/scripts/mariadb"_s, u"stop"_s, u"--dir"_s, runDir + u"/mariadb"_s});
    };

    // The console, once it runs and has read its launch string.
    qint64 console = 0;
    QString fichierConnexion;
    QByteArray sortie;
    const QDeadlineTimer limite(600000);
    while (!limite.hasExpired() && script.state() == QProcess::Running) {
        script.waitForReadyRead(200);
        sortie += script.readAll();
        for (const qint64 pid : Enfants(script.processId()))
            if (Lire(u"/proc/%1/comm"_s.arg(pid)).trimmed() == "qelconsole")
                console = pid;
        if (console == 0)
            continue;
        for (const QString& a : LigneDeCommande(console))
            if (a.startsWith(u"-CONNEXION=@"_s))
                fichierConnexion = a.mid(12);
        if (!fichierConnexion.isEmpty() && !QFileInfo::exists(fichierConnexion))
            break;
    }
    sortie += script.readAll();
    if (console == 0 || fichierConnexion.isEmpty() || QFileInfo::exists(fichierConnexion)) {
        arreter();
        FAIL() << "console non démarrée ou fichier de connexion non lu :\n" << sortie.toStdString();
    }

    const QStringList arguments = LigneDeCommande(console);
    EXPECT_EQ(arguments.mid(1), (QStringList{u"-CONNEXION=@"_s + fichierConnexion, u"CABINET=CAB1"_s}));
    // Nor on the command lines of the script's other children.
    QList<qint64> processus = Enfants(script.processId());
    processus << script.processId();
    for (const qint64 pid : processus)
        EXPECT_FALSE(LigneDeCommande(pid).join(u' ').contains(MotDePasseDemo)) << pid;

    // The installation's keys: made, private, none the built-in default,
    // none printed.
    const QString registre = config + u"/qel/registre/HKEY_CURRENT_USER.reg"_s;
    struct stat infos
    { };
    ASSERT_EQ(::stat(QFile::encodeName(registre).constData(), &infos), 0);
    EXPECT_EQ(infos.st_mode & 0777, 0600u);
    const QString texte = QString::fromUtf8(Lire(registre));
    const QStringList noms{u"CleCompteSysteme"_s, u"CleChaineConnexion"_s, u"CleLancement"_s, u"PhraseCompteSysteme"_s,
                           u"CleTokenQuenby"_s};
    for (const QString& nom : noms) {
        SCOPED_TRACE(nom.toStdString());
        const QRegularExpression valeur(u"^\"%1\"=\"([^\"]+)\"$"_s.arg(nom), QRegularExpression::MultilineOption);
        auto it = valeur.globalMatch(texte);
        EXPECT_TRUE(it.hasNext());
        while (it.hasNext()) {
            const QString v = it.next().captured(1);
            // The launch format's one-byte keys are a number of up to three
            // digits, which the output's ports and progress figures may hold
            // by chance: they are checked against their default instead.
            bool octet = false;
            const uint n = v.toUInt(&octet);
            if (octet) {
                EXPECT_TRUE(n >= 1 && n <= 255) << v.toStdString();
                EXPECT_NE(n, uint{ReglagesComposantClient::CleLancementParDefaut});
                continue;
            }
            EXPECT_GE(v.size(), 32);
            EXPECT_FALSE(sortie.contains(v.toUtf8()));
            for (const QString& defaut :
                 {ReglagesAnnuaire::CleCompteSystemeParDefaut, ReglagesAnnuaire::CleChaineConnexionParDefaut,
                  ReglagesComposantClient::PhraseCompteSystemeParDefaut,
                  ReglagesComposantClient::CleTokenQuenbyParDefaut})
                EXPECT_NE(v, defaut);
        }
    }
    EXPECT_FALSE(sortie.contains(MotDePasseDemo.toUtf8()));

    // No account the settings name, nor the system account every console
    // receives, can create accounts or grant (a restore's temporary account
    // comes from the administration base's procedures).
    const QString dossierServeur = runDir + u"/mariadb"_s;
    const auto sql = [&](const QString& Requete) {
        QProcess client;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(u"MYSQL_PWD"_s, QString::fromUtf8(Lire(dossierServeur + u"/password"_s)).trimmed());
        client.setProcessEnvironment(e);
        client.start(u"mariadb"_s,
                     {u"--no-defaults"_s, u"--socket="_s + dossierServeur + u"/mysqld.sock"_s, u"-uroot"_s, u"-N"_s,
                      u"-B"_s, u"-e"_s, Requete});
        client.waitForFinished(60000);
        EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
        return QString::fromUtf8(client.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    };
    EXPECT_FALSE(texte.contains(u"\"UtilisateurRestauration\""_s));
    EXPECT_FALSE(texte.contains(u"\"MotDePasseRestauration\""_s));
    QStringList comptes = sql(u"SELECT LOGIN FROM orsa_demo.COMPTE_SYSTEME"_s);
    const QRegularExpression utilisateur(u"^\"Utilisateur\"=\"([^\"]+)\"$"_s, QRegularExpression::MultilineOption);
    for (auto it = utilisateur.globalMatch(texte); it.hasNext();)
        comptes << it.next().captured(1);
    EXPECT_GE(comptes.size(), 2);
    comptes << u"qelrestauration"_s;
    for (const QString& compte : comptes) {
        for (const QString& hote : sql(u"SELECT Host FROM mysql.user WHERE User = '%1'"_s.arg(compte))) {
            for (const QString& droit : sql(u"SHOW GRANTS FOR '%1'@'%2'"_s.arg(compte, hote))) {
                SCOPED_TRACE(droit.toStdString());
                EXPECT_NE(compte, u"qelrestauration"_s);
                EXPECT_FALSE(droit.contains(u"CREATE USER"_s));
                EXPECT_FALSE(droit.contains(u"GRANT OPTION"_s));
                EXPECT_TRUE(!droit.contains(u" ON *.* "_s) || droit.startsWith(u"GRANT USAGE ON *.* "_s));
            }
        }
    }
    arreter();
}

} // namespace
