#pragma once
// What the console's windows ask of the facade over the client-management
// component: the current firm, its client files, the logged-in
// collaborator, the web-suite addresses and the versions the about box
// lists. The windows find it on the server singleton: the console's facade
// through an adapter, or a test's own object that implements it beside
// IOrsaClientServeur.

#include <QList>
#include <QString>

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

    virtual TCollaborateurConnecte Collaborateur() const = 0;
    virtual QString MotDePasse() const = 0;
    // The directory server and base of the component's connection.
    virtual QString GetAdresseOrsa() const = 0;
    virtual QString GetBaseOrsa() const = 0;

    // Web-suite pages; empty when the component gives none.
    virtual QString GetURLDossier(const QString& CodeDossier) = 0;
    virtual QString GetUrlAssist() = 0;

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
