#pragma once
// The styled data grid: a table view over a data source through
// TDBGridModele. The view's current row and the dataset's cursor follow
// each other; columns carry a field, a title, a width, a visibility and
// alignments; several rows can be selected. Cells are drawn with the
// theme's grid colours: a column left at the grid's colour takes the
// style's grid colours, any other keeps its own (adapted to the theme's
// named colours); the selected cell takes the highlight; no focus
// rectangle. Titles ending with ">" or "<" show a sort icon when
// GestionIconeTrieAuto is on.

#include "ui/grids/DBGridModele.h"

#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>

enum TDBGridOption
{
    dgEditing = 1 << 0,
    dgTitles = 1 << 1,
    dgIndicator = 1 << 2,
    dgColumnResize = 1 << 3,
    dgColLines = 1 << 4,
    dgRowLines = 1 << 5,
    dgTabs = 1 << 6,
    dgRowSelect = 1 << 7,
    dgAlwaysShowSelection = 1 << 8,
    dgConfirmDelete = 1 << 9,
    dgCancelOnExit = 1 << 10,
    dgMultiSelect = 1 << 11,
    dgTitleClick = 1 << 12,
};
using TDBGridOptions = int;

class TDBGridStyle;

class TDBGrid : public QTableView
{
    Q_OBJECT

public:
    static constexpr TDBGridOptions OptionsParDefaut =
        dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs | dgConfirmDelete | dgCancelOnExit;

    explicit TDBGrid(QWidget* Parent = nullptr);
    ~TDBGrid() override;

    TDataSource* DataSource() const { return FModele->DataSource(); }
    void SetDataSource(TDataSource* Source);
    TDBGridModele* Modele() const { return FModele; }

    // The grid's own columns; empty: one per visible field.
    const std::vector<TColumn>& Columns() const { return FModele->Colonnes(); }
    void SetColumns(const std::vector<TColumn>& Colonnes);

    TDBGridOptions Options() const { return FOptions; }
    void SetOptions(TDBGridOptions Options);
    bool AOption(TDBGridOption Option) const { return (FOptions & Option) != 0; }

    // The grid's colour (a column at clDefault takes it) and title colour.
    TColor Color() const { return FCouleur; }
    void SetColor(TColor Couleur);
    TColor FixedColor() const { return FCouleurFixe; }
    void SetFixedColor(TColor Couleur)
    {
        FCouleurFixe = Couleur;
        viewport()->update();
    }
    // Cells are filled with the grid colour while loading.
    bool Chargement() const { return FChargement; }
    void SetChargement(bool Chargement);
    bool DefaultDrawing() const { return FDessinParDefaut; }
    void SetDefaultDrawing(bool Defaut) { FDessinParDefaut = Defaut; }
    bool GestionIconeTrieAuto() const { return FGestionIconeTrieAuto; }
    void SetGestionIconeTrieAuto(bool Gerer);
    int Tag() const { return FTag; }
    void SetTag(int Tag) { FTag = Tag; }

    // The bookmarks of the selected rows, in selection order.
    QList<TBookmark> SelectedRows() const;
    // The row of the data cell at a view position, -1 when none.
    int LigneDe(const QPoint& Position) const;

    // ---- Copy ---------------------------------------------------------------
    // The corner cell's menu: "Copier dans Excel", "Copier dans presse papier".
    QMenu* PopupMenuCopier() const { return FMenuCopier; }
    bool CopieEnCours() const { return FCopieEnCours; }
    // The rows as tab-separated lines on the clipboard, behind a wait form,
    // repainting paused.
    void CopierDansPressePapier();
    // The same rows written to a CSV file (";", UTF-8 with a byte-order
    // mark) in the private temporary folder and opened with the desktop's
    // program for it; a failure shows "Echec de l'ouverture de
    // l'application Excel !". Returns the file, empty on failure.
    QString CopierVersExcel();
    // One CSV line: cells quoted when they hold ";", a quote or a line break.
    static QString LigneCSV(const QStringList& Cellules);
    // Opens a document with the desktop's program (tests replace it).
    static inline std::function<bool(const QString&)> OuvrirDocument;
    bool CacherScrollBars() const { return FCacherScrollBars; }
    void SetCacherScrollBars(bool Cacher);

    // Called after a data cell is drawn (the column's index among the shown
    // ones).
    std::function<void(QPainter&, const QRect&, int, const TColumn&, bool Selectionnee)> OnDrawColumnCell;

protected:
    void mousePressEvent(QMouseEvent* Evenement) override;
    bool eventFilter(QObject* Objet, QEvent* Evenement) override;
    void currentChanged(const QModelIndex& Courant, const QModelIndex& Precedent) override;
    void selectionChanged(const QItemSelection& Selection, const QItemSelection& Deselection) override;

private:
    void SuivreDataSet(int Ligne);
    // Runs a copy of the rows behind a wait window, repainting paused.
    void ExecuterCopie(const std::function<void()>& Copie);
    void AppliquerOptions();

    TDBGridModele* FModele;
    TDBGridOptions FOptions = OptionsParDefaut;
    TColor FCouleur = clWindow;
    TColor FCouleurFixe = clBtnFace;
    bool FChargement = false;
    bool FDessinParDefaut = true;
    bool FGestionIconeTrieAuto = false;
    bool FSynchronisation = false;
    int FTag = 0;
    QList<QPersistentModelIndex> FOrdreSelection;
    QMenu* FMenuCopier = nullptr;
    bool FCopieEnCours = false;
    bool FCacherScrollBars = false;
};

// Draws a data grid's cells with the theme's rules.
class TDBGridDelegue : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit TDBGridDelegue(TDBGrid* Grille);
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;

    // The cell's background and text colours.
    struct TCouleursCellule
    {
        TColor Fond;
        TColor Texte;
    };
    static TCouleursCellule CouleursCellule(TColor CouleurGrille, const TColumn& Colonne, bool Selectionnee,
                                            bool Actif);

private:
    TDBGrid* FGrille;
};

// Titles with their sort icons.
class TDBGridEntete : public QHeaderView
{
    Q_OBJECT

public:
    explicit TDBGridEntete(TDBGrid* Grille);

protected:
    void paintSection(QPainter* Painter, const QRect& Rect, int Section) const override;

private:
    TDBGrid* FGrille;
};
