#include "ui/controls/DBEdit.h"

#include "data/datasets/Field.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"

#include <QKeyEvent>

TDBEdit::TDBEdit(QWidget* Parent) : QLineEdit(Parent)
{
    connect(this, &QLineEdit::textEdited, this, [this] { FModifie = true; });
}

void TDBEdit::SetDataSource(TDataSource* Source)
{
    TDataLink::SetDataSource(Source);
    LireChamp();
}

void TDBEdit::SetDataField(const QString& Nom)
{
    FDataField = Nom;
    LireChamp();
}

TField* TDBEdit::Field() const
{
    if (!Active() || FDataField.isEmpty())
        return nullptr;
    return DataSet()->FindField(FDataField);
}

QChar TDBEdit::Filtrer(QChar Touche, TEditCharCase Casse, const std::function<void(QChar&)>& Filtre)
{
    if (Casse == ecUpperCase && Touche >= u'a' && Touche <= u'z')
        Touche = QChar(Touche.unicode() - 32);
    else if (Casse == ecLowerCase && Touche >= u'A' && Touche <= u'Z')
        Touche = QChar(Touche.unicode() + 32);
    if (Filtre)
        Filtre(Touche);
    return Touche;
}

TReactionLienChamp ReactionLienChamp(TDataEvent Evenement, const TField* Champ, const TField* Lie)
{
    switch (Evenement) {
    case deFieldChange:
        if (Champ != nullptr && Champ != Lie)
            return TReactionLienChamp::Aucune;
        return TReactionLienChamp::Relire;
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
    case deUpdateState: return TReactionLienChamp::Relire;
    case deUpdateRecord: return TReactionLienChamp::Ecrire;
    case deCheckBrowseMode: return TReactionLienChamp::Aucune;
    }
    return TReactionLienChamp::Aucune;
}

void TDBEdit::DataEvent(TDataEvent Evenement, TField* Champ)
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

void TDBEdit::LireChamp()
{
    const TField* champ = Field();
    setText(champ != nullptr ? champ->AsString() : QString());
    FModifie = false;
}

void TDBEdit::EcrireChamp()
{
    TField* champ = Field();
    if (!FModifie || champ == nullptr)
        return;
    // Taken first: going into edit mode reads the field back into the edit.
    const QString texte = text();
    FModifie = false;
    TDataSet* donnees = DataSet();
    if (donnees->State() != dsEdit && donnees->State() != dsInsert)
        donnees->Edit();
    champ->SetAsString(texte);
}

void TDBEdit::keyPressEvent(QKeyEvent* Event)
{
    const QString texte = Event->text();
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
        try {
            EcrireChamp();
        } catch (const std::exception& E) {
            QelMessageDlg::Afficher(MessageDe(E), mtError, mbOK);
        }
        QLineEdit::keyPressEvent(Event);
        return;
    }
    if (texte.size() != 1 || !texte[0].isPrint() || (Event->modifiers() & Qt::ControlModifier)) {
        QLineEdit::keyPressEvent(Event);
        return;
    }
    const QChar touche = Filtrer(texte[0], FCharCase, OnKeyPress);
    if (touche.isNull())
        return;
    insert(touche);
    FModifie = true;
}

void TDBEdit::focusOutEvent(QFocusEvent* Event)
{
    if (Event->reason() != Qt::ActiveWindowFocusReason && Event->reason() != Qt::PopupFocusReason) {
        // Nothing may leave an event handler: a refused value is shown and
        // the field keeps what it had.
        try {
            EcrireChamp();
        } catch (const std::exception& E) {
            QelMessageDlg::Afficher(MessageDe(E), mtError, mbOK);
            LireChamp();
        }
    }
    QLineEdit::focusOutEvent(Event);
}
