#pragma once
// The data-bound text edit: it shows its field's text and, once typed in,
// puts the text back into the field when the record is posted, when the
// edit loses the focus or on Enter. The record-editing forms use it for the
// key of a new record.

#include "ui/controls/LienChamp.h"

#include <QLineEdit>

#include <functional>

enum TEditCharCase
{
    ecNormal,
    ecUpperCase,
    ecLowerCase
};

class TDBEdit : public QLineEdit, private TLienChamp
{
    Q_OBJECT
public:
    explicit TDBEdit(QWidget* Parent = nullptr);

    using TLienChamp::DataField;
    using TLienChamp::DataSource;
    using TLienChamp::Field;
    using TLienChamp::SetDataField;
    using TLienChamp::SetDataSource;
    // Letters a to z typed are turned to this case.
    TEditCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase Casse) { FCharCase = Casse; }

    // Each typed character goes through it first; the null character drops
    // the key.
    std::function<void(QChar&)> OnKeyPress;
    // A typed character as the case and the handler leave it.
    static QChar Filtrer(QChar Touche, TEditCharCase Casse, const std::function<void(QChar&)>& Filtre);

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;

private:
    void LireChamp() override;
    QString TexteSaisi() const override { return text(); }

    TEditCharCase FCharCase = ecNormal;
};
