#pragma once
// "Paramétrage fichier SEPA": the variant of the SEPA transfer file for
// one ordering account, and what that variant needs (batch booking for FR
// and DE, a client reference for GB, the public treasury's data for
// "Fonction Publique"). It edits the process's TParametresSEPA; closing
// it, by OK or by cancel, writes the account list and the registry values
// of the variant shown, as users of the program have always had it.

#include "payroll/payslips/sepa/ParametresSEPA.h"

#include <QDialog>
#include <QValidator>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;

// The characters a SEPA text may hold: lower-case a to z become upper
// case; anything but A-Z, digits, blank and ( ) + , - . : ? is refused.
class TValidateurSEPA : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& Texte, int& Position) const override;
};

class TFormParametreSEPA : public QDialog
{
public:
    TFormParametreSEPA(TParametresSEPA& Parametres, QWidget* Parent = nullptr);
    ~TFormParametreSEPA() override;

    // Prepares the dialog for the account and shows it modally; true on OK.
    bool AfficherFeuille();
    // The first steps of AfficherFeuille, without showing (tests, screenshots).
    void Preparer();

    QComboBox* ComboBoxFormat() const { return FComboFormat; }
    QLineEdit* EditCompte() const { return FEditCompte; }
    QLineEdit* EditRefClient() const { return FEditRefClient; }
    QLineEdit* EditIbanTG() const { return FEditIbanTG; }
    QLineEdit* EditBicTG() const { return FEditBicTG; }
    QLineEdit* EditLibBanque() const { return FEditLibBanque; }
    QLineEdit* EditCodique() const { return FEditCodique; }
    QLineEdit* EditRefTechnique() const { return FEditRefTechnique; }
    QWidget* PanelComptabilisation() const { return FPanelCompta; }
    QWidget* PanelRefClient() const { return FPanelRefClient; }
    QWidget* PanelFonctionPublique() const { return FPanelFP; }
    QButtonGroup* GroupeComptabilisation() const { return FGroupeCompta; }
    QLabel* AideRefClient() const { return FAideRefClient; }
    QLabel* AideBicTG() const { return FAideBicTG; }
    int HeightOrigine() const { return FHeightOrigine; }

    static inline const QString AideBic = QStringLiteral(
        "Pour la métropole, la donnée \"BIC\" contient le BIC de la Banque de France : BDFEFRPPCCT.\r\nPour les DOM "
        "et les COM (uniquement Saint-Pierre et Miquelon et Mayotte), la donnée \"BIC\" contient le BIC de l'IEDOM : "
        "IDDOFRP1.");
    static inline const QString AideSiret = QStringLiteral("Le N° de SIRET est recommandé.");

    void done(int Resultat) override;

private:
    void ComboBoxFormatChange();
    void XPBitBtnOKClick();
    void XPBitBtnAnnulerClick();
    void FormClose();
    QLineEdit* NouvelEdit(int Longueur);

    TParametresSEPA& FParametres;
    TValidateurSEPA* FValidateur;
    QComboBox* FComboFormat;
    QLineEdit* FEditCompte;
    QWidget* FPanelCompta;
    QButtonGroup* FGroupeCompta;
    QWidget* FPanelRefClient;
    QLineEdit* FEditRefClient;
    QLabel* FAideRefClient;
    QWidget* FPanelFP;
    QLineEdit* FEditIbanTG;
    QLineEdit* FEditBicTG;
    QLineEdit* FEditLibBanque;
    QLineEdit* FEditCodique;
    QLineEdit* FEditRefTechnique;
    QLabel* FAideIbanTG;
    QLabel* FAideBicTG;
    QLabel* FAideLibBanque;
    QLabel* FAideCodique;
    QLabel* FAideRefTechnique;
    QLabel* FAideCompta;
    int FHeightOrigine = 0;
    bool FFerme = false;
};
