#pragma once
// The wizards of the texts: the label wizards (modeless: the label follows
// the text as it is typed, "&Annuler" brings back the snapshot taken when
// shown, losing the focus keeps the changes and hides), the alignment of
// the selected labels and the button's label and instructions.

#include "reports/designer/FormAssistant.h"
#include "reports/engine/EnregistrementsVEQ.h"

#include <optional>

class QLineEdit;
class QRadioButton;
class QSpinBox;
class TCLabel;

class TFormAssistantLabel : public TFormAssistant
{
    Q_OBJECT

public:
    explicit TFormAssistantLabel(QWidget* Parent = nullptr);

    // Shown without waiting; the label is edited live.
    void Afficher(TFormEdition& F, TCComposant* C);

protected:
    TFormAssistantLabel(QWidget* Parent, const QString& Titre);
    void Montrer() override;
    void Valider() override;
    void Abandonner() override;
    void changeEvent(QEvent* E) override;
    TCLabel& Label() const;
    // After the label changed.
    void Redessiner();

private:
    void TexteModifie(const QString& Texte);

    QLineEdit* FTexte = nullptr;
    std::optional<TEnregVEQ> FInstantane;
    bool FActive = false;
};

class TFormAssistantXLabel : public TFormAssistantLabel
{
    Q_OBJECT

public:
    explicit TFormAssistantXLabel(QWidget* Parent = nullptr);

protected:
    void Montrer() override;

private:
    QSpinBox* FAngle;
};

class TFormAssistantMiseEnForme : public TFormAssistant
{
    Q_OBJECT

public:
    explicit TFormAssistantMiseEnForme(QWidget* Parent = nullptr);

protected:
    void Montrer() override;
    void Valider() override;

private:
    QRadioButton* FBoutons[3];
};

class TFormAssistantBouton : public TFormAssistant
{
    Q_OBJECT

public:
    explicit TFormAssistantBouton(QWidget* Parent = nullptr);

protected:
    void Montrer() override;
    void Valider() override;

private:
    QLineEdit* FLibelle;
    QLineEdit* FInstructions;
};
