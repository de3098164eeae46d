#pragma once
// The thumbnails of the paginated states: cells of 111 by 168 pixels, as
// many columns as the grid's width holds, the state of a cell being its
// column plus its row times the columns. A cell shows the state's label
// picture and "n - p page(s)"; the cell of the current state is drawn in
// the caption colour.

#include <QImage>
#include <QTableWidget>

#include <functional>
#include <vector>

class TGrilleEtiquettes : public QTableWidget
{
    Q_OBJECT
public:
    static constexpr int LargeurCellule = 111;
    static constexpr int HauteurCellule = 168;

    struct TVignette
    {
        QImage Image;
        int NbPagesReel = 0;
    };

    explicit TGrilleEtiquettes(QWidget* Parent = nullptr);

    void SetVignettes(std::vector<TVignette> Vignettes);
    int NbEtats() const { return static_cast<int>(FVignettes.size()); }
    int NbColonnes() const { return columnCount(); }
    // The columns from the width (at least one, so that a folded panel
    // still lays its cells out); when they changed or with Forcer, the rows
    // for every state and the cell of EtatCourant selected. True when laid
    // out again.
    bool Disposer(bool Forcer, int EtatCourant);
    // Selects the state's cell without telling SurClicCellule.
    void SelectionnerEtat(int Etat);
    // The state of a cell; -1 when the cell holds none.
    int EtatCellule(int Ligne, int Colonne) const;
    static QString TexteCellule(int Etat, int NbPagesReel);
    void DessinerCellule(QPainter& Peintre, const QRect& Cellule, int Ligne, int Colonne, bool Selectionnee) const;

    // A cell clicked by the user.
    std::function<void(int Ligne, int Colonne)> SurClicCellule;
    // The pointer moved over the grid.
    std::function<void()> SurSurvol;
    // The grid changed size (its panel was resized).
    std::function<void()> SurRedimensionner;

protected:
    void mouseMoveEvent(QMouseEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    std::vector<TVignette> FVignettes;
};
