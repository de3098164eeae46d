#pragma once
// The exception the program raises for failures it detects itself: the
// failing routine ("TClasse.Methode()"), an optional 16-bit code and French
// details.

#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"

#include <cstdint>

class EQELException : public Exception
{
public:
    static inline const QString SeparateurMessage = QStringLiteral(" : ");

    EQELException(const QString& Fonction, const QString& Details, quint16 Code = 0);
    // Wraps another exception: details + LF + two blanks + "[Classe]" + its
    // message (the class is left out when MasquerClasse).
    EQELException(const QString& Fonction, const QString& Details, const std::exception& E, bool MasquerClasse,
                  quint16 Code = 0);
    EQELException(const QString& Fonction, const std::exception& E, bool MasquerClasse, quint16 Code = 0);

    // Details is a Format string.
    static EQELException CreateFmt(const QString& Fonction, const QString& Details, const TVarRecs& Args,
                                   quint16 Code = 0);

    // The one-text constructors of the base class would hide the source of
    // the failure: they raise a plain Exception instead.
    [[noreturn]] static void Create(const QString& Msg);
    [[noreturn]] static void CreateFmt(const QString& Msg, const TVarRecs& Args);

    QString ClassName() const override { return QStringLiteral("EQELException"); }

    const QString& Fonction() const { return FFonction; }
    const QString& Details() const { return FDetails; }
    quint16 Code() const { return FCode; }

    // The message composed afresh from the three fields.
    QString ComposerMessage() const;

    // Class name of any exception as messages print it.
    static QString NomClasse(const std::exception& E);

private:
    QString FDetails;
    QString FFonction;
    quint16 FCode = 0;
};
