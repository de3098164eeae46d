/*
 * Drives the payroll component through one proxy held for the wrapper's whole life. Most
 * operations connect on demand through ConnecterSiBesoin, while the node reads demand that a
 * connection and a client file were set up beforehand, and a few calls go straight to the proxy.
 * Two fields carry the state between calls: FEstConnecte, and FCodeAdresse for the selected file.
 * Selection, base creation, settings and node reads also log their outcome with the component's
 * two messages.
 */
#include "clientbridge/wrappers/OrsaClientBaseQELPaie.h"

#include "foundation/log/QELLog.h"

namespace {

// Inner quotes are doubled so that the end of the value stays visible in the log: ab"c becomes
// "ab""c". The text is taken by value because replace edits it in place.
QString Guillemets(QString Texte)
{
    return u'"' + Texte.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace

TOrsaClientBaseQELPaie::TOrsaClientBaseQELPaie() : FIOrsaQELPaie(std::make_unique<OrsaQELPaie>())
{ }

// The proxy is still alive here, as members are destroyed after this body. Deconnecter absorbs
// standard exceptions, which must not leave a destructor.
TOrsaClientBaseQELPaie::~TOrsaClientBaseQELPaie()
{
    Deconnecter();
}

QString TOrsaClientBaseQELPaie::MessageErreur() const
{
    return FIOrsaQELPaie->errMsg();
}

QString TOrsaClientBaseQELPaie::MessageErreurComplet() const
{
    return FIOrsaQELPaie->errMsgComplet();
}

bool TOrsaClientBaseQELPaie::Connecter(const QString& Utilisateur, const QString& MotDePasse, const QString& Adresse,
                                       const QString& NomBase)
{
    // The proxy takes address and base before user and password, the reverse of this method's own
    // order. Success is then read from estConnecte, so a failed attempt on a connected wrapper
    // also resets the flag to false.
    FIOrsaQELPaie->Connect(Adresse, NomBase, Utilisateur, MotDePasse, QString());
    FEstConnecte = FIOrsaQELPaie->estConnecte();
    return FEstConnecte;
}

bool TOrsaClientBaseQELPaie::Connecter()
{
    // Named locals keep four values of the same type apart: the overload below expects user,
    // password, address, base, and the compiler would not notice a swap.
    const QString adresse = AdrServeurSQL();
    const QString base = NomBaseOrsa();
    const QString motDePasse = PassUtil();
    const QString utilisateur = CodeUtil();
    return Connecter(utilisateur, motDePasse, adresse, base);
}

void TOrsaClientBaseQELPaie::Deconnecter()
{
    if (!FEstConnecte)
        return;
    // Cleared before the proxy calls, so that even if they throw the wrapper counts as
    // disconnected and a later call, such as the destructor's, does nothing.
    FEstConnecte = false;
    try {
        FIOrsaQELPaie->Deconnect();
        FIOrsaQELPaie->SupprimerConnexionsEnAttente();
    } catch (const std::exception& e) {
        QELLog::SignalerSansEchec(Classe + QStringLiteral(".Deconnecter() : ") + MessageDe(e));
    }
}

// Trusts the flag left by the last Connecter and does not question the component again; only a
// false flag leads to a connection attempt.
bool TOrsaClientBaseQELPaie::ConnecterSiBesoin()
{
    return FEstConnecte || Connecter();
}

// Reads the component's messages at the moment it is called, so build the line before making
// another proxy call. With code 0012, success and no messages, SetCodeDossier gives
// FIOrsaQELPaie.SetCodeDossier("0012") = Vrai (/). The arguments are substituted in one pass, so a
// %1 inside the code stays as it is.
QString TOrsaClientBaseQELPaie::LigneAppel(const QString& Membre, const QString& CodeAdresse, bool Resultat) const
{
    return QStringLiteral("FIOrsaQELPaie.%1(%2) = %3 (%4/%5)")
        .arg(Membre, Guillemets(CodeAdresse), Resultat ? QStringLiteral("Vrai") : QStringLiteral("Faux"),
             FIOrsaQELPaie->errMsg(), FIOrsaQELPaie->errMsgComplet());
}

bool TOrsaClientBaseQELPaie::SelectionnerDossier(const QString& PCodeAdresse, bool Optimise)
{
    if (!ConnecterSiBesoin())
        return false;
    // The shortcut needs a code that is not empty and equals the current one; with Optimise false
    // the same code is sent to the component again.
    if (!FCodeAdresse.isEmpty() && FCodeAdresse == PCodeAdresse && Optimise)
        return true;
    FCodeAdresse = PCodeAdresse;
    const bool resultat = FIOrsaQELPaie->SetCodeDossier(PCodeAdresse);
    const QString ligne = LigneAppel(QStringLiteral("SetCodeDossier"), PCodeAdresse, resultat);
    if (resultat) {
        QELLog::Ecrire(ligne);
    } else {
        // A refused code must not stay recorded, or the next optimised call with it would return
        // true without asking the component. After A1 is accepted and B2 refused, the field is
        // empty, so even A1 is sent again.
        FCodeAdresse.clear();
        QELLog::Signaler(ligne);
    }
    return resultat;
}

bool TOrsaClientBaseQELPaie::CreerOuMajBasePaie(const QString& PCodeAdresse, const QString& PeriodeSurCreation)
{
    // Selecting with Optimise true avoids resending the current file; a refusal stops here, before
    // any base is touched.
    if (!SelectionnerDossier(PCodeAdresse, true))
        return false;
    const bool resultat = FIOrsaQELPaie->creeMajBaseQELPaie(PeriodeSurCreation);
    QELLog::Ecrire(LigneAppel(QStringLiteral("CreerOuMajBasePaie"), PCodeAdresse, resultat));
    return resultat;
}

// The caller owns the result. Null means either that no connection could be made or that the
// component returned nothing; only the second case logs the line built here.
std::unique_ptr<QELPaieParametres> TOrsaClientBaseQELPaie::RecupererParametres(const QString& codeCabinet)
{
    if (!ConnecterSiBesoin())
        return nullptr;
    std::unique_ptr<QELPaieParametres> parametres = FIOrsaQELPaie->RecupererParametres(codeCabinet);
    const QString ligne = QStringLiteral("FIOrsaQELPaie.RecupererParametres() = %1 (%2/%3)")
                              .arg(parametres ? QStringLiteral("Params") : QStringLiteral("<vide>"),
                                   FIOrsaQELPaie->errMsg(), FIOrsaQELPaie->errMsgComplet());
    if (parametres)
        QELLog::Ecrire(ligne);
    else
        QELLog::Signaler(ligne);
    return parametres;
}

// Shared body of the three node reads. It neither connects nor selects a file, but refuses and
// logs when either is lacking. The output is cleared first, so a refusal never leaves the caller
// with the value of an earlier read.
bool TOrsaClientBaseQELPaie::LireNoeud(const QString& Membre, const TMethodeCT<QString()>& Lecture, QString& Kemogedid)
{
    Kemogedid.clear();
    if (!FEstConnecte) {
        QELLog::Signaler(
            QStringLiteral("La classe TQELPaieOrsaClientBase doit être connectée pour pouvoir être utilisée"));
        return false;
    }
    // A code made only of spaces counts as no file selected.
    if (FCodeAdresse.trimmed().isEmpty()) {
        QELLog::Signaler(QStringLiteral(
            "La classe TQELPaieOrsaClientBase doit être rattachée à un code dossier pour pouvoir être utilisée"));
        return false;
    }
    Kemogedid = Lecture();
    const QString erreur = FIOrsaQELPaie->errMsg();
    const QString ligne =
        QStringLiteral("FIOrsaQELPaie.%1(%2) : %3/%4").arg(Membre, Kemogedid, erreur, FIOrsaQELPaie->errMsgComplet());
    // The error message decides the result, not the value: an empty Kemogedid without a message is
    // a success, while a message gives false even if Kemogedid was filled.
    if (erreur.isEmpty())
        QELLog::Ecrire(ligne);
    else
        QELLog::Signaler(ligne);
    return erreur.isEmpty();
}

bool TOrsaClientBaseQELPaie::RecupererKemogedidCRMs(QString& Kemogedid)
{
    // The proxy member is passed uncalled, so that LireNoeud can run its checks before the
    // component is reached.
    return LireNoeud(QStringLiteral("RecupererKemogedidRetoursCRMs"), FIOrsaQELPaie->RecupererKemogedidRetoursCRMs,
                     Kemogedid);
}

bool TOrsaClientBaseQELPaie::RecupererKemogedIdDSNADeposer(QString& Kemogedid)
{
    return LireNoeud(QStringLiteral("RecupererKemogedIdDSNADeposer"), FIOrsaQELPaie->RecupererKemogedIdDSNADeposer,
                     Kemogedid);
}

bool TOrsaClientBaseQELPaie::RecupererKemogedIdDSNHistoDepot(QString& Kemogedid)
{
    return LireNoeud(QStringLiteral("RecupererKemogedIdDSNHistoDepot"), FIOrsaQELPaie->RecupererKemogedIdDSNHistoDepot,
                     Kemogedid);
}

// Forwards without the on-demand connection and logs nothing; the messages have to be read through
// MessageErreur.
void TOrsaClientBaseQELPaie::DeplacerFichierDsnDansHistoDepot(int DsnId)
{
    FIOrsaQELPaie->DeplacerFichierDsnDansHistoDepot(DsnId);
}

QString TOrsaClientBaseQELPaie::RecupererFichierStructDalBasePaie(const QString& Repertoire, const QString& NomFichier)
{
    return FIOrsaQELPaie->RecupererFichierStructDalBasePaie(Repertoire, NomFichier);
}

TQELDocument TOrsaClientBaseQELPaie::RecupererModeleDossier(const QString& IdentifiantModele)
{
    if (!ConnecterSiBesoin())
        return TQELDocument::Create();
    // The returned proxy is a temporary that lives until the end of this statement, so it is still
    // valid while Create reads it. Without a connection the caller gets the document made by
    // Create with no argument.
    return TQELDocument::Create(FIOrsaQELPaie->RecupererModeleDossier(IdentifiantModele, NiveauDossier).get());
}

TQELDocument TOrsaClientBaseQELPaie::RecupererModeleCabinet(int AdrIdDossierLieCabinet,
                                                            const QString& IdentifiantModele)
{
    if (!ConnecterSiBesoin())
        return TQELDocument::Create();
    // Firm models pass NiveauCabinet, where file and contract models both pass NiveauDossier.
    return TQELDocument::Create(
        FIOrsaQELPaie->RecupererModeleCabinet(AdrIdDossierLieCabinet, IdentifiantModele, NiveauCabinet).get());
}

TQELDocument TOrsaClientBaseQELPaie::RecupererModeleContrat(const QString& IdentifiantModele, int idContrat)
{
    if (!ConnecterSiBesoin())
        return TQELDocument::Create();
    // The level is the same as for a file model; the contract number is what narrows the request.
    return TQELDocument::Create(
        FIOrsaQELPaie->RecupererModeleContrat(IdentifiantModele, idContrat, NiveauDossier).get());
}

void TOrsaClientBaseQELPaie::SauverModeleDossier(const QString& IdentifiantModele, const QString& Fichier)
{
    // Without a connection nothing is saved, and the void return does not tell the caller so; the
    // same holds for the two other save methods.
    if (ConnecterSiBesoin())
        FIOrsaQELPaie->SauverModeleDossier(IdentifiantModele, Fichier, NiveauDossier);
}

void TOrsaClientBaseQELPaie::SauverModeleCabinet(int AdrIdDossierLieCabinet, const QString& IdentifiantModele,
                                                 const QString& Fichier)
{
    if (ConnecterSiBesoin())
        FIOrsaQELPaie->SauverModeleCabinet(AdrIdDossierLieCabinet, IdentifiantModele, Fichier, NiveauCabinet);
}

// Here the contract number comes last, after the file, whereas RecupererModeleContrat takes it
// right after the model identifier.
void TOrsaClientBaseQELPaie::SauverModeleContrat(const QString& IdentifiantModele, const QString& Fichier,
                                                 int IdContrat)
{
    if (ConnecterSiBesoin())
        FIOrsaQELPaie->SauverModeleContrat(IdentifiantModele, Fichier, IdContrat, NiveauDossier);
}

// Takes ownership of the array, which is freed once its values are in the list. A null array gives
// an empty list.
QStringList TOrsaClientBaseQELPaie::Liste(std::unique_ptr<StringArray> Tableau)
{
    return Tableau ? QStringList(Tableau->Valeurs()) : QStringList();
}

// The filter is lent to the proxy by address and stays the caller's. An empty list may mean no
// match, no array returned or no connection.
QStringList TOrsaClientBaseQELPaie::GetDocumentsCritereCTTQELPAIE(QELFiltreCritere& FiltreCritere)
{
    if (!ConnecterSiBesoin())
        return {};
    return Liste(FIOrsaQELPaie->GetDocumentsCritereCTTQELPAIE(&FiltreCritere));
}

QStringList TOrsaClientBaseQELPaie::GetDocumentDaaIdAvecCritereCTTQELPAIE(QELFiltreCritere& FiltreCritere,
                                                                          int IdContrat)
{
    if (!ConnecterSiBesoin())
        return {};
    return Liste(FIOrsaQELPaie->GetDocumentDaaIdAvecCritereCTTQELPAIE(&FiltreCritere, IdContrat));
}

// False covers both a failed connection and a token the component did not accept.
bool TOrsaClientBaseQELPaie::ValiderTokenAsync(const QString& token)
{
    // The component checks the token for a logged-in collaborator only.
    if (!ConnecterSiBesoin())
        return false;
    return FIOrsaQELPaie->ValiderTokenAsync(token);
}

// Goes straight to the proxy, with no on-demand connection and no log line.
QString TOrsaClientBaseQELPaie::TelechargerDocumentsEtabQuenby(int idEtab, int planClass)
{
    return FIOrsaQELPaie->TelechargerDocumentsEtabQuenby(idEtab, planClass);
}
