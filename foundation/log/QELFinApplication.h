#pragma once
// Asking the application to end. The lower layers never end the process
// themselves: they ask through QELFinApplication and unwind with the
// exception it raises, so that what is open is closed on the way out. The
// desktop program registers the implementation that ends its event loop
// with the code; without one (tools, tests) the request is only recorded.

#include "foundation/runtime/Exception.h"

#include <QString>

// Raised once the end has been asked, to unwind the caller.
class EFinApplication : public Exception
{
public:
    EFinApplication(const QString& Message, int Code) : Exception(Message), FCode(Code) { }
    QString ClassName() const override { return QStringLiteral("EFinApplication"); }
    int Code() const { return FCode; }

private:
    int FCode;
};

class IFinApplication
{
public:
    virtual ~IFinApplication() = default;
    // Ends the application with Code once control is back in its event loop.
    virtual void Terminer(int Code, const QString& Motif) = 0;
};

class QELFinApplication
{
public:
    QELFinApplication() = delete;

    // Asks the end (the registered implementation, else a line in the log),
    // records it, then raises EFinApplication with Motif.
    [[noreturn]] static void Terminer(int Code, const QString& Motif);

    // Whether an end has been asked, and with which code (tests, tools).
    static bool Demandee();
    static int Code();
    static void Reinitialiser();

    // The desktop program registers its implementation at start-up and
    // removes it (nullptr) at shutdown; it stays the owner.
    static void EnregistrerImplementation(IFinApplication* Implementation);
};
