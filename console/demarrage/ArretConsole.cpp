/*
 * Turns termination signals into an orderly end on the GUI thread, and turns an unexpected exit()
 * into a release followed by an immediate end. A signal travels from the handler through a socket
 * pair to the notifier, which calls Demander. The exit path is separate: SurSortie runs from
 * atexit unless MarquerFinNormale was called before.
 */
#include "console/demarrage/ArretConsole.h"

#include "foundation/log/QELLog.h"

#include <QApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int Signaux[] = {SIGTERM, SIGINT, SIGHUP};

// The signal handler only writes a byte: the rest runs on the GUI thread.
int Tube[2] = {-1, -1};
QSocketNotifier* Notificateur = nullptr;
std::atomic<bool> ArretDemande{false};
std::atomic<bool> Fini{false};
std::atomic<void (*)()> LibererSortie{nullptr};

void SurSignal(int)
{
    // The interrupted code may be about to read errno, which write can change.
    const int erreur = errno;
    const char octet = 1;
    // A failed write on a full socket loses nothing: the bytes already waiting wake the notifier.
    [[maybe_unused]] const ssize_t n = ::write(Tube[0], &octet, 1);
    errno = erreur;
}

void SurSortie()
{
    // The exchange lets the release run once, even if the handler is registered several times.
    if (Fini.exchange(true))
        return;
    std::fputs(TArretConsole::MessageSortieImprevue, stderr);
    if (void (*liberer)() = LibererSortie.load()) {
        QELLog::SignalerSansEchec(QStringLiteral("Arrêt imprévu pendant la boucle d'événements (affichage perdu ?)."));
        liberer();
    }
    // Skips the remaining atexit handlers and the static destructors.
    std::_Exit(TArretConsole::StatutSortieImprevue);
}

} // namespace

void TArretConsole::Installer()
{
    if (Notificateur || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, Tube) != 0)
        return;
    // Neither end blocks: the handler never waits, and the notifier drains
    // what is there and goes back to the loop.
    for (int f : Tube)
        ::fcntl(f, F_SETFL, ::fcntl(f, F_GETFL) | O_NONBLOCK);
    Notificateur = new QSocketNotifier(Tube[1], QSocketNotifier::Read);
    QObject::connect(Notificateur, &QSocketNotifier::activated, Notificateur, [] {
        char octets[16];
        while (::read(Tube[1], octets, sizeof octets) > 0) { }
        Demander();
    });
    // The handler is set last, once the socket pair and the notifier are ready to take its byte.
    struct sigaction action = {};
    action.sa_handler = &SurSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : Signaux)
        ::sigaction(s, &action, nullptr);
}

void TArretConsole::Desinstaller()
{
    if (!Notificateur)
        return;
    // Done before the sockets are closed, so that no signal makes the handler write to a closed
    // descriptor.
    for (int s : Signaux)
        std::signal(s, SIG_DFL);
    delete Notificateur;
    Notificateur = nullptr;
    for (int& f : Tube) {
        ::close(f);
        f = -1;
    }
}

void TArretConsole::Demander()
{
    // Repeated signals, or several bytes drained separately, close the windows only once.
    if (ArretDemande.exchange(true))
        return;
    QELLog::SignalerSansEchec(QStringLiteral("Fin demandée par un signal : fenêtres fermées."));
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::closeAllWindows();
    // Also the loops of dialogs still open, up to the main one.
    QCoreApplication::exit(0);
}

bool TArretConsole::Demande()
{
    return ArretDemande;
}

void TArretConsole::ArmerSortieImprevue(void (*Liberer)())
{
    LibererSortie = Liberer;
    std::atexit(&SurSortie);
}

void TArretConsole::MarquerFinNormale()
{
    Fini = true;
}
