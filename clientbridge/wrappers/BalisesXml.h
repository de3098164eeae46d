#pragma once
// Tag readers of the files exchanged with the external document program.
// They read flat files the way that program writes them: the first
// "<Tag>" found, up to the next "<"; no nesting and no attributes. Tags
// written escaped ("&lt;Tag&gt;") are read as plain ones. Positions are
// 1-based, 0 meaning none.

#include <QString>

// The value of the first "<Tag>" of Texte. PosFin: the position of the "<"
// that ends the value; for an empty "<Tag />" the position just after it;
// without the tag the text's length (and 0 when a value has no end).
QString ExtraireValeurBalise(const QString& Tag, const QString& Texte, int& PosFin);
QString ValeurBalise(const QString& Tag, const QString& Texte);
// The first position at or after Depart holding Caractere; 0 when none.
int PositionCaractere(const QString& Texte, int Depart, QChar Caractere);
