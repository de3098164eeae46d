#include "ui/controls/DBMemo.h"

#include "data/datasets/Field.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "ui/controls/DBEdit.h"

#include <QFocusEvent>

TDBMemo::TDBMemo(QWidget* Parent) : QPlainTextEdit(Parent)
{
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (FLecture)
            return;
        FModifie = true;
        if (OnChange)
            OnChange();
    });
}

void TDBMemo::SetDataSource(TDataSource* Source)
{
    TDataLink::SetDataSource(Source);
    LireChamp();
}

void TDBMemo::SetDataField(const QString& Nom)
{
    FDataField = Nom;
    LireChamp();
}

TField* TDBMemo::Field() const
{
    if (!Active() || FDataField.isEmpty())
        return nullptr;
    return DataSet()->FindField(FDataField);
}

void TDBMemo::DataEvent(TDataEvent Evenement, TField* Champ)
{
    switch (ReactionLienChamp(Evenement, Champ, Field())) {
    case TReactionLienChamp::Relire:
        if (!FModifie)
            LireChamp();
        return;
    case TReactionLienChamp::Ecrire: EcrireChamp(); return;
    case TReactionLienChamp::Aucune: return;
    }
}

void TDBMemo::LireChamp()
{
    const TField* champ = Field();
    FLecture = true;
    setPlainText(champ != nullptr ? champ->AsString() : QString());
    FLecture = false;
    FModifie = false;
}

void TDBMemo::EcrireTexte(const QString& Texte)
{
    TField* champ = Field();
    if (champ == nullptr) {
        setPlainText(Texte);
        return;
    }
    TDataSet* donnees = DataSet();
    if (donnees->State() != dsEdit && donnees->State() != dsInsert)
        donnees->Edit();
    FModifie = false;
    champ->SetText(Texte);
    LireChamp();
}

void TDBMemo::EcrireChamp()
{
    TField* champ = Field();
    if (!FModifie || champ == nullptr)
        return;
    // Taken first: going into edit mode reads the field back into the memo.
    const QString texte = toPlainText();
    FModifie = false;
    TDataSet* donnees = DataSet();
    if (donnees->State() != dsEdit && donnees->State() != dsInsert)
        donnees->Edit();
    champ->SetAsString(texte);
}

void TDBMemo::focusOutEvent(QFocusEvent* Event)
{
    if (Event->reason() != Qt::ActiveWindowFocusReason && Event->reason() != Qt::PopupFocusReason) {
        try {
            EcrireChamp();
        } catch (const std::exception& E) {
            QelMessageDlg::Afficher(MessageDe(E), mtError, mbOK);
            LireChamp();
        }
    }
    QPlainTextEdit::focusOutEvent(Event);
}
