/*
 * Lays out and paints a grid of report thumbnails, with each cell's state computed from its
 * position rather than stored in table items. The owner hands over the pictures, then calls
 * Disposer with Forcer to size the table, since replacing the pictures only repaints. Painting
 * goes through a delegate back to DessinerCellule, which finds the cell's state with EtatCellule.
 * Clicks, pointer moves and resizes reach the owner through optional callbacks.
 */
#include "reports/preview/GrilleEtiquettes.h"

#include "ui/theme/Couleur.h"

#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

class TDessinCellule : public QStyledItemDelegate
{
public:
    explicit TDessinCellule(TGrilleEtiquettes& Grille) : QStyledItemDelegate(&Grille), FGrille(Grille) { }
    void paint(QPainter* Peintre, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        FGrille.DessinerCellule(*Peintre, Option.rect, Index.row(), Index.column(),
                                Option.state.testFlag(QStyle::State_Selected));
    }

private:
    TGrilleEtiquettes& FGrille;
};

} // namespace

TGrilleEtiquettes::TGrilleEtiquettes(QWidget* Parent) : QTableWidget(Parent)
{
    setObjectName(QStringLiteral("DrawGridEtiquette"));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setDefaultSectionSize(LargeurCellule);
    verticalHeader()->setDefaultSectionSize(HauteurCellule);
    setShowGrid(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves would arrive only while a button is held and SurSurvol would miss
    // plain hovering.
    setMouseTracking(true);
    // The view does not take ownership of a delegate; this one is destroyed with the grid because
    // the grid is its parent.
    setItemDelegate(new TDessinCellule(*this));
    connect(this, &QTableWidget::cellClicked, this, [this](int Ligne, int Colonne) {
        if (SurClicCellule)
            SurClicCellule(Ligne, Colonne);
    });
}

void TGrilleEtiquettes::SetVignettes(std::vector<TVignette> Vignettes)
{
    FVignettes = std::move(Vignettes);
    viewport()->update();
}

// For 7 states, a viewport 340 pixels wide gives 340 / 111 = 3 columns and 7 / 3 + 1 = 3 rows; 6
// states give 2 rows. Without Forcer an unchanged column count returns early, even when the number
// of states has changed.
bool TGrilleEtiquettes::Disposer(bool Forcer, int EtatCourant)
{
    const int colonnes = std::max(1, viewport()->width() / LargeurCellule);
    if (colonnes == columnCount() && !Forcer)
        return false;
    const QSignalBlocker bloque(this);
    setColumnCount(colonnes);
    setRowCount(NbEtats() / colonnes + (NbEtats() % colonnes != 0 ? 1 : 0));
    SelectionnerEtat(EtatCourant);
    viewport()->update();
    return true;
}

void TGrilleEtiquettes::SelectionnerEtat(int Etat)
{
    const int colonnes = columnCount();
    // The column count is 0 until the first layout, and the divisions below need it positive; an
    // out-of-range state leaves the selection as it was.
    if (colonnes <= 0 || Etat < 0 || Etat >= NbEtats())
        return;
    const QSignalBlocker bloque(this);
    setCurrentCell(Etat / colonnes, Etat % colonnes);
}

int TGrilleEtiquettes::EtatCellule(int Ligne, int Colonne) const
{
    if (Ligne < 0 || Colonne < 0 || Colonne >= columnCount())
        return -1;
    // With 3 columns and 7 states, row 2 column 0 is state 6, while row 2 column 1 gives 7 and so
    // -1.
    const int etat = Colonne + Ligne * columnCount();
    return etat < NbEtats() ? etat : -1;
}

QString TGrilleEtiquettes::TexteCellule(int Etat, int NbPagesReel)
{
    return QStringLiteral("%1 - %2 page(s)").arg(Etat + 1).arg(NbPagesReel);
}

void TGrilleEtiquettes::DessinerCellule(QPainter& Peintre, const QRect& Cellule, int Ligne, int Colonne,
                                        bool Selectionnee) const
{
    const int etat = EtatCellule(Ligne, Colonne);
    const bool active = Selectionnee && etat >= 0;
    Peintre.save();
    Peintre.setRenderHint(QPainter::Antialiasing);
    const QColor fond = active ? VersQColor(clActiveCaption) : palette().color(QPalette::Base);
    Peintre.setPen(fond);
    Peintre.setBrush(fond);
    Peintre.drawRoundedRect(QRectF(Cellule).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    if (etat >= 0) {
        const TVignette& v = FVignettes.at(static_cast<size_t>(etat));
        if (!v.Image.isNull()) {
            int haut = Cellule.top() + 3;
            // A landscape picture starts lower by half its height: one of 100 by 70 starts 3 + 35
            // = 38 pixels down, a portrait one 3.
            if (v.Image.width() > v.Image.height())
                haut += v.Image.height() / 2;
            Peintre.drawImage(QPoint(Cellule.left() + 3, haut), v.Image);
        }
        QFont police = Peintre.font();
        police.setPointSize(7);
        Peintre.setFont(police);
        Peintre.setPen(active ? QColor(Qt::white) : VersQColor(clGrayText));
        const QRect bande(QPoint(Cellule.left() + 8, Cellule.bottom() - 17),
                          QPoint(Cellule.right() - 8, Cellule.bottom() - 1));
        Peintre.drawText(bande, Qt::AlignCenter, TexteCellule(etat, v.NbPagesReel));
    }
    Peintre.restore();
}

void TGrilleEtiquettes::mouseMoveEvent(QMouseEvent* Event)
{
    if (SurSurvol)
        SurSurvol();
    QTableWidget::mouseMoveEvent(Event);
}

void TGrilleEtiquettes::resizeEvent(QResizeEvent* Event)
{
    QTableWidget::resizeEvent(Event);
    if (SurRedimensionner)
        SurRedimensionner();
}
