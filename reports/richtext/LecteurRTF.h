#pragma once
// Rich text (RTF) into a QTextDocument, for what comment files and document
// models hold: text of code page 1252 ("\'hh") and Unicode ("\uN" with
// "\ucN"), fonts and colours, character and paragraph formats, tables,
// PNG and JPEG pictures (any other picture kept as an empty frame of its
// size), bookmarks as named anchors, fields (the result shown, the
// instruction kept), the page size and margins. Unknown "{\*...}" groups
// are skipped.
//
// Files come from users and other programs: no text makes the reader crash
// or run long. It reads in one pass, nesting deeper than a fixed limit is
// read flat, a cut or unbalanced text gives what was read up to there, and
// "\bin" never reads past the end. Only a text that is not RTF at all is
// refused.

#include "foundation/runtime/Exception.h"

#include <QByteArray>
#include <QString>

class QTextDocument;

class ERichText : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("ERichText"); }
};

struct TResultatLectureRTF
{
    // False when the text ended before its last group closed, or went on
    // after it.
    bool Complet = true;
};

class TLecteurRTF
{
public:
    TLecteurRTF() = delete;

    // The document is emptied, then filled; ERichText when the text does not
    // begin with "{\rtf".
    static TResultatLectureRTF Lire(QTextDocument& Document, const QString& Texte);
    // The bytes of a file: code page 1252 outside the escapes.
    static TResultatLectureRTF Lire(QTextDocument& Document, const QByteArray& Octets);

    // Deeper groups are read as if they were at this depth.
    static constexpr int ProfondeurMax = 1000;
};
