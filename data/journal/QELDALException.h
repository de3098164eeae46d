#pragma once
// The data layer's exception. Constructing one writes its message to the
// error log at once, so that a failure caught and hidden further up still
// leaves its trace.

#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"

class TQELDALException : public Exception
{
public:
    explicit TQELDALException(const QString& Message);
    // Format(Message, Args).
    TQELDALException(const QString& Message, const TVarRecs& Args);

    QString ClassName() const override { return QStringLiteral("TQELDALException"); }
};
