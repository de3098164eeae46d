#pragma once
// Root of the program's exception hierarchy. Messages embed class names, so
// each class reports its own through ClassName(). Every exception records the
// call stack of the code that created it (64 return addresses at most).

#include <QString>

#include <array>
#include <cstdint>
#include <exception>
#include <string>

class Exception : public std::exception
{
public:
    static constexpr int TaillePile = 64;
    using PileAppel = std::array<std::uintptr_t, TaillePile>;

    explicit Exception(const QString& Message);
    ~Exception() override = default;

    virtual QString ClassName() const { return QStringLiteral("Exception"); }
    QString Message() const { return FMessage; }
    void SetMessage(const QString& Message);

    const char* what() const noexcept override { return FWhat.c_str(); }

    // The captured return addresses; slots after the last frame hold 0.
    const PileAppel& Pile() const { return FPile; }
    // One line per address: "$" + the address in upper-case hexadecimal on
    // the pointer width (16 digits on 64-bit) + CR LF; stops at the first 0.
    QString StackTrace() const;
    static QString PileEnTexte(const PileAppel& Pile);

    // Fills Pile with the caller's return addresses, skipping Sauter frames.
    static void CapturerPile(PileAppel& Pile, int Sauter);

private:
    QString FMessage;
    std::string FWhat;
    PileAppel FPile{};
};

// The message of any exception: Message() for ours, else what() read as
// UTF-8.
QString MessageDe(const std::exception& E);

// Conversion failures (text to number, dates, formats).
class EConvertError : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EConvertError"); }
};

// A silent abort: handlers neither show nor log it.
class EAbort : public Exception
{
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) { }
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EAbort"); }
};

// Out-of-range values (integer conversions outside their width).
class ERangeError : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("ERangeError"); }
};

// Floating-point and arithmetic failures. Callers tell the division by zero
// from the other kinds.
class EMathError : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EMathError"); }
};

class EInvalidArgument : public EMathError
{
public:
    using EMathError::EMathError;
    QString ClassName() const override { return QStringLiteral("EInvalidArgument"); }
};

class EInvalidOp : public EMathError
{
public:
    using EMathError::EMathError;
    QString ClassName() const override { return QStringLiteral("EInvalidOp"); }
};

class EZeroDivide : public EMathError
{
public:
    using EMathError::EMathError;
    QString ClassName() const override { return QStringLiteral("EZeroDivide"); }
};

class EOverflow : public EMathError
{
public:
    using EMathError::EMathError;
    QString ClassName() const override { return QStringLiteral("EOverflow"); }
};

// File and stream failures.
class EInOutError : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EInOutError"); }
};

// Operating-system failures, with the system's error code.
class EOSError : public Exception
{
public:
    EOSError(const QString& Message, int ErrorCode) : Exception(Message), FErrorCode(ErrorCode) { }
    QString ClassName() const override { return QStringLiteral("EOSError"); }
    int ErrorCode() const { return FErrorCode; }

private:
    int FErrorCode = 0;
};

// Stream and file-stream failures.
class EStreamError : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EStreamError"); }
};

// A file that cannot be opened (or created) for reading or writing.
class EFOpenError : public EStreamError
{
public:
    using EStreamError::EStreamError;
    QString ClassName() const override { return QStringLiteral("EFOpenError"); }
};

// Invalid arguments given to an operation.
class EArgumentException : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EArgumentException"); }
};

// A nil object given where one is required.
class EArgumentNilException : public EArgumentException
{
public:
    using EArgumentException::EArgumentException;
    QString ClassName() const override { return QStringLiteral("EArgumentNilException"); }
};

// An index or a value outside the range an operation accepts.
class EArgumentOutOfRangeException : public EArgumentException
{
public:
    using EArgumentException::EArgumentException;
    QString ClassName() const override { return QStringLiteral("EArgumentOutOfRangeException"); }
};

// Misuse of a list (an item it cannot hold).
class EListError : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EListError"); }
};

// Integer arithmetic beyond the width of its result.
class EIntOverflow : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EIntOverflow"); }
};

// Raises EAbort.
[[noreturn]] void Abort();
