#pragma once
// A linked document of the template: the picture of a workbook's first
// sheet, of a Word document's first page, or of any document LibreOffice
// opens (a picture file is shown as it is). A document that cannot be shown
// prints its name followed by "?" in a frame.

#include "reports/engine/CComposant.h"

#include <QImage>
#include <QString>

class TCOle : public TCComposant
{
public:
    TCOle();

    TTypeEnreg TypeEnreg() const override { return teOle; }
    TEnregVEQ Copier() const override;
    // Then loads the document.
    void Coller(const TEnregVEQ& Enreg) override;

    QString NomFichier() const { return FNomFichier; }
    // "(OLE)" at creation, empty once a picture is loaded, the name
    // followed by "?" after a failure.
    QString Caption() const { return FCaption; }
    const QImage& Picture() const { return FPicture; }
    // Set: the component takes its picture's size.
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool A);
    // A workbook shows its whole first page rather than the cells in use.
    bool FeuilleExcelComplete() const { return FFeuilleExcelComplete; }
    void SetFeuilleExcelComplete(bool F) { FFeuilleExcelComplete = F; }

    // Nothing when the name is the one loaded; failures are logged.
    void ChargerOle(const QString& Nom);
    // Loads the same document again, changed or not.
    void Rafraichir();
    // Workbooks are not run here.
    void ExecuterMacro() { }

    void Imprime(TDestinationImpression D, QRect& R) override;
    void Paint(QPainter& P) const override;
    // The picture stretched into R, or with Cadre the frame and caption.
    void Dessiner(QPainter& C, const QRect& R, bool Cadre) const;

private:
    QImage FPicture;
    QString FNomFichier;
    QString FCaption = QStringLiteral("(OLE)");
    bool FAutoSize = true;
    bool FFeuilleExcelComplete = false;
};
