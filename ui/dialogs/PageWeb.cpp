/*
 * Opens an address through a registered function or, without one, through the desktop, and shows
 * the user the address when that fails. Text typed by a user is trimmed and completed into a URL,
 * then takes the same path. The registered function sits in one static slot and decides alone:
 * neither the validity test nor the search for a browser runs when it is set.
 */
#include "ui/dialogs/PageWeb.h"

#include "foundation/log/QelMessageDlg.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace PageWeb {

namespace {

// Built at the first call, so it can be used during the start-up of other static objects.
TOuvreur& ouvreur()
{
    static TOuvreur o;
    return o;
}

} // namespace

void EnregistrerOuvreur(TOuvreur Ouvreur)
{
    ouvreur() = std::move(Ouvreur);
}

QString MessageSansNavigateur(const QUrl& Adresse)
{
    return QStringLiteral("Aucun navigateur n'a pu être lancé pour ouvrir la page.\n"
                          "Copiez son adresse dans votre navigateur :\n\n%1")
        .arg(Adresse.toString());
}

bool NavigateurDisponible(const QUrl& Adresse)
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    Q_UNUSED(Adresse);
    return true;
#else
    if (Adresse.isLocalFile())
        return !QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty();
    // A list separated by colons, where the first word of an entry is the program: "firefox
    // --new-tab:lynx" looks for firefox, then lynx.
    for (const QString& programme : qEnvironmentVariable("BROWSER").split(u':', Qt::SkipEmptyParts))
        if (!QStandardPaths::findExecutable(programme.section(u' ', 0, 0)).isEmpty())
            return true;
    if (!QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty()) {
        // The desktop's handler of the scheme, asked within a deadline.
        QProcess requete;
        requete.start(QStringLiteral("xdg-mime"),
                      {QStringLiteral("query"), QStringLiteral("default"),
                       QStringLiteral("x-scheme-handler/") + Adresse.scheme()});
        // An empty answer means that no handler is registered for the scheme, even with an exit
        // code of 0.
        if (requete.waitForFinished(3000) && requete.exitCode() == 0
            && !requete.readAllStandardOutput().trimmed().isEmpty())
            return true;
        // Still running after 3 seconds: it is stopped, and the search goes on with the known
        // browsers.
        if (requete.state() != QProcess::NotRunning) {
            requete.kill();
            requete.waitForFinished(1000);
        }
    }
    for (const char* navigateur :
         {"firefox", "firefox-esr", "chromium", "chromium-browser", "google-chrome", "epiphany", "konqueror", "falkon"})
        if (!QStandardPaths::findExecutable(QLatin1String(navigateur)).isEmpty())
            return true;
    return false;
#endif
}

bool Ouvrir(const QUrl& Adresse)
{
    if (Adresse.isEmpty())
        return false;
    // The tests stop at the first refusal, so openUrl is not called when nothing can open the
    // page.
    const bool ouverte = ouvreur()
        ? ouvreur()(Adresse)
        : Adresse.isValid() && NavigateurDisponible(Adresse) && QDesktopServices::openUrl(Adresse);
    if (ouverte)
        return true;
    QelMessageDlg::Afficher(MessageSansNavigateur(Adresse), mtInformation, mbOK);
    return false;
}

bool Ouvrir(const QString& Adresse)
{
    if (Adresse.trimmed().isEmpty())
        return false;
    // Adds the scheme a user leaves out; a text that makes no URL comes back empty and is refused
    // without a message.
    return Ouvrir(QUrl::fromUserInput(Adresse.trimmed()));
}

} // namespace PageWeb
