#pragma once
// The rules of the document model settings, without a window: for the firm
// or for one client file, the stored choices read into a TChoixDocuments
// and written back from it, the custom models in document management
// looked up, edited on a working copy of the temporary folder and deleted.
//
// A working copy is stored back only when it was changed (the editor's
// DocModifie, the designer's save): storing an unchanged first copy would
// file the default model as the custom one, and the custom model would no
// longer follow the default when the report folder's model changes.
//
// At firm level the custom models are filed under the client file linked to
// the firm (looked up when the settings open, kept until they close);
// without one every lookup, edit and deletion shows
// MessageSansDossierLie and does nothing.

#include "reports/modeles/ServicesModelesDocuments.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

// One rich-text kind: its tab and group captions, the identifier of its
// custom model, the base name of its default model file and working copy,
// and the suffix of its controls' names.
struct TDescriptionModele
{
    TTypeModele Type;
    QString Onglet;
    QString Groupe;
    QString Identifiant;
    QString BaseNom;
    QString Suffixe;
};

// The choices a settings window shows. Types: each kind's group index (the
// stored value). TypeEditionBulletin: the payslip-kind group index.
// Bulletin: the payslip radio button checked, -1 for none. IndexModele:
// the payslip combo's index (in ListeVEQ), -1 for none.
struct TChoixDocuments
{
    enum TBulletin
    {
        bAucun = -1,
        bCabinet = 0,
        bDefaut = 1,
        bPersonnalise = 2
    };
    std::array<int, NombreTypesModele> Types{};
    int TypeEditionBulletin = 0;
    int Bulletin = bAucun;
    int IndexModele = -1;
};

class TPersonnalisationDocuments
{
public:
    static inline const QString IdentifiantBulletin = QStringLiteral("-1.veq");
    static inline const QString MessageSansDossierLie =
        QStringLiteral("Personnalisation de document impossible: Veuillez lier un dossier au cabinet");
    static inline const QString MessageRepriseCabinet =
        QStringLiteral("Il existe un modèle cabinet. Souhaitez-vous le reprendre ?");
    static inline const QString MessageSuppressionDossier =
        QStringLiteral("Confirmez-vous la suppression du modèle de document lié au dossier ?");
    static inline const QString MessageSuppressionCabinet =
        QStringLiteral("Confirmez-vous la suppression du modèle de document lié au cabinet ?");
    // The payslip-kind item that defers to the firm (client file only).
    static constexpr int IndexValeurCabinet = 3;

    static const std::array<TDescriptionModele, NombreTypesModele>& Modeles();
    static const TDescriptionModele& Modele(TTypeModele Type);

    // Opens the rich-text editor on the file; true when it changed it.
    using TEditeur = std::function<bool(const QString& Chemin)>;
    // The chooser of a payslip template: its full path, none when cancelled.
    using TChoixModele = std::function<std::optional<QString>()>;

    explicit TPersonnalisationDocuments(IServicesModelesDocuments& Services);

    // The firm's settings: the linked client file is looked up.
    void OuvrirCabinet();
    // One client file's settings.
    void OuvrirDossier(const QString& CodeDossier);
    // The linked client file is let go.
    void Fermer();

    bool EstCabinet() const { return FCodeDossier.isEmpty(); }
    const QString& CodeDossier() const { return FCodeDossier; }
    const std::optional<TDossierLie>& DossierLie() const { return FDossierLie; }
    const QStringList& ListeVEQ() const { return FListeVEQ; }
    void SetListeVEQ(const QStringList& Liste) { FListeVEQ = Liste; }
    // The group index of "Modèle personnalisé": 2 for a client file, 1 for
    // the firm.
    int IndexPersonnalise() const { return EstCabinet() ? 1 : 2; }

    // The stored choices; a non-numeric payslip kind raises EConvertError.
    TChoixDocuments LireChoix();
    void EcrireChoix(const TChoixDocuments& Choix);

    // The document id of the stored custom model, empty when there is none
    // (errors of the lookup count as none).
    QString IdDocumentModele(const QString& Identifiant);
    bool ModeleExiste(const QString& Identifiant) { return !IdDocumentModele(Identifiant).isEmpty(); }

    // Where a first edit copies the default model.
    QString CheminCopie(TTypeModele Type) const;
    QString CheminCopieBulletin() const;

    // Edits one kind's custom model (from the stored one, else from the
    // default model) and stores it when the editor changed it. Whether the
    // model now exists; none when nothing was done.
    std::optional<bool> ModifierModeleDocument(TTypeModele Type, const TEditeur& Editer);
    // The same for the payslip template, in the designer.
    std::optional<bool> ModifierModeleBulletin(const TChoixModele& Choisir, const TEditeur& Concepteur);
    // Asks, then deletes the stored model; whether one still exists.
    bool SupprimerModeleDocument(const QString& Identifiant);

private:
    TQELDocument RechercherModele(const QString& Identifiant);
    bool VerifierDossierLie();
    QString CodeGed() const;
    QString CopieDeTravail(const QString& Nom) const;
    void Sauver(const QString& Identifiant, const QString& Chemin);
    static void Copier(const QString& Source, const QString& Destination);

    IServicesModelesDocuments& FServices;
    QString FCodeDossier;
    std::optional<TDossierLie> FDossierLie;
    QStringList FListeVEQ;
};
