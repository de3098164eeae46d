#include "console/orsa/OrsaClientZovivivazud.h"

#include "clientbridge/wrappers/QELZendeskBase.h"
#include "console/serveur/ServeurQELPaie.h"
#include "data/bdd/CryptageMotDePasse.h"
#include "data/bdd/ReglagesComposantClient.h"
#include "foundation/log/QELLog.h"
#include "foundation/platform/QELVersionFichier.h"
#include "foundation/runtime/QELException.h"

#include <QSet>

TOrsaClientZovivivazud::TOrsaClientZovivivazud() = default;

TOrsaClientZovivivazud::~TOrsaClientZovivivazud()
{
    // The password does not outlive the facade.
    FMotDePasse.fill(u'\0');
    FCompteQelSys.Password.fill(u'\0');
}

TIConnexion& TOrsaClientZovivivazud::Connexion() const
{
    if (!FConnexionOrsa)
        throw EQELException(Classe + QStringLiteral(".Connexion()"),
                            QStringLiteral("Aucune connexion au composant de gestion des clients."));
    return *FConnexionOrsa;
}

bool TOrsaClientZovivivazud::Connecter(const QString& UserName, const QString& Password, const QString& Adresse,
                                       const QString& NomBaseOrsa)
{
    FConnecterOrsa = false;
    FConnexionOrsa = std::make_unique<TIConnexion>();
    if (!FConnexionOrsa->Connecter(UserName, Password, Adresse, NomBaseOrsa))
        return false;
    FCollab = FConnexionOrsa->GetCollab();
    FMotDePasse = Password;
    InitialiserApresConnexion();
    return true;
}

bool TOrsaClientZovivivazud::ConnecterAvecIHM(const QString& UserName, const QString& Adresse,
                                              const QString& NomBaseOrsa)
{
    FConnecterOrsa = false;
    FConnexionOrsa = std::make_unique<TIConnexion>();
    if (!FConnexionOrsa->ConnectAvecIHM(UserName, Adresse, NomBaseOrsa, TitreConnexion))
        return false;
    FCollab = FConnexionOrsa->GetCollab();
    FMotDePasse = FCollab ? DecrypterMotDePasseAuto(FCollab->MotpasseCrypte(), ReglagesComposantClient::CleLancement())
                          : QString();
    InitialiserApresConnexion();
    return true;
}

void TOrsaClientZovivivazud::InitialiserApresConnexion()
{
    FConnecterOrsa = true;
    FCompteQelSys = FConnexionOrsa->GetCompteQELSys(ReglagesComposantClient::PhraseCompteSysteme());
    const QString serveur = FConnexionOrsa->GetServeur();
    const QString base = FConnexionOrsa->GetDatabase();
    const QString collab = CodeCollab();
    // A store or web suite that refuses leaves its flag down; the login
    // itself stands.
    FConnexionGED = std::make_unique<TIGed>();
    FConnecterGED = FConnexionGED->Connecter(collab, FMotDePasse, serveur, base);
    FConnexionTovela = std::make_unique<TTovela>();
    FConnecterTovela = FConnexionTovela->Connecter(collab, FMotDePasse, serveur, base);
    FQELPaieOrsaClient = std::make_unique<TOrsaClientQELPaie>(collab, FMotDePasse, serveur, base);
    // Parameters of an earlier login are read again for this one.
    FAdresseServeurDossiers.clear();
    FAdresseServiceCalcul.clear();
    FAdresseServeurCommuns.clear();
    FVersionService.clear();
    FVersionParametrage.clear();
}

QString TOrsaClientZovivivazud::CodeCollab() const
{
    return FCollab ? FCollab->Code() : QString();
}

QString TOrsaClientZovivivazud::GetAdresseOrsa() const
{
    return FConnexionOrsa ? FConnexionOrsa->GetServeur() : QString();
}

QString TOrsaClientZovivivazud::GetBaseOrsa() const
{
    return FConnexionOrsa ? FConnexionOrsa->GetDatabase() : QString();
}

// Payroll parameters.

void TOrsaClientZovivivazud::ChargerParametres()
{
    if (!FConnecterOrsa || !FQELPaieOrsaClient)
        throw EQELException(Classe + QStringLiteral(".ChargerParametres()"),
                            QStringLiteral("Impossible de charger les paramètres sans s'être préalablement connecté"));
    const std::unique_ptr<QELPaieParametres> parametres = FQELPaieOrsaClient->RecupererParametres(FCodeCabinetEnCours);
    if (!parametres)
        return;
    FAdresseServeurDossiers = parametres->AdresseServeurDossiers();
    FAdresseServiceCalcul = parametres->AdresseServiceCalcul();
    FAdresseServeurCommuns = parametres->AdresseServeurCommuns();
    FVersionService = parametres->VersionService();
    FVersionParametrage = parametres->VersionParametrage();
}

const QString& TOrsaClientZovivivazud::Parametre(const QString& Champ)
{
    if (Champ.isEmpty())
        ChargerParametres();
    return Champ;
}

QString TOrsaClientZovivivazud::AdresseServeurDossiers()
{
    return Parametre(FAdresseServeurDossiers);
}

QString TOrsaClientZovivivazud::AdresseServiceCalcul()
{
    return Parametre(FAdresseServiceCalcul);
}

QString TOrsaClientZovivivazud::AdresseServeurCommuns()
{
    return Parametre(FAdresseServeurCommuns);
}

QString TOrsaClientZovivivazud::VersionService()
{
    return Parametre(FVersionService);
}

QString TOrsaClientZovivivazud::VersionParam()
{
    return Parametre(FVersionParametrage);
}

// Directory.

bool TOrsaClientZovivivazud::VerifierPresenceCabinet(const QString& CodeSociete)
{
    return Connexion().VerifierPresenceCabinet(CodeSociete);
}

void TOrsaClientZovivivazud::RecupererListeSocieteAutorisesCollab(const QString& CodeCollab,
                                                                  QStringList& ListeCodeEtNomARemplir,
                                                                  QStringList& ListeCodeARemplir)
{
    Connexion().RecupererListeSocieteAutorisesCollab(CodeCollab, ListeCodeEtNomARemplir, ListeCodeARemplir);
}

std::unique_ptr<Dossier> TOrsaClientZovivivazud::RecupererDossierComplet(const QString& CodeDossier)
{
    return Connexion().RecupererDossierComplet(CodeDossier);
}

std::unique_ptr<Dossier> TOrsaClientZovivivazud::RecupererDossierCabinet(const QString& CodeSociete)
{
    return Connexion().RecupererDossierCabinet(CodeSociete);
}

TArrayOfIDossier TOrsaClientZovivivazud::GetDossiersAutorises()
{
    return Connexion().DossiersAutorisesProduction(CodeProduitPaie, FCodeCabinetEnCours);
}

TArrayOfIDossier TOrsaClientZovivivazud::RecupererPortefeuilleProduction()
{
    return Connexion().PortefeuilleProduction(CodeProduitPaie, FCodeCabinetEnCours);
}

TArrayOfQELSociete TOrsaClientZovivivazud::Cabinets()
{
    TArrayOfQELSociete cabinets;
    QSet<QString> vus;
    for (const TypeIDossier& d : GetDossiersAutorises()) {
        if (!d.Societe)
            continue;
        const QString code = d.Societe->code();
        if (vus.contains(code))
            continue;
        vus.insert(code);
        TQELSociete societe;
        ConvertirSocieteEnEnreg(*d.Societe, societe);
        cabinets << societe;
    }
    return cabinets;
}

TArrayOfQelTypeBanque TOrsaClientZovivivazud::GetBanquesDossier(const QString& CodeDossier)
{
    TArrayOfQelTypeBanque banques;
    if (const std::unique_ptr<Dossier> dossier = RecupererDossierComplet(CodeDossier))
        ConvertirBanquesEnTableau(*dossier, banques);
    return banques;
}

bool TOrsaClientZovivivazud::EstConnecterTeledeclaration(const QString& AdrId)
{
    return Connexion().isConnecterTeledeclaration(AdrId);
}

QString TOrsaClientZovivivazud::VersionTovela()
{
    return Connexion().RecupererVersionProduit(CodeProduitTovela);
}

// Payroll link.

TOrsaClientQELPaie& TOrsaClientZovivivazud::Lien(const QString& Operation) const
{
    if (!FQELPaieOrsaClient)
        throw EQELException(Classe + u'.' + Operation + QStringLiteral("()"),
                            QStringLiteral("Le lien paie n'est pas ouvert : aucun collaborateur n'est connecté."));
    return *FQELPaieOrsaClient;
}

TOrsaClientQELPaie& TOrsaClientZovivivazud::LienSurDossier(const QString& Operation, const QString& CodeDossier) const
{
    TOrsaClientQELPaie& lien = Lien(Operation);
    // A refused selection may leave the component on the file chosen before,
    // whose models must not be read or overwritten in its place.
    if (!lien.SelectionnerDossier(CodeDossier, true))
        throw EQELException(Classe + u'.' + Operation + QStringLiteral("()"),
                            QStringLiteral("Le dossier %1 n'a pas pu être choisi dans le lien paie : %2")
                                .arg(CodeDossier, lien.MessageErreur()));
    return lien;
}

bool TOrsaClientZovivivazud::CreerOuMajBasePaie(const QString& PCodeAdresse, const QString& PeriodeSurCreation)
{
    return Lien(QStringLiteral("CreerOuMajBasePaie")).CreerOuMajBasePaie(PCodeAdresse, PeriodeSurCreation);
}

void TOrsaClientZovivivazud::DeplacerFichierDsnDansHistoDepot(const QString& CodeDossier, int DsnId)
{
    LienSurDossier(QStringLiteral("DeplacerFichierDsnDansHistoDepot"), CodeDossier)
        .DeplacerFichierDsnDansHistoDepot(DsnId);
}

TQELDocument TOrsaClientZovivivazud::RecupererModeleDossier(const QString& CodeDossier,
                                                            const QString& IdentifiantModele)
{
    return LienSurDossier(QStringLiteral("RecupererModeleDossier"), CodeDossier)
        .RecupererModeleDossier(IdentifiantModele);
}

TQELDocument TOrsaClientZovivivazud::RecupererModeleCabinet(int AdrIdDossierLieCabinet,
                                                            const QString& IdentifiantModele)
{
    return Lien(QStringLiteral("RecupererModeleCabinet"))
        .RecupererModeleCabinet(AdrIdDossierLieCabinet, IdentifiantModele);
}

TQELDocument TOrsaClientZovivivazud::RecupererModeleContrat(const QString& CodeDossier,
                                                            const QString& IdentifiantModele, int IdContrat)
{
    return LienSurDossier(QStringLiteral("RecupererModeleContrat"), CodeDossier)
        .RecupererModeleContrat(IdentifiantModele, IdContrat);
}

void TOrsaClientZovivivazud::SauverModeleDossier(const QString& CodeDossier, const QString& IdentifiantModele,
                                                 const QString& Fichier)
{
    LienSurDossier(QStringLiteral("SauverModeleDossier"), CodeDossier).SauverModeleDossier(IdentifiantModele, Fichier);
}

void TOrsaClientZovivivazud::SauverModeleCabinet(int AdrIdDossierLieCabinet, const QString& IdentifiantModele,
                                                 const QString& Fichier)
{
    Lien(QStringLiteral("SauverModeleCabinet")).SauverModeleCabinet(AdrIdDossierLieCabinet, IdentifiantModele, Fichier);
}

void TOrsaClientZovivivazud::SauverModeleContrat(const QString& CodeDossier, const QString& IdentifiantModele,
                                                 const QString& Fichiers, int IdContrat)
{
    LienSurDossier(QStringLiteral("SauverModeleContrat"), CodeDossier)
        .SauverModeleContrat(IdentifiantModele, Fichiers, IdContrat);
}

QString TOrsaClientZovivivazud::TelechargerDocumentsEtabQuenby(int idEtab, int planClass)
{
    return Lien(QStringLiteral("TelechargerDocumentsEtabQuenby")).TelechargerDocumentsEtabQuenby(idEtab, planClass);
}

bool TOrsaClientZovivivazud::ValiderTokenAsync(const QString& token)
{
    return Lien(QStringLiteral("ValiderTokenAsync")).ValiderTokenAsync(token);
}

// Stored documents.

std::unique_ptr<QELDocument> TOrsaClientZovivivazud::RecupererDocument(const QString& CodeDossier, const QString& DaaId)
{
    if (!FConnecterGED)
        return nullptr;
    // A refused selection may leave the store on another client file, whose
    // document of the same id must not be read (nor changed) in its place.
    if (!FConnexionGED->DefinirCodeDossier(CodeDossier))
        return nullptr;
    return FConnexionGED->RecupererInfoDocument(DaaId);
}

bool TOrsaClientZovivivazud::AffecterCritere(const QString& aDaaId, const QString& aCode, const QString& aValeur)
{
    return FConnecterGED && FConnexionGED->AffecterCritere(aDaaId, aCode, aValeur);
}

bool TOrsaClientZovivivazud::SupprimerCritere(const QString& aDaaId, const QString& aCode)
{
    return FConnecterGED && FConnexionGED->SupprimerCritere(aDaaId, aCode);
}

// Web suite.

void TOrsaClientZovivivazud::PreparerSessionDossier(const QString& CodeDossier)
{
    if (!FConnexionTovela)
        return;
    FConnexionTovela->SupprimeVariablesSession();
    FConnexionTovela->SetCodeDossier(CodeDossier);
    const std::unique_ptr<Dossier> dossier = RecupererDossierComplet(CodeDossier);
    FConnexionTovela->AjouteVariableSession(QStringLiteral("ADR_ID"), dossier ? dossier->adrid() : QString());
    FConnexionTovela->AjouteVariableSession(QStringLiteral("CMD"), QStringLiteral("QELPAIE"));
}

QString TOrsaClientZovivivazud::GetURLDossier(const QString& CodeDossier)
{
    if (!FConnexionTovela)
        return QString();
    PreparerSessionDossier(CodeDossier);
    return FConnexionTovela->GenereSessionCollab(CodeCollab());
}

QString TOrsaClientZovivivazud::UrlAvecVariable(const QString& CodeDossier, const QString& Prefixe, int Identifiant)
{
    if (!FConnexionTovela)
        return QString();
    PreparerSessionDossier(CodeDossier);
    FConnexionTovela->AjouteVariableSession(QStringLiteral("PAIEORIEL"), Prefixe + QString::number(Identifiant));
    return FConnexionTovela->GenereSessionCollab(CodeCollab());
}

QString TOrsaClientZovivivazud::GetURLSalarie(const QString& CodeDossier, int IdSalarie)
{
    return UrlAvecVariable(CodeDossier, QStringLiteral("SALARIE-"), IdSalarie);
}

QString TOrsaClientZovivivazud::GetURLContrat(const QString& CodeDossier, int IdContrat)
{
    return UrlAvecVariable(CodeDossier, QStringLiteral("CONTRAT-"), IdContrat);
}

QString TOrsaClientZovivivazud::GetURLEtablissement(const QString& CodeDossier, int IdEtablissement)
{
    return UrlAvecVariable(CodeDossier, QStringLiteral("ETABLISSEMENT-"), IdEtablissement);
}

QString TOrsaClientZovivivazud::GetUrlVariablesContrat(const QString& CodeDossier, int IdContrat)
{
    return UrlAvecVariable(CodeDossier, QStringLiteral("VARIABLES-"), IdContrat);
}

QString TOrsaClientZovivivazud::GetUrlAssist()
{
    std::unique_ptr<TQELZendeskBase> zendesk;
    try {
        zendesk = std::make_unique<TQELZendeskBase>();
        if (!zendesk->Connecter(CodeCollab(), FMotDePasse, GetAdresseOrsa(), GetBaseOrsa()))
            return QString();
        const QString url = zendesk->RecupererUrlFormulaire(
            CodeLogicielAssistance, QELVersionFichier::ObtenirChaine(qelfvfMajMinSsVerConstr), QString(), QString());
        if (url.isEmpty())
            throw EQELException(Classe + QStringLiteral(".GetUrlAssist()"), zendesk->MessageErreur());
        return url;
    } catch (const Exception&) {
        QELLog::SignalerSansEchec(
            QStringLiteral("Erreur lors de la récupération de l'url d'accès au formulaire de demande d'assitance. \r\n")
            + (zendesk ? zendesk->MessageErreurComplet() : QString()));
        throw;
    }
}

QString TOrsaClientZovivivazud::OuvrirSessionSuiteWeb(const TIdentificationSuite& Identification)
{
    TQELTovelaBase suite;
    if (!suite.Connecter(Identification.CodeCollab, Identification.MdpCollab, Identification.Hote, Identification.Base))
        throw EQELException(Classe + QStringLiteral(".OuvrirSessionSuiteWeb()"), suite.MessageErreurComplet());
    return suite.GenereSessionCollab(Identification.CodeCollab);
}

TOrsaClientZovivivazud* ObtenirOrsaClient()
{
    return dynamic_cast<TOrsaClientZovivivazud*>(ObtenirServeurQELPaie().DllOrsa());
}

TOrsaClientZovivivazud& ObtenirOrsaClientCharge(const QString& Appelant)
{
    if (TOrsaClientZovivivazud* facade = ObtenirOrsaClient())
        return *facade;
    throw EQELException(Appelant, QStringLiteral("Le composant de gestion des clients n'est pas chargé."));
}
