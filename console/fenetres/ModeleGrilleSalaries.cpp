/*
 * Shows employee rows grouped under establishment rows in a Qt table view. The rows stay in one
 * flat list as loaded, where a group is an establishment row and the rows after it up to the next
 * establishment. FOrdre turns a row on screen into a position in that list, and sorting changes it
 * only inside each group, so an establishment keeps its place above its employees. Texts, images,
 * colours and hints are worked out by data on request. The collapsed state held here only chooses
 * the plus or minus images; it removes no row from the model.
 */
#include "console/fenetres/ModeleGrilleSalaries.h"

#include "ui/theme/CouleursKit.h"
#include "ui/theme/DataModuleTheme.h"
#include "ui/theme/GestionCouleur.h"
#include "ui/theme/QELUtilsTheme.h"

#include <QColor>
#include <QPixmap>

#include <algorithm>
#include <numeric>

namespace {

QColor Couleur(TColor C)
{
    return VersQColor(C);
}

// A cell's value for sorting: a text, else a number.
struct TCle
{
    // A null text marks a numeric key: the comparison in sort turns to Nombre when both texts are
    // null.
    QString Texte;
    qint64 Nombre = 0;
};

// Builds the key from the stored values, not the displayed ones: dates are compared before
// DateAffichee formats them, and booleans count as 1 or 0. Columns without a case, such as
// ColVOIR_BUL, get an empty key, so all their rows tie.
TCle Cle(const TLigneGrilleSalaries& L, int Colonne)
{
    using M = TModeleGrilleSalaries;
    switch (Colonne) {
    case M::ColMATRICULE: return {L.Matricule};
    case M::ColSALARIE: return {L.Salarie};
    case M::ColEMPLOI: return {L.Emploi};
    case M::ColDATE_ENTREE: return {L.DateEntree};
    case M::ColDATE_SORTIE: return {L.DateSortie};
    // The empty braces leave Texte null, so the number decides. The calculation column shows an
    // image, and sorts by the state behind it.
    case M::ColCALCUL_BUL: return {{}, L.BulEtat};
    case M::ColVALID_BUL: return {L.DateValidation};
    case M::ColGENER_VIR: return {L.DateVirement};
    case M::ColINFOS: return {L.Informations};
    case M::ColCTT_ID: return {{}, L.CttId};
    case M::ColBUL_ID: return {{}, L.BulId};
    case M::ColETA_ID: return {{}, L.EtabId};
    case M::ColBUL_ETAT: return {{}, L.BulEtat};
    case M::ColID: return {{}, L.DsbId};
    case M::ColBUL_VU: return {{}, L.BulVu ? 1 : 0};
    case M::ColSAL_ID: return {{}, L.SalId};
    case M::ColNB_BUL: return {{}, L.NbBul};
    case M::ColRAPPELE: return {{}, L.Rappele ? 1 : 0};
    case M::ColETAT_CONTRAT: return {{}, L.EtatContrat};
    default: return {};
    }
}

} // namespace

TModeleGrilleSalaries::TModeleGrilleSalaries(QObject* Parent) : QAbstractTableModel(Parent)
{ }

// Replaces the rows and returns to their loaded order, forgetting any sort. FReplies and
// FTousReplies are left alone, so an establishment whose id is in the collapsed set still shows as
// collapsed after a reload.
void TModeleGrilleSalaries::Remplir(TGrilleSalariesChargee Grille)
{
    beginResetModel();
    FGrille = std::move(Grille);
    FOrdre.resize(FGrille.Lignes.size());
    std::iota(FOrdre.begin(), FOrdre.end(), 0);
    endResetModel();
}

const TLigneGrilleSalaries& TModeleGrilleSalaries::Ligne(int Ligne) const
{
    return FGrille.Lignes[static_cast<size_t>(FOrdre[static_cast<size_t>(Ligne)])];
}

// Gives the position in the loaded list of a row on screen, and LigneDuRang goes the other way.
// With FOrdre {0, 2, 1}, RangReel(1) is 2 and LigneDuRang(2) is 1. The row must exist, as no
// bounds are checked.
int TModeleGrilleSalaries::RangReel(int Ligne) const
{
    return FOrdre[static_cast<size_t>(Ligne)];
}

int TModeleGrilleSalaries::LigneDuRang(int Rang) const
{
    // A linear search is enough, as each position occurs once in FOrdre; a position that is not
    // there gives -1.
    const auto trouve = std::find(FOrdre.begin(), FOrdre.end(), Rang);
    return trouve == FOrdre.end() ? -1 : static_cast<int>(trouve - FOrdre.begin());
}

QString TModeleGrilleSalaries::Entete(int Colonne) const
{
    // The entries are indexed by column number, so their order must follow the column enumeration.
    static const char* const entetes[NbColonnes] = {"",
                                                    "Code",
                                                    "Nom",
                                                    "Emploi",
                                                    "Date d'entrée",
                                                    "Date de sortie",
                                                    "Bulletins calculés",
                                                    "Voir",
                                                    "Bulletins validés",
                                                    "Virements générés",
                                                    "Informations",
                                                    "CTT_ID",
                                                    "BUL_ID",
                                                    "ETA_ID",
                                                    "BUL_ETAT",
                                                    "ID",
                                                    "BUL_VU",
                                                    "SAL_ID",
                                                    "NB_BUL",
                                                    "RAPPELE",
                                                    "ETAT_CONTRAT"};
    // The accented headers are UTF-8 bytes in the source, hence fromUtf8.
    return Colonne >= 0 && Colonne < NbColonnes ? QString::fromUtf8(entetes[Colonne]) : QString();
}

QString TModeleGrilleSalaries::Texte(int Ligne, int Colonne) const
{
    const TLigneGrilleSalaries& l = this->Ligne(Ligne);
    // An establishment row stands for no single contract or payslip, so its numeric cells are
    // blank instead of showing 0. ColETA_ID does without this helper because the establishment's
    // id is meaningful on both kinds of row.
    const auto nombre = [&](qint64 N) { return l.Etablissement ? QString() : QString::number(N); };
    switch (Colonne) {
    case ColMATRICULE: return l.Matricule;
    case ColSALARIE: return l.Salarie;
    case ColEMPLOI: return l.Emploi;
    case ColDATE_ENTREE: return TGrilleSalaries::DateAffichee(l.DateEntree);
    case ColDATE_SORTIE: return TGrilleSalaries::DateAffichee(l.DateSortie);
    case ColVALID_BUL: return TGrilleSalaries::DateAffichee(l.DateValidation);
    case ColGENER_VIR: return TGrilleSalaries::DateAffichee(l.DateVirement);
    case ColINFOS: return l.Informations;
    case ColCTT_ID: return nombre(l.CttId);
    case ColBUL_ID: return nombre(l.BulId);
    case ColETA_ID: return QString::number(l.EtabId);
    case ColBUL_ETAT: return nombre(l.BulEtat);
    case ColID: return nombre(l.DsbId);
    case ColBUL_VU: return nombre(l.BulVu ? 1 : 0);
    case ColSAL_ID: return nombre(l.SalId);
    case ColNB_BUL: return nombre(l.NbBul);
    // Boolean as text, as the payslip commands read it.
    case ColRAPPELE: return l.Etablissement ? QString() : (l.Rappele ? QStringLiteral("-1") : QStringLiteral("0"));
    case ColETAT_CONTRAT: return nombre(l.EtatContrat);
    // The node, calculation and view columns have no text; Image supplies what they show.
    default: return {};
    }
}

int TModeleGrilleSalaries::Image(int Ligne, int Colonne) const
{
    const TLigneGrilleSalaries& l = this->Ligne(Ligne);
    switch (Colonne) {
    case ColNoeud:
        if (!EstNoeud(Ligne))
            return -1;
        // Plus stands for a collapsed group and minus for an open one, looked up by establishment
        // id so that the state does not depend on row positions.
        return FReplies.contains(l.EtabId) ? TGrilleSalaries::ImgNoeudPlus : TGrilleSalaries::ImgNoeudMoins;
    // From here on the image numbers were already stored in the row, and a negative one means no
    // image.
    case ColMATRICULE: return l.ImageMatricule;
    case ColDATE_ENTREE: return l.ImageDateEntree;
    case ColCALCUL_BUL: return l.ImageCalcul;
    case ColVOIR_BUL: return l.ImageVoir;
    case ColVALID_BUL: return l.ImageValid;
    case ColGENER_VIR: return l.ImageVirement;
    default: return -1;
    }
}

QIcon TModeleGrilleSalaries::Icone(int Image) const
{
    if (Image < 0)
        return {};
    // Every band is in the theme's colours: the theme's icons read on it.
    auto trouve = FIcones.constFind(Image);
    // Rendered at 16 by 16 on first use, then served from the cache until ChangerTheme empties it.
    if (trouve == FIcones.constEnd())
        trouve =
            FIcones.insert(Image,
                           QIcon(QPixmap::fromImage(TDataModuleTheme::ObtenirInstance()->SVGIconImageCollection().Image(
                               TGrilleSalaries::NomImage(Image), 16, 16))));
    return *trouve;
}

void TModeleGrilleSalaries::ChangerTheme()
{
    // The cache is cleared before the signals, because the repaint they cause asks for the icons
    // again.
    FIcones.clear();
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, NbColonnes - 1));
    // The node column's header also has an icon, so the headers must be redrawn even when the grid
    // has no rows.
    emit headerDataChanged(Qt::Horizontal, 0, NbColonnes - 1);
}

void TModeleGrilleSalaries::DefinirReplies(const QSet<int>& EtabIds)
{
    // Replaces the whole set of collapsed establishments; an id left out counts as open. Only the
    // node column depends on it, so only that column is repainted.
    FReplies = EtabIds;
    if (rowCount() > 0)
        emit dataChanged(index(0, ColNoeud), index(rowCount() - 1, ColNoeud));
}

// A row is a node when it is an establishment with at least one employee. The test looks at the
// next row of the loaded list, not of the screen, since groups are contiguous there. An
// establishment at the end of the list, or directly followed by another, gets no node image.
bool TModeleGrilleSalaries::EstNoeud(int Ligne) const
{
    const auto rang = static_cast<size_t>(RangReel(Ligne));
    return FGrille.Lignes[rang].Etablissement && rang + 1 < FGrille.Lignes.size()
        && !FGrille.Lignes[rang + 1].Etablissement;
}

void TModeleGrilleSalaries::SetTousReplies(bool Replies)
{
    // Affects the header's image alone; the rows' own state comes from DefinirReplies, and neither
    // call updates the other.
    FTousReplies = Replies;
    emit headerDataChanged(Qt::Horizontal, ColNoeud, ColNoeud);
}

QString TModeleGrilleSalaries::Bulle(const TLigneGrilleSalaries& L, int Colonne) const
{
    switch (Colonne) {
    // Only an employee's row reports an error here, when its payslip state is 3.
    case ColCALCUL_BUL: return L.BulEtat == 3 && !L.Etablissement ? QStringLiteral("En erreur") : QString();
    case ColVOIR_BUL:
        // The hint goes with the image: a cell that shows none explains nothing. The wording is
        // plural on an establishment row, which covers several payslips.
        if (L.ImageVoir < 0)
            return {};
        return L.Etablissement ? QStringLiteral("Edition des bulletins") : QStringLiteral("Edition d'un bulletin");
    case ColVALID_BUL: return L.ImageValid >= 0 ? QStringLiteral("Validation") : QString();
    case ColGENER_VIR: return L.ImageVirement >= 0 ? QStringLiteral("Virements") : QString();
    case ColDATE_ENTREE:
        if (L.ImageDateEntree < 0)
            return {};
        return L.EtatContrat == 1 ? QStringLiteral("Contrat généré") : QStringLiteral("Contrat non généré");
    default: return {};
    }
}

int TModeleGrilleSalaries::rowCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : static_cast<int>(FOrdre.size());
}

int TModeleGrilleSalaries::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : NbColonnes;
}

QVariant TModeleGrilleSalaries::data(const QModelIndex& Index, int Role) const
{
    // Ligne indexes its vectors without a check, so a stale or foreign index must be stopped
    // before the row is fetched below.
    if (!Index.isValid() || Index.row() >= rowCount() || Index.column() >= NbColonnes)
        return {};
    const int ligne = Index.row();
    const int colonne = Index.column();
    const TLigneGrilleSalaries& l = Ligne(ligne);
    switch (Role) {
    case Qt::DisplayRole: return Texte(ligne, colonne);
    case Qt::DecorationRole: {
        const int image = Image(ligne, colonne);
        return image < 0 ? QVariant() : QVariant(Icone(image));
    }
    case RoleImage: {
        const int image = Image(ligne, colonne);
        return image < 0 ? QVariant() : QVariant(TGrilleSalaries::NomImage(image));
    }
    case Qt::BackgroundRole:
        // The node column keeps the view's own background, even on an establishment row.
        if (colonne == ColNoeud)
            return {};
        // Tested before the seen payslip, so an establishment's band is never broken by the peach
        // cell. ForegroundRole repeats the same order of tests, and the two must change together
        // or a text colour could land on the wrong background.
        if (l.Etablissement)
            return Couleur(TCouleursKit::Couleur(ekBandeGroupe).Fond);
        if (colonne == ColVOIR_BUL && l.BulVu)
            return Couleur(PECHE_RYX);
        return {};
    case Qt::ForegroundRole:
        // The band's text in the theme's; the peach of a seen payslip is
        // light in both themes: dark text on it.
        if (colonne != ColNoeud && l.Etablissement)
            return Couleur(TCouleursKit::Couleur(ekBandeGroupe).Texte);
        if (colonne == ColVOIR_BUL && l.BulVu)
            return QColor(Qt::black);
        return {};
    case Qt::ToolTipRole: {
        const QString bulle = Bulle(l, colonne);
        return bulle.isEmpty() ? QVariant() : QVariant(bulle);
    }
    case Qt::TextAlignmentRole:
        // The range relies on the columns from ColDATE_ENTREE to ColGENER_VIR being adjacent in
        // the enumeration; a column inserted between them would be centred too.
        if (colonne >= ColDATE_ENTREE && colonne <= ColGENER_VIR)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        return {};
    default: return {};
    }
}

QVariant TModeleGrilleSalaries::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(Section, Orientation, Role);
    if (Role == Qt::DisplayRole)
        return Entete(Section);
    // The header shows plus when everything is collapsed and minus otherwise; RoleImage below
    // gives the name of the same image.
    if (Role == Qt::DecorationRole && Section == ColNoeud)
        return Icone(FTousReplies ? TGrilleSalaries::ImgNoeudPlus : TGrilleSalaries::ImgNoeudMoins);
    if (Role == RoleImage && Section == ColNoeud)
        return TGrilleSalaries::NomImage(FTousReplies ? TGrilleSalaries::ImgNoeudPlus : TGrilleSalaries::ImgNoeudMoins);
    return {};
}

Qt::ItemFlags TModeleGrilleSalaries::flags(const QModelIndex& Index) const
{
    return Index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void TModeleGrilleSalaries::sort(int Colonne, Qt::SortOrder Ordre)
{
    // Refuses the node column as well as negative numbers, so the present order stays as it is.
    if (Colonne <= ColNoeud || Colonne >= NbColonnes)
        return;
    const std::vector<TLigneGrilleSalaries>& lignes = FGrille.Lignes;
    // a before b in ascending order.
    const auto avant = [&](int A, int B) {
        const TCle a = Cle(lignes[static_cast<size_t>(A)], Colonne);
        const TCle b = Cle(lignes[static_cast<size_t>(B)], Colonne);
        // When only one text is null it is compared as an empty string, so in ascending order
        // blank dates come before filled ones.
        if (a.Texte.isNull() && b.Texte.isNull())
            return a.Nombre < b.Nombre;
        return a.Texte.compare(b.Texte, Qt::CaseInsensitive) < 0;
    };
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Kept so that the old row numbers in the persistent indexes can still be traced to their
    // loaded positions.
    const std::vector<int> avantTri = FOrdre;
    // The groups in their loaded order, each establishment first.
    std::vector<int> ordre;
    ordre.reserve(lignes.size());
    // Each pass handles one group. For an establishment, two employees, an establishment and one
    // employee, the first pass covers positions 0 to 2 and the second 3 to 4. As fin is at least
    // debut + 1, the loop always advances, even on an establishment without employees.
    for (size_t debut = 0; debut < lignes.size();) {
        size_t fin = debut + 1;
        while (fin < lignes.size() && !lignes[fin].Etablissement)
            ++fin;
        // The first row of the group goes in before premier is taken, which keeps it out of the
        // sorted range.
        ordre.push_back(static_cast<int>(debut));
        const auto premier = static_cast<std::ptrdiff_t>(ordre.size());
        // Employees are taken in loaded order, not in the order now on screen, so ties fall back
        // to the loaded order and an earlier sort on another column leaves no trace.
        for (size_t i = debut + 1; i < fin; ++i)
            ordre.push_back(static_cast<int>(i));
        const auto groupe = ordre.begin() + premier;
        // Swapping the arguments for descending order leaves tied employees in loaded order, which
        // reversing the range would not.
        if (Ordre == Qt::AscendingOrder)
            std::stable_sort(groupe, ordre.end(), avant);
        else
            std::stable_sort(groupe, ordre.end(), [&](int A, int B) { return avant(B, A); });
        debut = fin;
    }
    FOrdre = std::move(ordre);
    // The view's current and selected cells follow their rows.
    std::vector<int> place(FOrdre.size());
    // Inverts the new order: place gives the screen row of each loaded position. With FOrdre {0,
    // 2, 1, 3}, the employee loaded at position 2 is now at row 1.
    for (size_t i = 0; i < FOrdre.size(); ++i)
        place[static_cast<size_t>(FOrdre[i])] = static_cast<int>(i);
    const QModelIndexList anciens = persistentIndexList();
    QModelIndexList nouveaux;
    nouveaux.reserve(anciens.size());
    // An old row leads through avantTri to its loaded position, then through place to its new row;
    // the column does not change.
    for (const QModelIndex& i : anciens)
        nouveaux.append(index(place[static_cast<size_t>(avantTri[static_cast<size_t>(i.row())])], i.column()));
    // This must come before layoutChanged, when the view starts using its indexes again; otherwise
    // the selection would stay on the same screen rows and point at other employees.
    changePersistentIndexList(anciens, nouveaux);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
