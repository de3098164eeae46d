/*
 * Adds sorting, text filtering and grouping to the typed grid. These operations share one pattern:
 * the data rows are taken out of FCellules, rearranged as plain lists of texts, and put back in
 * one go under the title rows. Filtered-out rows wait in FLignesInvisible with their row numbers,
 * and the rows of a folded group wait in its entry of FNoeuds. A search undoes the grouping and
 * the previous filter before it hides rows, then groups again. The header class draws the sort
 * mark and the delegate draws the group title rows.
 */
#include "ui/stringgrids/QELStringGrid.h"

#include "foundation/runtime/SysUtils.h"
#include "ui/grids/QELGrid.h"
#include "ui/theme/CouleursKit.h"

#include <QHeaderView>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

// V is meaningful only when the result is true; spaces around the number are ignored.
bool Nombre(const QString& T, double& V)
{
    return TryStrToFloat(T.trimmed(), V);
}

template <class T>
int Ordre(T A, T B)
{
    return A < B ? -1 : (B < A ? 1 : 0);
}

// A row's sort key, read once.
struct TCle
{
    // Each value counts only when its flag is set; the text is kept in all cases for the plain
    // text comparison.
    QString Texte;
    double Nombre = 0;
    bool EstNombre = false;
    TDateTime Date = 0;
    bool EstDate = false;
    TDateTime DateMois = 0; // with "01/" in front
    bool EstDateMois = false;
};

TCle LireCle(const QString& Texte, TNatureColonne Nature, bool AvecColonne)
{
    TCle c;
    c.Texte = Texte;
    // Without column settings the nature is ignored and the text is tried as a number. In a date
    // column the number is not tried at all, so EstNombre stays false.
    if (AvecColonne && (Nature == ncDate || Nature == ncDateSansJour)) {
        c.EstDate = TryStrToDate(Texte.trimmed(), c.Date);
        // A month without its day is read as its first day: "03/2024" becomes "01/03/2024".
        c.EstDateMois = TryStrToDate(QStringLiteral("01/") + Texte.trimmed(), c.DateMois);
    } else {
        c.EstNombre = Nombre(Texte, c.Nombre);
    }
    return c;
}

int ComparerCles(TNatureColonne Nature, bool AvecColonne, const TCle& A, const TCle& B)
{
    // In a number column a pair with an unreadable text compares as equal, so neither row is
    // pushed before the other by that pair.
    if (AvecColonne && (Nature == ncMontant || Nature == ncTaux3 || Nature == ncTaux4 || Nature == ncBarreProgress))
        return A.EstNombre && B.EstNombre ? Ordre(A.Nombre, B.Nombre) : 0;
    if (AvecColonne && (Nature == ncDate || Nature == ncDateSansJour)) {
        // Full dates are compared only with full dates, and months only with months; any other
        // pair counts as equal.
        if (A.EstDate && B.EstDate)
            return Ordre(A.Date, B.Date);
        return A.EstDateMois && B.EstDateMois ? Ordre(A.DateMois, B.DateMois) : 0;
    }
    // Elsewhere two numbers compare by value, so "9" comes before "10", but a number against a
    // text compares as text: "10" comes before "9a".
    if (A.EstNombre && B.EstNombre)
        return Ordre(A.Nombre, B.Nombre);
    const int c = A.Texte.compare(B.Texte, Qt::CaseSensitive);
    return c < 0 ? -1 : (c == 0 ? 0 : 1);
}

// A row may hold fewer texts than the grid has columns, and the column may be negative: both read
// as empty. The static text lets a reference be returned without a copy.
const QString& Cellule(const QStringList& Ligne, int Col)
{
    static const QString vide;
    return Col >= 0 && Col < Ligne.size() ? Ligne.at(Col) : vide;
}

template <class TColonnes>
bool AvecBarreProgression(const TColonnes& Colonnes)
{
    return std::any_of(Colonnes.begin(), Colonnes.end(), [](const auto& C) { return C.Nature == ncBarreProgress; });
}

bool EstColonneNombre(TNatureColonne Nature, bool AvecColonne)
{
    return AvecColonne
        && (Nature == ncMontant || Nature == ncTaux3 || Nature == ncTaux4 || Nature == ncBarreProgress);
}

bool EstColonneDate(TNatureColonne Nature, bool AvecColonne)
{
    return AvecColonne && (Nature == ncDate || Nature == ncDateSansJour);
}

// The rows' order on column Col, as a stable sort on ComparerCles gives
// it. When every key is a number, or (outside amount and date columns)
// none is, the comparison is a plain order on one value per row: the rows
// are sorted on (value, row) pairs, which is the stable order. Otherwise
// the rows are stable-sorted on their whole keys.
std::vector<int> OrdreTri(const std::vector<QStringList>& Lignes, int Col, TNatureColonne Nature, bool AvecColonne)
{
    // In the result, ordre[k] is the old index of the row that goes to place k, counted from the
    // first row of Lignes.
    const size_t n = Lignes.size();
    std::vector<int> ordre(n);
    if (!EstColonneDate(Nature, AvecColonne)) {
        std::vector<std::pair<double, int>> nombres;
        nombres.reserve(n);
        double v = 0;
        size_t i = 0;
        // Stops at the first row that is not a number, whose index stays in i; reaching n means
        // that all rows are numbers, which also covers an empty list.
        while (i < n && Nombre(Cellule(Lignes[i], Col), v)) {
            nombres.emplace_back(v, static_cast<int>(i));
            ++i;
        }
        if (i == n) {
            // Pairs with equal values fall back on the row number, which keeps equal rows in their
            // first order: "10", "9", "10" give (10,0), (9,1), (10,2), and so the order 1, 0, 2.
            std::sort(nombres.begin(), nombres.end());
            for (size_t k = 0; k < n; ++k)
                ordre[k] = nombres[k].second;
            return ordre;
        }
        // Number columns are kept out of the text path, because there two unreadable texts must
        // count as equal rather than be ordered by their letters. With i above 0 a number has been
        // seen already.
        bool aucunNombre = i == 0 && !EstColonneNombre(Nature, AvecColonne);
        for (size_t k = i + 1; k < n && aucunNombre; ++k)
            aucunNombre = !Nombre(Cellule(Lignes[k], Col), v);
        if (aucunNombre) {
            std::vector<std::pair<QString, int>> textes;
            textes.reserve(n);
            for (size_t k = 0; k < n; ++k)
                textes.emplace_back(Cellule(Lignes[k], Col), static_cast<int>(k));
            // The same case-sensitive comparison as in ComparerCles, with the row number deciding
            // between equal texts.
            std::sort(textes.begin(), textes.end(), [](const auto& A, const auto& B) {
                const int c = A.first.compare(B.first, Qt::CaseSensitive);
                return c < 0 || (c == 0 && A.second < B.second);
            });
            for (size_t k = 0; k < n; ++k)
                ordre[k] = textes[k].second;
            return ordre;
        }
    }
    // Left for date columns and for columns mixing numbers with other texts. The keys are read
    // once here, so that the sort does not parse the texts again at each comparison.
    std::vector<TCle> cles;
    cles.reserve(n);
    for (size_t k = 0; k < n; ++k) {
        cles.push_back(LireCle(Cellule(Lignes[k], Col), Nature, AvecColonne));
        ordre[k] = static_cast<int>(k);
    }
    // Pairs that cannot be compared count as equal, which is no strict
    // ordering: a merge sort stays within bounds whatever the comparisons.
    std::stable_sort(ordre.begin(), ordre.end(), [&](int a, int b) {
        return ComparerCles(Nature, AvecColonne, cles[static_cast<size_t>(a)], cles[static_cast<size_t>(b)]) < 0;
    });
    return ordre;
}

} // namespace

TQELStringGrid::TQELStringGrid(QWidget* Parent) : TQELCustomStringGrid(Parent)
{
    // The header is replaced before the connection is made: connecting first would tie the click
    // to the header that goes away.
    setHorizontalHeader(new TQELStringGridEntete(this));
    setItemDelegate(new TQELStringGridDelegueGroupes(this));
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TQELStringGrid::CliquerTitre);
}

// Compares two single texts by the same rules as the sort, with -1, 0 or 1 as result.
int TQELStringGrid::Comparer(TNatureColonne Nature, bool AvecColonne, const QString& A, const QString& B)
{
    return ComparerCles(Nature, AvecColonne, LireCle(A, Nature, AvecColonne), LireCle(B, Nature, AvecColonne));
}

// Maxima are stored in the column settings by row number, not in the rows, so whatever moves a row
// must read them here and write them back with PoserMaxima at the new number. Columns of other
// natures give 0.
std::vector<int> TQELStringGrid::MaximaLigne(int ARow) const
{
    std::vector<int> maxima(Colonnes().size(), 0);
    for (size_t c = 0; c < Colonnes().size(); ++c)
        if (Colonnes()[c].Nature == ncBarreProgress)
            maxima[c] = Colonnes()[c].GetValeurMax(ARow);
    return maxima;
}

void TQELStringGrid::PoserMaxima(int ARow, const std::vector<int>& Maxima)
{
    // Bounded by both sizes, so the empty list saved when no progress-bar column exists writes
    // nothing.
    for (size_t c = 0; c < Colonnes().size() && c < Maxima.size(); ++c)
        if (Colonnes()[c].Nature == ncBarreProgress)
            Colonnes()[c].SetValeursMax(ARow, Maxima[c]);
}

void TQELStringGrid::TrierGrille(int ACol, const QString& Ordre)
{
    int col = ACol;
    // A column of -1 means the last sorted one or, before any sort, the first column with a title.
    // If none is found, the grid is left untouched.
    if (col == -1)
        col = FColonneTrier;
    for (int c = 0; col == -1 && c < ColCount(); ++c)
        if (!Cells(c, 0).isEmpty())
            col = c;
    if (col < 0 || col >= ColCount())
        return;
    const TQELCustomStringGridColonne* colonne = Colonne(col);
    const TNatureColonne nature = colonne ? colonne->Nature : ncChaine;

    // The current row is noted before the rows are taken out, as their removal can change it.
    const int courante = Row();
    const int premiere = FixedRows();
    std::vector<QStringList> cellules = FCellules->RetirerLignes(premiere, RowCount() - premiere);
    // Each row's key is read once; the sort moves row numbers, not rows.
    // Maxima are kept only where a progress-bar column holds them.
    const bool avecMaxima = AvecBarreProgression(Colonnes());
    // All maxima are read before any is written: the loop that writes them goes by new row number
    // and would overwrite values still to be read.
    std::vector<std::vector<int>> maxima;
    if (avecMaxima)
        for (size_t i = 0; i < cellules.size(); ++i)
            maxima.push_back(MaximaLigne(premiere + static_cast<int>(i)));
    std::vector<int> ordre = OrdreTri(cellules, col, nature, colonne != nullptr);

    // With no order given, sorting the same column again turns ">" (ascending) into "<"
    // (descending) and back, while another column starts with ">".
    QString sens = Ordre;
    if (sens.isEmpty())
        sens = (col == FColonneTrier && FSensTri != QLatin1String("<")) ? QStringLiteral("<") : QStringLiteral(">");
    // The descending order is the ascending one reversed, so equal rows also come out in reverse.
    if (sens == QLatin1String("<"))
        std::reverse(ordre.begin(), ordre.end());

    // Follows the current row to its new place; it stays -1 when the current cell was not in a
    // data row.
    int nouvelleCourante = -1;
    for (size_t i = 0; i < ordre.size(); ++i) {
        const size_t source = static_cast<size_t>(ordre[i]);
        if (avecMaxima)
            PoserMaxima(premiere + static_cast<int>(i), maxima[source]);
        if (premiere + static_cast<int>(source) == courante)
            nouvelleCourante = premiere + static_cast<int>(i);
    }
    // The rows put in their new order where they are, cycle by cycle (the
    // places done are marked in the order), rather than into a copy.
    for (size_t i = 0; i < ordre.size(); ++i) {
        if (ordre[i] < 0)
            continue;
        // Example with rows A, B, C and the order 2, 0, 1: A is set aside, C moves to place 0, B
        // to place 2, and A closes the cycle at place 1, giving C, A, B. Each row is moved, not
        // copied.
        QStringList debut = std::move(cellules[i]);
        size_t j = i;
        for (;;) {
            const size_t source = static_cast<size_t>(ordre[j]);
            // Marked as done before the cycle goes on, so the outer loop skips this place later.
            ordre[j] = -1;
            if (source == i) {
                cellules[j] = std::move(debut);
                break;
            }
            cellules[j] = std::move(cellules[source]);
            j = source;
        }
    }
    FCellules->InsererLignes(premiere, std::move(cellules));
    FColonneTrier = col;
    FSensTri = sens;
    // The current cell stays on the same record, but in the sorted column.
    if (nouvelleCourante >= 0)
        SetCelluleCourante(col, nouvelleCourante);
    // The sort mark is drawn by the header, which has to be repainted when the column or the
    // direction changes.
    horizontalHeader()->viewport()->update();
}

void TQELStringGrid::CliquerTitre(int Section)
{
    // No sort by click while grouped: it would move the title rows away from the rows they head.
    if (FTriActif && !EstRegroupe())
        TrierGrille(Section);
}

void TQELStringGrid::InsererLigne(int NumLigne)
{
    FCellules->InsererLignes(NumLigne, {QStringList()});
}

void TQELStringGrid::SupprimerLigne(int NumLigne)
{
    if (NumLigne < FixedRows() || NumLigne >= RowCount())
        return;
    // With one title row, more than 2 rows means that a data row remains after the removal.
    // Otherwise an empty row replaces the removed one, so that the grid keeps a data row.
    if (RowCount() > 2) {
        FCellules->RetirerLignes(NumLigne, 1);
    } else {
        FCellules->RetirerLignes(NumLigne, 1);
        FCellules->InsererLignes(RowCount(), {QStringList()});
    }
    viewport()->update();
}

QRegularExpression TQELStringGrid::ExpressionRecherche(const QString& Texte)
{
    // The words must appear in the order typed, with anything between them: "ab cd" becomes
    // "ab.*cd" and finds "xAB-12 cde". Each word is escaped, so a "." or "(" is searched for as
    // itself.
    QStringList morceaux;
    for (const QString& m : Texte.split(u' '))
        morceaux << QRegularExpression::escape(m);
    return QRegularExpression(morceaux.join(QStringLiteral(".*")), QRegularExpression::CaseInsensitiveOption);
}

int TQELStringGrid::ColonneRechercheParDefaut() const
{
    // The last sorted column is preferred, then the first one that is neither an image nor a check
    // box. A column without settings counts as text.
    if (FColonneTrier >= 0)
        return FColonneTrier;
    for (int c = 0; c < ColCount(); ++c) {
        const TQELCustomStringGridColonne* col = Colonne(c);
        if (!col || (col->Nature != ncImage && col->Nature != ncCoche))
            return c;
    }
    return 0;
}

void TQELStringGrid::RechercherLigne(const QString& Texte, int ColonneRechercher)
{
    RechercherLigne(QStringList{Texte}, QList<int>{ColonneRechercher});
}

void TQELStringGrid::RechercherLigne(const QStringList& Textes, const QList<int>& ColonneRecherchers)
{
    // Updates stay off until the end, so the ungrouped and unfiltered states in between are not
    // painted.
    setUpdatesEnabled(false);
    // The grouping is undone first: folded rows are out of the grid and would not be searched, and
    // title rows would be filtered like data. The column is kept aside because Degrouper resets
    // it.
    const int regroupe = FColonneRegrouper;
    if (regroupe >= 0)
        Degrouper();
    // Each search starts from all the rows, not from the result of the previous one. With only
    // empty texts the method therefore just clears the filter.
    EffacerFiltre();

    struct TCritere
    {
        QRegularExpression Expression;
        int Colonne;
    };
    std::vector<TCritere> criteres;
    for (int i = 0; i < Textes.size(); ++i) {
        if (Textes[i].isEmpty())
            continue;
        // A negative first column sends all the texts to the default column; otherwise each text
        // goes with the column of the same index.
        int col = ColonneRecherchers.value(0, -1) < 0 ? ColonneRechercheParDefaut() : ColonneRecherchers.value(i, -1);
        criteres.push_back({ExpressionRecherche(Textes[i]), col});
    }

    if (!criteres.empty()) {
        const int premiere = FixedRows();
        std::vector<QStringList> lignes = FCellules->RetirerLignes(premiere, RowCount() - premiere);
        std::vector<QStringList> gardees;
        gardees.reserve(lignes.size());
        FLignesInvisible.reserve(FLignesInvisible.size() + lignes.size());
        std::vector<std::vector<int>> maxima;
        // Maxima are kept only where a progress-bar column holds them.
        const bool avecMaxima = AvecBarreProgression(Colonnes());
        const auto maximaLigne = [&](int Ligne) { return avecMaxima ? MaximaLigne(Ligne) : std::vector<int>(); };
        for (size_t i = 0; i < lignes.size(); ++i) {
            const int ligne = premiere + static_cast<int>(i);
            bool garder = true;
            // A row is kept only if it meets all the criteria; the first one that fails ends the
            // check.
            for (const TCritere& c : criteres) {
                bool trouve = false;
                if (c.Colonne == -2) {
                    for (int col = 0; col < ColCount() && !trouve; ++col)
                        trouve = !isColumnHidden(col) && c.Expression.match(Cellule(lignes[i], col)).hasMatch();
                } else {
                    trouve = c.Expression.match(Cellule(lignes[i], c.Colonne)).hasMatch();
                }
                if (!trouve) {
                    garder = false;
                    break;
                }
            }
            if (garder) {
                if (avecMaxima)
                    maxima.push_back(MaximaLigne(ligne));
                gardees.push_back(std::move(lignes[i]));
            } else {
                // The number kept is the row's place before filtering, which EffacerFiltre needs
                // to put it back.
                FLignesInvisible.push_back({ligne, std::move(lignes[i]), maximaLigne(ligne)});
            }
        }
        // Hidden from the last row up, so that showing the last hidden
        // first puts every row back at its own place.
        std::reverse(FLignesInvisible.begin(), FLignesInvisible.end());
        for (size_t i = 0; i < maxima.size(); ++i)
            PoserMaxima(premiere + static_cast<int>(i), maxima[i]);
        // When nothing matches, one empty data row is shown; EffacerFiltre recognises it and drops
        // it.
        if (gardees.empty())
            gardees.push_back(QStringList());
        FCellules->InsererLignes(premiere, std::move(gardees));
    }
    // The groups are rebuilt from the rows still shown, so their counts cover those only. The kept
    // rows are sorted on the grouped column again.
    if (regroupe >= 0)
        Regrouper(regroupe, false);
    setUpdatesEnabled(true);
}

void TQELStringGrid::EffacerFiltre()
{
    if (FLignesInvisible.empty())
        return;
    const int premiere = FixedRows();
    std::vector<QStringList> visibles = FCellules->RetirerLignes(premiere, RowCount() - premiere);
    // A grid left with one empty data row gets it back filled.
    if (visibles.size() == 1 && visibles[0].join(QString()).isEmpty())
        visibles.clear();
    // Read backwards, the list gives the hidden rows from the top down, the order that the merge
    // below relies on.
    std::vector<TQELStringGridLigneInvisible> cachees(std::make_move_iterator(FLignesInvisible.rbegin()),
                                                      std::make_move_iterator(FLignesInvisible.rend()));
    FLignesInvisible.clear();
    std::vector<QStringList> toutes;
    toutes.reserve(visibles.size() + cachees.size());
    size_t v = 0;
    for (TQELStringGridLigneInvisible& c : cachees) {
        // Visible rows fill the places up to the hidden row's own number. With one title row,
        // visible A, C, E and B, D hidden at 2 and 4: A is placed at 1, B at 2, C at 3, D at 4,
        // and E follows.
        while (premiere + static_cast<int>(toutes.size()) < c.NumLigne && v < visibles.size())
            toutes.push_back(std::move(visibles[v++]));
        PoserMaxima(premiere + static_cast<int>(toutes.size()), c.ValeursMax);
        toutes.push_back(std::move(c.ContenuLigne));
    }
    while (v < visibles.size())
        toutes.push_back(std::move(visibles[v++]));
    FCellules->InsererLignes(premiere, std::move(toutes));
}

void TQELStringGrid::Regrouper(int Colonne, bool DejaTrier)
{
    if (Colonne < 0 || Colonne >= ColCount())
        return;
    if (EstRegroupe())
        Degrouper();
    // Rows with the same value must be next to each other, since a folded group takes the rows
    // directly under its title. DejaTrier tells that the caller has seen to this.
    if (!DejaTrier)
        TrierGrille(Colonne, QStringLiteral(">"));
    FColonneRegrouper = Colonne;
    // The width is read before the column is hidden, because Qt gives 0 for a hidden column;
    // Degrouper sets it again.
    FColonneTailleInit = columnWidth(Colonne);
    setColumnHidden(Colonne, true);
    // The title is written in column 0, or in column 1 when column 0 is the grouped, hidden one.
    FColonneNomNoeud = Colonne == 0 ? 1 : 0;

    const int premiere = FixedRows();
    std::vector<QStringList> lignes = FCellules->RetirerLignes(premiere, RowCount() - premiere);
    std::vector<QStringList> groupees;
    groupees.reserve(lignes.size() + lignes.size() / 4);
    int titreCourant = -1;
    int noeudCourant = -1;
    for (QStringList& l : lignes) {
        const QString valeur = l.value(Colonne);
        // Rows with an empty value belong to no group and get no title. Sorted values "", "A",
        // "A", "B" give the empty row, title A with its two rows, then title B with its one.
        if (!valeur.isEmpty()) {
            if (noeudCourant < 0 || FNoeuds[static_cast<size_t>(noeudCourant)].NomNoeud != valeur) {
                auto existant = std::find_if(FNoeuds.begin(), FNoeuds.end(),
                                             [&](const TQELStringGridNoeud& n) { return n.NomNoeud == valeur; });
                if (existant == FNoeuds.end()) {
                    FNoeuds.push_back({valeur, 0, true, {}});
                    noeudCourant = static_cast<int>(FNoeuds.size()) - 1;
                    // The title row leaves its grouped column empty, which is how EstNoeud tells
                    // it from a data row.
                    QStringList titre;
                    for (int c = 0; c < ColCount(); ++c)
                        titre << QString();
                    groupees.push_back(titre);
                    titreCourant = static_cast<int>(groupees.size()) - 1;
                } else {
                    noeudCourant = static_cast<int>(existant - FNoeuds.begin());
                }
            }
            TQELStringGridNoeud& n = FNoeuds[static_cast<size_t>(noeudCourant)];
            ++n.NbrElement;
            // The title cell is written again after each count, because EstNoeud recognises the
            // row by comparing this text with what Titre() gives at that moment.
            if (titreCourant >= 0)
                groupees[static_cast<size_t>(titreCourant)][FColonneNomNoeud] = n.Titre();
        }
        groupees.push_back(std::move(l));
    }
    FCellules->InsererLignes(premiere, std::move(groupees));
}

void TQELStringGrid::Degrouper()
{
    if (!EstRegroupe())
        return;
    // Folded rows are first put back into the grid; clearing FNoeuds while it still held them
    // would lose them.
    DeroulerReduireTout(false);
    int index = -1;
    // From the bottom up, so that removing a title does not shift the rows still to be checked.
    for (int r = RowCount() - 1; r >= FixedRows(); --r)
        if (EstNoeud(r, index))
            FCellules->RetirerLignes(r, 1);
    setColumnHidden(FColonneRegrouper, false);
    setColumnWidth(FColonneRegrouper, FColonneTailleInit);
    FNoeuds.clear();
    // Reset last: EstNoeud and the lines above still need the grouped column and its width.
    FColonneRegrouper = FColonneNomNoeud = FColonneTailleInit = -1;
}

bool TQELStringGrid::EstNoeud(int ARow, int& Index) const
{
    Index = -1;
    if (!EstRegroupe() || ARow < FixedRows())
        return false;
    // A data row holding a group's title text is no title row: title rows
    // leave the grouped column empty (checked first, it is cheap).
    const QString texte = Cells(FColonneNomNoeud, ARow);
    if (texte.isEmpty() || !Cells(FColonneRegrouper, ARow).isEmpty())
        return false;
    // Title rows are found by their text and no row number is kept for them, so folding or
    // unfolding another group leaves nothing to update. Index receives the position in FNoeuds, or
    // -1.
    for (size_t i = 0; i < FNoeuds.size(); ++i)
        if (FNoeuds[i].Titre() == texte) {
            Index = static_cast<int>(i);
            return true;
        }
    return false;
}

int TQELStringGrid::GetParentNoeud(int ARow) const
{
    if (!EstRegroupe() || ARow < FixedRows())
        return -1;
    int index = -1;
    // The nearest title at or above the row is its group's. Rows above the first title have none
    // and give -1.
    for (int r = ARow; r >= FixedRows(); --r)
        if (EstNoeud(r, index))
            return index;
    return -1;
}

int TQELStringGrid::GetLigneNoeud(int Index) const
{
    if (Index >= 0 && Index < static_cast<int>(FNoeuds.size())) {
        int i = -1;
        for (int r = FixedRows(); r < RowCount(); ++r)
            if (EstNoeud(r, i) && i == Index)
                return r;
    }
    // An unknown index, or a title not found, gives the first data row.
    return FixedRows();
}

int TQELStringGrid::GetPositionNoeud(int ARow) const
{
    if (!EstRegroupe() || ARow < FixedRows())
        return ARow;
    int index = -1;
    for (int r = ARow; r >= FixedRows(); --r)
        if (EstNoeud(r, index))
            return ARow - r;
    return ARow;
}

void TQELStringGrid::ReduireNoeud(int Index, int LigneTitre)
{
    TQELStringGridNoeud& n = FNoeuds[static_cast<size_t>(Index)];
    if (!n.Derouler)
        return;
    // Takes exactly NbrElement rows under the title, so the group's rows must be contiguous there
    // and their number must agree with the count.
    std::vector<QStringList> lignes = FCellules->RetirerLignes(LigneTitre + 1, n.NbrElement);
    n.Lignes.clear();
    for (size_t i = 0; i < lignes.size(); ++i)
        n.Lignes.push_back({LigneTitre + 1 + static_cast<int>(i), std::move(lignes[i]), {}});
    n.Derouler = false;
}

void TQELStringGrid::DeroulerNoeud(int Index, int LigneTitre)
{
    TQELStringGridNoeud& n = FNoeuds[static_cast<size_t>(Index)];
    if (n.Derouler)
        return;
    std::vector<QStringList> lignes;
    for (TQELStringGridLigneInvisible& l : n.Lignes)
        lignes.push_back(std::move(l.ContenuLigne));
    n.Lignes.clear();
    // The rows go back under the title's present line; the numbers saved at folding are not used,
    // since groups above may have been folded or unfolded since.
    FCellules->InsererLignes(LigneTitre + 1, std::move(lignes));
    n.Derouler = true;
}

void TQELStringGrid::DeroulerReduireNoeud(int Index, bool Reduire)
{
    // Only a group whose state differs is looked for: unfolding every
    // group of an unfolded grid costs nothing.
    if (Index < 0 || Index >= static_cast<int>(FNoeuds.size())
        || FNoeuds[static_cast<size_t>(Index)].Derouler != Reduire)
        return;
    // The line is looked up at each call, because folding the groups above moves this title.
    const int ligne = GetLigneNoeud(Index);
    if (Reduire)
        ReduireNoeud(Index, ligne);
    else
        DeroulerNoeud(Index, ligne);
}

void TQELStringGrid::DeroulerReduireTout(bool Reduire)
{
    for (int i = 0; i < static_cast<int>(FNoeuds.size()); ++i)
        DeroulerReduireNoeud(i, Reduire);
}

void TQELStringGrid::mousePressEvent(QMouseEvent* Evenement)
{
    // The fold box at the start of a group's title.
    const QModelIndex i = indexAt(Evenement->position().toPoint());
    int index = -1;
    // Only a left click within the first 16 pixels of the title cell counts, the width that the
    // delegate leaves before the title's text.
    if (i.isValid() && Evenement->button() == Qt::LeftButton && EstNoeud(FCellules->LigneGrille(i.row()), index)
        && i.column() == FColonneNomNoeud && Evenement->position().x() - visualRect(i).left() < 16) {
        // The present state is passed as Reduire: an unfolded group is folded and a folded one
        // unfolded. The return after it keeps the click from reaching the base class.
        DeroulerReduireNoeud(index, FNoeuds[static_cast<size_t>(index)].Derouler);
        return;
    }
    TQELCustomStringGrid::mousePressEvent(Evenement);
}

// ---- Titles ------------------------------------------------------------------------

TQELStringGridEntete::TQELStringGridEntete(TQELStringGrid* Grille)
    : QHeaderView(Qt::Horizontal, Grille), FGrille(Grille)
{
    setHighlightSections(false);
    // A header given to a table view is not clickable by default, and without this sectionClicked
    // would not be emitted.
    setSectionsClickable(true);
}

void TQELStringGridEntete::paintSection(QPainter* Painter, const QRect& Rect, int Section) const
{
    // The base class may change the painter's pen or font; saving around it keeps those changes
    // away from the sort mark.
    Painter->save();
    QHeaderView::paintSection(Painter, Rect, Section);
    Painter->restore();
    if (!FGrille->TriActif() || Section != FGrille->RecupererColonneTrier())
        return;
    QELGrid::TTitreCellule cellule;
    cellule.Titre = model()->headerData(Section, Qt::Horizontal).toString();
    cellule.Alignement = taCenter;
    cellule.CouleurPolice = DepuisQColor(palette().color(QPalette::ButtonText));
    Painter->save();
    Painter->setFont(font());
    QELGrid::AjouterImageTitre(*Painter, Rect, QELGrid::ImageSensTri(FGrille->RecupererSensTri()), cellule, false,
                               true);
    Painter->restore();
}

// ---- Group rows ----------------------------------------------------------------

TQELStringGridDelegueGroupes::TQELStringGridDelegueGroupes(TQELStringGrid* Grille)
    : TQELStringGridDelegue(Grille), FGrille(Grille)
{ }

void TQELStringGridDelegueGroupes::paint(QPainter* Painter, const QStyleOptionViewItem& Option,
                                         const QModelIndex& Index) const
{
    int noeud = -1;
    const int ligne = FGrille->Cellules()->LigneGrille(Index.row());
    // Ordinary rows, and all rows of an ungrouped grid, are drawn by the base delegate.
    if (!FGrille->EstNoeud(ligne, noeud)) {
        TQELStringGridDelegue::paint(Painter, Option, Index);
        return;
    }
    Painter->save();
    const QRect r = Option.rect;
    const TCouleurKit titre = TCouleursKit::Couleur(ekTitreGroupe);
    // The background is painted in each cell of the title row, so that it forms one band across
    // the columns; the box and the text come only in the title's column.
    if (Option.state & QStyle::State_Selected) {
        Painter->fillRect(r, Option.palette.color(QPalette::Highlight));
    } else {
        // From the window colour to the theme's title colour.
        QLinearGradient degrade(r.topLeft(), r.bottomLeft());
        degrade.setColorAt(0, Option.palette.color(QPalette::Base));
        degrade.setColorAt(0.35, VersQColor(titre.Fond));
        degrade.setColorAt(1, VersQColor(titre.Fond));
        Painter->fillRect(r, degrade);
    }
    if (Index.column() == FGrille->ColonneNomNoeud()) {
        const TQELStringGridNoeud& n = FGrille->Noeuds()[static_cast<size_t>(noeud)];
        // A 9-pixel box centred in the row's height: a row 21 pixels high leaves (21 - 9) / 2 = 6
        // above it.
        const QRect boite(r.left() + 3, r.top() + (r.height() - 9) / 2, 9, 9);
        Painter->setRenderHint(QPainter::Antialiasing);
        Painter->setPen(QColor(0x78, 0x98, 0xB5));
        Painter->setBrush(Qt::white);
        Painter->drawRoundedRect(QRectF(boite).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        Painter->setRenderHint(QPainter::Antialiasing, false);
        Painter->setPen(Qt::black);
        Painter->drawLine(boite.left() + 2, boite.center().y(), boite.right() - 2, boite.center().y());
        // The horizontal stroke alone is a minus for an unfolded group; the vertical one makes it
        // a plus when folded.
        if (!n.Derouler)
            Painter->drawLine(boite.center().x(), boite.top() + 2, boite.center().x(), boite.bottom() - 2);
        Painter->setPen(Option.state & QStyle::State_Selected ? Option.palette.color(QPalette::HighlightedText)
                                                              : VersQColor(titre.Texte));
        QFont gras = Option.font;
        gras.setBold(true);
        Painter->setFont(gras);
        Painter->drawText(r.adjusted(16, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, n.Titre());
    }
    Painter->restore();
}
