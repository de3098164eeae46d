#pragma once
// One-byte code pages whose lower half is ASCII, as the program's files and
// peers write them: the OEM page IBM 850 (Western Europe) here, the ANSI page
// 1252 in SysUtils.h on the same tables.

#include <QByteArray>
#include <QString>

#include <array>

// The characters of the bytes 0x80 to 0xFF.
using TableHauteCodePage = std::array<char16_t, 128>;

// A character the code page lacks becomes "?", one byte per character (a
// pair of UTF-16 units included).
QByteArray EncoderCodePage(const QString& S, const TableHauteCodePage& Table);
QString DecoderCodePage(const QByteArray& Octets, const TableHauteCodePage& Table);

// Code page 850. Every byte has a character: the control codes 0x00-0x1F
// and 0x7F stay control codes (no line-drawing glyphs).
QByteArray OemEncoder(const QString& S);
QString OemDecoder(const QByteArray& Octets);
// The character of one OEM byte.
char16_t OemCaractere(unsigned char Octet);
