#pragma once
// The program's one Delphi-compatible formatting and conversion module.
// Every number, currency and date that the program turns into text, or reads
// back, goes through these functions with one fixed French format setting
// (decimal comma, blank thousands separator, dd/mm/yyyy), independent of the
// host's locale. Names and behaviour follow the Delphi run-time library the
// program was written against.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <initializer_list>
#include <variant>

// Days since 30/12/1899; the fraction is the time of day.
using TDateTime = double;

// Fixed point with four decimals: the value times 10,000 in 64 bits.
struct Currency
{
    qint64 Valeur = 0; // scaled by 10,000

    static constexpr Currency FromRaw(qint64 Brut) { return Currency{Brut}; }
    // Rounds to the nearest ten-thousandth, halves to even (as the FPU does).
    static Currency FromDouble(double Valeur);
    static constexpr Currency FromInt(qint64 Entier) { return Currency{Entier * 10000}; }
    double ToDouble() const { return static_cast<double>(Valeur) / 10000.0; }

    friend constexpr bool operator==(Currency a, Currency b) { return a.Valeur == b.Valeur; }
    friend constexpr auto operator<=>(Currency a, Currency b) { return a.Valeur <=> b.Valeur; }
    friend constexpr Currency operator+(Currency a, Currency b) { return Currency{a.Valeur + b.Valeur}; }
    friend constexpr Currency operator-(Currency a, Currency b) { return Currency{a.Valeur - b.Valeur}; }
    constexpr Currency operator-() const { return Currency{-Valeur}; }

    // Exact products and quotients: the exact result (over 128 bits) is
    // rounded once to four decimals, halves to even, as the FPU does for the
    // Delphi type. An overflow or a zero divisor raises EConvertError.
    friend Currency operator*(Currency a, Currency b);
    friend Currency operator/(Currency a, Currency b);

    // The value rounded to Decimales decimals (0 to 4; a negative count
    // rounds to tens, hundreds...), halves away from zero on the exact value:
    // the rounding of the amounts a payslip prints or a declaration carries.
    Currency Arrondi(int Decimales) const;
};

struct TFormatSettings
{
    QChar DecimalSeparator = u',';
    QChar ThousandSeparator = u' ';
    QChar DateSeparator = u'/';
    QChar TimeSeparator = u':';
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString LongDateFormat = QStringLiteral("dddd d mmmm yyyy");
    QString ShortTimeFormat = QStringLiteral("hh:nn");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QString TimeAMString;
    QString TimePMString;
    QString CurrencyString = QStringLiteral("€");
    int CurrencyFormat = 3; // "1 €"
    int NegCurrFormat = 8;  // "-1 €"
    int CurrencyDecimals = 2;
    QString ShortMonthNames[12];
    QString LongMonthNames[12];
    QString ShortDayNames[7]; // Sunday first
    QString LongDayNames[7];
};

// The process format settings: French, fixed.
const TFormatSettings& FormatSettings();

// One element of a Delphi "array of const".
class TVarRec
{
public:
    enum class Kind
    {
        Integer,
        Int64,
        Boolean,
        Char,
        Extended,
        Currency,
        String,
        Variant,
        Pointer
    };

    TVarRec(int v) : FKind(Kind::Integer), FValeur(static_cast<qint64>(v)) { }
    TVarRec(unsigned v) : FKind(Kind::Int64), FValeur(static_cast<qint64>(v)) { }
    TVarRec(long v) : FKind(Kind::Int64), FValeur(static_cast<qint64>(v)) { }
    TVarRec(long long v) : FKind(Kind::Int64), FValeur(static_cast<qint64>(v)) { }
    TVarRec(unsigned long v) : FKind(Kind::Int64), FValeur(static_cast<qint64>(v)) { }
    TVarRec(unsigned long long v) : FKind(Kind::Int64), FValeur(static_cast<qint64>(v)) { }
    TVarRec(bool v) : FKind(Kind::Boolean), FValeur(v) { }
    TVarRec(QChar v) : FKind(Kind::Char), FValeur(QString(v)) { }
    TVarRec(double v) : FKind(Kind::Extended), FValeur(v) { }
    TVarRec(long double v) : FKind(Kind::Extended), FValeur(static_cast<double>(v)) { }
    TVarRec(Currency v) : FKind(Kind::Currency), FValeur(v) { }
    TVarRec(const QString& v) : FKind(Kind::String), FValeur(v) { }
    TVarRec(const char16_t* v) : FKind(Kind::String), FValeur(QString::fromUtf16(v)) { }
    TVarRec(const char* v) : FKind(Kind::String), FValeur(QString::fromUtf8(v)) { }
    TVarRec(const QVariant& v) : FKind(Kind::Variant), FValeur(v) { }
    TVarRec(const void* v) : FKind(Kind::Pointer), FValeur(v) { }

    Kind VType() const { return FKind; }
    bool EstEntier() const { return FKind == Kind::Integer || FKind == Kind::Int64; }
    qint64 Entier() const { return std::get<qint64>(FValeur); }
    bool Booleen() const { return std::get<bool>(FValeur); }
    double Flottant() const { return std::get<double>(FValeur); }
    ::Currency Monnaie() const { return std::get<::Currency>(FValeur); }
    // Text of String and Char elements.
    QString Texte() const { return std::get<QString>(FValeur); }
    const QVariant& Variant() const { return std::get<QVariant>(FValeur); }
    const void* Pointeur() const { return std::get<const void*>(FValeur); }

private:
    Kind FKind;
    std::variant<qint64, bool, double, ::Currency, QString, QVariant, const void*> FValeur;
};

using TVarRecs = QList<TVarRec>;

// ---- Formatting -------------------------------------------------------------

// Delphi Format: %[index:][-][width][.prec]type with d u e f g n m p s x,
// "*" for width or precision, "%%". A bad format or a wrong argument type
// raises EConvertError.
QString Format(const QString& Fmt, const TVarRecs& Args);
QString Format(const QString& Fmt, const TVarRecs& Args, const TFormatSettings& Reglages);

// Delphi FormatFloat: "0", "#", ".", ",", "E+", "E-", quoted text, up to
// three ";"-separated sections (positive; negative; zero). Numbers are first
// written with 15 significant digits, then rounded half away from zero on
// that decimal text, so 1.005 with two decimals gives "1,01".
QString FormatFloat(const QString& Fmt, double Valeur);
QString FormatFloat(const QString& Fmt, double Valeur, const TFormatSettings& Reglages);

enum class TFloatFormat
{
    ffGeneral,
    ffExponent,
    ffFixed,
    ffNumber,
    ffCurrency
};
// Precision is capped at 15 significant digits (double). ffGeneral switches
// to the exponent form when the value has more integer digits than Precision
// or is below 1E-4; "NAN", "INF" and "-INF" for the special values.
QString FloatToStrF(double Valeur, TFloatFormat Fmt, int Precision, int Digits);
QString FloatToStrF(double Valeur, TFloatFormat Fmt, int Precision, int Digits, const TFormatSettings& Reglages);
// FloatToStrF(v, ffGeneral, 15, 0).
QString FloatToStr(double Valeur);
QString CurrToStr(Currency Valeur);
QString CurrToStrF(Currency Valeur, TFloatFormat Fmt, int Digits);
QString IntToStr(qint64 Valeur);
QString IntToHex(quint64 Valeur, int Chiffres);
// The value of a hexadecimal digit (either case), -1 for any other character.
int ValeurChiffreHexa(char16_t C);

// ---- Parsing ----------------------------------------------------------------

// Integers: optional blanks before, optional sign, decimal digits, or "$"/"0x"
// followed by hexadecimal digits; nothing after. Out of range is a failure.
bool TryStrToInt(const QString& S, int& Valeur);
bool TryStrToInt64(const QString& S, qint64& Valeur);
// Raise EConvertError "'%s' n'est pas une valeur entière correcte".
int StrToInt(const QString& S);
qint64 StrToInt64(const QString& S);
int StrToIntDef(const QString& S, int Defaut);

// Floats: blanks around allowed, optional sign, digits with the decimal
// separator of the settings, optional exponent. No thousands separators.
bool TryStrToFloat(const QString& S, double& Valeur);
bool TryStrToFloat(const QString& S, double& Valeur, const TFormatSettings& Reglages);
// Raises EConvertError "'%s' n'est pas une valeur à virgule flottante correcte".
double StrToFloat(const QString& S);
double StrToFloat(const QString& S, const TFormatSettings& Reglages);
bool TryStrToCurr(const QString& S, Currency& Valeur);
Currency StrToCurr(const QString& S);

// ---- Dates and times --------------------------------------------------------

bool IsLeapYear(int Annee);
int DaysInAMonth(int Annee, int Mois);
bool TryEncodeDate(int Annee, int Mois, int Jour, TDateTime& Date);
// Raises EConvertError on an invalid date.
TDateTime EncodeDate(int Annee, int Mois, int Jour);
bool TryEncodeTime(int Heure, int Minute, int Seconde, int MilliSeconde, TDateTime& Heures);
TDateTime EncodeTime(int Heure, int Minute, int Seconde, int MilliSeconde);
void DecodeDate(TDateTime Date, int& Annee, int& Mois, int& Jour);
void DecodeTime(TDateTime Date, int& Heure, int& Minute, int& Seconde, int& MilliSeconde);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime Date);
TDateTime Now();
TDateTime Date();
TDateTime Time();

// Delphi FormatDateTime codes: c d dd ddd dddd ddddd dddddd m mm mmm mmmm
// yy yyyy h hh n nn s ss z zzz t tt am/pm a/p ampm / : 'text' "text".
QString FormatDateTime(const QString& Fmt, TDateTime Valeur);
QString FormatDateTime(const QString& Fmt, TDateTime Valeur, const TFormatSettings& Reglages);
QString DateToStr(TDateTime Date);
QString TimeToStr(TDateTime Heure);
QString DateTimeToStr(TDateTime Valeur);
// Reads dates in the short date order (d/m/y); a two-digit year is taken in
// the window of 50 years around today, as Delphi does.
bool TryStrToDate(const QString& S, TDateTime& Date);
bool TryStrToDate(const QString& S, TDateTime& Date, const TFormatSettings& Reglages);
TDateTime StrToDate(const QString& S);
TDateTime StrToDate(const QString& S, const TFormatSettings& Reglages);
// Times: h:n[:s[,zzz]] with an optional AM/PM.
bool TryStrToTime(const QString& S, TDateTime& Heure);
TDateTime StrToTime(const QString& S);
// A date, then optionally blanks and a time; or a time alone.
bool TryStrToDateTime(const QString& S, TDateTime& Valeur);
TDateTime StrToDateTime(const QString& S);

// ---- Strings ----------------------------------------------------------------

// Remove characters up to U+0020 at the ends.
QString Trim(const QString& S);
// The same, as a view of S (nothing copied).
QStringView TrimVue(QStringView S);
QString TrimLeft(const QString& S);
QString TrimRight(const QString& S);
// Change a-z (resp. A-Z) only.
QString UpperCase(const QString& S);
QString LowerCase(const QString& S);
// Compare after UpperCase: <0, 0, >0.
int CompareText(const QString& A, const QString& B);
bool SameText(const QString& A, const QString& B);
// 1-based position of Sub in S, 0 when absent.
int Pos(const QString& Sub, const QString& S, int Depart = 1);
// Copy(S, Index, Count) with 1-based Index, clipped like Delphi.
QString Copy(const QString& S, int Index, int Count);

enum TReplaceFlag
{
    rfReplaceAll = 1,
    rfIgnoreCase = 2
};
using TReplaceFlags = int;
QString StringReplace(const QString& S, const QString& Ancien, const QString& Nouveau, TReplaceFlags Flags);
// 'text' with inner quotes doubled.
QString QuotedStr(const QString& S);
QString AnsiQuotedStr(const QString& S, QChar Quote);

// ---- Code pages -------------------------------------------------------------

// The Windows ANSI code page (1252) in which the program's files, stored
// passwords and peers write one byte per character. A character the code
// page lacks becomes "?", as the Windows conversion does.
QByteArray AnsiEncoder(const QString& S);
QString AnsiDecoder(const QByteArray& Octets);

// ---- File names -------------------------------------------------------------
// Names may come in Windows form: "\" and "/" both separate folders and ":"
// ends a drive letter. Names handed to this system's file functions go
// through PathToNative, which writes every "\" as "/".

inline constexpr QChar PathDelim = u'/';

QString PathToNative(const QString& FileName);
bool IsPathDelimiter(QChar C);
// Up to and including the last "\", "/" or ":".
QString ExtractFilePath(const QString& FileName);
// The same without the trailing separator (kept for a root such as "C:\").
QString ExtractFileDir(const QString& FileName);
QString ExtractFileName(const QString& FileName);
// From the last "." of the file name part, the point included; empty when none.
QString ExtractFileExt(const QString& FileName);
QString ChangeFileExt(const QString& FileName, const QString& Extension);
QString IncludeTrailingPathDelimiter(const QString& S);
QString ExcludeTrailingPathDelimiter(const QString& S);
// A file (links followed), not a folder.
bool FileExists(const QString& FileName);
bool DirectoryExists(const QString& Directory);
// The file's last modification, local time; false when it cannot be read.
bool FileAge(const QString& FileName, TDateTime& FileDateTime);
