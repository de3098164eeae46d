/*
 * Converts field values between the types callers use and the form the dataset stores, creates
 * fields by type and orders stored values. On a write, a setter builds a QVariant,
 * ConvertirPourStockage turns it into the stored type and the dataset's SetFieldData receives it.
 * On a read, Stocke asks the dataset for the value of the record its state designates, and the
 * getters convert from the type found there. Both ways need a field attached to a dataset. Dates
 * travel as a double counting days, and null is an empty QVariant that the typed getters read as
 * zero, false or empty text.
 */
#include "data/datasets/Field.h"

#include "data/datasets/DataSet.h"
#include "foundation/runtime/Exception.h"

#include <QDateTime>

#include <cmath>
#include <limits>

namespace {

// Day zero of TDateTime: 1.0 is 31 December 1899. Both date conversions below must count from this
// same day.
const QDate& DateOrigine()
{
    static const QDate origine(1899, 12, 30);
    return origine;
}

constexpr double MsParJour = 86400000.0;

QString TexteBooleen(bool Valeur)
{
    return Valeur ? QStringLiteral("True") : QStringLiteral("False");
}

// TRUE/VRAI/FALSE/FAUX in any case, or a whole number.
bool LireBooleen(const QString& Texte, bool& Valeur)
{
    // Any whole number other than 0 counts as true, so "-1" is true. On failure Valeur is left as
    // it was and the caller decides what to raise.
    const QString t = UpperCase(Trim(Texte));
    if (t == u"TRUE" || t == u"VRAI") {
        Valeur = true;
        return true;
    }
    if (t == u"FALSE" || t == u"FAUX") {
        Valeur = false;
        return true;
    }
    qint64 n = 0;
    if (TryStrToInt64(t, n)) {
        Valeur = n != 0;
        return true;
    }
    return false;
}

[[noreturn]] void ErreurConversion(const QString& Texte, const QString& Type)
{
    throw EConvertError(QStringLiteral("'%1' n'est pas une valeur %2 correcte").arg(Texte, Type));
}

// Refuses a value outside the inclusive bounds with ERangeError; it does not clamp. With bounds 0
// and 65535, 65535 passes and 65536 raises.
qint64 EntierBorne(qint64 Valeur, qint64 Min, qint64 Max)
{
    if (Valeur < Min || Valeur > Max)
        throw ERangeError(QStringLiteral("La valeur %1 est hors limites (%2 à %3)").arg(Valeur).arg(Min).arg(Max));
    return Valeur;
}

qint64 ArrondiEntier(double Valeur)
{
    // Casting a NaN, an infinity or a double too large for qint64 is undefined in C++, so these
    // raise first. The limit sits just under the qint64 maximum of about 9.22e18.
    if (!std::isfinite(Valeur) || std::fabs(Valeur) > 9.2e18)
        throw ERangeError(QStringLiteral("La valeur %1 est hors limites").arg(Valeur));
    // Halves to even, as the FPU rounds.
    return static_cast<qint64>(std::nearbyint(Valeur));
}

} // namespace

// The whole part counts days, which may be negative, while the fraction is a time that runs
// forward within that day. So -1.25 gives day -1 and a fraction of 0.25, which is 29 December 1899
// at 06:00.
QVariant VariantDepuisDateHeure(TDateTime Valeur)
{
    const double jours = std::trunc(Valeur);
    const double fraction = std::fabs(Valeur - jours);
    const QDate date = DateOrigine().addDays(static_cast<qint64>(jours));
    // Rounding rather than truncating absorbs the binary error of the fraction, which could
    // otherwise lose a millisecond. A fraction of 0.5 gives 43200000.
    const qint64 ms = std::llround(fraction * MsParJour);
    // UTC has no daylight saving changes, so adding the milliseconds to midnight yields exactly
    // that time of day.
    QDateTime dt(date, QTime(0, 0), Qt::UTC);
    return QVariant(dt.addMSecs(ms));
}

// The reverse of VariantDepuisDateHeure. The date and time are taken as the variant shows them,
// without time zone conversion. Text is parsed, and anything else must convert to a number, which
// is taken as a day count already.
TDateTime DateHeureDepuisVariant(const QVariant& Valeur)
{
    QDate date;
    qint64 ms = 0;
    switch (Valeur.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = Valeur.toDateTime();
        date = dt.date();
        ms = dt.time().msecsSinceStartOfDay();
        break;
    }
    case QMetaType::QDate: date = Valeur.toDate(); break;
    // A time alone is placed on day zero, so 06:00 becomes 0.25 with no day part.
    case QMetaType::QTime:
        date = DateOrigine();
        ms = Valeur.toTime().msecsSinceStartOfDay();
        break;
    case QMetaType::QString: return StrToDateTime(Valeur.toString());
    default: {
        bool ok = false;
        const double d = Valeur.toDouble(&ok);
        if (!ok)
            ErreurConversion(Valeur.toString(), QStringLiteral("de date"));
        return d;
    }
    }
    const double jours = static_cast<double>(DateOrigine().daysTo(date));
    const double fraction = static_cast<double>(ms) / MsParJour;
    // Before day zero the time is subtracted, because the fraction carries the sign of the day: 29
    // December 1899 at 06:00 is -1 - 0.25 = -1.25. Adding it would give -0.75, which reads back as
    // another day.
    return jours < 0 ? jours - fraction : jours + fraction;
}

// ---- TField --------------------------------------------------------------------

TField::TField(TFieldType Type, const QString& Nom, int Taille) : FFieldName(Nom), FDataType(Type), FSize(Taille)
{
    // Only these two types get a default length; a size of 0 for another type stays 0 here.
    if (Type == ftString || Type == ftWideString) {
        if (FSize == 0)
            FSize = 20;
    }
    // The size passed by the caller is ignored for this type.
    if (Type == ftGuid)
        FSize = 38;
    if (EstTypeEntier(Type) || EstTypeFlottant(Type) || Type == ftLargeint)
        FAlignment = taRightJustify;
    if (Type == ftAutoInc)
        FReadOnly = false;
}

TField::~TField() = default;

void TField::SetFieldName(const QString& Nom)
{
    FFieldName = Nom;
}

int TField::DisplayWidth() const
{
    // A negative FDisplayWidth means no width was set; 0 is a real setting and is returned.
    // Without a setting, text fields use their size and the others 10.
    if (FDisplayWidth >= 0)
        return FDisplayWidth;
    if (EstTypeTexte(FDataType))
        return FSize;
    return 10;
}

TDataSet* TField::LookupDataSet() const
{
    return FLookupDataSet.data();
}

void TField::SetLookupDataSet(TDataSet* DataSet)
{
    FLookupDataSet = DataSet;
}

// The order of fields belongs to the dataset, so the move is delegated to it. On a field without a
// dataset the call does nothing.
void TField::SetIndex(int Position)
{
    if (FDataSet)
        FDataSet->DeplacerChamp(this, Position);
}

// Gives the one QVariant type that a field type is stored as. ConvertirPourStockage switches on
// this result and ComparerValeursStockees has its direct paths for the same types, so a new
// storage type must be added in all three. UnknownType marks a field type that cannot be stored.
int TField::TypeStockage(TFieldType Type)
{
    if (EstTypeTexte(Type) || EstTypeMemo(Type))
        return QMetaType::QString;
    if (EstTypeEntier(Type))
        return QMetaType::Int;
    if (Type == ftLargeint)
        return QMetaType::LongLong;
    if (Type == ftBoolean)
        return QMetaType::Bool;
    if (EstTypeFlottant(Type) || EstTypeDate(Type))
        return QMetaType::Double;
    if (EstTypeBlob(Type))
        return QMetaType::QByteArray;
    return QMetaType::UnknownType;
}

// Tells whether a variant of this type can skip ConvertirPourStockage. Smallint and Word are
// excluded although they are stored as Int, because their narrower range has to be checked: 40000
// is a valid Int but not a valid Smallint. The UnknownType test keeps an empty variant from
// matching an unsupported field type.
bool TField::StockeTelQuel(int Type) const
{
    return Type == TypeStockage(FDataType) && Type != QMetaType::UnknownType && FDataType != ftSmallint
        && FDataType != ftWord && !EstTypeDate(FDataType);
}

// Turns a caller's value into the exact type given by TypeStockage, or raises. Null passes through
// as an empty variant for every field type, before the type is looked at. The declared size of a
// text field is not checked here.
QVariant TField::ConvertirPourStockage(const QVariant& Valeur) const
{
    if (Valeur.isNull())
        return QVariant();
    const int source = Valeur.typeId();
    switch (TypeStockage(FDataType)) {
    case QMetaType::QString:
        if (source == QMetaType::QString)
            return Valeur;
        if (source == QMetaType::QByteArray)
            return QVariant(QString::fromUtf8(Valeur.toByteArray()));
        // Booleans, floats and dates go through the program's own formatting functions instead of
        // QVariant's, so the stored text matches what TexteDeStockage shows for such values.
        if (source == QMetaType::Bool)
            return QVariant(TexteBooleen(Valeur.toBool()));
        if (source == QMetaType::Double || source == QMetaType::Float)
            return QVariant(FloatToStr(Valeur.toDouble()));
        if (source == QMetaType::QDateTime || source == QMetaType::QDate || source == QMetaType::QTime)
            return QVariant(DateTimeToStr(DateHeureDepuisVariant(Valeur)));
        return QVariant(Valeur.toString());
    case QMetaType::Int: {
        qint64 n = 0;
        if (source == QMetaType::QString) {
            const QString t = Valeur.toString();
            // Blank text means no value in a number field and is stored as null, not as 0. The
            // LongLong, Bool and floating point branches do the same.
            if (Trim(t).isEmpty())
                return QVariant();
            if (!TryStrToInt64(t, n))
                ErreurConversion(t, QStringLiteral("entière"));
        } else if (source == QMetaType::Double || source == QMetaType::Float) {
            // A fraction is rounded, not refused: 2.5 gives 2 and 3.5 gives 4.
            n = ArrondiEntier(Valeur.toDouble());
        } else if (source == QMetaType::Bool) {
            n = Valeur.toBool() ? 1 : 0;
        } else {
            bool ok = false;
            n = Valeur.toLongLong(&ok);
            if (!ok)
                ErreurConversion(Valeur.toString(), QStringLiteral("entière"));
        }
        // The value is held in 64 bits until this check, so the cast to int below cannot cut it
        // off. For a Smallint, 32767 passes and 32768 raises ERangeError.
        if (FDataType == ftSmallint)
            n = EntierBorne(n, -32768, 32767);
        else if (FDataType == ftWord)
            n = EntierBorne(n, 0, 65535);
        else
            n = EntierBorne(n, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
        return QVariant(static_cast<int>(n));
    }
    case QMetaType::LongLong: {
        if (source == QMetaType::QString) {
            const QString t = Valeur.toString();
            if (Trim(t).isEmpty())
                return QVariant();
            qint64 n = 0;
            if (!TryStrToInt64(t, n))
                ErreurConversion(t, QStringLiteral("entière"));
            return QVariant(static_cast<qlonglong>(n));
        }
        if (source == QMetaType::Double || source == QMetaType::Float)
            return QVariant(static_cast<qlonglong>(ArrondiEntier(Valeur.toDouble())));
        bool ok = false;
        const qlonglong n = Valeur.toLongLong(&ok);
        if (!ok)
            ErreurConversion(Valeur.toString(), QStringLiteral("entière"));
        return QVariant(n);
    }
    case QMetaType::Bool: {
        if (source == QMetaType::Bool)
            return Valeur;
        if (source == QMetaType::QString) {
            const QString t = Valeur.toString();
            if (Trim(t).isEmpty())
                return QVariant();
            bool b = false;
            if (!LireBooleen(t, b))
                ErreurConversion(t, QStringLiteral("booléenne"));
            return QVariant(b);
        }
        bool ok = false;
        const double d = Valeur.toDouble(&ok);
        if (!ok)
            ErreurConversion(Valeur.toString(), QStringLiteral("booléenne"));
        // The number is tested without rounding, so 0.5 is true.
        return QVariant(d != 0.0);
    }
    case QMetaType::Double: {
        // Must come before the text case: a date field and a float field are both stored as
        // Double, but their text is read by different parsers.
        if (EstTypeDate(FDataType))
            return QVariant(DateHeureDepuisVariant(Valeur));
        if (source == QMetaType::QString) {
            const QString t = Valeur.toString();
            if (Trim(t).isEmpty())
                return QVariant();
            return QVariant(StrToFloat(t));
        }
        if (source == QMetaType::QDateTime || source == QMetaType::QDate || source == QMetaType::QTime)
            return QVariant(DateHeureDepuisVariant(Valeur));
        bool ok = false;
        const double d = Valeur.toDouble(&ok);
        if (!ok)
            ErreurConversion(Valeur.toString(), QStringLiteral("à virgule flottante"));
        return QVariant(d);
    }
    case QMetaType::QByteArray:
        if (source == QMetaType::QByteArray)
            return Valeur;
        return QVariant(Valeur.toString().toUtf8());
    // Reached when TypeStockage gave UnknownType, so a non-null value for an unsupported type
    // raises instead of being dropped.
    default:
        throw EDatabaseError(
            QStringLiteral("Champ \"%1\" : type de donnée non géré (%2) !").arg(FFieldName, FieldTypeName(FDataType)));
    }
}

// Only dates differ between the stored form and the one callers see: the day count becomes a
// QDateTime. A time field therefore also comes out as a QDateTime, dated on day zero when its day
// part is 0.
QVariant TField::StockageVersVariant(const QVariant& Stocke) const
{
    if (Stocke.isNull())
        return QVariant();
    if (EstTypeDate(FDataType))
        return VariantDepuisDateHeure(Stocke.toDouble());
    return Stocke;
}

// The stored variant's type picks the format, and for a Double the field type then separates dates
// from plain numbers. Null gives empty text, so this text alone cannot tell a null from an empty
// string; IsNull can.
QString TField::TexteDeStockage(const QVariant& Stocke) const
{
    if (Stocke.isNull())
        return QString();
    switch (Stocke.typeId()) {
    case QMetaType::QString: return Stocke.toString();
    case QMetaType::Int: return IntToStr(Stocke.toInt());
    case QMetaType::LongLong: return IntToStr(Stocke.toLongLong());
    case QMetaType::Bool: return TexteBooleen(Stocke.toBool());
    case QMetaType::Double:
        // ftDate and ftTime are tested before the general date test so that they show only their
        // own half of the value.
        if (FDataType == ftDate)
            return DateToStr(Stocke.toDouble());
        if (FDataType == ftTime)
            return TimeToStr(Stocke.toDouble());
        if (EstTypeDate(FDataType))
            return DateTimeToStr(Stocke.toDouble());
        return FloatToStr(Stocke.toDouble());
    case QMetaType::QByteArray: return QString::fromUtf8(Stocke.toByteArray());
    default: return Stocke.toString();
    }
}

// Every read goes through here. The dataset chooses the record or buffer from its state, so the
// same field can give another value while a record is edited or a key is set.
QVariant TField::Stocke() const
{
    if (!FDataSet)
        throw EDatabaseError(QStringLiteral("Le champ '%1' n'appartient à aucun ensemble de données").arg(FFieldName));
    return FDataSet->LireValeurStockee(this);
}

// Always throws. The getters below rely on that, as their last switch branch returns nothing.
void TField::ErreurAcces(const QString& NomType) const
{
    throw EDatabaseError(
        QStringLiteral("Impossible d'accéder au champ '%1' en tant que type %2").arg(FFieldName, NomType));
}

bool TField::IsNull() const
{
    return Stocke().isNull();
}

void TField::Clear()
{
    SetValue(QVariant());
}

QVariant TField::Value() const
{
    return StockageVersVariant(Stocke());
}

// Every setter ends here. The conversion runs before the dataset is called, so a value that cannot
// be converted raises and leaves the record unchanged.
void TField::SetValue(const QVariant& Valeur)
{
    if (!FDataSet)
        throw EDatabaseError(QStringLiteral("Le champ '%1' n'appartient à aucun ensemble de données").arg(FFieldName));
    FDataSet->SetFieldData(this, ConvertirPourStockage(Valeur));
}

void TField::SetAsInteger(int Valeur)
{
    SetValue(QVariant(Valeur));
}

void TField::SetAsLargeInt(qint64 Valeur)
{
    SetValue(QVariant(static_cast<qlonglong>(Valeur)));
}

void TField::SetAsFloat(double Valeur)
{
    if (EstTypeTexte(FDataType) || EstTypeMemo(FDataType)) {
        SetValue(QVariant(FloatToStr(Valeur)));
        return;
    }
    SetValue(QVariant(Valeur));
}

void TField::SetAsCurrency(::Currency Valeur)
{
    // Text is made straight from the currency value. Going through SetValue with a double would
    // format it with FloatToStr instead.
    if (EstTypeTexte(FDataType) || EstTypeMemo(FDataType)) {
        SetValue(QVariant(CurrToStr(Valeur)));
        return;
    }
    SetValue(QVariant(Valeur.ToDouble()));
}

void TField::SetAsBoolean(bool Valeur)
{
    SetValue(QVariant(Valeur));
}

void TField::SetAsDateTime(TDateTime Valeur)
{
    // Date and float fields take the day count as it is. Other types receive a QDateTime, so that
    // a text field stores a readable date rather than a number.
    if (EstTypeDate(FDataType) || EstTypeFlottant(FDataType)) {
        SetValue(QVariant(Valeur));
        return;
    }
    SetValue(VariantDepuisDateHeure(Valeur));
}

// Blob bytes are returned unchanged; another type gives its display text in UTF-8, so the integer
// 12 gives the two bytes of "12". Null gives an empty array.
QByteArray TField::AsBytes() const
{
    const QVariant v = Stocke();
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return TexteDeStockage(v).toUtf8();
}

void TField::SetAsBytes(const QByteArray& Valeur)
{
    SetValue(QVariant(Valeur));
}

QString TField::GetAsString() const
{
    return TexteDeStockage(Stocke());
}

void TField::SetAsStringImpl(const QString& Valeur)
{
    // Empty text clears a number, boolean or date field, since it has no value of that type. Text,
    // memo and blob fields pass it on to SetValue as an ordinary value.
    if (!EstTypeTexte(FDataType) && !EstTypeMemo(FDataType) && !EstTypeBlob(FDataType) && Valeur.isEmpty()) {
        Clear();
        return;
    }
    SetValue(QVariant(Valeur));
}

int TField::GetAsInteger() const
{
    const QVariant v = Stocke();
    // A text beyond 32 bits is refused; stored numbers are brought in range.
    if (v.typeId() == QMetaType::QString)
        return StrToInt(v.toString());
    // Out of range means ERangeError, not the nearest limit: 3000000000 in a Largeint field cannot
    // be read as an Integer.
    return static_cast<int>(EntierBorne(EntierDe(v, QStringLiteral("Integer")), std::numeric_limits<qint32>::min(),
                                        std::numeric_limits<qint32>::max()));
}

qint64 TField::GetAsLargeInt() const
{
    return EntierDe(Stocke(), QStringLiteral("Largeint"));
}

// Shared by the integer getters, with null read as 0. A date raises even though it is stored as a
// number, while another Double is rounded to the nearest integer.
qint64 TField::EntierDe(const QVariant& v, const QString& NomType) const
{
    if (v.isNull())
        return 0;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong: return v.toLongLong();
    case QMetaType::Bool: return v.toBool() ? 1 : 0;
    case QMetaType::QString: return StrToInt64(v.toString());
    case QMetaType::Double:
        if (EstTypeDate(FDataType))
            ErreurAcces(NomType);
        return ArrondiEntier(v.toDouble());
    default: ErreurAcces(NomType);
    }
}

// Unlike the integer getters, this accepts a date field and returns its day count. Booleans and
// blobs raise.
double TField::GetAsFloat() const
{
    const QVariant v = Stocke();
    if (v.isNull())
        return 0;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double: return v.toDouble();
    case QMetaType::QString: return StrToFloat(v.toString());
    default: ErreurAcces(QStringLiteral("Float"));
    }
}

::Currency TField::GetAsCurrency() const
{
    const QVariant v = Stocke();
    if (v.isNull())
        return ::Currency{};
    switch (v.typeId()) {
    // Integers are converted directly, without passing through a double, which cannot hold every
    // 64-bit integer exactly.
    case QMetaType::Int:
    case QMetaType::LongLong: return ::Currency::FromInt(v.toLongLong());
    case QMetaType::Double:
        if (EstTypeDate(FDataType))
            ErreurAcces(QStringLiteral("Currency"));
        return ::Currency::FromDouble(v.toDouble());
    case QMetaType::QString: return StrToCurr(v.toString());
    default: ErreurAcces(QStringLiteral("Currency"));
    }
}

bool TField::GetAsBoolean() const
{
    const QVariant v = Stocke();
    if (v.isNull())
        return false;
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong: return v.toLongLong() != 0;
    case QMetaType::QString: {
        const QString t = Trim(v.toString());
        if (t.isEmpty())
            return false;
        // For stored text only the first letter decides, in either case: "True", "Yes", "Vrai" and
        // "Oui" are true, "False", "Faux", "No" and "Non" are false. Any other start raises,
        // digits included. Blank text is false.
        const QChar c = t.at(0).toUpper();
        if (c == u'T' || c == u'Y' || c == u'V' || c == u'O')
            return true;
        if (c == u'F' || c == u'N')
            return false;
        ErreurConversion(t, QStringLiteral("booléenne"));
    }
    default: ErreurAcces(QStringLiteral("Boolean"));
    }
}

TDateTime TField::GetAsDateTime() const
{
    const QVariant v = Stocke();
    if (v.isNull())
        return 0;
    switch (v.typeId()) {
    // Any stored Double is accepted, so a float field holding 1.5 reads as 31 December 1899 at
    // noon.
    case QMetaType::Double: return v.toDouble();
    case QMetaType::QString: return StrToDateTime(v.toString());
    default: ErreurAcces(QStringLiteral("DateTime"));
    }
}

QString TField::Text() const
{
    // A handler replaces the stored text completely: if it leaves texte untouched, the result is
    // empty. The last argument is false here and true in DisplayText, which lets one handler give
    // different texts for the two.
    if (OnGetText) {
        QString texte;
        OnGetText(const_cast<TField&>(*this), texte, false);
        return texte;
    }
    return AsString();
}

QString TField::DisplayText() const
{
    if (OnGetText) {
        QString texte;
        OnGetText(const_cast<TField&>(*this), texte, true);
        return texte;
    }
    return AsString();
}

void TField::SetText(const QString& Texte)
{
    // A handler takes over the whole write; nothing is stored unless it sets the field itself.
    if (OnSetText)
        OnSetText(*this, Texte);
    else
        SetAsString(Texte);
}

// Returns a new field that the caller owns and that belongs to no dataset yet. Taille is passed on
// only to the text, BCD, blob, memo and Guid classes; for the others it is ignored.
std::unique_ptr<TField> CreerChampPourType(TFieldType Type, const QString& Nom, int Taille)
{
    switch (Type) {
    case ftString:
    case ftFixedChar: return std::make_unique<TStringField>(Nom, Taille);
    case ftWideString:
    case ftFixedWideChar: return std::make_unique<TWideStringField>(Nom, Taille);
    case ftSmallint: return std::make_unique<TSmallintField>(Nom);
    case ftInteger: return std::make_unique<TIntegerField>(Nom);
    case ftWord: return std::make_unique<TWordField>(Nom);
    case ftAutoInc: return std::make_unique<TAutoIncField>(Nom);
    case ftLargeint: return std::make_unique<TLargeintField>(Nom);
    case ftBoolean: return std::make_unique<TBooleanField>(Nom);
    case ftFloat: return std::make_unique<TFloatField>(Nom);
    case ftCurrency: return std::make_unique<TCurrencyField>(Nom);
    case ftBCD:
    case ftFMTBcd: return std::make_unique<TBCDField>(Nom, Taille);
    case ftDate: return std::make_unique<TDateField>(Nom);
    case ftTime: return std::make_unique<TTimeField>(Nom);
    case ftDateTime:
    case ftTimeStamp: return std::make_unique<TDateTimeField>(Nom);
    case ftBlob:
    case ftGraphic:
    case ftTypedBinary:
    case ftBytes:
    case ftVarBytes: return std::make_unique<TBlobField>(Nom, Taille);
    case ftMemo:
    case ftFmtMemo: return std::make_unique<TMemoField>(Nom, Taille);
    case ftWideMemo: return std::make_unique<TWideMemoField>(Nom, Taille);
    case ftGuid: return std::make_unique<TGuidField>(Nom, Taille);
    // Leaves the switch to reach the error below, so an unknown type never yields a null pointer.
    case ftUnknown: break;
    }
    throw EDatabaseError(QStringLiteral("Champ \"%1\" : type de donnée non géré (%2) !").arg(Nom, FieldTypeName(Type)));
}

// ---- TFieldDefs ------------------------------------------------------------------

TFieldDef& TFieldDefs::Add(const QString& Nom, TFieldType Type, int Taille, bool Requis)
{
    // Names are compared without regard to case, so "Code" and "CODE" cannot both be defined. The
    // check comes before the insertion, and a refused name leaves the list unchanged.
    if (IndexOf(Nom) >= 0)
        throw EDatabaseError(QStringLiteral("Nom de champ en double : '%1'").arg(Nom));
    FDefs.push_back(TFieldDef{Nom, Type, Taille, Requis});
    return FDefs.back();
}

int TFieldDefs::IndexOf(const QString& Nom) const
{
    for (size_t i = 0; i < FDefs.size(); ++i)
        if (SameText(FDefs[i].Name, Nom))
            return static_cast<int>(i);
    return -1;
}

// Returns a pointer to the entry in the list, not to a copy, or null when no name matches.
const TFieldDef* TFieldDefs::Find(const QString& Nom) const
{
    const int i = IndexOf(Nom);
    return i < 0 ? nullptr : &FDefs[static_cast<size_t>(i)];
}

// Gives -1, 0 or 1 for two stored values. Null sorts before every value and equals another null.
// SansCasse affects text comparisons only; byte arrays are compared exactly.
int ComparerValeursStockees(const QVariant& A, const QVariant& B, bool SansCasse)
{
    const bool nulA = A.isNull(), nulB = B.isNull();
    if (nulA || nulB)
        return nulA == nulB ? 0 : (nulA ? -1 : 1);
    const int ta = A.typeId(), tb = B.typeId();
    // With equal types the values are read in place through constData, which avoids a conversion
    // per comparison. The casts are valid only because each case has confirmed the type of both
    // sides.
    if (ta == tb) {
        switch (ta) {
        case QMetaType::Int: {
            const int a = *static_cast<const int*>(A.constData()), b = *static_cast<const int*>(B.constData());
            return a < b ? -1 : (a > b ? 1 : 0);
        }
        case QMetaType::LongLong: {
            const qlonglong a = *static_cast<const qlonglong*>(A.constData());
            const qlonglong b = *static_cast<const qlonglong*>(B.constData());
            return a < b ? -1 : (a > b ? 1 : 0);
        }
        case QMetaType::Double: {
            const double a = *static_cast<const double*>(A.constData()), b = *static_cast<const double*>(B.constData());
            return a < b ? -1 : (a > b ? 1 : 0);
        }
        case QMetaType::Bool: {
            const bool a = *static_cast<const bool*>(A.constData()), b = *static_cast<const bool*>(B.constData());
            return a == b ? 0 : (a ? 1 : -1);
        }
        case QMetaType::QString: {
            const QString& a = *static_cast<const QString*>(A.constData());
            const QString& b = *static_cast<const QString*>(B.constData());
            const int r = a.compare(b, SansCasse ? Qt::CaseInsensitive : Qt::CaseSensitive);
            return r < 0 ? -1 : (r > 0 ? 1 : 0);
        }
        case QMetaType::QByteArray: {
            const int r = A.toByteArray().compare(B.toByteArray());
            return r < 0 ? -1 : (r > 0 ? 1 : 0);
        }
        default: break;
        }
    }
    // Mixed numbers (an integer literal against a float field...) by value.
    auto nombre = [](const QVariant& V, int Type, double& D) {
        switch (Type) {
        case QMetaType::Int: D = *static_cast<const int*>(V.constData()); return true;
        case QMetaType::LongLong: D = static_cast<double>(*static_cast<const qlonglong*>(V.constData())); return true;
        case QMetaType::Double: D = *static_cast<const double*>(V.constData()); return true;
        default: return false;
        }
    };
    double a = 0, b = 0;
    // Both sides must be numbers. An Int 10 against a Double 9.5 gives 1 here, whereas as text
    // "10" would sort before "9.5".
    if (nombre(A, ta, a) && nombre(B, tb, b))
        return a < b ? -1 : (a > b ? 1 : 0);
    // The last resort for other mixed types, such as a number against a string: both are compared
    // as text, by character codes and not by language rules.
    const int r = A.toString().compare(B.toString(), SansCasse ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}
