// Datasets bound to a logical database, reads for the data layer itself, and
// the cascades through the integrity rules.
#include "data/database/QELDataBase.h"

#include "data/journal/QELDALJournal.h"
#include "data/database/QELDataSet.h"
#include "data/database/TableIntegrite.h"
#include "foundation/runtime/SysUtils.h"

namespace {

// A value of the record as the rules read it.
QString TexteValeur(TQELDataSet* Table, const QString& Champ, const TValeursChamps& Valeurs)
{
    // Without supplied values, the text comes from the dataset's current record. Otherwise the new
    // value is taken by field index and converted to its storage form before it becomes text.
    TField* f = Table->FieldByName(Champ);
    if (Valeurs.isEmpty())
        return f->AsString();
    return f->TexteDeStockage(f->ConvertirPourStockage(Valeurs.value(f->Index())));
}

} // namespace

std::unique_ptr<TQELDataSet> TQELDataBase::OuvrirLecture(const QString& Requete)
{
    if (!FMoteur)
        ErreurSansMoteur();
    // The engine is checked before this step, so a database without one fails before any attempt
    // to open.
    if (!FConnected)
        Open();
    auto lecture = std::make_unique<TQELDataSet>();
    lecture->SetDataBase(this);
    lecture->SetChampsPersistantsExiste(false);
    // The flag is raised only while the engine fills the dataset. If the statement raises, the
    // unique_ptr destroys the dataset, so no caller receives one still marked as filling.
    lecture->EnAlimentation = true;
    FMoteur->ExecuterSQL(lecture.get(), Requete, {.CreerChampsPersistants = true, .ForcerAdaptation = true});
    lecture->EnAlimentation = false;
    // The engine may leave the dataset active or merely filled; both cases end with an open
    // dataset.
    if (lecture->Active())
        lecture->First();
    else
        lecture->Open();
    return lecture;
}

// ---- Bound datasets -----------------------------------------------------------------

void TQELDataBase::AjouterQELDataSetRelie(TQELDataSet* QELDataSet)
{
    // Removing before appending keeps each dataset once and moves one bound again to the end of
    // the list.
    ListeQELDataSetRelie.removeAll(QPointer<TQELDataSet>(QELDataSet));
    ListeQELDataSetRelie.append(QELDataSet);
}

void TQELDataBase::RetirerQELDataSet(TQELDataSet* QELDataSet)
{
    if (ListeQELDataSetRelie.removeAll(QPointer<TQELDataSet>(QELDataSet)) == 0 && FDestruction)
        QELDALJournal::Signaler(
            Format(QStringLiteral("\"%s\" n'a pas été trouvé dans la liste !"), {QELDataSet->Name()}));
}

void TQELDataBase::SupprimerQELDataSetRelie()
{
    // The first entry is read afresh on each round because Close may change the list. The QPointer
    // turns null if the dataset is destroyed meanwhile, and a null entry still equals its null
    // copy, so it is removed too.
    while (!ListeQELDataSetRelie.isEmpty()) {
        QPointer<TQELDataSet> premier = ListeQELDataSetRelie.first();
        if (premier && premier->Active())
            premier->Close();
        // Closing normally takes it off the list; make sure either way.
        if (!ListeQELDataSetRelie.isEmpty() && ListeQELDataSetRelie.first() == premier)
            ListeQELDataSetRelie.removeFirst();
    }
}

// ---- Cascades ----------------------------------------------------------------------------

void TQELDataBase::DansUnBloc(const std::function<void()>& Travail)
{
    // True only when the block is opened here. Joining a block already open leaves the commit to
    // whoever opened it, but a failure cancels that whole block, including work done before this
    // call.
    const bool ouvert = !BlocTransactionnelActif();
    if (ouvert)
        DebutBlocTransactionnel(false);
    try {
        Travail();
    } catch (...) {
        AnnulerApresEchec();
        throw;
    }
    // The commit stays outside the try because FinBlocTransactionnel does its own rollback when it
    // fails.
    if (ouvert)
        FinBlocTransactionnel();
}

void TQELDataBase::ModificationCascade(TQELDataSet* Table, QStringList ChampsModifies,
                                       QStringList ChampsClePrimaireModifies, const TValeursChamps& ValeurChamps)
{
    if (!FMoteur)
        ErreurSansMoteur();
    const QString table = UpperCase(Table->NomTable());
    TIntegritesBase* regles = FRelationsIntegrites.get();
    // With no rule for the table, the engine writes the record directly and no block is opened
    // here.
    if (!regles || !regles->Regle(table)) {
        FMoteur->Modifier(Table, ChampsModifies.join(u','), ChampsClePrimaireModifies, ValeurChamps);
        return;
    }
    bool cleModifiee = false;
    QString cle = table;
    // A table may have several rules, numbered from 2: "CLIENT", then "CLIENT__2", "CLIENT__3" and
    // so on. The first missing name ends the loop, so the numbering must have no gap.
    for (int n = 2; TTableIntegrite* regle = regles->Regle(cle);
         cle = table + QStringLiteral("__") + QString::number(n++)) {
        QStringList anciennes, nouvelles;
        for (const QString& champ : regle->IndexTable().split(u';')) {
            const QString valeur = TexteValeur(Table, champ, ValeurChamps);
            // An unchanged key field goes into both lists so that they stay aligned with the
            // rule's index. With the index "A;B", A equal to 1 and B going from 5 to 7, the old
            // key is 1, 5 and the new one 1, 7.
            if (!ChampsModifies.contains(champ, Qt::CaseInsensitive)) {
                anciennes << valeur;
                nouvelles << valeur;
                continue;
            }
            cleModifiee = true;
            qsizetype entree = -1;
            for (qsizetype i = 0; i < ChampsClePrimaireModifies.size() && entree < 0; ++i)
                if (ChampsClePrimaireModifies[i].section(u'=', 0, 0).compare(champ, Qt::CaseInsensitive) == 0)
                    entree = i;
            // A key field marked as modified must come with its old value, since the rule could
            // not find the records to change without it. This raises before the current rule has
            // written anything.
            if (entree < 0)
                throw TQELDALException(QStringLiteral("Valeur de la clé primaire introuvable !"));
            // Everything after the first "=" is kept, so "CODE=A=B" gives the old value "A=B".
            anciennes << ChampsClePrimaireModifies[entree].section(u'=', 1);
            ChampsClePrimaireModifies.removeAt(entree);
            nouvelles << valeur;
            // The rule writes the key field itself, so it is taken out of the list of fields the
            // engine still has to write.
            ChampsModifies.removeIf([&](const QString& c) { return c.compare(champ, Qt::CaseInsensitive) == 0; });
        }
        if (cleModifiee) {
            DansUnBloc([&] {
                // The key changes first, so that the other fields are then
                // written on the record under its new key.
                regle->Modifier(anciennes.join(SeparateurCle), nouvelles.join(SeparateurCle));
                // When only key fields changed, the list is now empty and the rule has done all
                // the writing.
                if (!ChampsModifies.isEmpty())
                    FMoteur->Modifier(Table, ChampsModifies.join(u','), ChampsClePrimaireModifies, ValeurChamps);
            });
        } else {
            FMoteur->Modifier(Table, ChampsModifies.join(u','), ChampsClePrimaireModifies, ValeurChamps);
        }
    }
}

void TQELDataBase::SuppressionCascade(TQELDataSet* Table)
{
    if (!FMoteur)
        ErreurSansMoteur();
    const QString table = UpperCase(Table->NomTable());
    TIntegritesBase* regles = FRelationsIntegrites.get();
    if (!regles || !regles->Regle(table)) {
        FMoteur->Supprimer(Table);
        return;
    }
    QString cle = table;
    // Same walk through the numbered rules as in ModificationCascade, stopping at the first
    // missing name.
    for (int n = 2; TTableIntegrite* regle = regles->Regle(cle);
         cle = table + QStringLiteral("__") + QString::number(n++)) {
        QStringList valeurs;
        for (const QString& champ : regle->IndexTable().split(u';'))
            valeurs << Table->FieldByName(champ)->AsString();
        // The list passed holds a single element, one whole key: fields worth 12 and A are joined
        // with SeparateurCle into one text, not given as two keys. On this path the rule does the
        // deletion, and the engine's Supprimer is not called here.
        DansUnBloc([&] { regle->Supprimer({valeurs.join(SeparateurCle)}); });
    }
}
