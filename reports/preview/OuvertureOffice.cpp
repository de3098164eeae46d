/*
 * Finds LibreOffice, builds its command line and runs it in two ways. OuvrirClasseur holds a child
 * process and a modal dialog whose event loop ends on whichever comes first: the process
 * finishing, a failed start or Cancel. OuvrirDocument starts a detached process and keeps no hold
 * on it. Both turn an absent program or a failed start into the same exception.
 */
#include "reports/preview/OuvertureOffice.h"

#include "foundation/files/QelGestionFichier.h"
#include "reports/printers/ErreurMoteurImpression.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QStringList Arguments(const QString& Fichier, bool Classeur)
{
    const QString temp = RepertoireTemporaire().isEmpty() ? QDir::tempPath() : RepertoireTemporaire();
    // A separate user profile keeps this launch from being handed over to a LibreOffice already
    // running on the user's own profile; the new process would then exit at once and the wait
    // would end early.
    const QString profil = QDir(temp).filePath(QStringLiteral("ProfilLibreOfficeInteraction"));
    return {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profil).toString(),
            QStringLiteral("--norestore"), QStringLiteral("--nologo"),
            Classeur ? QStringLiteral("--calc") : QStringLiteral("--writer"), Fichier};
}

QString ProgrammeOuRefus(const QString& Fichier)
{
    const QString programme = TOuvertureOffice::Programme();
    if (programme.isEmpty())
        throw EMoteurImpression(ceInteractionImpossible, Fichier + QStringLiteral(" (LibreOffice n'est pas installé)"));
    return programme;
}

} // namespace

QString TOuvertureOffice::Programme()
{
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

bool TOuvertureOffice::OuvrirClasseur(const QString& Fichier, QWidget* Parent)
{
    QProcess office;
    office.setProgram(ProgrammeOuRefus(Fichier));
    office.setArguments(Arguments(Fichier, true));
    office.setProcessChannelMode(QProcess::ForwardedChannels);

    QDialog attente(Parent);
    attente.setObjectName(QStringLiteral("AttenteOffice"));
    attente.setWindowTitle(QStringLiteral("Liaison avec LibreOffice"));
    attente.setModal(true);
    auto* disposition = new QVBoxLayout(&attente);
    disposition->addWidget(new QLabel(
        QStringLiteral("Le classeur est ouvert dans LibreOffice.\nFermez-le pour rafraichir l'aperçu."), &attente));
    auto* boutons = new QDialogButtonBox(QDialogButtonBox::Cancel, &attente);
    boutons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));
    disposition->addWidget(boutons);
    QObject::connect(boutons, &QDialogButtonBox::rejected, &attente, &QDialog::reject);
    // The end of the process accepts the dialog whatever the exit code, so OuvrirClasseur then
    // answers true.
    QObject::connect(&office, &QProcess::finished, &attente, &QDialog::accept);
    bool refuse = false;
    QObject::connect(&office, &QProcess::errorOccurred, &attente, [&](QProcess::ProcessError Erreur) {
        // Other errors do not close the dialog here; a crash, for one, also emits finished.
        if (Erreur == QProcess::FailedToStart) {
            refuse = true;
            attente.reject();
        }
    });

    office.start();
    // A start that failed at once is not awaited.
    const bool fini = !refuse && attente.exec() == QDialog::Accepted;
    if (refuse)
        throw EMoteurImpression(ceInteractionImpossible, Fichier + QStringLiteral(" (") + office.errorString() + u')');
    // The result is already fixed, so a finished signal raised while stopping cannot change it.
    // LibreOffice gets three seconds to close by itself before it is killed.
    if (!fini && office.state() != QProcess::NotRunning) {
        office.terminate();
        if (!office.waitForFinished(3000)) {
            office.kill();
            office.waitForFinished(3000);
        }
    }
    return fini;
}

void TOuvertureOffice::OuvrirDocument(const QString& Fichier)
{
    const QString programme = ProgrammeOuRefus(Fichier);
    if (!QProcess::startDetached(programme, Arguments(Fichier, false)))
        throw EMoteurImpression(ceInteractionImpossible, Fichier);
}
