#pragma once
// The wizards of the dynamic fields: calculations (with the rename of an
// operand through every other formula), dynamic calculations, data fields,
// system fields, the data type of the selection and the dynamic field's
// code.

#include "reports/designer/FormAssistant.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QSpinBox;
class TCCalcul;

class TFormAssistantCalcul : public TFormAssistant
{
    Q_OBJECT

public:
    explicit TFormAssistantCalcul(QWidget* Parent = nullptr);

    // In every calculation of exactly the class TCCalcul (not its
    // descendants) of every band, each "[Ancien]" becomes "[Nouveau]";
    // "[AncienX]" stays.
    static void RenommerOperande(TFormEdition& F, const QString& Ancien, const QString& Nouveau);

protected:
    void Montrer() override;
    void Valider() override;
    bool eventFilter(QObject* Objet, QEvent* E) override;

private:
    TCCalcul& Calcul() const;
    void NomModifie();

    QLineEdit* FNom;
    QComboBox* FOperateur;
    QLineEdit* FFormule;
    QListWidget* FOperandes;
    QCheckBox* FRenommer;
    QString FAncienNom;
};

class TFormAssistantCalculDyna : public TFormAssistant
{
    Q_OBJECT

public:
    explicit TFormAssistantCalculDyna(QWidget* Parent = nullptr);

protected:
    void Montrer() override;
    void Valider() override;

private:
    QLineEdit* FChamp;
    QLineEdit* FCle;
    QLineEdit* FReponse;
};

class TFormAssistantChamps : public TFormAssistant
{
    Q_OBJECT

public:
    explicit TFormAssistantChamps(QWidget* Parent = nullptr);

    // "IS", "IN", "OR"... (trimmed, case ignored).
    static bool MotReserveSQL(const QString& Champ);

protected:
    void Montrer() override;
    void Valider() override;

private:
    QLineEdit* FChamp;
    QLineEdit* FCle;
    QSpinBox* FTaille;
};

class TFormAssistantSysteme : public TFormAssistant
{
    Q_OBJECT

public:
    explicit TFormAssistantSysteme(QWidget* Parent = nullptr);

protected:
    void Montrer() override;
    void Valider() override;

private:
    QComboBox* FType;
};

class TFormAssistantTypeDeDonnees : public TFormAssistant
{
    Q_OBJECT

public:
    explicit TFormAssistantTypeDeDonnees(QWidget* Parent = nullptr);

protected:
    void Montrer() override;
    void Valider() override;
    void Fermer() override;

private:
    void Apercu();

    QComboBox* FType;
    QLineEdit* FFormat;
    QString FCaption;
};

class TFormAssistantDyna : public TFormAssistant
{
    Q_OBJECT

public:
    explicit TFormAssistantDyna(QWidget* Parent = nullptr);

protected:
    void Montrer() override;
    void Valider() override;

private:
    QLineEdit* FCode;
};
