/*
 * Ties an in-memory table to a logical database and gathers what is needed to write rows back:
 * changed fields, former key values, digests of memos and the highest auto-increment number.
 * EnAlimentation is the central switch: while it is set, rows count as loaded from the base, and
 * changes are not tracked. A refresh closes and reopens the dataset in three steps,
 * DoBeforeRefresh, InternalRefresh and DoAfterRefresh, which share flags and the values of the
 * current row. Changing the filter borrows the loading state through a guard that gives the former
 * state back on leaving.
 */
#include "data/database/QELDataSet.h"

#include "data/journal/QELDALJournal.h"
#include "data/database/QELDataBase.h"
#include "foundation/text/QELHachage.h"

#include <algorithm>

TQELDataSet::TQELDataSet(QObject* Owner) : TQELMemTable(Owner)
{
    SetAutoReposition(true);
}

TQELDataSet::~TQELDataSet() = default;

QString TQELDataSet::NomTable(bool AutoriserPlusieursTables) const
{
    return QString();
}

// ---- Binding --------------------------------------------------------------------

QString TQELDataSet::DatabaseName() const
{
    // A name set on the dataset takes precedence over the name of the database it is bound to.
    if (!FDatabaseName.isEmpty())
        return FDatabaseName;
    return FDataBase ? FDataBase->DatabaseName() : QString();
}

void TQELDataSet::SetDatabaseName(const QString& Nom)
{
    // The name is kept even if no such database exists yet, because DataBase() searches again
    // later. An empty name leaves the present binding in place.
    FDatabaseName = Nom;
    if (!Nom.isEmpty())
        FDataBase = TrouverBaseParNom(Nom);
}

// Resolves the name when the database is first needed and keeps the result, so a dataset can be
// named after a database that is created later.
TQELDataBase* TQELDataSet::DataBase() const
{
    if (!FDataBase && !FDatabaseName.isEmpty())
        FDataBase = TrouverBaseParNom(FDatabaseName);
    return FDataBase.data();
}

// Binds directly and leaves the stored name alone. If one is set, DatabaseName() continues to
// return it.
void TQELDataSet::SetDataBase(TQELDataBase* DataBase)
{
    FDataBase = DataBase;
}

void TQELDataSet::SetListeChampsIgnorerTrimRight(const QStringList& Liste)
{
    FListeChampsIgnorerTrimRight = Liste;
    FListeChampsIgnorerTrimRight.sort(Qt::CaseInsensitive);
}

bool TQELDataSet::IgnorerTrimRightSurChamp(const QString& NomChamp) const
{
    return FListeChampsIgnorerTrimRight.contains(NomChamp, Qt::CaseInsensitive);
}

bool TQELDataSet::EstChampClePrimaire(const QString& NomChamp) const
{
    // Whole names only: with the key CODE_SAL;CODE a field SAL is no key field.
    for (const QString& n : FChampsClePrimaire.split(u';'))
        if (SameText(Trim(n), NomChamp))
            return true;
    return false;
}

void TQELDataSet::CreerTable(TQELDataSet* QELDataSetSource)
{
    TQELDataBase* base = DataBase();
    if (!base || !base->Moteur())
        throw TQELDALException(
            QStringLiteral("Aucun moteur est relié à la base de données \"%1\" !").arg(DatabaseName()));
    base->Moteur()->CreerTable(false, QELDataSetSource, this);
}

// ---- Events ------------------------------------------------------------------------

TEvenementsChamps TQELDataSet::SauverEvenementsChamps(int Drapeaux)
{
    // Handlers are filed under the field name, not the field pointer, since a close may destroy
    // the fields and the next opening create new ones.
    TEvenementsChamps evenements;
    for (int i = 0; i < FieldCount(); ++i) {
        TField* f = Fields(i);
        if (!f->OnChange && !f->OnGetText && !f->OnSetText && !f->OnValidate)
            continue;
        evenements.insert(UpperCase(f->FieldName()),
                          TEvenementsTField{f->OnChange, f->OnGetText, f->OnSetText, f->OnValidate});
        // The bits of Drapeaux choose which handlers are cleared: 1 OnChange, 2 OnGetText, 4
        // OnSetText, 8 OnValidate. With 5, OnChange and OnSetText are cleared. The saved copy
        // holds the four handlers whatever the bits say.
        if (Drapeaux & 1)
            f->OnChange = nullptr;
        if (Drapeaux & 2)
            f->OnGetText = nullptr;
        if (Drapeaux & 4)
            f->OnSetText = nullptr;
        if (Drapeaux & 8)
            f->OnValidate = nullptr;
    }
    return evenements;
}

void TQELDataSet::RestaurerEvenementsChamps(const TEvenementsChamps& Evenements)
{
    for (auto it = Evenements.begin(); it != Evenements.end(); ++it) {
        TField* f = FindField(it.key());
        // A field that did not come back after reopening is passed over, and its handlers are
        // dropped.
        if (!f)
            continue;
        // A handler assigned in the meantime is kept; the saved one fills an empty place.
        if (!f->OnChange)
            f->OnChange = it->OnChange;
        if (!f->OnGetText)
            f->OnGetText = it->OnGetText;
        if (!f->OnSetText)
            f->OnSetText = it->OnSetText;
        if (!f->OnValidate)
            f->OnValidate = it->OnValidate;
    }
}

// One list serves both saving and restoring, so the two cannot drift apart. An event missing here
// would go on firing while the others are disabled. Each name must also exist in
// TEvenementsQELDataSet.
#define QEL_EVENEMENTS_DATASET(X)                                                                                      \
    X(BeforeOpen)                                                                                                      \
    X(AfterOpen) X(BeforeClose) X(AfterClose) X(BeforeInsert) X(AfterInsert) X(BeforeEdit) X(AfterEdit) X(BeforePost)  \
        X(AfterPost) X(BeforeCancel) X(AfterCancel) X(BeforeDelete) X(AfterDelete) X(BeforeScroll) X(AfterScroll)      \
            X(BeforeRefresh) X(AfterRefresh) X(OnCalcFields) X(OnNewRecord) X(OnDeleteError) X(OnEditError)            \
                X(OnPostError) X(OnFilterRecord) X(OnLoadRecord)

std::unique_ptr<TEvenementsQELDataSet> TQELDataSet::DesactiverEvenements()
{
    auto evenements = std::make_unique<TEvenementsQELDataSet>();
// The event is set to null after the move because a moved-from handler has no guaranteed state and
// might still be called.
#define QEL_SAUVER(E)                                                                                                  \
    evenements->E = std::move(E);                                                                                      \
    E = nullptr;
    QEL_EVENEMENTS_DATASET(QEL_SAUVER)
#undef QEL_SAUVER
    evenements->EvenementsChamps = SauverEvenementsChamps(1 | 2 | 4 | 8);
    // RestaurerEvenements acts on sets bearing this mark and ignores others.
    evenements->EvenementsDesactives = true;
    return evenements;
}

// Takes ownership of the saved set, so it can be given back once. A null set does nothing.
void TQELDataSet::RestaurerEvenements(std::unique_ptr<TEvenementsQELDataSet> Evenements)
{
    if (!Evenements || !Evenements->EvenementsDesactives)
        return;
// As with the field handlers, an event assigned while the set was away is not overwritten.
#define QEL_RESTAURER(E)                                                                                               \
    if (!E)                                                                                                            \
        E = std::move(Evenements->E);
    QEL_EVENEMENTS_DATASET(QEL_RESTAURER)
#undef QEL_RESTAURER
    RestaurerEvenementsChamps(Evenements->EvenementsChamps);
}

#undef QEL_EVENEMENTS_DATASET

// ---- Values of the edit -----------------------------------------------------------------

TQELDataBase* TQELDataSet::BaseVerifiee() const
{
    // Separates three failures: no database named, a name that leads to none, and a database
    // without an engine. A caller that gets a result can use its engine without testing it again.
    TQELDataBase* base = DataBase();
    if (!base && Trim(DatabaseName()).isEmpty())
        throw TQELDALException(QStringLiteral("Connexion manquante !"));
    if (!base)
        throw TQELDALException(QStringLiteral("Base de données \"%s\" inconnue !"), {DatabaseName()});
    if (!base->Moteur())
        throw TQELDALException(QStringLiteral("Aucun moteur est relié à la base de données \"%s\" !"), {base->Name()});
    return base;
}

void TQELDataSet::VerifierConnexion() const
{
    // A dataset without a database passes this test; BaseVerifiee is the method that reports that
    // case.
    if (TQELDataBase* base = DataBase(); base && !base->Connected())
        throw TQELDALException(QStringLiteral("La base de données n'est pas connectée !"));
}

// Stores a line of field name and MD5 digest for the memo and blob fields of the current row.
// Large contents can then be compared later without keeping a second copy. It has to run before
// the contents change.
void TQELDataSet::NoterValeursMemo()
{
    ListeValeursChampsMemo.clear();
    for (int i = 0; i < FieldCount(); ++i) {
        TField* f = Fields(i);
        if (f->FieldKind() == fkData && (EstTypeMemo(f->DataType()) || EstTypeBlob(f->DataType())))
            ListeValeursChampsMemo << f->FieldName() + u'=' + QELHachage::MD5(f->AsString());
    }
}

// Computes the digests again and adds fields whose content differs from the noted one to the list
// of changed fields. A name already listed by SetFieldData is not repeated.
void TQELDataSet::AjouterMemosModifies()
{
    for (const QString& ligne : std::as_const(ListeValeursChampsMemo)) {
        // The first equals sign parts the name from the digest, and a field that has disappeared
        // since is skipped.
        const qsizetype egal = ligne.indexOf(u'=');
        TField* f = FindField(ligne.left(egal));
        if (f && QELHachage::MD5(f->AsString()) != ligne.mid(egal + 1)
            && !ListeChampsModifies.contains(f->FieldName(), Qt::CaseInsensitive))
            ListeChampsModifies << f->FieldName();
    }
}

void TQELDataSet::PreparerNouvellesValeurs(bool Forcer)
{
    // Loading and a running post leave the values alone unless Forcer is set; otherwise the post
    // would lose what it is writing.
    if (Forcer || (!EnAlimentation && !PostEnCours)) {
        NouvellesValeurChamps.clear();
        // Bounds 0 to the field count, as the engines index it.
        for (int i = 0; i <= FieldCount(); ++i)
            NouvellesValeurChamps << QVariant();
    }
}

void TQELDataSet::SauverAnciennesValeursCle(bool Forcer)
{
    // Loaded rows need no former key, as they are not being changed.
    if (!Forcer && EnAlimentation)
        return;
    // The values are kept as texts in the order of the key fields. DoBeforeEdit calls this before
    // the first change, so they still identify the row in the base.
    AnciennesValeurClePrimaire.clear();
    for (const QString& n : FChampsClePrimaire.split(u';'))
        if (!Trim(n).isEmpty())
            AnciennesValeurClePrimaire << FieldByName(Trim(n))->AsString();
}

const QStringList& TQELDataSet::ObtenirValeursClePrimaire()
{
    // While rows are being loaded the list from the last call is returned unchanged. The result
    // refers to the member itself, so a later call alters what the caller sees.
    if (EnAlimentation)
        return ListeValeursClePrimaire;
    int i = 0;
    for (const QString& n : FChampsClePrimaire.split(u';')) {
        if (Trim(n).isEmpty())
            continue;
        const QString texte = FieldByName(Trim(n))->AsString();
        if (i < ListeValeursClePrimaire.size())
            ListeValeursClePrimaire[i] = texte;
        else
            ListeValeursClePrimaire << texte;
        // Counts the names used, not the parts of the text, so that a blank part such as the one
        // in "CODE;;JOUR" leaves no gap between the values.
        ++i;
    }
    return ListeValeursClePrimaire;
}

void TQELDataSet::OuvrirMaitre()
{
    // A detail dataset needs its master open to read the linking values. A missing source and a
    // source without a dataset raise the same error.
    TDataSource* source = MasterSource();
    TDataSet* maitre = source ? source->DataSet() : nullptr;
    if (!maitre)
        throw TQELDALException(
            QStringLiteral("Il faut renseigner le dataset pour \"%1\" !").arg(source ? source->Name() : QString()));
    if (!maitre->Active())
        maitre->Open();
}

void TQELDataSet::DebuterTrace()
{
    TempsTrace.start();
}

void TQELDataSet::TracerOuverture(const QString& Detail)
{
    // If DebuterTrace was not called beforehand, the duration is given as 0 instead of a
    // meaningless figure.
    const qint64 ms = TempsTrace.isValid() ? TempsTrace.elapsed() : 0;
    QString methode = ClassName();
    if (!Detail.isEmpty())
        methode += QChar(u'.') + Detail;
    methode += QStringLiteral(" (tps ouverture et mise en memoire)");
    // Seconds and remaining milliseconds are padded with zeros: 2045 ms is written as "02 s 045
    // ms".
    QELDALJournal::Ecrire(methode, Format(QStringLiteral("%.2d s %.3d ms"), {ms / 1000, ms % 1000}));
}

// ---- Change tracking ----------------------------------------------------------------------

void TQELDataSet::SetFieldData(TField* Champ, const QVariant& Stocke)
{
    // Tracking comes before the write because the former key value is still readable at that
    // point. Calculated fields are not tracked, as they have no column to update.
    if (!EnAlimentation && Champ->FieldKind() == fkData) {
        if (State() == dsEdit) {
            // The first change of a field in an edit is the one recorded. A key CODE going from A
            // to B and then to C leaves the single entry CODE=A.
            if (!ListeChampsModifies.contains(Champ->FieldName(), Qt::CaseInsensitive)) {
                ListeChampsModifies << Champ->FieldName();
                ListeChampsModifies.sort(Qt::CaseInsensitive);
                // The value before the first change is the one the base still holds.
                if (EstChampClePrimaire(Champ->FieldName()))
                    ListeChampsClePrimaireModifies << Champ->FieldName() + QChar(u'=') + Champ->AsString();
            }
        } else if (State() == dsInsert) {
            // On SQLite, writing the auto-increment field during an insert marks its value as
            // given by the program. FChampAutoInc is compared as stored, so it has to be in upper
            // case, as the structure's names are.
            TQELDataBase* base = DataBase();
            if (base && base->Moteur() && base->Moteur()->Genre() == gmSQLite && !FChampAutoInc.isEmpty()
                && UpperCase(Champ->FieldName()) == FChampAutoInc)
                FChampAutoIncForce = true;
        }
    }
    // Written with the read-only flag lifted for the write.
    const bool lectureSeule = Champ->ReadOnly();
    Champ->SetReadOnly(false);
    // The flag is put back on both ways out, since a refused value must not leave a read-only
    // field writable.
    try {
        TQELMemTable::SetFieldData(Champ, Stocke);
    } catch (...) {
        Champ->SetReadOnly(lectureSeule);
        throw;
    }
    Champ->SetReadOnly(lectureSeule);
}

// ---- Handlers -------------------------------------------------------------------------------

void TQELDataSet::DoBeforeOpen()
{
    // Narrow memos become wide memos, same name, place and settings.
    for (int i = 0; i < FieldCount(); ++i) {
        TField* ancien = Fields(i);
        if (ancien->DataType() != ftMemo)
            continue;
        // The settings are read from the old field before it is replaced, and the old pointer is
        // not used afterwards.
        auto nouveau = std::make_unique<TWideMemoField>(ancien->FieldName(), ancien->Size());
        nouveau->SetAlignment(ancien->Alignment());
        nouveau->SetDisplayLabel(ancien->DisplayLabel());
        nouveau->SetDisplayWidth(ancien->DisplayWidth());
        nouveau->SetFieldKind(ancien->FieldKind());
        nouveau->SetKeyFields(ancien->KeyFields());
        nouveau->SetLookupCache(ancien->LookupCache());
        nouveau->SetLookupDataSet(ancien->LookupDataSet());
        nouveau->SetLookupKeyFields(ancien->LookupKeyFields());
        nouveau->SetLookupResultField(ancien->LookupResultField());
        nouveau->SetReadOnly(ancien->ReadOnly());
        nouveau->SetRequired(ancien->Required());
        nouveau->SetTag(ancien->Tag());
        nouveau->SetVisible(ancien->Visible());
        RemplacerChamp(ancien, std::move(nouveau));
    }
    // The reopening inside a refresh leaves out the inherited handler, while the steps around it
    // run as for a normal opening.
    if (!FRafraichissementEnCours)
        TQELMemTable::DoBeforeOpen();
    // The field is looked up afresh when opening, so a dataset now reading another table does not
    // keep the former name. A table without an AUTOINC column gives an empty name, which switches
    // off the handling of these numbers below.
    if (ChampAutoIncDepuisStructure())
        if (TQELDataBase* base = DataBase())
            FChampAutoInc = base->ObtenirChampAutoInc(NomTable(false));
}

void TQELDataSet::DoBeforeClose()
{
    // Opens an internal operation that DoAfterClose ends. The two calls have to stay paired.
    DebutOperationInterne();
    TQELMemTable::DoBeforeClose();
    if (TQELDataBase* base = DataBase())
        base->RetirerQELDataSet(this);
}

void TQELDataSet::DoAfterClose()
{
    TQELMemTable::DoAfterClose();
    // Fields that are not persistent are destroyed, so the next opening can create others.
    // FIndexAVerifier then asks InternalOpen to compare the kept index definitions with them.
    if (!FChampsPersistantsExiste) {
        // The definitions stay, so that an index the program added (and may
        // have selected by name) is there again when the same fields come back.
        DetruireChamps();
        FIndexAVerifier = true;
        FChampsPersistantsExiste = true;
    }
    // The position is forgotten, since the field may stand elsewhere after the next opening.
    PosChampAutoInc = -1;
    FinOperationInterne();
}

void TQELDataSet::InternalOpen()
{
    // Removes definitions that name a field no longer present, before the inherited opening works
    // with them. The check runs once after fields were destroyed.
    if (FIndexAVerifier) {
        FIndexAVerifier = false;
        TIndexDefs& defs = IndexDefs();
        // Runs backwards because a deletion moves the later entries down. Going forwards, the
        // entry after a deleted one would be skipped.
        for (int i = defs.Count() - 1; i >= 0; --i) {
            const QStringList champs = defs[i].Fields.split(u';', Qt::SkipEmptyParts);
            // A definition without field names passes the test and stays, since all_of is true for
            // an empty list.
            if (!std::all_of(champs.begin(), champs.end(), [&](const QString& c) { return FindField(Trim(c)); }))
                defs.Delete(i);
        }
    }
    TQELMemTable::InternalOpen();
}

void TQELDataSet::DoBeforeEdit()
{
    // New values are emptied and the former key is saved before the inherited handler, so that
    // code running there already finds both prepared.
    PreparerNouvellesValeurs(false);
    SauverAnciennesValeursCle(false);
    TQELMemTable::DoBeforeEdit();
}

void TQELDataSet::DoBeforeInsert()
{
    // No former key is saved for an insert, as the new row does not exist in the base yet.
    PreparerNouvellesValeurs(false);
    TQELMemTable::DoBeforeInsert();
}

void TQELDataSet::DoBeforePost()
{
    // Rows entered by the program take the inherited path. Loaded rows skip it and merely raise
    // the auto-increment maximum.
    if (!EnAlimentation) {
        TQELMemTable::DoBeforePost();
        return;
    }
    // Rows loaded from the base: later inserts continue after their numbers.
    if (!FChampAutoInc.isEmpty())
        if (TField* f = FindField(FChampAutoInc); f && !f->IsNull() && f->AsLargeInt() > AutoIncMax())
            SetAutoIncMax(f->AsLargeInt());
}

bool TQELDataSet::AjoutDirectPossible()
{
    // A row may bypass the normal insert during loading, and then only if the memory table agrees
    // too.
    return EnAlimentation && TQELMemTable::AjoutDirectPossible();
}

bool TQELDataSet::AjouterLigneChargee(TLigneMem& Valeurs)
{
    // The row is brought to one place per field first, so that the index of the auto-increment
    // field lies within it.
    Valeurs.Redimensionner(static_cast<size_t>(FieldCount()));
    // As DoBeforePost does for loaded rows.
    const qint64 autoIncAvant = AutoIncMax();
    if (!FChampAutoInc.isEmpty())
        if (const TField* f = FindField(FChampAutoInc)) {
            const QVariant v = Valeurs[static_cast<size_t>(f->Index())];
            // The maximum is raised but not lowered: from 40, a loaded 57 gives 57, while a loaded
            // 12 or a null changes nothing.
            if (!v.isNull() && v.toLongLong() > AutoIncMax())
                SetAutoIncMax(v.toLongLong());
        }
    if (TQELMemTable::AjouterLigneChargee(Valeurs))
        return true;
    // A row the memory table did not accept must not count, so the former maximum returns.
    SetAutoIncMax(autoIncAvant);
    return false;
}

void TQELDataSet::DoAfterCancel()
{
    TQELMemTable::DoAfterCancel();
    // A cancelled edit must leave no trace. A name still listed here would count as changed in the
    // next edit, and SetFieldData would then not record its former key value.
    ListeChampsModifies.clear();
    ListeChampsClePrimaireModifies.clear();
    FChampAutoIncForce = false;
}

void TQELDataSet::DoOnNewRecord()
{
    // Text fields without a default start as empty texts instead of null. This precedes the
    // inherited handler, which can therefore replace them. A default expression of NULL is not
    // empty, so such a field stays null.
    if (!EnAlimentation)
        for (int i = 0; i < FieldCount(); ++i) {
            TField* f = Fields(i);
            if ((f->DataType() == ftString || f->DataType() == ftWideString) && f->FieldKind() == fkData
                && f->DefaultExpression().isEmpty() && f->IsNull())
                f->SetAsString(QString());
        }
    TQELMemTable::DoOnNewRecord();
    // Cleared last, because default values written during the insert may have set the mark in
    // SetFieldData. From here on it stands for values written afterwards.
    FChampAutoIncForce = false;
}

// ---- Refresh ------------------------------------------------------------------------------------

QString TQELDataSet::ChampsPourRetrouver() const
{
    // Gathers the data fields by which the current row is found again, joined as in "CODE;NOM".
    // Memos and blobs are left out because they are costly and unsuited to comparison, calculated
    // fields because they are not stored.
    QStringList noms;
    for (int i = 0; i < FieldCount(); ++i) {
        const TField* f = Fields(i);
        if (f->FieldKind() == fkData && !EstTypeMemo(f->DataType()) && !EstTypeBlob(f->DataType()))
            noms << f->FieldName();
    }
    return noms.join(u';');
}

void TQELDataSet::RetrouverApresRafraichissement()
{
    // Locate takes a plain value for one field and a list for several, hence the two forms. An
    // empty result has no row to look for.
    if (!IsEmpty() && !ChampsLocate.isEmpty())
        Locate(ChampsLocate, Arr.size() == 1 ? Arr.first() : QVariant(Arr));
}

void TQELDataSet::DoBeforeRefresh()
{
    CheckActive();
    TQELMemTable::DoBeforeRefresh();
    // Tells the two later steps whether this method really started a refresh. If not, they leave
    // the dataset alone.
    FRafraichissementIci = false;
    if (EnAlimentation)
        return;
    FRafraichissementEnCours = true;
    FRafraichissementIci = true;
    try {
        // Settles a pending edit, which may fail. In that case only the flags are undone, as the
        // internal operation has not begun yet.
        CheckBrowseMode();
    } catch (...) {
        FRafraichissementEnCours = false;
        FRafraichissementIci = false;
        throw;
    }
    // From here on the ways out of the refresh pass through TerminerRafraichissement, which ends
    // this operation.
    DebutOperationInterne();
}

void TQELDataSet::TerminerRafraichissement()
{
    // Common end for success and failure: drops the saved row values, closes the internal
    // operation and lowers both flags.
    Arr.clear();
    FinOperationInterne();
    FRafraichissementEnCours = false;
    FRafraichissementIci = false;
}

void TQELDataSet::InternalRefresh()
{
    if (!FRafraichissementIci)
        return;
    // Names and values are taken while the row is still readable. They do not refer to field
    // objects, so they survive the destruction of the fields on closing.
    ChampsLocate = ChampsPourRetrouver();
    if (Trim(ChampsLocate).isEmpty()) {
        TerminerRafraichissement();
        throw TQELDALException(
            QStringLiteral("Rafraichissement impossible! Aucun champ identifié pour la recherche d'enregistrement !"));
    }
    Arr.clear();
    for (TField* f : GetFieldList(ChampsLocate))
        Arr << f->Value();
    // Keeps bound controls from following the close and reopen. When this method succeeds they
    // stay disabled until DoAfterRefresh enables them; its error paths do so themselves.
    DisableControls();
    try {
        AvantRechargement();
    } catch (...) {
        EnableControls();
        TerminerRafraichissement();
        throw;
    }
    // The program should not see the close and reopen as such, so its events are silenced around
    // them. AvantRechargement still runs with the events in place.
    auto evenements = DesactiverEvenements();
    try {
        Close();
        Open();
    } catch (...) {
        // Handlers are given back by field name, so newly created fields get theirs even when the
        // reopening failed midway.
        RestaurerEvenements(std::move(evenements));
        EnableControls();
        TerminerRafraichissement();
        throw;
    }
    RestaurerEvenements(std::move(evenements));
}

void TQELDataSet::DoAfterRefresh()
{
    TQELMemTable::DoAfterRefresh();
    if (!FRafraichissementIci)
        return;
    // The scroll events wait while the record is found again.
    TDataSetNotifyEvent avant = std::move(BeforeScroll), apres = std::move(AfterScroll);
    BeforeScroll = nullptr;
    AfterScroll = nullptr;
    // A failing search must still return the scroll events, enable the controls and end the
    // refresh before the error travels on.
    try {
        RetrouverApresRafraichissement();
    } catch (...) {
        BeforeScroll = std::move(avant);
        AfterScroll = std::move(apres);
        EnableControls();
        TerminerRafraichissement();
        throw;
    }
    // The scroll events return before the controls are enabled, so that the updates this causes
    // find the program's handlers in place.
    BeforeScroll = std::move(avant);
    AfterScroll = std::move(apres);
    EnableControls();
    TerminerRafraichissement();
}

// ---- Filter and count ----------------------------------------------------------------------------

namespace {

// While the filter changes: the refresh events held back, the dataset marked
// as being filled and read-only ignored; all given back on leaving.
class TGardeFiltrage
{
public:
    // The former state is captured in the initialisers, before the body changes the same members
    // of the dataset.
    explicit TGardeFiltrage(TQELDataSet& D)
        : FD(D), FAvant(std::move(D.BeforeRefresh)), FApres(std::move(D.AfterRefresh)), FAlimentation(D.EnAlimentation),
          FIgnorer(D.IgnoreReadOnly())
    {
        D.BeforeRefresh = nullptr;
        D.AfterRefresh = nullptr;
        D.EnAlimentation = true;
    }
    // Runs on errors as well, so a filter that fails does not leave the dataset marked as loading,
    // which would stop the tracking of later changes.
    ~TGardeFiltrage()
    {
        FD.SetIgnoreReadOnly(FIgnorer);
        FD.EnAlimentation = FAlimentation;
        FD.BeforeRefresh = std::move(FAvant);
        FD.AfterRefresh = std::move(FApres);
    }
    // Copying is ruled out because each copy would restore the state in turn, the later one with
    // handlers already moved away.
    TGardeFiltrage(const TGardeFiltrage&) = delete;
    TGardeFiltrage& operator=(const TGardeFiltrage&) = delete;
    // Lets SetFiltered return to the former loading state for the time of a post.
    bool AlimentationAvant() const { return FAlimentation; }

private:
    TQELDataSet& FD;
    TDataSetNotifyEvent FAvant, FApres;
    bool FAlimentation;
    bool FIgnorer;
};

} // namespace

void TQELDataSet::SetFiltered(bool Filtre)
{
    // A closed dataset, or a filter already in the wanted state, disturbs no row, so neither guard
    // nor post is needed.
    if (!Active() || Filtre == Filtered()) {
        TQELMemTable::SetFiltered(Filtre);
        return;
    }
    TGardeFiltrage garde(*this);
    if (State() == dsEdit || State() == dsInsert) {
        // The current row may vanish under the filter, so an open edit is settled first: posted if
        // something changed, cancelled if not.
        if (Modified()) {
            // The pending edit is written as any post: tracked.
            EnAlimentation = garde.AlimentationAvant();
            // If this fails, the filter stays as it was and the guard puts the former state back.
            Post();
            EnAlimentation = true;
        } else {
            Cancel();
        }
    } else if (State() == dsSetKey) {
        // Leaves key entry before the filter changes.
        Post();
    }
    // No restoring line is needed, as the guard's destructor returns the former setting.
    SetIgnoreReadOnly(true);
    TQELMemTable::SetFiltered(Filtre);
}

void TQELDataSet::SetFilterText(const QString& Texte)
{
    if (!Active()) {
        TQELMemTable::SetFilterText(Texte);
        return;
    }
    // Changing the text of an open dataset needs the same guarded state as switching the filter,
    // but no edit is posted or cancelled here.
    TGardeFiltrage garde(*this);
    SetIgnoreReadOnly(true);
    TQELMemTable::SetFilterText(Texte);
}

void TQELDataSet::CheckActive()
{
    // Replaces the general check with an error that names the dataset. GetRecordCount and
    // DoBeforeRefresh rely on it.
    if (!Active())
        throw TQELDALException(
            QStringLiteral("%1: Impossible d'effectuer cette opération sur un ensemble de données fermé !")
                .arg(NomPourMessage()));
}

int TQELDataSet::GetRecordCount()
{
    // Counting a closed dataset is an error here, so callers cannot mistake it for an empty one.
    CheckActive();
    return TQELMemTable::GetRecordCount();
}
