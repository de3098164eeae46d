#pragma once
// The frame of the contract preview: the group preview's controls and the
// contract's own model. "Commentaire" lets the user edit, for this one
// contract, a copy of the model in use, stored as the contract's model when
// the editor reports a change; "Supprimer " removes the contract's model and
// goes back to the model that applies without it. The copies are kept in
// the private temporary folder and removed with the frame.

#include "clientbridge/classement/ClassementGed.h"
#include "reports/editions/FramePrevisualisationGroupe.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QToolButton;
class TContexte;

class TFramePrevisualisationContrat : public TFramePrevisualisationGroupe
{
    Q_OBJECT
public:
    using TClasseGestionDocGed = std::function<std::unique_ptr<TGestionDocGed>()>;

    static inline const QString MessageSuppression =
        QStringLiteral("Confirmez-vous la suppression du modèle de document lié au contrat ?");
    static inline const QString BulleSuppression = QStringLiteral(
        "Il existe un modèle de document lié à ce contrat.\r\nVeuillez le supprimer si vous souhaitez reprendre le "
        "modèle par défaut ou bien le modèle personnalisé du cabinet ou du dossier.");

    explicit TFramePrevisualisationContrat(QWidget* Parent = nullptr);
    ~TFramePrevisualisationContrat() override;

    void Initialiser(const QString& CodeDossier, const QString& RepTempQELPaie, TClasseGestionDocGed GestionDocGed,
                     const QString& CodeCabinet, const QString& ModeleContrat);
    void ChargerFrame(const QString& FichierCMT, const QString& FichierCMTOrigine, int IdContrat);

    // The window shows its document again with FichierCMT().
    std::function<void()> OnRafraichirVueEdition;

    const QString& FichierCMT() const { return FFichierCMT; }
    const QString& FichierCMTOrigine() const { return FFichierCMTOrigine; }
    int IdContrat() const { return FIdContrat; }
    // The copies removed when the frame goes.
    const QStringList& FichiersTemporaires() const { return FListeDesFichierTemp; }

    // The buttons' actions (errors reach the caller).
    void CommentairesClick();
    void SuppressionModeleClick();

    QToolButton* ToolButtonCommentaires = nullptr;
    QToolButton* ToolButtonSuppressionModele = nullptr;
    TContexte* ContexteSuppression = nullptr;

private:
    void ConstruireBoutons();
    // The contract's own model: its document id, empty when none.
    QString IdModeleLie() const;
    void ActualiserModeleLie();
    void Rafraichir();

    QString FFichierCMT;
    QString FFichierCMTOrigine;
    QString FCodeDossier;
    QString FRepTempQELPaie;
    QString FModeleContrat;
    QString FCodeCabinet;
    int FIdContrat = 0;
    QStringList FListeDesFichierTemp;
    TClasseGestionDocGed FGestionDocGed;
};
