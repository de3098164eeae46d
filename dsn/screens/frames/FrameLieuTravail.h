#pragma once
// One work place of the client file (block S21.G00.85) in its controls:
// ChargerFrame copies it in, Valider copies the controls back and stores it
// when that changed it (a new one gets its id). The postcode belongs to a
// French address, the foreign distribution code to another; the code's
// label says "SIRET" for the nature 01 once the user chooses a nature.

#include "dsn/screens/frames/FrameBlocDsn.h"

class QComboBox;
class QLabel;
class QLineEdit;
class TQELEditChoixListe;

class TFrameLieuTravail : public TFrameBlocDsn
{
    Q_OBJECT

public:
    static inline const QString RubriqueNature = QStringLiteral("S21.G00.85.010");
    static inline const QString RubriqueApe = QStringLiteral("S21.G00.85.002");
    static inline const QString RubriquePays = QStringLiteral("S21.G00.85.006");

    explicit TFrameLieuTravail(QWidget* Parent = nullptr);

    void ChargerFrame(TCacheQelPaie& Cache, TLieuTravail& LieuTravail, TDsnDossier& Dsn);
    void Valider() override;

    // Postcode for an empty or French country, foreign distribution code
    // otherwise; the disabled one emptied.
    void RegleDuPays();

    TLieuTravail* LieuTravail() const { return FLieuTravail; }
    QComboBox* ComboBoxNature() const { return FComboNature; }
    QLabel* LabelCode() const { return FLabelCode; }
    QLineEdit* EditCode() const { return FEditCode; }
    QLineEdit* EditVoie() const { return FEditVoie; }
    QLineEdit* EditCP() const { return FEditCP; }
    QLineEdit* EditVille() const { return FEditVille; }
    QLineEdit* EditDistributionEtranger() const { return FEditDistributionEtranger; }
    TQELEditChoixListe* Pays() const { return FPays; }

private:
    QLineEdit* Edit(QWidget* Parent, const QString& Nom, int Longueur);

    TLieuTravail* FLieuTravail = nullptr;
    QComboBox* FComboNature;
    QLabel* FLabelCode;
    QLineEdit* FEditCode;
    TQELEditChoixListe* FApe;
    QLineEdit* FEditVoie;
    QLineEdit* FEditCplt;
    QLineEdit* FEditDistrib;
    QLabel* FLabelCP;
    QLineEdit* FEditCP;
    QLineEdit* FEditVille;
    QLineEdit* FEditInsee;
    QLabel* FLabelDistributionEtranger;
    QLineEdit* FEditDistributionEtranger;
    TQELEditChoixListe* FPays;
    // The code's label follows the nature the user chooses, not a load.
    bool FChargement = false;
};
