/*
 * Restricts what is typed in the name field by catching its key presses and inserting a converted
 * character instead. A caller sets a suggestion with SetSignet, runs AfficherFeuille, and reads
 * Signet when that returns true. The instance is shared and keeps its text, so SetSignet comes
 * before each opening.
 */
#include "reports/richtext/FormRTFAjoutSignet.h"

#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/SysUtils.h"
#include "reports/richtext/BoutonsOKAnnuler.h"
#include "reports/richtext/RichTextEdit.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/forms/CreerFiches.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The character a typed one becomes, or a null character when it is
// refused.
QChar CaractereSignet(QChar C)
{
    if (C == u' ')
        return u'_';
    // Only a to z are converted, by their distance from "a"; "é" is refused rather than turned
    // into a capital.
    if (C >= u'a' && C <= u'z')
        return QChar(C.unicode() - u'a' + u'A');
    if ((C >= u'A' && C <= u'Z') || (C >= u'0' && C <= u'9') || C == u'_')
        return C;
    return QChar();
}

} // namespace

TFormRTFAjoutSignet::TFormRTFAjoutSignet(QWidget* Parent) : TFicheBDD(Parent)
{
    setObjectName(QStringLiteral("FormRTFAjoutSignet"));
    setWindowTitle(QStringLiteral("Ajout d'un signet"));
    auto* colonne = new QVBoxLayout(this);
    colonne->addWidget(new QLabel(QStringLiteral("Nom du signet :"), this));
    EditValeur = new QLineEdit(this);
    EditValeur->setObjectName(QStringLiteral("EditValeur"));
    EditValeur->setMaxLength(LongueurMax);
    EditValeur->setMinimumWidth(280);
    EditValeur->installEventFilter(this);
    colonne->addWidget(EditValeur);
    const TBoutonsOKAnnuler boutons = TBoutonsOKAnnuler::Ajouter(*this, *colonne);
    BoutonOK = boutons.OK;
    BoutonAnnuler = boutons.Annuler;
    connect(BoutonOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(EditValeur, &QLineEdit::textChanged, this,
            [this](const QString& Texte) { BoutonOK->setEnabled(!Texte.isEmpty()); });
    EditValeur->clear();
    // Clearing a field that is already empty emits no textChanged, so the button has to be
    // disabled by hand.
    BoutonOK->setEnabled(false);
}

QString TFormRTFAjoutSignet::Signet() const
{
    return Trim(EditValeur->text());
}

void TFormRTFAjoutSignet::SetSignet(const QString& Nom)
{
    // setText does not pass through the key filter, but the field's maximum length still cuts the
    // name at 68 characters.
    EditValeur->setText(UpperCase(TRichTextEdit::Rogner(Nom)));
}

bool TFormRTFAjoutSignet::AfficherFeuille()
{
    return exec() == mrOk;
}

void TFormRTFAjoutSignet::showEvent(QShowEvent* Event)
{
    TFicheBDD::showEvent(Event);
    // The dialog is reused, so the focus may still be on the button that closed it last time.
    EditValeur->setFocus();
    BoutonOK->setEnabled(!EditValeur->text().isEmpty());
}

bool TFormRTFAjoutSignet::eventFilter(QObject* Objet, QEvent* Event)
{
    if (Objet == EditValeur && Event->type() == QEvent::KeyPress) {
        const auto* touche = static_cast<QKeyEvent*>(Event);
        const QString texte = touche->text();
        // Backspace, Enter and the arrows give no printable text and go on to their normal
        // handling, as do Ctrl and Alt combinations.
        if (texte.size() == 1 && texte.at(0).isPrint()
            && !(touche->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            const QChar c = CaractereSignet(texte.at(0));
            // insert() replaces the selected text and respects the maximum length, as normal
            // typing would. "b" enters "B", a space "_".
            if (!c.isNull())
                EditValeur->insert(QString(c));
            // A refused character is swallowed as well; otherwise the field would insert it
            // itself.
            return true;
        }
    }
    return TFicheBDD::eventFilter(Objet, Event);
}

TFormRTFAjoutSignet& TFormRTFAjoutSignet::Fiche()
{
    static TFormRTFAjoutSignet* fiche = nullptr;
    ObtenirCreateurFiches()->CreerFiche(fiche);
    return *fiche;
}
