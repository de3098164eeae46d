#pragma once
// The component's other records: activity, system account, decoded
// connection string, company, production environment and stored document,
// with the fixed names the program uses in the document store.

#include "clientbridge/proxies/QELOrsaClientCOM.h"

#include <QList>
#include <QString>

#include <memory>

struct TypeActivite
{
    QString Code;
    QString Libelle;
};
using TArrayOfActivite = QList<TypeActivite>;

// The system account of the databases.
struct TQELConnexionSysteme
{
    QString Login;
    QString Password;
};

// A decoded connection string.
struct TQELChaineCnxAES128
{
    QString Login;
    QString MotDePasse;
    QString Serveur;
    QString BDD;
    QString CodeDossier;
};

struct TQELSociete
{
    QString Code;
    QString CodeTitre;
    QString Nom;
    QString Adresse1;
    QString Adresse2;
    QString Adresse3;
    QString CodePostal;
    QString Ville;
    QString Responsable;
    QString Telephone1;
    QString Telephone2;
    QString Fax;
    QString Email;
    QString Web;
    QString Memo;
    QString CodeNAF;
    QString CodeJuridique;
    QString Siret;
    QString NUMRC;
    QString NumeroTVA;
    QString CodeProductionDareze;
};
using TArrayOfQELSociete = QList<TQELSociete>;

// Twenty texts of the company; CodeProductionDareze is left as it is.
void ConvertirSocieteEnEnreg(Societe& ProxySociete, TQELSociete& Enreg);

struct TQELEnvironnement
{
    QString Numero;
    QString Libelle;
    QString CodeCabDareze;
    QString CodeCabPaie;
    QString SrvSQLCommuns;
    QString SrvSQLDossiers;
    QString JsonConfig;
    QString WinProgramme;
    QString WinCommun;
    QString WinDareze;
    QString WinPaie;
    QString WinGestCab;
    QString WinEtats;
    QString WinImages;
    QString WinTransfert;
    QString WinTemporaire;
    QString WinCorvenak;
    bool WinConfigMaj = false;
    bool WinRecupParamPerso = false;
    QString DOSProgramme;
    QString DOSCommun;
    QString DOSDareze;
    QString DOSPaie;
    QString DOSGestCab;
    QString DOSTemporaire;
    QString DOSRevAO;
    qint32 ProgrammeGED = 0;
    QString NovaxelDossier;
    QString NovaxelUtilMdp;
    QString NovaxelRechercheDossier;
    QString NovaxelNovaPilote;
    QString NovaxelSQL;
    QString GedOrielServeur;
    QString GedOrielBase;
    bool GedOrielForcerCodeCabinet = false;
    QString ImageDeFond;
    bool VerifierMiseAJour = false;
    QString OrsaPaieCheminEnv;
    bool EstDeployeDansOrsaClient = false;
    QString SrvSQLCommunsPaie;
    QString SrvSQLDossiersPaie;
    QString SrvSQLSarlune;
};

// The seven fields the program reads of an environment; the others stay
// empty.
void ConvertirEnvironnementEnEnreg(QELEnvironnement& ProxyEnvironnement, TQELEnvironnement& Enreg);

struct TQELDocument
{
    QString KemogedId;
    QString DocNom;
    QString Origine;
    QString ExoCode;
    QString Sujet;
    QString Commentaire;
    QString MotsClefs;
    QString NiveauArchive;
    QString Chiffre;
    bool Diffusable = false;
    qint32 ITypeSignature = 0;
    QString DaaId;
    QString ColCode;
    QString DateCreation;

    bool operator==(const TQELDocument&) const = default;

    // The empty document.
    static TQELDocument Create() { return {}; }
    // Filled from a filed document; no proxy gives the empty document. The
    // proxy stays the caller's.
    static TQELDocument Create(QELDocument* Proxy);
};

using TArrayOfQELCritere = QList<std::shared_ptr<QELCritere>>;

// The filter taken by the filtered client-file list.
class TQELFiltreDossier : public QELFiltreDossier
{ };

// The fixed names of the document store: criterion codes, document models
// and model owners.
namespace NomsGed {
inline const QString CritereTypeDocument = QStringLiteral("TYPEDOC");
inline const QString CritereContratPaie = QStringLiteral("CTTQELPAIE");
inline const QString CritereDsnId = QStringLiteral("DSN_ID");
inline const QString CritereFluxId = QStringLiteral("FLUX_ID");
inline const QString CritereStatut = QStringLiteral("STATUT");
inline const QString CritereCaisseId = QStringLiteral("CAISSE_ID");
inline const QString CritereDelegation = QStringLiteral("DELEG");
inline const QString CritereNature = QStringLiteral("NATURE");
inline const QString CritereDatePublication = QStringLiteral("DATE_PUBL");
inline const QString CritereDateProduction = QStringLiteral("DATE_PROD");
inline const QString ModeleSoldeToutCompte = QStringLiteral("SOLDE_TOUT_COMPTE");
inline const QString ModeleCertificatTravail = QStringLiteral("CERTIFICAT_TVL");
inline const QString ModeleCertificatTravailPrevoyance = QStringLiteral("CERTIFICAT_TVL_PREV");
inline const QString ModeleCertificatTravailMutuelle = QStringLiteral("CERTIFICAT_TVL_MUT");
inline const QString ModeleCertificatTravailSansPortabilite = QStringLiteral("CERTIFICAT_TVL_SANS_PORT");
inline const QString ModeleContratCdiTempsPartiel = QStringLiteral("CONTRAT_CDI_TEMPS_PARTIEL");
inline const QString ModeleContratCdiTempsPlein = QStringLiteral("CONTRAT_CDI_TEMPS_PLEIN");
inline const QString ModeleContratCddTempsPlein = QStringLiteral("CONTRAT_CDD_TEMPS_PLEIN");
inline const QString ModeleContratCddTempsPartiel = QStringLiteral("CONTRAT_CDD_TEMPS_PARTIEL");
inline const QString ModeleCourrierReprise = QStringLiteral("COURRIER_REPRISE");
inline const QString ProprietaireCabinet = QStringLiteral("CABINET");
inline const QString ProprietaireDossier = QStringLiteral("DOSSIER");
} // namespace NomsGed
