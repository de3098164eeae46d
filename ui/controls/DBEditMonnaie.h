#pragma once
// The data-bound amount edit: while it has the focus it edits its field's
// raw text (only a well-formed amount can be typed); without the focus it
// shows the amount formatted, right-aligned and coloured by sign. The text
// goes back to the field on leaving the edit or on Enter.

#include "ui/controls/LienChamp.h"
#include "ui/theme/Couleur.h"

#include <QLineEdit>

class TDBEditMonnaie : public QLineEdit, private TLienChamp
{
    Q_OBJECT
public:
    explicit TDBEditMonnaie(QWidget* Parent = nullptr);

    using TLienChamp::DataField;
    using TLienChamp::DataSource;
    using TLienChamp::Field;
    using TLienChamp::SetDataField;
    using TLienChamp::SetDataSource;
    bool QuatreDecimales() const { return FQuatreDecimales; }
    void SetQuatreDecimales(bool Valeur);

    // What the edit shows without the focus: the amount formatted (empty
    // for a null field) and its colour.
    QString TexteAffiche() const;
    TColor CouleurAffichee() const;

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;

private:
    void LireChamp() override;
    QString TexteSaisi() const override { return text(); }

    bool FQuatreDecimales = false;
    bool ALeFocus = false;
};
