/*
 * Frames a component on its page and, for a merge field, manages the edit box laid over it.
 * TCCellule takes its bounds once from the component, while TCCase realigns them at each Paint.
 * Edition and Calculatrice show and focus the edit, Valider commits it, and the destructor
 * detaches it before its deferred deletion. Mouse events go to the page's handlers when these are
 * set.
 */
#include "reports/engine/CCellule.h"

#include "reports/engine/CChampDynamique.h"
#include "reports/engine/CEdit.h"
#include "reports/engine/CModification.h"

#include <QPainter>

// ---- The plain frame ----------------------------------------------------------------------

TCCellule::TCCellule(TCFenetre& Page, TCComposant& Contenu) : FContenu(&Contenu), FPage(Page)
{
    FBounds = Contenu.BoundsRect();
}

TCCellule::~TCCellule()
{
    // Repainting the canvas erases the frame; the page may have no canvas.
    if (FPage.Canevas())
        FPage.Canevas()->update();
}

void TCCellule::Paint(QPainter& P)
{
    P.save();
    P.setPen(FPen);
    P.setBrush(Qt::NoBrush);
    // One pixel less each way, since drawRect draws its right and bottom lines just past the
    // rectangle.
    P.drawRect(FBounds.adjusted(0, 0, -1, -1));
    P.restore();
}

// ---- The entry cell ------------------------------------------------------------------------

TCCase::TCCase(TCModification& Page, TCRubrique& Fils) : TCCellule(Page, Fils), FFeuille(Page)
{
    SetBounds(Fils.BoundsRect().adjusted(-Marge, -Marge, Marge, Marge));
    QPen pen(Fils.NiveauTab() == ntInter ? QColor(Qt::red) : QColor(Qt::green));
    pen.setWidth(Marge);
    pen.setStyle(Qt::SolidLine);
    pen.setJoinStyle(Qt::MiterJoin);
    SetPen(pen);
    FEdit = new TCEdit(Page);
    FEdit->SetFils(&Fils);
    Page.Canevas()->update();
}

TCCase::~TCCase()
{
    // The edit may be running its own key handler (Tab selects the next
    // field and frees this cell): it goes once that handler has returned.
    FEdit->Detacher();
    FEdit->deleteLater();
}

bool TCCase::ModeEdition() const
{
    return FEdit->isVisible();
}

TCRubrique* TCCase::Contenu() const
{
    // The cast holds because the constructor accepts nothing but a TCRubrique; code that changes
    // FContenu must keep to that.
    return static_cast<TCRubrique*>(FContenu);
}

void TCCase::Paint(QPainter& P)
{
    SetBounds(Contenu()->BoundsRect().adjusted(-Marge, -Marge, Marge, Marge));
    // The pen straddles the outline: the frame stays outside the field.
    P.save();
    P.setPen(Pen());
    P.setBrush(Qt::NoBrush);
    const int demi = Marge / 2;
    // For a field covering pixels 10 to 59 across, the bounds run from 7 to 62 and the lines are
    // centred on 8 and 61. The three-pixel pen then covers 7 to 9 and 60 to 62, just clear of the
    // field.
    P.drawRect(Bounds().adjusted(demi, demi, -demi - 1, -demi - 1));
    P.restore();
}

void TCCase::MAJPosEdition()
{
    FEdit->SetFils(Contenu());
}

void TCCase::Edition(QChar Car)
{
    if (Contenu()->NiveauTab() != ntModif)
        return;
    FEdit->setStyleSheet(QStringLiteral("QLineEdit { background: yellow; color: black; border: none; }"));
    FEdit->show();
    FEdit->raise();
    FEdit->setFocus(Qt::OtherFocusReason);
    FEdit->Entrer();
    // A null character, as DblClick passes, opens the edit without replacing its text.
    if (Car.isNull())
        return;
    if (FEdit->Genre() == TCEdit::geChoix) {
        // The character only opens the list.
        FEdit->FiltrerCaractere(Car);
        return;
    }
    if (FEdit->FiltrerCaractere(Car)) {
        // The typed character replaces the old text, and the cursor goes behind it so that the
        // next key continues the entry. A rejected character leaves the text alone.
        FEdit->setText(QString(Car));
        FEdit->setCursorPosition(1);
    }
}

void TCCase::Calculatrice()
{
    if (Contenu()->NiveauTab() != ntModif)
        return;
    FEdit->setStyleSheet(QStringLiteral("QLineEdit { background: #00FF80; color: black; border: none; }"));
    FEdit->SetModeCalc(true);
    FEdit->show();
    FEdit->raise();
    FEdit->setFocus(Qt::OtherFocusReason);
    FEdit->Entrer();
}

void TCCase::Valider()
{
    FEdit->Valider(Qt::Key_Return);
}

void TCCase::DblClick()
{
    // The host's handler replaces the default editing; it does not come on top of it.
    if (FFeuille.SurCaseDblClick)
        FFeuille.SurCaseDblClick(*this);
    else
        Edition(QChar());
}

void TCCase::MouseDown(Qt::MouseButton Bouton, Qt::KeyboardModifiers Modificateurs, const QPoint& Point)
{
    if (FFeuille.SurCaseMouseDown)
        FFeuille.SurCaseMouseDown(*this, Bouton, Modificateurs, Point.x(), Point.y());
}
