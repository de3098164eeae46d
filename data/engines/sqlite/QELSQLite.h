#pragma once
// Settings that every SQLite connection of the program gets when it opens.

struct sqlite3;

class QELSQLite
{
public:
    QELSQLite() = delete;

    // Lets SQLite read a double-quoted word that names no column as a string
    // literal, in statements and in table definitions. The rewriting turns the
    // program's double-quoted literals into single-quoted ones already; this
    // keeps a statement that escaped it working. Returns false when the
    // library refuses the setting.
    static bool ActiverChainesGuillemets(sqlite3* Base);
};
