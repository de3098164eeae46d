#pragma once
// "Paramétrage des masques de documents et des plans de classement
// Ged-Oriel": the firm's title mask and document-management node per
// function. Shown modally from the firm window, created once per run; it
// writes the supervisor base only when it closes (PlansClassementFonctions.h),
// and an error of that write reaches the caller of AfficherFeuille.

#include "reports/output/PlansClassementFonctions.h"
#include "ui/fiches/FicheBDD.h"

#include <exception>

class QAction;
class QLineEdit;
class QMenu;
class QRadioButton;
class QPushButton;
class QTableWidget;
class TFormChoixMasqueDocument;

class TFormParamPlanClassementFonction : public TFicheBDD
{
    Q_OBJECT
public:
    // Grid columns, by name.
    enum TColonne
    {
        colKemogedId,
        colFonction,
        colLibelle,
        colMasque,
        colPlanClassement
    };

    explicit TFormParamPlanClassementFonction(QWidget* Parent = nullptr);
    ~TFormParamPlanClassementFonction() override;

    // Loads the functions and shows the window modally.
    void AfficherFeuille();
    // Loads the grid from the bases (also done by AfficherFeuille).
    void Charger();

    // The pop-up menu's items set for the current line; false when the grid
    // has no line (the menu does not open).
    bool PreparerMenu();
    void AjouterPlan();
    void SupprimerPlan();
    void CopierPlan();
    void CollerPlan();
    void ModifierMasque();
    void ReinitialiserMasque();

    // The line of the current grid row; nullptr when none.
    TLigneFonction* LigneCourante();
    TPlansClassementFonctions& Plans() { return FPlans; }
    // The grid row that shows a line, -1 when none.
    int RangeeDe(const QString& Code) const;
    // Applies the search and the display choice.
    void Filtrer();

    QLineEdit* EditRecherche;
    QRadioButton* RadioToutes;
    QRadioButton* RadioAvecPlan;
    QRadioButton* RadioSansPlan;
    QPushButton* BoutonFermer;
    QTableWidget* Grille;
    QMenu* MenuGrille;
    QAction* ActionAjouter;
    QAction* ActionSupprimer;
    QAction* ActionCopier;
    QAction* ActionColler;
    QAction* ActionModifierMasque;
    QAction* ActionReinitialiserMasque;

    static inline const QString Titre =
        QStringLiteral("Paramétrage des masques de documents et des plans de classement Ged-Oriel");

public:
    void done(int Resultat) override;

private:
    void RemplirGrille();
    void AfficherLigne(int Rangee);
    void Proteger(const std::function<void()>& Action);

    TPlansClassementFonctions FPlans;
    QString FPlanClassmentCopier;
    qint64 FKemogedIdCopier = -1;
    // Made once by the form factory, which keeps this variable's address
    // until the end of the process (after this window is freed).
    static inline TFormChoixMasqueDocument* FFormMasque = nullptr;
    std::exception_ptr FErreurFermeture;
};
