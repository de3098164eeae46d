#pragma once
// "Paramètrage des documents": one client file's models, each the firm's
// choice, the default one or the client file's custom model, its payslip
// template and payslip kind (or the firm's). Created once through the form
// factory.

#include "reports/modeles/FormOutilPersonnalisationDocuments.h"

class TFormOutilPersonnalisationDocumentsDossier : public TFormOutilPersonnalisationDocuments
{
    Q_OBJECT
public:
    explicit TFormOutilPersonnalisationDocumentsDossier(QWidget* Parent = nullptr);
    static TFormOutilPersonnalisationDocumentsDossier& Fiche();

    // The client file's choices, shown modally.
    void AfficherFeuilleDossier(const QString& CodeDossier);
};
