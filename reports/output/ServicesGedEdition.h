#pragma once
// What the report engine asks of the console to title and file documents:
// the supervisor base and the common payroll base, the connected
// collaborator's identity and the directory's address and base, the
// client-management facade's filing and contract models, and the
// document-management program's choice of a node. The report engine cannot
// reach the console: the console registers its implementation from main
// (the caller stays the owner).
//
// Until then the headless default has no bases, files nothing (answers
// "0" and logs the file it was given), finds no model and asks no node.

#include "clientbridge/records/EnregistrementsOrsaClient.h"

#include <QString>

#include <utility>

class TQELDataBase;

class IServicesGedEdition
{
public:
    virtual ~IServicesGedEdition() = default;

    // Not owned; nullptr when there is none.
    virtual TQELDataBase* BaseZovivivazud() = 0;
    virtual TQELDataBase* BaseCPaie() = 0;

    virtual QString CodeCollab() const = 0;
    virtual QString MotDePasse() const = 0;
    virtual QString AdresseOrsa() const = 0;
    virtual QString BaseOrsa() const = 0;

    // Files the document in the node (identifier as text) for the period
    // "yyyymm"; the new document's identifier, "0" when nothing was filed.
    virtual QString FichierDansGED(const QString& CodeDossier, const QString& CheminFichier,
                                   const QString& PlanDeClassement, const QString& Nom, const QString& Origine,
                                   const QString& Periode, const QString& Criteres) = 0;
    // The same through the component's manual filing window.
    virtual QString AjouterDocumentManuel(const QString& CodeDossier, const QString& CheminFichier,
                                          const QString& PlanDeClassement, const QString& Nom, const QString& Origine,
                                          const QString& Periode, const QString& Criteres) = 0;

    virtual TQELDocument RecupererModeleContrat(const QString& CodeDossier, const QString& IdentifiantModele,
                                                int IdContrat) = 0;
    virtual void SauverModeleContrat(const QString& CodeDossier, const QString& IdentifiantModele,
                                     const QString& Fichiers, int IdContrat) = 0;
    virtual void SupprimerDocumentGed(int DaaId, const QString& CodeDossier) = 0;

    // The node the user picks in the document-management program: (node
    // identifier, node path), both empty when none was chosen.
    virtual std::pair<QString, QString> DemanderPlanDeClassement(const QString& CodeCollab, const QString& MotDePasse,
                                                                 const QString& BaseOrsa,
                                                                 const QString& AdresseOrsa) = 0;
};

class TServicesGedEdition
{
public:
    TServicesGedEdition() = delete;
    // The caller stays the owner; nullptr goes back to the default.
    static void Enregistrer(IServicesGedEdition* Services);
    // The registered services, else the headless default.
    static IServicesGedEdition& Services();

    // What the headless default answers when asked to file.
    static inline const QString AucunDocument = QStringLiteral("0");
};
