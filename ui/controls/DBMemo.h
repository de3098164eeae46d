#pragma once
// The data-bound memo: several lines of its field's text. What is typed goes
// back to the field when the record is posted or the memo loses the focus.
// OnChange runs on each change the user makes (the record-editing form uses
// it to put the dataset in edit mode as soon as the text is touched).

#include "ui/controls/LienChamp.h"

#include <QPlainTextEdit>

#include <functional>

class TDBMemo : public QPlainTextEdit, private TLienChamp
{
    Q_OBJECT
public:
    explicit TDBMemo(QWidget* Parent = nullptr);

    using TLienChamp::DataField;
    using TLienChamp::DataSource;
    using TLienChamp::Field;
    using TLienChamp::SetDataField;
    using TLienChamp::SetDataSource;

    // Puts the dataset in edit mode (when it is not editing or inserting
    // yet) and writes Texte into the field.
    void EcrireTexte(const QString& Texte);

    std::function<void()> OnChange;

protected:
    void focusOutEvent(QFocusEvent* Event) override;

private:
    void LireChamp() override;
    QString TexteSaisi() const override { return toPlainText(); }

    bool FLecture = false;
};
