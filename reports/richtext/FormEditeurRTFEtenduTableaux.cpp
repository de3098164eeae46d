// The editor's table and bookmark commands.
#include "reports/richtext/FormEditeurRTFEtendu.h"

#include "reports/richtext/FormRTFGestionSignet.h"
#include "reports/richtext/FormRTFSelectionValeur.h"
#include "reports/richtext/RichTextEdit.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextTable>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Column widths and row heights are asked in millimetres.
constexpr double PixelsParMm = 96.0 / 25.4;

// The result is rounded to the nearest whole millimetre: 100 px / 3.7795 = 26.46 gives 26. Going
// back through PixelsParMm gives 98.3 px, so a round trip does not return the exact pixel size.
int EnMm(double Pixels)
{
    return int(std::lround(Pixels / PixelsParMm));
}

// The cells the cursor covers: its selected cells, else its own.
struct TCellules
{
    // The defaults describe one cell, so a plain caret needs only its row and column filled in;
    // both counts stay at 1.
    int PremiereLigne = 0;
    int NbLignes = 1;
    int PremiereColonne = 0;
    int NbColonnes = 1;
};

// Callers must have checked that the cursor is in Table. A selection inside a single cell is not a
// complex one and counts as that cell alone.
TCellules CellulesCurseur(const QTextCursor& C, QTextTable& Table)
{
    TCellules c;
    if (C.hasComplexSelection()) {
        // Qt fills first row, row count, first column and column count, in that order. Rows 1 to 3
        // of column 2 give 1, 3, 2, 1.
        C.selectedTableCells(&c.PremiereLigne, &c.NbLignes, &c.PremiereColonne, &c.NbColonnes);
    } else {
        const QTextTableCell cellule = Table.cellAt(C);
        c.PremiereLigne = cellule.row();
        c.PremiereColonne = cellule.column();
    }
    return c;
}

// Selects the rectangle from cell (L1, C1) to cell (L2, C2), both included. When the two ends lie
// in different cells Qt treats it as a complex selection, which CellulesCurseur later reads back
// as rows and columns.
void SelectionnerCellules(QTextEdit& Edit, QTextTable& Table, int L1, int C1, int L2, int C2)
{
    QTextCursor c = Edit.textCursor();
    c.setPosition(Table.cellAt(L1, C1).firstCursorPosition().position());
    c.setPosition(Table.cellAt(L2, C2).lastCursorPosition().position(), QTextCursor::KeepAnchor);
    // textCursor() hands out a copy, so nothing is selected on screen until the cursor is given
    // back to the editor.
    Edit.setTextCursor(c);
}

} // namespace

// ---- Tables ------------------------------------------------------------------------------------

void TFormEditeurRTFEtendu::MenuItemInsererTableauClick()
{
    QDialog d(this);
    d.setWindowTitle(QStringLiteral("Insérer un tableau"));
    auto* colonne = new QVBoxLayout(&d);
    auto* formulaire = new QFormLayout();
    auto* colonnes = new QSpinBox(&d);
    // The minimum of 1 here and for the rows matters: insertTable returns null for a table without
    // rows or columns, and its result is used below without a test.
    colonnes->setRange(1, 63);
    colonnes->setValue(2);
    auto* lignes = new QSpinBox(&d);
    lignes->setRange(1, 500);
    lignes->setValue(2);
    formulaire->addRow(QStringLiteral("Nombre de colonnes"), colonnes);
    formulaire->addRow(QStringLiteral("Nombre de lignes"), lignes);
    colonne->addLayout(formulaire);
    auto* boutons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    connect(boutons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    connect(boutons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    colonne->addWidget(boutons);
    if (d.exec() != QDialog::Accepted)
        return;
    QTextTableFormat format;
    format.setBorder(1);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setCellPadding(3);
    format.setCellSpacing(0);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    QTextCursor c = WPRichText->textCursor();
    QTextTable* table = c.insertTable(lignes->value(), colonnes->value(), format);
    // The caret goes into the first cell, so typing starts there and the other table commands find
    // the new table.
    WPRichText->setTextCursor(table->cellAt(0, 0).firstCursorPosition());
    // A line after the table, so that text can always follow it.
    QTextCursor fin(WPRichText->document());
    fin.movePosition(QTextCursor::End);
    fin.insertBlock();
}

// Adds a column to the right of the caret's. insertColumns puts it before the given index, hence
// the + 1: from column 1 of 3 it becomes column 2, and from the last one the index equals the
// column count, which appends. Nothing happens when TableCurseur gives no table.
void TFormEditeurRTFEtendu::InsererColonne()
{
    if (QTextTable* t = WPRichText->TableCurseur())
        t->insertColumns(t->cellAt(WPRichText->textCursor()).column() + 1, 1);
}

// Adds a row below the caret's, with the same index rule as InsererColonne: from the last row the
// index equals the row count and the row is appended.
void TFormEditeurRTFEtendu::InsererLigne()
{
    if (QTextTable* t = WPRichText->TableCurseur())
        t->insertRows(t->cellAt(WPRichText->textCursor()).row() + 1, 1);
}

// Qt removes the table itself once all its rows are removed, so the pointer must not be used after
// this call.
void TFormEditeurRTFEtendu::SupprimerTableau()
{
    if (QTextTable* t = WPRichText->TableCurseur())
        t->removeRows(0, t->rows());
}

void TFormEditeurRTFEtendu::SupprimerColonne()
{
    QTextTable* t = WPRichText->TableCurseur();
    if (!t)
        return;
    // Whole columns go, whichever rows the selection covers: a selection over columns 1 and 2
    // gives first column 1 and count 2. If it covers all the columns, the table disappears with
    // them.
    const TCellules c = CellulesCurseur(WPRichText->textCursor(), *t);
    t->removeColumns(c.PremiereColonne, c.NbColonnes);
}

void TFormEditeurRTFEtendu::SupprimerLigne()
{
    QTextTable* t = WPRichText->TableCurseur();
    if (!t)
        return;
    const TCellules c = CellulesCurseur(WPRichText->textCursor(), *t);
    t->removeRows(c.PremiereLigne, c.NbLignes);
}

// The last cell is at rows - 1, columns - 1, since Qt numbers both from 0.
void TFormEditeurRTFEtendu::SelectionnerTableau()
{
    if (QTextTable* t = WPRichText->TableCurseur())
        SelectionnerCellules(*WPRichText, *t, 0, 0, t->rows() - 1, t->columns() - 1);
}

void TFormEditeurRTFEtendu::SelectionnerColonne()
{
    if (QTextTable* t = WPRichText->TableCurseur()) {
        // The caret's end of the selection decides, not its anchor: a selection over several
        // columns shrinks to the one holding the caret.
        const int colonne = t->cellAt(WPRichText->textCursor()).column();
        SelectionnerCellules(*WPRichText, *t, 0, colonne, t->rows() - 1, colonne);
    }
}

void TFormEditeurRTFEtendu::SelectionnerLigne()
{
    if (QTextTable* t = WPRichText->TableCurseur()) {
        const int ligne = t->cellAt(WPRichText->textCursor()).row();
        SelectionnerCellules(*WPRichText, *t, ligne, 0, ligne, t->columns() - 1);
    }
}

// mergeCells acts on a selection spanning several cells; with a plain caret it changes nothing.
void TFormEditeurRTFEtendu::FusionnerCellules()
{
    if (QTextTable* t = WPRichText->TableCurseur())
        t->mergeCells(WPRichText->textCursor());
}

void TFormEditeurRTFEtendu::FractionnerCellules()
{
    if (QTextTable* t = WPRichText->TableCurseur()) {
        const QTextTableCell c = t->cellAt(WPRichText->textCursor());
        // The 1, 1 is the size the cell keeps: one merged over 2 rows and 3 columns becomes six
        // single cells again. A cell that was never merged stays as it is.
        t->splitCell(c.row(), c.column(), 1, 1);
    }
}

void TFormEditeurRTFEtendu::MenuItemFractionnerTableauClick()
{
    QTextTable* t = WPRichText->TableCurseur();
    if (!t)
        return;
    const int ligne = t->cellAt(WPRichText->textCursor()).row();
    QTextCursor c = WPRichText->textCursor();
    // The edit block makes the copy, removal and insertions a single undo step, including changes
    // made through the table; it must be closed on both branches.
    c.beginEditBlock();
    if (ligne == 0) {
        // Above the first row: a paragraph before the table.
        c.setPosition(t->firstPosition() - 1);
        c.insertBlock();
    } else {
        // The rows from the caret's on become a table of their own, after
        // two paragraphs.
        QTextCursor bas(WPRichText->document());
        bas.setPosition(t->cellAt(ligne, 0).firstCursorPosition().position());
        bas.setPosition(t->cellAt(t->rows() - 1, t->columns() - 1).lastCursorPosition().position(),
                        QTextCursor::KeepAnchor);
        // The rows must be copied before removeRows, which destroys their contents.
        const QTextDocumentFragment lignes = bas.selection();
        // With 5 rows and the caret in row 2, rows 2 to 4 are removed and two stay. As ligne is
        // above 0 here, at least one row remains and the table pointer stays valid for the next
        // line.
        t->removeRows(ligne, t->rows() - ligne);
        // lastPosition() is read after the removal because the table's end has moved; one further
        // is the first position behind the table.
        c.setPosition(t->lastPosition() + 1);
        c.insertBlock();
        c.insertBlock();
        c.insertFragment(lignes);
    }
    c.endEditBlock();
    WPRichText->viewport()->update();
}

void TFormEditeurRTFEtendu::MenuItemLargeurColonneClick()
{
    QTextTable* t = WPRichText->TableCurseur();
    if (!t)
        return;
    // Without a selection the caret's whole column is selected, which shows what the width will
    // apply to. The cursor is read again afterwards to see it.
    if (!WPRichText->textCursor().hasSelection())
        SelectionnerColonne();
    const TCellules cellules = CellulesCurseur(WPRichText->textCursor(), *t);
    QTextTableFormat format = t->format();
    // The list can be shorter than the table, and is empty when no width was ever set. Padding it
    // with variable lengths makes each column index valid.
    QList<QTextLength> largeurs = format.columnWidthConstraints();
    while (largeurs.size() < t->columns())
        largeurs << QTextLength();
    // The value offered is that of the first selected column, though the answer goes to all of
    // them. Without a fixed width, 600 px of text over 3 columns gives 200 px, shown as 53 mm. A
    // document without a text width reports -1, which the floor turns into 0.
    double actuelle = largeurs.at(cellules.PremiereColonne).type() == QTextLength::FixedLength
                          ? largeurs.at(cellules.PremiereColonne).rawValue()
                          : 0;
    // A column without a width of its own: its share of the text's.
    if (actuelle <= 0)
        actuelle = std::max(0.0, WPRichText->document()->textWidth() / std::max(1, t->columns()));
    TFormRTFSelectionValeur& valeur = TFormRTFSelectionValeur::Fiche();
    valeur.SetValeur(EnMm(actuelle));
    valeur.SetLibelle(QStringLiteral("Largeur de colonne"));
    if (!valeur.Executer())
        return;
    for (int i = 0; i < cellules.NbColonnes; ++i)
        largeurs[cellules.PremiereColonne + i] = QTextLength(QTextLength::FixedLength, valeur.Valeur() * PixelsParMm);
    // Columns without a width of their own take what is left.
    for (QTextLength& l : largeurs)
        if (l.type() == QTextLength::PercentageLength)
            l = QTextLength();
    format.setColumnWidthConstraints(largeurs);
    // The percentage width given at insertion is dropped, so no total is imposed beside the fixed
    // columns.
    format.setWidth(QTextLength());
    // format() returned a copy; the table changes only here, after the dialog was accepted.
    t->setFormat(format);
}

void TFormEditeurRTFEtendu::MenuItemHauteurLigneClick()
{
    if (!WPRichText->TableCurseur())
        return;
    if (!WPRichText->textCursor().hasSelection())
        SelectionnerLigne();
    // The cursor is taken after SelectionnerLigne, since a copy made earlier would not hold the
    // new selection.
    QTextCursor c = WPRichText->textCursor();
    const QTextBlockFormat actuel = c.blockFormat();
    // 0 stands for a row without a fixed height, both when shown and when answered: entering 0
    // brings back normal line spacing.
    const double hauteur = actuel.lineHeightType() == QTextBlockFormat::FixedHeight ? actuel.lineHeight() : 0;
    TFormRTFSelectionValeur& valeur = TFormRTFSelectionValeur::Fiche();
    valeur.SetValeur(EnMm(hauteur));
    valeur.SetLibelle(QStringLiteral("Hauteur de ligne"));
    if (!valeur.Executer())
        return;
    // Only the line height is set, so merging leaves alignment, margins and the rest of each
    // paragraph alone. The height applies to each line of text: at 10 mm (37.8 px), a paragraph
    // wrapped over two lines takes 75.6 px.
    QTextBlockFormat f;
    if (valeur.Valeur() > 0)
        f.setLineHeight(valeur.Valeur() * PixelsParMm, QTextBlockFormat::FixedHeight);
    else
        f.setLineHeight(100, QTextBlockFormat::ProportionalHeight);
    c.mergeBlockFormat(f);
}

// ---- Bookmarks ---------------------------------------------------------------------------------

void TFormEditeurRTFEtendu::MenuItemCreerSignetClick()
{
    if (!WPRichText->SelectionUtilisable()) {
        // The manager applies its own box to the text, and keeps it.
        TFormRTFGestionSignet::Fiche().AfficherFeuille(WPRichText);
        return;
    }
    const QString nom = WPRichText->NomSignetSelection();
    // A name already in use ends the command silently, leaving the existing bookmark in place.
    if (WPRichText->SignetExiste(nom))
        return;
    WPRichText->CreerSignet(nom);
    // The display state is applied again so that the new bookmark follows the menu's check mark
    // too.
    WPRichText->SetSignetsVisibles(Action(QStringLiteral("MenuItemAfficherSignets"))->isChecked());
}

void TFormEditeurRTFEtendu::MenuItemGestionSignetsClick()
{
    TFormRTFGestionSignet& gestion = TFormRTFGestionSignet::Fiche();
    QAction* afficher = Action(QStringLiteral("MenuItemAfficherSignets"));
    // The menu's check mark is copied to the box before opening, because AfficherFeuille applies
    // the box to the text. It is copied back afterwards whatever button closed the dialog.
    gestion.SetSignetVisible(afficher->isChecked());
    gestion.AfficherFeuille(WPRichText);
    afficher->setChecked(gestion.SignetVisible());
    WPRichText->SetSignetsVisibles(afficher->isChecked());
}

void TFormEditeurRTFEtendu::MenuItemAfficherSignetsClick()
{
    WPRichText->SetSignetsVisibles(Action(QStringLiteral("MenuItemAfficherSignets"))->isChecked());
}
