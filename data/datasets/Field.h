#pragma once
// Fields of the program's datasets: one object per column, giving typed
// access to the value of the dataset's active record (a real null included),
// with the conversions the data layer relies on (text in the fixed French
// formats, numbers, dates as TDateTime). Field definitions describe columns
// before the fields exist.

#include "foundation/runtime/FieldType.h"
#include "foundation/runtime/SysUtils.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TDataSet;
class TField;

enum TFieldKind
{
    fkData,
    fkCalculated,
    fkLookup,
    fkInternalCalc
};
enum TAlignment
{
    taLeftJustify,
    taRightJustify,
    taCenter
};

using TFieldNotifyEvent = std::function<void(TField&)>;
using TFieldGetTextEvent = std::function<void(TField&, QString& Texte, bool DisplayText)>;
using TFieldSetTextEvent = std::function<void(TField&, const QString& Texte)>;

// Date and time values travel in variants as QDateTime carrying the wall-clock
// date and time (held in UTC, so that no daylight-saving gap can shift them).
QVariant VariantDepuisDateHeure(TDateTime Valeur);
// A QDateTime, QDate or QTime variant as TDateTime; numbers are taken as days.
TDateTime DateHeureDepuisVariant(const QVariant& Valeur);

class TField
{
public:
    TField(TFieldType Type, const QString& Nom, int Taille = 0);
    virtual ~TField();
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    // ---- Description ---------------------------------------------------
    const QString& FieldName() const { return FFieldName; }
    void SetFieldName(const QString& Nom);
    QString DisplayLabel() const { return FDisplayLabel.isEmpty() ? FFieldName : FDisplayLabel; }
    void SetDisplayLabel(const QString& Libelle) { FDisplayLabel = Libelle; }
    TFieldType DataType() const { return FDataType; }
    TFieldKind FieldKind() const { return FFieldKind; }
    void SetFieldKind(TFieldKind Genre) { FFieldKind = Genre; }
    bool Calculated() const { return FFieldKind == fkCalculated || FFieldKind == fkInternalCalc; }
    bool Lookup() const { return FFieldKind == fkLookup; }
    int Size() const { return FSize; }
    void SetSize(int Taille) { FSize = Taille; }
    bool Required() const { return FRequired; }
    void SetRequired(bool Requis) { FRequired = Requis; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool LectureSeule) { FReadOnly = LectureSeule; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Visible) { FVisible = Visible; }
    int DisplayWidth() const;
    void SetDisplayWidth(int Largeur) { FDisplayWidth = Largeur; }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Alignement) { FAlignment = Alignement; }
    int Tag() const { return FTag; }
    void SetTag(int Tag) { FTag = Tag; }
    const QString& DefaultExpression() const { return FDefaultExpression; }
    void SetDefaultExpression(const QString& Expression) { FDefaultExpression = Expression; }

    // Lookup fields: the value of LookupResultField in LookupDataSet at the
    // record whose LookupKeyFields equal this dataset's KeyFields.
    const QString& KeyFields() const { return FKeyFields; }
    void SetKeyFields(const QString& Champs) { FKeyFields = Champs; }
    TDataSet* LookupDataSet() const;
    void SetLookupDataSet(TDataSet* DataSet);
    const QString& LookupKeyFields() const { return FLookupKeyFields; }
    void SetLookupKeyFields(const QString& Champs) { FLookupKeyFields = Champs; }
    const QString& LookupResultField() const { return FLookupResultField; }
    void SetLookupResultField(const QString& Champ) { FLookupResultField = Champ; }
    bool LookupCache() const { return FLookupCache; }
    void SetLookupCache(bool Cache) { FLookupCache = Cache; }

    // Position among the dataset's fields (0-based) and physical number (1-based).
    int Index() const { return FIndex; }
    void SetIndex(int Position);
    int FieldNo() const { return FIndex + 1; }
    TDataSet* DataSet() const { return FDataSet; }

    // ---- Values of the active record --------------------------------------
    bool IsNull() const;
    void Clear();
    // The value as a variant: null, QString, int, qlonglong, bool, double,
    // QDateTime (date types) or QByteArray (blobs).
    QVariant Value() const;
    void SetValue(const QVariant& Valeur);
    QVariant AsVariant() const { return Value(); }
    void SetAsVariant(const QVariant& Valeur) { SetValue(Valeur); }

    QString AsString() const { return GetAsString(); }
    void SetAsString(const QString& Valeur) { SetAsStringImpl(Valeur); }
    int AsInteger() const { return GetAsInteger(); }
    void SetAsInteger(int Valeur);
    qint64 AsLargeInt() const { return GetAsLargeInt(); }
    void SetAsLargeInt(qint64 Valeur);
    double AsFloat() const { return GetAsFloat(); }
    void SetAsFloat(double Valeur);
    ::Currency AsCurrency() const { return GetAsCurrency(); }
    void SetAsCurrency(::Currency Valeur);
    bool AsBoolean() const { return GetAsBoolean(); }
    void SetAsBoolean(bool Valeur);
    TDateTime AsDateTime() const { return GetAsDateTime(); }
    void SetAsDateTime(TDateTime Valeur);
    QByteArray AsBytes() const;
    void SetAsBytes(const QByteArray& Valeur);

    // Text for editing (OnGetText with DisplayText false) and for display.
    QString Text() const;
    void SetText(const QString& Texte);
    QString DisplayText() const;

    // ---- Events ----------------------------------------------------------
    TFieldNotifyEvent OnChange;
    TFieldGetTextEvent OnGetText;
    TFieldSetTextEvent OnSetText;
    TFieldNotifyEvent OnValidate;

    // ---- Storage (used by the datasets) ------------------------------------
    // Converts a variant to the form this field stores; raises EConvertError
    // when the value does not fit the type. Null stays null.
    QVariant ConvertirPourStockage(const QVariant& Valeur) const;
    // The stored form of a value as the variant callers see (dates).
    QVariant StockageVersVariant(const QVariant& Stocke) const;
    // The text of a stored value (AsString's rule).
    QString TexteDeStockage(const QVariant& Stocke) const;

    // The storage form for a field type (QMetaType id).
    static int TypeStockage(TFieldType Type);
    // Whether ConvertirPourStockage gives back unchanged any non-null value
    // of that QMetaType id (no bounds, no date rounding): such a value can
    // be stored as it is.
    bool StockeTelQuel(int Type) const;

protected:
    virtual QString GetAsString() const;
    virtual int GetAsInteger() const;
    virtual qint64 GetAsLargeInt() const;
    virtual double GetAsFloat() const;
    virtual ::Currency GetAsCurrency() const;
    virtual bool GetAsBoolean() const;
    virtual TDateTime GetAsDateTime() const;
    virtual void SetAsStringImpl(const QString& Valeur);

    // The raw stored value of the active record (null when there is none).
    QVariant Stocke() const;
    [[noreturn]] void ErreurAcces(const QString& NomType) const;
    // A stored value as a whole number (0 when null); NomType names the
    // access refused for dates and other kinds.
    qint64 EntierDe(const QVariant& Valeur, const QString& NomType) const;

private:
    friend class TDataSet;
    TDataSet* FDataSet = nullptr;
    int FIndex = -1;
    QString FFieldName;
    QString FDisplayLabel;
    TFieldType FDataType;
    TFieldKind FFieldKind = fkData;
    int FSize = 0;
    bool FRequired = false;
    bool FReadOnly = false;
    bool FVisible = true;
    int FDisplayWidth = -1;
    TAlignment FAlignment = taLeftJustify;
    int FTag = 0;
    QString FDefaultExpression;
    QString FKeyFields;
    QPointer<TDataSet> FLookupDataSet;
    QString FLookupKeyFields;
    QString FLookupResultField;
    bool FLookupCache = false;
};

// The concrete field classes only fix the data type; the SQLite engine's
// variants override the conversions they read differently.
#define QEL_CLASSE_CHAMP(Classe, Type)                                                                                 \
    class Classe : public TField                                                                                       \
    {                                                                                                                  \
    public:                                                                                                            \
        explicit Classe(const QString& Nom = QString(), int Taille = 0) : TField(Type, Nom, Taille) { }                \
    };
QEL_CLASSE_CHAMP(TStringField, ftString)
QEL_CLASSE_CHAMP(TWideStringField, ftWideString)
QEL_CLASSE_CHAMP(TSmallintField, ftSmallint)
QEL_CLASSE_CHAMP(TIntegerField, ftInteger)
QEL_CLASSE_CHAMP(TWordField, ftWord)
QEL_CLASSE_CHAMP(TAutoIncField, ftAutoInc)
QEL_CLASSE_CHAMP(TLargeintField, ftLargeint)
QEL_CLASSE_CHAMP(TBooleanField, ftBoolean)
QEL_CLASSE_CHAMP(TFloatField, ftFloat)
QEL_CLASSE_CHAMP(TCurrencyField, ftCurrency)
QEL_CLASSE_CHAMP(TBCDField, ftBCD)
QEL_CLASSE_CHAMP(TDateField, ftDate)
QEL_CLASSE_CHAMP(TTimeField, ftTime)
QEL_CLASSE_CHAMP(TDateTimeField, ftDateTime)
QEL_CLASSE_CHAMP(TBlobField, ftBlob)
QEL_CLASSE_CHAMP(TMemoField, ftMemo)
QEL_CLASSE_CHAMP(TWideMemoField, ftWideMemo)
QEL_CLASSE_CHAMP(TGuidField, ftGuid)
#undef QEL_CLASSE_CHAMP

// A new field of the class that serves a data type; raises for a type no
// field class serves.
std::unique_ptr<TField> CreerChampPourType(TFieldType Type, const QString& Nom, int Taille);

// ---- Field definitions -------------------------------------------------------

struct TFieldDef
{
    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;
    bool Required = false;
};

class TFieldDefs
{
public:
    TFieldDef& Add(const QString& Nom, TFieldType Type, int Taille = 0, bool Requis = false);
    void Clear() { FDefs.clear(); }
    int Count() const { return static_cast<int>(FDefs.size()); }
    const TFieldDef& operator[](int i) const { return FDefs.at(static_cast<size_t>(i)); }
    TFieldDef& operator[](int i) { return FDefs.at(static_cast<size_t>(i)); }
    // -1 when absent; names compare without regard to case.
    int IndexOf(const QString& Nom) const;
    const TFieldDef* Find(const QString& Nom) const;
    void Assign(const TFieldDefs& Source) { FDefs = Source.FDefs; }

private:
    std::vector<TFieldDef> FDefs;
};

// Orders two stored values: null first, numbers by value, texts by code
// units (or without case), bytes by content. <0, 0 or >0.
int ComparerValeursStockees(const QVariant& A, const QVariant& B, bool SansCasse = false);
