#pragma once
// The watermark settings ("Paramétrage des filigranes"): a record-editing
// window over the table TAMPON with its navigator. The sample shows the
// current row as it prints; "Fonte et couleur..." writes the font, size,
// style letters (always in the order B, I, U, S) and colour. A code
// beginning with "#" is predefined and cannot be deleted; a row without a
// font or a label is not posted.

#include "reports/preview/Tampon.h"
#include "ui/fiches/FicheBDD.h"

#include <array>
#include <memory>

class QCheckBox;
class QLabel;
class QSpinBox;
class TDBEdit;
class TDBNavigator;
class TDataSource;
class TQELDataBase;
class TQELTable;

class TFormParamTampon : public TFicheBDD
{
    Q_OBJECT
public:
    explicit TFormParamTampon(TQELDataBase& Base, QWidget* Parent = nullptr);
    ~TFormParamTampon() override;

    TQELTable& Table() const { return *FTable; }
    // The row as the controls show it.
    TTampon Courant() const;
    QString TexteFonte() const;

    void Chercher();
    bool AjouterTampon();
    void AnnulerModifications();
    bool SupprimerTampon();
    // Posts pending changes; false when the row was refused.
    bool ValiderModifications();
    // "Fonte et couleur...": the font and colour dialogs.
    void ChoisirFonteEtCouleur();
    // What the dialogs chose, written into the row.
    void EcrireFonte(const QFont& Police, const QColor& Couleur);

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;

private:
    void Construire();
    void Rafraichir();
    void CaseCliquee(const QString& Champ, bool Valeur);
    void AvantValidation();

    std::unique_ptr<TQELTable> FTable;
    TDataSource* FSource = nullptr;
    TDBNavigator* FNavigateur = nullptr;
    TDBEdit* FEditCode = nullptr;
    TDBEdit* FEditLibelle = nullptr;
    TDBEdit* FEditAngle = nullptr;
    QSpinBox* FUpDownAngle = nullptr;
    std::array<QCheckBox*, 5> FCasesPlaces{};
    QCheckBox* FCaseRelief = nullptr;
    QCheckBox* FCaseArrierePlan = nullptr;
    QLabel* FLabelFonte = nullptr;
    QWidget* FApercu = nullptr;
    bool FPremiereActivation = true;
};

// The settings window on the table of Base, modal.
void ParametrerTampons(TQELDataBase& Base, QWidget* Parent = nullptr);
