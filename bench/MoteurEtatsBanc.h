#pragma once
// What the report engine's benchmarks start once a process: an offscreen
// application (unless a platform is chosen), the parameters, the PDF writer,
// the log, the printers, the page recorders and the label pictures.

#include "foundation/log/QELLog.h"
#include "foundation/process/QELParametre.h"
#include "reports/engine/ListeImages.h"
#include "reports/engine/PrinterPrevu.h"
#include "reports/pdf/QELPDF.h"
#include "reports/printers/ImprimantesProgramme.h"

#include <QApplication>

#include <memory>
#include <string>

namespace qelbench {

inline std::unique_ptr<QApplication> DemarrerMoteurEtats(const char* Programme)
{
    // QApplication keeps argc and argv: they live as long as the process.
    static std::string nom(Programme);
    static int argc = 1;
    static char* argv[] = {nom.data(), nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    auto app = std::make_unique<QApplication>(argc, argv);
    QELParametre::Initialiser(app->arguments());
    QELPDF::Initialiser();
    QELLog::Initialiser();
    QELImprimantes::Initialiser();
    TPrinterPrevu::Initialiser();
    TListeImages::Initialiser();
    return app;
}

inline void ArreterMoteurEtats()
{
    TListeImages::Finaliser();
    TPrinterPrevu::Finaliser();
    QELImprimantes::Finaliser();
    QELLog::Finaliser();
}

} // namespace qelbench
