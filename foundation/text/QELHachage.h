#pragma once

#include <QString>

class QELHachage
{
public:
    QELHachage() = delete;

    // The MD5 digest of the text's UTF-8 bytes, 32 lower-case hexadecimal digits.
    static QString MD5(const QString& Chaine);
};
