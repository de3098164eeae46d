/*
 * Joins a declared contract and its organism into one editable row, and shows a set of such rows
 * to a Qt view as a table. The list in Proprietes fixes the column order and the case numbers of
 * Lire and Ecrire, so a column index becomes a property name on its way from data or setData to a
 * getter or setter. A setter changes an entity in memory, then SauverModifs sends what is marked
 * modified to the service. The row keeps a plain pointer to the cache, which must outlive it.
 */
#include "dsn/model/cache/BindableDeclCtCaisse.h"

TBindableDeclCtCaisse::TBindableDeclCtCaisse(TCacheQelPaie& Cache, std::shared_ptr<TDeclarationContratCaisse> Dcc,
                                             qint64 DsnId)
    : FDeclCtCaisse(std::move(Dcc)), FCache(&Cache)
{
    // Checked before the search below, which dereferences the contract to get its organism's Id.
    if (!FDeclCtCaisse)
        throw Exception(QStringLiteral("Aucun contrat déclaré pour la ligne."));
    // Reading the list goes through the per-DSN cache, so the first row built for a DSN may
    // trigger the load from the service.
    auto& caisses = Cache.GetDeclarationsCaisses(DsnId);
    const int index = caisses.TrouverIndex(FDeclCtCaisse->DeclarationCaisseId());
    if (index < 0)
        throw Exception(QStringLiteral("L'organisme déclaré %1 du contrat n'est pas dans la DSN %2.")
                            .arg(FDeclCtCaisse->DeclarationCaisseId())
                            .arg(DsnId));
    // The row shares the list's own organism object, so two contracts that point to the same
    // organism edit one and the same entity.
    FDeclCaisse = caisses.Partage(index);
}

// Generates one setter: the value goes to the entity that owns the property, then SauverModifs
// runs. Lire and Ecrire rely on the same ownership: Reference belongs to the contract, OpsId to
// the organism.
#define QEL_BINDABLE_ECRIRE(Propriete, Entite, Setter)                                                                 \
    void TBindableDeclCtCaisse::Set##Propriete(const QString& Valeur)                                                  \
    {                                                                                                                  \
        Entite->Setter(Valeur);                                                                                        \
        SauverModifs();                                                                                                \
    }

QEL_BINDABLE_ECRIRE(Libelle, FDeclCaisse, SetLibelle)
QEL_BINDABLE_ECRIRE(LibelleDeclCtCaisse, FDeclCtCaisse, SetLibelle)
QEL_BINDABLE_ECRIRE(OpsId, FDeclCaisse, SetOpsId)
QEL_BINDABLE_ECRIRE(Reference, FDeclCtCaisse, SetReference)
QEL_BINDABLE_ECRIRE(Delegataire, FDeclCaisse, SetDelegataire)
QEL_BINDABLE_ECRIRE(PersonnelCouvert, FDeclCtCaisse, SetPersonnelCouvert)
QEL_BINDABLE_ECRIRE(TypeCaisseStr, FDeclCaisse, SetTypeCaisseStr)

void TBindableDeclCtCaisse::SauverModifs()
{
    // An exception here also skips the contract's save below. Both entities are tested on each
    // call, so a later write to Reference retries an organism left marked by an earlier failure.
    if (FDeclCaisse->EstModifie()) {
        FCache->Service().SauverDeclarationCaisse(*FDeclCaisse);
        FDeclCaisse->SetEstModifie(false);
    }
    if (FDeclCtCaisse->EstModifie()) {
        FCache->Service().SauverDeclarationContratCaisse(*FDeclCtCaisse);
        FDeclCtCaisse->SetEstModifie(false);
    }
}

// The position of a name is its column and its case number in Lire and Ecrire: Reference is third
// after Libelle, hence 3. Inserting or moving a name means renumbering both switches.
const QStringList& TBindableDeclCtCaisse::Proprietes()
{
    static const QStringList proprietes{
        QStringLiteral("Libelle"),       QStringLiteral("LibelleDeclCtCaisse"), QStringLiteral("OpsId"),
        QStringLiteral("Reference"),     QStringLiteral("Delegataire"),         QStringLiteral("PersonnelCouvert"),
        QStringLiteral("TypeCaisseStr"), QStringLiteral("DeclCtCaisseId"),
    };
    return proprietes;
}

QVariant TBindableDeclCtCaisse::Lire(const QString& Propriete) const
{
    // An unknown name gives index -1 and falls to the default, an invalid QVariant.
    switch (Proprietes().indexOf(Propriete)) {
    case 0: return Libelle();
    case 1: return LibelleDeclCtCaisse();
    case 2: return OpsId();
    case 3: return Reference();
    case 4: return Delegataire();
    case 5: return PersonnelCouvert();
    case 6: return TypeCaisseStr();
    case 7: return DeclCtCaisseId();
    default: return {};
    }
}

bool TBindableDeclCtCaisse::Ecrire(const QString& Propriete, const QString& Valeur)
{
    // Index 7, DeclCtCaisseId, has no case, so it is refused like an unknown name.
    switch (Proprietes().indexOf(Propriete)) {
    case 0: SetLibelle(Valeur); return true;
    case 1: SetLibelleDeclCtCaisse(Valeur); return true;
    case 2: SetOpsId(Valeur); return true;
    case 3: SetReference(Valeur); return true;
    case 4: SetDelegataire(Valeur); return true;
    case 5: SetPersonnelCouvert(Valeur); return true;
    case 6: SetTypeCaisseStr(Valeur); return true;
    default: return false;
    }
}

TModeleBindableDeclCtCaisse::TModeleBindableDeclCtCaisse(QObject* Parent) : QAbstractTableModel(Parent)
{ }

void TModeleBindableDeclCtCaisse::Remplir(std::vector<std::unique_ptr<TBindableDeclCtCaisse>> Lignes)
{
    // The swap must sit between these two calls, so that views drop their indexes to the old rows,
    // which are freed here.
    beginResetModel();
    FLignes = std::move(Lignes);
    endResetModel();
}

TBindableDeclCtCaisse* TModeleBindableDeclCtCaisse::Ligne(int Index) const
{
    // An invalid QModelIndex has row -1 and so gets a null pointer, which data and setData test.
    return Index >= 0 && Index < rowCount() ? FLignes[static_cast<std::size_t>(Index)].get() : nullptr;
}

int TModeleBindableDeclCtCaisse::rowCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : static_cast<int>(FLignes.size());
}

int TModeleBindableDeclCtCaisse::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : static_cast<int>(TBindableDeclCtCaisse::Proprietes().size());
}

QVariant TModeleBindableDeclCtCaisse::data(const QModelIndex& Index, int Role) const
{
    const TBindableDeclCtCaisse* ligne = Ligne(Index.row());
    if (!ligne || (Role != Qt::DisplayRole && Role != Qt::EditRole))
        return {};
    return ligne->Lire(TBindableDeclCtCaisse::Proprietes().value(Index.column()));
}

QVariant TModeleBindableDeclCtCaisse::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation == Qt::Horizontal && Role == Qt::DisplayRole)
        return TBindableDeclCtCaisse::Proprietes().value(Section);
    return QAbstractTableModel::headerData(Section, Orientation, Role);
}

Qt::ItemFlags TModeleBindableDeclCtCaisse::flags(const QModelIndex& Index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(Index);
    // The last column is the contract's Id: with 8 properties, columns 0 to 6 are editable,
    // matching the cases of Ecrire.
    if (Index.isValid() && Index.column() < TBindableDeclCtCaisse::Proprietes().size() - 1)
        f |= Qt::ItemIsEditable;
    return f;
}

bool TModeleBindableDeclCtCaisse::setData(const QModelIndex& Index, const QVariant& Valeur, int Role)
{
    TBindableDeclCtCaisse* ligne = Ligne(Index.row());
    if (!ligne || Role != Qt::EditRole)
        return false;
    // A refused property has changed nothing, so no change signal is sent.
    if (!ligne->Ecrire(TBindableDeclCtCaisse::Proprietes().value(Index.column()), Valeur.toString()))
        return false;
    // Both entities may have changed: the whole row is shown again.
    emit dataChanged(index(Index.row(), 0), index(Index.row(), columnCount() - 1));
    return true;
}
