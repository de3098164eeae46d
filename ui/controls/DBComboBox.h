#pragma once
// The data-bound combo box: it shows its field's text and writes the entry
// the user chooses (or the text typed, when editable) into the field, the
// dataset going into edit mode first.

#include "data/datasets/DataSource.h"

#include <QComboBox>

class TField;

class TDBComboBox : public QComboBox, private TDataLink
{
    Q_OBJECT
public:
    explicit TDBComboBox(QWidget* Parent = nullptr);

    TDataSource* DataSource() const { return TDataLink::DataSource(); }
    void SetDataSource(TDataSource* Source);
    QString DataField() const { return FDataField; }
    void SetDataField(const QString& Nom);
    TField* Field() const;

    // Puts the dataset in edit mode (when it is not editing or inserting
    // yet) and writes Texte into the field.
    void EcrireTexte(const QString& Texte);

protected:
    void focusOutEvent(QFocusEvent* Event) override;

private:
    void DataEvent(TDataEvent Evenement, TField* Champ) override;
    void LireChamp();

    QString FDataField;
};
