#pragma once
// The wizards of the template as a whole: its description and password,
// its comment file, the editable data fields, the magnetic grid, and the
// break band's field.

#include "reports/designer/FormAssistant.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

class TFormAssistantEtat : public TFormAssistant
{
    Q_OBJECT

public:
    explicit TFormAssistantEtat(QWidget* Parent = nullptr);

protected:
    void Montrer() override;
    void Valider() override;

private:
    QLineEdit* FNom;
    QLineEdit* FAuteur;
    QLineEdit* FCommentaires;
    QCheckBox* FUtiliserMDP;
    QLineEdit* FMDP;
};

class TFormAssistantCommentaires : public TFormAssistant
{
    Q_OBJECT

public:
    explicit TFormAssistantCommentaires(QWidget* Parent = nullptr);

protected:
    void Montrer() override;
    void Valider() override;

private:
    QLineEdit* FFichier;
};

class TFormAssistantTabulations : public TFormAssistant
{
    Q_OBJECT

public:
    explicit TFormAssistantTabulations(QWidget* Parent = nullptr);

protected:
    void Montrer() override;
    void Valider() override;

private:
    // The three lists, left to right: editable, interaction, available.
    QListWidget* FListes[3];
};

class TFormAssistantGrille : public TFormAssistant
{
    Q_OBJECT

public:
    explicit TFormAssistantGrille(QWidget* Parent = nullptr);

    // The steps in pixels, "Autre (en mm)" last.
    static constexpr int Pas[6] = {16, 12, 10, 8, 6, 5};
    // Millimetres in pixels at that resolution.
    static int MillimetresEnPixels(int Millimetres, int Ppp);

protected:
    void Montrer() override;
    void Valider() override;

private:
    QButtonGroup* FPas;
    QLineEdit* FMillimetres;
};

class TFormAssistantRupture : public TFormAssistant
{
    Q_OBJECT

public:
    explicit TFormAssistantRupture(QWidget* Parent = nullptr);

protected:
    void Montrer() override;
    void Valider() override;
    bool eventFilter(QObject* Objet, QEvent* E) override;

private:
    QListWidget* FChamps;
    QLineEdit* FChamp;
    QCheckBox* FSautDePage;
    QCheckBox* FLecture;
};
