/*
 * Keeps the integrity rules of a database and turns key values into SQL conditions. The database
 * owns its rule set, which files each rule under its table's name in upper case. A rule finds its
 * database again by name each time it sends a statement.
 */
#include "data/TableIntegrite.h"

#include "data/QELDataBase.h"
#include "foundation/QELValSQL.h"
#include "foundation/SysUtils.h"

// ---- TIntegritesBase -----------------------------------------------------------

TIntegritesBase* TIntegritesBase::Create(TQELDataBase* QELDataBase)
{
    if (!QELDataBase || !QELDataBase->Connected())
        throw TQELDALException(QStringLiteral("La base de données n'est pas connectée !"));
    auto integrites = std::unique_ptr<TIntegritesBase>(new TIntegritesBase(QELDataBase));
    // Taken before the move empties the unique_ptr. The database owns the set from then on: the
    // caller only borrows the pointer.
    TIntegritesBase* r = integrites.get();
    QELDataBase->SetRelationsIntegrites(std::move(integrites));
    return r;
}

TIntegritesBase::~TIntegritesBase() = default;

void TIntegritesBase::Ajouter(std::unique_ptr<TTableIntegrite> Regle)
{
    const QString table = UpperCase(Regle->NomTable());
    QString cle = table;
    // A second rule on CLIENTS is filed as CLIENTS__2, a third as CLIENTS__3.
    for (int n = 2; FListeTablesIntegrite.contains(cle); ++n)
        cle = table + QStringLiteral("__") + QString::number(n);
    // The map only borrows the pointer that FRegles owns. It must be filled before the move, after
    // which Regle.get() would be null.
    FListeTablesIntegrite.insert(cle, Regle.get());
    FRegles.push_back(std::move(Regle));
}

// Exact match: Cle must be in upper case, with its "__n" suffix for a further rule on the same
// table. Gives nullptr when there is none.
TTableIntegrite* TIntegritesBase::Regle(const QString& Cle) const
{
    return FListeTablesIntegrite.value(Cle, nullptr);
}

// ---- TTableIntegrite -------------------------------------------------------------

TTableIntegrite::TTableIntegrite(const QString& NomBaseDeDonnees, const QString& NomTableTR, const QString& IndexTR,
                                 const QString& ChampRenommeDetailTR, const std::vector<TFieldType>& TypeChampsTR,
                                 const QList<TTableIntegrite*>& TablesTR)
    : FNomBase(NomBaseDeDonnees),
      FNomTable(NomTableTR),
      FIndexTable(IndexTR),
      FChampRenommeDetail(ChampRenommeDetailTR),
      FTypeChamps(TypeChampsTR),
      FListeTablesReliees(TablesTR)
{
}

// For the index "A;B" and two keys the result has the form (A=.. AND B=..) OR (A=.. AND B=..). An
// empty Cles gives an empty text, not a condition that is always false.
QString TTableIntegrite::ConstruireCondition(const QStringList& Cles, TTableIntegrite* Parent) const
{
    QString noms;
    // With a Parent, the columns are those that point to it from this table: the renamed ones if
    // given, else the same names as the parent's index. The types come from the parent, position
    // by position.
    if (Parent)
        noms = FChampRenommeDetail.isEmpty() ? Parent->IndexTable() : FChampRenommeDetail;
    else
        noms = FIndexTable;
    const QStringList champs = noms.split(u';');
    const std::vector<TFieldType>& types = Parent ? Parent->TypeChamps() : FTypeChamps;

    QStringList groupes;
    for (const QString& cle : Cles) {
        const QStringList valeurs = cle.split(SeparateurCle);
        QStringList conditions;
        for (qsizetype i = 0; i < champs.size(); ++i) {
            if (static_cast<size_t>(i) >= types.size())
                throw ERangeError(QStringLiteral("Range check error"));
            // A key with fewer parts than the index has columns gives empty values for the rest;
            // extra parts are ignored.
            conditions << champs[i] + u'=' + QELValSQL::ValeurChamp(types[static_cast<size_t>(i)], valeurs.value(i));
        }
        groupes << u'(' + conditions.join(QStringLiteral(" AND ")) + u')';
    }
    return groupes.join(QStringLiteral(" OR "));
}

void TTableIntegrite::ExecuterSQL(const QString& Requete) const
{
    TQELDataBase* base = TrouverBaseParNom(FNomBase);
    if (!base || !base->Moteur())
        throw TQELDALException(QStringLiteral("Aucun moteur d'assigné pour la base de données \"%s\" !"), {FNomBase});
    base->Moteur()->EnvoyerRequete(Requete);
}
