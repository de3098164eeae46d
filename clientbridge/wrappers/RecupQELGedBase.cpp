/*
 * Files, finds, copies, changes and deletes documents in the document store through one component
 * proxy. The four filing methods share Classer, which builds the storage request, runs the filing
 * call it is given and records the resulting node in FDernierKemoGedId. Reads mostly copy the
 * component's objects into plain records or lists that outlive them. Failure handling varies: many
 * deletions and record reads turn standard exceptions into 0 or an empty record, while the plain
 * forwarding calls let them pass.
 */
#include "clientbridge/wrappers/RecupQELGedBase.h"

#include "foundation/log/QELLog.h"
#include "foundation/runtime/SysUtils.h"
#include "foundation/text/QELChaine.h"

TRecupQELGedBase::TRecupQELGedBase() : FRecupQELGed(std::make_unique<QELGed>())
{ }

TRecupQELGedBase::~TRecupQELGedBase()
{
    // Both calls share one try block, so a failing Deconnect skips the removal of pending
    // connections. The exception is reported instead of leaving the destructor, which would end
    // the program.
    try {
        FRecupQELGed->Deconnect();
        FRecupQELGed->SupprimerConnexionsEnAttente();
    } catch (const Exception& e) {
        QELLog::SignalerSansEchec(Classe + QStringLiteral(".Destroy() : ") + e.Message());
    }
}

QString TRecupQELGedBase::MessageErreur() const
{
    return FRecupQELGed->errmsg();
}

QString TRecupQELGedBase::MessageErreurComplet() const
{
    return FRecupQELGed->errmsgcomplet();
}

bool TRecupQELGedBase::ActiverLog(const QString& Fichier, bool Reinitialiser)
{
    return FRecupQELGed->setLog(Fichier, Reinitialiser);
}

bool TRecupQELGedBase::Connecter(const QString& Utilisateur, const QString& MotDePasse, const QString& Adresse,
                                 const QString& NomBase)
{
    return FRecupQELGed->Connect(Utilisateur, MotDePasse, Adresse, NomBase);
}

bool TRecupQELGedBase::ConnecterService(const QString& Utilisateur, const QString& MotDePasse, const QString& Adresse,
                                        const QString& NomBase)
{
    return FRecupQELGed->ConnectService(Utilisateur, MotDePasse, Adresse, NomBase);
}

bool TRecupQELGedBase::DefinirCodeDossier(const QString& CodeDossier)
{
    return FRecupQELGed->SetCodeDossier(CodeDossier);
}

// Same component call as ActiverLog, with the reset flag fixed at false.
bool TRecupQELGedBase::ActiverLogs(const QString& CheminFichier)
{
    return FRecupQELGed->setLog(CheminFichier, false);
}

QString TRecupQELGedBase::RecupererAnneeExercice(const QString& DateExercice)
{
    return FRecupQELGed->getCodeExerciceFromDate(DateExercice);
}

QString TRecupQELGedBase::CreerExercice(const QString& DateFinExercice, const QString& DateDebExercice)
{
    return FRecupQELGed->creerExercice(DateFinExercice, DateDebExercice);
}

// Gives the date as twelve digits: year, month, day, hour, minute. 5 March 2024 at 09:07:45
// becomes 202403050907; seconds and milliseconds are decoded only because DecodeTime returns them,
// then dropped.
QString TRecupQELGedBase::TexteDateCreation(double DateDocument)
{
    int annee = 0, mois = 0, jour = 0, heure = 0, minute = 0, seconde = 0, milli = 0;
    DecodeDate(DateDocument, annee, mois, jour);
    DecodeTime(DateDocument, heure, minute, seconde, milli);
    // Zero padding keeps each field at a fixed width. Without it, 11 January and 1 November would
    // both write month and day as 111.
    return QStringLiteral("%1%2%3%4%5")
        .arg(annee, 4, 10, QLatin1Char('0'))
        .arg(mois, 2, 10, QLatin1Char('0'))
        .arg(jour, 2, 10, QLatin1Char('0'))
        .arg(heure, 2, 10, QLatin1Char('0'))
        .arg(minute, 2, 10, QLatin1Char('0'));
}

// Splits a text of the form code=value;code=value into pairs, in their order and with duplicates
// kept. For example, "A = 1;;B;=x" gives (A, 1) and (B, empty): the blank element and the one
// without a code are dropped.
QList<std::pair<QString, QString>> TRecupQELGedBase::LireCriteres(const QString& Criteres)
{
    QList<std::pair<QString, QString>> paires;
    QString reste = Criteres;
    // The loop works on a copy, because each extraction takes its element off reste; it ends once
    // reste is empty.
    while (!reste.isEmpty()) {
        const QString element = QELChaine::ExtraireEltSyntaxical(reste, QLatin1Char(';')).trimmed();
        if (element.isEmpty())
            continue;
        // Only the first equals sign separates, so "N=a=b" gives code N with value "a=b". Without
        // any sign, the whole element is the code and the value stays empty.
        const qsizetype egal = element.indexOf(u'=');
        const QString code = (egal < 0 ? element : element.left(egal)).trimmed();
        const QString valeur = egal < 0 ? QString() : element.mid(egal + 1).trimmed();
        if (!code.isEmpty())
            paires.append({code, valeur});
    }
    return paires;
}

// Common path of the four filing methods. They differ only in Classement, the callable that hands
// the finished request to the matching component method. The component's answer is returned
// unchanged, so the caller can still interpret it.
QString TRecupQELGedBase::Classer(const QString& CheminFichier, const QString& KemogedId, const QString& DocNom,
                                  const QString& Origine, const QString& ExoCode, const QString& Criteres,
                                  int Signature, double DateDocument, const TFiling& Classement)
{
    QELDocumentStockage document;
    document.Fichier.Set(CheminFichier);
    document.KemogedId.Set(KemogedId);
    document.DocNom.Set(DocNom);
    document.Origine.Set(Origine);
    document.ExoCode.Set(ExoCode);
    document.iTypeSignature.Set(Signature);
    // Zero means that the caller gives no date; no creation date is then added to the request.
    if (DateDocument != 0)
        document.ajouteDateHeureCreation(TexteDateCreation(DateDocument));
    for (const auto& [code, valeur] : LireCriteres(Criteres))
        document.ajouteCritere(code, valeur);
    // The request is a local object lent to the component for this call only. It must be complete
    // before this point, criteria included.
    const QString resultat = Classement(document);
    qint64 noeud = 0;
    // The node is read back from the request after the call, so a KemogedId changed during filing
    // is the one kept. With result "152" and node "37", 37 is stored; with a result that converts
    // to 0, or a node that is not a number, 0 is stored. Either way the node of an earlier filing
    // is replaced.
    if (QELChaine::ConvertirEnEntier(resultat, true) == 0 || !TryStrToInt64(document.KemogedId(), noeud))
        noeud = 0;
    FDernierKemoGedId = noeud;
    return resultat;
}

// The unnamed last parameter has no effect on the filing; the same holds for the three methods
// that follow.
QString TRecupQELGedBase::AjouterDocumentAuto(const QString& CheminFichier, const QString& KemogedId,
                                              const QString& DocNom, const QString& Origine, const QString& ExoCode,
                                              const QString& Criteres, int Signature, double DateDocument, bool)
{
    return Classer(CheminFichier, KemogedId, DocNom, Origine, ExoCode, Criteres, Signature, DateDocument,
                   [this](QELDocumentStockage& D) { return FRecupQELGed->ajouteDocumentAuto(&D); });
}

QString TRecupQELGedBase::AjouterDocumentCrypteAuto(const QString& CheminFichier, const QString& KemogedId,
                                                    const QString& DocNom, const QString& Origine,
                                                    const QString& ExoCode, const QString& Criteres, int Signature,
                                                    double DateDocument, bool)
{
    return Classer(CheminFichier, KemogedId, DocNom, Origine, ExoCode, Criteres, Signature, DateDocument,
                   [this](QELDocumentStockage& D) { return FRecupQELGed->ajouteDocumentCrypteAuto(&D); });
}

QString TRecupQELGedBase::AjouterDocumentSemiAuto(const QString& CheminFichier, const QString& KemogedId,
                                                  const QString& DocNom, const QString& Origine, const QString& ExoCode,
                                                  const QString& Criteres, int Signature, double DateDocument,
                                                  bool DansAutreDossier, bool)
{
    // DansAutreDossier is not part of the storage request. The lambda captures it and passes it as
    // a separate argument, which lets Classer keep one signature for all filing modes.
    return Classer(CheminFichier, KemogedId, DocNom, Origine, ExoCode, Criteres, Signature, DateDocument,
                   [this, DansAutreDossier](QELDocumentStockage& D) {
                       return FRecupQELGed->ajouteDocumentSemiAuto(&D, DansAutreDossier);
                   });
}

QString TRecupQELGedBase::AjouterDocumentManuel(const QString& CheminFichier, const QString& KemogedId,
                                                const QString& DocNom, const QString& Origine, const QString& ExoCode,
                                                const QString& Criteres, int Signature, double DateDocument,
                                                bool DansAutreDossier, bool)
{
    return Classer(CheminFichier, KemogedId, DocNom, Origine, ExoCode, Criteres, Signature, DateDocument,
                   [this, DansAutreDossier](QELDocumentStockage& D) {
                       return FRecupQELGed->ajouteDocumentManuel(&D, DansAutreDossier);
                   });
}

// Copies field by field, so the record stays valid after the component's object is freed. A null
// document gives the empty record.
TQELDocument TRecupQELGedBase::Copier(QELDocument* Document)
{
    TQELDocument enreg;
    if (!Document)
        return enreg;
    try {
        enreg.KemogedId = Document->KemogedId();
        enreg.DocNom = Document->DocNom();
        enreg.Origine = Document->Origine();
        enreg.ExoCode = Document->ExoCode();
        enreg.Sujet = Document->Sujet();
        enreg.Commentaire = Document->Commentaire();
        enreg.MotsClefs = Document->MotsClefs();
        enreg.NiveauArchive = Document->NiveauArchive();
        enreg.Chiffre = Document->Chiffre();
        enreg.Diffusable = Document->Diffusable();
        enreg.ITypeSignature = Document->iTypeSignature();
    } catch (const std::exception&) {
        // A getter that fails midway discards the fields already read, so callers never receive a
        // half-filled record.
        return TQELDocument();
    }
    return enreg;
}

TQELDocument TRecupQELGedBase::RecupererQELDocument(int DAA_ID)
{
    try {
        // The temporary pointer owns the document until the end of this full expression, so it is
        // still alive while Copier reads it. Storing the raw pointer for later use would leave it
        // dangling.
        return Copier(FRecupQELGed->getEnrDocument(QString::number(DAA_ID)).get());
    } catch (const std::exception&) {
        return TQELDocument();
    }
}

// Ownership of the component's object passes to the caller, unlike RecupererQELDocument, which
// returns a detached record.
std::unique_ptr<QELDocument> TRecupQELGedBase::RecupererInfoDocument(const QString& DAA_ID)
{
    return FRecupQELGed->RecupererInfoDocument(DAA_ID);
}

// Builds independent copies of the document's criteria; the source document is freed on return,
// while the copies are shared pointers owned by the list. A document that cannot be found as an
// object gives an empty list.
TArrayOfQELCritere TRecupQELGedBase::RecupererCriteresDocument(int DAA_ID)
{
    TArrayOfQELCritere criteres;
    const std::unique_ptr<QELDocument> document = FRecupQELGed->RecupererInfoDocument(QString::number(DAA_ID));
    if (!document)
        return criteres;
    const qint32 nombre = document->GetNbCriteres();
    for (qint32 i = 0; i < nombre; ++i) {
        const std::unique_ptr<QELCritere> critere = document->Critere(i);
        auto copie = std::make_shared<QELCritere>();
        if (critere) {
            copie->Code.Set(critere->Code());
            copie->Libelle.Set(critere->Libelle());
            copie->Valeur.Set(critere->Valeur());
        }
        // Appended even when the component gave no criterion at this index, so positions match its
        // own. Three criteria with the second one null still give three entries, the second left
        // at its defaults.
        criteres.append(copie);
    }
    return criteres;
}

bool TRecupQELGedBase::ModifierDocument(QELDocument& Document)
{
    return FRecupQELGed->ModifierDocument(&Document);
}

bool TRecupQELGedBase::AffecterCritere(const QString& Daaid, const QString& Code, const QString& Valeur)
{
    return FRecupQELGed->AffecterCritere(Daaid, Code, Valeur);
}

bool TRecupQELGedBase::SupprimerCritere(const QString& aDaaId, const QString& aCode)
{
    return FRecupQELGed->SupprimerCritere(aDaaId, aCode);
}

// Shared end of both download methods: passes the component's answer through, and takes an empty
// one as a failure to log. It must run right after the download, since the logged message is the
// proxy's current one.
QString TRecupQELGedBase::Fichier(const QString& Copie, int DAA_ID)
{
    if (Copie.isEmpty())
        QELLog::Ecrire(QStringLiteral("Erreur de récupération du fichier GED n°%1 : %2")
                           .arg(DAA_ID)
                           .arg(FRecupQELGed->errmsgcomplet()));
    return Copie;
}

QString TRecupQELGedBase::TrouverDocument(int DAA_ID)
{
    return Fichier(FRecupQELGed->getDocument(QString::number(DAA_ID)), DAA_ID);
}

QString TRecupQELGedBase::RecupererDocumentCrypte(int DAA_ID)
{
    return Fichier(FRecupQELGed->getDocumentCrypte(QString::number(DAA_ID)), DAA_ID);
}

QString TRecupQELGedBase::RecupererLibelleAvecArboId(const QString& KemogedId)
{
    return FRecupQELGed->getLibelleFromKemogedid(KemogedId);
}

QString TRecupQELGedBase::RecupererLibelleAvecDAAID(int DAA_ID)
{
    // Two lookups in a row: the document gives its node, then the node gives the label. If the
    // document cannot be read, the label is asked for with the empty record's KemogedId.
    return RecupererLibelleAvecArboId(RecupererQELDocument(DAA_ID).KemogedId);
}

bool TRecupQELGedBase::AjouterArbo(int CodeArbo)
{
    return FRecupQELGed->AjouterArbo(CodeArbo);
}

bool TRecupQELGedBase::ViderListeArbo()
{
    return FRecupQELGed->ViderListeArbo();
}

int TRecupQELGedBase::RecupererNbListInfoDoc()
{
    return FRecupQELGed->RecupererNbListInfoDoc();
}

TQELDocument TRecupQELGedBase::RecupererInfoDocDansListe(int Position)
{
    try {
        // The object returned by the component lives until the end of this statement, long enough
        // for Create to read it.
        return TQELDocument::Create(FRecupQELGed->RecupererInfoDocDansListe(Position).get());
    } catch (const std::exception&) {
        return TQELDocument();
    }
}

namespace {

// Narrows the component's 64-bit ids to their low 32 bits, reread as signed: 4294967301 becomes 5
// and 4294967295 becomes -1. A null array gives an empty list.
QList<qint32> Bas32(std::unique_ptr<Int64Array> Tableau)
{
    QList<qint32> ids;
    if (Tableau)
        for (const qint64 id : Tableau->Valeurs())
            ids << static_cast<qint32>(static_cast<quint32>(quint64(id) & 0xFFFFFFFFu));
    return ids;
}

} // namespace

QList<qint32> TRecupQELGedBase::RecupererPlanDeClassementDossier()
{
    return Bas32(FRecupQELGed->RecupererPlanDeClassementDossier());
}

QList<qint32> TRecupQELGedBase::RecupererDaaIdGedNomOuPiece(const QString& KemoGedId, const QString& NomDocument,
                                                            const QString& Piece, const QString& ExoCode)
{
    return Bas32(FRecupQELGed->RecupererDaaIdGedNomOuPiece(KemoGedId, NomDocument, Piece, ExoCode));
}

QStringList TRecupQELGedBase::GetDocumentsAvecFiltreCritere(QELFiltreCritere& FiltreCritere, const QString& KemogedId)
{
    const std::unique_ptr<StringArray> ids = FRecupQELGed->GetDocumentsAvecFiltreCritere(&FiltreCritere, KemogedId);
    // The list is copied out because the array that holds it is freed on return; a null array
    // gives an empty list.
    return ids ? QStringList(ids->Valeurs()) : QStringList();
}

// Works in two steps: selects the ids that match the filter, with no node given, then deletes that
// selection. The answer is the component's number, or 0 when there is no array or a standard
// exception occurs.
int TRecupQELGedBase::SupprimerDocumentsAvecFiltreCritere(QELFiltreCritere& FiltreCritere)
{
    try {
        const std::unique_ptr<StringArray> ids = FRecupQELGed->GetDocumentsAvecFiltreCritere(&FiltreCritere, QString());
        if (!ids)
            return 0;
        return FRecupQELGed->SupprimerDocuments(ids.get());
    } catch (const std::exception&) {
        return 0;
    }
}

// The list is only lent to the component and stays the caller's. A result of 0 can also mean that
// a standard exception was swallowed.
int TRecupQELGedBase::SupprimerDocuments(StringArray& ListeDaaId)
{
    try {
        return FRecupQELGed->SupprimerDocuments(&ListeDaaId);
    } catch (const std::exception&) {
        return 0;
    }
}

int TRecupQELGedBase::SupprimerDocument(int DaaId)
{
    try {
        // The single id is wrapped in a one-element array so that it goes through the same bulk
        // deletion; liste keeps ownership during the call.
        const std::unique_ptr<StringArray> liste = StringArray::Depuis({QString::number(DaaId)});
        return FRecupQELGed->SupprimerDocuments(liste.get());
    } catch (const std::exception&) {
        return 0;
    }
}
