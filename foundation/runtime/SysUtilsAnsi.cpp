// Windows-1252, the one-byte code page of the program's files and peers.
#include "foundation/runtime/SysUtils.h"

#include "foundation/runtime/CodePage.h"

namespace {

// 0x80..0x9F; the five bytes the code page leaves undefined map to the
// control character of the same value, as Windows does. 0xA0..0xFF are
// Latin-1.
constexpr TableHauteCodePage TableAnsi = [] {
    constexpr char16_t table80[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    TableHauteCodePage t{};
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i] = i < 32 ? table80[i] : static_cast<char16_t>(0x80 + i);
    return t;
}();

} // namespace

QByteArray AnsiEncoder(const QString& S)
{
    return EncoderCodePage(S, TableAnsi);
}

QString AnsiDecoder(const QByteArray& Octets)
{
    return DecoderCodePage(Octets, TableAnsi);
}
