#pragma once
// What the company and establishment nodes of the declaration window show
// on DOS001's open monthly declaration, added with the window's other demo
// rows: establishment contributions (a user row on the provident body, an
// amount entered over the URSSAF produced one, an excluded produced row),
// tax liabilities (one entered, one excluded), an establishment address
// that starts after the declared month, the company's year 2023 for the
// December declaration, the establishment's headcount row for each
// declared month, and two work places: one only another declaration's
// declared contract names, one nothing names.

#include <QString>

class TAccesDonneesDsn;

class TEmployeurDsnDemo
{
public:
    TEmployeurDsnDemo() = delete;

    // Inside the caller's transaction of the DSN base.
    static void Completer(TAccesDonneesDsn& Acces, qint64 Dsn);

    // The street of the address that starts after the declared month, and
    // the two work places' streets.
    static QString VoieAdresseFuture();
    static QString VoieLieuAncien();
    static QString VoieLieuInutilise();
};
