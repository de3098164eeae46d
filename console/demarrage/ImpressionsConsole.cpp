/*
 * Registers two member objects with the UI kit by address, which is why the destructor withdraws
 * them before they die; FDemarre makes repeated starts and stops harmless.
 */
#include "console/demarrage/ImpressionsConsole.h"

#include "ui/controls/QELRichText.h"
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
    QELRichText::EnregistrerConvertisseur(&FConvertisseurRTF);
    FDemarre = true;
}

void TImpressionsConsole::Arreter()
{
    if (!FDemarre)
        return;
    FDemarre = false;
    QELRichText::EnregistrerConvertisseur(nullptr);
    TQRTexte::EnregistrerImplementation(nullptr);
}
