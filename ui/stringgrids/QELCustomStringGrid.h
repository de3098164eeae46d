#pragma once
// The program's editable text grid: every cell holds a text, and each
// column has a nature (text, amount, rate, date, month, coded choice, list,
// image, check box, progress bar) that decides how the cell is shown,
// edited and read back. Read-only cells, alternate-row colouring, a red
// frame around empty mandatory cells, and typed accessors over the texts.
//
// Stored texts by nature: amounts and rates in the program's number format
// (decimal comma), dates "dd/mm/yyyy" (the date 0 "30/12/1899"), a month as
// the first day of that month, a choice as its code, a check box "-1" or "0".

#include "ui/stringgrids/TexteCellules.h"
#include "ui/theme/Couleur.h"

#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>
#include <vector>

enum TNatureColonne
{
    ncChaine,
    ncMontant,
    ncTaux3,
    ncTaux4,
    ncDate,
    ncDateSansJour,
    ncChoix,
    ncListe,
    ncImage,
    ncCoche,
    ncBarreProgress
};

struct TQELCustomStringGridColonne
{
    TNatureColonne Nature = ncChaine;
    // "code=label" lines of a choice, entries of a list.
    QStringList ListeValeurs;
    bool AfficherCode = true;
    bool CelluleVideAutorisee = true;
    bool ZeroVide = false;
    bool AfficherBouton = false;
    // Per-row maximum of a progress bar.
    std::vector<int> ListeValeursMax;

    int GetValeurMax(int ARow) const
    {
        return ARow >= 0 && ARow < static_cast<int>(ListeValeursMax.size()) ? ListeValeursMax[static_cast<size_t>(ARow)]
                                                                            : 0;
    }
    void SetValeursMax(int ARow, int ValeurMax);
    // The label of a code, and whether the list holds it.
    bool TrouverLibelle(const QString& Code, QString& Libelle) const;
    // The code of a label.
    QString CodeDuLibelle(const QString& Libelle) const;
};

// The Boolean reading of a text: "True"/"False" without regard to case, or
// a number (not 0 is true).
bool TryStrToBool(const QString& Texte, bool& Valeur);

class TQELCustomStringGrid : public QTableView
{
    Q_OBJECT

public:
    explicit TQELCustomStringGrid(QWidget* Parent = nullptr);

    TTexteCellules* Cellules() const { return FCellules; }
    int ColCount() const { return FCellules->ColCount(); }
    void SetColCount(int Nombre);
    int RowCount() const { return FCellules->RowCount(); }
    void SetRowCount(int Nombre) { FCellules->SetRowCount(Nombre); }
    int FixedRows() const { return FCellules->FixedRows(); }
    QString Cells(int ACol, int ARow) const { return FCellules->Cells(ACol, ARow); }
    void SetCells(int ACol, int ARow, const QString& Texte) { FCellules->SetCells(ACol, ARow, Texte); }

    // Column settings by column index (grown as needed).
    std::vector<TQELCustomStringGridColonne>& Colonnes() { return FColonnes; }
    const std::vector<TQELCustomStringGridColonne>& Colonnes() const { return FColonnes; }
    const TQELCustomStringGridColonne* Colonne(int ACol) const;
    TQELCustomStringGridColonne& AjouterColonne(int ACol, TNatureColonne Nature);

    // The current cell in grid coordinates (titles counted).
    int Col() const;
    int Row() const;
    void SetCelluleCourante(int ACol, int ARow);

    bool GetBooleans(int ACol, int ARow) const;
    void SetBooleans(int ACol, int ARow, bool Valeur);
    int GetInts(int ACol, int ARow) const;
    void SetInts(int ACol, int ARow, int Valeur);
    double GetFloats(int ACol, int ARow) const;
    void SetFloats(int ACol, int ARow, double Valeur);
    bool EstDerniereCell() const;
    // The title rows are the grid's only fixed cells.
    bool IsFixedCell(int ACol, int ARow) const { return ARow < FixedRows(); }

    bool Editable() const { return FEditable; }
    void SetEditable(bool Editable);
    virtual bool EstLectureSeule(int ACol, int ARow) const;
    // Toggles a check-box cell that is not read-only.
    virtual void ChangerEtatCase(int ACol, int ARow);

    TColor ColorLectureSeule() const { return FCouleurLectureSeule; }
    void SetColorLectureSeule(TColor Couleur) { FCouleurLectureSeule = Couleur; }
    bool ColorierLignePaire() const { return FColorierLignePaire; }
    void SetColorierLignePaire(bool Colorier)
    {
        FColorierLignePaire = Colorier;
        viewport()->update();
    }
    // The default even-row colour; left so, the theme's even-row colour is
    // drawn (light blue in the light theme, a dark one in the dark theme).
    static constexpr TColor CouleurLignePaireDefaut = 16576469;
    TColor CouleurLignePaire() const { return FCouleurLignePaire; }
    void SetCouleurLignePaire(TColor Couleur) { FCouleurLignePaire = Couleur; }

    // The text a data cell shows, and whether it is framed in red.
    QString TexteAffiche(int ACol, int ARow) const;
    bool EstCelluleObligatoireVide(int ACol, int ARow) const;
    // Draws a progress-bar cell: its value over the row's maximum.
    void AjouterBarreDeProgession(QPainter& Canvas, int ACol, int ARow, const QRect& Rect, bool EstThemeSombre) const;
    // The text colour of a cell (amounts by sign).
    TColor CouleurTexte(int ACol, int ARow) const;
    // Where a data cell's text sits: the alignment its model gives
    // (Qt::TextAlignmentRole), else on the left; centred vertically unless
    // the model says otherwise.
    virtual Qt::Alignment AlignementCellule(int ACol, int ARow) const;
    // A model's Qt::TextAlignmentRole value, completed as above.
    static Qt::Alignment AlignementDuModele(const QVariant& Valeur);

    // Events.
    std::function<void(TQELCustomStringGrid&, int ACol, int ARow, QString& Valeur)> SurCellBtnClic;
    std::function<void(TQELCustomStringGrid&, int ACol, int ARow, QString& Texte)> SurGetTexteAffichage;
    std::function<void(TQELCustomStringGrid&, int ACol, int ARow, bool& LectureSeule)> SurGetLectureSeule;
    std::function<void(TQELCustomStringGrid&, QPainter&, int ACol, int ARow, const QRect&)> SurCellDrawImage;
    std::function<void(TQELCustomStringGrid&, int ACol, int ARow)> SurCellClicImage;
    // The text colour of a data cell, given the grid's own (amounts by sign,
    // else the theme's text colour).
    std::function<void(TQELCustomStringGrid&, int ACol, int ARow, TColor& Couleur)> SurGetCouleurTexte;
    // The background and text colours of a data cell that is not selected,
    // given the grid's own (a row drawn white on red, say).
    std::function<void(TQELCustomStringGrid&, int ACol, int ARow, TColor& Fond, TColor& Texte)> SurGetCouleursCellule;

    // The editor's text is written back into a cell (edit-text path).
    virtual void EcrireTexteEdition(int ACol, int ARow, const QString& Texte);
    // The choice list on a choice cell.
    virtual void CliquerBoutonEditeur(int ACol, int ARow);
    // Tab to the next column of non-zero width, wrapping rows; false when
    // nothing moved (the window then moves the focus on).
    virtual bool TabulationSuivante(bool Arriere);

protected:
    void keyPressEvent(QKeyEvent* Evenement) override;
    bool event(QEvent* Evenement) override;
    void mouseReleaseEvent(QMouseEvent* Evenement) override;
    void mouseDoubleClickEvent(QMouseEvent* Evenement) override;
    // The first and last columns of non-zero width.
    int PremiereColonneVisible() const;
    int DerniereColonneVisible() const;

    TTexteCellules* FCellules;

private:
    std::vector<TQELCustomStringGridColonne> FColonnes;
    bool FEditable = true;
    TColor FCouleurLectureSeule = clBtnFace;
    bool FColorierLignePaire = false;
    TColor FCouleurLignePaire = CouleurLignePaireDefaut;
};

class TQELStringGridDelegue : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit TQELStringGridDelegue(TQELCustomStringGrid* Grille);

    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
    // Measured on the text the cell shows (a choice's label, a formatted
    // amount), not on what it stores: the grid widens its cut columns from it.
    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
    void setEditorData(QWidget* Editeur, const QModelIndex& Index) const override;
    void setModelData(QWidget* Editeur, QAbstractItemModel* Modele, const QModelIndex& Index) const override;

    // A typed key in a number cell: a "," or "." that is not the decimal
    // separator is dropped; the keypad's decimal key types the separator.
    static bool FiltrerToucheNombre(int Touche, Qt::KeyboardModifiers Modificateurs, const QString& Texte,
                                    QString& Frappe);

protected:
    bool eventFilter(QObject* Objet, QEvent* Evenement) override;

private:
    TQELCustomStringGrid* FGrille;
};
