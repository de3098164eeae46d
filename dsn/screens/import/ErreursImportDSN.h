#pragma once
// The three failures of a DSN file's import, each a French message only:
// the file itself is refused (EFichier), one of its blocks could not be read
// (ELecture), or a value method found no block it needs above it (EBloc,
// turned into ELecture at the block where it escapes).

#include "foundation/runtime/Exception.h"

class EFichier : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EFichier"); }
};

class ELecture : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("ELecture"); }
};

class EBloc : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EBloc"); }
};
