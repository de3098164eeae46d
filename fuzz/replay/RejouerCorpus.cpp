// Replays a fuzz target's seed corpus as an ordinary test, without clang nor
// libFuzzer: every file of the folders (or the files) given runs once
// through LLVMFuzzerTestOneInput. A crash, a sanitizer report or a broken
// property (the targets abort) fails the test; a hang meets CTest's time-out.
#include <QByteArray>
#include <QGuiApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);

int main(int argc, char** argv)
{
    // A GUI application without a display: some targets lay text out.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList fichiers;
    for (int i = 1; i < argc; ++i) {
        const QString chemin = QString::fromLocal8Bit(argv[i]);
        if (QFileInfo(chemin).isDir()) {
            QDirIterator it(chemin, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                fichiers << it.next();
        } else {
            fichiers << chemin;
        }
    }
    fichiers.sort();
    if (fichiers.isEmpty()) {
        std::fprintf(stderr, "aucune entrée à rejouer\n");
        return 1;
    }
    for (const QString& chemin : fichiers) {
        QFile f(chemin);
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "lecture impossible : %s\n", qPrintable(chemin));
            return 1;
        }
        const QByteArray octets = f.readAll();
        std::fprintf(stderr, "%s\n", qPrintable(QFileInfo(chemin).fileName()));
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(octets.constData()), size_t(octets.size()));
    }
    std::fprintf(stderr, "%lld entrées rejouées\n", static_cast<long long>(fichiers.size()));
    return 0;
}
