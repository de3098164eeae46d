#pragma once
// The console's side of what the report engine asks to title and file
// documents: the server's supervisor and common payroll bases, the
// connected collaborator and directory as the client-management facade
// knows them, its filing and contract models, and the document-management
// program's node choice. Without a facade (before login) filing answers "0"
// and logs, as the engine's own default does.

#include "reports/output/ServicesGedEdition.h"

class TServicesGedConsole : public IServicesGedEdition
{
public:
    TQELDataBase* BaseZovivivazud() override;
    TQELDataBase* BaseCPaie() override;
    QString CodeCollab() const override;
    QString MotDePasse() const override;
    QString AdresseOrsa() const override;
    QString BaseOrsa() const override;
    QString FichierDansGED(const QString& CodeDossier, const QString& CheminFichier, const QString& PlanDeClassement,
                           const QString& Nom, const QString& Origine, const QString& Periode,
                           const QString& Criteres) override;
    QString AjouterDocumentManuel(const QString& CodeDossier, const QString& CheminFichier,
                                  const QString& PlanDeClassement, const QString& Nom, const QString& Origine,
                                  const QString& Periode, const QString& Criteres) override;
    TQELDocument RecupererModeleContrat(const QString& CodeDossier, const QString& IdentifiantModele,
                                        int IdContrat) override;
    void SauverModeleContrat(const QString& CodeDossier, const QString& IdentifiantModele, const QString& Fichiers,
                             int IdContrat) override;
    void SupprimerDocumentGed(int DaaId, const QString& CodeDossier) override;
    std::pair<QString, QString> DemanderPlanDeClassement(const QString& CodeCollab, const QString& MotDePasse,
                                                         const QString& BaseOrsa, const QString& AdresseOrsa) override;
};
