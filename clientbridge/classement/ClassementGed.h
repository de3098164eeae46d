#pragma once
// The services through which report and document code files a file in
// document management, and reads or saves a contract's document models,
// without depending on the console: the report engine and the editions
// implement them over the console's facade.

#include "clientbridge/records/EnregistrementsOrsaClient.h"

#include <QString>

// Files one file; answers the new document's id.
class TClassementGed
{
public:
    virtual ~TClassementGed() = default;
    virtual QString ClasserFichierDansGED(const QString& CodeDossier, const QString& CheminFichier,
                                          const QString& KemogedId, const QString& DocNom, const QString& Origine,
                                          const QString& Exercice, const QString& Criteres, int Signature,
                                          double DateDocument, bool Diffusable) = 0;
};

// A contract's document models, and the deletion of a stored document.
class TGestionDocGed
{
public:
    virtual ~TGestionDocGed() = default;
    virtual TQELDocument RecupererModeleContrat(const QString& CodeDossier, const QString& IdentifiantModele,
                                                int IdContrat) = 0;
    virtual void SupprimerDocumentGed(int DaaId, const QString& CodeDossier) = 0;
    virtual void SauverModeleContrat(const QString& CodeDossier, const QString& IdentifiantModele,
                                     const QString& Fichiers, int IdContrat) = 0;
};
