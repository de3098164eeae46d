#pragma once
// The one interface through which the DSN screens, the DSN facade, the
// session caches and the report requests read and write the payroll/DSN
// data of one client file and run the DSN operations. Every operation is
// pure virtual, in the order of its slot; the class implements only its
// construction, the report preview, and what every concrete service shares
// for the long operations (the waits) and the report files (their names).
//
// Ownership: an entity or list returned is new and the caller's (a list owns
// its elements); an entity or list given stays the caller's and is not kept.
// An add stores the entity and copies the stored state back into the same
// object (new Id, not modified); a save leaves the entity, flag included, as
// it was.
//
// Failures reach the caller as exceptions, also in the two list stores
// (SauverListeDeclarationModifContrats, AjouterValidationVersementOps): the
// first element that cannot be stored stops the list with its error, which
// the screen that called shows; a data service shows no message box.
// CreerEditionVersementsOPS and CreerEditionHonoraires take the DSN's whole
// 64-bit Id.

#include "dsn/model/entites/ListesEntites.h"
#include "dsn/model/familles/BasesAssujetties.h"
#include "dsn/model/familles/Bordereaux.h"
#include "dsn/model/familles/Caisses.h"
#include "dsn/model/familles/Contrat.h"
#include "dsn/model/familles/DeclarationContrat.h"
#include "dsn/model/familles/DeclarationsIndividu.h"
#include "dsn/model/familles/DetailsEmploi.h"
#include "dsn/model/familles/DsnDossier.h"
#include "dsn/model/familles/Entreprise.h"
#include "dsn/model/familles/HonorairesTitres.h"
#include "dsn/model/familles/ListeDeclarationModifContrat.h"
#include "dsn/model/familles/Reference.h"
#include "dsn/model/familles/ResultatsEtLignes.h"
#include "dsn/model/familles/Salarie.h"
#include "dsn/model/familles/Versements.h"
#include "dsn/model/familles/VersementsOps.h"
#include "dsn/model/service/PrevisualisationDsn.h"
#include "dsn/model/tables/ContratService.def"
#include "foundation/runtime/SysUtils.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// The holder of the three document-management callbacks a preview run gets;
// any may be empty. The DSN facade's report client derives from it.
class TClientPrevisualisation
{
public:
    TClientPrevisualisation(const TSurArchivageGED& SurArchivageGED, const TSurRecupKemoGedId& SurRecupKemoGedId,
                            const TSurAutoriserGed& SurAutoriserGed);
    virtual ~TClientPrevisualisation() = default;

    TSurArchivageGED FSurArchivageGED;
    TSurRecupKemoGedId FSurRecupKemoGedId;
    TSurAutoriserGed FSurAutoriserGed;
};

// One report to show: its title, the path of its PDF file, and the
// document-management criteria and edition type, passed through unchanged.
struct TParamEdition
{
    TParamEdition() = default;
    TParamEdition(const QString& N, const QString& F, const QString& C, qint32 T);

    QString Nom;
    QString Fichier;
    QString Criteres;
    qint32 _Type = 0;
};

// Expansion of the operation table: the grid columns, then the others.
#define QEL_SERVICE_DECLARER_ParId(C, ParId, ...) virtual std::unique_ptr<C> ParId(qint64 Id) = 0;
#define QEL_SERVICE_DECLARER_Fichier(C, ParId, Fichier, ...)                                                           \
    virtual std::unique_ptr<TListeEntiteQelPaie<C>> Fichier() = 0;
#define QEL_SERVICE_DECLARER_ParDsn(C, ParId, Fichier, ParDsn, ...)                                                    \
    virtual std::unique_ptr<TListeEntiteQelPaie<C>> ParDsn(qint64 DsnId) = 0;
#define QEL_SERVICE_DECLARER_Sauver(C, ParId, Fichier, ParDsn, Sauver, QS, PS, ...)                                    \
    virtual void Sauver(const C& PS) = 0;
#define QEL_SERVICE_DECLARER_Ajouter(C, ParId, Fichier, ParDsn, Sauver, QS, PS, Ajouter, QA, PA, ...)                  \
    virtual void Ajouter(C& PA) = 0;
#define QEL_SERVICE_DECLARER_Supprimer(C, ParId, Fichier, ParDsn, Sauver, QS, PS, Ajouter, QA, PA, Supprimer, QR, PR,  \
                                       Texte)                                                                          \
    virtual void Supprimer(const C& PR) = 0;
#define QEL_SERVICE_DECLARER_G(C, Colonne) QEL_GRILLE_##C(QEL_SERVICE_DECLARER_##Colonne)
#define QEL_SERVICE_DECLARER_M(Resultat, Nom, Parametres, TexteParametres, TexteResultat)                              \
    virtual Resultat Nom Parametres = 0;

// One operation of the contract as the table dump prints it.
struct TOperationContratService
{
    QString Nom;
    // "const" or "var" before the parameter, when the row says so.
    QString Qualificatif;
    QString Parametres;
    QString Resultat;
};

class TServiceQelPaieAbstrait
{
public:
    // The client is kept, not owned (nil allowed); the preview is made on
    // the first display.
    explicit TServiceQelPaieAbstrait(const TClientPrevisualisation* ClientPrevisualisation = nullptr);
    virtual ~TServiceQelPaieAbstrait();
    TServiceQelPaieAbstrait(const TServiceQelPaieAbstrait&) = delete;
    TServiceQelPaieAbstrait& operator=(const TServiceQelPaieAbstrait&) = delete;

    QEL_OPERATIONS_SERVICE(QEL_SERVICE_DECLARER_G, QEL_SERVICE_DECLARER_M)

    // The 320 operations in slot order.
    static const std::vector<TOperationContratService>& OperationsContrat();

    // Shows one report (as AfficherEditions with EclaterDansGed false).
    void AfficherEdition(const QString& Libelle, const QString& NomFichier, const QString& Criteres,
                         qint32 TypeEdition);
    // Shows every report of Editions whose file exists, in order, in one run
    // of the preview; the others are left out without a message. With a
    // client its three callbacks are in force for the run. An exception of
    // the run passes on; the next display starts with an empty queue.
    void AfficherEditions(const QList<TParamEdition>& Editions, bool EclaterDansGed);
    void AfficherEditions(const std::vector<TParamEdition>& Editions, bool EclaterDansGed);

    // The settings key of the report-choice window.
    static inline const QString CleChoixEtats = QStringLiteral("Software\\Telmaro\\Global\\Fenetres\\ChoixEtats");

    // The waits of the long operations: titles and text of the wait window.
    static inline const QString TitreControles = QStringLiteral("Contrôles DSN");
    static inline const QString TitreGeneration = QStringLiteral("Génération DSN");
    static inline const QString TitreSuppression = QStringLiteral("Suppression d'une DSN");
    static inline const QString LibelleAttente = QStringLiteral("Patientez...");

    // The report files: the path in the temporary folder each report request
    // writes, any earlier file of that name deleted.
    static QString FichierEditionErreursDsn(qint64 DsnId);
    static QString FichierEditionFichierDsn(const QString& FichierDSN);
    static QString FichierEditionSyntheseDsn(qint64 DsnId);
    // Prefixe: "Total_Cotisations", "Detail_Cotisations" or
    // "Cotisations_par_Salarie".
    static QString FichierEditionCotisations(const QString& Prefixe, const TEtablissement& Etablissement,
                                             TDateTime DateDeb, TDateTime DateFin, const QString& Champ,
                                             TTypeCaisse TypeCaisse);
    static QString FichierEditionRemunerationAnnuelle(const TEtablissement& Etablissement, qint64 SalarieId,
                                                      qint32 Annee);
    static QString FichierEditionVersementsOPS(qint64 DsnId);
    static QString FichierEditionPrelevementALaSource(const TEtablissement& Etablissement, TDateTime DateDeb,
                                                      TDateTime DateFin, const QString& Champ);
    static QString FichierEditionHonoraires(qint64 DsnId);
    static QString FichierEditionXmlActivitePartielle(const QString& FichierXml);

protected:
    // Runs Travail on the wait dialog's worker; the window (title, text
    // "Patientez...") shows only past three seconds. A failure of the work
    // is raised again here with its message.
    virtual void Attendre(const QString& Titre, const std::function<void()>& Travail);
    // What ControlerFichiersDsn does in every service: no file raises
    // "Aucun fichier à contrôler." before any wait; one file is
    // ControlerFichierDsn (virtual, an override applies); more are
    // controlled in list order by ControlerSansAttente under one wait.
    void ControlerListeFichiers(const QStringList& ListeFichiers,
                                const std::function<void(const QString&)>& ControlerSansAttente);

    IPrevisualisationDsn& GetComPrevisualisation();

private:
    void ReinitialiserPrevisualisation();

    std::unique_ptr<IPrevisualisationDsn> FComPrevisualisation;
    const TClientPrevisualisation* FClientPrevisualisation = nullptr;
};
