/*
 * Keeps the shared printer, PDF writer and wrapper in one static holder and lends them by
 * reference. The accessors throw until Initialiser has run. Running Initialiser or Finaliser
 * destroys the current objects, so a reference taken earlier must not be used afterwards.
 */
#include "reports/printers/ImprimantesProgramme.h"

#include "foundation/files/QelGestionFichier.h"
#include "reports/printers/ErreurMoteurImpression.h"
#include "reports/printers/Imprimante.h"
#include "reports/printers/PDFPrinterOrientable.h"
#include "reports/printers/SpecialPrinterWrapper.h"

#include <QDir>

#include <memory>

namespace {

struct TObjets
{
    std::unique_ptr<TImprimante> Imprimante;
    std::unique_ptr<TWPPDFPrinterOrientable> PDF;
    std::unique_ptr<TSpecialPrinterWrapper> Wrapper;
};

TObjets& Objets()
{
    // Built empty on the first call, so it is ready whoever asks first.
    static TObjets objets;
    return objets;
}

[[noreturn]] void NonInitialise()
{
    throw EMoteurImpression(ceAutreErreur, QStringLiteral("les imprimantes du programme ne sont pas créées"));
}

} // namespace

void QELImprimantes::Initialiser()
{
    Finaliser();
    TObjets& o = Objets();
    o.Imprimante = std::make_unique<TImprimante>();
    o.PDF = std::make_unique<TWPPDFPrinterOrientable>();
    o.PDF->SetFileName(QDir(RepertoireTemporaire()).filePath(QStringLiteral("defaut.pdf")));
    // The wrapper stores a reference to the printer, which must therefore exist already.
    o.Wrapper = std::make_unique<TSpecialPrinterWrapper>(*o.Imprimante);
}

void QELImprimantes::Finaliser()
{
    TObjets& o = Objets();
    // Freed before the printer it refers to.
    o.Wrapper.reset();
    o.PDF.reset();
    o.Imprimante.reset();
}

bool QELImprimantes::Initialise()
{
    // The printer stands for all three, which are made and freed in the same calls.
    return Objets().Imprimante != nullptr;
}

TImprimante& QELImprimantes::Imprimante()
{
    if (!Objets().Imprimante)
        NonInitialise();
    return *Objets().Imprimante;
}

TWPPDFPrinterOrientable& QELImprimantes::PDFPartage()
{
    if (!Objets().PDF)
        NonInitialise();
    return *Objets().PDF;
}

TSpecialPrinterWrapper& QELImprimantes::Wrapper()
{
    if (!Objets().Wrapper)
        NonInitialise();
    return *Objets().Wrapper;
}
