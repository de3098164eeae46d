#pragma once
// What the console's windows ask of the facade over the client-management
// component: the current firm, its client files, the logged-in
// collaborator, the web-suite addresses and the versions the about box
// lists. The windows find it on the server singleton: the console's facade
// through an adapter, or a test's own object that implements it beside
// IOrsaClientServeur.

#include "console/gestion/ServicesVueDossier.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A client file as the firm window lists it.
struct TDossierCabinet
{
    QString Code;
    QString AdrId;
    QString Nom;
    // The title label ("SARL").
    QString LibTitre;
};
using TListeDossiersCabinet = QList<TDossierCabinet>;

// A client file's full directory record, as its view reads it.
struct TFicheDossierCabinet
{
    TDossierCabinet Dossier;
    // What the establishments take from the record; only a record that
    // carries them is written there.
    bool AvecCoordonnees = false;
    TCoordonneesDossier Coordonnees;
};

struct TCollaborateurConnecte
{
    QString Code;
    QString Prenom;
    QString Nom;
};

class IOrsaClientCabinet
{
public:
    virtual ~IOrsaClientCabinet() = default;

    virtual QString CodeCabinetEnCours() const = 0;
    // The files of the current firm the collaborator may produce, and his
    // own production portfolio in it.
    virtual TListeDossiersCabinet GetDossiersAutorises() = 0;
    virtual TListeDossiersCabinet RecupererPortefeuilleProduction() = 0;
    // Whether the directory knows the client file.
    virtual bool DossierExiste(const QString& CodeDossier) = 0;
    // The file's full record; none when the directory does not know it. By
    // default the authorised file of that code, with its name and title.
    virtual std::optional<TFicheDossierCabinet> RecupererDossierComplet(const QString& CodeDossier);
    // The file's payroll base created, or brought to the present structure,
    // by the component; nothing by default.
    virtual void CreerOuMajBasePaie(const QString& CodeDossier) { }
    // The contract ids of the file's stored documents of a kind
    // ("CONTRAT"); none by default.
    virtual QStringList RecupererDocumentCritereCTTQELPAIE(const QString& CodeDossier, const QString& TypeDoc)
    {
        return {};
    }

    // The DSN of a file: whether the file at that address declares by
    // tele-declaration (false by default); its stored files moved from the
    // files waiting to be deposited into the deposit history (nothing by
    // default); the local path of a copy of its latest stored file (by
    // default none: raises).
    virtual bool EstConnecterTeledeclaration(const QString& AdrId) { return false; }
    virtual void DeplacerFichierDsnDansHistoDepot(const QString& CodeDossier, int DsnId) { }
    virtual QString RecupererDSN(const QString& CodeDossier, qint64 IdDsn);

    virtual TCollaborateurConnecte Collaborateur() const = 0;
    virtual QString MotDePasse() const = 0;
    // The directory server and base of the component's connection.
    virtual QString GetAdresseOrsa() const = 0;
    virtual QString GetBaseOrsa() const = 0;

    // Web-suite pages; empty when the component gives none.
    virtual QString GetURLDossier(const QString& CodeDossier) = 0;
    virtual QString GetUrlAssist() = 0;
    // The pages of an establishment, an employee, a contract and a
    // contract's variables, before their parameters; empty by default.
    virtual QString GetURLEtablissement(const QString& CodeDossier, int IdEtablissement) { return {}; }
    virtual QString GetURLSalarie(const QString& CodeDossier, int IdSalarie) { return {}; }
    virtual QString GetURLContrat(const QString& CodeDossier, int IdContrat) { return {}; }
    virtual QString GetUrlVariablesContrat(const QString& CodeDossier, int IdContrat) { return {}; }

    // The ids of one contract's stored documents of a kind (none by
    // default), and one stored document deleted (nothing by default).
    virtual QStringList RecupererDocumentDaaIdAvecCritereCTTQELPAIE(const QString& CodeDossier, const QString& TypeDoc,
                                                                    int IdContrat)
    {
        return {};
    }
    virtual void SupprimerDocumentGed(int DaaId, const QString& CodeDossier) { }
    // The outside document service's documents of an establishment of the
    // file filed under a node of the plan; one line per document, empty
    // when none. By
    // default the service is not reached: raises.
    virtual QString TelechargerDocumentsEtabQuenby(const QString& CodeDossier, int IdEtab, int PlanClass);

    virtual QString VersionTovela() = 0;
    virtual QString VersionService() = 0;
    virtual QString VersionParam() = 0;

    // The firm's token for the outside document service, validated and
    // recorded by the component.
    virtual bool ValiderTokenAsync(const QString& Token) = 0;
};

// The facade held by the server singleton, when it answers these
// questions; raises a clear error otherwise.
IOrsaClientCabinet& ObtenirOrsaClientCabinet();
