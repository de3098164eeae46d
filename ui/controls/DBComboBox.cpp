#include "ui/controls/DBComboBox.h"

#include "data/datasets/Field.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "ui/controls/DBEdit.h"

#include <QFocusEvent>
#include <QLineEdit>

TDBComboBox::TDBComboBox(QWidget* Parent) : QComboBox(Parent)
{
    connect(this, &QComboBox::activated, this, [this](int Index) {
        // Nothing may leave a signal handler: a refused value is shown and
        // the field keeps what it had.
        try {
            EcrireTexte(itemText(Index));
        } catch (const std::exception& E) {
            QelMessageDlg::Afficher(MessageDe(E), mtError, mbOK);
            LireChamp();
        }
    });
}

void TDBComboBox::SetDataSource(TDataSource* Source)
{
    TDataLink::SetDataSource(Source);
    LireChamp();
}

void TDBComboBox::SetDataField(const QString& Nom)
{
    FDataField = Nom;
    LireChamp();
}

TField* TDBComboBox::Field() const
{
    if (!Active() || FDataField.isEmpty())
        return nullptr;
    return DataSet()->FindField(FDataField);
}

void TDBComboBox::DataEvent(TDataEvent Evenement, TField* Champ)
{
    if (ReactionLienChamp(Evenement, Champ, Field()) == TReactionLienChamp::Relire)
        LireChamp();
}

void TDBComboBox::LireChamp()
{
    const TField* champ = Field();
    const QString texte = champ != nullptr ? champ->AsString() : QString();
    if (isEditable())
        setEditText(texte);
    else
        setCurrentIndex(findText(texte));
}

void TDBComboBox::EcrireTexte(const QString& Texte)
{
    TField* champ = Field();
    if (champ == nullptr)
        return;
    TDataSet* donnees = DataSet();
    if (donnees->State() != dsEdit && donnees->State() != dsInsert)
        donnees->Edit();
    champ->SetText(Texte);
}

void TDBComboBox::focusOutEvent(QFocusEvent* Event)
{
    const TField* champ = Field();
    if (isEditable() && champ != nullptr && currentText() != champ->AsString()
        && Event->reason() != Qt::ActiveWindowFocusReason && Event->reason() != Qt::PopupFocusReason) {
        try {
            EcrireTexte(currentText());
        } catch (const std::exception& E) {
            QelMessageDlg::Afficher(MessageDe(E), mtError, mbOK);
            LireChamp();
        }
    }
    QComboBox::focusOutEvent(Event);
}
