#pragma once
// Texts written to the fixed 255-byte text fields of records and files.

#include "foundation/runtime/Exception.h"

#include <QByteArray>
#include <QString>

class EQELWPTailleChaineException : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EQELWPTailleChaineException"); }
};

class TQELWPChaine
{
public:
    TQELWPChaine() = delete;

    static constexpr int TailleMaxShortString = 255;

    // A length byte followed by the ANSI bytes of the text. Over 255
    // characters raises EQELWPTailleChaineException.
    static QByteArray ConvertirEnShortString(const QString& Chaine);
};
