#pragma once
// What the DSN facade and its report client read of the console, which
// stands above this library: the report-template and temporary folders, the
// client-file server and its system account, the connected collaborator, the
// common payroll base and the supervisor base, and document management
// (filing a report, asking the user for a classification node).
//
// The system account is asked at each connection and kept no longer than
// it: the facade holds no password. The collaborator's password is never
// asked here; what needs it (the classification-node request) runs in the
// console.
//
// The console registers its implementation from main (the caller stays the
// owner). Until then the headless default answers empty texts and no base,
// asks for no node, and refuses to file a document.

#include <QString>

class TQELDataBase;

struct TCompteSystemeDsn
{
    QString Login;
    QString MotDePasse;
};

class IServicesConsoleDsn
{
public:
    virtual ~IServicesConsoleDsn() = default;

    // The report-template folder of the configuration.
    virtual QString RepertoireEtats() = 0;
    // The console's temporary folder, made when missing.
    virtual QString RepertoireTemporaire() = 0;
    // The MySQL server of the client-file bases ("host:port").
    virtual QString AdresseServeurDossiers() = 0;
    // The system account of the client-file server, as the client-management
    // component holds it now.
    virtual TCompteSystemeDsn CompteSysteme() = 0;
    // The connected collaborator's code.
    virtual QString CodeCollaborateur() = 0;
    // The common payroll base: its schema and its open database (not owned;
    // nil when the console has none open).
    virtual QString SchemaCommun() = 0;
    virtual TQELDataBase* BaseCommune() = 0;
    // The supervisor base (classification plan), open, not owned; nil when
    // none is open.
    virtual TQELDataBase* BaseSuperviseur() = 0;
    // Files a document in document management for the client file and the
    // period "YYYYMM" under the classification node; the new document's id.
    // A failure raises the console's message.
    virtual QString FichierDansGED(const QString& CodeDossier, const QString& Fichier, const QString& Criteres,
                                   const QString& Periode, const QString& Origine, const QString& NomDocument,
                                   const QString& Noeud) = 0;
    // The classification node the user chooses in the external
    // document-management program; empty when none was chosen.
    virtual QString DemanderPlanDeClassement() = 0;

    // The registered services, else the headless default.
    static IServicesConsoleDsn& Instance();
    // The caller stays the owner; nullptr goes back to the default.
    static void Enregistrer(IServicesConsoleDsn* Services);

    static inline const QString MessageGedIndisponible =
        QStringLiteral("La gestion électronique de documents n'est pas disponible.");
};
