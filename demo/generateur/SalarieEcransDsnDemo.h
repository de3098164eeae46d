#pragma once
// The employee DOS001's open monthly declaration shows with securities:
// beside the free shares the builder gives its first employee, stock
// options and founders' share warrants, so that each of the three grids of
// the shareholding tab holds a row.

#include <QString>

class TAccesDonneesDsn;

class TSalarieEcransDsnDemo
{
public:
    TSalarieEcransDsnDemo() = delete;

    // Mois: the declaration's month, "YYYYMM".
    static void Completer(TAccesDonneesDsn& Acces, qint64 Dsn, const QString& Mois);
};
