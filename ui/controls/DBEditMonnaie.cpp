/*
 * Shows an amount in two ways: the field's raw text while the edit has the focus, and a formatted,
 * coloured amount painted straight from the field otherwise. Keys pass through TEditMonnaie's
 * filter before they change the text, and FModifie records that there is something to write back.
 * ALeFocus selects the view, so both focus handlers ask for a repaint.
 */
#include "ui/controls/DBEditMonnaie.h"

#include "data/datasets/Field.h"
#include "foundation/text/QELFormater.h"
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

void TDBEditMonnaie::SetQuatreDecimales(bool Valeur)
{
    // Changes the formatting and the key filter, not the text already in the edit.
    FQuatreDecimales = Valeur;
    update();
}

QString TDBEditMonnaie::TexteAffiche() const
{
    const TField* champ = Field();
    // Tested as text, so an empty field shows nothing rather than a formatted zero.
    if (champ == nullptr || champ->AsString().isEmpty())
        return QString();
    return QELFormater::Nombre(champ->AsCurrency().ToDouble(), FQuatreDecimales ? atc4Decimales : atcMonnetaire);
}

TColor TDBEditMonnaie::CouleurAffichee() const
{
    if (!isEnabled())
        return QELUtilsTheme::CouleurMontantInactif();
    // Zero, or no field at all, takes the positive colour.
    const TField* champ = Field();
    if (champ != nullptr && champ->AsCurrency().Valeur < 0)
        return QELUtilsTheme::ObtenirCouleurMontantNegatif();
    return QELUtilsTheme::ObtenirCouleurMontantPositif();
}

void TDBEditMonnaie::LireChamp()
{
    const TField* champ = Field();
    setText(champ != nullptr ? champ->AsString() : QString());
    FModifie = false;
    update();
}

void TDBEditMonnaie::keyPressEvent(QKeyEvent* Event)
{
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
        SansException([this] { EcrireChamp(); });
        QLineEdit::keyPressEvent(Event);
        return;
    }
    // The first Escape brings the field's text back; with nothing modified, Escape goes on to the
    // base class.
    if (Event->key() == Qt::Key_Escape && FModifie) {
        LireChamp();
        return;
    }
    const QString texte = Event->text();
    // Keys without a single character, such as the arrows, are left to the base class.
    if (texte.size() != 1 || Event->key() == Qt::Key_Escape) {
        QLineEdit::keyPressEvent(Event);
        return;
    }
    const TField* champ = Field();
    // Without a writable field behind an enabled source the key is dropped, so the text cannot
    // drift from the field.
    if (champ == nullptr || champ->ReadOnly() || !DataSource()->Enabled())
        return;
    QChar touche = texte[0];
    // A refused key changes nothing, a consumed one needs no insertion here, and an accepted one
    // is applied below, perhaps changed by the filter.
    switch (TEditMonnaie::FiltrerCaractere(touche, FQuatreDecimales, true, false, this)) {
    case TEditMonnaie::fRefuse: return;
    case TEditMonnaie::fConsomme: FModifie = true; return;
    case TEditMonnaie::fAccepte:
        // Backspace is a deletion, not a character to insert, so the base class carries it out.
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
    // The write comes first, so that the repaint asked for below formats the field's new value.
    EcrireEnSortie(*Event);
    ALeFocus = false;
    QLineEdit::focusOutEvent(Event);
    update();
}

void TDBEditMonnaie::paintEvent(QPaintEvent* Event)
{
    // With the focus, or without a field, the standard painting shows the edit's own text.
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
