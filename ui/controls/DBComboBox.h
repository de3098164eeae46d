#pragma once
// The data-bound combo box: it shows its field's text and writes the entry
// the user chooses (or the text typed, when editable) into the field, the
// dataset going into edit mode first.

#include "ui/controls/LienChamp.h"

#include <QComboBox>

class TDBComboBox : public QComboBox, private TLienChamp
{
    Q_OBJECT
public:
    explicit TDBComboBox(QWidget* Parent = nullptr);

    using TLienChamp::DataField;
    using TLienChamp::DataSource;
    using TLienChamp::Field;
    using TLienChamp::SetDataField;
    using TLienChamp::SetDataSource;

    // Puts the dataset in edit mode (when it is not editing or inserting
    // yet) and writes Texte into the field.
    void EcrireTexte(const QString& Texte);

protected:
    void focusOutEvent(QFocusEvent* Event) override;

private:
    void LireChamp() override;
};
