// The band-report template loader on arbitrary files: a template is loaded
// or refused with the engine's error, never a crash, a hang or a memory
// error, whatever its record types, sizes and counts claim. The first byte
// chooses whether the file is also its own style file, the rest is the
// file; a zipped template goes through the extractor.
#include "foundation/runtime/Exception.h"
#include "reports/engine/CBande.h"
#include "reports/engine/ChargerVEQ.h"
#include "reports/engine/ListeComposants.h"

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// A loaded template's lists, freed at the end.
struct TCharge
{
    TEnregHeader Header;
    TListeBandes Bandes;
    TListeComposants Composants;
    ~TCharge()
    {
        Composants.DetruireComposants();
        for (int i = 1; i <= Bandes.NbComposants(); ++i)
            Bandes.LComposant(i)->ComposantsEnfants().ToutEffacer();
        Bandes.DetruireComposants();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    // Templates are small; larger inputs only slow the search.
    if (Size == 0 || Size > 512 * 1024)
        return 0;
    if (QCoreApplication::instance() == nullptr) {
        // Under libFuzzer, which has its own main: fonts need a GUI
        // application, without a display.
        static int argc = 1;
        static char nom[] = "ChargerVEQFuzz";
        static char* argv[] = {nom, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
    }
    const bool style = Data[0] & 1;
    const QByteArray octets(reinterpret_cast<const char*>(Data + 1), qsizetype(Size - 1));
    static QTemporaryDir dossier;
    const QString fichier = dossier.filePath(QStringLiteral("modele.veq"));
    {
        QFile f(fichier);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(octets) != octets.size())
            std::abort();
    }
    TCharge charge;
    try {
        // As a style file: the state and its style are the same file.
        ChargerFichierVEQ(fichier, charge.Header, charge.Bandes, style ? fichier : QString(), charge.Composants);
        if (style)
            LirePoliceZoneCommentaire(fichier);
    } catch (const Exception&) {
        // Refused with its error.
    }
    return 0;
}
