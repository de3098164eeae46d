#pragma once
// The dialogs that act on the whole selection: search and replace in the
// texts, codes and formulas of the selected labels, selection by type, and
// the style anchor.

#include "reports/designer/FormAssistant.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QListWidget;
class TCComposant;

class TFormAssistantRemplacer : public TFormAssistant
{
    Q_OBJECT

public:
    explicit TFormAssistantRemplacer(QWidget* Parent = nullptr);

    // Every occurrence of Avant (case counted) through the placeholder
    // "£¤", so that a "£¤" already in the text is replaced as well.
    static QString Remplacer(const QString& Texte, const QString& Avant, const QString& Apres);
    // On one component; true when it changed.
    static bool RemplacerDans(TCComposant& C, const QString& Avant, const QString& Apres, bool Format);

protected:
    void Montrer() override { }
    void Valider() override;

private:
    QLineEdit* FAvant;
    QLineEdit* FApres;
    QCheckBox* FFormat;
};

class TFormAssistantSelection : public TFormAssistant
{
    Q_OBJECT

public:
    explicit TFormAssistantSelection(QWidget* Parent = nullptr);

protected:
    void Montrer() override;
    void Valider() override;

private:
    QListWidget* FTypes;
};

class TFormAssistantStyle : public TFormAssistant
{
    Q_OBJECT

public:
    explicit TFormAssistantStyle(QWidget* Parent = nullptr);

protected:
    void Montrer() override;
    void Valider() override;

private:
    QButtonGroup* FStyles;
};
