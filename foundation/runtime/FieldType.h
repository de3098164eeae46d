#pragma once
// The data types of dataset fields. They live in the foundation because the
// SQL literal formatting (used by the registry helpers as well as by the data
// layer) chooses a literal by field type; the datasets themselves are in data/.

#include <QString>

enum TFieldType
{
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftTypedBinary,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd,
    ftFixedWideChar,
    ftWideMemo,
};

// The standard name of a type as messages print it ("String", "Currency").
inline QString FieldTypeName(TFieldType Type)
{
    switch (Type) {
    case ftUnknown: return QStringLiteral("Unknown");
    case ftString: return QStringLiteral("String");
    case ftSmallint: return QStringLiteral("Smallint");
    case ftInteger: return QStringLiteral("Integer");
    case ftWord: return QStringLiteral("Word");
    case ftBoolean: return QStringLiteral("Boolean");
    case ftFloat: return QStringLiteral("Float");
    case ftCurrency: return QStringLiteral("Currency");
    case ftBCD: return QStringLiteral("BCD");
    case ftDate: return QStringLiteral("Date");
    case ftTime: return QStringLiteral("Time");
    case ftDateTime: return QStringLiteral("DateTime");
    case ftBytes: return QStringLiteral("Bytes");
    case ftVarBytes: return QStringLiteral("VarBytes");
    case ftAutoInc: return QStringLiteral("AutoInc");
    case ftBlob: return QStringLiteral("Blob");
    case ftMemo: return QStringLiteral("Memo");
    case ftGraphic: return QStringLiteral("Graphic");
    case ftFmtMemo: return QStringLiteral("FmtMemo");
    case ftTypedBinary: return QStringLiteral("TypedBinary");
    case ftFixedChar: return QStringLiteral("FixedChar");
    case ftWideString: return QStringLiteral("WideString");
    case ftLargeint: return QStringLiteral("Largeint");
    case ftGuid: return QStringLiteral("Guid");
    case ftTimeStamp: return QStringLiteral("TimeStamp");
    case ftFMTBcd: return QStringLiteral("FMTBcd");
    case ftFixedWideChar: return QStringLiteral("FixedWideChar");
    case ftWideMemo: return QStringLiteral("WideMemo");
    }
    return QStringLiteral("Unknown");
}

// Families the conversions test often.
inline bool EstTypeTexte(TFieldType T)
{
    return T == ftString || T == ftWideString || T == ftFixedChar || T == ftFixedWideChar || T == ftGuid;
}
inline bool EstTypeMemo(TFieldType T)
{
    return T == ftMemo || T == ftWideMemo || T == ftFmtMemo;
}
inline bool EstTypeBlob(TFieldType T)
{
    return T == ftBlob || T == ftGraphic || T == ftTypedBinary || T == ftBytes || T == ftVarBytes;
}
inline bool EstTypeEntier(TFieldType T)
{
    return T == ftSmallint || T == ftInteger || T == ftWord || T == ftAutoInc;
}
inline bool EstTypeFlottant(TFieldType T)
{
    return T == ftFloat || T == ftCurrency || T == ftBCD || T == ftFMTBcd;
}
inline bool EstTypeDate(TFieldType T)
{
    return T == ftDate || T == ftTime || T == ftDateTime || T == ftTimeStamp;
}
