#pragma once
// What the contract nodes of the declaration window show on DOS001's open
// monthly declaration, added with the window's other demo rows: the first
// included contract carries the public-service, IEG and unemployment
// insurance fields, the second a live-show group, the third ends in the
// month with its end-of-contract fields; every one has its risks and work
// places. The excluded contract stays as it is. The value lists of the
// contract frame's combos and pickers join the window's lists.

#include "demo/generateur/ListesEcransDsnDemo.h"

class TAccesDonneesDsn;

class TContratsEcransDsnDemo
{
public:
    TContratsEcransDsnDemo() = delete;

    // Mois: the declared month, "YYYYMM".
    static void Completer(TAccesDonneesDsn& Acces, qint64 Dsn, const QString& Mois);
    static const std::vector<TListeEcranDsnDemo>& Listes();
};
