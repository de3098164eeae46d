// The structure-file reader on arbitrary files: a file is read or refused
// with one of the program's exceptions, never a crash or a hang; what it
// read, written again, reads back to the same file.
#include "data/database/QELFichierStructure.h"
#include "foundation/runtime/Exception.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const QByteArray octets(reinterpret_cast<const char*>(Data), qsizetype(Size));
    try {
        TTableStructure tables;
        TTableIndexStructure index;
        QStringList noms;
        const int version = QELFichierStructure::Lire(QELFichierStructure::DecoderTexte(octets), tables, index, noms);
        // A line's ends are trimmed when read, so the last value of a line
        // may lose the control characters that end it: once written, the
        // file must read back to itself.
        const QStringList premier = QELFichierStructure::Ecrire(tables, index, noms, version);
        TTableStructure tables2;
        TTableIndexStructure index2;
        QStringList noms2;
        const int version2 = QELFichierStructure::Lire(premier, tables2, index2, noms2);
        const QStringList ecrit = QELFichierStructure::Ecrire(tables2, index2, noms2, version2);
        TTableStructure tables3;
        TTableIndexStructure index3;
        QStringList noms3;
        const int version3 = QELFichierStructure::Lire(ecrit, tables3, index3, noms3);
        if (version3 != version2 || version2 != version
            || QELFichierStructure::Ecrire(tables3, index3, noms3, version3) != ecrit) {
            std::fprintf(stderr, "relecture différente :\n%s\n", qPrintable(ecrit.join(u'\n')));
            std::abort();
        }
    } catch (const Exception&) {
        // A file the reader refuses, with its message.
    }
    return 0;
}
