#pragma once
// Text encodings: UTF-8 decoding, the repair of UTF-8 that was read one byte
// per character (Windows-1252), and line breaks made fit for JSON.

#include <QString>

class UTF8
{
public:
    UTF8() = delete;

    // UTF-8 to UTF-16. Without Dest: the number of characters the text
    // needs. Otherwise at most MaxDestChars - 1 characters and a final null
    // character are written; the number of characters written (the null
    // excluded) is returned.
    static quint32 ToUnicode(char16_t* Dest, quint32 MaxDestChars, const char* Source, quint32 SourceBytes);
    // The text of Size UTF-8 bytes, at most 16,384 characters.
    static QString ConvertirEnChaine(const char* S, quint32 Size);
    // Puts back the accented letters whose UTF-8 bytes were read as
    // Windows-1252 characters ("Ã©" becomes "é"); a leftover "Ã" becomes "à".
    static QString Decoder(const QString& Chaine);

    static constexpr quint32 TailleTampon = 16385;
};

class JSONEncoder
{
public:
    JSONEncoder() = delete;

    // Every CR LF, then every CR, then every LF becomes the two characters "\n".
    static QString Encoder(const QString& Chaine);
};
