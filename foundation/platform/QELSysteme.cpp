/*
 * Answers questions about the running program, its user and the machine, mostly from Linux's /proc
 * and the password database. Process checks are built on one listing of /proc, taken afresh at
 * each call, and the packaging check reads the machine root through QELRegistre. Failures come
 * back as a fallback text or false.
 */
#include "foundation/platform/QELSysteme.h"

#include "foundation/platform/QELRegistre.h"
#include "foundation/runtime/SysUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

#include <vector>

// Qt can only give the path once the application object exists; before that, the kernel's link to
// the running program is read.
QString QELSysteme::CheminExecutable()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

QString QELSysteme::NomExecutableDepuisChemin(const QString& Chemin)
{
    QString nom = ExtractFileName(Chemin);
    nom.remove(u'"');
    return LowerCase(nom);
}

QString QELSysteme::ObtenirNomExecutable()
{
    return NomExecutableDepuisChemin(CheminExecutable());
}

QString QELSysteme::ObtenirNomOrdinateur()
{
    // Trimmed after the cut, since cutting at 15 characters can leave a blank at the end.
    const QString nom = Trim(QSysInfo::machineHostName().left(15));
    return nom.isEmpty() ? QStringLiteral("?") : nom;
}

QString QELSysteme::ObtenirNomUtilisateur()
{
    passwd pw{};
    passwd* resultat = nullptr;
    std::vector<char> tampon(16384);
    // getpwuid_r returns 0 with a null resultat when the user has no entry, so both are tested.
    // pw_name points into tampon and is copied before the buffer goes.
    if (getpwuid_r(geteuid(), &pw, tampon.data(), tampon.size(), &resultat) == 0 && resultat && pw.pw_name)
        return QString::fromLocal8Bit(pw.pw_name).left(512);
    return qEnvironmentVariable("USER").left(512);
}

void QELSysteme::ObtenirListeProcessus(QStringList& Strings)
{
    Strings.clear();
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        bool numero = false;
        // Process folders are the ones with a numeric name; /proc also holds folders such as
        // "sys".
        pid.toLongLong(&numero);
        if (!numero)
            continue;
        const QString dossier = QStringLiteral("/proc/") + pid;
        // The program's file when we may see it; else the name it was
        // started as; else the kernel's short name.
        QString nom = QFileInfo(dossier + QStringLiteral("/exe")).symLinkTarget();
        // A process may end during the loop, so each open can fail. Arguments in cmdline are
        // separated by NUL, and the first is the program; kernel threads have none and fall
        // through to comm.
        if (nom.isEmpty()) {
            QFile cmdline(dossier + QStringLiteral("/cmdline"));
            if (cmdline.open(QIODevice::ReadOnly))
                nom = QString::fromLocal8Bit(cmdline.readAll().split('\0').value(0));
        }
        if (nom.isEmpty()) {
            QFile comm(dossier + QStringLiteral("/comm"));
            if (comm.open(QIODevice::ReadOnly))
                nom = QString::fromLocal8Bit(comm.readAll()).trimmed();
        }
        nom = ExtractFileName(nom);
        if (!nom.isEmpty())
            Strings.append(nom);
    }
}

bool QELSysteme::EstProcessusActif(const QString& NomProcessus)
{
    QStringList processus;
    ObtenirListeProcessus(processus);
    for (const QString& p : processus)
        if (p.compare(NomProcessus, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool QELSysteme::EstTorvaneEnExecution(bool ToutesInstances)
{
    if (ToutesInstances)
        return EstProcessusActif(QStringLiteral("qtcreator"));
    QFile statut(QStringLiteral("/proc/self/status"));
    if (!statut.open(QIODevice::ReadOnly))
        return false;
    // The kernel gives the tracer's process number here, 0 for none. The label is 10 characters
    // long, so "TracerPid:\t0" leaves "0" after trimming and the answer is false.
    for (const QByteArray& ligne : statut.readAll().split('\n'))
        if (ligne.startsWith("TracerPid:"))
            return ligne.mid(10).trimmed() != "0";
    return false;
}

bool QELSysteme::EstExecutionMSIX()
{
    // An absent value reads as empty and gives false; a value that is not text makes Lire throw,
    // which also counts as false. The comparison is case-sensitive.
    try {
        return QELRegistre::Lire(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Brevane"), QStringLiteral("MSIX"))
            == u"OUI";
    } catch (const Exception&) {
        return false;
    }
}
