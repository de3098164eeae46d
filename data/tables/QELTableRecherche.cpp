// The table in search mode (rows fetched one key at a time) and in partial mode (records completed from the base).
#include "data/tables/QELTable.h"

#include "data/tables/QELTableInterne.h"
#include "data/journal/QELDALJournal.h"

#include <QElapsedTimer>

#include <map>

using namespace QELTableInterne;

// ---- Search mode --------------------------------------------------------------------------------

void TQELTable::VerifierModeRecherche()
{
    // In search mode memory holds just the rows fetched so far, so moving or looking through them
    // would pass for a view of the whole table. The refusal covers browsing alone: editing states,
    // a filling, a refresh, a running FindKey and FAutoriserModif each lift it.
    if (FModeChargement == mcRecherche && State() == dsBrowse && !EnAlimentation && !EnFindKeyMcRecherche
        && !RafraichissementEnCours() && !FAutoriserModif)
        throw TQELDALException(QStringLiteral("Opération non autorisée avec le mode de chargement \"Recherche\" !"));
}

void TQELTable::InternalFirst()
{
    // The check precedes the base class's move here and in the three moves below, so a refused
    // move throws before the cursor has changed.
    VerifierModeRecherche();
    TQELDataSet::InternalFirst();
}

void TQELTable::InternalLast()
{
    VerifierModeRecherche();
    TQELDataSet::InternalLast();
}

void TQELTable::InternalNext()
{
    VerifierModeRecherche();
    TQELDataSet::InternalNext();
}

void TQELTable::InternalPrior()
{
    VerifierModeRecherche();
    TQELDataSet::InternalPrior();
}

bool TQELTable::Locate(const QString& Champs, const QVariant& Valeurs, TLocateOptions Options)
{
    VerifierModeRecherche();
    const bool trouve = TQELDataSet::Locate(Champs, Valeurs, Options);
    // In partial mode a miss on a column that is not loaded proves nothing, since records may
    // still lack its value. It therefore throws where a loaded column would give false; a hit is
    // returned whatever the columns.
    if (!trouve && FModeChargement == mcPartiel)
        for (const QString& nom : NomsChamps(Champs))
            if (!ListeChampsCharges.contains(nom, Qt::CaseInsensitive))
                throw TQELDALException(QStringLiteral("Recherche effectuée sur un champ qui n'est pas un index !")
                                       + (SousDebogueur() ? QStringLiteral(
                                              "\r\nCommentaire dev. : vous devez charger la table en complet.")
                                                          : QString()));
    return trouve;
}

QVariant TQELTable::Lookup(const QString& ChampsCle, const QVariant& Valeurs, const QString& ChampsResultat)
{
    VerifierModeRecherche();
    return TQELDataSet::Lookup(ChampsCle, Valeurs, ChampsResultat);
}

// Looks among the rows in memory first; in search mode alone, a miss makes the engine load the
// record and the same search runs again. Valeurs may hold fewer values than the index has fields,
// but not more.
bool TQELTable::FindKey(const QVariantList& Valeurs)
{
    if (!Active())
        throw TQELDALException(
            QStringLiteral("Impossible d'effectuer une recherche sur un ensemble de données fermé !"));
    ChargerTable();
    // This flag lets the Locate and cursor moves below through VerifierModeRecherche. EnFindKey,
    // set next, makes CompleterEnregistrements take its batch size from NbEnregFindKey.
    EnFindKeyMcRecherche = FModeChargement == mcRecherche;
    EnFindKey = true;
    const QString indexAvant = IndexName();
    // With neither an index name nor index fields set, the primary key's index is borrowed for the
    // search. The guard puts the empty name back on every way out, exceptions included, and does
    // so while both flags are still up.
    const bool remplacerIndex = indexAvant.isEmpty() && IndexFieldNames().isEmpty();
    const auto terminer = GardeSortie([&] {
        if (remplacerIndex)
            TQELDataSet::SetIndexName(indexAvant);
        EnFindKeyMcRecherche = false;
        EnFindKey = false;
    });
    if (remplacerIndex)
        TQELDataSet::SetIndexName(BaseVerifiee()->ObtenirIndexClePrimaire(FTableName));
    const QString champsIndex = ChampsIndexCourant();
    if (Trim(champsIndex).isEmpty())
        throw TQELDALException(QStringLiteral("Aucun index de définit pour la table \"%s\""), {FTableName});
    const QStringList champs = NomsChamps(champsIndex);
    if (Valeurs.size() > champs.size())
        throw TQELDALException(QStringLiteral("La recherche d'enregistrement contient trop de champs !"));
    // The values match the leading fields of the index: two values on an index A;B;C search on
    // A;B.
    const QString champsCherches = champs.mid(0, Valeurs.size()).join(u';');
    auto chercher = [&]() -> bool {
        if (Valeurs.size() == champs.size()) {
            // Already on the record: the cursor stays.
            const TIndexDef* def = IndexDefs().GetIndexForFields(champsIndex, true);
            // Staying put is right only if no other record can carry the same key, hence the
            // unique or primary index. A case-insensitive index is left out because the comparison
            // below is exact, and an empty table has no record to compare.
            if (def && (def->Options & (ixUnique | ixPrimary)) && !(def->Options & ixCaseInsensitive) && !IsEmpty()) {
                bool identique = true;
                for (int i = 0; i < champs.size() && identique; ++i)
                    identique = FieldByName(champs[i])->AsString() == Valeurs[i].toString();
                if (identique) {
                    CheckBrowseMode();
                    DisableControls();
                    const auto reactiver = GardeSortie([&] { EnableControls(); });
                    // The cursor does not move, so the scroll event is raised by hand: the
                    // caller's handlers run as they would after a real move.
                    DoAfterScroll();
                    return true;
                }
            }
            return TQELDataSet::FindKey(Valeurs);
        }
        QVariantList textes;
        for (const QVariant& v : Valeurs)
            textes << v.toString();
        // An incomplete key goes through this class's Locate, with its mode checks. A single value
        // is passed bare, several as a list: 5 alone gives "5", 5 and A give the list "5", "A".
        return Locate(champsCherches, textes.size() == 1 ? textes.first() : QVariant(textes));
    };
    bool trouve = chercher();
    if (!trouve && FModeChargement == mcRecherche) {
        bool charge = false;
        TQELDAL* moteur = Moteur();
        // The load runs with events cleared and EnAlimentation set, so rows added on the way
        // notify nobody and are not completed one by one. Events are back before the second
        // search, which places the cursor.
        EnAlimentationSansEvenements(*this,
                                     [&] { charge = moteur->ChargerEnregistrement(this, champsCherches, Valeurs); });
        if (charge)
            trouve = chercher();
    }
    return trouve;
}

// On a miss, rereads the table from the base and searches once more. A key that is really absent
// thus costs a full refresh at each forced call.
bool TQELTable::FindKey(const QVariantList& Valeurs, bool ForcerRafraichissement)
{
    bool trouve = FindKey(Valeurs);
    if (!trouve && ForcerRafraichissement) {
        RafraichirDepuisBase();
        trouve = FindKey(Valeurs);
    }
    return trouve;
}

void TQELTable::RafraichirDepuisBase()
{
    // The cached index is dropped before any reread, so the rows about to be read do not meet an
    // entry made for the old ones.
    if (TQELDataBase* base = DataBase())
        base->SupprimerTableIndexEnCache(TableName());
    if (!Active()) {
        Open();
    } else if (IsEmpty()) {
        Close();
        Open();
    } else {
        try {
            Refresh();
        } catch (const std::exception&) {
            // A table that cannot refresh in place is read again whole.
            Close();
            Open();
        }
    }
}

// ---- Partial mode: completing records ---------------------------------------------------------

void TQELTable::ConstruireMappage(TQELDataSet* Reference, bool ToutesLesColonnes)
{
    // Mappage gives, for each field here, its column in Reference, or -1 for nothing to copy. With
    // fields ID, NOM, NOTE, ID already loaded and a Reference of ID, NOTE, it becomes -1, -1, 1.
    Mappage.assign(static_cast<size_t>(FieldCount()), -1);
    for (int i = 0; i < FieldCount(); ++i) {
        TField* f = Fields(i);
        if (f->FieldKind() != fkData)
            continue;
        // A loaded column keeps its value in memory unless all columns are asked for. A field
        // beyond the end of ChampsCharges counts as not loaded.
        if (!ToutesLesColonnes && i < static_cast<int>(ChampsCharges.size()) && ChampsCharges[static_cast<size_t>(i)])
            continue;
        if (TField* r = Reference->FindField(f->FieldName()))
            Mappage[static_cast<size_t>(i)] = Reference->IndexDuChamp(r);
    }
    MappageActif = true;
}

void TQELTable::EnregistrementLu(bool VersArriere)
{
    TQELDataSet::EnregistrementLu(VersArriere);
    // EnAlimentation stops the completion here, so rows read during a filling do not each send a
    // request of their own.
    if (FModeChargement != mcPartiel || !ExisteChampsNonCharge || RemplissageCache || EnAlimentation)
        return;
    TEnregMem* courant = EnregistrementCourant();
    if (!courant || courant->Tag == 1)
        return;
    // Tag 1 means completed. A record read during a post is marked so without asking the base, and
    // later reads leave it alone.
    if (PostEnCours) {
        courant->Tag = 1;
        return;
    }
    CompleterEnregistrements(VersArriere);
}

void TQELTable::CompleterEnregistrements(bool VersArriere)
{
    TQELDAL* moteur = Moteur();
    if (!DataSetReference)
        return;
    const int position = PositionCourante();
    if (position < 0 || position >= TailleVue())
        throw TQELDALException(QStringLiteral("Aucun enregistrement présent !"));
    // The neighbours along the index, in the scrolling direction.
    const int nombre = std::max(1, EnFindKey ? moteur->NbEnregFindKey(this) : moteur->NbEnregLecture());
    // The map finds a record by its key text; ordre keeps the order in which keys were met, which
    // the sorted map loses. Of two records with the same key, the first met is kept.
    std::map<QString, TEnregMem*> cles;
    QStringList ordre;
    const int pas = VersArriere ? -1 : 1;
    // n counts the positions visited, not the records kept. From position 10 going backwards with
    // nombre 3, it visits 10, 9 and 8; if 9 is already completed, two keys are requested.
    for (int p = position, n = 0; n < nombre && p >= 0 && p < TailleVue(); p += pas, ++n) {
        TEnregMem* e = EnregistrementVue(p);
        if (e->Tag != 0)
            continue;
        const QString cle = ValeurCleDe(e);
        if (cles.emplace(cle, e).second)
            ordre << cle;
    }
    if (cles.empty())
        return;
    TEnregMem* courant = EnregistrementCourant();
    TQELDataSet* reference = DataSetReference.get();
    moteur->RecupererEnregistrements(this, reference, ChampsClePrimaire(), ordre);
    const bool ouvert = reference->Active();
    // With no rows returned, nothing is copied and the tags stay 0, so a later read asks for these
    // records again.
    if (ouvert && (reference->RecordCount() > 0)) {
        ConstruireMappage(reference, false);
        const QStringList champsCle = NomsChamps(ChampsClePrimaire());
        std::vector<TField*> clesReference;
        for (const QString& nom : champsCle)
            clesReference.push_back(reference->FieldByName(nom));
        reference->First();
        while (!reference->Eof()) {
            QString cle;
            // This text must equal the one ValeurCleDe gave, or the lookup below fails. Each field
            // is followed by the separator, the last one too: 12 and "AB " give 12£¤AB£¤.
            for (TField* f : clesReference)
                cle += TexteCle(f, reference->LireValeurStockee(f)) + SeparateurCle;
            const auto it = cles.find(cle);
            // As found keys are erased, this refuses a row nobody asked for and also a second row
            // with the same key.
            if (it == cles.end())
                throw TQELDALException(QStringLiteral("Données incorrectes renvoyées par le moteur  !"));
            TEnregMem* e = it->second;
            for (int i = 0; i < FieldCount(); ++i) {
                const int colonne = Mappage[static_cast<size_t>(i)];
                if (colonne < 0)
                    continue;
                TField* f = Fields(i);
                QVariant valeur;
                if (EstMemoOuBlob(f))
                    valeur = reference->LireValeurStockee(reference->Fields(colonne));
                else
                    valeur = moteur->ObtenirValeurChamp(this, reference, i, colonne);
                // The value goes straight into record e, which may be a neighbour, so the cursor
                // does not have to move.
                EcrireValeurDirecte(e, i, f->ConvertirPourStockage(valeur));
            }
            e->Tag = 1;
            cles.erase(it);
            reference->Next();
        }
    }
    if (ouvert)
        reference->Close();
    (void)courant;
}
