/*
 * Shows a text in a small frameless pop-up that can be copied or printed and that closes on a key
 * press or when it loses activation; a small icon opens it with its own tooltip as the text. The
 * constructor measures the lines, sizes the window and gives it a first position.
 * AfficherFenetreInformation then applies the position asked for, has Redimensionner bring it back
 * inside the desktop, and shows it. The window is deleted when it closes, so the pointer returned
 * to the caller is good only until then.
 */
#include "ui/dialogs/FormHintFenetre.h"

#include "ui/buttons/XPBitBtn.h"
#include "ui/report/QRTexte.h"
#include "ui/theme/DataModuleTheme.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Sizes in pixels. Marge is the part of the width not available to the text, so a line has at most
// 550 - 48 = 502.
constexpr int LargeurMax = 550;
constexpr int LargeurMin = 80;
constexpr int HauteurMax = 170;
constexpr int Marge = 48;

// The virtual geometry spans the monitors of the desktop, so a window on a second one is not
// pulled back to the first. The fixed rectangle serves when there is no screen.
QRect Bureau(const QWidget* W)
{
    const QScreen* ecran = W->screen() != nullptr ? W->screen() : QGuiApplication::primaryScreen();
    return ecran != nullptr ? ecran->virtualGeometry() : QRect(0, 0, 1024, 768);
}

} // namespace

// Estimates the wrapped height without laying the text out. With a line height of 16, widths 100
// and 600 count 1 and 600 / 502 + 1 = 2 lines; the width 600 + 48 is cut to 550 and the height is
// 3 * 16 + 36 = 84. An empty list gives 80 by 36.
QSize TFormHintFenetre::TailleDepuisLignes(const QList<int>& LargeursLignes, int HauteurLigne)
{
    int lignes = 0;
    int largeur = 0;
    for (int w : LargeursLignes) {
        lignes += w + Marge <= LargeurMax ? 1 : w / (LargeurMax - Marge) + 1;
        largeur = std::max(largeur, w);
    }
    return {std::clamp(largeur + Marge, LargeurMin, LargeurMax), std::min(lignes * HauteurLigne + 36, HauteurMax)};
}

TFormHintFenetre::TFormHintFenetre(QWidget* Controle, const QString& Texte, bool Visible, const QString& TitreEd,
                                   const QString& CadreEd1, const QString& CadreEd2, std::function<void()> EvtApercu)
    : QDialog(nullptr, Qt::Tool | Qt::FramelessWindowHint), FEvtApercu(std::move(EvtApercu))
{
    setObjectName(QStringLiteral("FormHintFenetre"));
    setWindowTitle(QStringLiteral("Information"));
    // Because closing deletes the object, it has to be created with new, unless the owner clears
    // this attribute.
    setAttribute(Qt::WA_DeleteOnClose);

    MemoHint = new QPlainTextEdit(this);
    MemoHint->setObjectName(QStringLiteral("MemoHint"));
    MemoHint->setReadOnly(true);
    MemoHint->setFrameShape(QFrame::NoFrame);
    MemoHint->installEventFilter(this);
    XPBitBtnApercu = new TXPBitBtn(this);
    XPBitBtnApercu->setObjectName(QStringLiteral("XPBitBtnApercu"));
    XPBitBtnApercu->setToolTip(QStringLiteral("Aperçu"));
    const TCollectionIcones& icones = ObtenirThemeDataModule()->SVGIconImageCollection();
    XPBitBtnApercu->SetGlyph(icones.Image(QStringLiteral("Commun\\Apercu"), 16, 16));
    XPBitBtnCopier = new TXPBitBtn(this);
    XPBitBtnCopier->setObjectName(QStringLiteral("XPBitBtnCopier"));
    XPBitBtnCopier->setToolTip(QStringLiteral("Copier"));
    XPBitBtnCopier->SetGlyph(icones.Image(QStringLiteral("Commun\\Copier"), 16, 16));
    VirtualImageFermer = new QToolButton(this);
    VirtualImageFermer->setObjectName(QStringLiteral("VirtualImageFermer"));
    VirtualImageFermer->setAutoRaise(true);
    VirtualImageFermer->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    for (QAbstractButton* b :
         {static_cast<QAbstractButton*>(XPBitBtnApercu), static_cast<QAbstractButton*>(XPBitBtnCopier),
          static_cast<QAbstractButton*>(VirtualImageFermer)}) {
        b->setFixedSize(22, 22);
        // The buttons refuse the focus, so it stays in the memo, whose keys eventFilter watches.
        b->setFocusPolicy(Qt::NoFocus);
    }
    connect(XPBitBtnApercu, &QPushButton::clicked, this, &TFormHintFenetre::Apercu);
    connect(XPBitBtnCopier, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(MemoHint->toPlainText()); });
    connect(VirtualImageFermer, &QToolButton::clicked, this, &QWidget::close);

    auto* haut = new QHBoxLayout;
    haut->setContentsMargins(0, 0, 0, 0);
    haut->addWidget(XPBitBtnApercu);
    haut->addWidget(XPBitBtnCopier);
    haut->addStretch();
    haut->addWidget(VirtualImageFermer);
    auto* tout = new QVBoxLayout(this);
    tout->setContentsMargins(8, 6, 8, 8);
    tout->setSpacing(4);
    tout->addLayout(haut);
    tout->addWidget(MemoHint);

    QRTexteNote = new TQRTexte(this);
    QRTexteNote->SetTitre(TitreEd);
    QRTexteNote->SetEncadre1(CadreEd1);
    QRTexteNote->SetEncadre2(CadreEd2);

    MemoHint->setPlainText(Texte);
    const QFontMetrics mesures(font());
    QList<int> largeurs;
    // "\r\n" is what separates lines for the measure, so callers write their breaks that way. An
    // empty text still gives one line, of width 0.
    for (const QString& ligne : Texte.split(QStringLiteral("\r\n")))
        largeurs.append(mesures.horizontalAdvance(ligne));
    resize(TailleDepuisLignes(largeurs, mesures.height()));

    if (Controle != nullptr) {
        const QPoint origine = Controle->mapToGlobal(QPoint(0, 0));
        // The window's top left corner goes to the middle of the control. The point is kept
        // because moveEvent returns to it.
        LeftSave = origine.x() + Controle->width() / 2;
        TopSave = origine.y() + Controle->height() / 2;
        move(LeftSave, TopSave);
    } else {
        const QRect ecran = Bureau(this);
        // On a desktop of 1024 by 768, a window of 300 by 100 goes to (511 - 149, 383 - 49) =
        // (362, 334).
        move(ecran.center() - rect().center());
    }
    // With false the caller can still move the window before it appears, which avoids a visible
    // jump.
    if (Visible)
        show();
}

void TFormHintFenetre::ETexteInfos(const QString& Texte)
{
    // The text changes but the size stays the one computed at construction.
    MemoHint->setPlainText(Texte);
    show();
}

void TFormHintFenetre::Redimensionner()
{
    QPainterPath chemin;
    chemin.addRoundedRect(QRectF(rect()), 8, 8);
    // The mask cuts the corners off the window. Its radius of 8 matches the outline drawn in
    // paintEvent; the two have to change together.
    setMask(QRegion(chemin.toFillPolygon().toPolygon()));
    const QRect bureau = Bureau(this);
    QPoint position = pos();
    // QRect::right is the last column inside, hence the + 1. On a desktop 1024 wide, a window of
    // 300 at x 900 would end at 1200 and is moved back to 724.
    if (position.x() + width() > bureau.right() + 1)
        position.setX(bureau.right() + 1 - width());
    if (position.y() + height() > bureau.bottom() + 1)
        position.setY(bureau.bottom() + 1 - height());
    if (position != pos())
        move(position);
}

void TFormHintFenetre::paintEvent(QPaintEvent* Event)
{
    QDialog::paintEvent(Event);
    QPainter peintre(this);
    peintre.setRenderHint(QPainter::Antialiasing);
    peintre.setPen(QPen(Qt::black, 1));
    // Half a pixel inwards, so that the one-pixel outline falls inside the window instead of being
    // half cut off.
    peintre.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

void TFormHintFenetre::resizeEvent(QResizeEvent* Event)
{
    QDialog::resizeEvent(Event);
    // The mask depends on the size and has to be rebuilt with it.
    Redimensionner();
}

// The two axes are corrected separately: at (-5, 40) the window goes back to LeftSave and keeps
// 40.
void TFormHintFenetre::moveEvent(QMoveEvent* Event)
{
    QDialog::moveEvent(Event);
    // Pushed off the desktop: back where it was opened.
    if (x() < 0 || y() < 0)
        move(x() < 0 ? LeftSave : x(), y() < 0 ? TopSave : y());
}

void TFormHintFenetre::changeEvent(QEvent* Event)
{
    QDialog::changeEvent(Event);
    // The flag is down while Apercu works, and the visibility test leaves a hidden window alone.
    if (Event->type() == QEvent::ActivationChange && !isActiveWindow() && FFermerSurPerteFocus && isVisible())
        close();
}

void TFormHintFenetre::keyPressEvent(QKeyEvent*)
{
    close();
}

bool TFormHintFenetre::eventFilter(QObject* Objet, QEvent* Evenement)
{
    // The memo has the focus: its keys close the window too, except the
    // copy shortcut.
    if (Objet == MemoHint && Evenement->type() == QEvent::KeyPress
        && !static_cast<QKeyEvent*>(Evenement)->matches(QKeySequence::Copy)) {
        close();
        // The key is consumed here and does not reach the memo.
        return true;
    }
    return QDialog::eventFilter(Objet, Evenement);
}

void TFormHintFenetre::Apercu()
{
    // The preview takes the activation away, so closing on its loss is switched off first. The
    // form has to outlast the print, which reads its text and texts of the frames; the close at
    // the end frees it.
    FFermerSurPerteFocus = false;
    hide();
    if (FEvtApercu) {
        // A callback given to the constructor replaces the built-in print.
        FEvtApercu();
    } else {
        // toPlainText separates lines with "\n", even when the text was set with "\r\n".
        QRTexteNote->SetDonnees(MemoHint->toPlainText().split(u'\n'));
        QRTexteNote->Imprimer();
    }
    FFermerSurPerteFocus = true;
    close();
}

TFormHintFenetre* AfficherFenetreInformation(QWidget* Controle, int Left, int Top, const QString& Texte,
                                             const QString& TitreEd, const QString& CadreEd1, const QString& CadreEd2)
{
    // Created hidden, then placed and shown below.
    auto* forme = new TFormHintFenetre(Controle, Texte, false, TitreEd, CadreEd1, CadreEd2);
    const QPoint origine = Controle != nullptr ? Controle->mapToGlobal(QPoint(0, 0)) : QPoint();
    const int largeurControle = Controle != nullptr ? Controle->width() : 0;
    const int hauteurControle = Controle != nullptr ? Controle->height() : 0;
    int x = forme->x();
    int y = forme->y();
    // -1 centres the window on the control, -2 keeps the constructor's position, and other values
    // are screen coordinates. For a control at x 400, 100 wide, and a window of 300, the result is
    // 400 - (300 - 100) / 2 = 300. The vertical axis follows the same rule.
    if (Left == -1)
        x = origine.x() - (forme->width() - largeurControle) / 2;
    else if (Left != -2)
        x = Left;
    if (Top == -1)
        y = origine.y() - (forme->height() - hauteurControle) / 2;
    else if (Top != -2)
        y = Top;
    forme->move(x, y);
    // Called after the move, since the position asked for may reach past the right or bottom edge.
    forme->Redimensionner();
    forme->show();
    forme->activateWindow();
    return forme;
}

TFormHintFenetre* AfficherInformation(QWidget* Controle, const QString& Texte, const QString& TitreEd,
                                      const QString& CadreEd1, const QString& CadreEd2)
{
    // -2 on both axes leaves the window at the control's middle, or at the centre of the desktop
    // without a control.
    return AfficherFenetreInformation(Controle, -2, -2, Texte, TitreEd, CadreEd1, CadreEd2);
}

TContexte::TContexte(QWidget* Parent) : QWidget(Parent)
{
    // The same 16 by 16 as the image painted below.
    setFixedSize(16, 16);
    setCursor(Qt::PointingHandCursor);
}

void TContexte::paintEvent(QPaintEvent*)
{
    QPainter peintre(this);
    peintre.drawImage(QPoint(0, 0), ObtenirThemeDataModule()->SVGIconImageCollection().Image(1, 16, 16));
}

void TContexte::mousePressEvent(QMouseEvent* Event)
{
    // Other buttons open nothing.
    if (Event->button() != Qt::LeftButton)
        return;
    QString texte = toolTip();
    // In a tooltip "¤" marks a line break. It becomes the "\r\n" that the window splits on, so
    // "Net¤Brut" is measured as two lines.
    texte.replace(u'¤', QStringLiteral("\r\n"));
    // The window is placed on FControl when there is one, else on the icon itself.
    AfficherInformation(FControl ? FControl.data() : this, texte, QStringLiteral("Information"));
}
