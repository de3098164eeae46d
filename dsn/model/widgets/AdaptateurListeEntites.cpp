/*
 * Presents a list of entities, or of rows read by name, as a Qt table model with one current row
 * and an edit state, and keeps a grid in step with it. Reads go from data through Valeur to
 * LireTexte; edits go from setData through Edit to EcrireTexte, straight into the entity. Moves
 * and insertions first run the before-scroll hook and Post, and a refusal by either stops them.
 * FSource hides the list's type behind callbacks, whose absence tells what the list can't do.
 * Columns are declared before LierGrilleAdaptateur, which applies their widths once.
 */
#include "dsn/model/widgets/AdaptateurListeEntites.h"

#include "foundation/log/QelMessageDlg.h"
#include "foundation/runtime/Exception.h"
#include "foundation/runtime/SysUtils.h"
#include "ui/stringgrids/QELLiveGrid.h"

#include <QItemSelectionModel>
#include <QPointer>
#include <QScopedValueRollback>

namespace {

const QString FormatDate = QStringLiteral("dd/mm/yyyy");

// Dates and plain numbers share the double accessor, so the property's kind, not its accessor
// type, decides which text conversion applies.
bool EstDate(const TDescripteurPropriete& P)
{
    return P.Genre == TGenre::DateDsn || P.Genre == TGenre::DateTime;
}

QString TexteDate(TDateTime Date)
{
    return Date == 0 ? QString() : FormatDateTime(FormatDate, Date);
}

// A date typed in a cell: empty (or the empty mask) is the date 0.
TDateTime LireDate(const QString& Texte)
{
    // Trimming turns the blank mask "  /  /    " into "/  /", which is why the test below uses the
    // shorter form.
    const QString t = Texte.trimmed();
    if (t.isEmpty() || t == QLatin1String("00/00/0000") || t == QLatin1String("/  /"))
        return 0;
    TDateTime date = 0;
    if (!TryStrToDate(t, date))
        throw EConvertError(QStringLiteral("'%1' n'est pas une date correcte").arg(t));
    return date;
}

// Takes a real Boolean as it is, then True or False in any case, then an integer: "-1" gives true,
// "0" and empty text give false, and "abc" raises.
bool LireBooleen(const QVariant& Valeur)
{
    if (Valeur.typeId() == QMetaType::Bool)
        return Valeur.toBool();
    const QString t = Valeur.toString().trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.isEmpty() || t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    qint64 n = 0;
    if (!TryStrToInt64(t, n))
        throw EConvertError(QStringLiteral("'%1' n'est pas une valeur booléenne correcte").arg(t));
    return n != 0;
}

// Parses on 64 bits and then checks the range of V, so that a number too large is refused instead
// of being cut by the cast: "3000000000" raises for qint32 and passes for qint64.
template <class V>
V LireEntier(const QString& Texte)
{
    const QString t = Texte.trimmed();
    if (t.isEmpty())
        return 0;
    qint64 n = 0;
    if (!TryStrToInt64(t, n) || n < std::numeric_limits<V>::min() || n > std::numeric_limits<V>::max())
        throw EConvertError(QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(t));
    return static_cast<V>(n);
}

double LireReel(const QString& Texte)
{
    const QString t = Texte.trimmed();
    if (t.isEmpty())
        return 0;
    double d = 0;
    if (!TryStrToFloat(t, d))
        throw EConvertError(QStringLiteral("'%1' n'est pas une valeur numérique correcte").arg(t));
    return d;
}

} // namespace

// The descriptor is held by reference, so it must outlive the adapter.
TAdaptateurListeEntites::TAdaptateurListeEntites(const TDescripteurClasse& Classe, QObject* Parent)
    : QAbstractTableModel(Parent), FClasse(Classe)
{ }

// The reference FClasse must be bound to something, so rows read by name get the base descriptor.
// What selects binding by name in AjouterColonne is a non-empty property list.
TAdaptateurListeEntites::TAdaptateurListeEntites(const QStringList& Proprietes, QObject* Parent)
    : QAbstractTableModel(Parent), FClasse(TEntiteBase::Descripteur()), FProprietesParNom(Proprietes)
{ }

TAdaptateurListeEntites::~TAdaptateurListeEntites() = default;

namespace {

// The identifier of the entities that have one: no row of the tables
// describes it, as it is the base's own.
const TDescripteurPropriete& ProprieteId()
{
    // The reader casts to TEntiteId without a check, so this descriptor may serve only entities of
    // that class or below. The null writer makes EcrireTexte refuse the property as read-only.
    static const TDescripteurPropriete id{
        "Id",
        TGenre::Int64,
        "Int64",
        -1,
        TAcces::Lecture,
        "",
        TEcriture::Direct,
        false,
        TAccesseur<qint64>{[](const TEntiteBase& E) { return static_cast<const TEntiteId&>(E).Id(); }, nullptr}};
    return id;
}

} // namespace

// Climbs from the class to its bases, so a property of the derived class wins over one of the same
// name higher up.
const TDescripteurPropriete* TAdaptateurListeEntites::TrouverPropriete(const TDescripteurClasse& Classe,
                                                                       const QString& Nom)
{
    for (const TDescripteurClasse* c = &Classe; c; c = c->Parent) {
        if (const TDescripteurPropriete* p = c->Propriete(Nom))
            return p;
        // Id is offered only when the climb passes through TEntiteId itself, compared by address;
        // this is what makes the cast in ProprieteId valid.
        if (c == &TEntiteId::Descripteur() && Nom == QLatin1String("Id"))
            return &ProprieteId();
    }
    return nullptr;
}

void TAdaptateurListeEntites::AjouterColonne(const QString& Membre, const QString& Entete, int Largeur,
                                             Qt::Alignment Alignement)
{
    TColonne c;
    c.Membre = Membre;
    c.Entete = Entete;
    c.Largeur = Largeur;
    c.Alignement = Alignement;
    // The name is resolved before anything is stored, so a refused column leaves the model
    // unchanged and a cell never has to search for its property.
    if (!Membre.isEmpty() && !FProprietesParNom.isEmpty()) {
        c.ParNom = FProprietesParNom.contains(Membre);
        if (!c.ParNom)
            throw EArgumentException(QStringLiteral("Les lignes n'ont pas de propriété \"%1\".").arg(Membre));
    } else if (!Membre.isEmpty()) {
        c.Propriete = TrouverPropriete(FClasse, Membre);
        if (!c.Propriete)
            throw EArgumentException(QStringLiteral("La classe %1 n'a pas de propriété \"%2\".")
                                         .arg(QString::fromLatin1(FClasse.Nom), Membre));
    }
    beginResetModel();
    FColonnes.push_back(c);
    endResetModel();
}

int TAdaptateurListeEntites::IndexColonne(const QString& Membre) const
{
    for (std::size_t i = 0; i < FColonnes.size(); ++i)
        if (FColonnes[i].Membre == Membre)
            return static_cast<int>(i);
    return -1;
}

// Replaces the list and drops a pending edit without posting it, as the remembered values belong
// to a row of the former list.
void TAdaptateurListeEntites::Attacher(TSource Source, std::shared_ptr<void> Possedee)
{
    beginResetModel();
    FAvantEdition.reset();
    // The old callbacks hold references into the old list, so they are replaced before FPossedee
    // releases it.
    FSource = std::move(Source);
    FPossedee = std::move(Possedee);
    // Activity depends on there being a list, not on its having rows: an empty list is active with
    // index -1.
    FEtat = FSource.Nombre ? TEtat::Consultation : TEtat::Inactif;
    FIndex = Count() > 0 ? 0 : -1;
    endResetModel();
    // Sent even when the index is 0 as before, because another row now lies under it, and after
    // the reset so that listeners see the new rows.
    emit PositionChangee(FIndex);
    Lancer(SurApresDefilement);
}

void TAdaptateurListeEntites::Vider()
{
    Attacher(TSource(), nullptr);
}

int TAdaptateurListeEntites::Count() const
{
    return FSource.Nombre ? FSource.Nombre() : 0;
}

// Also null for rows read by name, whose source has no Element callback; Courant is then null too,
// and callers have to test for it.
TEntiteBase* TAdaptateurListeEntites::Element(int Index) const
{
    return Index >= 0 && Index < Count() && FSource.Element ? FSource.Element(Index) : nullptr;
}

TEntiteBase* TAdaptateurListeEntites::Courant() const
{
    return Element(FIndex);
}

void TAdaptateurListeEntites::Lancer(const Crochet& C)
{
    if (C)
        C(*this);
}

bool TAdaptateurListeEntites::Autoriser(const Crochet& Avant)
{
    try {
        Lancer(Avant);
    } catch (const EAbort&) {
        return false;
    }
    return true;
}

// Does nothing when the index is unchanged. Callers that have removed the current row set FIndex
// to -2 first, so that the notice and the hook still run when the number comes out the same.
void TAdaptateurListeEntites::Deplacer(int Index)
{
    if (Index == FIndex)
        return;
    FIndex = Index;
    emit PositionChangee(FIndex);
    Lancer(SurApresDefilement);
}

bool TAdaptateurListeEntites::SetItemIndex(int Index)
{
    if (!Actif())
        return false;
    const int cible = Count() == 0 ? -1 : qBound(0, Index, Count() - 1);
    // Staying on the same row succeeds without a hook or a post; PosChanging is the call that
    // posts in place.
    if (cible == FIndex)
        return true;
    // The hook runs before the post, so an abort here leaves the pending edit untouched.
    if (!Autoriser(SurAvantDefilement))
        return false;
    if (!Post())
        return false;
    // The post may have taken the row away (an inserted row cancelled).
    Deplacer(Count() == 0 ? -1 : qBound(0, Index, Count() - 1));
    return true;
}

bool TAdaptateurListeEntites::PosChanging()
{
    return Post();
}

void TAdaptateurListeEntites::Edit()
{
    // A row already in edit or insertion keeps its first remembered copy; taking another would
    // make Cancel restore half-edited values.
    if (FEtat != TEtat::Consultation || !PositionValide())
        return;
    // The copy is made by the entity's own descriptor rather than FClasse, so a derived entity is
    // copied into an object of its own class. Rows read by name have no copy, and Cancel then only
    // ends their edit state.
    FAvantEdition = FClasse.Creer && Courant() ? Courant()->DescripteurClasse().Creer() : nullptr;
    if (FAvantEdition) {
        FAvantEdition->Initialiser(true);
        FAvantEdition->Assigner(Courant());
    }
    FEtat = TEtat::Edition;
}

bool TAdaptateurListeEntites::Inserer(int Position)
{
    // Rows read by name have no Nouveau callback, so Append and Insert give false for them.
    if (!Actif() || !FSource.Nouveau)
        return false;
    if (!Autoriser(SurAvantDefilement) || !Post())
        return false;
    // Clamped after the post, whose hooks may have changed the number of rows.
    const int position = qBound(0, Position, Count());
    beginInsertRows(QModelIndex(), position, position);
    FSource.Nouveau(position);
    endInsertRows();
    FAvantEdition.reset();
    // Set before the insertion hook runs, so that values written there through setData belong to
    // the insertion and Edit takes no copy.
    FEtat = TEtat::Insertion;
    FIndex = position;
    emit PositionChangee(FIndex);
    Lancer(SurApresInsertion);
    // The insertion hook may have filled fields after the views were told of the row, so they are
    // asked to read it again.
    LigneChangee();
    Lancer(SurApresDefilement);
    return true;
}

bool TAdaptateurListeEntites::Append()
{
    return Inserer(Count());
}

bool TAdaptateurListeEntites::Insert()
{
    // With no current row the insertion goes to position 0.
    return Inserer(FIndex < 0 ? 0 : FIndex);
}

bool TAdaptateurListeEntites::Post()
{
    // Nothing pending counts as success, so callers can post before any move without testing the
    // state.
    if (FEtat != TEtat::Edition && FEtat != TEtat::Insertion)
        return true;
    if (!Autoriser(SurAvantPost))
        return false;
    const TEtat avant = FEtat;
    // The state leaves edit before the hook runs, so a Post reached from inside the hook finds
    // nothing pending instead of calling it again. An EAbort from this hook is not swallowed: it
    // passes through the catch below like any other error.
    FEtat = TEtat::Consultation;
    try {
        Lancer(SurApresPost);
    } catch (...) {
        // Still pending: the values and the mark stay for another post or a
        // Cancel.
        FEtat = avant;
        throw;
    }
    FAvantEdition.reset();
    // The save may have given the row its id.
    LigneChangee();
    return true;
}

void TAdaptateurListeEntites::LigneChangee()
{
    if (FIndex >= 0 && columnCount() > 0)
        emit dataChanged(index(FIndex, 0), index(FIndex, columnCount() - 1));
}

void TAdaptateurListeEntites::Cancel()
{
    if (FEtat == TEtat::Insertion) {
        const int index = FIndex;
        // Changed before the row is removed, so that a Post reached through the removal's signals
        // doesn't try to store the row that is leaving.
        FEtat = TEtat::Consultation;
        if (PositionValide()) {
            beginRemoveRows(QModelIndex(), index, index);
            FSource.Retirer(index);
            endRemoveRows();
        }
        // -2 is neither a row nor the -1 of an empty list, so Deplacer always sees a change. The
        // row before becomes current: cancelling an insertion at 3 goes to 2, and at 0 stays at 0
        // if rows remain.
        FIndex = -2;
        Deplacer(Count() == 0 ? -1 : qBound(0, index - 1, Count() - 1));
        return;
    }
    if (FEtat == TEtat::Edition) {
        FEtat = TEtat::Consultation;
        // The values are copied back into the same entity, so pointers to it held by the list or
        // elsewhere remain good.
        if (FAvantEdition && Courant())
            Courant()->Assigner(FAvantEdition.get());
        FAvantEdition.reset();
        LigneChangee();
    }
}

void TAdaptateurListeEntites::Delete()
{
    // Cancel already takes an inserted row out of the list; going on would remove a second row,
    // the one that became current.
    if (FEtat == TEtat::Insertion) {
        Cancel();
        return;
    }
    Cancel();
    if (!PositionValide())
        return;
    const int index = FIndex;
    beginRemoveRows(QModelIndex(), index, index);
    FSource.Retirer(index);
    endRemoveRows();
    FIndex = -2;
    // The next row slides into the freed place and becomes current. Of 4 rows, deleting index 1
    // stays at 1, while deleting index 3 goes to 2.
    Deplacer(Count() == 0 ? -1 : qMin(index, Count() - 1));
}

void TAdaptateurListeEntites::Refresh()
{
    beginResetModel();
    endResetModel();
    const int index = Count() == 0 ? -1 : qBound(0, FIndex, Count() - 1);
    // The position is announced even when its number is unchanged, as the row under it may be
    // another; the after-scroll hook runs only when the number changes.
    if (index != FIndex)
        Deplacer(index);
    else
        emit PositionChangee(FIndex);
    Lancer(SurApresRafraichir);
}

bool TAdaptateurListeEntites::Locate(const QString& Membre, const QVariant& Valeur)
{
    // Looked up in the class, not in the columns, so a member that no column shows can be searched
    // too.
    const TDescripteurPropriete* p = TrouverPropriete(FClasse, Membre);
    if (!p)
        throw EArgumentException(
            QStringLiteral("La classe %1 n'a pas de propriété \"%2\".").arg(QString::fromLatin1(FClasse.Nom), Membre));
    for (int i = 0; i < Count(); ++i) {
        const TEntiteBase& e = *Element(i);
        // Integers and Booleans are compared as values; other kinds are compared as the text a
        // cell shows, so a date is to be given as dd/mm/yyyy.
        const bool egal = std::visit(
            [&](const auto& a) -> bool {
                using A = std::decay_t<decltype(a)>;
                if constexpr (std::is_same_v<A, TAccesseur<qint64>>)
                    return a.Lire(e) == Valeur.toLongLong();
                else if constexpr (std::is_same_v<A, TAccesseur<qint32>>)
                    return a.Lire(e) == Valeur.toInt();
                else if constexpr (std::is_same_v<A, TAccesseur<bool>>)
                    return a.Lire(e) == Valeur.toBool();
                else
                    return LireTexte(e, *p).toString() == Valeur.toString();
            },
            p->Accesseurs);
        // A match whose move is refused by a hook gives false as well.
        if (egal)
            return SetItemIndex(i);
    }
    return false;
}

void TAdaptateurListeEntites::ApplyUpdates()
{
    Post();
}

// The accessor type held by the variant picks the conversion. A Boolean stays a Boolean, while
// integers become strings, so that a 64-bit id keeps all its digits. setData compares new input
// with this result, so changing a form here also changes what counts as an edit.
QVariant TAdaptateurListeEntites::LireTexte(const TEntiteBase& Entite, const TDescripteurPropriete& P)
{
    return std::visit(
        [&](const auto& a) -> QVariant {
            using A = std::decay_t<decltype(a)>;
            if (!a.Lire)
                return QVariant();
            if constexpr (std::is_same_v<A, TAccesseur<QString>>)
                return a.Lire(Entite);
            else if constexpr (std::is_same_v<A, TAccesseur<bool>>)
                return a.Lire(Entite);
            else if constexpr (std::is_same_v<A, TAccesseur<qint32>> || std::is_same_v<A, TAccesseur<qint64>>)
                return QString::number(a.Lire(Entite));
            else if constexpr (std::is_same_v<A, TAccesseur<double>>)
                return EstDate(P) ? TexteDate(a.Lire(Entite)) : FloatToStr(a.Lire(Entite));
            else if constexpr (std::is_same_v<A, TAccesseur<TDoubleNullable>>)
                return a.Lire(Entite).EnTexte();
            else
                return QString(a.Lire(Entite));
        },
        P.Accesseurs);
}

// Each conversion finishes before the setter is called, so a text that raises never reaches the
// entity.
void TAdaptateurListeEntites::EcrireTexte(TEntiteBase& Entite, const TDescripteurPropriete& P, const QVariant& Valeur)
{
    std::visit(
        [&](const auto& a) {
            using A = std::decay_t<decltype(a)>;
            if (!a.Ecrire)
                throw EConvertError(
                    QStringLiteral("La propriété \"%1\" est en lecture seule.").arg(QString::fromLatin1(P.Nom)));
            const QString texte = Valeur.toString();
            if constexpr (std::is_same_v<A, TAccesseur<QString>>)
                a.Ecrire(Entite, texte);
            else if constexpr (std::is_same_v<A, TAccesseur<bool>>)
                a.Ecrire(Entite, LireBooleen(Valeur));
            else if constexpr (std::is_same_v<A, TAccesseur<qint32>>)
                a.Ecrire(Entite, LireEntier<qint32>(texte));
            else if constexpr (std::is_same_v<A, TAccesseur<qint64>>)
                a.Ecrire(Entite, LireEntier<qint64>(texte));
            else if constexpr (std::is_same_v<A, TAccesseur<double>>)
                a.Ecrire(Entite, EstDate(P) ? LireDate(texte) : LireReel(texte));
            else if constexpr (std::is_same_v<A, TAccesseur<TDoubleNullable>>)
                a.Ecrire(Entite, TDoubleNullable::DepuisTexte(texte));
            else {
                // The text isn't trimmed: a single space is a valid character, while empty text
                // and "AB" raise.
                if (texte.size() != 1)
                    throw EConvertError(QStringLiteral("'%1' n'est pas un caractère").arg(texte));
                a.Ecrire(Entite, texte.at(0));
            }
        },
        P.Accesseurs);
}

QVariant TAdaptateurListeEntites::Valeur(int Ligne, int Colonne) const
{
    if (Ligne < 0 || Ligne >= Count() || Colonne < 0 || Colonne >= columnCount())
        return QVariant();
    const TColonne& c = FColonnes[static_cast<std::size_t>(Colonne)];
    // Tested before Element, which gives null for these rows and would leave their cells blank.
    if (c.ParNom)
        return FSource.LireNom ? FSource.LireNom(Ligne, c.Membre) : QVariant();
    const TEntiteBase* e = Element(Ligne);
    if (!e)
        return QVariant();
    if (!c.Propriete)
        return SurTexteNonLie ? QVariant(SurTexteNonLie(*e, Colonne)) : QVariant(QString());
    return LireTexte(*e, *c.Propriete);
}

int TAdaptateurListeEntites::rowCount(const QModelIndex& Parent) const
{
    // In a flat table a cell has no children, so Qt expects 0 under a valid parent.
    return Parent.isValid() ? 0 : Count();
}

int TAdaptateurListeEntites::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : static_cast<int>(FColonnes.size());
}

QVariant TAdaptateurListeEntites::data(const QModelIndex& Index, int Role) const
{
    if (!Index.isValid())
        return QVariant();
    if (Role == Qt::DisplayRole || Role == Qt::EditRole)
        return Valeur(Index.row(), Index.column());
    if (Role == Qt::TextAlignmentRole && Index.column() < columnCount())
        return QVariant::fromValue(FColonnes[static_cast<std::size_t>(Index.column())].Alignement);
    return QVariant();
}

bool TAdaptateurListeEntites::setData(const QModelIndex& Index, const QVariant& Valeur, int Role)
{
    if (!Index.isValid() || Role != Qt::EditRole || Index.column() >= columnCount())
        return false;
    const TColonne& c = FColonnes[static_cast<std::size_t>(Index.column())];
    if (c.ParNom) {
        if (!FSource.EcrireNom || Index.row() >= Count())
            return false;
        if (Index.row() != FIndex && !SetItemIndex(Index.row()))
            return false;
        // Closing a cell editor on an unchanged text succeeds without starting an edit or writing
        // to the row.
        if (FSource.LireNom(Index.row(), c.Membre).toString() == Valeur.toString())
            return true;
        Edit();
        // The row stores its write itself; a failing save goes on.
        if (!FSource.EcrireNom(Index.row(), c.Membre, Valeur.toString()))
            return false;
        emit dataChanged(Index, Index);
        return true;
    }
    TEntiteBase* e = Element(Index.row());
    if (!e)
        return false;
    // An unbound column has nothing to write to, so the value is accepted and dropped.
    if (!c.Propriete)
        return true;
    // An edit elsewhere than the current row moves there first.
    if (Index.row() != FIndex && !SetItemIndex(Index.row()))
        return false;
    // Compared in the form the cell shows: typing "12" over 12 starts no edit, and so leads to no
    // later post.
    if (LireTexte(*e, *c.Propriete) == Valeur)
        return true;
    // Edit copies the row, so it must come before the write; the other way round, Cancel would
    // restore the new value. If the text can't be read, EcrireTexte raises and the row stays in
    // edit with its old value.
    Edit();
    EcrireTexte(*e, *c.Propriete, Valeur);
    emit dataChanged(Index, Index);
    return true;
}

QVariant TAdaptateurListeEntites::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Section < 0 || Section >= columnCount())
        return QVariant();
    const TColonne& c = FColonnes[static_cast<std::size_t>(Section)];
    if (Role == Qt::DisplayRole)
        return c.Entete;
    if (Role == Qt::SizeHintRole)
        return QSize(c.Largeur, 0);
    return QVariant();
}

Qt::ItemFlags TAdaptateurListeEntites::flags(const QModelIndex& Index) const
{
    if (!Index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const TColonne& c = FColonnes[static_cast<std::size_t>(Index.column())];
    // Rows read by name are editable in each column, and their own Ecrire may still refuse. An
    // entity's property needs to be writable, and an unbound column is not editable.
    if (c.ParNom || (c.Propriete && c.Propriete->Ecrivable()))
        f |= Qt::ItemIsEditable;
    return f;
}

// ---- The grid link ---------------------------------------------------------------

namespace {

// The grid's row and the adapter's follow each other; the flag stops the
// echo of a move each side made for the other.
class TLienGrille : public QObject
{
public:
    // The adapter is the parent, so the link is deleted with it and can hold it by reference. The
    // grid may go first, hence the QPointer and the null tests.
    TLienGrille(TQELLiveGrid& Grille, TAdaptateurListeEntites& Adaptateur)
        : QObject(&Adaptateur), FGrille(&Grille), FAdaptateur(Adaptateur)
    { }

    void SuivreAdaptateur()
    {
        if (!FGrille || FSynchro)
            return;
        QScopedValueRollback garde(FSynchro, true);
        const int index = FAdaptateur.ItemIndex();
        // The test avoids a needless move. The grid's column is kept, or 0 is used when it has
        // none; an index of -1 leaves the grid where it is.
        if (index >= 0 && FGrille->Row() != FGrille->Cellules()->LigneGrille(index))
            FGrille->SetCelluleCourante(qMax(0, FGrille->Col()), FGrille->Cellules()->LigneGrille(index));
    }

    // The grid moved to a row (a click, the arrows, Tab): the adapter follows,
    // posting first; the grid goes back when it may not.
    void SuivreGrille(int LigneGrille)
    {
        if (!FGrille || FSynchro)
            return;
        const int ligne = FGrille->Cellules()->LigneModele(LigneGrille);
        bool accepte = false;
        QString erreur;
        {
            // The inner block ends the guard before SuivreAdaptateur is called below; were it
            // still set, that call would return at once and leave the grid on the refused row.
            QScopedValueRollback garde(FSynchro, true);
            try {
                // No move to make: off the rows, SetItemIndex would clamp to some other row, and
                // on the current one it would return without posting. PosChanging posts in place
                // for both.
                if (ligne < 0 || ligne >= FAdaptateur.Count() || ligne == FAdaptateur.ItemIndex())
                    accepte = FAdaptateur.PosChanging();
                else
                    accepte = FAdaptateur.SetItemIndex(ligne);
            } catch (const std::exception& e) {
                // Qt doesn't support exceptions leaving a slot, so the error is kept as text and
                // shown once the grid is back on its row. A hook's EAbort in a refused move leaves
                // this text empty, and no box appears.
                erreur = QString::fromUtf8(e.what());
            }
        }
        if (accepte)
            return;
        SuivreAdaptateur();
        if (!erreur.isEmpty()) {
            FGrille->setFocus();
            QelMessageDlg::Afficher(erreur, mtError, mbOK, 0, 0, nullptr);
        }
    }

    int LignesFixes() const { return FGrille ? FGrille->FixedRows() : 0; }

private:
    QPointer<TQELLiveGrid> FGrille;
    TAdaptateurListeEntites& FAdaptateur;
    bool FSynchro = false;
};

} // namespace

void LierGrilleAdaptateur(TQELLiveGrid& Grille, TAdaptateurListeEntites& Adaptateur)
{
    // Binding comes first, as the widths set below apply to the columns of the bound model.
    Grille.Lier(&Adaptateur);
    const auto& colonnes = Adaptateur.Colonnes();
    for (std::size_t c = 0; c < colonnes.size(); ++c) {
        // A width of 0 or less hides the column, which keeps its index, so the column numbers of
        // model and grid still agree.
        if (colonnes[c].Largeur <= 0)
            Grille.setColumnHidden(static_cast<int>(c), true);
        else
            Grille.setColumnWidth(static_cast<int>(c), colonnes[c].Largeur);
    }
    auto* lien = new TLienGrille(Grille, Adaptateur);
    QObject::connect(&Adaptateur, &TAdaptateurListeEntites::PositionChangee, lien,
                     [lien](int) { lien->SuivreAdaptateur(); });
    // A reset, an insertion or a removal can shift the grid's current row while the adapter's
    // index stays the same, so PositionChangee alone would not be enough.
    QObject::connect(&Adaptateur, &QAbstractItemModel::modelReset, lien, [lien] { lien->SuivreAdaptateur(); });
    QObject::connect(&Adaptateur, &QAbstractItemModel::rowsInserted, lien, [lien] { lien->SuivreAdaptateur(); });
    QObject::connect(&Adaptateur, &QAbstractItemModel::rowsRemoved, lien, [lien] { lien->SuivreAdaptateur(); });
    QObject::connect(Grille.selectionModel(), &QItemSelectionModel::currentRowChanged, lien,
                     [lien](const QModelIndex& Nouveau) {
                         // The selection gives model rows but SuivreGrille expects grid rows: with
                         // 1 fixed row, model row 2 is passed as 3.
                         if (Nouveau.isValid())
                             lien->SuivreGrille(Nouveau.row() + lien->LignesFixes());
                     });
    // Both routes may report the same move. The second then finds the row already current and only
    // posts, which does nothing when no edit is pending.
    Grille.SurChangementPosition = [lien](int LigneGrille) { lien->SuivreGrille(LigneGrille); };
    // The adapter may have received its list before being bound, so the grid is placed on its
    // current row now.
    lien->SuivreAdaptateur();
}
