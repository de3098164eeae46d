#pragma once
// The page-file writer: while the engine prints to page files, each page
// becomes a whole template of its own (NAME.veq1, NAME.veq2, ...) holding
// the header and the components printed on it at their printed places.
// One writer serves the whole process, under the engine's print lock.

#include "reports/engine/EnregistrementsVEQ.h"

#include <QFile>
#include <QString>

#include <memory>

class TCComposant;

class TIVFImprimante
{
public:
    static TIVFImprimante& Instance();

    TIVFImprimante() = default;
    TIVFImprimante(const TIVFImprimante&) = delete;
    TIVFImprimante& operator=(const TIVFImprimante&) = delete;

    // The number of the page file written last; -1 before any document.
    int NbPages() const { return FNbPages; }
    QString NomFichier() const { return FNomFichier; }
    const TEnregHeader& Header() const { return FHeader; }

    // Opens NomBase.veq1 with the header. A file that cannot be created or
    // written: EInOutError.
    void DebutDocument(const QString& NomBase, const TEnregHeader& H);
    // The component's record, at its current bounds, into the open page.
    void Imprimer(const TCComposant& C);
    void NouvellePage();
    void FinDocument();

private:
    void OuvrirPage();
    void FermerPage();

    int FNbPages = -1;
    std::unique_ptr<QFile> FB;
    QString FNomFichier;
    TEnregHeader FHeader;
};
