// The archive extractor on arbitrary files: an archive is extracted or
// refused with its warning, never a crash, a hang or a memory error, and
// nothing is ever written outside the folder it extracts into, however its
// names climb, its sizes lie or its entries share their bytes. The first
// byte chooses the password and whether folders are kept; the rest is the
// archive.
#include "foundation/archive/QELZip.h"
#include "foundation/runtime/Exception.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size == 0 || Size > 1024 * 1024)
        return 0;
    const uint8_t options = Data[0];
    const QByteArray octets(reinterpret_cast<const char*>(Data + 1), qsizetype(Size - 1));
    QTemporaryDir dossier;
    if (!dossier.isValid())
        std::abort();
    // The archive beside the target folder, inside a folder of its own: a
    // name that climbs out of the target lands in the folder, where it is
    // seen.
    QDir(dossier.path()).mkpath(QStringLiteral("a/b/sortie"));
    const QString archive = dossier.filePath(QStringLiteral("a/b/archive.zip"));
    {
        QFile f(archive);
        if (!f.open(QIODevice::WriteOnly) || f.write(octets) != octets.size())
            std::abort();
    }
    const QString sortie = dossier.filePath(QStringLiteral("a/b/sortie"));
    const QString motDePasse = (options & 1) ? QStringLiteral("secret") : QString();
    try {
        QELZip::ExtraireArchive(archive, sortie, motDePasse, (options & 2) == 0);
    } catch (const Exception&) {
        // Refused with one of the program's exceptions.
    }
    QDirIterator it(dossier.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString chemin = it.next();
        if (chemin == archive || chemin == dossier.filePath(QStringLiteral("a"))
            || chemin == dossier.filePath(QStringLiteral("a/b")) || chemin == sortie)
            continue;
        if (!chemin.startsWith(sortie + u'/') || it.fileInfo().isSymLink()) {
            std::fprintf(stderr, "écrit hors du dossier d'extraction : %s\n", qPrintable(chemin));
            std::abort();
        }
    }
    return 0;
}
