/*
 * Keeps the one process-wide implementation of the contract documents, with a stand-by object that
 * answers until a module registers.
 */
#include "reports/editions/DocumentsContrat.h"

#include "foundation/log/QelMessageDlg.h"

namespace {

class TDocumentsContratSansModule : public IDocumentsContrat
{
public:
    bool Disponible() const override { return false; }
    QString RecupererDocumentContrat(TQELDataBase&, const QString&, QString&, int, bool) override { return {}; }
    void PrevisualiserContrats(const TDemandeEditionsContrat&) override
    {
        QelMessageDlg::Afficher(MessageIndisponible, mtInformation, mbOK);
    }
};

TDocumentsContratSansModule sansModule;
IDocumentsContrat* enregistre = nullptr;

} // namespace

void IDocumentsContrat::Enregistrer(IDocumentsContrat* Documents)
{
    enregistre = Documents;
}

IDocumentsContrat& IDocumentsContrat::Documents()
{
    // Looked up at each call, so a reference obtained before Enregistrer still points to the
    // previous implementation.
    return enregistre ? *enregistre : sansModule;
}
