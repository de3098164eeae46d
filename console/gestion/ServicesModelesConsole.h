#pragma once
// The console's side of the document model settings: its configured
// folders, the firm of the session and the client file linked to it, the
// firm's settings (supervisor base) and each client file's (its payroll
// base), the payslip templates of the report folder, and the
// client-management facade's custom models. Without a facade (before
// login) there is no firm, no linked client file and no model; storing or
// deleting one raises.

#include "reports/modeles/ServicesModelesDocuments.h"

class TServicesModelesConsole : public IServicesModelesDocuments
{
public:
    QString RepTemp() override;
    QString RepEtat() override;
    QString CodeCabinetEnCours() override;
    QStringList ListeVEQRepEtat() override;
    std::optional<TDossierLie> RecupererDossierCabinet(const QString& CodeCabinet) override;
    std::unique_ptr<IParametresDocuments> ParametresCabinet() override;
    std::unique_ptr<IParametresDocuments> ParametresDossier(const QString& CodeDossier) override;
    TQELDocument RecupererModeleDossier(const QString& CodeDossier, const QString& IdentifiantModele) override;
    TQELDocument RecupererModeleCabinet(int AdrIdDossierLie, const QString& IdentifiantModele) override;
    void SauverModeleDossier(const QString& CodeDossier, const QString& IdentifiantModele,
                             const QString& Fichier) override;
    void SauverModeleCabinet(int AdrIdDossierLie, const QString& IdentifiantModele, const QString& Fichier) override;
    QString RecupererFichierGED(const TQELDocument& Document, const QString& CodeDossier) override;
    void SupprimerDocumentGed(int DaaId, const QString& CodeDossier) override;
};
