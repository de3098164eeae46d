/*
 * Presents DSN tracking rows to a Qt table view in the order they were added, the view's row
 * number being the direct position in FLignes. Requests reach data, which passes them on by role:
 * Texte for words, Image for an image number, and Bulle for the hint. An image number then becomes
 * either a theme name or an icon, and icons are kept in FIcones until the theme changes. Rows
 * arrive in batches through Ajouter, and Vider must be called first when they are to replace the
 * present ones.
 */
#include "console/fenetres/ModeleGrilleDSN.h"

#include "ui/theme/DataModuleTheme.h"

#include <QPixmap>

namespace {

// The named columns, in grid order after the margin.
const char* const NomsColonnes[] = {"LibNature", "LibEtabSalCtt", "IconeValid", "IconeEnvoi", "LibInfos", "ID",  "ETAT",
                                    "DSN_ID",    "ETAB_ID",       "CTT_ID",     "EVTS_ID",    "CHAMP",    "TYPE"};

} // namespace

// The comparison is exact, case included. The margin holds column 0, so the table position is
// shifted by one: "LibNature" at 0 gives 1 and "ID" at 5 gives 6. NomsColonnes must therefore
// follow the order of TColonne.
int TModeleGrilleDSN::ColonneDSN(const QString& Nom)
{
    for (int i = 0; i < static_cast<int>(std::size(NomsColonnes)); ++i)
        if (Nom == QLatin1String(NomsColonnes[i]))
            return i + 1;
    return -1;
}

TModeleGrilleDSN::TModeleGrilleDSN(QObject* Parent) : QAbstractTableModel(Parent)
{ }

void TModeleGrilleDSN::Vider()
{
    beginResetModel();
    FLignes.clear();
    endResetModel();
}

void TModeleGrilleDSN::Ajouter(std::vector<TLigneGrilleDSN> Lignes)
{
    // An empty batch would announce a range whose last row comes before its first, which
    // beginInsertRows does not accept.
    if (Lignes.empty())
        return;
    const int debut = rowCount();
    // The last row is inclusive: 3 rows added to 5 are announced as 5 to 7.
    beginInsertRows({}, debut, debut + static_cast<int>(Lignes.size()) - 1);
    for (TLigneGrilleDSN& l : Lignes)
        FLignes.push_back(std::move(l));
    endInsertRows();
}

QString TModeleGrilleDSN::Entete(int Colonne) const
{
    switch (Colonne) {
    case ColMarge: return QStringLiteral(" ");
    case ColLibNature: return QStringLiteral("Nature");
    case ColLibEtabSalCtt: return QStringLiteral("Etablissements / Salariés / Contrats");
    case ColIconeValid: return QStringLiteral("Calcul");
    case ColIconeEnvoi: return QStringLiteral("Statut");
    case ColLibInfos: return QStringLiteral("Informations");
    // The technical columns use their own name as header; the shift by one undoes that of
    // ColonneDSN, so ColID (6) reads entry 5, "ID". An unknown column gives an empty string.
    default: return Colonne > 0 && Colonne < NbColonnes ? QLatin1String(NomsColonnes[Colonne - 1]) : QString();
    }
}

QString TModeleGrilleDSN::Texte(int Ligne, int Colonne) const
{
    const TLigneGrilleDSN& l = this->Ligne(Ligne);
    switch (Colonne) {
    case ColLibNature: return l.LibNature;
    case ColLibEtabSalCtt: return l.LibEtabSalCtt;
    case ColLibInfos: return l.Informations;
    case ColID: return QString::number(l.Id);
    case ColETAT: return QString::number(l.Etat);
    case ColDSN_ID: return QString::number(l.DsnId);
    case ColETAB_ID: return QString::number(l.EtabId);
    case ColCTT_ID: return QString::number(l.CttId);
    case ColEVTS_ID: return QString::number(l.EvtsId);
    case ColCHAMP: return l.Champ;
    case ColTYPE: return l.Type;
    // The margin and the two icon columns have no text; the icon columns get their content from
    // Image.
    default: return {};
    }
}

int TModeleGrilleDSN::Image(int Ligne, int Colonne) const
{
    const TLigneGrilleDSN& l = this->Ligne(Ligne);
    switch (Colonne) {
    // This image is the same on every row, whereas the next two depend on the row's state.
    case ColLibEtabSalCtt: return TGrilleDSN::ImgDsn;
    case ColIconeValid: return TGrilleDSN::ImageCalcul(l.Etat, l.Visualisee);
    case ColIconeEnvoi: return TGrilleDSN::ImageStatut(l.Etat);
    default: return -1;
    }
}

QString TModeleGrilleDSN::Bulle(int Ligne, int Colonne) const
{
    // Hints only on cells that hold an image.
    if (Image(Ligne, Colonne) < 0)
        return {};
    const TLigneGrilleDSN& l = this->Ligne(Ligne);
    switch (Colonne) {
    case ColIconeValid: return TGrilleDSN::BulleCalcul(l.Etat, l.Visualisee);
    case ColIconeEnvoi: return TGrilleDSN::BulleStatut(l.Etat);
    // The label column holds an image but has no hint, so it ends here.
    default: return {};
    }
}

QIcon TModeleGrilleDSN::Icone(int Image) const
{
    if (Image < 0)
        return {};
    // Each image is rendered once at 16 by 16 and then reused, since the view asks for it at every
    // repaint. FIcones is mutable so that this const method can fill it.
    auto trouve = FIcones.constFind(Image);
    if (trouve == FIcones.constEnd())
        trouve =
            FIcones.insert(Image,
                           QIcon(QPixmap::fromImage(TDataModuleTheme::ObtenirInstance()->SVGIconImageCollection().Image(
                               TGrilleDSN::NomImage(Image), 16, 16))));
    return *trouve;
}

void TModeleGrilleDSN::ChangerTheme()
{
    // The cache must be emptied before the signal, or the repaint would find the old theme's icons
    // again.
    FIcones.clear();
    // With no rows, the last index would be built from row -1 and be invalid.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, NbColonnes - 1));
}

int TModeleGrilleDSN::rowCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : static_cast<int>(FLignes.size());
}

int TModeleGrilleDSN::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : NbColonnes;
}

QVariant TModeleGrilleDSN::data(const QModelIndex& Index, int Role) const
{
    if (!Index.isValid() || Index.row() >= rowCount() || Index.column() >= NbColonnes)
        return {};
    const int ligne = Index.row();
    const int colonne = Index.column();
    switch (Role) {
    case Qt::DisplayRole: return Texte(ligne, colonne);
    case Qt::DecorationRole: {
        const int image = Image(ligne, colonne);
        return image < 0 ? QVariant() : QVariant(Icone(image));
    }
    case RoleImage: {
        const int image = Image(ligne, colonne);
        // Gives the image's name instead of an icon, so the caller can render it itself.
        return image < 0 ? QVariant() : QVariant(TGrilleDSN::NomImage(image));
    }
    case RoleImageApres:
        // Only the label column of a row with PaiementsSiege set carries a second image.
        if (colonne == ColLibEtabSalCtt && Ligne(ligne).PaiementsSiege)
            return TGrilleDSN::NomImage(TGrilleDSN::ImgInfobulle);
        return {};
    case Qt::ToolTipRole: {
        const QString bulle = Bulle(ligne, colonne);
        // An empty hint is returned as an invalid variant, so no tooltip is shown.
        return bulle.isEmpty() ? QVariant() : QVariant(bulle);
    }
    case Qt::TextAlignmentRole:
        if (colonne == ColIconeValid || colonne == ColIconeEnvoi)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        return {};
    default: return {};
    }
}

QVariant TModeleGrilleDSN::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    // Vertical headers keep Qt's default, the row numbers.
    if (Orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(Section, Orientation, Role);
    if (Role == Qt::DisplayRole)
        return Entete(Section);
    return {};
}

Qt::ItemFlags TModeleGrilleDSN::flags(const QModelIndex& Index) const
{
    return Index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
