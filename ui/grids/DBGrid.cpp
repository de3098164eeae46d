/*
 * Shows a dataset through a table view, keeps the view's current row and the dataset's cursor on
 * the same record, and paints cells and titles. A cursor move arrives through the model's
 * SurDeplacement callback and ends in SuivreDataSet; a move made in the view arrives in
 * currentChanged and goes to the model's AllerALigne. Both paths share FSynchronisation, so that
 * neither answers a move the other is making. The delegate and the header read the grid's colours,
 * options and columns as they paint, which is why SetColor and SetChargement only store a value
 * and ask for a repaint.
 */
#include "ui/grids/DBGrid.h"

#include "ui/grids/ClavierGrille.h"
#include "ui/grids/ElargisseurColonnes.h"
#include "ui/grids/QELGrid.h"
#include "ui/theme/DataModuleTheme.h"
#include "ui/theme/GestionCouleur.h"
#include "ui/theme/QELUtilsStyle.h"
#include "ui/theme/QELUtilsTheme.h"
#include "ui/theme/StyleTheme.h"

#include <QAbstractButton>
#include <QPainter>
#include <QScopedValueRollback>

// ---- TDBGrid ----------------------------------------------------------------

TDBGrid::TDBGrid(QWidget* Parent) : QTableView(Parent), FModele(new TDBGridModele(this))
{
    setHorizontalHeader(new TDBGridEntete(this));
    setModel(FModele);
    setItemDelegate(new TDBGridDelegue(this));
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setFixedWidth(12);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab follows dgTabs; Ctrl+Tab always leaves the grid.
    ClavierGrille::Installer(this, {.TabQuitte = false});
    FModele->SurDeplacement = [this](int Ligne) { SuivreDataSet(Ligne); };
    // Free width goes to the columns whose text is cut.
    new TElargisseurColonnes(this);
    // Comes after the custom header is installed, because title visibility, clicking and resizing
    // are set on that header.
    AppliquerOptions();
    FMenuCopier = new QMenu(this);
    FMenuCopier->addAction(QStringLiteral("Copier dans Excel"), this, [this] { CopierVersExcel(); });
    FMenuCopier->addAction(QStringLiteral("Copier dans presse papier"), this, [this] { CopierDansPressePapier(); });
    // The corner cell opens the copy menu and shows its icon.
    if (auto* coin = findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        // QTableView connects this button to "select all"; the connection is cut so that a click
        // only reaches eventFilter.
        coin->disconnect();
        coin->installEventFilter(this);
    }
}

TDBGrid::~TDBGrid()
{
    // The model is a child of the grid and so is destroyed after this part of it; the callback
    // holds this and must not be called in between.
    FModele->SurDeplacement = nullptr;
}

void TDBGrid::SetDataSource(TDataSource* Source)
{
    FModele->Lier(Source);
    // The model reset in Lier drops the view's current index, so it is set again from the dataset.
    SuivreDataSet(FModele->LigneCourante());
}

void TDBGrid::SetColumns(const std::vector<TColumn>& Colonnes)
{
    FModele->SetColonnes(Colonnes);
    for (int c = 0; c < FModele->columnCount(); ++c) {
        // c counts shown columns, while Colonnes() also holds the hidden ones, hence the mapping.
        // A negative width leaves the section as it is.
        const TColumn& col = FModele->Colonnes()[static_cast<size_t>(FModele->ColonneVisible(c))];
        if (col.Width >= 0)
            setColumnWidth(c, col.Width);
    }
    SuivreDataSet(FModele->LigneCourante());
}

void TDBGrid::SetOptions(TDBGridOptions Options)
{
    FOptions = Options;
    AppliquerOptions();
}

void TDBGrid::AppliquerOptions()
{
    horizontalHeader()->setVisible(AOption(dgTitles));
    verticalHeader()->setVisible(AOption(dgIndicator));
    setShowGrid(AOption(dgColLines) || AOption(dgRowLines));
    // Multiple selection implies whole rows even without dgRowSelect: SelectedRows accepts a row
    // only when the whole of it is selected.
    setSelectionBehavior(AOption(dgRowSelect) || AOption(dgMultiSelect) ? SelectRows : SelectItems);
    setSelectionMode(AOption(dgMultiSelect) ? ExtendedSelection : SingleSelection);
    setTabKeyNavigation(AOption(dgTabs));
    horizontalHeader()->setSectionsClickable(AOption(dgTitleClick));
    horizontalHeader()->setSectionResizeMode(AOption(dgColumnResize) ? QHeaderView::Interactive : QHeaderView::Fixed);
}

void TDBGrid::SetColor(TColor Couleur)
{
    FCouleur = Couleur;
    viewport()->update();
}

void TDBGrid::SetChargement(bool Chargement)
{
    FChargement = Chargement;
    viewport()->update();
}

void TDBGrid::SetGestionIconeTrieAuto(bool Gerer)
{
    FGestionIconeTrieAuto = Gerer;
    horizontalHeader()->viewport()->update();
}

// Moves the view to the dataset's row without sending the move back. A negative row, given when
// there is no current record or one is being inserted, clears the current index. The current
// column is kept, or column 0 is taken when there was none.
void TDBGrid::SuivreDataSet(int Ligne)
{
    if (FSynchronisation)
        return;
    QScopedValueRollback garde(FSynchronisation, true);
    if (Ligne < 0) {
        selectionModel()->clearCurrentIndex();
        return;
    }
    const int colonne = qMax(0, currentIndex().column());
    const QModelIndex index = FModele->index(Ligne, colonne);
    // With multiple selection only the current index moves; the rows the user has selected stay
    // selected.
    if (AOption(dgMultiSelect))
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    else
        selectionModel()->setCurrentIndex(
            index,
            QItemSelectionModel::ClearAndSelect
                | (AOption(dgRowSelect) ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate));
    scrollTo(index);
}

void TDBGrid::currentChanged(const QModelIndex& Courant, const QModelIndex& Precedent)
{
    QTableView::currentChanged(Courant, Precedent);
    // A move along the same row concerns no other record, so the dataset is left alone.
    if (FSynchronisation || !Courant.isValid() || Courant.row() == Precedent.row())
        return;
    QScopedValueRollback garde(FSynchronisation, true);
    FModele->AllerALigne(Courant.row());
}

void TDBGrid::selectionChanged(const QItemSelection& Selection, const QItemSelection& Deselection)
{
    QTableView::selectionChanged(Selection, Deselection);
    // The order rows were selected in.
    for (const QModelIndex& i : Deselection.indexes())
        if (i.column() == 0)
            FOrdreSelection.removeAll(QPersistentModelIndex(i));
    // Column 0 stands for its row, so that a row is listed once however many cells it has.
    // Selecting rows 4 then 1 gives 4, 1; deselecting 4 and selecting it again gives 1, 4.
    for (const QModelIndex& i : Selection.indexes())
        if (i.column() == 0 && !FOrdreSelection.contains(QPersistentModelIndex(i)))
            FOrdreSelection << QPersistentModelIndex(i);
}

QList<TBookmark> TDBGrid::SelectedRows() const
{
    QList<TBookmark> signets;
    if (!selectionModel())
        return signets;
    // A model reset clears the selection without calling selectionChanged, so the list can hold
    // dead or deselected entries; they are filtered here rather than removed.
    for (const QPersistentModelIndex& i : FOrdreSelection)
        if (i.isValid() && selectionModel()->isRowSelected(i.row(), QModelIndex()))
            signets << FModele->Signet(i.row());
    return signets;
}

int TDBGrid::LigneDe(const QPoint& Position) const
{
    return rowAt(Position.y());
}

// ---- Cells --------------------------------------------------------------------

TDBGridDelegue::TDBGridDelegue(TDBGrid* Grille) : QStyledItemDelegate(Grille), FGrille(Grille)
{ }

// Picks the colours in layers, each overriding the one before: the column's or grid's colour, the
// dark theme's adaptation, the selection, then the grey text of a disabled grid. The result
// depends only on the arguments and the active theme. With a style, a column at the grid's colour
// also takes the style's text colour, whatever its own FontColor.
TDBGridDelegue::TCouleursCellule TDBGridDelegue::CouleursCellule(TColor CouleurGrille, const TColumn& Colonne,
                                                                 bool Selectionnee, bool Actif)
{
    const TStyleTheme* style = QELUtilsTheme::StyleActif();
    const TColor couleur = Colonne.Color == clDefault ? CouleurGrille : Colonne.Color;
    TCouleursCellule c;
    if (style) {
        // A column at the window colour wears the style's grid colours.
        const bool couleurGrille = couleur == clWindow || couleur == style->GetStyleColor(scGrid);
        c.Fond = couleurGrille ? style->GetStyleColor(scGrid) : TGestionCouleur::AdapterCouleurTheme(couleur);
        c.Texte = couleurGrille || Colonne.FontColor == clDefault ? style->GetStyleFontColor(sfGridItemNormal)
                                                                  : Colonne.FontColor;
        // A column of its own colour: under a dark theme a light colour
        // becomes a dark shade of its hue, so that the column still stands
        // out without a light band across the dark grid; its text stays
        // readable on it.
        if (!couleurGrille) {
            if (QELUtilsTheme::ThemeSombreActif() && QELUtilsStyle::EstCouleurClaire(c.Fond)) {
                const QColor clair = VersQColor(c.Fond);
                // Keeps the hue, caps the saturation at 110 and sets the lightness to 52: a light
                // yellow of hue 60 and saturation 255 becomes hue 60, saturation 110. A grey has
                // hue -1, raised to 0 for fromHsl, and its saturation of 0 keeps it grey.
                c.Fond = DepuisQColor(
                    QColor::fromHsl(std::max(0, clair.hslHue()), std::min(clair.hslSaturation(), 110), 52));
                c.Texte = style->GetStyleFontColor(sfGridItemNormal);
            }
            c.Texte = QELUtilsTheme::ObtenirCouleurTexteAuto(c.Fond, c.Texte);
        }
        if (Selectionnee) {
            c.Fond = ColorToRGB(clHighlight);
            c.Texte = style->GetStyleFontColor(sfGridItemSelected);
        }
    } else {
        c.Fond = ColorToRGB(couleur);
        c.Texte = ColorToRGB(Colonne.FontColor == clDefault ? clWindowText : Colonne.FontColor);
        if (Selectionnee) {
            c.Fond = ColorToRGB(clHighlight);
            c.Texte = ColorToRGB(clHighlightText);
        }
    }
    if (!Actif)
        c.Texte = ColorToRGB(clGrayText);
    return c;
}

void TDBGridDelegue::paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const
{
    const TStyleTheme* style = QELUtilsTheme::StyleActif();
    // While loading, no cell data is asked of the model, so painting does not move the dataset's
    // cursor.
    if (FGrille->Chargement()) {
        Painter->fillRect(Option.rect, VersQColor(style ? style->GetStyleColor(scGrid) : ColorToRGB(clWindow)));
        return;
    }
    const TDBGridModele* modele = FGrille->Modele();
    const TColumn& colonne = modele->Colonnes()[static_cast<size_t>(modele->ColonneVisible(Index.column()))];
    // Without the focus, the highlight shows only if one of these two options asks for it.
    const bool selectionnee = (Option.state & QStyle::State_Selected)
        && (FGrille->hasFocus() || FGrille->AOption(dgAlwaysShowSelection) || FGrille->AOption(dgMultiSelect));
    const TCouleursCellule c = CouleursCellule(FGrille->Color(), colonne, selectionnee, FGrille->isEnabled());
    Painter->save();
    Painter->fillRect(Option.rect, VersQColor(c.Fond));
    if (FGrille->DefaultDrawing()) {
        Painter->setPen(VersQColor(c.Texte));
        Painter->setFont(Option.font);
        const QRect texte = Option.rect.adjusted(3, 2, -3, 0);
        Qt::Alignment alignement = Qt::AlignTop;
        alignement |= colonne.Alignment == taRightJustify ? Qt::AlignRight
            : colonne.Alignment == taCenter               ? Qt::AlignHCenter
                                                          : Qt::AlignLeft;
        // simplified() turns line breaks into spaces, so a multi-line value fits on one line.
        // ElideNone adds no ellipsis: a text that is too long is cut at the edge of its rectangle,
        // 94 pixels wide in a cell of 100.
        Painter->drawText(
            texte, alignement | Qt::TextSingleLine,
            Option.fontMetrics.elidedText(Index.data().toString().simplified(), Qt::ElideNone, texte.width()));
    }
    Painter->restore();
    // Runs even when DefaultDrawing is off; the background is already filled by then, and save and
    // restore keep the callback's painter changes out of the next cell.
    if (FGrille->OnDrawColumnCell) {
        Painter->save();
        Painter->setBrush(VersQColor(c.Fond));
        Painter->setPen(VersQColor(c.Texte));
        FGrille->OnDrawColumnCell(*Painter, Option.rect, Index.column(), colonne, selectionnee);
        Painter->restore();
    }
}

// ---- Titles -----------------------------------------------------------------------

TDBGridEntete::TDBGridEntete(TDBGrid* Grille) : QHeaderView(Qt::Horizontal, Grille), FGrille(Grille)
{
    setHighlightSections(false);
}

void TDBGridEntete::paintSection(QPainter* Painter, const QRect& Rect, int Section) const
{
    const QString titre = model()->headerData(Section, Qt::Horizontal).toString();
    const QELGrid::TTitreTri tri = QELGrid::AnalyserTitre(titre);
    if (!FGrille->GestionIconeTrieAuto() || tri.Image < 0) {
        QHeaderView::paintSection(Painter, Rect, Section);
        return;
    }
    QStyleOptionHeader option;
    initStyleOption(&option);
    initStyleOptionForIndex(&option, Section);
    option.rect = Rect;
    // The style draws only the section's frame and background here; with the text left in, the
    // title would be drawn twice, as AfficherIconeColonneTrie writes it with the icon.
    option.text.clear();
    Painter->save();
    style()->drawControl(QStyle::CE_Header, &option, Painter, this);
    Painter->restore();
    const TDBGridModele* modele = FGrille->Modele();
    const TColumn& colonne = modele->Colonnes()[static_cast<size_t>(modele->ColonneVisible(Section))];
    QELGrid::TTitreCellule cellule;
    cellule.Titre = titre;
    cellule.Alignement = colonne.TitleAlignment;
    cellule.CouleurFixe = FGrille->FixedColor();
    cellule.CouleurPolice = DepuisQColor(palette().color(QPalette::ButtonText));
    cellule.Gras = font().bold() || colonne.TitleBold;
    QFont police = font();
    police.setBold(cellule.Gras);
    Painter->save();
    Painter->setFont(police);
    QELGrid::AfficherIconeColonneTrie(*Painter, Rect, cellule, true);
    Painter->restore();
}
