#pragma once
// What the document model settings ask of the console: its folders (the
// temporary folder where working copies are made, the report folder of the
// default models and payslip templates), the current firm and the client
// file linked to it, the firm's and a client file's document settings, and
// the client-management facade's custom models in document management
// (looked up, downloaded, stored, deleted). The report engine cannot reach
// the console: the console registers its implementation from main (the
// caller stays the owner).
//
// Until then the headless default has no folders, no firm and no linked
// client file, reads every setting as absent and writes none, finds no
// model and refuses to store or delete one.

#include "clientbridge/records/EnregistrementsOrsaClient.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The rich-text document kinds, in the order of their settings.
enum class TTypeModele
{
    SoldeToutCompte,
    CertificatSansPorta,
    CertificatMutuPrevo,
    CertificatMutu,
    CertificatPrevo,
    ContratCdiTempsPlein,
    ContratCdiTempsPartiel,
    ContratCddTempsPlein,
    ContratCddTempsPartiel,
    CourrierReprise
};
inline constexpr int NombreTypesModele = 10;

// The document settings of the firm or of one client file. Reads ask the
// base each time; an absent integer reads as 0, an absent text as empty.
class IParametresDocuments
{
public:
    virtual ~IParametresDocuments() = default;
    virtual int Type(TTypeModele Type) = 0;
    virtual void SetType(TTypeModele Type, int Valeur) = 0;
    // The payslip template's file name ("-1.veq": the custom one).
    virtual QString ModeleBulletin() = 0;
    virtual void SetModeleBulletin(const QString& Valeur) = 0;
    // The payslip kind filed in document management ("0", "1", "2").
    virtual QString TypeEditionBulletin() = 0;
    virtual void SetTypeEditionBulletin(const QString& Valeur) = 0;
};

// The client file linked to a firm.
struct TDossierLie
{
    QString Code;
    int AdrId = 0;
};

class IServicesModelesDocuments
{
public:
    virtual ~IServicesModelesDocuments() = default;

    // Working copies go there (with the separator at the end).
    virtual QString RepTemp() = 0;
    // The default models and the payslip templates.
    virtual QString RepEtat() = 0;
    virtual QString CodeCabinetEnCours() = 0;
    // The sorted names of the report folder's "*bulletin*.veq" files.
    virtual QStringList ListeVEQRepEtat() = 0;
    // None when the firm has no linked client file.
    virtual std::optional<TDossierLie> RecupererDossierCabinet(const QString& CodeCabinet) = 0;

    // The firm's settings, or the client file's.
    virtual std::unique_ptr<IParametresDocuments> ParametresCabinet() = 0;
    virtual std::unique_ptr<IParametresDocuments> ParametresDossier(const QString& CodeDossier) = 0;

    // Custom models in document management: an empty KemogedId when none.
    virtual TQELDocument RecupererModeleDossier(const QString& CodeDossier, const QString& IdentifiantModele) = 0;
    virtual TQELDocument RecupererModeleCabinet(int AdrIdDossierLie, const QString& IdentifiantModele) = 0;
    virtual void SauverModeleDossier(const QString& CodeDossier, const QString& IdentifiantModele,
                                     const QString& Fichier) = 0;
    virtual void SauverModeleCabinet(int AdrIdDossierLie, const QString& IdentifiantModele,
                                     const QString& Fichier) = 0;
    // The local path of the downloaded document; empty when the store is
    // not connected.
    virtual QString RecupererFichierGED(const TQELDocument& Document, const QString& CodeDossier) = 0;
    virtual void SupprimerDocumentGed(int DaaId, const QString& CodeDossier) = 0;
};

class TServicesModelesDocuments
{
public:
    TServicesModelesDocuments() = delete;
    // The caller stays the owner; nullptr goes back to the default.
    static void Enregistrer(IServicesModelesDocuments* Services);
    static bool Enregistres();
    // The registered services, else the headless default.
    static IServicesModelesDocuments& Services();
};
