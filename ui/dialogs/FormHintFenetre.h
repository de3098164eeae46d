#pragma once
// The information pop-up: a borderless window with rounded corners that
// shows a text next to a control and offers to copy it or to print it. It
// closes as soon as it loses the focus, on any key or on its close image,
// and frees itself. The help badge TContexte opens it with its own hint.

#include <QDialog>
#include <QPointer>

#include <functional>

class QPlainTextEdit;
class QToolButton;
class TQRTexte;
class TXPBitBtn;

class TFormHintFenetre : public QDialog
{
    Q_OBJECT
public:
    // Placed at the middle of Controle (centred on the screen without one);
    // sized from the text; shown at once when Visible. EvtApercu, when
    // given, replaces the built-in preview.
    TFormHintFenetre(QWidget* Controle, const QString& Texte, bool Visible, const QString& TitreEd,
                     const QString& CadreEd1, const QString& CadreEd2, std::function<void()> EvtApercu = {});

    QPlainTextEdit* MemoHint;
    TXPBitBtn* XPBitBtnApercu;
    TXPBitBtn* XPBitBtnCopier;
    QToolButton* VirtualImageFermer;
    TQRTexte* QRTexteNote;

    // Replaces the text and shows the window.
    void ETexteInfos(const QString& Texte);
    // Rounded corners, back inside the desktop, the memo fitted.
    void Redimensionner();

    // The size for lines of these pixel widths, one "W" being HauteurLigne
    // high: width of the widest line + 48 (80 to 550); a line wider than
    // 502 pixels counts as many lines as it wraps to; height lines × W + 36,
    // 170 at most.
    static QSize TailleDepuisLignes(const QList<int>& LargeursLignes, int HauteurLigne);

    int LeftSave = 0;
    int TopSave = 0;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void moveEvent(QMoveEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    bool eventFilter(QObject* Objet, QEvent* Evenement) override;

private:
    void Apercu();

    std::function<void()> FEvtApercu;
    bool FFermerSurPerteFocus = true;
};

// Shows the pop-up next to Controle. Left and Top: -2 keeps the position
// chosen at creation, -1 centres the pop-up on the control, any other value
// is the position.
TFormHintFenetre* AfficherFenetreInformation(QWidget* Controle, int Left, int Top, const QString& Texte,
                                             const QString& TitreEd = QString(), const QString& CadreEd1 = QString(),
                                             const QString& CadreEd2 = QString());
TFormHintFenetre* AfficherInformation(QWidget* Controle, const QString& Texte, const QString& TitreEd = QString(),
                                      const QString& CadreEd1 = QString(), const QString& CadreEd2 = QString());

// The 16 × 16 help badge: a click shows its tool tip (each "¤" a line break)
// in the pop-up, next to Control or to itself.
class TContexte : public QWidget
{
    Q_OBJECT
public:
    explicit TContexte(QWidget* Parent = nullptr);

    QWidget* Control() const { return FControl; }
    void SetControl(QWidget* Control) { FControl = Control; }

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;

private:
    QPointer<QWidget> FControl;
};
