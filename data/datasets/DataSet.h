#pragma once
// The dataset contract every dataset of the program follows: fields, states
// (browse, edit, insert, set-key ...), the editing cycle with its events, and
// the cursor operations. The storage, the indexes and the searches belong to
// the memory table (QELMemTable.h), the only storage the program has.

#include "data/datasets/Field.h"
#include "foundation/runtime/Exception.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TDataSet;
class TDataSource;

// Failures of dataset operations (closed dataset, wrong state, key violation...).
class EDatabaseError : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EDatabaseError"); }
};

enum TDataSetState
{
    dsInactive,
    dsBrowse,
    dsEdit,
    dsInsert,
    dsSetKey,
    dsCalcFields,
    dsFilter,
    dsOpening
};
enum TDataAction
{
    daFail,
    daAbort,
    daRetry
};
enum TDataEvent
{
    deFieldChange,
    deRecordChange,
    deDataSetChange,
    deDataSetScroll,
    deLayoutChange,
    deUpdateRecord,
    deUpdateState,
    deCheckBrowseMode
};

enum TLocateOption
{
    loCaseInsensitive = 1,
    loPartialKey = 2
};
using TLocateOptions = int;
enum TFilterOption
{
    foCaseInsensitive = 1,
    foNoPartialCompare = 2
};
using TFilterOptions = int;

// A bookmark names one record for as long as it exists; 0 names none.
using TBookmark = quint64;

using TDataSetNotifyEvent = std::function<void(TDataSet&)>;
using TFilterRecordEvent = std::function<void(TDataSet&, bool& Accept)>;
using TDataSetErrorEvent = std::function<void(TDataSet&, const std::exception& E, TDataAction& Action)>;

class TDataSet : public QObject
{
    Q_OBJECT

public:
    explicit TDataSet(QObject* Owner = nullptr);
    ~TDataSet() override;

    QString Name() const { return objectName(); }
    void SetName(const QString& Nom) { setObjectName(Nom); }
    // The name messages use: the component name, else the class name.
    QString NomPourMessage() const;
    virtual QString ClassName() const { return QStringLiteral("TDataSet"); }

    // ---- Fields ------------------------------------------------------------
    TFieldDefs& FieldDefs() { return FFieldDefs; }
    const TFieldDefs& FieldDefs() const { return FFieldDefs; }
    int FieldCount() const { return static_cast<int>(FFields.size()); }
    TField* Fields(int Index) const;
    TField* FindField(const QString& Nom) const;
    // Raises "%s: Champ '%s' non trouvé." with the dataset's name.
    TField* FieldByName(const QString& Nom) const;
    QStringList FieldNames() const;
    // The fields named in a ';'-separated list, in that order (raises for an unknown name).
    std::vector<TField*> GetFieldList(const QString& Noms) const;
    QVariant FieldValue(const QString& Nom) const;
    void SetFieldValue(const QString& Nom, const QVariant& Valeur);
    // Adds a field at the end (the dataset owns it); the dataset must be closed.
    TField* AjouterChamp(std::unique_ptr<TField> Champ);
    // Adds a field of the class serving the type.
    TField* AjouterChamp(TFieldType Type, const QString& Nom, int Taille = 0, TFieldKind Genre = fkData);
    // Replaces a field by another at the same position; the old one is freed.
    void RemplacerChamp(TField* Ancien, std::unique_ptr<TField> Nouveau);
    void SupprimerChamp(TField* Champ);
    void DetruireChamps();
    // Fields were created from the definitions at open (no persistent fields).
    bool DefaultFields() const { return FDefaultFields; }

    // ---- State -------------------------------------------------------------
    bool Active() const { return FEtat != dsInactive; }
    void SetActive(bool Actif);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState State() const { return FEtat; }
    bool Modified() const { return FModifie; }
    bool ReadOnly() const { return FReadOnly; }
    virtual void SetReadOnly(bool LectureSeule) { FReadOnly = LectureSeule; }
    bool CanModify() const { return !FReadOnly; }
    bool AutoCalcFields() const { return FAutoCalcFields; }
    void SetAutoCalcFields(bool Auto) { FAutoCalcFields = Auto; }
    // Writing into read-only fields is allowed while this is set.
    bool IgnoreReadOnly() const { return FIgnoreReadOnly; }
    void SetIgnoreReadOnly(bool Ignorer) { FIgnoreReadOnly = Ignorer; }

    // ---- Cursor --------------------------------------------------------------
    virtual void First() = 0;
    virtual void Last() = 0;
    virtual void Next() = 0;
    virtual void Prior() = 0;
    virtual int MoveBy(int Distance) = 0;
    virtual bool Eof() = 0;
    virtual bool Bof() = 0;
    virtual bool IsEmpty() = 0;
    int RecordCount() { return GetRecordCount(); }
    // 1-based position of the active record among the visible ones, -1 when none.
    virtual int RecNo() = 0;
    virtual void SetRecNo(int Numero) = 0;

    // ---- Editing ---------------------------------------------------------
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    // Posts a modified record being edited, cancels an unmodified one, ends set-key.
    void CheckBrowseMode();
    void Refresh();
    // Appends a record with these values in field order (a null leaves the field empty).
    void AppendRecord(const QVariantList& Valeurs);
    // Sends a pending edit of the controls; here only the calculated fields.
    void UpdateRecord();

    // ---- Searches and bookmarks (the memory table serves them) ---------------
    virtual bool Locate(const QString& Champs, const QVariant& Valeurs, TLocateOptions Options = 0) = 0;
    virtual QVariant Lookup(const QString& ChampsCle, const QVariant& Valeurs, const QString& ChampsResultat) = 0;
    virtual TBookmark GetBookmark() = 0;
    virtual void GotoBookmark(TBookmark Signet) = 0;
    virtual bool BookmarkValid(TBookmark Signet) = 0;
    // Positions without moving the display; kept for callers written against it.
    virtual void UpdateCursorPos() { }
    virtual void CursorPosChanged() { }
    virtual void Resync() { }

    // ---- Filter ------------------------------------------------------------
    const QString& Filter() const { return FFilter; }
    virtual void SetFilterText(const QString& Texte);
    void SetFilter(const QString& Texte) { SetFilterText(Texte); }
    bool Filtered() const { return FFiltered; }
    virtual void SetFiltered(bool Filtre);
    TFilterOptions FilterOptions() const { return FFilterOptions; }
    virtual void SetFilterOptions(TFilterOptions Options);

    // ---- Display controls -------------------------------------------------
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDesactivationControles > 0; }
    bool AUneSource() const { return !FDataSources.empty(); }

    // ---- Events --------------------------------------------------------------
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent BeforeRefresh, AfterRefresh, OnCalcFields, OnNewRecord;
    TDataSetErrorEvent OnDeleteError, OnEditError, OnPostError;
    TFilterRecordEvent OnFilterRecord;

    // Called on the source of LoadFromDataSet before it is read.
    virtual void CheckLoadFromDataSet() { }
    // Raises unless the dataset is open.
    virtual void CheckActive();
    // Raises while the dataset is open (its fields are fixed then).
    void CheckInactive();

    // ---- Used by fields and data sources -------------------------------------
    // The stored value of a field for the record the state designates.
    QVariant LireValeurStockee(const TField* Champ);
    // Writes a value (already in the field's stored form).
    virtual void SetFieldData(TField* Champ, const QVariant& Stocke);
    void EnregistrerDataSource(TDataSource* Source);
    void RetirerDataSource(TDataSource* Source);
    void DataEvent(TDataEvent Evenement, TField* Champ = nullptr);
    virtual int GetRecordCount() = 0;

    // The field's position, or -1.
    int IndexDuChamp(const TField* Champ) const;
    void DeplacerChamp(TField* Champ, int Position);

protected:
    // Event slots, each overridable by descendants that add behaviour.
    virtual void DoBeforeOpen();
    virtual void DoAfterOpen();
    virtual void DoBeforeClose();
    virtual void DoAfterClose();
    virtual void DoBeforeInsert();
    virtual void DoAfterInsert();
    virtual void DoBeforeEdit();
    virtual void DoAfterEdit();
    virtual void DoBeforePost();
    virtual void DoAfterPost();
    virtual void DoBeforeCancel();
    virtual void DoAfterCancel();
    virtual void DoBeforeDelete();
    virtual void DoAfterDelete();
    virtual void DoBeforeScroll();
    virtual void DoAfterScroll();
    virtual void DoBeforeRefresh();
    virtual void DoAfterRefresh();
    virtual void DoOnNewRecord();
    virtual void DoOnCalcFields();

    // Storage operations of the concrete dataset.
    virtual void InternalOpen() = 0;
    virtual void InternalClose() = 0;
    // The active record's values into the edit buffer.
    virtual void InternalEdit() = 0;
    // A new record begins (Append: at the end, else before the active one).
    virtual void InternalInsert(bool EnFin) = 0;
    virtual void InternalPost() = 0;
    virtual void InternalCancel() = 0;
    virtual void InternalDelete() = 0;
    virtual void InternalRefresh() { }
    // Stored value of the record being browsed, filtered or calculated.
    virtual QVariant ValeurEnregistrement(int Index) = 0;
    // Reads of a field go through here first (deferred loads).
    virtual void GetFieldData(const TField* Champ) { }
    // The dataset's own reaction to a change of the field list.
    virtual void ChampsModifies() { }
    // The set-key state ends (Valider: by Post rather than Cancel).
    virtual void FinEditionCle(bool Valider) { }
    // Changes the state without any event (filtering and loading).
    TDataSetState EchangerEtat(TDataSetState Etat)
    {
        const TDataSetState ancien = FEtat;
        FEtat = Etat;
        return ancien;
    }

    // Computes the calculated and lookup fields over these values.
    void CalculerChamps(std::vector<QVariant>& Valeurs);
    bool ADesChampsCalcules() const { return FNbChampsCalcules > 0; }
    void CreerChampsDepuisDefinitions();
    void SetState(TDataSetState Etat);
    void SetModified(bool Modifie) { FModifie = Modifie; }
    void VerifierNonLectureSeule();
    void VerifierModeEdition(const TField* Champ);
    void ExecuterAvecErreur(const TDataSetErrorEvent& Gestionnaire, const std::function<void()>& Action);

    std::vector<QVariant> FTampon;                  // the record being edited or inserted
    std::vector<QVariant> FTamponCle;               // the key being set (set-key state)
    std::vector<QVariant>* FTamponCalcul = nullptr; // values under calculation
    bool FEnFin = false;                            // the insert is an append

private:
    void VerifierChampsRequis();
    void DebuterInsertion(bool EnFin);

    TFieldDefs FFieldDefs;
    std::vector<std::unique_ptr<TField>> FFields;
    TDataSetState FEtat = dsInactive;
    bool FModifie = false;
    bool FReadOnly = false;
    bool FAutoCalcFields = true;
    bool FIgnoreReadOnly = false;
    bool FDefaultFields = false;
    QString FFilter;
    bool FFiltered = false;
    TFilterOptions FFilterOptions = 0;
    int FDesactivationControles = 0;
    bool FChangementDiffere = false;
    int FNbChampsCalcules = 0;
    std::vector<QPointer<TDataSource>> FDataSources;
};
