/*
 * Moves the rows of one dataset into another, field by field as text. Execute opens the source
 * and, except for batCopy and batDelete, checks the mappings and any needed index before Executer
 * appends rows or looks them up by key. Each copied value goes through CopierValeurChamp, which
 * turns a refused value into a line of FErreurs; exceptions thrown elsewhere end the run. Execute
 * must run first because it resets MappageActif and FDestinationOuverteAvant, which the append
 * path relies on. Its scope guard closes what the run opened, however the run ends.
 */
#include "data/tables/QELBatchMove.h"

#include "data/datasets/Field.h"
#include "data/journal/QELDALException.h"
#include "data/journal/QELDALJournal.h"
#include "data/database/QELDataBase.h"
#include "data/database/QELDAL.h"
#include "data/database/QELDataSet.h"
#include "data/datasets/DataSet.h"
#include "data/tables/QELTable.h"
#include "foundation/log/QelAttente.h"
#include "foundation/runtime/SysUtils.h"
#include "foundation/text/QELValSQL.h"

#include <QScopeGuard>

namespace {

// ftAutoInc is left out on purpose of the type rule in CopierValeurChamp, which adds it only for
// the whole-number check of the text.
bool EstTypeEntierDestination(TFieldType Type)
{
    return Type == ftSmallint || Type == ftInteger || Type == ftWord;
}

// For these types a null source stays an empty text. For the others CopierValeurChamp sends the
// word null instead, so a null ftString gives an empty text and a null ftDateTime gives "null".
bool EstTypeTexteOuMemo(TFieldType Type)
{
    return Type == ftString || Type == ftWideString || Type == ftMemo || Type == ftWideMemo || Type == ftBlob;
}

// The engines store any text that is no number as 0 in a whole-number field;
// a copy lists it instead of losing the value without a word.
void VerifierEntier(const QString& Valeur)
{
    // Receives the parsed number only because the call needs a target; the text itself is what
    // gets stored.
    qint64 n = 0;
    // Empty text, the null word and the boolean words pass, whatever their case or surrounding
    // blanks; anything else must parse as a 64-bit integer. So "null" passes and "abc" throws. The
    // range of the destination type is not tested here: 70000 passes even for an ftSmallint field.
    // CopierValeurChamp catches the exception, so only that field is left unset.
    const QString u = UpperCase(Trim(Valeur));
    if (u.isEmpty() || u == u"NULL" || u == u"TRUE" || u == u"VRAI" || u == u"FALSE" || u == u"FAUX"
        || TryStrToInt64(Valeur, n))
        return;
    throw EConvertError(QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(Valeur));
}

// Closes a dataset the run opened; a failure there never hides the run's own.
void Refermer(TQELDataSet* DataSet)
{
    // Called from scope guards, whose destructors may run while another exception is unwinding; an
    // exception leaving one there would terminate the program, so the message goes to the journal
    // instead.
    try {
        DataSet->Close();
    } catch (const std::exception& e) {
        QELDALJournal::Signaler(MessageDe(e));
    }
}

} // namespace

TQELBatchMove::TQELBatchMove(QObject* Owner) : QObject(Owner)
{ }

TQELBatchMove::~TQELBatchMove() = default;

QString TQELBatchMove::TexteTransfert(TField* Champ)
{
    // Null and an empty string both come out as an empty text, so CopierValeurChamp also looks at
    // the source field to tell them apart.
    if (Champ->IsNull())
        return QString();
    switch (Champ->DataType()) {
    case ftFloat:
    case ftBCD:
    case ftFMTBcd: return QELValSQL::TexteFlottantExact(Champ->AsFloat());
    case ftCurrency: return CurrToStr(Champ->AsCurrency());
    default: return Champ->AsString();
    }
}

// Splits each line at its first "=" and returns the left part of the first line whose right part
// is the source name. With "CODE=REF", the source field REF gives CODE. An empty result means that
// no mapping applies, and a source field listed twice reaches only the first destination.
QString TQELBatchMove::ChampDestinationMappe(const QString& ChampSource) const
{
    for (const QString& ligne : FMappings) {
        const qsizetype egal = ligne.indexOf(u'=');
        if (egal >= 0 && ligne.mid(egal + 1).compare(ChampSource, Qt::CaseInsensitive) == 0)
            return ligne.left(egal);
    }
    return QString();
}

// The reverse lookup, used to find which source field feeds a key field: with "CODE=REF", the
// destination field CODE gives REF.
QString TQELBatchMove::ChampSourceMappe(const QString& ChampDestination) const
{
    for (const QString& ligne : FMappings) {
        const qsizetype egal = ligne.indexOf(u'=');
        if (egal >= 0 && ligne.left(egal).compare(ChampDestination, Qt::CaseInsensitive) == 0)
            return ligne.mid(egal + 1);
    }
    return QString();
}

void TQELBatchMove::Execute()
{
    if (!FDestination || !FSource || FDestination == FSource)
        throw TQELDALException(QStringLiteral("Paramètres du batch incorrects !"));
    TQELDataSet* destination = FDestination;
    TQELDataSet* source = FSource;
    // Both open states are read before anything is opened, since the guard below closes only the
    // datasets that were closed at this point.
    const bool destinationOuverte = destination->Active();
    FDestinationOuverteAvant = destinationOuverte;
    const bool sourceOuverte = source->Active();
    destination->DisableControls();
    source->DisableControls();
    // Runs on every exit, normal return or exception, so each DisableControls gets its matching
    // EnableControls. FErreurs is counted whole, so lines left by earlier runs are part of
    // FNbProbleme.
    auto fin = qScopeGuard([&] {
        FNbProbleme = static_cast<int>(FErreurs.size());
        if (!destinationOuverte && destination->Active())
            Refermer(destination);
        if (!sourceOuverte && source->Active())
            Refermer(source);
        destination->EnableControls();
        source->EnableControls();
    });
    source->Open();
    source->CheckBrowseMode();
    source->UpdateCursorPos();
    // Makes the first row filled by RemplirEnregistrement work out the matching fields again, as
    // the datasets or mappings may have changed since the last run.
    MappageActif = false;

    // These two modes return before the mapping and index checks and before the wait window, so
    // they use no mappings and show no progress.
    switch (FMode) {
    case batCopy: CopierAvecStructure(); return;
    case batDelete:
        if (auto* table = qobject_cast<TQELTable*>(destination))
            table->EmptyTable();
        return;
    default: break;
    }
    VerifierMappages();
    if (FMode == batUpdate || FMode == batAppendUpdate)
        VerifierIndexDestination();
    if (!FBarreProgression) {
        Executer(nullptr);
        return;
    }
    TOptionsAttente options;
    options.Texte = QStringLiteral("Traitement des données ...");
    // One step per source record: the append and update loops call Avancer once for each row they
    // read, even when an update finds no match.
    options.ValeurMax = source->RecordCount();
    QelAttente::Executer(options, [this](IProgressionAttente& Progression) { Executer(&Progression); });
}

void TQELBatchMove::Executer(IProgressionAttente* Progression)
{
    if (FMode == batAppend)
        AjouterTout(Progression);
    else
        MettreAJourTout(Progression);
}

// Opens the destination only long enough to look up the field names and leaves it as it was found.
void TQELBatchMove::VerifierMappages()
{
    TQELDataSet* destination = FDestination;
    const bool ouverte = destination->Active();
    destination->Open();
    auto fermer = qScopeGuard([&] {
        if (!ouverte)
            Refermer(destination);
    });
    for (const QString& ligne : std::as_const(FMappings)) {
        const qsizetype egal = ligne.indexOf(u'=');
        if (egal < 0)
            continue;
        // The right part of a mapping is looked up in the source and the left part in the
        // destination.
        for (const auto& [DataSet, Nom] :
             {std::pair{FSource.data(), ligne.mid(egal + 1)}, std::pair{destination, ligne.left(egal)}})
            if (!DataSet->FindField(Nom))
                throw TQELDALException(
                    QStringLiteral("%s: Mappage du BatchMove n'est pas correct. Champ \"%s\" non trouvé."),
                    {FSource->Name(), Nom});
    }
}

void TQELBatchMove::VerifierIndexDestination()
{
    TQELDataSet* destination = FDestination;
    destination->Open();
    // With a single field no index is demanded, since MettreAJourTout then takes that field as the
    // key.
    if (destination->FieldCount() <= 1)
        return;
    const TIndexDefs& index = destination->IndexDefs();
    for (int i = 0; i < index.Count(); ++i) {
        // Only these four flags are compared, so other options do not matter. A primary index
        // passes with or without ixUnique, but one that is also descending or case-insensitive is
        // refused, as is a unique index that is not primary.
        const TIndexOptions options = index[i].Options & (ixPrimary | ixUnique | ixDescending | ixCaseInsensitive);
        if (options == ixPrimary || options == (ixPrimary | ixUnique))
            return;
    }
    throw TQELDALException(QStringLiteral("La destination doit être indexée !"));
}

void TQELBatchMove::CopierValeurChamp(TField* Source, const QString& NomChampDestination, const QString& Valeur)
{
    TQELDataSet* destination = FDestination;
    TField* champ = destination->FindField(NomChampDestination);
    if (!champ)
        return;
    const TFieldType typeSource = Source->DataType();
    const TFieldType typeDestination = champ->DataType();
    // Differing types are accepted only when one side is a whole number: ftString into ftInteger
    // goes on to VerifierEntier. Other mixed pairs leave the field untouched and add nothing to
    // FErreurs.
    if (typeSource != typeDestination && !EstTypeEntier(typeSource) && !EstTypeEntierDestination(typeDestination))
        return;
    const QString texte =
        Source->IsNull() && Valeur.isEmpty() && !EstTypeTexteOuMemo(typeSource) ? QStringLiteral("null") : Valeur;
    try {
        if (EstTypeEntierDestination(typeDestination) || typeDestination == ftAutoInc)
            VerifierEntier(texte);
        TQELDataBase* base = destination->DataBase();
        // The engine does the conversion when there is one; without it the field is set directly,
        // and the word null has to be turned into Clear by hand.
        if (base && base->Moteur()) {
            base->Moteur()->AttribuerValeurChamp(champ, texte);
        } else if (texte == u"null") {
            champ->Clear();
        } else {
            champ->SetAsString(texte);
        }
    } catch (const std::exception& e) {
        // The exception stops here, so the row is still posted with its other fields.
        FErreurs << MessageDe(e);
    }
}

QVariant TQELBatchMove::ValeurVariantChamp(TField* Champ)
{
    switch (Champ->DataType()) {
    case ftString: return Champ->AsString();
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc: return Champ->AsInteger();
    case ftBoolean: return Champ->AsBoolean();
    case ftFloat: return Champ->AsCurrency().ToDouble();
    case ftBCD: return Champ->AsFloat();
    case ftDateTime: return Champ->AsDateTime();
    case ftMemo:
    case ftWideMemo: return Champ->AsString();
    default:
        // The search still runs with an invalid value in this place, and one line is added for
        // each source record.
        FErreurs << Format(QStringLiteral("Champ: \"%s\". Type de champ inexistant !"), {Champ->FieldName()});
        return QVariant();
    }
}

bool TQELBatchMove::TrouverEnregDestination(const QStringList& ChampsSource)
{
    // The limit is tested per record, so a source without rows never raises it. An empty list gets
    // the same message.
    if (ChampsSource.isEmpty() || ChampsSource.size() > 5)
        throw TQELDALException(QStringLiteral("La copie d'enregistrement contient trop de champs !"));
    QVariantList valeurs;
    // The values follow the order of ChampsSource, which MettreAJourTout builds in the order of
    // the index fields; FindKey depends on that match.
    for (const QString& nom : ChampsSource)
        valeurs << ValeurVariantChamp(FSource->FieldByName(nom));
    if (auto* table = qobject_cast<TQELTable*>(FDestination.data()))
        return table->FindKey(valeurs);
    return FDestination->FindKey(valeurs);
}

void TQELBatchMove::RemplirEnregistrement()
{
    TQELDataSet* source = FSource;
    TQELDataSet* destination = FDestination;
    // The first row of a run records, per source field, whether the destination has a field of the
    // same name; later rows reuse the answer instead of searching again.
    if (!MappageActif)
        MappageChampExiste.assign(static_cast<size_t>(source->FieldCount()), false);
    for (int i = 0; i < source->FieldCount(); ++i) {
        TField* champ = source->Fields(i);
        const QString mappe = ChampDestinationMappe(champ->FieldName());
        // A mapped field goes to its mapped destination only, and its cache entry is never read.
        // Unlike in ModifierEnregistrement, unmapped fields are still copied by name when mappings
        // exist.
        if (!mappe.isEmpty()) {
            CopierValeurChamp(champ, mappe, TexteTransfert(champ));
            continue;
        }
        if (!MappageActif)
            MappageChampExiste[static_cast<size_t>(i)] = destination->FindField(champ->FieldName()) != nullptr;
        if (MappageChampExiste[static_cast<size_t>(i)])
            CopierValeurChamp(champ, champ->FieldName(), TexteTransfert(champ));
    }
    MappageActif = true;
}

void TQELBatchMove::AjouterEnregistrement()
{
    FDestination->Append();
    RemplirEnregistrement();
    FDestination->Post();
}

bool TQELBatchMove::InsertionParLotsPossible() const
{
    // On a server base the rows need not pass through the table in memory:
    // the table is read again afterwards. Not while the base mirrors its
    // writes to another one, nor where the destination reacts to its posts.
    auto* table = qobject_cast<TQELTable*>(FDestination.data());
    TQELDataBase* base = table ? table->DataBase() : nullptr;
    TQELDAL* moteur = base ? base->Moteur() : nullptr;
    return moteur && moteur->Genre() == gmMySQL && !moteur->BlocSynchronisationActif() && !table->BeforePost
        && !table->AfterPost && !table->MasterSource();
}

void TQELBatchMove::AjouterParLots(IProgressionAttente* Progression)
{
    // Several hundred kilobytes a statement: the engine's blocks join a few
    // of them, under the server's packet limit even for accented texts.
    constexpr qsizetype TailleLot = 512 * 1024;
    TQELDataSet* source = FSource;
    TQELDataSet* destination = FDestination;
    TQELDAL* moteur = destination->DataBase()->Moteur();
    // The columns and literals of the engine's own single-row insert: the
    // data fields, without the auto-increment the server gives.
    std::vector<TField*> champs;
    QStringList colonnes;
    for (int i = 0; i < destination->FieldCount(); ++i) {
        TField* f = destination->Fields(i);
        if (f->FieldKind() == fkData
            && (f->FieldName() != destination->ChampAutoInc() || destination->ChampAutoIncForce())) {
            champs.push_back(f);
            colonnes << moteur->NomChampMotReserve(f->FieldName());
        }
    }
    const QString entete = QStringLiteral("iNSERT INTO ") + moteur->NomTableMotReserve(destination->NomTable(false))
        + QStringLiteral(" (") + colonnes.join(u',') + QStringLiteral(") VALUES ");
    QString lot;
    // Clearing lot lets the next row start a new statement without a leading comma. An empty lot
    // sends nothing, which covers a source without rows and a last row that had just filled a lot.
    const auto envoyer = [&] {
        if (lot.isEmpty())
            return;
        QString requete = entete + lot;
        lot.clear();
        moteur->AdapterCondition(requete);
        moteur->ExecuterSQL(destination, requete, {});
    };
    for (; !source->Eof(); source->Next()) {
        // The destination's new record serves only as a work area: it is filled and converted, its
        // values are read into the statement, and Cancel then drops it without a post.
        destination->Append();
        RemplirEnregistrement();
        destination->UpdateRecord();
        if (!lot.isEmpty())
            lot += u',';
        lot += u'(';
        bool premier = true;
        for (TField* f : champs) {
            // What a post refuses before the base sees the row.
            if (f->IsNull() && f->Required() && !f->ReadOnly() && f->DataType() != ftAutoInc)
                throw EDatabaseError(QStringLiteral("Le champ '%1' doit avoir une valeur").arg(f->DisplayLabel()));
            if (!premier)
                lot += u',';
            premier = false;
            lot += moteur->ValeurChampVariant(f, f->IsNull() ? QVariant() : f->Value(), true);
        }
        lot += u')';
        destination->Cancel();
        // Tested after a whole row is added, so a statement may pass 524288 characters by part of
        // one row but never cuts a row in two.
        if (lot.size() >= TailleLot)
            envoyer();
        if (Progression)
            Progression->Avancer();
    }
    envoyer();
}

void TQELBatchMove::AjouterTout(IProgressionAttente* Progression)
{
    TQELDataSet* source = FSource;
    TQELDataSet* destination = FDestination;
    source->First();
    destination->Open();
    // Auto-increment is recognised either by the declared field name or by a field of that type;
    // either one makes the destination be read again after success.
    bool autoInc = !destination->ChampAutoInc().isEmpty();
    for (int i = 0; i < destination->FieldCount() && !autoInc; ++i)
        autoInc = destination->Fields(i)->DataType() == ftAutoInc;
    const bool parLots = InsertionParLotsPossible();
    // Holds the whole copy so that the same code runs inside the transaction block or, without a
    // database, on its own.
    auto tout = [&] {
        if (parLots) {
            AjouterParLots(Progression);
            return;
        }
        for (; !source->Eof(); source->Next()) {
            AjouterEnregistrement();
            if (Progression)
                Progression->Avancer();
        }
    };
    TQELDataBase* base = destination->DataBase();
    const auto relire = [&] {
        // The base's cached index table and the destination show the base
        // again, not the rows appended in memory (or, by lots, none). A
        // destination the caller had not opened is closed at the end anyway.
        Refermer(destination);
        if (base)
            base->SupprimerTableIndexEnCache(UpperCase(destination->NomTable()));
        if (FDestinationOuverteAvant)
            destination->Open();
    };
    try {
        if (base)
            base->BlocTransactionnel(tout, autoInc);
        else
            tout();
    } catch (...) {
        // None of the block's rows reached the base.
        if (destination->State() == dsInsert || destination->State() == dsEdit)
            destination->Cancel();
        // Comes after Cancel, so that the half-filled row is gone before the dataset is closed.
        relire();
        throw;
    }
    // The values the server gave, or the rows sent by lots.
    if (autoInc || parLots)
        relire();
}

void TQELBatchMove::MettreAJourTout(IProgressionAttente* Progression)
{
    TQELDataSet* source = FSource;
    TQELDataSet* destination = FDestination;
    if (destination->IndexName().isEmpty())
        return;
    destination->Open();
    QStringList champsCle;
    if (destination->FieldCount() < 2) {
        champsCle << destination->Fields(0)->FieldName();
    } else {
        const int i = destination->IndexDefs().IndexOf(destination->IndexName());
        if (i < 0) {
            FErreurs << Format(QStringLiteral("\"%s\" ne correspond pas à un index !"), {destination->IndexName()});
            return;
        }
        // An index on "CODE;ANNEE" gives two key fields, in that order.
        champsCle = destination->IndexDefs()[i].Fields.split(u';', Qt::SkipEmptyParts);
    }
    const bool avecMappings = !FMappings.isEmpty();
    QStringList champsSource;
    for (const QString& cle : std::as_const(champsCle)) {
        // Once any mapping exists, every key field needs its own line, even when both sides bear
        // the same name.
        const QString nom = avecMappings ? ChampSourceMappe(cle) : cle;
        // Nothing is copied: the reason goes to Erreurs for the caller.
        if (nom.isEmpty()) {
            FErreurs << Format(
                QStringLiteral("TQELBatchMove \"%s\" stoppé car un champ de l'index est non présent dans le mapping !"),
                {objectName()});
            return;
        }
        if (!source->FindField(nom)) {
            FErreurs << Format(
                QStringLiteral("TQELBatchMove \"%s\" stoppé car un champ de l'index de la table source n'existe pas !"),
                {objectName()});
            return;
        }
        champsSource << nom;
    }
    for (source->First(); !source->Eof(); source->Next()) {
        // In batUpdate a source row without a match is skipped; only batAppendUpdate adds it.
        if (TrouverEnregDestination(champsSource))
            ModifierEnregistrement(champsCle);
        else if (FMode == batAppendUpdate)
            AjouterEnregistrement();
        if (Progression)
            Progression->Avancer();
    }
}

void TQELBatchMove::ModifierEnregistrement(const QStringList& ChampsCle)
{
    TQELDataSet* source = FSource;
    TQELDataSet* destination = FDestination;
    const bool avecMappings = !FMappings.isEmpty();
    destination->Edit();
    for (int i = 0; i < source->FieldCount(); ++i) {
        TField* champ = source->Fields(i);
        const QString nom = avecMappings ? ChampDestinationMappe(champ->FieldName()) : champ->FieldName();
        // Key fields are left alone because the record was found by them. With mappings, only
        // mapped fields are updated.
        if (nom.isEmpty() || ChampsCle.contains(nom, Qt::CaseInsensitive) || !destination->FindField(nom))
            continue;
        CopierValeurChamp(champ, nom, TexteTransfert(champ));
    }
    destination->Post();
}

void TQELBatchMove::CopierAvecStructure()
{
    TQELDataSet* source = FSource;
    TQELDataSet* destination = FDestination;
    destination->Close();
    // With the source's indexes: a table is opened by its primary key.
    TQELDataBase* base = destination->DataBase();
    if (!base || !base->Moteur())
        throw TQELDALException(QStringLiteral("Aucun moteur est relié à la base de données \"%s\" !"),
                               {destination->DatabaseName()});
    base->Moteur()->CreerTable(true, source, destination);
    // A local copy drives the loop below, so it does not depend on the source's own definitions
    // after the refresh. When the source has none, they are built from its open fields, which is
    // why this comes before Rafraichir.
    TFieldDefs definitions;
    if (source->FieldDefs().Count() > 0) {
        definitions.Assign(source->FieldDefs());
    } else {
        for (int i = 0; i < source->FieldCount(); ++i) {
            const TField* champ = source->Fields(i);
            definitions.Add(champ->FieldName(), champ->DataType(), champ->Size());
        }
    }
    destination->FieldDefs().Assign(definitions);
    // The refresh closes the datasets of the base, the source among them.
    base->Moteur()->Rafraichir();
    source->Open();
    destination->Open();
    // Fields are paired by the names in definitions, which both tables now share.
    for (source->First(); !source->Eof(); source->Next()) {
        destination->Append();
        for (int i = 0; i < definitions.Count(); ++i) {
            TField* champ = source->FieldByName(definitions[i].Name);
            CopierValeurChamp(champ, champ->FieldName(), TexteTransfert(champ));
        }
        destination->Post();
    }
}
