#include "foundation/runtime/CodePage.h"

#include <array>

namespace {

// 0x80..0xFF of code page 850; below 0x80 it is ASCII.
constexpr TableHauteCodePage TableOem = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8, // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0, // F8
};

} // namespace

static char OctetCodePage(char32_t c, const TableHauteCodePage& Table)
{
    if (c < 0x80)
        return static_cast<char>(c);
    // Most pages keep many characters at their Latin-1 place.
    if (c <= 0xFF && Table[c - 0x80] == c)
        return static_cast<char>(c);
    for (std::size_t i = 0; i < Table.size(); ++i)
        if (Table[i] == c)
            return static_cast<char>(0x80 + i);
    return '?';
}

QByteArray EncoderCodePage(const QString& S, const TableHauteCodePage& Table)
{
    // Straight from the UTF-16 units (bank files run to megabytes): one byte
    // a character, a pair of surrogates being one character and a lone one
    // none of the page's.
    QByteArray octets(S.size(), Qt::Uninitialized);
    char* o = octets.data();
    const char16_t* p = reinterpret_cast<const char16_t*>(S.constData());
    const char16_t* const fin = p + S.size();
    while (p < fin) {
        const char16_t u = *p++;
        if (u < 0x80) {
            *o++ = static_cast<char>(u);
            continue;
        }
        char32_t c = u;
        if (QChar::isHighSurrogate(u) && p < fin && QChar::isLowSurrogate(*p))
            c = QChar::surrogateToUcs4(u, *p++);
        *o++ = OctetCodePage(c, Table);
    }
    octets.truncate(o - octets.data());
    return octets;
}

QString DecoderCodePage(const QByteArray& Octets, const TableHauteCodePage& Table)
{
    QString texte;
    texte.reserve(Octets.size());
    for (const char o : Octets) {
        const auto u = static_cast<unsigned char>(o);
        texte.append(QChar(u < 0x80 ? char16_t(u) : Table[u - 0x80]));
    }
    return texte;
}

char16_t OemCaractere(unsigned char Octet)
{
    return Octet < 0x80 ? char16_t(Octet) : TableOem[Octet - 0x80];
}

QByteArray OemEncoder(const QString& S)
{
    return EncoderCodePage(S, TableOem);
}

QString OemDecoder(const QByteArray& Octets)
{
    return DecoderCodePage(Octets, TableOem);
}
