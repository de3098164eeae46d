#pragma once
// Field classes for SQLite's loosely typed storage: a memo may hold a number
// or a date written as text, an integer column may be read as a date.

#include "data/datasets/Field.h"

class TWideMemoFieldSQLite : public TWideMemoField
{
public:
    using TWideMemoField::TWideMemoField;

protected:
    // 0 for an empty text, else the usual conversion.
    int GetAsInteger() const override;
    ::Currency GetAsCurrency() const override;
    // 0 for an empty text, else the text read with "." as decimal separator.
    double GetAsFloat() const override;
    // "yyyy-mm-dd[ time]": the date part only.
    TDateTime GetAsDateTime() const override;
};

class TIntegerFieldSQLite : public TIntegerField
{
public:
    using TIntegerField::TIntegerField;

protected:
    // Only the text "0" reads as a date (0); anything else raises.
    TDateTime GetAsDateTime() const override;
};
