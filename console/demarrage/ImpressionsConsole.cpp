#include "console/demarrage/ImpressionsConsole.h"

#include "ui/report/QRTexte.h"

TImpressionsConsole::~TImpressionsConsole()
{
    Arreter();
}

void TImpressionsConsole::Demarrer()
{
    if (FDemarre)
        return;
    TQRTexte::EnregistrerImplementation(&FImpressionTexte);
    FDemarre = true;
}

void TImpressionsConsole::Arreter()
{
    if (!FDemarre)
        return;
    FDemarre = false;
    TQRTexte::EnregistrerImplementation(nullptr);
}
