#pragma once
// The data-bound memo: several lines of its field's text. What is typed goes
// back to the field when the record is posted or the memo loses the focus.
// OnChange runs on each change the user makes (the record-editing form uses
// it to put the dataset in edit mode as soon as the text is touched).

#include "data/datasets/DataSource.h"

#include <QPlainTextEdit>

#include <functional>

class TField;

class TDBMemo : public QPlainTextEdit, private TDataLink
{
    Q_OBJECT
public:
    explicit TDBMemo(QWidget* Parent = nullptr);

    TDataSource* DataSource() const { return TDataLink::DataSource(); }
    void SetDataSource(TDataSource* Source);
    QString DataField() const { return FDataField; }
    void SetDataField(const QString& Nom);
    TField* Field() const;

    // Puts the dataset in edit mode (when it is not editing or inserting
    // yet) and writes Texte into the field.
    void EcrireTexte(const QString& Texte);

    std::function<void()> OnChange;

protected:
    void focusOutEvent(QFocusEvent* Event) override;

private:
    void DataEvent(TDataEvent Evenement, TField* Champ) override;
    void LireChamp();
    void EcrireChamp();

    QString FDataField;
    bool FModifie = false;
    bool FLecture = false;
};
