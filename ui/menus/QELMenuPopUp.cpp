/*
 * Builds the rows of a menu made of widgets: a clickable row and a separator line. A mouse release
 * inside the row and the Enter or Space key meet in Executer(), which triggers the action and then
 * calls SurClic. The mouse and focus handlers only change what paintEvent() lights, and the icon
 * is rendered again whenever its name or the palette changes.
 */
#include "ui/menus/QELMenuPopUp.h"

#include "ui/menus/EchelleMenu.h"
#include "ui/theme/DataModuleTheme.h"

#include <QAction>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

TQELMenuItemPanel::TQELMenuItemPanel(QWidget* Parent) : QWidget(Parent)
{
    setFixedHeight(MettreAEchelle(this, 25));
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab and the arrows; Enter or Space runs it.
    setFocusPolicy(Qt::StrongFocus);
    auto* grille = new QGridLayout(this);
    grille->setContentsMargins(0, 0, 0, 0);
    grille->setSpacing(0);
    FVirtualImage = new QLabel(this);
    FVirtualImage->setObjectName(QStringLiteral("VirtualImage"));
    FVirtualImage->setAlignment(Qt::AlignCenter);
    FLabelTexte = new QLabel(this);
    FLabelTexte->setObjectName(QStringLiteral("LabelTexte"));
    FLabelTexte->setContentsMargins(MettreAEchelle(this, 20), 0, 0, 0);
    FLabelTexte->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grille->addWidget(FVirtualImage, 0, 0);
    grille->addWidget(FLabelTexte, 0, 1);
    grille->setColumnStretch(0, 20);
    grille->setColumnStretch(1, 80);
}

// Copies the action's caption, icon name and enabled state once. No signal is connected, so a
// later change of the action shows only after another call. A null action unbinds the old one but
// leaves its caption and icon in place.
void TQELMenuItemPanel::SetAction(QAction* Action)
{
    if (FAction)
        removeAction(FAction);
    FAction = Action;
    if (!Action)
        return;
    // The action's shortcut works while its row is shown.
    addAction(Action);
    SetTexte(Action->text());
    SetNomImage(Action->property("NomImage").toString());
    setEnabled(Action->isEnabled());
}

QString TQELMenuItemPanel::Texte() const
{
    return FLabelTexte->text();
}

void TQELMenuItemPanel::SetTexte(const QString& Texte)
{
    // "&" marks a menu accelerator, not a character to show.
    QString texte = Texte;
    // A QLabel without a buddy would draw a single "&" as it stands. "Son && image" comes out as
    // "Son & image".
    texte.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
    FLabelTexte->setText(texte);
    setAccessibleName(texte);
}

void TQELMenuItemPanel::SetNomImage(const QString& Nom)
{
    FNomImage = Nom;
    AfficherImage();
}

void TQELMenuItemPanel::AfficherImage()
{
    if (FNomImage.isEmpty()) {
        FVirtualImage->clear();
        return;
    }
    const int cote = MettreAEchelle(this, 18);
    // The text colour is fixed in the pixmap when it is rendered, which is why changeEvent() calls
    // this method again after a palette change.
    FVirtualImage->setPixmap(ObtenirThemeDataModule()->SVGIconImageCollection().Pixmap(
        FNomImage, cote, cote, this, DepuisQColor(palette().color(QPalette::WindowText))));
}

void TQELMenuItemPanel::Reset()
{
    FSurvole = false;
    update();
}

void TQELMenuItemPanel::paintEvent(QPaintEvent*)
{
    QPainter canvas(this);
    // The row under the keyboard looks like the row under the mouse.
    const bool eclaire = FSurvole || hasFocus();
    canvas.fillRect(rect(), eclaire ? palette().color(QPalette::Midlight) : palette().color(QPalette::Window));
}

void TQELMenuItemPanel::Executer()
{
    // The handler may close the menu and free the row.
    const QPointer<TQELMenuItemPanel> garde(this);
    if (FAction)
        FAction->trigger();
    // The guard is tested first: SurClic is a member and cannot be read once the row is gone.
    if (garde && SurClic)
        SurClic();
}

void TQELMenuItemPanel::keyPressEvent(QKeyEvent* Evenement)
{
    switch (Evenement->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (isEnabled())
            Executer();
        return;
    default: QWidget::keyPressEvent(Evenement);
    }
}

void TQELMenuItemPanel::focusInEvent(QFocusEvent* Evenement)
{
    QWidget::focusInEvent(Evenement);
    update();
}

void TQELMenuItemPanel::focusOutEvent(QFocusEvent* Evenement)
{
    QWidget::focusOutEvent(Evenement);
    update();
}

void TQELMenuItemPanel::enterEvent(QEnterEvent* Evenement)
{
    // A disabled row stays unlit under the pointer.
    FSurvole = isEnabled();
    update();
    QWidget::enterEvent(Evenement);
}

void TQELMenuItemPanel::leaveEvent(QEvent* Evenement)
{
    Reset();
    QWidget::leaveEvent(Evenement);
}

void TQELMenuItemPanel::mouseReleaseEvent(QMouseEvent* Evenement)
{
    // The row that got the press also gets the release, even outside its bounds. Dragging off the
    // row before letting go therefore cancels the click.
    if (Evenement->button() != Qt::LeftButton || !rect().contains(Evenement->position().toPoint())) {
        QWidget::mouseReleaseEvent(Evenement);
        return;
    }
    Executer();
}

void TQELMenuItemPanel::changeEvent(QEvent* Evenement)
{
    if (Evenement->type() == QEvent::PaletteChange)
        AfficherImage();
    QWidget::changeEvent(Evenement);
}

TQELMenuItemSeparateur::TQELMenuItemSeparateur(QWidget* Parent) : QWidget(Parent)
{
    setFixedHeight(MettreAEchelle(this, 8));
}

void TQELMenuItemSeparateur::paintEvent(QPaintEvent*)
{
    QPainter canvas(this);
    canvas.setPen(palette().color(QPalette::Mid));
    const int y = height() / 2;
    canvas.drawLine(MettreAEchelle(this, 8), y, width() - MettreAEchelle(this, 8), y);
}
