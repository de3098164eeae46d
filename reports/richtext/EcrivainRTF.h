#pragma once
// A QTextDocument as rich text (RTF), for comment files, document models
// and the UI kit's rich edits. The text is written in the same order and
// form every time: fonts and colours numbered in order of first use, every
// run in a group of its own with all its formats, every paragraph with all
// of its own, characters outside ASCII as "\'hh" (code page 1252) or
// "\uN?". So a text written, read back and written again gives the same
// bytes. The result is ASCII.

#include <QString>

class QTextDocument;

class TEcrivainRTF
{
public:
    TEcrivainRTF() = delete;

    static QString Ecrire(const QTextDocument& Document);
};
