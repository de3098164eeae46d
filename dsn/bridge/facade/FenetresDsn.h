#pragma once
// The two windows the DSN facade opens, which belong to the DSN screens
// above this library: the declaration window of one DSN and the
// short-time-work window of a client file. Both are modal: a call returns
// once the window is closed.
//
// The screens register their windows at start-up (the caller stays the
// owner). Until then the headless default traces the call and shows
// nothing; the facade goes on as after a closed window (the declaration
// window's closing procedure still runs).

#include "dsn/bridge/facade/LigneActivitePartielle.h"

#include <QString>

class TCacheQelPaie;
class TDsnDossier;

class IFenetresDsn
{
public:
    virtual ~IFenetresDsn() = default;

    // The declaration window named Nom (its grids keep their sort under that
    // name) on the file's session cache, for the header Dsn.
    virtual void AfficherDetailDsn(const QString& Nom, TCacheQelPaie& Cache, TDsnDossier& Dsn) = 0;
    // The short-time-work window over the rows Lignes (edited in place),
    // NomFichier the default name of its export.
    virtual void AfficherSaisieActivitePartielle(TCacheQelPaie& Cache, TListeLigneActivitePartielle& Lignes,
                                                 const QString& NomFichier) = 0;

    // The registered windows, else the headless default.
    static IFenetresDsn& Instance();
    // The caller stays the owner; nullptr goes back to the default.
    static void Enregistrer(IFenetresDsn* Fenetres);
};
