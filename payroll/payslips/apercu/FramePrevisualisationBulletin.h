#pragma once
// The frame of the payslip preview: the group preview's controls, the
// Valider button, the comment model buttons of ".cmt" documents (edit the
// contract's own model, remove it) and, beside the page, the payslip's
// explanation: its lines, totals and paid-leave counters.

#include "payroll/payslips/apercu/ExplicationBulletin.h"
#include "payroll/payslips/apercu/ModelesExplication.h"
#include "reports/editions/FramePrevisualisationGroupe.h"

#include <QString>

#include <functional>
#include <optional>

class QGroupBox;
class QSplitter;
class QTableView;
class TContexte;
class TEditionDocContrat;

class TFramePrevisualisationBulletin : public TFramePrevisualisationGroupe
{
    Q_OBJECT
public:
    static inline const QString MessageSuppression =
        QStringLiteral("Confirmez-vous la suppression du modèle de document lié au contrat ?");
    static inline const QString BulleSuppression = QStringLiteral(
        "Il existe un modèle de document lié à ce contrat.\r\nVeuillez le supprimer si vous souhaitez reprendre le "
        "modèle par défaut ou bien le modèle personnalisé du cabinet ou du dossier.");

    explicit TFramePrevisualisationBulletin(QWidget* Parent = nullptr);

    // The generator validates the contract shown.
    std::function<void()> SurClickBoutonValider;

    void Initialiser(const QString& CodeDossier);
    const QString& CodeDossier() const { return FCodeDossier; }
    // Shows the document's explanation and buttons; IdContrat: the group's.
    void ChargerFrame(TEditionDocContrat& Edition, int IdContrat);

    TEditionDocContrat* Edition() const { return FEdition; }
    int IdContrat() const { return FIdContrat; }
    const std::optional<TExplicationBulletin>& Explication() const { return FExplication; }

    // The buttons' actions (errors reach the caller).
    void CommentairesClick();
    void SuppressionModeleClick();
    void ValiderClick();

    QToolButton* ToolButtonValider = nullptr;
    QToolButton* ToolButtonCommentaires = nullptr;
    QToolButton* ToolButtonSuppressionModele = nullptr;
    TContexte* ContexteSuppression = nullptr;
    QSplitter* SplitterBulletin = nullptr;
    QWidget* PanelGrille = nullptr;
    QTableView* AdvColumnGridRubriques = nullptr;
    QGroupBox* GroupBoxCumul = nullptr;
    QTableView* AdvColumnGridCumul = nullptr;
    QGroupBox* GroupBoxCP = nullptr;
    QTableView* AdvColumnGridCP = nullptr;
    TModeleRubriques* ModeleRubriques = nullptr;
    TModeleCumuls* ModeleCumuls = nullptr;
    TModeleCP* ModeleCP = nullptr;

private:
    void ConstruireBoutons();
    void ConstruireGrilles();
    void AfficherGrilles(bool Visible);
    // The contract's own model of the ".cmt" document shown: its document
    // id, empty when none.
    QString IdModeleLie() const;
    void ActualiserModeleLie();
    void InformationsClick(const QModelIndex& Index);

    QString FCodeDossier;
    int FIdContrat = 0;
    TEditionDocContrat* FEdition = nullptr;
    std::optional<TExplicationBulletin> FExplication;
    // The common base's rubrics, read once for the window's life.
    std::optional<TExplicationBulletin::TRubriquesImprimees> FRubriques;
};
