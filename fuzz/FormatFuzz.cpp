// Format and FormatFloat on arbitrary patterns: each ends with a text or
// with EConvertError, never a crash, a hang or a memory error. The first
// byte chooses the function and the arguments; for FormatFloat the next
// eight bytes are the value.
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size < 9)
        return 0;
    double valeur;
    std::memcpy(&valeur, Data + 1, sizeof valeur);
    const QString motif = QString::fromUtf8(reinterpret_cast<const char*>(Data + 9), qsizetype(Size - 9));
    try {
        switch (Data[0] % 4) {
        case 0: FormatFloat(motif, valeur); break;
        case 1:
            Format(motif,
                   {qint64(valeur == valeur && valeur < 9e18 && valeur > -9e18 ? qint64(valeur) : 0), valeur,
                    QStringLiteral("texte"), int(Data[0])});
            break;
        case 2: Format(motif, {QStringLiteral("a"), valeur, true, Currency::FromRaw(qint64(Data[0]) * 12345)}); break;
        default: FormatDateTime(motif, valeur == valeur && valeur > -600000 && valeur < 2900000 ? valeur : 0); break;
        }
    } catch (const Exception&) {
        // A pattern that does not suit its arguments.
    }
    return 0;
}
