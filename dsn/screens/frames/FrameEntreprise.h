#pragma once
// The declared company (blocks S21.G00.06 and S21.G00.13): its SIREN,
// location and collective agreement, its average headcount at 31/12 (a
// December declaration only), the OETH complements (phase 3, monthly
// declarations), and its head office through an establishment frame at
// company level.
//
// The year's headcount row is made on the first display of an editable
// December declaration; a read-only one shows the headcount empty and
// stores nothing. A headcount that is not an integer refuses the node.

#include "dsn/screens/frames/FrameBlocDsn.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class TFrameEtablissement;
class TQELEditChoixListe;

class TFrameEntreprise : public TFrameBlocDsn
{
    Q_OBJECT

public:
    static inline const QString MessageArguments =
        QStringLiteral("L'entreprise et la dsn en cours doivent être renseignés.");
    static inline const QString QuestionSuppressionOeth = QStringLiteral("Voulez-vous supprimer ce complément OETH ?");
    static inline const QString RubriqueImplantation = QStringLiteral("S21.G00.06.012");
    static inline const QString RubriqueCodeConv = QStringLiteral("S21.G00.06.015");
    static inline const QString RubriqueAccordOeth = QStringLiteral("S21.G00.13.001");
    static inline const QString RubriqueTypeBoeth = QStringLiteral("S21.G00.13.002");

    explicit TFrameEntreprise(QWidget* Parent = nullptr);

    void ChargerFrame(TCacheQelPaie& Cache, TDsnDossier* Dsn, TEntreprise* Ent);
    void Valider() override;
    void MajBoutons() override;

    void AjouterCpltOeth();
    void SupprimerCpltOeth();

    TEntreprise* Entreprise() const { return FEntreprise; }
    TEntrepriseMillesime* EntrepriseMillesime() const { return FEntrepriseMillesime; }
    TFrameEtablissement* FrameEtablissement() const { return FFrameEtablissement; }
    QGroupBox* GroupBoxEntreprise() const { return FGroupBoxEntreprise; }
    QGroupBox* GroupBoxEff() const { return FGroupBoxEff; }
    QGroupBox* GroupBoxCpltOeth() const { return FGroupBoxCpltOeth; }
    QGroupBox* GroupBoxEtabPrincipal() const { return FGroupBoxEtabPrincipal; }
    QLineEdit* EditSIREN() const { return FEditSiren; }
    QLineEdit* EditEff() const { return FEditEff; }
    QComboBox* ComboBoxImplantation() const { return FComboImplantation; }
    TQELLiveGrid* GrilleCpltOeth() const { return FGrilleOeth; }
    TAdaptateurListeEntites* AdaptateurCpltOeth() const { return FAdaptateurOeth; }
    QAction* ActionAjouterCpltOeth() const { return FActionAjoutOeth; }
    QAction* ActionSupprimerCpltOeth() const { return FActionSupprimerOeth; }
    QAction* ActionAnnulerSaisie() const { return FActionAnnuler; }

private:
    void CreerOeth();
    void ChargerMillesime();

    TEntreprise* FEntreprise = nullptr;
    TEntrepriseMillesime* FEntrepriseMillesime = nullptr;

    QLabel* FLabelEntete;
    QAction* FActionAnnuler;
    QGroupBox* FGroupBoxEntreprise;
    QLineEdit* FEditSiren;
    QComboBox* FComboImplantation;
    TQELEditChoixListe* FCodeConv;
    QGroupBox* FGroupBoxEff;
    QLineEdit* FEditEff;
    QGroupBox* FGroupBoxCpltOeth;
    QWidget* FPanelBoutonsOeth;
    TQELLiveGrid* FGrilleOeth;
    TAdaptateurListeEntites* FAdaptateurOeth = nullptr;
    QMenu* FMenuOeth;
    QAction* FActionAjoutOeth;
    QAction* FActionSupprimerOeth;
    QGroupBox* FGroupBoxEtabPrincipal;
    TFrameEtablissement* FFrameEtablissement;
};
