#include "data/journal/QELDALException.h"

#include "data/journal/QELDALJournal.h"

namespace {

// A message made only of blanks and control characters is not logged.
bool EstVide(const QString& Message)
{
    for (QChar c : Message)
        if (c.unicode() > 32)
            return false;
    return true;
}

} // namespace

TQELDALException::TQELDALException(const QString& Message) : Exception(Message)
{
    if (!EstVide(Message))
        QELDALJournal::Signaler(Message);
}

TQELDALException::TQELDALException(const QString& Message, const TVarRecs& Args)
    : TQELDALException(Format(Message, Args))
{ }
