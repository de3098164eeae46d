/*
 * Composes a message from a routine name, a code and details, and folds a caught exception into
 * those details as text. The wrapping constructors end in the three-argument one, where the
 * message is set. The wrapped exception itself is not kept, just its message and, unless hidden,
 * its class name.
 */
#include "foundation/runtime/QELException.h"

#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

namespace {

QString TexteExceptionEnveloppee(const std::exception& E, bool MasquerClasse)
{
    const QString message = MessageDe(E);
    if (MasquerClasse)
        return message;
    return u'[' + EQELException::NomClasse(E) + u']' + message;
}

} // namespace

QString EQELException::NomClasse(const std::exception& E)
{
    if (const auto* base = dynamic_cast<const Exception*>(&E))
        return base->ClassName();
    // A class outside the hierarchy has just its mangled type name; when demangling fails, that
    // raw name is used.
    int status = 0;
    char* nom = abi::__cxa_demangle(typeid(E).name(), nullptr, nullptr, &status);
    QString r = status == 0 && nom ? QString::fromUtf8(nom) : QString::fromUtf8(typeid(E).name());
    // __cxa_demangle allocates with malloc, hence free, which also accepts the null of a failure.
    std::free(nom);
    return r;
}

EQELException::EQELException(const QString& Fonction, const QString& Details, quint16 Code)
    : Exception(QString()), FDetails(Details), FFonction(Fonction), FCode(Code)
{
    // The base constructor runs before the fields exist, so it gets an empty text and the message
    // is composed here.
    SetMessage(ComposerMessage());
}

EQELException::EQELException(const QString& Fonction, const QString& Details, const std::exception& E,
                             bool MasquerClasse, quint16 Code)
    : EQELException(Fonction, Details + u'\n' + QStringLiteral("  ") + TexteExceptionEnveloppee(E, MasquerClasse), Code)
{ }

EQELException::EQELException(const QString& Fonction, const std::exception& E, bool MasquerClasse, quint16 Code)
    : EQELException(Fonction, QString(), E, MasquerClasse, Code)
{ }

EQELException EQELException::CreateFmt(const QString& Fonction, const QString& Details, const TVarRecs& Args,
                                       quint16 Code)
{
    return EQELException(Fonction, Format(Details, Args), Code);
}

void EQELException::Create(const QString& Msg)
{
    (void)Msg;
    throw Exception(QStringLiteral("EQELException.Create(Msg) : Cette méthode ne doit jamais être utilisée !"));
}

void EQELException::CreateFmt(const QString& Msg, const TVarRecs& Args)
{
    (void)Msg;
    (void)Args;
    throw Exception(QStringLiteral("EQELException.Create(Msg, Args) : Cette méthode ne doit jamais être utilisée !"));
}

QString EQELException::ComposerMessage() const
{
    // Code 12 gives "F() (12) : details"; 0 means no code and leaves the brackets out.
    if (FCode != 0)
        return FFonction + QStringLiteral(" (") + QString::number(FCode) + u')' + SeparateurMessage + FDetails;
    return FFonction + SeparateurMessage + FDetails;
}
