#pragma once
// The rows of the user menu: a clickable row (an icon in its first fifth, a
// caption in the rest), 25 pixels high, bound to an action or to a click
// handler; and a separator row, 8 pixels high, painted as a line.

#include <QPointer>
#include <QWidget>

#include <functional>

class QAction;
class QLabel;

class TQELMenuItemPanel : public QWidget
{
    Q_OBJECT

public:
    explicit TQELMenuItemPanel(QWidget* Parent = nullptr);

    QAction* Action() const { return FAction; }
    // Shows the action's caption and its icon (its "NomImage" property); a
    // click runs it.
    void SetAction(QAction* Action);
    QString Texte() const;
    void SetTexte(const QString& Texte);
    QString NomImage() const { return FNomImage; }
    void SetNomImage(const QString& Nom);
    // Background back to the window colour.
    void Reset();

    // Run on a click, after the action.
    std::function<void()> SurClic;

    QLabel* LabelTexte() const { return FLabelTexte; }

protected:
    void paintEvent(QPaintEvent* Evenement) override;
    void enterEvent(QEnterEvent* Evenement) override;
    void leaveEvent(QEvent* Evenement) override;
    void mouseReleaseEvent(QMouseEvent* Evenement) override;
    void changeEvent(QEvent* Evenement) override;
    void keyPressEvent(QKeyEvent* Evenement) override;
    void focusInEvent(QFocusEvent* Evenement) override;
    void focusOutEvent(QFocusEvent* Evenement) override;

private:
    // What a click, Enter or Space does: the action, then SurClic.
    void Executer();
    void AfficherImage();

    QLabel* FVirtualImage;
    QLabel* FLabelTexte;
    QPointer<QAction> FAction;
    QString FNomImage;
    bool FSurvole = false;
};

class TQELMenuItemSeparateur : public QWidget
{
    Q_OBJECT

public:
    explicit TQELMenuItemSeparateur(QWidget* Parent = nullptr);

protected:
    void paintEvent(QPaintEvent* Evenement) override;
};
