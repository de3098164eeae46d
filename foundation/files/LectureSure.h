#pragma once
// Reading a file another program or user may have placed: the name is
// opened once, without following a final link and without waiting on a
// FIFO, and every check is made on the open descriptor (a regular file,
// optionally owned by this user and closed to others), so that nothing can
// be swapped in between the check and the read. At most TailleMax bytes are
// read: a larger file is refused rather than cut.

#include "foundation/runtime/Exception.h"

#include <QByteArray>
#include <QString>

class ELectureSure : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("ELectureSure"); }
};

struct TOptionsLectureSure
{
    qint64 TailleMax = 1024 * 1024;
    // Owned by this user and writable by no one else.
    bool Proprietaire = false;
    // Owned by this user and closed to every other (a secret's file).
    bool Prive = false;
    // The name removed once opened (a one-use file), whatever the checks
    // gave; a link is removed, never its target.
    bool Supprimer = false;
};

class LectureSure
{
public:
    LectureSure() = delete;

    // The file's bytes; ELectureSure with a French reason otherwise.
    static QByteArray Lire(const QString& Chemin, const TOptionsLectureSure& Options = {});
};
