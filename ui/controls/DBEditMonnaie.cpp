#include "ui/controls/DBEditMonnaie.h"

#include "data/datasets/Field.h"
#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "foundation/text/QELFormater.h"
#include "ui/controls/DBEdit.h"
#include "ui/controls/EditMonnaie.h"
#include "ui/theme/QELUtilsTheme.h"

#include <QKeyEvent>
#include <QPainter>

TDBEditMonnaie::TDBEditMonnaie(QWidget* Parent) : QLineEdit(Parent)
{
    setMaxLength(15);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::textEdited, this, [this] { FModifie = true; });
}

void TDBEditMonnaie::SetDataSource(TDataSource* Source)
{
    TDataLink::SetDataSource(Source);
    LireChamp();
}

void TDBEditMonnaie::SetDataField(const QString& Nom)
{
    FDataField = Nom;
    LireChamp();
}

TField* TDBEditMonnaie::Field() const
{
    if (!Active() || FDataField.isEmpty())
        return nullptr;
    return DataSet()->FindField(FDataField);
}

void TDBEditMonnaie::SetQuatreDecimales(bool Valeur)
{
    FQuatreDecimales = Valeur;
    update();
}

QString TDBEditMonnaie::TexteAffiche() const
{
    const TField* champ = Field();
    if (champ == nullptr || champ->AsString().isEmpty())
        return QString();
    return QELFormater::Nombre(champ->AsCurrency().ToDouble(), FQuatreDecimales ? atc4Decimales : atcMonnetaire);
}

TColor TDBEditMonnaie::CouleurAffichee() const
{
    if (!isEnabled())
        return QELUtilsTheme::CouleurMontantInactif();
    const TField* champ = Field();
    if (champ != nullptr && champ->AsCurrency().Valeur < 0)
        return QELUtilsTheme::ObtenirCouleurMontantNegatif();
    return QELUtilsTheme::ObtenirCouleurMontantPositif();
}

void TDBEditMonnaie::DataEvent(TDataEvent Evenement, TField* Champ)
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

void TDBEditMonnaie::LireChamp()
{
    const TField* champ = Field();
    setText(champ != nullptr ? champ->AsString() : QString());
    FModifie = false;
    update();
}

void TDBEditMonnaie::EcrireChamp()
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

void TDBEditMonnaie::keyPressEvent(QKeyEvent* Event)
{
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
        EcrireChamp();
        QLineEdit::keyPressEvent(Event);
        return;
    }
    if (Event->key() == Qt::Key_Escape && FModifie) {
        LireChamp();
        return;
    }
    const QString texte = Event->text();
    if (texte.size() != 1 || Event->key() == Qt::Key_Escape) {
        QLineEdit::keyPressEvent(Event);
        return;
    }
    const TField* champ = Field();
    if (champ == nullptr || champ->ReadOnly() || !DataSource()->Enabled())
        return;
    QChar touche = texte[0];
    switch (TEditMonnaie::FiltrerCaractere(touche, FQuatreDecimales, true, false, this)) {
    case TEditMonnaie::fRefuse: return;
    case TEditMonnaie::fConsomme: FModifie = true; return;
    case TEditMonnaie::fAccepte:
        if (touche == u'\b')
            QLineEdit::keyPressEvent(Event);
        else
            insert(touche);
        FModifie = true;
        return;
    }
}

void TDBEditMonnaie::focusInEvent(QFocusEvent* Event)
{
    ALeFocus = true;
    QLineEdit::focusInEvent(Event);
    update();
}

void TDBEditMonnaie::focusOutEvent(QFocusEvent* Event)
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
    ALeFocus = false;
    QLineEdit::focusOutEvent(Event);
    update();
}

void TDBEditMonnaie::paintEvent(QPaintEvent* Event)
{
    if (ALeFocus || Field() == nullptr) {
        QLineEdit::paintEvent(Event);
        return;
    }
    QPainter peintre(this);
    peintre.fillRect(rect(), palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Base));
    const QString texte = TexteAffiche();
    if (texte.isEmpty())
        return;
    peintre.setFont(font());
    peintre.setPen(VersQColor(CouleurAffichee()));
    peintre.drawText(rect().adjusted(2, 2, -2, 0), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, texte);
}
