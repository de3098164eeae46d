/*
 * Builds the wizards that edit a report's texts and buttons, each filling its fields in Montrer
 * from the component the base class holds. The label wizards work live: each change goes straight
 * to the label and through Redessiner, so accepting only drops the snapshot taken by Montrer,
 * while cancelling pastes it back. The alignment and button wizards work the other way: they write
 * nothing until Valider runs.
 */
#include "reports/designer/AssistantsTextes.h"

#include "reports/designer/FormEdition.h"
#include "reports/engine/CBouton.h"
#include "reports/engine/CLabel.h"
#include "reports/engine/CLabelCourt.h"
#include "reports/engine/CXLabel.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {

// Stands in the label for an empty text: an emptied field is stored as "#VIDE", and a caption
// equal to it is shown as an empty field.
const QString Vide = QStringLiteral("#VIDE");

} // namespace

// ---- Texts ----------------------------------------------------------------------------------

TFormAssistantLabel::TFormAssistantLabel(QWidget* Parent) : TFormAssistantLabel(Parent, QStringLiteral("Assistant textes"))
{
}

TFormAssistantLabel::TFormAssistantLabel(QWidget* Parent, const QString& Titre) : TFormAssistant(Parent, Titre)
{
    FTexte = new QLineEdit(this);
    FTexte->setObjectName(QStringLiteral("EditTexte"));
    FTexte->setMinimumWidth(320);
    auto* fonte = new QPushButton(QStringLiteral("&Fonte..."), this);
    fonte->setObjectName(QStringLiteral("BoutonFonte"));
    Formulaire()->addRow(QStringLiteral("Texte"), FTexte);
    Formulaire()->addRow(QString(), fonte);
    connect(FTexte, &QLineEdit::textChanged, this, &TFormAssistantLabel::TexteModifie);
    connect(fonte, &QPushButton::clicked, this, [this] {
        Fenetre().FonteClick();
        Redessiner();
    });
}

// The cast is to a reference, so a component that is not a TCLabel throws std::bad_cast.
// Composant() must not be null here, which is why the live handlers test it first.
TCLabel& TFormAssistantLabel::Label() const
{
    return dynamic_cast<TCLabel&>(*Composant());
}

void TFormAssistantLabel::Afficher(TFormEdition& F, TCComposant* C)
{
    // Another label still open keeps what was typed into it.
    if (isVisible())
        hide();
    // Cleared before the window is shown, so that changeEvent does not take an activation change
    // that comes before the window first becomes active for a loss of focus.
    FActive = false;
    Prendre(F, C);
    show();
    raise();
    activateWindow();
}

void TFormAssistantLabel::Montrer()
{
    FInstantane = Label().Copier();
    FTexte->setMaxLength(dynamic_cast<TCLabelCourt*>(&Label()) ? 64 : 255);
    const QString c = Label().Caption();
    {
        // Filling the field is not typing: without the blocker, TexteModifie would write the
        // caption back and mark the report as unsaved.
        const QSignalBlocker b(FTexte);
        FTexte->setText(c == Vide ? QString() : c);
    }
    FTexte->setFocus();
    FTexte->end(false);
}

// Runs at each change of the field, so the label never holds an empty caption from here: typing
// "A" then erasing it stores "A", then "#VIDE".
void TFormAssistantLabel::TexteModifie(const QString& Texte)
{
    if (!Composant())
        return;
    Label().SetCaption(Texte.isEmpty() ? Vide : Texte);
    Redessiner();
}

// The selector is recalculated before the repaint, as a new text or angle may change what it
// surrounds. Modifie also clears the saved flag, so RetablirEnregistre has to come after this
// call.
void TFormAssistantLabel::Redessiner()
{
    if (TCSelecteur* s = Fenetre().Selecteurs().Selecteur())
        s->Recalculer();
    Modifie();
}

// The label already holds the edited text. Without its snapshot, a later Abandonner has nothing to
// paste back.
void TFormAssistantLabel::Valider()
{
    FInstantane.reset();
}

// Pastes the snapshot back, redraws, then restores the saved flag, in that order because redrawing
// clears it. With no snapshot left the wizard just closes.
void TFormAssistantLabel::Abandonner()
{
    if (FInstantane) {
        Label().Coller(*FInstantane);
        FInstantane.reset();
        Redessiner();
        RetablirEnregistre();
    }
    reject();
}

// The event comes both when activation is gained and when it is lost. FActive records that the
// window was active at least once since Afficher, and only then does a loss drop the snapshot and
// hide the wizard.
void TFormAssistantLabel::changeEvent(QEvent* E)
{
    TFormAssistant::changeEvent(E);
    if (E->type() != QEvent::ActivationChange || !isVisible())
        return;
    if (isActiveWindow()) {
        FActive = true;
        return;
    }
    // Another window took the focus: the changes stay.
    if (FActive) {
        FInstantane.reset();
        hide();
    }
}

// ---- Orientable texts -----------------------------------------------------------------------

TFormAssistantXLabel::TFormAssistantXLabel(QWidget* Parent)
    : TFormAssistantLabel(Parent, QStringLiteral("Assistant libellé orientable"))
{
    FAngle = new QSpinBox(this);
    FAngle->setObjectName(QStringLiteral("SpinAngle"));
    FAngle->setRange(-180, 180);
    // Row 1 lies between the text (row 0) and the font button added by the base constructor.
    Formulaire()->insertRow(1, QStringLiteral("Angle"), FAngle);
    // Each text typed, "-" included (0 then), as well as each step of the
    // arrows.
    const auto angle = [this](int A) {
        if (!Composant())
            return;
        dynamic_cast<TCXLabel&>(Label()).SetAngle(A);
        Redessiner();
    };
    // The spin box's inner field is followed because valueChanged does not come for an unfinished
    // text. Typing "-45" sets the angle to 0, then -4, then -45.
    connect(FAngle->findChild<QLineEdit*>(), &QLineEdit::textChanged, this, [angle](const QString& T) {
        bool ok = false;
        const int a = T.trimmed().toInt(&ok);
        angle(ok ? a : 0);
    });
    connect(FAngle, &QSpinBox::valueChanged, this, angle);
}

void TFormAssistantXLabel::Montrer()
{
    TFormAssistantLabel::Montrer();
    // Showing the stored angle must not count as an edit, which would clear the saved flag.
    const QSignalBlocker b(FAngle);
    FAngle->setValue(dynamic_cast<TCXLabel&>(Label()).Angle());
}

// ---- Formatting -----------------------------------------------------------------------------

namespace {

// Same order as the captions and FBoutons: index 1 is taCenter, "Centre" and the middle button.
const TAlignment Alignements[] = {taLeftJustify, taCenter, taRightJustify};

} // namespace

TFormAssistantMiseEnForme::TFormAssistantMiseEnForme(QWidget* Parent)
    : TFormAssistant(Parent, QStringLiteral("Assistant mise en forme"))
{
    auto* g = new QGroupBox(QStringLiteral("Justification"), this);
    auto* l = new QHBoxLayout(g);
    const char* const legendes[] = {"Gauche", "Centre", "Droite"};
    for (int i = 0; i < 3; ++i) {
        FBoutons[i] = new QRadioButton(QString::fromLatin1(legendes[i]), g);
        FBoutons[i]->setObjectName(QStringLiteral("Radio") + QString::fromLatin1(legendes[i]));
        l->addWidget(FBoutons[i]);
    }
    Corps()->addWidget(g);
}

// A component that is not a label shows as left-justified.
void TFormAssistantMiseEnForme::Montrer()
{
    const auto* l = dynamic_cast<const TCLabel*>(Composant());
    const TAlignment a = l ? l->Alignment() : taLeftJustify;
    for (int i = 0; i < 3; ++i)
        if (Alignements[i] == a)
            FBoutons[i]->setChecked(true);
}

// The choice goes to each label of the selection, not just to the component shown; other
// components are passed over.
void TFormAssistantMiseEnForme::Valider()
{
    TAlignment a = taLeftJustify;
    for (int i = 0; i < 3; ++i)
        if (FBoutons[i]->isChecked())
            a = Alignements[i];
    for (TCComposant* c : Fenetre().Selecteurs().Composants())
        if (auto* l = dynamic_cast<TCLabel*>(c))
            l->SetAlignment(a);
    Modifie();
}

// ---- Button ---------------------------------------------------------------------------------

TFormAssistantBouton::TFormAssistantBouton(QWidget* Parent)
    : TFormAssistant(Parent, QStringLiteral("Assistant bouton"))
{
    FLibelle = new QLineEdit(this);
    FLibelle->setObjectName(QStringLiteral("EditLibelle"));
    FInstructions = new QLineEdit(this);
    FInstructions->setObjectName(QStringLiteral("EditInstructions"));
    Formulaire()->addRow(QStringLiteral("Libellé"), FLibelle);
    Formulaire()->addRow(QStringLiteral("Instructions"), FInstructions);
    // The buttons' "&OK".
    BoutonOk()->setText(QStringLiteral("&OK"));
}

void TFormAssistantBouton::Montrer()
{
    const auto& b = dynamic_cast<const TCBouton&>(*Composant());
    FLibelle->setText(b.Libelle());
    FInstructions->setText(b.Instructions());
}

// The button changes only here, so cancelling has nothing to undo.
void TFormAssistantBouton::Valider()
{
    auto& b = dynamic_cast<TCBouton&>(*Composant());
    b.SetLibelle(FLibelle->text());
    b.SetInstructions(FInstructions->text());
    Modifie();
}
