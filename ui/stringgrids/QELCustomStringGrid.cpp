/*
 * Shows and edits a table of text cells in which the nature of each column decides how the stored
 * text is drawn, edited and written back. The cells hold the text as the single source of values:
 * the typed getters parse it, TexteAffiche formats it for the delegate, and edits come back
 * through EcrireTexteEdition. For an edit the delegate runs createEditor, setEditorData, then
 * setModelData, and passes state between these steps in properties of the editor. Rows have two
 * numberings: Qt indexes carry model rows, while the ARow parameters are grid rows, converted by
 * LigneGrille and LigneModele. Optional handlers (Sur...) can change texts, colours and locking.
 */
#include "ui/stringgrids/QELCustomStringGrid.h"

#include "foundation/runtime/SysUtils.h"
#include "ui/grids/ClavierGrille.h"
#include "ui/grids/ElargisseurColonnes.h"
#include "ui/stringgrids/FormChoixListe.h"
#include "ui/theme/CouleursKit.h"
#include "ui/theme/QELUtilsStyle.h"
#include "ui/theme/QELUtilsTheme.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionButton>

namespace {

// The text of day 0 of TDateTime, used as the mark of a blank date: a cleared month editor writes
// it, and a mandatory cell that holds it counts as empty.
const QString DateZero = QStringLiteral("30/12/1899");

bool LireNombre(const QString& Texte, double& Valeur)
{
    // On false the caller keeps the stored text, so that an unreadable entry stays visible as it
    // was typed.
    return TryStrToFloat(Texte.trimmed(), Valeur);
}

// A date column's value: the whole trimmed text, else its second word; an
// empty text is the date 0.
bool LireDate(const QString& Texte, TDateTime& Date)
{
    const QString t = Texte.trimmed();
    Date = 0;
    if (t.isEmpty())
        return true;
    if (TryStrToDate(t, Date))
        return true;
    // Accepts a date after a day name: in "lundi 05/03/2024" the second word is read. The size is
    // tested first because a single word has no mots[1].
    const QStringList mots = t.split(u' ', Qt::SkipEmptyParts);
    return mots.size() > 1 && TryStrToDate(mots[1], Date);
}

bool EstNombre(TNatureColonne N)
{
    // These natures get the sign colours of CouleurTexte and the decimal key filter of the editor.
    return N == ncMontant || N == ncTaux3 || N == ncTaux4;
}

} // namespace

// Reads "True" and "False" in any case, else any number, where all but 0 is true; the "-1" and "0"
// written by SetBooleans are read this way. On failure Valeur is left unchanged.
bool TryStrToBool(const QString& Texte, bool& Valeur)
{
    const QString t = Texte.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        Valeur = true;
        return true;
    }
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        Valeur = false;
        return true;
    }
    double n = 0;
    if (!TryStrToFloat(t, n))
        return false;
    Valeur = n != 0;
    return true;
}

// ---- Columns -------------------------------------------------------------------

void TQELCustomStringGridColonne::SetValeursMax(int ARow, int ValeurMax)
{
    // Rows are grid rows. The list grows on demand with zeros: setting row 5 on an empty list
    // makes 6 entries, the first five 0, and a maximum of 0 draws no bar.
    if (ARow < 0)
        return;
    if (ARow >= static_cast<int>(ListeValeursMax.size()))
        ListeValeursMax.resize(static_cast<size_t>(ARow) + 1, 0);
    ListeValeursMax[static_cast<size_t>(ARow)] = ValeurMax;
}

bool TQELCustomStringGridColonne::TrouverLibelle(const QString& Code, QString& Libelle) const
{
    for (const QString& l : ListeValeurs) {
        const int egal = l.indexOf(u'=');
        // A line without an equals sign is a code with an empty label. The first matching line
        // wins, and Libelle is untouched when none matches.
        if ((egal < 0 ? l : l.left(egal)) == Code) {
            Libelle = egal < 0 ? QString() : l.mid(egal + 1);
            return true;
        }
    }
    return false;
}

QString TQELCustomStringGridColonne::CodeDuLibelle(const QString& Libelle) const
{
    for (const QString& l : ListeValeurs) {
        const int egal = l.indexOf(u'=');
        // When two codes share a label, the first one is returned. Lines without a label are
        // skipped, and an unknown label gives an empty code.
        if (egal >= 0 && l.mid(egal + 1) == Libelle)
            return l.left(egal);
    }
    return QString();
}

// ---- Grid ------------------------------------------------------------------------

TQELCustomStringGrid::TQELCustomStringGrid(QWidget* Parent) : QTableView(Parent), FCellules(new TTexteCellules(this))
{
    setModel(FCellules);
    // setItemDelegate does not take ownership; the delegate is freed because the grid is its
    // parent.
    setItemDelegate(new TQELStringGridDelegue(this));
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    setSelectionMode(SingleSelection);
    setEditTriggers(DoubleClicked | EditKeyPressed | AnyKeyPressed);
    // Qt's own Tab handling is off because event() does the moving, over hidden columns and from
    // the last row back to the top.
    setTabKeyNavigation(false);
    // Tab walks the cells (event()); Ctrl+Tab leaves the grid.
    ClavierGrille::Installer(this, {.TabQuitte = false});
    // Free width goes to the columns whose text is cut.
    new TElargisseurColonnes(this);
}

void TQELCustomStringGrid::SetColCount(int Nombre)
{
    FCellules->SetColCount(Nombre);
}

const TQELCustomStringGridColonne* TQELCustomStringGrid::Colonne(int ACol) const
{
    // Null for a column that was not described; callers then treat it as plain text. Do not keep
    // this pointer across AjouterColonne, which may resize the list.
    return ACol >= 0 && ACol < static_cast<int>(FColonnes.size()) ? &FColonnes[static_cast<size_t>(ACol)] : nullptr;
}

TQELCustomStringGridColonne& TQELCustomStringGrid::AjouterColonne(int ACol, TNatureColonne Nature)
{
    // ACol must not be negative. Adding column 4 first also creates columns 0 to 3 with default
    // settings; calling again for an existing column changes its nature and keeps its other
    // settings.
    if (ACol >= static_cast<int>(FColonnes.size()))
        FColonnes.resize(static_cast<size_t>(ACol) + 1);
    FColonnes[static_cast<size_t>(ACol)].Nature = Nature;
    return FColonnes[static_cast<size_t>(ACol)];
}

int TQELCustomStringGrid::Col() const
{
    return currentIndex().isValid() ? currentIndex().column() : 0;
}

int TQELCustomStringGrid::Row() const
{
    // Without a current cell this answers for the first model row, just as Col answers 0.
    return FCellules->LigneGrille(currentIndex().isValid() ? currentIndex().row() : 0);
}

void TQELCustomStringGrid::SetCelluleCourante(int ACol, int ARow)
{
    setCurrentIndex(FCellules->index(FCellules->LigneModele(ARow), ACol));
}

bool TQELCustomStringGrid::GetBooleans(int ACol, int ARow) const
{
    bool v = false;
    // Text that cannot be read counts as false, so an empty cell is an unticked box.
    return TryStrToBool(Cells(ACol, ARow), v) && v;
}

void TQELCustomStringGrid::SetBooleans(int ACol, int ARow, bool Valeur)
{
    SetCells(ACol, ARow, Valeur ? QStringLiteral("-1") : QStringLiteral("0"));
}

int TQELCustomStringGrid::GetInts(int ACol, int ARow) const
{
    int v = 0;
    // Unreadable text gives 0, so the result does not tell an empty cell from a real 0. GetFloats
    // does the same.
    return TryStrToInt(Cells(ACol, ARow), v) ? v : 0;
}

void TQELCustomStringGrid::SetInts(int ACol, int ARow, int Valeur)
{
    SetCells(ACol, ARow, QString::number(Valeur));
}

double TQELCustomStringGrid::GetFloats(int ACol, int ARow) const
{
    double v = 0;
    return TryStrToFloat(Cells(ACol, ARow), v) ? v : 0;
}

void TQELCustomStringGrid::SetFloats(int ACol, int ARow, double Valeur)
{
    SetCells(ACol, ARow, FloatToStr(Valeur));
}

bool TQELCustomStringGrid::EstDerniereCell() const
{
    // Greater or equal, because the current cell may sit in a hidden column to the right of the
    // last visible one.
    return Col() >= DerniereColonneVisible() && Row() == RowCount() - 1;
}

void TQELCustomStringGrid::SetEditable(bool Editable)
{
    FEditable = Editable;
    // The same triggers as in the constructor. They cover the opening of editors; check boxes and
    // the choice list are held back by EstLectureSeule, which tests FEditable.
    setEditTriggers(Editable ? DoubleClicked | EditKeyPressed | AnyKeyPressed : NoEditTriggers);
}

bool TQELCustomStringGrid::EstLectureSeule(int ACol, int ARow) const
{
    const TQELCustomStringGridColonne* c = Colonne(ACol);
    // These locks are final: the handler is not asked and cannot lift them. For other cells it
    // starts from "not locked".
    if (!FEditable || (c && (c->Nature == ncImage || c->Nature == ncBarreProgress)) || ARow < FixedRows())
        return true;
    bool lectureSeule = false;
    if (SurGetLectureSeule)
        SurGetLectureSeule(const_cast<TQELCustomStringGrid&>(*this), ACol, ARow, lectureSeule);
    return lectureSeule;
}

void TQELCustomStringGrid::ChangerEtatCase(int ACol, int ARow)
{
    const TQELCustomStringGridColonne* c = Colonne(ACol);
    if (!c || c->Nature != ncCoche || EstLectureSeule(ACol, ARow))
        return;
    // Unreadable text counts as unticked, so the first toggle of an empty cell writes "-1".
    SetBooleans(ACol, ARow, !GetBooleans(ACol, ARow));
}

QString TQELCustomStringGrid::TexteAffiche(int ACol, int ARow) const
{
    const QString stocke = Cells(ACol, ARow);
    const TQELCustomStringGridColonne* c = Colonne(ACol);
    // The stored text is the fallback wherever a value below cannot be read.
    QString texte = stocke;
    if (c) {
        switch (c->Nature) {
        case ncMontant:
        case ncTaux3:
        case ncTaux4: {
            double v = 0;
            if (LireNombre(stocke, v)) {
                const QString format = c->Nature == ncMontant ? QStringLiteral("%2.2f")
                    : c->Nature == ncTaux3                    ? QStringLiteral("%3.3f")
                                                              : QStringLiteral("%4.4f");
                // The test is on the value, not on the rounded text: with ZeroVide, 0 is blank,
                // but 0.001 in an amount column still shows two zero decimals.
                texte = v == 0 && c->ZeroVide ? QString() : Format(format, {v});
            }
            break;
        }
        case ncDate:
        case ncDateSansJour: {
            TDateTime d = 0;
            if (LireDate(stocke, d))
                texte = d == 0
                    ? QString()
                    : FormatDateTime(c->Nature == ncDate ? QStringLiteral("dd/mm/yyyy") : QStringLiteral("mm/yyyy"), d);
            break;
        }
        case ncChoix:
            if (!stocke.isEmpty()) {
                QString libelle;
                double n = 0;
                // With the line "A=Alpha", a stored "A" shows "A - Alpha" or just "Alpha". A code
                // missing from the list is blank if it is a zero and ZeroVide is set; any other is
                // shown with a message so that the wrong value stands out.
                if (c->TrouverLibelle(stocke, libelle))
                    texte = c->AfficherCode ? stocke + QStringLiteral(" - ") + libelle : libelle;
                else if (c->ZeroVide && LireNombre(stocke, n) && n == 0)
                    texte.clear();
                else
                    texte = stocke + QStringLiteral(" - Valeur non autorisée");
            }
            break;
        // These cells are drawn, so their text is emptied; the stored value still feeds the
        // drawing.
        case ncImage:
        case ncCoche:
        case ncBarreProgress: texte.clear(); break;
        default: break;
        }
    }
    // Runs last, and also for columns without a description, so the handler has the final word on
    // the text.
    if (SurGetTexteAffichage)
        SurGetTexteAffichage(const_cast<TQELCustomStringGrid&>(*this), ACol, ARow, texte);
    return texte;
}

void TQELCustomStringGrid::AjouterBarreDeProgession(QPainter& Canvas, int ACol, int ARow, const QRect& Rect,
                                                    bool EstThemeSombre) const
{
    const TQELCustomStringGridColonne* c = Colonne(ACol);
    const int maximum = c ? c->GetValeurMax(ARow) : 0;
    // No bar without a positive maximum, which also rules out a division by zero.
    if (maximum <= 0)
        return;
    const double ratio = static_cast<double>(GetInts(ACol, ARow)) / maximum;
    // The theme's bar: its text and frame read on the bar and on the cell.
    const TCouleurKit couleurs = TCouleursKit::Couleur(ekBarreProgression, EstThemeSombre);
    const TColor barre = couleurs.Fond;
    const TColor cadre = couleurs.Texte;
    // In a cell of 100 by 20 the box is 94 by 14 and its inside 92 by 12. At half the maximum the
    // fill is (92 - 1) * 0.5, cut to 45 pixels; at the full maximum it is 91.
    const QRect boite = Rect.adjusted(3, 3, -3, -3);
    Canvas.save();
    Canvas.setPen(VersQColor(cadre));
    Canvas.setBrush(Qt::NoBrush);
    Canvas.drawRect(boite.adjusted(0, 0, -1, -1));
    const QRect dedans = boite.adjusted(1, 1, -1, -1);
    if (ratio > 0)
        Canvas.fillRect(
            QRect(dedans.left(), dedans.top(), static_cast<int>((dedans.width() - 1) * ratio), dedans.height()),
            VersQColor(barre));
    // The figures are left out when the row is too low for the font.
    if (Rect.height() >= Canvas.fontMetrics().height())
        Canvas.drawText(Rect, Qt::AlignCenter, QStringLiteral("%1/%2").arg(GetInts(ACol, ARow)).arg(maximum));
    Canvas.restore();
}

bool TQELCustomStringGrid::EstCelluleObligatoireVide(int ACol, int ARow) const
{
    const TQELCustomStringGridColonne* c = Colonne(ACol);
    // A cell the user cannot fill is not reported as missing.
    if (!c || c->CelluleVideAutorisee || EstLectureSeule(ACol, ARow))
        return false;
    const QString t = Cells(ACol, ARow);
    return t.isEmpty() || ((c->Nature == ncDate || c->Nature == ncDateSansJour) && t == DateZero);
}

Qt::Alignment TQELCustomStringGrid::AlignementCellule(int ACol, int ARow) const
{
    return AlignementDuModele(FCellules->index(FCellules->LigneModele(ARow), ACol).data(Qt::TextAlignmentRole));
}

Qt::Alignment TQELCustomStringGrid::AlignementDuModele(const QVariant& Valeur)
{
    // Models give the flags, a single flag or a plain number.
    Qt::Alignment alignement = Qt::AlignLeft;
    if (Valeur.metaType() == QMetaType::fromType<Qt::Alignment>())
        alignement = Valeur.value<Qt::Alignment>();
    else if (Valeur.metaType() == QMetaType::fromType<Qt::AlignmentFlag>())
        alignement = Valeur.value<Qt::AlignmentFlag>();
    else if (Valeur.isValid() && Valeur.canConvert<int>())
        alignement = Qt::Alignment(Valeur.toInt());
    // Each axis left open gets its default: a bare AlignRight becomes right and vertically
    // centred, and an invalid value becomes left and centred. Without this a text with no vertical
    // flag would sit at the top.
    if (!(alignement & Qt::AlignHorizontal_Mask))
        alignement |= Qt::AlignLeft;
    if (!(alignement & Qt::AlignVertical_Mask))
        alignement |= Qt::AlignVCenter;
    return alignement;
}

TColor TQELCustomStringGrid::CouleurTexte(int ACol, int ARow) const
{
    const TQELCustomStringGridColonne* c = Colonne(ACol);
    double v = 0;
    TColor couleur = DepuisQColor(palette().color(QPalette::Text));
    // Zero takes the positive colour. Text that is not a number keeps the palette's colour.
    if (c && EstNombre(c->Nature) && LireNombre(Cells(ACol, ARow), v))
        couleur = v < 0 ? QELUtilsTheme::ObtenirCouleurMontantNegatif() : QELUtilsTheme::ObtenirCouleurMontantPositif();
    // Heading rows are not offered to the handler. The delegate may still replace this colour, for
    // a selected row or for contrast.
    if (SurGetCouleurTexte && ARow >= FixedRows())
        SurGetCouleurTexte(const_cast<TQELCustomStringGrid&>(*this), ACol, ARow, couleur);
    return couleur;
}

void TQELCustomStringGrid::EcrireTexteEdition(int ACol, int ARow, const QString& Texte)
{
    SetCells(ACol, ARow, Texte);
}

void TQELCustomStringGrid::CliquerBoutonEditeur(int ACol, int ARow)
{
    const TQELCustomStringGridColonne* c = Colonne(ACol);
    QString valeur = Cells(ACol, ARow);
    // A handler replaces the built-in list entirely. Both work on the copy in valeur.
    if (SurCellBtnClic)
        SurCellBtnClic(*this, ACol, ARow, valeur);
    else if (c && c->Nature == ncChoix)
        TFormChoixListe::AfficherFeuille(c->ListeValeurs, valeur, QStringLiteral("Sélectionner"), !c->AfficherCode);
    // Writes only on a real change, so a cancelled choice does not touch the cell.
    if (valeur != Cells(ACol, ARow))
        EcrireTexteEdition(ACol, ARow, valeur);
}

int TQELCustomStringGrid::PremiereColonneVisible() const
{
    for (int c = 0; c < ColCount(); ++c)
        if (!isColumnHidden(c) && columnWidth(c) > 0)
            return c;
    return 0;
}

int TQELCustomStringGrid::DerniereColonneVisible() const
{
    for (int c = ColCount() - 1; c >= 0; --c)
        if (!isColumnHidden(c) && columnWidth(c) > 0)
            return c;
    return ColCount() - 1;
}

bool TQELCustomStringGrid::TabulationSuivante(bool)
{
    int col = Col() + 1;
    // With column 2 hidden, Tab goes from column 1 to 3. Past the last column it goes on to the
    // first visible column of the next row, and from the last row back to the first row below the
    // headings.
    while (col < ColCount() && (isColumnHidden(col) || columnWidth(col) <= 0))
        ++col;
    int ligne = Row();
    if (col >= ColCount()) {
        col = PremiereColonneVisible();
        ligne = ligne + 1 < RowCount() ? ligne + 1 : FixedRows();
    }
    SetCelluleCourante(col, ligne);
    return true;
}

bool TQELCustomStringGrid::event(QEvent* Evenement)
{
    // Tab moves from cell to cell: it must reach the grid before the window
    // takes it to move the focus on.
    if (Evenement->type() == QEvent::KeyPress) {
        auto* touche = static_cast<QKeyEvent*>(Evenement);
        // With Ctrl or Alt held the key is left to the normal handling, which lets Ctrl+Tab leave
        // the grid.
        if ((touche->key() == Qt::Key_Tab || touche->key() == Qt::Key_Backtab)
            && !(touche->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // A false answer means the move was declined, and the focus then goes to the
            // neighbouring control.
            if (!TabulationSuivante(touche->key() == Qt::Key_Backtab))
                QTableView::focusNextPrevChild(touche->key() == Qt::Key_Tab);
            return true;
        }
    }
    return QTableView::event(Evenement);
}

void TQELCustomStringGrid::keyPressEvent(QKeyEvent* Evenement)
{
    const int col = Col();
    const int ligne = Row();
    const TQELCustomStringGridColonne* c = Colonne(col);
    if (Evenement->key() == Qt::Key_Space && c && c->Nature == ncCoche) {
        // Space moves down after the toggle, so a column can be ticked by pressing it repeatedly.
        // A locked cell is left unchanged but the move still happens; on the last row the cell
        // stays current.
        ChangerEtatCase(col, ligne);
        if (ligne + 1 < RowCount())
            SetCelluleCourante(col, ligne + 1);
        Evenement->accept();
        return;
    }
    // Every other key goes on: a check box has no editor to open, and
    // Escape, Enter, Home, End and the page keys keep their meaning.
    QTableView::keyPressEvent(Evenement);
}

void TQELCustomStringGrid::mouseReleaseEvent(QMouseEvent* Evenement)
{
    // The base class goes first so that selection is settled before a toggle or a handler runs.
    // The cell taken is the one under the pointer at release.
    QTableView::mouseReleaseEvent(Evenement);
    const QModelIndex i = indexAt(Evenement->position().toPoint());
    if (!i.isValid() || Evenement->button() != Qt::LeftButton)
        return;
    const int ligne = FCellules->LigneGrille(i.row());
    const TQELCustomStringGridColonne* c = Colonne(i.column());
    if (c && c->Nature == ncCoche)
        ChangerEtatCase(i.column(), ligne);
    else if (c && c->Nature == ncImage && SurCellClicImage)
        SurCellClicImage(*this, i.column(), ligne);
}

void TQELCustomStringGrid::mouseDoubleClickEvent(QMouseEvent* Evenement)
{
    const QModelIndex i = indexAt(Evenement->position().toPoint());
    const TQELCustomStringGridColonne* c = i.isValid() ? Colonne(i.column()) : nullptr;
    // An editable choice cell opens its list straight away; returning without the base call keeps
    // the text editor from opening as well.
    if (c && c->Nature == ncChoix && !EstLectureSeule(i.column(), FCellules->LigneGrille(i.row()))) {
        CliquerBoutonEditeur(i.column(), FCellules->LigneGrille(i.row()));
        return;
    }
    // The toggling is done on mouse release, so the double click itself has nothing to add.
    if (c && c->Nature == ncCoche)
        return;
    QTableView::mouseDoubleClickEvent(Evenement);
}

// ---- Cells --------------------------------------------------------------------

TQELStringGridDelegue::TQELStringGridDelegue(TQELCustomStringGrid* Grille)
    : QStyledItemDelegate(Grille), FGrille(Grille)
{ }

void TQELStringGridDelegue::paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const
{
    const int col = Index.column();
    const int ligne = FGrille->Cellules()->LigneGrille(Index.row());
    const TQELCustomStringGridColonne* c = FGrille->Colonne(col);
    const QRect r = Option.rect;
    // Paired with the restore at the end: the pen and brush set here must not leak into the next
    // cell.
    Painter->save();
    // Background: the selection, read-only cells, even rows.
    const bool selection = Option.state & QStyle::State_Selected;
    QColor fond = Option.palette.color(QPalette::Base);
    QColor texte = VersQColor(FGrille->CouleurTexte(col, ligne));
    // The selection overrides all other colours, including those of the handler. Otherwise the
    // order is base colour, read-only colour, even-row colour, text contrast, then the handler,
    // each step able to replace the one before.
    if (selection) {
        fond = Option.palette.color(QPalette::Highlight);
        texte = Option.palette.color(QPalette::HighlightedText);
    } else {
        if (FGrille->EstLectureSeule(col, ligne))
            fond = VersQColor(FGrille->ColorLectureSeule());
        // Parity is counted on grid rows, and an even row hides the read-only colour.
        if (FGrille->ColorierLignePaire() && ligne % 2 == 0) {
            // The grid's own even-row colour, or the theme's when it kept
            // the default one.
            const TColor paire = FGrille->CouleurLignePaire();
            fond = VersQColor(paire == TQELCustomStringGrid::CouleurLignePaireDefaut
                                  ? TCouleursKit::Couleur(ekLignePaire).Fond
                                  : paire);
        }
        // The even-row colour is light in every theme: the text stays
        // readable on it.
        texte = VersQColor(QELUtilsTheme::ObtenirCouleurTexteAuto(DepuisQColor(fond), DepuisQColor(texte)));
        if (FGrille->SurGetCouleursCellule && ligne >= FGrille->FixedRows()) {
            TColor f = DepuisQColor(fond);
            TColor t = DepuisQColor(texte);
            FGrille->SurGetCouleursCellule(*FGrille, col, ligne, f, t);
            fond = VersQColor(f);
            texte = VersQColor(t);
        }
    }
    Painter->fillRect(r, fond);
    const TNatureColonne nature = c ? c->Nature : ncChaine;
    if (nature == ncImage) {
        if (FGrille->SurCellDrawImage)
            FGrille->SurCellDrawImage(*FGrille, *Painter, col, ligne, r);
    } else if (nature == ncCoche) {
        QStyleOptionButton coche;
        // A box of 13 pixels centred in the cell: in a cell 101 wide and 23 high it starts 44
        // pixels in and 5 down.
        coche.rect = QRect(r.x() + (r.width() - 13) / 2, r.y() + (r.height() - 13) / 2, 13, 13);
        coche.state = QStyle::State_Enabled | (FGrille->GetBooleans(col, ligne) ? QStyle::State_On : QStyle::State_Off);
        FGrille->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &coche, Painter, FGrille);
    } else if (nature == ncBarreProgress) {
        FGrille->AjouterBarreDeProgession(*Painter, col, ligne, r, QELUtilsTheme::ThemeSombreActif());
    } else {
        Painter->setPen(texte);
        // This comparison relies on the order of TNatureColonne: the natures from ncChoix onwards
        // get no button. Keep that in mind when adding a nature; sizeHint makes the same test.
        const bool avecBouton = c && c->AfficherBouton && nature < ncChoix;
        const int cote = r.height() - 2;
        // Text aligned right ends before the button.
        Painter->drawText(r.adjusted(3, 2, avecBouton ? -3 - cote : -3, -2),
                          static_cast<int>(FGrille->AlignementCellule(col, ligne)) | Qt::TextSingleLine,
                          FGrille->TexteAffiche(col, ligne));
        if (avecBouton) {
            QStyleOptionButton bouton;
            // In a row 24 high the button is 22 square. In a cell 100 wide starting at 0 it begins
            // at 99 - 22 = 77, and the text area stops 25 pixels before the right edge.
            bouton.rect = QRect(r.right() - cote, r.top() + 1, cote, cote);
            bouton.text = QStringLiteral("...");
            bouton.state = QStyle::State_Enabled | QStyle::State_Raised;
            FGrille->style()->drawControl(QStyle::CE_PushButton, &bouton, Painter, FGrille);
        }
    }
    // Drawn after the content so that the red frame stays on top, whatever the nature or
    // selection.
    if (FGrille->EstCelluleObligatoireVide(col, ligne)) {
        Painter->setPen(QPen(Qt::red, 1));
        Painter->setBrush(Qt::NoBrush);
        Painter->drawRect(r.adjusted(0, 0, -1, -1));
    }
    Painter->restore();
}

QSize TQELStringGridDelegue::sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const
{
    QSize taille = QStyledItemDelegate::sizeHint(Option, Index);
    const TQELCustomStringGridColonne* c = FGrille->Colonne(Index.column());
    const TNatureColonne nature = c ? c->Nature : ncChaine;
    if (nature == ncImage || nature == ncCoche || nature == ncBarreProgress)
        return taille;
    // Measured on the text as shown, which may be longer than what is stored, as with a code
    // followed by its label.
    const QString texte = FGrille->TexteAffiche(Index.column(), FGrille->Cellules()->LigneGrille(Index.row()));
    // The margins paint leaves, and the button drawn at the right.
    int largeur = Option.fontMetrics.horizontalAdvance(texte) + 8;
    // The rectangle may have no height when the size is asked for outside painting; the base
    // height then stands in. A text of 50 pixels in a row 24 high asks for 50 + 8 + 24 = 82.
    if (c && c->AfficherBouton && nature < ncChoix)
        largeur += Option.rect.height() > 0 ? Option.rect.height() : taille.height();
    taille.setWidth(largeur);
    return taille;
}

bool TQELStringGridDelegue::FiltrerToucheNombre(int Touche, Qt::KeyboardModifiers Modificateurs, const QString& Texte,
                                                QString& Frappe)
{
    const QChar separateur = FormatSettings().DecimalSeparator;
    Frappe = Texte;
    // With a comma as decimal separator, the keypad period becomes a comma, a period from the main
    // keys is refused and a comma passes. False means the key must be swallowed; other keys pass
    // unchanged.
    if (Touche == Qt::Key_Period && (Modificateurs & Qt::KeypadModifier)) {
        Frappe = QString(separateur);
        return true;
    }
    if (Texte == QLatin1String(",") || Texte == QLatin1String("."))
        return Texte == QString(separateur);
    return true;
}

QWidget* TQELStringGridDelegue::createEditor(QWidget* Parent, const QStyleOptionViewItem& Option,
                                             const QModelIndex& Index) const
{
    const int col = Index.column();
    const int ligne = FGrille->Cellules()->LigneGrille(Index.row());
    // Returning null tells Qt not to open an editor. The lock is tested here too, because the
    // handler can lock single cells while the grid's edit triggers stay on.
    if (FGrille->EstLectureSeule(col, ligne))
        return nullptr;
    const TQELCustomStringGridColonne* c = FGrille->Colonne(col);
    const TNatureColonne nature = c ? c->Nature : ncChaine;
    if (nature == ncImage || nature == ncCoche || nature == ncBarreProgress)
        return nullptr;
    if (nature == ncListe) {
        auto* liste = new QComboBox(Parent);
        liste->addItems(c->ListeValeurs);
        liste->setMaxVisibleItems(10);
        return liste;
    }
    auto* edit = new QLineEdit(Parent);
    edit->setFrame(false);
    // Digits that may be left blank: a date can be cleared.
    if (nature == ncDate)
        edit->setInputMask(QStringLiteral("00/00/0000; "));
    else if (nature == ncDateSansJour)
        edit->setInputMask(QStringLiteral("00/0000; "));
    // Read back in eventFilter, which receives the widget but not the index.
    edit->setProperty("Nature", static_cast<int>(nature));
    return edit;
}

void TQELStringGridDelegue::setEditorData(QWidget* Editeur, const QModelIndex& Index) const
{
    const int col = Index.column();
    const int ligne = FGrille->Cellules()->LigneGrille(Index.row());
    const QString stocke = FGrille->Cells(col, ligne);
    const TQELCustomStringGridColonne* c = FGrille->Colonne(col);
    if (auto* liste = qobject_cast<QComboBox*>(Editeur)) {
        // A stored text missing from the list gives index -1, so the box opens with nothing
        // selected.
        liste->setCurrentIndex(liste->findText(stocke));
        return;
    }
    auto* edit = qobject_cast<QLineEdit*>(Editeur);
    if (!edit)
        return;
    // An editor opened by a typed key already holds that key.
    if (edit->property("Ouvert").toBool())
        return;
    // Qt may call this again when the cell's data changes; from now on the text being typed is
    // kept.
    edit->setProperty("Ouvert", true);
    const TNatureColonne nature = c ? c->Nature : ncChaine;
    edit->setProperty("Code", QString());
    if (nature == ncDateSansJour) {
        // Drops the day: "01/03/2024" is edited as "03/2024". The blank date opens as an empty
        // mask.
        edit->setText(stocke == DateZero ? QString() : stocke.mid(3));
    } else if (nature == ncChoix) {
        // Keeps the code aside, because the edit may show the label and setModelData needs the
        // code to put back.
        edit->setProperty("Code", stocke);
        QString libelle;
        edit->setText(!c->AfficherCode && c->TrouverLibelle(stocke, libelle) ? libelle : stocke);
    } else {
        edit->setText(stocke);
    }
}

void TQELStringGridDelegue::setModelData(QWidget* Editeur, QAbstractItemModel*, const QModelIndex& Index) const
{
    const int col = Index.column();
    const int ligne = FGrille->Cellules()->LigneGrille(Index.row());
    const TQELCustomStringGridColonne* c = FGrille->Colonne(col);
    const TNatureColonne nature = c ? c->Nature : ncChaine;
    QString texte;
    if (auto* liste = qobject_cast<QComboBox*>(Editeur))
        texte = liste->currentText();
    else if (auto* edit = qobject_cast<QLineEdit*>(Editeur))
        texte = edit->text();
    if (nature == ncDateSansJour) {
        // An unchanged month is not written, so a stored "15/03/2024" keeps its day instead of
        // becoming the first of the month.
        if (texte == FGrille->Cells(col, ligne).mid(3))
            return;
        // An empty mask reads as a lone slash and stores the blank date; "03/2024" is stored as
        // "01/03/2024".
        texte = texte.trimmed() == QLatin1String("/") || texte.trimmed().isEmpty() ? DateZero
                                                                                   : QStringLiteral("01/") + texte;
    } else if (nature == ncDate) {
        // An emptied full date is read as two slashes and stored as an empty text, unlike the
        // month editor above.
        if (texte.trimmed() == QLatin1String("//") || texte.trimmed().isEmpty())
            texte.clear();
    } else if (nature == ncChoix) {
        QString libelle;
        // A text that is a code of the list is stored as it is. Otherwise, when labels are shown,
        // the edit holds a label and the code set aside is written back; when codes are shown, the
        // unknown code is stored and TexteAffiche flags it.
        if (!c->TrouverLibelle(texte, libelle) && !c->AfficherCode)
            texte = Editeur->property("Code").toString();
    }
    FGrille->EcrireTexteEdition(col, ligne, texte);
}

bool TQELStringGridDelegue::eventFilter(QObject* Objet, QEvent* Evenement)
{
    if (Evenement->type() == QEvent::KeyPress) {
        auto* edit = qobject_cast<QLineEdit*>(Objet);
        auto* touche = static_cast<QKeyEvent*>(Evenement);
        if ((touche->key() == Qt::Key_Tab || touche->key() == Qt::Key_Backtab) && qobject_cast<QWidget*>(Objet)) {
            // The text is written first, then Tab moves as it does on the grid.
            auto* editeur = static_cast<QWidget*>(Objet);
            emit commitData(editeur);
            // NoHint keeps Qt from moving to another cell itself, since the grid's own Tab
            // movement follows.
            emit closeEditor(editeur, NoHint);
            if (!FGrille->TabulationSuivante(touche->key() == Qt::Key_Backtab))
                FGrille->setFocus(Qt::TabFocusReason);
            return true;
        }
        const auto nature = static_cast<TNatureColonne>(Objet->property("Nature").toInt());
        if (edit && EstNombre(nature)) {
            QString frappe;
            if (!FiltrerToucheNombre(touche->key(), touche->modifiers(), touche->text(), frappe))
                return true;
            // The key's text was replaced, so the replacement is inserted by hand and the original
            // key consumed.
            if (frappe != touche->text()) {
                edit->insert(frappe);
                return true;
            }
        }
        if (edit && nature == ncChoix) {
            const int col = FGrille->Col();
            const TQELCustomStringGridColonne* c = FGrille->Colonne(col);
            if (touche->key() == Qt::Key_F4
                || (touche->key() == Qt::Key_Down && (touche->modifiers() & Qt::AltModifier))) {
                // The text is committed first because the button handler starts from the stored
                // cell, not from the editor.
                emit const_cast<TQELStringGridDelegue*>(this)->commitData(edit);
                FGrille->CliquerBoutonEditeur(col, FGrille->Row());
                return true;
            }
            // While labels are shown, typing would alter a label that is not a code, so keys that
            // carry text are swallowed, apart from those listed. Arrows carry no text and pass;
            // with codes shown, typing is allowed.
            if (c && !c->AfficherCode && !touche->text().isEmpty() && touche->key() != Qt::Key_Return
                && touche->key() != Qt::Key_Enter && touche->key() != Qt::Key_Escape
                && touche->key() != Qt::Key_Backspace && touche->text() != QLatin1String("."))
                return true;
        }
    }
    return QStyledItemDelegate::eventFilter(Objet, Evenement);
}
