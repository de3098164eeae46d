#pragma once
// The console's start-up once the application, the UI kit, the component
// and the server singleton's facade are in place: the launch string
// decoded into launch keys, the collaborator logged in (silently from the
// command line, else through the component's dialog), the firm settled
// (the "DOSSIER=" file's firm wins over "CABINET="; else the firm dialog),
// the shared bases checked, then the firm window and the message loop.
//
// Exit status: 0 for a normal end, a cancelled dialog or no connection
// made; SortieVersions after a version mismatch; SortieErreur when an
// error escapes (logged and shown through the message dialog).

#include <QString>

#include <functional>
#include <memory>

class QWidget;

class TDemarrageConsole
{
public:
    TDemarrageConsole() = delete;

    static constexpr int SortieErreur = 1;
    static constexpr int SortieVersions = 2;
    static inline const QString TitreApplication = QStringLiteral("Zovivivazud QEL Paie");
    // Ends the process once the firm window is made, without its loop.
    static inline const QString SwitchQuitter = QStringLiteral("/QUITTER");

    // The firm window's maker, registered by the window at start-up; none
    // leaves the process without a window.
    using TCreateurFenetreCabinet = std::function<std::unique_ptr<QWidget>()>;
    static void EnregistrerFenetreCabinet(TCreateurFenetreCabinet Createur);

    // The main routine's steps; its exit status. Errors are caught here.
    static int Executer();
    // Bases checked, firm window, message loop.
    static int DemarrerConsole();
    // The firm dialog, then DemarrerConsole when a firm was chosen.
    static int ChoisirCabinetPuisDemarrer();

    // The collaborator's password from the command line; cleared by
    // Terminer (end of process).
    static const QString& MotDePasseLancement();
    static void Terminer();

private:
    static int Demarrer();
};
