#pragma once
// The UI kit's text lists print through the report engine's text report
// instead of the kit's headless file. main starts it once the engine's
// output objects are up (PDF settings, printers) and stops it before they
// go; the end of the object stops it too.

#include "reports/quickrep/ImpressionTexteQR.h"

class TImpressionsConsole
{
public:
    TImpressionsConsole() = default;
    ~TImpressionsConsole();
    TImpressionsConsole(const TImpressionsConsole&) = delete;
    TImpressionsConsole& operator=(const TImpressionsConsole&) = delete;

    void Demarrer();
    // The kit's default printer back.
    void Arreter();

private:
    TImpressionTexteQR FImpressionTexte;
    bool FDemarre = false;
};
