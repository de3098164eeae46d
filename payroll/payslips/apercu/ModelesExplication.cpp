/*
 * Turns a payslip's explanation into three read-only table models: lines, totals and paid leave.
 * Charger gives each model a pointer it does not own, or null for no explanation, and the view
 * then asks data for texts, colours and icons. The lines model also supplies its own header rows
 * as cells, so view rows and explanation rows differ by RangeesEnTete. Preparer lays out a view to
 * match its model, and the delegate adds the rule above the net line.
 */
#include "payroll/payslips/apercu/ModelesExplication.h"

#include "ui/theme/DataModuleTheme.h"
#include "ui/theme/QELUtilsStyle.h"
#include "ui/theme/QELUtilsTheme.h"

#include <QFont>
#include <QHeaderView>
#include <QPainter>
#include <QTableView>

namespace {

QColor Couleur(TColor C)
{
    return VersQColor(C);
}

QColor FondEnTete()
{
    return Couleur(QELUtilsTheme::ObtenirCouleurFondCellule(atcFixe, clBtnFace));
}

QColor TexteEnTete()
{
    return Couleur(QELUtilsTheme::ObtenirCouleurTexteGrille(atcFixe, clWindowText));
}

QColor CouleurMontant(bool Negatif)
{
    return Couleur(Negatif ? QELUtilsTheme::ObtenirCouleurMontantNegatif()
                           : QELUtilsTheme::ObtenirCouleurMontantPositif());
}

QVariant Icone(const QString& Nom)
{
    return ObtenirThemeDataModule()->SVGIconImageCollection().Icone(Nom);
}

// The cell colours of the theme, whatever palette the view was given.
QColor FondCellule(int Rangee)
{
    // Parity is taken on the view's row, header rows included, so the stripes follow what is on
    // screen.
    return Couleur(QELUtilsTheme::ObtenirCouleurFondCellule(Rangee % 2 == 0 ? atcNormal : atcAlternatif, clWindow));
}

QColor TexteCellule()
{
    return Couleur(QELUtilsTheme::ObtenirCouleurTexteGrille(atcNormal, clWindowText));
}

QFont Gras()
{
    QFont f;
    f.setBold(true);
    return f;
}

} // namespace

// ---- Lines ---------------------------------------------------------------------------------

void TModeleRubriques::Charger(const TExplicationBulletin* Explication)
{
    // The pointer changes between the two reset calls, so the view drops its old indexes and
    // counts the rows again. The explanation must live until the next Charger.
    beginResetModel();
    FExplication = Explication;
    endResetModel();
}

const TRangeeRubrique* TModeleRubriques::Rangee(int Row) const
{
    const int i = Row - RangeesEnTete;
    if (!FExplication || i < 0 || i >= int(FExplication->Rubriques.size()))
        return nullptr;
    return &FExplication->Rubriques[size_t(i)];
}

int TModeleRubriques::RangeeFilet() const
{
    // The same shift the other way: a net line at 5 is drawn at view row 7 under two header rows.
    // No net line gives -1, which no valid row equals.
    return FExplication && FExplication->RangeeFiletNet >= 0 ? FExplication->RangeeFiletNet + RangeesEnTete : -1;
}

int TModeleRubriques::rowCount(const QModelIndex& Parent) const
{
    // A table has no rows under a cell; the header rows remain even when there is no explanation.
    if (Parent.isValid())
        return 0;
    return RangeesEnTete + (FExplication ? int(FExplication->Rubriques.size()) : 0);
}

int TModeleRubriques::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : NombreColonnes;
}

QVariant TModeleRubriques::EnTete(int Row, int Column, int Role) const
{
    // Display falls through to the texts below; roles not listed get an empty value, so the header
    // rows have no tooltip or icon.
    switch (Role) {
    case Qt::BackgroundRole: return FondEnTete();
    case Qt::ForegroundRole: return TexteEnTete();
    case Qt::TextAlignmentRole: return int(Qt::AlignCenter);
    case Qt::DisplayRole: break;
    default: return QVariant();
    }
    // The second header row has texts for rates and amounts alone, since the other headings span
    // down from the first.
    if (Row == 1) {
        switch (Column) {
        case TAUX_SALARIAL:
        case TAUX_PATRONAL: return QStringLiteral("Taux");
        case MONTANT_SALARIAL:
        case MONTANT_PATRONAL: return QStringLiteral("Montant");
        default: return QVariant();
        }
    }
    // The headers spanning both rows begin with a line break.
    switch (Column) {
    case Colonne0: return QStringLiteral("\n");
    case LIBELLE: return QStringLiteral("\nLibellé");
    case FORFAIT: return QStringLiteral("\nF");
    case CSG: return QStringLiteral("\nC");
    case EXCEDENT: return QStringLiteral("\nE");
    case BASE: return QStringLiteral("\nBase");
    // These two headings each cover a rate and its amount, so the amount column has no text of its
    // own in this row.
    case TAUX_SALARIAL: return QStringLiteral("Salarial");
    case TAUX_PATRONAL: return QStringLiteral("Patronal");
    case INFORMATIONS: return QStringLiteral("\nInfos.");
    default: return QVariant();
    }
}

QVariant TModeleRubriques::data(const QModelIndex& Index, int Role) const
{
    if (!Index.isValid())
        return QVariant();
    const int c = Index.column();
    if (Index.row() < RangeesEnTete)
        return EnTete(Index.row(), c, Role);
    const TRangeeRubrique* r = Rangee(Index.row());
    if (!r)
        return QVariant();
    // The amount columns must stay side by side and in the order of TColonneMontant, because c -
    // BASE is used as its value: BASE gives 0, the next column 1.
    const bool montant = c >= BASE && c <= MONTANT_PATRONAL;
    switch (Role) {
    case Qt::DisplayRole:
        if (montant)
            return r->Texte(TColonneMontant(c - BASE));
        switch (c) {
        case LIBELLE: return r->Libelle;
        case EXCEDENT: return r->Excedent;
        // This column and the next two are hidden by Preparer, but their values can still be read
        // through the model.
        case RUB_ID: return r->RubId == 0 ? QString() : QString::number(r->RubId);
        case EXPLICATIONS: return r->Explication;
        case RUB_B_IMPRIMER_GRAS: return r->Gras ? QStringLiteral("1") : QString();
        default: return QVariant();
        }
    case Qt::DecorationRole:
        // Flags are shown as icons, so FORFAIT and CSG have no display text.
        if ((c == FORFAIT && r->Forfait) || (c == CSG && r->Csg))
            return Icone(QStringLiteral("Valide"));
        if (c == INFORMATIONS && !r->Explication.isEmpty())
            return Icone(QStringLiteral("Message\\Information"));
        return QVariant();
    case Qt::ToolTipRole: return c == INFORMATIONS && !r->Explication.isEmpty() ? QVariant(r->Explication) : QVariant();
    case Qt::FontRole: return r->Gras ? QVariant(Gras()) : QVariant();
    case Qt::BackgroundRole:
        // A bold line takes its own shade before the striping is considered, so it looks the same
        // on odd and even rows.
        if (r->Gras)
            return Couleur(QELUtilsStyle::DeterminerCouleurAlternative(
                QELUtilsTheme::ObtenirCouleurFondCellule(atcNormal, clWindow)));
        return FondCellule(Index.row());
    // The sign of the amount picks its colour; cells outside the amount columns keep the plain
    // text colour.
    case Qt::ForegroundRole: return montant ? CouleurMontant(r->EstNegatif(TColonneMontant(c - BASE))) : TexteCellule();
    case Qt::TextAlignmentRole:
        return montant ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    default: return QVariant();
    }
}

void TModeleRubriques::Preparer(QTableView& Vue)
{
    // Old spans must go first, as this method is run again on the same view for each document.
    Vue.clearSpans();
    for (int c : {int(Colonne0), int(LIBELLE), int(FORFAIT), int(CSG), int(EXCEDENT), int(BASE), int(INFORMATIONS)})
        Vue.setSpan(0, c, RangeesEnTete, 1);
    // Each span covers two columns, so the amount has to come straight after its rate.
    Vue.setSpan(0, TAUX_SALARIAL, 1, 2);
    Vue.setSpan(0, TAUX_PATRONAL, 1, 2);
    for (int c : {int(RUB_ID), int(EXPLICATIONS), int(RUB_B_IMPRIMER_GRAS)})
        Vue.setColumnHidden(c, true);
    Vue.horizontalHeader()->hide();
    Vue.verticalHeader()->hide();
    Vue.setSelectionBehavior(QAbstractItemView::SelectRows);
    Vue.setSelectionMode(QAbstractItemView::SingleSelection);
    Vue.setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Widths in digits of the view's font, so that the console's font fits.
    static const int chiffres[] = {1, 24, 3, 3, 3, 10, 8, 10, 8, 10, 5};
    const int chiffre = Vue.fontMetrics().horizontalAdvance(u'0');
    // At 7 pixels a digit, the entry 24 gives 24 * 7 + 8 = 176 pixels. The table needs one entry
    // for each column up to INFORMATIONS, or the loop would read past its end.
    for (int c = 0; c <= INFORMATIONS; ++c)
        Vue.setColumnWidth(c, chiffres[c] * chiffre + 8);
    Vue.setRowHeight(0, Vue.verticalHeader()->defaultSectionSize());
}

void TDelegueRubriques::paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const
{
    // The cell is painted first, or its background would cover the rule.
    QStyledItemDelegate::paint(Painter, Option, Index);
    // With another model behind the view the cast gives null and no rule is drawn.
    const auto* modele = qobject_cast<const TModeleRubriques*>(Index.model());
    if (modele && Index.row() == modele->RangeeFilet()) {
        // The painter is shared with the cells that follow, so its pen is put back. Each cell of
        // the row draws its own top edge, and together they make one line.
        Painter->save();
        Painter->setPen(QPen(Couleur(QELUtilsTheme::ObtenirCouleurTexteGrille(atcNormal, clWindowText)), 1));
        Painter->drawLine(Option.rect.topLeft(), Option.rect.topRight());
        Painter->restore();
    }
}

// ---- Totals --------------------------------------------------------------------------------

void TModeleCumuls::Charger(const TExplicationBulletin* Explication)
{
    beginResetModel();
    FExplication = Explication;
    endResetModel();
}

int TModeleCumuls::rowCount(const QModelIndex& Parent) const
{
    // Month and running total, in the order of the row headings in headerData. The count does not
    // depend on the explanation, so an empty grid keeps its headings.
    return Parent.isValid() ? 0 : 2;
}

int TModeleCumuls::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : TExplicationBulletin::ColonnesCumul;
}

QVariant TModeleCumuls::data(const QModelIndex& Index, int Role) const
{
    if (!Index.isValid() || !FExplication)
        return QVariant();
    // A missing amount gives empty text in the plain colour, while a zero that is present is
    // formatted and takes the positive colour.
    const std::optional<Currency>& v = FExplication->Cumuls[size_t(Index.row())][size_t(Index.column())];
    switch (Role) {
    case Qt::DisplayRole: return v ? TExplicationBulletin::TexteMontant(*v) : QString();
    case Qt::ForegroundRole: return v ? CouleurMontant(v->Valeur < 0) : TexteCellule();
    case Qt::BackgroundRole: return FondCellule(Index.row());
    case Qt::TextAlignmentRole: return int(Qt::AlignRight | Qt::AlignVCenter);
    default: return QVariant();
    }
}

QVariant TModeleCumuls::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Role != Qt::DisplayRole)
        return QVariant();
    static const char* const colonnes[] = {"Heures",   "Plafond S.S.",  "Brut S.S.",
                                           "Retenues", "Net Imposable", "Cotis. Patron."};
    // The bound is the number of headings above; a column added to the totals needs both changed.
    if (Orientation == Qt::Horizontal)
        return Section >= 0 && Section < 6 ? QVariant(QString::fromUtf8(colonnes[Section])) : QVariant();
    return Section == 0 ? QStringLiteral("MOIS") : QStringLiteral("CUMUL");
}

// ---- Paid leave ----------------------------------------------------------------------------

void TModeleCP::Charger(const TExplicationBulletin* Explication)
{
    beginResetModel();
    FExplication = Explication;
    endResetModel();
}

int TModeleCP::rowCount(const QModelIndex& Parent) const
{
    // The rows are fixed here too, and stay in place, blank, when there is no explanation.
    return Parent.isValid() ? 0 : TExplicationBulletin::RangeesCP;
}

int TModeleCP::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : TExplicationBulletin::ColonnesCP;
}

QVariant TModeleCP::data(const QModelIndex& Index, int Role) const
{
    if (!Index.isValid() || !FExplication)
        return QVariant();
    const bool decomptes = Index.column() == TExplicationBulletin::ColonneDecomptes;
    switch (Role) {
    case Qt::DisplayRole: {
        const QString& t = FExplication->CP[size_t(Index.row())][size_t(Index.column())];
        // The test is on the formatted text, comma included: "0,00" is left blank in the counters
        // but kept in the days column. A change of number format would bring the zeros back.
        return !decomptes && t == QStringLiteral("0,00") ? QString() : t;
    }
    case Qt::ForegroundRole: return TexteCellule();
    case Qt::BackgroundRole: return FondCellule(Index.row());
    case Qt::TextAlignmentRole: return int(decomptes ? Qt::AlignCenter : (Qt::AlignRight | Qt::AlignVCenter));
    default: return QVariant();
    }
}

QVariant TModeleCP::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Role != Qt::DisplayRole)
        return QVariant();
    static const char* const colonnes[] = {"Acquis", "Acquis CCN", "Pris",           "Pris CCN",
                                           "Solde",  "Solde CCN",  "Jours décomptés"};
    // One heading for each leave row, in the order of the rows in CP; the bounds 7 and 3 below
    // follow the lengths of these two lists.
    static const char* const rangees[] = {"En cours", "N", "N-1"};
    if (Orientation == Qt::Horizontal)
        return Section >= 0 && Section < 7 ? QVariant(QString::fromUtf8(colonnes[Section])) : QVariant();
    return Section >= 0 && Section < 3 ? QVariant(QString::fromUtf8(rangees[Section])) : QVariant();
}

void TModeleCP::Preparer(QTableView& Vue)
{
    Vue.clearSpans();
    // The days column becomes one tall cell, and a span shows its top cell, so the text on screen
    // is the one held in row 0.
    Vue.setSpan(0, TExplicationBulletin::ColonneDecomptes, TExplicationBulletin::RangeesCP, 1);
}
