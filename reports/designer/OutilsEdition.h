#pragma once
// The designer's small dialogs: the environment options (read every time
// the dialog shows, written only by "&OK", so a cancelled dialog leaves the
// registry as it was) and the orientation of a new template (the last
// choice kept from one use to the next).

#include "reports/designer/FormAssistant.h"

class QCheckBox;
class QComboBox;
class QRadioButton;

class TFormOptions : public TFormAssistant
{
    Q_OBJECT

public:
    explicit TFormOptions(QWidget* Parent = nullptr);

    // The seven values read, each missing one written with its default.
    void InitialiserOptions();

protected:
    void Montrer() override { InitialiserOptions(); }
    void Valider() override;

private:
    QCheckBox* FGrilleCentimetrique;
    QCheckBox* FGrilleMagnetique;
    QCheckBox* FAncrage;
    QCheckBox* FEnregistrementAutomatique;
    QComboBox* FDelai;
    QCheckBox* FCompression;
    QCheckBox* FIndex;
};

class TFormOrientation : public TFormAssistant
{
    Q_OBJECT

public:
    explicit TFormOrientation(QWidget* Parent = nullptr);

    // 0 portrait, 1 landscape.
    int GetOrientation() const;

protected:
    void Valider() override { }

private:
    QRadioButton* FPortrait;
    QRadioButton* FPaysage;
};
