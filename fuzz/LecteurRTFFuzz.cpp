// The RTF reader on arbitrary bytes: a text or an error in bounded time,
// never a crash, a hang or a memory error, however deep its groups, long its
// words or cut its data. What it read is written, read again and written
// again to the same bytes, then flowed into zones as a comment zone prints.
#include "reports/richtext/EcrivainRTF.h"
#include "reports/richtext/LecteurRTF.h"
#include "reports/richtext/TexteRiche.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    // Comment files are small; larger inputs only slow the search.
    if (Size > 512 * 1024)
        return 0;
    if (QCoreApplication::instance() == nullptr) {
        // Under libFuzzer, which has its own main: fonts need a GUI
        // application, without a display.
        static int argc = 1;
        static char nom[] = "LecteurRTFFuzz";
        static char* argv[] = {nom, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
    }
    const QByteArray octets(reinterpret_cast<const char*>(Data), qsizetype(Size));
    TTexteRiche texte;
    try {
        TLecteurRTF::Lire(texte.Document(), octets);
    } catch (const ERichText&) {
        return 0; // not RTF: refused with its message
    }
    const QString ecrit = TEcrivainRTF::Ecrire(texte.Document());
    QTextDocument relu;
    TLecteurRTF::Lire(relu, ecrit);
    if (TEcrivainRTF::Ecrire(relu) != ecrit)
        std::abort(); // the writer's output must read back to itself
    static QImage zone(300, 200, QImage::Format_RGB32);
    QPainter p(&zone);
    int ligne = 0;
    for (int n = 0; ligne != -1 && n < 10000; ++n)
        ligne = texte.DessinerLignes(p, QPoint(4, 4), 190, ligne, 96, 96);
    if (ligne != -1)
        std::abort(); // flowing must end
    return 0;
}
