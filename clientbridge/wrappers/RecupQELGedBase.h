#pragma once
// The wrapper over the component's document store: filing files in a
// client file's classification plan (automatically, semi-automatically or
// through the component's filing window), reading stored documents and
// their criteria, fetching their files and deleting documents by criteria.
// The criteria of a document to file come as one text "code=value;...".

#include "clientbridge/proxies/QELOrsaClientCOM.h"
#include "clientbridge/records/EnregistrementsOrsaClient.h"
#include "clientbridge/wrappers/DialogueOrsaClient.h"

#include <QStringList>

#include <functional>

class TRecupQELGedBase : public TDialogueOrsaClient
{
public:
    static inline const QString Classe = QStringLiteral("TRecupQELGedBase");

    TRecupQELGedBase();
    // Disconnects and drops pending connections, then frees the proxy.
    ~TRecupQELGedBase() override;

    QString MessageErreur() const override;
    QString MessageErreurComplet() const override;
    bool ActiverLog(const QString& Fichier, bool Reinitialiser) override;
    QString NomClasse() const override { return Classe; }

    // The node of the last document filed with success; 0 before any.
    // Node ids are 64-bit in the store.
    qint64 DernierKemoGedId() const { return FDernierKemoGedId; }

    bool Connecter(const QString& Utilisateur, const QString& MotDePasse, const QString& Adresse,
                   const QString& NomBase);
    bool ConnecterService(const QString& Utilisateur, const QString& MotDePasse, const QString& Adresse,
                          const QString& NomBase);
    bool DefinirCodeDossier(const QString& CodeDossier);
    bool ActiverLogs(const QString& CheminFichier);
    QString RecupererAnneeExercice(const QString& DateExercice);
    QString CreerExercice(const QString& DateFinExercice, const QString& DateDebExercice);

    // The filings answer the new document's identifier; an answer that is
    // not a number raises EConvertError (an empty one counts as 0).
    QString AjouterDocumentAuto(const QString& CheminFichier, const QString& KemogedId, const QString& DocNom,
                                const QString& Origine, const QString& ExoCode, const QString& Criteres, int Signature,
                                double DateDocument, bool Diffusable);
    QString AjouterDocumentCrypteAuto(const QString& CheminFichier, const QString& KemogedId, const QString& DocNom,
                                      const QString& Origine, const QString& ExoCode, const QString& Criteres,
                                      int Signature, double DateDocument, bool Diffusable);
    QString AjouterDocumentSemiAuto(const QString& CheminFichier, const QString& KemogedId, const QString& DocNom,
                                    const QString& Origine, const QString& ExoCode, const QString& Criteres,
                                    int Signature, double DateDocument, bool DansAutreDossier, bool Diffusable);
    QString AjouterDocumentManuel(const QString& CheminFichier, const QString& KemogedId, const QString& DocNom,
                                  const QString& Origine, const QString& ExoCode, const QString& Criteres,
                                  int Signature, double DateDocument, bool DansAutreDossier, bool Diffusable);

    TQELDocument RecupererQELDocument(int DAA_ID);
    std::unique_ptr<QELDocument> RecupererInfoDocument(const QString& DAA_ID);
    TArrayOfQELCritere RecupererCriteresDocument(int DAA_ID);
    bool ModifierDocument(QELDocument& Document);
    bool AffecterCritere(const QString& Daaid, const QString& Code, const QString& Valeur);
    bool SupprimerCritere(const QString& aDaaId, const QString& aCode);
    // The path of a local copy of the stored file; empty (and a log line)
    // when the component gives none.
    QString TrouverDocument(int DAA_ID);
    QString RecupererDocumentCrypte(int DAA_ID);
    QString RecupererLibelleAvecArboId(const QString& KemogedId);
    QString RecupererLibelleAvecDAAID(int DAA_ID);
    bool AjouterArbo(int CodeArbo);
    bool ViderListeArbo();
    int RecupererNbListInfoDoc();
    TQELDocument RecupererInfoDocDansListe(int Position);
    // Node and document ids come back as their low 32 bits.
    QList<qint32> RecupererPlanDeClassementDossier();
    QList<qint32> RecupererDaaIdGedNomOuPiece(const QString& KemoGedId, const QString& NomDocument,
                                              const QString& Piece, const QString& ExoCode);
    QStringList GetDocumentsAvecFiltreCritere(QELFiltreCritere& FiltreCritere, const QString& KemogedId);
    // The number deleted; 0 on any failure.
    int SupprimerDocumentsAvecFiltreCritere(QELFiltreCritere& FiltreCritere);
    int SupprimerDocuments(StringArray& ListeDaaId);
    int SupprimerDocument(int DaaId);

    // The creation date as the component takes it: YYYYMMDDHHNN.
    static QString TexteDateCreation(double DateDocument);
    // The criteria text cut into (code, value) pairs, items without a code
    // skipped.
    static QList<std::pair<QString, QString>> LireCriteres(const QString& Criteres);

private:
    using TFiling = std::function<QString(QELDocumentStockage&)>;
    QString Classer(const QString& CheminFichier, const QString& KemogedId, const QString& DocNom,
                    const QString& Origine, const QString& ExoCode, const QString& Criteres, int Signature,
                    double DateDocument, const TFiling& Classement);
    QString Fichier(const QString& Copie, int DAA_ID);
    static TQELDocument Copier(QELDocument* Document);

    std::unique_ptr<QELGed> FRecupQELGed;
    qint64 FDernierKemoGedId = 0;
};
