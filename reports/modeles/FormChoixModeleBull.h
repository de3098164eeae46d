#pragma once
// "Choisir un modèle de bulletin": one of the report folder's payslip
// templates, from which a custom template starts. The list is read when
// the dialog is made (once a run, through the form factory).

#include "ui/fiches/FicheBDD.h"

class QComboBox;
class TXPBitBtn;

class TFormChoixModeleBull : public TFicheBDD
{
    Q_OBJECT
public:
    explicit TFormChoixModeleBull(QWidget* Parent = nullptr);
    static TFormChoixModeleBull& Fiche();

    // Shown modally on the first template: mrOk ("Valider", VEQModifiable
    // then holds the template's full path) or mrCancel ("Annuler").
    int AfficherFeuille(QString& VEQModifiable);

    QComboBox* ComboBoxModele;
    TXPBitBtn* XPBitBtnValider;
    TXPBitBtn* XPBitBtnAnnuler;

private:
    QStringList FListeVEQ;
};
