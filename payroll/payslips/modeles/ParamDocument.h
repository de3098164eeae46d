#pragma once
// The rich-text model (".cmt") of a contract's HR documents: the work
// contract, the four work certificates, the final pay receipt and the
// return-to-work letter. Searched from the most specific: the contract's
// own model in document management, then the client file's choice (follow
// the firm, the default model, or the client file's own model), then the
// firm's choice (the default model or the firm's own), then the report
// folder's default model file.
//
// Certificates, receipt and letter are handed out as copies in the private
// temporary folder (written under a temporary name, then renamed), so
// that the generator may merge them freely. A model edited for one
// contract is stored as the contract's own only when the editor reports a
// change: an unchanged copy would file the default model as the contract's
// and the contract would stop following the default.

#include "payroll/payslips/documents/EditionsBulletin.h"
#include "reports/modeles/ServicesModelesDocuments.h"

#include <QString>

#include <functional>
#include <optional>

class TQELDataBase;

class TParamDocument
{
public:
    TParamDocument() = delete;

    static inline const QString MessageFusion =
        QStringLiteral("Fusion impossible: le contrat ne répond à aucun critère de fusion.");
    static inline const QString MessageCabinet =
        QStringLiteral("Récupération du document impossible: Veuillez lier un dossier au cabinet !");

    // The model of the contract; ModeleContrat receives its identifier.
    // EQELException MessageFusion when the contract has no kind or its
    // chosen level has no model.
    static QString RecupererDocumentContrat(TQELDataBase& BaseDossier, const QString& CodeDossier,
                                            QString& ModeleContrat, int IdContrat, bool IgnorerNiveauContrat);
    // TypeDeCertificat: 0 provident and mutual, 1 without portability, 2
    // provident, 3 mutual; another value gives an empty path.
    static QString RecupererDocumentCertificat(const QString& CodeDossier, int TypeDeCertificat, int IdContrat);
    static QString RecupererDocumentSolde(const QString& CodeDossier, int IdContrat);
    static QString RecupererDocumentReprise(const QString& CodeDossier, int IdContrat);
    // Lets the user edit a copy of FichierCMT for this contract; stores it
    // as the contract's model TypeDeModele when it changed. The copy's path.
    static QString SauvegarderContratDocument(const QString& FichierCMT, const QString& TypeDeModele,
                                              const QString& CodeDossier, int IdContrat);

    // The kind of a contract, none for a nature or working time of no class.
    static std::optional<TTypeModele> TypeContrat(const QString& Nature, const QString& ModaliteExercice);
    // The document kind of a ".cmt" payslip document and its model identifier.
    static TTypeModele TypeModele(TTMonCMT Type);
    static QString Identifiant(TTypeModele Type);
    // The default model file of the kind in the report folder.
    static QString FichierParDefaut(TTypeModele Type);
    // The comment file a ".cmt" document gets back once its contract's own
    // model is gone.
    static QString RecupererDocumentParDefaut(TTMonCMT Type, const QString& CodeDossier, int IdContrat);

    // The before-save hook of a contract's ".cmt" document: the user edits a
    // copy of its comment file, stored as the contract's own model when
    // changed; the document prints the copy from then on.
    static TEditionCMT::TSurAvantSauvegarde SurAvantSauvegarde(const QString& CodeDossier, int IdContrat);

    // Opens the rich-text editor on a file; true when the user changed it.
    // Tests answer for the user; nullptr restores the editor window.
    using TEditeur = std::function<bool(const QString& Chemin)>;
    static void DefinirEditeur(TEditeur Editeur);
    // The file edited by the user (or the test's editor); true when changed.
    static bool Editer(const QString& Chemin);

private:
    static std::optional<QString> ModeleNiveauContrat(const QString& Identifiant, const QString& CodeDossier,
                                                      int IdContrat);
    static std::optional<QString> ModeleNiveauDossier(const QString& Identifiant, const QString& CodeDossier);
    static std::optional<QString> ModeleNiveauCabinet(const QString& Identifiant);
    static std::optional<QString> ChoixCabinet(TTypeModele Type);
    static QString CopieTemporaire(const QString& Source);
    static QString CopierVers(const QString& Source, const QString& Destination);
    static QString RecupererDocument(TTypeModele Type, const QString& CodeDossier, int IdContrat);
};
