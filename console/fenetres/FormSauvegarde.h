#pragma once
// "Sauvegarde": backs up the client file of the open tab (TSauve) into a
// folder of the collaborator's choice, into the document management (GED)
// of the client-management component at a classification node, or to the
// customer assistance through its sending program. The two sending
// destinations build the archive in the user's private temporary folder;
// the copy is deleted once it was filed or sent, and kept (with a warning
// saying where) when nothing was filed.
//
// The assistance's archives are encrypted with a password that is a
// machine-wide setting (ValeurMotDePasseAssistance), never in the code nor
// in a trace; unset, that destination is refused.

#include "console/gestion/Sauvegarde.h"
#include "ui/forms/QELFormAbstraite.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

class TFormSauvegarde : public TQELForm
{
    Q_OBJECT
public:
    static inline const QString CleRegistre = QStringLiteral("Software\\Telmaro\\Sauvegarde");
    static inline const QString ValeurChemin = QStringLiteral("Chemin");
    // Local machine.
    static inline const QString CleAssistance = QStringLiteral("Software\\Telmaro\\Zovivivazud\\Assistance");
    static inline const QString ValeurMotDePasseAssistance = QStringLiteral("MotDePasseSauvegarde");
    static inline const QString NomProgrammeEnvoi = QStringLiteral("QELEnvoiFTP.exe");
    static inline const QString MessageFichierExiste =
        QStringLiteral("Attention ! Le fichier de sauvegarde existe déjà sur le chemin spécifié. Il sera écrasé.");

    explicit TFormSauvegarde(QWidget* Parent = nullptr);

    // Fills the form and shows it modally.
    int AfficherFeuille(const QString& CodeDossier, const QString& Periode, int AdresseIdDossier);
    // The same without showing it (tests, and AfficherFeuille).
    void Preparer(const QString& CodeDossier, const QString& Periode, int AdresseIdDossier);

    void ButtonOkClick();
    void ButtonChoixCheminClick();
    void XPBitBtnChPlanClick();
    void EditCheminSauvegardeChange(const QString& Texte);
    void EditNomSvgChange(const QString& Texte);
    void RafraichirAvertissement();

    QLineEdit* EditCheminSauvegarde() const { return FEditChemin; }
    QLineEdit* EditNomSvg() const { return FEditNom; }
    QRadioButton* RadioButtonChemin() const { return FRadioChemin; }
    QRadioButton* RadioButtonFTPAssist() const { return FRadioAssist; }
    QRadioButton* RadioButtonGed() const { return FRadioGed; }
    QLabel* LabelCheminGED() const { return FLabelGed; }
    QLabel* StaticTextFichierExiste() const { return FTexteExiste; }
    QProgressBar* AdvProgressBar() const { return FBarre; }
    QPushButton* ButtonOk() const { return FButtonOk; }
    int KemogedIdGedChoisi() const { return FKemogedIdGedChoisi; }

    // The password of the assistance's archives; empty when unset.
    static QString MotDePasseAssistance();

protected:
    bool eventFilter(QObject* Objet, QEvent* Evenement) override;

private:
    // Each returns true when the archive reached its destination; false
    // after a warning that says where the archive stays.
    bool EnvoyerAssistance(const QString& Archive);
    bool ClasserDansGed(const QString& Archive);

    QString FCodeDossier;
    QString FPeriode;
    int FAdresseIdDossier = 0;
    QString FPlanClassGedChoisi;
    int FKemogedIdGedChoisi = -1;
    bool FEstCheminChoisiManuel = false;
    TSauve SV;

    QGroupBox* FGroupeSupport = nullptr;
    QRadioButton* FRadioChemin = nullptr;
    QLineEdit* FEditChemin = nullptr;
    QPushButton* FButtonChoixChemin = nullptr;
    QRadioButton* FRadioAssist = nullptr;
    QRadioButton* FRadioGed = nullptr;
    QLabel* FLabelGed = nullptr;
    QPushButton* FButtonPlan = nullptr;
    QLineEdit* FEditNom = nullptr;
    QLabel* FTexteExiste = nullptr;
    QLabel* FContexteNom = nullptr;
    QLabel* FContexteInfo = nullptr;
    QProgressBar* FBarre = nullptr;
    QPushButton* FButtonOk = nullptr;
    QPushButton* FButtonFermer = nullptr;
};
