#pragma once
// The frames drawn around a component of a page. TCCellule is the plain
// frame (the designer's selection handles derive from it); it is no widget:
// its page paints it over the components. TCCase frames the selected merge
// field of a data-entry page and carries the edit box in which the
// operator types the field's new value.

#include <QColor>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QString>

class QPainter;
class TCComposant;
class TCEdit;
class TCFenetre;
class TCModification;
class TCRubrique;

class TCCellule
{
public:
    TCCellule(TCFenetre& Page, TCComposant& Contenu);
    virtual ~TCCellule();
    TCCellule(const TCCellule&) = delete;
    TCCellule& operator=(const TCCellule&) = delete;

    TCComposant* Contenu() const { return FContenu; }
    TCFenetre& Page() const { return FPage; }
    // In canvas coordinates.
    QRect Bounds() const { return FBounds; }
    void SetBounds(const QRect& R) { FBounds = R; }
    QPen Pen() const { return FPen; }
    void SetPen(const QPen& P) { FPen = P; }
    QString Hint() const { return FHint; }
    void SetHint(const QString& H) { FHint = H; }

    // Called by the page when it paints its canvas.
    virtual void Paint(QPainter& P);

protected:
    TCComposant* FContenu;

private:
    TCFenetre& FPage;
    QRect FBounds;
    QPen FPen{Qt::DotLine};
    QString FHint;
};

class TCCase : public TCCellule
{
public:
    // The frame's width and the margin around the field.
    static constexpr int Marge = 3;

    TCCase(TCModification& Page, TCRubrique& Fils);
    ~TCCase() override;

    TCEdit* Edit() const { return FEdit; }
    // The edit is showing.
    bool ModeEdition() const;
    TCRubrique* Contenu() const;
    TCModification& Feuille() const { return FFeuille; }

    // Re-aligned on the field, then the rectangle.
    void Paint(QPainter& P) override;
    // The edit put back on the field (after a zoom).
    void MAJPosEdition();
    // Editing an ntModif field; Car, unless null, goes through the edit's
    // filter and, when it survives, becomes the whole text.
    void Edition(QChar Car);
    // Calculator mode on an ntModif field.
    void Calculatrice();
    // Commits the edit as Enter does.
    void Valider();
    void DblClick();
    void MouseDown(Qt::MouseButton Bouton, Qt::KeyboardModifiers Modificateurs, const QPoint& Point);

private:
    TCModification& FFeuille;
    // Owned; deleted later, as its own key handler may have freed the cell.
    TCEdit* FEdit = nullptr;
};
