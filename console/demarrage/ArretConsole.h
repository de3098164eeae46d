#pragma once
// How the console ends when its window is not what ends it.
//
// A termination signal (SIGTERM at logout, SIGINT, SIGHUP) asks for the end
// the window's own way: every window closed (the firm window writes its
// settings and pushes its counters), every event loop left; main then
// releases in its order and the status is 0.
//
// An exit() from a library in the middle of the event loop (Qt calls it
// when the display goes away: "The X11 connection broke") would otherwise
// run the static destructors while the window, the bridge's objects and
// the service check's thread still use what they destroy. The handler
// armed here runs first: it releases in main's order, then ends the
// process at once with StatutSortieImprevue, so that nothing is destroyed
// twice or out of order.

class TArretConsole
{
public:
    TArretConsole() = delete;

    static constexpr int StatutSortieImprevue = 1;
    static inline const char* const MessageSortieImprevue =
        "qelconsole : arrêt imprévu de la bibliothèque graphique (affichage perdu ?) : ressources libérées, "
        "fin du programme.\n";

    // The signals' handler and the notifier that brings them to the GUI
    // thread (once the application object exists).
    static void Installer();
    // Default handlers back, notifier released.
    static void Desinstaller();

    // Every window closed and every event loop left; later calls do
    // nothing more than the first.
    static void Demander();
    // Whether an end was asked (start-up then shows no window).
    static bool Demande();

    // Registers the handler with atexit now: it runs before whatever was
    // made up to here is destroyed. Liberer (may be null) is main's
    // release; the handler registered last carries the one that runs.
    static void ArmerSortieImprevue(void (*Liberer)());
    // Main's own end is reached: the handler does nothing.
    static void MarquerFinNormale();
};
