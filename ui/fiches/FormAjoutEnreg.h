#pragma once
// The small window that asks for the key of a new record: OK is enabled
// only while the key holds more than blanks; a blank typed becomes "_" and
// every other key goes through the filter of code characters ("#" allowed
// on request), unless the caller gives its own key filter.

#include "ui/buttons/XPBitBtn.h"
#include "ui/forms/FicheMacro.h"

#include <QLabel>
#include <QLineEdit>

#include <functional>

class TFormAjoutEnreg : public TFicheMacro
{
    Q_OBJECT
public:
    explicit TFormAjoutEnreg(QWidget* Parent = nullptr);

    bool CarDiese() const { return FCarDiese; }
    void SetCarDiese(bool Valeur) { FCarDiese = Valeur; }
    // The key shown at opening.
    void SetCode(const QString& Valeur) { FCode = Valeur; }

    // The key filter; empty: the code filter above.
    std::function<void(QChar&)> SurKeyPress;
    // What the default filter makes of a typed character (null: dropped).
    static QChar FiltrerCode(QChar Touche, bool CarDiese);

    QLabel* LabelClePrimaire;
    QLineEdit* MaskEditClePrimaire;
    TXPBitBtn* BitBtnOK;
    TXPBitBtn* BitBtnCancel;

protected:
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Objet, QEvent* Event) override;

private:
    bool FCarDiese = false;
    QString FCode;
};
