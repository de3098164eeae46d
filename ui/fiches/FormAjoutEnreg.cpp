/*
 * Asks for one key in a modal dialog and controls what may be typed into it. Each opening reloads
 * the text from FCode, so what was typed before is not kept there. A key press reaches eventFilter
 * before the field does; a printable character goes through SurKeyPress or FiltrerCode, and its
 * result is inserted by hand. Any change of text then decides, through textChanged, whether OK is
 * enabled.
 */
#include "ui/fiches/FormAjoutEnreg.h"

#include "foundation/text/QELChaine.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/theme/CouleursKit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

TFormAjoutEnreg::TFormAjoutEnreg(QWidget* Parent) : TFicheMacro(Parent)
{
    setObjectName(QStringLiteral("FormAjoutEnreg"));
    setWindowTitle(QStringLiteral("Ajouter"));
    auto* panel2 = new QWidget(this);
    panel2->setObjectName(QStringLiteral("Panel2"));
    LabelClePrimaire = new QLabel(panel2);
    LabelClePrimaire->setObjectName(QStringLiteral("LabelClePrimaire"));
    QFont gras = LabelClePrimaire->font();
    gras.setBold(true);
    LabelClePrimaire->setFont(gras);
    MaskEditClePrimaire = new QLineEdit(panel2);
    MaskEditClePrimaire->setObjectName(QStringLiteral("MaskEditClePrimaire"));
    MaskEditClePrimaire->setFont(gras);
    MaskEditClePrimaire->setStyleSheet(TCouleursKit::FeuilleStyleSaisie(ekSaisieCle));
    MaskEditClePrimaire->installEventFilter(this);
    auto* lignes = new QVBoxLayout(panel2);
    lignes->addWidget(LabelClePrimaire);
    lignes->addWidget(MaskEditClePrimaire);

    auto* panel1 = new QWidget(this);
    panel1->setObjectName(QStringLiteral("Panel1"));
    BitBtnOK = new TXPBitBtn(QStringLiteral("&OK"), panel1);
    BitBtnOK->setObjectName(QStringLiteral("BitBtnOK"));
    BitBtnOK->setDefault(true);
    BitBtnCancel = new TXPBitBtn(QStringLiteral("A&nnuler"), panel1);
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
    auto* boutons = new QHBoxLayout(panel1);
    boutons->addStretch();
    boutons->addWidget(BitBtnOK);
    boutons->addWidget(BitBtnCancel);
    connect(BitBtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* fond = new QVBoxLayout(this);
    fond->addWidget(panel2, 1);
    fond->addWidget(panel1);
    resize(269, 101);

    connect(MaskEditClePrimaire, &QLineEdit::textChanged, this,
            [this](const QString& Texte) { BitBtnOK->setEnabled(!Texte.trimmed().isEmpty()); });
    // The field is still empty here and no textChanged has fired yet, so the first state is set by
    // hand.
    BitBtnOK->setEnabled(false);
}

QChar TFormAjoutEnreg::FiltrerCode(QChar Touche, bool CarDiese)
{
    if (Touche == u' ')
        return QChar(u'_');
    // The filter works on Touche in place, so the value returned below is whatever it left there.
    QELChaine::CaracteresCodeAutorise(Touche, CarDiese, false);
    return Touche;
}

void TFormAjoutEnreg::showEvent(QShowEvent* Event)
{
    TFicheMacro::showEvent(Event);
    MaskEditClePrimaire->setText(FCode);
    // setText emits nothing when the text is unchanged, so OK is set here without counting on the
    // signal.
    BitBtnOK->setEnabled(!FCode.trimmed().isEmpty());
    MaskEditClePrimaire->setFocus();
    MaskEditClePrimaire->selectAll();
}

bool TFormAjoutEnreg::eventFilter(QObject* Objet, QEvent* Event)
{
    if (Objet != MaskEditClePrimaire || Event->type() != QEvent::KeyPress)
        return TFicheMacro::eventFilter(Objet, Event);
    auto* touche = static_cast<QKeyEvent*>(Event);
    const QString texte = touche->text();
    // Keys that give no single printable character, such as arrows or Backspace, and Ctrl
    // shortcuts are left to the field's own handling.
    if (texte.size() != 1 || !texte[0].isPrint() || (touche->modifiers() & Qt::ControlModifier))
        return false;
    QChar c = texte[0];
    // A caller's filter replaces FiltrerCode entirely: it receives the blank as typed, not as "_",
    // and changes c by reference.
    if (SurKeyPress)
        SurKeyPress(c);
    else
        c = FiltrerCode(c, FCarDiese);
    // insert replaces the selected text, so the first character typed after opening overwrites the
    // proposed key.
    if (!c.isNull())
        MaskEditClePrimaire->insert(c);
    // The event stops here even for a dropped character; otherwise the field would also insert the
    // raw key.
    return true;
}
