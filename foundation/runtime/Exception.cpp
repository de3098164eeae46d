/*
 * Gives the root exception its contents at construction: the text in two encodings and the raw
 * return addresses of the stack. Capturing only stores numbers; they become text when StackTrace()
 * is asked for. Abort() raises the silent exception, and MessageDe() reads the text of a caught
 * one.
 */
#include "foundation/runtime/Exception.h"

#include <cstdio>

#if defined(__GLIBC__) || defined(__APPLE__)
#include <execinfo.h>
#define QEL_HAS_BACKTRACE 1
#endif

Exception::Exception(const QString& Message)
{
    SetMessage(Message);
    // Skip this constructor's own frame: the stack starts at the raiser.
    CapturerPile(FPile, 1);
}

void Exception::SetMessage(const QString& Message)
{
    FMessage = Message;
    // what() hands out a pointer into this UTF-8 copy, so both texts must change together.
    FWhat = Message.toStdString();
}

void Exception::CapturerPile(PileAppel& Pile, int Sauter)
{
    Pile.fill(0);
#ifdef QEL_HAS_BACKTRACE
    void* frames[TaillePile + 8];
    // One more frame for CapturerPile itself.
    const int skip = Sauter + 1;
    // At most 64 frames are kept: with Sauter at 1, it asks for 66 and drops two.
    const int n = backtrace(frames, TaillePile + skip);
    int j = 0;
    for (int i = skip; i < n && j < TaillePile; ++i)
        Pile[static_cast<size_t>(j++)] = reinterpret_cast<std::uintptr_t>(frames[i]);
#else
    (void)Sauter;
#endif
}

QString Exception::PileEnTexte(const PileAppel& Pile)
{
    QString texte;
    constexpr int chiffres = static_cast<int>(sizeof(std::uintptr_t) * 2);
    for (std::uintptr_t adresse : Pile) {
        if (adresse == 0)
            break;
        texte += u'$'
            + QStringLiteral("%1").arg(static_cast<qulonglong>(adresse), chiffres, 16, QLatin1Char('0')).toUpper()
            + QStringLiteral("\r\n");
    }
    return texte;
}

QString Exception::StackTrace() const
{
    return PileEnTexte(FPile);
}

void Abort()
{
    throw EAbort();
}

QString MessageDe(const std::exception& E)
{
    if (const auto* x = dynamic_cast<const Exception*>(&E))
        return x->Message();
    return QString::fromUtf8(E.what());
}
