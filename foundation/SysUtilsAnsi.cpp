// Windows-1252, the one-byte code page of the program's files and peers.
#include "foundation/SysUtils.h"

#include <array>

namespace {

// 0x80..0x9F; the five bytes the code page leaves undefined map to the
// control character of the same value, as Windows does.
constexpr std::array<char16_t, 32> Table80 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char OctetAnsi(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (std::size_t i = 0; i < Table80.size(); ++i)
        if (Table80[i] == c)
            return static_cast<char>(0x80 + i);
    return '?';
}

} // namespace

QByteArray AnsiEncoder(const QString& S)
{
    QByteArray octets;
    octets.reserve(S.size());
    for (const char32_t c : S.toUcs4())
        octets.append(OctetAnsi(c));
    return octets;
}

QString AnsiDecoder(const QByteArray& Octets)
{
    QString texte;
    texte.reserve(Octets.size());
    for (const char o : Octets) {
        const auto u = static_cast<unsigned char>(o);
        texte.append(QChar(u >= 0x80 && u < 0xA0 ? Table80[u - 0x80] : char16_t(u)));
    }
    return texte;
}
