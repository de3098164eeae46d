/*
 * Serves rows of texts and counts to a Qt table view, with the column descriptions deciding how
 * each cell is read, shown and sorted. A row number from the view passes through FOrdre to reach a
 * position in FLignes, so both vectors must keep the same length and FOrdre must stay a
 * permutation of the stored positions. Filling resets the model, appending announces one
 * insertion, and sorting rearranges FOrdre alone, then moves the view's persistent indexes to
 * match.
 */
#include "console/fenetres/ModeleGrilleCabinet.h"

#include "console/fenetres/GrilleProgression.h"

#include <algorithm>
#include <numeric>

TModeleGrilleCabinet::TModeleGrilleCabinet(std::vector<TColonneGrille> Colonnes, const QStringList& Entetes,
                                           QObject* Parent)
    : QAbstractTableModel(Parent), FColonnes(std::move(Colonnes)), FEntetes(Entetes)
{ }

void TModeleGrilleCabinet::Remplir(std::vector<TLigneGrille> Lignes)
{
    // The reset makes the view drop its selection and persistent indexes, which would not match
    // the new rows.
    beginResetModel();
    FLignes = std::move(Lignes);
    FOrdre.resize(FLignes.size());
    std::iota(FOrdre.begin(), FOrdre.end(), 0);
    endResetModel();
}

void TModeleGrilleCabinet::AjouterLigneVide()
{
    // Both vectors have the same length, so n is at once the new row's place on screen and its
    // position in FLignes. It must be taken before either vector grows.
    const int n = rowCount();
    beginInsertRows({}, n, n);
    FLignes.emplace_back().Vide = true;
    FOrdre.push_back(n);
    endInsertRows();
}

const TLigneGrille& TModeleGrilleCabinet::Ligne(int Ligne) const
{
    return FLignes[static_cast<size_t>(FOrdre[static_cast<size_t>(Ligne)])];
}

int TModeleGrilleCabinet::rowCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : static_cast<int>(FOrdre.size());
}

int TModeleGrilleCabinet::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : static_cast<int>(FColonnes.size());
}

int TModeleGrilleCabinet::Pourcentage(const TLigneGrille& L, const TColonneGrille& C) const
{
    const qint64 total = L.Nombres[static_cast<size_t>(C.ChampTotal)];
    // The -1 keeps a cell without a total apart from one at 0 percent, both for the bar and for
    // sorting.
    return total > 0 ? grilles::PourcentageArrondi(L.Nombres[static_cast<size_t>(C.Champ)], total) : -1;
}

QString TModeleGrilleCabinet::Texte(int Ligne, int Colonne) const
{
    const TLigneGrille& l = this->Ligne(Ligne);
    const TColonneGrille& c = FColonnes[static_cast<size_t>(Colonne)];
    // The counts of an empty row default to zero and would otherwise print as "0".
    if (l.Vide)
        return {};
    const auto champ = static_cast<size_t>(c.Champ);
    switch (c.Genre) {
    case TColonneGrille::cgVide: return {};
    case TColonneGrille::cgTexte: return l.Textes[champ];
    case TColonneGrille::cgPeriode: {
        const QString& p = l.Textes[champ];
        return p.isEmpty() ? QString() : PeriodeAffichee(p);
    }
    case TColonneGrille::cgNombre: return QString::number(l.Nombres[champ]);
    case TColonneGrille::cgProgression: {
        const qint64 total = l.Nombres[static_cast<size_t>(c.ChampTotal)];
        // A count of 3 with a total of 12 gives "3/12"; a total of 0 leaves the cell blank.
        return total > 0 ? QString::number(l.Nombres[champ]) + u'/' + QString::number(total) : QString();
    }
    }
    return {};
}

QString TModeleGrilleCabinet::PeriodeAffichee(const QString& Periode)
{
    // "202403" gives "03" from position 4 and "2024" from the left, hence "03/2024".
    return Periode.mid(4, 2) + u'/' + Periode.left(4);
}

QVariant TModeleGrilleCabinet::data(const QModelIndex& Index, int Role) const
{
    if (!Index.isValid() || Index.row() >= rowCount() || Index.column() >= columnCount())
        return {};
    if (Role == Qt::DisplayRole)
        return Texte(Index.row(), Index.column());
    if (Role == grilles::RoleProgression) {
        const TColonneGrille& c = FColonnes[static_cast<size_t>(Index.column())];
        const TLigneGrille& l = Ligne(Index.row());
        if (c.Genre != TColonneGrille::cgProgression || l.Vide)
            return {};
        const int pourcentage = Pourcentage(l, c);
        // An invalid variant means no bar at all, whereas 0 is a real value.
        return pourcentage < 0 ? QVariant() : QVariant(pourcentage);
    }
    return {};
}

QVariant TModeleGrilleCabinet::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    // QStringList::value returns an empty string for a section beyond the list, so a short header
    // list does no harm.
    if (Orientation == Qt::Horizontal && Role == Qt::DisplayRole)
        return FEntetes.value(Section);
    return QAbstractTableModel::headerData(Section, Orientation, Role);
}

Qt::ItemFlags TModeleGrilleCabinet::flags(const QModelIndex& Index) const
{
    return Index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void TModeleGrilleCabinet::sort(int Colonne, Qt::SortOrder Ordre)
{
    if (Colonne < 0 || Colonne >= columnCount())
        return;
    const TColonneGrille& c = FColonnes[static_cast<size_t>(Colonne)];
    const auto champ = static_cast<size_t>(c.Champ);
    // a before b in ascending order; the empty row of an empty list never
    // meets another.
    const auto avant = [&](int A, int B) {
        const TLigneGrille& a = FLignes[static_cast<size_t>(A)];
        const TLigneGrille& b = FLignes[static_cast<size_t>(B)];
        switch (c.Genre) {
        case TColonneGrille::cgVide: return false;
        case TColonneGrille::cgTexte: return a.Textes[champ].compare(b.Textes[champ], Qt::CaseInsensitive) < 0;
        case TColonneGrille::cgPeriode: return a.Textes[champ] < b.Textes[champ];
        case TColonneGrille::cgNombre: return a.Nombres[champ] < b.Nombres[champ];
        // Only the percentage counts: 1/2 and 50/100 tie and keep their present order.
        case TColonneGrille::cgProgression: return Pourcentage(a, c) < Pourcentage(b, c);
        }
        return false;
    };
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The order before the sort is the only way to tell which stored row an old index pointed at.
    const std::vector<int> avantTri = FOrdre;
    // Descending order swaps the arguments instead of reversing the result, so ties keep their
    // order in both directions.
    if (Ordre == Qt::AscendingOrder)
        std::stable_sort(FOrdre.begin(), FOrdre.end(), avant);
    else
        std::stable_sort(FOrdre.begin(), FOrdre.end(), [&](int A, int B) { return avant(B, A); });
    // The view's current and selected cells follow their rows.
    std::vector<int> place(FOrdre.size());
    // Inverts FOrdre: with {2, 0, 1}, stored row 2 is at place 0, so place becomes {1, 2, 0}.
    for (size_t i = 0; i < FOrdre.size(); ++i)
        place[static_cast<size_t>(FOrdre[i])] = static_cast<int>(i);
    const QModelIndexList anciens = persistentIndexList();
    QModelIndexList nouveaux;
    nouveaux.reserve(anciens.size());
    for (const QModelIndex& i : anciens)
        nouveaux.append(index(place[static_cast<size_t>(avantTri[static_cast<size_t>(i.row())])], i.column()));
    // Qt requires the persistent indexes to be updated between layoutAboutToBeChanged and
    // layoutChanged.
    changePersistentIndexList(anciens, nouveaux);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
