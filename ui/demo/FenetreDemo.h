#pragma once
// The demo window of the kit: a date edit, a text edit, a check box, a combo
// box, a button asking a Yes/No question whose answer lands in the text edit,
// and a button that closes the window.

#include "ui/forms/FicheMacro.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TEditDate;

class TFenetreDemo : public TFicheMacro
{
    Q_OBJECT
public:
    explicit TFenetreDemo(QWidget* Parent = nullptr);

    TEditDate* EditDate;
    QLineEdit* EditTexte;
    QCheckBox* CaseActif;
    QComboBox* ComboChoix;
    QLabel* LabelChoix;
    QPushButton* BoutonQuestion;
    QPushButton* BoutonFermer;
};
