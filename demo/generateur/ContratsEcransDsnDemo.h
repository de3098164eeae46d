#pragma once
// What the contract nodes of the declaration window show on DOS001's open
// monthly declaration, added with the window's other demo rows: the first
// included contract carries the public-service, IEG and unemployment
// insurance fields, the second a live-show group, the third ends in the
// month with its end-of-contract fields; every one has its risks and work
// places. The excluded contract stays as it is. The value lists of the
// contract frame's combos and pickers join the window's lists.
//
// The first contract also carries the sub-blocks: an AGIRC-ARRCO affiliation
// holding the declaration's wrongful affiliations (the builder's; a demo made
// before had them on a provident affiliation, where no grid shows them), a
// suspension, two notices, a second seniority, a hardship factor and a
// service line.

#include "demo/generateur/ListesEcransDsnDemo.h"

class TAccesDonneesDsn;

class TContratsEcransDsnDemo
{
public:
    TContratsEcransDsnDemo() = delete;

    // Mois: the declared month, "YYYYMM".
    static void Completer(TAccesDonneesDsn& Acces, qint64 Dsn, const QString& Mois);
    // The sub-blocks of one declared contract.
    static void CompleterSousBlocs(TAccesDonneesDsn& Acces, qint64 Dsn, const QString& Mois, qint64 DeclarationContrat);
    // The AGIRC-ARRCO affiliation's code, the wrongful affiliations' code
    // and employer reference.
    static QString CodeRetraite() { return QStringLiteral("RETA"); }
    static QString CodeATort() { return QStringLiteral("IRCANTEC"); }
    static QString ReferenceATort() { return QStringLiteral("ADH-001"); }
    static const std::vector<TListeEcranDsnDemo>& Listes();
};
