/*
 * Puts one facade over four wrappers: the main connection, the document store, the web suite and
 * the payroll link. A login first drops the previous one, opens the main connection, then gives
 * the same collaborator code, password, server and base to the other three. Store and payroll-link
 * operations that take a client file code select that file first. The selection is state held by
 * the wrapper, so it has to come immediately before the work that depends on it. Payroll
 * parameters are kept as a small cache, filled on first need and emptied at each login.
 */
#include "console/orsa/OrsaClientZovivivazud.h"

#include "clientbridge/wrappers/QELZendeskBase.h"
#include "console/serveur/ServeurQELPaie.h"
#include "data/bdd/CryptageMotDePasse.h"
#include "data/bdd/ReglagesComposantClient.h"
#include "foundation/log/QELLog.h"
#include "foundation/platform/QELVersionFichier.h"
#include "foundation/dates/QELDateHeure.h"
#include "foundation/runtime/QELException.h"
#include "foundation/runtime/SysUtils.h"

#include <QSet>

#include <algorithm>

TOrsaClientZovivivazud::TOrsaClientZovivivazud() = default;

TOrsaClientZovivivazud::~TOrsaClientZovivivazud()
{
    // The password does not outlive the facade.
    FMotDePasse.fill(u'\0');
    FCompteQelSys.Password.fill(u'\0');
}

// Gate for the directory calls: they reach the component through this reference, so a call made
// before any login raises EQELException instead of following a null pointer.
TIConnexion& TOrsaClientZovivivazud::Connexion() const
{
    if (!FConnexionOrsa)
        throw EQELException(Classe + QStringLiteral(".Connexion()"),
                            QStringLiteral("Aucune connexion au composant de gestion des clients."));
    return *FConnexionOrsa;
}

void TOrsaClientZovivivazud::Deconnecter()
{
    // A refused login must not leave the previous collaborator's store, web
    // suite or payroll link answering in his name.
    FConnecterOrsa = false;
    // Flags and objects must go down together. AffecterCritere and SupprimerCritere test
    // FConnecterGED alone before using FConnexionGED, so a flag left up over a reset pointer would
    // make them follow a null pointer.
    FConnecterGED = false;
    FConnecterTovela = false;
    FConnexionGED.reset();
    FConnexionTovela.reset();
    FQELPaieOrsaClient.reset();
    FConnexionOrsa.reset();
    FCollab.reset();
    // Overwritten before being cleared, since clear() alone gives up the buffer without touching
    // its characters.
    FMotDePasse.fill(u'\0');
    FMotDePasse.clear();
    FCompteQelSys.Password.fill(u'\0');
    FCompteQelSys = TQELConnexionSysteme();
    // Emptied here as well as in InitialiserApresConnexion, because a refused login never gets
    // that far and would keep the addresses of the earlier one. The current firm's code is not
    // among these values: SetCodeCabinetEnCours sets it and it stays across logins.
    FAdresseServeurDossiers.clear();
    FAdresseServiceCalcul.clear();
    FAdresseServeurCommuns.clear();
    FVersionService.clear();
    FVersionParametrage.clear();
}

// The collaborator and the password are stored before InitialiserApresConnexion, which reads both
// to open the other wrappers. On refusal the method returns before that call, so EstConnecte()
// still answers false after the reset done by Deconnecter.
bool TOrsaClientZovivivazud::Connecter(const QString& UserName, const QString& Password, const QString& Adresse,
                                       const QString& NomBaseOrsa)
{
    Deconnecter();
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
    Deconnecter();
    FConnexionOrsa = std::make_unique<TIConnexion>();
    if (!FConnexionOrsa->ConnectAvecIHM(UserName, Adresse, NomBaseOrsa, TitreConnexion))
        return false;
    FCollab = FConnexionOrsa->GetCollab();
    // No password is passed to this method, yet the wrappers opened next need one in plain text,
    // so it is recovered from the encrypted one on the collaborator's record. Without a
    // collaborator it stays empty, as does CodeCollab().
    FMotDePasse = FCollab ? DecrypterMotDePasseAuto(FCollab->MotpasseCrypte(), ReglagesComposantClient::CleLancement())
                          : QString();
    InitialiserApresConnexion();
    return true;
}

// Shared end of both logins. It relies on FConnexionOrsa, FCollab and FMotDePasse being set
// already. Server and base are asked back from the connection rather than taken from the login's
// arguments, so the other wrappers work with the values the connection itself holds.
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
    // The object is kept even when the store refuses. A non-null FConnexionGED therefore does not
    // mean a usable store; the flag says that.
    FConnecterGED = FConnexionGED->Connecter(collab, FMotDePasse, serveur, base);
    FConnexionTovela = std::make_unique<TTovela>();
    FConnecterTovela = FConnexionTovela->Connecter(collab, FMotDePasse, serveur, base);
    // The link is only constructed here and has no flag of its own. DaaIdsSousNoeud asks it
    // whether it is connected and connects it when it is not.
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
    // Unlike the calls that go through Connexion(), this one and GetBaseOrsa answer an empty text
    // when there is no connection, so they can be read before login.
    return FConnexionOrsa ? FConnexionOrsa->GetServeur() : QString();
}

QString TOrsaClientZovivivazud::GetBaseOrsa() const
{
    return FConnexionOrsa ? FConnexionOrsa->GetDatabase() : QString();
}

// Payroll parameters.

void TOrsaClientZovivivazud::ChargerParametres()
{
    // One request fills all five fields, so reading any one parameter also saves the request for
    // the others that came back non-empty. The answer depends on the current firm's code at the
    // moment of the call.
    if (!FConnecterOrsa || !FQELPaieOrsaClient)
        throw EQELException(Classe + QStringLiteral(".ChargerParametres()"),
                            QStringLiteral("Impossible de charger les paramètres sans s'être préalablement connecté"));
    const std::unique_ptr<QELPaieParametres> parametres = FQELPaieOrsaClient->RecupererParametres(FCodeCabinetEnCours);
    // No parameters for this firm: the fields keep their values, so the one that triggered the
    // load stays empty and its next read asks again.
    if (!parametres)
        return;
    FAdresseServeurDossiers = parametres->AdresseServeurDossiers();
    FAdresseServiceCalcul = parametres->AdresseServiceCalcul();
    FAdresseServeurCommuns = parametres->AdresseServeurCommuns();
    FVersionService = parametres->VersionService();
    FVersionParametrage = parametres->VersionParametrage();
}

// Champ must be one of the five cached members, not a copy. ChargerParametres writes to the
// members, and the reference sees the new value when it is returned. For example,
// AdresseServeurDossiers() passes an empty FAdresseServeurDossiers, the load fills it, and the
// same reference then yields the address.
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
    // Both arguments narrow the answer: the payroll product, number 4, and the current firm.
    // SetCodeCabinetEnCours therefore has to be called before this and before
    // RecupererPortefeuilleProduction.
    return Connexion().DossiersAutorisesProduction(CodeProduitPaie, FCodeCabinetEnCours);
}

TArrayOfIDossier TOrsaClientZovivivazud::RecupererPortefeuilleProduction()
{
    return Connexion().PortefeuilleProduction(CodeProduitPaie, FCodeCabinetEnCours);
}

// Several client files can belong to one company. The set remembers the codes already taken, while
// the array keeps the order: files of companies A, B, A give A, B.
TArrayOfQELSociete TOrsaClientZovivivazud::Cabinets()
{
    TArrayOfQELSociete cabinets;
    QSet<QString> vus;
    for (const TypeIDossier& d : GetDossiersAutorises()) {
        // A file without a company has no code to compare and is left out.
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
    // An unknown client file gives an empty array, the same answer as a file without banks; before
    // login Connexion() raises instead.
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
    // Asked of the main connection and not of the web-suite wrapper, so the answer does not depend
    // on the suite having accepted the login.
    return Connexion().RecupererVersionProduit(CodeProduitTovela);
}

// Payroll link.

TOrsaClientQELPaie& TOrsaClientZovivivazud::Lien(const QString& Operation) const
{
    // Operation is the caller's method name and serves only the error's source, for instance
    // "TOrsaClientZovivivazud.ValiderTokenAsync()". A caller that is renamed must change the text
    // it passes too.
    if (!FQELPaieOrsaClient)
        throw EQELException(Classe + u'.' + Operation + QStringLiteral("()"),
                            QStringLiteral("Le lien paie n'est pas ouvert : aucun collaborateur n'est connecté."));
    return *FQELPaieOrsaClient;
}

// Selects the file, then returns the link for the one operation that follows. The reference
// belongs to the facade and ends with the next login, so callers use it at once and do not keep
// it. The selection remains in force after they return.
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
    // A firm's model is designated by AdrIdDossierLieCabinet, so no client file is selected and
    // the link's current selection is left as it was. SauverModeleCabinet works the same way.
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

QString TOrsaClientZovivivazud::TelechargerDocumentsEtabQuenby(const QString& CodeDossier, int idEtab, int planClass)
{
    return LienSurDossier(QStringLiteral("TelechargerDocumentsEtabQuenby"), CodeDossier)
        .TelechargerDocumentsEtabQuenby(idEtab, planClass);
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
    // No client file is chosen here, unlike in the operations that take its code: the criterion is
    // written on whichever file the store was last set to. The flag is tested first because it is
    // raised only once the object exists, which makes the call through the pointer valid.
    return FConnecterGED && FConnexionGED->AffecterCritere(aDaaId, aCode, aValeur);
}

bool TOrsaClientZovivivazud::SupprimerCritere(const QString& aDaaId, const QString& aCode)
{
    return FConnecterGED && FConnexionGED->SupprimerCritere(aDaaId, aCode);
}

// Every call selects the file again, even if the store is already on it, because another operation
// may have moved the store in between. The pointer is lent: the facade owns the store and replaces
// it at the next login.
TIGed* TOrsaClientZovivivazud::GedSurDossier(const QString& CodeDossier)
{
    if (!FConnecterGED || !FConnexionGED || !FConnexionGED->DefinirCodeDossier(CodeDossier))
        return nullptr;
    return FConnexionGED.get();
}

// Common path of automatic and manual filing. A store that is not connected gives an empty id,
// whereas a refused file or a document not stored raises, so callers have both outcomes to handle.
QString TOrsaClientZovivivazud::Classer(const QString& CodeDossier, const QString& CheminFichier,
                                        const QString& PlanDeClassement, const QString& Nom, const QString& Origine,
                                        const QString& Periode, const QString& Criteres, bool Manuel)
{
    if (!FConnecterGED || !FConnexionGED)
        return QString();
    // The numbers are positions in the argument list below: 0 is the line break, used twice, 1 the
    // document's name and 2 the store's message.
    const QString texte = Manuel
        ? QStringLiteral("Erreur lors de l'envoie manuel du document dans la GED: %0:s %1:s %0:s %2:s")
        : QStringLiteral("Erreur lors de l'envoie du document dans la GED: %0:s %1:s %0:s %2:s");
    // A lambda, so that the message is read from the store at the moment of failure and describes
    // the call that has just failed. Its use of FConnexionGED relies on the test at the top of the
    // method.
    const auto echec = [&] {
        return Exception(Format(texte, {QStringLiteral("\r\n"), Nom, FConnexionGED->MessageErreur()}));
    };
    // Filed in the file chosen before, the document would be lost to this
    // one.
    TIGed* ged = GedSurDossier(CodeDossier);
    if (!ged)
        throw echec();
    // The period has no day, so "01" completes it: "202403" becomes "20240301", the date whose
    // financial year is asked for. The file must be selected already, as the question goes to the
    // store on that file.
    const QString exercice = ged->RecupererAnneeExercice(Periode + QStringLiteral("01"));
    const QString id = Manuel
        ? ged->AjouterDocumentManuel(CheminFichier, PlanDeClassement, Nom, Origine, exercice, Criteres, 0, Now(), false,
                                     false)
        : ged->AjouterDocumentAuto(CheminFichier, PlanDeClassement, Nom, Origine, exercice, Criteres, 0, Now(), false);
    // An empty id is how the store reports that nothing was filed; it is turned into an exception
    // here so that it cannot be mistaken for the empty answer of an unconnected store.
    if (id.isEmpty())
        throw echec();
    return id;
}

QString TOrsaClientZovivivazud::FichierDansGED(const QString& CodeDossier, const QString& CheminFichier,
                                               const QString& PlanDeClassement, const QString& Nom,
                                               const QString& Origine, const QString& Periode, const QString& Criteres)
{
    return Classer(CodeDossier, CheminFichier, PlanDeClassement, Nom, Origine, Periode, Criteres, false);
}

QString TOrsaClientZovivivazud::AjouterDocumentManuel(const QString& CodeDossier, const QString& CheminFichier,
                                                      const QString& PlanDeClassement, const QString& Nom,
                                                      const QString& Origine, const QString& Periode,
                                                      const QString& Criteres)
{
    return Classer(CodeDossier, CheminFichier, PlanDeClassement, Nom, Origine, Periode, Criteres, true);
}

QString TOrsaClientZovivivazud::RecupererFichierGED(const TQELDocument& Document, const QString& CodeDossier)
{
    TIGed* ged = GedSurDossier(CodeDossier);
    // The id is converted to a number only once the store is on the file; without a store its text
    // is not even looked at.
    return ged ? ged->TrouverDocument(StrToInt(Document.DaaId)) : QString();
}

bool TOrsaClientZovivivazud::RecupererDiffusibiliteDocument(const QString& CodeDossier, const QString& DaaId)
{
    TIGed* ged = GedSurDossier(CodeDossier);
    if (!ged)
        return false;
    const std::unique_ptr<QELDocument> document = ged->RecupererInfoDocument(DaaId);
    // False covers three cases: the document is not to be shared, it is unknown, or the store is
    // unavailable. A caller that must tell them apart needs RecupererDocument.
    return document && document->Diffusable();
}

void TOrsaClientZovivivazud::ModifierDiffusibiliteDocument(const QString& CodeDossier, const QString& DaaId,
                                                           bool Diffusable)
{
    TIGed* ged = GedSurDossier(CodeDossier);
    if (!ged)
        return;
    const std::unique_ptr<QELDocument> document = ged->RecupererInfoDocument(DaaId);
    // An unknown document and one that already has the wanted value both end here, without a
    // write.
    if (!document || document->Diffusable() == Diffusable)
        return;
    // Set changes only the object in memory; ModifierDocument then sends it to the store.
    document->Diffusable.Set(Diffusable);
    ged->ModifierDocument(*document);
}

void TOrsaClientZovivivazud::SupprimerDocumentGed(int DaaId, const QString& CodeDossier)
{
    if (TIGed* ged = GedSurDossier(CodeDossier))
        ged->SupprimerDocument(DaaId);
}

// Each inner list of Deletions describes one deletion, with its criteria as code and value pairs.
// The store is selected once for the whole series, and an empty Deletions deletes nothing.
void TOrsaClientZovivivazud::SupprimerBulletinsFiltres(const QString& CodeDossier, const QString& Periode,
                                                       const QList<QList<std::pair<QString, QString>>>& Deletions)
{
    TIGed* ged = GedSurDossier(CodeDossier);
    if (!ged)
        return;
    // The criterion PERIODE is written "MM/YYYY".
    const QString p = Periode.mid(4, 2) + u'/' + Periode.left(4);
    QELFiltreCritere filtre;
    for (const QList<std::pair<QString, QString>>& criteres : Deletions) {
        // Emptied at each turn, otherwise the document kind of the previous deletion would remain
        // beside the new one. PERIODE is added back each time, and it would be the sole criterion
        // if an inner list were empty, so each list should carry at least a document kind.
        filtre.ViderFiltreCriteres();
        filtre.AjouterCritere(QStringLiteral("PERIODE"), p);
        for (const auto& [code, valeur] : criteres)
            filtre.AjouterCritere(code, valeur);
        ged->SupprimerDocumentsAvecFiltreCritere(filtre);
    }
}

void TOrsaClientZovivivazud::SupprimerBulletinsSurPeriode(const QString& CodeDossier, const QString& Periode)
{
    // Three separate deletions, one per kind, because the criteria put in one filter describe the
    // same document and a payslip document has one kind.
    SupprimerBulletinsFiltres(CodeDossier, Periode,
                              {{{NomsGed::CritereTypeDocument, TypeDocBulletin}},
                               {{NomsGed::CritereTypeDocument, TypeDocBulletinDetaille}},
                               {{NomsGed::CritereTypeDocument, TypeDocBulletinsEtab}}});
}

void TOrsaClientZovivivazud::SupprimerBulletins(const QString& CodeDossier, const QString& Periode, int IdContrat)
{
    // The criteria are texts, so the contract number is converted. Only two kinds are covered: the
    // establishment-wide documents are left to SupprimerBulletinsEtab.
    const QString contrat = QString::number(IdContrat);
    SupprimerBulletinsFiltres(
        CodeDossier, Periode,
        {{{NomsGed::CritereTypeDocument, TypeDocBulletin}, {NomsGed::CritereContratPaie, contrat}},
         {{NomsGed::CritereTypeDocument, TypeDocBulletinDetaille}, {NomsGed::CritereContratPaie, contrat}}});
}

void TOrsaClientZovivivazud::SupprimerBulletinsEtab(const QString& CodeDossier, const QString& Periode, int idEtab)
{
    // A single deletion with two criteria besides the period: the kind and the establishment.
    // Establishment 7 in "202403" gives PERIODE "03/2024" and ETAB "7".
    SupprimerBulletinsFiltres(
        CodeDossier, Periode,
        {{{NomsGed::CritereTypeDocument, TypeDocBulletinsEtab}, {QStringLiteral("ETAB"), QString::number(idEtab)}}});
}

QStringList TOrsaClientZovivivazud::RecupererDocumentCritereCTTQELPAIE(const QString& CodeDossier,
                                                                       const QString& TypeDoc)
{
    // The link first: without one, nothing is asked of the component.
    TOrsaClientQELPaie& lien = LienSurDossier(QStringLiteral("RecupererDocumentCritereCTTQELPAIE"), CodeDossier);
    QELFiltreCritere filtre;
    filtre.AjouterCritere(NomsGed::CritereTypeDocument, TypeDoc);
    return lien.GetDocumentsCritereCTTQELPAIE(filtre);
}

QStringList TOrsaClientZovivivazud::RecupererDocumentDaaIdAvecCritereCTTQELPAIE(const QString& CodeDossier,
                                                                                const QString& TypeDoc, int IdContrat)
{
    TOrsaClientQELPaie& lien =
        LienSurDossier(QStringLiteral("RecupererDocumentDaaIdAvecCritereCTTQELPAIE"), CodeDossier);
    QELFiltreCritere filtre;
    filtre.AjouterCritere(NomsGed::CritereTypeDocument, TypeDoc);
    // The kind travels in the filter while the contract is passed apart, as a number.
    return lien.GetDocumentDaaIdAvecCritereCTTQELPAIE(filtre, IdContrat);
}

// Works in two stages: the payroll link, set on the client file, tells which node to look under,
// then the document store, set on the same file, lists the documents there that carry the DSN's
// id. LireNoeud is the link method that reads the node, which lets return reports and DSN files
// share this path.
QStringList TOrsaClientZovivivazud::DaaIdsSousNoeud(const QString& CodeDossier, qint64 IdDsn, const QString& Operation,
                                                    bool (TOrsaClientBaseQELPaie::*LireNoeud)(QString&))
{
    TOrsaClientQELPaie& lien = LienSurDossier(Operation, CodeDossier);
    // InitialiserApresConnexion builds the link without connecting it, so the first read of a node
    // may have to do so.
    if (!lien.EstConnecte())
        lien.Connecter();
    QString noeud;
    // A node that cannot be read raises, because an empty list would look like a DSN without
    // documents.
    if (!(lien.*LireNoeud)(noeud))
        throw EQELException(Classe + u'.' + Operation + QStringLiteral("()"),
                            lien.MessageErreur() + u'/' + lien.MessageErreurComplet());
    TIGed* ged = GedSurDossier(CodeDossier);
    // An unavailable store, on the other hand, gives an empty list.
    if (!ged)
        return {};
    QELFiltreCritere filtre;
    filtre.AjouterCritere(NomsGed::CritereDsnId, QString::number(IdDsn));
    return ged->GetDocumentsAvecFiltreCritere(filtre, noeud);
}

QStringList TOrsaClientZovivivazud::RecupererDaaIdsCRMsDepuisDSN(const QString& CodeDossier, qint64 IdDsn)
{
    return DaaIdsSousNoeud(CodeDossier, IdDsn, QStringLiteral("RecupererDaaIdsCRMsDepuisDSN"),
                           &TOrsaClientBaseQELPaie::RecupererKemogedidCRMs);
}

QStringList TOrsaClientZovivivazud::RecupererDaaIdsDSNs(const QString& CodeDossier, qint64 IdDsn)
{
    const QString operation = QStringLiteral("RecupererDaaIdsDSNs");
    // Looks first among the files still to be deposited. The deposit history is read only when
    // nothing is found there, so the ids of the two places are never mixed. The second pass
    // selects the file again in the link and in the store.
    const QStringList ids =
        DaaIdsSousNoeud(CodeDossier, IdDsn, operation, &TOrsaClientBaseQELPaie::RecupererKemogedIdDSNADeposer);
    if (!ids.isEmpty())
        return ids;
    return DaaIdsSousNoeud(CodeDossier, IdDsn, operation, &TOrsaClientBaseQELPaie::RecupererKemogedIdDSNHistoDepot);
}

QString TOrsaClientZovivivazud::RecupererDSN(const QString& CodeDossier, qint64 IdDsn)
{
    const QStringList ids = RecupererDaaIdsDSNs(CodeDossier, IdDsn);
    // A store that is unavailable ends here as well, since DaaIdsSousNoeud then answers an empty
    // list for both nodes.
    if (ids.isEmpty())
        throw Exception(Format(QStringLiteral("Erreur, aucun document DSN en GED pour la DSN : %d "), {IdDsn}));
    // The latest is the greatest id as a number: as texts "9" would pass
    // "10" and an older file be sent.
    qint64 dernier = StrToInt64(ids.first());
    for (const QString& id : ids)
        dernier = std::max(dernier, StrToInt64(id));
    TIGed* ged = GedSurDossier(CodeDossier);
    // The file is selected again for the download, and a refusal at this point gives an empty path
    // rather than an exception.
    return ged ? ged->TrouverDocument(static_cast<int>(dernier)) : QString();
}

TOrsaClientZovivivazud::TListeCRM TOrsaClientZovivivazud::RecupererCRMsDepuisDSN(const QString& CodeDossier,
                                                                                 qint64 IdDsn)
{
    const QString source = Classe + QStringLiteral(".RecupererCRMsDepuisDSN()");
    const QStringList ids = RecupererDaaIdsCRMsDepuisDSN(CodeDossier, IdDsn);
    TListeCRM liste;
    // With no report to read, the store is not even asked to change file.
    TIGed* ged = ids.isEmpty() ? nullptr : GedSurDossier(CodeDossier);
    if (!ged)
        return liste;
    IEcransDsn& ecrans = TEcransDsn::Ecrans();
    QString courant;
    try {
        for (const QString& id : ids) {
            // Kept outside the loop's scope so that the handler below can name the document being
            // read when something failed.
            courant = id;
            TCRM crm;
            crm.NomFichier = ged->TrouverDocument(StrToInt(id));
            // Criteria come in no assumed order and unknown codes are passed over. If a code
            // appears twice, the later value replaces the earlier one.
            for (const std::shared_ptr<QELCritere>& critere : ged->RecupererCriteresDocument(StrToInt(id))) {
                const QString code = critere->Code();
                const QString valeur = critere->Valeur();
                if (code == NomsGed::CritereCaisseId) {
                    crm.CodeOPS = valeur;
                } else if (code == NomsGed::CritereDelegation) {
                    crm.Delegataire = valeur;
                } else if (code == NomsGed::CritereNature) {
                    crm.CodeNature = valeur;
                    // The nature code gives two fields: the code itself, used later for the check
                    // and the sort, and the report type that the screens' table associates with
                    // it.
                    crm.TypeCR = ecrans.RecupererTypeCRNature(valeur);
                } else if (code == NomsGed::CritereStatut) {
                    // This criterion holds a code; the table turns it into a state.
                    crm.Statut = ecrans.RecupererEtatEnvoi(valeur);
                } else if (code == NomsGed::CritereDatePublication && !valeur.isEmpty()) {
                    // An empty date is not converted, so the field keeps its starting value of 0.
                    crm.DatePublication = QELDateHeure::ConvertirChaineDateHeureBaseEnDateTime(valeur);
                } else if (code == NomsGed::CritereDateProduction && !valeur.isEmpty()) {
                    crm.DateProduction = QELDateHeure::ConvertirChaineDateHeureBaseEnDateTime(valeur);
                }
            }
            // Checked once all the criteria are read, since the nature may come last. One report
            // without a nature raises and abandons the whole list, so callers never receive a
            // partial one.
            if (crm.CodeNature.trimmed().isEmpty())
                throw EQELException(source,
                                    Format(QStringLiteral("Le critère de production de la nature du document est "
                                                          "introuvable pour un document de la DSN #%d"),
                                           {IdDsn}));
            liste.append(crm);
        }
    } catch (const EQELException&) {
        // The missing nature raised above already carries its own source and text. Without this
        // handler, the next one would wrap it as a read failure with code 1.
        throw;
    } catch (const std::exception& e) {
        // An Exception carries its text as a QString; for other standard exceptions only what() is
        // available, read as UTF-8.
        const QString message = dynamic_cast<const Exception*>(&e) ? static_cast<const Exception&>(e).Message()
                                                                   : QString::fromUtf8(e.what());
        throw EQELException(
            source,
            Format(QStringLiteral("Echec lors de la récupération des documents depuis le daaid %s (%s)"),
                   {courant, message}),
            1);
    }
    // Codes are compared as text. The sort is stable, so reports of the same nature stay in the
    // order in which the store listed their ids.
    std::stable_sort(liste.begin(), liste.end(),
                     [](const TCRM& A, const TCRM& B) { return A.CodeNature < B.CodeNature; });
    return liste;
}

// Web suite.

void TOrsaClientZovivivazud::PreparerSessionDossier(const QString& CodeDossier)
{
    if (!FConnexionTovela)
        return;
    // Cleared first, as the wrapper serves one address after another: a PAIEORIEL left from an
    // employee's address would otherwise go along with the plain address of the next client file.
    FConnexionTovela->SupprimeVariablesSession();
    FConnexionTovela->SetCodeDossier(CodeDossier);
    const std::unique_ptr<Dossier> dossier = RecupererDossierComplet(CodeDossier);
    // An unknown client file does not stop the preparation; ADR_ID is then sent empty.
    FConnexionTovela->AjouteVariableSession(QStringLiteral("ADR_ID"), dossier ? dossier->adrid() : QString());
    FConnexionTovela->AjouteVariableSession(QStringLiteral("CMD"), QStringLiteral("QELPAIE"));
}

QString TOrsaClientZovivivazud::GetURLDossier(const QString& CodeDossier)
{
    // The wrapper is created at login, so before one there is no address to give and the answer is
    // an empty text.
    if (!FConnexionTovela)
        return QString();
    PreparerSessionDossier(CodeDossier);
    return FConnexionTovela->GenereSessionCollab(CodeCollab());
}

// Shared by the four addresses that lead to a precise item; they differ only in the prefix.
QString TOrsaClientZovivivazud::UrlAvecVariable(const QString& CodeDossier, const QString& Prefixe, int Identifiant)
{
    if (!FConnexionTovela)
        return QString();
    PreparerSessionDossier(CodeDossier);
    // Added after PreparerSessionDossier, which empties the session variables, and before the
    // session is generated from them. GetURLSalarie for employee 12 sends "SALARIE-12",
    // GetURLContrat for contract 12 sends "CONTRAT-12".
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
    // Declared outside the try so that the handler can still ask it for its full message. It stays
    // null if its construction fails, which the handler tests.
    std::unique_ptr<TQELZendeskBase> zendesk;
    try {
        zendesk = std::make_unique<TQELZendeskBase>();
        // Opens its own connection for each request, with the login values kept by the facade. A
        // refused login is an expected answer, returned empty and not logged.
        if (!zendesk->Connecter(CodeCollab(), FMotDePasse, GetAdresseOrsa(), GetBaseOrsa()))
            return QString();
        const QString url = zendesk->RecupererUrlFormulaire(
            CodeLogicielAssistance, QELVersionFichier::ObtenirChaine(qelfvfMajMinSsVerConstr), QString(), QString());
        // Once the login is accepted, a missing address is a failure: it raises with the service's
        // message.
        if (url.isEmpty())
            throw EQELException(Classe + QStringLiteral(".GetUrlAssist()"), zendesk->MessageErreur());
        return url;
    } catch (const Exception&) {
        QELLog::SignalerSansEchec(
            QStringLiteral("Erreur lors de la récupération de l'url d'accès au formulaire de demande d'assitance. \r\n")
            + (zendesk ? zendesk->MessageErreurComplet() : QString()));
        // Thrown again as it is, so the caller still receives the original exception after the log
        // entry.
        throw;
    }
}

// Static, with a wrapper local to the call: it reads no member of the facade, needs no earlier
// login there and leaves the session variables of FConnexionTovela untouched. Everything it needs
// comes in Identification.
QString TOrsaClientZovivivazud::OuvrirSessionSuiteWeb(const TIdentificationSuite& Identification)
{
    TQELTovelaBase suite;
    if (!suite.Connecter(Identification.CodeCollab, Identification.MdpCollab, Identification.Hote, Identification.Base))
        throw EQELException(Classe + QStringLiteral(".OuvrirSessionSuiteWeb()"), suite.MessageErreurComplet());
    return suite.GenereSessionCollab(Identification.CodeCollab);
}

TOrsaClientZovivivazud* ObtenirOrsaClient()
{
    // dynamic_cast gives nullptr for a null pointer as for an object of another type, so one test
    // by the caller covers both.
    return dynamic_cast<TOrsaClientZovivivazud*>(ObtenirServeurQELPaie().DllOrsa());
}

TOrsaClientZovivivazud& ObtenirOrsaClientCharge(const QString& Appelant)
{
    // For callers that cannot go on without the facade. Appelant becomes the source of the error,
    // which then points to the caller and not to this function.
    if (TOrsaClientZovivivazud* facade = ObtenirOrsaClient())
        return *facade;
    throw EQELException(Appelant, QStringLiteral("Le composant de gestion des clients n'est pas chargé."));
}
