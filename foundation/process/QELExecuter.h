#pragma once
// Starting programs and documents. A program is always given as its path
// and a list of arguments: nothing goes through a shell, so no argument can
// add a command of its own.

#include "foundation/runtime/Exception.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

class EQELExecuter : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EQELExecuter"); }
};

// Window show modes of the platform this program comes from; there are no
// console windows to show or hide here, so they are accepted and ignored.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOW = 5;

class QELExecuter
{
public:
    QELExecuter() = delete;

    // Starts Programme with Arguments (the process shares this program's
    // standard input and output). With ControlerExistance a Programme that
    // is no existing file raises EQELExecuter "Programme "%s" non trouvé !"
    // (otherwise the program is also looked for in the PATH).
    // With LibererHandle the process runs on its own and null is returned;
    // otherwise the running process, null when it could not start.
    static std::unique_ptr<QProcess> ExecWin(const QString& Programme, const QStringList& Arguments,
                                             bool ControlerExistance, int Affichage, bool LibererHandle);
    // Starts and waits for the end: the exit code, -1 when the process did
    // not start or was killed. With Sortie its standard output and error are
    // collected there instead of being shared.
    static int ExecDOS(const QString& Programme, const QStringList& Arguments, bool ControlerExistance, int Affichage,
                       QByteArray* Sortie = nullptr);
    // Starts and waits for the end, with the administrator's rights when
    // RunAdmin (through pkexec); with AffMess tells the user how it went
    // through the shared message dialog. Never raises.
    static void ExecShellAttendre(const QString& Programme, const QStringList& Parametres, bool RunAdmin, bool AffMess,
                                  int AffOption);
    // Starts a program (in its own folder unless its path is relative) or
    // opens a document or an address with its usual program, without
    // waiting. With VerifExistance a missing program or document is only
    // reported as a warning: Programme + " " + Parametres + " introuvable !".
    static void LancePrg(const QString& Programme, const QStringList& Parametres, bool VerifExistance);

private:
    static void ControlerProgramme(const QString& Programme);
};
