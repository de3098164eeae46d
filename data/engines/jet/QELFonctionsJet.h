#pragma once
// The Access (Jet) functions the program's SQL uses, as SQLite functions of
// the connections of the Access engine, so that its bases (SQLite files) run
// the program's statements with Jet's meaning:
// - DATESERIAL(y, m, d): the date, months and days beyond their range
//   carried over (month 13 is January of the next year, day 0 the last day
//   of the month before); years 0 to 29 are 2000 to 2029, 30 to 99 are 1930
//   to 1999;
// - TIMESERIAL(h, n, s): the time on 30/12/1899, seconds beyond a day
//   carried into the date;
// - DATEVALUE(text): the date of a "dd/mm/yyyy" or "yyyy-mm-dd" text;
// - IIF(condition, a, b): a when the condition is a non-zero number, else b
//   (null is false);
// - NZ(v [, valeur]): v, or when it is null the value (an empty text when
//   none is given);
// - LEN(s), MID(s, début [, longueur]), LEFT(s, n), RIGHT(s, n): on the
//   characters of the value's text, positions from 1; null gives null;
// - the & operator: QEL_CONCAT(a, b, ...), the texts joined, a null counting
//   as an empty text, null when every operand is null;
// - DATESERIAL(...) + TIMESERIAL(...): QEL_DATEHEURE(y, m, d, h, n, s).
// Dates come back as the stored text of QELDatesSQLite. LEFT and RIGHT are
// SQLite words (joins): the statements call them JET_LEFT and JET_RIGHT.
// A wrong argument fails the statement with a French message.

struct sqlite3;

class QELFonctionsJet
{
public:
    QELFonctionsJet() = delete;

    // Registers every function on the connection; raises ESQLiteErreur when
    // SQLite refuses one.
    static void Enregistrer(sqlite3* Base);
};
