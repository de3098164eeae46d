#pragma once
// A ribbon button: a large icon above its caption (or a small one on its
// left in a stacked group), bound to an action, painted with the menu
// colours. A split button opens its drop-down menu under itself; with
// ActionDeZone its upper part runs the action and only its lower 15 pixels
// open the menu. A press that comes within 100 ms of the menu closing is the
// click that closed it and does not press the button again.

#include <QPointer>
#include <QMenu>
#include <QPushButton>

class QAction;

enum TPositionFleche
{
    tpfBas,
    tpfDroite
};

class TQELMenuBouton : public QPushButton
{
    Q_OBJECT

public:
    enum TStyleBouton
    {
        bsPushButton,
        bsSplitButton
    };
    enum TDisposition
    {
        diHaut,  // icon above the caption (horizontal groups)
        diGauche // icon on the left (stacked groups)
    };

    explicit TQELMenuBouton(QWidget* Parent = nullptr);

    // Caption, hint, enabled and visible state follow the action; its
    // "NomImage" property names the icon. A click runs it.
    void SetAction(QAction* Action);
    QAction* Action() const { return FAction; }
    QString NomImage() const { return FNomImage; }
    void SetNomImage(const QString& Nom);

    QMenu* DropDownMenu() const { return FDropDownMenu; }
    void SetDropDownMenu(QMenu* Menu);
    TStyleBouton StyleBouton() const { return FStyleBouton; }
    void SetStyleBouton(TStyleBouton Style);
    bool ActionDeZone() const { return FActionDeZone; }
    void SetActionDeZone(bool Valeur);
    TPositionFleche PositionFleche() const { return FPositionFleche; }
    void SetPositionFleche(TPositionFleche Valeur);
    TDisposition Disposition() const { return FDisposition; }
    void SetDisposition(TDisposition Valeur);
    bool SurBoutonHaut() const { return FSurBoutonHaut; }
    bool SurBoutonBas() const { return FSurBoutonBas; }
    // The acrylic look of the ribbon the button is in.
    bool Acrylic() const;

    // Milliseconds (steady clock) of the last drop-down opening or closing.
    qint64 TickOuvertureMenu = 0;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* Evenement) override;
    void mousePressEvent(QMouseEvent* Evenement) override;
    void mouseReleaseEvent(QMouseEvent* Evenement) override;
    void mouseMoveEvent(QMouseEvent* Evenement) override;
    void leaveEvent(QEvent* Evenement) override;

private:
    void Cliquer();
    void ActionStandard();
    void OuvrirMenu();
    void SynchroniserAction();
    bool EstSplit() const;
    int HauteurZoneBasse() const;
    void DessinerFleche(QPainter& Canvas, const QRect& Face, const QColor& Couleur) const;
    void DessinerContenu(QPainter& Canvas, const QRect& Zone, const QColor& Couleur) const;

    QPointer<QAction> FAction;
    QPointer<QMenu> FDropDownMenu;
    QString FNomImage;
    TStyleBouton FStyleBouton = bsPushButton;
    TDisposition FDisposition = diHaut;
    TPositionFleche FPositionFleche = tpfBas;
    bool FActionDeZone = false;
    bool FSurBoutonHaut = false;
    bool FSurBoutonBas = false;
    // Where the mouse released the button; a keyboard click counts as the
    // upper part.
    QPoint FPositionClic;
};
