#pragma once
// Readable GoogleTest output for Qt values (included in every test through
// the tests' precompiled header).

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QByteArray& b, std::ostream* os)
{
    *os << "QByteArray(\"" << b.toStdString() << "\")";
}

inline void PrintTo(const QVariant& v, std::ostream* os)
{
    if (v.isNull())
        *os << "QVariant(null)";
    else
        *os << "QVariant(" << v.typeName() << ", \"" << v.toString().toStdString() << "\")";
}
