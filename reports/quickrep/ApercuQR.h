#pragma once
// Where a prepared fixed-layout report is shown. The preview window
// registers itself here at start-up (and an empty function at shutdown);
// until then a report is written as a PDF in the private temporary folder
// and opened with the desktop's PDF viewer.

#include <QString>

#include <functional>
#include <memory>

class TQuickRep;

class TApercuQR
{
public:
    TApercuQR() = delete;

    using TAfficheur = std::function<void(std::unique_ptr<TQuickRep> Rapport)>;
    static void Enregistrer(TAfficheur Afficheur);

    // Shows the report (prepared first when needed); the shower owns it.
    static void Afficher(std::unique_ptr<TQuickRep> Rapport);

    // Without a window: the PDF written (under a unique name) and the path
    // handed to QDesktopServices; the path, empty on failure (logged).
    static QString AfficherEnPDF(TQuickRep& Rapport);
};
