/*
 * Carries a delete or a key change from one table to the tables that refer to it, by building SQL
 * and running it rule by rule. Supprimer and Modifier recurse through the linked rules and pass
 * the current rule as Parent, which tells the child whose key values it receives. Below the top, a
 * rule that has linked rules reads its own keys before touching its rows, because the old
 * condition may no longer find them afterwards. Rules know their base by name and look it up for
 * each statement. TIntegritesBase owns the rules; the links between them are plain pointers.
 */
#include "data/database/TableIntegrite.h"

#include "data/database/QELDataBase.h"
#include "data/database/QELDataSet.h"
#include "foundation/text/QELValSQL.h"
#include "foundation/runtime/SysUtils.h"

// ---- TIntegritesBase -----------------------------------------------------------

TIntegritesBase* TIntegritesBase::Create(TQELDataBase* QELDataBase)
{
    if (!QELDataBase || !QELDataBase->Connected())
        throw TQELDALException(QStringLiteral("La base de données n'est pas connectée !"));
    // The constructor is private, which rules out make_unique.
    auto integrites = std::unique_ptr<TIntegritesBase>(new TIntegritesBase(QELDataBase));
    // Taken before the move, which hands ownership to the database; the returned pointer lives as
    // long as the database keeps these rules.
    TIntegritesBase* r = integrites.get();
    QELDataBase->SetRelationsIntegrites(std::move(integrites));
    return r;
}

TIntegritesBase::~TIntegritesBase() = default;

void TIntegritesBase::Ajouter(std::unique_ptr<TTableIntegrite> Regle)
{
    const QString table = UpperCase(Regle->NomTable());
    QString cle = table;
    // Three rules on table T get the keys T, T__2 and T__3.
    for (int n = 2; FListeTablesIntegrite.contains(cle); ++n)
        cle = table + QStringLiteral("__") + QString::number(n);
    // The map keeps a plain pointer, which stays valid when the unique_ptr moves into FRegles and
    // when that vector grows.
    FListeTablesIntegrite.insert(cle, Regle.get());
    FRegles.push_back(std::move(Regle));
}

TTableIntegrite* TIntegritesBase::Regle(const QString& Cle) const
{
    // The lookup is exact, so the key must be given in upper case.
    return FListeTablesIntegrite.value(Cle, nullptr);
}

// ---- TTableIntegrite -------------------------------------------------------------

TTableIntegrite::TTableIntegrite(const QString& NomBaseDeDonnees, const QString& NomTableTR, const QString& IndexTR,
                                 const QString& ChampRenommeDetailTR, const std::vector<TFieldType>& TypeChampsTR,
                                 const QList<TTableIntegrite*>& TablesTR)
    : FNomBase(NomBaseDeDonnees), FNomTable(NomTableTR), FIndexTable(IndexTR),
      FChampRenommeDetail(ChampRenommeDetailTR), FTypeChamps(TypeChampsTR), FListeTablesReliees(TablesTR)
{ }

// Makes one AND group per key and joins the groups with OR: fields "A;B" with the keys "1£¤2" and
// "3£¤4" give the shape (A=1 AND B=2) OR (A=3 AND B=4). An empty key list would give an empty
// condition; Supprimer returns before that can happen.
QString TTableIntegrite::ConstruireCondition(const QStringList& Cles, TTableIntegrite* Parent) const
{
    QString noms;
    if (Parent)
        noms = FChampRenommeDetail.isEmpty() ? Parent->IndexTable() : FChampRenommeDetail;
    else
        noms = FIndexTable;
    const QStringList champs = noms.split(u';');
    // The values are the parent's key, so its types decide how they are written, even when the
    // columns bear this table's own names.
    const std::vector<TFieldType>& types = Parent ? Parent->TypeChamps() : FTypeChamps;

    QStringList groupes;
    for (const QString& cle : Cles) {
        const QStringList valeurs = cle.split(SeparateurCle);
        QStringList conditions;
        for (qsizetype i = 0; i < champs.size(); ++i) {
            // More field names than types stops here instead of reading past the end of the types.
            // A key with too few parts goes on with an empty text for the missing ones.
            if (static_cast<size_t>(i) >= types.size())
                throw ERangeError(QStringLiteral("Range check error"));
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
    // Written in the program's dialect, rewritten for the engine like any
    // statement ("DELETE *" is Jet's).
    base->Moteur()->ExecuterSQL(nullptr, Requete, {.ForcerAdaptation = true});
}

QList<QStringList> TTableIntegrite::LireCles(const QString& Requete) const
{
    TQELDataBase* base = TrouverBaseParNom(FNomBase);
    if (!base)
        throw TQELDALException(QStringLiteral("Aucun moteur d'assigné pour la base de données \"%s\" !"), {FNomBase});
    // All rows are copied into the list and the data set is freed on return, so no read is open
    // when the caller starts to change the table.
    const std::unique_ptr<TQELDataSet> lecture = base->OuvrirLecture(Requete);
    QList<QStringList> r;
    for (lecture->First(); !lecture->Eof(); lecture->Next()) {
        QStringList valeurs;
        for (int i = 0; i < lecture->FieldCount(); ++i)
            valeurs << lecture->Fields(i)->AsString();
        r << valeurs;
    }
    return r;
}

void TTableIntegrite::Supprimer(const QStringList& ValeursASupp, TTableIntegrite* Parent)
{
    // No key, nothing to delete (and no statement without condition).
    if (ValeursASupp.isEmpty())
        return;
    const QString condition = ConstruireCondition(ValeursASupp, Parent);
    // The keys received are the parent's. The linked rules need this table's own keys, which have
    // to be read while the rows still exist.
    if (Parent && !FListeTablesReliees.isEmpty()) {
        const QList<QStringList> lignes =
            LireCles(Format(QStringLiteral("SELECT %s FROM %s WHERE %s"),
                            {QString(FIndexTable).replace(u';', u','), FNomTable, condition}));
        QStringList cles;
        // Passes the keys gathered so far to every linked rule, then empties the list. Batches of
        // 200 bound the length of the OR condition: 450 rows go down as 200, 200 and 50.
        auto transmettre = [&] {
            if (cles.isEmpty())
                return;
            for (TTableIntegrite* reliee : std::as_const(FListeTablesReliees))
                reliee->Supprimer(cles, this);
            cles.clear();
        };
        for (const QStringList& ligne : lignes) {
            cles << ligne.join(SeparateurCle);
            if (cles.size() == 200)
                transmettre();
        }
        // Sends the last partial batch; with no keys left it does nothing.
        transmettre();
    } else if (!Parent) {
        // At the top the keys given are already this table's own, so they go down unread and in
        // one piece.
        for (TTableIntegrite* reliee : std::as_const(FListeTablesReliees))
            reliee->Supprimer(ValeursASupp, this);
    }
    // Comes last, when the rows that refer to these have been deleted.
    ExecuterSQL(Format(QStringLiteral("DELETE * FROM %s WHERE %s"), {FNomTable, condition}));
}

void TTableIntegrite::Modifier(const QString& ValeurOrigine, const QString& NouvelleValeur, TTableIntegrite* Parent)
{
    if (ValeurOrigine == NouvelleValeur)
        return;
    // Old and new key must have the same number of parts: "1£¤2" holds one separator, hence two
    // parts.
    const int separateurs = static_cast<int>(NouvelleValeur.count(SeparateurCle));
    if (static_cast<int>(ValeurOrigine.count(SeparateurCle)) != separateurs)
        throw Exception(QStringLiteral("Modification impossible : le nombre de données diffèrent"));
    QString noms;
    // The renamed columns serve only when there is one per key part; otherwise the key names of
    // the parent, or of this table at the top, are used.
    if (!FChampRenommeDetail.isEmpty() && FChampRenommeDetail.count(u';') == separateurs)
        noms = FChampRenommeDetail;
    else
        noms = Parent ? Parent->IndexTable() : FIndexTable;
    const QStringList champs = noms.split(u';');
    const std::vector<TFieldType>& types = Parent ? Parent->TypeChamps() : FTypeChamps;
    const QStringList anciennes = ValeurOrigine.split(SeparateurCle);
    const QStringList nouvelles = NouvelleValeur.split(SeparateurCle);

    // One pass fills both lists: column A going from 5 to 7 gives A=7 for SET and A=5 for WHERE.
    QStringList affectations, conditions;
    for (qsizetype i = 0; i < champs.size(); ++i) {
        if (static_cast<size_t>(i) >= types.size())
            throw ERangeError(QStringLiteral("Range check error"));
        const TFieldType type = types[static_cast<size_t>(i)];
        affectations << champs[i] + u'=' + QELValSQL::ValeurChamp(type, nouvelles.value(i));
        conditions << champs[i] + u'=' + QELValSQL::ValeurChamp(type, anciennes.value(i));
    }
    const QString condition = u'(' + conditions.join(QStringLiteral(" AND ")) + u')';

    // Below the top, the rows' own keys may hold the changed columns: they
    // are read before the change so that the tables referring to them follow.
    QList<QStringList> clesAvant;
    if (Parent && !FListeTablesReliees.isEmpty())
        clesAvant = LireCles(Format(QStringLiteral("SELECT %s FROM %s WHERE %s"),
                                    {QString(FIndexTable).replace(u';', u','), FNomTable, condition}));

    ExecuterSQL(Format(QStringLiteral("UPDATE %s SET %s WHERE %s"),
                       {FNomTable, affectations.join(QStringLiteral(", ")), condition}));

    // At the top the linked tables receive the same old and new key, so no key needs to be read
    // back.
    if (!Parent) {
        for (TTableIntegrite* reliee : std::as_const(FListeTablesReliees))
            reliee->Modifier(ValeurOrigine, NouvelleValeur, this);
        return;
    }
    // Works out each row's key after the change. With key "A;B" and A going from 5 to 7, the row
    // (5, 1) becomes (7, 1). The SELECT listed the key fields in this order, so k indexes both the
    // names and the texts.
    const QStringList champsCle = FIndexTable.split(u';');
    for (const QStringList& avant : std::as_const(clesAvant)) {
        QStringList apres = avant;
        for (qsizetype k = 0; k < champsCle.size(); ++k)
            for (qsizetype i = 0; i < champs.size(); ++i)
                if (champsCle[k].compare(champs[i], Qt::CaseInsensitive) == 0)
                    apres[k] = nouvelles.value(i);
        // The changed columns are not part of this row's key, so nothing below refers to them
        // through it.
        if (apres == avant)
            continue;
        for (TTableIntegrite* reliee : std::as_const(FListeTablesReliees))
            reliee->Modifier(avant.join(SeparateurCle), apres.join(SeparateurCle), this);
    }
}
