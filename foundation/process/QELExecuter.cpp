/*
 * Starts programs in three ways: left running, waited for, or handed to the desktop's opener.
 * ExecWin and ExecDOS can check first that the file exists and raise if it does not, while
 * LancePrg shows a warning. The waiting methods set no time limit, so they block their caller
 * until the program ends. Arguments stay a list all the way to QProcess, so blanks inside one need
 * no quoting.
 */
#include "foundation/process/QELExecuter.h"

#include "foundation/files/QELChemin.h"
#include "foundation/files/QELFichier.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/SysUtils.h"

#include <QFileInfo>
#include <QStandardPaths>

void QELExecuter::ControlerProgramme(const QString& Programme)
{
    if (!FileExists(Programme))
        throw EQELExecuter(Format(QStringLiteral("Programme \"%s\" non trouvé !"), {Programme}));
}

std::unique_ptr<QProcess> QELExecuter::ExecWin(const QString& Programme, const QStringList& Arguments,
                                               bool ControlerExistance, int Affichage, bool LibererHandle)
{
    if (ControlerExistance)
        ControlerProgramme(Programme);
    const QString natif = PathToNative(Programme);
    // A detached process leaves no QProcess to return, so null here does not mean failure.
    if (LibererHandle) {
        QProcess::startDetached(natif, Arguments);
        return nullptr;
    }
    // Destroying a QProcess kills a program that is still running, so the caller must keep the
    // returned pointer for as long as the program should live.
    auto processus = std::make_unique<QProcess>();
    processus->setProcessChannelMode(QProcess::ForwardedChannels);
    processus->setInputChannelMode(QProcess::ForwardedInputChannel);
    processus->start(natif, Arguments);
    if (!processus->waitForStarted(-1))
        return nullptr;
    return processus;
}

int QELExecuter::ExecDOS(const QString& Programme, const QStringList& Arguments, bool ControlerExistance, int Affichage,
                         QByteArray* Sortie)
{
    if (ControlerExistance)
        ControlerProgramme(Programme);
    QProcess processus;
    // Merged channels put standard error into the same buffer as standard output, so one readAll
    // collects both.
    processus.setProcessChannelMode(Sortie ? QProcess::MergedChannels : QProcess::ForwardedChannels);
    processus.start(PathToNative(Programme), Arguments);
    if (!processus.waitForStarted(-1))
        return -1;
    // Closing the input gives the program an end of file; without it, one that reads its standard
    // input would wait forever, and so would the next line.
    processus.closeWriteChannel();
    processus.waitForFinished(-1);
    if (Sortie)
        *Sortie = processus.readAll();
    // After a crash the exit code means nothing, so -1 is returned in its place.
    if (processus.exitStatus() != QProcess::NormalExit)
        return -1;
    return processus.exitCode();
}

void QELExecuter::ExecShellAttendre(const QString& Programme, const QStringList& Parametres, bool RunAdmin,
                                    bool AffMess, int AffOption)
{
    QString programme = PathToNative(Programme);
    QStringList arguments = Parametres;
    if (RunAdmin) {
        // The program becomes the first argument of pkexec: "/opt/x" with "a" runs as pkexec
        // "/opt/x" "a".
        arguments.prepend(programme);
        programme = QStringLiteral("pkexec");
    }
    QProcess processus;
    processus.setProcessChannelMode(QProcess::ForwardedChannels);
    processus.start(programme, arguments);
    const bool demarre = processus.waitForStarted(-1);
    if (demarre)
        processus.waitForFinished(-1);
    if (!AffMess)
        return;
    try {
        if (demarre)
            QelMessageDlg::Afficher(QStringLiteral("La commande été exécutée avec succès !"), mtInformation, mbOK);
        else
            QelMessageDlg::Afficher(QStringLiteral("Erreur à l'exécution de la commande !"), mtWarning, mbOK);
    } catch (const std::exception&) {
        // Telling the user is all that is left to do: nothing is raised.
    }
}

void QELExecuter::LancePrg(const QString& Programme, const QStringList& Parametres, bool VerifExistance)
{
    // An address is no file on disk, so it skips the existence check and is later passed on
    // without path conversion.
    const bool adresse = Programme.contains(QStringLiteral("://"));
    if (VerifExistance && !adresse && !QELFichier::Existe(Programme)) {
        const QString texte = Parametres.isEmpty() ? Programme : Programme + u' ' + Parametres.join(u' ');
        QelMessageDlg::Afficher(texte + QStringLiteral(" introuvable !"), mtWarning, mbOK);
        return;
    }
    const QString natif = PathToNative(Programme);
    const QFileInfo info(natif);
    // isFile is needed because folders usually carry the execute permission too.
    const bool executable = info.isFile() && info.isExecutable();
    // The second case covers a bare command name that is no file here but is found in the PATH. A
    // file that exists without execute permission goes to the opener instead.
    if (executable || (!adresse && !info.exists() && !QStandardPaths::findExecutable(natif).isEmpty())) {
        // An empty folder makes the program inherit the current one, against which its relative
        // path is resolved.
        const QString dossier =
            QELChemin::CheminEstRelatif(Programme) ? QString() : PathToNative(ExtractFileDir(Programme));
        QProcess::startDetached(natif, Parametres, dossier);
        return;
    }
    // A document or an address: its usual program opens it.
    QProcess::startDetached(QStringLiteral("xdg-open"), {adresse ? Programme : natif});
}
