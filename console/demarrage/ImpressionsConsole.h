#pragma once
// The UI kit's text lists print through the report engine's text report
// instead of the kit's headless file, and its rich edits read and write RTF
// through the engine's converter instead of plain text. main starts it once
// the engine's output objects are up (PDF settings, printers) and stops it
// before they go; the end of the object stops it too.

#include "reports/quickrep/ImpressionTexteQR.h"
#include "reports/richtext/ConvertisseurRTF.h"

class TImpressionsConsole
{
public:
    TImpressionsConsole() = default;
    ~TImpressionsConsole();
    TImpressionsConsole(const TImpressionsConsole&) = delete;
    TImpressionsConsole& operator=(const TImpressionsConsole&) = delete;

    void Demarrer();
    // The kit's default printer and plain-text rich edits back.
    void Arreter();

private:
    TImpressionTexteQR FImpressionTexte;
    TConvertisseurRTF FConvertisseurRTF;
    bool FDemarre = false;
};
