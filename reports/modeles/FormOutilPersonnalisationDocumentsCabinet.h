#pragma once
// "Paramétrage des documents": the firm's models, each the default one or
// the firm's custom model (filed under the client file linked to the firm),
// the firm's payslip template and payslip kind. Created once through the
// form factory.

#include "reports/modeles/FormOutilPersonnalisationDocuments.h"

class TFormOutilPersonnalisationDocumentsCabinet : public TFormOutilPersonnalisationDocuments
{
    Q_OBJECT
public:
    explicit TFormOutilPersonnalisationDocumentsCabinet(QWidget* Parent = nullptr);
    static TFormOutilPersonnalisationDocumentsCabinet& Fiche();

    // Looks up the client file linked to the current firm, then shows the
    // window modally.
    void AfficherFeuilleCabinet();
};
