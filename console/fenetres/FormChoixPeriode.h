#pragma once
// Restarting a client file's production at a period the user types: every
// computed datum of the file is deleted first. A text that is no period
// "YYYYMM" (month 01 to 12) is refused before anything is deleted.

#include "ui/forms/QELFormAbstraite.h"

class QLineEdit;
class QPushButton;

class TFormChoixPeriode : public TQELForm
{
    Q_OBJECT
public:
    explicit TFormChoixPeriode(QWidget* Parent = nullptr);

    // Stores the file and shows the dialog modally (its edit emptied).
    void AfficherFeuille(const QString& CodeDossier, int IdAdresse);
    // The file the dialog works on, its edit emptied.
    void DefinirDossier(const QString& CodeDossier, int IdAdresse);

    // "&Valider": the period checked, the user's confirmation, the restart.
    // A refused period or a failure leaves the dialog open.
    void ButtonValiderClick();
    // The edit's text without its "/".
    QString Periode() const;

    QLineEdit* MaskEditPeriode() const { return FMaskEditPeriode; }
    QPushButton* ButtonValider() const { return FButtonValider; }

    static inline const QString MessageConfirmation =
        QStringLiteral("Êtes-vous sûr de vouloir changer la période ?\r\nCela supprimera toutes les données "
                       "calculées dans le dossier.");

private:
    QString FCodeDossier;
    int FIdAdresse = 0;
    // The file's open period when the dialog was opened: the choice is
    // refused when another collaborator moved it meanwhile.
    QString FPeriodeOuverte;
    QLineEdit* FMaskEditPeriode = nullptr;
    QPushButton* FButtonValider = nullptr;
};
