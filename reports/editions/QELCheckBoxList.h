#pragma once
// A check list where a click anywhere on an item toggles it (not only on
// its box): unticked becomes ticked (grayed when the list allows a third
// state), ticked becomes unticked, grayed becomes ticked. No selection bar
// shows: the item is deselected at once, also while the button is held and
// the mouse moves. Items are 18 pixels high, the list without border.

#include <QListWidget>

class TQELCheckBoxList : public QListWidget
{
    Q_OBJECT
public:
    static constexpr int HauteurItem = 18;

    explicit TQELCheckBoxList(QWidget* Parent = nullptr);

    // Items may become grayed (partially checked) on a click.
    bool AllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool Valeur) { FAllowGrayed = Valeur; }
    // Makes Index the current item and toggles it.
    void Toggle(int Index);
    bool Coche(int Index) const;
    void SetCoche(int Index, bool Valeur);

signals:
    void ClickCheck(int Index);

protected:
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    // The press toggled the item: the release must not toggle its box again.
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;

private:
    bool FAllowGrayed = false;
};
