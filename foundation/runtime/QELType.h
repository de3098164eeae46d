#pragma once
// Text conversions of simple values: Booleans, "array of const" elements,
// variants, OEM texts, memos and rich texts read from a database.

#include "foundation/runtime/SysUtils.h"

#include <QString>
#include <QVariant>

class QELBooleen
{
public:
    QELBooleen() = delete;

    // "True" or "False".
    static QString ConvertirEnChaine(bool Bool);
    // TRUE, VRAI, 1 / FALSE, FAUX, 0, any case, blanks around allowed;
    // anything else raises EQELException.
    static bool ObtenirDepuisChaine(const QString& ChaineBool);
};

class QELVarRec
{
public:
    QELVarRec() = delete;

    // Numbers and currency in the French format, Booleans as VRAI or FAUX,
    // variants through QELVariant; a pointer raises EQELException.
    static QString ConvertirEnChaine(const TVarRec& Value);
};

class QELVariant
{
public:
    QELVariant() = delete;

    // Floats, currency and dates in the French format; a null variant gives
    // an empty text; anything else as the variant's own text.
    static QString ConvertirEnChaine(const QVariant& V);
};

class QELOEM
{
public:
    QELOEM() = delete;

    // Src (up to its first null character) is taken as ANSI bytes holding
    // an OEM text, and decoded from the OEM code page into Dst. The euro
    // sign (ANSI byte 0x80) is kept as such. Returns whether the conversion
    // succeeded: every OEM byte has a character, so it always does.
    static bool ConvertirEnChar(const QString& Src, QString& Dst);
    // The same over the whole text, null characters included.
    static QString ConvertirTexteEnChar(const QString& Src);
};

class QELMemo
{
public:
    QELMemo() = delete;

    // A memo read from a database loses one trailing null character.
    static QString Formater(const QString& Memo);
};

class QELRichText
{
public:
    QELRichText() = delete;

    static constexpr qsizetype TailleMaxRichText = 1000000;

    // QELMemo::Formater followed by CR LF.
    static QString Formater(const QString& RichText);
    // At most TailleMaxRichText characters.
    static bool VerifierTailleRichText(const QString& RichTextAVerifier);
};
