#pragma once
// The one object through which the console talks to the client-management
// component: the collaborator's login (silent or through the component's
// dialog), the system account, the document store, the web suite and the
// payroll link opened once logged in, the firm's payroll parameters read
// once on demand, the directory's questions about firms and client files,
// the payroll link's models and downloads, the stored documents and their
// criteria, and the web-suite addresses. The server singleton owns it
// (DllOrsa).
//
// Nothing here opens a window but the component's own login dialog: the
// payslip code calls it too. No password is traced.

#include "clientbridge/records/EnregistrementsOrsaClient.h"
#include "clientbridge/records/TypeIDossier.h"
#include "clientbridge/wrappers/ConnexionBase.h"
#include "clientbridge/wrappers/QELTovelaBase.h"
#include "clientbridge/wrappers/RecupQELGedBase.h"
#include "console/orsa/EcransDsn.h"
#include "console/orsa/OrsaClientQELPaie.h"
#include "console/serveur/OrsaClientServeur.h"
#include "console/service/ServiceCalculQELPaie.h"

#include <QList>
#include <QStringList>

#include <memory>

// The wrappers the facade makes, with nothing added.
class TIConnexion : public TIConnexionBase
{
public:
    static inline const QString Classe = QStringLiteral("TIConnexion");
    QString NomClasse() const override { return Classe; }
};

class TIGed : public TRecupQELGedBase
{
public:
    static inline const QString Classe = QStringLiteral("TIGed");
    QString NomClasse() const override { return Classe; }
};

class TTovela : public TQELTovelaBase
{
public:
    static inline const QString Classe = QStringLiteral("TTovela");
    QString NomClasse() const override { return Classe; }
};

class TOrsaClientZovivivazud : public IOrsaClientServeur
{
public:
    static inline const QString Classe = QStringLiteral("TOrsaClientZovivivazud");
    // The payroll product in the component's list.
    static constexpr int CodeProduitPaie = 4;
    // The web suite's product, whose version the component records.
    static constexpr int CodeProduitTovela = 5;
    // This program in the component's list of software (support form).
    static constexpr int CodeLogicielAssistance = 1;
    static inline const QString TitreConnexion = QStringLiteral("Choix collaborateur");
    // Document kinds (criterion TYPEDOC) of the payslips.
    static inline const QString TypeDocBulletin = QStringLiteral("BULLETIN");
    static inline const QString TypeDocBulletinDetaille = QStringLiteral("BULLETIN DETAILLE");
    static inline const QString TypeDocBulletinsEtab = QStringLiteral("BULLETINS ETAB");

    // One return report of a DSN, as its stored document's criteria give it.
    struct TCRM
    {
        QString NomFichier;
        QString CodeNature;
        TEtatEnvoiDeclaration Statut;
        QString CodeOPS;
        QString Delegataire;
        TDateTime DatePublication = 0;
        TDateTime DateProduction = 0;
        TTypeCR TypeCR = TTypeCR::tcrAucun;
    };
    using TListeCRM = QList<TCRM>;

    TOrsaClientZovivivazud();
    ~TOrsaClientZovivivazud() override;

    // Login and set-up. A refused login answers false without a message and
    // leaves nothing of an earlier login: no store, web suite or payroll
    // link, no collaborator.
    bool EstConnecte() const override { return FConnecterOrsa; }
    bool Connecter(const QString& UserName, const QString& Password, const QString& Adresse,
                   const QString& NomBaseOrsa) override;
    bool ConnecterAvecIHM(const QString& UserName, const QString& Adresse, const QString& NomBaseOrsa) override;
    // The component connection's server ("host:port") and base.
    QString GetAdresseOrsa() const;
    QString GetBaseOrsa() const;

    Collaborateur* Collab() const { return FCollab.get(); }
    // The collaborator's code, empty before login.
    QString CodeCollab() const;
    const QString& MotDePasse() const { return FMotDePasse; }
    const TQELConnexionSysteme& CompteQelSys() const { return FCompteQelSys; }
    QString LoginQelSys() const override { return FCompteQelSys.Login; }
    QString PasswordQelSys() const override { return FCompteQelSys.Password; }
    bool ConnecteTovela() const { return FConnecterTovela; }
    bool ConnecteGED() const { return FConnecterGED; }

    const QString& CodeCabinetEnCours() const { return FCodeCabinetEnCours; }
    void SetCodeCabinetEnCours(const QString& Code) { FCodeCabinetEnCours = Code; }

    // The firm's payroll parameters, asked of the component at the first
    // read; before login they raise EQELException.
    QString AdresseServeurDossiers() override;
    QString AdresseServiceCalcul();
    QString AdresseServeurCommuns() override;
    QString VersionService();
    QString VersionParam();

    // Directory (payroll product).
    bool VerifierPresenceCabinet(const QString& CodeSociete);
    void RecupererListeSocieteAutorisesCollab(const QString& CodeCollab, QStringList& ListeCodeEtNomARemplir,
                                              QStringList& ListeCodeARemplir);
    // The caller's; none when the code is unknown.
    std::unique_ptr<Dossier> RecupererDossierComplet(const QString& CodeDossier);
    std::unique_ptr<Dossier> RecupererDossierCabinet(const QString& CodeSociete);
    // The current firm's files the collaborator may produce, and his
    // production portfolio there.
    TArrayOfIDossier GetDossiersAutorises();
    TArrayOfIDossier RecupererPortefeuilleProduction();
    // The distinct companies of GetDossiersAutorises, in order of first
    // appearance.
    TArrayOfQELSociete Cabinets();
    TArrayOfQelTypeBanque GetBanquesDossier(const QString& CodeDossier);
    bool EstConnecterTeledeclaration(const QString& AdrId);
    QString VersionTovela();

    // The payroll link (none before login).
    TOrsaClientQELPaie* LienPaie() const { return FQELPaieOrsaClient.get(); }

    // The payroll link's operations; those on a client file select it
    // first and raise EQELException when the component refuses it. Before
    // login they raise EQELException.
    bool CreerOuMajBasePaie(const QString& PCodeAdresse, const QString& PeriodeSurCreation = QString());
    void DeplacerFichierDsnDansHistoDepot(const QString& CodeDossier, int DsnId);
    TQELDocument RecupererModeleDossier(const QString& CodeDossier, const QString& IdentifiantModele);
    TQELDocument RecupererModeleCabinet(int AdrIdDossierLieCabinet, const QString& IdentifiantModele);
    TQELDocument RecupererModeleContrat(const QString& CodeDossier, const QString& IdentifiantModele, int IdContrat);
    void SauverModeleDossier(const QString& CodeDossier, const QString& IdentifiantModele, const QString& Fichier);
    void SauverModeleCabinet(int AdrIdDossierLieCabinet, const QString& IdentifiantModele, const QString& Fichier);
    void SauverModeleContrat(const QString& CodeDossier, const QString& IdentifiantModele, const QString& Fichiers,
                             int IdContrat);
    QString TelechargerDocumentsEtabQuenby(int idEtab, int planClass);
    // The same on that client file, chosen first: the documents never go to
    // the file the link happened to be on.
    QString TelechargerDocumentsEtabQuenby(const QString& CodeDossier, int idEtab, int planClass);
    bool ValiderTokenAsync(const QString& token);

    // Stored documents. A document of the client file with its criteria,
    // the caller's; none when the store is not connected, refuses the file
    // or does not know the document.
    std::unique_ptr<QELDocument> RecupererDocument(const QString& CodeDossier, const QString& DaaId);
    // On the document store's current client file; false when the store is
    // not connected or refuses.
    bool AffecterCritere(const QString& aDaaId, const QString& aCode, const QString& aValeur);
    bool SupprimerCritere(const QString& aDaaId, const QString& aCode);

    // Every operation below first chooses the client file in the store and
    // does nothing (answers nothing, false or an empty text) when the store
    // is not connected or refuses the file, so that another file's
    // documents are never read, changed or deleted in its place.
    //
    // Files a document for the period "YYYYMM" in the financial year of its
    // first day; the new document's id. Empty when the store is not
    // connected; raises when the store files nothing.
    QString FichierDansGED(const QString& CodeDossier, const QString& CheminFichier, const QString& PlanDeClassement,
                           const QString& Nom, const QString& Origine, const QString& Periode, const QString& Criteres);
    // The same through the component's filing window.
    QString AjouterDocumentManuel(const QString& CodeDossier, const QString& CheminFichier,
                                  const QString& PlanDeClassement, const QString& Nom, const QString& Origine,
                                  const QString& Periode, const QString& Criteres);
    // The local path of a copy of the document's file.
    QString RecupererFichierGED(const TQELDocument& Document, const QString& CodeDossier);
    bool RecupererDiffusibiliteDocument(const QString& CodeDossier, const QString& DaaId);
    // Writes only when the stored value differs.
    void ModifierDiffusibiliteDocument(const QString& CodeDossier, const QString& DaaId, bool Diffusable);
    void SupprimerDocumentGed(int DaaId, const QString& CodeDossier);

    // The payslip documents of a period "YYYYMM": all three kinds, one
    // contract's, one establishment's.
    void SupprimerBulletinsSurPeriode(const QString& CodeDossier, const QString& Periode);
    void SupprimerBulletins(const QString& CodeDossier, const QString& Periode, int IdContrat);
    void SupprimerBulletinsEtab(const QString& CodeDossier, const QString& Periode, int idEtab);
    // Through the payroll link (EQELException when it refuses the file): the
    // contract ids of the file's documents of a kind, and the ids of one
    // contract's documents of a kind.
    QStringList RecupererDocumentCritereCTTQELPAIE(const QString& CodeDossier, const QString& TypeDoc);
    QStringList RecupererDocumentDaaIdAvecCritereCTTQELPAIE(const QString& CodeDossier, const QString& TypeDoc,
                                                            int IdContrat);

    // The local path of the DSN's latest stored file (the greatest id),
    // searched among the files waiting to be deposited, else in the deposit
    // history; raises when there is none.
    QString RecupererDSN(const QString& CodeDossier, qint64 IdDsn);
    // The DSN's return reports ordered by nature code; EQELException when a
    // report has no nature (code 0) or cannot be read (code 1).
    TListeCRM RecupererCRMsDepuisDSN(const QString& CodeDossier, qint64 IdDsn);
    QStringList RecupererDaaIdsCRMsDepuisDSN(const QString& CodeDossier, qint64 IdDsn);
    QStringList RecupererDaaIdsDSNs(const QString& CodeDossier, qint64 IdDsn);

    // Web-suite addresses, opened by the console in the browser; empty when
    // the suite refused.
    QString GetURLDossier(const QString& CodeDossier);
    QString GetURLSalarie(const QString& CodeDossier, int IdSalarie);
    QString GetURLContrat(const QString& CodeDossier, int IdContrat);
    QString GetURLEtablissement(const QString& CodeDossier, int IdEtablissement);
    QString GetUrlVariablesContrat(const QString& CodeDossier, int IdContrat);
    // The support request form's address; empty when the support service
    // refuses the login. Its failures are logged and raised again.
    QString GetUrlAssist();

    // A collaborator's web-suite session through a wrapper of its own (the
    // watchdog's worker thread opens one); raises when the suite refuses
    // the login. The source of sessions start-up gives the watchdog.
    static QString OuvrirSessionSuiteWeb(const TIdentificationSuite& Identification);

private:
    // Drops every object and value of an earlier login.
    void Deconnecter();
    void InitialiserApresConnexion();
    // The store on the client file; nullptr when it is not connected or
    // refuses the file.
    TIGed* GedSurDossier(const QString& CodeDossier);
    QString Classer(const QString& CodeDossier, const QString& CheminFichier, const QString& PlanDeClassement,
                    const QString& Nom, const QString& Origine, const QString& Periode, const QString& Criteres,
                    bool Manuel);
    // The filter's deletions, one after the other, the filter emptied
    // between them.
    void SupprimerBulletinsFiltres(const QString& CodeDossier, const QString& Periode,
                                   const QList<QList<std::pair<QString, QString>>>& Deletions);
    // The ids of the DSN's documents under the node the payroll link reads.
    QStringList DaaIdsSousNoeud(const QString& CodeDossier, qint64 IdDsn, const QString& Operation,
                                bool (TOrsaClientBaseQELPaie::*LireNoeud)(QString&));
    void ChargerParametres();
    // Reads the parameters when Champ is still empty, then answers it.
    const QString& Parametre(const QString& Champ);
    TIConnexion& Connexion() const;
    TOrsaClientQELPaie& Lien(const QString& Operation) const;
    // The payroll link on the client file (with optimisation).
    TOrsaClientQELPaie& LienSurDossier(const QString& Operation, const QString& CodeDossier) const;
    void PreparerSessionDossier(const QString& CodeDossier);
    QString UrlAvecVariable(const QString& CodeDossier, const QString& Prefixe, int Identifiant);

    std::unique_ptr<TIConnexion> FConnexionOrsa;
    std::unique_ptr<TIGed> FConnexionGED;
    std::unique_ptr<TTovela> FConnexionTovela;
    std::unique_ptr<TOrsaClientQELPaie> FQELPaieOrsaClient;
    bool FConnecterOrsa = false;
    bool FConnecterGED = false;
    bool FConnecterTovela = false;
    std::unique_ptr<Collaborateur> FCollab;
    QString FMotDePasse;
    QString FAdresseServeurDossiers;
    QString FAdresseServiceCalcul;
    QString FAdresseServeurCommuns;
    QString FVersionService;
    QString FVersionParametrage;
    TQELConnexionSysteme FCompteQelSys;
    QString FCodeCabinetEnCours;
};

// The server singleton's facade; nullptr when the singleton holds another
// (tests) or none.
TOrsaClientZovivivazud* ObtenirOrsaClient();
// The same, or EQELException raised on behalf of Appelant when there is none.
TOrsaClientZovivivazud& ObtenirOrsaClientCharge(const QString& Appelant);
