#pragma once
// What the protection bodies, contribution slip and OPS payments nodes show
// on DOS001's open monthly declaration, added with the window's other demo
// rows: individual contributions naming the AGIRC-ARRCO contract link (so
// that its payment is computed from them), a contribution without body of
// its own under the provident base that names its body through an
// affiliation, an aggregated contribution of the URSSAF slip whose amount
// was entered otherwise, and in the client file a second contract of a
// complementary body and of AGIRC-ARRCO that the declaration does not hold,
// so that each "Ajouter" of the protection bodies offers a line. The slip
// and bodies frames' value lists join the window's lists.

#include "demo/generateur/ListesEcransDsnDemo.h"

class TAccesDonneesDsn;

class TOrganismesEcransDsnDemo
{
public:
    TOrganismesEcransDsnDemo() = delete;

    static void Completer(TAccesDonneesDsn& Acces, qint64 Dsn);
    // The references of the two contracts the declaration does not hold.
    static QString ReferenceComplementaire() { return QStringLiteral("PREV-2024-02"); }
    static QString ReferenceAutre() { return QStringLiteral("G0000002"); }
    static const std::vector<TListeEcranDsnDemo>& Listes();
};
