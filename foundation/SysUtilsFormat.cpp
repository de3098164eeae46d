// Number and text formatting of the Delphi-compatible module.
#include "foundation/SysUtils.h"

#include "foundation/Exception.h"

QString Format(const QString& Fmt, const TVarRecs& Args)
{
    return Format(Fmt, Args, FormatSettings());
}

QString Format(const QString& Fmt, const TVarRecs& Args, const TFormatSettings& Reglages)
{
    (void)Args;
    (void)Reglages;
    throw EConvertError(QStringLiteral("Format '%1' : formatage pas encore disponible").arg(Fmt));
}

const TFormatSettings& FormatSettings()
{
    static const TFormatSettings reglages;
    return reglages;
}
