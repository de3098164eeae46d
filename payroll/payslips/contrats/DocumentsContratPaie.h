#pragma once
// The contract documents the report engine asks for: each contract's model
// (TParamDocument) and the contract preview built from the engine's
// request, one group per contract. Registered from main.

#include "reports/editions/DocumentsContrat.h"

#include <memory>

class TFormPrevisuContrat;

class TDocumentsContratPaie : public IDocumentsContrat
{
public:
    bool Disponible() const override { return true; }
    QString RecupererDocumentContrat(TQELDataBase& BaseDossier, const QString& CodeDossier, QString& ModeleContrat,
                                     int IdContrat, bool IgnorerNiveauContrat) override;
    void PrevisualiserContrats(const TDemandeEditionsContrat& Demande) override;

    // The window of the request, its documents filled, not shown yet.
    static std::unique_ptr<TFormPrevisuContrat> Creer(const TDemandeEditionsContrat& Demande);
};
